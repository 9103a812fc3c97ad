// The creation builders as the completion calls them: which entity each
// circle, polygon, curve, Bezier, plane, arrow and point-mark command makes
// under its settings, and the failures that leave the drawing as it was.

#include "commands/create/cmdsave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/entitylimits.h"
#include "core/plane.h"
#include "createfixture.h"
#include "document/completionbuilders.h"
#include "platform/dialogs/dialog.h"

namespace {

using createtest::Pt;
using createtest::SameXYZ;

// Runs the creation commands as a user would: the test sets option values, enters points,
// completes the command and reads the resulting entity back from the drawing. The drawing, the
// options, the recorded message boxes and the scripted answers come from the fixture, so a setting
// must be in place before completion to have an effect. Most tests compare entity counts before
// and after, because entities made earlier in a test stay in the drawing. The table of circle
// commands serves both the Draw As test and the registration test at the end.
constexpr std::uint16_t kCircle3Point = 10075;
constexpr std::uint16_t kArc3Point = 10076;
constexpr std::uint16_t kEllipse = 10468;
constexpr std::uint16_t kEllipticalArc = 10469;
constexpr std::uint16_t kPolygonEdge = 10077;
constexpr std::uint16_t kPolygonCenterVertex = 10078;
// A full circle or ellipse stored as a polyline: 18 steps a half turn.
constexpr std::int32_t kExpandedCirclePoints = 37;
// Converts the expected sweep of the angle test to radians, the unit that atan2 returns.
constexpr double kPi = 3.14159265358979323846;

// Adds no state or setup to CreateFixture; the separate name gives these tests a suite of their
// own.
class CmdSaveTest : public createtest::CreateFixture {};

// ---- Circles, arcs and ellipses ------------------------------------------------------

enum class Family { kCircle, kArc };

// One row of the circle table. The family decides which Draw As switches may change the result,
// and definitionType is the entity type expected when none of them applies.
struct CircleCase {
  const char* what;
  std::uint16_t id;
  std::vector<PointRecord> points;
  Family family;
  unsigned definitionType;
};

// The rows are built on the first call and then shared by reference, so a command added here is
// checked under all Draw As settings and also for its registration.
const std::vector<CircleCase>& CircleCases() {
  static const std::vector<CircleCase> cases = {
      {"circle center-outside", kCmdCircleCenterOutside, {Pt(0, 0), Pt(10, 0)}, Family::kCircle, kEntCircleArc},
      {"circle diameter", kCmdCircleDiameter, {Pt(0, 0), Pt(10, 0)}, Family::kCircle, kEntCircleArc},
      {"circle 3-point", kCircle3Point, {Pt(0, 0), Pt(10, 0), Pt(5, 5)}, Family::kCircle, kEntCircleArc},
      {"circle center-radius", kCmdCircleCenterRadius, {Pt(3, 4)}, Family::kCircle, kEntCircleArc},
      {"ellipse", kEllipse, {Pt(0, 0), Pt(10, 0), Pt(6, 2)}, Family::kCircle, kEntEllipse},
      {"arc 3-point", kArc3Point, {Pt(0, 0), Pt(10, 0), Pt(5, 5)}, Family::kArc, kEntCircleArc},
      {"arc by angle", kCmdArcByAngle, {Pt(0, 0), Pt(10, 0)}, Family::kArc, kEntCircleArc},
      {"arc radius begin-end", kCmdArcRadiusBeginEnd, {Pt(0, 0), Pt(10, 0)}, Family::kArc, kEntCircleArc},
      {"arc center begin-end", kCmdArcCenterBeginEnd, {Pt(0, 0), Pt(10, 0), Pt(0, 10)}, Family::kArc,
       kEntCircleArc},
      {"arc-5", kCmdArcEndsAndRadius, {Pt(0, 0), Pt(10, 0), Pt(5, 8)}, Family::kArc, kEntCircleArc},
      {"quarter circle", kCmdQuarterCircle, {Pt(0, 0), Pt(10, 0)}, Family::kArc, kEntCircleArc},
      {"semi circle", kCmdSemiCircle, {Pt(0, 0), Pt(10, 0)}, Family::kArc, kEntCircleArc},
      {"tangent arc", kCmdTangentArcThrough, {Pt(0, 0), Pt(10, 0), Pt(10, 5)}, Family::kArc, kEntCircleArc},
      {"elliptical arc", kEllipticalArc, {Pt(0, 0), Pt(8, 1), Pt(-2, 5), Pt(10, 0), Pt(0, 4)}, Family::kArc,
       kEntEllipseArc},
  };
  return cases;
}

// The Draw As switches of one family leave the other family's shapes alone;
// as-plane beats as-line; arcs only know their draw-as-line switch.
TEST_F(CmdSaveTest, EveryCircleCommandStoresItsDefinitionOrThePolylineItsSwitchAsks) {
  // asPlane and asLine act on the circle family, arcAsLine on the arc family. Every command runs
  // under every setting, so a switch that leaks into the other family shows up as a wrong type.
  struct Setting {
    const char* what;
    bool asPlane, asLine, arcAsLine;
  };
  const Setting settings[] = {
      {"defaults", false, false, false},
      {"as plane", true, false, false},
      {"as line", false, true, false},
      {"as plane and as line", true, true, false},
      {"arc as line", false, false, true},
  };
  for (const CircleCase& c : CircleCases()) {
    for (const Setting& s : settings) {
      SCOPED_TRACE(std::string(c.what) + ", " + s.what);
      // The order is as-plane, as-line, arc-as-line. All three are written each round, so nothing
      // carries over from the setting before.
      options().circleSwitch = {s.asPlane ? 1 : 0, s.asLine ? 1 : 0, s.arcAsLine ? 1 : 0};
      // Counted anew each round, because the entities of earlier rounds remain in the drawing.
      const std::int32_t before = doc.GetEntityCount();
      ASSERT_EQ(Complete(c.id, std::vector<PointRecord>(c.points)), 1);
      ASSERT_EQ(doc.GetEntityCount(), before + 1);
      // Starts from the plain definition, and the two lines below replace it only where a switch
      // of the command's own family is on. With as-plane and as-line both set, a circle is
      // expected as kEntPlane; with only arc-as-line set, it stays a kEntCircleArc.
      unsigned expected = c.definitionType;
      if (c.family == Family::kCircle && (s.asPlane || s.asLine)) expected = s.asPlane ? kEntPlane : kEntVector;
      if (c.family == Family::kArc && s.arcAsLine) expected = kEntVector;
      EXPECT_EQ(doc.GetEntityType(Last()), expected);
      // Only expanded circles and ellipses are measured here; an arc drawn as a line is checked by
      // its type alone.
      if (c.family == Family::kCircle && expected != c.definitionType) {
        const std::vector<PointRecord> pts = PointsOf(Last());
        // Two half turns of 18 steps make 36 steps, and the start stored again at the end makes 37
        // points. This must be an ASSERT, since front() and back() need a filled vector.
        ASSERT_EQ(pts.size(), static_cast<std::size_t>(kExpandedCirclePoints));
        EXPECT_TRUE(SameXYZ(pts.front(), pts.back())) << "a full turn closes";
      }
      EXPECT_EQ(FailureBoxes(), 0);
    }
  }
}

// The stored definition holds the centre first and a point on the rim second. From (2,1) and
// (12,1) the centre is ((2+12)/2, 1) = (7,1) and the radius is half of the 10 between them, so 5.
TEST_F(CmdSaveTest, DiameterCircleIsCentredBetweenItsPoints) {
  ASSERT_EQ(Complete(kCmdCircleDiameter, {Pt(2, 1), Pt(12, 1)}), 1);
  const std::vector<PointRecord> pts = PointsOf(Last());
  // Stops the test before the reads of pts[0] and pts[1] if the definition is too short.
  ASSERT_GE(pts.size(), 2u);
  EXPECT_DOUBLE_EQ(pts[0].x, 7.0);
  EXPECT_DOUBLE_EQ(pts[0].y, 1.0);
  EXPECT_DOUBLE_EQ(std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y), 5.0);
}

TEST_F(CmdSaveTest, CircleSettingsReachTheDefinitions) {
  // Circle (center-radius) takes the circle radius, Arc (radius, begin-end)
  // the arc radius, Arc (specified angle) the sweep in degrees.
  options().circle[kCircleRadiusSlot] = 25.0;
  // The single entered point is the centre, so the radius can only come from the option.
  ASSERT_EQ(Complete(kCmdCircleCenterRadius, {Pt(0, 0)}), 1);
  std::vector<PointRecord> pts = PointsOf(Last());
  // The centre is the origin, so the distance of pts[1] from (0,0) is already the radius.
  EXPECT_NEAR(std::hypot(pts[1].x, pts[1].y), 25.0, 1e-9);

  options().circle[kArcRadiusSlot] = 40.0;
  ASSERT_EQ(Complete(kCmdArcRadiusBeginEnd, {Pt(0, 0), Pt(10, 0)}), 1);
  pts = PointsOf(Last());
  // Both entered points are ends of the arc and the centre is computed, so the radius has to be
  // measured from pts[0].
  EXPECT_NEAR(std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y), 40.0, 1e-9);

  options().circle[kArcAngleSlot] = 90.0;
  ASSERT_EQ(Complete(kCmdArcByAngle, {Pt(0, 0), Pt(10, 0)}), 1);
  pts = PointsOf(Last());
  // An arc definition is read as centre, start, end; both angles are taken around pts[0].
  const double start = std::atan2(pts[1].y - pts[0].y, pts[1].x - pts[0].x);
  const double end = std::atan2(pts[2].y - pts[0].y, pts[2].x - pts[0].x);
  // remainder brings the difference into -pi to pi, which matters when the arc crosses the cut of
  // atan2. A start of 135 and an end of -135 degrees differ by -270, which becomes the expected
  // 90. The sign is checked too: a sweep of -90 fails.
  EXPECT_NEAR(std::remainder(end - start, 2 * kPi), kPi / 2, 1e-9);
}

// Calls the builder directly, because Complete has no way to pass the flag, which is the last
// argument. With all three switches on, the same command would otherwise give a plane.
TEST_F(CmdSaveTest, KeepCircleFlagKeepsAFullCircleWhateverTheDrawAsChoice) {
  options().circleSwitch = {1, 1, 1};
  // The builder gets a bare pointer and the count 2, so it cannot learn the size of the buffer
  // from the call. The vector has the full work buffer capacity, not just room for the two points
  // in use.
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  pts[0] = Pt(0, 0);
  pts[1] = Pt(10, 0);
  ASSERT_EQ(CHALVCmdSave(&doc).Circle(kCmdCircleCenterOutside, pts.data(), 2, 1), 1);
  EXPECT_EQ(doc.GetEntityType(Last()), kEntCircleArc);
}

// ---- Polygons ------------------------------------------------------------------------

TEST_F(CmdSaveTest, PolygonIsALineOrAPlaneByTheDrawingsSaveAsLineMode) {
  options().polygonSides = 5;
  // The value runs against the option's name: 0 stores a polyline (kEntVector) and 1 stores a
  // plane.
  for (const std::int32_t notAsLine : {0, 1}) {
    SCOPED_TRACE(notAsLine);
    // Whichever kind of drawing the application takes this one for.
    options().saveAsLine2D = notAsLine;
    // Both options get the same value, so the outcome does not depend on which of them is read.
    options().saveAsLine = notAsLine;
    for (const std::uint16_t id : {kPolygonEdge, kPolygonCenterVertex}) {
      ASSERT_EQ(Complete(id, {Pt(0, 0), Pt(10, 0)}), 1);
      EXPECT_EQ(doc.GetEntityType(Last()), notAsLine ? kEntPlane : kEntVector);
      const std::vector<PointRecord> pts = PointsOf(Last());
      // The first corner is stored again at the end, so five sides give six points for a line and
      // a plane alike.
      ASSERT_EQ(pts.size(), 6u) << "five sides, closed";
      EXPECT_TRUE(SameXYZ(pts.front(), pts.back()));
    }
  }
}

// ---- Degenerate input -------------------------------------------------------------------

TEST_F(CmdSaveTest, DegenerateInputFailsWithOneReportAndAddsNothing) {
  // Each row lacks what its shape needs: a radius above zero, three points off one line, a side
  // with length, or enough points. The Bezier row has three points where a segment takes four, two
  // anchors with a control point each.
  struct Case {
    const char* what;
    std::uint16_t id;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"circle on its centre", kCmdCircleCenterOutside, {Pt(1, 1), Pt(1, 1)}},
      {"diameter of one point", kCmdCircleDiameter, {Pt(1, 1)}},
      {"3-point circle on a line", kCircle3Point, {Pt(0, 0), Pt(5, 0), Pt(10, 0)}},
      {"3-point arc on a line", kArc3Point, {Pt(0, 0), Pt(5, 0), Pt(10, 0)}},
      {"quarter circle of coincident ends", kCmdQuarterCircle, {Pt(2, 2), Pt(2, 2)}},
      {"ellipse of coincident points", kEllipse, {Pt(0, 0), Pt(0, 0)}},
      {"polygon of coincident points", kPolygonEdge, {Pt(3, 3), Pt(3, 3)}},
      {"curve of one point", kCmdCurveLine, {Pt(0, 0)}},
      {"curve of one place", kCmdCurveLine, {Pt(4, 4), Pt(4, 4), Pt(4, 4)}},
      {"Bezier of three points", kCmdBezierLine, {Pt(0, 0), Pt(1, 1), Pt(2, 0)}},
      {"plane of two points", kCmdPlaneByPoints, {Pt(0, 0), Pt(1, 0)}},
      {"plane of one place", kCmdPlaneByPoints, {Pt(1, 1), Pt(1, 1), Pt(1, 1), Pt(1, 1)}},
      {"arrow of one point", kCmdArrowLine, {Pt(0, 0)}},
  };
  // With a line already in the drawing, a failure path that cuts back too far changes the counts
  // below instead of stopping unnoticed at zero.
  AddLine(0, 0, 50, 50);
  const std::int32_t entities = doc.GetEntityCount();
  // Points are counted as well, because points left behind by a failed command would not show in
  // the entity count.
  const std::int32_t points = doc.GetPointCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each row, so the check below means one report per failure and not a running
    // total.
    boxes.boxes.clear();
    // Any result other than 1 passes here; the exact failure value is left open.
    EXPECT_NE(Complete(c.id, std::vector<PointRecord>(c.points)), 1);
    EXPECT_EQ(doc.GetEntityCount(), entities);
    EXPECT_EQ(doc.GetPointCount(), points);
    EXPECT_EQ(FailureBoxes(), 1);
  }
}

// ---- Curves and Bezier curves ----------------------------------------------------------

TEST_F(CmdSaveTest, CurveIsStoredAsEnteredUnlessSavedAsALine) {
  const std::vector<PointRecord> entered = {Pt(0, 0), Pt(10, 5), Pt(20, 0), Pt(30, 5)};
  ASSERT_EQ(Complete(kCmdCurveLine, entered), 1);
  EXPECT_EQ(doc.GetEntityType(Last()), kEntCurve);
  EXPECT_EQ(PointsOf(Last()).size(), entered.size());

  options().curveSwitch = 1;
  ASSERT_EQ(Complete(kCmdCurveLine, entered), 1);
  EXPECT_EQ(doc.GetEntityType(Last()), kEntVector);
  const std::vector<PointRecord> pts = PointsOf(Last());
  // Only growth is required, so the number of steps in the expansion can change without breaking
  // the test. The ends, in contrast, must match exactly.
  EXPECT_GT(pts.size(), entered.size());
  EXPECT_TRUE(SameXYZ(pts.front(), entered.front()));
  EXPECT_TRUE(SameXYZ(pts.back(), entered.back()));
}

// The expansion of a long curve comes in pieces of up to a whole work
// buffer, as many points as an entity holds: the pieces become polylines
// whose ends meet, from the first entered point to the last.
TEST_F(CmdSaveTest, LongCurveSavedAsALineBecomesPolylinesWhoseEndsMeet) {
  options().curveSwitch = 1;
  std::vector<PointRecord> entered;
  // A zigzag along x: (0,0), (2,3), (4,0) and so on up to (2998,3). The constant turning keeps it
  // a real curve, and the 1500 points make its expansion too long for one entity.
  for (int i = 0; i < 1500; ++i) entered.push_back(Pt(i * 2.0, (i % 2) * 3.0));
  const std::int32_t before = doc.GetEntityCount();
  ASSERT_EQ(Complete(kCmdCurveLine, entered), 1);
  const std::int32_t made = doc.GetEntityCount() - before;
  // With a single polyline there would be no joint to check, so the test stops here.
  ASSERT_GE(made, 2);
  std::size_t total = 0;
  // New entities are appended, so the indexes from before upward give the pieces in drawing order.
  for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) {
    EXPECT_EQ(doc.GetEntityType(e), kEntVector);
    const std::vector<PointRecord> pts = PointsOf(e);
    EXPECT_LE(pts.size(), static_cast<std::size_t>(kMaxEntityPoints));
    // A point where two pieces meet is stored in both, so it counts twice in the total.
    total += pts.size();
    if (e > before) {
      // Each piece must start exactly where the one before it ended; any gap would leave a break
      // in the drawn curve.
      EXPECT_TRUE(SameXYZ(PointsOf(e - 1).back(), pts.front())) << e;
    }
  }
  // Confirms that the input was long enough: the pieces together hold more points than one work
  // buffer can.
  EXPECT_GT(total, static_cast<std::size_t>(PointWorkBuffer::kCapacity));
  EXPECT_TRUE(SameXYZ(PointsOf(before).front(), entered.front()));
  EXPECT_TRUE(SameXYZ(PointsOf(Last()).back(), entered.back()));
}

// Points come in pairs, an anchor followed by its control point. Of the five points entered first,
// (99,99) is an anchor without a partner, so four are stored.
TEST_F(CmdSaveTest, BezierDropsALoneLastPointAndSavedAsALineMakesOnePolylineASegment) {
  const std::vector<PointRecord> five = {Pt(0, 0), Pt(5, 5), Pt(10, 0), Pt(15, -5), Pt(99, 99)};
  ASSERT_EQ(Complete(kCmdBezierLine, five), 1);
  EXPECT_EQ(doc.GetEntityType(Last()), kEntBezierCurve);
  EXPECT_EQ(PointsOf(Last()).size(), 4u);

  options().bezierSwitch = 1;
  // Named for its anchors, which sit at indexes 0, 2 and 4; indexes 1, 3 and 5 are control points.
  // The segments therefore run from (0,0) to (10,0) and from (10,0) to (20,0).
  const std::vector<PointRecord> three = {Pt(0, 0), Pt(5, 5), Pt(10, 0), Pt(15, -5), Pt(20, 0), Pt(25, 5)};
  const std::int32_t before = doc.GetEntityCount();
  ASSERT_EQ(Complete(kCmdBezierLine, three), 1);
  ASSERT_EQ(doc.GetEntityCount(), before + 2) << "three anchors, two segments";
  const std::vector<PointRecord> first = PointsOf(before);
  const std::vector<PointRecord> second = PointsOf(before + 1);
  EXPECT_EQ(doc.GetEntityType(before), kEntVector);
  EXPECT_TRUE(SameXYZ(first.front(), three[0]));
  EXPECT_TRUE(SameXYZ(first.back(), three[2]));
  // The shared anchor ends the first polyline and starts the second, so the two join without a
  // gap.
  EXPECT_TRUE(SameXYZ(second.front(), three[2]));
  EXPECT_TRUE(SameXYZ(second.back(), three[4]));
}

// A piece the store refuses fails the command, and the completion drops the
// pieces added before it.
TEST_F(CmdSaveTest, APieceTheStoreRefusesCutsBackTheWholeCommand) {
  // The number of entities at which the store is expected to refuse another: 100 blocks of
  // kPerBlock each. If the table's size changes, this has to follow, or the second piece will fit.
  constexpr std::int32_t kMaxEntities = 100 * EntityTable::kPerBlock;
  struct Case {
    const char* what;
    std::uint16_t id;
    std::vector<PointRecord> points;
  };
  std::vector<PointRecord> longCurve;
  // The same zigzag as in the long curve test, known from there to give at least two pieces.
  for (int i = 0; i < 1500; ++i) longCurve.push_back(Pt(i * 2.0, (i % 2) * 3.0));
  const Case cases[] = {
      {"curve", kCmdCurveLine, longCurve},
      {"Bezier", kCmdBezierLine, {Pt(0, 0), Pt(5, 5), Pt(10, 0), Pt(15, -5), Pt(20, 0), Pt(25, 5)}},
  };
  // Both switches are needed: stored as a curve or a Bezier, each command would add one entity,
  // which still fits.
  options().curveSwitch = 1;
  options().bezierSwitch = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row fills the drawing from empty, so it does not depend on what the row before left
    // behind.
    doc.ResetDocument();
    // Room for one entity more: the first piece fits, the second does not.
    while (doc.GetEntityCount() < kMaxEntities - 1) ASSERT_TRUE(doctest::AddLine(doc, 0, 0, 1, 1));
    // Taken after the filling, so any point left over from the dropped first piece shows as a
    // difference.
    const std::int32_t points = doc.GetPointCount();
    boxes.boxes.clear();
    EXPECT_EQ(Complete(c.id, c.points), 0);
    // The first piece did fit and was added, so an unchanged count proves that it was removed
    // again.
    EXPECT_EQ(doc.GetEntityCount(), kMaxEntities - 1);
    EXPECT_EQ(doc.GetPointCount(), points);
    EXPECT_EQ(FailureBoxes(), 1);
  }
}

// ---- Planes ---------------------------------------------------------------------------------

TEST_F(CmdSaveTest, PlaneClosesItsRingOnceAndAsksOnlyWhenThePointsLeaveThePlane) {
  struct Case {
    const char* what;
    std::vector<PointRecord> points;
    // The number of points expected after closing. Four corners give 5 whether or not the user
    // repeated the first one; a second closing point would make the closed ring 6.
    std::size_t stored;
  };
  const Case cases[] = {
      {"three points", {Pt(0, 0), Pt(10, 0), Pt(10, 10)}, 4},
      {"open ring", {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)}, 5},
      {"closed ring", {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)}, 5},
      {"three points out of the drawing plane", {Pt(0, 0, 0), Pt(10, 0, 5), Pt(10, 10, 9)}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Complete(kCmdPlaneByPoints, c.points), 1);
    EXPECT_EQ(doc.GetEntityType(Last()), kEntPlane);
    const std::vector<PointRecord> pts = PointsOf(Last());
    ASSERT_EQ(pts.size(), c.stored);
    EXPECT_TRUE(SameXYZ(pts.front(), pts.back()));
  }
  // Checked once for all rows. Three points lie in one plane whatever their z, so even the tilted
  // triangle needs no question. The scripted answer is kCancel by default, so an unexpected
  // question would also make its row fail.
  EXPECT_EQ(questions.makePlaneAsked, 0);
}

TEST_F(CmdSaveTest, NonPlanarPlaneFollowsTheAnswerToMakePlane) {
  doc.m_n2DDrawing = 0;  // entered points keep their z
  // Three corners lie at z = 0 and the fourth at 6, so no single plane holds all four.
  const std::vector<PointRecord> bent = {Pt(0, 0, 0), Pt(10, 0, 0), Pt(10, 10, 0), Pt(0, 10, 6)};
  struct Case {
    MakePlaneAnswer answer;
    int result;
    bool flat;
  };
  const Case cases[] = {
      {MakePlaneAnswer::kFlat, 1, true},
      {MakePlaneAnswer::kContinue, 1, false},
      {MakePlaneAnswer::kCancel, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    questions.makePlaneAnswer = c.answer;
    // Reset for each row, so that the check below proves exactly one question per completion.
    questions.makePlaneAsked = 0;
    boxes.boxes.clear();
    const std::int32_t before = doc.GetEntityCount();
    EXPECT_EQ(Complete(kCmdPlaneByPoints, bent), c.result);
    EXPECT_EQ(questions.makePlaneAsked, 1);
    // Cancel counts as a failure: nothing is added and one box is reported. The rest of the loop
    // reads a new entity, which does not exist in this row.
    if (c.result == 0) {
      EXPECT_EQ(doc.GetEntityCount(), before);
      EXPECT_EQ(FailureBoxes(), 1);
      continue;
    }
    std::vector<PointRecord> pts = PointsOf(Last());
    ASSERT_EQ(pts.size(), 5u);
    // The five points include the closing one. After kFlat they must pass as planar, after
    // kContinue they must not.
    EXPECT_EQ(IsPolygonPlanar(pts.data(), 5, 1) != 0, c.flat);
    if (!c.flat) {
      // The fourth entered corner is the one off the plane, so its z shows whether the points were
      // left alone.
      EXPECT_DOUBLE_EQ(pts[3].z, 6.0) << "kept as entered";
    }
  }
}

TEST_F(CmdSaveTest, MakePlaneDialogHasItsThreeAnswers) {
  const platform::DialogTemplate* dialog = platform::FindDialogTemplate(kMakePlaneDialogTemplate);
  ASSERT_NE(dialog, nullptr);
  // Collects id and caption in template order, so the comparison below fails on a button that is
  // added, removed, renamed or moved.
  std::vector<std::pair<int, std::string>> buttons;
  for (const auto& control : dialog->controls)
    if (control.kind == platform::ControlKind::kDefPushButton || control.kind == platform::ControlKind::kPushButton)
      buttons.emplace_back(control.id, control.text);
  EXPECT_EQ(buttons, (std::vector<std::pair<int, std::string>>{{4090, "&Flat"}, {1, "&Continue"}, {2, "Cancel"}}));
  // For this dialog only its presence is checked.
  EXPECT_NE(platform::FindDialogTemplate(kUnmatchedEndPointsDialogTemplate), nullptr);
}

// ---- Arrows and point marks -----------------------------------------------------------------

TEST_F(CmdSaveTest, ArrowHeadScalesWithArrowSizeAndTextHeight) {
  options().arrowSize = 1.5;
  app().m_dimStyle.m_nDimArrowType = 3;
  for (const double height : {2.0, 4.0}) {
    SCOPED_TRACE(height);
    app().m_dTextSize = height;
    ASSERT_EQ(Complete(kCmdArrowLine, {Pt(0, 0), Pt(10, 0), Pt(10, 10)}), 1);
    EntityRecord r{};
    doc.GetEntityRecord(Last(), r);
    EXPECT_EQ(r.entityType, kEntArrow);
    // The arrow type of the dimension style is kept in the record's line type field.
    EXPECT_EQ(r.lineType, 3);
    EXPECT_EQ(r.layer, doc.m_nLayer);
    const std::vector<PointRecord> pts = PointsOf(Last());
    // Three points are entered and five stored. Index 3 repeats the last entered point, and index
    // 4 lies beside it in x by the head length, which is how the size is kept in the entity.
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_TRUE(SameXYZ(pts[3], Pt(10, 10)));
    EXPECT_NEAR(pts[4].x - pts[3].x, 1.5 * height, 1e-12);
    EXPECT_EQ(pts[4].y, pts[3].y);
  }
}

// A mark is three points: the position twice, then a point above it by the mark size, here (2, 3 +
// 7) = (2,10). The kind goes into the line type.
TEST_F(CmdSaveTest, PointMarkTakesItsSizeAndKindAndNeedsAPoint) {
  options().pointMarkSize = 7.0;
  options().pointMarkType = 3;
  ASSERT_EQ(Complete(kCmdPointMarkAt, {Pt(2, 3)}), 1);
  EXPECT_EQ(doc.GetEntityType(Last()), kEntPointMark);
  EXPECT_EQ(doc.GetEntityLineType(Last()), 3);
  const std::vector<PointRecord> pts = PointsOf(Last());
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(SameXYZ(pts[0], Pt(2, 3)));
  EXPECT_TRUE(SameXYZ(pts[1], Pt(2, 3)));
  EXPECT_TRUE(SameXYZ(pts[2], Pt(2, 10)));

  // Finished without a point: nothing added, and no failure.
  const std::int32_t before = doc.GetEntityCount();
  // Spelling out the vector type selects the Complete overload that pushes the command entry
  // itself, here followed by no points.
  EXPECT_EQ(Complete(kCmdPointMarkAt, std::vector<PointRecord>{}), 1);
  EXPECT_EQ(doc.GetEntityCount(), before);
  EXPECT_EQ(FailureBoxes(), 0);
}

// ---- Bearing ------------------------------------------------------------------------------

TEST_F(CmdSaveTest, BearingTextRunsAlongTheFirstTwoPointsAndStandsAtTheThird) {
  // dx and dy are offsets from the first point to the second, and degrees is the text angle
  // expected, counted from 0 up to 360.
  struct Case {
    double dx, dy;
    bool reverse;
    double degrees;
  };
  // Reversing adds half a turn and wraps at 360. The offset (0,-2) points to 270, so 270 + 180 =
  // 450 becomes 90; (-4,0) points to 180, and 360 becomes 0.
  const Case cases[] = {
      {3, 3, false, 45},    {-3, 3, false, 135}, {-3, -3, false, 225}, {3, -3, false, 315},
      {3, 3, true, 225},    {0, -2, true, 90},   {-4, 0, true, 0},
  };
  // The current drawing takes the angle too.
  settings.app.frame.SetActiveChildDocument(&doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << (c.reverse ? " reversed" : ""));
    options().bearingReverseText = c.reverse ? 1 : 0;
    const std::int32_t before = doc.GetEntityCount();
    // The steps of Complete are written out, because the command text has to be set before the
    // completion runs.
    ASSERT_EQ(doc.PushCommandEntry(kCmdPlaceBearing, 0), 1);
    doc.m_wRunningCommand = kCmdPlaceBearing;
    // The text is the same in all rows while the expected angle changes, so the angle must come
    // from the points and not from the wording.
    doc.SetCommandText("N 45d E  4.243");
    // Starting at (1,1) and not at the origin makes a direction taken from the second point alone
    // come out wrong for the unequal offsets.
    for (const PointRecord& p : {Pt(1, 1), Pt(1 + c.dx, 1 + c.dy), Pt(20, 30)}) ASSERT_EQ(doc.AddCommandPoint(p), 1);
    ASSERT_EQ(doc.CompleteDrawingCommand(kCmdPlaceBearing), 1);
    ASSERT_EQ(doc.GetEntityCount(), before + 1);
    EXPECT_EQ(doc.GetEntityType(Last()), kEntText3D);
    // The angle is left in three places: the application's default, the drawing's own text angle
    // and the last measurement. The checks cover all of them.
    EXPECT_NEAR(app().m_dDefTextAngle, c.degrees, 1e-9);
    EXPECT_NEAR(doc.m_dTextAngle, c.degrees, 1e-9);
    EXPECT_NEAR(doc.m_lastMeasurement.xyAngle, c.degrees, 1e-9);
    EXPECT_TRUE(SameXYZ(PointsOf(Last()).at(0), Pt(20, 30)));
  }
  // The drawing belongs to the fixture, so the frame must not keep pointing at it after the test.
  settings.app.frame.SetActiveChildDocument(nullptr);
}

TEST_F(CmdSaveTest, BearingWithoutItsThirdPointAddsNothing) {
  const std::int32_t before = doc.GetEntityCount();
  ASSERT_EQ(doc.PushCommandEntry(kCmdPlaceBearing, 0), 1);
  doc.m_wRunningCommand = kCmdPlaceBearing;
  doc.SetCommandText("N 45d E  4.243");
  // These two points give the direction, but the position of the text is still open.
  for (const PointRecord& p : {Pt(0, 0), Pt(3, 3)}) ASSERT_EQ(doc.AddCommandPoint(p), 1);
  // The result is not checked; the test requires only that the drawing stays as it was.
  doc.CompleteDrawingCommand(kCmdPlaceBearing);
  EXPECT_EQ(doc.GetEntityCount(), before);
}

// ---- Registration ------------------------------------------------------------------------

TEST_F(CmdSaveTest, RegistrationOpensEveryBuilderId) {
  // A command without a completion row has no builder to reach, so the ids are checked by
  // themselves; a missing registration then shows by its number.
  for (const CircleCase& c : CircleCases()) EXPECT_TRUE(CHALVDoc::HasCompletionRow(c.id)) << c.id;
  for (const std::uint16_t id : {kPolygonEdge, kPolygonCenterVertex, kCmdCurveLine, kCmdBezierLine,
                                 kCmdPlaneByPoints, kCmdArrowLine, kCmdPointMarkAt})
    EXPECT_TRUE(CHALVDoc::HasCompletionRow(id)) << id;
}

}  // namespace
