// The composed map from a text's plane to the device gives exactly the
// device points of the general path (turn back into the world, project), in
// parallel and perspective views, also for points that land on pixel
// boundaries, where the composed sums could round to the other pixel; with
// repeated device points dropped it gives the same list less those.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/plane.h"
#include "dimtext/textdevicemap.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/draw/clip.h"
#include "view/halvview.h"

namespace {

constexpr double kDegree = 3.1415926535898 / 180.0;

PointRecord Pt(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }

struct ViewCase {
  const char* name;
  double xAngle;  // degrees
  double yAngle;
  bool perspective;
  double panX;
};

struct PlaneCase {
  const char* name;
  PointRecord corners[3];  // three points of the text's plane
};

class PlaneDeviceMapTest : public ::testing::Test {
 protected:
  void SetView(const ViewCase& c) {
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    view.currentView.viewXAngle = c.xAngle * kDegree;
    view.currentView.viewYAngle = c.yAngle * kDegree;
    view.ComputeViewVectors();
    if (c.perspective) view.SetViewerDistance(900.0);
    view.currentView.viewProj = c.perspective ? 0 : 1;
    view.currentView.panOffset[0] += c.panX;
    view.BuildViewTransform();
  }

  // Plane points: a grid of whole and half units, the plane points of world
  // points with whole x and y (in a plan view at scale 1 both land on pixel
  // boundaries, the latter only within rounding), and scattered fractions.
  static std::vector<platform::GlyphPoint> PlanePoints(const PlaneCase& p, const PlaneRotation& rotation) {
    std::vector<platform::GlyphPoint> points;
    const PointRecord& a = p.corners[0];
    const PointRecord& b = p.corners[1];
    const PointRecord& c = p.corners[2];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    if (nz != 0.0) {
      for (int ix = -60; ix <= 60; ++ix) {
        for (int iy = -40; iy <= 40; iy += 2) {
          PointRecord w = Pt(ix, iy, a.z - (nx * (ix - a.x) + ny * (iy - a.y)) / nz);
          RotatePointToPlane(&w, rotation);
          points.push_back(platform::GlyphPoint{w.x, w.y});
        }
      }
    }
    for (int i = -40; i <= 40; ++i) {
      for (int j = -30; j <= 30; j += 3) points.push_back(platform::GlyphPoint{i * 2.5, j * 1.5});
    }
    // A fine curve: runs of points on one pixel.
    for (int k = 0; k < 400; ++k) points.push_back(platform::GlyphPoint{k * 0.037 - 7.0, 3.0 + 0.0004 * k * k});
    unsigned seed = 17;
    for (int i = 0; i < 2000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const double x = static_cast<double>((seed >> 4) % 200000) / 997.0 - 100.0;
      seed = seed * 1103515245u + 12345u;
      const double y = static_cast<double>((seed >> 4) % 200000) / 1009.0 - 100.0;
      points.push_back(platform::GlyphPoint{x, y});
    }
    // Ending on a repeat: the last point stays all the same.
    points.push_back(points.back());
    return points;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(PlaneDeviceMapTest, GivesTheGeneralPathsDevicePoints) {
  const ViewCase views[] = {
      {"plan", 0.0, 0.0, false, 0.0},
      {"plan panned by a fraction", 0.0, 0.0, false, 0.25},
      {"turned parallel", 35.0, -40.0, false, 0.0},
      {"turned perspective", 35.0, -40.0, true, 0.0},
  };
  const PlaneCase planes[] = {
      {"ground", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}},
      {"raised ground", {Pt(3, 4, 12.5), Pt(13, 4, 12.5), Pt(3, 14, 12.5)}},
      {"upright along x", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 0, 10)}},
      {"tilted", {Pt(5, -7, 2), Pt(31, 4, -9), Pt(-12, 18, 23)}},
  };
  for (const ViewCase& v : views) {
    SetView(v);
    for (const PlaneCase& p : planes) {
      SCOPED_TRACE(std::string(v.name) + ", " + p.name);
      PlaneRotation rotation{};
      ASSERT_TRUE(PolygonPlaneRotation(p.corners, 3, &rotation, 1));
      PointRecord origin = p.corners[0];
      RotatePointToPlane(&origin, rotation);
      const std::vector<platform::GlyphPoint> plane = PlanePoints(p, rotation);
      std::vector<PointRecord> world;
      for (const platform::GlyphPoint& g : plane) {
        world.push_back(Pt(g.x, g.y, origin.z));
        RotatePointFromPlane(&world.back(), rotation);
      }
      const int n = static_cast<int>(plane.size());

      std::vector<ProjectedPoint> expected(plane.size()), got(plane.size());
      ProjectForDrawing(view, world.data(), n, expected.data());
      std::vector<platform::IntPoint> expectedClient(plane.size()), gotClient(plane.size());
      view.WorldToClientArray(world.data(), expectedClient.data(), n);

      const PlaneDeviceMap map(&view, rotation, origin.z);
      ASSERT_EQ(map.Project(plane.data(), n, got.data(), false), n);
      ASSERT_EQ(map.ToClient(plane.data(), n, gotClient.data(), false), n);
      int wrong = 0;
      for (std::size_t i = 0; i < plane.size(); ++i) {
        const bool same = got[i].x == expected[i].x && got[i].y == expected[i].y &&
                          got[i].front == expected[i].front && gotClient[i] == expectedClient[i];
        if (!same && wrong++ < 3) {
          ADD_FAILURE() << "point " << i << " (" << plane[i].x << ", " << plane[i].y << "): (" << got[i].x << ", "
                        << got[i].y << ") client (" << gotClient[i].x << ", " << gotClient[i].y
                        << "), general path (" << expected[i].x << ", " << expected[i].y << ") client ("
                        << expectedClient[i].x << ", " << expectedClient[i].y << ")";
        }
      }
      EXPECT_EQ(wrong, 0);
      // Perspective projects homogeneous values that the near cut reads.
      if (v.perspective) {
        for (std::size_t i = 0; i < plane.size(); ++i) {
          for (int k = 0; k < 4; ++k) ASSERT_EQ(got[i].h[k], expected[i].h[k]);
        }
      }

      // Dropping repeats leaves the general path's points less those that
      // repeat the one kept before them, the last point always kept.
      std::vector<ProjectedPoint> distinct;
      std::vector<platform::IntPoint> distinctClient;
      for (std::size_t i = 0; i < plane.size(); ++i) {
        const bool inner = i > 0 && i + 1 < plane.size();
        const ProjectedPoint& e = expected[i];
        if (!inner || !(e.x == distinct.back().x && e.y == distinct.back().y)) distinct.push_back(e);
        if (!inner || !(expectedClient[i] == distinctClient.back())) distinctClient.push_back(expectedClient[i]);
      }
      ASSERT_LT(distinct.size(), plane.size());
      const int kept = map.Project(plane.data(), n, got.data(), true);
      ASSERT_EQ(static_cast<std::size_t>(kept), distinct.size());
      for (int i = 0; i < kept; ++i) {
        ASSERT_TRUE(got[i].x == distinct[i].x && got[i].y == distinct[i].y) << "point " << i;
      }
      const int keptClient = map.ToClient(plane.data(), n, gotClient.data(), true);
      ASSERT_EQ(static_cast<std::size_t>(keptClient), distinctClient.size());
      for (int i = 0; i < keptClient; ++i) ASSERT_EQ(gotClient[i], distinctClient[i]) << "point " << i;
    }
  }
}

}  // namespace
