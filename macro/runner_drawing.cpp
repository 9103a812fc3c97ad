// The statements that read and change the drawing (GETXY, POINTVAL,
// SETPOINT, ENTITY, GETATTR, PUTATTR, GETSELECT, LAYER, REGEN, SYS, SYS$),
// the system values the runner answers itself and the drawing's built-in
// functions. Each call asks the host for the active drawing as it is now.

#include <algorithm>
#include <cstdio>

#include "macro/conversions.h"
#include "macro/preparedline.h"
#include "macro/runner.h"
#include "platform/system/stringtable.h"

namespace macro {

namespace {

constexpr unsigned kMsgEntityCut = 64095;  // "The entity has %d points: the program reads the first %d."
// Entity gives a program no points for an entity whose type equals this.
constexpr int kGridHeader = 32;
// Layer status bits. Both set make 6, and LayerState adds 8 for the current layer, so 14 is the
// current layer with both bits.
constexpr int kLayerVisible = 2;
constexpr int kLayerEditable = 4;
// PointVal takes the reference point as not set when x, y and z all equal this value exactly.
constexpr double kUnsetPoint = -100000.0;

// The first item of the last evaluation as a number, when it is one.
bool FirstNumber(const MacroEvaluator& e, double& out) {
  // On false, out is left as it was. The items are those of the latest Eval, so call this before
  // anything else is evaluated.
  if (e.ItemCount() < 1 || e.Item(0).kind != kTkNumber) return false;
  out = e.Item(0).number;
  return true;
}

}  // namespace

// ---- Cursor and program points ---------------------------------------------------------------

StatementResult CMacroRunner::GetXy(std::string_view args) {
  // A copy, because the variable references are read from this text one after another, each call
  // going on from what the one before left.
  std::string text(args);
  int vx = 0, sx = 0, kx = 0;
  ParseVariableReference(text, vx, sx, kx);
  if (kx != 0) {
    RaiseError(kErrVariableName);
    return kErrorRaised;
  }
  int vy = 0, sy = 0, ky = 0;
  ParseVariableReference(text, vy, sy, ky);
  if (ky != 0) {
    RaiseError(kErrVariableName);
    return kErrorRaised;
  }
  // kz starts as invalid, so without a third variable the test before storing z fails and z is
  // dropped. A third reference counts only when its kind comes back as 0.
  int vz = 0, sz = 0, kz = kStatusInvalid;
  if (!TrimBlanks(text).empty()) ParseVariableReference(text, vz, sz, kz);
  PointRecord cursor{};
  const bool haveView = host_.CursorPoint(cursor);
  const DrawingFrame frame = host_.Frame();
  double x = 0.0, y = 0.0, z = 0.0;
  if (haveView) {
    // Drawing coordinates become program coordinates: less the origin, then divided by the unit.
    // With x at 150, the origin at 100 and a unit of 10 the program gets 5.
    x = (cursor.x - frame.origin.x) / frame.unit;
    y = (cursor.y - frame.origin.y) / frame.unit;
    z = (cursor.z - frame.origin.z) / frame.unit;
    if (frame.negateZ) z = -z;
  }
  // The first error stops the later stores. Without a cursor point the variables are still set to
  // 0, and only then is the argument error raised.
  int e = symbols_.SetNumber(vx, sx, x);
  if (!e) e = symbols_.SetNumber(vy, sy, y);
  if (!e && kz == 0) e = symbols_.SetNumber(vz, sz, z);
  if (!e && !haveView) e = kErrFunctionArgument;
  if (e) {
    RaiseError(e);
    return kErrorRaised;
  }
  return kGoOn;
}

StatementResult CMacroRunner::PointVal(std::string_view args, PreparedLine* line) {
  std::string text(args);
  int v[3] = {};
  int s[3] = {};
  int kind = 0;
  for (int i = 0; i < 2; ++i) {
    ParseVariableReference(text, v[i], s[i], kind);
    if (kind != 0) {
      RaiseError(kErrVariableName);
      return kErrorRaised;
    }
  }
  bool third = false;
  // Both first references are gone from the text by now. A blank or comma anywhere in what is left
  // makes the next piece a third variable, so the expression for the point number must hold
  // neither when only x and y are wanted.
  if (text.find_first_of(" ,") != std::string::npos) {
    ParseVariableReference(text, v[2], s[2], kind);
    if (kind != 0) {
      RaiseError(kErrVariableName);
      return kErrorRaised;
    }
    third = true;
    // This checks the third variable before the point number is evaluated. If the number is then
    // refused, the variable stays at 0.
    if (const int e = symbols_.SetNumber(v[2], s[2], 0.0)) {
      RaiseError(e);
      return kErrorRaised;
    }
  }
  // Eval reports its own errors, and a changed count is how the caller learns of one. Returning at
  // once keeps a second error from being raised over the first.
  const int errorsBefore = errorsRaised_;
  const EvalResult r = Eval(text, EvalMode::kValue, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  // The number may have a fraction, which is cut off below. With 5 points, 5.9 reads point 5 and 6
  // is an error. With no points every number is refused.
  if (r.status != kStatusNumber || r.number < 1.0 || r.number >= static_cast<double>(pointCount_) + 1.0) {
    RaiseError(kErrPointValue);
    return kErrorRaised;
  }
  const int k = TruncToInt(r.number);
  const DrawingFrame frame = host_.Frame();
  const PointRecord reference = host_.ReferencePoint();
  // The first point read gives the drawing a reference point when it has none. The values below
  // are measured from the frame's origin either way.
  if (reference.x == kUnsetPoint && reference.y == kUnsetPoint && reference.z == kUnsetPoint)
    host_.SetReferencePoint(frame.origin);
  // Programs count points from 1, the array from 0. The range test above keeps k within
  // pointCount_.
  const PointRecord& p = points_[static_cast<std::size_t>(k - 1)];
  double z = (p.z - frame.origin.z) / frame.unit;
  if (frame.negateZ) z = -z;
  int e = symbols_.SetNumber(v[0], s[0], (p.x - frame.origin.x) / frame.unit);
  if (!e) e = symbols_.SetNumber(v[1], s[1], (p.y - frame.origin.y) / frame.unit);
  if (!e && third) e = symbols_.SetNumber(v[2], s[2], z);
  if (e) {
    RaiseError(e);
    return kErrorRaised;
  }
  return kGoOn;
}

StatementResult CMacroRunner::SetPoint(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  Eval(args, EvalMode::kList, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  // Items after the prompt and the number are ignored.
  if (evaluator_.ItemCount() < 2 || evaluator_.Item(0).kind != kTkString || evaluator_.Item(1).kind != kTkNumber) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  host_.SetProgramPrompt(evaluator_.Item(0).text->view());
  // A wish for 0 points or fewer becomes 1, and one above the limit becomes the limit. Until
  // SetProgramPoints puts in the number really delivered, pointCount_ holds the number wanted.
  pointCount_ = ClampToInt(evaluator_.Item(1).number, 1, kProgramPointMax);
  host_.SetPointsWanted(pointCount_);
  if (!PostProgramCommand(kCmdProgramPoints)) {
    RaiseError(kErrCommand);
    return kErrorRaised;
  }
  return kWaitForCommand;
}

void CMacroRunner::SetProgramPoints(const PointRecord* points, int count) {
  // The clamp keeps the copy within the limit, so points beyond it are dropped. Older entries
  // after count stay in the array, but PointVal can't reach them because it checks pointCount_.
  count = std::clamp(count, 0, kProgramPointMax);
  std::copy(points, points + count, points_.begin());
  pointCount_ = count;
}

// ---- Entities ---------------------------------------------------------------------------------

StatementResult CMacroRunner::Entity(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  const EvalResult r = Eval(args, EvalMode::kValue, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  const int count = host_.EntityCount();
  // As in PointVal, a fraction is allowed: with 3 entities, 3.5 means the third and 4 is an error.
  if (r.status != kStatusNumber || r.number < 1.0 || r.number >= static_cast<double>(count) + 1.0) {
    RaiseError(kErrEntityNumber);
    return kErrorRaised;
  }
  const int index = TruncToInt(r.number) - 1;
  int points = 0;
  std::string text;
  // The host fills entity_ and points_ directly and is told how many points fit. pointCount_,
  // entityText_ and hasEntity_ change only after it succeeds.
  if (!host_.ReadEntity(index, entity_, points_.data(), kProgramPointMax, points, text)) {
    RaiseError(kErrEntityNumber);
    return kErrorRaised;
  }
  // The same limit as in SetSystemString, which replaces this text.
  if (text.size() > 260) text.resize(260);
  entityText_ = std::move(text);
  hasEntity_ = true;
  if (entity_.entityType == kGridHeader) {
    pointCount_ = 0;
  } else if (points > kProgramPointMax) {
    // The program reads the first 5000 points and is told so.
    pointCount_ = kProgramPointMax;
    char message[200];
    // The string from ResString lives until snprintf returns, so its c_str() may be used here. A
    // text in the string table must keep both %d in this order: the entity's points, then the
    // limit.
    std::snprintf(message, sizeof(message),
                  platform::ResString(kMsgEntityCut, "The entity has %d points: the program reads the first %d.")
                      .c_str(),
                  points, kProgramPointMax);
    host_.ShowStatusText(message);
  } else {
    pointCount_ = std::max(points, 0);
  }
  return kGoOn;
}

// Returns an index from 0, or -1 once the error has been raised, so callers only pass kErrorRaised
// on. The evaluated items stay in evaluator_, where PutAttr reads its values from item 1 on.
int CMacroRunner::ListedIndex(std::string_view args, EvalMode mode, PreparedLine* line, int count) {
  const int errorsBefore = errorsRaised_;
  Eval(args, mode, line);
  if (errorsRaised_ != errorsBefore) return -1;
  double number = 0.0;
  if (!FirstNumber(evaluator_, number) || number < 1.0 || number >= static_cast<double>(count) + 1.0) {
    RaiseError(kErrEntityNumber);
    return -1;
  }
  return TruncToInt(number) - 1;
}

StatementResult CMacroRunner::GetAttr(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  const int index = ListedIndex(args, EvalMode::kValue, line, host_.EntityCount());
  if (index < 0) return kErrorRaised;
  // The arguments are evaluated twice: first as values for the entity number, now as references,
  // to learn which variables receive the attributes.
  Eval(args, EvalMode::kReferences, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  struct Target {
    int variable, subscript;
    bool numeric;
  };
  std::vector<Target> targets;
  // Item 0 is the entity number. Up to 8 variables are taken and further ones are ignored.
  for (int i = 1; i < evaluator_.ItemCount() && targets.size() < 8; ++i) {
    const ListItem& item = evaluator_.Item(i);
    targets.push_back({item.variable, item.subscript, item.kind == kTkName});
  }
  // Each variable is checked just before it is stored. If the third item is no numeric variable,
  // attributes 1 and 2 are already in their variables when the error is raised.
  for (std::size_t a = 0; a < targets.size(); ++a) {
    if (!targets[a].numeric) {
      RaiseError(kErrSyntax);
      return kErrorRaised;
    }
    const int value = host_.EntityAttribute(index, static_cast<int>(a) + 1);
    if (const int e = symbols_.SetNumber(targets[a].variable, targets[a].subscript, value)) {
      RaiseError(e);
      return kErrorRaised;
    }
  }
  return kGoOn;
}

StatementResult CMacroRunner::PutAttr(std::string_view args, PreparedLine* line) {
  const int index = ListedIndex(args, EvalMode::kList, line, host_.EntityCount());
  if (index < 0) return kErrorRaised;
  double values[8];
  int n = 0;
  // All values are checked before any is written, so a wrong item leaves the entity as it was.
  // Values after the eighth are ignored.
  for (int i = 1; i < evaluator_.ItemCount() && n < 8; ++i) {
    if (evaluator_.Item(i).kind != kTkNumber) {
      RaiseError(kErrSyntax);
      return kErrorRaised;
    }
    values[n++] = evaluator_.Item(i).number;
  }
  for (int a = 0; a < n; ++a) host_.SetEntityAttribute(index, a + 1, TruncToInt(values[a]));
  return kGoOn;
}

StatementResult CMacroRunner::GetSelect(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  const int index = ListedIndex(args, EvalMode::kValue, line, host_.SelectedCount());
  if (index < 0) return kErrorRaised;
  // NthSelected is asked with a number from 1, unlike the entity calls, which take an index from
  // 0.
  const int n = index + 1;
  Eval(args, EvalMode::kReferences, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  if (evaluator_.ItemCount() < 2 || evaluator_.Item(1).kind != kTkName) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  const int variable = evaluator_.Item(1).variable;
  const int subscript = evaluator_.Item(1).subscript;
  if (const int e = symbols_.SetNumber(variable, subscript, host_.NthSelected(n))) {
    RaiseError(e);
    return kErrorRaised;
  }
  return kGoOn;
}

// ---- Layers, REGEN, SYS and SYS$ ----------------------------------------------------------------

StatementResult CMacroRunner::Layer(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  std::size_t end = 0;
  // end receives the place after the closing parenthesis, where the '=' must follow, blanks aside.
  const int layer = EvaluateParenthesized(args, 0, &end);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  if (layer < 0 || layer > 255) {
    RaiseError(kErrLayerSubscript);
    return kErrorRaised;
  }
  const std::string_view rest = TrimBlanks(args.substr(end));
  if (rest.empty() || rest[0] != '=') {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  const EvalResult r = Eval(rest.substr(1), EvalMode::kValue, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  const int state = r.status == kStatusNumber ? TruncToInt(r.number) : -1;
  // Starting from the layer's present status keeps the bits that the cases below don't touch.
  int status = host_.LayerStatus(layer);
  const bool current = host_.CurrentLayer() == layer;
  // Only whole numbers pass: 2.5 is cut to 2, differs from it and so ends in the layer state
  // error.
  switch (r.status == kStatusNumber && r.number == state ? state : -1) {
    case 0:
      // The current layer can't be hidden or locked: states 0 and 2 leave its status unchanged and
      // raise no error.
      if (!current) status &= ~(kLayerVisible | kLayerEditable);
      break;
    case 2:
      if (!current) status = (status | kLayerVisible) & ~kLayerEditable;
      break;
    case 6: status |= kLayerVisible | kLayerEditable; break;
    case 14:
      // Only this state changes which layer is current.
      host_.SetCurrentLayer(layer);
      status |= kLayerVisible | kLayerEditable;
      break;
    default: RaiseError(kErrLayerState); return kErrorRaised;
  }
  host_.SetLayerStatus(layer, status);
  return kGoOn;
}

StatementResult CMacroRunner::Regen() {
  if (!PostProgramCommand(kCmdRegenerate)) {
    RaiseError(kErrCommand);
    return kErrorRaised;
  }
  return kWaitForCommand;
}

StatementResult CMacroRunner::Sys(std::string_view args, bool text, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  std::size_t end = 0;
  const int code = EvaluateParenthesized(args, 0, &end);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  const std::string_view rest = TrimBlanks(args.substr(end));
  if (rest.empty() || rest[0] != '=') {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  const EvalResult r = Eval(rest.substr(1), EvalMode::kValue, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  if (text) {
    // SYS$ takes any result: a number is turned into text, and a result that is neither number nor
    // text empties the string. SYS below accepts only a number.
    if (r.status == kStatusNumber) SetSystemString(code, NumberText(r.number));
    else if (r.status == kStatusString || r.status == kStatusList) SetSystemString(code, r.text.view());
    else SetSystemString(code, "");
    return kGoOn;
  }
  if (r.status != kStatusNumber) {
    RaiseError(kErrInvalidNumeric);
    return kErrorRaised;
  }
  SetSystemValue(code, r.number);
  return kGoOn;
}

// ---- System values --------------------------------------------------------------------------------

double CMacroRunner::GetSystemValue(int code) {
  constexpr int kSymbolPlaces = 300;
  switch (code) {
    case 0: return reportTimeout_ ? 1.0 : 0.0;
    case 1: return pointCount_;
    // The places still free for variables: with 12 in use the answer is 288.
    case 181: return kSymbolPlaces - symbols_.Count();
    case 999: return inputCancelled_ ? 1.0 : 0.0;
    // The color is available only as text, from GetSystemString. This case comes before the range
    // below, so the error is the same whether or not an entity has been read.
    case 92: RaiseError(kErrEntityColor); return 0.0;
    default: break;
  }
  if (code >= 90 && code <= 99) {
    if (!hasEntity_) {
      RaiseError(kErrNoEntity);
      return 0.0;
    }
    // Line scale and thickness are divided by this, so the program gets them in its own unit.
    const double unit = host_.Frame().unit;
    switch (code) {
      case 90: return entity_.entityType;
      case 91: return entity_.lineType;
      case 93: return entity_.layer;
      // Only the low 14 bits count, giving 0 to 16383: a stored 16385 reads as 1.
      case 94: return entity_.group & 0x3FFF;
      case 95: return entity_.solid & 0x3FFF;
      case 96: return entity_.mark;
      case 97: return entity_.lineScale / unit;
      case 98: return entity_.lineThickness / unit;
      // Only 99 gets here, as 92 was answered above. This is the count in the entity's record,
      // while code 1 gives pointCount_, which SETPOINT changes too.
      default: return entity_.pointCount;
    }
  }
  // A code out of range reads as 0 without an error, and SetSystemValue ignores it in the same
  // way.
  if (code < 0 || code > 999) return 0.0;
  int error = 0;
  const double value = host_.GetSystemValue(code, &error);
  if (error) RaiseError(error);
  return value;
}

void CMacroRunner::SetSystemValue(int code, double value) {
  switch (code) {
    // Kept in the runner alone; the host isn't told.
    case 0: reportTimeout_ = value != 0.0; return;
    case 36:
      // Any value but 0 is stored and passed on as 1.
      programValue_ = value != 0.0 ? 1 : 0;
      host_.SetSystemValue(code, programValue_);
      return;
    default: break;
  }
  if (code < 0 || code > 999) return;
  // Codes 1 and 90 to 99 also go to the host, so setting them doesn't change what GetSystemValue
  // answers from the runner's own fields.
  host_.SetSystemValue(code, value);
}

void CMacroRunner::GetSystemString(int code, CountedString& out) {
  // Cleared first, so the caller has an empty text when the error below is raised.
  out.clear();
  if (code == 1 || code == 92) {
    if (!hasEntity_) {
      RaiseError(kErrNoEntity);
      return;
    }
    if (code == 1) {
      // The program sees the text up to the first \x14. Without one, find gives npos and substr
      // returns the whole text.
      const std::size_t cut = entityText_.find('\x14');
      out.Assign(std::string_view(entityText_).substr(0, cut));
    } else {
      char digits[16];
      const auto color = static_cast<std::uint32_t>(entity_.color);
      // Three digits for each byte, the lowest byte first: 0xFF8000 gives 000128255.
      std::snprintf(digits, sizeof(digits), "%03u%03u%03u", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
      out.Assign(digits);
    }
    return;
  }
  out.Assign(host_.GetSystemString(code));
}

void CMacroRunner::SetSystemString(int code, std::string_view text) {
  if (code == 1) {
    // This changes only the runner's copy, not the entity in the drawing. hasEntity_ stays as it
    // is, so reading the text back still needs an ENTITY before it.
    entityText_.assign(text.substr(0, std::min<std::size_t>(text.size(), 260)));
    return;
  }
  host_.SetSystemString(code, text);
}

// ---- The drawing's built-in functions ------------------------------------------------------------------

bool CMacroRunner::LayerState(int layer, double& out) {
  if (layer < 0 || layer > 255) return false;
  // The host's low three bits, with 8 added for the current layer. A current layer that is visible
  // and editable gives 14, the number LAYER takes to make it so.
  int bits = host_.LayerStatus(layer) & 7;
  if (host_.CurrentLayer() == layer) bits |= 8;
  out = bits;
  return true;
}

double CMacroRunner::EntityArea(int entityNumber) {
  // A number outside the drawing gives 0 rather than an error, here and in EntityLength. Programs
  // count entities from 1, the host from 0.
  if (entityNumber < 1 || entityNumber > host_.EntityCount()) return 0.0;
  return host_.EntityArea(entityNumber - 1);
}

double CMacroRunner::EntityLength(int entityNumber) {
  if (entityNumber < 1 || entityNumber > host_.EntityCount()) return 0.0;
  return host_.EntityLength(entityNumber - 1);
}

bool CMacroRunner::SolidVolume(int solid, double& out) { return host_.SolidVolume(solid, out); }

bool CMacroRunner::ScreenPoint(double x, double y, double z, double& sx, double& sy) {
  const DrawingFrame frame = host_.Frame();
  PointRecord world{};
  world.x = x * frame.unit;
  world.y = y * frame.unit;
  world.z = z * frame.unit;
  world.w = 1.0;
  return host_.WorldToView(world, sx, sy);
}

}  // namespace macro
