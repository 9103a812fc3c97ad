// Selection Weld through the dispatch: unions of squares, planes, circles,
// grouped shapes and curves, in the XY plane and in others; what stops the
// command; and that one undo gives everything back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "commands/edit/merge.h"
#include "commands/edit/tablesnapshot.h"
#include "core/plane.h"
#include "document/dispatchfixture.h"
#include "platform/memory/memory.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kCmdWeld = 10411;
constexpr std::uint16_t kCmdUndo = 57643;
constexpr std::int32_t kMsgNoPlane = 64403;
constexpr std::int32_t kMsgNotSamePlane = 64404;
constexpr double kSquare = 10.0;
constexpr double kAreaTolerance = 1e-6;

// Rotation of a point about the axis (1, 1, 0) / sqrt 2 by 40 degrees: a
// plane that is neither XY nor parallel to an axis plane.
PointRecord Tilted(double x, double y, double z = 0.0) {
  const double k = std::sqrt(0.5);
  const double angle = 40.0 * kHalfTurn / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const double ux = k, uy = k, uz = 0.0;
  const double dot = ux * x + uy * y + uz * z;
  const double cx = uy * z - uz * y, cy = uz * x - ux * z, cz = ux * y - uy * x;
  return Pt(x * c + cx * s + ux * dot * (1 - c), y * c + cy * s + uy * dot * (1 - c),
            z * c + cz * s + uz * dot * (1 - c));
}

// Where a shape drawn in x and y (and a depth z) lies in space.
using Map = PointRecord (*)(double, double, double);
PointRecord Flat(double x, double y, double z) { return Pt(x, y, z); }
PointRecord InXZ(double x, double y, double z) { return Pt(x, 3.0 - z, y); }
PointRecord InTilted(double x, double y, double z) { return Tilted(x, y, z); }

class WeldTest : public DispatchFixture {
 public:
  using DispatchFixture::Add;

  // A closed square polyline (or plane) with its lower left corner at (x, y).
  std::int32_t AddSquare(double x, double y, unsigned type = kEntVector, double z = 0.0, Map map = Flat,
                         double side = kSquare) {
    return Add(type, {map(x, y, z), map(x + side, y, z), map(x + side, y + side, z), map(x, y + side, z),
                      map(x, y, z)});
  }
  std::int32_t AddCircle(double cx, double cy, double r, Map map = Flat) {
    return Add(kEntCircleArc, {map(cx, cy, 0), map(cx + r, cy, 0), map(cx + r, cy, 0), map(cx, cy + r, 0)});
  }
  void SelectAll() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) doc.SetEntityFlags(e, doc.GetEntityFlags(e) | kMarkSelected);
    doc.RebuildSelectionList();
  }
  int Weld() { return doc.DispatchCommand(kCmdWeld, 0); }

  // Area of a closed entity in its own plane.
  double AreaOf(std::int32_t e) const {
    std::vector<PointRecord> pts = PointsOf(e);
    pts.push_back(pts.front());
    return PolygonArea(pts.data(), static_cast<std::int32_t>(pts.size()) - 1);
  }
  bool AnyWorkMark() const {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityFlags(e) & kMarkWork) return true;
    return false;
  }
  // The content of the drawing with the selection bits left out (the
  // selection is no part of the undo history).
  std::vector<std::string> ContentAndMarks() {
    std::vector<std::string> all;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      r.mark &= static_cast<std::uint8_t>(~(kMarkSelected | kMarkPrevSelected));
      std::vector<PointRecord> pts(static_cast<std::size_t>(r.pointCount) + 2);
      doc.GetEntityPointRange(e, 0, r.pointCount + 2, pts.data());
      all.push_back(snapshot::RecordText(r) + snapshot::PointsText(pts.data(), r.pointCount + 2) +
                    snapshot::MarksText(r));
    }
    std::sort(all.begin(), all.end());
    return all;
  }
  std::int32_t CountOfType(unsigned type) const {
    std::int32_t n = 0;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) n += doc.GetEntityType(e) == type ? 1 : 0;
    return n;
  }
  // Runs the weld on everything, expects it to succeed with nothing
  // selected and no mark left, and that one undo brings the tables back.
  // The drawing as a saved file leaves it (no history), selected.
  void Settle() {
    doc.ClearUndoHistory();
    SelectAll();
  }
  // Every entity's record, points, flags and undo mark, and the undo
  // store's copies: what one undo must give back exactly. (An undo leaves
  // its redo marks and copies.)
  struct Undoable {
    std::vector<std::string> entities;
    std::vector<std::string> undoCopies;
    bool operator==(const Undoable&) const = default;
    friend void PrintTo(const Undoable& u, std::ostream* out) {
      for (const std::string& e : u.entities) *out << "\n  " << e;
      *out << "\n  copies:";
      for (const std::string& c : u.undoCopies) *out << "\n  " << c;
    }
  };
  Undoable TakeUndoable() {
    Undoable out;
    const snapshot::Tables t = snapshot::Take(doc);
    out.undoCopies = t.undoCopies;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      std::vector<PointRecord> pts(static_cast<std::size_t>(r.pointCount) + 2);
      doc.GetEntityPointRange(e, 0, r.pointCount + 2, pts.data());
      out.entities.push_back(snapshot::RecordText(r) + snapshot::PointsText(pts.data(), r.pointCount + 2) +
                             " flags" + std::to_string(r.mark) + " undo" + std::to_string(r.undoMark));
    }
    std::sort(out.entities.begin(), out.entities.end());
    return out;
  }
  // Runs the weld on everything, expects it to succeed with nothing
  // selected and no mark left, and that one undo brings the tables back.
  void WeldAndExpectUndo(const std::function<void()>& check) {
    Settle();
    const Undoable before = TakeUndoable();
    ASSERT_EQ(Weld(), 1);
    EXPECT_EQ(doc.HasSelection(), 0);
    EXPECT_FALSE(AnyWorkMark());
    EXPECT_EQ(doc.m_nUndoSteps, 1);
    check();
    ASSERT_EQ(doc.DispatchCommand(kCmdUndo, 0), 1);
    const Undoable after = TakeUndoable();
    EXPECT_EQ(after.entities, before.entities);
    EXPECT_EQ(after.undoCopies, before.undoCopies);
  }
};

// ---- Unions ----------------------------------------------------------------------------------

struct SquarePairCase {
  const char* name;
  double dx, dy;  // the second square's corner
  unsigned type;
  Map map;
  double area;  // of the union
};

class WeldSquaresTest : public WeldTest, public ::testing::WithParamInterface<SquarePairCase> {};

// Two overlapping closed outlines become one closed entity along the outline
// of their union (a plane when both were planes), in any plane.
TEST_P(WeldSquaresTest, BecomeOneOutlineOfTheUnion) {
  const SquarePairCase& c = GetParam();
  AddSquare(0, 0, c.type, 0.0, c.map);
  AddSquare(c.dx, c.dy, c.type, 0.0, c.map);
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), 1);
    EXPECT_EQ(doc.GetEntityType(0), c.type);
    const std::vector<PointRecord> pts = PointsOf(0);
    EXPECT_NEAR(pts.front().x, pts.back().x, 1e-9);
    EXPECT_NEAR(pts.front().y, pts.back().y, 1e-9);
    EXPECT_NEAR(AreaOf(0), c.area, kAreaTolerance);
    // Every point stays in the squares' plane.
    const PointRecord origin = c.map(0, 0, 0);
    const PointRecord normal = c.map(0, 0, 1);
    for (const PointRecord& p : pts) {
      const double along = (p.x - origin.x) * (normal.x - origin.x) + (p.y - origin.y) * (normal.y - origin.y) +
                           (p.z - origin.z) * (normal.z - origin.z);
      EXPECT_NEAR(along, 0.0, 1e-9);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeldSquaresTest,
    ::testing::Values(SquarePairCase{"Corners", 5, 5, kEntVector, Flat, 175},
                      SquarePairCase{"Planes", 5, 5, kEntPlane, Flat, 175},
                      SquarePairCase{"SharedWholeEdge", 10, 0, kEntVector, Flat, 200},
                      SquarePairCase{"OverlapAlongTwoEdges", 5, 0, kEntVector, Flat, 150},
                      SquarePairCase{"InXZPlane", 5, 5, kEntVector, InXZ, 175},
                      SquarePairCase{"PlanesInTiltedPlane", 5, 5, kEntPlane, InTilted, 175}),
    [](const auto& info) { return std::string(info.param.name); });

// The result of one pair is welded on with the shapes after it.
TEST_F(WeldTest, ResultWeldsOnWithTheNextShapes) {
  AddSquare(0, 0);
  AddSquare(5, 5);
  AddSquare(10, 10);
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), 1);
    EXPECT_NEAR(AreaOf(0), 250.0, kAreaTolerance);
  });
}

TEST_F(WeldTest, TwoOverlappingCirclesBecomeTheirOutsideArcsInOneGroup) {
  AddCircle(0, 0, 10);
  AddCircle(10, 0, 10);
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), 2);
    const std::int16_t group = doc.GetEntityGroup(0);
    EXPECT_NE(group, 0);
    EXPECT_EQ(doc.GetEntityGroup(1), group);
    const double crossingY = std::sqrt(75.0);
    for (std::int32_t e = 0; e < 2; ++e) {
      ASSERT_EQ(doc.GetEntityType(e), kEntCircleArc);
      const std::vector<PointRecord> arc = PointsOf(e);
      const double otherCentre = arc[0].x == 0.0 ? 10.0 : 0.0;
      for (int end = 1; end <= 2; ++end) {
        EXPECT_NEAR(arc[end].x, 5.0, 1e-9);
        EXPECT_NEAR(std::fabs(arc[end].y), crossingY, 1e-9);
      }
      // The counter-clockwise arc runs away from the other circle.
      const double a1 = std::atan2(arc[1].y, arc[1].x - arc[0].x);
      const double a2 = std::atan2(arc[2].y, arc[2].x - arc[0].x);
      double mid = (a1 + a2) / 2.0;
      if (a2 <= a1) mid += kHalfTurn;
      const double mx = arc[0].x + 10 * std::cos(mid);
      EXPECT_GT(std::fabs(mx - otherCentre), 10.0);
    }
  });
}

// A square and a circle centred on its corner: the square loses the
// quarter inside the circle, the circle keeps three quarters outside; both
// in one new group. In a tilted plane the crossings lie on the circle in
// that plane's frame.
class WeldSquareCircleTest : public WeldTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WeldSquareCircleTest, KeepOutsidePartsInOneGroup) {
  const Map map = GetParam() ? InTilted : Flat;
  AddSquare(0, 0, kEntVector, 0.0, map);
  AddCircle(10, 10, 5, map);
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), 2);
    ASSERT_EQ(CountOfType(kEntVector), 1);
    ASSERT_EQ(CountOfType(kEntCircleArc), 1);
    const std::int32_t line = doc.GetEntityType(0) == kEntVector ? 0 : 1;
    const std::int32_t arc = 1 - line;
    EXPECT_NE(doc.GetEntityGroup(line), 0);
    EXPECT_EQ(doc.GetEntityGroup(line), doc.GetEntityGroup(arc));
    const std::vector<PointRecord> pts = PointsOf(line);
    ASSERT_EQ(pts.size(), 5u);
    auto near = [](const PointRecord& p, const PointRecord& q) {
      return std::fabs(p.x - q.x) < 1e-9 && std::fabs(p.y - q.y) < 1e-9 && std::fabs(p.z - q.z) < 1e-9;
    };
    const PointRecord ends[2] = {map(10, 5, 0), map(5, 10, 0)};
    EXPECT_TRUE((near(pts.front(), ends[0]) && near(pts.back(), ends[1])) ||
                (near(pts.front(), ends[1]) && near(pts.back(), ends[0])));
    const std::vector<PointRecord> a = PointsOf(arc);
    EXPECT_TRUE(near(a[0], map(10, 10, 0)));
    EXPECT_TRUE((near(a[1], ends[0]) && near(a[2], ends[1])) || (near(a[1], ends[1]) && near(a[2], ends[0])));
  });
}

INSTANTIATE_TEST_SUITE_P(Planes, WeldSquareCircleTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tilted" : "XY"; });

// A circle that crosses one edge of the square twice: the chord between the
// crossings is dropped, the square's outline runs from crossing to crossing
// round the top, the circle keeps its arc below.
TEST_F(WeldTest, EdgeCrossedTwiceLosesItsChord) {
  AddSquare(0, 0);
  AddCircle(5, -2, 4);
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), 2);
    const std::int32_t line = doc.GetEntityType(0) == kEntVector ? 0 : 1;
    ASSERT_EQ(doc.GetEntityType(line), kEntVector);
    const std::vector<PointRecord> pts = PointsOf(line);
    ASSERT_EQ(pts.size(), 6u);
    const double half = std::sqrt(12.0);
    const double ends[2] = {pts.front().x, pts.back().x};
    EXPECT_NEAR(std::min(ends[0], ends[1]), 5 - half, 1e-9);
    EXPECT_NEAR(std::max(ends[0], ends[1]), 5 + half, 1e-9);
    for (const PointRecord& p : pts)
      EXPECT_FALSE(p.y == 0.0 && p.x > 5 - half + 1e-9 && p.x < 5 + half - 1e-9) << p.x;
    const std::vector<PointRecord> arc = PointsOf(1 - line);
    const double a1 = std::atan2(arc[1].y + 2, arc[1].x - 5), a2 = std::atan2(arc[2].y + 2, arc[2].x - 5);
    double mid = (a1 + a2) / 2.0;
    if (a2 <= a1) mid += kHalfTurn;
    EXPECT_LT(-2 + 4 * std::sin(mid), 0.0) << "the kept arc is the one below the square";
  });
}

// An ellipse of semi-axes 10 along x and 5 along y about (cx, cy).
std::vector<PointRecord> EllipseAt(double cx, double cy) {
  const PointRecord end = Pt(cx + 10, cy), minor = Pt(cx, cy + 5);
  return {Pt(cx, cy), end, end, end, minor, end, minor};
}

struct EllipsePairCase {
  const char* name;
  bool circleFirst;     // the circle added before the ellipse
  double circleRadius;  // of the circle about (10, 0)
  std::int32_t pieces;
};

class WeldEllipseTest : public WeldTest, public ::testing::WithParamInterface<EllipsePairCase> {};

// An ellipse welds with a circle, whichever comes first in the drawing: the
// parts outside each other stay, elliptical arcs for the
// ellipse, all in one new group; the crossings lie on the circle.
TEST_P(WeldEllipseTest, KeepsOutsideParts) {
  const EllipsePairCase& c = GetParam();
  const PointRecord circleCentre = Pt(10, 0);
  if (c.circleFirst) AddCircle(circleCentre.x, circleCentre.y, c.circleRadius);
  Add(kEntEllipse, EllipseAt(0, 0));
  if (!c.circleFirst) AddCircle(circleCentre.x, circleCentre.y, c.circleRadius);
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), c.pieces);
    EXPECT_EQ(CountOfType(kEntEllipse), 0);
    const std::int16_t group = doc.GetEntityGroup(0);
    EXPECT_NE(group, 0);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EXPECT_EQ(doc.GetEntityGroup(e), group);
      if (doc.GetEntityType(e) != kEntCircleArc) continue;
      const std::vector<PointRecord> arc = PointsOf(e);
      for (int end = 1; end <= 2; ++end)
        EXPECT_NEAR(std::hypot(arc[end].x - circleCentre.x, arc[end].y - circleCentre.y), c.circleRadius, 1e-9);
    }
    EXPECT_EQ(CountOfType(kEntEllipseArc), 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, WeldEllipseTest,
                         ::testing::Values(EllipsePairCase{"EllipseThenCircle", false, 4, 2},
                                           EllipsePairCase{"CircleThenEllipse", true, 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A square and an ellipse: the square's outside part and the ellipse's
// outside arc.
TEST_F(WeldTest, SquareAndEllipse) {
  AddSquare(5, -5);
  Add(kEntEllipse, EllipseAt(0, 0));
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), 2);
    EXPECT_EQ(CountOfType(kEntVector), 1);
    EXPECT_EQ(CountOfType(kEntEllipseArc), 1);
  });
}

// Four grouped lines forming a square are chained before the weld; undo
// brings the four lines back.
TEST_F(WeldTest, GroupedShapeIsChainedThenWelded) {
  constexpr std::int16_t kGroup = 7;
  AddSquare(5, 5);
  // Three points each, so that a side can give its plane as second of a pair.
  for (auto [x0, y0, x1, y1] : {std::array{0.0, 0.0, 10.0, 0.0}, std::array{10.0, 0.0, 10.0, 10.0},
                                std::array{10.0, 10.0, 0.0, 10.0}, std::array{0.0, 10.0, 0.0, 0.0}}) {
    const std::int32_t e = Add(kEntVector, {Pt(x0, y0), Pt((x0 + x1) / 2, (y0 + y1) / 2), Pt(x1, y1)});
    doc.SetEntityGroup(e, kGroup);
  }
  doc.UseGroupId(kGroup);
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), 1);
    EXPECT_NEAR(AreaOf(0), 175.0, kAreaTolerance);
  });
}

// Shapes of one group are never welded with each other.
TEST_F(WeldTest, ShapesOfOneGroupStayApart) {
  const std::int32_t a = AddSquare(0, 0);
  const std::int32_t b = AddSquare(5, 5);
  doc.SetEntityGroup(a, 9);
  doc.SetEntityGroup(b, 9);
  Settle();
  const std::vector<std::string> before = Take();
  EXPECT_EQ(Weld(), 1);
  EXPECT_EQ(Take(), before);
  EXPECT_FALSE(AnyWorkMark());
}

// A closed curve about (10, 10) of radius 6: a Curve through 8 points, or a
// Bezier curve chain of 4 quarter segments.
std::vector<PointRecord> ClosedCurve(unsigned type) {
  std::vector<PointRecord> pts;
  if (type == kEntCurve) {
    for (int k = 0; k <= 8; ++k) {
      const double t = k * kFullTurn / 8.0;
      pts.push_back(Pt(10 + 6 * std::cos(t), 10 + 6 * std::sin(t)));
    }
    pts.back() = pts.front();
    return pts;
  }
  // Anchor and handle of each quarter point, the first repeated at the end.
  constexpr double kHandle = 0.5523 * 6;
  for (int q = 0; q <= 4; ++q) {
    const double t = (q % 4) * kFullTurn / 4.0;
    const double c = std::cos(t), s = std::sin(t);
    pts.push_back(Pt(10 + 6 * c, 10 + 6 * s));
    pts.push_back(Pt(10 + 6 * c - kHandle * s, 10 + 6 * s + kHandle * c));
  }
  return pts;
}

class WeldCurveTest : public WeldTest, public ::testing::WithParamInterface<unsigned> {};

// A closed curve is flattened into a polyline for the weld; its outside part
// becomes a curve of its own kind again, beside the square's outside part,
// in one group, meeting it at both ends; the curve itself goes.
TEST_P(WeldCurveTest, WithSquare) {
  const unsigned type = GetParam();
  Add(type, ClosedCurve(type));
  // The crossings fall between the curve's own points.
  AddSquare(1, 1);
  WeldAndExpectUndo([&] {
    ASSERT_EQ(doc.GetEntityCount(), 2);
    ASSERT_EQ(CountOfType(type), 1);
    ASSERT_EQ(CountOfType(kEntVector), 1);
    const std::int32_t curve = doc.GetEntityType(0) == type ? 0 : 1;
    const std::int16_t group = doc.GetEntityGroup(0);
    EXPECT_NE(group, 0);
    EXPECT_EQ(doc.GetEntityGroup(1), group);
    std::vector<PointRecord> c = PointsOf(curve);
    const std::vector<PointRecord> line = PointsOf(1 - curve);
    // A chain's points are anchor and handle pairs: its ends are anchors.
    if (type == kEntBezierCurve) {
      std::vector<PointRecord> anchors;
      for (std::size_t i = 0; i < c.size(); i += 2) anchors.push_back(c[i]);
      c = anchors;
    }
    auto same = [](const PointRecord& p, const PointRecord& q) { return std::hypot(p.x - q.x, p.y - q.y) < 1e-9; };
    EXPECT_TRUE((same(c.front(), line.front()) && same(c.back(), line.back())) ||
                (same(c.front(), line.back()) && same(c.back(), line.front())));
    // The curve's part lies outside the square.
    for (const PointRecord& p : c) EXPECT_TRUE(p.x >= 11 - 1e-9 || p.y >= 11 - 1e-9) << p.x << "," << p.y;
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, WeldCurveTest, ::testing::Values(unsigned{kEntCurve}, unsigned{kEntBezierCurve}),
                         [](const auto& info) { return info.param == kEntCurve ? "Curve" : "Bezier"; });

// ---- What is left alone ---------------------------------------------------------------------

struct LeftAloneCase {
  const char* name;
  std::function<void(WeldTest&)> build;
};

class WeldLeftAloneTest : public WeldTest, public ::testing::WithParamInterface<LeftAloneCase> {};

// Shapes that do not overlap, open ones and arcs are not welded: the command
// ends with 1, nothing changed but the selection, no mark left.
TEST_P(WeldLeftAloneTest, NothingChanges) {
  GetParam().build(*this);
  Settle();
  const std::vector<std::string> before = ContentAndMarks();
  const snapshot::Tables tables = snapshot::Take(doc);
  EXPECT_EQ(Weld(), 1);
  EXPECT_EQ(ContentAndMarks(), before);
  EXPECT_EQ(snapshot::Take(doc).undoCopies, tables.undoCopies);
  EXPECT_EQ(doc.HasSelection(), 0);
  EXPECT_FALSE(AnyWorkMark());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeldLeftAloneTest,
    ::testing::Values(
        LeftAloneCase{"SquaresApart",
                      [](WeldTest& t) {
                        t.AddSquare(0, 0);
                        t.AddSquare(20, 0);
                      }},
        LeftAloneCase{"CirclesApart",
                      [](WeldTest& t) {
                        t.AddCircle(0, 0, 5);
                        t.AddCircle(20, 0, 5);
                      }},
        // Ends 0.05 apart in x and in y: open (their product is not below 0.001).
        LeftAloneCase{"NearlyClosedPolyline",
                      [](WeldTest& t) {
                        t.Add(
                            kEntVector, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0.05, 0.05)});
                        t.AddSquare(5, 5);
                      }},
        // A circle between the semi-axes of an almost round ellipse crosses
        // its drawn outline far more often than the crossings' store holds.
        LeftAloneCase{"EllipseCrossingsBeyondStore",
                      [](WeldTest& t) {
                        const PointRecord end = Pt(10, 0), minor = Pt(0, 9.99);
                        t.Add(kEntEllipse, {Pt(0, 0), end, end, end, minor, end, minor});
                        t.AddCircle(0, 0, 9.995);
                      }},
        LeftAloneCase{"ArcAndSquare",
                      [](WeldTest& t) {
                        t.Add(kEntCircleArc, {Pt(10, 10), Pt(15, 10), Pt(10, 15)});
                        t.AddSquare(0, 0);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// Ends 0.05 and 0.01 apart close the polyline: it welds.
TEST_F(WeldTest, PolylineClosedWithinTolerancesWelds) {
  Add(kEntVector, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0.05, 0.01)});
  AddSquare(5, 5);
  Settle();
  EXPECT_EQ(Weld(), 1);
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

// ---- What stops the command --------------------------------------------------------------------

struct StopCase {
  const char* name;
  double secondDepth;     // z of the second square; NaN for two open lines
  std::int32_t message;   // 0: the pair welds
};

class WeldStopTest : public WeldTest, public ::testing::WithParamInterface<StopCase> {};

// No common plane stops the command with its message; the tables stay as
// they were, the selection too. Within 0.0001 the squares weld.
TEST_P(WeldStopTest, CommonPlane) {
  const StopCase& c = GetParam();
  if (std::isnan(c.secondDepth)) {
    AddLine(0, 0, 10, 0);
    AddLine(0, 5, 10, 5);
  } else {
    AddSquare(0, 0);
    AddSquare(5, 5, kEntVector, c.secondDepth);
  }
  Settle();
  const snapshot::Tables before = snapshot::Take(doc);
  const int result = Weld();
  if (c.message == 0) {
    EXPECT_EQ(result, 1);
    EXPECT_EQ(doc.GetEntityCount(), 1);
    return;
  }
  EXPECT_EQ(result, 0);
  snapshot::ExpectSame(snapshot::Take(doc), before, c.name);
  ASSERT_EQ(FailureBoxes(), 1);
  const std::string text = c.message == kMsgNoPlane ? "The selected objects can not form a plane"
                                                    : "The selected objects are not in the same plane";
  EXPECT_NE(boxes.boxes.back().text.find(text), std::string::npos) << boxes.boxes.back().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, WeldStopTest,
                         ::testing::Values(StopCase{"OpenTwoPointLines", std::nan(""), kMsgNoPlane},
                                           StopCase{"OneThousandthAbove", 0.001, kMsgNotSamePlane},
                                           StopCase{"WithinTolerance", 0.00005, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop after a weld keeps that weld, undoable at once.
TEST_F(WeldTest, StopAfterAWeldKeepsIt) {
  AddSquare(0, 0);
  AddSquare(5, 5);
  AddSquare(8, 8, kEntVector, 1.0);
  Settle();
  const Undoable before = TakeUndoable();
  EXPECT_EQ(Weld(), 0);
  ASSERT_EQ(FailureBoxes(), 1);
  EXPECT_NE(boxes.boxes.back().text.find("The selected objects are not in the same plane"), std::string::npos);
  EXPECT_EQ(doc.GetEntityCount(), 2);
  EXPECT_FALSE(AnyWorkMark());
  ASSERT_EQ(doc.DispatchCommand(kCmdUndo, 0), 1);
  EXPECT_EQ(TakeUndoable(), before);
}

TEST_F(WeldTest, OtherCommandIdsDoNothing) {
  AddSquare(0, 0);
  AddSquare(5, 5);
  Settle();
  const snapshot::Tables before = snapshot::Take(doc);
  CHALVMerge merge(&doc);
  for (int id : {10410, 10412, 0}) EXPECT_EQ(merge.WeldSelection(id, nullptr, 0, 0), 0) << id;
  snapshot::ExpectSame(snapshot::Take(doc), before, "other ids");
  // Only the low 16 bits of the id count.
  EXPECT_EQ(merge.WeldSelection(0x10000 | kCmdWeld, nullptr, 0, 0), 1);
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

// A working mark that another command left behind is cleared, never taken
// as the weld's own: the entity is not deleted.
TEST_F(WeldTest, LeftOverMarkIsNotDeleted) {
  const std::int32_t other = AddLine(50, 50, 60, 60);
  AddSquare(0, 0);
  AddSquare(5, 5);
  Settle();
  doc.SetEntityFlags(other, kMarkWork);
  EXPECT_EQ(Weld(), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(CountOfType(kEntVector), 2);
  EXPECT_FALSE(AnyWorkMark());
}

// Two combs whose union has more pieces than the store holds stay
// unwelded; with fewer teeth they weld into one outline.
TEST_F(WeldTest, PieceLimit) {
  auto build = [&](int teeth) {
    doc.ResetDocument();
    std::vector<PointRecord> comb = {Pt(0, 0), Pt(2.0 * teeth, 0), Pt(2.0 * teeth, 1)};
    for (int k = teeth - 1; k >= 0; --k) {
      const double x = 2.0 * k;
      comb.push_back(Pt(x + 1.5, 1));
      comb.push_back(Pt(x + 1.5, 3));
      comb.push_back(Pt(x + 0.5, 3));
      comb.push_back(Pt(x + 0.5, 1));
    }
    comb.push_back(Pt(0, 1));
    comb.push_back(Pt(0, 0));
    Add(kEntVector, comb);
    Add(kEntVector, {Pt(-1, 2), Pt(2.0 * teeth + 1, 2), Pt(2.0 * teeth + 1, 4), Pt(-1, 4), Pt(-1, 2)});
    Settle();
  };
  // Each tooth gives one piece of each outline.
  constexpr int kTeethBeyond = CHALVMerge::kMaxPieces / 2 + 10;
  build(kTeethBeyond);
  const std::vector<std::string> before = ContentAndMarks();
  EXPECT_EQ(Weld(), 1);
  EXPECT_EQ(ContentAndMarks(), before);
  EXPECT_FALSE(AnyWorkMark());

  // The union is the outer outline and a unit hole between each two teeth.
  constexpr int kTeethWithin = 20;
  build(kTeethWithin);
  EXPECT_EQ(Weld(), 1);
  ASSERT_EQ(doc.GetEntityCount(), kTeethWithin);
  std::vector<double> areas;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) areas.push_back(AreaOf(e));
  std::sort(areas.begin(), areas.end());
  // Base 2n, teeth 2n, bar 2(2n + 2), less the n unit squares where the
  // teeth reach into the bar; the outer outline encloses the holes too.
  constexpr double kUnionArea = 7.0 * kTeethWithin + 4.0;
  EXPECT_NEAR(areas.back(), kUnionArea + (kTeethWithin - 1), kAreaTolerance);
  for (std::size_t k = 0; k + 1 < areas.size(); ++k) EXPECT_NEAR(areas[k], 1.0, kAreaTolerance);
}

struct AllocationCase {
  const char* name;
  std::function<void(WeldTest&)> build;
  std::int32_t weldedCount;  // entities after a complete weld
};

class WeldAllocationTest : public WeldTest, public ::testing::WithParamInterface<AllocationCase> {};

// Whichever allocation fails, the command either welds completely (and one
// undo gives everything back) or leaves the drawing and the undo store as
// they were, with no mark left: a commit that cannot copy its sources takes
// its marks and its new entities back.
TEST_P(WeldAllocationTest, EveryFailureLeavesTheTablesAsTheyWere) {
  const AllocationCase& c = GetParam();
  for (int succeed = 0;; ++succeed) {
    doc.ResetDocument();
    c.build(*this);
    Settle();
    const Undoable before = TakeUndoable();
    const std::vector<std::string> withoutSelection = ContentAndMarks();
    int failures = 0;
    {
      platform::ScopedAllocFailure failing(succeed);
      Weld();
      failures = failing.failures();
    }
    EXPECT_FALSE(AnyWorkMark()) << succeed;
    // Only the selection may have gone when nothing was welded.
    const std::vector<std::string> now = ContentAndMarks();
    if (now != withoutSelection) {
      EXPECT_EQ(doc.GetEntityCount(), c.weldedCount) << succeed;
      ASSERT_EQ(doc.DispatchCommand(kCmdUndo, 0), 1) << succeed;
      EXPECT_EQ(TakeUndoable(), before) << succeed;
    } else {
      EXPECT_EQ(TakeUndoable().undoCopies, before.undoCopies) << succeed;
    }
    if (failures == 0) break;
    ASSERT_LT(succeed, 5000);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeldAllocationTest,
    ::testing::Values(AllocationCase{"Squares",
                                     [](WeldTest& t) {
                                       t.AddSquare(0, 0);
                                       t.AddSquare(5, 5);
                                       t.AddSquare(8, 8);
                                     },
                                     1},
                      AllocationCase{"SquareAndCircle",
                                     [](WeldTest& t) {
                                       t.AddSquare(0, 0);
                                       t.AddCircle(10, 10, 5);
                                     },
                                     2},
                      AllocationCase{"CurveAndSquare",
                                     [](WeldTest& t) {
                                       t.Add(kEntCurve, ClosedCurve(kEntCurve));
                                       t.AddSquare(1, 1);
                                     },
                                     2},
                      AllocationCase{"EllipseAndCircle",
                                     [](WeldTest& t) {
                                       t.Add(kEntEllipse, EllipseAt(0, 0));
                                       t.AddCircle(10, 0, 4);
                                     },
                                     2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dispatchtest
