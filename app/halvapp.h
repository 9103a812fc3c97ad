#pragma once
// The application object: one for the whole run, reached through HalvApp().
// It holds the current settings (the values HALV97.INI keeps), the option
// values of the drawing and editing commands, the paths of the settings
// files, the positions of the Options pages and the working state that
// start-up, the command engine, the macro runner and automation share.
//
// Settings members are named after their keys in the settings file
// (m_nCoordPrec holds "CoordPrec"); the prefix gives the type: m_n int32,
// m_d double, m_f float, m_by byte, m_w 16-bit, m_cr palette-relative colour
// (0x02bbggrr, int32 like EntityRecord::color), m_str text.
//
// Where the members of CHALVApp are defined (app/):
//   halvapp.cpp               message boxes, settings-file paths, Options
//                             page positions, default font, button sizes
//   halvapp_settings.cpp      LoadSettings, SaveSettings, defaults taken
//                             from a drawing (group bits in settingsfile.h)
//   halvapp_commandavail.cpp  IsCommandBlocked
//   halvapp_print.cpp         printer set-up, the Print command, print settings
//   halvapp_fontsuffix.cpp    text-font suffix, dimension attribute take-over
//   halvapp_helpers.cpp       time stamps, search paths, the failed-command
//                             report, record options (apphelpers.h: the clock
//                             and the auto-save step)
//   halvapp_startup.cpp       start-up, idle, shut-down
//   halvapp_registration.cpp  registration of the program and its file types
//   halvapp_cursors.cpp       the cursor of each command
//   halvapp_filecommands.cpp  File New and Open, file dialogs, recent files,
//                             the frame's command handlers
//   halvapp_inputspec.cpp     GetCommandInputSpec (the points each command
//                             wants and its finish flags), the origin merge
//   halvapp_optionread.cpp    ReadCommandOptions (the running command's
//                             option box read back into the settings)
//   halvapp_pending.cpp       the pending-parameter and pending-point lists
//                             (values supplied ahead of a command)
//   halvapp_startcommand.cpp  StartCommand, LoadDimensionStyle, StoreDimensionStyle
//   halvapp_handover.cpp      HandOverPendingPoints
//   halvapp_paramstage*.cpp   ApplyPendingParameters (values filed ahead by
//                             typed lines, command files and macros)
//   halvapp_autostage*.cpp    ApplyAutomationParameters (app/autoparameter.h)
//   halvapp_stageservices.cpp what both stages share, the current text, the
//                             dimension settings kept in HALV97.INI
// CHALVDocTemplate is in doctemplate.cpp, AppCursors in cursors.cpp.

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/halvapp_print.h"
#include "app/settingsfile.h"
#include "app/stagedsettings.h"
#include "core/colordefaults.h"
#include "core/records.h"
#include "platform/window/clipboard.h"
#include "platform/memory/memory.h"
#include "platform/dialogs/messagebox.h"
#include "platform/window/messages.h"
#include "platform/system/profile.h"
#include "platform/dialogs/filedialog.h"

class CMainFrame;
class FrameCommandHandler;
class CHALVDoc;
namespace automation {
class AutomationServer;
}
class CAutoParameter;
class AppClock;
class CHALVFrame;
class CHALVView;
class CPrintCommandDialog;
struct CommandUpdateState;
namespace macro {
class CMacroRunner;
}
namespace platform {
class Dialog;
}

// Marker that starts the font suffix of a stored text.
inline constexpr char kTextFontSuffixMarker = '\x14';
// Longest stored text, suffix included.
inline constexpr std::size_t kStoredTextMax = 254;
// The font suffix of a stored text: the marker, weight (3 digits), italic
// (1), character set (3), pitch and family (3) and the face name.
std::string FormatFontSuffix(int weight, int italic, int charSet, int pitchAndFamily, std::string_view faceName);
// The fields of a font suffix (`suffix` starts at its marker); nullopt for
// a text that is no suffix (no marker first, or too short for the fields).
struct FontSuffixFields {
  int weight = 400;
  int italic = 0;
  int charSet = 0;
  int pitchAndFamily = 0;
  std::string faceName;
};
std::optional<FontSuffixFields> ParseFontSuffix(std::string_view suffix);

// A text font description: a logical-font record (the fields the text
// engine and the font dialogs use).
struct FontDescription {
  static constexpr std::size_t kFaceNameMax = 31;  // characters, without the terminator
  std::string faceName;
  std::int32_t height = 0;
  std::int32_t weight = 400;  // 400 regular, 700 bold
  std::uint8_t italic = 0;
  std::uint8_t charSet = 0;
  std::uint8_t pitchAndFamily = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
};

// Slots of the settings-file path table.
enum SettingsFileSlot : int {
  kDefaultsFile = 0,   // HV97DEF.INI: start-up programs and default commands
  kCommandFile = 1,    // HV97CMD.INI: command names and identifiers
  kKeyFile = 2,        // HV97KEY.INI: keys, menu items and files assigned to commands
  kAcceleratorFile = 3,  // HV97KEY.SYS
  kMenuScriptFile = 4,   // HV97MENU.SYS
  kHatchFile = 5,        // HVHATCH.SYS
  kMainSettingsFile = 6,  // HALV97.INI: all settings
  kBusyCursorFile = 7,    // WAIT.ANI
  kSettingsFileCount = 8,
};

// Pages of the Options property sheet, in sheet order.
enum OptionsPage : int {
  kPageView = 0,
  kPageGeneral,
  kPageGrid,
  kPageLayer,
  kPageMaterial,
  kPageLight,
  kPageToolbox,
  kPageCursor,
  kPageColor,
  kPageMenu,
  kPageKeyboard,
  kPageDimension,
  kPageFileLocations,
  kPageText,
  kOptionsPageCount,
};
// Position of a page that the sheet leaves out.
inline constexpr std::int32_t kPageAbsent = -1000;

// The fifteen folders of "Path Options", in key order.
enum PathFolder : int {
  kDrawingDir = 0,
  kViewDir,
  kBmpDir,
  kSymbolDir,
  kMacroDir,
  kTarquellDir,
  kExecutableDir,
  kMaterialDir,
  kMatListDir,
  kCustomToolDir,
  kAVIDir,
  kAnimationTemplateDir,
  kVRMLDir,
  kImportDir,
  kExportDir,
  kPathFolderCount,
};
inline constexpr int kSymbolListDirCount = 15;

// Dimension kinds with text settings, in the order the settings are read:
// linear, A, Pr, Ar, Ch, Co, Rp, Pu, Di, Ra.
inline constexpr int kDimTextKindCount = 10;
// Dimension kinds with prefix, suffix and tolerance texts, in order:
// Ang, Lin, Rad, Dia, Chf, Coo, Arc.
inline constexpr int kDimAffixKindCount = 7;
inline constexpr int kDimAffixChoiceCount = 6;

// Text settings of one dimension kind (keys Dim<kind>TextFormat, ...).
struct DimTextSettings {
  std::int32_t m_nFormat = 0;
  std::int32_t m_nLocation = 0;
  std::int32_t m_nOrientation = 0;
  std::int32_t m_nPrecision = 3;
};

// Prefix and suffix texts of one dimension kind (Dim<kind>PreIndex, ...).
struct DimAffixes {
  std::int32_t m_nPreIndex = 0;  // the chosen prefix
  std::int32_t m_nSufIndex = 0;  // the chosen suffix
  std::array<std::string, kDimAffixChoiceCount> m_strPrefix;
  std::array<std::string, kDimAffixChoiceCount> m_strSuffix;
};

// Tolerance texts of one dimension kind (Dim<kind>Toler1, ...).
struct DimTolerance {
  std::string m_strToler1 = "0.01";
  std::string m_strToler2U = "+0.01";
  std::string m_strToler2D = "-0.01";
  std::int32_t m_nTolerType = 0;
};

// The working values of the dimension being made: the prefix and suffix
// chosen from the current lists (entry 0 means none) and its tolerance.
struct DimCurrentValues {
  std::int32_t m_nPrefixChoice = 0;
  std::int32_t m_nSuffixChoice = 0;
  std::array<std::string, kDimAffixChoiceCount> m_strPrefixList;  // from strings 180-185
  std::array<std::string, kDimAffixChoiceCount> m_strSuffixList;  // from strings 180-185
  std::int32_t m_nTolerType = 0;  // 0 none, 1 plus-minus, 2 upper and lower limits
  std::string m_strToler1 = "0.01";    // single value
  std::string m_strToler2U = "+0.01";  // upper value
  std::string m_strToler2D = "-0.01";  // lower value
};

// The default dimension style (section "Dimension").
struct DimensionStyle {
  std::int32_t m_nDimensionType = 0;
  std::int32_t m_nDimTextPosition = 0;
  // The six command choices (16-bit command identifiers).
  std::uint16_t m_wDimBaseType = 10446;
  std::uint16_t m_wDimExtendType = 10446;
  std::uint16_t m_wDimProgressType = 10446;
  std::uint16_t m_wDimDiameterType = 10445;
  std::uint16_t m_wDimRadiusType = 10445;
  std::uint16_t m_wDimLineType = 10445;
  std::int32_t m_nDimLinePosition = 0;
  double m_dDimArrowSize = 1.0;
  std::int32_t m_nDimArrowType = 4;
  double m_dDimLineOffset = 2.0;
  std::int32_t m_nDimExtType = 1;
  double m_dDimExtOverShoot = 0.5;
  double m_dDimExtGap = 1.0;
  double m_dDimExtLength = 2.0;
  // Per kind: linear, A (precision 1), Pr, Ar, Ch, Co, Rp, Pu, Di, Ra.
  std::array<DimTextSettings, kDimTextKindCount> m_text{
      DimTextSettings{}, DimTextSettings{0, 0, 0, 1}, DimTextSettings{}, DimTextSettings{},
      DimTextSettings{}, DimTextSettings{}, DimTextSettings{}, DimTextSettings{},
      DimTextSettings{}, DimTextSettings{}};
  double m_dDimTextSize = 0.0;
  // Per kind: Ang, Lin, Rad, Dia, Chf, Coo, Arc.
  std::array<DimAffixes, kDimAffixKindCount> m_affixes;
  std::array<DimTolerance, kDimAffixKindCount> m_tolerance;
  std::int32_t m_nDimLink = 0;
  double m_dDimTolerSize = 0.5;
};

// The switches of the Macro Record Options dialog, in its order.
enum RecordOptionSlot : std::size_t {
  kRecordStartingPoint = 0,
  kRecordLayer,
  kRecordParameters,
  kRecordLineStyle,
  kRecordPoints,
  kRecordColor,
};

// Option values of the drawing and editing commands: each command starts
// with the values last used. The commands and their option dialogs give
// the meaning of each value; they are not kept in the settings file.
// Slots of CommandOptionValues::circle the option boxes read and write.
enum CircleSlot : std::size_t {
  kCircleRadiusSlot = 0,      // Circle (center-radius) radius
  kArcAngleSlot = 2,          // Arc angle, degrees
  kArcRadiusSlot = 3,         // Arc (radius) and Tangent Arc radius
  kTangentArcLengthSlot = 4,  // Tangent Arc length
};
// Slots of CommandOptionValues::circleSwitch: the circle box's Draw As
// (plane, line) and the arc boxes' Draw as a Line.
enum CircleSwitchSlot : std::size_t {
  kCircleAsPlaneSlot = 0,
  kCircleAsLineSlot = 1,
  kArcAsLineSlot = 2,
};

struct CommandOptionValues {
  // Circle, arc and tangent constructions (CircleSlot, CircleSwitchSlot).
  std::array<double, 7> circle{160.0, 400.0, 30.0, 160.0, 83.775804095728, 160.0, 400.0};
  std::array<std::int32_t, 3> circleSwitch{0, 0, 0};
  std::int32_t curveSwitch = 0;
  std::int32_t bezierSwitch = 0;
  // Scale.
  std::array<float, 4> scale{1.0f, 1.0f, 1.0f, 1.0f};
  // Rotate.
  std::int32_t rotateMode = 2;
  float rotateAngle = 90.0f;
  std::int32_t rotateSwitch = 1;
  // Slant: the axis choice (0 X, 1 Y, 2 Z, 3 Free) and the free axis's
  // angle in degrees.
  std::int32_t slantAxis = 0;
  double slantAngle = 0.0;
  // Join and stretch.
  std::int32_t joinSwitch = 0;
  std::int32_t stretchSwitch = 0;
  std::int32_t joinStretchSwitch = 1;
  // Polygon and regular polygon.
  std::int32_t polygonSides = 6;
  // Polygon (center-vertex) Type: 0 Vertex, 1 Midpoint.
  std::uint8_t polygonType = 0;
  // Wall.
  double wallThickness = 4.0;
  // Surface connect.
  std::int32_t connectSegments1 = 36;
  std::int32_t connectSegments2 = 8;
  std::int32_t connectType = 2;
  // Surface patch, fillet of corners and edges.
  std::int32_t patchSegments1 = 36;
  std::int32_t patchSegments2 = 36;
  // Fillet and chamfer.
  std::int32_t filletCornerSegments = 8;
  std::int32_t filletEdgeSegments = 8;
  std::array<double, 5> filletSize{24.0, 24.0, 24.0, 24.0, 24.0};
  std::array<std::int32_t, 2> filletSwitch{0, 0};
  // Places of the chamfer depth and the fillet radius among the fillet
  // sizes, and of their leave-original-lines switches.
  static constexpr std::size_t kChamferSlot = 0;
  static constexpr std::size_t kFilletSlot = 1;
  // Solid primitives (segment counts).
  std::int32_t sphereSegments1 = 16;
  std::int32_t sphereSegments2 = 18;
  std::int32_t hemisphereSegments1 = 16;
  std::int32_t hemisphereSegments2 = 9;
  std::int32_t torusSegments1 = 48;
  std::int32_t torusSegments2 = 18;
  std::int32_t cylinderSegments = 36;
  std::int32_t coneSegments = 36;
  std::int32_t pyramidSides = 4;
  std::int32_t tubeSegments = 36;
  std::int32_t truncatedConeSegments = 36;
  std::int32_t roundedBoxSegments = 8;
  double roundedBoxRadius = 4.0;
  std::array<std::uint8_t, 8> solidPrimitiveSwitch{};
  // Point mark.
  std::int32_t pointMarkType = 1;
  double pointMarkSize = 16.0;
  // Circular array.
  std::int32_t circularArrayValue = 20;
  std::int32_t circularArrayCount = 3;
  float circularArrayAngle = 360.0f;
  float circularArrayStart = 0.0f;
  // Array copy.
  std::array<std::int32_t, 3> arrayCopy{4, 1, 1};
  // Sweep.
  std::int32_t sweepSegments = 20;
  float sweepAngle = 360.0f;
  float sweepStart = 0.0f;
  std::int32_t sweepMode = 0;
  // Two further sets.
  std::int32_t furtherSetA = 20;
  float furtherSetAAngle = 360.0f;
  std::array<std::int32_t, 3> furtherSetB{4, 4, 1};
  // Tick mark.
  std::int32_t tickCount = 10;
  double tickValue1 = 48.0;
  std::int32_t tickSwitch1 = 1;
  double tickValue2 = 8.0;   // the small mark's length
  double tickValue3 = 16.0;  // the large mark's length
  std::int32_t tickSwitch2 = 0;
  // Segment line.
  std::int32_t segmentParts = 10;
  // Hammer.
  double hammerValue = 160.0;
  std::int32_t hammerSwitch1 = 0;
  std::int32_t hammerSwitch2 = 1;
  // Offset and parallel, ortho selection.
  double offsetDistance = 16.0;
  double orthoSelection = 10.0;
  // Extrude, extrude along a curve ("Along a curve" check box).
  std::int32_t extrudeSwitch = 0;
  std::int32_t extrudeAlongSwitch = 1;
  std::int32_t extrudeAlongCurve = 0;
  // 2-D box.
  std::int32_t box2D = 0;
  // Text commands: "Save in Vector Form" of the Text Option box
  // (kTextVectorFormSlot) and the switch the 3-D text stores clear
  // (kTextBuildVectorFormSlot); the Text Block box's line spacing and its
  // unchanged flag (1 while nothing changed since the read-back before).
  static constexpr std::size_t kTextVectorFormSlot = 0;
  static constexpr std::size_t kTextBuildVectorFormSlot = 1;
  std::array<std::int32_t, 2> textSwitch{0, 0};
  double textBlockFactor = 1.0;
  std::int32_t textBlockSwitch = 0;
  double balloonSize = 2.0;
  // Text Insert's list kind (0 short date ... 4 others), kept for the run.
  std::int32_t textInsertKind = 0;
  // Arrow.
  double arrowSize = 1.0;
  // Bearing and angle read-outs.
  std::array<std::int32_t, 4> readout{4, 1, 0, 3};
  // Bearing's Reverse Text: the angle from the second point to the first.
  std::int32_t bearingReverseText = 0;
  // Load Image File's Keep Original Scale Ratio.
  std::int32_t keepImageScaleRatio = 1;
  // Zoom.
  double zoomFactor = 1.0;
  std::int32_t zoomSwitch = 0;
  // Walk-Through box: Run walk-through avi after creation, Move target point.
  std::int32_t walkThroughRunAvi = 1;
  std::int32_t walkThroughMoveTarget = 0;
  // Shading.
  std::array<std::int32_t, 9> shading{0, 0, 0, 0, 1, 1, 0, 1, 3};
  double shadingAngle = 0.5235987755983;  // 30 degrees
  std::array<double, 3> shadingValue{0.0, 0.0, 0.0};
  // Hidden-line removal.
  std::array<std::int32_t, 5> hide{0, 1, 1, 0, 1};
  // Copy to clipboard and saving.
  std::array<std::int32_t, 5> clipboard{1, 0, 0, 0, 1};
  // "Save As &Line" of the shape commands (non-zero: shapes are made as
  // planes): the value for 3-D drawings (also used without a drawing) and
  // the one for 2-D drawings.
  std::int32_t saveAsLine = 1;
  std::int32_t saveAsLine2D = 0;
  // The six switches of the Macro Record Options dialog (RecordOptionSlot);
  // the starting point is also the Macro Record dialog's "Set Initial
  // Reference Point".
  std::array<std::int32_t, 6> recordOption{1, 1, 1, 1, 1, 1};
  // XYZ import.
  double xyzImportValue = 0.0;
  std::int32_t xyzImportSwitch = 0;
  // Handed to new drawings.
  std::int16_t soundSwitch = 0;
  std::int16_t newDrawingPointType = 1;
  // Perpendicular Plane: the side of the square, drawing units.
  double perpendicularPlaneWidth = 400.0;
};

// Option-box settings the per-command input table reads besides the
// command options (Array copy counts, "Along a curve", the 2-D box's Align to
// Any Angle and the Zoom box's Reset Drawing Size are kept there).
struct CommandInputSettings {
  // Rotate box: the Rotation Axis choice (0 X-Axis, 1 Y-Axis, 2 Z-Axis,
  // 3 About 2-Points, 4 About a Line, 5 On a Plane) and Drag Mode.
  std::int32_t rotationAxis = 2;
  bool rotateDragMode = true;
  // Selected Entities Only: the command works on the selection.
  bool applyToSelection = false;
  // Hemisphere box's Command Type choice.
  std::int32_t hemisphereCommandType = 0;
  // Axis choices of Circular Array and Sweep (3 About 2-Points).
  std::int32_t circularArrayAxis = 0;
  std::int32_t sweepAxis = 0;
  // Extrude box's Varying Scale.
  bool extrudeVaryingScale = false;
  // Mirror box's axis choice (4 Custom Mirror).
  std::int32_t mirrorAxis = 0;
  // Merge box's Use original scale.
  bool mergeOriginalScale = false;
  // Array box's Along a Curve.
  bool arrayAlongCurve = false;
  // The current dimension sub-type (a picture-button or axis code).
  std::uint16_t dimensionSubType = 0;
};

// Adds to start flags what the command's origin code implies: macro origin
// 0x0800, typed line 0x8000, automation 0x4000. Code 2 counts as 8.
std::uint16_t MergeOriginIntoStartFlags(std::uint16_t startFlags, std::uint16_t origin);
// The origin code as the command engine treats it (2 becomes 8).
std::uint16_t EffectiveCommandOrigin(std::uint16_t origin);

// Parameter identifiers of supplied points.
inline constexpr std::uint16_t kParamPoint = 41000;            // absolute point
inline constexpr std::uint16_t kParamSnapVertex = 41038;       // nearest vertex
inline constexpr std::uint16_t kParamSnapEntity = 41039;       // nearest entity
inline constexpr std::uint16_t kParamSnapIntersection = 41040; // two nearest entities
inline constexpr std::uint16_t kParamSnapTwoLines = 41041;     // two picked lines (six numbers)
inline constexpr std::uint16_t kParamSnapLinePlane = 41042;    // picked line and plane (six numbers)
inline constexpr std::uint16_t kParamSnapMidpoint = 41043;     // midpoint of the picked segment
inline constexpr std::uint16_t kParamSnapGravity = 41044;      // centre of gravity of the selected solid
inline constexpr std::uint16_t kParamSnapPlane = 41045;        // nearest plane
inline constexpr std::uint16_t kParamRelativePoint = 41046;    // offset from the previous point
inline constexpr std::uint16_t kParamPolarPoint = 41047;       // distance, angle, plane
// Values every command takes from the pending list.
inline constexpr std::uint16_t kParamColor = 41001;            // red, green, blue
inline constexpr std::uint16_t kParamLayer = 41002;            // layer number
inline constexpr std::uint16_t kParamLineStyle = 41036;        // type, scale, thickness
inline constexpr std::uint16_t kParamMoreInputFollows = 41048;  // the command waits for more input
inline constexpr std::uint16_t kParamTrimShorterEnd = 41010;   // 1 on, 0 off
// Sizes of the pending lists: a 32-bit count, then the records.
inline constexpr std::size_t kPendingParamTextSize = 200;      // text field, NUL included
inline constexpr std::size_t kPendingParamRecordSize = 2 + kPendingParamTextSize;
inline constexpr std::size_t kPendingPointRecordSize = 33;     // x, y, z, w doubles and the flag byte
inline constexpr std::size_t kPendingPointMax = 5000;
inline constexpr std::size_t kPendingPointListSize = 4 + kPendingPointMax * kPendingPointRecordSize;

// Stages at which the input table is asked.
inline constexpr int kInputStagePointEntered = 1;
inline constexpr int kInputStageQuery = 0;
inline constexpr int kInputStageEnding = -1;

// ---- Document template (doctemplate.cpp) ------------------------------------
// Makes the drawing documents of the run and keeps them (the list of open
// drawings) until they are closed or the run ends.
class CHALVDocTemplate {
 public:
  // Resource id 3: the template's document strings.
  static constexpr unsigned kResourceId = 3;
  explicit CHALVDocTemplate(unsigned resourceId = kResourceId);
  ~CHALVDocTemplate();
  CHALVDocTemplate(const CHALVDocTemplate&) = delete;
  CHALVDocTemplate& operator=(const CHALVDocTemplate&) = delete;

  // A new drawing (null or empty path) or one read from a file; the new
  // document, or null when it could not be made or read (reported).
  CHALVDoc* OpenDocumentFile(const char* path, bool makeVisible);
  // Closes one drawing of this template (the document is deleted).
  void CloseDocument(CHALVDoc* doc);
  std::size_t DocumentCount() const { return m_documents.size(); }
  CHALVDoc* Document(std::size_t index) const { return m_documents[index].doc.get(); }
  // The drawing's window title ("Untitled-1", the file's name); empty for a
  // document that is not ours.
  std::string GetTitle(const CHALVDoc* doc) const;
  // One of the seven '\n'-separated document strings (0 window title,
  // 1 document name, 2 file-new name, 3 filter name, 4 filter extension,
  // 5 file type id, 6 file type name); empty when there is no such field.
  std::string GetDocString(int index) const;
  // Running number of the next untitled drawing.
  int m_nUntitledCount = 0;
  // Reads a drawing file into a new document; false when it could not be
  // read (the reader reports why). Without one, opening a file is reported
  // as not available.
  std::function<bool(CHALVDoc&, const std::string&)> m_reader;

  // Drawing windows.
  // Opens another window onto an open drawing (Window New 57648): a second
  // child frame and view of the same document; the new view or null.
  CHALVView* OpenNewWindow(CHALVDoc* doc);
  // Asks whether to save a modified drawing (SaveModified), then closes it
  // with all its windows; false when the user kept it open.
  bool CloseDocumentAsked(CHALVDoc* doc);
  // Destroys every drawing's windows without asking (the drawings stay
  // open): the main frame does it before its own window goes.
  void DestroyAllWindows();
  // Closes one window of a drawing; the last one closes the drawing as
  // CloseDocumentAsked does. False when the user kept it open.
  bool CloseViewWindow(CHALVView* view);
  // The main frame's MDI activation: makes the child's drawing and view the
  // active ones and tells the views.
  void OnMdiActivate(platform::WindowHandle now, platform::WindowHandle before);
  // The views of a drawing's windows and their child frames.
  std::size_t WindowCount() const { return m_windows.size(); }
  CHALVFrame* FrameOfView(const CHALVView* view) const;
  CHALVView* ViewOfFrame(platform::WindowHandle frameTarget) const;
  // The position of a document in the list of open drawings, or -1.
  int IndexOf(const CHALVDoc* doc) const;

 private:
  struct OpenDocument {
    std::unique_ptr<CHALVDoc> doc;
    std::string title;
  };
  unsigned m_nResourceId;
  std::vector<OpenDocument> m_documents;

  // One window of a drawing: its child frame and the view it shows.
  struct DrawingWindow {
    CHALVDoc* doc = nullptr;
    std::unique_ptr<CHALVFrame> frame;
    std::unique_ptr<CHALVView> view;
  };
  // Makes a child frame and view for the drawing (shown, not yet set up).
  DrawingWindow* CreateDrawingWindow(CHALVDoc* doc);
  void InitialUpdate(DrawingWindow& window);
  void DestroyDrawingWindow(CHALVView* view);
  void DestroyWindowsOf(const CHALVDoc* doc);
  std::vector<DrawingWindow> m_windows;
  // Frames whose window closed from its own close box: deleted on the next
  // open or close (not from inside their own message handler).
  std::vector<std::unique_ptr<CHALVFrame>> m_retiredFrames;
};

// ---- Cursors (cursors.cpp) ---------------------------------------------------
// What a command shows as mouse cursor: hidden (the program draws its own
// crosshair), the arrow, a system cursor or one of the program's cursors.
enum class CursorKind : int {
  kHidden = 0,
  kArrow,
  kSizeWE,      // west-east
  kSizeNS,      // north-south
  kSizeNESW,    // north-east / south-west
  kSizeNWSE,    // north-west / south-east
  kBusy,        // the animated wait cursor (or the system's busy cursor)
  kZoomTool,
  kResource,    // one of the program's cursors: see CursorChoice::resourceId
};
struct CursorChoice {
  CursorKind kind = CursorKind::kArrow;
  int resourceId = 0;  // 1000-1005 or 1011-1025 for kResource
  bool operator==(const CursorChoice&) const = default;
};

// The cursors of the run: the program's cursors (ids 1000-1005 and
// 1011-1025), the zoom tool's and the animated wait cursor read from
// WAIT.ANI. Needs a Qt GUI application for everything but the file reading.
class AppCursors {
 public:
  AppCursors();
  ~AppCursors();
  AppCursors(const AppCursors&) = delete;
  AppCursors& operator=(const AppCursors&) = delete;

  // Makes the 21 program cursors and reads the animated cursor file (a
  // missing or damaged file leaves the system busy cursor in its place).
  void Load(const std::string& aniPath);
  void Release();
  bool IsLoaded() const;
  // Frames of the animated wait cursor read from the file (0: none).
  int WaitCursorFrameCount() const;

  // An animated cursor file (RIFF "ACON"): each frame's icon or cursor
  // image, the order of the steps and each step's time in 1/60 s.
  struct AniFrame {
    std::vector<std::uint8_t> image;  // an ICO/CUR file of one frame
    int hotX = 0;
    int hotY = 0;
  };
  struct AniData {
    std::vector<AniFrame> frames;
    std::vector<int> sequence;  // frame index of each step
    std::vector<int> jiffies;   // display time of each step
  };
  // False for a file that is not a sound animated cursor.
  static bool ParseAni(const std::vector<std::uint8_t>& bytes, AniData& out);
  // Shows the choice on the application's windows; returns the previous one.
  CursorChoice Apply(const CursorChoice& choice);
  CursorChoice Current() const { return m_current; }
  // Wait cursor: nested begin/end pairs, the outermost end restores.
  void BeginWait();
  void EndWait();
  int WaitDepth() const { return m_nWaitDepth; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  CursorChoice m_current;
  int m_nWaitDepth = 0;
};

// What the command line asks for (arguments without the program name).
struct StartCommandLine {
  enum class Switch { kNone, kRegServer, kUnregServer, kReset, kNew };
  Switch switchName = Switch::kNone;  // one of the four ending switches
  bool embedding = false;             // "-Embedding" / "/Embedding"
  bool automation = false;            // "-Automation" / "/Automation"
  bool noDrawing = false;             // "-e..." or "/E...": start without a drawing
  std::string fileName;               // the whole line as a file to open, or empty
};

class CAutoTraceDialog;
class CHALVApp {
 public:
  CHALVApp();
  ~CHALVApp();
  CHALVApp(const CHALVApp&) = delete;
  CHALVApp& operator=(const CHALVApp&) = delete;

  // The main frame (null before start-up creates it and in headless use).
  CMainFrame* m_pMainWnd = nullptr;

  // Shows a message box with the main frame's modal flag raised for its time.
  // The caption is the application title.
  int ShowMessageBox(std::string_view text, unsigned style = platform::kMbOk);
  // The box with its buttons named by `texts` (the answers stay the buttons').
  int ShowMessageBox(std::string_view text, unsigned style, const platform::MessageBoxButtonTexts& texts);
  // The same for a string of the string table.
  int ShowMessageBox(unsigned stringId, unsigned style = platform::kMbOk);
  // The same with a caption of its own (none when empty).
  int ShowCaptionedMessageBox(std::string_view text, std::string_view caption, unsigned style = platform::kMbOk);

  // Replaces the presenter of message boxes (tests record them); null
  // restores the standard one.
  void SetMessageBoxPresenter(platform::MessageBoxPresenter* presenter);

  // The application title (string 57344).
  std::string GetAppTitle() const;

  // Fills the settings-file path table (the files the program reads beside
  // `folder`, the program's folder by default, or in an installed program's
  // data folder; HALV97.INI beside it while it can be written there, else
  // in the user's configuration folder), the Options page positions and the
  // start-in-2-D switch from the string table. Start-up calls it once,
  // before the settings are loaded.
  void BuildSettingsFilePaths();
  void BuildSettingsFilePaths(std::string_view folder);

  // Options page positions from the page switches (strings 121 to 134 in
  // sheet order; nullopt for a missing string): "1" leaves a page out
  // (kPageAbsent), "2" gives it its position negated, anything else its
  // position; positions count 1, 2, ... over the pages present.
  static std::array<std::int32_t, kOptionsPageCount> ComputePagePositions(
      const std::array<std::optional<std::string>, kOptionsPageCount>& switches);

  // Path of a settings file (slot 0 to 7; empty for other slots).
  const std::string& GetSettingsFilePath(int slot) const;

  // Fills a font description with the default text font: face from string
  // 102, character set and pitch and family by the character-set mode.
  void InitDefaultFont(FontDescription& font) const;

  // Sets the toolbar button and image sizes from the button-size setting.
  void ApplyButtonGeometry();

  // ---- Settings file and command availability --------------------------------
  // Reads every setting from HALV97.INI; missing keys give their defaults.
  void LoadSettings();
  // Writes the setting groups named by the flag bits (the kSettings... bits of
  // app/settingsfile.h) in their fixed order. Groups that hold drawing
  // settings take them from the current drawing first, when one is open.
  // False when a write failed (the settings in memory stay as they are).
  bool SaveSettings(std::uint32_t flags);
  // Copies the current drawing's settings of the groups into the defaults.
  void TakeDefaultsFromDocument(std::uint32_t flags);
  // The writes of the program's end: its groups, then the exit-only keys.
  bool SaveSettingsAtExit();
  // Non-zero when the command may not run now. query is
  // non-zero for menu and toolbar state updates; a null doc means the
  // current drawing. A command without its whole road (app/commandroads.h)
  // is blocked for both kinds of query before the rules below are asked.
  int IsCommandBlocked(std::uint32_t commandId, int query, const CHALVDoc* doc = nullptr) const;
  // The rules alone: the kind of drawing, its content and selection, and
  // the interface locks.
  int IsCommandHeldByRules(std::uint32_t commandId, int query, const CHALVDoc* doc = nullptr) const;

  // ---- Text-font suffix ------------------------------------------------------
  // Appends the current text font's suffix (marker, weight, italic, character
  // set, pitch and family, face) unless the text already holds the marker;
  // the text is cut so that text and suffix together keep to 254 characters.
  void AppendTextFontSuffix(std::string& text) const;
  // The same on a NUL-terminated buffer of bufferSize bytes; the result is
  // also cut to fit the buffer.
  void AppendTextFontSuffix(char* text, std::size_t bufferSize) const;
  // Makes the font named by a stored text's suffix the current text font
  // (weight and italic through SetTextFontStyle, character set, face). A text
  // without a suffix changes nothing.
  void ReadTextFontSuffix(std::string_view text);
  // Makes the installed TrueType family of that exact name the current text
  // font's face (with its character set and pitch and family) and the active
  // document's font name; false, and nothing changed, when there is none.
  bool SelectTextFontFace(std::string_view faceName);
  // 0 regular, 1 bold, 2 italic, 3 bold italic; other numbers change nothing.
  void SetTextFontStyle(int style);
  // The current text font's face name.
  std::string GetTextFontName() const { return m_defaultFont.faceName; }

  // ---- Dimension attribute take-over -----------------------------------------
  // Each takes a picked dimension (types 'J' to 'Q'), a copy of its stored
  // text (the readers cut it) and its document, and changes the current
  // dimension settings.
  void TakeDimArrowFromEntity(EntityRecord record, std::string& text, const CHALVDoc& doc);
  void TakeDimExtensionFromEntity(EntityRecord record, std::string& text, const CHALVDoc& doc);
  void TakeDimTextFormatFromEntity(EntityRecord record, std::string& text, const CHALVDoc& doc);
  void TakeDimToleranceFromEntity(EntityRecord record, std::string& text, const CHALVDoc& doc);
  void TakeDimTextStyleFromEntity(EntityRecord record, std::string& text, const CHALVDoc& doc);

  // ---- Time stamps, search paths, the failed-command report, record options --
  static constexpr int kSearchPathListCount = 3;  // pictures, symbols, textures
  // One directory of a search-path list.
  struct SearchPathEntry {
    std::string key;        // upper-cased: two spellings are one directory
    std::string directory;  // as given (file systems may tell case apart)
    bool addedWhileRunning = false;  // false: it came from the settings
  };
  std::array<std::vector<SearchPathEntry>, kSearchPathListCount> m_searchPaths;

  // Time stamps: (year - 1996) mod 64 in bits 26-31, month 22-25, day
  // 17-21, hour 12-16, minute 6-11, second 0-5, all UTC.
  static std::uint32_t PackTimeStamp(const std::tm& utc);
  std::uint32_t SetTimeStampNow();
  // A stamp strictly greater than the last one handed out (waits for the
  // clock to pass it).
  std::uint32_t WaitForNewTimeStamp();
  std::uint32_t m_nTimeStamp = 0;

  // Search-path lists: 0 pictures, 1 symbols, 2 textures.
  void LoadSearchPaths(int list);
  void SaveSearchPaths(int list) const;
  void AddSearchPath(int list, std::string_view directory);
  // 1 and the full path in found when the file is in a directory of the list.
  int FindInSearchPaths(int list, std::string_view fileName, std::string& found) const;
  // The text before the last path separator (empty when there is none or it
  // is the first character); an empty path leaves directory unchanged.
  static void GetPathDirectory(std::string_view path, std::string& directory);

  // The clock of the time stamps (null: the system clock).
  void SetClock(AppClock* clock) { m_pClock = clock; }

  // The document commands work on: the one automation chose, else the
  // active drawing's.
  CHALVDoc* GetCurrentDocument() const;
  // The angle convention of the whole program ("GeographicAngle" the
  // other way), the current drawing's MathematicalAngle with it.
  void SetAngleConvention(bool mathematical);
  // The face name of new texts (at most kFaceNameMax characters), the
  // current drawing's FontName with it.
  void SetTextFontName(const std::string& name);

  // Failure report of the command dispatcher: "Command failed!" (with the
  // extra message, which is then cleared) unless automation turned messages
  // off; the document's pending input and return value become -1 and the
  // error code goes to the automation error code.
  void ReportCommandFailed(int errorCode);
  // String id added to the next failure report (0 none).
  std::int32_t m_nExtraMessageId = 0;
  // "Trim Shorter End" of the trim commands (pending parameter 41010 sets it).
  bool m_bTrimShorterEnd = true;

  // "Save As Line" of the shape commands, by the active drawing's kind.
  void SetSaveAsLineMode(std::int32_t value);
  std::int32_t GetSaveAsLineMode() const;
  // Macro recording option (item 1 colour, 2 layer, 3 line style, 4 initial
  // reference point) for a command; 0 when the command has no such attribute.
  std::int32_t GetRecordOption(int item, int commandId) const;
  // Automation selection: mode 1, 2, 3 as 4, 8, 12, else 0.
  std::int32_t GetAutomationSelectMode() const;
  void ClearSelectionTypeFilter();
  // Sets all varying scale factors.
  void ResetVaryingScales(float value);

  // ---- Start-up, idle and shut-down -------------------------------------------
  // The command line without the program name (HalvMain joins the arguments
  // with blanks).
  std::string m_strCommandLine;
  // Folder of the settings files; empty: the executable's folder.
  std::string m_strProgramFolder;
  // names: the folder a leading '*' of a path and the programs beside the
  // executable stand for: m_strProgramFolder, else the executable's folder.
  std::string GetProgramFolder() const;
  static StartCommandLine ParseCommandLine(std::string_view line);
  // Handles the command-line switches, loads the settings, builds the main
  // frame and opens the first drawing; false ends the run (the exit code is
  // then m_startup.exitCode). A switch run returns as its switch says.
  bool InitInstance();
  // Idle work of the message loop; true asks to be called again.
  bool OnIdle(long count);
  // Ends the run: closes the drawings and the main frame; the exit code.
  int ExitInstance();
  // The destructor's settings write: the search paths, the exit groups and
  // the exit-only keys, only when the settings were loaded in this run and
  // no command-line switch ran. True when something was written.
  bool WriteSettingsAtExit();
  // Places the main window from the "Window Size" section of the per-user
  // store; non-zero on success (also without a window: the show command is
  // still chosen).
  int RestoreWindowPlacement();
  // About (57664).
  void OnAppAbout();
  // Posts WM_COMMAND with the menu origin to the main frame; false without one.
  bool PostFrameCommand(std::uint16_t commandId);
  // Redraws the main window's menu bar (the menu-bar redraw flag's work).
  void RedrawMenuBar();
  // The main frame's pending auto-save pass, when one is due.
  void RunFrameAutoSave();
  // Show commands of the main window.
  static constexpr int kShowNormal = 1;
  static constexpr int kShowMinimized = 7;
  static constexpr int kShowMaximized = 3;
  // Screen size used when no placement was saved.
  static constexpr int kDefaultScreenWidth = 1024;
  static constexpr int kDefaultScreenHeight = 768;
  // The placement RestoreWindowPlacement read (the window code applies it).
  struct WindowPlacement {
    int left = 0, top = 0, right = kDefaultScreenWidth, bottom = kDefaultScreenHeight;
    bool restoreMaximized = false;
  };
  WindowPlacement m_windowPlacement;
  // True when a Qt GUI application runs (windows and cursors need one).
  static bool HasDisplay();
  // The start-up state: how the run was started, how far start-up got and
  // what it leaves for the window code and the end of the run.
  struct StartupState {
    bool embedded = false;        // started to serve an embedded drawing
    bool automated = false;       // started by an automation client
    bool inPlace = false;         // the drawing is edited in place in its container
    bool switchRan = false;       // "REGSERVER", "UNREGSERVER", "RESET" or "NEW" ran
    bool settingsLoaded = false;  // LoadSettings ran in this run
    bool complete = false;        // start-up finished: commands may run
    bool tipPending = false;      // the tip of the day is enabled and its tips file present
    bool heapTrimmed = false;     // the heap gave start-up's free room back at the first idle
    void* splashWindow = nullptr;     // the start-up splash window
    std::int32_t showCommand = 0;     // show command handed to the main window
    std::uint16_t clipboardFormat = 0;  // the private clipboard format (string 101), 0 before start-up
    int exitCode = 0;  // of the run (switch runs and failed starts end with 0)
  };
  StartupState m_startup;
  // Registers the private clipboard format under string 101 and keeps its
  // number in m_startup.clipboardFormat (start-up step 12).
  void RegisterPrivateClipboardFormat();
  // The main frame that start-up made (m_pMainWnd points at it).
  std::unique_ptr<CMainFrame> m_pOwnedMainFrame;
  // The document template (made by start-up step 11).
  std::unique_ptr<CHALVDocTemplate> m_pDocTemplate;
  // The application's own commands on the frame (File Exit, About).
  std::unique_ptr<FrameCommandHandler> m_pAppCommands;

  // ---- Registration ------------------------------------------------------------
  // Registers (1) or unregisters (0) the program with the desktop; always 0,
  // and posts the quit message (exit code 0) so the run ends.
  int RegisterServer(int flag);
  // The session bus's service file and the automation interfaces' texts
  // (written with the owner mark; only marked files are removed).
  void RegisterAutomationServer(int flag);
  // The desktop entry and the MIME types of the drawing files in the user's
  // data folder ($XDG_DATA_HOME, else ~/.local/share).
  void RegisterDrawingFileTypes(int flag);
  // Deletes a key of the per-user store with everything below it: 0 when it
  // is gone, 1010 for a null or empty name, else the failing step's code.
  static int DeleteRegistryTree(std::string_view parent, const char* name);
  // Deletes the saved bar-state keys "General-Bar%d" (0, 1, ... up to the
  // first that is missing, at most 1000).
  void DeleteBarStateKeys();
  // Full path of the executable ("halvorine" in the program folder).
  std::string ExecutablePath() const;

  // ---- Cursors -------------------------------------------------------------------
  void LoadCursors();
  // What the cursor choice looks at.
  struct CommandCursorContext {
    bool inputActive = true;      // the program's own input is live
    bool hasDocument = false;
    int cursorMode = 0;           // the document's: 1 own crosshair, 2 and 3 arrow
    int runningCommand = 0;       // the document's running command
    int enteredPoints = 0;
    bool recording = false;       // macro recording on and not paused
    bool pointSelect = false;
    bool handleSwitch = false;    // the application's or the document's
    bool viewCaptured = false;    // the active view holds the mouse capture
    bool walkThrough = false;
    int resizeHandle = 0;
  };
  // The cursor a command or cursor id shows.
  static CursorChoice ChooseCommandCursor(int id, const CommandCursorContext& context);
  CommandCursorContext CurrentCursorContext() const;
  // Sets the mouse cursor for a command or cursor id; the previous choice.
  CursorChoice SetCommandCursor(int id);
  void BeginAnimatedWaitCursor();
  void EndAnimatedWaitCursor();
  AppCursors m_cursors;

  // ---- Settings-file paths and Options page positions ----------------------
  // The settings files' state: the path of each, where HALV97.INI is read
  // and written, whether the user was told that it cannot be written, and
  // HALV97.INI held in memory while a run of settings reads or writes is
  // under way (IniBatch, app/coresettings.h; null otherwise).
  struct SettingsFileState {
    std::array<std::string, kSettingsFileCount> paths;
    SettingsFileChoice main;
    bool toldUnwritable = false;
    platform::ProfileFile* batch = nullptr;
  };
  SettingsFileState m_settingsFiles;
  std::array<std::int32_t, kOptionsPageCount> m_nPagePos{};

  // ---- Start-up -------------------------------------------------------------
  std::int32_t m_nStartAs2D = 0;
  // planes: the drawing mode the command engine took from the active
  // drawing after its last 2-D/3-D switch (1 2-D), and the settings of the
  // shading and hidden-line options, which live for the run (no keys).
  std::int32_t m_n2DMode = 0;
  struct RenderOptions {
    std::int32_t range = 0;  // 0 entire view, 1 section
    std::int32_t text = 1;
    std::int32_t dimension = 1;
    std::int32_t line = 0;
    std::int32_t arrow = 1;
  };
  RenderOptions m_hideOptions;
  RenderOptions m_shadeOptions;
  std::int32_t m_nShadeMethod = 0;  // 0 quick (flat), 1 Gouraud, 2 Phong
  std::int32_t m_nShadeAntiAlias = 0;
  std::int32_t m_nShowTipsAtStart = 1;
  std::int32_t m_nStartTipsAt = 0;

  // ---- Text defaults ("Default Text ..." sections, "Default Font") ----------
  double m_dDefTextSize = 8.0;
  double m_dDefTextAngle = 0.0;
  std::int32_t m_nDefTextAlign = 0;
  double m_dDefTextVScale = 1.0;
  // The current text font: every text written is tagged with it
  // (AppendTextFontSuffix); "Default Text Style" sets its weight and italic.
  FontDescription m_defaultFont;
  // Text phrases: movable block of kTextListBytes: int32 count, then up to
  // kTextListMax texts of kTextListEntry characters (and 4 spare bytes).
  static constexpr std::size_t kTextListMax = 20;
  static constexpr std::size_t kTextListEntry = 260;
  static constexpr std::size_t kTextListBytes = 5208;
  platform::MemBlockOwner m_hTextList;

  // ---- Rotation -------------------------------------------------------------
  double m_dRotationAngle = 15.0;  // rotation step in degrees

  // ---- Mouse moves in the views (no settings keys) --------------------------
  // The step of the cursor-step commands that Shift or Ctrl mouse moves post
  // (10215, 10397 to 10400): the world distance the mouse moved.
  double mouseStep = 0.0;
  // A Ctrl+Shift mouse move steps 20 times the mouse distance in depth.
  bool m_bDepthStepTimes20 = false;
  // Walk-Through drags move the target with the pointer instead of turning.
  bool m_bWalkThroughPan = false;

  // ---- View -----------------------------------------------------------------
  std::int32_t m_nShowScrollBar = 1;
  double m_dZoomInOut = 0.25;
  std::int32_t m_nRulerShow = 0;
  std::int32_t m_nRulerDivision = 4;

  // ---- Hatch ------------------------------------------------------------------
  std::int32_t m_nHatchID = 0;
  double m_dHatchAngle = 0.0;
  double m_dHatchScale = 1.0;

  // ---- Angle Away ---------------------------------------------------------------
  // Degrees the two Angle Away constraints add to the picked direction (the
  // Angle Line box).
  double m_dAngleLineAngle = 0.0;

  // ---- Line style -------------------------------------------------------------
  std::uint8_t m_byLineType = 0;
  float m_fLineScale = 16.0f;
  float m_fLineBold = 0.0f;  // line thickness
  std::int32_t m_nFillWideLine = 0;

  // ---- Print ------------------------------------------------------------------
  double m_dPrintUnit = 1.0;  // 1.0 inch; 0.0254, 2.54 or 25.4 for the others
  std::int32_t m_nPrintCentered = 1;
  std::int32_t m_nPrintFitToPaper = 1;
  std::int32_t m_nPrintOverallArea = 0;
  std::int32_t m_nPrintPanelNumber = 0;
  std::int32_t m_nPrintPanelMark = 0;
  float m_fTopMargin = 0.5f;
  float m_fLeftMargin = 0.5f;
  float m_fBottomMargin = 0.5f;
  float m_fRightMargin = 0.5f;
  std::int32_t m_nPrintOrientation = 1;
  // The rest of the print settings, the printer (empty until the first
  // set-up) and the print commands (halvapp_print.cpp).
  PrintSettings m_print;
  std::optional<platform::PrinterRecord> m_printer;
  // Paper height and width in inches: the table's size for codes 1..41
  // (exchanged in landscape), else the measured page.
  void GetPaperSize(const platform::PrinterRecord& printer, const platform::PrinterMetrics& metrics, float* height,
                    float* width) const;
  // Makes sure a printer is set up (the system's default, else the built-in
  // PDF printer) with the orientation option; 1, or 0 when there is none.
  int GetPrinterSetup();
  // The system's print dialog over the printer; 1 on OK.
  int DoPrintDialog(int minPage, int maxPage);
  // Print Setup (57606): the system's page set-up dialog.
  void OnFilePrintSetup();
  // The printer of that name becomes the application's; an unknown name
  // clears the printer.
  void SelectPrinter(const std::string& name);
  // The Print command (10017).
  void RunPrintDialog(CHALVDoc* doc);
  // Fills the dialog's layout from the settings and the printer; 0 when no
  // printer context can be made (after the four messages).
  int LoadPrintSettings(CPrintCommandDialog* dialog);
  // Takes the dialog's values back into the settings.
  void StorePrintSettings(CPrintCommandDialog* dialog);
  // A zeroed panel table of rows x columns.
  void AllocPanelTable(int rows, int columns);
  // The print preview over the settings (also 10416); 1 when it ended with
  // OK or Print, whose next command is then 10003.
  int PrintDrawing();
  int RunPrintPreview() { return PrintDrawing(); }
  // Answers the save dialog of Print to File (tests); unset shows it.
  platform::FileDialogPresenter m_printFilePresenter;
  // The running job's progress window (null when none runs).
  platform::Dialog* m_pPrintProgress = nullptr;
  // The command the print dialogs leave to run when they close: 10003
  // prints, 10416 previews, 0 nothing.
  std::uint16_t m_wNextCommand = 0;

  // ---- General ("General Options") -------------------------------------------
  std::int32_t m_nSaveParam = 1;
  std::int32_t m_nSavePreviewBitmap = 1;
  std::int32_t m_nCoordSystem = -1;
  std::int32_t m_nSelectAsCreated = 0;
  std::int32_t m_n2dWorkingPlane = 0;
  std::int32_t m_nFillOutlineText = 1;
  std::int32_t m_nUseBoundingBox = 0;
  std::int32_t m_nUseSingleLine = 0;
  std::int32_t m_nGroupAsCreated = 0;
  std::int32_t m_nShadingMode = 0;
  // 1 only while a selection drag image is being built: the entity drawers
  // then draw into the image alone, placed by the view's DragImageState.
  std::int32_t m_nDragImage = 0;
  std::int32_t m_nDisplayBackward = 0;
  std::int32_t m_nGeographicAngle = 0;
  std::int32_t m_nCoordPrec = 2;
  std::int32_t m_nAnglePrec = 0;
  std::int32_t m_nCoordFormat = 0;
  std::int32_t m_nAngleFormat = 0;
  std::int32_t m_nShowAttribute = 0;

  // ---- Dimension ----------------------------------------------------------------
  DimensionStyle m_dimStyle;
  // The working values of the dimension being made.
  DimCurrentValues m_dimCurrent;

  // ---- Cursor ("Cursor Options") ---------------------------------------------
  double m_dFixedCursorSize = 60.0;
  std::int32_t m_nFixedCursor = 0;
  std::int32_t m_nCrosshair = 0;
  std::int32_t m_nCursorStepMode = 2;
  double m_dCursorStepLarge = 8.0;
  double m_dCursorStepSmall = 2.0;
  // The keyboard's typed points: values typed ahead on the command line for
  // the next Point XYZ, Relative or Polar command (present until one takes
  // them), what the last dialogs keep for the next, and the step the mouse
  // handler moves the cursor by with 10215 and 10397-10400.
  struct TypedPoint {
    bool present = false;
    bool moveOnly = false;
    std::int32_t plane = 0;  // polar only: 0 X-Y, 1 Y-Z, 2 X-Z
    double values[3] = {0.0, 0.0, 0.0};  // x y z, dx dy dz, or distance and angle (degrees)
  };
  struct KeyboardPointState {
    TypedPoint pendingPointXyz;
    TypedPoint pendingPointRelative;
    TypedPoint pendingPointPolar;
    std::int32_t polarPlane = 0;
    std::int32_t relativeTo = 1;  // 0 last cursor position, 1 last point
    double lastRelative[3] = {0.0, 0.0, 0.0};
    double lastPolarDistance = 10.0;
    double lastPolarAngle = 0.0;  // mathematical, degrees
  };
  KeyboardPointState m_keyPoints;

  // ---- Select mode ("Select Mode") -------------------------------------------
  // "2DSelect": the current select mode and the two copies the select
  // commands compare with.
  std::int32_t m_n2DSelect = 1;
  std::int32_t m_n2DSelectCopy1 = 1;
  std::int32_t m_n2DSelectCopy2 = 1;
  std::int32_t m_nPointSelect = 0;
  // Entity types box selection never takes while the switch is on: one
  // type code per character of the string.
  std::int32_t m_nExcludeBoxTypes = 0;
  std::string m_strExcludedBoxTypes;
  // Move Cursor Only: while non-zero the snap bar's buttons run the move
  // form of their snap (0 at start, not kept in the settings).
  std::int32_t m_nMoveCursorOnly = 0;

  // ---- Colours ("Color Options"), palette-relative ---------------------------
  std::int32_t m_crCurrentColor = 0x02000000;  // colour of new entities (no key)
  std::int32_t m_crPaperColor = kDefaultPaperColor;
  std::int32_t m_crPointColor = 0x02000000;
  std::int32_t m_crRubberColor = 0x0200C800;
  std::int32_t m_cr2dCursorColor = 0x02000000;
  std::int32_t m_cr3dCursorXColor = 0x02000000;
  std::int32_t m_cr3dCursorYColor = 0x020000FF;
  std::int32_t m_cr3dCursorZColor = 0x0200FF00;
  std::int32_t m_crSelectionColor = kDefaultSelectionColor;
  std::int32_t m_crSelectPointColor = 0x02FF0000;
  std::int32_t m_crGridColor = 0x02C0C0C0;
  std::int32_t m_crRubberColor2 = 0x02FF0000;  // second rubber-band colour (no key)
  std::int32_t m_crBrushColor = 0;             // set by automation and macros (no key)

  // ---- Paths ("Path Options") --------------------------------------------------
  std::array<std::string, kPathFolderCount> m_strPathDir;
  // What the exchange dialogs remember for the run of the program.
  struct ExchangeSettings {
    std::string dwgFolder;     // DWG import and export, the DXF import
    std::string dxfFolder;     // DXF export; the Export dialog starts there
    std::string importFolder;  // the Import dialog, the HPGL import
    std::string wmfFolder;     // metafile import and export
    std::string xyzFolder;     // XYZ import
    std::string wpgFolder;     // WPG export
    std::string igesFolder;    // IGES export
    std::string ribFolder;     // RIB export
    // The XYZ import's options, kept for the run (not in the settings
    // file): 1 Vector, 2 Curve, 3 marks, 4 circles (0 none yet), and the
    // marks' size in drawing units (0 none yet).
    std::int32_t xyzConnectMode = 0;
    double xyzMarkSize = 0.0;
    bool exportSelectedOnly = false;  // "Save Selected Entities Only"
    // The AVI export's compression, kept for the run: Motion JPEG (else
    // whole uncompressed frames) and its quality, 1 to 100.
    bool aviMotionJpeg = false;
    std::int32_t aviQuality = 75;
    // The running DWG or DXF import, from the first pass over its file to
    // the end of its conversion; Print does nothing while it is held
    // (ConversionBlockScope).
    const class CHVImport* conversionBlock = nullptr;
  } m_exchange;
  std::array<std::string, kSymbolListDirCount> m_strSymbolListDir;  // SymbolListDir1..15

  // ---- Drawing options ("Drawing Options") -----------------------------------
  std::int32_t m_nDimColorCurrent = 1;
  std::int32_t m_crDimColor = 0x02000000;  // the current colour
  std::int32_t m_nTextColorCurrent = 1;
  std::int32_t m_crTextColor = 0x02000000;
  std::int32_t m_nAttrColorCurrent = 1;
  std::int32_t m_crAttrColor = 0x02000000;
  std::int32_t m_nDimLayerCurrent = 1;
  std::uint8_t m_byDimLayer = 1;
  std::int32_t m_nDashBeforeFraction = 0;
  std::int32_t m_nDashAfterFeet = 0;
  std::int32_t m_nTextLayerCurrent = 1;
  std::uint8_t m_byTextLayer = 1;
  std::int32_t m_nAttrLayerCurrent = 1;
  std::uint8_t m_byAttrLayer = 1;

  // ---- Text options ("Text Options": the text command) ------------------------
  std::string m_strTextFont = "Ariel";
  std::int32_t m_nTextStyle = 0;
  double m_dTextSize = 2.0;
  std::int32_t m_nTextAlign = 0;
  std::int32_t m_nTextAngle = 0;

  // ---- Grid ("Grid Options") ---------------------------------------------------
  std::int32_t m_nSnapGrid = 0;
  double m_dSnapGridSize = 8.0;
  std::int32_t m_nDisplayGrid = 0;
  double m_dDisplayGridSize = 40.0;
  std::int32_t m_nDisplayGridExtent = 20;
  std::int32_t m_nDisplayGridType = 1;
  std::int32_t m_nDisplayGridType2 = 0;
  std::array<double, 3> m_dDisplayGridCenter{0.0, 0.0, 0.0};

  // ---- Toolbar buttons ("Toolbar Button") --------------------------------------
  std::int32_t m_nButtonSize = 0;    // "Size": 1 for large buttons
  std::int32_t m_nColorButtons = 1;  // "Color": colour button images
  std::int32_t m_nButtonWidth = 0;
  std::int32_t m_nButtonHeight = 0;
  std::int32_t m_nImageWidth = 0;
  std::int32_t m_nImageHeight = 0;
  double m_dButtonDerivedSize = 0.0;  // button height * 3 / 5

  // ---- Default lights: movable block of 8 light records of 128 bytes --------
  static constexpr std::size_t kLightCount = 8;
  static constexpr std::size_t kLightRecordBytes = 128;
  platform::MemBlockOwner m_hLightTable;

  // ---- Command option values -----------------------------------------------------
  CommandOptionValues m_cmdOptions;
  CommandInputSettings m_inputSettings;
  // showAreaInAcres: the Area dialog's last "Show Result in Acres" choice
  // (0 at start, not saved).
  std::int32_t m_nShowAreaInAcres = 0;
  // merge: the drawing file the merge's second stage reads (at most 260
  // characters); the insert file name is the same name.
  std::string m_strMergeFileName;
  void SetMergeFileName(std::string_view fileName);
  std::string GetInsertFileName() const { return m_strMergeFileName; }
  // editdlgB: the merge strip's "Select object when created" (no key; the
  // strip hands it over at every exchange).
  std::int32_t m_nSelectWhenCreated = 1;

  // The per-command input table: for a command (after folding the user
  // ranges and resolving sub-commands into effectiveId) the points wanted at
  // the stage (1 after a point was entered, 0 a query, -1 the command is
  // being ended), and, where asked, its finish flags and maximum of points.
  // Selection Rotate is resolved through the axis choice, and the
  // document's current command becomes the resolved id.
  void GetCommandInputSpec(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t& effectiveId,
                           std::int32_t& pointsWanted, int stage, std::uint16_t* finishFlags,
                           std::int32_t* maximum);

  // The option readout: copies the running command's option box (the
  // document's first option box) back into the settings. A value the box
  // rejects is put back from the settings and the answer is 0; 0 also while
  // a box's own exchange runs. When effectiveId and pointsWanted are given
  // they are filled by GetCommandInputSpec for the folded or resolved id.
  int ReadCommandOptions(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t* effectiveId,
                         std::int32_t* pointsWanted, int stage, std::uint16_t* finishFlags,
                         std::int32_t* maximum);
  // Set by an option box around its own data exchange.
  bool m_bOptionExchangeInProgress = false;
  // Gives the document's option box its starting values from the settings
  // (the rows that can put values back) and shows them in its controls.
  void FillCommandOptionBox(CHALVDoc* doc, std::uint16_t commandId);
  // The stages that take values supplied ahead of a command into the
  // settings: the pending parameters of typed commands and macros, and the
  // automation parameters (halvapp_paramstage.cpp).
  void ApplyPendingParameters(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags);
  void ApplyAutomationParameters(CHALVDoc* doc, std::uint16_t commandId);
  // Set by parameter 41048 or the automation stage: more input follows, so
  // the hand-over does not complete a command that only has its minimum.
  bool m_bMoreInputFollows = false;
  // The automation caller's parameter object, dropped by the hand-over.
  CAutoParameter* m_pAutomationParameter = nullptr;
  // stages: the settings the supplied-value stages set that no option box
  // keeps yet, and the services of the stages (halvapp_stageservices.cpp).
  StagedSettings m_staged;
  // The current text (cut to its field) that text, pullout and balloon place.
  void SetPulloutText(std::string_view text);
  std::string GetPulloutText() const { return m_staged.currentText; }
  // The text of Text Block, lines separated by carriage return and line
  // feed; kept whole (the box refuses more than it takes).
  void SetTextContent(std::string_view text) { m_strTextContent.assign(text); }
  std::string GetTextContent() const { return m_strTextContent; }
  std::string m_strTextContent;
  // The current dimension's tolerance, upper and lower tolerance texts.
  void SetDimTolerance(std::string_view text);
  void SetDimToleranceUpper(std::string_view text);
  void SetDimToleranceLower(std::string_view text);
  std::string GetDimTolerance() const { return m_dimCurrent.m_strToler1; }
  std::string GetDimToleranceUpper() const { return m_dimCurrent.m_strToler2U; }
  std::string GetDimToleranceLower() const { return m_dimCurrent.m_strToler2D; }
  // The dimension settings written to and read back from HALV97.INI.
  void SaveDimensionSettings();
  void LoadDimensionSettings();
  // The Mirror box's Make a Copy switch: off, Selection Mirror runs as an edit.
  bool m_bMirrorMakeCopy = true;
  // The Mirror box's Mirror Text switch: 0 keeps texts readable when a
  // transform turns them over; otherwise they are mirrored like the rest.
  std::int32_t m_nMirrorText = 0;

  // ---- Starting commands ------------------------------------------------------------
  // Makes the command the running command of doc (start flags of
  // commandids.h); 1 when it was taken, 0 when an input lock refused it.
  int StartCommand(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags);
  // Moves the points supplied ahead of a macro or automation command into
  // its entered points and completes it (posts Enter) when it has enough.
  void HandOverPendingPoints(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags);
  // Copies one dimension kind's stored texts into the current dimension text
  // style; an empty text or "None" (any case) becomes the string-table "None".
  void LoadDimensionStyle(std::int32_t prefixChoice, std::int32_t suffixChoice, const std::string* prefixes,
                          const std::string* suffixes, std::int32_t toleranceType, const std::string* tolerances);
  // The other way: the current prefixes, suffixes and tolerance back into
  // the set of the dimension command's kind (commands of no kind change
  // nothing), with the same turn of empty texts into "None".
  void StoreDimensionStyle(std::uint16_t commandId);
  // The input locks: [0] the command that holds the mouse input (Set View,
  // Walk-Through; 1 is the command lock), [1] a second holder; 0 = free.
  // While either is held File New and File Open only beep.
  std::array<std::uint16_t, 2> m_wInputLock{0, 0};
  // The command to post next when the running command finishes (0 none).
  std::uint16_t m_wFollowUpCommand = 0;
  // Set between a command's start and its finish.
  bool m_bCommandInProgress = false;
  // The pick command a tool dialog started and waits for (0 none); Set
  // View and Walk-Through clear it when they end.
  std::uint16_t m_wDialogPickCommand = 0;
  // The one Auto Trace dialog (hidden when closed; a new one replaces it).
  std::shared_ptr<CAutoTraceDialog> m_pAutoTraceDialog;

  // ---- String switches read at start-up --------------------------------------
  // Entity type codes the drawing readers skip (string 930, at most 10).
  static constexpr std::size_t kSkipTypeMax = 10;
  std::array<std::uint8_t, kSkipTypeMax> m_bySkipEntityType{};
  std::int32_t m_nSkipEntityTypeCount = 0;
  // 0 none, 1 Big5, 2 Shift-JIS (string 108).
  std::int32_t m_nCharSetMode = 0;

  // ---- Working state -------------------------------------------------------------
  // The automation client's state: its objects, its hold on the program,
  // its selection request and the error code it reads.
  static constexpr std::size_t kSelectTypeFilterCount = 100;
  struct AutomationState {
    // The automation server (the session bus, the application object and
    // the drawings' objects); null while automation is off.
    std::shared_ptr<automation::AutomationServer> server;
    CHALVDoc* document = nullptr;   // the document automation chose
    bool hold = false;              // automation holds the drawing open
    std::int32_t selectMode = 0;    // selection request: mode 1 to 3
    std::array<std::uint8_t, kSelectTypeFilterCount> selectTypeFilter{};  // one flag per entity type
    std::int32_t errorCode = 0;     // of the last failed command
  };
  AutomationState m_automation;
  // The application object that was current when this one was made (none in
  // the program); current again when this one ends.
  CHALVApp* m_pOuterApp = nullptr;
  // The macro recorder's and the macro runner's state.
  struct MacroState {
    bool recording = false;
    bool recordPaused = false;
    std::FILE* recordFile = nullptr;  // the open command file (the recorder owns it)
    std::string recordPath;           // its name, for the messages
    bool referencePointSet = false;   // the first recorded command with points set it
    std::string mergeFile;
    void* runnerWindow = nullptr;     // the macro runner's window while a macro program runs
    // The runner and what it runs on (macro/host owns both; null when none).
    macro::CMacroRunner* runner = nullptr;
    std::shared_ptr<void> session;
  };
  MacroState m_macro;
  // modes: the surface-smoothing switch, and the save-on-close switch that
  // Close sets before its start (the parameter stages may clear it).
  bool m_bSurfaceSmoothing = false;
  std::int32_t m_nSaveOnClose = 0;
  // Interface locks: bit 0 a macro program, bit 1 automation holds the interface.
  std::int32_t m_nUILock = 0;
  bool m_bRedrawMenuBar = false;  // the idle step redraws the menu bar
  std::string m_strCDRomRoot;     // root of the first CD-ROM drive, or empty
  platform::MemBlockOwner m_hPendingParams;  // pending-parameter list
  platform::MemBlockOwner m_hPendingPoints;  // pending-point list
  // Base of relative coordinates and of supplied absolute points.
  std::array<double, 3> m_referencePoint{};

  // ---- Values supplied ahead of a command ----------------------------------------
  // Appends a parameter; texts of 200 characters or more are cut to 199. A
  // list that cannot grow stays as it was.
  void AddPendingParameter(std::uint16_t paramId, std::string_view text);
  // Reads the text as a point of the current document (absolute, relative,
  // polar or followed by an object snap, by paramId) and appends it. Texts
  // with too few numbers, a full list or no document add nothing.
  void AddPendingPoint(std::uint16_t paramId, std::string_view text);
  void FreePendingParameters();
  void FreePendingPoints();
  // Readers of the two lists (the stages that drain them).
  struct PendingParameter {
    std::uint16_t paramId = 0;
    std::string text;
  };
  std::size_t PendingParameterCount() const;
  std::optional<PendingParameter> PendingParameterAt(std::size_t index) const;
  std::size_t PendingPointCount() const;
  std::optional<PointRecord> PendingPointAt(std::size_t index) const;
  std::int32_t m_nWaitCursor = 0;
  // The varying scale factors of the scale commands and the one in use.
  static constexpr std::size_t kScaleFactorCount = 200;
  struct VaryingScales {
    std::array<float, kScaleFactorCount> factors{};
    std::int32_t index = 0;
  };
  VaryingScales m_varyingScales;
  platform::MemBlockOwner m_hMultiFileSelection;  // made and freed by File Open
  platform::MemBlockOwner m_hPrintSetup;          // print set-up block
  // The message queue and loops of the user-interface thread.
  platform::MessageLoop m_messageLoop;

  // ---- File commands, file dialogs and recent files ---------------------------
  // File New (57600, 10227): a new untitled drawing.
  void OnFileNew();
  // File Open (57601, 10228): the open dialog (or the name a macro,
  // automation or the typed command line gave), then the drawing(s).
  void OnFileOpen();
  // Opens a drawing through the template; an unmodified, empty Untitled-n
  // that was active is closed once the other is open. The new document or null.
  CHALVDoc* OpenDocumentFile(const char* name);
  // Automation's open by name (a leading "*" is the program folder);
  // failures go to m_automation.errorCode.
  void OpenDrawingByName(std::string name, bool interactive);
  // The open dialogs; the buffer (bufferSize bytes) receives the chosen name
  // or, with kOfnAllowMultiSelect, the folder and the names, each
  // NUL-terminated, the list closed by an empty name. 1 when confirmed.
  int PromptOpenDrawing(char* fileBuffer, std::size_t bufferSize, unsigned titleId, std::uint32_t flags);
  int PromptLoadSymbol(char* fileBuffer, std::size_t bufferSize, unsigned titleId, std::uint32_t flags);
  // 0 cancelled, 2 confirmed with the explode box checked, 3 without it.
  int PromptLoadSymbolFile(char* fileBuffer, std::size_t bufferSize, unsigned titleId, std::uint32_t flags,
                           bool explodePreset);
  // The Save As dialog: fileName in and out; 1 when confirmed (the results
  // are then in m_fileCommandState.saveAs).
  int PromptSaveDrawing(std::string& fileName, unsigned titleId, std::uint32_t flags);
  // Recent files (57616 to 57631) and their menu entries.
  void OnOpenRecentFile(std::uint16_t commandId);
  void OnUpdateRecentFileMenu(CommandUpdateState& state);
  // Adds a drawing to the front of the recent-file list.
  void AddToRecentFileList(const std::string& path);
  // Close splash (10372).
  void OnCloseSplash();
  // Frees the multi-file selection block.
  void FreeMultiFileSelection();
  // Start-up makes the frame's command handlers (files, the active
  // drawing's commands, the view commands) and follows the frame's MDI
  // activation; the release comes before the frame goes.
  void CreateFrameCommandHandlers(CMainFrame& frame);
  void ReleaseFrameCommandHandlers();

  // Results of the last Save As dialog.
  struct SaveAsResults {
    std::int32_t format = 1;      // 1 native, 2 2-D ASCII, 3 3-D ASCII
    bool projection2D = false;    // the drawing is written flattened to 2-D
    bool hiddenLine = false;      // the 2-D form with hidden lines removed
    bool selectionOnly = false;   // only the selection is written
    bool valid = false;           // the dialog was confirmed
  };
  // The file-command state.
  struct FileCommandState {
    // Opening or creating a document on request; a document made while it
    // is not set was asked for by a container.
    bool opening = false;
    // The document that was current when a new one was asked for.
    CHALVDoc* previousDocument = nullptr;
    // Default of the symbol dialogs' load-file-reference-only box.
    bool loadFileReferenceOnly = false;
    // The open dialog's switches for the run: images referenced only,
    // previews shown, symbols at their original scale.
    bool imageReferenceOnly = false;
    bool previewInDialogs = true;
    bool originalScale = true;
    SaveAsResults saveAs;
  };
  FileCommandState m_fileCommandState;
  // The start-up handlers of frame commands: files and the view's own
  // commands.
  std::unique_ptr<FrameCommandHandler> m_pFileCommands;
  std::unique_ptr<FrameCommandHandler> m_pViewCommands;
  // The drawing's command map, asked after the handlers above.
  std::unique_ptr<FrameCommandHandler> m_pDrawingCommands;
  // File > Print, Print Setup and Print Preview (halvapp_print.cpp).
  std::unique_ptr<FrameCommandHandler> m_pPrintCommands;
  void CreatePrintCommandHandler(CMainFrame& frame);
  // The symbol library window and its commands 10690-10704
  // (halvapp_symbollibrary.cpp).
  std::unique_ptr<FrameCommandHandler> m_pSymbolLibraryCommands;
  // The Options command (ui/options/optionssheet.h).
  std::unique_ptr<FrameCommandHandler> m_pOptionsCommands;
  // The tool windows and their commands (ui/dialogs/tools/toolcommands.h).
  std::unique_ptr<FrameCommandHandler> m_pToolCommands;
  void CreateSymbolLibraryHandler(CMainFrame& frame);
  // Stores the folder of symbol-library tab `index` (0-14; "SymbolListDir%d"
  // with index + 1).
  void SetSymbolListDir(int index, const std::string& folder);
  // The recent-file list, newest first (at most 4 names; app/recentfiles.h
  // loads, saves and shows it).
  std::vector<std::string> m_recentFiles;
  // Answers the file dialogs in place of the user (tests); unset shows them.
  platform::FileDialogPresenter m_fileDialogPresenter;

 private:
  AppClock* m_pClock = nullptr;
  platform::StandardMessageBoxPresenter m_standardPresenter;
  platform::MessageBoxPresenter* m_pPresenter = &m_standardPresenter;
};

// The running application object; null when none exists.
CHALVApp* HalvApp();

// What code outside the application most often asks of it, with the value
// it gets when there is no application (tests, previews) or no main frame.
CMainFrame* AppMainFrame();
CHALVDoc* AppCurrentDocument();
std::int32_t AppPaperColor();      // kDefaultPaperColor without an application
std::int32_t AppSelectionColor();  // kDefaultSelectionColor without one
// The program's private clipboard format: the one registered under string
// 101 (the same with or without an application).
platform::ClipboardFormat AppClipboardFormat();
