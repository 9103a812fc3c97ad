// Dragging one defining point of a stored dimension: which points each kind
// moves for each grabbed point, and the moves it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "dimtext/dimexpand.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"

namespace {

// Drags one point of a stored ordinate, angular or linear dimension and compares the points
// afterwards with results worked out by hand. A test names the grabbed point by its coordinates,
// so these have to match a stored point. The fixture runs MoveDefiningPoint on a padded copy and
// writes that copy back into the caller's vector, whatever the result. Tests therefore read the
// outcome, or the lack of one, from the vector they passed in, with 1 as the result for a handled
// grab and 0 for a refused one.
PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

// The literal is split because a hex escape takes in every hex digit that follows it; joined up,
// the digits would become part of \x14. The same holds for \x05 before C and \x07 before 100.
const std::string kFont = "\x14" "400000000034Arial";
const std::string kLinear = std::string("+,((((((((((,000050\x05" "C\x07" "100") + kFont;
const std::string kMiddle = std::string("(,(((+000050\x05L\x07" "100") + kFont;
constexpr double kNear = 1e-9;

std::vector<PointRecord> LinearPoints() {
  return {P(0, 0),  P(10, 5),  P(0, 1),   P(0, 20.5), P(10, 6),    P(10, 20.5),
          P(3.5, 20), P(0, 20), P(6.5, 20), P(10, 20),  P(5, 19.5), P(5, 20.5)};
}
std::vector<PointRecord> AngularPoints() {
  return {P(0, 0), P(10, 0), P(0, 10), P(8, 0), P(10.5, 0), P(0, 8), P(0, 10.5), P(8, 8), P(8, 9)};
}
// An x ordinate: leader from (5, 4) up to (5, 8), base at the origin,
// feature at (5, 3), text beyond the leader's end.
std::vector<PointRecord> CoordinatePoints() {
  return {P(5, 4), P(5, 8), P(0, 0), P(5, 3), P(6, 9.5), P(6, 10.5)};
}

// Holds the expected final position, not an offset. There is no z because the drags stay in the
// plane z = 0.
struct Moved {
  int index;
  double x, y;
};

class DimMove : public ::testing::Test {
 protected:
  DimMove() { doc.m_dDrawingUnit = 1.0; }

  // Drags from -> to on a copy of points with room to spare, and checks
  // that the kind writes nothing past the entity's points.
  int Move(int type, const std::string& settings, std::vector<PointRecord>& points, PointRecord from, PointRecord to) {
    EntityRecord r{};
    r.entityType = static_cast<std::uint8_t>(type);
    r.pointCount = static_cast<std::uint16_t>(points.size());
    const std::size_t n = points.size();
    std::vector<PointRecord> room(points);
    const PointRecord sentinel = P(-12345, 678, 9);
    // The padding lies beyond the entity's own points, so a kind that writes past them overwrites
    // a sentinel and fails the check below.
    room.resize(n + kDimExpansionRoom, sentinel);
    CHVDim dim(&doc, nullptr, settings, &r);
    int count = static_cast<int>(n);
    std::string text = settings;
    const int result = dim.MoveDefiningPoint(nullptr, room.data(), from, to, 0, count, text);
    EXPECT_EQ(count, static_cast<int>(n));
    EXPECT_EQ(text, settings);
    for (std::size_t i = n; i < room.size(); ++i) EXPECT_EQ(room[i].x, sentinel.x) << "written past at " << i;
    room.resize(n);
    points = room;
    return result;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
};

TEST_F(DimMove, EachGrabbedPointMovesItsShare) {
  struct Case {
    const char* name;
    int type;
    const std::string& settings;
    std::vector<PointRecord> points;
    PointRecord from, to;
    std::vector<Moved> moved;  // every other point stays
  };
  // Often only part of the drag counts. For the angular extension start, (8, 0) to (7, 3) keeps
  // just the 7 along the leg, and the other leg's start follows to 7. For the angular text top, 5
  // outward along its own ray takes the radius from 10 to 15, while the text shifts 5 along the
  // bisector, about 3.54 in x and y.
  const Case cases[] = {
      {"coordinate base point", 81, kMiddle, CoordinatePoints(), P(0, 0), P(1, 1), {{2, 1, 1}}},
      {"coordinate feature drags its leader and text", 81, kMiddle, CoordinatePoints(), P(5, 3), P(6, 3),
       {{0, 6, 4}, {1, 6, 8}, {3, 6, 3}, {4, 7, 9.5}, {5, 7, 10.5}}},
      {"coordinate text", 81, kMiddle, CoordinatePoints(), P(6, 9.5), P(7, 10), {{4, 7, 10}, {5, 7, 11}}},
      {"coordinate leader start within its leader", 81, kMiddle, CoordinatePoints(), P(5, 4), P(5, 6), {{0, 5, 6}}},
      {"coordinate leader start beyond its end stays", 81, kMiddle, CoordinatePoints(), P(5, 4), P(5, 9), {}},
      {"coordinate leader end takes the text along", 81, kMiddle, CoordinatePoints(), P(5, 8), P(5, 10),
       {{1, 5, 10}, {4, 6, 11.5}, {5, 6, 12.5}}},
      {"coordinate leader end past its start stays", 81, kMiddle, CoordinatePoints(), P(5, 8), P(5, 2), {}},
      {"angular text base moves the text", 74, kMiddle, AngularPoints(), P(8, 8), P(9, 7), {{7, 9, 7}, {8, 9, 8}}},
      {"angular text top outward by 5 grows the radius", 74, kMiddle, AngularPoints(), P(8, 9),
       P(8 + 5 * 8 / std::hypot(8, 9), 9 + 5 * 9 / std::hypot(8, 9)),
       {{1, 15, 0}, {2, 0, 15}, {7, 8 + 5 * std::sqrt(0.5), 8 + 5 * std::sqrt(0.5)},
        {8, 8 + 5 * std::sqrt(0.5), 9 + 5 * std::sqrt(0.5)}}},
      {"angular extension line start", 74, kMiddle, AngularPoints(), P(8, 0), P(7, 3), {{3, 7, 0}, {5, 0, 7}}},
      {"linear inner end slides along the line", 75, kLinear, LinearPoints(), P(3.5, 20), P(2, 25), {{6, 2, 20}}},
      {"linear text", 75, kLinear, LinearPoints(), P(5, 19.5), P(7, 22), {{10, 7, 22}, {11, 7, 23}}},
      {"linear extension gap of both lines", 75, kLinear, LinearPoints(), P(0, 1), P(3, 2), {{2, 0, 2}, {4, 10, 7}}},
      {"linear dimension line offset", 75, kLinear, LinearPoints(), P(0, 20.5), P(1, 25.5),
       {{3, 0, 25.5}, {5, 10, 25.5}, {6, 3.5, 25}, {7, 0, 25}, {8, 6.5, 25}, {9, 10, 25}, {10, 5, 24.5},
        {11, 5, 25.5}}},
  };
  for (const Case& c : cases) {
    std::vector<PointRecord> points = c.points;
    // A result of 1 does not mean that something moved: the two ordinate leader cases with an
    // empty list also expect 1.
    ASSERT_EQ(Move(c.type, c.settings, points, c.from, c.to), 1) << c.name;
    // Starting from the entered points makes the comparison cover the unlisted points too, which
    // have to stay.
    std::vector<PointRecord> want = c.points;
    for (const Moved& m : c.moved) {
      want[static_cast<std::size_t>(m.index)].x = m.x;
      want[static_cast<std::size_t>(m.index)].y = m.y;
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(points[i].x, want[i].x, kNear) << c.name << ", point " << i;
      EXPECT_NEAR(points[i].y, want[i].y, kNear) << c.name << ", point " << i;
      EXPECT_NEAR(points[i].z, want[i].z, kNear) << c.name << ", point " << i;
    }
  }
}

TEST_F(DimMove, AngularVertexAndLegKeepTheRadiusAndExtensionLines) {
  auto vertex = AngularPoints();
  ASSERT_EQ(Move(74, kMiddle, vertex, P(0, 0), P(1, 1)), 1);
  EXPECT_NEAR(std::hypot(vertex[1].x - 1, vertex[1].y - 1), 10.0, kNear);
  EXPECT_NEAR(std::hypot(vertex[2].x - 1, vertex[2].y - 1), 10.0, kNear);
  EXPECT_NEAR(std::hypot(vertex[3].x - vertex[1].x, vertex[3].y - vertex[1].y), 2.0, kNear);

  auto leg = AngularPoints();
  // Only the direction of the target counts: (20, 20) lies at 45 degrees, so the arc end goes to
  // about (7.07, 7.07), still at radius 10.
  ASSERT_EQ(Move(74, kMiddle, leg, P(10, 0), P(20, 20)), 1);
  const double s = std::sqrt(0.5);
  EXPECT_NEAR(leg[1].x, 10 * s, kNear);
  EXPECT_NEAR(leg[1].y, 10 * s, kNear);
  EXPECT_NEAR(leg[3].x, 8 * s, kNear);   // still 2 inside the arc end
  EXPECT_NEAR(leg[4].y, 10.5 * s, kNear);  // still 0.5 beyond it
}

TEST_F(DimMove, LinearMeasuredPointRebuildsItsSideAndRecentresTheText) {
  // Starts from a different value, so the last check shows that the move itself sets 10445.
  app.app.m_dimStyle.m_wDimLineType = 10446;
  auto points = LinearPoints();
  ASSERT_EQ(Move(75, kLinear, points, P(10, 5), P(14, 3)), 1);
  // The outer end follows in x only; the extension line runs from the new
  // point to it with the old gap (1) and overshoot (0.5).
  EXPECT_NEAR(points[9].x, 14, kNear);
  EXPECT_NEAR(points[9].y, 20, kNear);
  EXPECT_NEAR(points[1].x, 14, kNear);
  EXPECT_NEAR(points[4].y, 4, kNear);
  EXPECT_NEAR(points[5].y, 20.5, kNear);
  // The centred text goes to the new middle and the gap opens for "14.000".
  EXPECT_NEAR(points[10].x, 7, kNear);
  std::string value;
  FormatLength(14.0, 0, 3, value);
  CHVDim measure(&doc, nullptr, kLinear, nullptr);
  // The gap leaves 1 free on each side of the text. If the text were 4 wide, e would be (14 - 4) /
  // 2 - 1 = 4 and the gap would run from 4 to 10 around a text from 5 to 9.
  const double e = (14.0 - measure.MeasureText(value, 1.0)) / 2.0 - 1.0;
  EXPECT_NEAR(points[6].x, e, 1e-9);
  EXPECT_NEAR(points[8].x, 14.0 - e, 1e-9);
  EXPECT_EQ(app.app.m_dimStyle.m_wDimLineType, 10445);
}

TEST_F(DimMove, RefusedMovesChangeNothing) {
  auto onLeg = AngularPoints();
  auto collapsedHalf = LinearPoints();
  collapsedHalf[6] = collapsedHalf[7];
  collapsedHalf[3].y = 22;  // extension end away from the grab
  auto noGap = LinearPoints();
  // The first line is grabbed but the second is the degenerate one. A gap drag moves both starts,
  // so either line can cause the refusal.
  noGap[4] = noGap[1];  // the second extension line starts on its measured point
  struct Case {
    const char* name;
    int type;
    const std::string& settings;
    std::vector<PointRecord> points;
    PointRecord from, to;
  };
  // The angular target is not exactly on the other leg but about 0.3 degrees from it, which is
  // already too close.
  const Case cases[] = {
      {"angular leg onto the other leg", 74, kMiddle, onLeg, P(0, 10), P(10, 0.05)},
      {"linear measured point onto its outer end", 75, kLinear, LinearPoints(), P(0, 0), P(0, 20)},
      {"linear inner end of a half without length", 75, kLinear, collapsedHalf, P(0, 20), P(2, 20)},
      {"linear extension start on its measured point", 75, kLinear, noGap, P(0, 1), P(0, 3)},
      {"progressive kinds go their own way", 79, kMiddle, AngularPoints(), P(0, 0), P(1, 1)},
      {"radius progressive too", 78, kMiddle, AngularPoints(), P(0, 0), P(1, 1)},
  };
  for (const Case& c : cases) {
    std::vector<PointRecord> points = c.points;
    EXPECT_EQ(Move(c.type, c.settings, points, c.from, c.to), 0) << c.name;
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.points[i].x, kNear) << c.name << ", point " << i;
      EXPECT_NEAR(points[i].y, c.points[i].y, kNear) << c.name << ", point " << i;
    }
  }
}

}  // namespace
