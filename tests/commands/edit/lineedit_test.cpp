// The line edits through the dispatch: ortho, break, line and curve
// conversion, smooth and segment, each undone exactly by one Undo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/lineeditfixture.h"
#include "commands/edit/lineeditwork.h"
#include "core/plane.h"
#include "platform/memory/memory.h"

namespace dispatchtest {
namespace {

// Runs the line edits on small hand-made drawings and compares points, types, pens and entity
// order with worked results. The dispatch tests share one path: Add and Select build the drawing,
// Fresh clears the history and keeps a snapshot, Run enters the points and dispatches, and
// ExpectUndoRestores or ExpectUnchanged compares with the snapshot. Fresh has to come after the
// set-up, otherwise the single Undo would meet the set-up's own steps. SmoothPoints and
// CutIntoPieces are also called directly, without a document. Entity numbers in the checks are
// positions, so they shift down when a command removes its source.
constexpr std::uint16_t kCmdOrtho = 10459;
constexpr std::uint16_t kCmdSegment = 10462;
constexpr std::uint16_t kCmdSmooth = 10463;
constexpr std::uint16_t kCmdBreak = 10477;
constexpr std::uint16_t kCmdLineToCurve = 10478;
constexpr std::uint16_t kCmdCurveToLine = 10479;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
constexpr double kLength = 100.0;
// Ortho and line to curve pass over a selected line of this line type, yet the command still
// returns 1.
constexpr std::int8_t kLeftAloneLineType = -1;
constexpr std::int32_t kRed = 0x020000FF;
constexpr std::int16_t kGroup = 7;

class LineEditTest : public LineEditFixture {};

// A segment of the given length at the angle (degrees) from the origin.
PointRecord AtAngle(double degrees, double length = kLength) {
  return Pt(length * std::cos(degrees * kDegrees), length * std::sin(degrees * kDegrees));
}

// ---- Ortho -----------------------------------------------------------------

TEST_F(LineEditTest, OrthoStraightensWithinTheToleranceOnly) {
  // With the option at 10.0 the limit lies between 10.2 and 10.3 degrees, so the cases sit just on
  // either side of it.
  app().m_cmdOptions.orthoSelection = 10.0;
  struct Case {
    const char* name;
    std::vector<PointRecord> line;
    std::vector<PointRecord> want;
  };
  const PointRecord inside = AtAngle(10.2);
  const PointRecord outside = AtAngle(10.3);
  const PointRecord steep = AtAngle(90.0 - 10.2);
  // Straightening drops the smaller component and keeps the larger one; it does not rotate the
  // step. At 10.2 degrees the end (98.42, 17.71) becomes (98.42, 0), so the line gets a little
  // shorter. In the zig-zag the third point (105, 100) is measured from the moved (100, 0), which
  // makes the step 5 by 100, so it becomes (100, 100).
  const Case cases[] = {
      {"10.2 degrees off the horizontal", {Pt(0, 0), inside}, {Pt(0, 0), Pt(inside.x, 0)}},
      {"10.3 degrees stays", {Pt(0, 0), outside}, {Pt(0, 0), outside}},
      {"10.2 degrees off the vertical", {Pt(0, 0), steep}, {Pt(0, 0), Pt(0, steep.y)}},
      // Each vertex against the already straightened one: the error of the
      // first step does not carry into the second.
      {"zig-zag", {Pt(0, 0), Pt(100, 5), Pt(105, 100), Pt(205, 108)},
       {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(205, 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty drawing, so neither entities nor undo steps of the case
    // before can reach this one.
    doc.ResetDocument();
    const std::int32_t e = Add(kEntVector, c.line);
    Select({e});
    const auto before = Fresh();
    ASSERT_EQ(Run(kCmdOrtho), 1);
    const auto got = PointsOf(e);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ExpectXYZ(got[i], c.want[i], "vertex", 1e-9);
    PointRecord lo{}, hi{};
    doc.GetEntityExtents(e, lo, hi);
    // Straightening moves points, so extents from before the edit would be wrong. Only the upper y
    // is compared: it is 0 for the first case and steep.y for the vertical one.
    EXPECT_NEAR(hi.y, std::max_element(got.begin(), got.end(), [](auto& a, auto& b) { return a.y < b.y; })->y, 1e-9)
        << "the extents follow the points";
    ExpectUndoRestores(before, c.name);
  }
}

TEST_F(LineEditTest, OrthoLeavesLinesOfLineTypeMinusOneAndUnselected) {
  const std::int32_t kept = Add(kEntVector, {Pt(0, 0), AtAngle(5)});
  const std::int32_t other = Add(kEntVector, {Pt(0, 10), Pt(100, 15)});
  doc.SetEntityLineType(kept, kLeftAloneLineType);
  Select({kept});
  const auto before = Fresh();
  ASSERT_EQ(Run(kCmdOrtho), 1);
  EXPECT_EQ(snapshot::Take(doc).content, before.content);
  (void)other;
}

// ---- Break ------------------------------------------------------------------

TEST_F(LineEditTest, BreakMakesSelectedTwoPointLinesWithTheSourcePen) {
  // The point (10, 0) stands twice in a row, so the five points make four steps, one of them
  // without length. That step must give no piece, which leaves three.
  const std::int32_t e = Add(kEntVector, {Pt(0, 0), Pt(10, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)});
  const std::int32_t two = AddLine(50, 50, 60, 60);
  doc.SetEntityColor(e, kRed);
  doc.SetEntityLineType(e, 3);
  doc.SetEntityGroup(e, kGroup);
  Select({e, two});
  const auto before = Fresh();
  ASSERT_EQ(Run(kCmdBreak), 1);
  // The 2-point line stays; three pieces, none of zero length.
  ASSERT_EQ(doc.GetEntityCount(), 4);
  // The broken line was entity 0 and is removed, so the two-point line moves down from 1 to 0. The
  // pieces are appended behind it as 1 to 3, in the order of the path.
  EXPECT_EQ(PointsOf(0).size(), 2u);
  const PointRecord want[3][2] = {{Pt(0, 0), Pt(10, 0)}, {Pt(10, 0), Pt(10, 10)}, {Pt(10, 10), Pt(0, 10)}};
  for (int i = 0; i < 3; ++i) {
    const std::int32_t piece = 1 + i;
    const auto got = PointsOf(piece);
    ASSERT_EQ(got.size(), 2u);
    ExpectXYZ(got[0], want[i][0]);
    ExpectXYZ(got[1], want[i][1]);
    EXPECT_EQ(doc.GetEntityColor(piece), kRed);
    EXPECT_EQ(doc.GetEntityLineType(piece), 3);
    EXPECT_EQ(doc.GetEntityGroup(piece), kGroup);
    // The pieces take over the selection of their source, so a following command works on them.
    // With the untouched two-point line that makes the four selected entities counted below.
    EXPECT_TRUE(doc.GetEntityFlags(piece) & kMarkSelected);
  }
  EXPECT_EQ(doc.GetSelectionListCount(), 4);
  ExpectUndoRestores(before, "break");
}

// ---- Conversion -------------------------------------------------------------

TEST_F(LineEditTest, LineToCurveAndBackKeepThePoints) {
  const std::vector<PointRecord> pts = {Pt(0, 0), Pt(50, 40), Pt(100, 0)};
  const std::int32_t line = Add(kEntVector, pts);
  // Same points as the first line and also selected, so only the line type can be the reason that
  // it stays a vector.
  const std::int32_t skipped = Add(kEntVector, pts);
  doc.SetEntityLineType(skipped, kLeftAloneLineType);
  const std::int32_t curve = Add(kEntCurve, pts);
  Select({line, skipped, curve});
  const auto before = Fresh();
  ASSERT_EQ(Run(kCmdLineToCurve), 1);
  // The conversion changes the type in place: the entity keeps its number, so the same index is
  // read before and after.
  EXPECT_EQ(doc.GetEntityType(line), kEntCurve);
  EXPECT_EQ(doc.GetEntityType(skipped), kEntVector);
  EXPECT_EQ(doc.GetEntityType(curve), kEntCurve);
  const auto got = PointsOf(line);
  ASSERT_EQ(got.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) ExpectXYZ(got[i], pts[i]);
  ExpectUndoRestores(before, "line to curve");

  Select({curve});
  // The way back needs its own snapshot, because the selection has changed since the first one and
  // the Undo above has used the history.
  const auto beforeBack = Fresh();
  ASSERT_EQ(Run(kCmdCurveToLine), 1);
  EXPECT_EQ(doc.GetEntityType(curve), kEntVector);
  ExpectUndoRestores(beforeBack, "curve to line");
}

// ---- Smooth -----------------------------------------------------------------

TEST(SmoothPointsTest, EndsKeptInnerPointsAveragedInFives) {
  // The inner points 1 to count - 2 are taken in groups of five, and each group becomes its
  // average. A last group of two to four is averaged as well, but a single leftover is dropped.
  // With 9 points the inner ones are 1 to 7: 1 to 5 give 3, and 6 and 7 give 6.5. With 8 points
  // the 6 is left alone and vanishes.
  struct Case {
    int count;
    std::vector<double> wantX;
  };
  // x = index: group averages are the middle indices.
  const Case cases[] = {
      {2, {0, 1}},
      {3, {0, 2}},           // the only inner point is a single leftover
      {8, {0, 3, 7}},        // 5 averaged, the single leftover dropped
      {9, {0, 3, 6.5, 8}},   // 5 and 2
      {12, {0, 3, 8, 11}},   // 5 and 5
      {13, {0, 3, 8, 12}},   // 5, 5 and a dropped single
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<PointRecord> p;
    for (int i = 0; i < c.count; ++i) p.push_back(Pt(i, 2 * i));
    // The result is written over the front of the same array and the new count returned. The
    // vector keeps its old size, so only the first m points may be read afterwards.
    const std::int32_t m = SmoothPoints(p.data(), c.count);
    ASSERT_EQ(m, static_cast<std::int32_t>(c.wantX.size()));
    for (std::int32_t i = 0; i < m; ++i) {
      EXPECT_DOUBLE_EQ(p[i].x, c.wantX[i]) << i;
      EXPECT_DOUBLE_EQ(p[i].y, 2 * c.wantX[i]) << i;
    }
  }
}

// Two of the selected entities shrink from 8 to 3 points, with unselected ones between and behind
// them. The run lengths go from 8, 2, 2, 8, 2 to 3, 2, 2, 3, 2, so 10 instead of 20 points precede
// the last entity. Its points and those of the line between must move along without changing.
TEST_F(LineEditTest, SmoothShrinksInPlaceAndClosesThePointTableOnce) {
  std::vector<PointRecord> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(Pt(10 * i, i % 2 ? 5 : -5));
  const std::int32_t first = Add(kEntVector, eight);
  const std::int32_t between = AddLine(0, 100, 50, 100);
  // With two points there is nothing to average: the line becomes a curve and keeps both ends.
  const std::int32_t two = AddLine(0, 200, 50, 250);
  const std::int32_t curve = Add(kEntCurve, eight);
  const std::int32_t last = Add(kEntCircleArc, {Pt(500, 500), Pt(510, 500)});
  Select({first, two, curve});
  const auto betweenBefore = PointsOf(between);
  const auto lastBefore = PointsOf(last);
  const auto before = Fresh();

  // A point is entered here as well, but the selection decides what is smoothed.
  ASSERT_EQ(Run(kCmdSmooth, {Pt(0, 0)}), 1);
  // snapshot::Take checks that the point runs follow each other without gaps.
  snapshot::Take(doc);
  EXPECT_EQ(doc.GetEntityType(first), kEntCurve);
  EXPECT_EQ(doc.GetEntityPointCount(first), 3);
  EXPECT_EQ(doc.GetEntityPointCount(curve), 3);
  EXPECT_EQ(doc.GetEntityType(two), kEntCurve);
  EXPECT_EQ(doc.GetEntityPointCount(two), 2);
  EXPECT_EQ(doc.GetEntityType(between), kEntVector);
  const auto smooth = PointsOf(first);
  ExpectXYZ(smooth[0], eight[0]);
  ExpectXYZ(smooth[1], Pt(30, 1));  // points 1 to 5: x 10..50, y +5 -5 +5 -5 +5
  ExpectXYZ(smooth[2], eight[7]);
  const auto b = PointsOf(between);
  const auto l = PointsOf(last);
  ASSERT_EQ(b.size(), betweenBefore.size());
  ASSERT_EQ(l.size(), lastBefore.size());
  for (std::size_t i = 0; i < b.size(); ++i) ExpectXYZ(b[i], betweenBefore[i]);
  for (std::size_t i = 0; i < l.size(); ++i) ExpectXYZ(l[i], lastBefore[i]);
  // The work mark may be set only while the command runs; one left behind on an entity would show
  // up here.
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) EXPECT_EQ(doc.GetEntityFlags(e) & kMarkWork, 0) << e;
  ExpectUndoRestores(before, "smooth");
}

TEST_F(LineEditTest, SmoothWithoutSelectionTakesThePickedLineAndUndoesIt) {
  std::vector<PointRecord> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(Pt(10 * i, 0));
  const std::int32_t line = Add(kEntVector, eight);
  AddLine(0, 300, 100, 300);
  const auto before = Fresh();
  // The pick lies on the line between its vertices at x 30 and 40; the other line is 300 away and
  // cannot be meant.
  ASSERT_EQ(Run(kCmdSmooth, {Pt(35, 0)}), 1);
  EXPECT_EQ(doc.GetEntityPointCount(line), 3);
  EXPECT_FALSE(doc.GetEntityFlags(line) & kMarkSelected) << "selected only while it is smoothed";
  ExpectUndoRestores(before, "picked smooth");
}

// The pick is thousands of units from the only line. The command has to return 0 and leave no
// trace, not even an undo mark.
TEST_F(LineEditTest, SmoothWithNothingUnderThePickFailsUnchanged) {
  AddLine(0, 0, 100, 0);
  const auto before = Fresh();
  EXPECT_EQ(Run(kCmdSmooth, {Pt(5000, 5000)}), 0);
  ExpectUnchanged(before, "nothing picked");
}

// ---- Segment ----------------------------------------------------------------

TEST(CutIntoPiecesTest, EqualPiecesAndTheRemainderRule) {
  struct Case {
    const char* name;
    std::vector<PointRecord> line;
    int parts;
    std::vector<std::vector<PointRecord>> want;
  };
  const Case cases[] = {
      {"square in four, one piece per side",
       {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)},
       4,
       {{Pt(0, 0), Pt(10, 0)}, {Pt(10, 0), Pt(10, 10)}, {Pt(10, 10), Pt(0, 10)}, {Pt(0, 10), Pt(0, 0)}}},
      {"open line in four", {Pt(0, 0), Pt(8, 0)}, 4,
       {{Pt(0, 0), Pt(2, 0)}, {Pt(2, 0), Pt(4, 0)}, {Pt(4, 0), Pt(6, 0)}, {Pt(6, 0), Pt(8, 0)}}},
      {"cut points across a vertex keep it", {Pt(0, 0), Pt(3, 0), Pt(3, 3)}, 2,
       {{Pt(0, 0), Pt(3, 0)}, {Pt(3, 0), Pt(3, 3)}}},
      {"pieces across vertices", {Pt(0, 0), Pt(4, 0), Pt(4, 2)}, 2,
       {{Pt(0, 0), Pt(3, 0)}, {Pt(3, 0), Pt(4, 0), Pt(4, 2)}}},
      {"zero-length steps add nothing", {Pt(0, 0), Pt(0, 0), Pt(6, 0)}, 3,
       {{Pt(0, 0), Pt(2, 0)}, {Pt(2, 0), Pt(4, 0)}, {Pt(4, 0), Pt(6, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<PointRecord>> pieces;
    ASSERT_TRUE(CutIntoPieces(c.line.data(), static_cast<std::int32_t>(c.line.size()), c.parts, pieces));
    ASSERT_EQ(pieces.size(), c.want.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_EQ(pieces[i].size(), c.want[i].size()) << "piece " << i;
      for (std::size_t k = 0; k < pieces[i].size(); ++k) ExpectXYZ(pieces[i][k], c.want[i][k], "point", 1e-9);
    }
  }
  // Two equal points have a total length of 0, from which no piece length can be derived, so the
  // call returns false.
  std::vector<std::vector<PointRecord>> none;
  const PointRecord still[2] = {Pt(1, 1), Pt(1, 1)};
  EXPECT_FALSE(CutIntoPieces(still, 2, 3, none)) << "a line without length";
}

TEST_F(LineEditTest, SegmentReplacesTheSquareByFourSidesWithItsPen) {
  app().m_cmdOptions.segmentParts = 4;
  const std::int32_t square = Add(kEntVector, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)});
  doc.SetEntityColor(square, kRed);
  doc.SetEntityLineType(square, 2);
  AddLine(500, 500, 600, 500);
  const auto before = Fresh();
  ASSERT_EQ(Run(kCmdSegment, {Pt(50, 0)}), 1);
  // The square is removed and four sides are added: 2 - 1 + 4 = 5. The far line drops to entity 0
  // and the sides take 1 to 4. The perimeter of 400 gives pieces of 100, exactly one side each.
  ASSERT_EQ(doc.GetEntityCount(), 5);
  for (std::int32_t e = 1; e < 5; ++e) {
    EXPECT_EQ(doc.GetEntityType(e), kEntVector);
    EXPECT_EQ(doc.GetEntityPointCount(e), 2);
    EXPECT_EQ(doc.GetEntityColor(e), kRed);
    EXPECT_EQ(doc.GetEntityLineType(e), 2);
  }
  ExpectXYZ(PointsOf(1)[1], Pt(100, 0));
  ExpectXYZ(PointsOf(4)[0], Pt(0, 100));
  // Removing the square and adding four lines counts as one step; otherwise a single Undo would
  // bring back only part of the drawing.
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  ExpectUndoRestores(before, "segment");
}

// A circle stored as centre and one point has no ends of its own, so the entered point sets the
// first cut. The stored point at 0 degrees plays no part: the pieces run 45 to 135, 135 to 225,
// 225 to 315 and 315 to 405 degrees.
TEST_F(LineEditTest, SegmentOfAFullCircleStartsAtTheEnteredPoint) {
  app().m_cmdOptions.segmentParts = 4;
  Add(kEntCircleArc, {Pt(0, 0), Pt(100, 0)});
  const auto before = Fresh();
  // Entered on the circle at 45 degrees.
  ASSERT_EQ(Run(kCmdSegment, {AtAngle(45.0)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto arc = PointsOf(i);
    // Centre, start and end are read by index below, so at least three points must be there; more
    // are allowed.
    ASSERT_GE(arc.size(), 3u);
    EXPECT_EQ(doc.GetEntityType(i), kEntCircleArc);
    ExpectXYZ(arc[0], Pt(0, 0), "centre", 1e-9);
    ExpectXYZ(arc[1], AtAngle(45.0 + 90.0 * i), "start", 1e-9);
    ExpectXYZ(arc[2], AtAngle(45.0 + 90.0 * (i + 1)), "end", 1e-9);
  }
  ExpectUndoRestores(before, "segment circle");
}

// An arc has its own ends, so the pick at 20 degrees only chooses it. The cuts stay at 0, 30, 60
// and 90 degrees instead of starting from the pick.
TEST_F(LineEditTest, SegmentOfAnArcRunsFromItsStartToItsEnd) {
  app().m_cmdOptions.segmentParts = 3;
  // A quarter arc from 0 to 90 degrees (centre, start, end).
  Add(kEntCircleArc, {Pt(0, 0), Pt(90, 0), Pt(0, 90)});
  ASSERT_EQ(Run(kCmdSegment, {AtAngle(20.0, 90.0)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto arc = PointsOf(i);
    ExpectXYZ(arc[1], AtAngle(30.0 * i, 90.0), "start", 1e-9);
    ExpectXYZ(arc[2], AtAngle(30.0 * (i + 1), 90.0), "end", 1e-9);
  }
}

// Segment's failures: nothing under the pick, a line of no length, more
// points than the expansion area holds. The drawing, marks and stores stay.
TEST_F(LineEditTest, SegmentFailuresLeaveEverythingAsItWas) {
  app().m_cmdOptions.segmentParts = 4;
  struct Case {
    const char* name;
    std::vector<PointRecord> line;
    PointRecord at;
  };
  std::vector<PointRecord> tooMany;
  // The loop includes its upper bound, so this line has one point more than the area holds.
  // Dropping the last point gives the longest line that still fits, which pins the limit from both
  // sides.
  for (std::int32_t i = 0; i <= kSegmentAreaPoints; ++i) tooMany.push_back(Pt(i, i % 2));
  std::vector<PointRecord> fits(tooMany.begin(), tooMany.end() - 1);
  const Case cases[] = {
      {"nothing under the pick", {Pt(0, 0), Pt(100, 0)}, Pt(3000, 3000)},
      {"no length", {Pt(10, 10), Pt(10, 10), Pt(10, 10)}, Pt(10, 10)},
      {"more points than the area", tooMany, Pt(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    Add(kEntVector, c.line);
    AddLine(-500, -500, -400, -500);
    const auto before = Fresh();
    // Boxes add up over the cases, so the count is taken before each run and must grow by exactly
    // one.
    const int failures = FailureBoxes();
    EXPECT_EQ(Run(kCmdSegment, {c.at}), 0);
    ExpectUnchanged(before, c.name);
    EXPECT_EQ(FailureBoxes(), failures + 1) << "the failure is reported";
  }
  doc.ResetDocument();
  Add(kEntVector, fits);
  Fresh();
  EXPECT_EQ(Run(kCmdSegment, {Pt(0, 0)}), 1) << "a line that just fits is divided";
}

}  // namespace
}  // namespace dispatchtest
