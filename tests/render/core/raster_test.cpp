// The renderer on small scenes: the depth pass and its item marks, the
// smoothing of corner normals, the rasterisers' spans, hidden lines, the
// user's break, failed allocations, broken input and printing in bands.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/memory/memory.h"
#include "render/shade.h"
#include "renderfixture.h"

namespace {

using rendertest::Canvas;
using rendertest::P;
using rendertest::RecordingHost;
using rendertest::Rgb;
using rendertest::SceneBuilder;

// Plain paper: the tests read a pixel of this value as one where nothing was drawn, and a
// different value as ink.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Holds what outlives one render: the host with its recorded messages and progress counts, the
// settings, and the result. A test changes the settings before it calls Render and reads the host
// afterwards.
struct RenderRun {
  RecordingHost host;
  rendertest::IdentityMapping mapping;
  render::RenderSettings settings;
  int result = -1;

  // The shade exists only during this call, so a test that needs its state must have it copied out
  // here. section is left null for the whole view; the section modes pass four doubles, in the
  // order left, top, right, bottom.
  int Render(render::RenderScene& scene, Canvas& canvas, std::uint16_t mode, const double* section = nullptr,
             int range = 1) {
    render::ShadeRandom random;
    render::CHALVShade shade(scene, mapping, host, settings, mode, random);
    result = shade.Render(canvas.Targets(), section, range);
    // Copied before the return, because the shade and its rectangle are gone after it.
    lastRect = shade.renderRect;
    return result;
  }
  render::CHALVShade::RenderRect lastRect;
};

// A shade whose depth buffer covers width x height, projected and empty.
struct PassRig {
  RecordingHost host;
  rendertest::IdentityMapping mapping;
  // Declared after host and mapping because members are built in declaration order and the shade
  // takes both of them in its constructor.
  render::CHALVShade shade;
  PassRig(render::RenderScene& scene, int width, int height, bool hidden, std::uint16_t mode = render::kModeShade,
          render::RenderSettings settings = {})
      : shade(scene, mapping, host, settings, mode) {
    // These tests call the depth pass directly and not through Render, so the constructor sets up
    // by hand what the pass works on: projected points, the rectangle, and a depth buffer cleared
    // to kNoDepth.
    EXPECT_TRUE(scene.Project(mapping));
    // The rectangle's order is left, right, top, bottom, with both ends included: a width of 50
    // gives columns 0 to 49.
    shade.renderRect = {0, width - 1, 0, height - 1};
    EXPECT_TRUE(shade.depth.Allocate(width, height));
    shade.depth.Fill(render::kNoDepth);
    shade.hiddenLinePass = hidden;
    if (hidden) {
      // Two wider and two higher than the view, which leaves a border one pixel wide around the
      // items. -1 means that no face has claimed the pixel.
      EXPECT_TRUE(shade.item.Allocate(width + 2, height + 2));
      shade.item.Fill(-1);
      // One below the first key meant for a grid cell. Entities use their own index as key, 0 to
      // Count() - 1, so the first cell after this gets Count().
      shade.faceKey = scene.Count() - 1;
    }
  }
};

// The far plane goes in first, so the nearer one has to replace it where they overlap. At (25, 15)
// both cover the pixel and 3 wins over 8; at (25, 25) only the far plane does, and 8 stays.
TEST(DepthPass, KeepsTheNearestDepthOfEveryPixel) {
  SceneBuilder b;
  const auto far = b.Plane({P(10, 10, 8), P(30, 10, 8), P(30, 30, 8), P(10, 30, 8)});
  const auto nearer = b.Plane({P(20, 5, 3), P(40, 5, 3), P(40, 20, 3), P(20, 20, 3)});
  PassRig rig(b.scene, 50, 40, false);
  rig.shade.DepthPassPlane(false, far);
  rig.shade.DepthPassPlane(false, nearer);
  struct Case {
    int x, y;
    float depth;
  };
  const Case cases[] = {{15, 15, 8.0f}, {25, 15, 3.0f}, {35, 8, 3.0f},          {25, 25, 8.0f},
                        {5, 5, render::kNoDepth}, {45, 35, render::kNoDepth}, {29, 29, 8.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(rig.shade.DepthAt(c.x, c.y), c.depth) << c.x << "," << c.y;
}

// The fourth argument of P on a corner marks the edge that starts there. Pixels on that edge and
// close beside it hold -3 instead of the face's index, so they can be told from both the face and
// the empty value -1.
TEST(DepthPass, HiddenLineModeNamesTheNearestFaceAndBandsMarkedEdges) {
  SceneBuilder b;
  // The top edge (from corner 0 to corner 1) is marked hidden.
  const auto marked = b.Plane({P(10, 10, 5, 1), P(30, 10, 5), P(30, 30, 5), P(10, 30, 5)});
  const auto front = b.Plane({P(25, 20, 2), P(40, 20, 2), P(40, 35, 2), P(25, 35, 2)});
  PassRig rig(b.scene, 50, 40, true);
  rig.shade.DepthPassPlane(false, marked);
  rig.shade.DepthPassPlane(false, front);
  EXPECT_EQ(rig.shade.HiddenItemAt(15, 20), marked);
  // Both planes cover (28, 25); the front one at depth 2 takes the pixel from the marked one at
  // depth 5.
  EXPECT_EQ(rig.shade.HiddenItemAt(28, 25), front);
  EXPECT_EQ(rig.shade.HiddenItemAt(5, 5), -1);
  EXPECT_EQ(rig.shade.HiddenItemAt(20, 10), -3);  // on the marked edge
  EXPECT_EQ(rig.shade.HiddenItemAt(20, 11), -3);  // and the band beside it
  // Four rows below the marked edge the band has ended and the pixel names its face again.
  EXPECT_EQ(rig.shade.HiddenItemAt(20, 14), marked);
  // The border of the item buffer stays empty.
  EXPECT_EQ(rig.shade.item.Row(0)[0], -1);
}

// The small plane is there so that the grid is not the first entity. The grid has two cells, x 10
// to 20 and x 20 to 30, which take the keys Count() and Count() + 1.
TEST(DepthPass, GridCellsTakeKeysAfterTheEntities) {
  SceneBuilder b;
  b.Plane({P(0, 0, 9), P(2, 0, 9), P(2, 2, 9)});
  const auto grid = b.Grid({{P(10, 10, 5), P(20, 10, 5), P(30, 10, 5)}, {P(10, 20, 5), P(20, 20, 5), P(30, 20, 5)}});
  PassRig rig(b.scene, 40, 30, true);
  rig.shade.DepthPassGrid(false, grid);
  const std::int32_t first = b.scene.Count();
  EXPECT_EQ(rig.shade.HiddenItemAt(14, 15), first);
  EXPECT_EQ(rig.shade.HiddenItemAt(25, 15), first + 1);
  // faceKey is left at the last key given out, not at the next free one.
  EXPECT_EQ(rig.shade.faceKey, first + 1);
}

// The folds of 20 and 50 degrees lie on either side of the smoothing limit. Below it a corner on
// the shared edge gets a blend of both faces' normals; above it the corner keeps the normal of its
// own face.
TEST(Smoothing, CornerNormalsAverageNeighboursWithinTheAngle) {
  struct Case {
    double foldDegrees;
    bool averaged;
  };
  for (const Case c : {Case{20.0, true}, Case{50.0, false}}) {
    SceneBuilder b;
    const double a = c.foldDegrees * 3.141592653589793 / 180.0;
    // Two faces of one solid sharing the edge x = 20; the second folds back.
    const double dx = 20 * std::cos(a), dz = 20 * std::sin(a);
    const auto left = b.Plane({P(0, 0, 10), P(20, 0, 10), P(20, 20, 10), P(0, 20, 10)}, 0x020000FF, 0, 1, 1);
    b.Plane({P(20, 0, 10), P(20 + dx, 0, 10 + dz), P(20 + dx, 20, 10 + dz), P(20, 20, 10)}, 0x020000FF, 0, 1, 1);
    RecordingHost host;
    rendertest::IdentityMapping mapping;
    render::CHALVShade shade(b.scene, mapping, host, render::RenderSettings{}, render::kModeShade);
    ASSERT_TRUE(b.scene.Project(mapping));
    // The steps Render would take are made one at a time here: project, clear the links, find the
    // neighbours, and only then ask for corner normals, which depend on the neighbours found.
    shade.ResetNeighbourLinks();
    ASSERT_EQ(shade.FindNeighbourSurfaces(1), 1);
    render::WorkArray<render::Attribute3> normals;
    render::WorkArray<PointRecord> points;
    int n = 0;
    double face[3];
    ASSERT_EQ(shade.ComputeVertexNormals(left, normals, points, &n, -1, -1, face), 1);
    // One more than the plane's four corners.
    ASSERT_EQ(n, 5);
    // Corners 1 and 2 lie on the shared edge; 0 and 3 do not.
    const double* shared = normals[1].v;
    const double* own = normals[0].v;
    // Corner 0 touches no other face, so its normal stays along z. The sign depends on the
    // winding, hence the absolute value.
    EXPECT_NEAR(std::fabs(own[2]), 1.0, 1e-9);
    if (c.averaged) {
      // With a 20 degree fold the blended normal leans by half of it, and sin 10 degrees is about
      // 0.17, above the 0.1 asked for. Without averaging x would be 0.
      EXPECT_GT(std::fabs(shared[0]), 0.1) << c.foldDegrees;
      // The mean of two unit vectors 20 degrees apart is only about 0.985 long, so this holds only
      // if the blend is scaled back to unit length.
      EXPECT_NEAR(shared[0] * shared[0] + shared[1] * shared[1] + shared[2] * shared[2], 1.0, 1e-9);
    } else {
      EXPECT_NEAR(std::fabs(shared[2]), 1.0, 1e-9) << c.foldDegrees;
    }
  }
}

// The last argument is the index in refs where the search starts, and the result is the index of
// the first reference found close to some candidate. From 0, refs[0] matches nothing and refs[1]
// lies 0.05 from a corner, giving 1. From 3 the answer is -1, so the search does not wrap round to
// earlier matches.
TEST(Smoothing, FindSharedVertexTakesEveryReference) {
  const PointRecord cand[] = {P(0, 0, 0), P(5, 0, 0), P(5, 5, 0), P(0, 0, 0)};
  const PointRecord refs[] = {P(9, 9, 9), P(5.05, 0, 0), P(0, 0.05, 0), P(5, 5.2, 0)};
  EXPECT_EQ(render::CHALVShade::FindSharedVertex(cand, 4, refs, 4, 0), 1);
  EXPECT_EQ(render::CHALVShade::FindSharedVertex(cand, 4, refs, 4, 2), 2);
  EXPECT_EQ(render::CHALVShade::FindSharedVertex(cand, 4, refs, 4, 3), -1);  // 0.2 away is not shared
}

// One plane facing the viewer, filling (10..50) x (10..40) of a 64 x 48 view.
SceneBuilder FacingPlane(std::int32_t colour = 0x020000FF) {
  SceneBuilder b;
  b.Plane({P(10, 10, 5), P(50, 10, 5), P(50, 40, 5), P(10, 40, 5)}, colour);
  return b;
}

// The plane has one depth and one normal, so interpolating across it must not change the colour,
// whichever method is used. One inside pixel is compared with a grid of samples over the face.
TEST(Shading, EveryMethodFillsTheFaceInOneColourWhenItFacesTheLight) {
  for (const std::uint16_t mode : {render::kModeShade, render::kModeQuickShade}) {
    for (const int method : {0, 1, 2}) {
      // Scene, canvas and run are made anew for each combination, so nothing left by one render
      // can make the next one pass.
      SceneBuilder b = FacingPlane();
      Canvas canvas(64, 48);
      RenderRun run;
      run.settings.shadeMethod = method;
      ASSERT_EQ(run.Render(b.scene, canvas, mode), 1);
      const platform::Image& shown = canvas.window.Image();
      const std::uint32_t inside = Rgb(shown, 30, 25);
      EXPECT_NE(inside, kWhite) << mode << " " << method;
      EXPECT_EQ(Rgb(shown, 5, 5), kWhite);
      EXPECT_EQ(Rgb(shown, 55, 45), kWhite);
      for (int y = 12; y < 38; y += 5)
        for (int x = 12; x < 48; x += 5) EXPECT_EQ(Rgb(shown, x, y), inside) << x << "," << y;
      // The target keeps the picture the window shows.
      EXPECT_EQ(Rgb(canvas.bitmap.Image(), 30, 25), inside);
      EXPECT_TRUE(run.host.messages.empty());
      EXPECT_EQ(run.host.progressBegun, run.host.progressEnded);
    }
  }
}

// The plane drawn second wins when it is nearer, but also when it is behind by less than a small
// bias. The cases put that bias between 0.0005 and 0.002: at depth 5.0005 the green plane still
// replaces the red one at 5, at 5.002 it does not.
TEST(Shading, NearerSurfacesHideFartherOnesWithinTheBias) {
  struct Case {
    double behind;
    bool seen;
  };
  for (const Case c : {Case{0.0005, true}, Case{0.002, false}, Case{-1.0, true}}) {
    SceneBuilder b;
    b.Plane({P(10, 10, 5), P(50, 10, 5), P(50, 40, 5), P(10, 40, 5)}, 0x020000FF);
    // Drawn after the first, a little behind (or in front of) it.
    b.Plane({P(20, 15, 5 + c.behind), P(40, 15, 5 + c.behind), P(40, 35, 5 + c.behind), P(20, 35, 5 + c.behind)},
             0x0200FF00);
    Canvas canvas(64, 48);
    RenderRun run;
    run.settings.shadeMethod = 1;
    run.Render(b.scene, canvas, render::kModeShade);
    const std::uint32_t p = Rgb(canvas.window.Image(), 30, 25);
    // Entity colours keep red in the low byte, while Rgb returns it in the high one, so 0x020000FF
    // is red. Green is compared with blue, because a red pixel has neither of them ahead.
    const bool green = ((p >> 8) & 0xFF) > (p & 0xFF);
    EXPECT_EQ(green, c.seen) << c.behind;
  }
}

TEST(Shading, AntiAliasingBlendsTheBordersOnly) {
  SceneBuilder b;
  // Slanted edges: crossings fall between pixels.
  b.Plane({P(10.25, 5, 5), P(50.6, 12, 5), P(40.3, 42.5, 5), P(5.7, 30.2, 5)}, 0x02000000);
  Canvas plain(64, 48), smooth(64, 48);
  RenderRun a, c;
  a.settings.shadeMethod = c.settings.shadeMethod = 2;
  c.settings.antiAliasing = true;
  a.Render(b.scene, plain, render::kModeShade);
  // The same outline is built again for the second render, so that the two runs do not share a
  // scene.
  SceneBuilder b2;
  b2.Plane({P(10.25, 5, 5), P(50.6, 12, 5), P(40.3, 42.5, 5), P(5.7, 30.2, 5)}, 0x02000000);
  c.Render(b2.scene, smooth, render::kModeShade);
  int differing = 0, grey = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t p = Rgb(plain.window.Image(), x, y), q = Rgb(smooth.window.Image(), x, y);
      // differing counts the pixels that anti-aliasing changed; grey counts pixels of the smoothed
      // picture that are neither paper nor the face's colour, which are the blended ones.
      if (p != q) ++differing;
      if (q != kWhite && q != Rgb(smooth.window.Image(), 25, 22)) ++grey;
    }
  EXPECT_EQ(Rgb(plain.window.Image(), 25, 22), Rgb(smooth.window.Image(), 25, 22));
  EXPECT_GT(differing, 20);
  EXPECT_GT(grey, 20);
  // The face covers about 1100 pixels and its outline is about 135 long, so a change spread over
  // the whole face would go well past this limit.
  EXPECT_LT(differing, 400);  // the borders, not the face
}

// Ten separate strips, each four wide and starting every six pixels, are drawn in order. The
// sample at 4 + 6 * i falls in the middle of strip i, so the picture shows exactly how far the run
// got. Breaking off still returns 1.
TEST(Shading, EscapeKeepsWhatWasDrawnBeforeIt) {
  SceneBuilder b;
  for (int i = 0; i < 10; ++i) b.Plane({P(2 + 6 * i, 5, 5), P(6 + 6 * i, 5, 5), P(6 + 6 * i, 40, 5), P(2 + 6 * i, 40, 5)});
  Canvas canvas(64, 48);
  RenderRun run;
  run.settings.shadeMethod = 1;
  run.host.escapeAt = 5;  // found before the surface of index 5
  EXPECT_EQ(run.Render(b.scene, canvas, render::kModeShade), 1);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Rgb(canvas.window.Image(), 4 + 6 * i, 20) != kWhite, i < 5) << i;
  EXPECT_EQ(run.host.progressBegun, run.host.progressEnded);
}

TEST(Shading, ProgressRunsFromTenPercentByTheSurface) {
  SceneBuilder b;
  for (int i = 0; i < 4; ++i) b.Plane({P(2 + 10 * i, 5, 5), P(8 + 10 * i, 5, 5), P(8 + 10 * i, 40, 5)});
  Canvas canvas(64, 48);
  RenderRun run;
  run.Render(b.scene, canvas, render::kModeQuickShade);
  // Only the last four reports belong to the four surfaces. They follow 10 + 90 * i / 4 with the
  // fraction dropped: 10, 32.5, 55 and 77.5 become 10, 32, 55 and 77.
  const std::vector<int> tail(run.host.progress.end() - 4, run.host.progress.end());
  EXPECT_EQ(tail, (std::vector<int>{10, 32, 55, 77}));
}

// Both faces cover column 30 at the same depth and the dim one is drawn second. The column must
// keep the bright colour, so the order of drawing does not decide it; column 31 is the first that
// belongs to the dim face alone.
TEST(Shading, QuickShadingKeepsTheBrighterFaceOnASharedEdge) {
  SceneBuilder b;
  render::RenderMaterial bright = render::DefaultRenderMaterial();
  bright.ambient = 100;
  render::RenderMaterial dim = render::DefaultRenderMaterial();
  dim.ambient = 0;
  dim.diffuse = 10;
  const auto brightIndex = b.Material(bright);
  const auto dimIndex = b.Material(dim);
  b.Plane({P(10, 10, 5), P(30, 10, 5), P(30, 30, 5), P(10, 30, 5)}, 0x020000FF, brightIndex);
  b.Plane({P(30, 10, 5), P(50, 10, 5), P(50, 30, 5), P(30, 30, 5)}, 0x020000FF, dimIndex);
  Canvas canvas(64, 48);
  RenderRun run;
  run.Render(b.scene, canvas, render::kModeQuickShade);
  const platform::Image& shown = canvas.window.Image();
  EXPECT_EQ(Rgb(shown, 30, 20), Rgb(shown, 20, 20));  // the shared column stays bright
  EXPECT_NE(Rgb(shown, 31, 20), Rgb(shown, 20, 20));
}

// The width selects the dither: 64 columns get error diffusion, 2001 get the random one. The
// samples on row 3, columns 3 to 39, lie inside the plane for both widths.
TEST(Shading, PaletteDevicesDitherByTheWidth) {
  struct Case {
    int width;
    bool diffusion;
  };
  for (const Case c : {Case{64, true}, Case{2001, false}}) {
    SceneBuilder b;
    b.Plane({P(1, 1, 5), P(c.width - 2.0, 1, 5), P(c.width - 2.0, 6, 5), P(1, 6, 5)}, 0x02406080);
    Canvas canvas(c.width, 8);
    canvas.window.SetPaletteEmulation(true);
    RenderRun run;
    run.settings.shadeMethod = 1;
    run.Render(b.scene, canvas, render::kModeShade);
    // Every shaded pixel is on the 3-3-2 cube (error diffusion) or a
    // multiple of 16 in every channel (random dither).
    const platform::Image& shown = canvas.bitmap.Image();
    for (int x = 3; x < 40; ++x) {
      const std::uint32_t p = Rgb(shown, x, 3);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
      if (c.diffusion) {
        std::uint8_t qr, qg, qb;
        // A colour already on the cube comes back unchanged from the quantiser, so comparing it
        // with its own quantised value tests that it is on the cube.
        render::QuantiseTo332(r, g, bl, &qr, &qg, &qb);
        EXPECT_EQ(qr, r) << x;
        EXPECT_EQ(qg, g) << x;
        EXPECT_EQ(qb, bl) << x;
      } else {
        EXPECT_EQ(r % 16, 0) << x;
        EXPECT_EQ(g % 16, 0) << x;
        EXPECT_EQ(bl % 16, 0) << x;
      }
    }
  }
}

TEST(Render, TheRectangleAndTheEmptyCases) {
  {
    SceneBuilder b;
    Canvas canvas(32, 32);
    RenderRun run;
    // Nothing to draw gives 0 and not an error message.
    EXPECT_EQ(run.Render(b.scene, canvas, render::kModeShade), 0);
  }
  {
    SceneBuilder b;
    b.Plane({P(1, 1, 5), P(20, 1, 5), P(20, 20, 5)});
    Canvas canvas(32, 32);
    RenderRun run;
    // One entity is too few for hidden-line removal: the call still returns 1, but it asks the
    // host for an ordinary redraw.
    EXPECT_EQ(run.Render(b.scene, canvas, render::kModeHiddenLines), 1);
    EXPECT_EQ(run.host.redraws, 1);
  }
  struct Case {
    std::uint16_t mode;
    render::CHALVShade::RenderRect rect;
  };
  // Left, top, right, bottom. Shading rounds each to the nearest pixel with halves going up: 10.4
  // to 10, 20.5 to 21, 30.5 to 31, 40.6 to 41. Hidden lines take the same rectangle one pixel
  // wider on each side, 9 to 32 and 20 to 42.
  const double section[4] = {10.4, 20.5, 30.5, 40.6};
  for (const Case c : {Case{render::kModeShadeSection, {10, 31, 21, 41}},
                       Case{render::kModeHiddenLinesSection, {9, 32, 20, 42}}}) {
    SceneBuilder b = FacingPlane();
    // A second entity, since hidden lines need two; it lies outside the section. The pixel checked
    // at the end, (45, 30), is on the large plane but right of the section, so it stays white only
    // if the drawing is cut there.
    b.Plane({P(1, 1, 9), P(2, 1, 9), P(2, 2, 9)});
    Canvas canvas(64, 48);
    RenderRun run;
    EXPECT_EQ(run.Render(b.scene, canvas, c.mode, section), 1);
    EXPECT_EQ(run.lastRect.left, c.rect.left);
    EXPECT_EQ(run.lastRect.right, c.rect.right);
    EXPECT_EQ(run.lastRect.top, c.rect.top);
    EXPECT_EQ(run.lastRect.bottom, c.rect.bottom);
    // Outside the section nothing changes.
    EXPECT_EQ(Rgb(canvas.window.Image(), 45, 30), kWhite);
  }
}

// The pixels of the window that are not white.
int InkAt(const platform::Image& image, int x0, int y0, int x1, int y1) {
  // Both corners of the rectangle are included: 12, 12 to 23, 33 covers 12 by 22 pixels.
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Rgb(image, x, y) != kWhite) ++n;
  return n;
}

// The faces overlap in x 25 to 40 and y 20 to 35, with the front one at depth 2 and the back one
// at 8. The back face's right edge therefore shows at y 15 and must be missing at y 30.
TEST(HiddenLines, OutlinesOfTheVisibleFacesOnly) {
  SceneBuilder b;
  const auto back = b.Plane({P(10, 10, 8), P(40, 10, 8), P(40, 35, 8), P(10, 35, 8)}, 0x02000000);
  b.Plane({P(25, 20, 2), P(55, 20, 2), P(55, 44, 2), P(25, 44, 2)}, 0x02000000);
  (void)back;
  Canvas canvas(64, 48);
  RenderRun run;
  EXPECT_EQ(run.Render(b.scene, canvas, render::kModeHiddenLines), 1);
  const platform::Image& shown = canvas.window.Image();
  EXPECT_EQ(Rgb(shown, 20, 10), 0u);  // the back face's top edge
  EXPECT_EQ(Rgb(shown, 10, 20), 0u);  // and its left edge
  EXPECT_EQ(Rgb(shown, 40, 15), 0u);  // its right edge above the front face
  EXPECT_EQ(Rgb(shown, 25, 30), 0u);  // the front face's left edge
  EXPECT_EQ(InkAt(shown, 41, 26, 53, 42), 0);  // inside the front face: nothing
  EXPECT_EQ(Rgb(shown, 40, 30), kWhite);  // the back face's right edge, hidden
  EXPECT_EQ(InkAt(shown, 12, 12, 23, 33), 0);
}

TEST(HiddenLines, AnEdgeMarkedHiddenDrawsNoOutline) {
  SceneBuilder b;
  // The edges from corner 1 to 2 (x = 30) are marked on both faces that
  // meet there.
  b.Plane({P(10, 10, 5), P(30, 10, 5, 1), P(30, 30, 5), P(10, 30, 5)}, 0x02000000);
  // This face runs along the shared edge the other way, from (30, 30) to (30, 10), so its mark
  // sits on its first corner, where the edge starts.
  b.Plane({P(30, 30, 5, 1), P(30, 10, 5), P(50, 10, 5), P(50, 30, 5)}, 0x02000000);
  Canvas canvas(64, 48);
  RenderRun run;
  run.Render(b.scene, canvas, render::kModeHiddenLines);
  const platform::Image& shown = canvas.window.Image();
  // The box stops three pixels short of the edges at y 10 and y 30, which are unmarked and must be
  // drawn, as the next two checks confirm.
  EXPECT_EQ(InkAt(shown, 27, 13, 33, 27), 0);
  EXPECT_EQ(Rgb(shown, 20, 10), 0u);
  EXPECT_EQ(Rgb(shown, 40, 10), 0u);
}

TEST(HiddenLines, LinesAreDepthTestedAndShortPiecesLeftOut) {
  SceneBuilder b;
  b.Plane({P(20, 10, 2), P(40, 10, 2), P(40, 40, 2), P(20, 40, 2)}, 0x02000000);
  b.Line({P(5, 25, 5), P(60, 25, 5)}, 0x020000FF);  // behind the plane
  // At the same depth as the plane the line wins, so a line drawn on a face stays visible.
  b.Line({P(25, 15, 2), P(35, 15, 2)}, 0x020000FF);  // lying on it
  // Only pixel 19 of this line is clear of the plane, which starts at 20. A visible piece that
  // short is dropped, so even that pixel stays white.
  b.Line({P(19, 30, 5), P(30, 30, 5)}, 0x020000FF);  // one pixel left of the plane
  Canvas canvas(64, 48);
  RenderRun run;
  run.settings.hideLines = true;
  run.Render(b.scene, canvas, render::kModeHiddenLines);
  const platform::Image& shown = canvas.window.Image();
  EXPECT_EQ(Rgb(shown, 10, 25), 0xFF0000u);
  EXPECT_EQ(Rgb(shown, 50, 25), 0xFF0000u);
  EXPECT_EQ(Rgb(shown, 30, 25), kWhite);
  EXPECT_EQ(Rgb(shown, 30, 15), 0xFF0000u);
  EXPECT_EQ(Rgb(shown, 19, 30), kWhite);
  // Without the Line setting the lines are not drawn.
  SceneBuilder b2;
  b2.Plane({P(20, 10, 2), P(40, 10, 2), P(40, 40, 2), P(20, 40, 2)}, 0x02000000);
  b2.Line({P(5, 25, 5), P(60, 25, 5)}, 0x020000FF);
  Canvas plain(64, 48);
  RenderRun run2;
  run2.Render(b2.scene, plain, render::kModeHiddenLines);
  EXPECT_EQ(Rgb(plain.window.Image(), 10, 25), kWhite);
}

TEST(HiddenLines, AWhiteLineOnWhitePaperIsInverted) {
  SceneBuilder b;
  b.Plane({P(10, 10, 5), P(30, 10, 5), P(30, 30, 5), P(10, 30, 5)}, 0x02FFFFFF);
  b.Plane({P(50, 40, 5), P(55, 40, 5), P(55, 45, 5)}, 0x02FFFFFF);  // hidden lines need two entities
  Canvas canvas(64, 48);
  RenderRun run;
  run.Render(b.scene, canvas, render::kModeHiddenLines);
  EXPECT_EQ(Rgb(canvas.window.Image(), 20, 10), 0u);
}

TEST(Untrusted, BrokenPointsAndShapesAreSkipped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const std::uint16_t mode : {render::kModeShade, render::kModeQuickShade, render::kModeHiddenLines}) {
    SceneBuilder b;
    b.Plane({P(nan, 10, 5), P(30, 10, 5), P(30, 30, 5)});
    // Finite coordinates, but too large to be drawn: like the plane with the NaN, this entity must
    // end up not drawable.
    b.Plane({P(1e300, 10, 5), P(-1e300, 10, 5), P(30, 1e300, 5)});
    b.Plane({P(10, 10, 5), P(20, 10, 5), P(30, 10, 5)});  // no area
    // Large yet still accepted. It has to be cut to the view, and at y 5 it is about 2e7 wide, so
    // it covers every column there.
    b.Plane({P(2e7, 2e7, 5), P(-2e7, 2e7, 5), P(0, -2e7, 5)});  // far larger than the view
    // Rows of different lengths, and a single row.
    b.Grid({{P(10, 30, 5), P(20, 30, 5), P(30, 30, 5), P(40, 30, 5)}, {P(10, 40, 5), P(20, 40, 5)}});
    b.Grid({{P(10, 30, 5), P(20, 30, 5)}});
    b.Line({P(nan, 0, 0), P(5, 5, 5)});
    Canvas canvas(64, 48);
    RenderRun run;
    run.settings.shadeMethod = 2;
    run.settings.smoothingLinks = true;
    run.settings.hideLines = run.settings.shadeLines = true;
    EXPECT_EQ(run.Render(b.scene, canvas, mode), 1) << mode;
    EXPECT_TRUE(run.host.messages.empty());
    EXPECT_FALSE(b.scene.Entity(0).drawable);
    EXPECT_FALSE(b.scene.Entity(1).drawable);
    // The huge face covers the whole view.
    if (mode != render::kModeHiddenLines) {
      EXPECT_NE(Rgb(canvas.window.Image(), 60, 5), kWhite) << mode;
    }
  }
}

// Each round lets one more allocation succeed before they fail, so the failure moves through the
// render step by step. The loop ends with the first round in which nothing failed; the limit of
// 400 must stay above the number of allocations in one run, or reachedTheEnd stays false.
TEST(Memory, EveryFailedAllocationEndsTheRunWithOneMessage) {
  for (const std::uint16_t mode : {render::kModeShade, render::kModeQuickShade, render::kModeHiddenLines}) {
    bool reachedTheEnd = false;
    for (int succeed = 0; succeed < 400 && !reachedTheEnd; ++succeed) {
      SceneBuilder b;
      b.Plane({P(10, 10, 5), P(30, 10, 5), P(30, 30, 5), P(10, 30, 5)}, 0x020000FF, 0, 1, 1);
      b.Plane({P(30, 10, 5), P(50, 10, 9), P(50, 30, 9), P(30, 30, 5)}, 0x020000FF, 0, 1, 1);
      b.Grid(rendertest::SphereRows(32, 24, 40, 10, 4, 6));
      b.Line({P(0, 0, 0), P(60, 40, 0)});
      Canvas canvas(64, 48);
      RenderRun run;
      run.settings.shadeMethod = 1;
      run.settings.smoothingLinks = true;
      run.settings.shadeLines = run.settings.hideLines = true;
      int failures = 0;
      {
        // Opened after the scene and canvas are built, so only the render's own allocations fail.
        // The count is read inside the block because the object is gone after it, and the checks
        // below run with normal allocation.
        platform::ScopedAllocFailure fail(succeed);
        run.Render(b.scene, canvas, mode);
        failures = fail.failures();
      }
      if (failures == 0) {
        reachedTheEnd = true;
        EXPECT_TRUE(run.host.messages.empty());
        EXPECT_EQ(run.host.regenerates, 0);
        continue;
      }
      // Several allocations may fail in one run, but the user must see a single message and the
      // host must be asked to regenerate once.
      ASSERT_EQ(run.host.messages.size(), 1u) << mode << " after " << succeed;
      EXPECT_EQ(run.host.regenerates, 1) << mode << " after " << succeed;
      EXPECT_EQ(run.host.progressBegun, run.host.progressEnded);
    }
    EXPECT_TRUE(reachedTheEnd) << mode;
  }
}

// A printer that records the images it is sent.
class RecordingPrinter : public platform::ImageDC {
 public:
  RecordingPrinter(int width, int height) : platform::ImageDC(width, height) { SetPrinting(true); }
  struct Sent {
    int x, y, width, height;
  };
  int StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                    const std::uint8_t* bits, std::size_t size, const platform::DibInfoHeader& header,
                    std::uint32_t rop) override {
    sent.push_back({xDst, yDst, wDst, hDst});
    // Passed on to the base class after recording, so the page image also receives the picture and
    // the tests can read its pixels.
    return platform::ImageDC::StretchDIBits(xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, bits, size, header, rop);
  }
  std::vector<Sent> sent;
};

int Print(render::RenderScene& scene, RecordingPrinter& printer, std::uint16_t mode, RecordingHost& host,
          render::RenderSettings settings = {}) {
  rendertest::IdentityMapping mapping;
  render::CHALVShade shade(scene, mapping, host, settings, mode);
  // The page is given by its first and last pixel, not by its size: a 4096 by 1000 printer gives
  // 0, 0, 4095, 999.
  const double page[4] = {0, 0, static_cast<double>(printer.Image().Width() - 1),
                          static_cast<double>(printer.Image().Height() - 1)};
  return shade.PrintShaded(printer, page);
}

TEST(Printing, ShadedBandsGoToThePrinterAtTheirPlaces) {
  SceneBuilder b;
  b.Plane({P(0, 0, 5), P(4095, 0, 5), P(4095, 999, 5), P(0, 999, 5)});
  RecordingPrinter printer(4096, 1000);
  RecordingHost host;
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  settings.antiAliasing = true;  // off for printing
  EXPECT_EQ(Print(b.scene, printer, render::kModeShade, host, settings), 1);
  // The page of 1000 rows is cut into bands of 512. The second starts at row 512 and runs to row
  // 1000, which makes 489 rows.
  ASSERT_EQ(printer.sent.size(), 2u);
  EXPECT_EQ(printer.sent[0].y, 0);
  EXPECT_EQ(printer.sent[0].height, 512);
  EXPECT_EQ(printer.sent[0].width, 4095);
  EXPECT_EQ(printer.sent[1].y, 512);
  EXPECT_EQ(printer.sent[1].height, 489);  // to one row past the drawing
  EXPECT_NE(Rgb(printer.Image(), 2000, 600), kWhite);
  // Row 600 comes from the second band and row 100 from the first; the same face must get the same
  // colour in both.
  EXPECT_EQ(Rgb(printer.Image(), 2000, 600), Rgb(printer.Image(), 2000, 100));
}

TEST(Printing, HiddenLinesPrintInBandsWithoutSeams) {
  SceneBuilder b;
  b.Plane({P(100, 50, 5), P(3000, 50, 5), P(3000, 950, 5), P(100, 950, 5)}, 0x020000FF);
  // A small second face, because hidden lines are not worked out for a single entity.
  b.Plane({P(3500, 50, 5), P(3510, 50, 5), P(3510, 60, 5)}, 0x020000FF);
  RecordingPrinter printer(4096, 1000);
  printer.SetColourCount(2);
  RecordingHost host;
  EXPECT_EQ(Print(b.scene, printer, render::kModeHiddenLines, host), 1);
  // Hidden lines reach the printer as drawn lines, not as images, so no transfer may be recorded.
  EXPECT_TRUE(printer.sent.empty());
  const platform::Image& page = printer.Image();
  EXPECT_EQ(Rgb(page, 1000, 50), 0u);  // black on a two-colour printer
  EXPECT_EQ(Rgb(page, 100, 700), 0u);
  // No outline along the band boundary inside the face.
  EXPECT_EQ(InkAt(page, 200, 500, 2900, 520), 0);
}

TEST(Printing, FailuresEndTheJobWithTheirMessage) {
  {
    SceneBuilder b = FacingPlane();
    RecordingPrinter printer(64, 48);
    printer.SetStretchDibSupported(false);
    RecordingHost host;
    EXPECT_EQ(Print(b.scene, printer, render::kModeShade, host), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "The printer dose not support the raster operation");
  }
  // The same stepwise failure as in the memory test, for printing. The 48 rows are far fewer than
  // the 512 of a band, so no earlier band can have gone out before the failure, and the record of
  // sent images must be empty.
  for (const std::uint16_t mode : {render::kModeShade, render::kModeHiddenLines}) {
    bool reachedTheEnd = false;
    for (int succeed = 0; succeed < 200 && !reachedTheEnd; ++succeed) {
      SceneBuilder b = FacingPlane();
      b.Plane({P(1, 1, 9), P(5, 1, 9), P(5, 5, 9)});
      RecordingPrinter printer(64, 48);
      RecordingHost host;
      int failures = 0, result = 0;
      {
        platform::ScopedAllocFailure fail(succeed);
        result = Print(b.scene, printer, mode, host);
        failures = fail.failures();
      }
      if (failures == 0) {
        reachedTheEnd = true;
        EXPECT_EQ(result, 1);
        continue;
      }
      EXPECT_EQ(result, 0) << succeed;
      EXPECT_EQ(host.messages.size(), 1u) << succeed;
      EXPECT_TRUE(printer.sent.empty()) << succeed;
    }
    EXPECT_TRUE(reachedTheEnd);
  }
}

}  // namespace
