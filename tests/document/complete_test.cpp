/*
 * Checks how a document completes a drawing command: the entered points go from the command stack
 * through a work buffer to the builder of the command's row, which adds the entities. Success
 * starts a new undo generation and drops the redo data, while failure takes back what the builder
 * added and reports once. Rows without a built-in builder are tested by supplying one through
 * CompletionBuilderScope, often one that records what it is handed. The fixtures build on each
 * other: a bare document, then an active view with a cursor point, then a painted view whose
 * pixels are compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "docfixture.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "document/workpoints.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "support/recordingmessagebox.h"
#include "view/halvview.h"

namespace {

using doctest::AddLine;
using doctest::Pt;

constexpr std::uint16_t kLine = 10025;
constexpr std::uint16_t kSketch = 10604;
constexpr std::uint16_t kOrthoLine = 10211;
constexpr std::uint16_t kHatch = 10540;
constexpr std::uint16_t kBox = 10029;  // a row whose builder comes later
constexpr std::uint16_t kExtrude = 10151;
constexpr std::uint16_t kSurfacePatch = 10205;
constexpr std::uint16_t kText2D = 10110;
constexpr std::uint16_t kBearing = 10605;
constexpr std::uint16_t kArray = 10392;
constexpr std::uint16_t kMerge = 10043;
constexpr std::uint16_t kInsertWithHandles = 10185;
constexpr std::uint16_t kPointMark = 10457;
constexpr std::uint16_t kLoadSymbol = 10471;
constexpr std::uint16_t kUserSymbol = 12000;  // runs as Load Symbol
constexpr std::uint16_t kPan = 10041;
constexpr std::int32_t kTooManyEntitiesMessage = 64047;
const std::string kFailed = "Command failed!";

class CompleteTest : public ::testing::Test {
 protected:
  // Tests with several cases call this again inside their loop, so that each case begins with a
  // reset document; the collected message boxes are not cleared by it.
  void SetUp() override { doc.ResetDocument(); }
  // A recorder a test installed captures its locals: it goes with the test.
  void TearDown() override { SetCommandRecorder(nullptr); }

  // Makes id the running command with the points entered.
  void Enter(std::uint16_t id, std::initializer_list<PointRecord> points) {
    // Pushes a new entry on each call and pops none itself. A failed ASSERT here ends only this
    // helper, not the test that called it.
    ASSERT_EQ(doc.PushCommandEntry(id, 0), 1);
    // Set before the points go in, so that the command is already the running one while they are
    // added.
    doc.m_wRunningCommand = id;
    for (const PointRecord& p : points) ASSERT_EQ(doc.AddCommandPoint(p), 1);
  }

  std::vector<int> UndoMarks() {
    std::vector<int> marks;
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) marks.push_back(GetUndoMark(doc, i));
    return marks;
  }

  std::vector<PointRecord> EntityPoints(std::int32_t entity) {
    // GetEntityPoints is given no size, so the buffer has to hold the largest number of points an
    // entity can have.
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }

  // Three older entities: saved with the drawing (-1), the latest step (1)
  // and three steps ago (3); an undo copy of age 2 and something to redo.
  void MakeHistory() {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(AddLine(doc, i, 0, i, 5), 1);
    SetUndoMark(doc, 0, -1);
    SetUndoMark(doc, 1, 1);
    SetUndoMark(doc, 2, 3);
    EntityRecord copy;
    doc.GetEntityRecord(1, copy);
    copy.stringId = 0;
    ASSERT_EQ(AppendUndoRecord(doc, copy, nullptr), 1);
    SetUndoRecordMark(doc, 0, 2);
    ASSERT_EQ(AppendRedoRecord(doc, copy, nullptr), 1);
    ASSERT_NE(AddRedoString(doc, "redo text"), 0);
    doc.m_nRedoSteps = 1;
    doc.m_nUndoSteps = 1;
  }

  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  CHALVDoc doc;
};

// A builder that adds one line and succeeds.
int AddOneLine(CHALVDoc& d, std::uint16_t, PointRecord*, std::int32_t) { return AddLine(d, 0, 0, 9, 9); }

// ---- The undo generation ------------------------------------------------------------

TEST_F(CompleteTest, LineAndSketchAddOneVectorAndStartANewGeneration) {
  for (const std::uint16_t id : {kLine, kSketch}) {
    SCOPED_TRACE(id);
    SetUp();
    MakeHistory();
    Enter(id, {Pt(1, 2), Pt(4, 6), Pt(9, 6)});
    ASSERT_EQ(doc.CompleteDrawingCommand(id), 1);

    ASSERT_EQ(doc.GetEntityCount(), 4);
    EXPECT_EQ(doc.GetEntityType(3), static_cast<unsigned>(kEntVector));
    const std::vector<PointRecord> pts = EntityPoints(3);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[1].x, 4.0);
    EXPECT_EQ(pts[2].y, 6.0);
    // Older marks one step older (the saved one stays), the new one the latest.
    EXPECT_EQ(UndoMarks(), (std::vector<int>{-1, 2, 4, 1}));
    EXPECT_EQ(GetUndoRecordMark(doc, 0), 3);
    EXPECT_EQ(doc.m_nUndoSteps, 1);
    // Redo is gone with its copies and strings.
    EXPECT_EQ(doc.m_nRedoSteps, 0);
    EXPECT_EQ(doc.RedoTables().entityCount, 0);
    EXPECT_EQ(doc.RedoTables().pointCount, 0);
    EXPECT_EQ(doc.RedoTables().text.GetLastUsedByte(), TextPool::kInitialLastUsed);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(doc.Redo(), 0);
  }
}

// A Sketch piece takes as many points as the work buffer holds, as many as
// an entity holds: it is stored as one polyline of them all (it had been
// split in two when the store held one point less).
TEST_F(CompleteTest, APieceOfAFullBufferBecomesOnePolylineOfAllItsPoints) {
  constexpr std::int32_t kFull = CHALVDoc::kCommandMaxPoints;
  for (const std::uint16_t id : {kLine, kSketch}) {
    SCOPED_TRACE(id);
    SetUp();
    ASSERT_EQ(doc.PushCommandEntry(id, 0), 1);
    doc.m_wRunningCommand = id;
    // x grows by one with each point, so no point repeats an earlier one and none gets weight 0.
    for (std::int32_t i = 0; i < kFull; ++i) ASSERT_EQ(doc.AddCommandPoint(Pt(i, i % 7)), 1);
    const std::int32_t before = doc.GetEntityCount();
    ASSERT_EQ(doc.CompleteDrawingCommand(id), 1);
    ASSERT_EQ(doc.GetEntityCount(), before + 1);
    const std::vector<PointRecord> line = EntityPoints(before);
    ASSERT_EQ(line.size(), static_cast<std::size_t>(kFull));
    EXPECT_EQ(line.front().x, 0.0);
    EXPECT_EQ(line.back().x, kFull - 1.0);
  }
}

// Surface Patch, and Extrude without the along-a-curve option, save their
// own undo step: the completion leaves the undo copies' ages alone.
TEST_F(CompleteTest, UndoCopiesAgeExceptAfterSurfacePatchAndPlainExtrude) {
  struct Case {
    std::uint16_t id;
    int alongCurve;
    int copyAging;
  };
  // Copies age by one unless the command took its own undo step. The last case shows that the
  // along-a-curve option makes no difference to Surface Patch.
  const Case cases[] = {
      {kBox, 0, 1}, {kSurfacePatch, 0, 0}, {kExtrude, 0, 0}, {kExtrude, 1, 1}, {kSurfacePatch, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " along " << c.alongCurve);
    SetUp();
    MakeHistory();
    scoped.app.m_cmdOptions.extrudeAlongCurve = c.alongCurve;
    // The copy's age as the builder finds it (after the command's own
    // undo step, if any); what follows is the completion's.
    int copyAtBuild = 0;
    CompletionBuilderScope builder(c.id, [&](CHALVDoc& d, std::uint16_t id, PointRecord* p, std::int32_t n) {
      copyAtBuild = GetUndoRecordMark(d, 0);
      return AddOneLine(d, id, p, n);
    });
    Enter(c.id, {Pt(0, 0), Pt(1, 1)});
    ASSERT_EQ(doc.CompleteDrawingCommand(c.id), 1);
    const std::int32_t last = doc.GetEntityCount() - 1;
    EXPECT_EQ(GetUndoMark(doc, last), 1);
    EXPECT_EQ(GetUndoMark(doc, 0), -1);
    EXPECT_EQ(doc.m_nRedoSteps, 0);
    // Compares the age seen by the builder with the age at the end, since the command's own step
    // may have aged the copy earlier. A copy found at age 2 must end at 3 where copyAging is 1 and
    // at 2 where it is 0.
    EXPECT_EQ(GetUndoRecordMark(doc, 0) - copyAtBuild, c.copyAging);
  }
}

// ---- Failure ------------------------------------------------------------------------------

TEST_F(CompleteTest, FailedBuilderLeavesTheDrawingAsBeforeWithOneReport) {
  struct Case {
    std::int32_t extraBefore;  // left over from an earlier command
    std::int32_t extraByBuilder;
    std::string message;
  };
  // The middle case sets an id before the command starts and expects it not to reach the report;
  // in the last one the builder sets it, and its text follows on a second line.
  const Case cases[] = {
      {0, 0, kFailed},
      {kTooManyEntitiesMessage, 0, kFailed},  // cleared at the start
      {0, kTooManyEntitiesMessage, kFailed + "\nToo many entities in the drawing!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    boxes.boxes.clear();
    MakeHistory();
    // Puts a string in the pool before the command, so the rollback can be seen to stop at the
    // right place: this text must survive while the builder's strings go.
    ASSERT_EQ(doc.AddEntity(kEntText2D, doctest::Points{Pt(0, 0)}.data(), 1, "kept", 0), 1);
    const std::int32_t entities = doc.GetEntityCount();
    const std::int32_t points = doc.GetPointCount();
    const std::int32_t poolBytes = doc.Strings().GetLastUsedByte();
    const std::vector<int> marks = UndoMarks();
    scoped.app.m_nExtraMessageId = c.extraBefore;

    std::vector<std::int32_t> builderStrings;
    CompletionBuilderScope builder(kBox, [&](CHALVDoc& d, std::uint16_t, PointRecord*, std::int32_t) {
      AddLine(d, 0, 0, 1, 1);
      doctest::Points at{Pt(2, 2)};
      d.AddEntity(kEntText2D, at.data(), 1, "made and dropped", 0);
      // Both kinds of string are remembered: one owned by an entity that will be dropped and one
      // that no entity ever refers to. Deleting the dropped entities' strings alone would leave
      // the second in the pool.
      builderStrings.push_back(d.GetEntityStringId(d.GetEntityCount() - 1));
      builderStrings.push_back(d.AddString("never given to an entity"));
      AddLine(d, 5, 5, 6, 6);
      if (c.extraByBuilder) scoped.app.m_nExtraMessageId = c.extraByBuilder;
      return 0;
    });
    Enter(kBox, {Pt(0, 0), Pt(3, 3)});
    EXPECT_EQ(doc.CompleteDrawingCommand(kBox), 0);

    EXPECT_EQ(doc.GetEntityCount(), entities);
    EXPECT_EQ(doc.GetPointCount(), points);
    // An offset of 0 shows that the string is gone; the pool's last used byte must be back at its
    // earlier value as well.
    for (std::int32_t id : builderStrings) EXPECT_EQ(doc.Strings().GetStringOffset(id), 0) << id;
    EXPECT_EQ(doc.Strings().GetLastUsedByte(), poolBytes);
    std::string text;
    doc.GetEntityTextCString(entities - 1, text);
    EXPECT_EQ(text.substr(0, 4), "kept");
    // The history is untouched.
    EXPECT_EQ(UndoMarks(), marks);
    // Still age 2, with the redo step kept below: a failed command neither ages the copies nor
    // drops the redo data.
    EXPECT_EQ(GetUndoRecordMark(doc, 0), 2);
    EXPECT_EQ(doc.m_nRedoSteps, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.message);
    EXPECT_EQ(scoped.app.m_automation.errorCode, 52);
  }
}

TEST_F(CompleteTest, NoWorkBufferIsReportedNotSilent) {
  ASSERT_EQ(AddLine(doc, 0, 0, 1, 1), 1);
  Enter(kLine, {Pt(0, 0), Pt(5, 5)});
  int result = -1;
  {
    // The scope covers the completion alone: entering the points and reading the boxes need
    // working memory.
    platform::ScopedAllocFailure noMemory;
    result = doc.CompleteDrawingCommand(kLine);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(doc.GetEntityCount(), 1);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, kFailed);
}

// ---- Which rows exist --------------------------------------------------------------

TEST_F(CompleteTest, RowsWithoutABuilderDoNothingAtAll) {
  std::vector<std::uint16_t> recorded;
  SetCommandRecorder([&](std::FILE*, std::uint16_t id, int) { recorded.push_back(id); });
  // Recording is on, so the empty list at the end proves that these commands stop before they are
  // recorded, and not that recording was off.
  scoped.app.m_macro.recording = true;
  ASSERT_EQ(AddLine(doc, 0, 0, 1, 1), 1);
  SetUndoMark(doc, 0, 2);
  for (const std::uint16_t id : {kBox, kText2D, kLoadSymbol, kUserSymbol, std::uint16_t{10541}, std::uint16_t{10100}}) {
    SCOPED_TRACE(id);
    Enter(id, {Pt(0, 0), Pt(2, 2)});
    EXPECT_FALSE(CHALVDoc::HasCompletionRow(id));
    // Returns 0 like a failure, but without the message box that a failed builder causes.
    EXPECT_EQ(doc.CompleteDrawingCommand(id), 0);
  }
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(GetUndoMark(doc, 0), 2);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(recorded.empty());
  SetCommandRecorder(nullptr);
}

TEST_F(CompleteTest, RowsAreBuiltHereOrSuppliedByCommandId) {
  for (const std::uint16_t id : {kLine, kSketch, kOrthoLine, kHatch}) {
    EXPECT_TRUE(CHALVDoc::HasCompletionRow(id)) << id;
    // The completion's own rows are not replaced.
    EXPECT_FALSE(SetCompletionBuilder(id, AddOneLine)) << id;
  }
  EXPECT_FALSE(SetCompletionBuilder(10100, AddOneLine));  // no row of that id
  {
    // The supplied builder counts only during this block; its end removes the row again.
    CompletionBuilderScope symbol(kLoadSymbol, AddOneLine);
    EXPECT_TRUE(CHALVDoc::HasCompletionRow(kLoadSymbol));
    EXPECT_TRUE(CHALVDoc::HasCompletionRow(kUserSymbol));  // folded onto it
    EXPECT_FALSE(CHALVDoc::HasCompletionRow(kBox));
  }
  EXPECT_FALSE(CHALVDoc::HasCompletionRow(kLoadSymbol));
}

TEST_F(CompleteTest, CommandIsRecordedWhateverTheResult) {
  std::vector<std::uint16_t> recorded;
  SetCommandRecorder([&](std::FILE*, std::uint16_t id, int argument) {
    recorded.push_back(id);
    EXPECT_EQ(argument, 0);
  });
  std::uint16_t seen = 0;
  // Registered under Load Symbol but reached through 12000, since that id is folded onto 10471
  // before the builder is looked up and called.
  CompletionBuilderScope failing(kLoadSymbol, [&](CHALVDoc&, std::uint16_t id, PointRecord*, std::int32_t) {
    seen = id;
    return 0;
  });
  scoped.app.m_macro.recording = true;
  Enter(kLine, {Pt(0, 0), Pt(1, 0)});
  EXPECT_EQ(doc.CompleteDrawingCommand(kLine), 1);
  Enter(kUserSymbol, {Pt(0, 0)});
  EXPECT_EQ(doc.CompleteDrawingCommand(kUserSymbol), 0);
  EXPECT_EQ(seen, kLoadSymbol);
  // Paused while recording stays on: the third command must run and still not be recorded.
  scoped.app.m_macro.recordPaused = true;
  Enter(kLine, {Pt(0, 0), Pt(1, 0)});
  EXPECT_EQ(doc.CompleteDrawingCommand(kLine), 1);
  // The first command succeeded and the second failed, yet both are listed, the second under the
  // folded id.
  EXPECT_EQ(recorded, (std::vector<std::uint16_t>{kLine, kLoadSymbol}));
  SetCommandRecorder(nullptr);
}

// ---- Rows --------------------------------------------------------------------------------

TEST_F(CompleteTest, OrthoLineAlignsEachPointWithThePreviousOne) {
  struct Case {
    const char* what;
    std::vector<PointRecord> entered;
    std::vector<PointRecord> expected;
  };
  // Each point keeps one coordinate, normally the one that moved furthest from the aligned point
  // before it, and copies the others from that point. y or z wins only when strictly largest,
  // otherwise x does. From (1, 1, 1) to (0, 5, 5) the differences are 1, 4 and 4, a tie, so x is
  // kept though it moved least: (0, 1, 1). In the last case (6, 1) becomes (6, 0), and (7, 4) then
  // differs from it by 1 in x and 4 in y, which gives (6, 4).
  const Case cases[] = {
      {"y then y", {Pt(0, 0), Pt(5, 1), Pt(5, 7)}, {Pt(0, 0), Pt(5, 0), Pt(5, 7)}},
      {"equal x and y stay horizontal", {Pt(0, 0), Pt(3, 3)}, {Pt(0, 0), Pt(3, 0)}},
      {"z the largest", {Pt(0, 0), Pt(1, 2, 9)}, {Pt(0, 0), Pt(0, 0, 9)}},
      {"equal x and z favour x", {Pt(0, 0), Pt(4, 1, 4)}, {Pt(0, 0), Pt(4, 0, 0)}},
      // Neither y nor z is strictly the largest: x is kept.
      {"equal y and z keep x", {Pt(1, 1, 1), Pt(0, 5, 5)}, {Pt(1, 1, 1), Pt(0, 1, 1)}},
      // Each point is aligned with the aligned point before it.
      {"from the aligned point", {Pt(0, 0), Pt(6, 1), Pt(7, 4)}, {Pt(0, 0), Pt(6, 0), Pt(6, 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_EQ(doc.PushCommandEntry(kOrthoLine, 0), 1);
    for (const PointRecord& p : c.entered) doc.AddCommandPoint(p);
    doc.m_n2DDrawing = 0;
    ASSERT_EQ(doc.CompleteDrawingCommand(kOrthoLine), 1);
    ASSERT_EQ(doc.GetEntityCount(), 1);
    const std::vector<PointRecord> got = EntityPoints(0);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.expected[i].x) << i;
      EXPECT_EQ(got[i].y, c.expected[i].y) << i;
      EXPECT_EQ(got[i].z, c.expected[i].z) << i;
    }
  }
}

TEST_F(CompleteTest, HatchStoresOneHatchOverTheBoundary) {
  Enter(kHatch, {Pt(0, 0), Pt(10, 0), Pt(10, 10)});
  ASSERT_EQ(doc.CompleteDrawingCommand(kHatch), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityType(0), static_cast<unsigned>(kEntHatch));
  EXPECT_EQ(GetUndoMark(doc, 0), 1);
}

// What a supplied builder is handed, row by row.
struct Handed {
  std::uint16_t id = 0;
  std::vector<PointRecord> points;
  // Read inside the call, because the completion may change the running command for its duration
  // and put it back afterwards, as Merge does.
  std::uint16_t runningDuringCall = 0;
  int calls = 0;
};

class CompleteRowTest : public CompleteTest {
 protected:
  void SetUp() override {
    CompleteTest::SetUp();
    // The completion takes a missing point from the active view, so this view has to be known to
    // the frame before a command runs.
    scoped.frame.SetActiveChildView(&view);
    view.cursorPoint = Pt(7, 8, 0, 1);
  }
  void TearDown() override {
    // The view is a member of this class and is destroyed before the members of the base fixture,
    // so the frame has to let go of it first.
    scoped.frame.SetActiveChildView(nullptr);
    CompleteTest::TearDown();
  }

  CompletionBuilder Recorder(int result = 1) {
    // Copies the counted points out during the call, since the pointer leads into the work buffer.
    // The result decides whether the completion sees a success or, with 0, a failure.
    return [this, result](CHALVDoc& d, std::uint16_t id, PointRecord* p, std::int32_t n) {
      handed.id = id;
      handed.points.assign(p, p + n);
      handed.runningDuringCall = d.m_wRunningCommand;
      ++handed.calls;
      return result;
    };
  }

  std::vector<PointRecord> StackPoints() {
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    pts.resize(static_cast<std::size_t>(doc.GetCommandPointsAt(doc.GetCommandStackTop(), pts.data(),
                                                                CHALVDoc::kCommandMaxPoints)));
    return pts;
  }

  CHALVView view{&doc};
  Handed handed;
};

TEST_F(CompleteRowTest, TextWithoutAPointTakesTheCursorPointBearingDoesNot) {
  {
    CompletionBuilderScope text(kText2D, Recorder());
    Enter(kText2D, {});
    ASSERT_EQ(doc.CompleteDrawingCommand(kText2D), 1);
    ASSERT_EQ(handed.points.size(), 1u);
    EXPECT_EQ(handed.points[0].x, 7.0);
    EXPECT_EQ(handed.points[0].y, 8.0);
    // The point is the command's entered point from now on.
    ASSERT_EQ(StackPoints().size(), 1u);
    EXPECT_EQ(StackPoints()[0].x, 7.0);
  }
  CompletionBuilderScope bearing(kBearing, Recorder());
  Enter(kBearing, {});
  ASSERT_EQ(doc.CompleteDrawingCommand(kBearing), 1);
  EXPECT_TRUE(handed.points.empty());
}

TEST_F(CompleteRowTest, ArrayPutsTheFirstHandlePointTwiceInFront) {
  doc.Handles().count = 1;
  doc.Handles().points[0] = Pt(-1, -2);
  CompletionBuilderScope array(kArray, Recorder());
  Enter(kArray, {Pt(3, 3), Pt(4, 4)});
  ASSERT_EQ(doc.CompleteDrawingCommand(kArray), 1);
  ASSERT_EQ(handed.points.size(), 4u);
  EXPECT_EQ(handed.points[0].x, -1.0);
  EXPECT_EQ(handed.points[1].y, -2.0);
  EXPECT_EQ(handed.points[2].x, 3.0);
  EXPECT_EQ(handed.points[3].x, 4.0);
}

TEST_F(CompleteRowTest, MergeRunsAsInsertWhileNewObjectsAreSelected) {
  struct Case {
    int selectAsCreated;
    std::uint16_t builderId;
    std::size_t points;
  };
  // The builder is registered for Merge in both cases; with the selecting option on it is called
  // with the id kInsertWithHandles instead.
  for (const Case c : {Case{1, kInsertWithHandles, 3}, Case{0, kMerge, 3}}) {
    SCOPED_TRACE(c.selectAsCreated);
    handed = {};
    scoped.app.m_nSelectWhenCreated = c.selectAsCreated;
    CompletionBuilderScope merge(kMerge, Recorder());
    Enter(kMerge, {Pt(1, 0), Pt(2, 0), Pt(3, 0), Pt(4, 0)});
    doc.m_engine.lastRepeatCommand = 0;
    ASSERT_EQ(doc.CompleteDrawingCommand(kMerge), 1);
    EXPECT_EQ(handed.id, c.builderId);
    EXPECT_EQ(handed.runningDuringCall, c.builderId);
    EXPECT_EQ(handed.points.size(), c.points);  // at most three handle points
    // Only the call itself runs under the other id; afterwards the running command and the one to
    // repeat are both Merge.
    EXPECT_EQ(doc.m_wRunningCommand, kMerge);
    EXPECT_EQ(doc.m_engine.lastRepeatCommand, kMerge);
  }
  // Without a point only the selecting form takes the cursor point.
  scoped.app.m_nSelectWhenCreated = 0;
  CompletionBuilderScope merge(kMerge, Recorder());
  Enter(kMerge, {});
  doc.CompleteDrawingCommand(kMerge);
  EXPECT_TRUE(handed.points.empty());
}

TEST_F(CompleteRowTest, PointMarkWithoutAPointBuildsNothingAndDoesNotFail) {
  // This builder would fail if it were called, so the result 1 with no calls means the completion
  // skipped it. With a point entered the same builder runs and its 0 comes back.
  CompletionBuilderScope mark(kPointMark, Recorder(0));
  Enter(kPointMark, {});
  EXPECT_EQ(doc.CompleteDrawingCommand(kPointMark), 1);
  EXPECT_EQ(handed.calls, 0);
  EXPECT_TRUE(boxes.boxes.empty());
  Enter(kPointMark, {Pt(1, 1)});
  EXPECT_EQ(doc.CompleteDrawingCommand(kPointMark), 0);
  EXPECT_EQ(handed.calls, 1);
}

// ---- Entered-point marks ---------------------------------------------------------------

class EnteredPointsTest : public CompleteRowTest {
 protected:
  void SetUp() override {
    CompleteRowTest::SetUp();
    scoped.app.m_crPaperColor = 0x02FFFFFF;
    scoped.app.m_crPointColor = 0x02000000;
    view.SetClientSize(200, 150);
    view.OnInitialUpdate();
    // With no cursor feedback on the screen and everything painted once, later differences come
    // from the marks alone.
    view.cursorFeedback = 0;
    view.Invalidate(true);
    view.UpdateWindowNow();
  }

  platform::Image Screen() {
    platform::Bitmap out;
    EXPECT_TRUE(view.GrabClientImage(out));
    return out.Image();
  }

  // Counts the pixels whose lower 24 bits differ; the top byte is ignored. Both images must have
  // the same size, as the loop takes its limits from a.
  static int Differing(const platform::Image& a, const platform::Image& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) n += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF);
    return n;
  }
};

TEST_F(EnteredPointsTest, MarksToggleOnAndOffAtTheEnteredPoints) {
  const platform::Image before = Screen();
  // Entering marks each new point; the third repeats the first: w 0, no mark.
  Enter(kLine, {Pt(0, 0), Pt(20, 10), Pt(0, 0)});
  const platform::Image marked = Screen();
  // Two plus marks of seven pixels across and seven down (six pixels each
  // besides the shared centre, which is drawn once).
  EXPECT_EQ(Differing(before, marked), 2 * 13);
  // Drawing the marks a second time at the same places restores the pixels, so calls have to come
  // in pairs to leave the screen as it was.
  doc.DrawEnteredPoints();
  EXPECT_EQ(Differing(before, Screen()), 0) << "toggled off";
  doc.DrawEnteredPoints();
  EXPECT_EQ(Differing(before, Screen()), 2 * 13) << "and on again";
}

TEST_F(EnteredPointsTest, NoMarksWhilePanRunsOrWithoutPoints) {
  const platform::Image before = Screen();
  Enter(kLine, {});
  doc.DrawEnteredPoints();
  EXPECT_EQ(Differing(before, Screen()), 0);
  // A point is present here, so it is the running Pan command that keeps the marks away.
  Enter(kPan, {Pt(0, 0)});
  doc.DrawEnteredPoints();
  EXPECT_EQ(Differing(before, Screen()), 0);
}

}  // namespace

namespace {

// The work buffer is not zeroed as a whole: a builder reading its first
// points past the count sees zeros, never the points of the command before.
TEST_F(CompleteTest, BuilderReadsZerosPastTheEnteredPointsAfterACommandWithMore) {
  constexpr std::int32_t kRead = kWorkPointsZeroed;
  std::vector<PointRecord> seen;
  CompletionBuilderScope builder(kBox, [&](CHALVDoc&, std::uint16_t, PointRecord* p, std::int32_t) {
    // Reads kRead points whatever the count is, which the work buffer allows since it has room for
    // a full entry.
    seen.assign(p, p + kRead);
    return 1;
  });
  std::vector<PointRecord> many;
  // The coordinates start at 1, so each of these points differs from the zeros expected later.
  for (std::int32_t i = 0; i < kRead; ++i) many.push_back(Pt(i + 1, i + 2, i + 3, 1.0, 1));
  // Twice, so that the buffer's block comes from the heap the second time
  // and is handed out again to the next command.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(doc.PushCommandEntry(kBox, 0), 1);
    doc.SetCommandPoints(many.data(), kRead);
    ASSERT_EQ(doc.CompleteDrawingCommand(kBox), 1);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kRead));
    // Makes sure the long command did fill the last point of the range, or the zero check below
    // would prove nothing.
    EXPECT_TRUE(doctest::Same(seen[kRead - 1], many[kRead - 1]));
  }

  Enter(kBox, {Pt(9, 9)});
  PointRecord entered{};
  // The expected point is read back from the entry, because entering a point sets its weight and
  // clears its last value.
  doc.GetCommandPoint(entered, 0);
  ASSERT_EQ(doc.CompleteDrawingCommand(kBox), 1);
  EXPECT_TRUE(doctest::Same(seen[0], entered));
  for (std::int32_t i = 1; i < kRead; ++i) EXPECT_TRUE(doctest::Same(seen[i], Pt(0, 0))) << i;
}

}  // namespace
