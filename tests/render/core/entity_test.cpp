// Single entities against a view's stored depth buffers: the buffers'
// fill (hidden layers, the selection left out or alone, the image buffer's
// rectangle), surfaces shaded one at a time that give the whole-view
// render's pixels, and lines walked against the stored depths.

#include <gtest/gtest.h>

#include <vector>

#include "renderfixture.h"

namespace {

using rendertest::Canvas;
using rendertest::IdentityMapping;
using rendertest::P;
using rendertest::RecordingHost;
using rendertest::SceneBuilder;

constexpr int kW = 120, kH = 90;

struct Rig {
  SceneBuilder b;
  IdentityMapping mapping;
  RecordingHost host;
  render::RenderSettings settings;
  render::ViewDepthBuffers buffers;
  render::PixelRect client{0, 0, kW - 1, kH - 1};
};

TEST(ViewDepthBuffers, FillByLayerAndSelection) {
  Rig rig;
  render::ViewDepthBuffers empty;
  {
    render::CHALVShade shade(rig.b.scene, rig.mapping, rig.host, rig.settings, render::kModeShade);
    ASSERT_TRUE(shade.FillBackgroundZBuffer(empty, rig.client, false));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_EQ(empty.StoredDepth(x, y, false), render::kNoDepth);
  }
  const std::int32_t near = rig.b.Plane({P(10, 10, 20), P(50, 10, 20), P(50, 50, 20), P(10, 50, 20)});
  const std::int32_t hidden = rig.b.Plane({P(60, 10, 5), P(100, 10, 5), P(100, 50, 5), P(60, 50, 5)});
  rig.b.scene.Entity(hidden).layerVisible = false;
  rig.b.scene.Entity(near).mark = render::kMarkSelectedBit;
  render::CHALVShade shade(rig.b.scene, rig.mapping, rig.host, rig.settings, render::kModeShade);
  ASSERT_TRUE(shade.FillBackgroundZBuffer(rig.buffers, rig.client, false));
  EXPECT_FLOAT_EQ(rig.buffers.StoredDepth(30, 30, false), 20.0f);
  EXPECT_EQ(rig.buffers.StoredDepth(80, 30, false), render::kNoDepth) << "a hidden layer adds nothing";
  // The animation's buffers: the selection leaves the background for the image.
  ASSERT_TRUE(shade.FillBackgroundZBuffer(rig.buffers, rig.client, true));
  EXPECT_EQ(rig.buffers.StoredDepth(30, 30, false), render::kNoDepth);
  const render::PixelRect rect = render::ImageBufferRect(10, 10, 50, 50);
  ASSERT_TRUE(shade.FillImageZBuffer(rig.buffers, rect));
  EXPECT_FLOAT_EQ(rig.buffers.StoredDepth(30, 30, true), 20.0f);
  EXPECT_EQ(rig.buffers.StoredDepth(30, 30, false), render::kNoDepth);
}

TEST(ViewDepthBuffers, ImageRectangleWidensTheExtents) {
  const render::PixelRect r = render::ImageBufferRect(10.5, 3.0, 20.2, 7.9);
  EXPECT_EQ(r.left, 9);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.Width(), 13);
  EXPECT_EQ(r.Height(), 8);
}

// A scene of faces that cover one another and a smooth sphere.
void BuildScene(SceneBuilder& b) {
  b.Plane({P(5, 5, 40), P(80, 8, 30), P(75, 70, 60), P(8, 65, 50)}, 0x020000FF);
  b.Plane({P(40, 20, 20), P(115, 25, 45), P(110, 85, 35), P(45, 80, 25)}, 0x0200FF00);
  b.Grid(rendertest::SphereRows(60, 45, 60, 25, 8, 12), 0x02FF8000, 0, 0, 1);
}

TEST(SingleEntities, SurfacesDrawnOneByOneGiveTheWholeViewShade) {
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    // The whole view shaded at once.
    Rig whole;
    BuildScene(whole.b);
    whole.settings.shadeMethod = method;
    Canvas canvas(kW, kH);
    {
      render::CHALVShade shade(whole.b.scene, whole.mapping, whole.host, whole.settings, render::kModeShade);
      ASSERT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
    }
    // The same scene, its surfaces one at a time over a white picture.
    Rig single;
    BuildScene(single.b);
    single.settings.shadeMethod = method;
    platform::ImageDC picture(kW, kH);
    render::CHALVShade shade(single.b.scene, single.mapping, single.host, single.settings, render::kModeShade);
    ASSERT_TRUE(shade.FillBackgroundZBuffer(single.buffers, single.client, false));
    ASSERT_TRUE(shade.BeginEntityDrawing(picture));
    render::EntityTarget target;
    target.picture = &picture.Image();
    target.dc = &picture;
    for (std::int32_t i = 0; i < single.b.scene.Count(); ++i) {
      const auto type = single.b.scene.Entity(i).type;
      if (type == render::kTypePlane || type == render::kTypeGridHeader) {
        EXPECT_TRUE(shade.DrawSurfaceEntityShaded(target, single.buffers, i, false));
      }
    }
    int surface = 0, differing = 0;
    for (int y = 1; y + 1 < kH; ++y)
      for (int x = 1; x + 1 < kW; ++x) {
        const std::uint32_t want = rendertest::Rgb(canvas.bitmap.Image(), x, y);
        if (want == 0xFFFFFFu) continue;
        ++surface;
        differing += rendertest::Rgb(picture.Image(), x, y) != want;
      }
    ASSERT_GT(surface, 3000);
    EXPECT_LE(differing, surface / 200) << "of " << surface << " surface pixels";
  }
}

TEST(SingleEntities, WhiteStaysTransparentOverWhatTheViewShows) {
  // A triangle over a picture already holding a dark line across the
  // triangle's rectangle: the image's white outside the triangle is not
  // laid over the line.
  Rig rig;
  rig.b.Plane({P(20, 20, 50), P(100, 20, 50), P(20, 80, 50), P(20, 20, 50)});
  platform::ImageDC picture(kW, kH);
  for (int x = 0; x < kW; ++x) picture.Image().SetPixel(x, 75, platform::kOpaquePixel | 0x102030u);
  render::CHALVShade shade(rig.b.scene, rig.mapping, rig.host, rig.settings, render::kModeShade);
  ASSERT_TRUE(shade.FillBackgroundZBuffer(rig.buffers, rig.client, false));
  ASSERT_TRUE(shade.BeginEntityDrawing(picture));
  render::EntityTarget target;
  target.picture = &picture.Image();
  target.dc = &picture;
  EXPECT_TRUE(shade.DrawSurfaceEntityShaded(target, rig.buffers, 0, false));
  // Inside the triangle the surface covers the line; beside it the line stays.
  EXPECT_NE(rendertest::Rgb(picture.Image(), 22, 75), 0x102030u);
  for (int x = 40; x < 100; ++x) EXPECT_EQ(rendertest::Rgb(picture.Image(), x, 75), 0x102030u) << x;
  EXPECT_NE(rendertest::Rgb(picture.Image(), 40, 30), 0xFFFFFFu) << "the surface is drawn";
}

TEST(SingleEntities, SurfaceAgainstBothBuffersInTheAnimation) {
  Rig rig;
  // The surface drawn at depth 4; the background stores 8, the image 3.
  rig.b.Plane({P(10, 10, 4), P(40, 10, 4), P(40, 40, 4), P(10, 40, 4)});
  render::CHALVShade shade(rig.b.scene, rig.mapping, rig.host, rig.settings, render::kModeShade);
  ASSERT_TRUE(rig.buffers.background.Allocate(kW, kH));
  rig.buffers.background.Fill(8.0f);
  ASSERT_TRUE(rig.buffers.image.Allocate(kW, kH));
  rig.buffers.image.Fill(3.0f);
  platform::ImageDC picture(kW, kH);
  ASSERT_TRUE(shade.BeginEntityDrawing(picture));
  render::EntityTarget target;
  target.picture = &picture.Image();
  target.dc = &picture;
  ASSERT_TRUE(shade.DrawSurfaceEntityShaded(target, rig.buffers, 0, true));
  EXPECT_EQ(rendertest::Rgb(picture.Image(), 25, 25), 0xFFFFFFu) << "hidden behind the moving image";
  ASSERT_TRUE(shade.DrawSurfaceEntityShaded(target, rig.buffers, 0, false));
  EXPECT_NE(rendertest::Rgb(picture.Image(), 25, 25), 0xFFFFFFu);
  EXPECT_EQ(rendertest::Rgb(picture.Image(), 60, 60), 0xFFFFFFu) << "outside the surface the picture stays";
}

TEST(SingleEntities, LinesWalkTheStoredDepths) {
  Rig rig;
  // A face at depth 10 over x 30..60; lines before and behind it.
  rig.b.Plane({P(30, 0, 10), P(60, 0, 10), P(60, 89, 10), P(30, 89, 10)});
  const std::int32_t vertical = rig.b.Line({P(10, 10, 50), P(10, 50, 50)});
  const std::int32_t behind = rig.b.Line({P(5, 70, 20), P(100, 70, 20)});
  const std::int32_t before = rig.b.Line({P(5, 80, 5), P(100, 80, 5)});
  render::CHALVShade shade(rig.b.scene, rig.mapping, rig.host, rig.settings, render::kModeShade);
  ASSERT_TRUE(shade.FillBackgroundZBuffer(rig.buffers, rig.client, false));
  platform::ImageDC picture(kW, kH);
  render::EntityTarget target;
  target.picture = &picture.Image();
  target.dc = &picture;
  for (std::int32_t e : {vertical, behind, before, std::int32_t{0}})
    shade.DrawLineEntityWithDepth(target, rig.buffers, e, false);
  const auto inked = [&](int x, int y) { return rendertest::Rgb(picture.Image(), x, y) != 0xFFFFFFu; };
  // Fully visible: every pixel of it, its last included, none past it.
  for (int y = 10; y <= 50; ++y) EXPECT_TRUE(inked(10, y)) << y;
  EXPECT_FALSE(inked(10, 51));
  // Behind the face: left out where it covers, the visible run covering
  // its first hidden pixel.
  EXPECT_TRUE(inked(20, 70));
  EXPECT_TRUE(inked(30, 70));
  EXPECT_FALSE(inked(45, 70));
  EXPECT_TRUE(inked(80, 70));
  // In front: whole.
  for (int x = 5; x <= 100; ++x) EXPECT_TRUE(inked(x, 80)) << x;
  // The face's own outline passes its own depths.
  EXPECT_TRUE(inked(30, 40));
  EXPECT_TRUE(inked(60, 40));
}

}  // namespace
