// The views' shading mode: the entity drawer hands surfaces and lines to
// the single-entity drawers, whose redraw of a scene gives the whole-view
// Shade's surface pixels; the drawing is left as it was, and a pan (a new
// transform) keeps the surfaces shaded.

#include <gtest/gtest.h>

#include "render/host/scenefromdrawing.h"
#include "render/host/shadingmode.h"
#include "render/host/viewrender.h"
#include "render/shade.h"
#include "renderfixture.h"

namespace renderhosttest {
namespace {

constexpr std::uint16_t kCmdShade = 10014;

class ShadingModeRedraw : public RenderCommandTest {
 protected:
  void SetUp() override {
    RenderCommandTest::SetUp();
    AddTwoPlanesAtAnEdge();
    AddSphere();
    Fit(view);
    scoped.app.m_nShadeMethod = 1;
    scoped.app.m_nShadeAntiAlias = 0;
  }
  void TearDown() override {
    renderhost::ForgetViewShading(&view);
    RenderCommandTest::TearDown();
  }

  // The drawing as the views draw it, with "ShadingMode" on.
  platform::Bitmap Redraw() {
    scoped.app.m_nShadingMode = 1;
    platform::Bitmap picture(kWidth, kHeight, kPaper);
    platform::MemoryDC dc;
    dc.SelectBitmap(&picture);
    view.OnPrepareDC(&dc);
    double box[4];
    CHALVView::RectToViewRect(view.LogicalClientRect(), box);
    doc.DrawAllEntities(&dc, &view, box, 1, nullptr);
    dc.SelectBitmap(nullptr);
    scoped.app.m_nShadingMode = 0;
    return picture;
  }

  // The whole-view Shade of the same drawing.
  platform::Bitmap WholeShade() {
    render::RenderScene scene;
    EXPECT_TRUE(renderhost::TakeSceneFromDrawing(doc, &view, scene));
    platform::Bitmap window(kWidth, kHeight, kPaper), target(kWidth, kHeight, kPaper);
    platform::MemoryDC windowDC, targetDC;
    windowDC.SelectBitmap(&window);
    targetDC.SelectBitmap(&target);
    view.OnPrepareDC(&windowDC);
    renderhost::ProgramRenderHost host(scoped.app, doc, &view);
    renderhost::ViewTransformMapping mapping(view);
    render::CHALVShade shade(scene, mapping, host, renderhost::SettingsFromApplication(scoped.app, doc), kCmdShade);
    render::RenderTargets targets;
    targets.dc = &windowDC;
    targets.target = &targetDC;
    targets.targetBitmap = &target;
    // The view's logical client rectangle need not start at (0, 0).
    targets.client = view.LogicalClientRect();
    targets.origin = {targets.client.left, targets.client.top};
    EXPECT_NE(shade.Render(targets, nullptr, 1), 0);
    windowDC.SelectBitmap(nullptr);
    targetDC.SelectBitmap(nullptr);
    return target;
  }
};

// Surface pixels of the whole-view Shade (not paper), and those of them the
// redraw gives differently from the Shade at the pixel and at each of its
// eight neighbours: the single-entity drawer takes a face's right and
// bottom edges in, so where two faces meet their edge may shift a pixel.
struct Comparison {
  int surface = 0, differing = 0;
};
Comparison Compare(const platform::Bitmap& whole, const platform::Bitmap& redrawn) {
  Comparison c;
  const auto at = [](const platform::Bitmap& b, int x, int y) { return b.Image().Pixel(x, y) & 0xFFFFFFu; };
  for (int y = 1; y + 1 < whole.Height(); ++y)
    for (int x = 1; x + 1 < whole.Width(); ++x) {
      if (at(whole, x, y) == (kPaper & 0xFFFFFFu)) continue;
      ++c.surface;
      const std::uint32_t got = at(redrawn, x, y);
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = at(whole, x + dx, y + dy) == got;
      c.differing += !near;
    }
  return c;
}

TEST_F(ShadingModeRedraw, ARedrawGivesTheWholeViewShadeOnSurfacePixels) {
  const platform::Bitmap whole = WholeShade();
  const Untouched before = Take();
  const platform::Bitmap redrawn = Redraw();
  const Comparison c = Compare(whole, redrawn);
  ASSERT_GT(c.surface, kWidth * kHeight / 10);
  EXPECT_LE(c.differing, c.surface / 200) << "of " << c.surface << " surface pixels";
  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.GetEntityCount(), before.entities);
  EXPECT_EQ(doc.IsModified(), before.modified);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ShadingModeRedraw, APanKeepsTheSurfacesShaded) {
  const int first = ShadedPixels(Redraw());
  ASSERT_GT(first, kWidth * kHeight / 10);
  // A new transform: the drawing moves in the window and the buffers follow.
  view.currentView.viewZoom *= 0.8;
  view.BuildViewTransform();
  const platform::Bitmap moved = Redraw();
  EXPECT_GT(ShadedPixels(moved), first / 2);
  const Comparison c = Compare(WholeShade(), moved);
  ASSERT_GT(c.surface, kWidth * kHeight / 20);
  EXPECT_LE(c.differing, c.surface / 200) << "of " << c.surface << " surface pixels";
}

}  // namespace
}  // namespace renderhosttest
