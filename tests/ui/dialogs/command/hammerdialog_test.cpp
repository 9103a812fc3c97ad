// The Hammer's option box: both forms open with their controls, and the
// profile, the free-edges switch and the radius (in drawing units) are
// what the command reads.

#include <gtest/gtest.h>

#include <cstdint>

#include "app/commandroads.h"
#include "app/optionboxes.h"
#include "ui/dialogs/command/drawingdialogs.h"
#include "ui/dialogs/command/optionboxfixture.h"

namespace {

using testsupport::OptionBoxTest;

constexpr std::uint16_t kCmdHammer = 10178;
constexpr int kRoundedRadio = 3418;
constexpr int kSharpRadio = 3419;
constexpr int kFreeEdgesCheck = 3697;
constexpr int kRadiusField = 3043;
constexpr double kInch = 25.4;
constexpr std::int32_t kRounded = 0;
constexpr std::int32_t kSharp = 1;

// Both tests open the Hammer's box through the base fixture. A skip raised in the base SetUp ends
// only that function, so this SetUp has to ask IsSkipped() itself before it touches the document.
class HammerDialogTest : public OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    doc.SetCommandFeedback(false);
  }
  CommandOptionValues& options() { return app().m_cmdOptions; }
};

TEST_F(HammerDialogTest, BothFormsShowTheSettings) {
  EXPECT_TRUE(IsOptionBoxBuilt(kCmdHammer));
  EXPECT_TRUE(HasCommandRoad(kCmdHammer)) << "its box and its dispatch case are built";
  // Lengths are stored in internal units and shown in drawing units: 4 * 25.4 = 101.6 is stored,
  // and 101.6 / 25.4 gives the "4.00" expected in the field.
  doc.m_dDrawingUnit = kInch;
  options().hammerValue = 4 * kInch;
  options().hammerSwitch1 = kSharp;
  options().hammerSwitch2 = 0;
  for (const bool strip : {true, false}) {
    SCOPED_TRACE(strip);
    // The lock word is cleared before each start, so the second form begins from the same state as
    // the first.
    app().m_wInputLock[0] = 0;
    auto* box = StartBox<CHammerDialog>(kCmdHammer, strip);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTemplate, strip ? 8056 : 8242);
    platform::Dialog& window = Window(box);
    EXPECT_EQ(window.Caption(), strip ? "" : "Hammer");
    EXPECT_EQ(window.GetDlgItemText(kRadiusField), "4.00");
    EXPECT_TRUE(window.IsDlgButtonChecked(kSharpRadio));
    EXPECT_FALSE(window.IsDlgButtonChecked(kRoundedRadio));
    EXPECT_FALSE(window.IsDlgButtonChecked(kFreeEdgesCheck));
  }
  app().m_wInputLock[0] = 0;
}

TEST_F(HammerDialogTest, TheCommandReadsWhatTheBoxHolds) {
  doc.m_dDrawingUnit = kInch;
  options().hammerSwitch1 = kSharp;
  options().hammerSwitch2 = 0;
  auto* box = StartBox<CHammerDialog>(kCmdHammer, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  // The two radios are set one by one, so the old choice is cleared by hand to leave a single one
  // checked.
  window.CheckDlgButton(kSharpRadio, false);
  window.CheckDlgButton(kRoundedRadio, true);
  window.CheckDlgButton(kFreeEdgesCheck, true);
  TypeAndLeave(box, kRadiusField, "2");
  // Read() moves the box's values to the options. The typed "2" becomes 2 * 25.4 = 50.8, and the
  // rounded radio becomes 0.
  EXPECT_EQ(Read(), 1);
  EXPECT_DOUBLE_EQ(options().hammerValue, 2 * kInch);
  EXPECT_EQ(options().hammerSwitch1, kRounded);
  EXPECT_EQ(options().hammerSwitch2, 1);
}

}  // namespace
