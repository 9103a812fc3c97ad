// Loading and saving the application's settings in HALV97.INI, and taking
// the current drawing's settings over as the defaults of new drawings.

#include "app/settingsfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "app/coresettings.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"
#include "platform/system/usersettings.h"

namespace {

// ---- Value forms ---------------------------------------------------------------

// A real as "%lf" reads it: leading blanks skipped, the number that begins the
// text; nullopt when the text does not begin with one.
std::optional<double> ParseReal(const std::string& text) {
  // The count of conversions decides, not the value. Text without a leading number, the empty text
  // included, makes sscanf return something other than 1, while "2.5 mm" yields 2.5 and the rest
  // is ignored.
  double value = 0.0;
  if (std::sscanf(text.c_str(), "%lf", &value) != 1) return std::nullopt;
  return value;
}

std::optional<double> ReadReal(std::string_view section, std::string_view key) {
  return ParseReal(ReadIniString(section, key));
}

// A real kept as decimal text: replaced only by a non-empty text, which is
// converted as far as it is a number (0 when it is none).
void ReadDecimalText(std::string_view section, std::string_view key, double& member) {
  const std::string text = ReadIniString(section, key);
  if (!text.empty()) member = std::strtod(text.c_str(), nullptr);
}

// A value kept as hundredths.
double ReadScaled(std::string_view section, std::string_view key, int defaultHundredths) {
  // The divisor is a floating-point 100.0 so that the fraction survives: 1234 in the file becomes
  // 12.34, and a default of 1500 means 15.0. ToHundredths is the inverse used when writing.
  return ReadIniInt(section, key, defaultHundredths) / 100.0;
}

// Hundredths of a value, to the nearest one (a plain cut would turn 2.3
// into 229).
int ToHundredths(double value) { return static_cast<int>(std::lround(value * 100.0)); }

// Occupies the high byte of the colour value, the mark that the Windows PALETTERGB macro sets.
// FormatColor leaves it out of the file and MakeColor puts it back on loading.
constexpr std::int32_t kPaletteRelative = 0x02000000;

// Red goes in the lowest byte, green in the second, blue in the third. For example 255, 128, 0
// gives 0x020080FF. Each part must lie in 0 to 255, since a larger one would carry into its
// neighbour's byte; ParseColor checks this before calling.
std::int32_t MakeColor(int red, int green, int blue) {
  return kPaletteRelative + red + green * 256 + blue * 65536;
}

// "%d %d %d": taken only when all three are there and each lies in 0 to 255.
std::optional<std::int32_t> ParseColor(const std::string& text) {
  int rgb[3] = {0, 0, 0};
  // Fewer than three numbers reject the whole text, so a colour is never made from a mix of read
  // parts and leftover zeros.
  if (std::sscanf(text.c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]) != 3) return std::nullopt;
  for (int c : rgb)
    if (c < 0 || c > 255) return std::nullopt;
  return MakeColor(rgb[0], rgb[1], rgb[2]);
}

// The member keeps its value when the text is no valid colour. There is no default argument, so a
// caller that wants a particular fallback has to assign it first, as LoadDrawingOptions does.
void ReadColor(std::string_view section, std::string_view key, std::int32_t& member) {
  if (std::optional<std::int32_t> c = ParseColor(ReadIniString(section, key))) member = *c;
}

// Writes the three low bytes in the order ParseColor reads them and drops the high byte, so
// 0x020080FF becomes "255 128 0". The unsigned copy keeps the shifts free of sign extension.
std::string FormatColor(std::int32_t color) {
  const auto u = static_cast<std::uint32_t>(color);
  char text[40];
  std::snprintf(text, sizeof text, "%d %d %d", static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                static_cast<int>((u >> 16) & 0xFF));
  return text;
}

// The format must contain exactly one conversion for a double; the compiler cannot check it here
// because it arrives as a variable. The result holds at most 63 characters.
std::string FormatReal(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The format must take a string and then an int, in that order. The stem is copied into a
// std::string because a string_view need not end in a NUL, which "%s" depends on. Numbered("%s%d",
// "DimRadPrefix", 1) gives "DimRadPrefix1".
std::string Numbered(const char* format, std::string_view stem, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, std::string(stem).c_str(), n);
  return text;
}

// For keys with a fixed stem, whose format takes the int alone: "TextList%02d" with 3 gives
// "TextList03". Loader and writer must use the same format, or the writer's keys are not found
// again.
std::string Numbered(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// Collects the outcome of a run of writes: one failure makes the run fail,
// and the writes after it are still tried.
class IniWriter {
 public:
  void Int(std::string_view section, std::string_view key, int value) {
    // The write stands on the left of && so that it runs even after an earlier failure. With ok_
    // first, short-circuiting would skip every later write.
    ok_ = WriteIniInt(section, key, value) && ok_;
  }
  void Text(std::string_view section, std::string_view key, std::string_view text) {
    ok_ = WriteIniString(section, key, text) && ok_;
  }
  // Goes through Text, so a failed write of a real number counts in ok_ like the others.
  void Real(std::string_view section, std::string_view key, const char* format, double value) {
    Text(section, key, FormatReal(format, value));
  }
  void Color(std::string_view section, std::string_view key, std::int32_t color) {
    Text(section, key, FormatColor(color));
  }
  void Remove(std::string_view section, std::string_view key) { ok_ = RemoveIniKey(section, key) && ok_; }
  bool ok() const { return ok_; }

 private:
  // Starts true, so a run in which nothing was written counts as a success.
  bool ok_ = true;
};

// ---- Sections and keys ---------------------------------------------------------

constexpr std::string_view kGeneral = "General Options";
constexpr std::string_view kDrawing = "Drawing Options";
constexpr std::string_view kTextOptions = "Text Options";
constexpr std::string_view kDimension = "Dimension";
constexpr std::string_view kCursor = "Cursor Options";
constexpr std::string_view kColors = "Color Options";
constexpr std::string_view kPaths = "Path Options";
constexpr std::string_view kLights = "Light Source Options";
constexpr std::string_view kGrid = "Grid Options";
constexpr std::string_view kPrint = "Print Options";
constexpr std::string_view kHatch = "Hatch Pattern";
constexpr std::string_view kLineStyle = "Line Style";
constexpr std::string_view kDefaultFont = "Default Font";
constexpr std::string_view kTextList = "Text List";

// Strings of the string table read here.
constexpr unsigned kSkipTypesString = 930;
constexpr unsigned kExitPathsString = 704;
// Prefix and suffix strings are two parallel runs with a stride of 6 per affix kind. The seven
// kinds take 186 to 227 for prefixes, which is why the suffixes start at 228. Adding a kind needs
// both runs moved or extended.
constexpr unsigned kFirstPrefixString = 186;
constexpr unsigned kFirstSuffixString = 228;
// Folder numbers start at 1 in LoadPaths, so the first default used is string 320, and the first
// CD-ROM folder is string 340.
constexpr unsigned kSymbolFolderString = 319;    // + n: default of folder n
constexpr unsigned kSymbolCdFolderString = 339;  // + n: folder n on the CD-ROM

// Ties an INI key to the member it fills and to the default used when reading. The pointer to
// member lets one loop in LoadSettings serve the whole table, and IntMember searches the same
// table when writing.
struct IntKey {
  std::string_view key;
  std::int32_t CHALVApp::*member;
  int def;
};

// "General Options" integers in the order they are read.
constexpr IntKey kGeneralKeys[] = {
    {"SaveParam", &CHALVApp::m_nSaveParam, 1},
    {"SavePreviewBitmap", &CHALVApp::m_nSavePreviewBitmap, 1},
    {"CoordSystem", &CHALVApp::m_nCoordSystem, -1},
    {"SelectAsCreated", &CHALVApp::m_nSelectAsCreated, 0},
    {"2dWorkingPlane", &CHALVApp::m_n2dWorkingPlane, 0},
    {"FillOutlineText", &CHALVApp::m_nFillOutlineText, 1},
    {"UseBoundingBox", &CHALVApp::m_nUseBoundingBox, 0},
    {"UseSingleLine", &CHALVApp::m_nUseSingleLine, 0},
    {"GroupAsCreated", &CHALVApp::m_nGroupAsCreated, 0},
    {"ShadingMode", &CHALVApp::m_nShadingMode, 0},
    {"DisplayBackward", &CHALVApp::m_nDisplayBackward, 0},
    {"GeographicAngle", &CHALVApp::m_nGeographicAngle, 0},
    {"CoordPrec", &CHALVApp::m_nCoordPrec, 2},
    {"AnglePrec", &CHALVApp::m_nAnglePrec, 0},
    {"CoordFormat", &CHALVApp::m_nCoordFormat, 0},
    {"AngleFormat", &CHALVApp::m_nAngleFormat, 0},
};

// The same keys in the order the general group writes them (after the
// main-frame switches and "ShowAttribute").
constexpr std::string_view kGeneralWriteOrder[] = {
    "SelectAsCreated", "2dWorkingPlane", "FillOutlineText", "UseBoundingBox", "UseSingleLine",
    "GroupAsCreated", "ShadingMode", "DisplayBackward", "SaveParam", "SavePreviewBitmap",
    "CoordSystem", "GeographicAngle", "CoordPrec", "CoordFormat", "AnglePrec", "AngleFormat"};

// Has no default field, because ReadColor leaves the member as it is when the file holds no valid
// colour. The members therefore need sensible values before loading.
struct ColorKey {
  std::string_view key;
  std::int32_t CHALVApp::*member;
};
// Serves both LoadColorsAndSkipTypes and WriteColors, so a colour added here is read and written
// without further code.
constexpr ColorKey kColorKeys[] = {
    {"PaperColor", &CHALVApp::m_crPaperColor},
    {"PointColor", &CHALVApp::m_crPointColor},
    {"RubberColor", &CHALVApp::m_crRubberColor},
    {"2dCursorColor", &CHALVApp::m_cr2dCursorColor},
    {"3dCursorXColor", &CHALVApp::m_cr3dCursorXColor},
    {"3dCursorYColor", &CHALVApp::m_cr3dCursorYColor},
    {"3dCursorZColor", &CHALVApp::m_cr3dCursorZColor},
    {"SelectionColor", &CHALVApp::m_crSelectionColor},
    {"SelectPointColor", &CHALVApp::m_crSelectPointColor},
    {"GridColor", &CHALVApp::m_crGridColor},
};

// The position of a key is the index of its folder in m_strPathDir, for loading and for writing.
// Moving a key, or inserting one in the middle, would attach the stored paths to other folders.
constexpr std::array<std::string_view, kPathFolderCount> kPathKeys{
    "DrawingDir", "ViewDir",     "BmpDir",       "SymbolDir",           "MacroDir",
    "TarquellDir", "ExecutableDir", "MaterialDir", "MatListDir",        "CustomToolDir",
    "AVIDir",     "AnimationTemplateDir", "VRMLDir", "ImportDir",         "ExportDir"};

// Dimension kinds with text settings, and which of the four items each has.
struct DimTextKind {
  // Stands between "Dim" and "Text" in the key. The empty entry gives "DimTextFormat", and "Ra"
  // gives "DimRaTextFormat".
  std::string_view letters;
  // A false flag means that the item has no key for this kind; LoadDimension then leaves the
  // matching field untouched.
  bool format, location, orientation, precision;
};
// Runs parallel to DimensionStyle::m_text: entry k describes m_text[k], so the order here must
// follow that array.
constexpr std::array<DimTextKind, kDimTextKindCount> kDimTextKinds{{
    {"", true, true, true, true},
    {"A", true, true, true, true},
    {"Pr", true, true, true, true},
    {"Ar", true, true, true, true},
    {"Ch", true, true, true, true},
    {"Co", true, false, true, true},
    {"Rp", true, false, true, true},
    {"Pu", false, true, true, false},
    {"Di", true, true, true, true},
    {"Ra", true, true, true, true},
}};

// The index of a kind picks its entry in m_affixes and m_tolerance and also its block of six
// strings in the string table. Reordering the names would pair keys with the wrong entries and
// default texts.
constexpr std::array<std::string_view, kDimAffixKindCount> kDimAffixKinds{"Ang", "Lin", "Rad", "Dia",
                                                                          "Chf", "Coo", "Arc"};

// The members are 16 bits wide while the INI functions work with int, so loading narrows the value
// and writing widens it again.
struct DimCommandKey {
  std::string_view key;
  std::uint16_t DimensionStyle::*member;
};
constexpr DimCommandKey kDimCommandKeys[] = {
    {"DimBaseType", &DimensionStyle::m_wDimBaseType},
    {"DimExtendType", &DimensionStyle::m_wDimExtendType},
    {"DimProgressType", &DimensionStyle::m_wDimProgressType},
    {"DimDiameterType", &DimensionStyle::m_wDimDiameterType},
    {"DimRadiusType", &DimensionStyle::m_wDimRadiusType},
    {"DimLineType", &DimensionStyle::m_wDimLineType},
};

// Builds a key from its parts, so Key("Dim", "Ang", "PreIndex") is "DimAngPreIndex". The reserve
// takes the room for all parts at once.
std::string Key(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string k;
  k.reserve(a.size() + b.size() + c.size());
  k.append(a).append(b).append(c);
  return k;
}

// The program's folder, without a trailing separator.
std::string ProgramFolderPath() {
  // The loop below stops at one character, so a folder that is nothing but a separator, a file
  // system root, is not emptied.
  std::string folder = platform::ProgramFolder();
  while (folder.size() > 1 && platform::IsPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

// Both limits are excluded. A NaN, which "%lf" can read, fails both comparisons and so is refused
// as well.
bool InOpenRange(double v, double low, double high) { return v > low && v < high; }

// ---- The light table -------------------------------------------------------------

// Runs fn on the application's light records while their block is locked.
template <typename Fn>
void WithLightTable(const CHALVApp& app, Fn fn) {
  // Without a block, or when it cannot be locked, fn is not called at all. Loading, taking over
  // and writing of lights then do nothing, and no failure is reported to the caller.
  if (!app.m_hLightTable) return;
  platform::MemLockGuard<LightRecord> lights(app.m_hLightTable.get());
  if (!lights) return;
  // The count is limited by the real size of the block as well as by kLightCount. The integer
  // division drops a partial record at the end, so fn sees whole records only.
  const std::size_t n = std::min(CHALVApp::kLightCount, platform::MemSize(app.m_hLightTable.get()) / sizeof(LightRecord));
  // The span points into the locked block and is valid only during this call, since the guard
  // unlocks on return. fn must not keep it.
  fn(std::span<LightRecord>(lights.get(), n));
}

// ---- Loading, section by section ----------------------------------------------

void LoadTextList(CHALVApp& app) {
  // The block begins with a 4-byte count, followed by entries of kTextListEntry bytes each, every
  // one a NUL-terminated text. WriteTextList relies on the same layout.
  if (!app.m_hTextList) return;
  platform::MemLockGuard<std::uint8_t> block(app.m_hTextList.get());
  if (!block) return;
  // Clearing the block also supplies the terminators, since the copy below moves only the
  // characters. The block must be at least kTextListBytes long; its size is not queried here.
  std::memset(block.get(), 0, CHALVApp::kTextListBytes);
  std::int32_t count = 0;
  for (int i = 0; i < static_cast<int>(CHALVApp::kTextListMax); ++i) {
    const std::string text = ReadIniString(kTextList, Numbered("TextList%02d", i));
    // The entry position follows count, not i, so gaps in the numbering close up: with only
    // TextList00 and TextList02 in the file, the texts land in entries 0 and 1.
    if (text.empty()) continue;
    char* entry = reinterpret_cast<char*>(block.get()) + 4 + static_cast<std::size_t>(count) * CHALVApp::kTextListEntry;
    // Cuts an overlong text so that the last byte of its entry stays zero.
    const std::size_t n = std::min(text.size(), CHALVApp::kTextListEntry - 1);
    std::memcpy(entry, text.data(), n);
    ++count;
  }
  // The count is stored last, when the number of texts kept is known. It is copied bytewise
  // because the block is handled as plain bytes.
  std::memcpy(block.get(), &count, sizeof count);
}

void LoadTextDefaults(CHALVApp& app) {
  FontDescription& font = app.m_defaultFont;
  // Must come before the reads below, because the font's own charSet and pitchAndFamily are passed
  // as their defaults.
  app.InitDefaultFont(font);
  std::string face = ReadIniString(kDefaultFont, "FaceName");
  // Taken from the string table also when the key exists but is empty, so an empty stored name
  // does not reach the font.
  if (face.empty()) face = platform::ResString(102, "Arial CE");
  font.faceName = face.substr(0, FontDescription::kFaceNameMax);
  font.charSet = static_cast<std::uint8_t>(ReadIniInt(kDefaultFont, "CharSet", font.charSet));
  font.pitchAndFamily = static_cast<std::uint8_t>(ReadIniInt(kDefaultFont, "PitchAndFamily", font.pitchAndFamily));

  // The defaults in these calls are hundredths too: 800 means a size of 8.0, 100 a vertical scale
  // of 1.0 and 1500 a rotation step of 15.0.
  app.m_dDefTextSize = ReadScaled("Default Text Size", "TextSize", 800);
  // The stored number is the one WriteTextDefaults composes: 1 for a weight above 400, plus 2 for
  // italic.
  app.SetTextFontStyle(ReadIniInt("Default Text Style", "TextStyle", 0));
  app.m_nDefTextAlign = ReadIniInt("Default Text Align", "TextAlign", 0);
  app.m_dDefTextAngle = ReadScaled("Default Text Angle", "TextAngle", 0);
  app.m_dDefTextVScale = ReadScaled("Default Text VScale", "TextVScale", 100);
  app.m_dRotationAngle = ReadScaled("Default Rotation Step", "RotationAngle", 1500);
}

void LoadHatchAndLineStyle(CHALVApp& app) {
  app.m_dHatchAngle = ReadReal(kHatch, "Angle").value_or(0.0);
  const std::optional<double> hatchScale = ReadReal(kHatch, "Scale");
  // A scale has to be greater than zero. A missing, unreadable, zero or negative one becomes 1.0,
  // so the member is set in every case and does not keep an older value.
  app.m_dHatchScale = hatchScale && *hatchScale > 0.0 ? *hatchScale : 1.0;
  app.m_nHatchID = ReadIniInt(kHatch, "ID", 0);

  app.m_byLineType = static_cast<std::uint8_t>(ReadIniInt(kLineStyle, "Type", 0));
  app.m_nFillWideLine = ReadIniInt(kLineStyle, "Fill", 0);
  const std::optional<double> lineScale = ReadReal(kLineStyle, "Scale");
  app.m_fLineScale = static_cast<float>(lineScale && *lineScale > 0.0 ? *lineScale : 16.0);
  const std::optional<double> bold = ReadReal(kLineStyle, "Bold");
  // Unlike the two scales, zero is accepted here; only a negative or unreadable value falls back
  // to 0.
  app.m_fLineBold = static_cast<float>(bold && *bold >= 0.0 ? *bold : 0.0);
}

// Turns the unit number of the INI file into the factor held in m_dPrintUnit. Every number other
// than 1, 2 or 3 gives 1.0, so an unknown unit behaves like unit 0.
double PrintUnitFactor(int unit) {
  switch (unit) {
    case 1: return 0.0254;
    case 2: return 2.54;
    case 3: return 25.4;
    default: return 1.0;
  }
}

// The inverse search over PrintUnitFactor. The exact comparison works because the factor is
// expected to have come from that same function: 25.4 gives 3, while 1.0 matches none and gives 0.
// A factor that was recalculated and differs in the last bit would also be written as 0.
int PrintUnitNumber(double factor) {
  for (int unit = 1; unit <= 3; ++unit)
    if (factor == PrintUnitFactor(unit)) return unit;
  return 0;
}

void LoadZoomTipsAndPrint(CHALVApp& app) {
  // Both limits are allowed. Anything outside them leaves the present zoom step in place. The six
  // decimals used by WriteExitOnlyKeys are enough to keep the lower limit, which is written as
  // 0.000010.
  if (std::optional<double> zoom = ReadReal("Zoom Setting", "InOut"); zoom && *zoom >= 0.00001 && *zoom <= 1.0)
    app.m_dZoomInOut = *zoom;
  app.m_nShowTipsAtStart = ReadIniInt("Tips Of The Day", "ShowTipsAtStart", 1);
  app.m_nStartTipsAt = ReadIniInt("Tips Of The Day", "StartTipsAt", 0);

  app.m_dPrintUnit = PrintUnitFactor(ReadIniInt(kPrint, "Unit", 0));
  app.m_nPrintCentered = ReadIniInt(kPrint, "Centered", 1);
  app.m_nPrintFitToPaper = ReadIniInt(kPrint, "FitToPaper", 1);
  app.m_nPrintOverallArea = ReadIniInt(kPrint, "OverallArea", 0);
  app.m_nPrintPanelNumber = ReadIniInt(kPrint, "PanelNumber", 0);
  app.m_nPrintPanelMark = ReadIniInt(kPrint, "PanelMark", 0);
  const std::pair<std::string_view, float CHALVApp::*> margins[] = {
      {"TopMargin", &CHALVApp::m_fTopMargin},
      {"LeftMargin", &CHALVApp::m_fLeftMargin},
      {"BottomMargin", &CHALVApp::m_fBottomMargin},
      {"RightMargin", &CHALVApp::m_fRightMargin},
  };
  // A margin may be zero but not negative. A missing or refused one keeps its present value,
  // independently of the other three.
  for (const auto& [key, member] : margins)
    if (std::optional<double> m = ReadReal(kPrint, key); m && *m >= 0.0) app.*member = static_cast<float>(*m);
  app.m_nPrintOrientation = ReadIniInt(kPrint, "Orientation", 1);
}

// Each affix text has three sources, tried in order: the INI file, the string table, and the list
// in names. The last two are settled first, because their result is handed to the INI read as its
// default.
void LoadDimensionAffixes(DimensionStyle& dim, const DimCurrentValues& names) {
  for (std::size_t k = 0; k < kDimAffixKindCount; ++k) {
    DimAffixes& a = dim.m_affixes[k];
    const std::string_view kind = kDimAffixKinds[k];
    a.m_nPreIndex = ReadIniInt(kDimension, Key("Dim", kind, "PreIndex"), 0);
    a.m_nSufIndex = ReadIniInt(kDimension, Key("Dim", kind, "SufIndex"), 0);
    for (std::size_t i = 0; i < kDimAffixChoiceCount; ++i) {
      // Counts through the string table in blocks of six per kind. For k = 2 ("Rad") and i = 1 the
      // offset is 13, so the prefix is string 199 and the suffix string 241.
      const auto offset = static_cast<unsigned>(6 * k + i);
      std::string prefix = platform::ResString(kFirstPrefixString + offset);
      std::string suffix = platform::ResString(kFirstSuffixString + offset);
      // The lists in names are indexed by choice only, so all kinds share the same last fallback
      // for a given i.
      if (prefix.empty()) prefix = names.m_strPrefixList[i];
      if (suffix.empty()) suffix = names.m_strSuffixList[i];
      const int n = static_cast<int>(i);
      a.m_strPrefix[i] = ReadIniString(kDimension, Numbered("%s%d", Key("Dim", kind, "Prefix"), n), prefix);
      a.m_strSuffix[i] = ReadIniString(kDimension, Numbered("%s%d", Key("Dim", kind, "Suffix"), n), suffix);
    }
  }
}

void LoadDimension(CHALVApp& app) {
  // A default-constructed style supplies the fallback for the integer settings, so a missing key
  // gives the class's own initial value and not whatever app.m_dimStyle holds at the time.
  static const DimensionStyle kDefaults;
  DimensionStyle& dim = app.m_dimStyle;
  dim.m_nDimensionType = ReadIniInt(kDimension, "DimensionType", kDefaults.m_nDimensionType);
  dim.m_nDimTextPosition = ReadIniInt(kDimension, "DimTextPosition", kDefaults.m_nDimTextPosition);
  for (const DimCommandKey& c : kDimCommandKeys)
    dim.*c.member = static_cast<std::uint16_t>(ReadIniInt(kDimension, c.key, kDefaults.*c.member));
  dim.m_nDimLinePosition = ReadIniInt(kDimension, "DimLinePosition", kDefaults.m_nDimLinePosition);
  // The decimal sizes work differently from the integers around them: with a missing or empty text
  // the value already in dim stays.
  ReadDecimalText(kDimension, "DimArrowSize", dim.m_dDimArrowSize);
  dim.m_nDimArrowType = ReadIniInt(kDimension, "DimArrowType", kDefaults.m_nDimArrowType);
  ReadDecimalText(kDimension, "DimLineOffset", dim.m_dDimLineOffset);
  dim.m_nDimExtType = ReadIniInt(kDimension, "DimExtType", kDefaults.m_nDimExtType);
  ReadDecimalText(kDimension, "DimExtOverShoot", dim.m_dDimExtOverShoot);
  ReadDecimalText(kDimension, "DimExtGap", dim.m_dDimExtGap);
  ReadDecimalText(kDimension, "DimExtLength", dim.m_dDimExtLength);

  for (std::size_t k = 0; k < kDimTextKindCount; ++k) {
    const DimTextKind& kind = kDimTextKinds[k];
    const DimTextSettings& def = kDefaults.m_text[k];
    DimTextSettings& t = dim.m_text[k];
    // The item name is appended to this stem: for "Pr" it is "DimPrText", which gives
    // "DimPrTextFormat", "DimPrTextLocation" and so on.
    const std::string stem = Key("Dim", kind.letters, "Text");
    if (kind.format) t.m_nFormat = ReadIniInt(kDimension, stem + "Format", def.m_nFormat);
    if (kind.location) t.m_nLocation = ReadIniInt(kDimension, stem + "Location", def.m_nLocation);
    if (kind.orientation) t.m_nOrientation = ReadIniInt(kDimension, stem + "Orientation", def.m_nOrientation);
    if (kind.precision) t.m_nPrecision = ReadIniInt(kDimension, stem + "Precision", def.m_nPrecision);
  }
  ReadDecimalText(kDimension, "DimTextSize", dim.m_dDimTextSize);
  // m_dimCurrent is only read here. Its prefix and suffix lists must be filled before the settings
  // are loaded, because they are the last fallback for the affix texts.
  LoadDimensionAffixes(dim, app.m_dimCurrent);

  const DimTolerance kToleranceDefaults;
  for (std::size_t k = 0; k < kDimAffixKindCount; ++k) {
    DimTolerance& t = dim.m_tolerance[k];
    const std::string_view kind = kDimAffixKinds[k];
    t.m_strToler1 = ReadIniString(kDimension, Key("Dim", kind, "Toler1"), kToleranceDefaults.m_strToler1);
    t.m_strToler2U = ReadIniString(kDimension, Key("Dim", kind, "Toler2U"), kToleranceDefaults.m_strToler2U);
    t.m_strToler2D = ReadIniString(kDimension, Key("Dim", kind, "Toler2D"), kToleranceDefaults.m_strToler2D);
    t.m_nTolerType = ReadIniInt(kDimension, Key("Dim", kind, "TolerType"), kToleranceDefaults.m_nTolerType);
  }
  dim.m_nDimLink = ReadIniInt(kDimension, "DimLink", kDefaults.m_nDimLink);
  ReadDecimalText(kDimension, "DimTolerSize", dim.m_dDimTolerSize);
}

void LoadCursor(CHALVApp& app) {
  constexpr double kLow = 0.00001;
  constexpr double kHigh = 10000000000.0;
  // Exactly 0.00001 or 10000000000 is refused, since the range is open at both ends; the previous
  // size then stays.
  if (std::optional<double> size = ReadReal(kCursor, "FixedCursorSize"); size && InOpenRange(*size, kLow, kHigh))
    app.m_dFixedCursorSize = *size;
  app.m_nFixedCursor = ReadIniInt(kCursor, "FixedCursor", 0);
  app.m_nCrosshair = ReadIniInt(kCursor, "Crosshair", 0);
  app.m_nCursorStepMode = ReadIniInt(kCursor, "CursorStepMode", 2);
  double large = 0.0;
  double small = 0.0;
  // Both numbers must be present, but each is then checked on its own. "5 0" sets the large step
  // to 5 and leaves the small one unchanged.
  if (std::sscanf(ReadIniString(kCursor, "CursorSteps").c_str(), "%lf %lf", &large, &small) == 2) {
    if (InOpenRange(large, kLow, kHigh)) app.m_dCursorStepLarge = large;
    if (InOpenRange(small, kLow, kHigh)) app.m_dCursorStepSmall = small;
  }
}

void LoadColorsAndSkipTypes(CHALVApp& app) {
  for (const ColorKey& c : kColorKeys) ReadColor(kColors, c.key, app.*c.member);

  std::string skip;
  // The list is replaced only when the string table has a non-empty string for it; otherwise the
  // present types and their count stay.
  if (platform::LoadResString(kSkipTypesString, skip) && !skip.empty()) {
    std::array<int, CHALVApp::kSkipTypeMax> types{};
    const int n = ParseIntList(skip, types);
    // Clears the whole array first, so that no type of a longer earlier list remains behind the
    // new entries.
    app.m_bySkipEntityType.fill(0);
    for (int i = 0; i < n; ++i) app.m_bySkipEntityType[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(types[static_cast<std::size_t>(i)]);
    app.m_nSkipEntityTypeCount = n;
  }
}

// A symbol-library folder: a value naming no existing folder becomes empty;
// an empty one may fall back to its folder on the CD-ROM.
std::string CheckSymbolFolder(const CHALVApp& app, std::string folder, int n) {
  // An empty folder skips the test and goes straight on to the CD-ROM fallback, as does one that
  // has just been cleared.
  if (!folder.empty() && !platform::FolderExists(folder)) folder.clear();
  std::string cdFolder;
  if (folder.empty() && !app.m_strCDRomRoot.empty() &&
      platform::LoadResString(kSymbolCdFolderString + static_cast<unsigned>(n), cdFolder)) {
    // Separators are stripped from the end of the root and the start of the folder, so that the
    // join below puts exactly one between them, whichever of the two strings brought its own.
    std::string root = app.m_strCDRomRoot;
    while (!root.empty() && platform::IsPathSeparator(root.back())) root.pop_back();
    while (!cdFolder.empty() && platform::IsPathSeparator(cdFolder.front())) cdFolder.erase(0, 1);
    std::string candidate = root + platform::kPathSeparator + cdFolder;
    // The CD-ROM folder is taken only if it can be found now; otherwise the result stays empty.
    if (platform::FolderExists(candidate)) folder = std::move(candidate);
  }
  return folder;
}

void LoadPaths(CHALVApp& app) {
  // The default for every folder in the table below, and also for a symbol folder that has no
  // usable default string.
  const std::string programFolder = ProgramFolderPath();
  for (std::size_t i = 0; i < kPathKeys.size(); ++i)
    app.m_strPathDir[i] = ReadIniString(kPaths, kPathKeys[i], programFolder);
  for (int n = 1; n <= kSymbolListDirCount; ++n) {
    std::string def;
    // The string is expanded only after it was loaded. If either step fails, def may hold a
    // partial result and is replaced by the program's folder.
    if (!platform::LoadResString(kSymbolFolderString + static_cast<unsigned>(n), def) ||
        !ExpandProgramFolderPath(def, programFolder))
      def = programFolder;
    std::string folder = ReadIniString(kPaths, Numbered("SymbolListDir%d", n), def);
    // Keys and string numbers count from 1, the array from 0. CheckSymbolFolder gets the 1-based
    // n, because it uses it to find the CD-ROM string. m_strCDRomRoot must already be set by then.
    app.m_strSymbolListDir[static_cast<std::size_t>(n - 1)] = CheckSymbolFolder(app, std::move(folder), n);
  }
}

void LoadLights(CHALVApp& app) {
  WithLightTable(app, [](std::span<LightRecord> lights) {
    for (std::size_t i = 0; i < lights.size(); ++i) {
      LightRecord& l = lights[i];
      // Every record is first given complete defaults, so that a light without a valid text still
      // ends up defined: only the first one on, full intensity, both angles 0.
      std::memset(&l, 0, sizeof l);
      l.on = i == 0 ? 1 : 0;
      l.intensity = 1.0f;
      double v[4] = {0.0, 0.0, 0.0, 0.0};
      const std::string text = ReadIniString(kLights, Numbered("LightSource%d", static_cast<int>(i)));
      // All four numbers are needed. They are read into v and not into the record, so a short text
      // changes nothing.
      if (std::sscanf(text.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) != 4) continue;
      l.on = v[0] != 0.0 ? 1 : 0;
      // Only the intensity is checked. "1 3 45 30" switches the light on with angles 45 and 30 but
      // keeps the intensity at 1.0.
      if (v[1] >= 0.0 && v[1] <= 1.0) l.intensity = static_cast<float>(v[1]);
      l.horizontalAngle = static_cast<float>(v[2]);
      l.verticalAngle = static_cast<float>(v[3]);
    }
  });
}

void LoadTextOptions(CHALVApp& app) {
  app.m_strTextFont = ReadIniString(kTextOptions, "Text Font", "Ariel");
  app.m_nTextStyle = ReadIniInt(kTextOptions, "Text Style", 0);
  // The size is kept in hundredths, so the default is 2.0, whereas the text angle below is a plain
  // whole number.
  app.m_dTextSize = ReadScaled(kTextOptions, "Text Size", 200);
  app.m_nTextAlign = ReadIniInt(kTextOptions, "Text Align", 0);
  app.m_nTextAngle = ReadIniInt(kTextOptions, "Text Angle", 0);
}

void LoadDrawingOptions(CHALVApp& app) {
  app.m_nDimColorCurrent = ReadIniInt(kDrawing, "DimColorCurrent", 1);
  // The current colour goes in first because ReadColor leaves the member alone when the key is
  // missing or invalid. m_crCurrentColor must therefore be set before the settings are loaded. The
  // text and attribute colours follow the same pattern.
  app.m_crDimColor = app.m_crCurrentColor;
  ReadColor(kDrawing, "DimColor", app.m_crDimColor);
  app.m_nTextColorCurrent = ReadIniInt(kDrawing, "TextColorCurrent", 1);
  LoadTextOptions(app);
  app.m_crTextColor = app.m_crCurrentColor;
  ReadColor(kDrawing, "TextColor", app.m_crTextColor);
  app.m_nAttrColorCurrent = ReadIniInt(kDrawing, "AttrColorCurrent", 1);
  app.m_crAttrColor = app.m_crCurrentColor;
  ReadColor(kDrawing, "AttrColor", app.m_crAttrColor);
  app.m_nDimLayerCurrent = ReadIniInt(kDrawing, "DimLayerCurrent", 1);
  app.m_byDimLayer = static_cast<std::uint8_t>(ReadIniInt(kDrawing, "DimLayer", 1));
  app.m_nDashBeforeFraction = ReadIniInt(kDrawing, "DashBeforeFraction", 0);
  app.m_nDashAfterFeet = ReadIniInt(kDrawing, "DashAfterFeet", 0);
  app.m_nTextLayerCurrent = ReadIniInt(kDrawing, "TextLayerCurrent", 1);
  app.m_byTextLayer = static_cast<std::uint8_t>(ReadIniInt(kDrawing, "TextLayer", 1));
  app.m_nAttrLayerCurrent = ReadIniInt(kDrawing, "AttrLayerCurrent", 1);
  app.m_byAttrLayer = static_cast<std::uint8_t>(ReadIniInt(kDrawing, "AttrLayer", 1));
}

void LoadGrid(CHALVApp& app) {
  app.m_nSnapGrid = ReadIniInt(kGrid, "SnapGrid", 0);
  // The default is passed as text, so a missing key is parsed like a stored one and gives 8. A
  // stored text that is no number leaves the member unchanged.
  if (std::optional<double> v = ParseReal(ReadIniString(kGrid, "SnapGridSize", "8"))) app.m_dSnapGridSize = *v;
  app.m_nDisplayGrid = ReadIniInt(kGrid, "DisplayGrid", 0);
  if (std::optional<double> v = ParseReal(ReadIniString(kGrid, "DisplayGridSize", "40"))) app.m_dDisplayGridSize = *v;
  app.m_nDisplayGridExtent = ReadIniInt(kGrid, "DisplayGridExtent", 20);
  app.m_nDisplayGridType = ReadIniInt(kGrid, "DisplayGridType", 1);
  app.m_nDisplayGridType2 = ReadIniInt(kGrid, "DisplayGridType2", 0);
  double c[3] = {0.0, 0.0, 0.0};
  // The centre is replaced as a whole or not at all; with fewer than three numbers the old
  // coordinates stay together.
  if (std::sscanf(ReadIniString(kGrid, "DisplayGridCenter", "0 0 0").c_str(), "%lf %lf %lf", &c[0], &c[1], &c[2]) == 3)
    std::copy(std::begin(c), std::end(c), app.m_dDisplayGridCenter.begin());
}

void LoadLastKeys(CHALVApp& app) {
  app.m_nShowAttribute = ReadIniInt(kGeneral, "ShowAttribute", 0);
  app.m_nButtonSize = ReadIniInt("Toolbar Button", "Size", 0);
  // The program has no screen of two colours or fewer to give the other default.
  app.m_nColorButtons = ReadIniInt("Toolbar Button", "Color", 1);
  // Called only after both the size and the colour setting of the buttons have been read.
  app.ApplyButtonGeometry();
  app.m_nRulerShow = ReadIniInt("Ruler", "Show", 1);
  app.m_nRulerDivision = ReadIniInt("Ruler", "Division", 4);
}

// ---- Taking a drawing's settings over -------------------------------------------

void TakeGrid(CHALVApp& app, const CHALVDoc& doc) {
  // The document's switches are bools while the application keeps integers for the INI file, so
  // they are turned into 0 or 1 explicitly.
  app.m_nSnapGrid = doc.m_bShowSnapGrid ? 1 : 0;
  app.m_dSnapGridSize = doc.m_dSnapGridSpacing;
  app.m_nDisplayGrid = doc.m_bShowGrid ? 1 : 0;
  app.m_dDisplayGridSize = doc.m_dDisplayGridSize;
  app.m_nDisplayGridExtent = doc.m_nDisplayGridExtent;
  app.m_nDisplayGridType = doc.m_nGridType;
  app.m_nDisplayGridType2 = doc.m_nDisplayGridType2;
}

// Copies the drawing's lights into the application's table, which WriteLights then saves.
void TakeLights(CHALVApp& app, const CHALVDoc& doc) {
  WithLightTable(app, [&doc](std::span<LightRecord> lights) {
    for (std::size_t i = 0; i < lights.size(); ++i) {
      // Each light is fetched into a fresh record and copied only if the document delivers it;
      // otherwise the application's own light stays as it was.
      LightRecord l{};
      if (doc.GetLight(static_cast<int>(i), l)) lights[i] = l;
    }
  });
}

// SaveSettings and TakeDefaultsFromDocument both call this for the general, grid and
// drawing-default groups, so a save under any of these flags picks up the drawing's dimension
// colour and layer.
void TakeDimDefaults(CHALVApp& app, const CHALVDoc& doc) {
  const KindDefaults& d = doc.m_kindDefaults[kDefaultsDim];
  app.m_crDimColor = d.color;
  app.m_nDimColorCurrent = d.useCurrentColor ? 1 : 0;
  app.m_byDimLayer = d.layer;
  app.m_nDimLayerCurrent = d.useCurrentLayer ? 1 : 0;
}

void TakeTextAndAttrDefaults(CHALVApp& app, const CHALVDoc& doc) {
  const KindDefaults& t = doc.m_kindDefaults[kDefaultsText];
  const KindDefaults& a = doc.m_kindDefaults[kDefaultsAttr];
  app.m_crTextColor = t.color;
  app.m_nTextColorCurrent = t.useCurrentColor ? 1 : 0;
  app.m_byTextLayer = t.layer;
  app.m_nTextLayerCurrent = t.useCurrentLayer ? 1 : 0;
  app.m_crAttrColor = a.color;
  app.m_nAttrColorCurrent = a.useCurrentColor ? 1 : 0;
  app.m_byAttrLayer = a.layer;
  app.m_nAttrLayerCurrent = a.useCurrentLayer ? 1 : 0;
}

// Kept separate because several flag groups take over this one switch without the rest of
// TakeGeneral.
void TakeShowAttribute(CHALVApp& app, const CHALVDoc& doc) { app.m_nShowAttribute = doc.m_bShowAttribute ? 1 : 0; }

// Used by SaveSettings. TakeDefaultsFromDocument takes only the attribute switch for the same
// flag, so the three text options are carried over on saving alone.
void TakeGeneral(CHALVApp& app, const CHALVDoc& doc) {
  TakeShowAttribute(app, doc);
  app.m_nFillOutlineText = doc.m_nFillOutlineText;
  app.m_nUseBoundingBox = doc.m_nUseBoundingBox;
  app.m_nUseSingleLine = doc.m_nUseSingleLine;
}

void TakeTextOptions(CHALVApp& app, const CHALVDoc& doc) {
  app.m_strTextFont = doc.GetTextFontName();
  app.m_nTextAlign = doc.m_nTextDefaultAlign;
  app.m_dTextSize = doc.m_dTextDefaultSize;
  app.m_nTextStyle = doc.m_nTextDefaultStyle;
  // The cast cuts the fraction towards zero, as the application keeps this angle as a whole
  // number: 12.7 becomes 12.
  app.m_nTextAngle = static_cast<std::int32_t>(doc.m_dTextDefaultAngle);
}

// One common bit is enough. SaveSettings tests the text defaults differently, by comparing against
// the full mask.
bool AnyOf(std::uint32_t flags, std::uint32_t bits) { return (flags & bits) != 0; }

// ---- Writing, group by group ----------------------------------------------------

void WriteDimCommands(IniWriter& w, const CHALVApp& app) {
  for (const DimCommandKey& c : kDimCommandKeys) w.Int(kDimension, c.key, app.m_dimStyle.*c.member);
}

// Looks the key up by name, so that the writing order can differ from the table's order. An
// unknown key gives 0, so a name added to kGeneralWriteOrder must also be in kGeneralKeys, or 0
// would be written for it.
int IntMember(const CHALVApp& app, std::string_view key) {
  for (const IntKey& k : kGeneralKeys)
    if (k.key == key) return app.*k.member;
  return 0;
}

void WriteGeneral(IniWriter& w, const CHALVApp& app) {
  // "OffScreenBitmap" and "ShowToolTips" belong to the main frame's window
  // layer, which writes them itself.
  w.Int(kGeneral, "ShowAttribute", app.m_nShowAttribute);
  for (std::string_view key : kGeneralWriteOrder) w.Int(kGeneral, key, IntMember(app, key));
  w.Int("Ruler", "Division", app.m_nRulerDivision);
}

void WriteGrid(IniWriter& w, const CHALVApp& app) {
  w.Int(kGrid, "SnapGrid", app.m_nSnapGrid);
  // "%e" keeps seven significant digits at any magnitude, so 8 is written as 8.000000e+00. The
  // "%lf" used on loading reads this form too.
  w.Real(kGrid, "SnapGridSize", "%e", app.m_dSnapGridSize);
  w.Int(kGrid, "DisplayGrid", app.m_nDisplayGrid);
  w.Real(kGrid, "DisplayGridSize", "%e", app.m_dDisplayGridSize);
  w.Int(kGrid, "DisplayGridExtent", app.m_nDisplayGridExtent);
  w.Int(kGrid, "DisplayGridType", app.m_nDisplayGridType);
  w.Int(kGrid, "DisplayGridType2", app.m_nDisplayGridType2);
  // The grid colour belongs to the colour section but is saved with the grid as well, so a
  // grid-only save includes it.
  w.Color(kColors, "GridColor", app.m_crGridColor);
}

void WriteLights(IniWriter& w, const CHALVApp& app) {
  WithLightTable(app, [&w](std::span<LightRecord> lights) {
    for (std::size_t i = 0; i < lights.size(); ++i) {
      const LightRecord& l = lights[i];
      char text[160];
      // Must keep the order that LoadLights reads: switch, intensity, horizontal angle, vertical
      // angle. The floats are widened to double explicitly for the variadic call.
      std::snprintf(text, sizeof text, "%d %e %e %e", static_cast<int>(l.on), static_cast<double>(l.intensity),
                    static_cast<double>(l.horizontalAngle), static_cast<double>(l.verticalAngle));
      w.Text(kLights, Numbered("LightSource%d", static_cast<int>(i)), text);
    }
  });
}

void WriteCursor(IniWriter& w, const CHALVApp& app) {
  w.Real(kCursor, "FixedCursorSize", "%e", app.m_dFixedCursorSize);
  w.Int(kCursor, "FixedCursor", app.m_nFixedCursor);
  w.Int(kCursor, "Crosshair", app.m_nCrosshair);
  w.Int(kCursor, "CursorStepMode", app.m_nCursorStepMode);
  char text[160];
  // Large step first, then small, as LoadCursor expects.
  std::snprintf(text, sizeof text, "%e %e", app.m_dCursorStepLarge, app.m_dCursorStepSmall);
  w.Text(kCursor, "CursorSteps", text);
}

void WriteSelectMode(IniWriter& w, const CHALVApp& app) {
  w.Int("Select Mode", "2DSelect", app.m_n2DSelect);
  w.Int("Select Mode", "PointSelect", app.m_nPointSelect);
}

// Writes the members as they stand. SaveSettings calls TakeDimDefaults beforehand so that the
// drawing's values are already in them.
void WriteDimDefaults(IniWriter& w, const CHALVApp& app) {
  w.Color(kDrawing, "DimColor", app.m_crDimColor);
  w.Int(kDrawing, "DimColorCurrent", app.m_nDimColorCurrent);
  w.Int(kDrawing, "DimLayer", app.m_byDimLayer);
  w.Int(kDrawing, "DimLayerCurrent", app.m_nDimLayerCurrent);
  w.Int(kDrawing, "DashBeforeFraction", app.m_nDashBeforeFraction);
  w.Int(kDrawing, "DashAfterFeet", app.m_nDashAfterFeet);
}

void WriteTextAndAttrDefaults(IniWriter& w, const CHALVApp& app) {
  w.Color(kDrawing, "TextColor", app.m_crTextColor);
  w.Int(kDrawing, "TextColorCurrent", app.m_nTextColorCurrent);
  w.Int(kDrawing, "TextLayer", app.m_byTextLayer);
  w.Int(kDrawing, "TextLayerCurrent", app.m_nTextLayerCurrent);
  w.Color(kDrawing, "AttrColor", app.m_crAttrColor);
  w.Int(kDrawing, "AttrColorCurrent", app.m_nAttrColorCurrent);
  w.Int(kDrawing, "AttrLayer", app.m_byAttrLayer);
  w.Int(kDrawing, "AttrLayerCurrent", app.m_nAttrLayerCurrent);
}

void WriteTextDefaults(IniWriter& w, const CHALVApp& app) {
  WriteTextAndAttrDefaults(w, app);
  w.Int(kGeneral, "ShowAttribute", app.m_nShowAttribute);
  w.Text(kTextOptions, "Text Font", app.m_strTextFont);
  w.Int(kTextOptions, "Text Align", app.m_nTextAlign);
  // Rounded to hundredths, the form ReadScaled expects: 2.5 is written as 250. More than two
  // decimals are lost on the way.
  w.Int(kTextOptions, "Text Size", ToHundredths(app.m_dTextSize));
  w.Int(kTextOptions, "Text Style", app.m_nTextStyle);
  w.Int(kTextOptions, "Text Angle", app.m_nTextAngle);
  const FontDescription& font = app.m_defaultFont;
  w.Text(kDefaultFont, "FaceName", font.faceName);
  w.Int(kDefaultFont, "CharSet", font.charSet);
  w.Int(kDefaultFont, "PitchAndFamily", font.pitchAndFamily);
  w.Int("Default Text Size", "TextSize", ToHundredths(app.m_dDefTextSize));
  // Style is derived from the font instead of being stored separately. Weight 700 with italic
  // gives 3, weight 700 alone gives 1, and weight 400 upright gives 0.
  w.Int("Default Text Style", "TextStyle", (font.weight > 400 ? 1 : 0) + (font.italic ? 2 : 0));
  w.Int("Default Text Align", "TextAlign", app.m_nDefTextAlign);
  w.Int("Default Text Angle", "TextAngle", ToHundredths(app.m_dDefTextAngle));
  w.Int("Default Text VScale", "TextVScale", ToHundredths(app.m_dDefTextVScale));
}

void WriteColors(IniWriter& w, const CHALVApp& app) {
  for (const ColorKey& c : kColorKeys) w.Color(kColors, c.key, app.*c.member);
  w.Color(kColors, "DimensionColor", app.m_crDimColor);
}

void WritePaths(IniWriter& w, const CHALVApp& app) {
  for (std::size_t i = 0; i < kPathKeys.size(); ++i) w.Text(kPaths, kPathKeys[i], app.m_strPathDir[i]);
  // The numbering has to match LoadPaths: key SymbolListDir1 belongs to array element 0.
  for (int n = 1; n <= kSymbolListDirCount; ++n)
    w.Text(kPaths, Numbered("SymbolListDir%d", n), app.m_strSymbolListDir[static_cast<std::size_t>(n - 1)]);
}

void WriteTextList(IniWriter& w, const CHALVApp& app) {
  if (!app.m_hTextList) return;
  platform::MemLockGuard<std::uint8_t> block(app.m_hTextList.get());
  if (!block) return;
  std::int32_t count = 0;
  std::memcpy(&count, block.get(), sizeof count);
  // The stored count is limited to what the table can hold, so an impossible number, negative ones
  // included, cannot lead the loop past the entries.
  count = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(CHALVApp::kTextListMax));
  for (std::int32_t i = 0; i < count; ++i) {
    const char* entry = reinterpret_cast<const char*>(block.get()) + 4 + static_cast<std::size_t>(i) * CHALVApp::kTextListEntry;
    // The search for the terminator stays within the entry. Without one, the text is taken as the
    // entry less its last byte, the longest text LoadTextList would store.
    const void* nul = std::memchr(entry, '\0', CHALVApp::kTextListEntry);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - entry) : CHALVApp::kTextListEntry - 1;
    w.Text(kTextList, Numbered("TextList%02d", i), std::string_view(entry, n));
  }
  // Keys beyond the texts would come back as stale copies at the next load.
  for (auto i = static_cast<int>(count); i < static_cast<int>(CHALVApp::kTextListMax); ++i)
    w.Remove(kTextList, Numbered("TextList%02d", i));
}

// These keys are saved only by SaveSettingsAtExit; SaveSettings does not write them whatever its
// flags are.
void WriteExitOnlyKeys(IniWriter& w, const CHALVApp& app) {
  w.Real("Zoom Setting", "InOut", "%.6lf", app.m_dZoomInOut);
  w.Int("Tips Of The Day", "ShowTipsAtStart", app.m_nShowTipsAtStart);
  w.Int("Tips Of The Day", "StartTipsAt", app.m_nStartTipsAt);
  w.Int(kHatch, "ID", app.m_nHatchID);
  w.Real(kHatch, "Angle", "%.6lf", app.m_dHatchAngle);
  w.Real(kHatch, "Scale", "%.6lf", app.m_dHatchScale);
  w.Int("Toolbar Button", "Size", app.m_nButtonSize);
  w.Int("Toolbar Button", "Color", app.m_nColorButtons);
  w.Int(kDrawing, "FillWideLine", app.m_nFillWideLine);
  // The file holds the unit's number and not its factor, so the factor is translated back.
  w.Int(kPrint, "Unit", PrintUnitNumber(app.m_dPrintUnit));
  w.Int(kPrint, "Centered", app.m_nPrintCentered);
  w.Int(kPrint, "FitToPaper", app.m_nPrintFitToPaper);
  w.Int(kPrint, "OverallArea", app.m_nPrintOverallArea);
  w.Int(kPrint, "PanelNumber", app.m_nPrintPanelNumber);
  w.Int(kPrint, "PanelMark", app.m_nPrintPanelMark);
  w.Real(kPrint, "TopMargin", "%.6f", app.m_fTopMargin);
  w.Real(kPrint, "LeftMargin", "%.6f", app.m_fLeftMargin);
  w.Real(kPrint, "BottomMargin", "%.6f", app.m_fBottomMargin);
  w.Real(kPrint, "RightMargin", "%.6f", app.m_fRightMargin);
  w.Int(kPrint, "Orientation", app.m_nPrintOrientation);
  w.Int(kDimension, "DimLink", app.m_dimStyle.m_nDimLink);
}

}  // namespace

// Fills the members section by section. Several helpers fall back on what the object already
// holds, such as the current colour, the CD-ROM root and the affix lists, so these must be set up
// before the call.
void CHALVApp::LoadSettings() {
  const IniBatch batch;  // one read of the file for all keys
  m_nStartAs2D = ReadIniInt("Startup Settings", "StartAs2D", 1);
  LoadTextList(*this);
  LoadTextDefaults(*this);
  m_nShowScrollBar = ReadIniInt(kGeneral, "ShowScrollBar", 1);
  m_nFillWideLine = ReadIniInt(kDrawing, "FillWideLine", 0);
  LoadHatchAndLineStyle(*this);
  LoadZoomTipsAndPrint(*this);
  // Reads the plain integer options through the table; each missing key gets the default listed
  // beside it.
  for (const IntKey& k : kGeneralKeys) this->*k.member = ReadIniInt(kGeneral, k.key, k.def);
  LoadDimension(*this);
  LoadCursor(*this);
  LoadColorsAndSkipTypes(*this);
  LoadPaths(*this);
  LoadLights(*this);
  LoadDrawingOptions(*this);
  LoadGrid(*this);
  LoadLastKeys(*this);
}

// Makes the same kind of copy as SaveSettings but writes nothing to the file. Without a current
// drawing the defaults stay as they are.
void CHALVApp::TakeDefaultsFromDocument(std::uint32_t flags) {
  const CHALVDoc* doc = GetCurrentDocument();
  if (!doc) return;
  if (flags & kSettingsGeneral) TakeShowAttribute(*this, *doc);
  if (flags & kSettingsGrid) TakeGrid(*this, *doc);
  if (flags & kSettingsLights) TakeLights(*this, *doc);
  if (AnyOf(flags, kSettingsGeneral | kSettingsGrid | kSettingsDrawingDefaults)) TakeDimDefaults(*this, *doc);
  // Any bit of the text defaults is enough here, whereas SaveSettings asks for all of them before
  // it writes that group.
  if (AnyOf(flags, kSettingsGeneral | kSettingsDrawingDefaults | kSettingsTextDefaults)) {
    TakeTextAndAttrDefaults(*this, *doc);
    TakeShowAttribute(*this, *doc);
  }
}

bool CHALVApp::SaveSettings(std::uint32_t flags) {
  // Values the current drawing holds become the defaults before they are
  // written; without a drawing the defaults are written as they stand.
  const CHALVDoc* doc = GetCurrentDocument();
  IniBatch batch;  // one rewrite of the file for all keys
  IniWriter w;
  if (flags & kSettingsDimCommands) WriteDimCommands(w, *this);
  if (flags & kSettingsGeneral) {
    // Taking over always comes before writing, or the file would receive the defaults from before
    // the drawing's changes.
    if (doc) TakeGeneral(*this, *doc);
    WriteGeneral(w, *this);
  }
  if (flags & kSettingsGrid) {
    if (doc) TakeGrid(*this, *doc);
    WriteGrid(w, *this);
  }
  if (flags & kSettingsLights) {
    if (doc) TakeLights(*this, *doc);
    WriteLights(w, *this);
  }
  if (flags & kSettingsCursor) WriteCursor(w, *this);
  if (flags & kSettingsSelectMode) WriteSelectMode(w, *this);
  // The dimension defaults go along with three different groups. The flag is worked out once,
  // because taking them over and writing them happen at separate places.
  const bool dimDefaults = AnyOf(flags, kSettingsGeneral | kSettingsGrid | kSettingsDrawingDefaults);
  // Stands ahead of the drawing-defaults block, since that block calls WriteDimDefaults and needs
  // the members to be up to date.
  if (doc && dimDefaults) TakeDimDefaults(*this, *doc);
  if (flags & kSettingsDrawingDefaults) {
    if (doc) {
      TakeTextAndAttrDefaults(*this, *doc);
      TakeShowAttribute(*this, *doc);
    }
    WriteDimDefaults(w, *this);
    WriteTextAndAttrDefaults(w, *this);
    w.Int(kGeneral, "ShowAttribute", m_nShowAttribute);
  }
  if (dimDefaults) WriteDimDefaults(w, *this);
  // This key and the next are written on every call, whatever the flags, even with flags of 0.
  w.Int("Default Rotation Step", "RotationAngle", ToHundredths(m_dRotationAngle));
  w.Int(kGeneral, "ShowScrollBar", m_nShowScrollBar);
  // Needs every bit of the mask. A caller that sets only some of them does not trigger this group.
  if ((flags & kSettingsTextDefaults) == kSettingsTextDefaults) {
    if (doc) {
      TakeTextAndAttrDefaults(*this, *doc);
      TakeShowAttribute(*this, *doc);
      TakeTextOptions(*this, *doc);
    }
    WriteTextDefaults(w, *this);
  }
  if (flags & kSettingsColors) WriteColors(w, *this);
  if (flags & kSettingsPaths) WritePaths(w, *this);
  if (flags & kSettingsTextList) WriteTextList(w, *this);
  // kSettingsHotToolboxes: the hot toolboxes live in the main frame's
  // window layer, which keeps them itself.
  const bool written = batch.Commit();
  return w.ok() && written;
}

bool CHALVApp::SaveSettingsAtExit() {
  // Encloses SaveSettings, which opens and commits a batch of its own, so IniBatch has to cope
  // with nesting. The exit-only keys are written between that inner commit and this one.
  IniBatch batch;
  std::string paths;
  // The folders are saved at exit only if the string is exactly "1"; a missing string or another
  // text leaves the stored paths alone.
  const bool withPaths = platform::LoadResString(kExitPathsString, paths) && paths == "1";
  const bool groups = SaveSettings(kSettingsAtExit | (withPaths ? kSettingsPaths : 0));
  IniWriter w;
  WriteExitOnlyKeys(w, *this);
  const bool written = batch.Commit();
  // Neither part stops the other: the exit keys are written even after SaveSettings failed, and
  // the result is true only if the groups, the single writes and the commit all succeeded.
  return groups && w.ok() && written;
}

// ---- Where the files are ----------------------------------------------------------

namespace {

// Adds a separator only where the folder does not end in one. An empty folder gives a path that
// begins with the separator, which is why the user's folder is tested for emptiness before it is
// used.
std::string InFolder(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (path.empty() || !platform::IsPathSeparator(path.back())) path += platform::kPathSeparator;
  return path + name;
}

}  // namespace

// Tries the file beside the program first, then the user's own file, and finally settles for a
// path that can only be read. The first two outcomes return without touching writable, so they
// rely on its initial value in SettingsFileChoice.
SettingsFileChoice ChooseMainSettingsFile(const std::string& programFolder, const std::string& userConfigFolder,
                                          const std::string& fileName) {
  SettingsFileChoice choice;
  choice.besideProgram = InFolder(programFolder, fileName);
  choice.path = choice.besideProgram;
  if (platform::CanReplaceFile(choice.besideProgram)) return choice;
  // With no user folder, forUser stays empty, and the later steps take that as "no such place".
  if (!userConfigFolder.empty())
    choice.forUser = InFolder(InFolder(userConfigFolder, kUserSettingsFolderName), fileName);
  if (!choice.forUser.empty()) {
    // The overloads with an error code do not throw on a file system error. The code itself is not
    // looked at; a folder or copy that could not be made shows in the CanReplaceFile test below.
    std::error_code ec;
    const std::filesystem::path user(choice.forUser);
    std::filesystem::create_directories(user.parent_path(), ec);
    // The settings beside the program are taken over once, when the user's
    // file is made; later runs keep what the user's file holds.
    if (!std::filesystem::exists(user, ec) && platform::FileExists(choice.besideProgram))
      std::filesystem::copy_file(choice.besideProgram, user, ec);
    // Tested after the folder and the copy have been made, because the answer depends on both. On
    // failure the code goes on to the read-only choice.
    if (platform::CanReplaceFile(choice.forUser)) {
      choice.path = choice.forUser;
      return choice;
    }
  }
  // Reached when neither place accepts writing. The path still names the file beside the program,
  // even if it does not exist, and changes to the user's file only when that one exists and the
  // other does not.
  choice.writable = false;
  if (!platform::FileExists(choice.besideProgram) && !choice.forUser.empty() && platform::FileExists(choice.forUser))
    choice.path = choice.forUser;
  return choice;
}

// The file beside the program wins over the installed one. When neither exists, the path beside
// the program is returned, so the result is never empty and the caller must still be ready for a
// file that cannot be opened.
std::string FindProgramDataFile(const std::string& programFolder, const std::string& fileName) {
  const std::string beside = InFolder(programFolder, fileName);
  if (platform::FileExists(beside)) return beside;
  const std::string installed = InFolder(platform::InstalledDataFolder(programFolder), fileName);
  return platform::FileExists(installed) ? installed : beside;
}
