// Playback in a view: which frames are shown, what ends it, and what it
// leaves behind.

#include "view/animplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/vecmath.h"
#include "document/keyframes.h"
#include "animatedline.h"
#include "planviewfixture.h"
#include "platform/draw/bitmap.h"
#include "view/animframe.h"

namespace {

// Playback is driven without a clock or real input: each test passes in a control whose pump
// decides when to stop and whose showFrame notes the frames.
class AnimPlayTest : public PlanViewDrawTest {
 protected:
  void SetUp() override {
    PlanViewDrawTest::SetUp();
    view.SetClientSize(200, 150);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildView(&view);
    viewtest::AddLineMovingUntil(doc, view, 10);
    // A failed ASSERT in the helper returns from the helper only, so SetUp has to stop by itself.
    if (HasFatalFailure()) return;
    // The helper leaves the line with no marks; both are set here so the tests can see them return
    // after playback.
    doc.SetEntityFlags(0, kMarkSelected | kMarkSkipDraw);
    doc.m_animation.playing = true;
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  PlaybackControl Control(int stopAfter = -1) {
    PlaybackControl control;
    control.rate = 0;
    // With -1 the pump never stops and does not count. With 3 it says yes three times and no on
    // the fourth call, so three frames are shown.
    control.pump = [this, stopAfter] { return stopAfter < 0 || ++pumps <= stopAfter; };
    control.showFrame = [this](std::int32_t f) { shown.push_back(f); };
    return control;
  }

  int pumps = 0;
  std::vector<std::int32_t> shown;
};

TEST_F(AnimPlayTest, WithoutRepeatEveryFrameUpToTheLastKeyframeIsShownOnce) {
  // Frames 0 to 10, both ends included, make 11.
  EXPECT_EQ(PlayKeyframeAnimation(doc, view, Control()), 11);
  ASSERT_EQ(shown.size(), 11u);
  for (int f = 0; f <= 10; ++f) EXPECT_EQ(shown[static_cast<std::size_t>(f)], f);
  EXPECT_EQ(doc.m_animation.frame, 10);
  EXPECT_EQ(doc.GetEntityFlags(0) & 0xFF, kMarkSelected | kMarkSkipDraw) << "the marks come back exactly";

  // The window holds the last frame as the frame renderer draws it.
  platform::Bitmap window;
  ASSERT_TRUE(view.GrabClientImage(window));
  std::vector<std::uint8_t> grabbed;
  window.GetDIBits(0, 150, &grabbed);
  std::vector<std::uint8_t> expected;
  ASSERT_TRUE(RenderAnimationFrame(doc, view, 10, 200, 150, FrameFilters{}, expected));
  EXPECT_EQ(grabbed, expected);
}

TEST_F(AnimPlayTest, EscStopAndRepeat) {
  EXPECT_EQ(PlayKeyframeAnimation(doc, view, Control(3)), 3) << "the pump said stop before the fourth frame";
  EXPECT_EQ(doc.GetEntityFlags(0) & 0xFF, kMarkSelected | kMarkSkipDraw);

  shown.clear();
  doc.m_animation.playing = false;
  EXPECT_EQ(PlayKeyframeAnimation(doc, view, Control()), 0) << "Stop cleared the running flag";

  shown.clear();
  // The count carries over from the run stopped above; left standing, it would use up part of the
  // 25.
  pumps = 0;
  doc.m_animation.playing = true;
  doc.m_bAnimationLoop = true;
  EXPECT_EQ(PlayKeyframeAnimation(doc, view, Control(25)), 25);
  // One round fills indices 0 to 10, so index 11 opens the second. The 25 frames are two rounds
  // and three more.
  EXPECT_EQ(shown[11], 0) << "again from the first frame";

  // The drawing has two keyframes; with one taken away nothing is left to move between.
  doc.m_animationKeys.frames.pop_back();
  EXPECT_EQ(PlayKeyframeAnimation(doc, view, Control()), 0) << "one keyframe";
}

TEST_F(AnimPlayTest, AWalkThroughEndsAfterItsLastPosition) {
  for (int i = 0; i < 4; ++i) {
    // Positions at x = 0, 10, 20 and 30, so the value left in the view tells which one was shown
    // last.
    view.currentView.viewVRP[0] = 10.0 * i;
    ASSERT_TRUE(view.AddWalkThroughPoint());
  }
  EXPECT_EQ(PlayWalkThrough(doc, view, Control()), 4);
  EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(view.currentView.viewVRP[0], 30.0) << "left at the last position";
  EXPECT_EQ(doc.m_animation.frame, 3);

  view.ClearWalkThroughPath();
  ASSERT_TRUE(view.AddWalkThroughPoint());
  shown.clear();
  EXPECT_EQ(PlayWalkThrough(doc, view, Control()), 0) << "one position does not play";
}

}  // namespace
