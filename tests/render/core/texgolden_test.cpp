// Golden pictures of the texture mappings: a plane of four corners, not a
// rectangle, taking a checker of eight colours across its corners; a sphere
// taking it by the spherical mapping and a cylinder by the cylindrical one.
// HALV_UPDATE_GOLDEN=1 writes the pictures into data/golden/ instead.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/texmap.h"
#include "renderfixture.h"
#include "support/golden.h"

namespace {

using rendertest::Canvas;
using rendertest::IdentityMapping;
using rendertest::P;
using rendertest::RecordingHost;
using rendertest::SceneBuilder;

constexpr int kW = 160, kH = 160;

// Eight by eight texels in squares of two: eight colours, each row of
// squares the one above moved on by one.
class Checker final : public render::TextureImage {
 public:
  int Width() const override { return 8; }
  int Height() const override { return 8; }
  std::uint32_t Pixel(int column, int row) const override {
    static const std::uint32_t kColours[8] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                              0xFF00FF, 0xFFFF00, 0x000080, 0x008000};
    return kColours[(column / 2 + 3 * (row / 2)) % 8];
  }
};

void Texture(SceneBuilder& b, std::int32_t entity, int kind, render::TextureFields f = {}) {
  f.textured = true;
  f.kind = kind;
  b.scene.Entity(entity).texture = render::EncodeTextureDescriptor(f);
  b.scene.Entity(entity).hasTextureName = true;
  b.scene.Entity(entity).textureImage = 0;
  b.scene.textures.push_back(std::make_shared<Checker>());
}

platform::Image Shade(SceneBuilder& b, int method) {
  IdentityMapping mapping;
  RecordingHost host;
  render::RenderSettings settings;
  settings.shadeMethod = method;
  Canvas canvas(kW, kH);
  render::CHALVShade shade(b.scene, mapping, host, settings, render::kModeShade);
  EXPECT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  return canvas.bitmap.Image().Copy(0, 0, kW, kH);
}

// Rows round a cylinder of radius r about the world's y axis through
// (cx, cz), from y0 to y1.
std::vector<std::vector<PointRecord>> CylinderRows(double cx, double y0, double y1, double cz, double r, int rows,
                                                   int columns) {
  std::vector<std::vector<PointRecord>> grid;
  const double pi = 3.141592653589793;
  for (int i = 0; i <= rows; ++i) {
    std::vector<PointRecord> row;
    const double y = y0 + (y1 - y0) * i / rows;
    for (int j = 0; j <= columns; ++j) {
      const double a = 2 * pi * j / columns;
      row.push_back(P(cx + r * std::cos(a), y, cz + r * std::sin(a)));
    }
    grid.push_back(row);
  }
  return grid;
}

TEST(TextureGolden, APlaneOfFourCornersTakesTheCheckerAcrossThem) {
  SceneBuilder b;
  const std::int32_t plane =
      b.Plane({P(20, 30, 50), P(140, 14, 50), P(126, 146, 50), P(36, 120, 50), P(20, 30, 50)}, 0x02FFFFFF);
  Texture(b, plane, render::kTexGridAndPlane);
  testsupport::CompareWithGolden(Shade(b, 1), "texture_plane_corners.png");
}

TEST(TextureGolden, ASphereTakesTheCheckerBySphericalMapping) {
  SceneBuilder b;
  const std::int32_t header = b.Grid(rendertest::SphereRows(80, 80, 70, 62, 16, 32), 0x02FFFFFF);
  Texture(b, header, render::kTexSpherical);
  testsupport::CompareWithGolden(Shade(b, 2), "texture_sphere.png");
}

TEST(TextureGolden, ACylinderTakesTheCheckerByCylindricalMapping) {
  SceneBuilder b;
  const std::int32_t header = b.Grid(CylinderRows(80, 20, 140, 70, 50, 4, 32), 0x02FFFFFF);
  Texture(b, header, render::kTexCylindrical);
  testsupport::CompareWithGolden(Shade(b, 2), "texture_cylinder.png");
}

// Two tiles each way, the odd ones mirrored, turned a quarter.
render::TextureFields TiledAndTurned() {
  render::TextureFields f;
  f.tile = true;
  f.tilesAcross = 2;
  f.tilesDown = 2;
  f.seamless = true;
  f.quarterTurns = 1;
  return f;
}

TEST(TextureGolden, AManyCorneredOutlineTakesTheCheckerByItsCoonsPatch) {
  std::vector<PointRecord> outline;
  constexpr int kPoints = 24;
  for (int k = 0; k < kPoints; ++k) {
    const double a = 2 * 3.141592653589793 * k / kPoints, r = 60 + 12 * std::sin(3 * a);
    outline.push_back(P(80 + r * std::cos(a), 80 + 0.8 * r * std::sin(a), 50 + 10 * std::cos(a)));
  }
  outline.push_back(outline.front());
  SceneBuilder b;
  const std::int32_t plane = b.Plane(outline, 0x02FFFFFF);
  Texture(b, plane, render::kTexPlaneWarp, TiledAndTurned());
  testsupport::CompareWithGolden(Shade(b, 1), "texture_plane_coons.png");
}

TEST(TextureGolden, ATriangleTakesTheCheckerByItsThreeCorners) {
  SceneBuilder b;
  const std::int32_t plane = b.Plane({P(14, 20, 50), P(150, 44, 60), P(60, 150, 40), P(14, 20, 50)}, 0x02FFFFFF);
  Texture(b, plane, render::kTexGridAndPlane, TiledAndTurned());
  testsupport::CompareWithGolden(Shade(b, 2), "texture_plane_triangle.png");
}

TEST(TextureGolden, AGridTakesTheCheckerCellByCell) {
  std::vector<std::vector<PointRecord>> rows;
  for (int i = 0; i <= 4; ++i) {
    std::vector<PointRecord> row;
    for (int j = 0; j <= 5; ++j)
      row.push_back(P(12 + 27 * j + 4 * std::sin(i), 14 + 33 * i + 5 * std::cos(1.3 * j), 50 + 8 * std::sin(i + j)));
    rows.push_back(row);
  }
  SceneBuilder b;
  const std::int32_t header = b.Grid(rows, 0x02FFFFFF);
  Texture(b, header, render::kTexGridOnly, TiledAndTurned());
  testsupport::CompareWithGolden(Shade(b, 1), "texture_grid_cells.png");
}

}  // namespace
