// The selection drag image on a painted view: the picture of the moved
// selection in its own colours over the back buffer, the save-under put
// back by the next image and by the erasing call, the contrast and uniform
// colours, the give-up for a waiting mouse move, and every switch put back
// on every path, failed bitmaps included.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/halvapp.h"
#include "document/drawall.h"
#include "platform/draw/bitmap.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"
#include "view/preview/dragimage.h"
#include "view/viewwin_fixture.h"

namespace {

using platform::IntPoint;

constexpr int kWidth = 200;
constexpr int kHeight = 120;
// Palette-relative entity colours (0x02bbggrr) and their image pixels.
constexpr std::int32_t kRed = 0x020000FF;
constexpr std::uint32_t kRedRgb = 0xFF0000;
constexpr std::int32_t kBlack = 0x02000000;
constexpr std::int32_t kWhite = 0x02FFFFFF;
constexpr std::int32_t kSelection = 0x0200FF00;  // green
constexpr std::uint32_t kSelectionRgb = 0x00FF00;
constexpr std::int32_t kPaper = 0x02FFFFFF;
// The drag's reference point (the selection's handle point) and the
// cursor it is dragged to, in world units (one pixel each, y up, the
// origin at the client centre).
constexpr double kLineY = 10.0;
constexpr double kTargetY = -20.0;
constexpr int kCentreX = kWidth / 2;
constexpr int kCentreY = kHeight / 2;
// Client rows of the selected line before and after the drag.
constexpr int kLineRow = kCentreY - static_cast<int>(kLineY);
constexpr int kTargetRow = kCentreY - static_cast<int>(kTargetY);
// Columns of the moved line clear of the handle marker at its middle.
constexpr int kProbeColumns[] = {kCentreX - 18, kCentreX - 12, kCentreX + 12, kCentreX + 18};

class DragImageTest : public viewwin::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    app.app.m_crSelectionColor = kSelection;
    app.frame.SetActiveChildView(&view);
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // Two unselected black lines across the window, round the origin so
  // that the first paint keeps the origin at the client centre.
  void AddFrame() {
    AddLine(-90.0, -40.0, 90.0, -40.0, kBlack);
    AddLine(-90.0, 40.0, 90.0, 40.0, kBlack);
  }
  // The frame and the selected line.
  void AddDrawing(std::int32_t selectedColour = kRed) {
    AddFrame();
    AddLine(-20.0, kLineY, 20.0, kLineY, selectedColour);
    Select(2);
  }
  void Select(std::int32_t entity) {
    doc.SetEntityFlags(entity, kMarkSelected);
    doc.RebuildSelectionList();
    doc.Handles().count = 1;
    doc.Handles().points[0] = PointRecord{0.0, kLineY, 0.0, 1.0, 0};
    doc.m_dragPick.box.handleCount = 1;
    doc.m_wRunningCommand = kCmdMoveSelectionDrag;
  }

  // One call of the move and copy drags' picture, as the rubber band makes it.
  void Drag(double x, double y) {
    std::unique_ptr<platform::MemoryDC> dc = view.GetWindowDC();
    PointRecord target[1] = {PointRecord{x, y, 0.0, 1.0, 0}};
    DrawMoveCopyDragPreview(dc.get(), &view, target, 1);
    view.ReleaseWindowDC(std::move(dc));
  }
  // The end of the drag.
  void EndDrag() {
    std::unique_ptr<platform::MemoryDC> dc = view.GetWindowDC();
    RestoreSelectionDragImage(dc.get(), &view);
    view.ReleaseWindowDC(std::move(dc));
  }
  std::uint32_t ClientPixel(int x, int y) const { return Grab(view).Pixel(x, y) & 0xFFFFFFu; }
  platform::Image BackBufferImage() const { return view.BackBuffer()->Image(); }
};

TEST_F(DragImageTest, MovedSelectionShowsInItsOwnColourAndTheEndOfTheDragPutsEverythingBack) {
  AddDrawing();
  Show(view, kWidth, kHeight);
  const platform::Image screenBefore = Grab(view);
  const platform::Image bufferBefore = BackBufferImage();

  Drag(0.0, kTargetY);
  for (int x : kProbeColumns) EXPECT_EQ(ClientPixel(x, kTargetRow), kRedRgb) << "moved line at column " << x;
  EXPECT_EQ(ClientPixel(kCentreX - 18, kLineRow), kSelectionRgb) << "the original stays in the selection colour";
  EXPECT_EQ(ClientPixel(kCentreX + 60, kCentreY + 40), 0u) << "the unselected line shows through";
  EXPECT_EQ(ClientPixel(kCentreX + 60, kTargetRow), viewwin::kPaperRgb) << "white is transparent";

  EndDrag();
  EXPECT_EQ(Diff(Grab(view), screenBefore), "same");
  EXPECT_EQ(Diff(BackBufferImage(), bufferBefore), "same");
  EXPECT_EQ(view.dragImageState.current.width, 0);
}

TEST_F(DragImageTest, EachNewImagePutsBackWhatThePreviousOneCovered) {
  AddDrawing();
  Show(view, kWidth, kHeight);
  const platform::Image bufferBefore = BackBufferImage();
  Drag(0.0, kTargetY);
  Drag(30.0, kTargetY - 10.0);
  for (int x : kProbeColumns) EXPECT_EQ(ClientPixel(x, kTargetRow), viewwin::kPaperRgb) << x;
  EXPECT_EQ(ClientPixel(kCentreX + 30 + 18, kTargetRow + 10), kRedRgb);
  Drag(30.0, kTargetY - 10.0);  // the same place again: the same picture
  EXPECT_EQ(ClientPixel(kCentreX + 30 + 18, kTargetRow + 10), kRedRgb);
  EndDrag();
  EXPECT_EQ(Diff(BackBufferImage(), bufferBefore), "same") << "nothing left once the drag ends";
}

TEST_F(DragImageTest, ColoursOnThePaperAfterEscapeAndOnDarkPaper) {
  struct Case {
    const char* what;
    std::int32_t paper;
    std::int32_t entity;
    std::int32_t handleCount;
    std::uint32_t expect;
  };
  const Case cases[] = {
      {"own colour", kPaper, kRed, 1, kRedRgb},
      {"white on white paper turns black", kPaper, kWhite, 1, 0x000000},
      {"black on black paper turns grey, not the transparent white", kBlack, kBlack, 1, 0xE6E6E6},
      {"after Escape every entity takes the selection colour", kPaper, kRed, -1, kSelectionRgb},
  };
  for (const Case& c : cases) {
    app.app.m_crPaperColor = c.paper;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_bShowGrid = false;
    CHALVView v{&doc};
    app.frame.SetActiveChildView(&v);
    AddFrame();
    AddLine(-20.0, kLineY, 20.0, kLineY, c.entity);
    doc.SetEntityFlags(2, kMarkSelected);
    doc.RebuildSelectionList();
    doc.Handles().count = 1;
    doc.Handles().points[0] = PointRecord{0.0, kLineY, 0.0, 1.0, 0};
    doc.m_dragPick.box.handleCount = c.handleCount;
    doc.m_wRunningCommand = kCmdCopySelectionDrag;
    Show(v, kWidth, kHeight);
    std::unique_ptr<platform::MemoryDC> dc = v.GetWindowDC();
    PointRecord target[1] = {PointRecord{0.0, kTargetY, 0.0, 1.0, 0}};
    DrawMoveCopyDragPreview(dc.get(), &v, target, 1);
    v.ReleaseWindowDC(std::move(dc));
    EXPECT_EQ(Grab(v).Pixel(kCentreX, kTargetRow) & 0xFFFFFFu, c.expect) << c.what;
    app.frame.SetActiveChildView(nullptr);
  }
}

TEST_F(DragImageTest, ImageGivesUpWhenTheMouseHasMovedOnByMoreThanThreePixels) {
  // A selection of many short upright lines; the image stops before the
  // first one when the pointer has moved on.
  constexpr int kLines = 40;
  AddFrame();
  for (int i = 0; i < kLines; ++i) AddLine(-40.0 + 2.0 * i, kLineY - 5.0, -40.0 + 2.0 * i, kLineY + 5.0, kRed);
  for (int i = 0; i < kLines; ++i) doc.SetEntityFlags(2 + i, kMarkSelected);
  doc.RebuildSelectionList();
  doc.Handles().count = 1;
  doc.Handles().points[0] = PointRecord{0.0, kLineY, 0.0, 1.0, 0};
  doc.m_dragPick.box.handleCount = 1;
  doc.m_wRunningCommand = kCmdCopySelectionDrag;
  Show(view, kWidth, kHeight);
  const IntPoint start{kCentreX, kCentreY};
  struct Case {
    int dx, dy;
    bool drawn;
  };
  for (const Case c : {Case{3, -3, true}, Case{0, 0, true}, Case{4, 0, false}, Case{0, -4, false}}) {
    platform::Message drop;
    while (app.app.m_messageLoop.PeekMessage(drop, platform::kPmRemove)) {
    }
    view.lastMovePos = start;
    app.app.m_messageLoop.PostMessage(platform::kNoWindow, platform::kWmMouseMove, 0,
                                      platform::MakeLParam(start.x + c.dx, start.y + c.dy));
    Drag(0.0, kTargetY);
    EXPECT_EQ(ClientPixel(kCentreX - 40, kTargetRow) == kRedRgb, c.drawn) << c.dx << "," << c.dy;
    EXPECT_EQ(view.dragImageState.current.width > 0, true) << "the image is composed all the same";
    EndDrag();
  }
}

TEST_F(DragImageTest, SelectionDraggedOffTheWindowComposesNothingAndStillShowsTheClient) {
  AddDrawing();
  Show(view, kWidth, kHeight);
  const platform::Image before = Grab(view);
  doc.m_wRunningCommand = kCmdCopySelectionDrag;  // no handle marker follows
  Drag(1000.0, kLineY);
  EXPECT_EQ(view.dragImageState.current.width, 0);
  EXPECT_EQ(view.dragImageState.current.height, 0);
  EXPECT_EQ(view.dragImageState.mask, nullptr);
  const platform::Image after = Grab(view);
  // The client is shown from the back buffer, without the screen's
  // markers: only they differ.
  EndDrag();
  EXPECT_EQ(Diff(Grab(view), before), "same");
  EXPECT_NE(Diff(after, before), "same");
}

TEST_F(DragImageTest, EverySwitchIsPutBackOnEveryPathFailedBitmapsIncluded) {
  AddDrawing();
  app.app.m_nShadingMode = 1;
  app.app.m_nPointSelect = 1;
  doc.m_bAnimationMode = false;
  doc.m_nBackBufferDrawing = 0;
  Show(view, kWidth, kHeight);
  const platform::Image bufferBefore = BackBufferImage();
  bool failedOnce = false;
  int result = 0;
  for (int allowed = 0; allowed < 16; ++allowed) {
    {
      const platform::ScopedAllocFailure limit(allowed);
      std::unique_ptr<platform::MemoryDC> dc = view.GetWindowDC();
      result = DrawSelectionDragImage(dc.get(), &view, doc.Handles().points[0], 0, 0, nullptr, 0.0);
      view.ReleaseWindowDC(std::move(dc));
    }
    EXPECT_EQ(app.app.m_nDragImage, 0) << allowed;
    EXPECT_EQ(doc.m_nBackBufferDrawing, 0) << allowed;
    if (result == 0) {
      failedOnce = true;
      EXPECT_EQ(Diff(BackBufferImage(), bufferBefore), "same") << "a failed image leaves the buffer as it was";
    }
    EndDrag();
    EXPECT_EQ(Diff(BackBufferImage(), bufferBefore), "same") << allowed;
  }
  EXPECT_TRUE(failedOnce);
  EXPECT_EQ(result, 1) << "with enough memory the image is made";

  // The move drag around it: animation mode, shading and point selection.
  {
    const platform::ScopedAllocFailure limit(0);
    Drag(0.0, kTargetY);
  }
  EXPECT_FALSE(doc.m_bAnimationMode);
  EXPECT_EQ(app.app.m_nShadingMode, 1);
  EXPECT_EQ(app.app.m_nPointSelect, 1);
  Drag(0.0, kTargetY);
  EXPECT_EQ(ClientPixel(kCentreX + 18, kTargetRow), kRedRgb);
  EXPECT_FALSE(doc.m_bAnimationMode);
  EXPECT_EQ(app.app.m_nShadingMode, 1);
  EXPECT_EQ(app.app.m_nPointSelect, 1);
  EXPECT_EQ(doc.Handles().points[0].y, kLineY) << "the handle point is back";
}

TEST_F(DragImageTest, AnimationStepMovesFromTheDragStartAndKeepsTheCurrentPoint) {
  AddDrawing();
  doc.m_bAnimationMode = true;
  doc.m_dragPick.edit.slot[0] = PointRecord{0.0, kLineY, 0.0, 1.0, 0};
  Show(view, kWidth, kHeight);
  std::unique_ptr<platform::MemoryDC> dc = view.GetWindowDC();
  PointRecord target[1] = {PointRecord{0.0, kTargetY, 0.0, 1.0, 0}};
  DrawAnimationStepPreview(dc.get(), &view, target, 1);
  view.ReleaseWindowDC(std::move(dc));
  EXPECT_EQ(doc.m_dragPick.edit.slot[1].y, kTargetY);
  EXPECT_EQ(doc.m_animationMatrix[7], kTargetY - kLineY);
  EXPECT_TRUE(doc.m_bAnimationMode);
  for (int x : kProbeColumns) EXPECT_EQ(ClientPixel(x, kTargetRow), kRedRgb) << x;
}

}  // namespace
