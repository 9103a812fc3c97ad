// Working planes: a plane laid through the drawing turns every entity so
// that the plane becomes X-Y, arcs keep their sense, and the reset gives
// back exactly what was there, views included.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../commands/edit/tablesnapshot.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "view/viewcmd_fixture.h"

namespace {

using viewcmdtest::P;

constexpr double kTight = 1e-9;
constexpr int kArcSteps = 18;
constexpr double kArcRadius = 10.0;
// Farther than a 10-degree chord lies from its arc of radius 10.
constexpr double kOnArc = 0.1;

struct PlaneCase {
  const char* what;
  std::vector<PointRecord> points;
};

struct PlaneFixture {
  PlaneFixture() : drawing(false, 2) {}

  // A quarter arc about (1, 2, 0) from angle 0 to 90 degrees in X-Y, a line
  // through its middle point and a line in space.
  // The end point may be entered anywhere on its ray from the centre.
  void AddFixture(double endReach = kArcRadius) {
    PointWorkBuffer arc;
    arc[0] = P(1, 2);
    arc[1] = P(1 + kArcRadius, 2);
    arc[2] = P(1, 2 + endReach);
    int count = 3;
    ASSERT_EQ(DefineArcCenterBeginEnd(arc.data(), count), 1);
    ASSERT_EQ(drawing.doc.AddEntity(kEntCircleArc, arc.data(), count, std::string(), 0), 1);
    arcEntity = drawing.doc.GetEntityCount() - 1;
    const double m = kArcRadius / std::sqrt(2.0);
    ASSERT_EQ(drawing.AddLine(P(1 + m, 2 + m), P(-40, 7, 3)), 1);
    midLine = drawing.doc.GetEntityCount() - 1;
    ASSERT_EQ(drawing.AddLine(P(5, -6, 7), P(-8, 9, -10)), 1);
    drawing.doc.SetModifiedFlag(false);
  }

  std::vector<PointRecord> Points(std::int32_t e) {
    std::vector<PointRecord> out(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    drawing.doc.GetEntityPoints(e, out.data(), n);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }

  // The distance from p to the arc as its stored definition draws it.
  double DistanceToArc(const PointRecord& p) {
    PointWorkBuffer buffer;
    std::vector<PointRecord> def = Points(arcEntity);
    int n = static_cast<int>(def.size());
    for (int i = 0; i < n; ++i) buffer[i] = def[static_cast<std::size_t>(i)];
    ExpandArc(buffer.data(), n, kArcSteps);
    double best = 1e300;
    for (int i = 0; i + 1 < n; ++i) {
      const PointRecord& a = buffer[i];
      const PointRecord& b = buffer[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
      const double len2 = dx * dx + dy * dy + dz * dz;
      double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0.0;
      t = std::fmax(0.0, std::fmin(1.0, t));
      const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y, ez = a.z + t * dz - p.z;
      best = std::fmin(best, std::sqrt(ex * ex + ey * ey + ez * ez));
    }
    return best;
  }

  std::vector<std::vector<PointRecord>> AllPoints() {
    std::vector<std::vector<PointRecord>> all;
    for (std::int32_t e = 0; e < drawing.doc.GetEntityCount(); ++e) all.push_back(Points(e));
    return all;
  }

  static bool Near(const PointRecord& a, const PointRecord& b, double tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
  }

  viewcmdtest::Drawing drawing;
  std::int32_t arcEntity = -1;
  std::int32_t midLine = -1;
};

// Planes whose transforms turn the arc's plane over, tilt it, or turn it
// within the plane as well.
std::vector<PlaneCase> Planes() {
  return {
      {"tilted", {P(0, 0, 0), P(10, 0, 5), P(0, 10, 3)}},
      {"upside down", {P(0, 0, 0), P(0, 1, 0), P(1, 0, 0)}},
      {"upside down and turned in the plane", {P(3, 1, 2), P(4, 4, 2), P(6, 0, 2)}},
      {"vertical, turned in the plane", {P(1, 1, 1), P(1, 3, 4), P(1, 5, 1)}},
      {"fourth point above reverses the normal", {P(0, 0, 0), P(10, 0, 5), P(0, 10, 3), P(0, 0, 50)}},
  };
}

TEST(WorkingPlane, ArcsKeepTheirSenseThroughThePlaneAndBack) {
  for (const PlaneCase& c : Planes()) {
    PlaneFixture f;
    f.AddFixture();
    ASSERT_LT(f.DistanceToArc(f.Points(f.midLine)[0]), kOnArc) << c.what;
    CHALVZoom zoom(&f.drawing.doc);
    ASSERT_EQ(zoom.SetWorkingPlane(c.points.data(), static_cast<int>(c.points.size())), 1) << c.what;
    // The arc's middle went where the line's point went: the arc still
    // runs through it, not round the other side of its circle.
    EXPECT_LT(f.DistanceToArc(f.Points(f.midLine)[0]), kOnArc) << c.what;
    zoom.ResetWorkingPlane();
    EXPECT_LT(f.DistanceToArc(f.Points(f.midLine)[0]), kOnArc) << c.what;
  }
}

// The arc's radius is its start's distance from the centre; where its end
// was entered (on the circle, inside it, beyond it) changes nothing of it. A
// full circle (two points) keeps both.
TEST(WorkingPlane, ArcsAndCirclesKeepTheirRadiusWhereverTheEndWasEntered) {
  const double reaches[] = {kArcRadius, 4.0, 25.0};
  for (const double reach : reaches) {
    for (const PlaneCase& c : Planes()) {
      SCOPED_TRACE(std::string(c.what) + ", end at " + std::to_string(reach));
      PlaneFixture f;
      f.AddFixture(reach);
      PointWorkBuffer full;
      full[0] = P(-3, 4, 1);
      full[1] = P(2, 4, 1);
      ASSERT_EQ(f.drawing.doc.AddEntity(kEntCircleArc, full.data(), 2, std::string(), 0), 1);
      const std::int32_t circle = f.drawing.doc.GetEntityCount() - 1;
      auto radius = [&f](std::int32_t e) {
        const std::vector<PointRecord> p = f.Points(e);
        return std::hypot(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
      };
      CHALVZoom zoom(&f.drawing.doc);
      ASSERT_EQ(zoom.SetWorkingPlane(c.points.data(), static_cast<int>(c.points.size())), 1);
      EXPECT_NEAR(radius(f.arcEntity), kArcRadius, 1e-9);
      EXPECT_LT(f.DistanceToArc(f.Points(f.midLine)[0]), kOnArc);
      ASSERT_EQ(f.Points(circle).size(), 2u);
      EXPECT_NEAR(radius(circle), 5.0, 1e-9);
      zoom.ResetWorkingPlane();
      EXPECT_NEAR(radius(f.arcEntity), kArcRadius, 1e-9);
      EXPECT_LT(f.DistanceToArc(f.Points(f.midLine)[0]), kOnArc);
      EXPECT_TRUE(PlaneFixture::Near(f.Points(circle)[1], P(2, 4, 1), 1e-9));
    }
  }
}

TEST(WorkingPlane, SetThenResetGivesBackEveryByteAndEveryView) {
  PlaneFixture f;
  f.AddFixture();
  viewcmdtest::Drawing& drawing = f.drawing;
  // A plane whose turn is exact in binary: a quarter turn about X with no
  // in-plane angle, laid through a point off the origin.
  const PointRecord plane[3] = {P(2, 3, 4), P(3, 3, 4), P(2, 3, 5)};
  const std::vector<std::string> before = snapshot::RecordBytes(drawing.doc);
  const ViewParameters secondView = drawing.view(1).currentView;
  CHALVZoom zoom(&drawing.doc);
  ASSERT_EQ(zoom.SetWorkingPlane(plane, 3), 1);
  EXPECT_TRUE(drawing.doc.m_workingPlane.set);
  EXPECT_NE(snapshot::RecordBytes(drawing.doc), before);
  // The active view looks at the plane in perspective.
  const ViewParameters& active = drawing.view(0).currentView;
  EXPECT_EQ(active.viewProj, 0);
  EXPECT_DOUBLE_EQ(active.viewXAngle, 0.2617993877991494);
  EXPECT_DOUBLE_EQ(active.viewYAngle, -0.3490658503988659);
  // Meanwhile the views move.
  drawing.view(0).currentView.viewZoom = 7.0;
  drawing.view(1).currentView.viewXAngle = 1.0;

  zoom.ResetWorkingPlane();
  EXPECT_FALSE(drawing.doc.m_workingPlane.set);
  EXPECT_EQ(snapshot::RecordBytes(drawing.doc), before);
  EXPECT_FALSE(drawing.doc.IsModified());
  // Every view is back to its snapshot: the active one as the plane left it.
  EXPECT_EQ(drawing.view(0).currentView.viewProj, 0);
  EXPECT_DOUBLE_EQ(drawing.view(0).currentView.viewXAngle, 0.2617993877991494);
  EXPECT_NE(drawing.view(0).currentView.viewZoom, 7.0);
  EXPECT_TRUE(viewcmdtest::SameViewFields(drawing.view(1).currentView, secondView));
}

TEST(WorkingPlane, ThePlaneBecomesXYAndTheFourthPointEndsBelowIt) {
  const PointRecord base[3] = {P(0, 0, 0), P(10, 0, 5), P(0, 10, 3)};
  for (double side : {50.0, -50.0}) {
    PlaneFixture f;
    // Two lines: one through the plane's points, one to a fourth point on
    // either side of the plane.
    ASSERT_EQ(f.drawing.AddLine(base[1], base[2]), 1);
    const PointRecord fourth = P(0, 0, side);
    ASSERT_EQ(f.drawing.AddLine(base[0], fourth), 1);
    const PointRecord points[4] = {base[0], base[1], base[2], fourth};
    CHALVZoom zoom(&f.drawing.doc);
    ASSERT_EQ(zoom.SetWorkingPlane(points, 4), 1);
    for (const PointRecord& p : f.Points(0)) EXPECT_NEAR(p.z, 0.0, kTight) << side;
    // The first point is the new origin and the second lies along +X.
    EXPECT_TRUE(PlaneFixture::Near(f.Points(1)[0], P(0, 0, 0), kTight)) << side;
    EXPECT_NEAR(f.Points(0)[0].y, 0.0, kTight) << side;
    EXPECT_GT(f.Points(0)[0].x, 0.0) << side;
    EXPECT_LT(f.Points(1)[1].z, 0.0) << side;
  }
}

TEST(WorkingPlane, ASecondPlaneReplacesTheFirst) {
  const PlaneCase first = Planes()[0];
  const PlaneCase second = Planes()[3];
  std::vector<std::vector<PointRecord>> original;
  std::vector<std::vector<PointRecord>> secondOnly;
  {
    PlaneFixture once;
    once.AddFixture();
    original = once.AllPoints();
    ASSERT_EQ(CHALVZoom(&once.drawing.doc).SetWorkingPlane(second.points.data(), 3), 1);
    secondOnly = once.AllPoints();
  }
  auto expectNear = [](const std::vector<std::vector<PointRecord>>& got,
                       const std::vector<std::vector<PointRecord>>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t e = 0; e < got.size(); ++e) {
      ASSERT_EQ(got[e].size(), want[e].size()) << what;
      for (std::size_t i = 0; i < got[e].size(); ++i)
        EXPECT_TRUE(PlaneFixture::Near(got[e][i], want[e][i], 1e-7)) << what << " " << e << " " << i;
    }
  };
  PlaneFixture f;
  f.AddFixture();
  CHALVZoom zoom(&f.drawing.doc);
  ASSERT_EQ(zoom.SetWorkingPlane(first.points.data(), 3), 1);
  ASSERT_EQ(zoom.SetWorkingPlane(second.points.data(), 3), 1);
  expectNear(f.AllPoints(), secondOnly, "the second plane alone");
  // One reset is enough to come back.
  zoom.ResetWorkingPlane();
  expectNear(f.AllPoints(), original, "reset");
}

TEST(WorkingPlane, PointsWithoutAPlaneChangeNothing) {
  PlaneFixture f;
  f.AddFixture();
  viewcmdtest::Drawing& drawing = f.drawing;
  const std::vector<std::string> before = snapshot::RecordBytes(drawing.doc);
  const ViewParameters view = drawing.view(0).currentView;
  const PointRecord collinear[3] = {P(0, 0, 0), P(1, 1, 1), P(3, 3, 3)};
  const PointRecord repeated[3] = {P(1, 2, 3), P(1, 2, 3), P(1, 2, 3)};
  CHALVZoom zoom(&drawing.doc);
  for (const PointRecord* points : {collinear, repeated}) {
    EXPECT_EQ(zoom.SetWorkingPlane(points, 3), 0);
    EXPECT_EQ(snapshot::RecordBytes(drawing.doc), before);
    EXPECT_FALSE(drawing.doc.m_workingPlane.set);
    EXPECT_FALSE(drawing.doc.IsModified());
    EXPECT_TRUE(viewcmdtest::SameViewFields(drawing.view(0).currentView, view));
  }
  // Reset without a plane does nothing either.
  zoom.ResetWorkingPlane();
  EXPECT_EQ(snapshot::RecordBytes(drawing.doc), before);
}

}  // namespace
