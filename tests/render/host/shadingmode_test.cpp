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
#include "view/symbolfixture.h"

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

// A symbol among the surfaces: the redraw draws it and the drawing keeps
// its entities, records and modified flag, redraw after redraw.
TEST_F(ShadingModeRedraw, ASymbolLeavesTheDrawingAsItWas) {
  using symboltest::BlockBuilder;
  using symboltest::Record;
  BlockBuilder b({P(0, 0)}, 1.0);
  b.Add(Record(kEntPlane), {P(0, 0), P(80, 0), P(80, 80, 40), P(0, 80, 40), P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(-60, 80)});
  b.Register(doc, "roof.hvd");
  const platform::Bitmap without = Redraw();
  // Above the roofs and the sphere: its plane is in sight.
  std::vector<PointRecord> insert = symboltest::InsertPoints({P(-20, -40, 100)});
  ASSERT_EQ(doc.AddEntity(kEntSymbol, insert.data(), 5, "roof.hvd", 0), 1);
  doc.SetModifiedFlag(false);
  const Untouched before = Take();
  const platform::Bitmap first = Redraw();
  EXPECT_GT(ShadedPixels(first), kWidth * kHeight / 10);
  EXPECT_FALSE(first.Image() == without.Image()) << "the symbol is drawn";
  const platform::Bitmap second = Redraw();
  EXPECT_TRUE(first.Image() == second.Image());
  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.GetEntityCount(), before.entities);
  EXPECT_EQ(doc.IsModified(), before.modified);
  EXPECT_TRUE(boxes.boxes.empty());
}

// Symbols alone: their pieces in shading mode are what the whole-view Shade
// of the drawing (which takes the symbols apart) shows, a text among them
// is drawn by its own drawer, and nothing of the pieces stays behind.
class ShadingModeSymbols : public ShadingModeRedraw {
 protected:
  void SetUp() override {
    RenderCommandTest::SetUp();
    scoped.app.m_nShadeMethod = 1;
    scoped.app.m_nShadeAntiAlias = 0;
  }
  void AddRoofSymbol(const std::string& file, bool withText) {
    using symboltest::BlockBuilder;
    using symboltest::Record;
    BlockBuilder b({P(0, 0)}, 1.0);
    b.Add(Record(kEntPlane), {P(-100, -80, 0), P(100, -80, 0), P(100, 0, 60), P(-100, 0, 60), P(-100, -80, 0)});
    b.Add(Record(kEntPlane), {P(-100, 0, 60), P(100, 0, 60), P(100, 80, 0), P(-100, 80, 0), P(-100, 0, 60)});
    b.Add(Record(kEntVector), {P(-100, -80, 80), P(100, 80, 80)});
    if (withText) {
      // A 3-D text lying over the roofs, its four corners.
      EntityRecord text = Record(kEntText3D);
      b.Add(text, {P(-90, 40, 70), P(-10, 40, 70), P(-90, 70, 70), P(-10, 70, 70)},
            "Roof" + FormatFontSuffix(400, 0, 0, 34, "Liberation Sans"));
    }
    b.Register(doc, file);
  }
  void Insert(const std::string& file, double x, double y) {
    std::vector<PointRecord> insert = symboltest::InsertPoints({P(x, y)});
    ASSERT_EQ(doc.AddEntity(kEntSymbol, insert.data(), 5, file, 0), 1);
  }
};

TEST_F(ShadingModeSymbols, ASymbolsPiecesAreShadedAsTheWholeViewShadeShowsThem) {
  AddRoofSymbol("roofs.hvd", false);
  Insert("roofs.hvd", 0, 0);
  Insert("roofs.hvd", 60, 120);
  Fit(view);
  doc.SetModifiedFlag(false);
  const Untouched before = Take();
  const platform::Bitmap whole = WholeShade();
  const platform::Bitmap redrawn = Redraw();
  const Comparison c = Compare(whole, redrawn);
  ASSERT_GT(c.surface, kWidth * kHeight / 10);
  EXPECT_LE(c.differing, c.surface / 200) << "of " << c.surface << " surface pixels";
  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.GetEntityCount(), before.entities);
  EXPECT_EQ(doc.GetPointCount(), before.points);
  EXPECT_EQ(doc.GetSerialCounter(), before.serial);
  EXPECT_EQ(doc.IsModified(), before.modified);
}

// A text among the pieces goes to its own drawer through a short-lived
// explode of the symbol: the roofs are shaded as without it, and the
// drawing keeps its entities, serial and modified flag, redraw after redraw.
TEST_F(ShadingModeSymbols, ATextInASymbolLeavesTheRoofsAndTheDrawingAsTheyWere) {
  AddRoofSymbol("plain.hvd", false);
  AddRoofSymbol("texted.hvd", true);
  Insert("plain.hvd", 0, 0);
  Fit(view);
  const platform::Bitmap plain = Redraw();
  doc.DropEntitiesFrom(0, 0, doc.Strings().GetLastUsedByte());
  Insert("texted.hvd", 0, 0);
  doc.SetModifiedFlag(false);
  const Untouched before = Take();
  const platform::Bitmap texted = Redraw();
  const Comparison c = Compare(plain, texted);
  ASSERT_GT(c.surface, kWidth * kHeight / 10);
  EXPECT_LE(c.differing, c.surface / 20) << "the roofs are the same";
  EXPECT_EQ(Redraw().Image(), texted.Image()) << "redraw after redraw";
  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.GetEntityCount(), before.entities);
  EXPECT_EQ(doc.GetPointCount(), before.points);
  EXPECT_EQ(doc.GetSerialCounter(), before.serial);
  EXPECT_EQ(doc.IsModified(), before.modified);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace renderhosttest
