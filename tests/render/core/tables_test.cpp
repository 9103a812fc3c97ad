// The raster core's small pieces, case by case: edge tables and active
// edges, the colour cube, error diffusion and random dither, the darkness
// curve, highlights, the noise hash, light and colour preparation and the
// bands of a printed page.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/colour.h"
#include "render/edgetable.h"
#include "render/lighting.h"
#include "render/saturate.h"
#include "render/shade.h"
#include "render/shaderandom.h"
#include "renderfixture.h"

namespace {

using rendertest::P;

std::vector<PointRecord> Ring(std::vector<PointRecord> corners) {
  corners.push_back(corners.front());
  return corners;
}

// The crossings of the active list at a scanline, left to right.
std::vector<double> Crossings(render::EdgeLists& lists, const std::vector<PointRecord>& ring, int y0, int y) {
  lists.BeginActiveEdges(ring.data(), static_cast<int>(ring.size()), y0, nullptr, false);
  for (int k = y0 + 1; k <= y; ++k) lists.NextActiveEdges(ring.data(), static_cast<int>(ring.size()), k, nullptr, false);
  std::vector<double> x;
  for (int i = 0; i < lists.ActiveCount(); ++i) x.push_back(lists.Active(i).x);
  return x;
}

TEST(EdgeTable, SortsEdgesByTheirLowerEndsKeepingEdgeOrderForTies) {
  render::EdgeLists lists;
  const auto diamond = Ring({P(5, 0, 0), P(10, 5, 0), P(5, 10, 0), P(0, 5, 0)});
  ASSERT_TRUE(lists.BuildEdgeTable(diamond.data(), static_cast<int>(diamond.size())));
  ASSERT_EQ(lists.EdgeCount(), 4);
  const std::int32_t starts[] = {0, 3, 1, 2};
  const std::int32_t kinds[] = {render::kEdgeAscending, render::kEdgeDescending, render::kEdgeAscending,
                                render::kEdgeDescending};
  const double keys[] = {0, 0, 5, 5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lists.TableStart(i), starts[i]) << i;
    EXPECT_EQ(lists.TableKind(i), kinds[i]) << i;
    EXPECT_EQ(lists.TableKey(i), keys[i]) << i;
  }
  // Edges whose ends differ by less than 0.00001 in y are horizontal.
  const auto flat = Ring({P(0, 3, 0), P(10, 3.000005, 0), P(10, 9, 0)});
  ASSERT_TRUE(lists.BuildEdgeTable(flat.data(), static_cast<int>(flat.size())));
  EXPECT_EQ(lists.TableKind(0), render::kEdgeHorizontal);
}

TEST(EdgeTable, ActiveCrossingsPerScanline) {
  struct Case {
    const char* name;
    std::vector<PointRecord> ring;
    int y0, y;
    std::vector<double> x;
  };
  const std::vector<Case> cases = {
      {"triangle base", Ring({P(0, 0, 0), P(10, 0, 0), P(5, 10, 0)}), 0, 0, {0, 10}},
      {"triangle middle", Ring({P(0, 0, 0), P(10, 0, 0), P(5, 10, 0)}), 0, 5, {2.5, 7.5}},
      // The upper end of an edge is not on it: nothing at the apex row.
      {"triangle apex", Ring({P(0, 0, 0), P(10, 0, 0), P(5, 10, 0)}), 0, 10, {}},
      {"square last row", Ring({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)}), 0, 9, {0, 10}},
      // An edge starting between rows joins at the next row, interpolated.
      {"fractional start", Ring({P(0, 0.5, 0), P(8, 0.5, 0), P(8, 8.5, 0)}), 0, 1, {0.5, 8}},
      // Four crossings of a concave outline, sorted.
      {"concave", Ring({P(0, 0, 0), P(4, 6, 0), P(8, 0, 0), P(8, 10, 0), P(0, 10, 0)}), 0, 3, {0, 2, 6, 8}},
      // Crossing edges change places in the list as they step.
      {"bow tie", Ring({P(0, 0, 0), P(10, 10, 0), P(10, 0, 0), P(0, 10, 0)}), 0, 8, {0, 2, 8, 10}},
  };
  for (const Case& c : cases) {
    render::EdgeLists lists;
    ASSERT_TRUE(lists.BuildEdgeTable(c.ring.data(), static_cast<int>(c.ring.size()))) << c.name;
    const std::vector<double> x = Crossings(lists, c.ring, c.y0, c.y);
    ASSERT_EQ(x.size(), c.x.size()) << c.name;
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-9) << c.name << " " << i;
  }
}

TEST(EdgeTable, InterpolatesDepthAndRenormalisesNormals) {
  render::EdgeLists lists;
  const auto ring = Ring({P(0, 0, 2), P(10, 0, 2), P(0, 10, 12)});
  std::vector<render::Attribute3> normals = {{{0, 0, -1}}, {{0, 0, -1}}, {{1, 0, 0}}, {{0, 0, -1}}};
  ASSERT_TRUE(lists.BuildEdgeTable(ring.data(), 4));
  lists.BeginActiveEdges(ring.data(), 4, 0, normals.data(), true);
  for (int y = 1; y <= 5; ++y) lists.NextActiveEdges(ring.data(), 4, y, normals.data(), true);
  ASSERT_EQ(lists.ActiveCount(), 2);
  const render::ActiveEdge& left = lists.Active(0);
  EXPECT_NEAR(left.x, 0.0, 1e-12);
  EXPECT_NEAR(left.depth, 7.0, 1e-12);
  const double* n = left.attribute.v;
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-12);
  EXPECT_GT(n[0], 0.3);  // between the two normals
  EXPECT_LT(n[2], -0.3);
}

TEST(ColourCube, QuantisesEachChannelToTheNearestLevel) {
  struct Case {
    int in, redGreen, blue;
  };
  const Case cases[] = {{0, 0, 0},       {17, 0, 0},      {18, 36, 0},     {42, 36, 0},   {43, 36, 85},
                        {54, 36, 85},    {55, 73, 85},    {91, 73, 85},    {92, 109, 85}, {127, 109, 85},
                        {128, 146, 170}, {164, 146, 170}, {165, 182, 170}, {200, 182, 170},
                        {201, 219, 170}, {212, 219, 170}, {213, 219, 255}, {237, 219, 255},
                        {238, 255, 255}, {255, 255, 255}};
  for (const Case& c : cases) {
    std::uint8_t r = 1, g = 1, b = 1;
    render::QuantiseTo332(c.in, c.in, c.in, &r, &g, &b);
    EXPECT_EQ(r, c.redGreen) << c.in;
    EXPECT_EQ(g, c.redGreen) << c.in;
    EXPECT_EQ(b, c.blue) << c.in;
  }
}

struct ColourerRig {
  render::IntensityTable intensity;
  render::ErrorShares shares;
  render::NoiseTables noise;
  std::vector<render::ErrorTriple> current, next;
  render::PixelColourer colourer;
  ColourerRig(int left, int right, int top, int bottom) {
    intensity.Fill(render::kScreenIntensityDivisor);
    shares.Fill();
    current.assign(static_cast<std::size_t>(right - left + 1), render::ErrorTriple{{0, 0, 0}});
    next = current;
    colourer.intensity = &intensity;
    colourer.shares = &shares;
    colourer.noise = &noise;
    colourer.left = left, colourer.right = right, colourer.top = top, colourer.bottom = bottom;
    colourer.currentErrors = current.data();
    colourer.nextErrors = next.data();
  }
};

TEST(ErrorDiffusion, SharesAreSixteenthsCutTowardZero) {
  render::ErrorShares s;
  s.Fill();
  struct Case {
    int v, seven, three, five, one;
  };
  const Case cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {3, 1, 0, 0, 0}, {16, 7, 3, 5, 1}, {255, 111, 47, 79, 15}};
  for (const Case& c : cases) {
    EXPECT_EQ(s.seven[static_cast<std::size_t>(c.v)], c.seven) << c.v;
    EXPECT_EQ(s.three[static_cast<std::size_t>(c.v)], c.three) << c.v;
    EXPECT_EQ(s.five[static_cast<std::size_t>(c.v)], c.five) << c.v;
    EXPECT_EQ(s.one[static_cast<std::size_t>(c.v)], c.one) << c.v;
  }
}

TEST(ErrorDiffusion, SpreadsTheErrorWithItsSignToTheFourNeighbours) {
  ColourerRig rig(10, 20, 0, 5);
  std::uint8_t bgr[3];
  // Grey 100 (darkness 0): red and green quantise to 109 (error -9), blue
  // to 85 (error 15).
  rig.colourer.ColourPixel(0x02646464, 0, 0, 1, render::kColourErrorDiffusion, 12, 2, bgr);
  EXPECT_EQ(bgr[2], 109);
  EXPECT_EQ(bgr[1], 109);
  EXPECT_EQ(bgr[0], 85);
  const std::size_t k = 2;
  EXPECT_EQ(rig.current[k + 1].c[0], -3);  // 7/16 of 9 is 3.9: cut to 3, signed
  EXPECT_EQ(rig.current[k + 1].c[2], 6);
  EXPECT_EQ(rig.next[k - 1].c[0], -1);
  EXPECT_EQ(rig.next[k].c[0], -2);
  EXPECT_EQ(rig.next[k + 1].c[0], 0);
  EXPECT_EQ(rig.next[k + 1].c[2], 0);
  EXPECT_EQ(rig.next[k].c[2], 4);

  // The error of the pixel before moves the next one; the bounds of the
  // rectangle stop the shares that would leave it.
  rig.colourer.ColourPixel(0x02646464, 0, 0, 1, render::kColourErrorDiffusion, 13, 2, bgr);
  EXPECT_EQ(bgr[0], 85);  // 100 + 6 still quantises to 85
  ColourerRig edge(10, 20, 0, 5);
  edge.colourer.ColourPixel(0x02646464, 0, 0, 1, render::kColourErrorDiffusion, 20, 5, bgr);
  for (const auto& t : edge.current) EXPECT_EQ(t.c[0], 0);
  for (const auto& t : edge.next) EXPECT_EQ(t.c[0], 0);
}

TEST(RandomDither, ThresholdAndJitterComeFromTheNoiseTables) {
  ColourerRig rig(0, 100, 0, 100);
  // A: always 0.5; B: 0.5 (no jitter); P: 0.
  rig.noise.a.fill(0.5f);
  rig.noise.b.fill(0.5f);
  rig.noise.p.fill(0);
  std::uint8_t bgr[3];
  // 0x37 = 55: rem 7 < threshold trunc(0.5 x 17) = 8: stays 48 after the mask.
  // 0x3A = 58: rem 10 >= 8: 58 + 16 = 74, masked 64.
  rig.colourer.ColourPixel(0x02F03A37, 0, 0, 1, render::kColourRandomDither, 3, 4, bgr);
  EXPECT_EQ(bgr[2], 48);
  EXPECT_EQ(bgr[1], 64);
  EXPECT_EQ(bgr[0], 240);  // 240 >= 256 - 16: only masked
  // B at 0.9 shifts by one step up where it stays in 0..255.
  rig.noise.b.fill(0.9f);
  rig.colourer.ColourPixel(0x02003A37, 0, 0, 1, render::kColourRandomDither, 1030, 2000, bgr);
  EXPECT_EQ(bgr[2], 64);
  EXPECT_EQ(bgr[1], 80);
  EXPECT_EQ(bgr[0], 16);
}

TEST(ColourPixel, DarknessTakesTheSameAmountFromEveryChannel) {
  ColourerRig rig(0, 10, 0, 10);
  std::uint8_t bgr[3];
  // Darkness index 0: no darkening at all.
  rig.colourer.ColourPixel(0x02204080, 0, 255, 1, render::kColourDirect, 0, 0, bgr);
  EXPECT_EQ(bgr[2], 0x80);
  EXPECT_EQ(bgr[1], 0x40);
  EXPECT_EQ(bgr[0], 0x20);
  // Index 50, darkness 100: t = 100 x ln(50 / 12 + 1) / 25 x 16 / 255 x 128.
  const float t = 100.0f * rig.intensity.entry[50] * 128.0f;
  rig.colourer.ColourPixel(0x02204080, 50, 100, 1, render::kColourDirect, 0, 0, bgr);
  EXPECT_EQ(bgr[2], static_cast<int>(128.0f - t));
  EXPECT_EQ(bgr[1], 64.0f >= t ? static_cast<int>(64.0f - t) : 0);
  EXPECT_EQ(bgr[0], 0);
  // Out-of-range darkness and index are held to their ranges.
  rig.colourer.ColourPixel(0x02FFFFFF, 500, -40, 1, render::kColourDirect, 0, 0, bgr);
  EXPECT_EQ(bgr[0], 255);
}

TEST(Lighting, DarknessCurve) {
  struct Case {
    double intensity;
    int darkness;
  };
  const Case cases[] = {{0.0, 255}, {1.0, 52}, {0.5, 127}, {1.4975, 0}, {10.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(render::Trunc(render::Darkness(c.intensity)), c.darkness) << c.intensity;
  // The Quick method's darkness for ambient light alone.
  render::LightSet lights = rendertest::OneLight();
  render::PrepareLights(lights);
  render::RenderMaterial m = render::DefaultRenderMaterial();
  m.ambient = 100;
  m.diffuse = 0;
  const double n[3] = {0, 0, -1};
  EXPECT_EQ(render::Trunc(render::Darkness(render::Intensity(lights, render::DeriveMaterialTerms(m), n))), 52);
}

TEST(Lighting, MaterialTermsAndTheirRanges) {
  struct Case {
    std::uint8_t contrast, specular, scale, type;
    double exponent, textureScale;
    int textureType;
  };
  const Case cases[] = {
      {0, 20, 0, 3, 2.5, 0.0, 0},        // no scale: no texture
      {101, 20, 50, 1, 500.0, 20.0, 1},  // Marble x 40
      {20, 20, 40, 2, 100.0, 1.0, 2},    // Grain x 2.5
      {21, 10, 100, 4, 105.0, 100.0, 4}, // Cement x 100
      {30, 0, 10, 9, 0.0, 0.1, 0},       // unknown type: none; no specular: no exponent
  };
  for (const Case& c : cases) {
    render::RenderMaterial m = render::DefaultRenderMaterial();
    m.contrast = c.contrast;
    m.specular = c.specular;
    m.textureScale = c.scale;
    m.textureType = c.type;
    const render::MaterialTerms t = render::DeriveMaterialTerms(m);
    EXPECT_DOUBLE_EQ(t.exponent, c.exponent) << int(c.contrast);
    EXPECT_EQ(t.textureType, c.textureType) << int(c.type);
    if (c.textureType) {
      EXPECT_NEAR(t.textureScale, c.textureScale, 1e-12);
    }
    if (t.specular > 0) {
      EXPECT_NEAR(std::pow(t.threshold, t.exponent), 0.001, 1e-12);
    }
  }
  render::RenderMaterial wild{250, 250, 0, 0, 0, 7, 1, 2, 3, 200, 200};
  const render::RenderMaterial held = render::ClampedMaterial(wild);
  EXPECT_EQ(held.ambient, 100);
  EXPECT_EQ(held.diffuse, 100);
  EXPECT_EQ(held.brightness, 100);
  EXPECT_EQ(held.darknessIndex, 99);
  EXPECT_EQ(held.textureType, 0);
}

TEST(Lighting, HighlightThresholds) {
  render::LightSet lights = rendertest::OneLight(0.0f, 0.0f);
  ASSERT_EQ(render::PrepareLights(lights), 1);
  const double* h = lights[0].halfVector;
  // Near the half vector: 1.5 degrees off, then 2 degrees off.
  const auto tilted = [&](double degrees, double* n) {
    const double a = degrees * 3.141592653589793 / 180.0;
    n[0] = std::sin(a);
    n[1] = 0.0;
    n[2] = h[2] * std::cos(a);
  };
  double nearN[3], farN[3];
  tilted(1.5, nearN);
  tilted(2.0, farN);
  struct Case {
    double exponent;
    const double* n;
    int pure;
  };
  const Case cases[] = {{105.0, nearN, 1}, {105.0, farN, 0}, {100.0, nearN, 0}};
  for (const Case& c : cases) {
    double intensity = 0.3;
    const double threshold = std::exp(std::log(0.001) / c.exponent);
    EXPECT_EQ(render::SpecularTerm(lights, threshold, 1.0, c.exponent, c.n, &intensity), c.pure) << c.exponent;
    if (c.pure) {
      EXPECT_EQ(intensity, 0.3);
    } else {
      EXPECT_GT(intensity, 0.3);
    }
  }
  // Below the threshold nothing is added.
  const double side[3] = {1.0, 0.0, 0.0};
  double intensity = 0.3;
  EXPECT_EQ(render::SpecularTerm(lights, 0.9, 1.0, 50.0, side, &intensity), 0);
  EXPECT_EQ(intensity, 0.3);
}

TEST(Lighting, NoiseHashAndLattice) {
  EXPECT_DOUBLE_EQ(render::NoiseHash(0), 1.0 - 1376312589.0 / 1073741824.0);
  // 32-bit wrapping arithmetic, worked out by hand for k = 1: j = 8193.
  const std::uint32_t j = 8193u;
  const std::uint32_t v = (j * (j * j * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
  EXPECT_DOUBLE_EQ(render::NoiseHash(1), 1.0 - v / 1073741824.0);
  for (std::int32_t k : {-7, 12345, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    const double h = render::NoiseHash(k);
    EXPECT_GT(h, -1.0);
    EXPECT_LE(h, 1.0);
  }
  // At a lattice corner the blend is the corner's own values.
  render::NoiseWork w;
  w.i0[0] = 2, w.i0[1] = 3, w.i0[2] = 4;
  w.i1[0] = 3, w.i1[1] = 4, w.i1[2] = 5;
  double corner[4], blended[4];
  render::NoiseLattice(w, corner, 0, 0);
  render::NoiseLattice(w, blended, 0, 3);
  for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(blended[c], corner[c]);
  // Huge texture points stay finite.
  double far[3] = {1e300, -1e300, 3.0};
  render::NoiseTexture(w, far, 100.0, render::kPatch);
  for (double c : far) EXPECT_TRUE(std::isfinite(c));
}

TEST(Lighting, WoodRingsAndGrain) {
  // Scale 0.05: period 5, dark width 3. Along the rotated axis radius
  // grows with x; offsets repeat every 5 units.
  double a = 1, b = 1;
  render::WoodTexture(0.0, 0.0, 0.0, 0.05, &a);
  EXPECT_EQ(a, 0.0);
  int dark = 0;
  for (int x = 0; x < 50; ++x) {
    render::WoodTexture(x, 0.0, 0.0, 0.05, &b);
    EXPECT_TRUE(b == 0.0 || b == -0.15);
    if (b != 0.0) ++dark;
  }
  EXPECT_GT(dark, 10);
  EXPECT_LT(dark, 40);
  // Grain in Gouraud mode keeps a darkness within 0..100.
  render::ShadeRandom random;
  for (int i = 0; i < 50; ++i) {
    int d = 200;
    render::GrainDarkness(random, &d, 1.0);
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 100);
  }
  // A zero normal stays zero rather than looping.
  double n[3] = {0, 0, 0};
  render::GrainNormal(random, n, 1.0);
  EXPECT_EQ(n[0], 0.0);
}

TEST(ShadeRandom, IsTheFifteenBitGeneratorFromSeedOne) {
  render::ShadeRandom r;
  std::uint32_t x = 1;
  for (int i = 0; i < 5; ++i) {
    x = x * 214013u + 2531011u;
    EXPECT_EQ(r.Next(), static_cast<int>((x >> 16) & 0x7FFF));
  }
  render::ShadeRandom fresh;
  EXPECT_EQ(fresh.Next(), 41);
}

TEST(LightPreparation, WorksOnTheRunsCopyAndHoldsBrokenValues) {
  render::LightSet lights{};
  lights[0].on = false;  // light 1 is always on
  lights[0].intensity = 0.0f;  // and 0 reads as 1
  lights[1].on = true;
  lights[1].intensity = std::numeric_limits<float>::quiet_NaN();
  lights[2].on = true;
  lights[2].intensity = -3.0f;
  lights[3].on = true;
  lights[3].intensity = 1.0f;
  lights[3].horizontalAngle = std::numeric_limits<float>::infinity();
  ASSERT_EQ(render::PrepareLights(lights), 1);
  EXPECT_TRUE(lights[0].on);
  EXPECT_EQ(lights[0].intensity, 1.0f);
  EXPECT_EQ(lights[1].intensity, 0.0f);
  EXPECT_EQ(lights[2].intensity, 0.0f);
  EXPECT_FALSE(lights[3].on);
  // Angle 0, 0: the light comes from the viewer.
  EXPECT_NEAR(lights[0].direction[2], -1.0, 1e-12);
  EXPECT_NEAR(lights[0].halfVector[2], -1.0, 1e-12);
  const double n[3] = {0, 0, 1};
  EXPECT_NEAR(render::DiffuseTerm(lights, n), 1.0, 1e-12);  // both sides lit alike

  render::LightSet dark{};
  dark[0].on = true;
  dark[0].intensity = 1.0f;
  render::PrepareLights(dark);
  dark[0].intensity = 0.0f;  // every weight 0
  EXPECT_EQ(render::DiffuseTerm(dark, n), 0.0);
}

TEST(SurfaceColours, BrightestChannelAtItsShareOrTheMaterials) {
  struct Case {
    std::int32_t colour;
    std::uint8_t brightness;
    std::int32_t shade;
  };
  const Case cases[] = {
      {0x020000FF, 50, 0x020000FF},  // already full
      {0x02000066, 50, 0x0200007F},  // 40 % x 1.25 = 50 %
      {0x02000066, 80, 0x020000CC},  // the material's 80 % is more
      {0x02000000, 50, 0x027F7F7F},  // black: 10 % grey, raised to 50 %
      {0x02336699, 0, 0x023F7FBF},   // proportions kept
  };
  for (const Case& c : cases) {
    rendertest::SceneBuilder b;
    render::RenderMaterial m = render::DefaultRenderMaterial();
    m.brightness = c.brightness;
    const std::uint16_t material = b.Material(m);
    const std::int32_t plane = b.Plane({P(0, 0, 1), P(4, 0, 1), P(4, 4, 1)}, c.colour, material);
    rendertest::RecordingHost host;
    rendertest::IdentityMapping mapping;
    render::CHALVShade shade(b.scene, mapping, host, render::RenderSettings{}, render::kModeShade);
    EXPECT_EQ(shade.PrepareSurfaceColours(), 1);
    EXPECT_EQ(b.scene.Entity(plane).shadeColour, c.shade) << std::hex << c.colour;
  }
}

TEST(PrintBands, DepthBufferOfABandHoldsAtMostTwoMillionFloats) {
  struct Case {
    platform::IntRect box;
    bool hidden;
    int height, count;
  };
  const Case cases[] = {
      {{0, 0, 4095, 999}, false, 512, 2},
      {{0, 0, 4095, 999}, true, 510, 2},
      {{100, 50, 4195, 50 + 1023}, false, 512, 2},
      {{0, 0, 4095, 1024}, false, 512, 3},
      {{0, 0, 199, 99}, false, 100, 1},  // shorter than a band: one of its height
      {{0, 0, 199, 99}, true, 100, 1},
      {{0, 0, 4959, 7015}, false, 422, 17},  // A4 at 600 dpi
      {{0, 0, 10, -5}, false, 0, 0},
  };
  for (const Case& c : cases) {
    const render::PrintBands b = render::PrintBandLayout(c.box, c.hidden);
    EXPECT_EQ(b.height, c.height) << c.box.right << "x" << c.box.bottom;
    EXPECT_EQ(b.count, c.count) << c.box.right << "x" << c.box.bottom;
    if (b.count > 0) {
      EXPECT_LE(static_cast<std::int64_t>(b.height) * (c.box.right - c.box.left + 1), render::kBandDepthElements);
    }
  }
}

TEST(Saturation, FloatToIntegerConversionsHoldTheirRange) {
  EXPECT_EQ(render::Trunc(2.9), 2);
  EXPECT_EQ(render::Trunc(-2.9), -2);
  EXPECT_EQ(render::Trunc(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(render::Trunc(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(render::Trunc(-std::numeric_limits<double>::infinity()), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
