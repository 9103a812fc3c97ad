// The Info box on the built program under a real X server: a line drawn
// with the mouse and clicked, the Info Box bar shown from the ruler's bar
// menu, Expand opens the line's panel, whose second point takes a typed X;
// the line is stored and shown with its new end, and Undo takes it back.
// Two lines and a text selected open the Multiple panel. A text selected,
// Text Options with a typed size: the text is drawn at that height, as the
// saved drawing shows it when opened, and Undo gives the old one back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::At;
using xvfbtest::Click;
using xvfbtest::kDrawMenu;
using xvfbtest::SavedEntity;

constexpr std::uint8_t kTypeVector = 1;
constexpr char kLine[] = "key:l";
// A point of the horizontal ruler above the view (its right click opens
// the bars menu), and the Info Box item in that menu: the second from the
// bottom while no custom toolbox is kept (Customize is the last).
constexpr int kRulerX = 300, kRulerY = 101;
const std::vector<std::string> kShowInfoBoxBar{At("rclick", kRulerX, kRulerY), "key:Up", "key:Up", "key:Return"};
// The floating bar is moved to a known place of the screen; its last
// button, Expand, lies this far from its corner.
constexpr int kBarX = 500, kBarY = 750;
constexpr int kExpandDx = 361, kExpandDy = 16;
// Text Options, the sixth item (the list, a separator, then Color, Line
// Style, Material, Text Options), 23 pixels wide each.
constexpr int kTextOptionsDx = 207;
// The Text dialog opens beside the bar's first button; its Size field and
// OK button there (main-window points).
constexpr int kSizeFieldX = 733, kSizeFieldY = 850;
constexpr int kOkButtonX = 666, kOkButtonY = 956;
// Empty paper of the view, away from the text however large it grows.
constexpr int kPaperX = 200, kPaperY = 600;

std::vector<std::string> DrawLine(int x1, int y1, int x2, int y2) {
  return {kDrawMenu, kLine, Click(x1, y1), Click(x2, y2), "key:Return", "wait:1"};
}

std::vector<std::string> OpenPanel() {
  std::vector<std::string> steps = kShowInfoBoxBar;
  steps.push_back("popupmove:" + std::to_string(kBarX) + "," + std::to_string(kBarY));
  steps.push_back("shot:bar");
  steps.push_back(Click(kBarX + kExpandDx, kBarY + kExpandDy));
  return steps;
}

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

// The smallest box round the black pixels of an area of a shot.
platform::IntRect InkBox(const platform::Image& shot, const platform::IntRect& area) {
  platform::IntRect box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFFu) == 0u) {
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
  return box.right > box.left ? box : platform::IntRect{};
}

// A change shown on the screen and taken back by Undo: the three pictures
// and the view's area within them.
struct ChangeShots {
  platform::Image before, changed, undone;
  platform::IntRect area;
};

class XvfbInfoBox : public xvfbtest::XvfbDriven {
 protected:
  // The run's pictures of the change: it shows in the view, and after
  // Undo the view shows what it showed before.
  void ExpectShownAndUndone(const xvfbtest::DrivenRun& run, const char* beforeShot, const char* changedShot,
                            const char* undoneShot, const char* changeShows, const char* undoShows,
                            ChangeShots& shots) {
    shots.before = run.Shot(beforeShot);
    shots.changed = run.Shot(changedShot);
    shots.undone = run.Shot(undoneShot);
    ASSERT_FALSE(shots.before.IsNull());
    ASSERT_FALSE(shots.changed.IsNull());
    ASSERT_FALSE(shots.undone.IsNull());
    shots.area = testsupport::ViewArea(shots.before, 300);
    ASSERT_GT(shots.area.Width(), 0);
    EXPECT_GT(testsupport::DifferingPixelShareIn(shots.changed, shots.before, shots.area), 0.0) << changeShows;
    EXPECT_LT(testsupport::DifferingPixelShareIn(shots.undone, shots.before, shots.area), 0.0005) << undoShows;
  }
  // The saved drawing opened by the program, and the box round the ink of
  // the change and of the opened drawing within the view's area.
  void OpenSaved(const std::string& saved, const ChangeShots& shots, platform::Image& reference,
                 platform::IntRect& changedInk, platform::IntRect& openedInk) {
    const xvfbtest::DrivenRun opened =
        Drive(xvfbtest::kNoWindowManager, {"focus", "wait:1", Click(kPaperX, kPaperY), "wait:1", "shot:opened"}, saved);
    reference = opened.Shot("opened");
    ASSERT_FALSE(reference.IsNull());
    changedInk = InkBox(shots.changed, shots.area);
    openedInk = InkBox(reference, shots.area);
    ASSERT_FALSE(changedInk.IsEmpty());
    EXPECT_EQ(changedInk.Width(), openedInk.Width());
    EXPECT_EQ(changedInk.Height(), openedInk.Height());
  }
};

TEST_F(XvfbInfoBox, ThePanelMovesTheChosenPointAndUndoTakesItBack) {
  // Saving empties the undo store: the line is saved before the edit, and
  // the edit is undone and redone before it is saved again.
  const std::string original = sandbox_.root.File("original.hv");
  const std::string edited = sandbox_.root.File("edited.hv");
  std::vector<std::string> steps{"focus"};
  Append(steps, DrawLine(300, 400, 600, 450));
  Append(steps, xvfbtest::SaveAsSteps(original));
  Append(steps, {"focus", Click(700, 300), "wait:1", "shot:original", Click(450, 425)});
  Append(steps, OpenPanel());
  // The panel shows; once the program is idle it is given the focus: X, Y,
  // Z, then the point list, whose second entry is chosen; Enter goes to X,
  // which takes 10, and Enter leaves it. Clicks on empty paper clear the
  // selection (the second one elsewhere, so that it is no double click).
  Append(steps, {"waitwindow:^Info Box--Vector \\(0\\)$", "wait:1", "waitwindow:^Info Box--", "key:Tab", "key:Tab",
                 "key:Tab", "key:Down", "key:Return", "type:10", "key:Return", "wait:1", "screen:panel", "focus",
                 Click(700, 300), "wait:1", "shot:edited", "key:ctrl+z", "wait:1", Click(760, 330), "wait:1",
                 "shot:undone", "key:ctrl+y", "wait:1"});
  Append(steps, xvfbtest::SaveAsSteps(edited));
  const xvfbtest::DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);
  EXPECT_EQ(run.Value("^Info Box--Vector \\(0\\)$"), "shown");
  EXPECT_EQ(run.Popups("bar").size(), 1u) << "the Info Box bar floats";

  double unit = 0.0;
  const std::vector<SavedEntity> before = xvfbtest::ReadSavedDrawing(original);
  const std::vector<SavedEntity> after = xvfbtest::ReadSavedDrawing(edited, &unit);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(after[0].type, kTypeVector);
  ASSERT_EQ(after[0].points.size(), 2u);
  ASSERT_EQ(before[0].points.size(), 2u);
  EXPECT_NEAR(after[0].points[1].x, 10.0 * unit, 1e-9) << "X is typed in drawing units";
  EXPECT_NE(before[0].points[1].x, after[0].points[1].x);
  EXPECT_DOUBLE_EQ(after[0].points[1].y, before[0].points[1].y);
  EXPECT_DOUBLE_EQ(after[0].points[0].x, before[0].points[0].x);
  EXPECT_DOUBLE_EQ(after[0].points[0].y, before[0].points[0].y);

  ChangeShots shots;
  ExpectShownAndUndone(run, "original", "edited", "undone", "the edit shows", "undo shows the old line", shots);
  if (HasFatalFailure()) return;

  // The edited line on the screen is the line the stored drawing shows
  // when it is opened (there centred in the view: the box round its ink).
  platform::Image reference;
  platform::IntRect editedInk, openedInk;
  OpenSaved(edited, shots, reference, editedInk, openedInk);
  if (HasFatalFailure()) return;
  EXPECT_LT(testsupport::DifferingPixelShare(
                shots.changed.Copy(editedInk.left, editedInk.top, editedInk.Width(), editedInk.Height()),
                reference.Copy(openedInk.left, openedInk.top, openedInk.Width(), openedInk.Height())),
            0.01);
}

// A drawing of two lines and a text, made here and named on the command
// line; a window box over the whole view selects the three.
TEST_F(XvfbInfoBox, TwoLinesAndATextOpenTheMultiplePanel) {
  const std::string drawing = sandbox_.root.File("mixed.hv");
  {
    testsupport::ScopedApp scoped;
    scoped.app.m_defaultFont.faceName = "Liberation Sans";
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    PointWorkBuffer buffer;
    const auto add = [&](unsigned type, std::vector<PointRecord> points, const std::string& text) {
      for (std::size_t i = 0; i < points.size(); ++i) buffer[static_cast<int>(i)] = points[i];
      EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(points.size()), text, 0), 1);
    };
    const auto at = [](double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; };
    add(kEntVector, {at(-20, 10), at(20, 10)}, {});
    add(kEntVector, {at(-20, 0), at(20, 0)}, {});
    add(kEntText3D, {at(-20, -12), at(0, -12), at(-20, -8), at(0, -8)}, "Room");
    ASSERT_EQ(CompoundDocument(doc).SaveDocument(drawing, ContainerSaveOptions{}), 1);
  }
  std::vector<std::string> steps{"focus", "wait:1", At("down", 90, 120), At("move", 400, 400), At("move", 1100, 800),
                                 "up", "wait:1", "shot:selected"};
  Append(steps, OpenPanel());
  Append(steps, {"waitwindow:^Multiple$", "wait:1", "screen:multiple"});
  const xvfbtest::DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  EXPECT_EQ(run.Value("^Multiple$"), "shown");
}

// A text between two lines that hold the drawing's extents however large
// the text grows, so that its view opens alike before and after; the
// drawing opened on the command line.
std::string MakeTextDrawing(const std::string& path) {
  testsupport::ScopedApp scoped;
  scoped.app.m_defaultFont.faceName = "Liberation Sans";
  CHALVDoc doc;
  doc.ResetDocument();
  doc.m_n2DDrawing = 1;
  PointWorkBuffer buffer;
  const auto add = [&](unsigned type, std::vector<PointRecord> points, const std::string& text) {
    for (std::size_t i = 0; i < points.size(); ++i) buffer[static_cast<int>(i)] = points[i];
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(points.size()), text, 0), 1);
  };
  const auto at = [](double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; };
  add(kEntVector, {at(-300, -200), at(-300, 200)}, {});
  add(kEntVector, {at(400, -200), at(400, 200)}, {});
  add(kEntText3D, {at(-20, -2), at(0, -2), at(-20, 2), at(0, 2)}, "Room");
  EXPECT_EQ(CompoundDocument(doc).SaveDocument(path, ContainerSaveOptions{}), 1);
  return path;
}

constexpr std::uint8_t kTypeText = 3;
constexpr double kTypedTextSize = 9.0;

TEST_F(XvfbInfoBox, TextOptionsGivesTheSelectedTextTheTypedSize) {
  const std::string drawing = MakeTextDrawing(sandbox_.root.File("text.hv"));
  const std::string edited = sandbox_.root.File("text-sized.hv");
  // The Info Box bar is shown first and the picture before taken with it
  // (the pointer where it rests after the undo, as the rulers mark it). A
  // window box over the whole view selects everything (Text Options writes
  // only the text); the bar's Text Options; in the dialog the size is
  // typed, which ticks "Size", and OK is clicked. Clicks on empty paper
  // clear the selection.
  const std::vector<std::string> selectAll{At("down", 90, 120), At("move", 400, 400), At("move", 1100, 800), "up",
                                           "wait:1"};
  std::vector<std::string> steps{"focus", "wait:1"};
  Append(steps, kShowInfoBoxBar);
  Append(steps, {"popupmove:" + std::to_string(kBarX) + "," + std::to_string(kBarY), "focus"});
  // The window box leaves its frame on the view: the picture before has it
  // too.
  Append(steps, selectAll);
  Append(steps, {Click(kPaperX + 60, kPaperY + 20), "wait:1", "shot:before"});
  Append(steps, selectAll);
  Append(steps, {Click(kBarX + kTextOptionsDx, kBarY + kExpandDy), "waitwindow:^Text$", "wait:1",
                 Click(kSizeFieldX, kSizeFieldY), "key:ctrl+a",
                 "type:" + std::to_string(static_cast<int>(kTypedTextSize)),
                 Click(kOkButtonX, kOkButtonY), "wait:1",
                 "focus", Click(kPaperX, kPaperY), "wait:1", "shot:sized", "key:ctrl+z", "wait:1",
                 Click(kPaperX + 60, kPaperY + 20), "wait:1",
                 "shot:undone", "key:ctrl+y", "wait:1"});
  Append(steps, xvfbtest::SaveAsSteps(edited));
  const xvfbtest::DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  ASSERT_EQ(run.Value("^Text$"), "shown");

  double unit = 0.0;
  const std::vector<SavedEntity> saved = xvfbtest::ReadSavedDrawing(edited, &unit);
  const auto text = std::find_if(saved.begin(), saved.end(), [](const SavedEntity& e) { return e.type == kTypeText; });
  ASSERT_NE(text, saved.end());
  ASSERT_GE(text->points.size(), 4u);
  EXPECT_NEAR(text->points[2].y - text->points[0].y, kTypedTextSize * unit, 1e-6) << "the typed size, in drawing units";

  ChangeShots shots;
  ExpectShownAndUndone(run, "before", "sized", "undone", "the new size shows", "undo shows the old text", shots);
  if (HasFatalFailure()) return;

  // The text on the screen is the text the saved drawing shows when it is
  // opened: the lines keep the view, so the ink of both is the same.
  platform::Image reference;
  platform::IntRect sizedInk, openedInk;
  OpenSaved(edited, shots, reference, sizedInk, openedInk);
  if (HasFatalFailure()) return;
  EXPECT_LT(testsupport::DifferingPixelShareIn(shots.changed, reference, shots.area), 0.01);
}

}  // namespace
