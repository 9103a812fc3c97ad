/*
 * Checks how the Set View and Walk Through option boxes frame a run that turns the views: the
 * start locks input and backs up both views, and the closing button decides whether the turned
 * views stay. The fixture adds a second view to the document, and TurnViews imitates the drags by
 * writing the view fields and raising viewRunChanged. Set View restores the views on Cancel and
 * keeps them on OK, while Walk Through restores them even on OK. The closings also post commands,
 * so the tests empty the queue just before the press and compare what arrives after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/command/viewrundialogs.h"

namespace {

constexpr std::uint16_t kCmdSetView = 10301;
constexpr std::uint16_t kCmdWalkThrough = 10657;
constexpr std::uint16_t kCmdEnter = 10073;
constexpr std::uint16_t kCmdEscape = 10070;
constexpr std::uint16_t kCmdRunWalkThrough = 10659;
constexpr int kRunAviCheck = 3728;
constexpr int kMoveTargetCheck = 3729;

constexpr double kRunZoom = 3.5;
constexpr double kRunAngle = 0.7;
constexpr std::int32_t kRunProjection = 4;

// Two views of one drawing; the run turns both as the drags do.
class ViewRunTest : public testsupport::OptionBoxTest {
 protected:
  // The base fixture is built before this member, so doc already exists when its address is taken.
  ViewRunTest() : second(&doc) {}
  void SetUp() override {
    OptionBoxTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be tested again here.
    if (IsSkipped()) return;
    doc.AddView(&second);
    // Both views start from the same parameters, which lets the tests use the first view's zoom
    // and history count as the baseline for the second.
    for (CHALVView* v : {&view, &second}) v->InitialiseViewParameters();
    app().m_wInputLock[0] = 0;
  }
  void TearDown() override {
    app().m_wInputLock[0] = 0;
    // The document is a base member and outlives `second`, so the view is taken out before it is
    // destroyed.
    doc.RemoveView(&second);
    OptionBoxTest::TearDown();
  }
  void TurnViews() {
    for (CHALVView* v : {&view, &second}) {
      v->currentView.viewZoom = kRunZoom;
      v->currentView.viewXAngle = kRunAngle;
      v->projectionIndex = kRunProjection;
      // The closing goes by this flag, not by comparing the view values.
      v->viewRunChanged = true;
    }
  }
  CHALVView second;
};

TEST_F(ViewRunTest, StartingARunTakesTheInputLockAndKeepsTheViews) {
  const double zoomBefore = view.currentView.viewZoom;
  // Raised beforehand to show that the start clears a flag left from earlier.
  view.viewRunChanged = true;
  // The full form is asked for, yet the box comes up as a strip.
  CCommandOptionDialog* box = Start(kCmdSetView, false);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->stripForm);
  EXPECT_EQ(app().m_wInputLock[0], kCmdSetView);
  EXPECT_FALSE(doc.m_viewRun.setViewClosed);
  for (CHALVView* v : {&view, &second}) {
    EXPECT_FALSE(v->viewRunChanged);
    EXPECT_EQ(v->viewRunBackup.view.viewZoom, zoomBefore);
  }
}

TEST_F(ViewRunTest, SetViewCancelPutsEveryChangedViewBackAndEscapes) {
  const double zoomBefore = view.currentView.viewZoom;
  const std::int32_t projectionBefore = view.projectionIndex;
  CCommandOptionDialog* box = Start(kCmdSetView, true);
  ASSERT_NE(box, nullptr);
  TurnViews();
  // Drops whatever the start posted, so the comparison below sees only the commands of the button.
  TakePostedCommands();
  ASSERT_TRUE(Window(box).ClickButton(platform::kIdCancelButton));
  for (CHALVView* v : {&view, &second}) {
    EXPECT_EQ(v->currentView.viewZoom, zoomBefore);
    EXPECT_EQ(v->currentView.viewXAngle, 0.0);
    EXPECT_EQ(v->projectionIndex, projectionBefore);
    EXPECT_FALSE(v->viewRunChanged);
  }
  EXPECT_TRUE(doc.m_viewRun.setViewClosed);
  EXPECT_EQ(doc.m_viewRun.drawingState, 1);
  EXPECT_TRUE(doc.IsCommandFeedbackShown());
  EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdEscape});
}

TEST_F(ViewRunTest, SetViewOkKeepsTheChangedViewsInTheirZoomHistories) {
  CCommandOptionDialog* box = Start(kCmdSetView, true);
  ASSERT_NE(box, nullptr);
  const std::int32_t historyBefore = view.viewHistoryCount;
  TurnViews();
  // This view keeps its turned values but loses its flag, so its zoom history must not grow.
  second.viewRunChanged = false;
  TakePostedCommands();
  ASSERT_TRUE(Window(box).ClickButton(platform::kIdOkButton));
  EXPECT_EQ(view.currentView.viewZoom, kRunZoom);
  EXPECT_EQ(view.viewHistoryCount, historyBefore + 1);
  EXPECT_EQ(second.viewHistoryCount, historyBefore);
  EXPECT_FALSE(view.viewRunChanged);
  EXPECT_TRUE(doc.m_viewRun.setViewClosed);
  EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdEnter});
}

TEST_F(ViewRunTest, WalkThroughOkPutsTheViewsBackAndRunsTheAviWhenAsked) {
  struct Case {
    bool runAvi;
    // Compared as a sequence: the enter command has to come before the one that runs the
    // walk-through.
    std::vector<std::uint16_t> posted;
  } cases[] = {{true, {kCmdEnter, kCmdRunWalkThrough}}, {false, {kCmdEnter}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runAvi);
    // Freed by hand, because the start in the previous pass took the lock.
    app().m_wInputLock[0] = 0;
    app().m_cmdOptions.walkThroughRunAvi = c.runAvi ? 1 : 0;
    // Set to 1 so that the unticked box below proves the start cleared it.
    app().m_cmdOptions.walkThroughMoveTarget = 1;
    const double zoomBefore = view.currentView.viewZoom;
    CCommandOptionDialog* box = Start(kCmdWalkThrough, false);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(doc.m_viewRun.walkThroughClosed);
    EXPECT_EQ(Window(box).IsDlgButtonChecked(kRunAviCheck), c.runAvi);
    // The run starts with Move target point cleared.
    EXPECT_FALSE(Window(box).IsDlgButtonChecked(kMoveTargetCheck));
    TurnViews();
    TakePostedCommands();
    ASSERT_TRUE(Window(box).ClickButton(platform::kIdOkButton));
    // Unlike Set View, OK here brings the old zoom back.
    EXPECT_EQ(view.currentView.viewZoom, zoomBefore);
    EXPECT_TRUE(doc.m_viewRun.walkThroughClosed);
    EXPECT_EQ(TakePostedCommands(), c.posted);
  }
}

TEST_F(ViewRunTest, WalkThroughReadsBothSwitches) {
  CCommandOptionDialog* box = Start(kCmdWalkThrough, true);
  ASSERT_NE(box, nullptr);
  // The two switches get opposite states, so storing one in the other's place would show.
  Window(box).CheckDlgButton(kMoveTargetCheck, true);
  Window(box).CheckDlgButton(kRunAviCheck, false);
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(app().m_cmdOptions.walkThroughMoveTarget, 1);
  EXPECT_EQ(app().m_cmdOptions.walkThroughRunAvi, 0);
}

}  // namespace
