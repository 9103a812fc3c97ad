// The area of one entity and the centre of gravity at a point.

#include <cmath>

#include "solidfixture.h"

namespace solidtest {
namespace {

constexpr double kPi = 3.1415926535898;  // the literal the measurements use

class EntityAreaTest : public SolidFixture {};

struct AreaCase {
  const char* name;
  unsigned type;
  std::vector<PointRecord> points;
  double unit;
  double want;
};

TEST_F(EntityAreaTest, AreasOfOneEntity) {
  const AreaCase cases[] = {
      // centre, start, end (equal: a full circle), plane point
      {"full circle of radius 2", kEntCircleArc, {Pt(5, 5), Pt(7, 5), Pt(7, 5), Pt(5, 5, 1)}, 1.0, 4.0 * kPi},
      {"open polyline closed back to its start", kEntVector, {Pt(0, 0), Pt(4, 0), Pt(4, 3)}, 1.0, 6.0},
      {"closed square in a tilted plane", kEntVector,
       {Pt(0, 0, 0), Pt(3, 0, 0), Pt(3, 3, 4), Pt(0, 3, 4), Pt(0, 0, 0)}, 1.0, 15.0},
      {"100 by 100 square with a unit scale of 10", kEntPlane,
       {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100)}, 10.0, 100.0},
      {"one point", kEntVector, {Pt(1, 1)}, 1.0, 0.0},
      {"two points", kEntVector, {Pt(1, 1), Pt(5, 2)}, 1.0, 0.0},
      {"collinear points give no plane", kEntVector, {Pt(0, 0), Pt(1, 1), Pt(2, 2), Pt(3, 3)}, 1.0, 0.0},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc.m_dDrawingUnit = c.unit;
    const std::int32_t e = Add(c.type, c.points);
    CHALVSolid solid(&doc);
    double area = -1.0;
    EXPECT_EQ(solid.EntityArea(e, area), 1);
    EXPECT_NEAR(area, c.want, 1e-9);
    EXPECT_EQ(solid.m_status, 0);
  }
}

// An arc measures the segment between it and its chord: a half circle of
// radius 2 expanded in 18 steps a half turn is the polygon of 19 points.
TEST_F(EntityAreaTest, ArcMeasuresItsSegment) {
  const std::int32_t e = Add(kEntCircleArc, {Pt(0, 0), Pt(2, 0), Pt(-2, 0), Pt(0, 0, 1)});
  CHALVSolid solid(&doc);
  double area = 0.0;
  solid.EntityArea(e, area);
  // 18 triangles of the fan from the centre, each 2 * 2 * sin(10 deg) / 2.
  const double polygon = 18 * 0.5 * 4.0 * std::sin(kPi / 18.0);
  EXPECT_NEAR(area, polygon, 1e-6);
}

// A plane of more points than the point buffer holds is still measured
// whole, without writing past a table.
TEST_F(EntityAreaTest, PlaneOfManyPoints) {
  std::vector<PointRecord> ring;
  constexpr int kPoints = 6000;
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2.0 * kPi * i / kPoints;
    ring.push_back(Pt(10.0 * std::cos(a), 10.0 * std::sin(a)));
  }
  std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
  // Added in two steps as the store takes it: 5000 points at once at most.
  EntityRecord record{};
  record.entityType = kEntPlane;
  ASSERT_EQ(doc.AppendEntityWithPoints(record, nullptr, ring.data(), kPoints, 0, 1), 1);
  const std::int32_t e = doc.GetEntityCount() - 1;
  CHALVSolid solid(&doc);
  double area = 0.0;
  solid.EntityArea(e, area);
  EXPECT_NEAR(area, 0.5 * kPoints * 100.0 * std::sin(2.0 * kPi / kPoints), 1e-6);
}

// ---- Centre of gravity ---------------------------------------------------------------------

class CenterOfGravityTest : public SolidFixture {};

// A box's centre whether it lies away from the origin, holds it, or
// straddles it; the snap changes nothing in the drawing.
TEST_F(CenterOfGravityTest, BoxCentres) {
  struct Case {
    const char* name;
    PointRecord a, b;
  } cases[] = {
      {"away from the origin", Pt(10, 20, 30), Pt(12, 23, 34)},
      {"holding the origin", Pt(-1, -1.5, -2), Pt(1, 1.5, 2)},
      {"off centre around the origin", Pt(-0.5, -2, -3), Pt(1.5, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    AddBox(c.a, c.b);
    doc.SetModifiedFlag(false);
    PointRecord p = Pt(c.a.x, (c.a.y + c.b.y) / 2, (c.a.z + c.b.z) / 2);  // on the face x = a.x
    CHALVSolid solid(&doc, &host);
    ASSERT_EQ(solid.CenterOfGravity(p), 1);
    EXPECT_NEAR(p.x, (c.a.x + c.b.x) / 2, 1e-9);
    EXPECT_NEAR(p.y, (c.a.y + c.b.y) / 2, 1e-9);
    EXPECT_NEAR(p.z, (c.a.z + c.b.z) / 2, 1e-9);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(host.waits, 0);
  }
}

TEST_F(CenterOfGravityTest, LooseEntities) {
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> points;
    PointRecord probe;
    PointRecord want;
  } cases[] = {
      {"two-point line: its middle", kEntVector, {Pt(0, 0, 0), Pt(4, 2, 6)}, Pt(2, 1, 3), Pt(2, 1, 3)},
      {"circle: its centre", kEntCircleArc, {Pt(3, 4), Pt(5, 4), Pt(5, 4), Pt(3, 4, 1)}, Pt(3, 4), Pt(3, 4)},
      {"plane: its centroid", kEntPlane, {Pt(0, 0, 2), Pt(6, 0, 2), Pt(0, 3, 2)}, Pt(1, 1, 2), Pt(2, 1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    Add(c.type, c.points);
    PointRecord p = c.probe;
    CHALVSolid solid(&doc, &host);
    ASSERT_EQ(solid.CenterOfGravity(p), 1);
    EXPECT_NEAR(p.x, c.want.x, 1e-9);
    EXPECT_NEAR(p.y, c.want.y, 1e-9);
    EXPECT_NEAR(p.z, c.want.z, 1e-9);
  }
}

// A loose grid's centre weighs its cells by their areas: a strip of a cell
// of area 1 and one of area 3 has its centre at 2 in x, not at the last
// cell's centre (2.5).
TEST_F(CenterOfGravityTest, LooseGridWeighsCellsByArea) {
  AddGrid({{Pt(0, 0), Pt(1, 0), Pt(4, 0)}, {Pt(0, 1), Pt(1, 1), Pt(4, 1)}});
  PointRecord p = Pt(0.5, 0.5);
  CHALVSolid solid(&doc, &host);
  ASSERT_EQ(solid.CenterOfGravity(p), 1);
  EXPECT_NEAR(p.x, (1.0 * 0.5 + 3.0 * 2.5) / 4.0, 1e-9);
  EXPECT_NEAR(p.y, 0.5, 1e-9);
}

TEST_F(CenterOfGravityTest, NothingAtThePoint) {
  AddBox(Pt(0, 0, 0), Pt(1, 1, 1));
  PointRecord p = Pt(50, 50, 50);
  CHALVSolid solid(&doc, &host);
  EXPECT_EQ(solid.CenterOfGravity(p), 0);
  EXPECT_EQ(p.x, 50.0);
}

// The centre is given in drawing units in the document; the point itself
// stays in world coordinates.
TEST_F(CenterOfGravityTest, DocumentKeepsCentreInDrawingUnits) {
  doc.m_dDrawingUnit = 8.0;
  AddBox(Pt(8, 8, 8), Pt(24, 24, 24));
  PointRecord p = Pt(8, 10, 10);
  CHALVSolid solid(&doc, &host);
  ASSERT_EQ(solid.CenterOfGravity(p), 1);
  EXPECT_NEAR(p.x, 16.0, 1e-9);
  EXPECT_NEAR(doc.m_measurements.centerOfGravity[0], 2.0, 1e-9);
  EXPECT_NEAR(doc.m_measurements.automationVolume, 8.0, 1e-9);
}

}  // namespace
}  // namespace solidtest
