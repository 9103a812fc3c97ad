// Textured planes: a plane of a corner kind takes its texels across its four
// corners in the whole-view Shade and in the single-entity drawing, lit as
// its own colour would be; a plane whose texture cannot be mapped (no image,
// a kind without corners, a dart, a triangle) is shaded in its colour.

#include <array>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/texmap.h"
#include "renderfixture.h"

namespace {

using rendertest::Canvas;
using rendertest::IdentityMapping;
using rendertest::P;
using rendertest::RecordingHost;
using rendertest::SceneBuilder;

constexpr int kW = 120, kH = 120;

// Two by two texels: red, green on the top row; blue, yellow below.
class Quarters final : public render::TextureImage {
 public:
  int Width() const override { return 2; }
  int Height() const override { return 2; }
  std::uint32_t Pixel(int column, int row) const override {
    static const std::uint32_t kTexels[2][2] = {{0x0000FF, 0x00FF00}, {0xFF0000, 0x00FFFF}};
    return kTexels[row][column];
  }
};

TextureDescriptor Descriptor(int kind) {
  render::TextureFields f;
  f.textured = true;
  f.kind = kind;
  return render::EncodeTextureDescriptor(f);
}

// The scene of one plane (white, so that the texels show their own hue),
// textured when kind is not negative.
void BuildPlane(SceneBuilder& b, std::vector<PointRecord> corners, int kind) {
  const std::int32_t i = b.Plane(std::move(corners), 0x02FFFFFF);
  if (kind < 0) return;
  b.scene.Entity(i).texture = Descriptor(kind);
  b.scene.Entity(i).hasTextureName = true;
  b.scene.Entity(i).textureImage = 0;
  b.scene.textures.push_back(std::make_shared<Quarters>());
}

const std::vector<PointRecord> kSquare = {P(20, 20, 50), P(100, 20, 50), P(100, 100, 50), P(20, 100, 50), P(20, 20, 50)};

platform::Bitmap WholeShade(std::vector<PointRecord> corners, int kind, int method) {
  SceneBuilder b;
  BuildPlane(b, std::move(corners), kind);
  IdentityMapping mapping;
  RecordingHost host;
  render::RenderSettings settings;
  settings.shadeMethod = method;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, settings, render::kModeShade);
  EXPECT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  return platform::Bitmap(canvas.bitmap.Image());
}

// Which channel leads at the pixel: 'r', 'g', 'b', 'y' (red and green) or
// '-' (none clearly).
char Hue(const platform::Bitmap& b, int x, int y) {
  const std::uint32_t c = rendertest::Rgb(b.Image(), x, y);
  const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), bl = static_cast<int>(c & 0xFF);
  if (r > 2 * bl + 20 && g > 2 * bl + 20) return 'y';
  if (r > 2 * g + 20 && r > 2 * bl + 20) return 'r';
  if (g > 2 * r + 20 && g > 2 * bl + 20) return 'g';
  if (bl > 2 * r + 20 && bl > 2 * g + 20) return 'b';
  return '-';
}

int Differing(const platform::Bitmap& a, const platform::Bitmap& b) {
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) n += rendertest::Rgb(a.Image(), x, y) != rendertest::Rgb(b.Image(), x, y);
  return n;
}

TEST(TexturedPlanes, TheCornerMappingLaysTheTexelsAcrossThePlane) {
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    for (int kind : {render::kTexGridAndPlane, render::kTexPlaneWarp}) {
      SCOPED_TRACE(kind);
      const platform::Bitmap b = WholeShade(kSquare, kind, method);
      EXPECT_EQ(Hue(b, 35, 35), 'r');
      EXPECT_EQ(Hue(b, 85, 35), 'g');
      EXPECT_EQ(Hue(b, 35, 85), 'b');
      EXPECT_EQ(Hue(b, 85, 85), 'y');
      EXPECT_EQ(rendertest::Rgb(b.Image(), 10, 10), 0xFFFFFFu);
    }
  }
}

TEST(TexturedPlanes, AQuarterTurnTurnsTheTexels) {
  SceneBuilder b;
  BuildPlane(b, kSquare, render::kTexGridAndPlane);
  render::TextureFields f = render::DecodeTextureDescriptor(b.scene.Entity(0).texture);
  f.quarterTurns = 2;
  b.scene.Entity(0).texture = render::EncodeTextureDescriptor(f);
  IdentityMapping mapping;
  RecordingHost host;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, render::RenderSettings{}, render::kModeShade);
  ASSERT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  const platform::Bitmap turned(canvas.bitmap.Image());
  EXPECT_EQ(Hue(turned, 35, 35), 'y');
  EXPECT_EQ(Hue(turned, 85, 85), 'r');
}

TEST(TexturedPlanes, WhatCannotBeMappedIsShadedInItsColour) {
  const std::vector<PointRecord> nearCorner = {P(20, 20, 50), P(100, 20, 50), P(101, 21, 50), P(100, 100, 50),
                                               P(20, 100, 50), P(20, 20, 50)};
  struct Case {
    const char* what;
    std::vector<PointRecord> corners;
    int kind;
  };
  const std::vector<Case> cases = {
      {"a grid kind", kSquare, render::kTexGridOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Differing(WholeShade(c.corners, c.kind, 1), WholeShade(c.corners, -1, 1)), 0);
  }
  // No image loaded: the surface's colour.
  SceneBuilder b;
  BuildPlane(b, kSquare, render::kTexGridAndPlane);
  b.scene.Entity(0).textureImage = -1;
  IdentityMapping mapping;
  RecordingHost host;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, render::RenderSettings{}, render::kModeShade);
  ASSERT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  EXPECT_EQ(Differing(platform::Bitmap(canvas.bitmap.Image()), WholeShade(kSquare, -1, 2)), 0);
  // A point within 3 pixels of a corner repeats it: still four corners.
  const platform::Bitmap near = WholeShade(nearCorner, render::kTexGridAndPlane, 1);
  EXPECT_EQ(Hue(near, 85, 35), 'g');
  EXPECT_EQ(Hue(near, 35, 85), 'b');
}

// A grid of three rows 20 and 60 apart and three columns 40 apart, facing
// the viewer.
platform::Bitmap ShadeGrid(int kind) {
  SceneBuilder b;
  std::vector<std::vector<PointRecord>> rows;
  for (double y : {20.0, 40.0, 100.0}) rows.push_back({P(20, y, 50), P(60, y, 50), P(100, y, 50)});
  const std::int32_t header = b.Grid(rows, 0x02FFFFFF);
  if (kind >= 0) {
    b.scene.Entity(header).texture = Descriptor(kind);
    b.scene.Entity(header).hasTextureName = true;
    b.scene.Entity(header).textureImage = 0;
    b.scene.textures.push_back(std::make_shared<Quarters>());
  }
  IdentityMapping mapping;
  RecordingHost host;
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, settings, render::kModeShade);
  EXPECT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  return platform::Bitmap(canvas.bitmap.Image());
}

TEST(TexturedGrids, EachCellTakesItsShareOfTheTextureByArcLength) {
  for (int kind : {render::kTexGridOnly, render::kTexGridAndPlane}) {
    SCOPED_TRACE(kind);
    const platform::Bitmap b = ShadeGrid(kind);
    // The first row of cells holds v 0 to 0.25, the second 0.25 to 1.
    EXPECT_EQ(Hue(b, 35, 25), 'r');
    EXPECT_EQ(Hue(b, 35, 35), 'r');
    EXPECT_EQ(Hue(b, 85, 35), 'g');
    EXPECT_EQ(Hue(b, 35, 90), 'b');
    EXPECT_EQ(Hue(b, 85, 90), 'y');
    // Across: the first column of cells holds u 0 to 0.5 (a texel is
    // taken at trunc(2.5 u) - 1 of this picture of two columns).
    EXPECT_EQ(Hue(b, 55, 30), 'r');
    EXPECT_EQ(Hue(b, 95, 30), 'g');
  }
  // The plane kinds are not laid on grids.
  EXPECT_EQ(Differing(ShadeGrid(render::kTexPlaneWarp), ShadeGrid(-1)), 0);
}

int HueCount(const platform::Bitmap& b, char hue) {
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) n += Hue(b, x, y) == hue;
  return n;
}

TEST(TexturedPlanes, ManyCornersTakeTheOutlinesCoonsPatch) {
  // A square of eight points: its four sides are the patch's boundaries.
  const std::vector<PointRecord> eight = {P(20, 20, 50),  P(60, 20, 50),  P(100, 20, 50), P(100, 60, 50), P(100, 100, 50),
                                          P(60, 100, 50), P(20, 100, 50), P(20, 60, 50),  P(20, 20, 50)};
  for (int kind : {render::kTexGridAndPlane, render::kTexPlaneWarp}) {
    SCOPED_TRACE(kind);
    const platform::Bitmap b = WholeShade(eight, kind, 1);
    EXPECT_EQ(Hue(b, 35, 35), 'r');
    EXPECT_EQ(Hue(b, 85, 35), 'g');
    EXPECT_EQ(Hue(b, 35, 85), 'b');
    EXPECT_EQ(Hue(b, 85, 85), 'y');
  }
}

TEST(TexturedPlanes, DartsAndTrianglesAreTexturedToo) {
  // A dart by the per-pixel table of its outline, a triangle by its
  // corners widened into four.
  const std::vector<PointRecord> dart = {P(20, 20, 50), P(100, 60, 50), P(20, 100, 50), P(50, 60, 50), P(20, 20, 50)};
  const std::vector<PointRecord> triangle = {P(20, 20, 50), P(100, 20, 50), P(60, 100, 50), P(20, 20, 50)};
  for (const auto& outline : {dart, triangle}) {
    const platform::Bitmap b = WholeShade(outline, render::kTexGridAndPlane, 1);
    EXPECT_GT(Differing(b, WholeShade(outline, -1, 1)), 1000);
    int hues = 0;
    for (char h : {'r', 'g', 'b', 'y'}) hues += HueCount(b, h) > 100;
    EXPECT_GE(hues, 3);
  }
}

platform::Bitmap ShadeTurned(std::vector<PointRecord> corners, int halfDegrees) {
  SceneBuilder b;
  BuildPlane(b, std::move(corners), render::kTexPlaneCutOff);
  TextureDescriptor d = b.scene.Entity(0).texture;
  d.bytes[4] = static_cast<std::uint8_t>(halfDegrees);
  b.scene.Entity(0).texture = d;
  IdentityMapping mapping;
  RecordingHost host;
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, settings, render::kModeShade);
  EXPECT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  return platform::Bitmap(canvas.bitmap.Image());
}

TEST(TexturedPlanes, TheTurnedRectangleTurnsTheTexture) {
  // Unturned: the plane's box, u across and v down.
  const platform::Bitmap flat = ShadeTurned(kSquare, 0);
  EXPECT_EQ(Hue(flat, 35, 35), 'r');
  EXPECT_EQ(Hue(flat, 85, 35), 'g');
  EXPECT_EQ(Hue(flat, 35, 85), 'b');
  EXPECT_EQ(Hue(flat, 85, 85), 'y');
  // Byte 4 of 45 (two degrees a unit): a quarter turn, u up the left side.
  const platform::Bitmap turned = ShadeTurned(kSquare, 45);
  EXPECT_EQ(Hue(turned, 35, 85), 'r');
  EXPECT_EQ(Hue(turned, 35, 35), 'g');
  EXPECT_EQ(Hue(turned, 85, 85), 'b');
  EXPECT_EQ(Hue(turned, 85, 35), 'y');
  // A plane of no area still gets a rectangle (widened by a pixel either
  // way); four corners on one point cannot be mapped.
  const std::vector<PointRecord> line = {P(20, 20, 50), P(100, 20, 50), P(100, 20, 50), P(20, 20, 50), P(20, 20, 50)};
  PointRecord q[4];
  render::TextureMapper::SetAngleMapping(line.data(), 5, q, 0.0);
  render::TextureMapper m(render::TextureFields{});
  EXPECT_TRUE(m.CheckAngleMapping(q));
  const PointRecord same[4] = {P(5, 5, 0), P(5, 5, 0), P(5, 5, 0), P(5, 5, 0)};
  EXPECT_FALSE(m.CheckAngleMapping(same));
}

TEST(TexturedPlanes, ABoxFaceTakesTheTexelsOfTheWorldPoint) {
  // The front face: u across x, v down from the top of the world (y up),
  // which this view shows at the bottom.
  const platform::Bitmap b = WholeShade(kSquare, render::kTexBoxFront, 1);
  EXPECT_EQ(Hue(b, 35, 35), 'b');
  EXPECT_EQ(Hue(b, 85, 35), 'y');
  EXPECT_EQ(Hue(b, 35, 85), 'r');
  EXPECT_EQ(Hue(b, 85, 85), 'g');
  // The top face, with the texture axis along the view's depth: the
  // rotation onto the texture frame turns the face towards the viewer.
  render::TextureFields f;
  f.textured = true;
  f.kind = render::kTexBoxTop;
  SceneBuilder top;
  BuildPlane(top, kSquare, render::kTexBoxTop);
  f.axis[0] = 0, f.axis[1] = 0, f.axis[2] = 1;
  top.scene.Entity(0).texture = render::EncodeTextureDescriptor(f);
  IdentityMapping mapping;
  RecordingHost host;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(top.scene, mapping, host, render::RenderSettings{}, render::kModeShade);
  ASSERT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  const platform::Bitmap turned(canvas.bitmap.Image());
  EXPECT_GT(Differing(turned, WholeShade(kSquare, -1, 2)), 1000);
}

TEST(TexturedGrids, ASphereTakesTheSphericalMapping) {
  SceneBuilder b;
  const std::int32_t header = b.Grid(rendertest::SphereRows(60, 60, 50, 45, 12, 24), 0x02FFFFFF);
  b.scene.Entity(header).texture = Descriptor(render::kTexSpherical);
  b.scene.Entity(header).textureImage = 0;
  b.scene.textures.push_back(std::make_shared<Quarters>());
  IdentityMapping mapping;
  RecordingHost host;
  render::RenderSettings settings;
  settings.shadeMethod = 2;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, settings, render::kModeShade);
  ASSERT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  const platform::Bitmap sphere(canvas.bitmap.Image());
  std::array<int, 128> counts{};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ++counts[static_cast<unsigned char>(Hue(sphere, x, y))];
  // The near half holds u from 0.5 (left rim) to 1 (right rim) and v
  // from 1 (the top, where the world's y is least) to 0: with a texel at
  // trunc(2.5 u) - 1 of this picture of two, red on the left, green right
  // of u = 0.8, and the bottom row (blue, yellow) only on the cap where v
  // passes 0.8.
  EXPECT_EQ(Hue(sphere, 35, 60), 'r');
  EXPECT_EQ(Hue(sphere, 90, 60), 'g');
  EXPECT_EQ(Hue(sphere, 60, 100), 'r');
  EXPECT_GT(counts['r'], 1000);
  EXPECT_GT(counts['g'], 1000);
  EXPECT_GT(counts['b'], 50);
  EXPECT_GT(counts['y'], 50);
  EXPECT_EQ(counts['b'] + counts['y'], [&] {
    int cap = 0;
    for (int y = 0; y < 35; ++y)
      for (int x = 0; x < kW; ++x) cap += Hue(sphere, x, y) == 'b' || Hue(sphere, x, y) == 'y';
    return cap;
  }());
}

// Tiling by size: a texture scale of 80 makes the picture of two pixels
// 160 drawing units long at 4 units a pixel, so the square's sides of 80
// (2 x (80 + 80) = 320 along u and v) take two tiles each way.
platform::Bitmap ShadeTiledBySize(std::vector<PointRecord> corners, int kind, double unitScale) {
  SceneBuilder b;
  BuildPlane(b, std::move(corners), kind);
  render::TextureFields f = render::DecodeTextureDescriptor(b.scene.Entity(0).texture);
  f.tileBySize = true;
  f.textureScale = 80.0;
  f.aspect = 1.0;
  b.scene.Entity(0).texture = render::EncodeTextureDescriptor(f);
  b.scene.unitScale = unitScale;
  IdentityMapping mapping;
  RecordingHost host;
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, settings, render::kModeShade);
  EXPECT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  return platform::Bitmap(canvas.bitmap.Image());
}

TEST(TexturedPlanes, TilingBySizeCountsTheTilesFromTheSurfacesLength) {
  const platform::Bitmap two = ShadeTiledBySize(kSquare, render::kTexGridAndPlane, 1.0);
  // Across: red, green, then the second tile's red and green.
  EXPECT_EQ(Hue(two, 25, 25), 'r');
  EXPECT_EQ(Hue(two, 55, 25), 'g');
  EXPECT_EQ(Hue(two, 65, 25), 'r');
  EXPECT_EQ(Hue(two, 95, 25), 'g');
  // Down: blue half way down the first tile, red again in the second.
  EXPECT_EQ(Hue(two, 25, 55), 'b');
  EXPECT_EQ(Hue(two, 25, 65), 'r');
  // In a drawing of 2 units to the length the sides are half as long: one
  // tile each way.
  const platform::Bitmap one = ShadeTiledBySize(kSquare, render::kTexGridAndPlane, 2.0);
  EXPECT_EQ(Hue(one, 35, 35), 'r');
  EXPECT_EQ(Hue(one, 85, 35), 'g');
  EXPECT_EQ(Hue(one, 35, 85), 'b');
  // The turned rectangle (its sides a pixel longer) and a box face (4 x 80
  // along x and y) tile alike.
  const platform::Bitmap turned = ShadeTiledBySize(kSquare, render::kTexPlaneCutOff, 2.0);
  EXPECT_EQ(Hue(turned, 35, 35), 'r');
  EXPECT_EQ(Hue(turned, 85, 85), 'y');
  const platform::Bitmap box = ShadeTiledBySize(kSquare, render::kTexBoxFront, 1.0);
  EXPECT_EQ(Hue(box, 25, 95), 'r');
  EXPECT_EQ(Hue(box, 65, 95), 'r');
  EXPECT_EQ(Hue(box, 55, 95), 'g');
}

TEST(TexturedPlanes, TheSingleEntityDrawingTakesTheTexelsToo) {
  SceneBuilder b;
  BuildPlane(b, kSquare, render::kTexGridAndPlane);
  IdentityMapping mapping;
  RecordingHost host;
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  render::ViewDepthBuffers buffers;
  platform::ImageDC picture(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, settings, render::kModeShade);
  ASSERT_TRUE(shade.FillBackgroundZBuffer(buffers, render::PixelRect{0, 0, kW - 1, kH - 1}, false));
  ASSERT_TRUE(shade.BeginEntityDrawing(picture));
  render::EntityTarget target;
  target.picture = &picture.Image();
  target.dc = &picture;
  EXPECT_TRUE(shade.DrawSurfaceEntityShaded(target, buffers, 0, false));
  const platform::Bitmap drawn(picture.Image());
  EXPECT_EQ(Hue(drawn, 35, 35), 'r');
  EXPECT_EQ(Hue(drawn, 85, 35), 'g');
  EXPECT_EQ(Hue(drawn, 35, 85), 'b');
  EXPECT_EQ(Hue(drawn, 85, 85), 'y');
}

}  // namespace
