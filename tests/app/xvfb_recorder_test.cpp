// The recorder on the built program under a real X server: Macro, Record
// into rec.h3m, a Line (two clicks) and a Circle (one click) drawn with the
// mouse, Pause (the macro toolbox
// shows its second button pressed), Continue, Stop Recording; then a new
// drawing plays rec.h3m through Run Command File and shows the same
// picture, and Stop Playback is greyed after.

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::DrivenRun;

constexpr char kMacroMenu[] = "key:alt+m";
// The Macro menu's own letters. Record and Stop Recording share theirs, as
// Run Command File and Stop Playback do: the letter marks the item that is
// not greyed and Return chooses it.
constexpr char kRecordItem[] = "key:n";
constexpr char kPauseItem[] = "key:w";
constexpr char kContinueItem[] = "key:k";
constexpr char kRunCommandFileItem[] = "key:o";
constexpr char kCircleItem[] = "key:m";  // Circle (center-radius)
constexpr int kReferenceX = 400, kReferenceY = 400;
constexpr int kCircleX = 420, kCircleY = 460;
// The part of the screen the line and the circle lie in, and how much a
// band's green stands above red and blue.
constexpr int kBandLeft = 200, kBandTop = 250, kBandWidth = 420, kBandHeight = 410;
constexpr int kGreenMargin = 40;
// The menu bar and the top tool bar (main-window rows).
constexpr int kTopBarHeight = 45;

class XvfbRecorder : public xvfbtest::XvfbFixedLook {
 protected:
  void SetUp() override {
    XvfbFixedLook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The names the file is written with live in the file beside the program.
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names)) << names;
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
  }
};

TEST_F(XvfbRecorder, ARecordedDrawingPlaysBackIntoANewDrawingAsItWasDrawn) {
  const std::string file = sandbox_.root.File("rec.h3m");
  const std::vector<std::string> steps = {
      // The record box keeps its reference-point option: the first click
      // sets the point the lines are written from.
      "focus", kMacroMenu, kRecordItem, "key:Return", "wait:1", "type:" + file, "key:Return", "wait:1",
      "focus", Click(kReferenceX, kReferenceY), "wait:1",
      // A line ended by Return, a circle of the radius its box gives.
      xvfbtest::kDrawMenu, xvfbtest::kLineItem, Click(300, 300), Click(500, 360), "key:Return", "key:Escape",
      "wait:1", xvfbtest::kDrawMenu, kCircleItem, Click(kCircleX, kCircleY), "key:Escape", "wait:1", "shot:drawn",
      "focus", kMacroMenu, kPauseItem, "wait:1", "shot:paused",
      kMacroMenu, kContinueItem, "wait:1",
      // Stop Recording: opened from the keyboard the menu marks Pause, its
      // first item not greyed; the next one past the greyed Continue.
      kMacroMenu, "key:Down", "key:Return", "wait:1", "shot:stopped",
      // A new drawing plays the file, its reference point clicked where the
      // recording's was.
      "key:ctrl+n", "wait:1", "focus", kMacroMenu, kRunCommandFileItem, "key:Return", "wait:1", "type:" + file,
      "key:Return", "wait:1", "focus", Click(kReferenceX, kReferenceY), "wait:2", "shot:played",
      kMacroMenu, "wait:1", "shot:menu", "screen:menuScreen", "key:Escape"};
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);

  // The file holds the line and the circle as blocks.
  const std::string text = testsupport::ReadFile(file);
  const auto blocks = [&text](const std::string& head) {
    std::size_t n = 0;
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(blocks(">Line\n{\n"), 1u) << text;
  EXPECT_EQ(blocks(">CircleCenterRadius\n{\n"), 1u) << text;

  // The new drawing shows what the first one did.
  const platform::Image drawn = run.Shot("drawn");
  const platform::Image played = run.Shot("played");
  ASSERT_FALSE(drawn.IsNull());
  ASSERT_FALSE(played.IsNull());
  // Played with its reference point clicked where the recording's was, the
  // lines come back where they were on the screen (the new drawing's
  // window is cascaded, so its view shows them elsewhere in the drawing).
  // Bands the line and the circle cross and the cursor does not: the same
  // ink (the entities are black).
  const auto sameInk = [&drawn, &played](int left, int top, int width, int height) {
    const platform::Image before = drawn.Copy(left, top, width, height);
    const platform::Image after = played.Copy(left, top, width, height);
    int ink = 0, missing = 0;
    for (int y = 0; y < before.Height(); ++y)
      for (int x = 0; x < before.Width(); ++x) {
        const bool was = (before.Pixel(x, y) & 0xFFFFFFu) == 0u;
        const bool is = (after.Pixel(x, y) & 0xFFFFFFu) == 0u;
        ink += was ? 1 : 0;
        missing += was != is ? 1 : 0;
      }
    EXPECT_GT(ink, 100) << "the entities cross the band at " << left << "," << top;
    EXPECT_EQ(missing, 0) << "at " << left << "," << top;
  };
  sameInk(290, 270, 240, 100);  // the line and the circle's top
  sameInk(kCircleX - 80, kCircleY + 130, 160, 50);  // the circle's bottom
  // No rubber band is left on the played drawing: the bands are green, the
  // drawing black on white (the circle's start drew its band once more than
  // its Enter took away).
  const auto greenPixels = [](const platform::Image& shot) {
    const platform::Image part = shot.Copy(kBandLeft, kBandTop, kBandWidth, kBandHeight);
    int green = 0;
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) {
        const std::uint32_t c = part.Pixel(x, y);
        const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        green += g > r + kGreenMargin && g > b + kGreenMargin ? 1 : 0;
      }
    return green;
  };
  EXPECT_EQ(greenPixels(drawn), 0);
  EXPECT_EQ(greenPixels(played), 0);

  // Paused: the macro toolbox (docked at the right of the top bar) shows
  // its second button pressed instead of its first, and nothing else on
  // the screen changes; stopped: the toolbox is gone again.
  const platform::Image paused = run.Shot("paused");
  const platform::Image stopped = run.Shot("stopped");
  ASSERT_EQ(paused.Width(), drawn.Width());
  int changedInBar = 0, changedElsewhere = 0, barLeft = drawn.Width();
  for (int y = 0; y < drawn.Height(); ++y)
    for (int x = 0; x < drawn.Width(); ++x) {
      if ((paused.Pixel(x, y) & 0xFFFFFFu) == (drawn.Pixel(x, y) & 0xFFFFFFu)) continue;
      if (y < kTopBarHeight && x > drawn.Width() / 2) {
        ++changedInBar;
        barLeft = std::min(barLeft, x);
      } else {
        ++changedElsewhere;
      }
    }
  EXPECT_GT(changedInBar, 0) << "a toolbox button changed";
  EXPECT_EQ(changedElsewhere, 0);
  // Stop Recording takes the toolbox away: more of the bar changes again.
  int goneWithStop = 0;
  for (int y = 0; y < kTopBarHeight; ++y)
    for (int x = barLeft; x < drawn.Width(); ++x)
      goneWithStop += (stopped.Pixel(x, y) & 0xFFFFFFu) != (paused.Pixel(x, y) & 0xFFFFFFu) ? 1 : 0;
  EXPECT_GT(goneWithStop, changedInBar) << "the toolbox went with Stop Recording";

  // Stop Playback (the menu's fourth item) is greyed once the file is played.
  const std::vector<QRect> menu = run.Popups("menu");
  ASSERT_EQ(menu.size(), 1u);
  const platform::Image menuImage =
      run.Shot("menuScreen").Copy(menu[0].x(), menu[0].y(), menu[0].width(), menu[0].height());
  constexpr int kItemHeight = 22;
  constexpr int kFirstItemTop = 2;
  int dark = 0;
  for (int y = kFirstItemTop + 3 * kItemHeight; y < kFirstItemTop + 4 * kItemHeight; ++y)
    for (int x = 0; x < menuImage.Width(); ++x) {
      const std::uint32_t c = menuImage.Pixel(x, y);
      if (((c >> 16) & 0xFFu) < 64 && ((c >> 8) & 0xFFu) < 64 && (c & 0xFFu) < 64) ++dark;
    }
  EXPECT_EQ(dark, 0) << "Stop Playback greyed";
}

}  // namespace
