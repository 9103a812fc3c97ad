// Where a point lies: in the working polygon, strictly inside it, and in a
// solid by the ray test.

#include "solidfixture.h"

namespace solidtest {
namespace {

// These tests check how CHALVSolid classifies points, first against a flat outline and then
// against a solid. The outline tests load a polygon into the solid's working arrays and look at x
// and y alone, with 1 for inside, 0 for on the outline and -1 for outside. The solid tests load
// nothing: they name a solid id, and the faces come from the document's entities. One solid object
// serves many cases in a row, so each call has to set its answer afresh.
class LocateTest : public SolidFixture {
 protected:
  // The count has to be set with the points, because older ones stay in the slots beyond it. After
  // the closed square, the open one fills four slots and leaves the old closing point in slot 5.
  void Load(CHALVSolid& solid, const std::vector<PointRecord>& pts) {
    solid.m_workCount = static_cast<std::int32_t>(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      solid.m_work.x[i + 1] = pts[i].x;
      solid.m_work.y[i + 1] = pts[i].y;
      solid.m_work.z[i + 1] = pts[i].z;
    }
  }
};

// The tolerance of 0.0025 applies to each axis separately: (10.002, 9.998) is about 0.0028 from
// the corner in a straight line, yet it counts as on the outline. At y = 10.001 the point is on
// the edge, at 10.003 outside.
TEST_F(LocateTest, PointInPolygon) {
  const std::vector<PointRecord> square = {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)};
  const std::vector<PointRecord> open = {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)};
  struct Case {
    const char* name;
    const std::vector<PointRecord>* polygon;
    double x, y;
    int want;
  } cases[] = {
      {"inside", &square, 5, 5, 1},
      {"outside", &square, 15, 5, -1},
      {"above", &square, 5, 15, -1},
      {"on a vertex", &square, 10, 10, 0},
      {"within 0.0025 of a vertex", &square, 10.002, 9.998, 0},
      {"on a horizontal edge", &square, 5, 10.001, 0},
      {"on a vertical edge within its height", &square, 0.001, 5, 0},
      {"beside a vertical edge above its height", &square, 0.001, 12, -1},
      {"just beyond the tolerance", &square, 5, 10.003, -1},
      {"open polygon closed by its first point", &open, 0.001, 5, 0},
      {"open polygon inside", &open, 5, 5, 1},
  };
  CHALVSolid solid(&doc, &host);
  ASSERT_EQ(solid.m_failed, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(solid, *c.polygon);
    // 99 is none of the three answers, so a call that leaves the result unset fails the case.
    std::int32_t result = 99;
    solid.PointInPolygon(c.x, c.y, result);
    EXPECT_EQ(result, c.want);
  }
}

// The sliver is the tight case. It is 0.01 high and points within 0.0025 of an edge count as on
// it, so a usable point has to lie between about y = 0.0025 and 0.0075.
TEST_F(LocateTest, InteriorPoint) {
  struct Case {
    const char* name;
    std::vector<PointRecord> polygon;
    bool found;
  } cases[] = {
      {"triangle", {Pt(0, 0), Pt(4, 0), Pt(0, 3), Pt(0, 0)}, true},
      {"L shape", {Pt(0, 0), Pt(4, 0), Pt(4, 1), Pt(1, 1), Pt(1, 4), Pt(0, 4), Pt(0, 0)}, true},
      {"thin sliver", {Pt(0, 0), Pt(100, 0), Pt(100, 0.01), Pt(0, 0.01), Pt(0, 0)}, true},
      {"collinear corners", {Pt(0, 0), Pt(1, 1), Pt(2, 2), Pt(3, 3), Pt(0, 0)}, false},
  };
  CHALVSolid solid(&doc, &host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(solid, c.polygon);
    double x = 0, y = 0;
    std::int32_t result = 0;
    solid.FindInteriorPoint(x, y, result);
    EXPECT_EQ(result, c.found ? 1 : -27);
    if (c.found) {
      std::int32_t inside = 0;
      // The point found is checked by its property and not by fixed coordinates, which leaves the
      // search free to pick another one. The polygon must still be loaded at this time.
      solid.PointInPolygon(x, y, inside);
      EXPECT_EQ(inside, 1);
    }
  }
}

TEST_F(LocateTest, InsertByDistanceOrdersAndDropsDuplicates) {
  CHALVSolid solid(&doc, &host);
  std::int32_t n = 0;
  double* xs = solid.m_pointList.x;
  double* ys = solid.m_pointList.y;
  // With y at 0 the order by distance is the order of x. Six points go in and five stay: 2.0005 is
  // only 0.0005 from 2.0, and the earlier point is the one kept.
  for (double x : {0.0, 5.0, 2.0, 8.0, 2.0005, 1.0}) solid.InsertByDistance(xs, ys, n, x, 0.0);
  ASSERT_EQ(n, 5);
  const double want[] = {0.0, 1.0, 2.0, 5.0, 8.0};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(xs[i + 1], want[i]);
}

// ---- Point in solid ---------------------------------------------------------------------------

TEST_F(LocateTest, PointInSolid) {
  const std::int16_t box = AddBox(Pt(0, 0, 0), Pt(10, 10, 10));
  struct Case {
    const char* name;
    PointRecord p;
    int onSurface;
    int want;
  } cases[] = {
      {"at the centre", Pt(5, 5, 5), 0, 1},
      {"beside it, nothing above", Pt(20, 5, 5), 0, 0},
      {"under it", Pt(5, 5, -5), 0, 0},
      {"on its top face", Pt(3, 4, 10), 0, 1},
      {"on its top face, on-surface answer 1", Pt(3, 4, 10), 1, 0},
      {"on its side face", Pt(0, 3, 4), 0, 1},
      {"below a vertical edge (grazing rays)", Pt(10, 10, -5), 0, 0},
      {"inside, under an edge", Pt(9.999, 9.999, 5), 0, 1},
  };
  CHALVSolid solid(&doc, &host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    solid.PointInSolid(c.p.x, c.p.y, c.p.z, box, c.onSurface, doc.GetEntityCount(), 0);
    EXPECT_EQ(solid.m_status, c.want);
  }
}

// A face whose outline gives no plane grazes every ray: the test gives up.
TEST_F(LocateTest, PointInSolidUndecided) {
  const std::int32_t e = Add(kEntPlane, {Pt(0, 0, 0), Pt(1, 1, 1), Pt(2, 2, 2)});
  doc.SetEntitySolid(e, 7);
  CHALVSolid solid(&doc, &host);
  // The point lies under the middle of the degenerate face. Status 27 is a third answer, to be
  // kept apart from 0 for outside.
  solid.PointInSolid(0.5, 0.5, -3, 7, 0, doc.GetEntityCount(), 0);
  EXPECT_EQ(solid.m_status, 27);
}

// The ray test reads the drawing as it stands: a solid id written by the
// kernel is seen at once.
TEST_F(LocateTest, PointInSolidFollowsTheDrawing) {
  const std::int16_t box = AddBox(Pt(0, 0, 0), Pt(2, 2, 2));
  CHALVSolid solid(&doc, &host);
  solid.PointInSolid(1, 1, 1, box, 0, doc.GetEntityCount(), 0);
  EXPECT_EQ(solid.m_status, 1);
  // Every face moves to id 9 while the same solid object goes on asking. The old id then has no
  // faces and answers 0; a face list kept from the first call would still answer 1.
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) solid.SetSolidId(e, 9);
  solid.PointInSolid(1, 1, 1, box, 0, doc.GetEntityCount(), 0);
  EXPECT_EQ(solid.m_status, 0);
  solid.PointInSolid(1, 1, 1, 9, 0, doc.GetEntityCount(), 0);
  EXPECT_EQ(solid.m_status, 1);
}

}  // namespace
}  // namespace solidtest
