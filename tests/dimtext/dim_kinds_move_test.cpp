// Dragging a defining point of a stored chamfer, arc, diameter or radius
// dimension: each rebuilds the whole dimension from the inputs its entry
// takes. Which points follow, which drags are refused, the count a leader
// kind comes back with, and that nothing is written past the points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "dimtext/dimexpand.h"
#include "dimtext/dimmove.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

const std::string kFont = "\x14" "400000000034Arial";
// Precision 0, arrow type 4, format 0, location 0, orientation 0.
const std::string kChamfer = std::string("(,(((+000050\x05L") + kFont;
const std::string kArc = std::string("(,(((+000050\x05" "C\x07" "100") + kFont;
const std::string kRadial = std::string("(,(((+000050\x05L") + kFont;
constexpr double kTol = 1e-6;
constexpr int kSentinelRoom = 16;

// A chamfer of the line (0, 0)-(10, 10): leader from its middle down to
// (10, 0), then to (20, 0) at the text.
std::vector<PointRecord> ChamferPoints() {
  return {P(0, 0), P(10, 10), P(20, 0), P(10, 0), P(5, 5), P(22, -0.5), P(22, 0.5)};
}

// The arc dimension of the quarter arc of radius 10 about the origin
// through (15, 15): the entry's layout.
std::vector<PointRecord> ArcPoints() {
  const double e = std::sqrt(0.5);
  const double r = std::hypot(20.0, 10.0);
  return {P(0, 0),      P(20, 10),       P(10, 20), P(10 + e, e), P(20 + e / 2, 10 + e / 2), P(e, 10 + e),
          P(10 + e / 2, 20 + e / 2), P(10, 0), P(0, 10), P(e * r + e / 2, e * r + e / 2),
          P(e * r + 1.5 * e, e * r + 1.5 * e)};
}

// Radial layouts of a circle of radius 10 about the origin with the text
// point W1 = (20, 0) (base and top beyond it).
std::vector<PointRecord> Radial(std::vector<PointRecord> slots, double textX = 21.0) {
  slots.push_back(P(textX, -0.5));
  slots.push_back(P(textX, 0.5));
  return slots;
}
const PointRecord kC = P(0, 0), kNear = P(10, 0), kFar = P(-10, 0), kW1 = P(20, 0);
std::vector<PointRecord> DiameterOutside() {
  return Radial({P(-13, 0), kFar, kW1, kNear, kFar, kNear, kFar, kFar, kFar, kNear});
}
std::vector<PointRecord> RadiusOutwards() { return Radial({kC, kC, kC, kNear, kC, kNear, kC, kC, kNear, kW1}); }
std::vector<PointRecord> RadiusLine() { return Radial({kC, kC, kW1, kNear, kC, kNear, kC, kNear, kW1, kW1}); }
std::vector<PointRecord> RadiusLineWithAKnee() {
  return Radial({kC, kC, kW1, kNear, kC, kNear, kC, kNear, kW1, P(30, 0)}, 31.0);
}
std::vector<PointRecord> DiameterOneArrow() {
  return Radial({kNear, kNear, kW1, kNear, kNear, kFar, kNear, kNear, kW1, kW1});
}

class DimKindsMove : public ::testing::Test {
 protected:
  DimKindsMove() {
    app.app.m_defaultFont.faceName = "Arial";
    doc.m_dDrawingUnit = 1.0;
  }

  // Drags from -> to (final move, preview 0) on a copy of points followed
  // by sentinel records; the count and text come back in count and text.
  int Move(int type, const std::string& settings, std::vector<PointRecord>& points, PointRecord from, PointRecord to,
           int& count, std::string& text) {
    EntityRecord r{};
    r.entityType = static_cast<std::uint8_t>(type);
    r.pointCount = static_cast<std::uint16_t>(points.size());
    const std::size_t n = points.size();
    std::vector<PointRecord> room(points);
    const PointRecord sentinel = P(-12345, 678, 9);
    room.resize(n + kSentinelRoom, sentinel);
    CHVDim dim(&doc, nullptr, settings, &r);
    count = static_cast<int>(n);
    text = settings;
    const int result = dim.MoveDefiningPoint(nullptr, room.data(), from, to, 0, count, text);
    const std::size_t written = std::max<std::size_t>(n, static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = written; i < room.size(); ++i) EXPECT_EQ(room[i].x, sentinel.x) << "written past at " << i;
    room.resize(static_cast<std::size_t>(count));
    points = room;
    return result;
  }
  int Move(int type, const std::string& settings, std::vector<PointRecord>& points, PointRecord from,
           PointRecord to) {
    int count = 0;
    std::string text;
    return Move(type, settings, points, from, to, count, text);
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
};

void ExpectPoint(const PointRecord& got, const PointRecord& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
}

double Distance(const PointRecord& a, const PointRecord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// ---- chamfer --------------------------------------------------------------------

TEST_F(DimKindsMove, ChamferLineAndLeader) {
  struct Case {
    const char* what;
    PointRecord from, to;
    PointRecord a, b;  // the line's ends after the move
  };
  const Case cases[] = {
      {"the leader's start takes the line along", P(5, 5), P(6, 5), P(1, 0), P(11, 10)},
      {"one end alone", P(0, 0), P(2, 0), P(2, 0), P(10, 10)},
  };
  for (const Case& c : cases) {
    std::vector<PointRecord> p = ChamferPoints();
    int count = 0;
    std::string text;
    ASSERT_EQ(Move(80, kChamfer, p, c.from, c.to, count, text), 1) << c.what;
    ASSERT_EQ(count, 7) << c.what;
    ExpectPoint(p[0], c.a, c.what);
    ExpectPoint(p[1], c.b, c.what);
    // The leader starts on the line's middle, its first leg square to it.
    const PointRecord middle = P((c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2);
    ExpectPoint(p[4], middle, c.what);
    const double dot = (p[3].x - p[4].x) * (c.b.x - c.a.x) + (p[3].y - p[4].y) * (c.b.y - c.a.y);
    EXPECT_NEAR(dot, 0.0, kTol) << c.what;
    ExpectPoint(p[2], P(20, 0), c.what);
  }
}

TEST_F(DimKindsMove, ChamferRepeatedLeaderPointsCollapse) {
  std::vector<PointRecord> p = ChamferPoints();
  p.insert(p.begin() + 3, P(10, 0));  // the knee twice
  int count = 0;
  std::string text;
  ASSERT_EQ(Move(80, kChamfer, p, P(22, -0.5), P(23, -0.5), count, text), 1);
  EXPECT_EQ(count, 7) << "one point fewer";
  ExpectPoint(p[3], P(10, 0), "the knee once");
  ExpectPoint(p[4], P(5, 5), "the start");
  EXPECT_EQ(text, kChamfer);
}

TEST_F(DimKindsMove, ChamferTextStaysWhereDropped) {
  const std::string turned = std::string("(,((-+000050\x05L") + kFont;  // orientation 5
  std::vector<PointRecord> p = ChamferPoints();
  ASSERT_EQ(Move(80, turned, p, P(22, 0.5), P(25, 3)), 1);
  ExpectPoint(p[5], P(25, 2), "base moved by the drag");
  ExpectPoint(p[6], P(25, 3), "top where dropped");
}

TEST_F(DimKindsMove, ChamferRefusesADragOfNoLength) {
  std::vector<PointRecord> p = ChamferPoints();
  EXPECT_EQ(Move(80, kChamfer, p, P(10, 0), P(10, 0)), 0);
  EXPECT_EQ(p.size(), ChamferPoints().size());
}

// ---- arc ------------------------------------------------------------------------

TEST_F(DimKindsMove, ArcEndsCentreAndExtensionLines) {
  // An end dragged out takes the other end to its radius.
  std::vector<PointRecord> p = ArcPoints();
  ASSERT_EQ(Move(77, kArc, p, P(0, 10), P(0, 20)), 1);
  ExpectPoint(p[8], P(0, 20), "dragged end");
  ExpectPoint(p[7], P(20, 0), "the other end on the new radius");
  ASSERT_EQ(p.size(), 11u);

  p = ArcPoints();
  ASSERT_EQ(Move(77, kArc, p, P(10, 0), P(15, 0)), 1);
  ExpectPoint(p[7], P(15, 0), "dragged start");
  ExpectPoint(p[8], P(0, 15), "the end on the new radius");

  // An extension line's start sets the gap of both lines: the distance
  // from the arc's end to the cursor's foot on the line from the centre.
  const double e = std::sqrt(0.5);
  p = ArcPoints();
  const PointRecord start = P(10 + e, e), to = P(10 + 3 * e, 3 * e);
  const double t = (to.x * start.x + to.y * start.y) / (start.x * start.x + start.y * start.y);
  const double gap = Distance(P(10, 0), P(start.x * t, start.y * t));
  ASSERT_EQ(Move(77, kArc, p, start, to), 1);
  EXPECT_NEAR(Distance(p[3], p[7]), gap, kTol);
  EXPECT_NEAR(Distance(p[5], p[8]), gap, kTol);

  // The dimension arc's start sets the through point: the arc moves out.
  p = ArcPoints();
  ASSERT_EQ(Move(77, kArc, p, P(20, 10), P(25, 15)), 1);
  EXPECT_GT(Distance(p[1], p[0]), Distance(P(20, 10), P(0, 0)));
}

TEST_F(DimKindsMove, ArcRefusals) {
  struct Case {
    const char* what;
    PointRecord from, to;
  };
  const Case cases[] = {
      {"the centre onto an end", P(0, 0), P(10, 0)},
      {"a drag of no length", P(20, 10), P(20, 10)},
      {"the through point inside the chord", P(20, 10), P(1, 1)},
      {"an end onto the other: no sweep", P(0, 10), P(10, 0)},
  };
  for (const Case& c : cases) {
    std::vector<PointRecord> p = ArcPoints();
    EXPECT_EQ(Move(77, kArc, p, c.from, c.to), 0) << c.what;
    for (std::size_t i = 0; i < p.size(); ++i) ExpectPoint(p[i], ArcPoints()[i], c.what);
  }
}

// ---- diameter and radius ---------------------------------------------------------

TEST_F(DimKindsMove, RadialMovesByArrangement) {
  // Arrows outside: the far tail dragged left turns the near side right.
  std::vector<PointRecord> p = DiameterOutside();
  ASSERT_EQ(Move(76, kRadial, p, P(-13, 0), P(-13, -5)), 1);
  ASSERT_EQ(p.size(), 12u);
  const double turned = std::atan2(p[2].y, p[2].x);
  EXPECT_NEAR(turned, std::atan2(5.0, 20.0), 1e-9) << "W1 went the other way";
  EXPECT_NEAR(Distance(p[4], p[5]), 20.0, kTol) << "the diameter stays";

  // Radius, arrow outwards: its circle point sets the radius.
  p = RadiusOutwards();
  ASSERT_EQ(Move(76, kRadial, p, kNear, P(15, 0)), 1);
  EXPECT_NEAR(Distance(p[4], p[5]), 15.0, kTol);

  // Two points within reach: the later one is grabbed (the leader's end).
  p = RadiusLine();
  ASSERT_EQ(Move(76, kRadial, p, kW1, P(20, 6)), 1);
  ExpectPoint(p[8], kW1, "the leader's first point stays");
  ExpectPoint(p[9], P(20, 6), "its end went");
}

TEST_F(DimKindsMove, AOneArrowDiameterTurnsAboutItsOwnCentre) {
  std::vector<PointRecord> p = DiameterOneArrow();
  ASSERT_EQ(Move(76, kRadial, p, kNear, P(0, 10)), 1);
  ASSERT_GE(p.size(), 12u);
  EXPECT_NEAR(Distance(p[4], p[5]), 20.0, kTol) << "still the diameter";
  ExpectPoint(P((p[4].x + p[5].x) / 2, (p[4].y + p[5].y) / 2), kC, "about the circle's centre");
  EXPECT_NEAR(Distance(p[3], kC), 10.0, kTol) << "the head on the circle";
  EXPECT_GT(p[3].y, 0.0) << "turned toward the cursor";
}

TEST_F(DimKindsMove, RadialRefusals) {
  struct Case {
    const char* what;
    std::vector<PointRecord> points;
    PointRecord from, to;
  };
  const Case cases[] = {
      {"the text of a diameter", DiameterOutside(), P(21, 0.5), P(30, 5)},
      {"a leader point puts the text point into the circle", RadiusLineWithAKnee(), kW1, P(5, 0)},
      {"the centre of a radius whose arrow points outwards", RadiusOutwards(), kC, P(1, 1)},
  };
  for (const Case& c : cases) {
    std::vector<PointRecord> p = c.points;
    EXPECT_EQ(Move(76, kRadial, p, c.from, c.to), 0) << c.what;
    ASSERT_EQ(p.size(), c.points.size()) << c.what;
    for (std::size_t i = 0; i < p.size(); ++i) ExpectPoint(p[i], c.points[i], c.what);
  }
}

// ---- the store -------------------------------------------------------------------

TEST_F(DimKindsMove, AStoredMoveThatChangesTheCountKeepsTheNextEntityWhole) {
  doc.ResetDocument();
  doc.m_dDrawingUnit = 1.0;
  std::vector<PointRecord> chamfer = ChamferPoints();
  chamfer.insert(chamfer.begin() + 3, P(10, 0));
  EntityRecord r{};
  r.entityType = 80;
  r.lineScale = 1.0f;
  std::string text = kChamfer;
  ASSERT_EQ(doc.AppendEntityWithPoints(r, text.data(), chamfer.data(), 8, 0, 1), 1);
  std::vector<PointRecord> line = {P(100, 100), P(110, 105)};
  line.resize(PointWorkBuffer::kCapacity);
  ASSERT_EQ(doc.AddEntity(kEntVector, line.data(), 2, {}, 0), 1);

  ASSERT_EQ(MoveDimensionPoint(doc, nullptr, 0, P(22, -0.5), P(23, -0.5), nullptr, 0), 1);
  EXPECT_EQ(doc.GetEntityPointCount(0), 7);
  EXPECT_EQ(doc.GetEntityFirstPoint(1), doc.GetEntityFirstPoint(0) + 7 + 2);
  std::vector<PointRecord> after(2);
  std::int32_t n = 0;
  doc.GetEntityPoints(1, after.data(), n, 2);
  ExpectPoint(after[0], P(100, 100), "the next entity's first point");
  ExpectPoint(after[1], P(110, 105), "its second");
  PointRecord lo{}, hi{};
  ASSERT_TRUE(doc.GetEntityExtents(0, lo, hi));
  EXPECT_GE(hi.x, 23.0) << "the extents follow the moved text";
}

}  // namespace
