// Parallel and Parallel by Distance: the copy's definition for each kind of
// source, the remembered pick and the failures.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/arcdefs.h"
#include "view/preview/previewfixture.h"

namespace previewtest {
namespace {

constexpr int kAtPoint = 0;
constexpr int kByDistance = 1;
constexpr std::uint16_t kCmdParallel = 10328;
constexpr std::uint16_t kCmdParallelByDistance = 10460;

class ParallelTest : public PreviewTest {
 protected:
  // ComputeParallel on the pick and position points; the result in out.
  int Compute(PointRecord pick, PointRecord position, int byDistance, std::vector<PointRecord>& out,
              std::uint16_t* type = nullptr) {
    buffer[0] = pick;
    buffer[1] = position;
    std::int32_t count = 2;
    std::uint16_t kind = byDistance ? kCmdParallelByDistance : kCmdParallel;
    CHALVCmdExec executor(&doc);
    const int result = executor.ComputeParallel(kind, buffer.data(), count, byDistance);
    if (type) *type = kind;
    out.assign(buffer.data(), buffer.data() + (result ? count : 0));
    return result;
  }

  static void ExpectXY(const std::vector<PointRecord>& got, const std::vector<PointRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << i;
    }
  }
};

TEST_F(ParallelTest, PolylinesAreOffsetWithMitredCorners) {
  app.app.m_cmdOptions.offsetDistance = 16.0;
  struct Case {
    const char* name;
    std::vector<PointRecord> source;
    PointRecord pick;
    PointRecord position;
    int byDistance;
    std::vector<PointRecord> want;
  };
  const Case cases[] = {
      {"line through a point", {Pt(0, 0), Pt(100, 0)}, Pt(50, 0), Pt(20, 30), kAtPoint, {Pt(0, 30), Pt(100, 30)}},
      {"line by distance below", {Pt(0, 0), Pt(100, 0)}, Pt(50, 0), Pt(50, -5), kByDistance, {Pt(0, -16), Pt(100, -16)}},
      {"collinear segments keep their joint", {Pt(0, 0), Pt(50, 0), Pt(100, 0)}, Pt(25, 0), Pt(25, 10), kAtPoint,
       {Pt(0, 10), Pt(50, 10), Pt(100, 10)}},
      {"corner picked on its second segment", {Pt(0, 0), Pt(100, 0), Pt(100, 100)}, Pt(100, 50), Pt(90, 50),
       kAtPoint, {Pt(0, 10), Pt(90, 10), Pt(90, 100)}},
      {"closed rectangle stays closed and square",
       {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)}, Pt(50, 0), Pt(50, 10), kAtPoint,
       {Pt(10, 10), Pt(90, 10), Pt(90, 90), Pt(10, 90), Pt(10, 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddEntity(kEntVector, c.source);
    std::vector<PointRecord> out;
    std::uint16_t type = 0;
    ASSERT_EQ(Compute(c.pick, c.position, c.byDistance, out, &type), 1);
    EXPECT_EQ(type, kEntVector);
    ExpectXY(out, c.want);
  }
}

TEST_F(ParallelTest, PlaneStaysAPlane) {
  AddEntity(kEntPlane, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)});
  std::vector<PointRecord> out;
  std::uint16_t type = 0;
  ASSERT_EQ(Compute(Pt(100, 50), Pt(120, 50), kAtPoint, out, &type), 1);
  EXPECT_EQ(type, kEntPlane);
  ExpectXY(out, {Pt(-20, -20), Pt(120, -20), Pt(120, 120), Pt(-20, 120), Pt(-20, -20)});
}

TEST_F(ParallelTest, CurveBecomesTheOffsetOfItsExpandedPoints) {
  std::vector<PointRecord> knots;
  for (int i = 0; i <= 6; ++i) knots.push_back(Pt(100 * std::cos(i * M_PI / 6), 100 * std::sin(i * M_PI / 6)));
  AddEntity(kEntCurve, knots);
  std::vector<PointRecord> out;
  std::uint16_t type = 0;
  ASSERT_EQ(Compute(Pt(0, 100), Pt(0, 120), kAtPoint, out, &type), 1);
  EXPECT_EQ(type, kEntVector);
  EXPECT_GT(out.size(), knots.size());
  // The spline through the knots stays within 1.5 of their circle.
  for (std::size_t i = 1; i + 1 < out.size(); ++i) EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 120.0, 1.5) << i;
}

TEST_F(ParallelTest, CirclesAndArcsStayConcentric) {
  app.app.m_cmdOptions.offsetDistance = 20.0;
  const int circle = AddEntity(kEntCircleArc, {Pt(0, 0), Pt(50, 0), Pt(50, 0)});
  ASSERT_GE(circle, 0);
  std::vector<PointRecord> out;
  std::uint16_t type = 0;
  // Through a point inside: the smaller circle.
  ASSERT_EQ(Compute(Pt(50, 0), Pt(30, 0), kAtPoint, out, &type), 1);
  EXPECT_EQ(type, kEntCircleArc);
  ASSERT_GE(out.size(), 3u);
  EXPECT_NEAR(out[0].x, 0.0, 1e-9);
  EXPECT_NEAR(out[0].y, 0.0, 1e-9);
  EXPECT_NEAR(std::hypot(out[1].x, out[1].y), 30.0, 1e-9);
  EXPECT_TRUE(SamePointXYZ(out[1], out[2]));
  // By distance, outside: the radius grows by the distance.
  ASSERT_EQ(Compute(Pt(50, 0), Pt(70, 10), kByDistance, out), 1);
  EXPECT_NEAR(std::hypot(out[1].x, out[1].y), 70.0, 1e-9);
  // By distance inside with a distance beyond the radius: no circle.
  app.app.m_cmdOptions.offsetDistance = 60.0;
  EXPECT_EQ(Compute(Pt(50, 0), Pt(10, 0), kByDistance, out), 0);

  // An arc keeps its start and end angles.
  doc.ResetDocument();
  AddEntity(kEntCircleArc, {Pt(0, 0), Pt(50, 0), Pt(0, 50)});
  const double diagonal = std::sqrt(0.5);
  ASSERT_EQ(Compute(Pt(50 * diagonal, 50 * diagonal), Pt(80 * diagonal, 80 * diagonal), kAtPoint, out), 1);
  EXPECT_NEAR(out[1].x, 80.0, 1e-9);
  EXPECT_NEAR(out[1].y, 0.0, 1e-9);
  EXPECT_NEAR(std::atan2(out[2].y, out[2].x), M_PI / 2, 1e-6);
}

TEST_F(ParallelTest, EllipsesChangeBothSemiAxesByTheDistance) {
  app.app.m_cmdOptions.offsetDistance = 10.0;
  // Semi-axes 60 along x and 30 along y.
  const std::vector<PointRecord> ellipse = {Pt(0, 0), Pt(60, 0), Pt(60, 0), Pt(60, 0), Pt(0, 30), Pt(60, 0), Pt(0, 30)};
  struct Case {
    const char* name;
    PointRecord position;
    int byDistance;
    double delta;  // the change of both semi-axes
  };
  const Case cases[] = {
      {"through a point outside", Pt(80, 0), kAtPoint, 20.0},
      {"through a point inside", Pt(45, 0), kAtPoint, -15.0},
      {"by distance outside", Pt(70, 0), kByDistance, 10.0},
      {"by distance inside", Pt(50, 0), kByDistance, -10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddEntity(kEntEllipse, ellipse);
    std::vector<PointRecord> out;
    std::uint16_t type = 0;
    ASSERT_EQ(Compute(Pt(60, 0), c.position, c.byDistance, out, &type), 1);
    EXPECT_EQ(type, kEntEllipse);
    ExpectXY(out, {Pt(0, 0), Pt(60 + c.delta, 0), Pt(60 + c.delta, 0), Pt(60 + c.delta, 0), Pt(0, 30 + c.delta),
                   Pt(60 + c.delta, 0), Pt(0, 30 + c.delta)});
  }
  // A semi-axis that would vanish: no parallel.
  doc.ResetDocument();
  AddEntity(kEntEllipse, ellipse);
  std::vector<PointRecord> out;
  EXPECT_EQ(Compute(Pt(60, 0), Pt(20, 0), kAtPoint, out), 0);
}

TEST_F(ParallelTest, EllipticalArcKeepsTheParametricAnglesOfItsEnds) {
  // From the end of the first semi-axis to the end of the second: the copy
  // runs between the ends of its own semi-axes.
  AddEntity(kEntEllipseArc, {Pt(0, 0), Pt(60, 0), Pt(0, 30), Pt(60, 0), Pt(0, 30), Pt(60, 0), Pt(0, 30)});
  std::vector<PointRecord> out;
  std::uint16_t type = 0;
  ASSERT_EQ(Compute(Pt(60, 0), Pt(80, 0), kAtPoint, out, &type), 1);
  EXPECT_EQ(type, kEntEllipseArc);
  ASSERT_EQ(out.size(), 7u);
  EXPECT_NEAR(out[1].x, 80.0, 1e-9);
  EXPECT_NEAR(out[1].y, 0.0, 1e-9);
  EXPECT_NEAR(out[2].x, 0.0, 1e-9);
  EXPECT_NEAR(out[2].y, 50.0, 1e-9);
}

TEST_F(ParallelTest, TheFirstPickIsKeptForTheRunningCommand) {
  // The preview picks once: later calls of the same command use that entity
  // even when the first point no longer lies on it.
  ASSERT_EQ(doc.PushCommandEntry(kCmdParallel, 0), 1);
  AddEntity(kEntVector, {Pt(0, 0), Pt(100, 0)});
  std::vector<PointRecord> out;
  ASSERT_EQ(Compute(Pt(50, 0), Pt(50, 10), kAtPoint, out), 1);
  ASSERT_EQ(Compute(Pt(50, 200), Pt(50, 30), kAtPoint, out), 1);
  ExpectXY(out, {Pt(0, 30), Pt(100, 30)});
}

TEST_F(ParallelTest, NothingUnderThePickGivesNoParallel) {
  AddEntity(kEntVector, {Pt(0, 0), Pt(100, 0)});
  std::vector<PointRecord> out;
  EXPECT_EQ(Compute(Pt(50, 150), Pt(50, 10), kAtPoint, out), 0);
  // Without a view of the drawing there is nothing to pick in.
  app.frame.SetActiveChildView(nullptr);
  EXPECT_EQ(Compute(Pt(50, 0), Pt(50, 10), kAtPoint, out), 0);
}

TEST_F(ParallelTest, ThreeDPolylineCopyLiesAtThePositionPointsLevel) {
  doc.m_n2DDrawing = 0;
  AddEntity(kEntVector, {Pt(0, 0, 0), Pt(100, 0, 0), Pt(100, 100, 0)});
  std::vector<PointRecord> out;
  ASSERT_EQ(Compute(Pt(50, 0, 0), Pt(50, -10, 40), kAtPoint, out), 1);
  ASSERT_EQ(out.size(), 3u);
  for (const PointRecord& p : out) EXPECT_NEAR(p.z, 40.0, 1e-9);
  ExpectXY(out, {Pt(0, -10), Pt(110, -10), Pt(110, 100)});
}

// An arc in a plane tilted 45 degrees about x: the copy through a point of
// that plane keeps the centre, the plane and the arc's angles.
TEST_F(ParallelTest, ATiltedArcIsCopiedInItsOwnPlane) {
  doc.m_n2DDrawing = 0;
  const double c = std::sqrt(0.5);
  AddEntity(kEntCircleArc, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(0, 50 * c, 50 * c)});
  // The plane's normal, and the in-plane direction halfway along the arc.
  const PointRecord normal = Pt(0, -c, c);
  const PointRecord half = Pt(c, c * c, c * c);
  const auto along = [&](double r) { return Pt(r * half.x, r * half.y, r * half.z); };
  std::vector<PointRecord> out;
  ASSERT_EQ(Compute(along(50), along(80), kAtPoint, out), 1);
  ASSERT_GE(out.size(), 3u);
  EXPECT_NEAR(out[0].x, 0.0, 1e-6);
  EXPECT_NEAR(out[0].y, 0.0, 1e-6);
  EXPECT_NEAR(out[0].z, 0.0, 1e-6);
  for (int i = 1; i < 3; ++i) {
    const PointRecord& p = out[static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::hypot(p.x, p.y, p.z), 80.0, 1e-6) << i;
    EXPECT_NEAR(p.x * normal.x + p.y * normal.y + p.z * normal.z, 0.0, 1e-6) << i << ": in the arc's plane";
  }
  // The start and the end keep their directions from the centre.
  EXPECT_NEAR(out[1].x, 80.0, 1e-6);
  EXPECT_NEAR(out[2].y, 80.0 * c, 1e-6);
  EXPECT_NEAR(out[2].z, 80.0 * c, 1e-6);
}

}  // namespace
}  // namespace previewtest
