// The kernel's pieces on small fixtures: the work object's grid split and
// deletion marks, two faces' common segments, cutting a face along a path
// (through a hole too), joining and chaining the intersection lines,
// slicing, and the point-in-solid ray test.

#include "solidfixture.h"
#include "solidmesh.h"

namespace solidtest {
namespace {

// These tests drive single steps of CHALVSolid directly, on small drawings built by hand. Polygons
// and paths go straight into the solid's own point arrays, which count from slot 1, while grids,
// lines and boxes go into the document as entities. A test then calls one step and reads the
// outcome from three places: the solid's status and counts, its arrays, and the entities now in
// the document. Steps that work on a face need the face loaded first, and a second face has to be
// saved before the first one is loaded over it.
class KernelTest : public SolidFixture {
 protected:
  // Slot 0 stays unused, and m_workCount tells the kernel where the polygon ends. Outlines are
  // given closed, so the square of four corners is loaded as five points with the first one
  // repeated.
  void LoadWork(CHALVSolid& s, const std::vector<PointRecord>& pts) {
    s.m_workCount = static_cast<std::int32_t>(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      s.m_work.x[i + 1] = pts[i].x;
      s.m_work.y[i + 1] = pts[i].y;
      s.m_work.z[i + 1] = pts[i].z;
    }
  }
  // No count is stored with the path, so the caller has to hand its length to the step that reads
  // it, as the call of CutFaceByPath does.
  void LoadPath(CHALVSolid& s, const std::vector<PointRecord>& pts) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
      s.m_path.x[i + 1] = pts[i].x;
      s.m_path.y[i + 1] = pts[i].y;
      s.m_path.z[i + 1] = pts[i].z;
    }
  }
  // The line gets the marker that recorded intersection lines carry, so joining and chaining meet
  // it as they would meet the kernel's own lines.
  std::int32_t AddLine(PointRecord a, PointRecord b) {
    const std::int32_t e = Add(kEntVector, {a, b});
    doc.SetEntitySolid(e, kSolidLineMarker);
    return e;
  }
  std::vector<std::int32_t> Planes() const {
    std::vector<std::int32_t> out;
    // A deleted entity can stay in the document with both bits of 0x81 set. The comparison with
    // the whole mask matters: a plane with just one of the two bits still counts as present.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == kEntPlane && (doc.GetEntityFlags(e) & 0x81) != 0x81) out.push_back(e);
    return out;
  }
  double PlaneArea(std::int32_t e) const {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, pts.data(), n);
    std::vector<V3> f;
    for (std::int32_t i = 0; i < n; ++i) f.push_back({pts[i].x, pts[i].y, pts[i].z});
    return SolidMesh({f}).Area();
  }
};

// The area is 100, so the pieces of a complete cut must add up to 100, as in 40 + 60 or 25 + 75.
const std::vector<PointRecord> kSquare = {Pt(0, 0, 0), Pt(10, 0, 0), Pt(10, 10, 0), Pt(0, 10, 0), Pt(0, 0, 0)};

// A grid of R rows with N points each has (R - 1) * (N - 1) cells. Taking one cell out leaves up
// to four rectangular grids: the strips before it, the strips after it, and the cells left and
// right in its own strip. The middle cell of the 4 by 5 grid has neighbours on all four sides and
// leaves 4; cell (2, 3) lies in the last strip and the last column and leaves 2; an end cell of a
// single strip leaves 1.
TEST_F(KernelTest, SplittingAGridAroundOneCell) {
  struct Case {
    const char* name;
    int rows, perRow, row, column;
    int planes, grids;  // what replaces the grid
  } cases[] = {
      {"first cell of a two-row grid", 2, 4, 0, 0, 1, 1},
      {"last cell of a two-row grid", 2, 4, 0, 2, 1, 1},
      {"middle cell of a four-row grid", 4, 5, 1, 2, 1, 4},
      {"corner cell of a four-row grid", 4, 5, 2, 3, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    std::vector<std::vector<PointRecord>> rows;
    for (int r = 0; r < c.rows; ++r) {
      rows.emplace_back();
      // The height 0.1 * k * r twists the surface, so no cell is flat and the area comparison
      // below also covers cells whose corners share no plane.
      for (int k = 0; k < c.perRow; ++k) rows.back().push_back(Pt(k, r, 0.1 * k * r));
    }
    const std::int32_t g = AddGrid(rows, 7);
    const double before = SolidMesh(SolidPolygons(doc, 7)).Area();
    CHALVSolid s(&doc, &host);
    std::int32_t plane = -1;
    // The header is entity g and its rows follow directly, so row r is entity g + 1 + r. The cell
    // is named by the row it starts at and by its column, and the index of the plane that replaces
    // it comes back in the last argument.
    s.SplitGridAroundCell(c.column, g + 1 + c.row, g, kSolidAMeets, plane);
    EXPECT_EQ(doc.GetEntityType(plane), kEntPlane);
    EXPECT_EQ(doc.GetEntitySolid(plane), kSolidAMeets);
    EXPECT_TRUE(s.HasAllFlags(g, 0x81));
    for (int r = 1; r <= c.rows; ++r) EXPECT_TRUE(s.HasAllFlags(g + r, 0x81));
    int grids = 0;
    // New entities are appended after the old grid's last row, g + c.rows. Starting one past it
    // keeps the old header, which is marked but still in the document, out of the count.
    for (std::int32_t e = g + c.rows + 1; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == kEntGridHeader) {
        ++grids;
        EXPECT_EQ(doc.GetEntitySolid(e), 7);
      }
    EXPECT_EQ(grids, c.grids);
    // The pieces cover what the grid covered.
    std::vector<std::vector<V3>> faces = SolidPolygons(doc, 7);
    // The cell taken out now carries kSolidAMeets while the remaining grids keep id 7, so both ids
    // are needed to get the whole surface back.
    for (auto& f : SolidPolygons(doc, kSolidAMeets)) faces.push_back(f);
    EXPECT_NEAR(SolidMesh(faces).Area(), before, 1e-9);
  }
}

TEST_F(KernelTest, MarkingAGridMarksItsRows) {
  const std::int32_t g = AddGrid({{Pt(0, 0), Pt(1, 0)}, {Pt(0, 1), Pt(1, 1)}, {Pt(0, 2), Pt(1, 2)}});
  const std::int32_t after = Add(kEntVector, {Pt(5, 5), Pt(6, 6)});
  CHALVSolid s(&doc, &host);
  // Marking works downwards only: a row marked by itself leaves its header alone, while marking
  // the header takes in its three rows and stops before the next entity.
  s.MarkForDelete(g + 2);
  EXPECT_TRUE(s.HasAllFlags(g + 2, 0x81));
  EXPECT_FALSE(s.HasAllFlags(g, 0x81));
  s.MarkForDelete(g);
  for (std::int32_t e = g; e <= g + 3; ++e) EXPECT_TRUE(s.HasAllFlags(e, 0x81));
  EXPECT_FALSE(s.HasAllFlags(after, 0x81));
}

TEST_F(KernelTest, AnEntityOfMoreThanTheBufferIsRefused) {
  CHALVSolid s(&doc, &host);
  std::vector<double> xs(5001, 1.0), ys(5001, 2.0), zs(5001, 0.0);
  const std::int32_t before = doc.GetEntityCount();
  // A refusal returns 0 and must leave the document untouched, with no partly filled entity. The
  // two-point line added afterwards shows that the same solid goes on working.
  EXPECT_EQ(s.AddSolidEntity(kEntPlane, xs.data(), ys.data(), zs.data(), 5001), 0);
  EXPECT_EQ(doc.GetEntityCount(), before);
  EXPECT_EQ(s.AddSolidEntity(kEntVector, xs.data(), ys.data(), zs.data(), 2), 1);
}

TEST_F(KernelTest, SegmentsTwoFacesShare) {
  struct Case {
    const char* name;
    std::vector<PointRecord> a, b;
    int status;
    double length;  // of the segments found
  } cases[] = {
      {"crossing faces", kSquare, {Pt(5, -5, -5), Pt(5, 15, -5), Pt(5, 15, 5), Pt(5, -5, 5), Pt(5, -5, -5)}, 0, 10},
      {"a face of B in A's plane", kSquare, {Pt(2, 2, 0), Pt(8, 2, 0), Pt(8, 8, 0), Pt(2, 2, 0)}, 27, 0},
      {"apart", kSquare, {Pt(5, 20, -5), Pt(5, 30, -5), Pt(5, 30, 5), Pt(5, 20, -5)}, 27, 0},
      {"B standing on A's outline shares no segment", kSquare,
       {Pt(5, 10, 0), Pt(5, 20, 0), Pt(5, 20, 5), Pt(5, 10, 5), Pt(5, 10, 0)}, 27, 0},
      {"B's edge through A's middle", kSquare, {Pt(-5, 5, 0), Pt(15, 5, 0), Pt(5, 5, 8), Pt(-5, 5, 0)}, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHALVSolid s(&doc, &host);
    LoadWork(s, c.b);
    // Both faces pass through the one working polygon, so B has to be saved before A is loaded
    // over it.
    s.SavePolygon();
    LoadWork(s, c.a);
    std::int32_t out = 0;
    s.IntersectFacePolygons(s.m_saved, s.m_savedCount, s.m_path, out, 0);
    EXPECT_EQ(s.m_status, c.status);
    double length = 0;
    // The points found come in pairs, slots 1 and 2, then 3 and 4, each pair being one segment.
    // The plane x = 5 meets the square from (5, 0, 0) to (5, 10, 0), which gives 10; the edge from
    // x = -5 to 15 is clipped to 0 to 10 and gives 10 as well. Status 27 stands for no segment,
    // also when B lies flat in A's plane.
    for (std::int32_t i = 1; i + 1 <= out; i += 2)
      length += std::hypot(s.m_path.x[i + 1] - s.m_path.x[i], s.m_path.y[i + 1] - s.m_path.y[i],
                           s.m_path.z[i + 1] - s.m_path.z[i]);
    EXPECT_NEAR(length, c.length, 1e-9);
    // Both faces come back whole.
    ASSERT_EQ(s.m_workCount, static_cast<std::int32_t>(c.a.size()));
    for (std::size_t i = 0; i < c.a.size(); ++i) EXPECT_EQ(s.m_work.x[i + 1], c.a[i].x);
  }
}

TEST_F(KernelTest, TheSameSegmentIsRecordedOnce) {
  CHALVSolid s(&doc, &host);
  const std::vector<PointRecord> b = {Pt(5, -5, -5), Pt(5, 15, -5), Pt(5, 15, 5), Pt(5, -5, 5), Pt(5, -5, -5)};
  const std::int32_t first = doc.GetEntityCount();
  // Both rounds intersect the same two faces. The second finds the line left by the first, adds
  // nothing, and still ends with status 0, so a duplicate does not count as a failure.
  for (int k = 0; k < 2; ++k) {
    LoadWork(s, b);
    s.SavePolygon();
    LoadWork(s, kSquare);
    std::int32_t out = 0;
    s.RecordIntersectionLines(s.m_savedCount, out, 0, first, 0, kSolidLineMarker, 1, 0);
    EXPECT_EQ(s.m_status, 0);
  }
  EXPECT_EQ(doc.GetEntityCount(), first + 1);
  EXPECT_EQ(doc.GetEntitySolid(first), kSolidLineMarker);
}

TEST_F(KernelTest, CuttingAFaceAlongAPath) {
  struct Case {
    const char* name;
    std::vector<PointRecord> path;
    int status;
    std::vector<double> areas;  // of the planes made, sorted
  } cases[] = {
      {"straight across", {Pt(4, -2, 0), Pt(4, 12, 0)}, 1, {40, 60}},
      {"a bent path across", {Pt(-1, 5, 0), Pt(5, 5, 0), Pt(5, 11, 0)}, 1, {25, 75}},
      {"touching the outline only", {Pt(-5, 10, 0), Pt(15, 10, 0)}, 0, {}},
      {"into the face without leaving it whole", {Pt(-5, 5, 0), Pt(5, 5, 0)}, 0, {}},
      // Each corner lies on two edges: its two crossings are one.
      {"through two corners", {Pt(-2, -2, 0), Pt(12, 12, 0)}, 1, {50, 50}},
      // The seam runs along the hole's chord through (5, 3) and (3, 5).
      {"a closed path inside (a hole)", {Pt(3, 3, 0), Pt(7, 3, 0), Pt(7, 7, 0), Pt(3, 7, 0), Pt(3, 3, 0)}, 2,
       {32, 68}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    CHALVSolid s(&doc, &host);
    LoadWork(s, kSquare);
    LoadPath(s, c.path);
    // Status 0 means that no cut was made, 1 that the face fell in two, and 2 that the path closed
    // inside it. The bent path enters at (0, 5), turns at (5, 5) and leaves at (5, 10), cutting
    // off 5 * 5 = 25. For the hole, the seam x + y = 8 cuts off 8 * 8 / 2 = 32 and leaves 68.
    // These add up to 100, so this call divides the face along the seam but does not yet take out
    // the hole's area of 16.
    const int status = s.CutFaceByPath(static_cast<std::int32_t>(c.path.size()), 5, 3, 0);
    EXPECT_EQ(status, c.status);
    std::vector<double> areas;
    // The square is only in the working polygon and the document was reset, so each plane found
    // here was made by the cut.
    for (std::int32_t e : Planes()) {
      areas.push_back(PlaneArea(e));
      EXPECT_EQ(doc.GetEntitySolid(e), 3);
    }
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), c.areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-9);
    if (c.status == 2) {
      EXPECT_EQ(s.m_seamCount, 1);
    }
  }
}

TEST_F(KernelTest, JoiningIntersectionLines) {
  struct Case {
    const char* name;
    PointRecord gapEnd;  // where the second line starts (the first ends at 10,0,0)
    bool joined;         // the gap closes; otherwise the dangling lines go
    bool moved;
  } cases[] = {
      {"ends closer than 0.0001 are joined as they are", Pt(10.00005, 0, 0), true, false},
      {"a gap of 4.9 is closed", Pt(10, 4.9, 0), true, true},
      {"a gap of 5 deletes the dangling lines", Pt(10, 5.0, 0), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    // A square loop of four lines with one gap at (10, 0, 0).
    const std::int32_t first = AddLine(Pt(0, 0, 0), Pt(10, 0, 0));
    AddLine(c.gapEnd, Pt(10, 20, 0));
    AddLine(Pt(10, 20, 0), Pt(0, 20, 0));
    const std::int32_t last = AddLine(Pt(0, 20, 0), Pt(0, 0, 0));
    CHALVSolid s(&doc, &host);
    std::int32_t f = first, l = last;
    s.JoinIntersectionLines(f, l);
    std::vector<PointRecord> ends(2);
    if (c.joined) {
      // Closing a gap moves an end point and adds no bridging line, so the count stays at four.
      // The limit itself is excluded: 4.9 is closed and 5.0 is not.
      EXPECT_EQ(doc.GetEntityCount(), 4);
      std::int32_t n = 0;
      doc.GetEntityPoints(1, ends.data(), n);
      PointRecord firstEnd[2];
      doc.GetEntityPointRange(0, 0, 2, firstEnd);
      if (c.moved) {
        // The longer line (the second, 15.1 long) moved onto the first's end.
        EXPECT_EQ(ends[0].x, firstEnd[1].x);
        EXPECT_EQ(ends[0].y, firstEnd[1].y);
      } else {
        EXPECT_EQ(ends[0].x, c.gapEnd.x);
        EXPECT_EQ(firstEnd[1].x, 10.0);
      }
    } else {
      // Every line dangles in turn once one has gone.
      EXPECT_EQ(doc.GetEntityCount(), 0);
    }
  }
}

TEST_F(KernelTest, ChainingTakesLinesOfTheFacesPlane) {
  CHALVSolid s(&doc, &host);
  // The four lines of the loop are stored out of order, so the chain has to be found by matching
  // end points. Four lines closing on themselves give five points, the last equal to the first.
  const std::int32_t first = AddLine(Pt(2, 2, 0), Pt(8, 2, 0));
  AddLine(Pt(8, 8, 0.05), Pt(2, 8, 0.05));  // within 0.07 of the plane
  AddLine(Pt(8, 2, 0), Pt(8, 8, 0.05));
  AddLine(Pt(2, 8, 0.05), Pt(2, 2, 0));
  AddLine(Pt(2, 2, 0), Pt(2, 2, 5));  // out of the plane
  // A short line (below the tolerance) between two long ones.
  AddLine(Pt(20, 0, 0), Pt(20.03, 0.03, 0));
  const std::int32_t last = AddLine(Pt(20.03, 0.03, 0), Pt(25, 5, 0));
  LoadWork(s, kSquare);
  std::int32_t count = 0;
  // The first chain: the square loop, closed exactly.
  ASSERT_EQ(s.ChainLinesInFace(s.m_path, count, first, last), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(s.m_path.x[count], s.m_path.x[1]);
  EXPECT_EQ(s.m_path.y[count], s.m_path.y[1]);
  EXPECT_FALSE(s.HasAllFlags(first + 4, 0x81));
  // The next: the open chain keeps its short middle line.
  ASSERT_EQ(s.ChainLinesInFace(s.m_path, count, first, last), 0);
  // Two lines give three points, so the one only about 0.042 long keeps both its ends. This chain
  // lies at x = 20 to 25, well outside the loaded square: lines are chosen by the face's plane,
  // not by its outline. The same range is passed again, and the loop already returned does not
  // come back.
  EXPECT_EQ(count, 3);
  EXPECT_NE(s.m_path.x[1], s.m_path.x[count]);
  // The upright line is still unmarked, but it leaves the plane, so nothing is left to chain.
  EXPECT_EQ(s.ChainLinesInFace(s.m_path, count, first, last), kSolidNoAnswer);
}

TEST_F(KernelTest, SlicingABoxClosesTheCut) {
  for (int side : {1, -1}) {
    SCOPED_TRACE(side);
    doc.ResetDocument();
    const std::int16_t a = AddBox(Pt(0, 0, 0), Pt(10, 10, 10));
    CHALVSolid s(&doc, &host);
    s.m_solidA = a;
    s.m_operation = 0;
    // The side, the operation and the three points of the plane must all be set before RunBoolean,
    // which is not given them as arguments. The points put the normal at +z, so 1 erases what lies
    // above z = 4 and keeps 10 * 10 * 4 = 400, and -1 keeps the 600 above.
    s.m_eraseSide = side;
    const PointRecord plane[3] = {Pt(0, 0, 4), Pt(1, 0, 4), Pt(0, 1, 4)};
    for (int i = 0; i < 3; ++i) {
      s.m_cuttingPlane.x[i + 1] = plane[i].x;
      s.m_cuttingPlane.y[i + 1] = plane[i].y;
      s.m_cuttingPlane.z[i + 1] = plane[i].z;
    }
    s.RunBoolean(a, 0, -1);
    EXPECT_EQ(s.m_failed, 0);
    SolidMesh mesh(SolidPolygons(doc, a));
    // The mesh is closed only if the cut itself has been covered with a face at z = 4; trimming
    // the sides alone would leave open edges there.
    EXPECT_TRUE(mesh.Closed()) << ::testing::PrintToString(mesh.OpenEdges());
    // The side kept is the one away from eraseSide in the plane's frame
    // (its normal is +z here).
    EXPECT_NEAR(mesh.Volume(), side > 0 ? 400.0 : 600.0, 1e-9);
    EXPECT_TRUE(Leftovers(doc).empty()) << ::testing::PrintToString(Leftovers(doc));
  }
}

TEST_F(KernelTest, PointInSolid) {
  const std::int16_t box = AddBox(Pt(0, 0, 0), Pt(10, 10, 10));
  struct Case {
    const char* name;
    PointRecord p;
    int onSurfaceAnswer;
    int status;
  } cases[] = {
      {"beside the box, nothing above", Pt(20, 5, 5), 0, 0},
      {"at the centre", Pt(5, 5, 5), 0, 1},
      {"near a face inside", Pt(5, 5, 9.8), 0, 1},
      {"on the top face, answer 0", Pt(5, 5, 10), 0, 1},
      {"on the top face, answer 1", Pt(5, 5, 10), 1, 0},
      {"above the box", Pt(5, 5, 15), 0, 0},
      {"below the box", Pt(3, 7, -0.3), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHALVSolid s(&doc, &host);
    // The answer arrives in m_status, 1 for inside and 0 for outside. For a point on the surface
    // the argument works in reverse: 0 makes it count as inside and 1 as outside. Points 0.2 or
    // 0.3 away from a face are not taken to be on it.
    s.PointInSolid(c.p.x, c.p.y, c.p.z, box, c.onSurfaceAnswer, doc.GetEntityCount(), 0);
    EXPECT_EQ(s.m_status, c.status);
  }
  // A solid of no faces never answers.
  CHALVSolid s(&doc, &host);
  s.PointInSolid(5, 5, 5, 99, 0, doc.GetEntityCount(), 0);
  EXPECT_EQ(s.m_status, 0);
}

}  // namespace
}  // namespace solidtest
