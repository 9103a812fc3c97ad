// The point edits through the dispatch on the document's pick record: add
// a point, extend or shorten, cut in two, remove a point; each undone
// exactly by one Undo, each failure leaving the tables as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "commands/edit/lineeditfixture.h"
#include "commands/edit/lineeditwork.h"
#include "platform/memory/memory.h"
#include "view/preview/resizepreview.h"

namespace dispatchtest {
namespace {

// The ids go to Run, which takes the points entered for the command. 10502 works on the line in
// the pick record a test sets up beforehand, whereas 10522 finds its line from its own first
// point, so that test sets no pick record.
constexpr std::uint16_t kCmdAddPoint = 10501;
constexpr std::uint16_t kCmdExtendPicked = 10502;
constexpr std::uint16_t kCmdCutLine = 10503;
constexpr std::uint16_t kCmdRemovePoint = 10504;
constexpr std::uint16_t kCmdExtend = 10522;
constexpr std::int16_t kSolid = 3;
// Both values differ from the 0 that the first piece of a cut arrow must show, so the cut test can
// tell which piece kept the arrow's attributes.
constexpr float kArrowThickness = 2.0f;
constexpr std::int8_t kArrowLineType = 4;

// The tests share an order: build the entity, set the pick record, take the snapshot, then run the
// command. The snapshot has to come after the set-up, because it is the state that a refusal must
// leave and that Undo must bring back.
class PointEditTest : public LineEditFixture {};

// ---- Add a point -------------------------------------------------------------

TEST_F(PointEditTest, AddPointInsertsBeforeThePickedSegmentsEnd) {
  // The pick index names the end point of the picked segment. Index 2 is the segment from (100,0)
  // to (100,100), so the new point becomes point 2 and the old point 2 moves to 3.
  const std::int32_t line = Add(kEntVector, {Pt(0, 0), Pt(100, 0), Pt(100, 100)});
  // A second entity makes the renumbering visible: once the polyline is removed this line slides
  // down to index 0, and the polyline's replacement is found at index 1.
  AddLine(500, 0, 600, 0);
  Select({line});
  PickRecord(line, 2, Pt(100, 50));
  const auto before = Fresh();
  ASSERT_EQ(Run(kCmdAddPoint, {Pt(100, 50), Pt(120, 50)}), 1);
  // The new entity is appended; the old one went.
  ASSERT_EQ(doc.GetEntityCount(), 2);
  const auto got = PointsOf(1);
  ASSERT_EQ(got.size(), 4u);
  ExpectXYZ(got[1], Pt(100, 0));
  ExpectXYZ(got[2], Pt(120, 50));
  ExpectXYZ(got[3], Pt(100, 100));
  ExpectUndoRestores(before, "add point");
}

// The entered point (50,50,0) lies off the plane z = x. Dropped along the normal (1,0,-1) it moves
// by -25 in x and +25 in z, which gives (25,50,25).
TEST_F(PointEditTest, AddPointToAPlaneLaysItIntoThePlane) {
  doc.m_n2DDrawing = 0;
  // A plane tilted about y: z = x.
  const std::int32_t plane =
      Add(kEntPlane, {Pt(0, 0, 0), Pt(100, 0, 100), Pt(100, 100, 100), Pt(0, 100, 0)});
  PickRecord(plane, 1, Pt(50, 0, 50));
  const auto before = Fresh();
  ASSERT_EQ(Run(kCmdAddPoint, {Pt(50, 0, 50), Pt(50, 50, 0)}), 1);
  const auto got = PointsOf(doc.GetEntityCount() - 1);
  ASSERT_EQ(got.size(), 6u);
  // Straight across onto the plane.
  ExpectXYZ(got[1], Pt(25, 50, 25), "the point lies in the plane", 1e-9);
  ExpectUndoRestores(before, "add point to a plane");
}

// The entity is appended anew with its text (a hatch its pattern name).
TEST_F(PointEditTest, AddAndRemoveCarryTheText) {
  const std::string pattern = "CROSS";
  // Both commands run on the same pick. Point 1 at (50,0) lies on the straight edge from (0,0) to
  // (100,0), so removing it keeps the outline's shape and leaves enough points for the hatch to
  // survive.
  for (const std::uint16_t command : {kCmdAddPoint, kCmdRemovePoint}) {
    SCOPED_TRACE(command);
    doc.ResetDocument();
    const std::int32_t e =
        Add(kEntHatch, {Pt(0, 0), Pt(50, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)}, pattern);
    std::string stored;
    doc.GetEntityTextCString(e, stored);
    // Checked before the command, so that a text lost while building the entity isn't blamed on
    // the edit.
    ASSERT_EQ(stored, pattern);
    PickRecord(e, 1, Pt(50, 0));
    const auto before = Fresh();
    ASSERT_EQ(Run(command, {Pt(50, 0), Pt(25, 5)}), 1);
    std::string text;
    doc.GetEntityTextCString(doc.GetEntityCount() - 1, text);
    EXPECT_EQ(text, pattern);
    ExpectUndoRestores(before, "with its text");
  }
}

// Refusals change nothing: a plane of a solid, an entity whose points
// already fill the work buffer.
TEST_F(PointEditTest, AddPointRefusalsLeaveEverythingAsItWas) {
  struct Case {
    const char* name;
    int points;
    unsigned type;
    std::int16_t solid;
  };
  const Case cases[] = {
      {"a plane of a solid", 4, kEntPlane, kSolid},
      {"an entity of 5000 points", kPointEditCapacity, kEntVector, 0},
      {"an entity of 4999 points", kPointEditCapacity - 1, kEntVector, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    std::vector<PointRecord> pts;
    // The y values run 0, 0, 10, 10 and repeat, so the four points of the plane case are not all
    // on one line and neighbouring points never coincide.
    for (int i = 0; i < c.points; ++i) pts.push_back(Pt(i, (i / 2) % 2 ? 10 : 0));
    std::int32_t e = -1;
    // The two large cases take this branch, and the plane of four points goes through the
    // fixture's Add.
    if (c.points >= PointWorkBuffer::kCapacity - 1) {
      // More than a buffer the add fills: stored directly.
      EntityRecord r{};
      r.entityType = static_cast<std::uint8_t>(c.type);
      ASSERT_EQ(doc.AppendEntityWithPoints(r, nullptr, pts.data(), c.points, 0, 0), 1);
      // An append puts the entity at the end of the table, so its index is the count less one.
      e = doc.GetEntityCount() - 1;
    } else {
      e = Add(c.type, pts);
    }
    doc.SetEntitySolid(e, c.solid);
    PickRecord(e, 1, pts[0]);
    const auto before = Fresh();
    EXPECT_EQ(Run(kCmdAddPoint, {pts[0], Pt(3, 7)}), 0);
    ExpectUnchanged(before, c.name);
  }
}

// The counterpart of the refusals: an entity two points short of the capacity is accepted and ends
// one short of it, while one more point at the start is refused. With a capacity of 5000, 4998
// points grow to 4999, and 4999 points are turned down.
TEST_F(PointEditTest, AddPointJustBelowTheLimitIsTaken) {
  std::vector<PointRecord> pts;
  for (int i = 0; i < kPointEditCapacity - 2; ++i) pts.push_back(Pt(i, 0));
  const std::int32_t e = Add(kEntVector, pts);
  PickRecord(e, 1, pts[0]);
  Fresh();
  ASSERT_EQ(Run(kCmdAddPoint, {pts[0], Pt(0.5, 3)}), 1);
  EXPECT_EQ(doc.GetEntityPointCount(doc.GetEntityCount() - 1), kPointEditCapacity - 1);
}

// ---- Extend ----------------------------------------------------------------------

TEST_F(PointEditTest, ExtendMovesTheNearerEndToTheFootOfTheNewPoint) {
  struct Case {
    const char* name;
    std::vector<PointRecord> line;
    std::int32_t index;
    PointRecord pick;
    PointRecord target;
    std::vector<PointRecord> want;
  };
  const Case cases[] = {
      {"longer along the line", {Pt(0, 0), Pt(100, 0)}, 1, Pt(90, 0), Pt(150, 0), {Pt(0, 0), Pt(150, 0)}},
      {"shorter, the first end", {Pt(0, 0), Pt(100, 0)}, 0, Pt(10, 0), Pt(30, 0), {Pt(30, 0), Pt(100, 0)}},
      {"off the direction: the foot of the perpendicular", {Pt(0, 0), Pt(100, 100)}, 1, Pt(90, 90), Pt(200, 100),
       {Pt(0, 0), Pt(150, 150)}},
      {"last segment of a polyline, its coinciding end points too",
       {Pt(0, 0), Pt(0, 100), Pt(100, 100), Pt(100, 100)}, 2, Pt(50, 100), Pt(180, 30),
       {Pt(0, 0), Pt(0, 100), Pt(180, 100), Pt(180, 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t e = Add(kEntVector, c.line);
    PickRecord(e, c.index, c.pick);
    const auto before = Fresh();
    ASSERT_EQ(Run(kCmdExtendPicked, {c.pick, c.target}), 1);
    // Extending edits the entity in place, so it is read back under its old index, unlike adding
    // or removing a point, where the result is appended.
    const auto got = PointsOf(e);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ExpectXYZ(got[i], c.want[i], "point", 1e-9);
    ExpectUndoRestores(before, c.name);
  }
}

// Two ways to have no end to move: a middle segment has a neighbour on both sides, so neither of
// its ends is free, and coinciding points give no direction to project the target onto.
TEST_F(PointEditTest, ExtendWithoutAnEndToMoveFailsUnchanged) {
  struct Case {
    const char* name;
    std::vector<PointRecord> line;
    std::int32_t index;
    PointRecord pick;
  };
  const Case cases[] = {
      {"picked on the middle segment", {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100)}, 2, Pt(100, 50)},
      {"all points coincide", {Pt(5, 5), Pt(5, 5)}, 1, Pt(5, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t e = Add(kEntVector, c.line);
    PickRecord(e, c.index, c.pick);
    const auto before = Fresh();
    EXPECT_EQ(Run(kCmdExtendPicked, {c.pick, Pt(300, 300)}), 0);
    ExpectUnchanged(before, c.name);
  }
}

// Extend (10522) picks the line itself and keeps it as the command's
// item; the rubber band's preview stores nothing and hands back the moved
// end and its neighbour.
TEST_F(PointEditTest, ExtendPicksTheLineAndPreviewsWithoutStoring) {
  const std::int32_t e = AddLine(0, 0, 100, 0);
  const auto before = Fresh();
  Enter(kCmdExtend, {Pt(95, 0)});
  // The array is both input and output: the pick point and the cursor go in, and the moved end and
  // its neighbour come back in their places. The cursor (140,20) projects to (140,0).
  PointRecord band[2] = {Pt(95, 0), Pt(140, 20)};
  ASSERT_EQ(CHALVCmdExec(&doc).ExtendLine(kCmdExtend, band, 2, 1), 1);
  ExpectXYZ(band[0], Pt(140, 0), "moved end");
  ExpectXYZ(band[1], Pt(0, 0), "its neighbour");
  ExpectUnchanged(before, "the preview stores nothing");
  CHALVDoc::CommandItem items[CHALVDoc::kCommandMaxItems]{};
  ASSERT_GE(doc.GetCommandItems(items, CHALVDoc::kCommandMaxItems), 1);
  EXPECT_EQ(items[0].entity, e);

  // The real run continues the entry opened above: its second point is added and the command
  // dispatched before the entry is popped. The first snapshot still serves for the Undo check,
  // since the preview stored nothing.
  ASSERT_EQ(doc.AddCommandPoint(Pt(140, 20)), 1);
  ASSERT_EQ(doc.DispatchCommand(kCmdExtend, 0), 1);
  doc.PopCommandEntry();
  ExpectXYZ(PointsOf(e)[1], Pt(140, 0));
  ExpectUndoRestores(before, "extend");
}

// ---- Cut ------------------------------------------------------------------------------

TEST_F(PointEditTest, CutSplitsAtTheFootAndTheArrowHeadStaysWithTheSecondPiece) {
  const std::int32_t arrow = Add(kEntArrow, {Pt(0, 0), Pt(100, 0), Pt(100, 100)});
  doc.SetEntityThickness(arrow, kArrowThickness);
  doc.SetEntityLineType(arrow, kArrowLineType);
  // The pick lies 7 off the line, so the cut falls at its foot (40,0) on the first segment. That
  // point ends the first piece and starts the second, giving two and three points.
  PickRecord(arrow, 1, Pt(40, 7));
  const auto before = Fresh();
  ASSERT_EQ(Run(kCmdCutLine), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  const auto first = PointsOf(0);
  const auto second = PointsOf(1);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 3u);
  ExpectXYZ(first[0], Pt(0, 0));
  ExpectXYZ(first[1], Pt(40, 0));
  ExpectXYZ(second[0], Pt(40, 0));
  ExpectXYZ(second[2], Pt(100, 100));
  EXPECT_EQ(doc.GetEntityType(0), kEntVector);
  EXPECT_EQ(doc.GetEntityLineType(0), 0);
  EXPECT_EQ(doc.GetEntityThickness(0), 0.0);
  EXPECT_EQ(doc.GetEntityType(1), kEntArrow);
  EXPECT_EQ(doc.GetEntityLineType(1), kArrowLineType);
  EXPECT_EQ(doc.GetEntityThickness(1), kArrowThickness);
  ExpectUndoRestores(before, "cut");
}

TEST_F(PointEditTest, CutFailuresLeaveEverythingAsItWas) {
  const std::int32_t line = AddLine(0, 0, 100, 0);
  const std::int32_t plane = Add(kEntPlane, {Pt(0, 10), Pt(10, 10), Pt(10, 20)});
  {
    PickRecord(line, 1, Pt(50, 0));
    const auto before = Fresh();
    // Declared after the snapshot, so only what follows in this block runs short of memory. The
    // braces end the failure before the plane case, which must be refused for its type and not for
    // lack of memory.
    const platform::ScopedAllocFailure noMemory;
    // Called directly, so that the refused allocation is met by the cut itself and not by the
    // dispatch around it.
    EXPECT_EQ(CHALVCmdExec(&doc).CutLine(), 0);
    ExpectUnchanged(before, "without its work block");
  }
  PickRecord(plane, 1, Pt(5, 10));
  const auto before = Fresh();
  EXPECT_EQ(Run(kCmdCutLine), 0);
  ExpectUnchanged(before, "a plane is not cut");
}

// ---- Remove ----------------------------------------------------------------------------

TEST_F(PointEditTest, RemovePointAndTheKindsMinimum) {
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> points;
    std::int32_t index;
    std::vector<PointRecord> want;  // empty: the entity goes
  };
  const Case cases[] = {
      {"inner point of a polyline", kEntVector, {Pt(0, 0), Pt(50, 50), Pt(100, 0)}, 1, {Pt(0, 0), Pt(100, 0)}},
      {"a 2-point line goes", kEntVector, {Pt(0, 0), Pt(100, 0)}, 1, {}},
      {"a plane's first point: it stays closed", kEntPlane,
       {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)}, 0,
       {Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(10, 0)}},
      {"a 4-point plane goes", kEntPlane, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 0)}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t e = Add(c.type, c.points);
    // This line outlives each case: it is the one entity left when the edited one goes, and
    // otherwise it slides to index 0 with the shortened entity appended at 1.
    AddLine(500, 500, 600, 500);
    PickRecord(e, c.index, c.points[static_cast<std::size_t>(c.index)]);
    const auto before = Fresh();
    ASSERT_EQ(Run(kCmdRemovePoint), 1);
    if (c.want.empty()) {
      EXPECT_EQ(doc.GetEntityCount(), 1);
    } else {
      ASSERT_EQ(doc.GetEntityCount(), 2);
      const auto got = PointsOf(1);
      ASSERT_EQ(got.size(), c.want.size());
      for (std::size_t i = 0; i < got.size(); ++i) ExpectXYZ(got[i], c.want[i]);
      EXPECT_EQ(doc.GetEntityType(1), c.type);
    }
    ExpectUndoRestores(before, c.name);
  }
}

}  // namespace
}  // namespace dispatchtest

namespace dispatchtest {
namespace {

constexpr std::uint16_t kCmdResize = 10382;
constexpr std::int32_t kOppositeCorner = 2;

// Resize takes the four corners the resize feedback gives: a text dragged
// by its opposite corner keeps its anchor and stays a box.
TEST_F(PointEditTest, ResizeWritesTheFeedbacksCorners) {
  const std::int32_t text =
      Add(kEntText2D, {Pt(10, 10), Pt(60, 10), Pt(10, 30), Pt(60, 30)}, "Label");
  Select({text});
  PickRecord(text, kOppositeCorner, Pt(60, 30));
  // Only the first element is set, to the cursor position. The feedback call replaces the array
  // with the four corners, which then serve as the expected result, so the command is held to what
  // the feedback shows.
  PointRecord want[4] = {Pt(90, 50)};
  ASSERT_EQ(DrawResizeFeedback(nullptr, &view, want, 0), 1);
  const auto before = Fresh();
  ASSERT_EQ(Run(kCmdResize, {Pt(90, 50)}), 1);
  const auto got = PointsOf(text);
  ASSERT_GE(got.size(), 4u);
  for (int i = 0; i < 4; ++i) ExpectXYZ(got[i], want[i], "the feedback's corner");
  ExpectXYZ(got[0], Pt(10, 10), "the anchor stays");
  // Without this, a feedback and a command that both left the box alone would agree and pass.
  EXPECT_NE(got[1].x, 60.0) << "resized";
  EXPECT_DOUBLE_EQ(got[3].x, got[1].x);
  ExpectUndoRestores(before, "resize");
}

// All four corners have y = 10, so the height is 0 and a scale found by dividing by it would be
// infinite or NaN. The command has to return 0, and the coordinates are also checked for NaN.
TEST_F(PointEditTest, ResizeOfABoxWithoutHeightChangesNothing) {
  const std::int32_t text = Add(kEntText2D, {Pt(10, 10), Pt(60, 10), Pt(10, 10), Pt(60, 10)}, "Flat");
  Select({text});
  PickRecord(text, kOppositeCorner, Pt(60, 10));
  const auto before = snapshot::Take(doc);
  EXPECT_EQ(Run(kCmdResize, {Pt(90, 50)}), 0);
  EXPECT_EQ(snapshot::Take(doc).content, before.content);
  for (const PointRecord& p : PointsOf(doc.GetEntityCount() - 1)) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
}

}  // namespace
}  // namespace dispatchtest
