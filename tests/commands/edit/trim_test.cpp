// Trim One Line, Trim Two Lines and Trim Between Two Lines through the
// dispatch: what is cut, kept, extended and split, with and without "Trim
// Shorter End"; the failures and their messages; one Undo giving the tables
// back; a failure leaving them as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/tablesnapshot.h"
#include "commands/edit/trim.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "document/dispatchfixture.h"

namespace dispatchtest {
namespace {

// Runs the trim commands through the document's dispatch and checks the entity tables afterwards.
// A typical test builds a small drawing, empties the undo history, takes a snapshot, enters the
// pick points and runs the command. Results are compared as sorted text, one string per entity, or
// point by point where arcs are involved. A command that worked is followed by one Undo, which
// must restore the snapshot's content; a failed one must leave tables and marks alone and show its
// message. A single test goes past the dispatch and calls the trim class directly on an almost
// full entity table.
constexpr std::uint16_t kCmdTrimOneLine = 10155;
constexpr std::uint16_t kCmdTrimTwoLines = 10156;
constexpr std::uint16_t kCmdTrimBetween = 10461;
constexpr std::uint16_t kCmdUndo = 57643;

// These texts are searched for inside the failure box, after the general failure text that every
// box must begin with.
constexpr char kCannotSelectLine[] = "Can not select a line";
constexpr char kNotLineOrPlane[] = "The selected entity must be either a line or a plane";
constexpr char kCannotTrimCircle[] = "Can not trim a circle";
constexpr char kNotOnWorkingPlane[] = "The entity is not on the working plane";
constexpr char kNoIntersection[] = "There is no intersection between the two lines.";

constexpr double kNear = 1e-9;
constexpr std::int32_t kSourceColor = 0x020000FF;
constexpr std::int8_t kSourceLineType = 3;
constexpr std::uint8_t kSourceLayer = 5;  // not the current layer
// Mark bits that must all be clear on an entity once a command has ended, whether it worked or
// failed.
constexpr int kWorkingMarks = 0x04 | 0x08 | 0x40 | 0x80;
// The entity count at which the table is full; the refused split test fills the table to two below
// it.
constexpr std::int32_t kMaxEntities = 100 * EntityTable::kPerBlock;

using Points = std::vector<PointRecord>;

class TrimTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    // The option belongs to the application object, not to the document, so it is set here before
    // each test and put back to true in TearDown. Tests that need the other setting change it
    // after this.
    app().m_bTrimShorterEnd = false;
  }
  void TearDown() override {
    app().m_bTrimShorterEnd = true;
    DispatchFixture::TearDown();
  }

  // An empty 2-D drawing again.
  void Reset() {
    doc.ResetDocument();
    // Set again after each reset because the cases that loop over several drawings expect 2-D
    // unless they choose otherwise.
    doc.m_n2DDrawing = 1;
  }
  // Gives the dispatch result: 1 when the command worked, 0 when it failed. The points are picks
  // in the order the command asks for them.
  int Run(std::uint16_t command, std::initializer_list<PointRecord> points) {
    Enter(command, points);
    return doc.DispatchCommand(command, 0);
  }
  // An arc (or full circle) about c from the start s counter-clockwise to
  // the end direction e, as the arc commands store it.
  std::int32_t AddArc(PointRecord c, PointRecord s, PointRecord e) {
    // The buffer has full working capacity because the definition routine works in place and
    // changes n; only afterwards is it cut to the points in use. Point 0 is the centre, 1 the
    // start and 2 the end, which the arc tests rely on. Equal start and end give a full circle.
    std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
    p[0] = c, p[1] = s, p[2] = e;
    int n = 3;
    EXPECT_EQ(DefineArcCenterBeginEnd(p.data(), n), 1);
    p.resize(static_cast<std::size_t>(n));
    return Add(kEntCircleArc, p);
  }
  std::int32_t AddPolyline(Points pts) { return Add(kEntVector, std::move(pts)); }

  Points PointsOf(std::int32_t e) const {
    // The document writes into a buffer of full capacity, and the count it returns then sets the
    // size.
    Points out(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, out.data(), n);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  // The lines of the drawing as point lists (x and y), sorted.
  std::vector<std::string> Lines() const {
    std::vector<std::string> all;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      // Every entity is listed, not only lines, and the type number in front keeps a plane from
      // matching a line with the same points.
      std::string s = std::to_string(doc.GetEntityType(e)) + ":";
      for (const PointRecord& p : PointsOf(e)) {
        char buffer[64];
        // Adding 0.0 turns a negative zero into a plain zero, which would otherwise print as
        // -0.0000 and fail the text comparison.
        std::snprintf(buffer, sizeof buffer, " (%.4f,%.4f)", p.x + 0.0, p.y + 0.0);
        s += buffer;
      }
      all.push_back(s);
    }
    // Trimming can replace entities and append new ones, so table order is not compared; the
    // expected side goes through Sorted for the same reason.
    std::sort(all.begin(), all.end());
    return all;
  }
  // Builds the expected text for one line entity. Prefix and number format must match Lines()
  // exactly, since the two are compared as strings.
  static std::string Line(std::initializer_list<std::pair<double, double>> pts) {
    std::string s = "1:";
    for (const auto& [x, y] : pts) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, " (%.4f,%.4f)", x + 0.0, y + 0.0);
      s += buffer;
    }
    return s;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  snapshot::Tables Now() { return snapshot::Take(doc); }
  // A history before the command: the drawing was saved, then one step made.
  void StartHistory() { doc.ClearUndoHistory(); }

  // Undo after a command that worked gives the drawing back.
  void ExpectUndoGivesBack(const snapshot::Tables& before, const char* where) {
    // An assertion, so that a refused Undo stops here rather than being reported as a difference
    // in the tables.
    ASSERT_EQ(doc.DispatchCommand(kCmdUndo, 0), 1) << where;
    EXPECT_EQ(Now().content, before.content) << where;
  }
  // A failed command leaves everything as it was, with its message.
  void ExpectFailureLeaves(const snapshot::Tables& before, const char* message, const char* where) {
    ExpectSameAfterFailure(before, where);
    ASSERT_FALSE(boxes.boxes.empty()) << where;
    const std::string& text = boxes.boxes.back().text;
    // A reverse search limited to position 0 is a test for a prefix: the box must start with the
    // general failure text.
    EXPECT_EQ(text.rfind(kCommandFailed, 0), 0u) << where << ": " << text;
    // With a message, the text has to contain it; with a null pointer, the box must hold the
    // general failure text and nothing more.
    if (message)
      EXPECT_NE(text.find(message), std::string::npos) << where << ": " << text;
    else
      EXPECT_EQ(text, kCommandFailed) << where;
  }
  void ExpectSameAfterFailure(const snapshot::Tables& before, const char* where) {
    snapshot::ExpectSame(Now(), before, where);
    // Checked apart from the snapshot, so that a mark left behind by the selection is reported
    // with the entity that carries it.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      EXPECT_EQ(doc.GetEntityFlags(e) & kWorkingMarks, 0) << where << ", entity " << e;
  }

  void Color(std::int32_t e) {
    // The record is read, changed and written back whole, so its other fields stay as they are
    // while colour, line type and layer become recognisable in the pieces.
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    r.color = kSourceColor;
    r.lineType = kSourceLineType;
    r.layer = kSourceLayer;
    doc.PutEntityRecord(e, r);
  }
};

// ---- Trim One Line ------------------------------------------------------------------------

struct OneLineCase {
  const char* name;
  bool shorterEnd;
  double cutX;          // the vertical cutting line x = cutX
  PointRecord pick;     // on the line (0,0)-(10,0)
  // Both ends are given in the line's own direction, so a cut beyond the start moves the first
  // point: a cut at -3 gives -3 to 10.
  double keptFrom;      // the line afterwards
  double keptTo;
};

TEST_F(TrimTest, TrimOneLineKeepsThePickedSideOrCutsTheShorterEnd) {
  // With the option off the pick decides: a cut at 4 keeps 0 to 4 for a pick at 1, and 4 to 10 for
  // a pick at 8. With it on the lengths decide: the cut at 4 leaves parts of 4 and 6, so 4 to 10
  // stays even for the pick at 1. A crossing outside the line extends it under either setting.
  const OneLineCase cases[] = {
      {"pick left keeps the left part", false, 4.0, Pt(1, 0), 0.0, 4.0},
      {"pick right keeps the right part", false, 4.0, Pt(8, 0), 4.0, 10.0},
      {"shorter end goes whatever the pick (left)", true, 4.0, Pt(1, 0), 4.0, 10.0},
      {"shorter end goes whatever the pick (right)", true, 7.0, Pt(9, 0), 0.0, 7.0},
      {"beyond the line it is extended", false, 14.0, Pt(8, 0), 0.0, 14.0},
      {"beyond the line, shorter end on", true, 14.0, Pt(2, 0), 0.0, 14.0},
      {"beyond the start", false, -3.0, Pt(8, 0), -3.0, 10.0},
      {"a crossing at the end leaves the line", false, 10.0, Pt(2, 0), 0.0, 10.0},
  };
  for (const int drawing2D : {1, 0}) {
    for (const OneLineCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (drawing2D ? " (2-D)" : " (3-D)"));
      Reset();
      doc.m_n2DDrawing = drawing2D;
      app().m_bTrimShorterEnd = c.shorterEnd;
      AddLine(0, 0, 10, 0);
      AddLine(c.cutX, -5, c.cutX, 5);
      StartHistory();
      const auto before = Now();
      ASSERT_EQ(Run(kCmdTrimOneLine, {c.pick, Pt(c.cutX, 3)}), 1);
      // The cutting line is listed too, so the test also fails if the command alters it.
      EXPECT_EQ(Lines(), Sorted({Line({{c.keptFrom, 0}, {c.keptTo, 0}}), Line({{c.cutX, -5}, {c.cutX, 5}})}));
      ExpectUndoGivesBack(before, c.name);
    }
  }
}

TEST_F(TrimTest, TrimOneLineOfAPolylineSegmentLeavesThreeLines) {
  const std::int32_t polyline = AddPolyline({Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(20, 10), Pt(20, 20)});
  Color(polyline);
  AddLine(5, 4, 15, 4);
  StartHistory();
  const auto before = Now();
  // The pick (10,8) is on the second segment, from (10,0) to (10,10), which the cutter crosses at
  // (10,4). The part above the crossing stays. The segment before it and the two after it become
  // separate entities, not joined to the trimmed one.
  ASSERT_EQ(Run(kCmdTrimOneLine, {Pt(10, 8), Pt(6, 4)}), 1);
  EXPECT_EQ(Lines(), Sorted({Line({{0, 0}, {10, 0}}), Line({{10, 4}, {10, 10}}), Line({{10, 10}, {20, 10}, {20, 20}}),
                             Line({{5, 4}, {15, 4}})}));
  // The pieces keep everything of the polyline but its points.
  int pieces = 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    // The cutting line was not coloured, so the source colour singles out the pieces of the
    // polyline.
    if (r.color != kSourceColor) continue;
    ++pieces;
    EXPECT_EQ(r.lineType, kSourceLineType);
    EXPECT_EQ(r.layer, kSourceLayer);
    EXPECT_EQ(r.mark & kWorkingMarks, 0);
  }
  EXPECT_EQ(pieces, 3);
  ExpectUndoGivesBack(before, "polyline");
}

TEST_F(TrimTest, APlaneCutsButIsNotTrimmed) {
  Add(kEntPlane, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)});
  AddLine(50, 50, 50, 200);
  StartHistory();
  const auto before = Now();
  // The second pick is on the plane's upper edge, y = 100, which meets the line at (50,100). The
  // first pick at y = 150 keeps the part from 100 to 200, and the plane's closed outline is
  // unchanged.
  ASSERT_EQ(Run(kCmdTrimOneLine, {Pt(50, 150), Pt(70, 100)}), 1);
  EXPECT_EQ(Lines(), Sorted({Line({{50, 100}, {50, 200}}), "31: (0.0000,0.0000) (100.0000,0.0000) (100.0000,100.0000) "
                                                           "(0.0000,100.0000) (0.0000,0.0000)"}));
  ExpectUndoGivesBack(before, "plane edge");

  StartHistory();
  const auto again = Now();
  // The picks change roles: the first now hits the plane's right edge. A plane is accepted as the
  // cutter but not as the entity to trim, so the message is the one for a pick that finds no line.
  EXPECT_EQ(Run(kCmdTrimOneLine, {Pt(100, 20), Pt(50, 150)}), 0);
  ExpectFailureLeaves(again, kCannotSelectLine, "plane to trim");
}

// A split that the full entity table refuses takes its pieces out again and
// leaves the polyline as it was.
TEST(TrimSplit, ARefusedSplitLeavesThePolyline) {
  CHALVDoc doc;
  doctest::Points polyline{Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(20, 10), Pt(20, 20)};
  ASSERT_EQ(doctest::Add(doc, kEntVector, polyline), 1);
  // Room for two of the three pieces of a middle segment.
  while (doc.GetEntityCount() < kMaxEntities - 2) ASSERT_TRUE(doctest::AddLine(doc, 0, 30, 1, 31));
  EntityRecord before{};
  doc.GetEntityRecord(0, before);
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity), after(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  doc.GetEntityPoints(0, points.data(), n);
  // The point count is kept as well, because points left over from a withdrawn piece would not
  // show in the entity count.
  const std::int32_t pointCount = doc.GetPointCount();

  CHALVTrim trim(&doc, TrimSettings{});
  // Passed by reference, so the call could redirect it to a new piece; after a refusal it must
  // still name the polyline.
  std::int32_t entity = 0;
  // Segment 1 is the one from (10,0) to (10,10), with polyline on both sides. Isolating it needs
  // three pieces, but only two places are free, so the split is refused part-way.
  EXPECT_EQ(trim.IsolateSegment(entity, 1), 0);
  EXPECT_EQ(entity, 0);
  EXPECT_EQ(doc.GetEntityCount(), kMaxEntities - 2);
  EXPECT_EQ(doc.GetPointCount(), pointCount);
  EntityRecord now{};
  doc.GetEntityRecord(0, now);
  EXPECT_TRUE(doctest::Same(now, before));
  std::int32_t m = 0;
  doc.GetEntityPoints(0, after.data(), m);
  ASSERT_EQ(m, n);
  for (std::int32_t i = 0; i < n; ++i) EXPECT_TRUE(doctest::Same(after[i], points[i])) << i;
  // The last three entities stand right before the places the withdrawn pieces would have taken,
  // so a mark set on the wrong index would show up here.
  for (std::int32_t e = doc.GetEntityCount() - 3; e < doc.GetEntityCount(); ++e)
    EXPECT_EQ(doc.GetEntityFlags(e) & kWorkingMarks, 0) << e;
}

// ---- Trim Two Lines -------------------------------------------------------------------------

TEST_F(TrimTest, TrimTwoLinesCutsBothAtTheirCrossing) {
  for (bool shorterEnd : {false, true}) {
    SCOPED_TRACE(shorterEnd ? "shorter end" : "picked sides");
    Reset();
    app().m_bTrimShorterEnd = shorterEnd;
    AddLine(0, 0, 10, 0);
    AddLine(3, -2, 3, 8);
    StartHistory();
    const auto before = Now();
    // The crossing (3,0) divides the first line into 3 and 7 and the second into 2 and 8. Both
    // picks are on the longer parts, so picked side and shorter end lead to the same result.
    ASSERT_EQ(Run(kCmdTrimTwoLines, {Pt(8, 0), Pt(3, 6)}), 1);
    EXPECT_EQ(Lines(), Sorted({Line({{3, 0}, {10, 0}}), Line({{3, 0}, {3, 8}})}));
    ExpectUndoGivesBack(before, "two lines");
  }
}

TEST_F(TrimTest, TrimTwoLinesOnOnePolylineLeavesItInPieces) {
  // Segment 0 runs along y = 0, segment 2 from (10,10) back down across it.
  AddPolyline({Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(5, -5)});
  StartHistory();
  const auto before = Now();
  ASSERT_EQ(Run(kCmdTrimTwoLines, {Pt(2, 0), Pt(9, 7)}), 1);
  // The last segment falls 15 while x goes from 10 to 5, so it reaches y = 0 after two thirds of
  // its length, at x = 6.667. Both picked segments end there and the untouched middle segment
  // becomes a line of its own.
  const double x = 10.0 - 5.0 * 2.0 / 3.0;
  EXPECT_EQ(Lines(), Sorted({Line({{0, 0}, {x, 0}}), Line({{10, 0}, {10, 10}}), Line({{10, 10}, {x, 0}})}));
  ExpectUndoGivesBack(before, "one polyline");
}

// ---- Arcs -----------------------------------------------------------------------------------

struct ArcCase {
  const char* name;
  bool shorterEnd;
  double pickDegrees;  // on the arc of radius 10 from 0 to 150 degrees
  int movedPoint;      // 1 the start, 2 the end moves to the crossing at 60 degrees
};

TEST_F(TrimTest, AnArcKeepsThePickedSideOrLosesItsShorterPart) {
  const ArcCase cases[] = {
      {"pick before the crossing keeps the start", false, 30.0, 2},
      {"pick after the crossing keeps the end", false, 120.0, 1},
      {"shorter part from the start goes", true, 30.0, 1},
  };
  const double radians = std::acos(-1.0) / 180.0;
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    app().m_bTrimShorterEnd = c.shorterEnd;
    const std::int32_t arc = AddArc(Pt(0, 0), Pt(10, 0), Pt(10 * std::cos(150 * radians), 10 * std::sin(150 * radians)));
    // The line x = 5 meets the full circle at 60 and 300 degrees, but only 60 lies on the arc.
    // That splits it into 60 and 90 degrees, so with the shorter end option the part from the
    // start goes, even though the pick at 30 degrees is on it.
    AddLine(5, -20, 5, 20);
    StartHistory();
    const Points source = PointsOf(arc);
    const auto before = Now();
    const PointRecord pick = Pt(10 * std::cos(c.pickDegrees * radians), 10 * std::sin(c.pickDegrees * radians));
    ASSERT_EQ(Run(kCmdTrimOneLine, {pick, Pt(5, -15)}), 1);
    // The arc is looked up under its old index: it is trimmed in place, not replaced.
    ASSERT_EQ(doc.GetEntityType(arc), kEntCircleArc);
    const Points after = PointsOf(arc);
    EXPECT_NEAR(after[static_cast<std::size_t>(c.movedPoint)].x, 5.0, kNear);
    EXPECT_NEAR(after[static_cast<std::size_t>(c.movedPoint)].y, std::sqrt(75.0), kNear);
    // Start and end are points 1 and 2, so 3 minus the moved one is the other. That end is
    // compared exactly, since it must be left as stored and not computed again.
    const int kept = 3 - c.movedPoint;
    EXPECT_EQ(after[static_cast<std::size_t>(kept)].x, source[static_cast<std::size_t>(kept)].x);
    EXPECT_EQ(after[static_cast<std::size_t>(kept)].y, source[static_cast<std::size_t>(kept)].y);
    ExpectUndoGivesBack(before, c.name);
  }
}

TEST_F(TrimTest, TrimTwoLinesCutsAnArcAndALine) {
  const double radians = std::acos(-1.0) / 180.0;
  const std::int32_t arc = AddArc(Pt(0, 0), Pt(10, 0), Pt(10 * std::cos(150 * radians), 10 * std::sin(150 * radians)));
  const std::int32_t line = AddLine(5, -20, 5, 20);
  StartHistory();
  const auto before = Now();
  ASSERT_EQ(Run(kCmdTrimTwoLines, {Pt(10 * std::cos(30 * radians), 10 * std::sin(30 * radians)), Pt(5, -15)}), 1);
  const double y = std::sqrt(75.0);
  const Points a = PointsOf(arc);
  EXPECT_NEAR(a[2].x, 5.0, kNear);  // the end moved: the part with the pick stays
  EXPECT_NEAR(a[2].y, y, kNear);
  const Points l = PointsOf(line);
  // The pick at y = -15 keeps the lower part, so the start stays at -20 and the end moves to the
  // crossing at about 8.66. The crossing of the full circle at y = -8.66 does not count, as the
  // arc does not reach it.
  EXPECT_EQ(l[0].y, -20.0);
  EXPECT_NEAR(l[1].y, y, kNear);
  ExpectUndoGivesBack(before, "arc and line");
}

TEST_F(TrimTest, CirclesAndTiltedArcsAreRefused) {
  // Start and end are the same point, which makes this a full circle.
  AddArc(Pt(0, 0), Pt(10, 0), Pt(10, 0));
  AddLine(5, -20, 5, 20);
  StartHistory();
  auto before = Now();
  EXPECT_EQ(Run(kCmdTrimOneLine, {Pt(-10, 0), Pt(5, 15)}), 0);
  ExpectFailureLeaves(before, kCannotTrimCircle, "full circle");

  Reset();
  // An arc whose start lies above its centre: not on the working plane.
  const std::int32_t tilted = AddArc(Pt(0, 0), Pt(10, 0), Pt(0, 10));
  PointRecord start{};
  doc.GetEntityPoint(tilted, 1, start);
  start.z = 0.01;  // beyond the 0.001 a flat curve may differ
  // Writes over the arc's start directly, one place after its first point, the centre. This comes
  // before the history is emptied and the snapshot taken, so it counts as part of the starting
  // drawing.
  ASSERT_EQ(doc.PutPoints(&start, 1, doc.GetEntityFirstPoint(tilted) + 1, 0), 1);
  // The line is well clear of the arc's radius of 10. The expected message is still the one about
  // the working plane, so that check has to come before any complaint about the crossing.
  AddLine(30, -20, 30, 20);
  StartHistory();
  before = Now();
  EXPECT_EQ(Run(kCmdTrimOneLine, {Pt(10, 0), Pt(30, 15)}), 0);
  ExpectFailureLeaves(before, kNotOnWorkingPlane, "tilted arc");
}

TEST_F(TrimTest, FailuresLeaveTheTablesAsTheyWere) {
  AddLine(0, 0, 10, 0);
  AddLine(0, 5, 10, 5);
  AddLine(100, 0, 110, 0);
  AddLine(104, -5, 104, 5);
  // One step in the history before, so that a roll-back cannot take it too.
  StartHistory();
  ASSERT_EQ(Run(kCmdTrimOneLine, {Pt(108, 0), Pt(104, 3)}), 1);
  // Taken after the successful trim and shared by all the cases below, so each failure has to hand
  // the same tables on to the next.
  const auto before = Now();

  struct FailureCase {
    const char* name;
    std::uint16_t command;
    std::vector<PointRecord> points;
    const char* message;
  };
  // Trim Between takes the line to trim first and the two cutting lines after it. The message
  // tells which pick missed: a missing line to trim gives the selection text, a missing cutting
  // line the one about a line or a plane.
  const FailureCase cases[] = {
      {"parallel lines", kCmdTrimOneLine, {Pt(2, 0), Pt(2, 5)}, kNoIntersection},
      {"parallel lines, both trimmed", kCmdTrimTwoLines, {Pt(2, 0), Pt(2, 5)}, kNoIntersection},
      {"the first point picks nothing", kCmdTrimOneLine, {Pt(300, 300), Pt(2, 5)}, kCannotSelectLine},
      {"the second point picks nothing", kCmdTrimTwoLines, {Pt(2, 0), Pt(300, 300)}, kCannotSelectLine},
      {"between: nothing to trim", kCmdTrimBetween, {Pt(300, 300), Pt(2, 5), Pt(2, 5)}, kCannotSelectLine},
      {"between: no cutting line", kCmdTrimBetween, {Pt(2, 0), Pt(300, 300), Pt(2, 5)}, kNotLineOrPlane},
      {"between: parallel cutting line", kCmdTrimBetween, {Pt(2, 0), Pt(2, 5), Pt(2, 5)}, kNoIntersection},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Does the work of Run by hand, because Run takes an initializer list and the points here are
    // in a vector.
    ASSERT_EQ(doc.PushCommandEntry(c.command, 0), 1);
    for (const PointRecord& p : c.points) ASSERT_EQ(doc.AddCommandPoint(p), 1);
    EXPECT_EQ(doc.DispatchCommand(c.command, 0), 0);
    ExpectFailureLeaves(before, c.message, c.name);
  }
}

// ---- Trim Between Two Lines -----------------------------------------------------------------

TEST_F(TrimTest, TrimBetweenRemovesThePartBetweenTheCuttingLines) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "cutting lines picked right to left" : "left to right");
    Reset();
    const std::int32_t line = AddLine(0, 0, 10, 0);
    Color(line);
    AddLine(3, -5, 3, 5);
    AddLine(7, -5, 7, 5);
    StartHistory();
    const auto before = Now();
    const PointRecord left = Pt(3, 4), right = Pt(7, 4);
    // The order of the cutting lines changes nothing for a straight line: 3 to 7 is removed either
    // way and two pieces remain.
    ASSERT_EQ(Run(kCmdTrimBetween, {Pt(5, 0), reversed ? right : left, reversed ? left : right}), 1);
    EXPECT_EQ(Lines(), Sorted({Line({{0, 0}, {3, 0}}), Line({{7, 0}, {10, 0}}), Line({{3, -5}, {3, 5}}),
                               Line({{7, -5}, {7, 5}})}));
    // The pieces keep colour and line type; they lie on the current layer.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      if (r.color != kSourceColor) continue;
      EXPECT_EQ(r.lineType, kSourceLineType);
      // Differs from Trim One Line, whose pieces stay on the source layer; the source was put on
      // layer 5 so that the two can be told apart.
      EXPECT_EQ(r.layer, doc.m_nLayer);
    }
    ExpectUndoGivesBack(before, "between");
  }
}

TEST_F(TrimTest, TrimBetweenOnOnePolylineSegmentKeepsTheOtherPoints) {
  AddPolyline({Pt(0, 5), Pt(0, 0), Pt(10, 0), Pt(10, 5)});
  AddLine(3, -5, 3, -1);
  AddLine(7, -5, 7, -1);
  StartHistory();
  const auto before = Now();
  // The cutting lines end at y = -1, below the segment, so they cut by their extension. The
  // crossings at 3 and 7 become end points of two polylines that keep their outer points, whereas
  // Trim One Line splits the segment off.
  ASSERT_EQ(Run(kCmdTrimBetween, {Pt(5, 0), Pt(3, -2), Pt(7, -2)}), 1);
  EXPECT_EQ(Lines(), Sorted({Line({{0, 5}, {0, 0}, {3, 0}}), Line({{7, 0}, {10, 0}, {10, 5}}),
                             Line({{3, -5}, {3, -1}}), Line({{7, -5}, {7, -1}})}));
  ExpectUndoGivesBack(before, "polyline between");
}

TEST_F(TrimTest, TrimBetweenOnlyOnTheExtensionFailsWithoutAMessage) {
  AddLine(0, 0, 10, 0);
  AddLine(3, -5, 3, 5);
  AddLine(15, -5, 15, 5);
  StartHistory();
  const auto before = Now();
  // The second cutting line meets the line's direction at x = 15, past its end at 10. The cutters
  // may be extended but the line to trim is not, so the command fails, with only the general text
  // in the box.
  EXPECT_EQ(Run(kCmdTrimBetween, {Pt(5, 0), Pt(3, 4), Pt(15, 4)}), 0);
  ExpectFailureLeaves(before, nullptr, "on the extension");
}

TEST_F(TrimTest, TrimBetweenOnACircleKeepsTheArcFromTheFirstCrossingToTheSecond) {
  const double half = std::sqrt(0.5);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "vertical line first" : "horizontal line first");
    Reset();
    AddArc(Pt(0, 0), Pt(10, 0), Pt(10, 0));
    AddLine(8, 0, 15, 0);   // meets the circle at 0 degrees
    AddLine(0, 8, 0, 15);   // at 90 degrees
    StartHistory();
    const auto before = Now();
    const PointRecord horizontal = Pt(12, 0), vertical = Pt(0, 12);
    // On a circle the order of the cutting lines chooses the part, not the pick at 225 degrees.
    // Horizontal first keeps the quarter from 0 to 90 degrees; vertical first keeps the 270
    // degrees from 90 round to 0, which include the pick.
    ASSERT_EQ(Run(kCmdTrimBetween, {Pt(-10 * half, -10 * half), reversed ? vertical : horizontal,
                                    reversed ? horizontal : vertical}),
              1);
    const std::int32_t arc = doc.GetEntityCount() - 1;
    ASSERT_EQ(doc.GetEntityType(arc), kEntCircleArc);
    const Points p = PointsOf(arc);
    const PointRecord from = reversed ? Pt(0, 10) : Pt(10, 0);
    const PointRecord to = reversed ? Pt(10, 0) : Pt(0, 10);
    EXPECT_NEAR(p[1].x, from.x, kNear);
    EXPECT_NEAR(p[1].y, from.y, kNear);
    EXPECT_NEAR(p[2].x, to.x, kNear);
    EXPECT_NEAR(p[2].y, to.y, kNear);
    ExpectUndoGivesBack(before, "circle");
  }
}

TEST_F(TrimTest, TrimBetweenFromAnArcStartKeepsOneArc) {
  const double radians = std::acos(-1.0) / 180.0;
  const PointRecord end = Pt(10 * std::cos(150 * radians), 10 * std::sin(150 * radians));
  AddArc(Pt(0, 0), Pt(10, 0), end);
  AddLine(8, 0, 15, 0);
  AddLine(0, 8, 0, 15);
  StartHistory();
  const auto before = Now();
  ASSERT_EQ(Run(kCmdTrimBetween, {Pt(10 * std::cos(40 * radians), 10 * std::sin(40 * radians)), Pt(12, 0), Pt(0, 12)}),
            1);
  // The first crossing is the arc's own start, so the piece before it would have no length and is
  // not made. Two cutting lines and the arc from 90 to 150 degrees remain, with the arc last, at
  // index 2.
  ASSERT_EQ(doc.GetEntityCount(), 3);
  const Points p = PointsOf(2);
  ASSERT_EQ(doc.GetEntityType(2), kEntCircleArc);
  EXPECT_NEAR(p[1].x, 0.0, kNear);
  EXPECT_NEAR(p[1].y, 10.0, kNear);
  EXPECT_NEAR(p[2].x, end.x, 1e-6);
  EXPECT_NEAR(p[2].y, end.y, 1e-6);
  ExpectUndoGivesBack(before, "arc from its start");
}

TEST_F(TrimTest, TrimBetweenOnAnEllipseKeepsItsWholeDefinition) {
  // Semi-axes 20 along x and 10 along y.
  std::vector<PointRecord> def(PointWorkBuffer::kCapacity);
  def[0] = Pt(0, 0), def[1] = Pt(20, 0), def[2] = Pt(0, 10), def[3] = Pt(20, 0), def[4] = Pt(0, 10);
  int n = 5;
  ASSERT_EQ(DefineEllipse(kCmdEllipse, def.data(), n), 1);
  def.resize(static_cast<std::size_t>(n));
  const std::int32_t ellipse = Add(kEntEllipse, def);
  const Points source = PointsOf(ellipse);
  // The first cutting line meets it at the end of its minor axis, the
  // second at the end of its major axis.
  AddLine(0, 5, 0, 20);
  AddLine(15, 0, 30, 0);
  StartHistory();
  const auto before = Now();
  ASSERT_EQ(Run(kCmdTrimBetween, {Pt(0, -10), Pt(0, 15), Pt(25, 0)}), 1);
  const std::int32_t arc = doc.GetEntityCount() - 1;
  ASSERT_EQ(doc.GetEntityType(arc), kEntEllipseArc5);
  const Points p = PointsOf(arc);
  // Every point of the piece lies on the source ellipse.
  std::vector<PointRecord> drawn(PointWorkBuffer::kCapacity);
  std::copy(p.begin(), p.end(), drawn.begin());
  int count = static_cast<int>(p.size());
  // The expansion works in place and changes count, so the definition is first copied into a
  // buffer of full capacity.
  ASSERT_EQ(ExpandEllipse(kEntEllipseArc5, drawn.data(), count, 18), 1);
  // Makes sure the loop checks points along the curve and not just its two ends.
  ASSERT_GT(count, 2);
  for (int i = 0; i < count; ++i) {
    // Dividing by the semi-axes maps the ellipse to the unit circle: (20,0) becomes (1,0), and the
    // squares add up to 1.
    const double u = drawn[static_cast<std::size_t>(i)].x / 20.0, v = drawn[static_cast<std::size_t>(i)].y / 10.0;
    EXPECT_NEAR(u * u + v * v, 1.0, 1e-6) << i;
  }
  // An assertion, because the loop below indexes both lists up to the source's size. Only points 1
  // and 2 may change; from index 3 on the definition must be carried over exactly.
  ASSERT_EQ(p.size(), source.size()) << "the whole definition";
  // The piece runs from the second crossing to the first, the reverse of the circle case above.
  EXPECT_NEAR(p[1].x, 20.0, kNear);  // from the second crossing
  EXPECT_NEAR(p[1].y, 0.0, kNear);
  EXPECT_NEAR(p[2].x, 0.0, kNear);   // to the first
  EXPECT_NEAR(p[2].y, 10.0, kNear);
  for (std::size_t i = 3; i < source.size(); ++i) {
    EXPECT_EQ(p[i].x, source[i].x) << i;
    EXPECT_EQ(p[i].y, source[i].y) << i;
  }
  ExpectUndoGivesBack(before, "ellipse");
}

}  // namespace
}  // namespace dispatchtest
