/*
 * Drives the option boxes of the box, solid, wall, arrow, extrude, point mark, tick mark, slant
 * and rotate commands through their windows and checks what reaches the settings. A case sets the
 * app's settings, starts the command so that its box is filled from them, types or clicks, and
 * reads the box back. The order matters: settings changed after the start do not show in a box
 * already open. Most cases cover the strip and the floating form, which share control ids.
 * Templates, arrowhead numbering and picture drawing are checked without starting a command.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/optionboxes.h"
#include "platform/draw/bitmapresource.h"
#include "platform/draw/dc.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/editdialogs.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/command/shapedialogs.h"

namespace {

using testsupport::OptionBoxTest;

// Command numbers for Start(). Those used below without a definition here, such as kCmdExtrude and
// kCmdBox2D, come from the headers.
constexpr std::uint16_t kCmdArrow = 10018;
constexpr std::uint16_t kCmdSphere = 10062;
constexpr std::uint16_t kCmdHemisphere = 10064;
constexpr std::uint16_t kCmdTorus = 10652;
constexpr std::uint16_t kCmdCylinder = 10065;
constexpr std::uint16_t kCmdCone = 10067;
constexpr std::uint16_t kCmdTube = 10653;
constexpr std::uint16_t kCmdTruncatedCone = 10654;
constexpr std::uint16_t kCmdPyramid = 10655;
constexpr std::uint16_t kCmdRoundedBox = 10658;
constexpr std::uint16_t kCmdWall = 10079;
constexpr std::uint16_t kCmdPointMark = 10457;
constexpr std::uint16_t kCmdPointMarkSameAs = 10458;
constexpr std::uint16_t kCmdTickmark = 10606;
constexpr std::uint16_t kCmdSlant = 10607;

// Control ids. A control has the same id in the strip and the full template, so one case can drive
// both forms.
constexpr int kAnyAngleCheck = 3180;
constexpr int kAsLineCheck = 3402;
constexpr int kLongitudeField = 3045;
constexpr int kLatitudeField = 3046;
constexpr int kTypeList = 3201;
constexpr int kFacetsField = 3012;
constexpr int kRoundedFacetsField = 3560;
constexpr int kRoundedRadiusField = 3561;
constexpr int kThicknessField = 3013;
constexpr int kArrowSizeField = 3015;
constexpr int kArrowheadList = 3206;
constexpr int kExtrudeScaleField = 3034;
constexpr int kPointLabel = 3191;
constexpr int kStepBackButton = 3192;
constexpr int kStepOnButton = 3193;
constexpr int kVaryingCheck = 3190;
constexpr int kAlongCurveCheck = 3728;
constexpr int kPerpendicularCheck = 3729;
constexpr int kMarkSizeField = 3216;
constexpr int kCrossButton = 3212;
constexpr int kCircleButton = 3214;
constexpr int kMarkSameAsButton = 3217;
constexpr int kFirstTickLabel = 4155;
constexpr int kFirstTickField = 4156;
constexpr int kDivisionsField = 4157;
constexpr int kLargeTickField = 4158;
constexpr int kSmallTickField = 4159;
constexpr int kChangeButton = 4160;
constexpr int kSlantYRadio = 4163;
constexpr int kSlantFreeRadio = 4165;
constexpr int kSlantAngleField = 4161;
// The first of six consecutive axis buttons, 3408 to 3413; the tests add the axis number to reach
// the others.
constexpr int kRotateXRadio = 3408;
constexpr int kRotateAxes = 6;
constexpr int kRotateAngleField = 3035;
constexpr int kIncrementField = 4152;
constexpr int kDragModeButton = 4368;

// Free is the fourth slant button, counted from 0.
constexpr int kSlantFreeAxis = 3;
// The highest position Extrude can step to. Position i shows scale entry i + 1 under the label
// "Point i + 2", so 198 shows entry 199 as "Point 200".
constexpr int kLastScaleIndex = 198;
// A second drawing unit, to tell lengths from plain numbers: a length is shown divided by the unit
// and stored multiplied by it, while counts, angles and factors stay as they are.
constexpr double kUnitHundred = 100.0;
constexpr std::uint16_t kExtrudeStrip = 8036;
constexpr std::uint16_t kExtrudeFull = 8238;

// Adds to the base fixture a reference to the live settings and the means to make Extrude's box
// again. With command feedback off, leaving a field stores its value at once, which some cases
// rely on by not calling Read().
class ShapeDialogsTest : public OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    // A skip in the base's SetUp returns from that function alone, so this one has to stop by
    // itself before it touches the document.
    if (IsSkipped()) return;
    // Field events read the box back at once (no rubber band to redraw).
    doc.SetCommandFeedback(false);
  }
  // A reference to the app's own values: writing through it changes what the next box shows. A
  // case that wants to compare later has to take a copy.
  CommandOptionValues& options() { return app().m_cmdOptions; }
  // Extrude's start resets the varying scales: the box is made again from
  // the settings the case sets, as when the command resumes.
  CExtrudeDialog* ReopenExtrude(bool strip) {
    // Needs the box of a started Extrude command; without one, or with another command's box, the
    // result is null and the caller's assertion fails.
    auto* box = dynamic_cast<CExtrudeDialog*>(doc.m_engine.optionBoxes[0]);
    if (!box) return nullptr;
    // Fills the existing box object from the settings as they are now; the window made afterwards
    // shows these values.
    app().FillCommandOptionBox(&doc, kCmdExtrude);
    // The form flag and the template must agree, so both follow from `strip`.
    box->stripForm = strip;
    box->Create(strip ? kExtrudeStrip : kExtrudeFull);
    return box;
  }
  // Types into the field (its change notification follows) and leaves it.
  void Type(CCommandOptionDialog* box, int field, const std::string& text) { TypeAndLeave(box, field, text); }
};

// ---- Templates -----------------------------------------------------------------------------

using K = platform::ControlKind;
// The id shared by the labels and group boxes that no code addresses.
constexpr int kStatic = -1;

// Every template of these boxes, full and strip: size, caption, and each
// control's id, kind, label and style words.
TEST(ShapeDialogTemplates, EachHasItsSizeCaptionControlsAndStyles) {
  // A row holds the template's id, width, height and caption, then its controls in order. Rows
  // come in pairs, the full form before the strip form, and strip forms have no caption. The three
  // solids with longitude and latitude share one pair, and the five with a single facet count
  // share another.
  const std::vector<testsupport::ExpectedTemplate> templates = {
      {8221, 105, 51, "2D Box",
       {{K::kCheckBox, 3180, "&Align to Any Angle"},
        {K::kCheckBox, 3402, "Save As &Line"}}},
      {8021, 359, 15, "",
       {{K::kCheckBox, 3180, "&Align to Any Angle"},
        {K::kCheckBox, 3402, "Save As &Line"}}},
      {8208, 199, 72, "Draw Solid",
       {{K::kLeftText, kStatic, "Number of Lon&gitudinal Facets:"},
        {K::kEditText, 3045, ""},
        {K::kLeftText, kStatic, "Number of La&titudinal Facets:"},
        {K::kEditText, 3046, ""},
        {K::kLeftText, kStatic, "&Command Type:"},
        {K::kComboBox, 3201, "", "DROPDOWNLIST"}}},
      {8011, 348, 15, "",
       {{K::kLeftText, kStatic, "Facets along Longitude and Latitude:"},
        {K::kEditText, 3045, ""},
        {K::kEditText, 3046, ""},
        {K::kLeftText, kStatic, "&Command Type:"},
        {K::kComboBox, 3201, "", "DROPDOWNLIST"}}},
      {8237, 147, 56, "Draw Solid",
       {{K::kLeftText, kStatic, "Number of &Facets:"},
        {K::kEditText, 3012, ""},
        {K::kLeftText, kStatic, "&Place By:"},
        {K::kComboBox, 3201, "", "DROPDOWNLIST"}}},
      {8076, 348, 15, "",
       {{K::kLeftText, kStatic, "No. of &Facets:"},
        {K::kEditText, 3012, ""},
        {K::kLeftText, kStatic, "&Place By:"},
        {K::kComboBox, 3201, "", "DROPDOWNLIST"}}},
      {8212, 120, 49, "Rounded Box",
       {{K::kLeftText, kStatic, "Number of &Facets:"},
        {K::kEditText, 3560, ""},
        {K::kLeftText, kStatic, "&Radius:"},
        {K::kEditText, 3561, ""}}},
      {8188, 283, 17, "",
       {{K::kLeftText, kStatic, "Round Box Facet:"},
        {K::kEditText, 3560, ""},
        {K::kLeftText, kStatic, "Round Box Radius:"},
        {K::kEditText, 3561, ""}}},
      {8253, 110, 33, "Wall",
       {{K::kLeftText, kStatic, "Thickness:"},
        {K::kEditText, 3013, ""}}},
      {8012, 348, 15, "",
       {{K::kLeftText, kStatic, "Wall Thickness:"},
        {K::kEditText, 3013, ""}}},
      {8225, 137, 62, "Arrow",
       {{K::kLeftText, kStatic, "&Arrow Size:"},
        {K::kEditText, 3015, ""},
        {K::kLeftText, kStatic, "Arrowhead &Type:"},
        {K::kComboBox, 3206, "", "DROPDOWNLIST OWNERDRAW"}}},
      {8032, 298, 15, "",
       {{K::kLeftText, kStatic, "&Arrow Size:"},
        {K::kEditText, 3015, ""},
        {K::kLeftText, kStatic, "Arrowhead &Type:"},
        {K::kComboBox, 3206, "", "DROPDOWNLIST OWNERDRAW"}}},
      {8238, 123, 89, "Extrude",
       {{K::kLeftText, kStatic, "Extrusion &Scale:"},
        {K::kEditText, 3034, ""},
        {K::kLeftText, 3191, "Point 1-2"},
        {K::kPushButton, 3192, "<", "DISABLED"},
        {K::kPushButton, 3193, ">", "DISABLED"},
        {K::kCheckBox, 3190, "&Varying Scale"},
        {K::kCheckBox, 3728, "&Along a Curve"},
        {K::kCheckBox, 3729, "&Perpendicular Extrude", "DISABLED"}}},
      {8036, 412, 15, "",
       {{K::kLeftText, kStatic, "Extrusion &Scale:"},
        {K::kEditText, 3034, ""},
        {K::kLeftText, 3191, "Point 1-2"},
        {K::kPushButton, 3192, "<", "DISABLED"},
        {K::kPushButton, 3193, ">", "DISABLED"},
        {K::kCheckBox, 3190, "&Varying Scale"},
        {K::kCheckBox, 3728, "Along a curve"},
        {K::kCheckBox, 3729, "Perpendicular Extrude", "DISABLED"}}},
      {8256, 137, 115, "Point Mark",
       {{K::kLeftText, kStatic, "&Point mark size:"},
        {K::kEditText, 3216, ""},
        {K::kPushButton, 3212, "Cr&oss:", "OWNERDRAW"},
        {K::kPushButton, 3213, "Bo&x:", "OWNERDRAW"},
        {K::kPushButton, 3214, "&Circle:", "OWNERDRAW"},
        {K::kPushButton, 3215, "Circle && &Box:", "OWNERDRAW"},
        {K::kPushButton, 3217, "&Same As"}}},
      {8114, 390, 15, "",
       {{K::kLeftText, kStatic, "&Point mark size:"},
        {K::kEditText, 3216, ""},
        {K::kPushButton, 3212, "", "OWNERDRAW"},
        {K::kPushButton, 3213, "", "OWNERDRAW"},
        {K::kPushButton, 3214, "", "OWNERDRAW"},
        {K::kPushButton, 3215, "", "OWNERDRAW"},
        {K::kPushButton, 3217, "", "OWNERDRAW"}}},
      {8248, 120, 104, "Tick Marks",
       {{K::kLeftText, 4155, "Mark Dis&tance:"},
        {K::kEditText, 4156, ""},
        {K::kLeftText, kStatic, "&Divisions:"},
        {K::kEditText, 4157, ""},
        {K::kLeftText, kStatic, "&Large Tickmark:"},
        {K::kEditText, 4158, ""},
        {K::kLeftText, kStatic, "&Small Tickmark:"},
        {K::kEditText, 4159, ""},
        {K::kLeftText, kStatic, "&Change:"},
        {K::kPushButton, 4160, ">!<"}}},
      {8163, 388, 15, "",
       {{K::kLeftText, 4155, "Mark Dis&tance:"},
        {K::kEditText, 4156, ""},
        {K::kLeftText, kStatic, "&Divisions:"},
        {K::kEditText, 4157, ""},
        {K::kLeftText, kStatic, "&Large Tickmark:"},
        {K::kEditText, 4158, ""},
        {K::kLeftText, kStatic, "&Small Tickmark:"},
        {K::kEditText, 4159, ""},
        {K::kPushButton, 4160, ">!<"}}},
      {8236, 84, 90, "Slant",
       {{K::kGroupBox, kStatic, "Axis"},
        {K::kRadioButton, 4162, "&X Axis", "GROUP"},
        {K::kRadioButton, 4163, "&Y Axis"},
        {K::kRadioButton, 4164, "&Z Axis"},
        {K::kRadioButton, 4165, "&Free"},
        {K::kLeftText, kStatic, "&Angle:"},
        {K::kEditText, 4161, ""}}},
      {8164, 288, 16, "",
       {{K::kRadioButton, 4162, "&X", "GROUP"},
        {K::kRadioButton, 4163, "&Y"},
        {K::kRadioButton, 4164, "&Z"},
        {K::kRadioButton, 4165, "&Free"},
        {K::kLeftText, kStatic, "Slant &Angle:"},
        {K::kEditText, 4161, ""}}},
      {8234, 148, 128, "Rotate",
       {{K::kGroupBox, kStatic, "Rotation Axis"},
        {K::kRadioButton, 3408, "&X-Axis"},
        {K::kRadioButton, 3409, "&Y-Axis"},
        {K::kRadioButton, 3410, "&Z-Axis"},
        {K::kRadioButton, 3411, "About 2-P&oints"},
        {K::kRadioButton, 3412, "About a &Line"},
        {K::kRadioButton, 3413, "On a &Plane"},
        {K::kLeftText, kStatic, "Rotation &Angle:"},
        {K::kEditText, 3035, ""},
        {K::kLeftText, 4343, "&Increment:"},
        {K::kEditText, 4152, ""},
        {K::kPushButton, 4368, "&Drag Mode"}}},
      {8043, 434, 15, "",
       {{K::kLeftText, kStatic, "Axis:"},
        {K::kRadioButton, 3408, "&X"},
        {K::kRadioButton, 3409, "&Y"},
        {K::kRadioButton, 3410, "&Z"},
        {K::kRadioButton, 3411, "2-P&oint"},
        {K::kRadioButton, 3412, "&Line"},
        {K::kRadioButton, 3413, "&Plane"},
        {K::kLeftText, kStatic, "Rotate &Angle:"},
        {K::kEditText, 3035, ""},
        {K::kLeftText, 4343, "&Increment:"},
        {K::kEditText, 4152, ""},
        {K::kPushButton, 4368, "&Drag"}}},
  };
  // Expected, not asserted, so one run reports every template that differs.
  for (const testsupport::ExpectedTemplate& t : templates) EXPECT_TRUE(testsupport::TemplateMatches(t));
}

// Starts each command in both forms and compares the template its box chose. Several commands lead
// to the same pair, for example cylinder, cone, tube, truncated cone and pyramid to 8076 and 8237.
TEST_F(ShapeDialogsTest, EveryCommandOpensItsBoxInBothForms) {
  struct Case {
    std::uint16_t command;
    std::uint16_t strip;
    std::uint16_t full;
  } cases[] = {
      {kCmdBox2D, 8021, 8221},          {kCmdSphere, 8011, 8208},        {kCmdHemisphere, 8011, 8208},
      {kCmdTorus, 8011, 8208},          {kCmdCylinder, 8076, 8237},      {kCmdCone, 8076, 8237},
      {kCmdTube, 8076, 8237},           {kCmdTruncatedCone, 8076, 8237}, {kCmdPyramid, 8076, 8237},
      {kCmdRoundedBox, 8188, 8212},     {kCmdWall, 8012, 8253},          {kCmdArrow, 8032, 8225},
      {kCmdExtrude, 8036, 8238},        {kCmdSelectionRotate, 8043, 8234}, {kCmdPointMark, 8114, 8256},
      {kCmdTickmark, 8163, 8248},       {kCmdSlant, 8164, 8236},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsOptionBoxBuilt(c.command)) << c.command;
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.command << (strip ? " strip" : " full"));
      // Cleared before each start, so that a lock set during the previous command has no say in
      // this one.
      app().m_wInputLock[0] = 0;
      CCommandOptionDialog* box = Start(c.command, strip);
      ASSERT_NE(box, nullptr);
      ASSERT_NE(box->Window(), nullptr);
      EXPECT_EQ(box->windowTemplate, strip ? c.strip : c.full);
      EXPECT_EQ(box->stripForm, strip);
    }
  }
}

// ---- Round trips ---------------------------------------------------------------------------

// One numeric setting as the box shows and stores it.
struct Setting {
  // Plain function pointers, which suffice because the lambdas behind them capture nothing and get
  // the app as an argument.
  double (*get)(CHALVApp&);
  void (*set)(CHALVApp&, double);
};

// One setting's way through its box: stored as `in`, shown as one of the two texts, replaced by
// `typed`, stored as one of the two results. The wall's 400 shows as "4.00" at unit 100, and a
// typed 2.5 is stored as 250.
struct RoundTrip {
  const char* name;
  std::uint16_t command;
  int field;
  Setting setting;
  double in;
  // Turns on the geographic angle setting for this row.
  bool geographic;
  const char* shownAtUnit1;
  const char* shownAtUnit100;
  const char* typed;
  double outAtUnit1;
  double outAtUnit100;
};

// Makes the reader and writer of one app member, named by its path from the app. Every value
// travels as a double and is cast back to the member's own type, so integer, float and double
// settings fit one table.
#define HALV_SETTING(expr) \
  Setting { [](CHALVApp& a) { return static_cast<double>(a.expr); }, [](CHALVApp& a, double v) { a.expr = static_cast<decltype(a.expr)>(v); } }

// Each row runs eight times: two units, 2-D and 3-D, strip and full. What is shown and stored may
// depend on the unit, but not on the drawing kind or the form.
TEST_F(ShapeDialogsTest, CreatorShowsTheSettingsAndTheReadBackStoresWhatWasTyped) {
  // The point mark size is a length: 16 shows as "0.16" at unit 100, and 0.5 is stored as 50. With
  // geographic angles the rotate and slant angles change sign both ways, 90 showing as "-90" and a
  // typed 45 stored as -45; the rotate increment keeps its sign.
  const RoundTrip cases[] = {
      {"wall", kCmdWall, kThicknessField, HALV_SETTING(m_cmdOptions.wallThickness), 400.0, false, "400.00", "4.00",
       "2.5", 2.5, 250.0},
      // The corner radius and the arrow size are not drawing lengths.
      {"rounded radius", kCmdRoundedBox, kRoundedRadiusField, HALV_SETTING(m_cmdOptions.roundedBoxRadius), 4.0,
       false, "4.00", "4.00", "2.5", 2.5, 2.5},
      {"rounded facets", kCmdRoundedBox, kRoundedFacetsField, HALV_SETTING(m_cmdOptions.roundedBoxSegments), 8.0,
       false, "8", "8", "12", 12.0, 12.0},
      {"arrow size", kCmdArrow, kArrowSizeField, HALV_SETTING(m_cmdOptions.arrowSize), 1.0, false, "1.00", "1.00",
       "3", 3.0, 3.0},
      {"sphere longitude", kCmdSphere, kLongitudeField, HALV_SETTING(m_cmdOptions.sphereSegments2), 18.0, false,
       "18", "18", "24", 24.0, 24.0},
      {"hemisphere latitude", kCmdHemisphere, kLatitudeField, HALV_SETTING(m_cmdOptions.hemisphereSegments1), 16.0,
       false, "16", "16", "20", 20.0, 20.0},
      {"torus longitude", kCmdTorus, kLongitudeField, HALV_SETTING(m_cmdOptions.torusSegments2), 18.0, false, "18",
       "18", "30", 30.0, 30.0},
      {"cylinder", kCmdCylinder, kFacetsField, HALV_SETTING(m_cmdOptions.cylinderSegments), 36.0, false, "36", "36",
       "12", 12.0, 12.0},
      {"cone", kCmdCone, kFacetsField, HALV_SETTING(m_cmdOptions.coneSegments), 36.0, false, "36", "36", "13", 13.0,
       13.0},
      {"tube", kCmdTube, kFacetsField, HALV_SETTING(m_cmdOptions.tubeSegments), 36.0, false, "36", "36", "14", 14.0,
       14.0},
      {"truncated cone", kCmdTruncatedCone, kFacetsField, HALV_SETTING(m_cmdOptions.truncatedConeSegments), 36.0,
       false, "36", "36", "15", 15.0, 15.0},
      {"pyramid", kCmdPyramid, kFacetsField, HALV_SETTING(m_cmdOptions.pyramidSides), 4.0, false, "4", "4", "5", 5.0,
       5.0},
      {"point mark", kCmdPointMark, kMarkSizeField, HALV_SETTING(m_cmdOptions.pointMarkSize), 16.0, false, "16.00",
       "0.16", "0.5", 0.5, 50.0},
      {"tick divisions", kCmdTickmark, kDivisionsField, HALV_SETTING(m_cmdOptions.tickSwitch1), 1.0, false, "1", "1",
       "5", 5.0, 5.0},
      {"large tick", kCmdTickmark, kLargeTickField, HALV_SETTING(m_cmdOptions.tickValue3), 16.0, false, "16.00",
       "0.16", "3", 3.0, 300.0},
      {"small tick", kCmdTickmark, kSmallTickField, HALV_SETTING(m_cmdOptions.tickValue2), 8.0, false, "8.00", "0.08",
       "2", 2.0, 200.0},
      {"rotate angle", kCmdSelectionRotate, kRotateAngleField, HALV_SETTING(m_cmdOptions.rotateAngle), 90.0, false,
       "90", "90", "45", 45.0, 45.0},
      {"rotate angle geographic", kCmdSelectionRotate, kRotateAngleField, HALV_SETTING(m_cmdOptions.rotateAngle),
       90.0, true, "-90", "-90", "45", -45.0, -45.0},
      {"rotate increment geographic", kCmdSelectionRotate, kIncrementField, HALV_SETTING(m_dRotationAngle), 15.0,
       true, "15", "15", "5", 5.0, 5.0},
      {"slant angle", kCmdSlant, kSlantAngleField, HALV_SETTING(m_cmdOptions.slantAngle), 30.0, false, "30.000",
       "30.000", "15", 15.0, 15.0},
      {"slant angle geographic", kCmdSlant, kSlantAngleField, HALV_SETTING(m_cmdOptions.slantAngle), 30.0, true,
       "-30.000", "-30.000", "15", -15.0, -15.0},
  };
  for (const RoundTrip& c : cases) {
    for (const double unit : {1.0, kUnitHundred}) {
      for (const bool twoD : {false, true}) {
        for (const bool strip : {true, false}) {
          SCOPED_TRACE(testing::Message() << c.name << " unit " << unit << (twoD ? " 2-D" : " 3-D")
                                          << (strip ? " strip" : " full"));
          doc.m_dDrawingUnit = unit;
          doc.m_n2DDrawing = twoD ? 1 : 0;
          app().m_nGeographicAngle = c.geographic ? 1 : 0;
          // The slant angle is read for the free axis alone, so its rows would store nothing with
          // another axis.
          options().slantAxis = kSlantFreeAxis;
          options().tickSwitch2 = 1;
          app().m_wInputLock[0] = 0;
          // Must come before Start, which fills the box from the settings.
          c.setting.set(app(), c.in);
          CCommandOptionDialog* box = Start(c.command, strip);
          ASSERT_NE(box, nullptr);
          EXPECT_EQ(Window(box).GetDlgItemText(c.field), unit == 1.0 ? c.shownAtUnit1 : c.shownAtUnit100);
          // Leaving the field already stores the value, and Read() then goes over the same box
          // again. The result must be the same after both, so a length may not be scaled twice.
          Type(box, c.field, c.typed);
          EXPECT_EQ(Read(), 1);
          EXPECT_DOUBLE_EQ(c.setting.get(app()), unit == 1.0 ? c.outAtUnit1 : c.outAtUnit100);
        }
      }
    }
  }
  // The loop leaves the geographic setting as its last row had it, which is on.
  app().m_nGeographicAngle = 0;
  app().m_wInputLock[0] = 0;
}

// The first tick field serves two settings, the section count and the mark distance, and the
// Change button swaps between them. Each has its own label, format and range, and storing one must
// leave the other alone.
TEST_F(ShapeDialogsTest, TickmarkFirstFieldSwitchesBetweenSectionsAndDistance) {
  testsupport::RecordingMessageBox boxes;
  for (const double unit : {1.0, kUnitHundred}) {
    SCOPED_TRACE(unit);
    doc.m_dDrawingUnit = unit;
    options().tickSwitch2 = 0;
    options().tickCount = 10;
    // Scaled by the unit, so the field reads "48.00" in both rounds.
    options().tickValue1 = 48.0 * unit;
    CCommandOptionDialog* box = Start(kCmdTickmark, true);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    EXPECT_EQ(window.GetDlgItemText(kFirstTickLabel), "Sec&tion:");
    EXPECT_EQ(window.GetDlgItemText(kFirstTickField), "10");
    // A count: at most 100, no decimals.
    boxes.boxes.clear();
    window.SetDlgItemText(kFirstTickField, "101");
    // 101 is one above the limit: the read fails with a single message and the count stays at 10.
    EXPECT_EQ(Read(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Please enter a number between 0 and 100");
    EXPECT_EQ(options().tickCount, 10);

    // The button changes the setting at once, without a read, and refills the field and its label
    // from the other value.
    ASSERT_TRUE(window.ClickButton(kChangeButton));
    EXPECT_EQ(options().tickSwitch2, 1);
    EXPECT_EQ(window.GetDlgItemText(kFirstTickLabel), "Mark Dis&tance:");
    EXPECT_EQ(window.GetDlgItemText(kFirstTickField), "48.00");
    // A distance: two decimals, up to 100000.
    window.SetDlgItemText(kFirstTickField, "250.5");
    EXPECT_EQ(Read(), 1);
    EXPECT_DOUBLE_EQ(options().tickValue1, 250.5 * unit);
    // The distance just stored must not have gone into the count that used the same field before.
    EXPECT_EQ(options().tickCount, 10);

    // Back to sections: the field shows the 10 kept meanwhile, not the 250.5 typed into it.
    ASSERT_TRUE(window.ClickButton(kChangeButton));
    EXPECT_EQ(options().tickSwitch2, 0);
    EXPECT_EQ(window.GetDlgItemText(kFirstTickField), "10");
  }
}

// ---- Refused entries -----------------------------------------------------------------------

TEST_F(ShapeDialogsTest, ARefusedEntryShowsTheRangeAndPutsThePreviousValueBack) {
  // A refused entry gives one message with the range, puts the former text back and changes no
  // setting. The read then returns 0, except for Extrude, which goes on with its old scale and
  // returns 1. A typed 0 is refused for the wall, the point mark and the extrude scale, whose
  // messages write the lower end as 0.000.
  struct Case {
    std::uint16_t command;
    int field;
    const char* typed;
    const char* message;
    const char* shownAfter;
    int readResult;
  } cases[] = {
      {kCmdSphere, kLongitudeField, "199", "Please enter a number between 3 and 198", "18", 0},
      {kCmdSphere, kLatitudeField, "2", "Please enter a number between 3 and 198", "16", 0},
      {kCmdCylinder, kFacetsField, "199", "Please enter a number between 3 and 198", "36", 0},
      {kCmdRoundedBox, kRoundedFacetsField, "2", "Please enter a number between 3 and 198", "8", 0},
      {kCmdWall, kThicknessField, "0", "Please enter a number between 0.000 and 10000000000.000", "4.00", 0},
      {kCmdPointMark, kMarkSizeField, "0", "Please enter a number between 0.000 and 10000000000.000", "16.00", 0},
      {kCmdArrow, kArrowSizeField, "-1", "Please enter a number between 0.000 and 10000000000.000", "1.00", 0},
      {kCmdTickmark, kLargeTickField, "101", "Please enter a number between 0.000 and 100.000", "16.00", 0},
      // Extrude takes its box as it stands: the refused scale is the old one.
      {kCmdExtrude, kExtrudeScaleField, "0", "Please enter a number between 0.000 and 10000000000.000", "1.00", 1},
  };
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.command << " " << c.typed << (strip ? " strip" : " full"));
      // Back to the starting values in each round, since all rows share one app. The texts in
      // `shownAfter`, such as "4.00" for the wall and "36" for the cylinder, rest on this.
      app().m_cmdOptions = CommandOptionValues{};
      options().sphereSegments1 = 16;  // latitudinal
      options().sphereSegments2 = 18;  // longitudinal
      options().tickSwitch2 = 0;
      // All scales at 1 and varying off, so Extrude's field holds "1.00" before the bad entry.
      app().m_varyingScales.factors.fill(1.0f);
      app().m_inputSettings.extrudeVaryingScale = false;
      // A copy by value, to compare with the live settings after the read.
      const CommandOptionValues before = options();
      CCommandOptionDialog* box = Start(c.command, strip);
      ASSERT_NE(box, nullptr);
      // Made after the start, so it counts the messages of the read alone.
      testsupport::RecordingMessageBox boxes;
      // The text is set without leaving the field. The check therefore takes place in Read(), and
      // one message is expected, not one for the field and one for the read.
      Window(box).SetDlgItemText(c.field, c.typed);
      EXPECT_EQ(Read(), c.readResult);
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, c.message);
      EXPECT_EQ(Window(box).GetDlgItemText(c.field), c.shownAfter);
      // All of these are compared in every row, whichever command runs, so a value stored in the
      // wrong place shows up as well.
      EXPECT_EQ(options().sphereSegments1, before.sphereSegments1);
      EXPECT_EQ(options().sphereSegments2, before.sphereSegments2);
      EXPECT_EQ(options().cylinderSegments, before.cylinderSegments);
      EXPECT_EQ(options().roundedBoxSegments, before.roundedBoxSegments);
      EXPECT_EQ(options().wallThickness, before.wallThickness);
      EXPECT_EQ(options().pointMarkSize, before.pointMarkSize);
      EXPECT_EQ(options().arrowSize, before.arrowSize);
      EXPECT_EQ(options().tickValue3, before.tickValue3);
      EXPECT_FLOAT_EQ(app().m_varyingScales.factors[0], 1.0f);
    }
  }
}

// Sets nothing beforehand, so it checks the values a fresh app starts with. Each of the three
// commands has its own pair although they share a template.
TEST_F(ShapeDialogsTest, TheSphereFamilyOpensWithItsOwnLongitudeAndLatitude) {
  struct Case {
    std::uint16_t command;
    const char* longitude;
    const char* latitude;
  } cases[] = {{kCmdSphere, "18", "16"}, {kCmdHemisphere, "9", "16"}, {kCmdTorus, "18", "48"}};
  for (const Case& c : cases) {
    CCommandOptionDialog* box = Start(c.command, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Window(box).GetDlgItemText(kLongitudeField), c.longitude) << c.command;
    EXPECT_EQ(Window(box).GetDlgItemText(kLatitudeField), c.latitude) << c.command;
  }
}

// 198 is the top of the range and must be taken; 199 is refused in the case above. There is no
// Read() here, as leaving the field stores the number.
TEST_F(ShapeDialogsTest, SphereTakesTheLargestFacetCount) {
  CCommandOptionDialog* box = Start(kCmdSphere, false);
  ASSERT_NE(box, nullptr);
  Type(box, kLongitudeField, "198");
  EXPECT_EQ(options().sphereSegments2, 198);
  // Longitude goes to the second segment count; the first, latitude, must still hold its starting
  // 16 until its own field is typed into.
  EXPECT_EQ(options().sphereSegments1, 16);
  Type(box, kLatitudeField, "198");
  EXPECT_EQ(options().sphereSegments1, 198);
}

// The first pass finds every list at entry 0 and picks entry 1. As each box still opens at 0 after
// the one before it was set to 1, the choices cannot be shared between commands.
TEST_F(ShapeDialogsTest, CommandTypeAndPlaceByAreKeptPerCommand) {
  struct Case {
    std::uint16_t command;
    const char* items;  // the list's entries, joined
  } cases[] = {{kCmdSphere, "Vertex|Midpoint|Pole"},
               {kCmdHemisphere, "Vertex|Midpoint|Pole"},
               {kCmdTorus, "Vertex|Midpoint|Pole"},
               {kCmdCylinder, "Vertex|Midpoint"},
               {kCmdPyramid, "Vertex|Midpoint"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CCommandOptionDialog* box = Start(c.command, true);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    EXPECT_EQ(window.GetCurSel(kTypeList), 0);
    window.SetCurSel(kTypeList, 1);
    // Picking an entry from code is followed by the notification a user's choice would send, which
    // is what the box reacts to.
    Notify(box, kTypeList, platform::kCbnSelChange);
  }
  // Each command opens again with its own choice; the others stay at 0.
  for (const Case& c : cases) {
    // Opened in the full form this time, while the choice was made in the strip: both forms read
    // the same setting.
    CCommandOptionDialog* box = Start(c.command, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Window(box).GetCurSel(kTypeList), 1) << c.command;
  }
  EXPECT_EQ(app().m_inputSettings.hemisphereCommandType, 1);
  // The cone shares its template with the cylinder and the pyramid, but was not touched and so
  // must still be at 0.
  CCommandOptionDialog* cone = Start(kCmdCone, false);
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(Window(cone).GetCurSel(kTypeList), 0);
}

// Passing through a field without typing must not store its rounded text. The wall's 4.56789 is
// shown with two decimals, so reading it again would turn it into 4.57.
TEST_F(ShapeDialogsTest, WalkingThroughTheFieldsChangesNoSetting) {
  // More decimals than the fields show: a re-read would round them.
  options().wallThickness = 4.56789;
  options().pointMarkSize = 1.23456;
  options().arrowSize = 2.34567;
  options().rotateAngle = 12.5f;
  options().slantAngle = 7.123456;
  options().slantAxis = kSlantFreeAxis;
  options().cylinderSegments = 36;
  // A copy, taken after the values above are set.
  const CommandOptionValues before = options();
  struct Case {
    std::uint16_t command;
    std::vector<int> fields;
  } cases[] = {{kCmdWall, {kThicknessField}},
               {kCmdPointMark, {kMarkSizeField}},
               {kCmdArrow, {kArrowSizeField}},
               {kCmdSelectionRotate, {kRotateAngleField, kIncrementField}},
               {kCmdSlant, {kSlantAngleField}},
               {kCmdCylinder, {kFacetsField}}};
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.command << (strip ? " strip" : " full"));
      CCommandOptionDialog* box = Start(c.command, strip);
      ASSERT_NE(box, nullptr);
      for (int field : c.fields) {
        // Focus in and out with no change notification between them: the box has to recognise that
        // the field was not edited.
        Notify(box, field, platform::kEnSetFocus);
        Notify(box, field, platform::kEnKillFocus);
      }
      // The final read goes over all fields, and it too must keep the stored numbers of the
      // unedited ones.
      EXPECT_EQ(Read(), 1);
    }
  }
  // Compared exactly, because even a difference in the last decimals would mean that the text was
  // read back.
  EXPECT_EQ(options().wallThickness, before.wallThickness);
  EXPECT_EQ(options().pointMarkSize, before.pointMarkSize);
  EXPECT_EQ(options().arrowSize, before.arrowSize);
  EXPECT_EQ(options().rotateAngle, before.rotateAngle);
  EXPECT_EQ(options().slantAngle, before.slantAngle);
}

// ---- 2-D Box -------------------------------------------------------------------------------

TEST_F(ShapeDialogsTest, TwoDBoxAlignOffWithBothCornersFinishesTheBox) {
  for (const bool twoD : {true, false}) {
    SCOPED_TRACE(twoD ? "2-D" : "3-D");
    doc.m_n2DDrawing = twoD ? 1 : 0;
    options().box2D = 1;
    CCommandOptionDialog* box = Start(kCmdBox2D, true);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    EXPECT_TRUE(window.IsDlgButtonChecked(kAnyAngleCheck));
    // Save As Line shows the inverse of the drawing kind's shape setting.
    EXPECT_EQ(window.IsDlgButtonChecked(kAsLineCheck), app().GetSaveAsLineMode() == 0);
    // Empties the queue, so that what is taken later comes from the clicks alone.
    TakePostedCommands();

    doc.m_nEnteredPoints = 2;
    ASSERT_TRUE(window.ClickButton(kAnyAngleCheck));  // now off
    EXPECT_EQ(options().box2D, 0);
    EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdEnter});

    ASSERT_TRUE(window.ClickButton(kAnyAngleCheck));  // on again: the box waits for its third point
    EXPECT_EQ(options().box2D, 1);
    EXPECT_TRUE(TakePostedCommands().empty());
    // One corner is not enough for a box: turning the alignment off now must queue nothing.
    doc.m_nEnteredPoints = 1;
    ASSERT_TRUE(window.ClickButton(kAnyAngleCheck));
    EXPECT_TRUE(TakePostedCommands().empty());

    // The check box and the stored mode are opposites: checked stores 0, unchecked stores 1.
    window.CheckDlgButton(kAsLineCheck, true);
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(app().GetSaveAsLineMode(), 0);
    window.CheckDlgButton(kAsLineCheck, false);
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(app().GetSaveAsLineMode(), 1);
    // No points may be left over for the second round, which repeats everything in a 3-D drawing.
    doc.m_nEnteredPoints = 0;
  }
}

// ---- Arrow ---------------------------------------------------------------------------------

TEST_F(ShapeDialogsTest, ArrowListOrderAndStoredTypes) {
  // List index -> type code -> stored arrow type.
  const int codes[kArrowheadCount] = {1, 9, 4, 7, 5, 8, 10, 11, 3, 6, 2, 0};
  // Three numberings meet here. Codes 1 to 5 are stored unchanged, 6 to 11 are stored one higher,
  // and code 0 takes the 6 left free between them. List entry 7, for example, has code 11 and is
  // stored as 12.
  const int stored[kArrowheadCount] = {1, 10, 4, 8, 5, 9, 11, 12, 3, 7, 2, 6};
  for (int i = 0; i < kArrowheadCount; ++i) {
    SCOPED_TRACE(i);
    // Both directions are checked for every entry, so each table has to be the exact inverse of
    // the other.
    EXPECT_EQ(ArrowCodeOfListIndex(i), codes[i]);
    EXPECT_EQ(ListIndexOfArrowCode(codes[i]), i);
    EXPECT_EQ(StoredArrowTypeOfCode(codes[i]), stored[i]);
    EXPECT_EQ(ArrowCodeOfStoredType(stored[i]), codes[i]);
  }
  // One past the end and one before the start both give -1.
  EXPECT_EQ(ArrowCodeOfListIndex(kArrowheadCount), -1);
  EXPECT_EQ(ArrowCodeOfListIndex(-1), -1);
  // 12 exists as a stored type but not as a code; mixing up the two numberings must end in -1, not
  // in a wrong arrowhead.
  EXPECT_EQ(ListIndexOfArrowCode(12), -1);
  EXPECT_EQ(ArrowheadBitmapOfIndex(0), 5015);
  EXPECT_EQ(ArrowheadBitmapOfIndex(11), 5014);
}

TEST_F(ShapeDialogsTest, ArrowListShowsTheStoredTypeAndStoresThePickedOne) {
  // Stored type 12 is code 11, which stands at list entry 7.
  app().m_dimStyle.m_nDimArrowType = 12;
  CCommandOptionDialog* box = Start(kCmdArrow, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_EQ(window.GetCurSel(kArrowheadList), 7);

  // The last entry, 11, has code 0 and is stored as 6.
  window.SetCurSel(kArrowheadList, kArrowheadCount - 1);
  Notify(box, kArrowheadList, platform::kCbnSelChange);
  Type(box, kArrowSizeField, "2.5");
  EXPECT_EQ(Read(), 1);
  // Type and size each go to two places, the app's settings and the running document, and both
  // must agree after the read.
  EXPECT_EQ(app().m_dimStyle.m_nDimArrowType, 6);
  EXPECT_EQ(doc.m_nDimArrowheadType, 6);
  EXPECT_DOUBLE_EQ(options().arrowSize, 2.5);
  EXPECT_DOUBLE_EQ(doc.m_dArrowSize, 2.5);
}

// ---- Extrude -------------------------------------------------------------------------------

TEST_F(ShapeDialogsTest, ExtrudeStepsThroughTheVaryingScales) {
  // The start comes first because it resets the scales; the values set below would be lost if the
  // order were turned round.
  ASSERT_NE(Start(kCmdExtrude, false), nullptr);
  // Entry k holds k / 4, so the number in the field tells which entry is shown: 49.75 is entry 199
  // and 49.5 is entry 198.
  for (int k = 0; k < static_cast<int>(CHALVApp::kScaleFactorCount); ++k)
    app().m_varyingScales.factors[static_cast<std::size_t>(k)] = static_cast<float>(k) / 4.0f;
  app().m_inputSettings.extrudeVaryingScale = true;
  app().m_varyingScales.index = kLastScaleIndex;
  CExtrudeDialog* box = ReopenExtrude(false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_EQ(window.GetDlgItemText(kPointLabel), "Point 200");
  EXPECT_EQ(window.GetDlgItemText(kExtrudeScaleField), "49.75");  // entry 199
  // Nothing follows position 198, so stepping on is disabled until a step back has been made.
  EXPECT_FALSE(window.IsDlgItemEnabled(kStepOnButton));
  EXPECT_TRUE(window.IsDlgItemEnabled(kStepBackButton));

  ASSERT_TRUE(window.ClickButton(kStepBackButton));
  EXPECT_EQ(window.GetDlgItemText(kPointLabel), "Point 199");
  EXPECT_EQ(window.GetDlgItemText(kExtrudeScaleField), "49.5");  // entry 198
  EXPECT_TRUE(window.IsDlgItemEnabled(kStepOnButton));

  // A typed scale goes into the entry shown.
  Type(box, kExtrudeScaleField, "7");
  EXPECT_FLOAT_EQ(app().m_varyingScales.factors[198], 7.0f);
  EXPECT_EQ(Read(), 1);
  // The read stores the position reached, 197, so that a box made later can start there.
  EXPECT_EQ(app().m_varyingScales.index, kLastScaleIndex - 1);
  // With varying scales on, the read must leave the other entries alone; entry 0 still has its 0.
  EXPECT_FLOAT_EQ(app().m_varyingScales.factors[0], 0.0f);
}

// Position 0 shows entry 1, labelled "Point 2", and is the first one that can be reached. One step
// on makes stepping back possible.
TEST_F(ShapeDialogsTest, ExtrudeAtTheFirstPointCannotStepBack) {
  ASSERT_NE(Start(kCmdExtrude, true), nullptr);
  app().m_inputSettings.extrudeVaryingScale = true;
  app().m_varyingScales.index = 0;
  CExtrudeDialog* box = ReopenExtrude(true);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_EQ(window.GetDlgItemText(kPointLabel), "Point 2");
  EXPECT_FALSE(window.IsDlgItemEnabled(kStepBackButton));
  EXPECT_TRUE(window.IsDlgItemEnabled(kStepOnButton));
  ASSERT_TRUE(window.ClickButton(kStepOnButton));
  EXPECT_EQ(window.GetDlgItemText(kPointLabel), "Point 3");
  EXPECT_TRUE(window.IsDlgItemEnabled(kStepBackButton));
}

// Turning varying scales off happens in two stages. The click copies the field's scale to entry 0
// and hides the label and the step buttons; the read then gives that scale to every entry.
TEST_F(ShapeDialogsTest, ExtrudeVaryingOffKeepsTheFieldsScaleForEveryStep) {
  ASSERT_NE(Start(kCmdExtrude, false), nullptr);
  app().m_varyingScales.factors.fill(3.0f);
  app().m_inputSettings.extrudeVaryingScale = true;
  app().m_varyingScales.index = 5;
  CExtrudeDialog* box = ReopenExtrude(false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  // With varying still on and position 5, this goes into the entry shown; the click below then
  // takes the scale from the field.
  Type(box, kExtrudeScaleField, "1.25");
  ASSERT_TRUE(window.ClickButton(kVaryingCheck));  // off
  EXPECT_FLOAT_EQ(app().m_varyingScales.factors[0], 1.25f);
  EXPECT_EQ(window.GetDlgItemText(kPointLabel), "");
  EXPECT_FALSE(window.IsDlgItemShown(kStepBackButton));
  EXPECT_FALSE(window.IsDlgItemShown(kStepOnButton));
  // Still the old 3, as the click touches entry 0 and not the whole table.
  EXPECT_FLOAT_EQ(app().m_varyingScales.factors.back(), 3.0f);

  EXPECT_EQ(Read(), 1);
  EXPECT_FALSE(app().m_inputSettings.extrudeVaryingScale);
  // Asserted, so a wrong table stops at its first bad entry and does not report every one.
  for (float f : app().m_varyingScales.factors) ASSERT_FLOAT_EQ(f, 1.25f);
}

// The perpendicular choice makes sense along a curve alone. Choosing the curve enables it and also
// checks it, although the stored value is 0; leaving the curve disables it again.
TEST_F(ShapeDialogsTest, ExtrudeAlongACurveOffersPerpendicularAndTurnsItOn) {
  app().m_staged.extrudePerpendicular = 0;
  options().extrudeAlongCurve = 0;
  CCommandOptionDialog* box = Start(kCmdExtrude, true);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_FALSE(window.IsDlgItemEnabled(kPerpendicularCheck));
  ASSERT_TRUE(window.ClickButton(kAlongCurveCheck));
  EXPECT_TRUE(window.IsDlgItemEnabled(kPerpendicularCheck));
  EXPECT_TRUE(window.IsDlgButtonChecked(kPerpendicularCheck));
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(options().extrudeAlongCurve, 1);
  // The read stores the check that the curve button brought about, not the 0 set at the start.
  EXPECT_EQ(app().m_staged.extrudePerpendicular, 1);
  ASSERT_TRUE(window.ClickButton(kAlongCurveCheck));
  EXPECT_FALSE(window.IsDlgItemEnabled(kPerpendicularCheck));
}

// ---- Point-mark ----------------------------------------------------------------------------

TEST_F(ShapeDialogsTest, PointMarkStyleButtonsAndSameAs) {
  options().pointMarkType = 1;
  CCommandOptionDialog* box = Start(kCmdPointMark, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  ASSERT_TRUE(window.ClickButton(kCircleButton));
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(options().pointMarkType, 3);
  EXPECT_EQ(CPointMarkDialog::PictureOfButton(kCircleButton, 3), 5125);
  EXPECT_EQ(CPointMarkDialog::PictureOfButton(kCrossButton, 3), 5127);
  EXPECT_EQ(CPointMarkDialog::PictureOfButton(kMarkSameAsButton, 3), 5002);

  // Drops what the earlier clicks may have queued, so the list below holds the Same As command
  // alone.
  TakePostedCommands();
  // This button picks no style; it queues a command of its own.
  ASSERT_TRUE(window.ClickButton(kMarkSameAsButton));
  EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdPointMarkSameAs});
}

// Draws into an image without any window and reads single pixels back.
TEST(ShapeDialogPictures, APictureButtonCentresItsPictureAndInvertsWhileHeldDown) {
  constexpr platform::ColorRef kFace = 0xC0C0C0;
  constexpr int kWidth = 40;
  constexpr int kHeight = 30;
  const platform::BitmapResource* cross = platform::FindBitmapResource(5127);
  ASSERT_NE(cross, nullptr);
  // A black pixel of the picture: the middle of the cross's bar.
  int px = -1, py = -1;
  // Searches row by row for the first black pixel. Both loops stop as soon as px is set, so the
  // pair found stays together.
  for (int y = 0; y < cross->height && px < 0; ++y)
    for (int x = 0; x < cross->width && px < 0; ++x)
      if (cross->rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') px = x, py = y;
  ASSERT_GE(px, 0);
  // For a picture of 24 by 22 on a button of 40 by 30 this gives left 8 and top 4.
  const int left = (kWidth - 24) / 2, top = (kHeight - 22) / 2;
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "held down" : "up");
    platform::ImageDC dc(kWidth, kHeight, kFace);
    platform::DrawItem item;
    item.controlId = kCrossButton;
    item.pressed = pressed;
    item.rect = {0, 0, kWidth, kHeight};
    item.dc = &dc;
    DrawPictureButton(item, cross->id);
    // The pixel found in the picture, moved by the picture's corner; black turns to white while
    // the button is held down.
    EXPECT_EQ(dc.GetPixel(left + px, top + py), pressed ? 0xFFFFFFu : 0x000000u);
    // The point (28, 4) lies in the top row of the centred picture, away from the bar. It shows
    // the button's face colour, so the picture's ground is not painted white; held down, 0xC0C0C0
    // is inverted to 0x3F3F3F.
    EXPECT_EQ(dc.GetPixel(kWidth / 2 + 8, 4), pressed ? (~kFace & 0xFFFFFFu) : kFace);
    // The border: raised when up, sunk when held down.
    EXPECT_EQ(dc.GetPixel(0, 0), pressed ? 0x000000u : 0xFFFFFFu);
    EXPECT_EQ(dc.GetPixel(kWidth - 1, kHeight - 1), pressed ? 0xFFFFFFu : 0x000000u);
  }
}

// Compares every pixel of the first arrowhead with its entry in the list. The picture starts at
// the entry's upper left corner, not centred, and a selected entry swaps black and white.
TEST(ShapeDialogPictures, AnArrowheadEntryIsItsPictureOnWhite) {
  constexpr int kWidth = 80;
  constexpr int kHeight = 17;
  const platform::BitmapResource* first = platform::FindBitmapResource(ArrowheadBitmapOfIndex(0));
  ASSERT_NE(first, nullptr);
  for (const bool selected : {false, true}) {
    // The ground is grey beforehand, so a spot the drawing missed would be neither black nor
    // white.
    platform::ImageDC dc(kWidth, kHeight, 0xC0C0C0);
    platform::DrawItem item;
    item.controlId = kArrowheadList;
    item.item = 0;
    item.pressed = selected;
    item.rect = {0, 0, kWidth, kHeight};
    item.dc = &dc;
    DrawArrowheadItem(item);
    const platform::ColorRef white = selected ? 0x000000u : 0xFFFFFFu;
    const platform::ColorRef black = selected ? 0xFFFFFFu : 0x000000u;
    for (int y = 0; y < first->height; ++y)
      for (int x = 0; x < first->width; ++x)
        ASSERT_EQ(dc.GetPixel(x, y),
                  first->rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '.' ? white : black)
            << x << "," << y;
    // The entry's last column has the ground colour too, so the whole entry is filled and not just
    // the picture's area.
    EXPECT_EQ(dc.GetPixel(kWidth - 1, 0), white);
  }
}

// Grabs two buttons before and after a click on one of them. The images are compared for a change
// and not with fixed pictures; which picture belongs to which state is covered by the
// PictureOfButton checks above.
TEST_F(ShapeDialogsTest, PointMarkButtonsShowThePressedPictureOfTheCurrentStyle) {
  options().pointMarkType = 1;
  CCommandOptionDialog* box = Start(kCmdPointMark, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  const platform::Image crossBefore = window.GrabDlgItem(kCrossButton);
  const platform::Image circleBefore = window.GrabDlgItem(kCircleButton);
  ASSERT_FALSE(crossBefore.IsNull());
  ASSERT_TRUE(window.ClickButton(kCircleButton));
  const platform::Image crossAfter = window.GrabDlgItem(kCrossButton);
  const platform::Image circleAfter = window.GrabDlgItem(kCircleButton);
  // Images of different size count as different, which also keeps the pixel loops within both.
  auto same = [](const platform::Image& a, const platform::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  // The cross loses its pressed picture and the circle gains one.
  EXPECT_FALSE(same(crossBefore, crossAfter));
  EXPECT_FALSE(same(circleBefore, circleAfter));
}

// ---- Slant ---------------------------------------------------------------------------------

TEST_F(ShapeDialogsTest, SlantAngleCountsOnlyForTheFreeAxis) {
  options().slantAxis = 1;
  options().slantAngle = 20.0;
  CCommandOptionDialog* box = Start(kCmdSlant, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_TRUE(window.IsDlgButtonChecked(kSlantYRadio));
  EXPECT_FALSE(window.IsDlgItemEnabled(kSlantAngleField));
  window.SetDlgItemText(kSlantAngleField, "45");
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(options().slantAxis, 1);
  EXPECT_DOUBLE_EQ(options().slantAngle, 20.0);

  ASSERT_TRUE(window.ClickButton(kSlantFreeRadio));
  EXPECT_TRUE(window.IsDlgItemEnabled(kSlantAngleField));
  // Beyond a whole turn the angle wraps.
  Type(box, kSlantAngleField, "-370");
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(options().slantAxis, kSlantFreeAxis);
  EXPECT_DOUBLE_EQ(options().slantAngle, -10.0);
}

// An axis of -1 is shown as Free, but the angle field remains disabled at the start. Code that
// ties the field to the checked button has to keep this case apart.
TEST_F(ShapeDialogsTest, SlantWithNoAxisChecksFree) {
  options().slantAxis = -1;
  CCommandOptionDialog* box = Start(kCmdSlant, true);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(Window(box).IsDlgButtonChecked(kSlantFreeRadio));
  EXPECT_FALSE(Window(box).IsDlgItemEnabled(kSlantAngleField));
}

// ---- Selection Rotate ----------------------------------------------------------------------

TEST_F(ShapeDialogsTest, RotateInAFlatDrawingTurnsAboutZWithTheAxesDisabled) {
  doc.m_n2DDrawing = 1;
  app().m_inputSettings.rotationAxis = 0;
  CCommandOptionDialog* box = Start(kCmdSelectionRotate, true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdRotateAboutZ);
  for (int i = 0; i < kRotateAxes; ++i) EXPECT_FALSE(Window(box).IsDlgItemEnabled(kRotateXRadio + i)) << i;
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(app().m_inputSettings.rotationAxis, 2);
}

// Each axis is a command of its own. A click on another axis starts that command with no points,
// because a point given for the former axis has no place in the new one, and the read stores the
// button's number, 4.
TEST_F(ShapeDialogsTest, RotateAxisButtonStartsItsCommandWithoutPoints) {
  doc.m_n2DDrawing = 0;
  app().m_inputSettings.rotationAxis = 2;
  CCommandOptionDialog* box = Start(kCmdSelectionRotate, false);
  ASSERT_NE(box, nullptr);
  doc.m_nEnteredPoints = 1;
  ASSERT_TRUE(Window(box).ClickButton(kRotateXRadio + 4));  // about a line
  EXPECT_EQ(doc.m_wRunningCommand, kCmdRotateAboutLine);
  EXPECT_EQ(doc.m_nEnteredPoints, 0);
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(app().m_inputSettings.rotationAxis, 4);
}

// The button flips the drag setting at once, without a read, and the increment field is enabled
// just while dragging is on. Neither click may disturb the axis or the angle.
TEST_F(ShapeDialogsTest, RotateDragModeTogglesTheIncrementAndKeepsAxisAndAngle) {
  doc.m_n2DDrawing = 0;
  app().m_inputSettings.rotateDragMode = true;
  app().m_inputSettings.rotationAxis = 1;
  options().rotateAngle = 30.0f;
  CCommandOptionDialog* box = Start(kCmdSelectionRotate, true);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_TRUE(window.IsDlgItemEnabled(kIncrementField));
  ASSERT_TRUE(window.ClickButton(kDragModeButton));
  EXPECT_FALSE(app().m_inputSettings.rotateDragMode);
  EXPECT_FALSE(window.IsDlgItemEnabled(kIncrementField));
  EXPECT_EQ(app().m_inputSettings.rotationAxis, 1);
  EXPECT_FLOAT_EQ(options().rotateAngle, 30.0f);
  ASSERT_TRUE(window.ClickButton(kDragModeButton));
  EXPECT_TRUE(app().m_inputSettings.rotateDragMode);
  EXPECT_TRUE(window.IsDlgItemEnabled(kIncrementField));
}

// The angle wraps by whole turns, -370 to -10, and an increment of 100 is brought down to 10. Both
// entries are taken without a message.
TEST_F(ShapeDialogsTest, RotateAnglesWrapAndARefusedOneKeepsTheFocus) {
  doc.m_n2DDrawing = 0;
  CCommandOptionDialog* box = Start(kCmdSelectionRotate, false);
  ASSERT_NE(box, nullptr);
  Type(box, kRotateAngleField, "-370");
  Type(box, kIncrementField, "100");
  EXPECT_EQ(Read(), 1);
  EXPECT_FLOAT_EQ(options().rotateAngle, -10.0f);
  EXPECT_DOUBLE_EQ(app().m_dRotationAngle, 10.0);

  // Made here, after the valid entries, so it counts the message of the bad one alone.
  testsupport::RecordingMessageBox boxes;
  Type(box, kRotateAngleField, "abc");
  EXPECT_EQ(boxes.boxes.size(), 1u);
  auto* rotate = dynamic_cast<CRotateDialog*>(box);
  ASSERT_NE(rotate, nullptr);
  // The box remembers that its angle is invalid, takes the focus back to the field and keeps the
  // last good angle, -10, in the settings.
  EXPECT_FALSE(rotate->angleValid);
  EXPECT_EQ(Window(box).FocusedDlgItem(), kRotateAngleField);
  EXPECT_FLOAT_EQ(options().rotateAngle, -10.0f);
}

}  // namespace
