/*
 * Checks the option boxes of the sweep, circular array, hatch and angle line commands against
 * their dialog templates and against the settings they edit. The template test compares resource
 * tables without a fixture; the others share a fixture that holds the application, the document
 * and one open box. A typical pass stores a setting, calls Start to build the box from it, looks
 * at or edits a field, sends the change notice and calls Read to store the result. The order
 * matters, because the box takes its texts from the settings and the drawing unit at the time it
 * is started. Nearly identical full and strip forms are run through the same expectations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/optionboxes.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/command/sweephatchdialogs.h"

namespace {

using testsupport::OptionBoxTest;

constexpr std::uint16_t kCmdHatch = 10540;
constexpr std::uint16_t kCmdHatchLine = 10541;
constexpr std::uint16_t kCmdHatchFill = 10542;
constexpr std::uint16_t kCmdAngleAwayFromLine = 10621;
constexpr std::uint16_t kCmdAngleAwayFromTwoPoints = 10622;

constexpr int kXAxisRadio = 3408;
constexpr int kZAxisRadio = 3410;
constexpr int kAbout2PointsRadio = 3411;
constexpr int kCopiesField = 3027;
constexpr int kSpanField = 3031;
constexpr int kOffsetField = 3032;
constexpr int kOffsetLabel = 4343;
constexpr int kPerpendicularCheck = 3506;
constexpr int kHatchScaleField = 4113;
constexpr int kHatchAngleField = 4114;
constexpr int kAwayAngleField = 3026;
// Drawing unit used next to 1.0. Lengths are stored multiplied by it, so a stored offset of 400 is
// shown as "4.00" and a typed 2.5 is stored as 250, while counts, angles and the hatch scale
// ignore it.
constexpr double kUnitHundred = 100.0;
// Axis settings count from 0 in the order of the radio buttons, so a value is the button's id less
// 3408: 3410 gives 2 for Z, and 3411 gives 3 for the two-point axis.
constexpr std::int32_t kZAxis = 2;

using K = platform::ControlKind;
// Id shared by labels that need no id of their own. The offset label has a real one, 4343, because
// it is disabled together with its field.
constexpr int kStatic = -1;

TEST(SweepHatchTemplates, EachHasItsSizeCaptionAndControls) {
  // The entries come in pairs, the full form and then its strip form. Both forms of a pair use the
  // same ids for the controls that take input, which lets the tests below address a field without
  // asking which form is open.
  const std::vector<testsupport::ExpectedTemplate> templates = {
      {8245, 131, 144, "Sweep",
       {{K::kGroupBox, 4344, "Axis"},
        {K::kRadioButton, 3408, "&X-Axis", "GROUP TABSTOP"},
        {K::kRadioButton, 3409, "&Y-Axis"},
        {K::kRadioButton, 3410, "&Z-Axis"},
        {K::kRadioButton, 3411, "About &2-Points"},
        {K::kRadioButton, 3412, "About a &Line"},
        {K::kLeftText, kStatic, "Number of &Copies:"},
        {K::kEditText, 3027, "", "TABSTOP"},
        {K::kLeftText, kStatic, "Span &Angle:"},
        {K::kEditText, 3031, "", "TABSTOP"},
        {K::kLeftText, 4343, "Vertical &Offset:"},
        {K::kEditText, 3032, "", "TABSTOP"},
        {K::kCheckBox, 3506, "Keep &Perpendicular", "TABSTOP"}}},
      {8028, 445, 15, "",
       {{K::kLeftText, 4345, "Axis:"},
        {K::kGroupBox, 4344, ""},
        {K::kRadioButton, 3408, "&X", "GROUP TABSTOP"},
        {K::kRadioButton, 3409, "&Y"},
        {K::kRadioButton, 3410, "&Z"},
        {K::kRadioButton, 3411, "&2-Point"},
        {K::kRadioButton, 3412, "&Line"},
        {K::kLeftText, kStatic, "Number of &Copies:"},
        {K::kEditText, 3027, "", "TABSTOP"},
        {K::kLeftText, kStatic, "Span &Angle:"},
        {K::kEditText, 3031, "", "TABSTOP"},
        {K::kLeftText, 4343, "Vertical &Offset:"},
        {K::kEditText, 3032, "", "TABSTOP"},
        {K::kCheckBox, 3506, "Perpendicular", "TABSTOP"}}},
      {8214, 136, 72, "Hatch",
       {{K::kLeftText, kStatic, "Hatch &Scale:"},
        {K::kEditText, 4113, "", "TABSTOP"},
        {K::kLeftText, kStatic, "Hatch &Angle:"},
        {K::kEditText, 4114, "", "TABSTOP"},
        {K::kLeftText, 4115, ""},
        {K::kPushButton, 4116, "", "TABSTOP OWNERDRAW"}}},
      {8128, 437, 15, "",
       {{K::kLeftText, kStatic, "&Scale:"},
        {K::kEditText, 4113, "", "TABSTOP"},
        {K::kLeftText, kStatic, "&Angle:"},
        {K::kEditText, 4114, "", "TABSTOP"},
        {K::kLeftText, 4115, ""},
        {K::kPushButton, 4116, "", "TABSTOP OWNERDRAW"}}},
      {8222, 135, 44, "Angle Line", {{K::kLeftText, kStatic, "Angle:"}, {K::kEditText, 3026, "", "TABSTOP"}}},
      {8167, 268, 15, "", {{K::kLeftText, kStatic, "Angle:"}, {K::kEditText, 3026, "", "TABSTOP"}}},
  };
  for (const testsupport::ExpectedTemplate& t : templates) EXPECT_TRUE(testsupport::TemplateMatches(t));
}

class SweepHatchDialogsTest : public OptionBoxTest {
 protected:
  // A skip in the base SetUp returns from that function only, so it has to be tested for here
  // before the document is touched.
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    doc.SetCommandFeedback(false);
  }
  // Returns a reference, so a test that assigns through it changes the application's own options
  // and not a copy.
  CommandOptionValues& options() { return app().m_cmdOptions; }
};

// Seven commands share three pairs of templates. Each command is opened as a strip and as a full
// box, which makes 14 openings, and the template id of the box tells which form was really built.
TEST_F(SweepHatchDialogsTest, EveryCommandOpensItsBoxInBothForms) {
  struct Case {
    std::uint16_t command;
    std::uint16_t strip;
    std::uint16_t full;
  } cases[] = {
      {kCmdSweep, 8028, 8245},     {kCmdCircularArray, 8028, 8245},         {kCmdHatch, 8128, 8214},
      {kCmdHatchLine, 8128, 8214}, {kCmdHatchFill, 8128, 8214},             {kCmdAngleAwayFromLine, 8167, 8222},
      {kCmdAngleAwayFromTwoPoints, 8167, 8222},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsOptionBoxBuilt(c.command)) << c.command;
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.command << (strip ? " strip" : " full"));
      CCommandOptionDialog* box = Start(c.command, strip);
      ASSERT_NE(box, nullptr);
      ASSERT_NE(box->Window(), nullptr);
      EXPECT_EQ(box->windowTemplate, strip ? c.strip : c.full);
    }
  }
}

// One numeric setting as the box shows and stores it.
struct Setting {
  // Values travel as double whatever the type of the field, so counts, floats and doubles fit in
  // one table. Plain function pointers are enough because the lambdas below capture nothing.
  double (*get)(CHALVApp&);
  void (*set)(CHALVApp&, double);
};

// The argument is pasted behind "a.", so it may be a nested member such as
// m_cmdOptions.sweepAngle. The setter casts back to the declared type of that member, so 12.0 goes
// into a count or a float without a separate macro for each.
#define HALV_SETTING(expr) \
  Setting { [](CHALVApp& a) { return static_cast<double>(a.expr); }, [](CHALVApp& a, double v) { a.expr = static_cast<decltype(a.expr)>(v); } }

// Nine settings are run with two units and two forms, 36 passes in all. The expected values also
// fix the conversions: with the geographic angle a span of 360 shows as "-360" and a typed 90 is
// stored as -90. Angles beyond a full turn lose it and keep their sign, so 370 becomes 10 and -370
// becomes -10.
TEST_F(SweepHatchDialogsTest, CreatorShowsTheSettingsAndTheReadBackStoresWhatWasTyped) {
  struct RoundTrip {
    const char* name;
    std::uint16_t command;
    int field;
    Setting setting;
    // Value stored before the box opens. It differs from the value expected afterwards, so a
    // read-back that stores nothing fails the case.
    double in;
    bool geographic;
    const char* shownAtUnit1;
    const char* shownAtUnit100;
    const char* typed;
    double outAtUnit1;
    double outAtUnit100;
  } cases[] = {
      {"sweep copies", kCmdSweep, kCopiesField, HALV_SETTING(m_cmdOptions.sweepSegments), 20.0, false, "20", "20",
       "12", 12.0, 12.0},
      {"sweep span", kCmdSweep, kSpanField, HALV_SETTING(m_cmdOptions.sweepAngle), 360.0, false, "360", "360", "90",
       90.0, 90.0},
      {"sweep span geographic", kCmdSweep, kSpanField, HALV_SETTING(m_cmdOptions.sweepAngle), 360.0, true, "-360",
       "-360", "90", -90.0, -90.0},
      {"sweep offset", kCmdSweep, kOffsetField, HALV_SETTING(m_staged.sweepOffset), 400.0, false, "400.00", "4.00",
       "2.5", 2.5, 250.0},
      {"array copies", kCmdCircularArray, kCopiesField, HALV_SETTING(m_cmdOptions.circularArrayCount), 3.0, false,
       "3", "3", "7", 7.0, 7.0},
      {"array offset", kCmdCircularArray, kOffsetField, HALV_SETTING(m_staged.circularArrayOffset), 100.0, false,
       "100.00", "1.00", "3", 3.0, 300.0},
      {"hatch scale", kCmdHatchFill, kHatchScaleField, HALV_SETTING(m_dHatchScale), 1.0, false, "1.00", "1.00", "2.5",
       2.5, 2.5},
      {"hatch angle", kCmdHatchLine, kHatchAngleField, HALV_SETTING(m_dHatchAngle), 45.0, false, "45", "45", "370",
       10.0, 10.0},
      {"angle line", kCmdAngleAwayFromLine, kAwayAngleField, HALV_SETTING(m_dAngleLineAngle), 5.0, false, "5.000",
       "5.000", "-370", -10.0, -10.0},
  };
  for (const auto& c : cases) {
    for (const double unit : {1.0, kUnitHundred}) {
      for (const bool strip : {true, false}) {
        SCOPED_TRACE(testing::Message() << c.name << " unit " << unit << (strip ? " strip" : " full"));
        // Unit, drawing kind, angle mode and setting must all be in place before Start, since the
        // field text checked next is made when the box is built.
        doc.m_dDrawingUnit = unit;
        doc.m_n2DDrawing = 0;
        app().m_nGeographicAngle = c.geographic ? 1 : 0;
        c.setting.set(app(), c.in);
        CCommandOptionDialog* box = Start(c.command, strip);
        ASSERT_NE(box, nullptr);
        // The exact comparison with 1.0 holds because unit only takes the two constants of the
        // loop and is never computed.
        EXPECT_EQ(Window(box).GetDlgItemText(c.field), unit == 1.0 ? c.shownAtUnit1 : c.shownAtUnit100);
        Window(box).SetDlgItemText(c.field, c.typed);
        // Reports the edit to the box before the read-back. The last test of this group covers the
        // other case, where no change is reported and the stored value has to stay as it was.
        Notify(box, c.field, platform::kEnChange);
        EXPECT_EQ(Read(), 1);
        EXPECT_DOUBLE_EQ(c.setting.get(app()), unit == 1.0 ? c.outAtUnit1 : c.outAtUnit100);
      }
    }
  }
  app().m_nGeographicAngle = 0;
}

// The entries lie just outside the limits: 199 and 0 for a range of 1 to 198. The hatch scale
// shows that its lower limit of 0.000 is itself refused.
TEST_F(SweepHatchDialogsTest, ARefusedEntryShowsTheRangeAndPutsThePreviousValueBack) {
  struct Case {
    std::uint16_t command;
    int field;
    const char* typed;
    const char* message;
    const char* shownAfter;
  } cases[] = {
      {kCmdSweep, kCopiesField, "199", "Please enter a number between 1 and 198", "20"},
      {kCmdCircularArray, kCopiesField, "0", "Please enter a number between 1 and 198", "3"},
      {kCmdHatch, kHatchScaleField, "0", "Please enter a number between 0.000 and 100000.000", "1.00"},
  };
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.command << " " << c.typed << (strip ? " strip" : " full"));
      // All three settings are set again in each pass because all three are checked at its end,
      // which also shows that a refusal in one field leaves the settings of the other commands
      // alone.
      options().sweepSegments = 20;
      options().circularArrayCount = 3;
      app().m_dHatchScale = 1.0;
      CCommandOptionDialog* box = Start(c.command, strip);
      ASSERT_NE(box, nullptr);
      // Must exist before Read, which raises the message. A new recorder in each pass starts
      // empty, so a size of 1 means that this refusal gave exactly one message.
      testsupport::RecordingMessageBox boxes;
      Window(box).SetDlgItemText(c.field, c.typed);
      Notify(box, c.field, platform::kEnChange);
      EXPECT_EQ(Read(), 0);
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, c.message);
      EXPECT_EQ(Window(box).GetDlgItemText(c.field), c.shownAfter);
      EXPECT_EQ(options().sweepSegments, 20);
      EXPECT_EQ(options().circularArrayCount, 3);
      EXPECT_DOUBLE_EQ(app().m_dHatchScale, 1.0);
    }
  }
}

TEST_F(SweepHatchDialogsTest, CircularArrayInAFlatDrawingTurnsAboutZWithPerpendicularShown) {
  doc.m_n2DDrawing = 1;
  // Stores the X axis on purpose. The box must still come up with Z chosen, which shows that a
  // flat drawing overrides the stored axis.
  app().m_inputSettings.circularArrayAxis = 0;
  CCommandOptionDialog* box = Start(kCmdCircularArray, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_EQ(box->choice[1], kZAxis);
  EXPECT_TRUE(window.IsDlgButtonChecked(kZAxisRadio));
  EXPECT_FALSE(window.IsDlgItemEnabled(kXAxisRadio));
  EXPECT_FALSE(window.IsDlgItemEnabled(kOffsetField));
  EXPECT_FALSE(window.IsDlgItemEnabled(kOffsetLabel));
  EXPECT_TRUE(window.IsDlgItemShown(kPerpendicularCheck));
  EXPECT_EQ(window.Caption(), "Circular Array");
  // Sweep hides Keep Perpendicular and keeps its caption.
  box = Start(kCmdSweep, false);
  // The box pointer now belongs to the sweep, so the checks fetch its window again; the reference
  // taken above was for the circular array.
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(Window(box).IsDlgItemShown(kPerpendicularCheck));
  EXPECT_EQ(Window(box).Caption(), "Sweep");
}

TEST_F(SweepHatchDialogsTest, AFixedAxisAfterTheFirstPointGoesOnWithoutASecond) {
  doc.m_n2DDrawing = 0;
  CCommandOptionDialog* box = Start(kCmdSweep, true);
  ASSERT_NE(box, nullptr);
  // Empties the list of posted commands, so that the comparison after the click sees only what the
  // click itself posted.
  TakePostedCommands();
  // Stands for a first point already given. A fixed axis then needs no more points and the click
  // posts Enter, while the two-point axis still waits for one and posts nothing.
  doc.m_nEnteredPoints = 1;
  ASSERT_TRUE(Window(box).ClickButton(kXAxisRadio));
  EXPECT_EQ(app().m_inputSettings.sweepAxis, 0);
  EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdEnter});
  ASSERT_TRUE(Window(box).ClickButton(kAbout2PointsRadio));
  EXPECT_EQ(app().m_inputSettings.sweepAxis, 3);
  EXPECT_TRUE(TakePostedCommands().empty());
}

TEST_F(SweepHatchDialogsTest, TheAngleLineBoxStartsAtZeroApartFromTheFramesAngleOffset) {
  // The frame's offset of the angle modes starts at 5; the box shows its
  // own setting, which starts at 0, and its read-back leaves the frame's.
  // The fixture's application is new for each test.
  EXPECT_EQ(app().m_dAngleLineAngle, 0.0);
  // Read from the frame instead of written as a number, so the check is that the offset does not
  // change, whatever it starts at.
  const double frameOffset = frame().m_pointConstraints.angleOffset;
  for (const std::uint16_t command : {kCmdAngleAwayFromLine, kCmdAngleAwayFromTwoPoints}) {
    CCommandOptionDialog* box = Start(command, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Window(box).GetDlgItemText(kAwayAngleField), "0.000") << command;
    Window(box).SetDlgItemText(kAwayAngleField, "12");
    Notify(box, kAwayAngleField, platform::kEnChange);
    EXPECT_EQ(Read(), 1);
    EXPECT_DOUBLE_EQ(app().m_dAngleLineAngle, 12.0);
    EXPECT_DOUBLE_EQ(frame().m_pointConstraints.angleOffset, frameOffset);
    // Puts the setting back to its starting value, because the second command shares it and its
    // box is expected to show "0.000" again.
    app().m_dAngleLineAngle = 0.0;
  }
}

TEST_F(SweepHatchDialogsTest, WalkingThroughTheFieldsChangesNoSetting) {
  // A span shown with fewer decimals than it holds is not rounded by a visit.
  doc.m_n2DDrawing = 0;
  // Four decimals are more than the box shows for an angle. Reading the shown text back would lose
  // some of them, so the checks below fail if an untouched field is stored. No change notice is
  // sent here.
  options().sweepAngle = 12.3456f;
  app().m_dHatchAngle = 12.3456;
  for (const std::uint16_t command : {kCmdSweep, kCmdHatch}) {
    CCommandOptionDialog* box = Start(command, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Read(), 1);
  }
  EXPECT_FLOAT_EQ(options().sweepAngle, 12.3456f);
  EXPECT_DOUBLE_EQ(app().m_dHatchAngle, 12.3456);
}

}  // namespace
