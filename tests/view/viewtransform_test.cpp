// The view transform: the matrix chain, the transforms between world, view
// and client coordinates, the cursor plane, the viewer and the saved views.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "support/guardedbuffer.h"
#include "support/points.h"
#include "view/halvview.h"
#include "view/viewprojection.h"

namespace {

using testsupport::Pt;
// Fields of the packed records are compared through a copy (+field): the
// assertions bind references, which a packed field cannot take aligned.

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// One view set up by a test case. The cases fill it by position, so the order of the fields must
// not change. Angles are in degrees here and become radians in Configure, where a zAngle of 90 is
// stored as half of pi.
struct ViewSetup {
  int proj;        // 0 perspective, 1 parallel
  double zoom;
  double xAngle;   // degrees
  double yAngle;
  double zAngle;
  double target[3];
  // Negative in these setups: -1000 places the eye 1000 units from the target along the reference
  // z axis. Its length is the viewer distance.
  double viewer;   // viewPRP z (the eye on the line of sight)
  double origin[2];
  double pan[2];
};

// Brings a view into the state of one setup. The order matters: InitialiseViewParameters derives
// the view origin from the client size and fills in first values, so the setup is written after
// it. The build comes last, because writing the fields does not update the matrices.
void Configure(CHALVView& view, const ViewSetup& s) {
  view.SetClientSize(640, 480);
  view.InitialiseViewParameters();
  ViewParameters& v = view.currentView;
  v.viewProj = s.proj;
  v.viewZoom = s.zoom;
  v.viewXAngle = s.xAngle * kDeg;
  v.viewYAngle = s.yAngle * kDeg;
  v.viewZAngle = s.zAngle * kDeg;
  for (int i = 0; i < 3; ++i) v.viewVRP[i] = s.target[i];
  v.viewPRP[0] = v.viewPRP[1] = 0.0;
  v.viewPRP[2] = s.viewer;
  v.viewBack = 100.0;
  v.viewFront = 1.0;
  view.viewOrigin[0] = s.origin[0];
  view.viewOrigin[1] = s.origin[1];
  v.panOffset[0] = s.pan[0];
  v.panOffset[1] = s.pan[1];
  view.BuildViewTransform();
}

// The tolerance is relative for elements above 1 in size and absolute below that. With 1e-9, an
// element of 4000 may differ by 4e-6 and an element near 0 by 1e-9.
void ExpectMatrixNear(const double* a, const double* b, double relTol) {
  for (int i = 0; i < 16; ++i) {
    const double scale = std::max(1.0, std::max(std::fabs(a[i]), std::fabs(b[i])));
    EXPECT_NEAR(a[i], b[i], relTol * scale) << "element " << i;
  }
}

// ---- Known matrices -------------------------------------------------------

TEST(ViewTransformMatrix, ParallelPlanViewIsScaleFlipAndDepthRow) {
  CHALVView view;
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000.0, {0, 0}, {0, 0}});
  // b is the viewBack set by Configure, while f is far beyond the viewFront of 1 set there. The
  // depth row is therefore very flat: 1 / (f - b) is about -1e-6 and the offset about -0.9999.
  const double f = -1000000.0, b = 100.0;
  const double expected[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1 / (f - b), -f / (f - b), 0, 0, 0, 1};
  ExpectMatrixNear(view.worldToView, expected, 1e-12);

  // The target maps to view (0, 0), one world unit along u to one view unit.
  PointRecord out{};
  // The matrix alone would give a depth near -0.9999 here. WorldToView reports 0 at the target, so
  // its z is not the plain matrix product.
  view.WorldToView(Pt(0, 0, 0), out);
  EXPECT_NEAR(out.x, 0.0, 1e-12);
  EXPECT_NEAR(out.y, 0.0, 1e-12);
  EXPECT_NEAR(out.z, 0.0, 1e-9);  // view depth is zero at the target
  view.WorldToView(Pt(1, 0, 0), out);
  EXPECT_NEAR(out.x, 1.0, 1e-12);
}

// Parallel views: view = origin + Rz(twist) (zoom * u, -zoom * v) - pan, with
// u, v the world x and y while the view angles are 0.
TEST(ViewTransformMatrix, ParallelProjectionOfKnownPoints) {
  struct Case {
    ViewSetup setup;
    PointRecord world;
    double vx, vy;
  };
  // In the third case the point is one unit right of and one below the target. At zoom 2 that is
  // 100 + 2 - 10 = 92 across and 100 + 2 + 20 = 122 down, since the pan is subtracted.
  const Case cases[] = {
      {{1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {0, 0}, {0, 0}}, Pt(3, 4, 0), 3, -4},
      {{1, 2.5, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, Pt(10, -2, 7), 345, 245},
      {{1, 2.0, 0, 0, 0, {5, 5, 0}, -1000, {100, 100}, {10, -20}}, Pt(6, 4, 0), 92, 122},
      // A quarter twist turns u onto the screen's downward direction.
      {{1, 1.0, 0, 0, 90, {0, 0, 0}, -1000, {0, 0}, {0, 0}}, Pt(1, 0, 0), 0, 1},
      // Depth does not move a point in parallel projection.
      {{1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {0, 0}, {0, 0}}, Pt(3, 4, 500), 3, -4},
  };
  for (const Case& c : cases) {
    CHALVView view;
    Configure(view, c.setup);
    PointRecord out{};
    view.WorldToView(c.world, out);
    EXPECT_NEAR(out.x, c.vx, 1e-9);
    EXPECT_NEAR(out.y, c.vy, 1e-9);
  }
}

// Perspective with the angles 0 and the eye at distance D before the target:
// view x = origin + 4000 zoom x / (D + z), y likewise with a flipped sign.
TEST(ViewTransformMatrix, PerspectiveProjectionOfKnownPoints) {
  struct Case {
    double zoom, distance;
    PointRecord world;
  };
  const Case cases[] = {
      {1.0, 1000.0, Pt(10, 0, 0)},   {1.0, 1000.0, Pt(10, 5, 500)}, {0.5, 2000.0, Pt(-30, 8, -1000)},
      {3.0, 500.0, Pt(1, 1, 0)},
  };
  for (const Case& c : cases) {
    CHALVView view;
    Configure(view, {0, c.zoom, 0, 0, 0, {0, 0, 0}, -c.distance, {320, 240}, {0, 0}});
    PointRecord out{};
    view.WorldToView(c.world, out);
    // For the third case k is 4000 * 0.5 / (2000 - 1000) = 2, so (-30, 8) lands at 260 across and
    // 224 down. A negative z is nearer the eye and enlarges the point.
    const double k = 4000.0 * c.zoom / (c.distance + c.world.z);
    EXPECT_NEAR(out.x, 320.0 + k * c.world.x, 1e-9);
    EXPECT_NEAR(out.y, 240.0 - k * c.world.y, 1e-9);
  }
}

TEST(ViewTransformMatrix, DistantViewerIsPulledBackForTheMatrixOnly) {
  CHALVView far, near;
  // Both setups have the same scale at the target: 2 / 4e10 equals 0.5 / 1e10. The build shortens
  // the distance and reduces the zoom by the same factor, here four.
  Configure(far, {0, 2.0, 10, 20, 0, {1, 2, 3}, -4e10, {320, 240}, {0, 0}});
  Configure(near, {0, 0.5, 10, 20, 0, {1, 2, 3}, -1e10, {320, 240}, {0, 0}});
  ExpectMatrixNear(far.worldToView, near.worldToView, 1e-9);
  // The shortening must not leak into the stored parameters, which keep the values that were set.
  EXPECT_EQ(far.currentView.viewPRP[2], -4e10);
  EXPECT_EQ(far.currentView.viewZoom, 2.0);
}

TEST(ViewTransformMatrix, ForcePerspectiveMakesTheViewPerspective) {
  CHALVView view;
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {0, 0}, {0, 0}});
  view.forcePerspective = 1;
  view.BuildViewTransform();
  // The flag does more than influence the matrix: the build overwrites the stored projection, so
  // the parallel setting is gone afterwards.
  EXPECT_EQ(view.currentView.viewProj, 0);
}

TEST(ViewTransformBuild, SkippedBeforeShownWhileFrozenAndKeepsOldMatrices) {
  CHALVView fresh;
  fresh.currentView.viewZoom = 3.0;
  // A skipped build still returns 1, so the return value does not tell whether the matrices were
  // updated. The view has not been initialised, and its zoom of 3 must not reach the matrix.
  EXPECT_EQ(fresh.BuildViewTransform(), 1);
  EXPECT_EQ(fresh.worldToView[0], 1.0);  // still the identity
  EXPECT_EQ(fresh.viewInitialised, 0);

  CHALVView view;
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {0, 0}, {0, 0}});
  view.transformFrozen = 1;
  // While frozen, the new zoom sits in the parameters and the matrix still holds the old one.
  // Clearing the flag does not rebuild by itself; the next call does.
  view.currentView.viewZoom = 4.0;
  view.BuildViewTransform();
  EXPECT_NEAR(view.worldToView[0], 1.0, 1e-12);
  view.transformFrozen = 0;
  view.BuildViewTransform();
  EXPECT_NEAR(view.worldToView[0], 4.0, 1e-12);
}

TEST(ViewTransformBuild, ViewVectorsFollowTheAngles) {
  CHALVView view;
  // Turning by 90 degrees about x carries the normal to -y and the up vector to +z. The second
  // setup turns about y: the normal becomes +x and the up vector stays on +y.
  Configure(view, {1, 1.0, 90, 0, 0, {0, 0, 0}, -1000, {0, 0}, {0, 0}});
  EXPECT_NEAR(view.currentView.viewNormal[1], -1.0, 1e-12);
  EXPECT_NEAR(view.currentView.viewUp[2], 1.0, 1e-12);
  Configure(view, {1, 1.0, 0, 90, 0, {0, 0, 0}, -1000, {0, 0}, {0, 0}});
  EXPECT_NEAR(view.currentView.viewNormal[0], 1.0, 1e-12);
  EXPECT_NEAR(view.currentView.viewUp[1], 1.0, 1e-12);
}

// ---- Round trips -----------------------------------------------------------

TEST(ViewTransformRoundTrip, WorldToViewToWorldInEveryProjection) {
  // The setups mix both projections with tilt, twist, pan and a target away from the origin, so a
  // term left out of the inverse shows up in at least one of them.
  const ViewSetup setups[] = {
      {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}},
      {1, 3.5, 30, -45, 10, {10, -20, 5}, -800, {320, 240}, {12, -7}},
      {0, 1.0, 15, -20, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}},
      {0, 2.0, -60, 130, 25, {100, 50, -30}, -5000, {200, 100}, {3, 4}},
  };
  const PointRecord points[] = {Pt(0, 0, 0), Pt(12.5, -7, 3), Pt(-300, 200, 100), Pt(1, 1, -50)};
  for (const ViewSetup& s : setups) {
    CHALVView view;
    Configure(view, s);
    for (const PointRecord& p : points) {
      PointRecord v{};
      view.WorldToView(p, v);
      double back[3];
      const double v3[3] = {v.x, v.y, v.z};
      view.ViewToWorld(v3, back);
      EXPECT_NEAR(back[0], p.x, 1e-6);
      EXPECT_NEAR(back[1], p.y, 1e-6);
      EXPECT_NEAR(back[2], p.z, 1e-6);

      // The raw functions are tested as a pair of their own: the result of WorldToViewRaw goes
      // back through ViewToWorldRaw, depth included, and not through ViewToWorld.
      PointRecord raw{}, world{};
      view.WorldToViewRaw(p, raw);
      const double r3[3] = {raw.x, raw.y, raw.z};
      view.ViewToWorldRaw(r3, world);
      EXPECT_POINT_NEAR(world, p.x, p.y, p.z, 1e-6);
    }
  }
}

TEST(ViewTransformRoundTrip, ReferenceCoordinatesInvertEachOther) {
  CHALVView view;
  Configure(view, {0, 1.0, 33, -71, 0, {4, 5, 6}, -1000, {320, 240}, {0, 0}});
  PointRecord ref{}, back{};
  view.WorldToReference(Pt(10, -3, 8), ref);
  view.ReferenceToWorld(ref, back);
  EXPECT_POINT_NEAR(back, 10, -3, 8, 1e-9);
  // The target is the reference origin.
  view.WorldToReference(Pt(4, 5, 6), ref);
  EXPECT_POINT_NEAR(ref, 0, 0, 0, 1e-9);
}

TEST(ViewTransformDepth, ViewDepthIsZeroAtTargetAndInViewUnits) {
  CHALVView view;
  // The target lies at z = 10, so a depth of zero shows that depth is measured from the target and
  // not from the world origin.
  Configure(view, {1, 2.0, 0, 0, 0, {0, 0, 10}, -1000, {320, 240}, {0, 0}});
  PointRecord v{};
  view.WorldToView(Pt(0, 0, 10), v);
  EXPECT_NEAR(v.z, 0.0, 1e-9);
  view.WorldToView(Pt(0, 0, 11), v);
  // One world unit at zoom 2 is two view units of depth. The absolute value leaves the direction
  // of positive depth open.
  EXPECT_NEAR(std::fabs(v.z), 2.0, 1e-9);
}

// ---- Client coordinates -----------------------------------------------------

TEST(ViewTransformClient, TruncatesTowardZeroAndSaturates) {
  CHALVView view;
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {0, 0}, {0, 0}});
  struct Case {
    double x, y;
    std::int32_t cx, cy;
  };
  // World y is flipped before the conversion, so -2.7 becomes 2.7 and then 2. A result of -2.7
  // gives -2 where rounding down would give -3. Values outside the 32-bit range stop at its
  // limits, and y = -1e12 ends at the maximum because of the flip.
  const Case cases[] = {
      {2.7, -2.7, 2, 2},
      {-2.7, 2.7, -2, -2},
      {0.999, -0.999, 0, 0},
      {1e12, -1e12, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
      {-1e12, 0, std::numeric_limits<std::int32_t>::min(), 0},
  };
  for (const Case& c : cases) {
    platform::IntPoint out;
    view.WorldToClient(Pt(c.x, c.y, 0), out);
    EXPECT_EQ(out.x, c.cx) << c.x;
    EXPECT_EQ(out.y, c.cy) << c.y;
  }
}

TEST(ViewTransformClient, ArraysSetInputWAndKeepFlags) {
  CHALVView view;
  Configure(view, {1, 2.0, 0, 0, 0, {0, 0, 0}, -1000, {100, 100}, {0, 0}});
  // The w values 2, 1 and 0 differ on purpose. The client positions come out as if w were 1, and
  // the call writes that 1 back into the caller's input array.
  PointRecord pts[3] = {Pt(1, 1, 0, 2.0, 7), Pt(2, 0, 0, 1.0, 1), Pt(-1, -1, 0, 0.0, 0)};
  platform::IntPoint client[3];
  ASSERT_EQ(view.WorldToClientArray(pts, client, 3), 1);
  EXPECT_EQ(client[0], (platform::IntPoint{102, 98}));
  EXPECT_EQ(client[2], (platform::IntPoint{98, 102}));
  for (const PointRecord& p : pts) EXPECT_EQ(+p.w, 1.0);

  PointRecord in[3] = {Pt(1, 1, 0, 2.0, 7), Pt(2, 0, 0, 1.0, 1), Pt(-1, -1, 0, 0.0, 0)};
  PointRecord out[3];
  // With the last argument true, the output w values are 0, 1 and 0 for these points, while the
  // input w values become 1 as before. The flags are carried over unchanged.
  view.WorldToViewArray(in, out, 3, true);
  EXPECT_EQ(+out[0].w, 0.0);
  EXPECT_EQ(+out[1].w, 1.0);
  EXPECT_EQ(+out[2].w, 0.0);
  EXPECT_EQ(out[0].flag, 7);
  EXPECT_EQ(out[1].flag, 1);
  for (const PointRecord& p : in) EXPECT_EQ(+p.w, 1.0);

  // In place, then back to world.
  view.WorldToViewArray(in, in, 3, false);
  PointRecord world[3];
  view.ViewToWorldArray(in, world, 3);
  EXPECT_POINT_NEAR(world[0], 1, 1, 0, 1e-9);
  EXPECT_POINT_NEAR(world[2], -1, -1, 0, 1e-9);
}

TEST(ViewTransformClient, BoxesBoundTheEightCorners) {
  CHALVView view;
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {100, 100}, {0, 0}});
  platform::IntRect rect;
  // The y flip exchanges top and bottom: the box's highest y of 15 gives the top edge, 100 - 15 =
  // 85, and its lowest, -5, gives the bottom edge at 105.
  view.BoxToClientRect(Pt(-10, -5, -3), Pt(20, 15, 3), rect);
  EXPECT_EQ(rect, (platform::IntRect{90, 85, 120, 105}));
  double box[4];
  view.BoxToViewRect(Pt(-10, -5, -3), Pt(20, 15, 3), box);
  EXPECT_DOUBLE_EQ(box[0], 90.0);
  EXPECT_DOUBLE_EQ(box[1], 85.0);
  EXPECT_DOUBLE_EQ(box[2], 120.0);
  EXPECT_DOUBLE_EQ(box[3], 105.0);
  double r[4];
  CHALVView::RectToViewRect(platform::IntRect{1, 2, 3, 4}, r);
  EXPECT_EQ(r[3], 4.0);
}

// The drawing walk's box test projects the corners inline: its x and y
// must be WorldToViewRaw's to the last bit in every kind of view (a
// coordinate or matrix element of 0 leaves its product out of the sum).
TEST(ViewTransformClient, InlineCornerProjectionIsTheRawProjectionBitForBit) {
  const ViewSetup setups[] = {
      {1, 0.64, 0, 0, 0, {1500, 600, 0}, -1000, {960, 540}, {-17.25, 3.5}},
      {1, 3.5, 30, -45, 10, {10, -20, 5}, -800, {320, 240}, {12, -7}},
      {0, 1.0, 15, -20, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}},
      {0, 2.0, -60, 130, 25, {100, 50, -30}, -5000, {200, 100}, {3, 4}},
  };
  // A fixed seed makes the points repeatable between runs. The unsigned multiplication is meant to
  // wrap, which the language defines.
  unsigned seed = 11;
  // Values whose top two bits are zero become 0, a quarter of the range. The rest map to fractions
  // from 0.25 up to 1, less 0.5, so a scale of 6000 gives values from -1500 to just under 3000.
  auto next = [&seed](double scale) {
    seed = seed * 1664525u + 1013904223u;
    // Every fourth value 0 exactly, as flat drawings have their z.
    return (seed >> 30) == 0 ? 0.0 : (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * scale;
  };
  for (const ViewSetup& s : setups) {
    // Both runs are needed because the print offset also enters the projection and the inline
    // version has to apply it in the same way.
    for (const double printOffset : {0.0, 12.75}) {
      CHALVView view;
      Configure(view, s);
      view.printOffset[0] = printOffset;
      view.printOffset[1] = -printOffset;
      for (int k = 0; k < 500; ++k) {
        const PointRecord p = Pt(next(6000.0), next(6000.0), next(100.0));
        PointRecord raw{};
        view.WorldToViewRaw(p, raw);
        double xy[2];
        viewprojection::WorldToViewXY(view, p.x, p.y, p.z, xy);
        const double expected[2] = {raw.x, raw.y};
        // Comparing bytes is stricter than comparing doubles: 0.0 and -0.0 are equal as numbers
        // but fail here, so a change in the order of the sums or in the skipped products is
        // noticed.
        EXPECT_EQ(std::memcmp(xy, expected, sizeof xy), 0)
            << "view " << (&s - setups) << " point " << +p.x << ", " << +p.y << ", " << +p.z;
      }
    }
  }
}

TEST(ViewTransformClient, CompareLengthToViewOffset) {
  CHALVView view;
  Configure(view, {1, 2.0, 0, 0, 0, {0, 0, 0}, -1000, {100, 100}, {0, 0}});
  // Five view units are 2.5 world units at zoom 2.
  EXPECT_EQ(view.CompareLengthToViewOffset(Pt(3, 4, 0), 3.0, 5.0), 1);
  EXPECT_EQ(view.CompareLengthToViewOffset(Pt(3, 4, 0), 2.0, 5.0), -1);
  // 2.4 is just short of the 2.5 world units that five view units cover, so the answer is -1, with
  // the same sign meaning as the comparison above.
  EXPECT_EQ(view.TestPixelStep(Pt(3, 4, 0), 2.4, 5.0), -1);
}

// ---- Cursor plane -----------------------------------------------------------

TEST(ViewTransformCursorPlane, AxisNearestTheLineOfSightTiesToTheLater) {
  struct Case {
    double n[3];
    std::int32_t axis;
  };
  // Sizes are compared without their signs, so -0.7 beats 0.5. On equal sizes the later axis wins:
  // 0.6, 0.6, 0.53 gives 1, and the zero vector gives 2 because all three tie.
  const Case cases[] = {
      {{0.6, 0.6, 0.53}, 1}, {{0.6, 0.5, 0.6}, 2}, {{1, 0, 0}, 0},       {{0.5, -0.7, 0.3}, 1},
      {{-0.9, 0.1, 0.1}, 0}, {{0, 0, 0}, 2},       {{-0.5, 0.5, -0.5}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(CHALVView::CursorPlaneAxisFor(c.n), c.axis);
}

TEST(ViewTransformCursorPlane, ClientPointsLandOnThePlaneUnderTheCursor) {
  struct Case {
    ViewSetup setup;
    double level;
    platform::IntPoint client;
  };
  const Case cases[] = {
      {{1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, 0.0, {100, 50}},
      {{1, 2.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, 25.0, {400, 300}},
      {{0, 1.0, 15, -20, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, 0.0, {300, 200}},
      {{0, 1.0, 80, 10, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, -40.0, {330, 260}},
      {{1, 1.0, 5, 85, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, 10.0, {10, 470}},
  };
  for (const Case& c : cases) {
    CHALVView view;
    Configure(view, c.setup);
    // Set after Configure, whose build chose the plane's axis from the line of sight. The level
    // says where along that axis the plane lies.
    view.cursorPlaneLevel = c.level;
    PointRecord world{};
    view.ClientToWorldOnPlane(c.client, world);
    const double coords[3] = {world.x, world.y, world.z};
    // Exact equality: the coordinate along the plane's axis must be the level itself, not a value
    // computed close to it.
    EXPECT_EQ(coords[view.cursorPlaneAxis], c.level);
    PointRecord v{};
    view.WorldToView(world, v);
    // Projecting the point back must hit the pixel it came from, which shows that it lies under
    // the cursor and not merely on the plane.
    EXPECT_NEAR(v.x, c.client.x, 1e-6);
    EXPECT_NEAR(v.y, c.client.y, 1e-6);
  }
}

TEST(ViewTransformCursorPlane, ParallelLineOfSightGivesTheDepthZeroPoint) {
  CHALVView view;
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}});
  // The build picks the axis nearest the line of sight, so this plane has to be set by hand. It
  // runs parallel to the line of sight and has no single crossing point.
  view.cursorPlaneAxis = 0;  // x = level contains the line of sight
  view.cursorPlaneLevel = 50.0;
  PointRecord onPlane{}, atZero{};
  view.ClientToWorldOnPlane(platform::IntPoint{330, 230}, onPlane);
  const double raw[3] = {330, 230, 0};
  view.ViewToWorldRaw(raw, atZero);
  EXPECT_POINT_NEAR(onPlane, atZero.x, atZero.y, atZero.z, 1e-12);
  // The result is 330 - 320 = 10 and not the plane's level of 50, so the level is ignored in this
  // case.
  EXPECT_NEAR(onPlane.x, 10.0, 1e-9);

  // Without a plane the point lies at the depth of the world origin.
  view.cursorPlaneAxis = -1;
  PointRecord atDepth{}, viaView{};
  view.ClientToWorldOnPlane(platform::IntPoint{330, 230}, onPlane);
  // ClientToWorldAtDepth takes a pixel and ViewPointToWorldAtDepth a point in view coordinates.
  // For the same position both must agree with the plane function's result when no plane is set.
  view.ClientToWorldAtDepth(platform::IntPoint{330, 230}, atDepth);
  view.ViewPointToWorldAtDepth(Pt(330, 230, 0), viaView);
  EXPECT_POINT_NEAR(onPlane, atDepth.x, atDepth.y, atDepth.z, 1e-12);
  EXPECT_POINT_NEAR(viaView, atDepth.x, atDepth.y, atDepth.z, 1e-12);
}

TEST(ViewTransformCursorPlane, CursorAxesFollowTheScreenDirections) {
  struct Case {
    ViewSetup setup;
    // Axes are numbered from 1 here, with x = 1, y = 2 and z = 3, so that the sign can give the
    // direction. This differs from cursorPlaneAxis, which counts from 0. Down is the negative of
    // up, and left of right.
    std::int32_t up, down, right, left;
  };
  const Case cases[] = {
      // Plan view: up is +y, right +x.
      {{1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, 2, -2, 1, -1},
      // Front view: the screen's up is world +z.
      {{1, 1.0, 90, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, 3, -3, 1, -1},
      // A quarter twist: the screen's right follows world +y, down +x.
      {{1, 1.0, 0, 0, 90, {0, 0, 0}, -1000, {320, 240}, {0, 0}}, -1, 1, 2, -2},
  };
  for (const Case& c : cases) {
    CHALVView view;
    Configure(view, c.setup);
    EXPECT_EQ(view.cursorUpAxis, c.up);
    EXPECT_EQ(view.cursorDownAxis, c.down);
    EXPECT_EQ(view.cursorRightAxis, c.right);
    EXPECT_EQ(view.cursorLeftAxis, c.left);
  }
}

// ---- The viewer ---------------------------------------------------------------

TEST(ViewTransformViewer, SetViewerPositionLooksAtTheTarget) {
  // Offsets from the target, not world positions. They include eyes straight along x, y and z,
  // where one or two components of the direction are zero.
  const PointRecord eyes[] = {Pt(0, 0, -1000), Pt(1000, 0, 0), Pt(0, 1000, -1000), Pt(300, -400, 250),
                              Pt(0, 500, 0)};
  for (const PointRecord& eye : eyes) {
    CHALVView view;
    Configure(view, {0, 1.0, 0, 0, 0, {10, 20, 30}, -1000, {320, 240}, {0, 0}});
    const PointRecord shifted = Pt(eye.x + 10, eye.y + 20, eye.z + 30);
    view.SetViewerPosition(shifted);
    // Placing the viewer leaves no twist, so the new direction is expressed by the x and y angles
    // alone.
    EXPECT_EQ(view.currentView.viewZAngle, 0.0);
    PointRecord back{};
    const PointRecord prp = Pt(view.currentView.viewPRP[0], view.currentView.viewPRP[1],
                               view.currentView.viewPRP[2]);
    // viewPRP is stored relative to the target and the view angles. Converting it back to world
    // coordinates shows that vector and angles describe the eye that was asked for.
    view.ReferenceToWorld(prp, back);
    EXPECT_POINT_NEAR(back, shifted.x, shifted.y, shifted.z, 1e-6);
    // The eye lies on the line of sight through the target.
    EXPECT_NEAR(view.currentView.viewPRP[0], 0.0, 1e-6);
    EXPECT_NEAR(view.currentView.viewPRP[1], 0.0, 1e-6);
    // The matrices are rebuilt before projecting, so that the new viewer values are in them. The
    // target then has to land on the view origin, 320 and 240.
    view.BuildViewTransform();
    PointRecord v{};
    view.WorldToView(Pt(10, 20, 30), v);
    EXPECT_NEAR(v.x, 320.0, 1e-6);
    EXPECT_NEAR(v.y, 240.0, 1e-6);
  }
}

TEST(ViewTransformViewer, OrbitStepsUndoEachOtherWithTheEyeFixed) {
  CHALVView view;
  Configure(view, {0, 1.0, 15, -20, 0, {5, 6, 7}, -1000, {320, 240}, {0, 0}});
  const ViewParameters start = view.currentView;
  // Works out the eye in world coordinates from the current viewer vector. It captures the view by
  // reference, so each call sees the state after the latest step.
  auto eye = [&view]() {
    PointRecord e{};
    view.ReferenceToWorld(
        Pt(view.currentView.viewPRP[0], view.currentView.viewPRP[1], view.currentView.viewPRP[2]), e);
    return e;
  };
  const PointRecord eye0 = eye();
  struct Pair {
    int there, back;
  };
  // Directions 3 and 4 undo each other, as do 1 and 2. The last pair repeats the first in the
  // opposite order.
  for (const Pair& p : {Pair{3, 4}, Pair{1, 2}, Pair{4, 3}}) {
    view.RotateViewer(p.there);
    const PointRecord eye1 = eye();
    EXPECT_POINT_NEAR(eye1, eye0.x, eye0.y, eye0.z, 1e-6);
    // The target has to move by more than one unit, otherwise a step that did nothing would pass
    // the checks on the fixed eye and on the return.
    EXPECT_GT(std::fabs(view.currentView.viewVRP[0] - start.viewVRP[0]) +
                  std::fabs(view.currentView.viewVRP[1] - start.viewVRP[1]),
              1.0);
    view.RotateViewer(p.back);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(view.currentView.viewVRP[i], start.viewVRP[i], 1e-9);
    EXPECT_NEAR(view.currentView.viewXAngle, start.viewXAngle, 1e-12);
    EXPECT_NEAR(view.currentView.viewYAngle, start.viewYAngle, 1e-12);
  }
  // An unknown direction changes nothing.
  view.RotateViewer(7);
  EXPECT_NEAR(view.currentView.viewXAngle, start.viewXAngle, 1e-12);
}

TEST(ViewTransformViewer, ViewerDistanceScalesZoomOnlyInPerspective) {
  CHALVView parallel, perspective;
  Configure(parallel, {1, 2.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}});
  Configure(perspective, {0, 2.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}});
  parallel.SetViewerDistance(3000.0);
  // The distance triples, so the perspective zoom triples from 2 to 6. The scale at the target
  // stays the same: 4000 * 2 / 1000 and 4000 * 6 / 3000 are both 8. In parallel projection the
  // distance has no effect on size, so the zoom is kept.
  perspective.SetViewerDistance(3000.0);
  EXPECT_EQ(parallel.currentView.viewZoom, 2.0);
  EXPECT_NEAR(perspective.currentView.viewZoom, 6.0, 1e-12);
  EXPECT_NEAR(parallel.currentView.viewPRP[2], -3000.0, 1e-9);
  EXPECT_EQ(perspective.viewerDistance, 3000.0);

  // Sets the length of the viewer vector as well, but leaves the zoom alone, so unlike
  // SetViewerDistance it changes the size of the picture in perspective.
  perspective.ScaleViewerVector(500.0);
  EXPECT_NEAR(perspective.currentView.viewZoom, 6.0, 1e-12);
  EXPECT_NEAR(perspective.currentView.viewPRP[2], -500.0, 1e-9);

  // A viewer at the target has no direction: nothing changes.
  perspective.currentView.viewPRP[2] = 0.0;
  perspective.SetViewerDistance(10.0);
  EXPECT_EQ(perspective.currentView.viewPRP[2], 0.0);
  EXPECT_NEAR(perspective.currentView.viewZoom, 6.0, 1e-12);
}

// ---- Previous view, snapshot and history ----------------------------------------

TEST(ViewTransformSavedViews, PreviousViewSwapsBackAndForth) {
  CHALVView view;
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}});
  view.SavePreviousView();
  view.currentView.viewZoom = 5.0;
  view.currentView.panOffset[0] = 12.0;
  // The swap exchanges the two sets instead of copying one over the other. The zoom of 5 moves
  // into previousView, so a second swap brings it back.
  view.SwapWithPreviousView();
  EXPECT_EQ(view.currentView.viewZoom, 1.0);
  EXPECT_EQ(view.currentView.panOffset[0], 0.0);
  EXPECT_EQ(view.previousView.viewZoom, 5.0);
  view.SwapWithPreviousView();
  EXPECT_EQ(view.currentView.viewZoom, 5.0);
  EXPECT_EQ(view.previousView.viewZoom, 1.0);
}

TEST(ViewTransformSavedViews, SnapshotIsRestoredOnceAndRebuilt) {
  CHALVDoc doc;
  // Marked valid beforehand so that the check after the restore can see it being cleared.
  doc.SetBackgroundZBufferValid(true);
  CHALVView view(&doc);
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}});
  Matrix4 original;
  CopyMatrix4(view.worldToView, original);
  view.SaveViewSnapshot();
  EXPECT_TRUE(view.viewSnapshotPresent);
  view.currentView.viewZoom = 7.0;
  view.currentView.viewXAngle = 1.0;
  // Built with the changed values, so the matrix really differs from the original. The match after
  // the restore then shows that RestoreViewSnapshot rebuilds it itself.
  view.BuildViewTransform();
  view.RestoreViewSnapshot();
  EXPECT_FALSE(view.viewSnapshotPresent);
  EXPECT_EQ(view.currentView.viewZoom, 1.0);
  ExpectMatrixNear(view.worldToView, original, 1e-12);
  EXPECT_FALSE(doc.IsBackgroundZBufferValid());

  view.currentView.viewZoom = 9.0;
  // The first restore cleared the snapshot flag, so this call must leave the zoom of 9 alone.
  view.RestoreViewSnapshot();  // nothing left to restore
  EXPECT_EQ(view.currentView.viewZoom, 9.0);
}

TEST(ViewTransformSavedViews, NoteViewChangedPushesHistoryAndMarksEmbeddedDocuments) {
  CHALVDoc doc;
  CHALVView view(&doc);
  EXPECT_EQ(view.NoteViewChanged(0), 0);
  EXPECT_EQ(view.viewHistoryCount, 0);  // not shown yet: nothing pushed

  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}});
  EXPECT_EQ(view.NoteViewChanged(0), 0);
  EXPECT_EQ(view.viewHistoryCount, 1);
  EXPECT_FALSE(doc.IsModified());

  int serverItem = 0;
  // From here on NoteViewChanged returns 1 and marks the document modified. With a null server
  // item it returned 0 and left the modified flag unset, although the history entry was pushed.
  doc.m_pServerItem = &serverItem;
  EXPECT_EQ(view.NoteViewChanged(0), 1);
  EXPECT_TRUE(doc.IsModified());
  // Cleared so that the next check proves that SavePreviousView sets the flag on its own.
  doc.SetModifiedFlag(false);
  view.SavePreviousView();
  EXPECT_TRUE(doc.IsModified());
  // serverItem is declared after doc and so ends before it. Resetting the pointer keeps the
  // document from holding the address of a dead variable while it is destroyed.
  doc.m_pServerItem = nullptr;
}

TEST(HalvViewHistory, EntriesAgeAndTheHistoryStopsAt200) {
  CHALVView view;
  Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}});
  // Set by hand to show that a new push withdraws the redo.
  view.redoAvailable = 1;
  view.currentView.viewZoom = 2.0;
  ASSERT_EQ(view.PushViewHistory(0), 1);
  EXPECT_EQ(view.redoAvailable, 0);
  // The argument chooses the source of the entry: 0 records the current view and 1 the snapshot,
  // which is why entry 2 holds a zoom of 3 while the current zoom is 2.
  view.viewSnapshot.viewZoom = 3.0;
  ASSERT_EQ(view.PushViewHistory(1), 1);
  {
    // The first push is found at index 1, not 0. Age counts back from the newest entry, which has
    // age 1, so the push before it has moved to 2. The inner block releases the lock before more
    // entries are pushed.
    platform::MemLockGuard<ViewHistoryEntry> entries(view.viewHistory.get());
    ASSERT_TRUE(entries);
    EXPECT_EQ(+entries[1].age, 2);
    EXPECT_EQ(+entries[1].zoom, 2.0);
    EXPECT_EQ(+entries[2].age, 1);
    EXPECT_EQ(+entries[2].zoom, 3.0);  // from the snapshot
  }
  // Two entries exist already, so starting at 2 makes the total number of pushes kViewHistoryMax.
  for (int i = 2; i < CHALVView::kViewHistoryMax; ++i) ASSERT_EQ(view.PushViewHistory(0), 1);
  EXPECT_EQ(view.viewHistoryCount, 200);
  // A full history refuses the new entry and does not drop the oldest one, so the count stays at
  // 200.
  EXPECT_EQ(view.PushViewHistory(0), 0);
  EXPECT_EQ(view.viewHistoryCount, 200);
}

TEST(HalvViewHistory, MissingHistoryBlockRefusesPushes) {
  const std::size_t live = platform::MemLiveBlocks();
  {
    // While this guard is in scope the history block of the new view cannot be allocated. The
    // constructor must still finish, and the view must be usable for everything but the history.
    platform::ScopedAllocFailure fail(0, 1);
    CHALVView view;
    EXPECT_EQ(view.viewHistory.get(), nullptr);
    Configure(view, {1, 1.0, 0, 0, 0, {0, 0, 0}, -1000, {320, 240}, {0, 0}});
    EXPECT_EQ(view.PushViewHistory(0), 0);
  }
  {
    CHALVView view;
    EXPECT_NE(view.viewHistory.get(), nullptr);
  }
  // The count is back at its starting value after both views are gone, so neither the failed nor
  // the successful construction leaves a block behind.
  EXPECT_EQ(platform::MemLiveBlocks(), live);
}

// ---- First values ---------------------------------------------------------------

TEST(HalvViewInitialise, FirstValuesOf2DAnd3DDrawings) {
  CHALVDoc doc;
  // A unit other than 1 shows which first values scale with it: the viewer distance becomes 1000 *
  // 8, the front 8 and the back 100 * 8.
  doc.m_dDrawingUnit = 8.0;
  doc.m_n2DDrawing = 1;
  CHALVView plan(&doc);
  plan.SetClientSize(641, 480);
  plan.InitialiseViewParameters();
  EXPECT_EQ(plan.viewInitialised, 1);
  EXPECT_EQ(plan.currentView.viewProj, 1);
  EXPECT_EQ(plan.currentView.viewXAngle, 0.0);
  EXPECT_EQ(plan.currentView.viewYAngle, 0.0);
  // Half of the odd width 641 is taken as a whole number, 320 and not 320.5.
  EXPECT_EQ(plan.viewOrigin[0], 320.0);
  EXPECT_EQ(plan.viewOrigin[1], 240.0);
  EXPECT_EQ(plan.currentView.viewPRP[2], -8000.0);
  EXPECT_EQ(plan.viewerDistance, 8000.0);
  EXPECT_EQ(plan.currentView.viewFront, 8.0);
  EXPECT_EQ(plan.currentView.viewBack, 800.0);
  EXPECT_EQ(plan.cursorPlaneAxis, 2);
  // The origin lands in the middle of the client area.
  platform::IntPoint c;
  plan.WorldToClient(Pt(0, 0, 0), c);
  EXPECT_EQ(c, (platform::IntPoint{320, 240}));

  // The same document now counts as 3-D, and a new view is made for it. Its first values are
  // perspective with a tilted line of sight, in place of the parallel plan view.
  doc.m_n2DDrawing = 0;
  CHALVView solid(&doc);
  solid.SetClientSize(640, 480);
  solid.InitialiseViewParameters();
  EXPECT_EQ(solid.currentView.viewProj, 0);
  EXPECT_NEAR(solid.currentView.viewXAngle, 15.0 * kDeg, 1e-12);
  EXPECT_NEAR(solid.currentView.viewYAngle, -20.0 * kDeg, 1e-12);
  EXPECT_EQ(solid.currentView.viewZAngle, 0.0);
  PointRecord v{};
  solid.WorldToView(Pt(0, 0, 0), v);
  EXPECT_NEAR(v.x, 320.0, 1e-9);
  EXPECT_NEAR(v.y, 240.0, 1e-9);
}

}  // namespace
