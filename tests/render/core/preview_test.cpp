// Material previews without a window: the marked sphere of a scene shaded
// in the preview's material and colour into a picture of the box's size,
// centred there whatever its place in the world; the scene's other
// entities and its own lights take no part.
#include <gtest/gtest.h>

#include <cmath>

#include "renderfixture.h"
#include "render/preview.h"

namespace {

using rendertest::IdentityMapping;
using rendertest::P;
using rendertest::Rgb;
using rendertest::SceneBuilder;

constexpr int kWidth = 100;
constexpr int kHeight = 92;
constexpr platform::ColorRef kFace = 0xC0C0C0;  // light grey

render::RenderMaterial Material(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t ambient = 2,
                                std::uint8_t diffuse = 100) {
  render::RenderMaterial m = render::DefaultRenderMaterial();
  m.ambient = ambient;
  m.diffuse = diffuse;
  m.specular = 0;
  m.red = r, m.green = g, m.blue = b;
  return m;
}

// A scene holding a sphere of radius 33 about (cx, cy, cz), marked as the
// preview's, and whatever the case adds.
struct PreviewScene {
  SceneBuilder b;
  double cx, cy, cz;
  PreviewScene(double x, double y, double z, bool marked = true) : cx(x), cy(y), cz(z) {
    const std::int32_t header = b.Grid(rendertest::SphereRows(cx, cy, cz, 33, 16, 16));
    if (!marked) return;
    for (std::int32_t i = header; i < b.scene.Count(); ++i) b.scene.Entity(i).mark = render::kMarkPreviewBit;
  }
  render::MaterialPreview Preview(const render::RenderMaterial& m, std::int32_t colour) const {
    render::MaterialPreview p;
    p.width = kWidth;
    p.height = kHeight;
    p.face = kFace;
    p.material = m;
    p.colour = colour;
    p.centre = P(cx, cy, cz);
    return p;
  }
};

struct Rendered {
  bool ok = false;
  platform::Bitmap picture;
  render::QuietRenderHost host;
};

void Render(PreviewScene& s, const render::MaterialPreview& p, Rendered& out) {
  IdentityMapping mapping;
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  out.ok = render::RenderMaterialPreview(s.b.scene, mapping, out.host, settings, p, out.picture);
}

int Channel(std::uint32_t rgb, int c) { return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF); }

TEST(MaterialPreview, TheSphereLandsInTheMiddleOfTheBoxInTheMaterialsColour) {
  // Far from the picture in the world; red, green and blue materials.
  struct Case {
    std::uint8_t r, g, b;
    std::int32_t colour;
    int channel;  // the channel that must lead at the middle
  };
  const Case cases[] = {{255, 0, 0, 0x020000FF, 0}, {0, 255, 0, 0x0200FF00, 1}, {0, 0, 255, 0x02FF0000, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    PreviewScene s(400, 700, 100);
    Rendered r;
    Render(s, s.Preview(Material(c.r, c.g, c.b), c.colour), r);
    ASSERT_TRUE(r.ok) << (r.host.messages.empty() ? "" : r.host.messages[0]);
    ASSERT_EQ(r.picture.Width(), kWidth);
    ASSERT_EQ(r.picture.Height(), kHeight);
    const platform::Image& image = r.picture.Image();
    const std::uint32_t middle = Rgb(image, kWidth / 2, kHeight / 2);
    for (int other = 0; other < 3; ++other) {
      if (other == c.channel) continue;
      EXPECT_GT(Channel(middle, c.channel), Channel(middle, other) + 60) << std::hex << middle;
    }
    // The corners and a point just past the outline show the face colour.
    for (const auto& [x, y] : {std::pair{1, 1}, {kWidth - 2, 1}, {1, kHeight - 2}, {kWidth - 2, kHeight - 2},
                               {kWidth / 2 + 37, kHeight / 2}, {kWidth / 2, kHeight / 2 - 37}})
      EXPECT_EQ(Rgb(image, x, y), 0xC0C0C0u) << x << "," << y;
    // Inside the outline everything is the sphere's.
    for (const auto& [x, y] : {std::pair{kWidth / 2 + 28, kHeight / 2}, {kWidth / 2 - 28, kHeight / 2},
                               {kWidth / 2, kHeight / 2 + 28}, {kWidth / 2, kHeight / 2 - 28}})
      EXPECT_NE(Rgb(image, x, y), 0xC0C0C0u) << x << "," << y;
  }
}

TEST(MaterialPreview, TheMaterialsReflectionDarkensOrBrightensTheSphere) {
  PreviewScene dull(0, 0, 50), bright(0, 0, 50);
  Rendered a, b;
  Render(dull, dull.Preview(Material(200, 200, 200, 0, 30), 0x02C8C8C8), a);
  Render(bright, bright.Preview(Material(200, 200, 200, 40, 100), 0x02C8C8C8), b);
  ASSERT_TRUE(a.ok && b.ok);
  const int dim = Channel(Rgb(a.picture.Image(), kWidth / 2, kHeight / 2), 0);
  const int lit = Channel(Rgb(b.picture.Image(), kWidth / 2, kHeight / 2), 0);
  EXPECT_LT(dim + 30, lit);
}

TEST(MaterialPreview, OtherEntitiesAndTheScenesOwnLightsTakeNoPart) {
  PreviewScene plain(0, 0, 50);
  PreviewScene busy(0, 0, 50);
  // An unmarked plane nearer the viewer over the whole box, and the
  // drawing's lights dim and from the side.
  busy.b.Plane({P(-500, -500, -10), P(500, -500, -10), P(500, 500, -10), P(-500, 500, -10)}, 0x0200FF00);
  busy.b.scene.lights = rendertest::OneLight(1.4f, -1.2f);
  busy.b.scene.lights[0].intensity = 0.1f;
  Rendered a, b;
  const render::RenderMaterial m = Material(255, 128, 0);
  Render(plain, plain.Preview(m, 0x020080FF), a);
  Render(busy, busy.Preview(m, 0x020080FF), b);
  ASSERT_TRUE(a.ok && b.ok);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(Rgb(a.picture.Image(), x, y), Rgb(b.picture.Image(), x, y)) << x << "," << y;
}

TEST(MaterialPreview, WithoutAMarkedSurfaceThePictureIsTheFaceAlone) {
  PreviewScene s(0, 0, 50, /*marked=*/false);
  Rendered r;
  Render(s, s.Preview(Material(255, 0, 0), 0x020000FF), r);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.picture.Width(), kWidth);
  for (int y = 0; y < kHeight; y += 7)
    for (int x = 0; x < kWidth; x += 7) ASSERT_EQ(Rgb(r.picture.Image(), x, y), 0xC0C0C0u);

  render::MaterialPreview empty = s.Preview(Material(255, 0, 0), 0x020000FF);
  empty.width = 0;
  EXPECT_FALSE(render::RenderMaterialPreview(s.b.scene, IdentityMapping{}, r.host, {}, empty, r.picture));
}

}  // namespace
