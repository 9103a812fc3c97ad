// The typed command line: name lookup, the per-command value table, the
// value checks and the post of the command.

#include "app/typedcmd.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "app/commandnames.h"
#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/dataconvert.h"
#include "core/entitytypes.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "view/halvview.h"
#include "view/keypointentry.h"

namespace {

// ---- The value table ------------------------------------------------------------------

enum class Kind : std::uint8_t { kInt, kLength, kAngle, kText };

// The accepted range, both ends included. Bounds are kept as double for every kind so one struct
// serves them all; CheckValue casts them back to int for kInt and does not look at them for kText.
struct Check {
  Kind kind;
  double lowest = 0.0;
  double highest = 0.0;
};

// The widest bound for lengths and angles. It does not fit an int, so it belongs in Len and Ang
// entries and not in Int ones.
constexpr double kHuge = 1e10;
constexpr Check Int(int lowest, int highest) { return {Kind::kInt, double(lowest), double(highest)}; }
constexpr Check Len(double lowest, double highest) { return {Kind::kLength, lowest, highest}; }
constexpr Check Ang(double lowest, double highest) { return {Kind::kAngle, lowest, highest}; }
constexpr Check kText{Kind::kText};
constexpr Check kSwitch = Int(0, 1);
constexpr Check kFacets = Int(3, 198);

// Parameter ids the table files.
enum Param : std::uint16_t {
  kPOrientation = 41004,
  kPLatitudes = 41005,
  kPLongitudes = 41006,
  kPFacets = 41007,
  kPAngle = 41008,
  kPRadius = 41009,
  // Many rows file under this one id with different ranges, for instance 0 to 12 for kArrow but 0
  // to 1 for kArcs, so the number means something only together with the command it was filed for.
  kPMode = 41010,
  kPDepth = 41011,
  kPOffset = 41012,
  kPLength = 41013,
  kPWidth = 41014,
  kPSides = 41016,
  kPThickness = 41017,
  kPText = 41018,
  kPSize = 41021,
  kPDimPrecision = 41025,
  kPCopies = 41026,
  kPScale = 41027,
  kPAxis = 41028,
  kPEndpointsOnly = 41029,
  kPSelectedOnly = 41030,
  kP2DRange = 41031,
  kPSurfaces = 41032,
  kPBreaks = 41033,
  kPPlaneCounts = 41034,
  kPZoom = 41035,
  kPFileName = 41037,
  kPLayerNumber = 41049,
  kPSaveOption = 41054,
  kPDistance = 41055,
  kPSegments = 41056,
  kPDimTextPlace = 41059,
  kPDimArrows = 41071,
  kPDivisions = 41083,
  kPLargeTick = 41084,
  kPSmallTick = 41085,
};

// How a checked value is filed.
enum class Fill : std::uint8_t {
  kAsChecked,
  kPolygonType,  // 0 is filed as 2, 1 as 0
};

// One value with a fixed place in the list. Within a row the slots must stand in ascending
// position, because CheckParameters stops at the first slot whose position was not typed.
struct Slot {
  std::uint8_t position;  // 1-based
  Check check;
  std::uint16_t param;
  Fill fill = Fill::kAsChecked;
  // The slot counts only when value 1 was this integer (-1: always).
  int onlyWhenFirstIs = -1;
};

// Values at positions first..last filed together, separated by commas;
// an empty one is replaced by its default.
enum class JoinedDefault : std::uint8_t { kOne, kPatchCounts, kFilletEdgeDistances };
// The run is checked value by value with the same check but ends up as one pending parameter. With
// last = 3, typing "2,,3" files the single text "2e+00,1,3e+00" when the default is kOne.
struct Joined {
  std::uint8_t last;  // the run starts at value 1
  Check check;
  std::uint16_t param;
  JoinedDefault empty;
};

// Every value after the row's slots, each filed by itself.
enum class FurtherFill : std::uint8_t {
  kPlain,
  kIndexed,  // "%d,%s": k = 0 for the first further value, 1 for the next ...
};
struct Further {
  // Counted from 1 like Slot::position. It has to lie beyond the row's slots, or a value would be
  // checked and filed twice.
  std::uint8_t from;  // position of the first further value
  Check check;
  std::uint16_t param;
  FurtherFill fill;
};

// One row serves all the ids in its list. CheckParameters works through joined, then slots, then
// further, so pending parameters are added in that order. The spans and pointers refer to the
// constexpr arrays of this namespace, which live as long as the program, so a row owns nothing.
struct Row {
  std::span<const std::uint16_t> commands;
  std::span<const Slot> slots;
  const Joined* joined = nullptr;
  const Further* further = nullptr;
  // When set, the value list goes to CheckPointValues and the other members are not consulted,
  // which is why such a row leaves its slots empty.
  bool pointRecord = false;
};

// The rows' commands and values.
constexpr std::uint16_t kArrow[] = {10018};
constexpr Slot kArrowSlots[] = {{1, Int(0, 12), kPMode}, {2, Len(1e-10, kHuge), kPSize}};

constexpr std::uint16_t kFileOnly[] = {10066, 10126, 10208, 10209, 10218, 10228, 10331, 10332, 10335,
                                       10336, 10340, 10355, 10359, 10407, 10421};
constexpr Slot kFileSlots[] = {{1, kText, kPFileName}};
constexpr std::uint16_t kFileMerge[] = {10043, 10185, 10471};
constexpr Slot kFileMergeSlots[] = {{1, kText, kPFileName}, {2, kSwitch, kPMode}, {3, kSwitch, kPScale}};
constexpr std::uint16_t kFileLayers[] = {10330};
// Typing a name followed by "3,7" files the name through kFileSlots, then 3 and 7 as two separate
// parameters with the same id.
constexpr Further kLayerNumbers{2, Int(0, 255), kPLayerNumber, FurtherFill::kPlain};
constexpr std::uint16_t kFileSaveAs[] = {10020, 10186};
constexpr Slot kFileSaveAsSlots[] = {{1, kText, kPFileName}, {2, kSwitch, kPSaveOption}};

constexpr std::uint16_t kArcs[] = {10026, 10076, 10220, 10469, 10476, 10600, 10602};
constexpr Slot kArcSlots[] = {{1, kSwitch, kPMode}};
constexpr std::uint16_t kArcAngle[] = {10068};
constexpr Slot kArcAngleSlots[] = {{1, kSwitch, kPMode}, {2, Ang(-360.0, 360.0), kPAngle}};
constexpr std::uint16_t kArcRadius[] = {10219, 10603};
constexpr Slot kArcRadiusSlots[] = {{1, kSwitch, kPMode}, {2, Len(0.0001, kHuge), kPRadius}};

constexpr std::uint16_t kCircles[] = {10030, 10074, 10075, 10468, 10487};
constexpr Slot kCircleSlots[] = {{1, Int(0, 2), kPMode}};
constexpr std::uint16_t kCircleRadius[] = {10202, 10474};
constexpr Slot kCircleRadiusSlots[] = {{1, Int(0, 2), kPMode}, {2, Len(0.0001, kHuge), kPRadius}};

constexpr std::uint16_t kSpheres[] = {10062, 10064, 10652};
constexpr Slot kSphereSlots[] = {{1, kFacets, kPLongitudes}, {2, kFacets, kPLatitudes}, {3, Int(0, 2), kPOrientation}};
constexpr std::uint16_t kCylinders[] = {10065, 10067, 10653, 10654, 10655};
constexpr Slot kCylinderSlots[] = {{1, kFacets, kPFacets}, {2, kSwitch, kPOrientation}};

constexpr std::uint16_t kPolygonEdge[] = {10077};
// The kSwitch check is what lets kPolygonType treat every value other than "0" as 1: nothing but
// 0, 1 or an empty value gets past it.
constexpr Slot kPolygonEdgeSlots[] = {{1, kSwitch, kPMode, Fill::kPolygonType}, {2, Int(3, 100), kPSides}};
constexpr std::uint16_t kPolygonCenter[] = {10078};
constexpr Slot kPolygonCenterSlots[] = {
    {1, kSwitch, kPMode, Fill::kPolygonType}, {2, Int(3, 100), kPSides}, {3, Int(0, 2), kPOrientation}};

constexpr std::uint16_t kWall[] = {10079};
constexpr Slot kWallSlots[] = {{1, Len(0.0001, kHuge), kPThickness}};

constexpr std::uint16_t kTexts[] = {10110, 10114, 10472};
constexpr Slot kTextSlots[] = {{1, kText, kPText}};
constexpr std::uint16_t kText3D[] = {10113};
constexpr Slot kText3DSlots[] = {{1, kText, kPText}, {2, kSwitch, kPMode}};

constexpr std::uint16_t kDimensions[] = {10120, 10121, 10432, 10433, 10434, 10440,
                                         10441, 10442, 10443, 10444, 10449, 10456};
constexpr Slot kDimensionSlots[] = {{1, Int(0, 4), kPOrientation},
                                    {2, Int(-7, 15), kPDimTextPlace},
                                    {3, Int(0, 3), kPDimArrows},
                                    {4, Int(0, 11), kPDimPrecision}};

constexpr std::uint16_t kPointCommands[] = {10128, 10129, 10130};

constexpr std::uint16_t kArrays[] = {10134, 10135};
constexpr Slot kArraySlots[] = {{1, Int(1, 198), kPCopies},
                                {2, Ang(-kHuge, kHuge), kPAngle},
                                {3, Len(-kHuge, kHuge), kPOffset},
                                {4, Int(0, 4), kPAxis}};

constexpr std::uint16_t kUnits[] = {10137};
constexpr Slot kUnitsSlots[] = {{1, Len(1e-10, kHuge), kPLength}};

constexpr std::uint16_t kExtrude[] = {10151};
constexpr Slot kExtrudeSlots[] = {{1, kSwitch, kPMode}};
// Position 1 is the mode, so scales start at 2. Typing "1,2,,4" files mode 1, then "0,2e+00" and
// "2,4e+00"; the empty third value files nothing, yet the index still moves past it.
constexpr Further kExtrudeScales{2, Len(1e-10, kHuge), kPScale, FurtherFill::kIndexed};

constexpr std::uint16_t kTrims[] = {10155, 10156};
constexpr Slot kTrimSlots[] = {{1, kSwitch, kPMode}};

constexpr std::uint16_t kRotate[] = {10171};
constexpr Slot kRotateSlots[] = {{1, Ang(-360.0, 360.0), kPAngle}, {2, Int(0, 5), kPAxis}};

constexpr std::uint16_t kHammer[] = {10178};
constexpr Slot kHammerSlots[] = {{1, kSwitch, kPMode}, {2, Len(0.001, kHuge), kPRadius}};

constexpr std::uint16_t kScale[] = {10192};
// The default fills empty places inside what was typed, not places after it: "2" files "2e+00"
// alone, while "2," files "2e+00,1".
constexpr Joined kScaleJoined{3, Len(1e-10, kHuge), kPScale, JoinedDefault::kOne};

constexpr std::uint16_t kZoomSelection[] = {10193};
constexpr Slot kZoomSelectionSlots[] = {{1, Len(1e-10, kHuge), kPZoom}};

constexpr std::uint16_t kMirror[] = {10194};
constexpr Slot kMirrorSlots[] = {{1, Int(0, 5), kPAxis}};

constexpr std::uint16_t kJoin[] = {10195};
constexpr Slot kJoinSlots[] = {{1, kSwitch, kPEndpointsOnly}, {2, kSwitch, kP2DRange}, {3, kSwitch, kPSelectedOnly}};
constexpr std::uint16_t kStretch[] = {10196};
constexpr Slot kStretchSlots[] = {{1, kSwitch, kP2DRange}, {2, kSwitch, kPSelectedOnly}};

constexpr std::uint16_t kSaveView[] = {10197, 10473, 10483};
constexpr Slot kSaveViewSlots[] = {{1, kText, kPText}};

constexpr std::uint16_t kPerpendicular[] = {10204};
constexpr Slot kPerpendicularSlots[] = {{1, Len(0.0001, kHuge), kPLength}};

constexpr std::uint16_t kPatch[] = {10205};
constexpr Joined kPatchJoined{2, Int(1, 198), kPPlaneCounts, JoinedDefault::kPatchCounts};

constexpr std::uint16_t kZoom[] = {10229, 10329};
// The lower bound of -1 lets zero and small negative sizes through, unlike the other size entries,
// which must be positive.
constexpr Slot kZoomSlots[] = {{1, Len(-1.0, kHuge), kPSize}, {2, kSwitch, kPMode}};

constexpr std::uint16_t kSelectedOnly[] = {10302, 10305, 10312, 10313, 10314, 10522, 10542};
constexpr Slot kSelectedOnlySlots[] = {{1, kSwitch, kPSelectedOnly}};

constexpr std::uint16_t kPerpendicularPlane[] = {10323};
constexpr Slot kPerpendicularPlaneSlots[] = {{1, Len(0.0001, kHuge), kPWidth}};

constexpr std::uint16_t kChamfer[] = {10324};
constexpr Slot kChamferSlots[] = {{1, Len(1e-8, kHuge), kPDepth}};
constexpr std::uint16_t kFillet[] = {10325};
constexpr Slot kFilletSlots[] = {{1, Len(1e-8, kHuge), kPRadius}};
constexpr std::uint16_t kFilletCorner[] = {10326};
constexpr Slot kFilletCornerSlots[] = {{1, Len(1e-8, kHuge), kPRadius}, {2, Int(1, 198), kPFacets}};
constexpr std::uint16_t kFilletEdge[] = {10327};
constexpr Joined kFilletEdgeJoined{2, Len(1e-8, kHuge), kPRadius, JoinedDefault::kFilletEdgeDistances};
// The slot starts at 3 because kFilletEdgeJoined takes positions 1 and 2. For "2,3,8" the radius
// is filed as "2e+00,3e+00" and the facets as "8".
constexpr Slot kFilletEdgeSlots[] = {{3, Int(1, 198), kPFacets}};

constexpr std::uint16_t kImportXyz[] = {10354};
constexpr Slot kImportXyzSlots[] = {{1, kText, kPFileName}, {2, Int(1, 4), kPMode}, {3, Len(0.001, 10000.0), kPSize}};

constexpr std::uint16_t kArray[] = {10392};
constexpr Joined kArrayJoined{3, Int(1, 1000), kPCopies, JoinedDefault::kOne};

constexpr std::uint16_t kConnect[] = {10393};
constexpr Slot kConnectSlots[] = {{1, Int(0, 2), kPMode}, {2, Int(1, 198), kPSurfaces}, {3, Int(1, 198), kPBreaks}};

constexpr std::uint16_t kPointMark[] = {10457};
constexpr Slot kPointMarkSlots[] = {{1, Int(1, 4), kPMode}, {2, Len(1e-10, kHuge), kPSize}};

constexpr std::uint16_t kParallel[] = {10460};
constexpr Slot kParallelSlots[] = {{1, Len(1e-8, kHuge), kPDistance}};

constexpr std::uint16_t kSegment[] = {10462};
constexpr Slot kSegmentSlots[] = {{1, Int(2, 10000), kPSegments}};

constexpr std::uint16_t kTickmark[] = {10606};
constexpr Slot kTickmarkSlots[] = {{1, Int(1, 199), kPSegments},
                                   {2, Int(1, 198), kPDivisions},
                                   {3, Len(0.0001, 10000.0), kPLargeTick},
                                   {4, Len(0.0001, 100000.0), kPSmallTick}};

constexpr int kSlantByAngle = 2;
constexpr std::uint16_t kSlant[] = {10607};
// The angle counts when value 1 was checked as 2. With 0, 1 or an empty first value the slot is
// passed over without being checked, so even a malformed angle there does not reject the line.
constexpr Slot kSlantSlots[] = {{1, Int(0, 2), kPMode}, {2, Ang(0.0, 360.0), kPAngle, Fill::kAsChecked, kSlantByAngle}};

// To add a command, put its id into the list of one row. FindRow takes the first row that holds
// the id, so an id repeated in a later row would have no effect there.
constexpr Row kRows[] = {
    {kArrow, kArrowSlots},
    {kFileOnly, kFileSlots},
    {kFileMerge, kFileMergeSlots},
    {kFileLayers, kFileSlots, nullptr, &kLayerNumbers},
    {kFileSaveAs, kFileSaveAsSlots},
    {kArcs, kArcSlots},
    {kArcAngle, kArcAngleSlots},
    {kArcRadius, kArcRadiusSlots},
    {kCircles, kCircleSlots},
    {kCircleRadius, kCircleRadiusSlots},
    {kSpheres, kSphereSlots},
    {kCylinders, kCylinderSlots},
    {kPolygonEdge, kPolygonEdgeSlots},
    {kPolygonCenter, kPolygonCenterSlots},
    {kWall, kWallSlots},
    {kTexts, kTextSlots},
    {kText3D, kText3DSlots},
    {kDimensions, kDimensionSlots},
    {kPointCommands, {}, nullptr, nullptr, true},
    {kArrays, kArraySlots},
    {kUnits, kUnitsSlots},
    {kExtrude, kExtrudeSlots, nullptr, &kExtrudeScales},
    {kTrims, kTrimSlots},
    {kRotate, kRotateSlots},
    {kHammer, kHammerSlots},
    {kScale, {}, &kScaleJoined},
    {kZoomSelection, kZoomSelectionSlots},
    {kMirror, kMirrorSlots},
    {kJoin, kJoinSlots},
    {kStretch, kStretchSlots},
    {kSaveView, kSaveViewSlots},
    {kPerpendicular, kPerpendicularSlots},
    {kPatch, {}, &kPatchJoined},
    {kZoom, kZoomSlots},
    {kSelectedOnly, kSelectedOnlySlots},
    {kPerpendicularPlane, kPerpendicularPlaneSlots},
    {kChamfer, kChamferSlots},
    {kFillet, kFilletSlots},
    {kFilletCorner, kFilletCornerSlots},
    {kFilletEdge, kFilletEdgeSlots, &kFilletEdgeJoined},
    {kImportXyz, kImportXyzSlots},
    {kArray, {}, &kArrayJoined},
    {kConnect, kConnectSlots},
    {kPointMark, kPointMarkSlots},
    {kParallel, kParallelSlots},
    {kSegment, kSegmentSlots},
    {kTickmark, kTickmarkSlots},
    {kSlant, kSlantSlots},
};

// A linear search over a small fixed table. The result points into kRows and stays valid; null
// means the command has no row, which CheckParameters accepts without filing anything.
const Row* FindRow(std::uint16_t commandId) {
  for (const Row& row : kRows)
    if (std::ranges::find(row.commands, commandId) != row.commands.end()) return &row;
  return nullptr;
}

// The places of Fillet Edge's first and second distance among the fillet
// sizes (after the chamfer depth, the fillet radius and the corner radius).
constexpr std::size_t kFilletEdgeFirstSlot = 3;
// Both numbers index m_cmdOptions.filletSize and must follow the order in which that array is laid
// out.
constexpr std::size_t kFilletEdgeSecondSlot = 4;

constexpr std::uint16_t kCmdExtrude = 10151;
constexpr std::uint16_t kCmdPointXyz = 10128;
constexpr std::uint16_t kCmdPointRelative = 10129;
constexpr std::uint16_t kCmdPointPolar = 10130;

// The values of the typed point records.
constexpr std::size_t kPointCoordinates = 3;
constexpr std::size_t kPointPlaneValue = 2;     // Point Polar's third value
constexpr std::size_t kPointMoveOnlyValue = 3;  // every Point command's fourth value
// The marker is 0, not 1, so an empty or untyped fourth value must not be read as zero;
// CheckPointValues tests for that first.
constexpr int kPointMoveOnlyMarker = 0;         // the fourth value 0: only move the cursor

constexpr char kDegreeSign = '\xB0';
// The two-byte form ends in the same byte as kDegreeSign. CheckReal must therefore test this one
// first, otherwise removing the single byte would leave a stray \xC2 behind the number.
constexpr std::string_view kUtf8DegreeSign = "\xC2\xB0";

// snprintf returns the length the full text would have had, which can exceed the buffer. The min
// keeps the string within the 63 characters actually written, and a negative result gives an empty
// string.
std::string Format(const char* format, double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1))) : std::string();
}

// A number in scientific form with the fewest digits that read back as the
// same number (so nothing typed is lost, and nothing is padded).
std::string FormatExact(double value) {
  // to_chars ignores the locale, so the decimal mark is a point in any setting; a comma would
  // clash with the separator of joined values. 12.5 becomes "1.25e+01".
  char buffer[64];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}

std::string FormatInt(int value) {
  char buffer[16];
  const int n = std::snprintf(buffer, sizeof buffer, "%d", value);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Both comparisons are false for a NaN, so a NaN is out of every range. CheckInteger relies on
// this before it converts to int.
bool InRange(double v, double lowest, double highest) { return v >= lowest && v <= highest; }

}  // namespace

// ---- The object ------------------------------------------------------------------------

std::unique_ptr<CHVCmd> CHVCmd::CreateObject() { return std::make_unique<CHVCmd>(); }

// The function-local static is built on the first call and shared by all later ones, so the
// returned reference stays valid for the rest of the run.
const CHVCmd::RuntimeClass& CHVCmd::GetRuntimeClass() {
  static const RuntimeClass kClass{"CHVCmd", &CHVCmd::CreateObject};
  return kClass;
}

// Both pointers are borrowed and must outlive this object. Either may be null: a null application
// falls back to HalvApp(), and a null document drops the drawing unit and cursor from the
// defaults.
CHVCmd::CHVCmd(CHALVDoc* document, CHALVApp* app) : m_pDocument(document), m_pApp(app) {}

// The result can still be null when no application was given, which is why each caller tests it.
CHALVApp* CHVCmd::App() const { return m_pApp ? m_pApp : HalvApp(); }

// ---- The line --------------------------------------------------------------------------

int CHVCmd::ExecuteLine(std::string& line) {
  TrimSpaces(line);
  if (line.empty() || line.size() > kMaxLineChars) return 0;
  CHALVApp* app = App();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  // This comes before any value is checked: without a frame no command would be posted, and values
  // already filed would stay pending with nothing to take them.
  if (!frame) return 0;
  const std::size_t blank = line.find(' ');
  // Without a blank, find gives npos and substr takes the whole line, so a bare command name needs
  // no separate case.
  const std::string name = line.substr(0, blank);
  const std::uint16_t id = CommandIdFromName(name.c_str(), 0);
  if (id == 0) return 0;
  if (blank != std::string::npos) {
    // The checks rewrite this copy, so the caller's line keeps the values as they were typed and
    // changes only by the trim.
    std::string parameters = line.substr(blank + 1);
    if (!parameters.empty()) CheckParameters(id, parameters);
  }
  // The values wait in the pending list until the frame routes the command.
  frame->PostFrameCommand(id, platform::kOriginCommandLine);
  return 1;
}

// Quotes stay in the pieces; StripQuotes removes them later, for text values. Quoting is
// recognised only when the quote is the very first character of a value: in 5, "a,b" the blank
// after the comma makes the value unquoted and it is split at its inner comma.
bool CHVCmd::SplitValues(const std::string& text, std::vector<std::string>& values) {
  values.clear();
  const std::size_t size = text.size();
  std::size_t pos = 0;
  while (pos < size) {
    std::size_t end = std::string::npos;
    if (text[pos] == '"') {
      // A quoted value ends at a comma that follows its closing quote.
      for (std::size_t i = pos + 2; i < size; ++i)
        if (text[i] == ',' && text[i - 1] == '"') {
          end = i;
          break;
        }
      // With no quote-comma pair ahead, a closing quote at the end of the text also ends the
      // value, so "a,b" as the last value is taken whole. A quoted value with no comma after it
      // needs no closing quote, since nothing is ambiguous.
      if (end == std::string::npos && text.find(',', pos) != std::string::npos &&
          !(size > pos + 1 && text.back() == '"')) {
        // Holds a comma and never closes: nothing of the list is taken.
        values.clear();
        return false;
      }
    } else {
      end = text.find(',', pos);
    }
    if (end == std::string::npos) {
      values.push_back(text.substr(pos));
      return true;
    }
    values.push_back(text.substr(pos, end - pos));
    // Skips the comma. For "a," the position now equals the size and the loop would end with one
    // value; the line below adds the empty second one, so "a," gives two values and "," gives two
    // empty ones.
    pos = end + 1;
    if (pos == size) values.emplace_back();  // a comma at the very end: an empty last value
  }
  return true;
}

// Must run after SplitValues, which needs the quotes to tell commas inside a value from
// separators.
std::size_t CHVCmd::StripQuotes(std::string& value) {
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] == '"') {
      value.erase(i, 1);
      ++i;  // the character that took the quote's place stays
    } else {
      ++i;
    }
  }
  return value.size();
}

int CHVCmd::CheckInteger(std::string& value, int lowest, int highest) {
  TrimSpaces(value);
  // Empty means not typed and is accepted as it stands. The caller decides whether to skip it, use
  // a default or refuse it.
  if (value.empty()) return 1;
  CDataConvert(m_pDocument).EvaluateBrackets(value);
  // Read as "%lf" reads: leading blanks skipped, the longest number taken.
  char* end = nullptr;
  const double read = std::strtod(value.c_str(), &end);
  const bool wasRead = end != value.c_str();
  const double truncated = std::trunc(read);
  // The range is tested after truncation and before the cast. With the range 3 to 198, 198.7
  // passes as 198 and 2.9 is refused as 2. Testing the double first also matters because casting a
  // number that does not fit an int is undefined.
  if (!wasRead || !InRange(truncated, lowest, highest)) return 0;
  value = FormatInt(static_cast<int>(truncated));
  return 1;
}

int CHVCmd::CheckReal(std::string& value, double lowest, double highest, int parseKind) {
  TrimSpaces(value);
  if (value.empty()) return 1;
  // The cast to unsigned char is required: bytes above 127, such as those of a degree sign, can be
  // negative as char, and toupper is undefined for such values.
  for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Whatever stands before the first colon is dropped, colon included, so "R:5" is read as "5".
  if (const std::size_t colon = value.find(':'); colon != std::string::npos) value.erase(0, colon + 1);
  if (value == ".") return 0;
  // A trailing degree sign, as one byte or as typed on this system.
  if (value.ends_with(kUtf8DegreeSign)) value.resize(value.size() - kUtf8DegreeSign.size());
  else if (!value.empty() && value.back() == kDegreeSign) value.pop_back();

  // The parse kind doubles as the flag word of ParseAngleOrLength, so the two constants in the
  // header must stay equal to that function's flags.
  const unsigned flags = static_cast<unsigned>(parseKind);
  double v = 0.0;
  bool read = false;
  // An angle is first parsed as typed, because its notations are not arithmetic. Bracket
  // evaluation is the second try, for when that fails. A length goes through feet and inch
  // expansion and then through the brackets every time.
  if (parseKind == kParseAngle) {
    read = ParseAngleOrLength(value, &v, flags) != 0;
  } else {
    ExpandFeetInchTerms(value);
  }
  if (!read) {
    // Wrapping the whole text lets a plain sum be typed without brackets: "2+3" becomes "[2+3]".
    // Text that already holds a bracket is left as it is, so it is not wrapped a second time.
    if (value.find('[') == std::string::npos) value = "[" + value + "]";
    CDataConvert(m_pDocument).EvaluateBrackets(value);
    read = ParseAngleOrLength(value, &v, flags) != 0;
  }
  // Every digit that matters: six decimals would move a large coordinate
  // by up to half a unit.
  if (read) value = FormatExact(v);
  // The text was already rewritten above, so a number that reads but lies out of range comes back
  // changed together with the 0.
  return read && InRange(v, lowest, highest) ? 1 : 0;
}

// ---- The parameters ---------------------------------------------------------------------

namespace {

// Checks one value by its kind; the value is rewritten by the check.
int CheckValue(CHVCmd& cmd, std::string& value, const Check& check) {
  // The int casts are exact because kInt checks are built by Int(). Text cannot fail and is not
  // trimmed, so blanks around a text value are kept.
  switch (check.kind) {
    case Kind::kInt: return cmd.CheckInteger(value, static_cast<int>(check.lowest), static_cast<int>(check.highest));
    case Kind::kLength: return cmd.CheckReal(value, check.lowest, check.highest, CHVCmd::kParseLength);
    case Kind::kAngle: return cmd.CheckReal(value, check.lowest, check.highest, CHVCmd::kParseAngle);
    case Kind::kText: CHVCmd::StripQuotes(value); return 1;
  }
  return 0;
}

// index counts from 0, unlike the table's positions. The text returned is joined as it is, without
// going through the row's check.
std::string JoinedDefaultText(const Joined& joined, std::size_t index, const CHALVApp& app, const CHALVDoc* doc) {
  switch (joined.empty) {
    case JoinedDefault::kOne: return "1";
    case JoinedDefault::kPatchCounts:
      return FormatInt(index == 0 ? app.m_cmdOptions.patchSegments1 : app.m_cmdOptions.patchSegments2);
    case JoinedDefault::kFilletEdgeDistances: {
      // Typed lengths are in drawing units while the stored fillet distance is not, hence the
      // division: a stored 5 with a unit of 2 gives "2.5000". A missing document or a zero unit
      // counts as 1, which avoids dividing by zero.
      const double unit = doc && doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0;
      const double distance = app.m_cmdOptions.filletSize[index == 0 ? kFilletEdgeFirstSlot : kFilletEdgeSecondSlot];
      return Format("%.4lf", distance / unit);
    }
  }
  return {};
}

}  // namespace

int CHVCmd::CheckParameters(std::uint16_t commandId, std::string& text) {
  TrimSpaces(text);
  if (text.empty()) return 1;
  std::vector<std::string> values;
  if (!SplitValues(text, values)) return 0;
  // Extrude needs the larger limit for its mode and 200 scales. The count is tested before the row
  // is looked up, so an overlong list is refused for a command without a row as well.
  const std::size_t limit = commandId == kCmdExtrude ? kExtrudeMaxValues : kMaxValues;
  if (values.size() > limit) return 0;
  const Row* row = FindRow(commandId);
  if (!row) return 1;
  // Point values go into a record of the application instead of the pending list, so none of the
  // filing below applies to them.
  if (row->pointRecord) return CheckPointValues(commandId, values);
  CHALVApp* app = App();
  if (!app) return 0;

  // Tells whether a 1-based position was typed at all. A position typed but left empty counts as
  // given.
  const auto given = [&](std::size_t position) { return position >= 1 && position <= values.size(); };

  if (const Joined* joined = row->joined) {
    std::string filed;
    for (std::size_t p = 1; p <= joined->last && given(p); ++p) {
      std::string& value = values[p - 1];
      if (!CheckValue(*this, value, joined->check)) return 0;
      // The default goes in after the check, which leaves an empty value empty. Every place up to
      // the last typed one thus holds text, and the commas keep each value at its position.
      if (value.empty()) value = JoinedDefaultText(*joined, p - 1, *app, m_pDocument);
      if (p > 1) filed += ',';
      filed += value;
    }
    // Added after the whole run has passed, so a rejected second or third value leaves no partial
    // run in the pending list.
    if (!filed.empty()) app->AddPendingParameter(joined->param, filed);
  }

  int firstValue = -1;  // value 1 as checked, for the slots that depend on it
  for (const Slot& slot : row->slots) {
    // Leaves the loop instead of skipping on: with the slots in ascending order, every later
    // position is missing too.
    if (!given(slot.position)) break;
    if (slot.onlyWhenFirstIs >= 0 && firstValue != slot.onlyWhenFirstIs) continue;
    std::string& value = values[slot.position - 1];
    if (!CheckValue(*this, value, slot.check)) return 0;
    // The check has just rewritten the value as a plain integer, so atoi cannot meet other text.
    // An empty first value leaves -1, which matches no condition.
    if (slot.position == 1 && slot.check.kind == Kind::kInt && !value.empty()) firstValue = std::atoi(value.c_str());
    // Nothing is filed for an empty value, so the command still sees it as not typed. This also
    // keeps an empty value from being turned into "0" by the polygon mapping below.
    if (value.empty()) continue;
    if (slot.fill == Fill::kPolygonType) value = value == "0" ? "2" : "0";
    app->AddPendingParameter(slot.param, value);
  }

  if (const Further* further = row->further) {
    for (std::size_t p = further->from; given(p); ++p) {
      std::string& value = values[p - 1];
      if (!CheckValue(*this, value, further->check)) return 0;
      if (value.empty()) continue;
      // The index is the offset from the first further value, not a count of the values filed, so
      // leaving one out does not shift those after it.
      if (further->fill == FurtherFill::kIndexed)
        value = FormatInt(static_cast<int>(p - further->from)) + "," + value;
      app->AddPendingParameter(further->param, value);
    }
  }
  return 1;
}

// ---- The typed point records ------------------------------------------------------------

int CHVCmd::CheckPointValues(std::uint16_t commandId, std::vector<std::string>& values) {
  CHALVApp* app = App();
  if (!app) return 0;
  CHALVApp::KeyboardPointState& kept = app->m_keyPoints;
  // A reference into the application's state, so each assignment below takes effect at once, even
  // if a later value is rejected.
  CHALVApp::TypedPoint& record = commandId == kCmdPointXyz        ? kept.pendingPointXyz
                                 : commandId == kCmdPointRelative ? kept.pendingPointRelative
                                                                  : kept.pendingPointPolar;
  const auto valueAt = [&](std::size_t index) -> std::string* {
    return index < values.size() ? &values[index] : nullptr;
  };
  // Reset first, because the record is reused and a marker from an earlier line would otherwise
  // still apply.
  record.moveOnly = false;

  if (commandId == kCmdPointPolar) {
    std::string* distance = valueAt(0);
    // The distance is the one value that must be typed. CheckReal accepts empty text, hence the
    // extra test after it; the lower bound also rules out zero and negative distances.
    if (!distance || !CheckReal(*distance, 1e-10, kHuge, kParseLength) || distance->empty()) return 0;
    record.values[0] = std::atof(distance->c_str());
    // The angle is read as an angle (bearings, grads, radians, d-m-s).
    record.values[1] = 0.0;
    if (std::string* angle = valueAt(1)) {
      if (!CheckReal(*angle, -360.0, 360.0, kParseAngle)) return 0;
      if (!angle->empty()) record.values[1] = std::atof(angle->c_str());
    }
    // The current plane stands unless a third value replaces it. That value goes to record.plane,
    // so the polar form leaves record.values[2] untouched.
    record.plane = kept.polarPlane;
    if (std::string* plane = valueAt(kPointPlaneValue)) {
      if (!CheckInteger(*plane, kPolarPlaneXY, kPolarPlaneXZ)) return 0;
      if (!plane->empty()) record.plane = std::atoi(plane->c_str());
    }
  } else {
    // An empty coordinate of Point XYZ keeps the cursor's: the command adds
    // the drawing origin and turns z by the coordinate system, so the
    // cursor position is taken back through both.
    std::array<double, kPointCoordinates> cursor{};
    // For the relative point, or without a document or an active view, the array stays zero and an
    // empty coordinate then means 0.
    if (commandId == kCmdPointXyz && m_pDocument) {
      const double unit = m_pDocument->m_dDrawingUnit != 0.0 ? m_pDocument->m_dDrawingUnit : 1.0;
      const double* origin = m_pDocument->GetOrigin();
      if (const CHALVView* view = m_pDocument->ActiveDrawingView()) {
        const PointRecord& c = view->cursorPoint;
        // Undoes the origin and the unit: a cursor at x = 30 with the origin at 10 and a unit of 2
        // gives 10, the number that would have to be typed to reach the same place.
        cursor = {(c.x - origin[0]) / unit, (c.y - origin[1]) / unit,
                  TypedZ((c.z - origin[2]) / unit, app->m_nCoordSystem)};
      }
    }
    for (std::size_t i = 0; i < kPointCoordinates; ++i) {
      std::string* value = valueAt(i);
      if (value && !CheckReal(*value, -kHuge, kHuge, kParseLength)) return 0;
      // Untyped and empty coordinates are treated alike. For Point XYZ, "5,,3" takes x and z from
      // the text and y from the cursor, and "5" alone takes both y and z from it.
      record.values[i] = value && !value->empty() ? std::atof(value->c_str()) : cursor[i];
    }
  }

  if (std::string* moveOnly = valueAt(kPointMoveOnlyValue)) {
    if (!CheckInteger(*moveOnly, 0, 1)) return 0;
    if (!moveOnly->empty() && std::atoi(moveOnly->c_str()) == kPointMoveOnlyMarker) record.moveOnly = true;
  }
  // Set last, so this line marks the record as present only once all its values have passed.
  record.present = true;
  return 1;
}
