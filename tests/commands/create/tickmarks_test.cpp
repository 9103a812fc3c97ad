// Tickmark: counts, lengths and sides of the marks on lines, polylines,
// closed polylines, arcs and circles, and the failures that add nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/create/createfixture.h"
#include "commands/edit/tablesnapshot.h"
#include "document/completionbuilders.h"

namespace createtest {
namespace {

constexpr std::uint16_t kCmdTickmark = 10606;
constexpr double kLarge = 16.0;
constexpr double kSmall = 8.0;
constexpr double kTol = 1e-9;

struct Mark {
  std::vector<PointRecord> points;
  // From its first point to its last.
  double Length() const { return std::hypot(points.back().x - points.front().x, points.back().y - points.front().y); }
};

class TickMarkTest : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterParallelsCompletion();
  }

  // The marks added since the entity count was first.
  std::vector<Mark> MarksFrom(std::int32_t first) const {
    std::vector<Mark> marks;
    for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) {
      EXPECT_EQ(doc.GetEntityType(e), kEntVector);
      marks.push_back({PointsOf(e)});
    }
    return marks;
  }

  // Tick marks on the entity picked at pick (side point optional).
  std::vector<Mark> Tick(std::vector<PointRecord> entered) {
    const std::int32_t first = doc.GetEntityCount();
    EXPECT_EQ(Complete(kCmdTickmark, entered), 1);
    return MarksFrom(first);
  }

  // The base of a mark on a horizontal line: its point on y = 0.
  static double BaseX(const Mark& m) {
    return m.points.size() == 3 ? m.points[1].x : m.points[0].x;
  }
};

// A line of length 100 along x: where the marks stand and how long they are.
TEST_F(TickMarkTest, MarksAlongAStraightLine) {
  struct Case {
    const char* name;
    int divisions;
    bool byDistance;
    double markDistance;
    std::vector<double> at;          // x of every mark's base
    std::vector<double> lengths;     // every mark's whole length
  };
  const std::vector<double> tens = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  std::vector<double> fives;
  std::vector<double> alternating;
  for (int i = 0; i <= 20; ++i) {
    fives.push_back(5.0 * i);
    alternating.push_back(i % 2 == 0 ? kLarge / 2 : kSmall / 2);
  }
  const Case cases[] = {
      {"ten sections", 1, false, 48.0, tens, std::vector<double>(11, kLarge)},
      {"two divisions alternate large and small", 2, false, 48.0, fives, {}},
      {"mark distance 35 ends with an end mark", 1, true, 35.0, {0, 35, 70, 100}, {}},
      {"mark distance 30 has no end mark", 1, true, 30.0, {0, 30, 60, 90}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    options().tickSwitch1 = c.divisions;
    options().tickSwitch2 = c.byDistance ? 1 : 0;
    options().tickValue1 = c.markDistance;
    AddLine(0, 0, 100, 0);
    const std::vector<Mark> marks = Tick({Pt(50, 0)});
    ASSERT_EQ(marks.size(), c.at.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
      // Centred marks cross the line: three points, half on each side.
      ASSERT_EQ(marks[i].points.size(), 3u) << i;
      EXPECT_NEAR(BaseX(marks[i]), c.at[i], kTol) << i;
      EXPECT_NEAR(marks[i].points[0].x, marks[i].points[2].x, kTol) << i;
      EXPECT_NEAR(marks[i].points[0].y, -marks[i].points[2].y, kTol) << i;
      if (!c.lengths.empty()) {
        EXPECT_NEAR(marks[i].Length(), c.lengths[i], kTol) << i;
      }
      if (c.divisions == 2) {
        EXPECT_NEAR(std::fabs(marks[i].points[2].y), alternating[i], kTol) << i;
      }
    }
  }
}

// A side point puts full-length marks on its side only, through the bends.
TEST_F(TickMarkTest, SidePointChoosesTheSideOfEveryMark) {
  struct Case {
    const char* name;
    std::vector<PointRecord> line;
    PointRecord side;
    // The direction every mark points to from its base, per segment.
    double dxFirst, dyFirst, dxSecond, dySecond;
  };
  const Case cases[] = {
      {"above a line", {Pt(0, 0), Pt(100, 0)}, Pt(40, 20), 0, 1, 0, 1},
      {"below a line", {Pt(0, 0), Pt(100, 0)}, Pt(40, -20), 0, -1, 0, -1},
      {"inside a left bend", {Pt(0, 0), Pt(100, 0), Pt(100, 100)}, Pt(50, 40), 0, 1, -1, 0},
      {"outside a left bend", {Pt(0, 0), Pt(100, 0), Pt(100, 100)}, Pt(50, -40), 0, -1, 1, 0},
      {"beyond the corner", {Pt(0, 0), Pt(100, 0), Pt(100, 100)}, Pt(130, -30), 0, -1, 1, 0},
      {"past the end of a line", {Pt(0, 0), Pt(100, 0)}, Pt(110, 5), 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    Add(kEntVector, c.line);
    const std::vector<Mark> marks = Tick({Pt(50, 0), c.side});
    ASSERT_FALSE(marks.empty());
    for (const Mark& m : marks) {
      ASSERT_EQ(m.points.size(), 2u);
      const double dx = m.points[1].x - m.points[0].x;
      const double dy = m.points[1].y - m.points[0].y;
      EXPECT_NEAR(std::hypot(dx, dy), kLarge, kTol);
      // A base on the second segment (x = 100, y > 0) takes its direction.
      const bool second = c.line.size() == 3 && m.points[0].x == 100.0 && m.points[0].y > 0.0;
      EXPECT_NEAR(dx / kLarge, second ? c.dxSecond : c.dxFirst, kTol) << m.points[0].x << "," << m.points[0].y;
      EXPECT_NEAR(dy / kLarge, second ? c.dySecond : c.dyFirst, kTol) << m.points[0].x << "," << m.points[0].y;
    }
  }
  // A second point on the line gives centred marks.
  doc.ResetDocument();
  AddLine(0, 0, 100, 0);
  const std::vector<Mark> onLine = Tick({Pt(50, 0), Pt(30, 0)});
  ASSERT_EQ(onLine.size(), 11u);
  for (const Mark& m : onLine) EXPECT_EQ(m.points.size(), 3u);
}

// A closed square: no mark on the closing point and no end mark.
TEST_F(TickMarkTest, ClosedPolylineHasNoMarkOnItsClosingPoint) {
  Add(kEntVector, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0.005, 0.005)});
  const std::vector<Mark> marks = Tick({Pt(50, 0)});
  // Perimeter about 400 in ten sections.
  ASSERT_EQ(marks.size(), 10u);
  for (std::size_t i = 1; i < marks.size(); ++i)
    EXPECT_GT(std::hypot(marks[i].points[1].x, marks[i].points[1].y), 1.0) << i;
}

// The curved kinds are marked along their expansion: an open one from its
// first point to its last (sections + 1 marks), a closed one without the
// mark on its closing point.
TEST_F(TickMarkTest, CurvedKindsAreMarkedAlongTheirExpansion) {
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> points;
    PointRecord pick;
    std::size_t marks;
  };
  const Case cases[] = {
      {"curve", kEntCurve, {Pt(0, 0), Pt(50, 30), Pt(100, 0), Pt(150, 30)}, Pt(0, 0), 11},
      {"Bezier", kEntBezier, {Pt(0, 0), Pt(30, 60), Pt(70, 60), Pt(100, 0)}, Pt(0, 0), 11},
      {"ellipse", kEntEllipse, {Pt(0, 0), Pt(40, 0), Pt(40, 0), Pt(-40, 0), Pt(0, -20), Pt(40, 0), Pt(0, 20)},
       Pt(40, 0), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    Add(c.type, c.points);
    const std::vector<Mark> marks = Tick({c.pick});
    ASSERT_EQ(marks.size(), c.marks);
    // The first mark stands across the first point.
    EXPECT_NEAR(marks[0].points[1].x, c.points[c.type == kEntEllipse ? 1 : 0].x, 1e-6);
    EXPECT_NEAR(marks[0].points[1].y, c.points[c.type == kEntEllipse ? 1 : 0].y, 1e-6);
    if (c.marks == 11) {
      EXPECT_NEAR(marks.back().points[1].x, c.points.back().x, 1e-6);
      EXPECT_NEAR(marks.back().points[1].y, c.points.back().y, 1e-6);
    }
  }
}

// A long polyline (far more points than a small work area holds) is marked
// over its whole length.
TEST_F(TickMarkTest, LongPolylinesAreMarkedToTheirEnd) {
  constexpr int kPoints = 1200;
  std::vector<PointRecord> line;
  for (int i = 0; i < kPoints; ++i) line.push_back(Pt(i, 0));
  Add(kEntVector, line);
  const std::vector<Mark> marks = Tick({Pt(600, 0)});
  ASSERT_EQ(marks.size(), 11u);
  EXPECT_NEAR(BaseX(marks.back()), kPoints - 1, 1e-6);
}

// Circles and arcs: n marks on a circle from the side point's angle, n + 1
// on an arc, all on radial lines.
TEST_F(TickMarkTest, CirclesAndArcs) {
  constexpr double kRadius = 50.0;
  struct Case {
    const char* name;
    std::vector<PointRecord> entered;
    bool fullCircle;
    std::size_t marks;
    double firstAngle;
    double inner, outer;  // radial reach of every large mark
  };
  const Case cases[] = {
      {"circle, side point outside", {Pt(50, 0), Pt(0, 80)}, true, 10, M_PI / 2, kRadius, kRadius + kLarge},
      {"circle, side point inside", {Pt(50, 0), Pt(0, -20)}, true, 10, 3 * M_PI / 2, kRadius - kLarge, kRadius},
      {"circle, no side point", {Pt(50, 0)}, true, 10, 0.0, kRadius - kLarge / 2, kRadius + kLarge / 2},
      {"quarter arc", {Pt(kRadius * std::cos(0.3), kRadius * std::sin(0.3))}, false, 11, 0.0, kRadius - kLarge / 2,
       kRadius + kLarge / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    if (c.fullCircle) {
      Add(kEntCircleArc, {Pt(0, 0), Pt(kRadius, 0), Pt(kRadius, 0)});
    } else {
      Add(kEntCircleArc, {Pt(0, 0), Pt(kRadius, 0), Pt(0, kRadius)});
    }
    const std::vector<Mark> marks = Tick(c.entered);
    ASSERT_EQ(marks.size(), c.marks);
    const double step = (c.fullCircle ? 2 * M_PI : M_PI / 2) / 10;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const PointRecord& a = marks[i].points.front();
      const PointRecord& b = marks[i].points.back();
      const double ra = std::hypot(a.x, a.y);
      const double rb = std::hypot(b.x, b.y);
      EXPECT_NEAR(std::min(ra, rb), c.inner, 1e-6) << i;
      EXPECT_NEAR(std::max(ra, rb), c.outer, 1e-6) << i;
      double angle = std::atan2(a.y, a.x) - (c.firstAngle + step * static_cast<double>(i));
      angle = std::remainder(angle, 2 * M_PI);
      EXPECT_NEAR(angle, 0.0, 1e-6) << i;
    }
  }
}

// Failures add nothing and report "Command failed!".
TEST_F(TickMarkTest, FailuresLeaveTheTablesAsTheyWere) {
  struct Case {
    const char* name;
    std::vector<PointRecord> entered;
    void (*prepare)(CreateFixture&, CommandOptionValues&, CHALVDoc&);
  };
  const Case cases[] = {
      {"nothing under the pick", {Pt(300, 300)}, [](CreateFixture&, CommandOptionValues&, CHALVDoc&) {}},
      {"a text", {Pt(205, 0)}, [](CreateFixture&, CommandOptionValues&, CHALVDoc&) {}},
      {"a plane", {Pt(250, 50)}, [](CreateFixture&, CommandOptionValues&, CHALVDoc&) {}},
      {"no divisions", {Pt(50, 0)}, [](CreateFixture&, CommandOptionValues& o, CHALVDoc&) { o.tickSwitch1 = 0; }},
      {"no mark distance", {Pt(50, 0)},
       [](CreateFixture&, CommandOptionValues& o, CHALVDoc&) {
         o.tickSwitch2 = 1;
         o.tickValue1 = 0.0;
       }},
      {"a mark the store refuses", {Pt(50, 0)},
       [](CreateFixture&, CommandOptionValues&, CHALVDoc& d) { d.SetStoreStatusBits(1); }},
      {"a circle mark the store refuses", {Pt(0, 150)},
       [](CreateFixture&, CommandOptionValues&, CHALVDoc& d) { d.SetStoreStatusBits(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    boxes.boxes.clear();
    options() = CommandOptionValues{};
    AddLine(0, 0, 100, 0);
    Add(kEntText2D, {Pt(200, 0), Pt(210, 0), Pt(210, 2), Pt(200, 2)}, "T");
    Add(kEntPlane, {Pt(200, 50), Pt(300, 50), Pt(300, 150), Pt(200, 150), Pt(200, 50)});
    Add(kEntCircleArc, {Pt(0, 200), Pt(50, 200), Pt(50, 200)});
    const snapshot::Tables before = snapshot::Take(doc);
    c.prepare(*this, options(), doc);
    EXPECT_EQ(Complete(kCmdTickmark, c.entered), 0);
    EXPECT_EQ(FailureBoxes(), 1);
    snapshot::ExpectSame(snapshot::Take(doc), before, c.name);
  }
}

}  // namespace
}  // namespace createtest
