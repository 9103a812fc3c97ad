// Merge through the engine: a drawing saved to a file dragged as a box and
// inserted at one or three points; a drawing open in a window taken as it
// is now; files that are missing or are no drawing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/commandroads.h"
#include "app/halvapp.h"
#include "docfixture.h"
#include "document/completionbuilders.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "platform/window/messages.h"
#include "platform/dialogs/filedialog.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

using doctest::Pt;

constexpr double kTolerance = 1e-9;
const std::string kNotDrawingTail = " cannot be read as a Halvorine drawing.\nNothing was merged.";

// The command map's engine, unused by the merge's handlers (they start
// their command through the application).
struct QuietEngine : DocCommandEngine {
  int Start(CHALVDoc&, std::uint16_t, std::uint16_t) override { return 0; }
  void Execute(CHALVDoc&, std::uint16_t, std::uint16_t) override {}
  void Feedback(CHALVDoc&, std::uint16_t) override {}
  bool InputLocked() const override { return false; }
  void Beep() override {}
};

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    RegisterMergeCompletion();
    // The merged drawing spans (10, 10) to (20, 30) and stores no handle.
    ASSERT_EQ(doctest::AddLine(source, 10, 10, 20, 30), 1);
    ASSERT_EQ(doctest::AddLine(source, 10, 30, 20, 10), 1);
    path = dir.File("part.hv");
    ASSERT_EQ(CompoundDocument(source).SaveDocument(path, ContainerSaveOptions{}), 1);
    // Something already in the drawing merged into.
    ASSERT_EQ(doctest::AddLine(doc, -50, -50, -40, -40), 1);
    doc.SetModifiedFlag(false);
    // A plain merge unless a test ticks "Select object when created".
    scoped.app.m_nSelectWhenCreated = 0;
  }
  void TearDown() override {
    SetCompletionBuilder(kCmdMerge, nullptr);
    SetCompletionBuilder(kCmdInsertWithHandles, nullptr);
  }

  // The second stage as the completion runs it, the file named as the
  // first stage left it; the completion's result.
  int InsertAt(const std::string& file, std::initializer_list<PointRecord> points) {
    scoped.app.SetMergeFileName(file);
    EXPECT_EQ(doc.PushCommandEntry(kCmdMerge, 0), 1);
    doc.m_wRunningCommand = kCmdMerge;
    for (const PointRecord& p : points) EXPECT_EQ(doc.AddCommandPoint(p), 1);
    return doc.CompleteDrawingCommand(kCmdMerge);
  }
  // The open dialog answers with the file.
  void ChooseInOpenDialog(const std::string& file) {
    scoped.app.m_fileDialogPresenter = [file](const platform::FileDialogRequest&) {
      platform::FileDialogResult r;
      r.confirmed = true;
      r.paths = {file};
      return r;
    };
  }
  PointRecord PointOf(std::int32_t entity, int n) const {
    PointRecord p{};
    doc.GetEntityPoint(entity, n, p);
    return p;
  }
  void ExpectPoint(std::int32_t entity, int n, double x, double y) const {
    const PointRecord p = PointOf(entity, n);
    EXPECT_NEAR(p.x, x, kTolerance) << entity << "/" << n;
    EXPECT_NEAR(p.y, y, kTolerance) << entity << "/" << n;
  }
  bool ShowedBoxEndingWith(const std::string& tail) const {
    for (const auto& b : boxes.boxes)
      if (b.text.size() >= tail.size() && b.text.compare(b.text.size() - tail.size(), tail.size(), tail) == 0)
        return true;
    return false;
  }

  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  testsupport::TempDir dir;
  std::string path;
  CHALVDoc source;
  CHALVDoc doc;
};

TEST_F(MergeTest, FirstStageDragsTheExtentsAndHandlesFromTheLowerCorner) {
  ASSERT_EQ(doc.LoadMergeExtents(path), 1);
  EXPECT_EQ(scoped.app.GetInsertFileName(), path);
  const DragBoxBlock& box = doc.m_dragPick.box;
  EXPECT_EQ(box.minimum.x, 0.0);
  EXPECT_EQ(box.minimum.y, 0.0);
  EXPECT_NEAR(box.maximum.x, 10.0, kTolerance);
  EXPECT_NEAR(box.maximum.y, 20.0, kTolerance);
  // The three default handles, the corners of the lower face, moved by
  // (-10, -10).
  const PointRecord handles[] = {Pt(0, 0), Pt(10, 0), Pt(10, 20)};
  ASSERT_EQ(box.handleCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(box.handles[i].x, handles[i].x, kTolerance) << i;
    EXPECT_NEAR(box.handles[i].y, handles[i].y, kTolerance) << i;
  }
  EXPECT_EQ(doc.GetEntityCount(), 1) << "the first stage adds nothing";
}

TEST_F(MergeTest, OnePointMovesTheDrawingsHandleOntoIt) {
  doc.LoadMergeExtents(path);
  ASSERT_EQ(InsertAt(path, {Pt(100, 200)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  // The first handle (10, 10) lands on (100, 200): everything moves by (90, 190).
  ExpectPoint(1, 0, 100, 200);
  ExpectPoint(1, 1, 110, 220);
  ExpectPoint(2, 0, 100, 220);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.m_wRunningCommand, kCmdMerge);
}

TEST_F(MergeTest, WithoutAPointTheDrawingIsReadWhereItLies) {
  doc.LoadMergeExtents(path);
  ASSERT_EQ(InsertAt(path, {}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  ExpectPoint(1, 0, 10, 10);
  ExpectPoint(2, 1, 20, 10);
}

TEST_F(MergeTest, ADrawingOpenInAWindowIsTakenAsItIsNow) {
  scoped.app.m_pDocTemplate = std::make_unique<CHALVDocTemplate>();
  CHALVDoc* open = scoped.app.m_pDocTemplate->OpenDocumentFile(nullptr, false);
  ASSERT_NE(open, nullptr);
  open->SetPathName(path);
  // Unsaved: the file on disk still holds two lines.
  ASSERT_EQ(doctest::AddLine(*open, 0, 0, 1, 1), 1);
  ASSERT_EQ(doctest::AddLine(*open, 0, 1, 1, 0), 1);
  ASSERT_EQ(doctest::AddLine(*open, 5, 5, 6, 6), 1);

  ASSERT_EQ(doc.LoadMergeExtents(path), 1);
  EXPECT_NEAR(doc.m_dragPick.box.maximum.x, 6.0, kTolerance);
  ASSERT_EQ(InsertAt(path, {}), 1);
  EXPECT_EQ(doc.GetEntityCount(), 1 + 3);
  ExpectPoint(3, 1, 6, 6);
  EXPECT_EQ(open->GetEntityCount(), 3) << "the open drawing is only read";
}

TEST_F(MergeTest, AFileThatIsNoDrawingFailsWithAMessageAndChangesNothing) {
  const std::string text = dir.File("notes.hv");
  std::ofstream(text) << "three lines of text\n";
  const std::int32_t entities = doc.GetEntityCount();
  const std::int32_t points = doc.GetPointCount();
  EXPECT_EQ(doc.LoadMergeExtents(text), 0) << "the box cannot be read";
  EXPECT_NE(InsertAt(text, {Pt(1, 1)}), 1);
  EXPECT_EQ(doc.GetEntityCount(), entities);
  EXPECT_EQ(doc.GetPointCount(), points);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(ShowedBoxEndingWith(kNotDrawingTail));
}

TEST_F(MergeTest, AMissingFileIsReportedAndCancelsTheCommand) {
  const std::string missing = dir.File("gone.hv");
  ASSERT_NE(scoped.app.StartCommand(&doc, kCmdInsertDrawing, kStartEndRunning), 0);
  EXPECT_EQ(doc.LoadMergeExtents(missing), -1);
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(boxes.boxes.back().text, missing + " was not found!");
  EXPECT_NE(doc.m_wRunningCommand, kCmdInsertDrawing);
}

TEST_F(MergeTest, OnMergeTakesTheChosenFileAndDragsIt) {
  ChooseInOpenDialog(path);
  doc.OnMerge();
  EXPECT_EQ(doc.m_wRunningCommand, kCmdMerge);
  EXPECT_EQ(scoped.app.GetInsertFileName(), path);
  EXPECT_NEAR(doc.m_dragPick.box.maximum.y, 20.0, kTolerance);
}

// With "Select object when created" the merge runs as the insert at handle
// points: what was selected is let go, the merged entities are selected
// and the entered point becomes the handle.
TEST_F(MergeTest, SelectWhenCreatedSelectsOnlyTheMergedEntities) {
  scoped.app.m_nSelectWhenCreated = 1;
  doc.SetEntityFlags(0, kMarkSelected);
  doc.RebuildSelectionList();
  doc.LoadMergeExtents(path);
  ASSERT_EQ(InsertAt(path, {Pt(100, 200)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  EXPECT_EQ(doc.GetEntityFlags(0) & kMarkSelected, 0);
  EXPECT_EQ(doc.GetEntityFlags(1) & kMarkSelected, kMarkSelected);
  EXPECT_EQ(doc.GetEntityFlags(2) & kMarkSelected, kMarkSelected);
  ExpectPoint(1, 0, 100, 200);
  ASSERT_GE(doc.Handles().count, 1);
  EXPECT_NEAR(doc.Handles().points[0].x, 100, kTolerance);
  EXPECT_NEAR(doc.Handles().points[0].y, 200, kTolerance);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdMerge) << "the merge is current again";
}

// The road of a dropped file: the drop starts Merge with the path as the
// command's text and posts it again with the file origin; the whole road
// then ends with the drawing inserted at the entered point.
TEST_F(MergeTest, ADroppedFileIsMergedThroughTheCommandMap) {
  QuietEngine engine;
  ASSERT_NE(scoped.app.StartCommand(&doc, kCmdMerge, kStartEndRunning), 0);
  // Without its extension: the default one is added.
  doc.SetCommandPath(path.substr(0, path.size() - 3));
  scoped.frame.m_routing.inputOrigin = platform::kOriginFile;
  ASSERT_TRUE(RunDocCommand(doc, kCmdMerge, engine));
  EXPECT_EQ(doc.m_wRunningCommand, kCmdMerge);
  EXPECT_NEAR(doc.m_dragPick.box.maximum.y, 20.0, kTolerance);
  ASSERT_EQ(doc.AddCommandPoint(Pt(0, 0)), 1);
  ASSERT_EQ(doc.CompleteDrawingCommand(kCmdMerge), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  ExpectPoint(1, 0, 0, 0);
  ExpectPoint(1, 1, 10, 20);
}

// Merge (10043), Insert Drawing (10412) and the insert at handle points
// (10185) all reach the first stage from the command map; the drawing is
// then placed at the entered point. Only the insert leaves what it inserted
// selected (and lets the old selection go); the merges leave the selection
// alone.
TEST_F(MergeTest, EachIdOfTheMergeRoadInsertsTheDrawingAtThePoint) {
  QuietEngine engine;
  ChooseInOpenDialog(path);
  struct Case {
    std::uint16_t id;
    std::uint16_t dragging;  // the current command while the box is dragged
    bool selectsInserted;
  };
  for (const Case c : {Case{kCmdMerge, kCmdMerge, false}, Case{kCmdInsertDrawing, kCmdMerge, false},
                       Case{kCmdInsertWithHandles, kCmdInsertWithHandles, true}}) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(HasCommandRoad(c.id));
    doc.DropEntitiesFrom(1, 4, doc.Strings().GetLastUsedByte());
    doc.SetEntityFlags(0, kMarkSelected);
    doc.RebuildSelectionList();
    ASSERT_TRUE(RunDocCommand(doc, c.id, engine));
    ASSERT_EQ(doc.m_wRunningCommand, c.dragging);
    EXPECT_NEAR(doc.m_dragPick.box.maximum.y, 20.0, kTolerance);
    ASSERT_EQ(doc.AddCommandPoint(Pt(100, 200)), 1);
    ASSERT_EQ(doc.CompleteDrawingCommand(c.dragging), 1);
    ASSERT_EQ(doc.GetEntityCount(), 3);
    ExpectPoint(1, 0, 100, 200);
    ExpectPoint(2, 1, 110, 200);
    const int inserted = c.selectsInserted ? kMarkSelected : 0;
    EXPECT_EQ(doc.GetEntityFlags(1) & kMarkSelected, inserted);
    EXPECT_EQ(doc.GetEntityFlags(2) & kMarkSelected, inserted);
    EXPECT_EQ(doc.GetEntityFlags(0) & kMarkSelected, c.selectsInserted ? 0 : kMarkSelected);
    doc.ExecuteCommand(doc.m_wRunningCommand, 0x0004, 0, nullptr);
  }
}

}  // namespace
