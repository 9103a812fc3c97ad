// HPGL plots: the file in memory, read once character by character through
// a table of character classes and reader states; each two-letter command
// with its numbers is handed to its handler, in batches of 300 numbers.
// This file holds the reader, the dispatch and the commands that only
// change settings; import_hpglshapes.cpp what the drawing commands add.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/halvapp.h"
#include "core/coordrange.h"
#include "document/halvdoc.h"
#include "exchange/hpglimport.h"
#include "exchange/import.h"
#include "platform/storage/filebytes.h"
#include "platform/system/stringtable.h"

namespace {

constexpr unsigned kMsgNotReadable = 64932;
constexpr char kNotReadableText[] = "%s could not be read.";
constexpr unsigned kMsgBadNumber = 64935;
// FormatExchangeMessage is given the name for %s; ImportHpglBytes then replaces %d with the
// zero-based offset of the number's first character. A text without %d is left as it is.
constexpr char kBadNumberText[] = "%s: the number at byte %d is out of range.";

// The last entry looks up the application when it is called, not when this constant is set up;
// without an application it yields null.
const ExchangeFormat kHpglFormat = {
    {64086, "HP Graphic Language (*.hgl,*.hp,*.plt)|*.hgl;*.hp;*.plt|All Files (*.*)|*.*||"},
    {551, "PLT"},
    {0, ""},
    {64087, "Import HPGL File"},
    {64088, "Halvorine HPGL Import"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_exchange.importFolder : nullptr; },
};

// These corners span 15200 by 9663 plotter units. The fixed sizes 0.75 and 1.55 in RelativeSize
// match those distances, so change them together.
constexpr double kDefaultP1x = 522, kDefaultP1y = 596, kDefaultP2x = 15722, kDefaultP2y = 10259;
constexpr double kPi = 3.1415926535898;

// Halves go up: 2.5 gives 3 and -2.5 gives -2. The range test is negated so that NaN fails it too
// and gives 0 instead of reaching the cast, which is undefined for it.
int Rounded(double v) {
  const double r = std::floor(v + 0.5);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
  return static_cast<int>(r);
}

}  // namespace

// States: 0 skip to the next separator, 1 between commands, 2 the first
// letter of a mnemonic read, 3 a mnemonic complete, 4 inside a number.
const int HpglState::kTransitions[9][5] = {
    {2, 2, -3, -1, -1},  // letter
    {0, 0, 0, 4, 4},     // digit or "."
    {1, 1, 2, 3, -3},    // separator
    {1, 1, -1, -1, -1},  // ";"
    {1, 1, 0, 0, 0},     // label terminator
    {0, 0, 0, 0, 0},     // other
    {-9, -9, -9, -1, -1},  // Ctrl-Z or the end of the file
    {0, 0, 0, 4, -4},    // "-"
    {0, -1, 0, 0, 0},    // ESC
};

// Offsets 3n - 1 to 3n + 1 give n, so a mnemonic found at 14, 15 or 16 has index 5. An unknown one
// gives 0, for which Dispatch does nothing.
int HpglState::CommandIndex(std::string_view mnemonic) {
  const std::size_t at = kCommands.find(mnemonic);
  if (mnemonic.empty() || at == std::string_view::npos) return 0;
  return static_cast<int>((at + 1) / 3);
}

int HpglState::ClassOf(unsigned char c) const {
  // Asked first, so a byte that DT made the terminator loses its usual class, even if it is a
  // letter or a digit. Comparing as char lets bytes above 127 match whether char is signed or not.
  if (static_cast<char>(c) == labelTerminator) return kTerminator;
  const unsigned char upper = static_cast<unsigned char>(std::toupper(c));
  if (upper >= 'A' && upper <= 'Z') return kLetter;
  if ((c >= '0' && c <= '9') || c == '.') return kDigit;
  if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') return kSeparator;
  if (c == ';') return kSemicolon;
  if (c == 26) return kEnd;
  if (c == '-') return kMinus;
  if (c == 27) return kEscape;
  // A NUL byte is nothing the language knows: other.
  return kOther;
}

HpglImport::HpglImport(CHVImport& import, std::string_view bytes) : m_import(import) {
  m_s.bytes = bytes;
  // Numbers are stored from index 1, so parameters[1] is a command's first number and the array
  // needs one place more than the limit.
  m_s.parameters.assign(HpglState::kParameterLimit + 1, 0.0);
  Reset();
}

bool HpglImport::Poll() {
  if (m_stopped) return false;
  if (!m_import.progress.Poll(m_s.position, m_s.bytes.size())) m_stopped = true;
  return !m_stopped;
}

// The count must be zero before Initialize, because that ends in TickLength, which would otherwise
// take its lengths from the parameters. Pen position, pen number and the encoded polyline's
// settings are reset here and not in Initialize, so command 13 leaves them alone.
void HpglImport::Reset() {
  m_s.token.clear();
  m_s.command = 0;
  m_s.count = 0;
  m_s.lastNumber = 0.0;
  m_s.penX = m_s.penY = 0.0;
  m_s.labelStartX = m_s.labelStartY = 0.0;
  m_s.penNumber = 0;
  m_s.penColor = PenColor(0);
  m_s.encodedBase = 64;
  m_s.encodedThreshold = 191;
  m_s.fractionBits = 0;
  Initialize();
}

// At the end raw and character keep the last byte, so callers must go by the result or charClass.
// Further calls go on giving kEnd, and Run needs that: the first closes a command still open, the
// next ends the loop.
bool HpglImport::NextChar() {
  if (m_s.position >= m_s.bytes.size()) {
    m_s.charClass = HpglState::kEnd;
    return false;
  }
  m_s.raw = m_s.bytes[m_s.position++];
  m_s.character = static_cast<char>(std::toupper(static_cast<unsigned char>(m_s.raw)));
  m_s.charClass = m_s.ClassOf(static_cast<unsigned char>(m_s.raw));
  return true;
}

void HpglImport::Lookup() {
  std::string mnemonic = m_s.token;
  mnemonic.push_back(m_s.character);
  // What follows these three is text, not numbers, so they take it straight from the bytes before
  // the table can read it as commands.
  if (mnemonic == "DT" || mnemonic == "SM" || mnemonic == "LB") {
    if (mnemonic == "DT")
      DefineTerminator();
    else if (mnemonic == "SM")
      SymbolMode();
    else
      Label();
    // Sends Run back to state 1, between commands, instead of waiting for numbers.
    m_s.action = -1;
  }
  m_s.command = HpglState::CommandIndex(mnemonic);
  // The encoded polyline is read at once.
  if (m_s.command == 43) m_s.action = -1;
  m_s.count = 0;
}

// A full batch is dispatched before the new number is stored: 700 numbers reach the handler as
// 300, 300 and 100. The command stays set, so a handler must take a further call as a
// continuation. As 300 is even, coordinate pairs are not split.
void HpglImport::AddNumber() {
  if (m_s.count >= HpglState::kParameterLimit) {
    Dispatch(m_s.command);
    m_s.count = 0;
  }
  double value = 0.0;
  const char* begin = m_s.token.data();
  const char* end = begin + m_s.token.size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  (void)stop;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves value untouched here and does not tell too large from too small. strtod
    // does: it gives an infinity or something near zero, and the range test below can judge that.
    value = std::strtod(m_s.token.c_str(), nullptr);
  } else if (error != std::errc()) {
    // A lone "." or "-" repeats the last number.
    value = m_s.lastNumber;
  }
  // A number beyond the coordinates the drawing holds is refused like one
  // past a double: no scale of the plot brings it back into range safely.
  if (!InCoordinateRange(value) && !m_s.badNumber) {
    // The first bad number is the one reported; later ones do not move the offset.
    m_s.badNumber = true;
    m_s.badNumberAt = m_s.tokenStart;
  }
  m_s.lastNumber = value;
  m_s.parameters[static_cast<std::size_t>(++m_s.count)] = value;
}

// Between commands, ESC takes the next byte with it. If that is a dot, one more byte goes, and for
// the listed letters also what follows, up to a colon.
void HpglImport::SkipEscape() {
  NextChar();
  if (m_s.raw == '.' && m_s.charClass != HpglState::kEnd) {
    NextChar();
    if (m_s.charClass != HpglState::kEnd && std::string_view("@HIMNPST").find(m_s.raw) != std::string_view::npos) {
      // The limit of 50 bytes keeps a sequence without its colon from swallowing the rest of the
      // plot.
      for (int i = 0; i < 50 && NextChar(); ++i)
        if (m_s.raw == ':' || m_s.raw == 26) break;
    }
  }
}

void HpglImport::Dispatch(int command) {
  switch (command) {
    case 1: Arc(false); break;
    case 2: Arc(true); break;
    case 3: Circle(); break;
    case 4: CharacterPlot(); break;
    case 5: Defaults(); break;
    case 6: Direction(false); break;
    case 7: Direction(true); break;
    case 9: Rectangle(false, false); break;
    case 10: Rectangle(true, false); break;
    case 11: Wedge(false); break;
    case 12: FillType(); break;
    case 13: Initialize(); break;
    case 14: ScalingPoints(); break;
    case 17: LineType(); break;
    // These four share Plot and differ in the one flag they set first. The flag outlasts the
    // command, so a pen put down stays down through later absolute or relative moves.
    case 18:
      m_s.relative = false;
      Plot();
      break;
    case 19:
      m_s.penDown = true;
      Plot();
      break;
    case 20:
      m_s.relative = true;
      Plot();
      break;
    case 21:
      m_s.penDown = false;
      Plot();
      break;
    case 22: Rectangle(false, true); break;
    case 23: Rotate(); break;
    case 24: Rectangle(true, true); break;
    case 25: Scale(); break;
    case 26: AbsoluteSize(); break;
    case 27: Slant(); break;
    case 29: SelectPen(); break;
    case 30: RelativeSize(); break;
    case 31: TickLength(); break;
    case 32: UserCharacter(); break;
    case 33: Wedge(true); break;
    case 34: TickX(); break;
    case 35: TickY(); break;
    case 38: LabelOrigin(); break;
    case 39: PolygonMode(); break;
    case 40: PolygonOut(false); break;
    case 41: PolygonOut(true); break;
    case 43: EncodedPolyline(); break;
    default: break;
  }
}

// An action of zero or more is simply the next state; a negative one finishes a token and then
// moves to its absolute value. In "PD10-5;" the D looks up the command, the minus stores 10 and
// starts a new number, and the semicolon stores -5 and dispatches.
int HpglImport::Run() {
  int state = 1;
  while (state != 9) {
    if (!Poll() || m_s.badNumber) break;
    NextChar();
    // Kept in a local because Lookup and SkipEscape read further and change charClass.
    const int cls = m_s.charClass;
    m_s.action = HpglState::kTransitions[cls - 1][state];
    if (m_s.action >= 0) {
      if (m_s.action == 2 || m_s.action == 4) {
        if (m_s.token.empty()) m_s.tokenStart = m_s.position - 1;
        m_s.token.push_back(m_s.character);
      }
      state = m_s.action;
      continue;
    }
    const int old = state;
    if (old == 2) Lookup();
    // Must come before the dispatch, or the command would run without its last number.
    if (old == 4) AddNumber();
    const bool escape = m_s.raw == 27 && cls == HpglState::kEscape && old == 1;
    if (m_s.action == -1 && !escape) Dispatch(m_s.command);
    if (escape) SkipEscape();
    m_s.token.clear();
    // A letter that ends the previous command is also the first of the next, so it is put back as
    // the token and the state becomes 2. "PU" needs no semicolon before a following "PD".
    if (cls == HpglState::kLetter && (old == 3 || old == 4)) {
      m_s.token.push_back(m_s.character);
      m_s.action = -2;
    }
    if (m_s.action == -4) m_s.token.push_back(m_s.character);
    if (!m_s.token.empty()) m_s.tokenStart = m_s.position - 1;
    state = -m_s.action;
  }
  return m_stopped || m_s.badNumber ? 0 : 1;
}

// ---- Settings ---------------------------------------------------------------------------

std::int32_t HpglImport::PenColor(int pen) {
  // Pens 0 and 1 and numbers outside 2 to 8, negative ones included, get the default colour.
  switch (pen) {
    case 2: return 0x02000080;
    case 3: return 0x02008000;
    case 4: return 0x02800000;
    case 5: return 0x02008080;
    case 6: return 0x02808000;
    case 7: return 0x02800080;
    case 8: return 0x02808080;
    default: return 0x02000000;
  }
}

// P1 and P2 are set before Defaults because the tick lengths at its end are shares of their
// distance.
void HpglImport::Initialize() {
  m_s.p1x = kDefaultP1x;
  m_s.p1y = kDefaultP1y;
  m_s.p2x = kDefaultP2x;
  m_s.p2y = kDefaultP2y;
  m_s.penDown = false;
  m_s.rotated = false;
  Defaults();
}

void HpglImport::Defaults() {
  m_s.directionRun = 1;
  m_s.directionRise = 0;
  m_s.directionRelative = false;
  m_s.labelTerminator = 3;
  m_s.fillType = 1;
  m_s.fillAngle = 0;
  m_s.labelOrigin = 1;
  m_s.lineTypeNumber = 0;
  m_s.relative = false;
  m_s.polygonMode = 0;
  m_s.polyX.clear();
  m_s.polyY.clear();
  m_s.subEnds.clear();
  // Scaling must be back to factor 1 before TickLength, which multiplies by the factors.
  m_s.scaling = false;
  m_s.xFactor = m_s.yFactor = 1;
  m_s.xOffset = m_s.yOffset = 0;
  m_s.charWidthCm = 0.285;
  m_s.charHeightCm = 0.375;
  m_s.sizeRelative = false;
  m_s.slant = 0;
  m_s.symbolMode = false;
  TickLength();
}

void HpglImport::ScalingPoints() {
  const double* p = m_s.parameters.data();
  const int n = m_s.count;
  const double oldP1x = m_s.p1x, oldP1y = m_s.p1y, oldP2x = m_s.p2x, oldP2y = m_s.p2y;
  if (n < 2) {
    m_s.p1x = kDefaultP1x;
    m_s.p1y = kDefaultP1y;
    m_s.p2x = kDefaultP2x;
    m_s.p2y = kDefaultP2y;
  } else {
    m_s.p1x = p[1];
    m_s.p1y = p[2];
    if (n >= 4) {
      m_s.p2x = p[3];
      m_s.p2y = p[4];
    } else {
      // With P1 alone given, P2 moves along and the distance stays: from the defaults, P1 at
      // 1000,1000 puts P2 at 16200,10663.
      m_s.p2x = m_s.p1x + (oldP2x - oldP1x);
      m_s.p2y = m_s.p1y + (oldP2y - oldP1y);
    }
  }
  if (m_s.scaling) {
    // The user units of P1 and P2 stay what they were.
    const double u1x = oldP1x * m_s.xFactor + m_s.xOffset, u2x = oldP2x * m_s.xFactor + m_s.xOffset;
    const double u1y = oldP1y * m_s.yFactor + m_s.yOffset, u2y = oldP2y * m_s.yFactor + m_s.yOffset;
    // With user units 0 to 100 over plotter units 0 to 10000 the factor is 0.01; moving P2 to 5000
    // makes it 0.02, so P2 is still 100. If P1 and P2 coincide on an axis, the old factor stays,
    // avoiding a division by zero.
    if (m_s.p2x != m_s.p1x) m_s.xFactor = (u2x - u1x) / (m_s.p2x - m_s.p1x);
    m_s.xOffset = u1x - m_s.p1x * m_s.xFactor;
    if (m_s.p2y != m_s.p1y) m_s.yFactor = (u2y - u1y) / (m_s.p2y - m_s.p1y);
    m_s.yOffset = u1y - m_s.p1y * m_s.yFactor;
  }
  // The numbers here are corners; without this TickLength would take them for percentages.
  m_s.count = 0;
  TickLength();
}

void HpglImport::Scale() {
  const double* p = m_s.parameters.data();
  const int n = m_s.count;
  // No numbers turn scaling off and four set it; one to three change nothing.
  if (n >= 1 && n <= 3) return;
  // What is held goes back to plotter units first.
  const auto toPlotter = [&](double& x, double& y) {
    x = (x - m_s.xOffset) / m_s.xFactor;
    y = (y - m_s.yOffset) / m_s.yFactor;
  };
  const auto toUser = [&](double& x, double& y) {
    x = x * m_s.xFactor + m_s.xOffset;
    y = y * m_s.yFactor + m_s.yOffset;
  };
  // Both lambdas read the members at the time of the call, so this must run before the new factors
  // are stored and toUser after.
  toPlotter(m_s.penX, m_s.penY);
  for (std::size_t i = 0; i < m_s.xs.size(); ++i) toPlotter(m_s.xs[i], m_s.ys[i]);
  double xf = 1, yf = 1, xo = 0, yo = 0;
  bool on = false;
  if (n >= 4 && m_s.p2x != m_s.p1x && m_s.p2y != m_s.p1y) {
    // The numbers come as x at P1, x at P2, y at P1, y at P2. For 0 to 100 over the default
    // corners the x factor is 100 / 15200, about 0.00658, and the offset about -3.43, which puts
    // 522 at 0 and 15722 at 100.
    xf = (p[2] - p[1]) / (m_s.p2x - m_s.p1x);
    yf = (p[4] - p[3]) / (m_s.p2y - m_s.p1y);
    // A scaling that folds an axis to nothing is none.
    if (xf != 0.0 && yf != 0.0 && std::isfinite(xf) && std::isfinite(yf)) {
      xo = p[1] - m_s.p1x * xf;
      yo = p[3] - m_s.p1y * yf;
      on = true;
    } else {
      // Back to 1, since the next Scale divides by these factors.
      xf = yf = 1;
    }
  }
  m_s.scaling = on;
  m_s.xFactor = xf;
  m_s.yFactor = yf;
  m_s.xOffset = xo;
  m_s.yOffset = yo;
  toUser(m_s.penX, m_s.penY);
  for (std::size_t i = 0; i < m_s.xs.size(); ++i) toUser(m_s.xs[i], m_s.ys[i]);
}

// Angles other than 0 and 90 leave the rotation as it was.
void HpglImport::Rotate() {
  if (m_s.count == 0 || m_s.parameters[1] == 0)
    m_s.rotated = false;
  else if (m_s.parameters[1] == 90)
    m_s.rotated = true;
}

void HpglImport::SelectPen() {
  // The last number counts, so "SP1,3" selects pen 3.
  m_s.penNumber = m_s.count == 0 ? 0 : Rounded(m_s.parameters[static_cast<std::size_t>(m_s.count)]);
  m_s.penColor = PenColor(m_s.penNumber);
}

void HpglImport::LineType() {
  static constexpr int kNumbers[7] = {0, 5, 2, 1, 6, 3, 4};
  // The sign is dropped, so -4 picks the same entry as 4, which is 6. Patterns above 6 keep the
  // line type in force.
  const int pattern = m_s.count == 0 ? 0 : Rounded(std::fabs(m_s.parameters[1]));
  if (pattern >= 0 && pattern <= 6) m_s.lineTypeNumber = kNumbers[pattern];
}

void HpglImport::FillType() {
  const double t = m_s.count >= 1 ? m_s.parameters[1] : 0.0;
  m_s.fillType = t >= 1 && t <= 4 ? Rounded(t) : 1;
  // The angle comes in degrees and is held in radians: 45 becomes about 0.785. With fewer than
  // three numbers the earlier angle stays.
  if (m_s.count >= 3) m_s.fillAngle = m_s.parameters[3] * kPi / 180.0;
}

void HpglImport::Direction(bool relative) {
  double run = 1, rise = 0;
  if (m_s.count >= 1) {
    run = m_s.parameters[1];
    rise = m_s.count >= 2 ? m_s.parameters[2] : 0.0;
  }
  // A direction of no length keeps the one before.
  if (run == 0.0 && rise == 0.0) return;
  m_s.directionRun = run;
  m_s.directionRise = rise;
  m_s.directionRelative = relative;
}

void HpglImport::AbsoluteSize() {
  // A lone number is ignored whole, leaving even sizeRelative as it was.
  if (m_s.count == 1) return;
  m_s.sizeRelative = false;
  if (m_s.count >= 2) {
    m_s.charWidthCm = m_s.parameters[1];
    m_s.charHeightCm = m_s.parameters[2];
  } else {
    m_s.charWidthCm = 0.285;
    m_s.charHeightCm = 0.375;
  }
}

void HpglImport::RelativeSize() {
  if (m_s.count == 1) return;
  m_s.sizeRelative = true;
  if (m_s.count >= 2) {
    // The same two fields now hold relative sizes despite their names; sizeRelative tells which
    // kind they are.
    m_s.charWidthCm = m_s.parameters[1];
    m_s.charHeightCm = m_s.parameters[2];
  } else {
    // Dividing by the distance keeps the default size constant in plotter units: 11400 / 15200 is
    // 0.75, and 0.75 percent of 15200 is 114. The fixed values stand in when P1 and P2 coincide on
    // an axis.
    m_s.charWidthCm = m_s.p2x != m_s.p1x ? 11400.0 / (m_s.p2x - m_s.p1x) : 0.75;
    m_s.charHeightCm = m_s.p2y != m_s.p1y ? 15000.0 / (m_s.p2y - m_s.p1y) : 1.55;
  }
}

void HpglImport::Slant() { m_s.slant = m_s.count >= 1 ? m_s.parameters[1] : 0.0; }

void HpglImport::LabelOrigin() {
  if (m_s.count < 1) return;
  const double v = m_s.parameters[1];
  // The range is tested before rounding, so 9.6 is refused and cannot become 10.
  if ((v >= 1 && v <= 9) || (v >= 11 && v <= 19)) m_s.labelOrigin = Rounded(v);
}

void HpglImport::DefineTerminator() {
  if (!NextChar() || m_s.raw == ';') return;
  // Taken raw, with its case kept, and in force for ClassOf from the next byte on. A semicolon or
  // the end of the file leaves the old terminator.
  m_s.labelTerminator = m_s.raw;
}

void HpglImport::SymbolMode() {
  if (!NextChar() || m_s.raw == ';') {
    m_s.symbolMode = false;
    return;
  }
  m_s.symbolCharacter = m_s.character;
  const auto code = static_cast<unsigned char>(m_s.character);
  // Only printable characters other than the space switch symbols on; a space switches them off.
  m_s.symbolMode = code >= 33 && code <= 126;
}

void HpglImport::TickLength() {
  double tp = 0.5, tn = 0.5;
  if (m_s.count >= 1) {
    tp = m_s.parameters[1];
    // With one number given the second length is zero; with none both are half a percent.
    tn = m_s.count >= 2 ? m_s.parameters[2] : 0.0;
  }
  const double w = m_s.p2x - m_s.p1x, h = m_s.p2y - m_s.p1y;
  // Percentages of the P1 to P2 distance, turned into user units: the default 0.5 over 15200 is 76
  // plotter units, times the factor. The first two entries run along x, the last two along y.
  m_s.tick[0] = w * tp / 100.0 * m_s.xFactor;
  m_s.tick[1] = w * tn / 100.0 * m_s.xFactor;
  m_s.tick[2] = h * tp / 100.0 * m_s.yFactor;
  m_s.tick[3] = h * tn / 100.0 * m_s.yFactor;
}

// ---- The import ----------------------------------------------------------------------------

int CHVImport::ImportHpglBytes(std::string_view bytes, const std::string& name) {
  m_lastError.clear();
  if (!IsValid() || !document) return 0;
  ImportTakeBack takeBack(document);
  HpglImport reader(*this, bytes);
  if (reader.Run() != 1) {
    // A handler's own refusal goes before the bad number. A stop with neither returns 0 and leaves
    // the error empty.
    if (!reader.Refusal().empty()) {
      m_lastError = reader.Refusal();
    } else if (reader.State().badNumber) {
      std::string message = FormatExchangeMessage(kMsgBadNumber, kBadNumberText, name);
      if (const std::size_t d = message.find("%d"); d != std::string::npos)
        message.replace(d, 2, std::to_string(reader.State().badNumberAt));
      m_lastError = message;
    }
    return 0;
  }
  // A last chance to cancel, before Keep makes the result final.
  if (!progress.PollNow(bytes.size(), bytes.size())) return 0;
  takeBack.Keep();
  return 1;
}

int CHVImport::ImportHpglFile(const std::string& path) {
  m_lastError.clear();
  platform::FileBytes file;
  if (!file.Read(path)) {
    m_lastError = FormatExchangeMessage(kMsgNotReadable, kNotReadableText, path);
    return 0;
  }
  // A second take-back around the one in ImportHpglBytes: that one is already kept when the check
  // of the file below can still fail.
  ImportTakeBack takeBack(document);
  if (!ImportHpglBytes(file.View(), path)) return 0;
  // What was drawn holds only if the file was not cut or written while read.
  if (!file.Intact()) {
    // Set after ImportHpglBytes, which clears the error at its start.
    m_lastError = FormatExchangeMessage(kMsgNotReadable, kNotReadableText, path);
    return 0;
  }
  takeBack.Keep();
  return 1;
}

int CHVImport::ImportHpgl() {
  ImportFlow flow(*this, kHpglFormat);
  // Backing out of the choice returns before progress is shown or anything is read.
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  return flow.Finish(ImportHpglFile(flow.Path()));
}
