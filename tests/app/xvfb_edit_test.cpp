// Editing the selection on the built program under a real X server: lines
// drawn with the mouse are selected by a click, a Shift-click, a window box
// and a Ctrl crossing box, dragged to a new place, undone and redone,
// erased, copied to the X clipboard and pasted into a second drawing; text
// another program puts on the clipboard pastes as texts; a snap chosen from
// the menu acts on the next click. Runs save their drawing through the File
// menu and the test reads it back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::At;
using xvfbtest::Click;
using xvfbtest::DrivenRun;
using xvfbtest::kDrawMenu;
using xvfbtest::SavedEntity;

constexpr std::uint8_t kTypeVector = 1;
constexpr std::uint8_t kTypeText = 3;
constexpr char kLine[] = "key:l";
// The snap submenu sits just above Point Control, the Draw menu's last item.
constexpr char kSnapMenu[] = "key:Up Up Return";
constexpr char kGravity[] = "key:g";
// "SelectionColor" of a new installation (0x00BBGGRR 0xC800C8) as a pixel.
constexpr std::uint32_t kSelectionPixel = 0xC800C8u;
constexpr std::uint32_t kPaperPixel = 0xFFFFFFFFu;
// The private clipboard type of the program's drawings.
constexpr char kPrivateType[] = "application/x-halv-halvorine-97";
constexpr char kPngType[] = "image/png";


// The screen rows of the three lines the selection runs draw.
constexpr int kLeft = 200, kRight = 400;
constexpr int kRow1 = 200, kRow2 = 300, kRow3 = 400;
// The crossing box's centre, where it puts the handle point, and the drag.
constexpr int kHandleX = 310, kHandleY = 235;
constexpr int kDragX = 30, kDragY = 60;
// The least width of a row of the drawing area.
constexpr int kViewRun = 300;

std::vector<std::string> DrawLine(int x1, int y1, int x2, int y2) {
  return {kDrawMenu, kLine, Click(x1, y1), Click(x2, y2), "key:Return", "wait:1"};
}

// Pixels of the selection colour in a band of rows of the dump.
int SelectedPixelsInRows(const platform::Image& shot, int fromY, int toY) {
  int n = 0;
  for (int y = std::max(0, fromY); y < std::min(shot.Height(), toY); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFFu) == kSelectionPixel) ++n;
  return n;
}

// The shot with paper over the handle marks round `points`.
platform::Image WithoutMarks(platform::Image shot, const std::vector<platform::IntPoint>& points) {
  constexpr int kMarkReach = 6;
  for (const platform::IntPoint& p : points)
    for (int y = std::max(0, p.y - kMarkReach); y <= std::min(shot.Height() - 1, p.y + kMarkReach); ++y)
      for (int x = std::max(0, p.x - kMarkReach); x <= std::min(shot.Width() - 1, p.x + kMarkReach); ++x)
        shot.SetPixel(x, y, kPaperPixel);
  return shot;
}

// Black (ink) pixels in a band of rows.
int InkPixelsInRows(const platform::Image& shot, int fromY, int toY) {
  int n = 0;
  for (int y = std::max(0, fromY); y < std::min(shot.Height(), toY); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFFu) == 0u) ++n;
  return n;
}

class XvfbEdit : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    xvfbtest::XvfbDriven::SetUp();
    if (IsSkipped()) return;
    if (xvfbtest::FindOnPath("xclip").empty()) GTEST_SKIP() << "xclip is not installed";
  }
};

TEST_F(XvfbEdit, ClickShiftWindowAndCrossingSelectThenADragMovesUndoRedoAndDelete) {
  std::vector<std::string> steps{"focus"};
  for (int row : {kRow1, kRow2, kRow3})
    for (const std::string& s : DrawLine(kLeft, row, kRight, row)) steps.push_back(s);
  const std::vector<std::string> selecting{
      // A click on nothing clears what the lines left selected.
      Click(700, 600), "shot:none",
      Click(300, kRow1), "shot:pick",
      At("shiftclick", 300, kRow2), "shot:shift",
      // A window round the third line alone.
      At("down", 150, 350), At("move", 300, 420), At("move", 450, 450), "up", "shot:window",
      // Ctrl: a crossing box through the first two lines' middles.
      "hold:ctrl", At("down", 300, 150), At("move", 310, 250), At("move", 320, 320), "up", "release:ctrl", "shot:crossing",
      // A press on the handle point (the crossing box's centre) drags the
      // selection; its picture shows mid-drag.
      At("down", kHandleX, kHandleY), At("move", kHandleX + 10, kHandleY + 20),
      At("move", kHandleX + kDragX, kHandleY + kDragY), "wait:1", "shot:middrag", "up", "wait:1", "shot:moved",
      "key:ctrl+z", "wait:1", "shot:undone",
      "key:ctrl+y", "wait:1", "shot:redone",
      "key:Delete", "wait:1", "shot:deleted"};
  steps.insert(steps.end(), selecting.begin(), selecting.end());
  auto [run, entities] = RunAndRead(steps);

  const platform::Image none = run.Shot("none");
  ASSERT_FALSE(none.IsNull());
  EXPECT_EQ(SelectedPixelsInRows(none, 0, none.Height()), 0) << "nothing selected after a click on nothing";
  // Row bands of the dumps (window coordinates are those of the steps).
  const auto band = [](int row) { return std::pair<int, int>{row - 4, row + 5}; };
  struct Expect {
    const char* shot;
    bool row1, row2, row3;
  };
  for (const Expect& e : {Expect{"pick", true, false, false}, Expect{"shift", true, true, false},
                          Expect{"window", false, false, true}, Expect{"crossing", true, true, false}}) {
    const platform::Image shot = run.Shot(e.shot);
    ASSERT_FALSE(shot.IsNull()) << e.shot;
    const bool rows[] = {e.row1, e.row2, e.row3};
    const int ys[] = {kRow1, kRow2, kRow3};
    for (int i = 0; i < 3; ++i) {
      const auto [from, to] = band(ys[i]);
      EXPECT_EQ(SelectedPixelsInRows(shot, from, to) > 50, rows[i]) << e.shot << ": line " << i + 1;
    }
  }
  // Mid-drag the picture shows the two lines in their own colour at the
  // pointer's offset, where nothing was drawn before.
  const platform::Image middrag = run.Shot("middrag");
  ASSERT_FALSE(middrag.IsNull());
  for (int row : {kRow1 + kDragY, kRow2 + kDragY})
    EXPECT_GT(InkPixelsInRows(middrag, row - 4, row + 5), 50) << "the picture follows the pointer: row " << row;

  const platform::Image moved = run.Shot("moved");
  for (int row : {kRow1 + kDragY, kRow2 + kDragY})
    EXPECT_GT(SelectedPixelsInRows(moved, row - 4, row + 5), 50) << "moved, still selected: row " << row;
  for (int row : {kRow1, kRow2})
    EXPECT_EQ(SelectedPixelsInRows(moved, row - 4, row + 5), 0) << "nothing left at the old place: row " << row;
  // The drawing area of a shot whose lines are all black (a selected line
  // is no paper or ink, so it would narrow the area found).
  const platform::IntRect area = testsupport::ViewArea(none, kViewRun);
  ASSERT_TRUE(area.Contains(kLeft, kRow1) && area.Contains(kRight + kDragX, kRow3 + kDragY)) << "the lines' area";
  // Undo gives back the lines, not the handle point: it stays where the
  // drag took it, so its mark is left out at both places.
  const std::vector<platform::IntPoint> marks{{kHandleX, kHandleY}, {kHandleX + kDragX, kHandleY + kDragY}};
  EXPECT_EQ(testsupport::DifferingPixelShareIn(WithoutMarks(run.Shot("undone"), marks),
                                               WithoutMarks(run.Shot("crossing"), marks), area),
            0.0)
      << "undo";
  EXPECT_EQ(testsupport::DifferingPixelShareIn(run.Shot("redone"), moved, area), 0.0) << "redo";
  const platform::Image deleted = run.Shot("deleted");
  EXPECT_EQ(SelectedPixelsInRows(deleted, 0, deleted.Height()), 0);

  ASSERT_EQ(entities.size(), 1u) << "the moved lines were erased";
  ASSERT_EQ(entities[0].type, kTypeVector);
  EXPECT_DOUBLE_EQ(entities[0].points[0].y, entities[0].points[1].y);
  EXPECT_GT(SelectedPixelsInRows(run.Shot("undone"), kRow1 - 4, kRow1 + 5), 50) << "undo put the line back";
}

TEST_F(XvfbEdit, CopyOffersThePrivateTypeAndAPictureAndPasteIntoASecondDrawingPlacesTheSame) {
  std::vector<std::string> steps{"focus"};
  for (const std::string& s : DrawLine(kLeft, kRow1, kRight, kRow2)) steps.push_back(s);
  for (const std::string& s : DrawLine(kLeft, kRow3, kRight, kRow3)) steps.push_back(s);
  const std::vector<std::string> copying{"key:ctrl+a", "key:ctrl+c", "wait:1", "cliptargets:targets", "clippng:copy",
                                         "key:ctrl+n", "wait:1", "focus", "key:ctrl+v", "wait:1", Click(500, 500),
                                         "wait:1"};
  steps.insert(steps.end(), copying.begin(), copying.end());
  auto [run, pasted] = RunAndRead(steps);

  const std::string targets = run.Value("targets");
  EXPECT_NE(targets.find(kPrivateType), std::string::npos) << targets;
  EXPECT_NE(targets.find(kPngType), std::string::npos) << targets;
  platform::Image picture;
  ASSERT_TRUE(platform::ImageLoadPng(run.DumpPath("copy.png"), picture)) << "the clipboard picture decodes";
  EXPECT_GT(picture.Width(), 10);

  ASSERT_EQ(pasted.size(), 2u) << "the second drawing holds the pasted lines";
  for (const SavedEntity& e : pasted) EXPECT_EQ(e.type, kTypeVector);
  // The same shapes: the slanted line and the level one keep their lengths.
  const auto length = [](const SavedEntity& e) {
    return std::hypot(e.points[1].x - e.points[0].x, e.points[1].y - e.points[0].y);
  };
  EXPECT_GT(length(pasted[0]), length(pasted[1]));
  EXPECT_DOUBLE_EQ(pasted[1].points[0].y, pasted[1].points[1].y);
}

TEST_F(XvfbEdit, TextOnTheClipboardPastesAsOneTextPerLine) {
  auto [run, entities] =
      RunAndRead({"cliptext:first line\\nsecond line\\n", "focus", "key:ctrl+v", "wait:1", Click(300, 300), "wait:1"});
  ASSERT_EQ(entities.size(), 2u);
  for (const SavedEntity& e : entities) EXPECT_EQ(e.type, kTypeText);
  EXPECT_GT(entities[0].points[0].y, entities[1].points[0].y) << "the first line on top";
}

TEST_F(XvfbEdit, GravityFromTheMenuEntersTheNearestVertexOnTheNextClick) {
  std::vector<std::string> steps{"focus"};
  for (const std::string& s : DrawLine(kLeft, kRow1, kRight, kRow1 + 50)) steps.push_back(s);
  const std::vector<std::string> snapping{kDrawMenu, kLine, Click(600, 500), kDrawMenu, kSnapMenu, kGravity,
                                          Click(kRight + 4, kRow1 + 53), "key:Return", "wait:1"};
  steps.insert(steps.end(), snapping.begin(), snapping.end());
  auto [run, entities] = RunAndRead(steps);
  ASSERT_EQ(entities.size(), 2u);
  ASSERT_EQ(entities[1].points.size(), 2u);
  EXPECT_DOUBLE_EQ(entities[1].points[1].x, entities[0].points[1].x);
  EXPECT_DOUBLE_EQ(entities[1].points[1].y, entities[0].points[1].y);
}

}  // namespace
