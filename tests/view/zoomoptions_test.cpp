// The option-setting view commands: the fixed angle and distance of the
// next point, Save Current View into the stored views, and the toggles.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "document/dispatchcall.h"
#include "frame/bars/storedviews.h"
#include "frame/mainframe.h"
#include "support/recordingmessagebox.h"
#include "view/pointlocks.h"
#include "view/viewcmd_fixture.h"
#include "view/viewoptionprompt.h"

namespace {

using viewcmdtest::P;

constexpr std::uint32_t kFixedAngle = 2048;
constexpr int kCustomAngle = 10618;
constexpr int kCustomDistance = 10624;
constexpr int kSaveCurrentView = 10197;

// Answers as a user would: OK with the values set here, or Cancel (nullopt).
class Answers final : public ViewOptionPrompter {
 public:
  bool AskAngle(double& degrees, bool& release) override {
    ++asked;
    if (!angle) return false;
    degrees = *angle;
    release = releaseAnswer;
    return true;
  }
  bool AskDistance(double& distance, bool& release) override {
    ++asked;
    if (!distanceAnswer) return false;
    distance = *distanceAnswer;
    release = releaseAnswer;
    return true;
  }
  bool AskViewName(std::string& name) override {
    ++asked;
    if (!viewName) return false;
    name = *viewName;
    return true;
  }
  std::optional<double> angle;
  std::optional<double> distanceAnswer;
  std::optional<std::string> viewName;
  bool releaseAnswer = false;
  int asked = 0;
};

class ZoomOptions : public ::testing::Test {
 protected:
  ZoomOptions() { SetViewOptionPrompter(&answers); }
  ~ZoomOptions() override { SetViewOptionPrompter(nullptr); }

  CMainFrame::PointConstraints& constraints() { return drawing.app.frame.m_pointConstraints; }
  CHALVZoom& zoom() { return zoom_; }

  viewcmdtest::Drawing drawing;
  Answers answers;
  CHALVZoom zoom_{&drawing.doc};
};

TEST_F(ZoomOptions, AngleAndDistanceCommandsSetTheWordAsTheyShould) {
  // Same Angle As Two Points takes their direction.
  EXPECT_EQ(zoom().SameAngleAsTwoPoints(P(0, 0), P(0, 5)), 1);
  EXPECT_DOUBLE_EQ(constraints().fixedAngle, 90.0);
  EXPECT_EQ(constraints().modes, kFixedAngle);
  // The Angle Away form adds the Angle Line box's angle, which starts at 0;
  // the frame's offset of the angle modes plays no part.
  EXPECT_EQ(drawing.app.app.m_dAngleLineAngle, 0.0);
  zoom().AngleAwayFromTwoPoints(P(1, 1), P(0, 0));
  EXPECT_NEAR(constraints().fixedAngle, 225.0, 1e-9);
  drawing.app.app.m_dAngleLineAngle = 7.5;
  constraints().angleOffset = 3.0;
  zoom().AngleAwayFromTwoPoints(P(1, 1), P(0, 0));
  EXPECT_NEAR(constraints().fixedAngle, 225.0 + 7.5, 1e-9);

  // Distance after Angle keeps the angle mode; Angle after Distance drops
  // the distance bit.
  answers.distanceAnswer = 12.5;
  ASSERT_EQ(drawing.doc.DispatchCommand(kCustomDistance, 0), 1);
  EXPECT_EQ(constraints().modes, kFixedAngle | kConstraintFixedDistanceBit);
  EXPECT_DOUBLE_EQ(constraints().fixedDistance, 12.5);
  EXPECT_FALSE(constraints().releaseDistanceOnSet);
  answers.angle = 33.0;
  answers.releaseAnswer = true;
  ASSERT_EQ(drawing.doc.DispatchCommand(kCustomAngle, 0), 1);
  EXPECT_EQ(constraints().modes, kFixedAngle);
  EXPECT_DOUBLE_EQ(constraints().fixedAngle, 33.0);
  EXPECT_TRUE(constraints().releaseAngleOnSet);
  EXPECT_EQ(answers.asked, 2);
}

TEST_F(ZoomOptions, CancelledDialogsChangeNothing) {
  constraints().modes = kConstraintFixedDistanceBit;
  constraints().fixedAngle = 1.0;
  constraints().fixedDistance = 2.0;
  zoom().CustomAngle(answers);
  zoom().CustomDistance(answers);
  EXPECT_EQ(constraints().modes, kConstraintFixedDistanceBit);
  EXPECT_DOUBLE_EQ(constraints().fixedAngle, 1.0);
  EXPECT_DOUBLE_EQ(constraints().fixedDistance, 2.0);
  // The frame's modal flag was raised while each asked, and is down again.
  EXPECT_EQ(drawing.app.frame.m_nModal, 0);
}

TEST_F(ZoomOptions, ALineAngleComesFromThePickedSegment) {
  ASSERT_EQ(drawing.AddLine(P(-50, -50), P(50, 50)), 1);
  drawing.app.app.m_dAngleLineAngle = 10.0;
  EXPECT_EQ(zoom().SameAngleAsLine(P(0, 0)), 1);
  EXPECT_NEAR(constraints().fixedAngle, 45.0, 1e-9);
  EXPECT_EQ(constraints().modes, kFixedAngle);
  zoom().AngleAwayFromLine(P(10, 10));
  EXPECT_NEAR(constraints().fixedAngle, 55.0, 1e-9);
  // Nothing under the point: nothing changes.
  constraints().modes = 0;
  zoom().SameAngleAsLine(P(150, -150));
  EXPECT_EQ(constraints().modes, 0u);
  EXPECT_NEAR(constraints().fixedAngle, 55.0, 1e-9);
}

TEST_F(ZoomOptions, SaveCurrentViewStoresTheViewUnderItsName) {
  CMainFrame& frame = drawing.app.frame;
  CHALVView& view = drawing.view();
  view.currentView.viewZoom = 3.25;
  view.currentView.viewXAngle = 0.5;
  // A name given with the command: no dialog, cut to 20 characters.
  drawing.doc.SetCommandText("abcdefghijklmnopqrstuvwxy");
  ASSERT_EQ(drawing.doc.DispatchCommand(kSaveCurrentView, 0), 1);
  EXPECT_EQ(answers.asked, 0);
  ASSERT_EQ(frame.GetStoredViewCount(), 1);
  StoredView stored;
  ASSERT_EQ(frame.GetStoredView(0, stored), 1);
  EXPECT_EQ(StoredViewName(stored), "abcdefghijklmnopqrst");
  EXPECT_DOUBLE_EQ(stored.zoom, 3.25);
  EXPECT_DOUBLE_EQ(stored.xAngle, 0.5);

  // The same name again replaces the view, without a message.
  testsupport::RecordingMessageBox messages;
  view.currentView.viewZoom = 4.5;
  ASSERT_EQ(drawing.doc.DispatchCommand(kSaveCurrentView, 0), 1);
  ASSERT_EQ(frame.GetStoredViewCount(), 1);
  ASSERT_EQ(frame.GetStoredView(0, stored), 1);
  EXPECT_DOUBLE_EQ(stored.zoom, 4.5);
  EXPECT_TRUE(messages.boxes.empty());

  // Without a name the dialog asks; Cancel stores nothing.
  drawing.doc.SetCommandText("");
  ASSERT_EQ(drawing.doc.DispatchCommand(kSaveCurrentView, 0), 1);
  EXPECT_EQ(answers.asked, 1);
  EXPECT_EQ(frame.GetStoredViewCount(), 1);
  // Fifteen more fill the table; a seventeenth is refused.
  for (int i = 0; i < 16; ++i) {
    answers.viewName = "view " + std::to_string(i);
    drawing.doc.DispatchCommand(kSaveCurrentView, 0);
  }
  EXPECT_EQ(frame.GetStoredViewCount(), StoredViewTable::kCapacity);
  std::string last;
  frame.GetStoredViewName(StoredViewTable::kCapacity - 1, last);
  EXPECT_EQ(last, "view 14");
}

TEST_F(ZoomOptions, TogglesComeBackAfterTwoRuns) {
  CHALVApp& app = drawing.app.app;
  drawing.app.frame.SetActiveChildDocument(&drawing.doc);
  const int crosshair = app.m_nCrosshair;
  const bool filled = drawing.doc.m_bFillText;
  const bool attributes = drawing.doc.m_bShowAttribute;
  zoom().ToggleCrosshair();
  zoom().ToggleTextOutline();
  zoom().ToggleAttributeDisplay();
  EXPECT_NE(app.m_nCrosshair, crosshair);
  EXPECT_EQ(drawing.doc.m_bEnableCrosshair, app.m_nCrosshair != 0);
  EXPECT_NE(drawing.doc.m_bFillText, filled);
  EXPECT_NE(drawing.doc.m_bShowAttribute, attributes);
  zoom().ToggleCrosshair();
  zoom().ToggleTextOutline();
  zoom().ToggleAttributeDisplay();
  EXPECT_EQ(app.m_nCrosshair, crosshair);
  EXPECT_EQ(drawing.doc.m_bFillText, filled);
  EXPECT_EQ(drawing.doc.m_bShowAttribute, attributes);
}

}  // namespace
