/*
 * Registers the drawing's settings with the dispatch table: plain properties from one constant
 * table, Get/Set pairs from another, and hand-written methods for layers, materials and print
 * size. The handlers keep no drawing state; at call time they ask the host for its
 * DocumentSettings and answer GroupNotServed() when there is none. A change first passes the
 * host's TakesChanges() gate, then a range or length check, and then reaches the settings object.
 * Text is Latin-1 inside the drawing and UTF-8 at the client, so drawing text is converted on the
 * way in and out, while file names pass unconverted. Some outcomes are also left in a status word
 * on the settings.
 */
#include "automation/documentsettings.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "automation/applicationobject.h"
#include "automation/documentmembers.h"
#include "core/settingranges.h"
#include "platform/system/textconvert.h"

namespace automation {

namespace {

using S = SettingShape;

// Each row gives a name, a type letter (b bool, n 16-bit, i 32-bit, d double, s text), and where
// needed a shape and a text length. The name is also the key into DocumentSettings, except that
// the kDummy rows all share the one key "Dummy". PutProperty compares against the names Color,
// Layer, Material, AnimationMode and DraftingMode, so renaming one of those rows here also
// detaches its special handling. The handlers hold references to these rows, which therefore need
// static storage.
constexpr SettingProperty kProperties[] = {
    {"Color", "i"}, {"Material", "n"}, {"Layer", "n", S::kLayer}, {"LineType", "n"}, {"LineScale", "d"},
    {"nDimPrecision", "n"}, {"MeasureUnit", "d"}, {"TextSize", "d"}, {"TextAngle", "d"}, {"GridType", "n"},
    {"ShowGrid", "b"}, {"ShowSnapGrid", "b"}, {"GridSize", "d"}, {"SnapGridSize", "d", S::kPositive},
    {"ShowAttribute", "b"}, {"SaveParameter", "b"}, {"MathematicalAngle", "b"}, {"Sound", "n"},
    {"LCursorStepSize", "d"}, {"SCursorStepSize", "d"}, {"DrawingUnit", "d", S::kUnitScale},
    {"nPolygonSide", "n"}, {"CursorMoveMode", "n"}, {"bMirrorText", "b"}, {"EnableCrosshair", "b"},
    {"FilledWideLine", "b"}, {"PointType", "n"}, {"SilentMode", "b"}, {"DimensionType", "n"},
    {"StaticDimension", "b"}, {"CoordinateSystem", "n"}, {"PrinterTopMargin", "d"}, {"PrinterBottomMargin", "d"},
    {"PrinterLeftMargin", "d"}, {"PrinterRightMargin", "d"}, {"ScaleMode", "n"}, {"Handle1X", "d"},
    {"Handle1Y", "d"}, {"Handle1Z", "d"}, {"Handle2X", "d"}, {"Handle2Y", "d"}, {"Handle2Z", "d"},
    {"Handle3X", "d"}, {"Handle3Y", "d"}, {"Handle3Z", "d"}, {"XAngle", "d", S::kAngle},
    {"YAngle", "d", S::kAngle}, {"ZAngle", "d", S::kAngle}, {"ViewDistance", "d"}, {"ProjectionMode", "n"},
    {"BrushColor", "i"}, {"RubberbandColor", "i"}, {"GridColor", "i"}, {"PointColor", "i"},
    {"BackgroundColor", "i"}, {"HiliteColor", "i"}, {"HandleColor", "i"}, {"CursorColor", "i"},
    {"Cursor3DXColor", "i"}, {"Cursor3DYColor", "i"}, {"Cursor3DZColor", "i"}, {"SmoothSurface", "b"},
    {"AngDimPrecision", "n"}, {"DimensionTextSize", "d"}, {"DimensionOvershoot", "d"}, {"DimensionGap", "d"},
    {"ArrowSize", "d"}, {"DimArrowheadType", "n"}, {"DimArrowheadScale", "d"}, {"LineThickness", "d"},
    {"MultipleLayer", "b"}, {"FontName", "s", S::kText, kFontNameChars}, {"ReturnValue", "n"},
    {"ShowErrorMessage", "b"}, {"PathName", "s", S::kReadOnly}, {"FileName", "s", S::kReadOnly},
    {"DraftingMode", "b"}, {"FillText", "b"}, {"RubberType", "i"}, {"Prompt", "s", S::kText, kPromptChars},
    {"AnimationMode", "b"}, {"AnimationFrameCur", "i"}, {"SaveEmptyFile", "b"}, {"PrintCentered", "b"},
    {"PrintFitToPaper", "b"}, {"PrintConsiderAll", "b"}, {"PrintPanelMark", "n"}, {"PrintPanelNumber", "b"},
    {"PrintOutputFormat", "n"}, {"SelectOnly", "b"}, {"PrintName", "s", S::kFileName}, {"DragAsBox", "n"},
    {"Dummy98", "n", S::kDummy}, {"Dummy99", "n", S::kDummy}, {"Dummy100", "n", S::kDummy},
    {"Dummy101", "n", S::kDummy}, {"Dummy102", "n", S::kDummy}, {"Dummy103", "n", S::kDummy},
    {"Dummy104", "n", S::kDummy}, {"Dummy105", "n", S::kDummy}, {"Dummy106", "n", S::kDummy},
    {"Dummy107", "n", S::kDummy}, {"Dummy108", "n", S::kDummy}, {"Dummy109", "n", S::kDummy},
    {"Dummy110", "n", S::kDummy}, {"Dummy111", "n", S::kDummy}, {"Dummy112", "n", S::kDummy},
    {"Dummy113", "n", S::kDummy}, {"Dummy114", "n", S::kDummy}, {"Dummy115", "n", S::kDummy},
    {"Dummy116", "n", S::kDummy}, {"Dummy117", "n", S::kDummy}, {"Dummy118", "n", S::kDummy},
    {"Dummy119", "n", S::kDummy}, {"Dummy120", "n", S::kDummy}, {"Dummy121", "n", S::kDummy},
    {"Dummy122", "n", S::kDummy}, {"Dummy123", "n", S::kDummy}, {"Dummy124", "n", S::kDummy},
    {"Dummy125", "n", S::kDummy}, {"Dummy126", "n", S::kDummy}, {"Dummy127", "n", S::kDummy},
    {"Dummy128", "n", S::kDummy}, {"Dummy129", "n", S::kDummy}, {"Dummy130", "n", S::kDummy},
};

using O = OptionKind;

// Each row becomes a Get and a Set method around the name, unless the row spells a method name
// out: TextAsOutline is read by GetTextAsOutLine but written by SetTextAsOutline. The kind decides
// whether the value is stored under the name, narrowed, derived from another property, or
// constant. The type letter must agree with what OptionValue and SetOptionValue take out of the
// value for that kind, since std::get throws on another type.
constexpr SettingOption kOptions[] = {
    {"PrintDimension", "b"},
    {"PrintText", "b"},
    {"PrintArrow", "b"},
    {"PrintLine", "b"},
    {"IconStyle", "n", O::kConstantZero},
    {"SelectOnCreate", "b"},
    {"ShadeOnCreate", "b"},
    {"SavePreview", "b"},
    {"OldStyleCmdLine", "b"},
    {"TextAsOutline", "b", O::kStored, "GetTextAsOutLine"},
    {"GroupOnCreate", "b"},
    {"OffscreenBitmap", "b"},
    {"ShowToolTips", "b"},
    {"WorkingPlane2D", "b"},
    {"AutoSave", "b"},
    {"AutoSaveTime", "n", O::kLowWord},
    {"GridPlane", "n", O::kGridPlane},
    {"TextUsingCurrentColor", "b"},
    {"TextUsingCurrentLayer", "b"},
    {"TextDefaultColor", "i"},
    {"TextDefaultLayer", "n", O::kLowByte},
    {"AttributeUsingCurrentColor", "b"},
    {"AttributeUsingCurrentLayer", "b"},
    {"AttributeDefaultColor", "i"},
    {"AttributeDefaultLayer", "n", O::kLowByte},
    {"DimensionUsingCurrentColor", "b"},
    {"DimensionUsingCurrentLayer", "b"},
    {"DimensionDefaultColor", "i"},
    {"DimensionDefaultLayer", "n", O::kLowByte},
    {"TextSizeConstant", "b", O::kConstantTrue},
    {"PrintCopies", "n"},
    {"PrintSelectOnly", "b"},
    {"PrintToFile", "b"},
    {"PrintFileName", "s", O::kEmptyText},
};

// The commands a mode's put runs when it differs.
constexpr std::uint16_t kCmdDraftingMode2D3D = 10430;
constexpr std::uint16_t kCmdAnimationMode = 10630;

// Used by members that return no value of their own. SetLayerName and SetLayerStatus report the
// same condition in their result instead, as an ordinary reply.
Reply Busy() { return Reply::Error(kErrorBusy, "The program takes no changes now (a box is open or commands are locked)."); }
Reply Refused(std::string_view name, std::string_view why) {
  return Reply::Error(platform::bus::kErrorInvalidArgs, std::string(name) + ": " + std::string(why));
}
// Success with no values, for puts and for methods without an out argument.
Reply Done() { return Reply::Of({}); }

// The single-byte text of a client's text, cut to `chars` characters.
std::string FieldText(const std::string& text, std::size_t chars) {
  // Converting before cutting makes the limit count characters, not UTF-8 bytes, and keeps the cut
  // from splitting a character. With a limit of 3, "éabc" is 5 bytes as given, 4 after conversion,
  // and ends as "éab".
  std::string inside = platform::Utf8ToLatin1(text);
  if (inside.size() > chars) inside.resize(chars);
  return inside;
}

// Latin-1 letters compared without their case.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // The accented capitals lie 32 below their small letters, so 0xC9 (É) becomes 0xE9 (é). 0xD7 is
  // the multiplication sign, and adding 32 would make it equal to the division sign at 0xF7. 0xDF
  // (ß) and 0xFF (ÿ) have no capital in Latin-1 and stay as they are.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Folding maps one byte to one byte, so texts of different length can't match, and the loop may
  // index both with one counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A drawing's text goes out as UTF-8; file names are the system's already.
Value Outside(Value value, bool drawingText = true) {
  // Values that are not text pass through untouched. AddProperties passes true just for the kText
  // shape, so PathName, FileName and PrintName go out byte for byte.
  if (auto* text = std::get_if<std::string>(&value); text && drawingText) *text = platform::Latin1ToUtf8(*text);
  return value;
}

// A mode's put: the toggle runs when the wanted state differs from the
// drawing's, or from the state a toggle still running brings it to.
void PutMode(DocumentHost& host, DocumentSettings& settings, SettingMode mode, bool wanted) {
  // A reference into the settings object, not a copy: a put that comes in while the command below
  // is running must see what this one wrote.
  std::optional<bool>& pending = settings.pendingMode[static_cast<int>(mode)];
  const bool now = pending.value_or(settings.ModeOn(mode));
  if (wanted == now) return;
  // Has to be set before the command starts. With the mode off, a put of true records true here; a
  // second put of true during the run then finds the wanted state already coming and returns,
  // where a second toggle would switch the mode back.
  pending = wanted;
  host.RunAutomationCommand(mode == SettingMode::kDrafting2D ? kCmdDraftingMode2D3D : kCmdAnimationMode, nullptr);
  // With the command over, ModeOn() decides again. A value left here would hide later changes of
  // the mode made by other means.
  pending.reset();
}

// Works in a fixed order: the shape adjusts or refuses the value, a few names get their status
// set, then the value is stored or a mode command runs. A refusal by shape therefore leaves the
// setting unchanged. The value must already have the type of the property's letter. It is taken by
// copy because several steps replace it.
Reply PutProperty(const SettingProperty& property, DocumentHost& host, DocumentSettings& settings, Value value) {
  const std::string_view key = property.shape == S::kDummy ? "Dummy" : property.name;
  switch (property.shape) {
    case S::kAngle:
      // The remainder keeps the sign of the input: 725 is stored as 5 and -450 as -90, so a stored
      // angle may be negative.
      value = std::fmod(std::get<double>(value), 360.0);
      break;
    case S::kText:
      value = FieldText(std::get<std::string>(value), property.chars);
      break;
    case S::kFileName:
      // Measured in bytes as the client sent them, and refused when too long, whereas kText is cut
      // to its length.
      if (std::get<std::string>(value).size() > kMaxFileNameBytes)
        return Refused(property.name, "a file name of more than 4095 bytes is not taken");
      break;
    case S::kUnitScale:
      if (!settingranges::IsDrawingUnit(std::get<double>(value)))
        return Refused(property.name, "a drawing unit is a number above 0");
      break;
    case S::kPositive:
      if (!settingranges::IsSnapGridSpacing(std::get<double>(value)))
        return Refused(property.name, "a grid spacing is above 0");
      break;
    case S::kLayer:
      if (!settingranges::IsLayer(std::get<std::int16_t>(value))) {
        // The client gets both the error reply and the status, and the current layer stays as it
        // was.
        settings.SetStatus(kStatusOutOfRange);
        return Refused(property.name, "the drawing has layers 0 to 255");
      }
      break;
    case S::kPlain:
    case S::kReadOnly:
    case S::kDummy:
      break;
  }
  // Those whose put reports success in the status.
  if (property.name == "Color" || property.name == "Layer") settings.SetStatus(kStatusDone);
  if (property.name == "Material") {
    // Past the materials: the first one, with the status saying so.
    const std::int16_t index = std::get<std::int16_t>(value);
    // Indexes run from 0 to the count less one. With 10 materials, 10 and -1 are both stored as 0
    // and the put still succeeds, so the status is the one sign that the index was replaced.
    const bool known = index >= 0 && index < settings.MaterialCount();
    settings.SetStatus(known ? kStatusDone : kStatusOutOfRange);
    if (!known) value = std::int16_t{0};
  }
  // The animation toggle itself turns the mode's property over.
  if (property.name == "AnimationMode") {
    // Returns before the store below, so here the property changes through the command alone.
    PutMode(host, settings, SettingMode::kAnimation, std::get<bool>(value));
    return Done();
  }
  // The settings object has the last word on the range. The refusal names the member the client
  // used, even where the key is the shared "Dummy".
  if (!settings.PutProperty(key, value)) return Refused(property.name, "the value is out of the setting's range");
  // Unlike AnimationMode, the value is stored first, and the command is considered only once the
  // store has succeeded.
  if (property.name == "DraftingMode") PutMode(host, settings, SettingMode::kDrafting2D, std::get<bool>(value));
  return Done();
}

// One handler serves both get and put of a property. It captures the row by reference, which holds
// after this function returns because kProperties is static. Read-only rows are registered as not
// writable.
void AddProperties(DocumentTableBuilder& table) {
  for (const SettingProperty& property : kProperties)
    table.Property(std::string(property.name), std::string(property.type), property.shape != S::kReadOnly,
                   [&property](DocumentObject&, DocumentHost& host, std::vector<Value>& a, const Caller&) {
                     DocumentSettings* settings = host.Settings();
                     if (!settings) return GroupNotServed();
                     // A get comes without a value, a put with the new one.
                     if (a.empty())
                       return Reply::Of({Outside(settings->Property(property.shape == S::kDummy ? "Dummy" : property.name),
                                                 property.shape == S::kText)});
                     // Stands after the get, so reading still works while a box is open or
                     // commands are locked.
                     if (!host.TakesChanges()) return Busy();
                     return PutProperty(property, host, *settings, a[0]);
                   });
}

// A member of the group: its work with the group's side of the host.
template <typename Work>
MemberWork WithSettings(Work work) {
  // Wraps a callable taking host, settings and arguments into the table's handler form. The
  // callable is copied into the handler, so whatever it captures must outlive the registration.
  // The settings pointer is fetched anew at each call, and the work can rely on it not being null.
  return [work](DocumentObject&, DocumentHost& host, std::vector<Value>& a, const Caller&) -> Reply {
    DocumentSettings* settings = host.Settings();
    if (!settings) return GroupNotServed();
    return work(host, *settings, a);
  };
}

void AddLayerMembers(DocumentTableBuilder& table) {
  table.Method("GetMaterialCount", {{"count", "n", true}},
               WithSettings([](DocumentHost&, DocumentSettings& s, std::vector<Value>&) {
                 s.SetStatus(kStatusDone);
                 return Reply::Of({s.MaterialCount()});
               }));
  table.Method("GetLayerName", {{"layer", "n"}, {"name", "s", true}},
               WithSettings([](DocumentHost&, DocumentSettings& s, std::vector<Value>& a) {
                 const int layer = std::get<std::int16_t>(a[0]);
                 if (!settingranges::IsLayer(layer)) {
                   // The reply is an ordinary one with an empty name; the status is what tells a
                   // bad number from a layer that has no name.
                   s.SetStatus(kStatusOutOfRange);
                   return Reply::Of({std::string()});
                 }
                 s.SetStatus(kStatusDone);
                 return Reply::Of({platform::Latin1ToUtf8(s.LayerName(layer))});
               }));
  table.Method("SetLayerName", {{"layer", "n"}, {"name", "s"}, {"status", "n", true}},
               WithSettings([](DocumentHost& host, DocumentSettings& s, std::vector<Value>& a) {
                 // Reported in the method's own result; the status kept in the settings is not
                 // touched on this path.
                 if (!host.TakesChanges()) return Reply::Of({kStatusNotNow});
                 const int layer = std::get<std::int16_t>(a[0]);
                 const std::int16_t status = settingranges::IsLayer(layer) ? kStatusDone : kStatusOutOfRange;
                 // A name that is too long is cut, not refused, and the status is still done. For
                 // a layer number out of range nothing is written.
                 if (status == kStatusDone) s.SetLayerName(layer, FieldText(std::get<std::string>(a[1]), kLayerNameChars));
                 s.SetStatus(status);
                 return Reply::Of({status});
               }));
  table.Method("GetLayerNumber", {{"name", "s"}, {"layer", "n", true}},
               WithSettings([](DocumentHost&, DocumentSettings& s, std::vector<Value>& a) {
                 // A name longer than a layer's, or with characters no layer
                 // name holds, is none of them.
                 const std::string& given = std::get<std::string>(a[0]);
                 const std::string wanted = platform::Utf8ToLatin1(given);
                 // The round trip finds characters outside Latin-1: they can't come back as they
                 // were given, so the two texts differ. Without it, whatever the conversion put in
                 // their place could match a real layer name.
                 const bool possible = wanted.size() <= kLayerNameChars && platform::Latin1ToUtf8(wanted) == given;
                 // Searches from the highest layer down, so among equal names the highest number
                 // wins: if layers 3 and 7 are both "Walls", the answer is 7. An impossible name
                 // skips the loop and falls to the failure below.
                 for (int layer = kLayerCount - 1; layer >= 0 && possible; --layer) {
                   if (SameIgnoringCase(s.LayerName(layer), wanted)) {
                     s.SetStatus(kStatusDone);
                     return Reply::Of({static_cast<std::int16_t>(layer)});
                   }
                 }
                 s.SetStatus(kStatusNoSuchName);
                 return Reply::Of({kResultFailed});
               }));
  table.Method("SetLayerStatus", {{"layer", "n"}, {"visible", "b"}, {"editable", "b"}, {"result", "n", true}},
               WithSettings([](DocumentHost& host, DocumentSettings& s, std::vector<Value>& a) {
                 if (!host.TakesChanges()) return Reply::Of({kResultFailed});
                 const int layer = std::get<std::int16_t>(a[0]);
                 if (!settingranges::IsLayer(layer)) {
                   s.SetStatus(kStatusOutOfRange);
                   return Reply::Of({kResultFailed});
                 }
                 // The current layer stays visible and editable.
                 if (layer == std::get<std::int16_t>(s.Property("Layer"))) {
                   // Refused whatever flags are asked for, even visible and editable. The number
                   // itself is valid, so the status differs from the out-of-range one.
                   s.SetStatus(kStatusNotNow);
                   return Reply::Of({kResultFailed});
                 }
                 // Clears the two bits this method controls and keeps the layer's other status
                 // bits.
                 int status = s.LayerStatus(layer) & ~(kLayerVisibleBit | kLayerEditableBit);
                 // Editable counts only together with visible: (true, false) sets the visible bit,
                 // (true, true) sets both, and (false, true) sets neither.
                 if (std::get<bool>(a[1]))
                   status |= std::get<bool>(a[2]) ? kLayerVisibleBit | kLayerEditableBit : kLayerVisibleBit;
                 s.SetLayerStatus(layer, status);
                 s.SetStatus(kStatusDone);
                 return Reply::Of({std::int16_t{0}});
               }));
  // Registered without WithSettings because it needs just the host, so it answers even where the
  // host has no settings side.
  table.Method("IsDrawingChanged", {{"changed", "b", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.IsModified()});
               });
}

void AddPrintSizeMembers(DocumentTableBuilder& table) {
  using Read = Value (*)(const PrintSize&);
  const std::pair<const char*, Read> reads[] = {
      {"GetPrintHeight", [](const PrintSize& p) -> Value { return p.height; }},
      {"GetPrintWidth", [](const PrintSize& p) -> Value { return p.width; }},
      {"GetPrintXPanel", [](const PrintSize& p) -> Value { return p.panelsAcross; }},
      {"GetPrintYPanel", [](const PrintSize& p) -> Value { return p.panelsDown; }},
  };
  for (const auto& entry : reads) {
    // The array of readers is local and gone once this function returns, so the handler takes the
    // function pointer by value, not a reference to the entry.
    const char* name = entry.first;
    const Read read = entry.second;
    // Sizes are doubles and panel counts 32-bit integers. The flag picks both the declared type
    // and the type of the zero reply, which have to agree.
    const bool real = std::string_view(name) == "GetPrintHeight" || std::string_view(name) == "GetPrintWidth";
    table.Method(name, {{"value", real ? "d" : "i", true}},
                 WithSettings([read, real](DocumentHost&, DocumentSettings& s, std::vector<Value>&) {
                   const std::optional<PrintSize> sizes = s.PrintSizes();
                   // Without print sizes the answer is a zero of the declared type, not an error.
                   if (!sizes) return real ? Reply::Of({0.0}) : Reply::Of({std::int32_t{0}});
                   return Reply::Of({read(*sizes)});
                 }));
  }
  for (const PrintSide side : {PrintSide::kHeight, PrintSide::kWidth}) {
    table.Method(side == PrintSide::kHeight ? "SetPrintHeight" : "SetPrintWidth", {{"value", "d"}},
                 WithSettings([side](DocumentHost& host, DocumentSettings& s, std::vector<Value>& a) {
                   if (!host.TakesChanges()) return Busy();
                   const double value = std::get<double>(a[0]);
                   // Written as a negation so that NaN is refused too; a test for value <= 0 would
                   // let it through.
                   if (!(value > 0.0)) return Refused("print size", "a print size is above 0");
                   s.ClearResult();
                   // While the print is fitted to the paper, a valid size is accepted but not
                   // stored. A size of 0 or less has already been refused above.
                   if (s.PrintFitsToPaper()) return Done();
                   if (!s.SetPrintSide(side, value)) return Refused("print size", "the print size is too large");
                   return Done();
                 }));
  }
}

Value OptionValue(const SettingOption& option, DocumentSettings& s) {
  switch (option.kind) {
    case O::kStored: return s.Option(option.name);
    // Gives 0 to 255 whatever the upper byte holds: a stored 261 reads as 5, and -1 as 255.
    case O::kLowByte: return static_cast<std::int16_t>(std::get<std::int16_t>(s.Option(option.name)) & 0xFF);
    // The option is stored as 32 bits but declared as 16, so the upper half is dropped: 65541
    // reads as 5, and 40000 as -25536.
    case O::kLowWord: return static_cast<std::int16_t>(std::get<std::int32_t>(s.Option(option.name)));
    // Not stored by itself: the plane is GridType less one, so GridType 0 reads as -1 and 1 as 0.
    // A put of either member shows in the other.
    case O::kGridPlane: return static_cast<std::int16_t>(std::get<std::int16_t>(s.Property("GridType")) - 1);
    case O::kConstantZero: return std::int16_t{0};
    case O::kConstantTrue: return true;
    case O::kEmptyText: return std::string();
  }
  return std::int16_t{0};
}

// The counterpart of OptionValue; each stored kind must be written with the type that OptionValue
// reads back, or its std::get throws.
Reply SetOptionValue(const SettingOption& option, DocumentSettings& s, const Value& value) {
  switch (option.kind) {
    case O::kStored: s.SetOption(option.name, value); break;
    // Cut to the low byte rather than refused: 300 is stored as 44.
    case O::kLowByte: s.SetOption(option.name, static_cast<std::int16_t>(std::get<std::int16_t>(value) & 0xFF)); break;
    // Widened to the 32-bit type the option is stored in. The sign is kept, so -5 reads back as
    // -5.
    case O::kLowWord: s.SetOption(option.name, static_cast<std::int32_t>(std::get<std::int16_t>(value))); break;
    case O::kGridPlane: {
      // Added as int, so 32767 gives 32768 and is refused below instead of wrapping to a negative
      // grid type.
      const int gridType = std::get<std::int16_t>(value) + 1;
      if (gridType > std::numeric_limits<std::int16_t>::max()) return Refused(option.name, "no such grid plane");
      s.PutProperty("GridType", static_cast<std::int16_t>(gridType));
      break;
    }
    // The length is checked but the name is not kept; the getter goes on answering with an empty
    // text.
    case O::kEmptyText:
      if (std::get<std::string>(value).size() > kMaxFileNameBytes)
        return Refused(option.name, "a file name of more than 4095 bytes is not taken");
      break;
    case O::kConstantZero:
    // A put to a constant option succeeds without effect, and the next get gives the same
    // constant.
    case O::kConstantTrue: break;
  }
  return Done();
}

// Makes two methods from each row. The handlers refer to rows of the static table, so the
// reference outlives this function, while the method names are built as strings of their own.
void AddOptionMembers(DocumentTableBuilder& table) {
  for (const SettingOption& option : kOptions) {
    const std::string name(option.name);
    table.Method(option.getter.empty() ? "Get" + name : std::string(option.getter),
                 {{"value", std::string(option.type), true}},
                 WithSettings([&option](DocumentHost&, DocumentSettings& s, std::vector<Value>&) {
                   return Reply::Of({Outside(OptionValue(option, s))});
                 }));
    table.Method(option.setter.empty() ? "Set" + name : std::string(option.setter), {{"value", std::string(option.type)}},
                 WithSettings([&option](DocumentHost& host, DocumentSettings& s, std::vector<Value>& a) {
                   if (!host.TakesChanges()) return Busy();
                   return SetOptionValue(option, s, a[0]);
                 }));
  }
}

}  // namespace

// The span looks into a static table, so it stays valid for the life of the program.
std::span<const SettingProperty> SettingProperties() { return kProperties; }
std::span<const SettingOption> SettingOptions() { return kOptions; }

// Gives the prompt in UTF-8, the same conversion a client's get of the Prompt property goes
// through.
std::string DocumentSettings::Prompt() { return platform::Latin1ToUtf8(std::get<std::string>(Property("Prompt"))); }

// The registered handlers get their host as an argument at each call, so nothing here ties the
// table to one drawing.
void AddSettingMembers(DocumentTableBuilder& table) {
  AddProperties(table);
  AddLayerMembers(table);
  AddPrintSizeMembers(table);
  AddOptionMembers(table);
}

}  // namespace automation
