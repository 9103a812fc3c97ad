// The symbol commands: Load Symbol of the File menu (a symbol, or the
// drawing exploded by the dialog's choice), Load Symbol's first stage with
// its messages, and the Symbol entity the second stage adds.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/commandids.h"
#include "app/commandroads.h"
#include "app/halvapp.h"
#include "docfixture.h"
#include "document/completionbuilders.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/dialogs/filedialog.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

using doctest::Pt;

constexpr double kTolerance = 1e-9;
constexpr int kExplodeBox = 3559;
constexpr int kReferenceOnlyBox = 3516;
constexpr std::uint16_t kCmdLoadSymbolFile = 10711;
// These are the values a Symbol entity carries in its lineType: 1 when the reference-only choice
// is off at the insert, 2 when it is on.
constexpr std::int8_t kEmbedded = 1;
constexpr std::int8_t kReferenced = 2;

// The fixture saves a one-line drawing as door.hv in a temporary directory and makes doc the
// frame's active child. The tests then run the commands on doc while source serves only as the
// symbol's content.
class SymbolCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    RegisterMergeCompletion();
    // The symbol spans (10, 10) to (20, 30).
    ASSERT_EQ(doctest::AddLine(source, 10, 10, 20, 30), 1);
    path = dir.File("door.hv");
    ASSERT_EQ(CompoundDocument(source).SaveDocument(path, ContainerSaveOptions{}), 1);
    scoped.frame.SetActiveChildDocument(&doc);
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped. The completion builders are set through free
    // functions and not held by the fixture, so they are taken out one by one, or the next test
    // would find them.
    SetCompletionBuilder(kCmdMerge, nullptr);
    SetCompletionBuilder(kCmdInsertWithHandles, nullptr);
    SetCompletionBuilder(kCmdLoadSymbol, nullptr);
    // The frame keeps a plain pointer to doc, and doc is destroyed before scoped because members
    // go in reverse order. Clearing the pointer first keeps the frame from holding a dead
    // document.
    scoped.frame.SetActiveChildDocument(nullptr);
  }
  // The symbol dialog answers with the file and the boxes' clicks.
  void Choose(const std::string& file, std::vector<std::pair<int, bool>> boxes = {}) {
    // The presenter copies both arguments, since it is called after Choose has returned. A second
    // Choose replaces the answer of the first.
    scoped.app.m_fileDialogPresenter = [file, boxes](const platform::FileDialogRequest& request) {
      EXPECT_EQ(request.templateName, "OPENFILEPREVIEW");
      platform::FileDialogResult r;
      r.confirmed = true;
      r.paths = {file};
      r.optionBoxes = boxes;
      return r;
    };
  }

  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  testsupport::TempDir dir;
  std::string path;
  CHALVDoc source;
  CHALVDoc doc;
};

TEST_F(SymbolCommandsTest, BothCommandsHaveTheirRoad) {
  EXPECT_TRUE(HasCommandRoad(kCmdLoadSymbol));
  EXPECT_TRUE(HasCommandRoad(kCmdLoadSymbolFile));
}

TEST_F(SymbolCommandsTest, TheFileMenusLoadSymbolDragsTheSymbolOrMergesTheDrawingExploded) {
  Choose(path);
  doc.OnInsertSymbolFile();
  EXPECT_EQ(doc.m_wRunningCommand, kCmdLoadSymbol);
  std::string text;
  doc.GetCommandText(text);
  EXPECT_EQ(text, path);
  // The dragged box is measured from the symbol's own corner: the line from (10, 10) to (20, 30)
  // gives a maximum of (20 - 10, 30 - 10) = (10, 20).
  EXPECT_NEAR(doc.m_dragPick.box.maximum.x, 10.0, kTolerance);
  EXPECT_NEAR(doc.m_dragPick.box.maximum.y, 20.0, kTolerance);
  EXPECT_EQ(scoped.app.m_strPathDir[kSymbolDir], dir.path());

  Choose(path, {{kExplodeBox, true}});
  doc.OnInsertSymbolFile();
  EXPECT_EQ(doc.m_wRunningCommand, kCmdMerge) << "the explode box takes the drawing as a merge";
  EXPECT_EQ(scoped.app.m_strPathDir[kDrawingDir], dir.path());
}

TEST_F(SymbolCommandsTest, LoadSymbolReportsAMissingFileAndAFileThatIsNoDrawing) {
  const std::string text = dir.File("notes.hv");
  std::ofstream(text) << "three lines of text\n";
  struct Case {
    std::string file;
    int result;
    std::string message;
  };
  const Case cases[] = {
      {dir.File("gone.hv"), -1, dir.File("gone.hv") + " was not found!"},
      {text, 0, "Only a binary file can be loaded as a symbol"},
  };
  for (const Case& c : cases) {
    // Each case starts the command anew, because the failure before it cancelled the command and
    // the last check would otherwise pass without proving anything.
    ASSERT_NE(scoped.app.StartCommand(&doc, kCmdLoadSymbol, kStartEndRunning), 0);
    boxes.boxes.clear();
    EXPECT_EQ(doc.LoadSymbolExtents(c.file), c.result) << c.file;
    ASSERT_FALSE(boxes.boxes.empty()) << c.file;
    EXPECT_EQ(boxes.boxes.back().text, c.message);
    EXPECT_NE(doc.m_wRunningCommand, kCmdLoadSymbol) << "the command is cancelled";
  }
}

TEST_F(SymbolCommandsTest, TheSecondStageAddsTheSymbolAtTheHandlePoints) {
  struct Case {
    bool referenceOnly;
    std::int8_t lineType;
  };
  for (const Case c : {Case{false, kEmbedded}, Case{true, kReferenced}}) {
    scoped.app.m_fileCommandState.loadFileReferenceOnly = c.referenceOnly;
    // The masks get a value that is not zero, so the check after the insert can tell masks that
    // were put back from masks that were cleared.
    doc.m_missingFiles.skipMasks = 0x08 | 0x100;
    const std::int32_t before = doc.GetEntityCount();
    const PointRecord at[] = {Pt(100, 200)};
    // The name without its extension gets the drawing extension.
    ASSERT_EQ(doc.InsertSymbol(dir.File("door"), at, 1), 1);
    ASSERT_EQ(doc.GetEntityCount(), before + 1);
    EntityRecord record{};
    doc.GetEntityRecord(before, record);
    EXPECT_EQ(record.entityType, kEntSymbol);
    EXPECT_EQ(record.lineType, c.lineType);
    PointRecord handle{};
    // The handle point passed in is stored at index 4 of the entity, behind four other points.
    doc.GetEntityPoint(before, 4, handle);
    EXPECT_NEAR(handle.x, 100, kTolerance);
    EXPECT_NEAR(handle.y, 200, kTolerance);
    EXPECT_EQ(doc.m_missingFiles.skipMasks, 0x08 | 0x100) << "the skip masks come back";
  }
  // An empty name and a missing file both return 0, and the latter must leave the entity count as
  // it was.
  EXPECT_EQ(doc.InsertSymbol("", nullptr, 0), 0);
  const std::int32_t before = doc.GetEntityCount();
  EXPECT_EQ(doc.InsertSymbol(dir.File("gone.hv"), nullptr, 0), 0);
  EXPECT_EQ(doc.GetEntityCount(), before) << "nothing is added for a symbol that cannot be had";
}

TEST_F(SymbolCommandsTest, LoadSymbolAsksForTheFileAndKeepsTheReferenceChoice) {
  Choose(path, {{kReferenceOnlyBox, true}});
  doc.OnLoadSymbol();
  EXPECT_EQ(doc.m_wRunningCommand, kCmdLoadSymbol);
  EXPECT_TRUE(scoped.app.m_fileCommandState.loadFileReferenceOnly);
  std::string text;
  doc.GetCommandText(text);
  EXPECT_EQ(text, path);
  // A cancelled dialog cancels the command.
  scoped.app.m_fileDialogPresenter = [](const platform::FileDialogRequest&) { return platform::FileDialogResult{}; };
  // The first run left the path in the command text. Emptying it makes this run start without a
  // file name, so that the empty dialog result decides the outcome.
  doc.SetCommandText("");
  doc.OnLoadSymbol();
  EXPECT_NE(doc.m_wRunningCommand, kCmdLoadSymbol);
}

}  // namespace
