// Surface Patch over three and four lines and Surface Connect through lines
// in its three connection types: the rows and points of the grids, the
// resampling and orientation of the lines, and the failures that leave the
// tables as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "commands/create/cmdsave.h"
#include "commands/create/createfixture.h"
#include "document/completionbuilders.h"
#include "document/undostore.h"
#include "support/tablebytes.h"

namespace createtest {
namespace {

constexpr std::uint16_t kCmdPatch = 10205;
constexpr std::uint16_t kCmdConnect = 10393;
constexpr double kTol = 1e-6;

class SurfaceTest : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterSurfaceCompletion();
  }

  struct Grid {
    std::int32_t header = -1;
    std::vector<std::vector<PointRecord>> rows;
  };
  // The grid whose header is at e.
  Grid GridAt(std::int32_t e) const {
    Grid g;
    g.header = e;
    EXPECT_EQ(doc.GetEntityType(e), kEntGridHeader);
    const int rows = doc.GetEntityPointCount(e);
    for (int r = 0; r < rows; ++r) {
      EXPECT_EQ(doc.GetEntityType(e + 1 + r), kEntGridRow);
      g.rows.push_back(PointsOf(e + 1 + r));
    }
    return g;
  }

  int Connect(SurfaceConnection type, std::initializer_list<PointRecord> picks) {
    options().connectType = static_cast<int>(type);
    Enter(kCmdConnect, picks);
    doc.m_wRunningCommand = kCmdConnect;
    return doc.DispatchCommand(kCmdConnect, 0);
  }

  bool AllFinite() const {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      for (const PointRecord& p : PointsOf(e))
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
  }
};

// ---- Resampling ------------------------------------------------------------------------------

TEST(SurfaceResample, EvenStepsAlongAPolylineAndNoneWithoutLength) {
  const std::vector<PointRecord> bent = {Pt(0, 0), Pt(30, 0), Pt(30, 0.0005), Pt(30, 30)};
  std::vector<PointRecord> out(7);
  std::int32_t n = 0;
  ASSERT_EQ(ResamplePolylineEvenly(bent.data(), 4, out.data(), 7, n), 1);
  ASSERT_EQ(n, 7);
  // Steps of 10 over the 60.0005 length; the short segment adds nothing.
  const double want[7][2] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 30}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(out[i].x, want[i][0], 1e-3) << i;
    EXPECT_NEAR(out[i].y, want[i][1], 1e-3) << i;
  }
  const std::vector<PointRecord> dot = {Pt(5, 5), Pt(5, 5)};
  EXPECT_EQ(ResamplePolylineEvenly(dot.data(), 2, out.data(), 7, n), 0);
  EXPECT_EQ(ResamplePolylineKeepingVertices(dot.data(), 2, out.data(), 7, n), 0);
}

// The nearest point of a guide, found with points passed over, against a
// plain scan of every point: for every hint, from several first indices, on
// guides that come back near the probe (the nearest is far from the hint),
// pass through it twice (equal distances: the first wins), stand still (zero
// steps) or hold a point that is not a number.
TEST(SurfaceGuide, NearestPointIsThePlainScansForEveryHint) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  auto spiral = [] {
    std::vector<PointRecord> g;
    for (int k = 0; k < 120; ++k) g.push_back(Pt(std::cos(k * 0.21) * (40 - k * 0.3), std::sin(k * 0.21) * (40 - k * 0.3)));
    return g;
  };
  auto loopTwice = [] {
    std::vector<PointRecord> g;
    for (int k = 0; k <= 80; ++k) g.push_back(Pt(std::cos(k * 3.14159265358979 / 20) * 10, std::sin(k * 3.14159265358979 / 20) * 10));
    return g;
  };
  auto standing = [] {
    std::vector<PointRecord> g = {Pt(0, 0), Pt(5, 0), Pt(5, 0), Pt(5, 0), Pt(10, 0), Pt(10, 0), Pt(5, 0), Pt(0, 0)};
    return g;
  };
  auto withNaN = [&] {
    std::vector<PointRecord> g = {Pt(0, 0), Pt(4, 0), Pt(kNaN, 0), Pt(8, 0), Pt(12, 0)};
    return g;
  };
  struct Case {
    const char* name;
    std::vector<PointRecord> guide;
  };
  const std::vector<Case> cases = {{"spiral", spiral()}, {"loop twice", loopTwice()}, {"standing", standing()},
                                   {"not a number", withNaN()}};
  const std::vector<PointRecord> probes = {Pt(0, 0), Pt(10, 0), Pt(-10, 0.5), Pt(5, 0), Pt(3, 7), Pt(100, -40)};
  for (const Case& c : cases) {
    const auto n = static_cast<std::int32_t>(c.guide.size());
    std::vector<double> along(1, 0.0);
    for (std::int32_t p = 0; p + 1 < n; ++p) {
      const PointRecord& a = c.guide[static_cast<std::size_t>(p)];
      const PointRecord& b = c.guide[static_cast<std::size_t>(p) + 1];
      along.push_back(along.back() +
                      std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)));
    }
    for (const PointRecord& q : probes) {
      for (std::int32_t first : {0, 1, n / 2, n - 1, n}) {
        std::int32_t want = first - 1;
        double best = -1.0;
        for (std::int32_t p = first; p < n; ++p) {
          const PointRecord& g = c.guide[static_cast<std::size_t>(p)];
          const double d = (g.x - q.x) * (g.x - q.x) + (g.y - q.y) * (g.y - q.y) + (g.z - q.z) * (g.z - q.z);
          if (best < 0.0 || d < best) {
            best = d;
            want = p;
          }
        }
        for (std::int32_t hint = -1; hint <= n; ++hint) {
          EXPECT_EQ(NearestPolylinePoint(c.guide.data(), along.data(), n, q, first, hint), want)
              << c.name << " probe (" << q.x << ", " << q.y << ") first " << first << " hint " << hint;
        }
      }
    }
  }
}

TEST(SurfaceResample, KeepingVerticesARectangleKeepsItsCorners) {
  const std::vector<PointRecord> ring = {Pt(0, 0), Pt(40, 0), Pt(40, 20), Pt(0, 20), Pt(0, 0)};
  for (std::int32_t m : {5, 7, 13}) {
    std::vector<PointRecord> out(static_cast<std::size_t>(m));
    std::int32_t n = 0;
    ASSERT_EQ(ResamplePolylineKeepingVertices(ring.data(), 5, out.data(), m, n), 1);
    ASSERT_EQ(n, m);
    for (const PointRecord& corner : ring) {
      bool found = false;
      for (const PointRecord& p : out) found = found || (std::fabs(p.x - corner.x) < kTol && std::fabs(p.y - corner.y) < kTol);
      EXPECT_TRUE(found) << m << " points miss corner " << corner.x << "," << corner.y;
    }
    EXPECT_TRUE(SameXYZ(out.back(), ring.back()));
  }
}

TEST(SurfaceResample, RestartClosedLoopStartsAndEndsAtThePoint) {
  const std::vector<PointRecord> ring = {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)};
  std::vector<PointRecord> out(7);
  std::int32_t n = 5;
  RestartClosedLoopAt(ring.data(), n, out.data(), Pt(10, 5), 1);
  const std::vector<PointRecord> want = {Pt(10, 5), Pt(10, 10), Pt(0, 10), Pt(0, 0), Pt(10, 0), Pt(10, 5)};
  ASSERT_EQ(n, static_cast<std::int32_t>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SameXYZ(out[i], want[i])) << i;
}

// ---- Surface Patch ---------------------------------------------------------------------------

// A 100 x 100 square of four lines, the sides drawn either way: the same
// grid of 25 x 50 steps. The first line is the bottom.
TEST_F(SurfaceTest, PatchOverFourLinesWhicheverWayTheSidesRun) {
  struct Case {
    const char* name;
    bool leftReversed;
    bool rightReversed;
    bool topReversed;
  };
  const Case cases[] = {{"all along", false, false, false},
                        {"left from the far end", true, false, false},
                        {"right from the far end", false, true, false},
                        {"opposite reversed", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    options().patchSegments1 = 4;
    options().patchSegments2 = 2;
    AddLine(0, 0, 100, 0);
    c.leftReversed ? AddLine(0, 100, 0, 0) : AddLine(0, 0, 0, 100);
    c.rightReversed ? AddLine(100, 100, 100, 0) : AddLine(100, 0, 100, 100);
    c.topReversed ? AddLine(100, 100, 0, 100) : AddLine(0, 100, 100, 100);
    ASSERT_EQ(Complete(kCmdPatch, {Pt(50, 0), Pt(0, 50), Pt(100, 50), Pt(50, 100)}), 1);
    const Grid g = GridAt(4);
    ASSERT_EQ(g.rows.size(), 3u);
    for (int r = 0; r < 3; ++r) {
      ASSERT_EQ(g.rows[r].size(), 5u);
      for (int col = 0; col < 5; ++col) {
        EXPECT_NEAR(g.rows[r][col].x, 25.0 * col, kTol) << r << "," << col;
        EXPECT_NEAR(g.rows[r][col].y, 50.0 * r, kTol) << r << "," << col;
      }
    }
  }
}

// Three lines: the bent first line's shape in row 0, the straight segment
// between the far ends of the sides in the last row, planes down + 1 rows.
TEST_F(SurfaceTest, PatchOverThreeLinesEndsInAStraightRow) {
  options().patchSegments1 = 2;
  options().patchSegments2 = 3;
  Add(kEntVector, {Pt(0, 0), Pt(50, 20), Pt(100, 0)});
  AddLine(0, 0, 0, 90);
  AddLine(100, 90, 100, 0);  // drawn from the far end
  ASSERT_EQ(Complete(kCmdPatch, {Pt(25, 10), Pt(0, 45), Pt(100, 45)}), 1);
  const Grid g = GridAt(3);
  ASSERT_EQ(g.rows.size(), 4u);
  const std::vector<PointRecord> first = {Pt(0, 0), Pt(50, 20), Pt(100, 0)};
  for (int col = 0; col < 3; ++col) {
    EXPECT_NEAR(g.rows[0][col].x, first[col].x, 1e-3);
    EXPECT_NEAR(g.rows[0][col].y, first[col].y, 1e-3);
    EXPECT_NEAR(g.rows[3][col].x, 50.0 * col, 1e-3);
    EXPECT_NEAR(g.rows[3][col].y, 90.0, 1e-3);
  }
  // Half way down the bend is halved.
  EXPECT_NEAR(g.rows[1][1].y, 30.0 + 20.0 * 2.0 / 3.0, 1e-3);
}

TEST_F(SurfaceTest, PatchFailuresAddNothing) {
  struct Case {
    const char* name;
    std::vector<std::vector<PointRecord>> lines;
    std::vector<PointRecord> picks;
  };
  const Case cases[] = {
      // A closed opposite line has no chord to scale its shape by.
      {"closed opposite line",
       {{Pt(0, 0), Pt(100, 0)}, {Pt(0, 0), Pt(0, 100)}, {Pt(100, 0), Pt(100, 100)},
        {Pt(40, 100), Pt(60, 100), Pt(50, 120), Pt(40, 100)}},
       {Pt(50, 0), Pt(0, 50), Pt(100, 50), Pt(60, 100)}},
      {"two lines at the first line's start",
       {{Pt(0, 0), Pt(100, 0)}, {Pt(0, 0), Pt(0, 100)}, {Pt(0, 0), Pt(-50, 100)}},
       {Pt(50, 0), Pt(0, 50), Pt(-25, 50)}},
      {"ends 0.1001 apart do not meet",
       {{Pt(0, 0), Pt(100, 0)}, {Pt(0, 0.1001), Pt(0, 100)}, {Pt(100, 0), Pt(100, 100)}},
       {Pt(50, 0), Pt(0, 50), Pt(100, 50)}},
      {"a point on no line",
       {{Pt(0, 0), Pt(100, 0)}, {Pt(0, 0), Pt(0, 100)}, {Pt(100, 0), Pt(100, 100)}},
       {Pt(50, 0), Pt(0, 50), Pt(300, 300)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    options().patchSegments1 = 4;
    options().patchSegments2 = 4;
    for (const auto& line : c.lines) Add(kEntVector, line);
    const testsupport::TableBytes before(doc);
    EXPECT_EQ(Complete(kCmdPatch, c.picks), 0);
    EXPECT_EQ(doc.GetEntityCount(), before.entityCount);
    EXPECT_EQ(doc.GetPointCount(), before.pointCount);
    EXPECT_TRUE(AllFinite());
  }
}

// Ends 0.1 apart still meet; a full patch of the largest counts has rows
// of 199 points.
TEST_F(SurfaceTest, PatchEndsWithinATenthMeetAndLargestCounts) {
  options().patchSegments1 = 198;
  options().patchSegments2 = 198;
  AddLine(0, 0, 100, 0);
  AddLine(0, 0.1, 0, 100);
  AddLine(100, 0, 100, 100);
  ASSERT_EQ(Complete(kCmdPatch, {Pt(50, 0), Pt(0, 50), Pt(100, 50)}), 1);
  const Grid g = GridAt(3);
  ASSERT_EQ(g.rows.size(), 199u);
  EXPECT_EQ(g.rows.front().size(), 199u);
  // The first row starts at the start side's first point.
  EXPECT_NEAR(g.rows[0][0].y, 0.1, kTol);
}

// ---- Surface Connect -------------------------------------------------------------------------

// Two parallel lines 90 apart, the second drawn the other way: rows of the
// two lines and the intermediate rows straight between them (Normal, and
// Curved with only two points), nearest the first line first.
TEST_F(SurfaceTest, ConnectTwoLinesStraightAndWithoutTwist) {
  for (SurfaceConnection type : {SurfaceConnection::kNormal, SurfaceConnection::kCurved}) {
    SCOPED_TRACE(static_cast<int>(type));
    doc.ResetDocument();
    options().connectSegments1 = 4;
    options().connectSegments2 = 2;
    AddLine(0, 0, 100, 0);
    AddLine(100, 90, 0, 90);
    ASSERT_EQ(Connect(type, {Pt(10, 0), Pt(10, 90)}), 1);
    const Grid g = GridAt(2);
    ASSERT_EQ(g.rows.size(), 4u);  // n + (n - 1) * breaks
    const double wantY[4] = {0, 30, 60, 90};
    for (int r = 0; r < 4; ++r) {
      ASSERT_EQ(g.rows[r].size(), 5u);
      for (int col = 0; col < 5; ++col) {
        EXPECT_NEAR(g.rows[r][col].x, 25.0 * col, kTol) << r << "," << col;
        EXPECT_NEAR(g.rows[r][col].y, wantY[r], kTol) << r << "," << col;
      }
    }
    EXPECT_EQ(doc.GetEntityCount(), 2 + 1 + 4);
  }
}

// Smooth through three lines: each column's intermediate rows follow the
// spline through that column of every line, so they leave the straight
// chords; Curved bends the whole row by the guide through an off-line point.
TEST_F(SurfaceTest, ConnectSmoothAndCurvedBendTheIntermediateRows) {
  options().connectSegments1 = 2;
  options().connectSegments2 = 1;
  // Lines at different x give a bent column.
  AddLine(0, 0, 100, 0);
  AddLine(40, 50, 140, 50);
  AddLine(0, 100, 100, 100);
  ASSERT_EQ(Connect(SurfaceConnection::kSmooth, {Pt(50, 0), Pt(90, 50), Pt(50, 100)}), 1);
  Grid g = GridAt(3);
  ASSERT_EQ(g.rows.size(), 5u);
  // The row between lines 1 and 2 lies beyond the chord's middle (x 20)
  // toward the bulge, and keeps its y.
  EXPECT_GT(g.rows[1][0].x, 20.0 + 1.0);
  EXPECT_NEAR(g.rows[2][0].x, 40.0, kTol);

  doc.ResetDocument();
  AddLine(0, 0, 100, 0);
  AddLine(0, 100, 100, 100);
  // The middle point lies on no line: it bends the guide and adds no row.
  ASSERT_EQ(Connect(SurfaceConnection::kCurved, {Pt(50, 0), Pt(90, 50), Pt(50, 100)}), 1);
  g = GridAt(2);
  ASSERT_EQ(g.rows.size(), 3u);
  EXPECT_GT(g.rows[1][0].x, 5.0);
  EXPECT_NEAR(g.rows[1][0].x, g.rows[1][2].x - 100.0, kTol);
}

// An intermediate row depends on its share of the way between two lines
// only, not on the rows made before it between them: the rows at t = 3/4,
// 1/2 and 1/4 are the same points whether 1, 3 or 7 rows lie between the
// lines (the guides bend over several lines, so each row walks far along).
TEST_F(SurfaceTest, ConnectRowsAtTheSameShareAreTheSameForAnyNumberOfBreaks) {
  struct Share {
    int breaks;
    int k;  // t = (breaks - k) / (breaks + 1)
  };
  const std::vector<std::vector<Share>> sameShares = {
      {{3, 0}, {7, 1}}, {{1, 0}, {3, 1}, {7, 3}}, {{3, 2}, {7, 5}}};
  constexpr int kLines = 4;
  const std::vector<PointRecord> picks = {Pt(50, 0), Pt(90, 50), Pt(40, 100), Pt(70, 150)};
  for (SurfaceConnection type : {SurfaceConnection::kSmooth, SurfaceConnection::kCurved}) {
    SCOPED_TRACE(static_cast<int>(type));
    std::vector<Grid> grids(8);
    for (int breaks : {1, 3, 7}) {
      doc.ResetDocument();
      options().connectSegments1 = 4;
      options().connectSegments2 = breaks;
      AddLine(0, 0, 100, 0);
      AddLine(40, 50, 140, 50);
      AddLine(-10, 100, 90, 100);
      AddLine(20, 150, 120, 150);
      ASSERT_EQ(Connect(type, {picks[0], picks[1], picks[2], picks[3]}), 1);
      grids[static_cast<std::size_t>(breaks)] = GridAt(kLines);
      ASSERT_EQ(grids[static_cast<std::size_t>(breaks)].rows.size(), static_cast<std::size_t>(kLines + (kLines - 1) * breaks));
    }
    for (int gap = 0; gap + 1 < kLines; ++gap) {
      for (const std::vector<Share>& same : sameShares) {
        auto rowOf = [&](const Share& s) {
          return grids[static_cast<std::size_t>(s.breaks)].rows[static_cast<std::size_t>(1 + gap * (s.breaks + 1) + s.k)];
        };
        const std::vector<PointRecord> first = rowOf(same[0]);
        for (const Share& s : same) {
          const std::vector<PointRecord> row = rowOf(s);
          ASSERT_EQ(row.size(), first.size());
          for (std::size_t j = 0; j < row.size(); ++j) {
            EXPECT_EQ(row[j].x, first[j].x) << "gap " << gap << " breaks " << s.breaks << " column " << j;
            EXPECT_EQ(row[j].y, first[j].y) << "gap " << gap << " breaks " << s.breaks << " column " << j;
            EXPECT_EQ(row[j].z, first[j].z) << "gap " << gap << " breaks " << s.breaks << " column " << j;
          }
        }
      }
    }
    // The guides bend the rows: not the straight blend of the lines.
    const std::vector<PointRecord>& middle = grids[1].rows[1];
    EXPECT_GT(std::fabs(middle[0].x - 20.0), 1.0);
  }
}

// Two circles: each loop starts at its picked point; the one drawn the
// other way round is walked in the first one's direction.
TEST_F(SurfaceTest, ConnectTwoCirclesStartsAtThePicks) {
  options().connectSegments1 = 8;
  options().connectSegments2 = 0;
  // Circle definitions: centre, start, end (start = end: full circle).
  Add(kEntCircleArc, {Pt(0, 0), Pt(50, 0), Pt(50, 0)});
  Add(kEntCircleArc, {Pt(0, 0), Pt(80, 0), Pt(80, 0)});
  ASSERT_EQ(Connect(SurfaceConnection::kNormal, {Pt(0, 50), Pt(0, 80)}), 1);
  const Grid g = GridAt(2);
  ASSERT_EQ(g.rows.size(), 2u);
  for (int r = 0; r < 2; ++r) {
    const double radius = r == 0 ? 50.0 : 80.0;
    EXPECT_NEAR(g.rows[r].front().x, 0.0, 0.5);
    EXPECT_NEAR(g.rows[r].front().y, radius, 0.5);
    EXPECT_TRUE(SameXYZ(g.rows[r].front(), g.rows[r].back()));
  }
  // Both walk the same way: their second points lie on the same side.
  EXPECT_GT(g.rows[0][1].x * g.rows[1][1].x, 0.0);
}

// A loop after a two-point line needs far more room for its copies than the
// line did: every point of its row still lies on the circle, from the pick on.
TEST_F(SurfaceTest, ConnectALineThenALongerLoopKeepsTheWholeLoop) {
  options().connectSegments1 = 8;
  options().connectSegments2 = 0;
  AddLine(0, 0, 100, 0);
  Add(kEntCircleArc, {Pt(0, 200), Pt(50, 200), Pt(50, 200)});
  ASSERT_EQ(Connect(SurfaceConnection::kNormal, {Pt(10, 0), Pt(0, 250)}), 1);
  const Grid g = GridAt(2);
  ASSERT_EQ(g.rows.size(), 2u);
  ASSERT_EQ(g.rows[1].size(), 9u);
  for (const PointRecord& p : g.rows[1]) EXPECT_NEAR(std::hypot(p.x, p.y - 200.0), 50.0, 0.5);
  EXPECT_NEAR(g.rows[1].front().x, 0.0, 0.5);
  EXPECT_NEAR(g.rows[1].front().y, 250.0, 0.5);
  EXPECT_NEAR(g.rows[0].back().x, 100.0, kTol);
}

TEST_F(SurfaceTest, ConnectFailuresLeaveTheTablesAsBefore) {
  struct Case {
    const char* name;
    SurfaceConnection type;
    std::vector<PointRecord> picks;
  };
  const Case cases[] = {
      {"normal with a point off every line", SurfaceConnection::kNormal, {Pt(10, 0), Pt(10, 45), Pt(10, 90)}},
      {"curved whose last point is off every line", SurfaceConnection::kCurved, {Pt(10, 0), Pt(10, 300)}},
      {"smooth whose first point is off every line", SurfaceConnection::kSmooth, {Pt(10, 300), Pt(10, 90)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddLine(0, 0, 100, 0);
    AddLine(0, 90, 100, 90);
    // The lines come from commands before this one.
    JoinNewEntitiesToStep(doc);
    options().connectType = static_cast<int>(c.type);
    const std::vector<std::string> drawing = Take();
    ASSERT_EQ(doc.PushCommandEntry(kCmdConnect, 0), 1);
    for (const PointRecord& p : c.picks) ASSERT_EQ(doc.AddCommandPoint(p), 1);
    doc.m_wRunningCommand = kCmdConnect;
    EXPECT_EQ(doc.DispatchCommand(kCmdConnect, 0), 0);
    EXPECT_EQ(Take(), drawing);
    EXPECT_EQ(FailureBoxes(), &c - cases + 1);
  }
}

// More lines than the old fixed areas held: every picked line is a row.
TEST_F(SurfaceTest, ConnectTakesMoreThanAThousandLines) {
  constexpr int kLines = 1200;
  options().connectSegments1 = 1;
  options().connectSegments2 = 0;
  for (int i = 0; i < kLines; ++i) AddLine(0, i * 30.0, 10, i * 30.0);
  view.SetClientSize(640, 480);
  std::vector<PointRecord> picks;
  for (int i = 0; i < kLines; ++i) picks.push_back(Pt(5, i * 30.0));
  options().connectType = static_cast<int>(SurfaceConnection::kNormal);
  ASSERT_EQ(doc.PushCommandEntry(kCmdConnect, 0), 1);
  for (const PointRecord& p : picks) ASSERT_EQ(doc.AddCommandPoint(p), 1);
  doc.m_wRunningCommand = kCmdConnect;
  ASSERT_EQ(doc.DispatchCommand(kCmdConnect, 0), 1);
  EXPECT_EQ(doc.GetEntityPointCount(kLines), kLines);
}

}  // namespace
}  // namespace createtest
