// Selection Move (10169, 10170) and the move to a new location (10342):
// what each starts as, whether it builds the drag-box outline or cuts the
// pictures out of the views' back buffers, and the pictures' placement.

#include "document/transformcmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commandids.h"
#include "document/drawall.h"
#include "document/halvdoc_commandmap.h"
#include "platform/draw/bitmap.h"
#include "view/viewwin_fixture.h"

namespace {

// The first starts as the second when at least one handle point exists, so a case may enter one id
// and find the other started.
constexpr std::uint16_t kCmdSelectionMove = 10169;
constexpr std::uint16_t kCmdSelectionMoveByHandles = 10170;
constexpr int kWidth = 200;
constexpr int kHeight = 120;

// Records the ids given to Start and Feedback, and refuses a start when accept is false. Execute
// does nothing, so after a command the drawing still holds what the test put in it.
class FakeEngine final : public DocCommandEngine {
 public:
  int Start(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    started.push_back(id);
    startFlags = flags;
    return accept ? 1 : 0;
  }
  void Execute(CHALVDoc&, std::uint16_t, std::uint16_t) override {}
  void Feedback(CHALVDoc&, std::uint16_t id) override { feedback.push_back(id); }
  bool InputLocked() const override { return false; }
  void Beep() override {}

  bool accept = true;
  std::vector<std::uint16_t> started;
  std::vector<std::uint16_t> feedback;
  std::uint16_t startFlags = 0;
};

class TransformCommandsTest : public viewwin::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    app.frame.SetActiveChildView(&view);
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // A selected line from (-20, 10) to (30, 25) and an unselected one.
  void AddSelection(int handleCount) {
    AddLine(-20.0, 10.0, 30.0, 25.0, 0x020000FF);
    AddLine(-90.0, -40.0, 90.0, -40.0);
    doc.SetEntityFlags(0, kMarkSelected);
    doc.RebuildSelectionList();
    doc.Handles().count = handleCount;
    // Three handle points are filled in whatever handleCount is, at x -20, -15 and -10, so that
    // the count decides how many the commands take.
    for (int k = 0; k < 3; ++k) doc.Handles().points[k] = PointRecord{-20.0 + 5.0 * k, 10.0, 0.0, 1.0, 0};
  }
  // The outline holds the size of the selection with its minimum moved to zero: 30 - (-20) = 50
  // wide and 25 - 10 = 15 high. These are whole numbers that a double holds exactly, so == is
  // enough.
  bool OutlineBuilt() const {
    const DragBoxBlock& box = doc.m_dragPick.box;
    return box.maximum.x == 50.0 && box.maximum.y == 15.0 && box.minimum.x == 0.0;
  }
  bool PictureTaken() const { return view.dragImage.bitmap != nullptr; }
};

TEST_F(TransformCommandsTest, OutlineOrPicturesByAnimationHandlesAndFeedbackMode) {
  struct Case {
    const char* what;
    std::uint16_t command;
    bool animation;
    int handles;
    bool boundingBox;  // "UseBoundingBox": outline feedback
    // Id passed on to Start. A move with a handle point is started as kCmdSelectionMoveByHandles,
    // without one as kCmdSelectionMove; a drag keeps its id.
    std::uint16_t started;
    bool outline;
    bool pictures;
    // Id passed to Feedback afterwards: both move commands refresh as kCmdSelectionMove, even when
    // started by handles.
    std::uint16_t refreshed;
  };
  // Animation mode takes pictures whatever the handle count and the outline setting. Outside it,
  // two handles or outline feedback rule the pictures out, and then a move builds the outline
  // while a drag builds nothing.
  const Case cases[] = {
      {"move, one handle, picture feedback", kCmdSelectionMove, false, 1, false, kCmdSelectionMoveByHandles, false, true,
       kCmdSelectionMove},
      {"move, two handles", kCmdSelectionMove, false, 2, false, kCmdSelectionMoveByHandles, true, false,
       kCmdSelectionMove},
      {"move, no handle point", kCmdSelectionMove, false, 0, false, kCmdSelectionMove, false, true, kCmdSelectionMove},
      {"move, one handle, outline feedback", kCmdSelectionMoveByHandles, false, 1, true, kCmdSelectionMoveByHandles,
       true, false, kCmdSelectionMove},
      {"move in animation mode takes pictures", kCmdSelectionMove, true, 2, true, kCmdSelectionMoveByHandles, false,
       true, kCmdSelectionMove},
      {"drag, one handle, picture feedback", kCmdMoveSelectionDrag, false, 1, false, kCmdMoveSelectionDrag, false, true,
       kCmdMoveSelectionDrag},
      {"drag, two handles: nothing", kCmdMoveSelectionDrag, false, 2, false, kCmdMoveSelectionDrag, false, false,
       kCmdMoveSelectionDrag},
      {"drag, outline feedback: nothing", kCmdMoveSelectionDrag, false, 1, true, kCmdMoveSelectionDrag, false, false,
       kCmdMoveSelectionDrag},
      {"drag in animation mode", kCmdMoveSelectionDrag, true, 3, true, kCmdMoveSelectionDrag, false, true,
       kCmdMoveSelectionDrag},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_bShowGrid = false;
    AddSelection(c.handles);
    Show(view, kWidth, kHeight);
    // An earlier case may have left an outline or a picture behind; both are emptied right before
    // the command, so that what is found afterwards was made by it.
    doc.m_dragPick.box = DragBoxBlock{};
    view.dragImage = ViewDragImage{};
    doc.m_bAnimationMode = c.animation;
    doc.SetUseBoundingBox(c.boundingBox ? 1 : 0);
    FakeEngine engine;
    ASSERT_TRUE(RunSelectionTransformCommand(doc, c.command, engine)) << c.what;
    ASSERT_EQ(engine.started.size(), 1u) << c.what;
    EXPECT_EQ(engine.started[0], c.started) << c.what;
    EXPECT_EQ(engine.startFlags, kStartEndRunning) << c.what;
    EXPECT_EQ(OutlineBuilt(), c.outline) << c.what;
    EXPECT_EQ(PictureTaken(), c.pictures) << c.what;
    EXPECT_EQ(doc.m_bAnimationMode, c.animation) << c.what << ": the switch is put back";
    EXPECT_EQ(engine.feedback, std::vector<std::uint16_t>{c.refreshed}) << c.what;
  }
}

TEST_F(TransformCommandsTest, OutlineHoldsTheSizeAndTheHandlesRelativeToTheMinimum) {
  AddSelection(2);
  Show(view, kWidth, kHeight);
  FakeEngine engine;
  ASSERT_TRUE(RunSelectionTransformCommand(doc, kCmdSelectionMove, engine));
  const DragBoxBlock& box = doc.m_dragPick.box;
  // Handles are kept relative to the selection's minimum (-20, 10): the second one at x -15
  // becomes 5, and its y 10 becomes 0. The third filled point is not counted.
  EXPECT_EQ(box.handleCount, 2);
  EXPECT_DOUBLE_EQ(box.handles[0].x, 0.0);
  EXPECT_DOUBLE_EQ(box.handles[1].x, 5.0);
  EXPECT_DOUBLE_EQ(box.handles[1].y, 0.0);
  EXPECT_DOUBLE_EQ(box.maximum.z, 0.0);
}

TEST_F(TransformCommandsTest, PictureIsTheBackBufferUnderTheSelection) {
  AddSelection(1);
  Show(view, kWidth, kHeight);
  FakeEngine engine;
  ASSERT_TRUE(RunSelectionTransformCommand(doc, kCmdSelectionMove, engine));
  const ViewDragImage& picture = view.dragImage;
  ASSERT_NE(picture.bitmap, nullptr);
  // The line's view extents, widened by 1.01 on the left and top.
  double min[3], max[3];
  doc.ComputeDrawingExtents(view, min, max, 1, 0);
  // The casts drop the fraction: a minimum of 40.5 gives 39.49 and so 39, and an extent of 100.7
  // gives 100 + 1 = 101 pixels.
  EXPECT_EQ(picture.x, static_cast<int>(min[0] - 1.01));
  EXPECT_EQ(picture.y, static_cast<int>(min[1] - 1.01));
  EXPECT_EQ(picture.width, static_cast<int>(max[0] - min[0]) + 1);
  EXPECT_EQ(picture.height, static_cast<int>(max[1] - min[1]) + 1);
  const platform::Image& buffer = view.BackBuffer()->Image();
  const platform::IntPoint origin = view.backBufferOrigin;
  int differing = 0;
  int drawn = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t pixel = picture.bitmap->Image().Pixel(x, y);
      // Picture coordinates are the view's, while the buffer starts at backBufferOrigin, so the
      // origin is subtracted to find the same pixel in it.
      if (pixel != buffer.Pixel(picture.x + x - origin.x, picture.y + y - origin.y)) ++differing;
      // The top byte is masked off, because only the colour counts against the paper. Without this
      // count two blank areas would pass as equal.
      if ((pixel & 0xFFFFFFu) != viewwin::kPaperRgb) ++drawn;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(drawn, 40) << "the selection is in the picture";
}

TEST_F(TransformCommandsTest, PicturesOutsideOrAcrossTheClientEdges) {
  // The window is shown on a drawing round the origin first, so that the
  // selection added afterwards keeps its place.
  AddLine(-90.0, -40.0, 90.0, 40.0);
  Show(view, kWidth, kHeight);
  const platform::IntRect client = view.LogicalClientRect();
  struct Case {
    const char* what;
    double x0, x1;
  };
  const Case cases[] = {
      {"wholly to the right: empty, at the bottom-right corner", 400.0, 450.0},
      {"wholly to the left: empty, at the top-left corner", -400.0, -350.0},
      {"sticking out on the left: cut at the left edge", -150.0, -80.0},
  };
  for (const Case& c : cases) {
    // Removes the previous case's line from the end and keeps the first one, so that the new line
    // is entity 1 each time.
    while (doc.GetEntityCount() > 1) {
      doc.SetEntityFlags(doc.GetEntityCount() - 1, kMarkSelected);
      doc.DeleteMarkedEntities(kMarkSelected, 0);
    }
    AddLine(c.x0, 10.0, c.x1, 25.0);
    doc.SetEntityFlags(1, kMarkSelected);
    doc.RebuildSelectionList();
    // Pictures are cut from the back buffer, so the new line has to be drawn into it before they
    // are taken.
    view.RedrawView();
    TakeSelectionPictures(doc);
    const ViewDragImage& p = view.dragImage;
    double min[3], max[3];
    doc.ComputeDrawingExtents(view, min, max, 1, 0);
    if (c.x0 > 0) {
      EXPECT_EQ(p.x, client.right) << c.what;
      EXPECT_EQ(p.y, client.bottom) << c.what;
      EXPECT_EQ(p.width, 0) << c.what;
    } else if (c.x1 < -200) {
      EXPECT_EQ(p.x, client.left) << c.what;
      EXPECT_EQ(p.y, client.top) << c.what;
      EXPECT_EQ(p.width, 0) << c.what;
    } else {
      EXPECT_EQ(p.x, client.left) << c.what;
      // The right end stays where the selection ends.
      EXPECT_EQ(p.x + p.width, static_cast<int>(min[0] - 1.01) + static_cast<int>(max[0] - min[0]) + 1) << c.what;
      EXPECT_EQ(p.height, static_cast<int>(max[1] - min[1]) + 1) << c.what;
    }
    EXPECT_EQ(p.bitmap != nullptr, p.width > 0) << c.what;
  }
}

TEST_F(TransformCommandsTest, RefusedStartOrNoSelectionLeavesTheFeedbackAlone) {
  AddSelection(2);
  Show(view, kWidth, kHeight);
  FakeEngine refusing;
  refusing.accept = false;
  // The result only says that the id belongs to these commands; a refused start still returns
  // true.
  ASSERT_TRUE(RunSelectionTransformCommand(doc, kCmdSelectionMove, refusing));
  EXPECT_FALSE(OutlineBuilt());
  EXPECT_TRUE(refusing.feedback.empty());

  // Clearing the flags and rebuilding the list leaves no selection, and the command then returns
  // true without calling Start.
  doc.SetEntityFlags(0, 0);
  doc.RebuildSelectionList();
  FakeEngine engine;
  ASSERT_TRUE(RunSelectionTransformCommand(doc, kCmdMoveSelectionDrag, engine));
  EXPECT_TRUE(engine.started.empty());
  EXPECT_FALSE(RunSelectionTransformCommand(doc, 10171, engine)) << "not one of these commands";
}

}  // namespace
