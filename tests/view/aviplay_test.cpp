// The view's temporary film: what a capture writes (every frame from the
// first keyframe to the last, or every walk-through position, at 20 frames
// a second), when it captures again, what Escape and a bad film leave, and
// that the film goes with the view.

#include "view/aviplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/vecmath.h"
#include "document/keyframes.h"
#include "animatedline.h"
#include "planviewfixture.h"
#include "platform/video/avireader.h"
#include "view/animframe.h"

namespace {

constexpr int kClientWidth = 200;
constexpr int kClientHeight = 150;
// A film frame is one pixel larger each way than the client area: 201 x 151 for 200 x 150.
constexpr int kFilmWidth = kClientWidth + 1;
constexpr int kFilmHeight = kClientHeight + 1;
constexpr std::int32_t kLastKeyframe = 10;

// The film's file name and its two validity flags live in the view, not in the CHVAviPlay object.
// Tests can therefore make a new film object for each step and still see what an earlier capture
// left.
class AviPlayTest : public PlanViewDrawTest {
 protected:
  void SetUp() override {
    PlanViewDrawTest::SetUp();
    view.SetClientSize(kClientWidth, kClientHeight);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildView(&view);
    viewtest::AddLineMovingUntil(doc, view, kLastKeyframe);
    if (HasFatalFailure()) return;
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // A film object whose frames shown and messages are counted; Escape is
  // typed once `escapeAfter` frames are written (never with -1).
  std::unique_ptr<CHVAviPlay> Film(CHVAviPlay::Mode mode, int escapeAfter = -1) {
    auto film = std::make_unique<CHVAviPlay>(doc, &view, mode);
    // Escape is judged by the frames noted in `shown`, so clear that list before asking for a
    // limit. With 4 the capture ends once frames 0 to 3 are noted.
    film->escapeTyped = [this, escapeAfter] { return escapeAfter >= 0 && static_cast<int>(shown.size()) >= escapeAfter; };
    film->showFrame = [this](std::int32_t f) { shown.push_back(f); };
    film->showMessage = [this](const std::string& text) { messages.push_back(text); };
    return film;
  }

  std::vector<std::int32_t> shown;
  std::vector<std::string> messages;
};

TEST_F(AviPlayTest, ACaptureWritesEveryFrameOnceAndKeepsItWhileUpToDate) {
  auto film = Film(CHVAviPlay::Mode::kKeyframes);
  // Gives 1 when a current film is there, whether just written or kept from before, and 0 when
  // there is none to play.
  ASSERT_EQ(film->PrepareAnimationAvi(), 1) << film->Error();
  EXPECT_TRUE(view.keyframeFilmValid);
  EXPECT_FALSE(view.walkThroughFilmValid);
  EXPECT_EQ(shown.size(), static_cast<std::size_t>(kLastKeyframe + 1)) << "the last keyframe's frame too";

  platform::AviReader reader;
  ASSERT_TRUE(reader.Open(view.tempFilmName));
  EXPECT_EQ(reader.Width(), kFilmWidth);
  EXPECT_EQ(reader.Height(), kFilmHeight);
  EXPECT_EQ(reader.Rate(), kCaptureRate);
  // The film must not be Motion JPEG: its frames are compared byte for byte with rendered ones
  // below.
  EXPECT_FALSE(reader.MotionJpeg());
  ASSERT_EQ(reader.FrameCount(), kLastKeyframe + 1);
  // Both keyframes and the frame halfway between them, where the matrix is interpolated.
  for (const std::int32_t f : {0, 5, kLastKeyframe}) {
    std::vector<std::uint8_t> filmed;
    std::vector<std::uint8_t> rendered;
    ASSERT_TRUE(reader.ReadFrame(f, filmed));
    ASSERT_TRUE(RenderAnimationFrame(doc, view, f, kFilmWidth, kFilmHeight, FrameFilters{}, rendered));
    EXPECT_EQ(filmed, rendered) << "frame " << f;
  }

  shown.clear();
  // A fresh film object writes nothing, since the view's flag already says the film is current.
  EXPECT_EQ(Film(CHVAviPlay::Mode::kKeyframes)->PrepareAnimationAvi(), 1);
  EXPECT_TRUE(shown.empty()) << "up to date: not captured again";
  // Clearing the flag by hand is enough to force a capture; the animation itself has not changed.
  view.keyframeFilmValid = false;  // as a recorded keyframe leaves it
  EXPECT_EQ(Film(CHVAviPlay::Mode::kKeyframes)->PrepareAnimationAvi(), 1);
  EXPECT_EQ(shown.size(), static_cast<std::size_t>(kLastKeyframe + 1)) << "a changed animation is captured again";
}

TEST_F(AviPlayTest, TheTwoKindsTakeTurnsAndEscapeLeavesTheFlags) {
  for (int i = 0; i < 3; ++i) {
    view.currentView.viewVRP[0] = 10.0 * i;
    ASSERT_TRUE(view.AddWalkThroughPoint());
  }
  // Writes the keyframe film first, so that the walk-through has a valid one to replace.
  ASSERT_EQ(Film(CHVAviPlay::Mode::kKeyframes)->PrepareAnimationAvi(), 1);
  shown.clear();
  ASSERT_EQ(Film(CHVAviPlay::Mode::kWalkThrough)->PrepareAnimationAvi(), 1);
  EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_TRUE(view.walkThroughFilmValid);
  // Both kinds share the view's one file, so capturing one has to clear the other's flag;
  // otherwise the wrong film would pass for current.
  EXPECT_FALSE(view.keyframeFilmValid) << "the walk-through took the film";
  platform::AviReader reader;
  ASSERT_TRUE(reader.Open(view.tempFilmName));
  EXPECT_EQ(reader.FrameCount(), 3);
  // Closed before the next capture, which is aimed at the same film.
  reader.Close();

  // Escape during the keyframes' capture: nothing changes.
  const auto before = std::filesystem::file_size(view.tempFilmName);
  shown.clear();
  // Cancelled after four of eleven frames. It returns 0, and the earlier film with both flags
  // stays as it was, so the walk-through could still be played.
  EXPECT_EQ(Film(CHVAviPlay::Mode::kKeyframes, 4)->PrepareAnimationAvi(), 0);
  EXPECT_EQ(shown.size(), 4u);
  EXPECT_TRUE(view.walkThroughFilmValid);
  EXPECT_FALSE(view.keyframeFilmValid);
  // Three frames were filmed for the walk-through; a file overwritten with four or eleven frames
  // of the same size would differ in length.
  EXPECT_EQ(std::filesystem::file_size(view.tempFilmName), before) << "the walk-through's film stays";

  // One keyframe or one position: nothing is captured.
  view.ClearWalkThroughPath();
  // The path was cleared just before, so this is its only position, one too few for a film.
  ASSERT_TRUE(view.AddWalkThroughPoint());
  EXPECT_EQ(Film(CHVAviPlay::Mode::kWalkThrough)->PrepareAnimationAvi(), 0);
  EXPECT_FALSE(view.walkThroughFilmValid);
}

TEST_F(AviPlayTest, PlayingShowsThePositionAndABadFilmSaysSo) {
  auto film = Film(CHVAviPlay::Mode::kKeyframes);
  ASSERT_EQ(film->PrepareAnimationAvi(), 1);
  // The order matters: the capture writes the file, OpenAviFile loads it at frame 0, and Play
  // starts it.
  ASSERT_EQ(film->OpenAviFile(), 1);
  std::int32_t position = -1;
  ASSERT_EQ(film->GetPosition(position), 1);
  EXPECT_EQ(position, 0);
  ASSERT_EQ(film->Play(false), 1);
  // The player is ticked by hand and moves one frame per tick, so three ticks from frame 0 give
  // position 3.
  for (int i = 0; i < 3; ++i) film->Player().Tick();
  ASSERT_EQ(film->GetPosition(position), 1);
  EXPECT_EQ(position, 3) << "the position is the frame shown";
  // Closed before the film's file is overwritten below.
  film->Close();
  EXPECT_TRUE(messages.empty());

  // A film that is none: the one text, once, and nothing plays.
  { std::ofstream(view.tempFilmName, std::ios::trunc) << "not a film"; }
  // The stream above was a temporary, closed at the end of its statement, so the text is in the
  // file by now. Opening and playing both fail, yet they leave just one message between them.
  auto bad = Film(CHVAviPlay::Mode::kKeyframes);
  EXPECT_EQ(bad->OpenAviFile(), 0);
  EXPECT_EQ(bad->Play(false), 0);
  EXPECT_EQ(messages, (std::vector<std::string>{platform::kAviNotPlayable}));
}

TEST_F(AviPlayTest, TheFilmIsTheUsersOwnAndGoesWithTheView) {
  std::string name;
  {
    // A second view on the same document, in a block of its own so that its destructor runs before
    // the last check. The name is kept outside the block to outlive it.
    CHALVView other(&doc);
    other.SetClientSize(kClientWidth, kClientHeight);
    name = other.GetTempAviName();
    ASSERT_FALSE(name.empty());
    // Asking again gives the same file, while the fixture's view has a different one, so two views
    // of one drawing do not overwrite each other's film.
    EXPECT_EQ(other.GetTempAviName(), name) << "one film per view";
    EXPECT_NE(view.GetTempAviName(), name);
    // No bit for group or others may be set: mode 0600 masks to nothing and passes, 0640 leaves
    // 040 and fails.
    const auto perms = std::filesystem::status(name).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
  }
  EXPECT_FALSE(std::filesystem::exists(name));
}

}  // namespace
