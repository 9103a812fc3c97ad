// A drawing saved, closed and opened again from the File menu shows the
// same picture in its window.

#include <gtest/gtest.h>

#include "platform/draw/image.h"


#include "app/commandids.h"
#include "filecmdfixture.h"
#include "platform/draw/bitmap.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

using filecmdtest::DrawingWindowsFixture;
class ReopenedDrawing : public DrawingWindowsFixture {};

// Paints the active drawing's view now and returns what its window shows.
platform::Image ShownPicture(CMainFrame& frame) {
  CHALVView* view = frame.GetActiveChildView();
  if (!view) return {};
  view->Invalidate(true);
  view->UpdateWindowNow();
  platform::Bitmap shot;
  if (!view->GrabClientImage(shot)) return {};
  return shot.Image();
}

TEST_F(ReopenedDrawing, ShowsTheSamePictureAfterSaveCloseAndOpen) {
  frame().Window()->Resize(800, 600);
  // A house of lines large enough to fill part of the window.
  CHALVDoc drawn;
  const double house[][4] = {{0, 0, 200, 0}, {200, 0, 200, 120}, {200, 120, 0, 120}, {0, 120, 0, 0}, {0, 120, 100, 190}, {100, 190, 200, 120}};
  for (const auto& l : house) doctest::AddLine(drawn, l[0], l[1], l[2], l[3]);
  const std::string path = scoped.settingsDir.path() + "/house.hv";
  ASSERT_EQ(CompoundDocument(drawn).SaveDocument(path, ContainerSaveOptions{}), 1);
  AnswerDialogWith({path});
  Command(57601);
  Pump();
  ASSERT_EQ(Children(), 1u);
  const platform::Image before = ShownPicture(frame());
  ASSERT_FALSE(before.IsNull());

  Command(10019);  // save under its own name
  Pump();
  Command(57602);  // close
  Pump();
  ASSERT_EQ(Children(), 0u);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

  AnswerDialogWith({path});
  Command(57601);
  Pump();
  ASSERT_EQ(Children(), 1u);
  const platform::Image after = ShownPicture(frame());
  ASSERT_FALSE(after.IsNull());
  EXPECT_EQ(before, after);
  // Lines were drawn: the picture is not blank paper.
  int inked = 0;
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x) inked += after.Pixel(x, y) != after.Pixel(0, 0);
  EXPECT_GT(inked, 300);
}

// Where the active window shows a world point: from the window's scrolled
// top left corner.
PointRecord OnScreen(CMainFrame& frame, const PointRecord& world) {
  CHALVView* view = frame.GetActiveChildView();
  PointRecord v{};
  if (!view) return v;
  view->WorldToView(world, v);
  const platform::IntRect client = view->LogicalClientRect();
  v.x -= client.left;
  v.y -= client.top;
  return v;
}

TEST_F(ReopenedDrawing, ComesBackAtTheZoomAndPlaceItWasSavedWith) {
  frame().Window()->Resize(800, 600);
  const std::string path = SavedDrawing("zoomed.hv", 8);
  AnswerDialogWith({path});
  Command(57601);
  Pump();
  ASSERT_EQ(Children(), 1u);
  CHALVView* view = frame().GetActiveChildView();
  ASSERT_NE(view, nullptr);
  const double openedZoom = view->currentView.viewZoom;
  // Zoomed in about a point off the middle, and moved.
  const PointRecord about{7.0, 2.0, 0.0, 1.0, 0};
  {
    CHALVZoom zoom(view->GetDocument());
    for (int i = 0; i < 6; ++i) zoom.Zoom(*view, kCmdZoomIn, &about, 1);
    zoom.Pan(*view, PointRecord{0.0, 0.0, 0.0, 1.0, 0}, PointRecord{3.0, 1.0, 0.0, 1.0, 0});
  }
  const double savedZoom = view->currentView.viewZoom;
  ASSERT_GT(savedZoom, openedZoom * 3.0);
  const PointRecord marks[] = {{0.0, 0.0, 0.0, 1.0, 0}, {10.0, 12.0, 0.0, 1.0, 0}};
  std::vector<PointRecord> saved;
  for (const PointRecord& m : marks) saved.push_back(OnScreen(frame(), m));

  Command(10019);  // save under its own name
  Pump();
  Command(57602);  // close
  Pump();
  ASSERT_EQ(Children(), 0u);

  AnswerDialogWith({path});
  Command(57601);
  Pump();
  ASSERT_EQ(Children(), 1u);
  ASSERT_NE(frame().GetActiveChildView(), nullptr);
  EXPECT_DOUBLE_EQ(frame().GetActiveChildView()->currentView.viewZoom, savedZoom);
  constexpr double kPixelTolerance = 1e-6;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const PointRecord now = OnScreen(frame(), marks[i]);
    EXPECT_NEAR(now.x, saved[i].x, kPixelTolerance) << "point " << i;
    EXPECT_NEAR(now.y, saved[i].y, kPixelTolerance) << "point " << i;
  }
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

}  // namespace
