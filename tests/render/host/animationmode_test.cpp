// The animation drawing modes (commands 10635 and 10636) in the views'
// ordinary drawing: the selected planes are drawn at the positions their
// entity matrices give them, shaded (or as hidden-line outlines) against
// the unselected surfaces' depths; the unselected ones keep their plain
// drawer, and the drawing is left as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/vecmath.h"
#include "document/keyframes.h"
#include "exchange/export.h"
#include "platform/video/avireader.h"
#include "render/host/shadingmode.h"
#include "support/tempdir.h"
#include "view/animframe.h"
#include "renderfixture.h"
#include "view/symbolfixture.h"

namespace renderhosttest {
namespace {

class AnimationDrawing : public RenderCommandTest {
 protected:
  void SetUp() override {
    RenderCommandTest::SetUp();
    scoped.app.m_nShadeMethod = 1;
    scoped.app.m_nShadeAntiAlias = 0;
    // A plane on the left, and on the right one of the same size nearer
    // the viewer (the fixture's view has the smaller depth at lower z).
    AddPlane({P(-160, -60, 0), P(-40, -60, 0), P(-40, 60, 0), P(-160, 60, 0)});
    AddPlane({P(40, -60, -50), P(160, -60, -50), P(160, 60, -50), P(40, 60, -50)});
    Fit(view);
    doc.m_bAnimationMode = true;
  }
  void TearDown() override {
    renderhost::ForgetViewShading(&view);
    RenderCommandTest::TearDown();
  }

  void Select(std::int32_t e) {
    doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }
  void Move(std::int32_t e, double dx, double dy, double dz) {
    double m[16];
    TranslationMatrix4(Vector3{dx, dy, dz}, m);
    ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
    doc.m_entityMatrices.SetLast(e, m);
  }

  platform::Bitmap Redraw() {
    platform::Bitmap picture(kWidth, kHeight, kPaper);
    platform::MemoryDC dc;
    dc.SelectBitmap(&picture);
    view.OnPrepareDC(&dc);
    double box[4];
    CHALVView::RectToViewRect(view.LogicalClientRect(), box);
    doc.DrawAllEntities(&dc, &view, box, 1, nullptr);
    dc.SelectBitmap(nullptr);
    return picture;
  }

  // Pixels of a shaded face: neither paper nor the plain drawer's black.
  struct Shaded {
    int count = 0;
    double meanX = 0.0;
  };
  static Shaded ShadedPixels(const platform::Bitmap& b) {
    Shaded s;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const std::uint32_t p = b.Image().Pixel(x, y) & 0xFFFFFFu;
        if (p == (kPaper & 0xFFFFFFu) || p == 0) continue;
        ++s.count;
        s.meanX += x;
      }
    if (s.count > 0) s.meanX /= s.count;
    return s;
  }
};

TEST_F(AnimationDrawing, TheSelectedPlaneIsShadedWhereItsMatrixPutsIt) {
  doc.m_animationKeys.shadedDisplay = true;
  const platform::Bitmap none = Redraw();
  EXPECT_EQ(ShadedPixels(none).count, 0) << "nothing selected: every entity drawn plainly";

  Select(0);
  doc.SetModifiedFlag(false);
  const Untouched before = Take();
  const Shaded still = ShadedPixels(Redraw());
  ASSERT_GT(still.count, kWidth * kHeight / 20);
  EXPECT_LT(still.meanX, kWidth / 2) << "the left plane";

  // Moved right by 60 units, still clear of the near plane.
  Move(0, 60, 0, 0);
  const Shaded moved = ShadedPixels(Redraw());
  ASSERT_GT(moved.count, kWidth * kHeight / 40);
  EXPECT_GT(moved.meanX, still.meanX + 5) << "drawn where the matrix puts it";
  // A frame after: the matrix changed again, the buffers follow it.
  double m[16];
  TranslationMatrix4(Vector3{0, 0, 0}, m);
  doc.m_entityMatrices.SetLast(0, m);
  EXPECT_NEAR(ShadedPixels(Redraw()).meanX, still.meanX, 1.0);

  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.GetEntityCount(), before.entities);
  EXPECT_EQ(doc.GetPointCount(), before.points);
  EXPECT_EQ(doc.IsModified(), before.modified);
  EXPECT_TRUE(boxes.boxes.empty());
}

// Frame after frame the depth buffers are kept and filled again (made anew
// only when the moved selection's box changes size): each frame's picture
// is the one a first drawing with new buffers gives, in both styles.
TEST_F(AnimationDrawing, KeptDepthBuffersDrawWhatNewOnesDraw) {
  Select(0);
  Move(0, 0, 0, 0);
  const double steps[] = {0.0, 7.0, 13.5, 13.75, 30.0, -20.0, 0.0};
  for (const bool shaded : {true, false}) {
    SCOPED_TRACE(shaded ? "shaded" : "hidden lines");
    doc.m_animationKeys.shadedDisplay = shaded;
    doc.m_animationKeys.hiddenLineDisplay = !shaded;
    renderhost::ForgetViewShading(&view);
    for (const double dx : steps) {
      double m[16];
      TranslationMatrix4(Vector3{dx, 0.5 * dx, 0}, m);
      doc.m_entityMatrices.SetLast(0, m);
      const platform::Bitmap kept = Redraw();
      renderhost::ForgetViewShading(&view);
      const platform::Bitmap fresh = Redraw();
      ASSERT_EQ(kept.Width(), fresh.Width());
      int differing = 0;
      for (int y = 0; y < kept.Height(); ++y)
        for (int x = 0; x < kept.Width(); ++x)
          differing += (kept.Image().Pixel(x, y) & 0xFFFFFFu) != (fresh.Image().Pixel(x, y) & 0xFFFFFFu);
      EXPECT_EQ(differing, 0) << "moved by " << dx;
      if (shaded) EXPECT_GT(ShadedPixels(kept).count, 0);
    }
  }
}

// The unselected near plane's depths hide the part of the moved plane that
// lies behind it; brought nearer than it, the whole moved plane shows.
TEST_F(AnimationDrawing, TheUnselectedSurfacesHideWhatLiesBehindThem) {
  PointRecord low{}, near{};
  view.WorldToView(P(0, 0, 0), low);
  view.WorldToView(P(0, 0, -50), near);
  ASSERT_LT(near.z, low.z) << "the fixture's view";
  doc.m_animationKeys.shadedDisplay = true;
  Select(0);
  const int alone = ShadedPixels(Redraw()).count;
  ASSERT_GT(alone, kWidth * kHeight / 20);
  Move(0, 140, 0, 0);  // now behind the near plane, 60 of its 120 units
  const int under = ShadedPixels(Redraw()).count;
  EXPECT_LT(under, alone * 3 / 4);
  double m[16];
  TranslationMatrix4(Vector3{140, 0, -100}, m);
  doc.m_entityMatrices.SetLast(0, m);
  const int over = ShadedPixels(Redraw()).count;
  EXPECT_GT(over, alone * 9 / 10);
}

// Hidden-line drawing of the selection: outlines only, and the unselected
// near plane's depths still hide the part of the outline behind it.
TEST_F(AnimationDrawing, HiddenLineDrawingGivesOutlinesOnly) {
  doc.m_animationKeys.hiddenLineDisplay = true;
  Select(0);
  const platform::Bitmap plain = [&] {
    doc.m_bAnimationMode = false;
    platform::Bitmap b = Redraw();
    doc.m_bAnimationMode = true;
    return b;
  }();
  const platform::Bitmap outlined = Redraw();
  EXPECT_LT(ShadedPixels(outlined).count, kWidth * kHeight / 50) << "no faces filled";
  int inked = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) inked += (outlined.Image().Pixel(x, y) & 0xFFFFFFu) != (kPaper & 0xFFFFFFu);
  EXPECT_GT(inked, 100);
  // Moved behind the near plane, the outline loses the part it covers.
  Move(0, 140, 0, 0);
  const platform::Bitmap under = Redraw();
  int inkedUnder = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) inkedUnder += (under.Image().Pixel(x, y) & 0xFFFFFFu) != (kPaper & 0xFFFFFFu);
  EXPECT_LT(inkedUnder, inked);
  EXPECT_FALSE(plain.Image() == under.Image());
}

// A selected symbol: its pieces move with the symbol's matrix, and the
// drawing keeps its entities and points.
TEST_F(AnimationDrawing, ASelectedSymbolsPiecesMoveWithItsMatrix) {
  using symboltest::BlockBuilder;
  using symboltest::Record;
  doc.DropEntitiesFrom(0, 0, doc.Strings().GetLastUsedByte());
  BlockBuilder b({P(0, 0)}, 1.0);
  b.Add(Record(kEntPlane), {P(-160, -60, 0), P(-40, -60, 0), P(-40, 60, 0), P(-160, 60, 0), P(-160, -60, 0)});
  b.Add(Record(kEntVector), {P(-160, -60, 0), P(-40, 60, 0)});
  b.Register(doc, "block.hvd");
  std::vector<PointRecord> insert = symboltest::InsertPoints({P(0, 0)});
  ASSERT_EQ(doc.AddEntity(kEntSymbol, insert.data(), 5, "block.hvd", 0), 1);
  AddPlane({P(80, -60, 0), P(160, -60, 0), P(160, 60, 0), P(80, 60, 0)});
  doc.m_animationKeys.shadedDisplay = true;
  Select(0);
  doc.SetModifiedFlag(false);
  const Untouched before = Take();
  const Shaded still = ShadedPixels(Redraw());
  ASSERT_GT(still.count, kWidth * kHeight / 40);
  Move(0, 80, 0, 0);
  const Shaded moved = ShadedPixels(Redraw());
  EXPECT_GT(moved.meanX, still.meanX + 5);
  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.GetEntityCount(), before.entities);
  EXPECT_EQ(doc.GetPointCount(), before.points);
  EXPECT_EQ(doc.GetSerialCounter(), before.serial);
  EXPECT_EQ(doc.IsModified(), before.modified);
}

// Shaded pixels of a frame as RenderAnimationFrame and the films give it
// (24-bit, bottom-up, rows padded to 4).
int ShadedFramePixels(const std::vector<std::uint8_t>& bits, int width, int height) {
  const std::size_t stride = platform::AviRowStride(width);
  int count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &bits[static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x)];
      const bool paper = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      count += !paper && !black;
    }
  return count;
}

// Played and exported frames take the hidden-line and shaded styles: the
// moving (selected) planes shaded against the depths of the rest; the
// export shades every entity and gives the marks back exactly.
TEST_F(AnimationDrawing, FramesAndTheExportDrawTheShadedStyle) {
  const int width = kWidth + 1;
  const int height = kHeight + 1;
  std::vector<std::uint8_t> bits;
  ASSERT_TRUE(RenderAnimationFrame(doc, view, 0, width, height, FrameFilters{}, bits));
  EXPECT_EQ(ShadedFramePixels(bits, width, height), 0) << "no style: lines";
  doc.m_animationKeys.shadedDisplay = true;
  Select(0);
  doc.OrEntityFlags(1, kMarkSkipDraw);
  ASSERT_TRUE(RenderAnimationFrame(doc, view, 0, width, height, FrameFilters{}, bits));
  const int oneShaded = ShadedFramePixels(bits, width, height);
  EXPECT_GT(oneShaded, kWidth * kHeight / 20) << "the selected plane is shaded in the frame";
  EXPECT_EQ(doc.GetEntityFlags(0) & (kMarkSelected | kMarkSkipDraw), kMarkSelected);
  doc.m_animationKeys.shadedDisplay = false;

  // Two keyframes, nothing moving: the export's shading draws both planes.
  doc.m_animation.frame = 0;
  doc.RecordKeyframe();
  doc.m_animation.frame = 2;
  doc.RecordKeyframe();
  ASSERT_EQ(doc.m_animationKeys.frames.size(), 2u);
  testsupport::TempDir dir;
  struct Case {
    int displayMode;
    bool shaded;
  };
  for (const Case c : {Case{0, false}, Case{2, true}}) {
    CHVExport exporter(&doc);
    CHVExport::AviOptions options;
    options.displayMode = c.displayMode;
    const std::string file = dir.File("styled" + std::to_string(c.displayMode) + ".avi");
    ASSERT_EQ(exporter.ExportAviFile(file, view, options), 1) << exporter.LastError();
    platform::AviReader reader;
    ASSERT_TRUE(reader.Open(file));
    ASSERT_TRUE(reader.ReadFrame(1, bits));
    const int shaded = ShadedFramePixels(bits, width, height);
    if (c.shaded) {
      EXPECT_GT(shaded, oneShaded * 3 / 2) << "both planes";
    } else {
      EXPECT_EQ(shaded, 0);
    }
    EXPECT_EQ(doc.GetEntityFlags(0) & (kMarkSelected | kMarkSkipDraw), kMarkSelected) << c.displayMode;
    EXPECT_EQ(doc.GetEntityFlags(1) & (kMarkSelected | kMarkSkipDraw), kMarkSkipDraw) << c.displayMode;
    EXPECT_FALSE(doc.m_animationKeys.shadedDisplay);
  }
}

}  // namespace
}  // namespace renderhosttest
