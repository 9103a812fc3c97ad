// The Bearing box: the text it shows follows the first two points, the
// reverse switch and Bearing Options reach the settings the builder and the
// text use, and the options box opens once and goes when it closes.

#include <gtest/gtest.h>

#include <string>

#include "app/optionboxes.h"
#include "core/records.h"
#include "ui/dialogs/command/bearingdialog.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/tools/bearingoptions.h"

namespace {

using testsupport::OptionBoxTest;

constexpr std::uint16_t kCmdBearing = 10605;

PointRecord Pt(double x, double y) { return PointRecord{x, y, 0.0, 1.0, 0}; }

class BearingTest : public OptionBoxTest {
 protected:
  // The base SetUp may skip the test. A skip only marks it and does not leave this function, so
  // the check keeps the settings below from being touched on a fixture that was not fully set up.
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    doc.SetCommandFeedback(false);
    // The four entries are angle format, angle precision, distance format and distance precision,
    // in the order BearingText takes them. With {4, 1, 0, 3} the box writes a quadrant bearing
    // with tenths of a second and a distance with three decimals.
    app().m_cmdOptions.readout = {4, 1, 0, 3};
    app().m_cmdOptions.bearingReverseText = 0;
  }
  // Dispatches what is already queued and returns when the queue is empty. The limit of 1000 ends
  // the loop even if a handler keeps posting new messages.
  void Pump() {
    platform::Message m;
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      app().m_messageLoop.DispatchMessage(m);
  }
  std::string CommandText() const {
    std::string text;
    doc.GetCommandText(text);
    return text;
  }
};

TEST_F(BearingTest, TheTextFollowsTheFirstTwoPoints) {
  for (const bool strip : {true, false}) {
    SCOPED_TRACE(strip ? "strip" : "floating");
    // The distance shown is the drawn length divided by this unit, so a value other than 1 proves
    // that the box passes the unit on.
    doc.m_dDrawingUnit = 2.0;
    auto* box = StartBox<CBearingDialog>(kCmdBearing, strip);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->hasWindow);
    platform::Dialog& w = Window(box);
    ASSERT_EQ(Read(), 1);
    // On the second pass this also shows that starting the command again drops the points and text
    // of the first pass.
    EXPECT_EQ(w.GetDlgItemText(CBearingDialog::kTextField), "");

    ASSERT_EQ(doc.AddCommandPoint(Pt(1, 1)), 1);
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(w.GetDlgItemText(CBearingDialog::kTextField), "") << "one point makes no bearing";

    // What is typed is replaced by the bearing of the two points.
    w.SetDlgItemText(CBearingDialog::kTextField, "typed");
    // The step from the first point is (6, 8), so the points lie 10 apart and the text must give
    // 10 / 2 = 5.000. Starting at (1, 1) and not at the origin shows that the difference of the
    // points counts.
    ASSERT_EQ(doc.AddCommandPoint(Pt(1 + 6, 1 + 8)), 1);
    ASSERT_EQ(Read(), 1);
    const std::string shown = w.GetDlgItemText(CBearingDialog::kTextField);
    // The quadrant bearing is measured from north: atan(6 / 8) is 36.8699 degrees, which is 36
    // degrees 52 minutes 11.6 seconds towards the east.
    EXPECT_EQ(shown, "N 36\u00B052'11.6\" E  5.000");
    EXPECT_EQ(box->text, shown);
    EXPECT_EQ(CommandText(), shown) << "the text the entity is built from";
  }
}

TEST_F(BearingTest, BearingTextTakesTheFormatsAndTheUnit) {
  struct Case {
    int angleFormat, anglePrecision, distanceFormat, distancePrecision;
    double unit;
    const char* expected;
  };
  // The rows share the points (0, 0) and (6, 8). Format 4 measures from north, while format 0
  // gives the angle from the x axis, atan(8 / 6) = 53.13 degrees. In the last row the unit 4 turns
  // the length 10 into 2.50.
  const Case cases[] = {
      {4, 1, 0, 3, 1.0, "N 36\u00B052'11.6\" E  10.000"},
      {0, 2, 0, 1, 1.0, "53.13\u00B0  10.0"},
      {0, 0, 0, 2, 4.0, "53\u00B0  2.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(BearingText(Pt(0, 0), Pt(6, 8), c.unit, c.angleFormat, c.anglePrecision, c.distanceFormat,
                          c.distancePrecision),
              c.expected);
  }
}

TEST_F(BearingTest, ReverseAndOptionsReachTheSettings) {
  // A known size lets the options box be checked both ways: it must open with 3.00, and the 5
  // typed there must come back into this setting.
  app().m_dDefTextSize = 3.0;
  auto* box = StartBox<CBearingDialog>(kCmdBearing, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& w = Window(box);
  EXPECT_FALSE(w.IsDlgButtonChecked(CBearingDialog::kReverseCheck));
  w.CheckDlgButton(CBearingDialog::kReverseCheck, true);

  ASSERT_TRUE(w.ClickButton(CBearingDialog::kOptionsButton));
  ASSERT_NE(box->options, nullptr);
  // The address is kept so that the second press can be told apart from one that closes the box
  // and builds another.
  CBearingOptionsDialog* first = box->options.get();
  ASSERT_TRUE(w.ClickButton(CBearingDialog::kOptionsButton));
  EXPECT_EQ(box->options.get(), first) << "a second press brings the open box up";
  CBearingOptionsDialog& sub = *box->options;
  EXPECT_EQ(sub.GetDlgItemText(CBearingOptionsDialog::kSizeField), "3.00");
  EXPECT_EQ(sub.GetCurSel(CBearingOptionsDialog::kAngleFormatList), 4);
  // List rows are not the stored values: the setting of 3 decimals is row 10 here, and row 8
  // picked below is stored as 1.
  EXPECT_EQ(sub.GetCurSel(CBearingOptionsDialog::kDistancePrecisionList), 10);
  sub.SetDlgItemText(CBearingOptionsDialog::kSizeField, "5");
  sub.SetCurSel(CBearingOptionsDialog::kAngleFormatList, 0);
  sub.SetCurSel(CBearingOptionsDialog::kAnglePrecisionList, 3);  // 2 decimals
  sub.SetCurSel(CBearingOptionsDialog::kDistancePrecisionList, 8);  // 1 decimal

  ASSERT_EQ(doc.AddCommandPoint(Pt(0, 0)), 1);
  ASSERT_EQ(doc.AddCommandPoint(Pt(6, 8)), 1);
  // Reading the Bearing box also takes over what stands in the open options box, which has not
  // been closed at this point.
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(app().m_cmdOptions.bearingReverseText, 1);
  EXPECT_EQ(app().m_cmdOptions.readout[0], 0);
  EXPECT_EQ(app().m_cmdOptions.readout[1], 2);
  EXPECT_EQ(app().m_cmdOptions.readout[3], 1);
  EXPECT_DOUBLE_EQ(app().m_dDefTextSize, 5.0);
  // The reverse switch is on by now, yet the angle stays 53.13 and does not turn to 233.13. The
  // switch reaches the setting only, not the reading.
  EXPECT_EQ(box->text, "53.13\u00B0  10.0") << "the text keeps the first-to-second direction";

  // Esc closes the options box; its closed command deletes it.
  sub.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdCancelButton, 0), 0);
  // The options box is deleted by a command that waits in the queue, so it is gone only after
  // pumping. The reference sub must not be used from here on.
  Pump();
  EXPECT_EQ(box->options, nullptr);
  // With the options box gone, the same text shows that the formats were kept in the settings and
  // not in that box.
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(box->text, "53.13\u00B0  10.0");

  // The next Bearing starts with the switch as left.
  auto* next = StartBox<CBearingDialog>(kCmdBearing, false);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(Window(next).IsDlgButtonChecked(CBearingDialog::kReverseCheck));
}

TEST_F(BearingTest, ClosingTheCommandTakesTheOptionsBoxAlong) {
  auto* box = StartBox<CBearingDialog>(kCmdBearing, true);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Window(box).ClickButton(CBearingDialog::kOptionsButton));
  ASSERT_NE(box->options, nullptr);
  // Slot 0 holds the running command's box. After this call the pointer box must not be used, so
  // the check below looks at the slot instead.
  doc.DestroyOptionBox(0);
  Pump();
  EXPECT_EQ(doc.m_engine.optionBoxes[0], nullptr);
}

}  // namespace
