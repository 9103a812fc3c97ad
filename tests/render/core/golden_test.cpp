// Small pictures of the renderer compared pixel for pixel with the stored
// ones: two planes meeting at an edge, a wavy grid and a sphere, shaded
// Quick, Gouraud and Phong, with and without anti-aliasing, on a palette
// device (error diffusion and random dither) and with the Marble, Wood and
// Grain textures.
//
// Set HALV_UPDATE_GOLDEN=1 to rewrite the stored images from this build
// instead of comparing (then look at them before keeping them).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/shade.h"
#include "renderfixture.h"
#include "support/golden.h"

namespace {

using rendertest::Canvas;
using rendertest::P;
using rendertest::RecordingHost;
using rendertest::SceneBuilder;

constexpr int kWidth = 96, kHeight = 72;
// Wider than the error diffusion's limit: a palette device dithers.
constexpr int kDitherWidth = 2010;

void TwoPlanesAtAnEdge(SceneBuilder& b, std::uint16_t material) {
  // A shallow ridge of one solid: the planes' normals lie less than the
  // smoothing angle apart, so that Gouraud and Phong smooth across the edge.
  constexpr std::uint8_t kSmooth = 1;
  constexpr std::int16_t kSolid = 1;
  b.Plane({P(8, 6, 40), P(88, 6, 40), P(88, 36, 34), P(8, 36, 34)}, 0x020060E0, material, kSolid, kSmooth);
  b.Plane({P(8, 36, 34), P(88, 36, 34), P(88, 66, 40), P(8, 66, 40)}, 0x020060E0, material, kSolid, kSmooth);
}

void WavyGrid(SceneBuilder& b, std::uint16_t material) {
  std::vector<std::vector<PointRecord>> rows;
  for (int i = 0; i <= 14; ++i) {
    std::vector<PointRecord> row;
    for (int j = 0; j <= 14; ++j) {
      const double x = 8 + 80.0 * j / 14, y = 6 + 60.0 * i / 14;
      row.push_back(P(x, y, 40 + 10 * std::sin(x / 9.0) * std::cos(y / 11.0)));
    }
    rows.push_back(row);
  }
  b.Grid(rows, 0x0240C040, material);
}

void Sphere(SceneBuilder& b, std::uint16_t material, double cx = 48) {
  b.Grid(rendertest::SphereRows(cx, 36, 60, 30, 18, 28), 0x02E0A050, material);
}

render::RenderMaterial Material(int specular, int contrast, int textureType = 0, int textureScale = 0) {
  render::RenderMaterial m = render::DefaultRenderMaterial();
  m.specular = static_cast<std::uint8_t>(specular);
  m.contrast = static_cast<std::uint8_t>(contrast);
  m.textureType = static_cast<std::uint8_t>(textureType);
  m.textureScale = static_cast<std::uint8_t>(textureScale);
  return m;
}

struct Case {
  const char* name;
  void (*scene)(SceneBuilder&, std::uint16_t);
  std::uint16_t mode;
  int method;
  bool antiAliasing;
  bool palette;
  render::RenderMaterial material;
  int width = kWidth;
};

TEST(RenderGolden, ThePicturesAreTheStoredOnes) {
  const render::RenderMaterial matt = Material(0, 0), shiny = Material(70, 60);
  const Case cases[] = {
      {"edge_quick.png", TwoPlanesAtAnEdge, render::kModeQuickShade, 0, false, false, matt},
      {"edge_gouraud.png", TwoPlanesAtAnEdge, render::kModeShade, 1, false, false, matt},
      {"edge_phong_aa.png", TwoPlanesAtAnEdge, render::kModeShade, 2, true, false, shiny},
      {"grid_quick.png", WavyGrid, render::kModeQuickShade, 0, false, false, matt},
      {"grid_gouraud.png", WavyGrid, render::kModeShade, 1, false, false, shiny},
      {"grid_phong.png", WavyGrid, render::kModeShade, 2, false, false, shiny},
      {"sphere_gouraud.png", [](SceneBuilder& b, std::uint16_t m) { Sphere(b, m); }, render::kModeShade, 1, false,
       false, shiny},
      {"sphere_phong.png", [](SceneBuilder& b, std::uint16_t m) { Sphere(b, m); }, render::kModeShade, 2, false,
       false, shiny},
      {"sphere_phong_aa.png", [](SceneBuilder& b, std::uint16_t m) { Sphere(b, m); }, render::kModeShade, 2, true,
       false, shiny},
      {"sphere_palette_diffusion.png", [](SceneBuilder& b, std::uint16_t m) { Sphere(b, m); }, render::kModeShade, 1,
       false, true, shiny},
      {"sphere_palette_dither.png", [](SceneBuilder& b, std::uint16_t m) { Sphere(b, m); }, render::kModeShade, 1,
       false, true, shiny, kDitherWidth},
      {"sphere_marble.png", [](SceneBuilder& b, std::uint16_t m) { Sphere(b, m); }, render::kModeShade, 2, false,
       false, Material(40, 40, render::kMarble, 8)},
      {"sphere_wood.png", [](SceneBuilder& b, std::uint16_t m) { Sphere(b, m); }, render::kModeShade, 2, false, false,
       Material(40, 40, render::kWood, 8)},
      {"sphere_grain.png", [](SceneBuilder& b, std::uint16_t m) { Sphere(b, m); }, render::kModeShade, 1, false,
       false, Material(0, 0, render::kGrain, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneBuilder b;
    c.scene(b, b.Material(c.material));
    Canvas canvas(c.width, kHeight);
    canvas.window.SetPaletteEmulation(c.palette);
    RecordingHost host;
    rendertest::IdentityMapping mapping;
    render::RenderSettings settings;
    settings.shadeMethod = c.method;
    settings.antiAliasing = c.antiAliasing;
    settings.smoothingLinks = c.method != 0;
    render::ShadeRandom random;
    render::CHALVShade shade(b.scene, mapping, host, settings, c.mode, random);
    ASSERT_NE(shade.Render(canvas.Targets(), nullptr, 1), 0);
    EXPECT_TRUE(host.messages.empty());
    // The dithered picture is kept at the part that holds the sphere.
    platform::Image shown = canvas.window.Image();
    if (c.width != kWidth) {
      platform::Image part(kWidth, kHeight);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) part.SetPixel(x, y, shown.Pixel(x, y));
      shown = part;
    }
    testsupport::CompareWithGolden(shown, c.name);
  }
}

}  // namespace
