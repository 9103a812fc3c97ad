// The drawing's file life without windows: saving under the choice of
// format, the save commands, auto-save, opening and the close question.

#include "document/docfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "docfixture.h"
#include "document/compounddoc.h"
#include "files/recognise.h"
#include "platform/storage/compoundfile.h"
#include "platform/memory/memory.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "view/halvview.h"

namespace {

namespace fs = std::filesystem;
using doctest::AddLine;
using testsupport::ReadFile;

// A drawing with an application, a recorded message box and a Save As
// dialog that answers with `answer` (empty: cancelled).
class DocLifeTest : public ::testing::Test {
 protected:
  DocLifeTest() {
    // A view caption without a part after " : " takes this name when the title changes, so
    // ViewTitlesFollowSaveAs expects "plan.hv : main" for its second view.
    doc.m_strDefaultViewName = "main";
    doc.SetTitle("Untitled-1");
    // The hook records the proposed name and the title before it looks at `answer`, so a cancelled
    // dialog still counts in `prompts`. An empty answer returns 0 and leaves `name` as it was. The
    // lambda holds the fixture's `this`; a document that borrows it, as in CloseQuestionAnswers,
    // must not outlive the fixture.
    doc.m_save.promptName = [this](CHALVDoc&, std::string& name, unsigned title) {
      prompts.push_back({name, title});
      if (answer.empty()) return 0;
      name = answer;
      return 1;
    };
  }

  // Line i runs from (i, 0) to (i + 1, 1), and each call starts again at i = 0, so two calls lay
  // equal lines over each other. The tests count entities, for which that does not matter. A
  // failing ASSERT leaves this helper but not the test that called it.
  void AddLines(int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(AddLine(doc, i, 0, i + 1, 1), 1);
  }
  // Saves the drawing under its first name through Save As.
  void SaveAsFirst(const std::string& path) {
    // `answer` keeps this path after the return, so a later unexpected dialog would be answered
    // and the save would still succeed. Tests that claim no question was asked must therefore look
    // at `prompts`, which is emptied here together with the boxes so that they count what comes
    // afterwards.
    answer = path;
    doc.OnFileSaveAs();
    ASSERT_EQ(doc.GetPathName(), path);
    prompts.clear();
    boxes.boxes.clear();
  }
  // Looks for the text as a part of each box recorded since the list was last cleared, so it does
  // not prove that there was just one box.
  bool ShowedBoxNaming(const std::string& text) const {
    for (const auto& b : boxes.boxes)
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }

  struct Prompt {
    std::string initial;
    unsigned title;
  };
  // The order of these members matters: the application, the box recorder and the folder are built
  // before the document and destroyed after it. `answer` and `prompts` come after the document and
  // are gone before its destructor runs, so nothing in that destructor may open the Save As
  // dialog.
  testsupport::ScopedApp app;
  testsupport::RecordingMessageBox boxes;
  testsupport::TempDir dir;
  CHALVDoc doc;
  std::string answer;
  std::vector<Prompt> prompts;
};

// Entities of a drawing file read into a fresh document (-1: not read).
int EntitiesInFile(const std::string& path) {
  // Reading goes through the ordinary open, with its side effects: a refused file shows a box,
  // stale temporaries beside the file are removed, and a newer auto-save copy is offered. Check
  // the recorded boxes before calling this. The result -1 keeps an unreadable file apart from a
  // readable empty drawing, which gives 0.
  CHALVDoc other;
  if (!other.OnOpenDocument(path.c_str())) return -1;
  return other.GetEntityCount();
}

TEST(DocFileNames, NativeEndingsDecideTheWriter) {
  struct Case {
    const char* name;
    bool native;
  };
  const Case cases[] = {
      {"plan.hv", true},   {"PLAN.HV", true},   {"plan.hw2", true}, {"plan.Hw3", true},
      {"plan.hv2", false}, {"plan.hv3", false}, {"plan.txt", false}, {"plan", false},
      {"hv", false},       {"", false},         {"dir.hv/plan.dxf", false},
  };
  // Letter case does not matter, but the whole ending has to match: ".hv2" and ".hv3" begin like
  // ".hv" and are still not native. A bare "hv" has no dot and so no ending, and in
  // "dir.hv/plan.dxf" the folder's ending must not count.
  for (const Case& c : cases) EXPECT_EQ(CHALVDoc::HasNativeExtension(c.name), c.native) << c.name;
}

TEST_F(DocLifeTest, SaveAsNativeEndingWritesADrawingAndTakesTheName) {
  AddLines(3);
  const std::string path = dir.File("plan.hw2");
  answer = path;
  doc.OnFileSaveAs();

  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].title, 61441u);
  EXPECT_TRUE(IsDrawingStorage(path));
  EXPECT_EQ(EntitiesInFile(path), 3);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_EQ(doc.GetTitle(), "plan.hw2");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DocLifeTest, SaveCommandsStartAndEndThroughTheEngine) {
  // A Line with one point runs when the save comes: Save ends it first
  // (without its second point nothing is built), the forced save 10549
  // interrupts it and gives it back with its point.
  constexpr std::uint16_t kLine = 10025;
  constexpr std::uint16_t kSave = 10019;
  constexpr std::uint16_t kForcedSave = 10549;
  struct Case {
    std::uint16_t id;
    bool lineResumes;
  };
  // Both passes use the same document and file. In the first, one line is saved and a second is
  // added, so the file holds 1 entity and memory 2; in the second the numbers are 3 and 4. Without
  // that extra line the file would already match, and a command that wrote nothing would pass.
  for (const Case c : {Case{kSave, false}, Case{kForcedSave, true}}) {
    AddLines(1);
    SaveAsFirst(dir.File("plan.hv"));
    AddLines(1);
    const std::int32_t entities = doc.GetEntityCount();
    ASSERT_EQ(app.app.StartCommand(&doc, kLine, kStartEndRunning), 1);
    ASSERT_EQ(doc.AddCommandPoint(PointRecord{5, 5, 0, 1, 0}), 1);
    doc.SaveDrawingCommand(c.id, 0);
    EXPECT_EQ(EntitiesInFile(dir.File("plan.hv")), entities) << c.id;
    EXPECT_EQ(doc.GetEntityCount(), entities) << c.id;
    if (c.lineResumes) {
      EXPECT_EQ(doc.m_wRunningCommand, kLine);
      EXPECT_EQ(doc.m_nEnteredPoints, 1);
    } else {
      // Either select command will do, because what matters is that the Line has ended and its
      // entered point is gone.
      EXPECT_TRUE(doc.m_wRunningCommand == kCmdSelect2D || doc.m_wRunningCommand == kCmdSelect3D)
          << doc.m_wRunningCommand;
      EXPECT_EQ(doc.m_nEnteredPoints, 0);
    }
    // The forced save leaves the Line running with its point. Ending it and clearing the stack
    // keeps a pending command from reaching into the next pass or the end of the test.
    doc.ExecuteCommand(doc.m_wRunningCommand, kFinishClearStack, 0, nullptr);
  }
}

TEST_F(DocLifeTest, AsciiEndingsWriteTheTextFormat) {
  AddLines(2);
  // Any name but the native ending writes text: in three dimensions for
  // ".hv3" (in any letter case) and, without the 2-D switch, other names.
  for (const char* name : {"plan.hv3", "PLAN.HV3", "plan.txt"}) {
    SCOPED_TRACE(name);
    // The file exists with other contents beforehand, so finding the text header in it later shows
    // that the save replaced them.
    const std::string path = dir.Write(name, "old contents");
    boxes.boxes.clear();
    answer = path;
    // The save of the pass before cleared the flag. Setting it again makes the IsModified check
    // below say something about this pass.
    doc.SetModifiedFlag(true);
    doc.OnFileSaveAs();
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find(" Halvorine 3D Ver. 9.0 in "), std::string::npos);
    EXPECT_NE(text.find("\r\n21 "), std::string::npos);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

TEST_F(DocLifeTest, ProjectionWithoutAViewFailsAndLeavesTheFileAlone) {
  AddLines(2);
  // The ending ".hv2" asks for a projected text drawing, and no view was added to this document to
  // project from. The file exists beforehand so that the test can see the failure comes without
  // emptying or replacing it.
  const std::string path = dir.Write("plan.hv2", "old contents");
  answer = path;
  doc.OnFileSaveAs();
  EXPECT_EQ(ReadFile(path), "old contents");
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find(path), std::string::npos);
}

TEST_F(DocLifeTest, SaveUnderOwnWritableNameDoesNotAsk) {
  AddLines(1);
  const std::string path = dir.File("plan.hv");
  SaveAsFirst(path);
  // The file now holds one line and memory two, so the count of 2 below can only come from a real
  // save.
  AddLines(1);
  doc.OnFileSave();
  EXPECT_TRUE(prompts.empty());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(EntitiesInFile(path), 2);
}

TEST_F(DocLifeTest, SaveOfADeletedFileAsksForAName) {
  AddLines(1);
  const std::string first = dir.File("plan.hv");
  SaveAsFirst(first);
  // The document still has its path name, but Save finds no file there and goes through the dialog
  // instead of quietly creating the old name again.
  fs::remove(first);

  const std::string second = dir.File("again.hv");
  answer = second;
  doc.OnFileSave();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].initial, first);  // the dialog starts at the old name
  EXPECT_EQ(prompts[0].title, 61441u);
  EXPECT_EQ(doc.GetPathName(), second);
  EXPECT_EQ(EntitiesInFile(second), 1);
}

TEST_F(DocLifeTest, SaveOfAReadOnlyFileAsksForAName) {
  // Permission bits do not hold back the superuser, so under that account the file would count as
  // writable and no dialog would come.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write read-only files";
  AddLines(1);
  const std::string first = dir.File("plan.hv");
  SaveAsFirst(first);
  fs::permissions(first, fs::perms::owner_read);
  answer.clear();  // the user cancels
  doc.OnFileSave();
  EXPECT_EQ(prompts.size(), 1u);
  fs::permissions(first, fs::perms::owner_all);
}

TEST_F(DocLifeTest, EmptyDrawingSavesOnlyWithSaveEmptyFile) {
  answer = dir.File("empty.hv");
  // With no entities and the switch off, both commands return before the dialog. `answer` is set
  // all the same, so a command that did get as far as asking would leave a file behind and fail
  // the exists check.
  doc.OnFileSave();
  doc.OnFileSaveAs();
  EXPECT_TRUE(prompts.empty());
  EXPECT_FALSE(fs::exists(answer));

  doc.m_bSaveEmptyFile = true;
  doc.OnFileSaveAs();  // Save As still wants entities
  EXPECT_TRUE(prompts.empty());
  // The switch opens the way for Save, which goes on to the dialog because the document has no
  // name yet. The count of 0 below, not -1, shows that the file with no entities can be read back.
  doc.OnFileSave();
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_TRUE(IsDrawingStorage(answer));
  EXPECT_EQ(EntitiesInFile(answer), 0);
}

// Gives every entity an undo mark and the stores some content, as a
// finished command would.
void MakeUndoHistory(CHALVDoc& doc) {
  // The marks and counts are chosen to differ from the cleared state, -1 for a mark and 0 for a
  // count. The helper puts no matching entries into the undo and redo tables, so it serves for
  // checking what is kept or cleared, not for running an undo.
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    r.undoMark = 2;
    doc.PutEntityRecord(i, r);
  }
  doc.UndoTables().entityCount = 1;
  doc.RedoTables().pointCount = 4;
  doc.m_nUndoSteps = 2;
  doc.m_nRedoSteps = 1;
}

// The cast to a signed byte makes a stored 0xFF compare equal to -1, the mark that a Save leaves
// on an entity.
std::int8_t UndoMark(const CHALVDoc& doc, std::int32_t i) {
  EntityRecord r{};
  doc.GetEntityRecord(i, r);
  return static_cast<std::int8_t>(r.undoMark);
}

TEST_F(DocLifeTest, SaveClearsTheHistorySaveAsKeepsIt) {
  AddLines(2);
  MakeUndoHistory(doc);
  answer = dir.File("plan.hv");
  // Save As comes first because it has to leave the history as it is; the Save after it then has
  // something to clear.
  doc.OnFileSaveAs();
  ASSERT_FALSE(doc.IsModified());
  EXPECT_EQ(UndoMark(doc, 0), 2);
  EXPECT_EQ(doc.UndoTables().entityCount, 1);
  EXPECT_EQ(doc.m_nUndoSteps, 2);

  // Save As has just cleared the flag. With it set again, the check after OnFileSave shows that
  // this second save went through, which matters because the history is dropped on success and
  // kept on failure.
  doc.SetModifiedFlag(true);
  doc.OnFileSave();
  ASSERT_FALSE(doc.IsModified());
  EXPECT_EQ(UndoMark(doc, 0), -1);
  EXPECT_EQ(UndoMark(doc, 1), -1);
  EXPECT_EQ(doc.UndoTables().entityCount, 0);
  EXPECT_EQ(doc.RedoTables().pointCount, 0);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_EQ(doc.m_nRedoSteps, 0);
}

TEST_F(DocLifeTest, FailedSaveKeepsTheHistory) {
  AddLines(1);
  SaveAsFirst(dir.File("plan.hv"));
  MakeUndoHistory(doc);
  doc.SetModifiedFlag(true);
  {
    // Allocation fails until the end of this block, so the save cannot finish. The history may be
    // cleared after a successful write but not before it, or the user would lose both the save and
    // the undo steps.
    platform::ScopedAllocFailure noMemory;
    doc.OnFileSave();
  }
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(UndoMark(doc, 0), 2);
  EXPECT_EQ(doc.m_nUndoSteps, 2);
}

TEST_F(DocLifeTest, FailedSaveLeavesTheOldFileByteIdenticalAndSaysSo) {
  AddLines(2);
  const std::string path = dir.File("plan.hv");
  SaveAsFirst(path);
  const std::string before = ReadFile(path);
  ASSERT_FALSE(before.empty());
  AddLines(5);
  {
    // The failure is confined to this block because the checks below need memory again:
    // EntitiesInFile builds a whole document. At this point memory holds 7 lines and the file 2,
    // so a count of 2 afterwards means the old drawing is still complete.
    platform::ScopedAllocFailure noMemory;
    doc.OnFileSave();
  }
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(ShowedBoxNaming(path));
  EXPECT_EQ(EntitiesInFile(path), 2);
}

TEST_F(DocLifeTest, FailedSaveAsKeepsTheDrawingsNameAndTheOldFile) {
  AddLines(1);
  const std::string path = dir.File("plan.hv");
  SaveAsFirst(path);
  const std::string before = ReadFile(path);
  AddLines(1);
  // A folder that cannot exist: its parent is a file.
  const std::string blocked = dir.Write("not-a-folder", "x") + "/copy.hv";
  answer = blocked;
  doc.OnFileSaveAs();
  // The document takes a new name only once the file is written. If it had changed already, the
  // next plain Save would aim at the path that just failed. The box names the path that was tried,
  // not the drawing's own.
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_TRUE(ShowedBoxNaming(blocked));
}

TEST_F(DocLifeTest, CancelledDialogWritesNothing) {
  AddLines(1);
  answer.clear();
  doc.OnFileSaveAs();
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(boxes.boxes.empty());
  // An empty folder rules out a leftover temporary as well as a finished file.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(DocLifeTest, SaveSelectionWritesACopyOfTheSelection) {
  AddLines(3);
  // The flag marks the second line, as indexes start at 0, and the list of selected entities is
  // then rebuilt from the flags. One of three lines is selected, hence the 1 expected in the copy.
  doc.OrEntityFlags(1, kMarkSelected);
  doc.RebuildSelectionList();
  const std::string copy = dir.File("part.hv");
  answer = copy;
  doc.OnSaveSelection();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].title, 61444u);  // Save Copy As
  EXPECT_EQ(EntitiesInFile(copy), 1);
  // The copy leaves the drawing itself unsaved, so it stays modified and takes no name. The
  // selection switch has to be off again afterwards, or the next ordinary save would write a part
  // of the drawing as if it were the whole.
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(doc.GetPathName().empty());
  EXPECT_FALSE(doc.m_save.switches.selectionOnly);
}

class SaveLayerTest : public DocLifeTest {
 protected:
  // Layer 1 gets two lines and no mark, layer 2 one line and a mark, layer 7 a mark and no lines.
  // A correct layer save therefore writes exactly 1 entity. The mark is OR-ed in so that the other
  // status bits of the layer survive.
  void AddOnLayers() {
    doc.m_nLayer = 1;
    AddLines(2);
    doc.m_nLayer = 2;
    AddLines(1);
    doc.SetLayerStatus(2, doc.GetLayerStatus(2) | kLayerSaveMark);
    doc.SetLayerStatus(7, doc.GetLayerStatus(7) | kLayerSaveMark);
  }
  bool AnyLayerMarked() const {
    for (int layer = 0; layer < 256; ++layer)
      if (doc.GetLayerStatus(layer) & kLayerSaveMark) return true;
    return false;
  }
};

TEST_F(SaveLayerTest, WritesOnlyMarkedLayersAndClearsTheMarks) {
  AddOnLayers();
  const std::string path = dir.File("layer.hv");
  answer = path;
  // Saving layers must leave the running command and the depth of the command stack as it found
  // them, so both are noted before the call and compared after it.
  const std::uint16_t running = doc.m_wRunningCommand;
  const std::int32_t top = doc.GetCommandStackTop();
  doc.OnSaveLayer();
  EXPECT_EQ(EntitiesInFile(path), 1);
  EXPECT_FALSE(AnyLayerMarked());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(doc.GetPathName().empty());
  EXPECT_EQ(doc.m_wRunningCommand, running);
  EXPECT_EQ(doc.GetCommandStackTop(), top);
}

TEST_F(SaveLayerTest, WithNothingOnTheMarkedLayersItSaysSoAndWritesNothing) {
  struct Case {
    const char* what;
    int markedLayer;  // -1: none
  };
  const Case cases[] = {{"no layer marked", -1}, {"only an empty layer marked", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.boxes.clear();
    prompts.clear();
    doc.m_nLayer = 1;
    AddLines(2);
    // A value of -1 would be no valid layer index, so the pass without a mark skips this step.
    // Lines go to layer 1 in both passes; the drawing is therefore not empty, and the refusal has
    // to come from the marked layers holding nothing.
    if (c.markedLayer >= 0) doc.SetLayerStatus(c.markedLayer, doc.GetLayerStatus(c.markedLayer) | kLayerSaveMark);
    const std::string path = dir.File("empty-layer.hv");
    answer = path;
    doc.OnSaveLayer();
    EXPECT_TRUE(prompts.empty()) << "no name is asked for nothing";
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Nothing was saved"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_FALSE(AnyLayerMarked());
  }
}

TEST_F(SaveLayerTest, ClearsTheMarksEvenWhenTheSaveFails) {
  AddOnLayers();
  answer = dir.Write("not-a-folder", "x") + "/layer.hv";
  doc.OnSaveLayer();
  EXPECT_FALSE(AnyLayerMarked());
  EXPECT_TRUE(ShowedBoxNaming(answer));

  // The failed save above has cleared the marks, so they are set again for the cancelled dialog. A
  // mark left behind by either way out would slip into the next layer save unasked.
  AddOnLayers();
  answer.clear();  // cancelled
  doc.OnSaveLayer();
  EXPECT_FALSE(AnyLayerMarked());
}

class AutoSaveTest : public DocLifeTest {
 protected:
  AutoSaveTest() {
    app.frame.m_autoSave.mode = 1;
    app.frame.m_autoSave.minutes = 5;
  }
  // Setting `pending` by hand makes a pass due at once, so the tests need not wait for the
  // interval. The result reports how many drawings were saved or failed, and whether one was busy.
  AutoSaveIdleResult RunPass() {
    app.frame.m_autoSave.pending = true;
    CHALVDoc* docs[] = {&doc};
    return RunDocumentAutoSave(app.frame, docs);
  }
};

TEST_F(AutoSaveTest, WritesACopyBesideTheDrawingAndClearsTheModifiedFlag) {
  AddLines(2);
  const std::string path = dir.File("plan.hv");
  SaveAsFirst(path);
  const std::string saved = ReadFile(path);
  AddLines(1);

  const AutoSaveIdleResult result = RunPass();
  EXPECT_EQ(result.saved, 1);
  const std::string copy = dir.path() + "/plan(AutoSave).hv";
  EXPECT_EQ(doc.m_strAutoSaveFile, copy);
  EXPECT_EQ(EntitiesInFile(copy), 3);
  EXPECT_EQ(ReadFile(path), saved);
  // The modified flag goes down although the drawing's own file is still the old one. `autoSaved`
  // remembers that difference, and the close question relies on it.
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(doc.m_save.autoSaved);
  EXPECT_EQ(doc.GetPathName(), path);
}

TEST_F(AutoSaveTest, ClosingAfterAnAutoSaveStillAsks) {
  AddLines(1);
  SaveAsFirst(dir.File("plan.hv"));
  AddLines(1);
  ASSERT_EQ(RunPass().saved, 1);
  ASSERT_FALSE(doc.IsModified());

  boxes.answers.push_back(platform::kIdCancel);
  // The document counts as unmodified here, yet it asks because of `autoSaved`. On the way the
  // auto-save state turns back into an ordinary modified flag, so after Cancel the drawing knows
  // again that it has unsaved changes. The question uses the file name without its ending.
  EXPECT_EQ(doc.SaveModified(), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Save changes to plan?");
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.m_save.autoSaved);
}

TEST_F(AutoSaveTest, BusyDocumentIsLeftForLater) {
  AddLines(1);
  SaveAsFirst(dir.File("plan.hv"));
  AddLines(1);
  // The number is set directly, without starting the command, because the pass goes by the running
  // command alone. A document in the middle of a command is skipped and reported as busy, and it
  // stays modified so that a later pass can save it.
  doc.m_wRunningCommand = 10025;
  const AutoSaveIdleResult result = RunPass();
  EXPECT_TRUE(result.busy);
  EXPECT_EQ(result.saved, 0);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(fs::exists(dir.path() + "/plan(AutoSave).hv"));
}

TEST_F(AutoSaveTest, FailedAutoSaveKeepsTheDrawingModifiedAndSaysSo) {
  AddLines(1);
  const std::string blocked = dir.Write("not-a-folder", "x");
  // The copy's name is made from the drawing's path, so it would lie below a plain file and cannot
  // be created. Nothing was written, so no copy may be remembered and the drawing must go on
  // counting as modified.
  doc.SetPathName(blocked + "/plan.hv");
  const AutoSaveIdleResult result = RunPass();
  EXPECT_EQ(result.failed, 1);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.m_save.autoSaved);
  EXPECT_TRUE(doc.m_strAutoSaveFile.empty());
  EXPECT_TRUE(ShowedBoxNaming("plan(AutoSave).hv"));
}

TEST_F(AutoSaveTest, UntitledDrawingGoesToTheDrawingFolder) {
  AddLines(1);
  // Without a path there is no folder to put the copy beside. The pass falls back on the
  // application's drawing folder and builds the name from the title.
  app.app.m_strPathDir[kDrawingDir] = dir.path();
  ASSERT_EQ(RunPass().saved, 1);
  EXPECT_EQ(doc.m_strAutoSaveFile, dir.path() + "/Untitled-1(AutoSave).hv");
  EXPECT_TRUE(IsDrawingStorage(doc.m_strAutoSaveFile));
}

TEST_F(AutoSaveTest, SaveRemovesTheCopyOnlyOnceTheDrawingIsWritten) {
  AddLines(1);
  const std::string path = dir.File("plan.hv");
  SaveAsFirst(path);
  AddLines(1);
  ASSERT_EQ(RunPass().saved, 1);
  // This is a copy of the string because a successful Save empties m_strAutoSaveFile, and the path
  // is still needed to see whether the file is gone.
  const std::string copy = doc.m_strAutoSaveFile;

  {
    // While the save can still fail, the auto-save copy is the newest state on disk, with 2 lines
    // against 1 in the drawing's file. It may be deleted only after the drawing has been written.
    platform::ScopedAllocFailure noMemory;
    doc.OnFileSave();
  }
  EXPECT_TRUE(fs::exists(copy)) << "a failed save keeps the auto-save copy";
  EXPECT_TRUE(doc.IsModified());

  doc.OnFileSave();
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(doc.m_strAutoSaveFile.empty());
  EXPECT_EQ(EntitiesInFile(path), 2);
}

TEST_F(DocLifeTest, CloseQuestionAnswers) {
  struct Case {
    int answer;
    int result;
    bool saved;
    bool declined;
  };
  const Case cases[] = {
      {platform::kIdYes, 1, true, false},
      {platform::kIdNo, 1, false, true},
      {platform::kIdCancel, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    CHALVDoc other;
    ASSERT_EQ(AddLine(other, 0, 0, 1, 1), 1);
    // Each answer gets a file name of its own, so a file written in the Yes pass cannot be
    // mistaken for the result of a later one.
    const std::string path = dir.File("close" + std::to_string(c.answer) + ".hv");
    other.SetPathName(path);  // not written yet: Yes asks for the name
    // The borrowed hook still records into this fixture's `prompts` and reads its `answer`,
    // although the question is put by another document.
    other.m_save.promptName = doc.m_save.promptName;
    answer = path;
    prompts.clear();
    boxes.boxes.clear();
    boxes.answers = {c.answer};
    EXPECT_EQ(other.SaveModified(), c.result);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The low four bits of the style hold the set of buttons; the mask drops the icon and default
    // button bits.
    EXPECT_EQ(boxes.boxes[0].style & 0x0F, platform::kMbYesNoCancel);
    EXPECT_EQ(fs::exists(path), c.saved);
    EXPECT_EQ(other.IsModified(), !c.saved);
    // No and Cancel both leave the drawing modified and unwritten. What separates them is the
    // result, 1 against 0, and this flag, which is set for No.
    EXPECT_EQ(other.m_save.declinedToSave, c.declined);
    EXPECT_EQ(prompts.size(), c.saved ? 1u : 0u);
  }
}

TEST_F(DocLifeTest, CloseOfAnUnchangedOrEmptyDrawingDoesNotAsk) {
  // A drawing without entities may close at once. The second half covers the other reason not to
  // ask: there is an entity, but the modified flag is down.
  EXPECT_EQ(doc.SaveModified(), 1);  // empty
  AddLines(1);
  doc.SetModifiedFlag(false);
  EXPECT_EQ(doc.SaveModified(), 1);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DocLifeTest, ViewTitlesFollowSaveAs) {
  CHALVView top(&doc), plain(&doc);
  top.caption = "Untitled-1 : Top";
  plain.caption = "Untitled-1";
  doc.AddView(&top);
  doc.AddView(&plain);
  std::vector<CHALVView*> told;
  doc.m_onViewTitleChanged = [&](CHALVView* v) { told.push_back(v); };

  AddLines(1);
  answer = dir.File("plan.hv");
  doc.OnFileSaveAs();
  // The part before " : " is replaced by the new title and the view's own part stays. The second
  // caption has no such part and receives the default view name. The callback is then told of both
  // views in the order they were added.
  EXPECT_EQ(top.caption, "plan.hv : Top");
  EXPECT_EQ(plain.caption, "plan.hv : main");
  EXPECT_EQ(told, (std::vector<CHALVView*>{&top, &plain}));
  // The views are locals while the document belongs to the fixture and lives longer, so they have
  // to be taken out before they go out of scope.
  doc.RemoveView(&top);
  doc.RemoveView(&plain);
}

TEST_F(DocLifeTest, ViewPositionsWalkEveryViewOnce) {
  // A position is an index that NextViewOrNull moves on through its reference, and -1 means that
  // there is nothing left. It becomes -1 together with the return of the last view, not one call
  // later, so a loop can test the position alone.
  std::ptrdiff_t position = doc.GetFirstViewPosition();
  EXPECT_EQ(position, -1);
  EXPECT_EQ(doc.NextViewOrNull(position), nullptr);

  CHALVView a(&doc), b(&doc);
  doc.AddView(&a);
  doc.AddView(&b);
  position = doc.GetFirstViewPosition();
  EXPECT_EQ(doc.NextViewOrNull(position), &a);
  EXPECT_EQ(doc.NextViewOrNull(position), &b);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(doc.NextViewOrNull(position), nullptr);
  position = 7;  // stale
  // Two views are registered, so 7 lies beyond the end. The call must return null and set the
  // position to -1, which ends a walk whose views have gone in the meantime.
  EXPECT_EQ(doc.NextViewOrNull(position), nullptr);
  EXPECT_EQ(position, -1);
  doc.RemoveView(&a);
  doc.RemoveView(&b);
}

TEST_F(DocLifeTest, OpenReadsASavedDrawing) {
  AddLines(4);
  const std::string path = dir.File("plan.hv");
  SaveAsFirst(path);

  CHALVDoc opened;
  ASSERT_EQ(opened.OnOpenDocument(path.c_str()), 1);
  EXPECT_EQ(opened.GetEntityCount(), 4);
  EXPECT_EQ(opened.GetPathName(), path);
  EXPECT_EQ(opened.GetTitle(), "plan.hv");
  EXPECT_EQ(opened.GetPathString(0), path);
  EXPECT_FALSE(opened.IsModified());
  EXPECT_FALSE(opened.m_save.symbolsCurrent);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DocLifeTest, OpenRefusesFilesThatAreNoDrawings) {
  // The native ending does not make this a drawing; the contents decide. Both the text and the
  // missing file must give one box with the path and leave the document empty.
  const std::string text = dir.Write("notes.hv", "just some text");
  const std::string missing = dir.File("missing.hv");
  for (const std::string& path : {text, missing}) {
    SCOPED_TRACE(path);
    boxes.boxes.clear();
    CHALVDoc other;
    EXPECT_EQ(other.OnOpenDocument(path.c_str()), 0);
    EXPECT_EQ(other.GetEntityCount(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(path), std::string::npos);
  }
  EXPECT_EQ(ReadFile(text), "just some text");
}

TEST_F(DocLifeTest, ADamagedDrawingOpensWithThePartReadMarkedModified) {
  constexpr int kLines = 200;
  AddLines(kLines);
  const std::string good = dir.File("good.hv");
  SaveAsFirst(good);
  // The same drawing with its stream cut in the middle.
  std::vector<std::uint8_t> contents;
  {
    platform::CompoundFile file = platform::CompoundFile::Open(good);
    platform::Stream s = file.Root().OpenStream("Contents");
    // The stream is copied out whole, and the block then closes the good file before the damaged
    // one is built.
    contents.resize(static_cast<std::size_t>(s.Size()));
    ASSERT_EQ(s.Read(contents.data(), contents.size()), contents.size());
  }
  const std::string damaged = dir.File("damaged.hv");
  {
    platform::CompoundFile file = platform::CompoundFile::CreateTransacted(damaged);
    platform::Stream s = file.Root().CreateStream("Contents");
    // Half of the bytes go into a sound container, so the damage lies in the drawing data and not
    // in the storage around it. With 200 lines the cut leaves entities on both sides, which is why
    // the count must fall strictly between 0 and 200.
    ASSERT_EQ(s.Write(contents.data(), contents.size() / 2), platform::StorageError::kOk);
    s.Close();
    // The file is created transacted, so what was written becomes part of it with this commit; the
    // stream is closed first.
    ASSERT_EQ(file.Commit(), platform::StorageError::kOk);
  }
  CHALVDoc other;
  EXPECT_EQ(other.OnOpenDocument(damaged.c_str()), 1);
  EXPECT_GT(other.GetEntityCount(), 0);
  EXPECT_LT(other.GetEntityCount(), kLines);
  EXPECT_TRUE(other.IsModified()) << "the part read must not pass for the whole drawing";
  EXPECT_EQ(other.GetPathName(), damaged);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find(damaged), std::string::npos) << boxes.boxes[0].text;
  EXPECT_NE(boxes.boxes[0].text.find("Only the part before the damage was loaded."), std::string::npos);
}

// An entity a text drawing stores without points is saved without a point
// block, and the native reader takes it back (before, the reopened drawing
// lost it and said it was damaged).
TEST_F(DocLifeTest, AnEntityWithoutPointsComesBackFromTheNativeSave) {
  const std::string text = dir.Write("bare.hv3", std::string("0 100 0 0\n3 0\n\n"));
  CHALVDoc drawing;
  ASSERT_EQ(drawing.OnOpenDocument(text.c_str()), 1);
  const std::int32_t entities = drawing.GetEntityCount();
  ASSERT_GT(entities, 0);
  const std::string saved = dir.File("bare.hv");
  // OnSaveDocument takes the path directly, without a dialog, and the ending ".hv" selects the
  // native writer for a drawing that came from text.
  ASSERT_EQ(drawing.OnSaveDocument(saved.c_str()), 1);
  CHALVDoc reopened;
  ASSERT_EQ(reopened.OnOpenDocument(saved.c_str()), 1);
  EXPECT_EQ(reopened.GetEntityCount(), entities);
  // A drawing read only in part opens as modified, so a clear flag here means the reader came to
  // the end without finding damage.
  EXPECT_FALSE(reopened.IsModified()) << "read whole";
}

// A point beyond the coordinates the program holds would be left out by
// the next open: the save refuses before it touches the file, names the
// entity, and the drawing stays modified (before, Save As wrote a file that
// opened empty).
TEST_F(DocLifeTest, SaveRefusesAPointBeyondTheCoordinateRange) {
  for (const char* name : {"plan.hv", "plan.hv3"}) {
    SCOPED_TRACE(name);
    CHALVDoc drawing;
    const std::string path = dir.Write(name, "the old file");
    ASSERT_EQ(AddLine(drawing, 0, 0, 1, 1), 1);
    // The first line is within range and the second is not. The box must therefore name "Entity
    // 2", which shows that entities are numbered from 1 in messages although their indexes start
    // at 0.
    ASSERT_EQ(AddLine(drawing, 1e200, 0, 1, 1), 1);
    drawing.SetModifiedFlag(true);
    boxes.boxes.clear();
    EXPECT_EQ(drawing.OnSaveDocument(path.c_str()), 0);
    EXPECT_EQ(ReadFile(path), "the old file");
    EXPECT_TRUE(drawing.IsModified());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(path), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("Entity 2 (Vector)"), std::string::npos) << boxes.boxes[0].text;
    // Both writers have to refuse before they start, so no temporary may be lying beside the
    // untouched file.
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// Another program replaced the drawing's file (renamed another over it) or
// wrote into it after the open: Save asks before writing over it; No keeps
// what the other program wrote and the drawing modified. Before, Ctrl+S
// wrote over it without a word.
TEST_F(DocLifeTest, SaveOverAFileChangedOnDiskAsksFirst) {
  // The two changes differ in kind. The rename puts another file under the same name, while the
  // append keeps the file and makes it four bytes longer. Save has to notice both.
  const auto renameOver = [this](const std::string& path) {
    const std::string other = dir.Write("other.hv", "another drawing");
    fs::rename(other, path);
  };
  const auto writeInto = [](const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    std::fputs("more", f);
    std::fclose(f);
  };
  const std::function<void(const std::string&)> changes[] = {renameOver, writeInto};
  for (const auto& change : changes) {
    for (const int reply : {platform::kIdNo, platform::kIdYes}) {
      SCOPED_TRACE(reply);
      const std::string path = dir.File("plan.hv");
      // The file of the previous pass may hold foreign contents, so it goes before SaveAsFirst
      // writes a new one that is known to match the document.
      fs::remove(path);
      AddLines(1);
      SaveAsFirst(path);
      ASSERT_EQ(EntitiesInFile(path), doc.GetEntityCount());
      change(path);
      const std::string theirs = ReadFile(path);
      AddLines(1);
      boxes.answers.push_back(reply);
      doc.OnFileSave();
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_NE(boxes.boxes[0].text.find("was changed by another program"), std::string::npos);
      EXPECT_NE(boxes.boxes[0].style & platform::kMbDefButton2, 0u) << "No is the default";
      if (reply == platform::kIdNo) {
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_TRUE(doc.IsModified());
      } else {
        EXPECT_EQ(EntitiesInFile(path), doc.GetEntityCount());
        EXPECT_FALSE(doc.IsModified());
      }
      // A save under the same name right after asks nothing.
      boxes.boxes.clear();
      AddLines(1);
      doc.OnFileSave();
      // After No the file on disk is still the one the document does not know, so the next Save
      // asks again. After Yes the document has taken note of what it wrote itself, and the next
      // Save goes through quietly.
      EXPECT_EQ(boxes.boxes.size(), reply == platform::kIdNo ? 1u : 0u);
      boxes.answers.clear();
      boxes.boxes.clear();
      doc.ResetDocument();
    }
  }
}

TEST_F(DocLifeTest, OpenedFileThatNobodyChangedSavesWithoutAsking) {
  AddLines(2);
  const std::string path = dir.File("plan.hv");
  SaveAsFirst(path);
  CHALVDoc opened;
  ASSERT_EQ(opened.OnOpenDocument(path.c_str()), 1);
  // The document remembers the state of the file as it was opened. Nothing touched the file since,
  // so this Save finds no difference and writes 2 + 1 = 3 lines without a box.
  ASSERT_EQ(AddLine(opened, 5, 5, 6, 6), 1);
  opened.OnFileSave();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(EntitiesInFile(path), 3);
}

// A save that was killed leaves its temporary beside the drawing: the next
// open (and the next save) removes it, and only temporaries of that
// drawing's own name form that no writer holds.
TEST_F(DocLifeTest, OpenAndSaveRemoveStaleTemporariesOfTheDrawing) {
  AddLines(2);
  const std::string path = dir.File("plan.hv");
  SaveAsFirst(path);
  const std::string stale = dir.Write("plan.hv.~0a1b2c3d.tmp", "half a drawing");
  const std::string held = dir.Write("plan.hv.~99999999.tmp", "being written");
  // Each name misses the form "name.~", eight hexadecimal digits, ".tmp" in one way: seven digits,
  // another drawing's name, something after ".tmp", and a "g" among the digits. None of them may
  // be deleted.
  const std::string others[] = {dir.Write("plan.hv.~0a1b2c3.tmp", "x"), dir.Write("other.hv.~0a1b2c3d.tmp", "x"),
                                dir.Write("plan.hv.~0a1b2c3d.tmp2", "x"), dir.Write("plan.hv.~0a1b2c3g.tmp", "x")};
  const int writer = ::open(held.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  // The lock marks the temporary as still being written. flock ties the lock to this open of the
  // file, so another open in the same process meets it as well, and the test needs no second
  // process.
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

  CHALVDoc opened;
  ASSERT_EQ(opened.OnOpenDocument(path.c_str()), 1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(held)) << "a temporary still being written stays";
  for (const std::string& other : others) EXPECT_TRUE(fs::exists(other)) << other;
  EXPECT_EQ(opened.GetEntityCount(), 2);

  ::close(writer);
  // Closing the descriptor released the lock, so the held file is now stale too. The new temporary
  // appeared after the open had cleaned up, so its removal must be the work of the save.
  const std::string again = dir.Write("plan.hv.~00000000.tmp", "half a drawing");
  ASSERT_EQ(AddLine(opened, 5, 5, 6, 6), 1);
  opened.OnFileSave();
  EXPECT_FALSE(fs::exists(held));
  EXPECT_FALSE(fs::exists(again));
  EXPECT_EQ(EntitiesInFile(path), 3);
}

// A run that ended without saving left "plan(AutoSave).hv", newer than the
// drawing. The next open offers it (before, it said nothing of it).
class AutoSaveOfferTest : public DocLifeTest {
 protected:
  AutoSaveOfferTest() {
    AddLines(2);
    SaveAsFirst(path);
    MakeCopy();
  }
  // The copy of three lines, the newer of the two files.
  void MakeCopy() {
    // The copy is written by a separate document, so the fixture's document keeps its name and
    // state. Its three lines against the drawing's two let a test tell by the count which file was
    // opened.
    CHALVDoc later;
    for (int i = 0; i < 3; ++i) AddLine(later, i, 5, i + 1, 6);
    EXPECT_EQ(later.SaveCompoundFile(copy), 1);
    // The time is set outright, five seconds after the drawing's, because two files written in
    // quick succession could carry the same time and the offer depends on the copy being newer.
    fs::last_write_time(copy, fs::last_write_time(path) + std::chrono::seconds(5));
    boxes.boxes.clear();
  }
  // Opens the drawing answering the offer with `reply`.
  int OpenWith(CHALVDoc& opened, int reply) {
    boxes.answers.push_back(reply);
    return opened.OnOpenDocument(path.c_str());
  }
  // These two are initialised after the base fixture has made its folder and before the
  // constructor body runs, so SaveAsFirst and MakeCopy can use them there.
  const std::string path = dir.File("plan.hv");
  const std::string copy = dir.path() + "/plan(AutoSave).hv";
};

TEST_F(AutoSaveOfferTest, OpenTheCopyDeleteItOrKeepIt) {
  const struct {
    int reply;
    int entities;
    bool modified;
    bool copyStays;
  } cases[] = {
      {platform::kIdYes, 3, true, true},
      {platform::kIdCancel, 2, false, true},
      {platform::kIdNo, 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // An earlier pass that answered No has deleted the copy, and without one there is no offer to
    // test.
    if (!fs::exists(copy)) MakeCopy();
    boxes.boxes.clear();
    CHALVDoc opened;
    ASSERT_EQ(OpenWith(opened, c.reply), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // This refers into the recorder's list, so its uses stand before the EntitiesInFile call at
    // the end of the pass: that call opens the drawing again and may add another box for the same
    // copy.
    const testsupport::ShownBox& box = boxes.boxes[0];
    EXPECT_NE(box.text.find(copy), std::string::npos) << box.text;
    EXPECT_EQ(box.style & 0x0F, platform::kMbYesNoCancel);
    EXPECT_EQ(platform::DefaultAnswer(box.style), platform::kIdCancel) << "the default keeps the copy";
    EXPECT_EQ(box.buttons.yes, "&Open the Copy");
    EXPECT_EQ(box.buttons.no, "&Delete the Copy");
    EXPECT_EQ(box.buttons.cancel, "&Keep the Copy");
    EXPECT_EQ(opened.GetEntityCount(), c.entities);
    EXPECT_EQ(opened.GetPathName(), path) << "the copy opens under the drawing's name";
    // A copy opened under the drawing's name differs from the drawing's file, so it has to count
    // as modified; otherwise closing would drop the recovered lines without a question.
    EXPECT_EQ(opened.IsModified(), c.modified);
    EXPECT_EQ(fs::exists(copy), c.copyStays);
    EXPECT_EQ(EntitiesInFile(path), 2) << "the drawing itself is as it was";
  }
}

TEST_F(AutoSaveOfferTest, SavingOrClosingTheOpenedCopyRemovesIt) {
  CHALVDoc saved;
  ASSERT_EQ(OpenWith(saved, platform::kIdYes), 1);
  saved.OnFileSave();
  EXPECT_EQ(EntitiesInFile(path), 3);
  EXPECT_FALSE(fs::exists(copy));

  // Saving removed the first copy, so a new one is made. Its time is taken from the drawing just
  // saved, which keeps it the newer of the two.
  MakeCopy();
  CHALVDoc closed;
  ASSERT_EQ(OpenWith(closed, platform::kIdYes), 1);
  closed.OnCloseDocument();
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(EntitiesInFile(path), 3) << "the drawing as the save above left it";
}

TEST_F(AutoSaveOfferTest, AnOlderCopyOrTheCopyItselfIsNotOffered) {
  fs::last_write_time(copy, fs::last_write_time(path) - std::chrono::seconds(5));
  CHALVDoc opened;
  ASSERT_EQ(opened.OnOpenDocument(path.c_str()), 1);
  EXPECT_EQ(opened.GetEntityCount(), 2);
  CHALVDoc itself;
  // The copy is newer again and would be offered beside the drawing, but opening it by its own
  // name must not offer it to itself.
  fs::last_write_time(copy, fs::last_write_time(path) + std::chrono::seconds(5));
  ASSERT_EQ(itself.OnOpenDocument(copy.c_str()), 1);
  EXPECT_EQ(itself.GetEntityCount(), 3);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(fs::exists(copy));
}

TEST_F(AutoSaveOfferTest, ACopyThatCannotBeReadLeavesTheDrawingToOpen) {
  {
    std::FILE* f = std::fopen(copy.c_str(), "wb");
    std::fputs("not a drawing at all", f);
    std::fclose(f);
  }
  // Rewriting the copy changed its time, so it is set again to be certain that the offer comes.
  fs::last_write_time(copy, fs::last_write_time(path) + std::chrono::seconds(5));
  CHALVDoc opened;
  // The open still succeeds: when the chosen copy cannot be read, the drawing itself is loaded
  // with its two lines. The first box is the offer and the second reports the failure. The copy
  // stays on disk.
  ASSERT_EQ(OpenWith(opened, platform::kIdYes), 1);
  EXPECT_EQ(opened.GetEntityCount(), 2);
  EXPECT_FALSE(opened.IsModified());
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_NE(boxes.boxes[1].text.find("could not be read"), std::string::npos) << boxes.boxes[1].text;
  EXPECT_TRUE(fs::exists(copy));
}

// A copy kept at open is not written over by the auto-save of the drawing
// opened as it was saved: that run's copy takes the second name. The next
// open offers both, the newer first.
TEST_F(AutoSaveOfferTest, AKeptCopyIsNotWrittenOverByTheNextAutoSave) {
  const std::string second = dir.path() + "/plan(AutoSave 2).hv";
  CHALVDoc opened;
  ASSERT_EQ(OpenWith(opened, platform::kIdCancel), 1);
  const std::string kept = testsupport::ReadFile(copy);
  AddLine(opened, 7, 7, 8, 8);
  AddLine(opened, 7, 8, 8, 9);
  // Two lines were opened and two added, so the new copy holds 4. The name "plan(AutoSave).hv" is
  // taken by the kept copy, and writing there would destroy what the user chose to keep.
  ASSERT_EQ(opened.AutoSave(), 1);
  EXPECT_EQ(testsupport::ReadFile(copy), kept) << "the kept copy is as it was";
  EXPECT_EQ(opened.m_strAutoSaveFile, second);
  EXPECT_EQ(EntitiesInFile(second), 4);
  ASSERT_EQ(opened.AutoSave(), 1);
  EXPECT_EQ(opened.m_strAutoSaveFile, second) << "the run goes on with its own copy";
  // With the second copy made the newer one, the order of the two offers is fixed, and the answers
  // below can be queued to match: Cancel passes over the four-line copy, Yes opens the one with
  // three lines.
  fs::last_write_time(second, fs::last_write_time(copy) + std::chrono::seconds(5));

  boxes.boxes.clear();
  boxes.answers = {platform::kIdCancel, platform::kIdYes};
  CHALVDoc again;
  ASSERT_EQ(again.OnOpenDocument(path.c_str()), 1);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_NE(boxes.boxes[0].text.find(second), std::string::npos) << boxes.boxes[0].text;
  EXPECT_NE(boxes.boxes[1].text.find(copy), std::string::npos) << boxes.boxes[1].text;
  EXPECT_EQ(again.GetEntityCount(), 3) << "the kept copy of three lines opened";
  // The opened copy becomes this document's own auto-save file, so a later save or close knows
  // which file to remove; the copy passed over is left alone.
  EXPECT_EQ(again.m_strAutoSaveFile, copy);
  EXPECT_TRUE(fs::exists(second));
}

// A textured plane saved natively: olefile finds the plane's 16 texture
// bytes in the drawing's "Contents" stream as the record held them, and
// the drawing opened again holds them and the picture's name.
TEST_F(DocLifeTest, ATexturedPlaneKeepsItsTextureBytesInTheContentsStream) {
  // The stream is read by an independent reader of compound files, so a mistake shared by the
  // program's own writer and reader would still show. Without that module the test is skipped, not
  // failed.
  if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) GTEST_SKIP() << "python3-olefile is missing";
  ASSERT_EQ(doctest::Add(doc, kEntPlane, {doctest::Pt(0, 0), doctest::Pt(40, 0), doctest::Pt(40, 30), doctest::Pt(0, 30),
                                         doctest::Pt(0, 0)}),
            1);
  EntityRecord r;
  doc.GetEntityRecord(0, r);
  // A textured descriptor (first byte not zero) whose sixteen bytes no
  // other part of the file repeats.
  const std::uint8_t bytes[16] = {0x87, 0x03, 0x05, 17, 0x9C, 0x41, 0x2D, 0xE3, 0x5A, 0x77, 0x0B, 0xC8, 0x31, 0x6E, 0xF2, 0x19};
  std::memcpy(r.texture.bytes, bytes, sizeof bytes);
  r.stringId = doc.AddString("quarters.bmp");
  ASSERT_NE(r.stringId, 0);
  // GetEntityRecord filled a local record, so the texture bytes and the string id reach the
  // drawing only when the record is put back.
  ASSERT_EQ(doc.PutEntityRecord(0, r), 1);
  const std::string path = dir.File("textured.hw3");
  SaveAsFirst(path);
  ASSERT_TRUE(IsDrawingStorage(path));

  std::string hex;
  for (std::uint8_t b : bytes) {
    static const char kDigits[] = "0123456789abcdef";
    // Two digits are written per byte, the high half first: 0x87 becomes "87" and 17 becomes "11".
    // That is the form bytes.fromhex in the script expects.
    hex += kDigits[b >> 4], hex += kDigits[b & 15];
  }
  const std::string out = dir.File("count.txt");
  const std::string script = "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); d=o.openstream('Contents').read(); "
                             "open(sys.argv[3],'w').write(str(d.count(bytes.fromhex(sys.argv[2]))))";
  // The arguments are the drawing, the hex digits and the output file, in that order. The script
  // writes its count to a file because std::system hands back a status and not the output.
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" '" + path + "' " + hex + " '" + out + "'").c_str()), 0);
  // Exactly one match means that the sixteen bytes lie in the stream in one piece and unchanged,
  // without a second copy.
  EXPECT_EQ(ReadFile(out), "1");

  CHALVDoc opened;
  ASSERT_EQ(opened.OnOpenDocument(path.c_str()), 1);
  ASSERT_EQ(opened.GetEntityCount(), 1);
  EntityRecord back;
  opened.GetEntityRecord(0, back);
  EXPECT_EQ(std::memcmp(back.texture.bytes, bytes, sizeof bytes), 0);
  std::string name;
  ASSERT_GT(opened.GetStringCString(name, back.stringId), 0);
  EXPECT_EQ(name, "quarters.bmp");
}

TEST_F(DocLifeTest, CloseFreesTheFramesHoldOnTheDrawing) {
  app.frame.SetActiveChildDocument(&doc);
  // This call makes sure there is a container for the close to release. The document is a fixture
  // member and can still be examined after OnCloseDocument; the frame must have let go of its
  // pointer by then.
  doc.Container();
  doc.OnCloseDocument();
  EXPECT_EQ(app.frame.GetActiveChildDocument(), nullptr);
  EXPECT_EQ(doc.m_container, nullptr);
}

}  // namespace

namespace {

TEST(DocLifeNew, OpeningFlagAndDisplayGrid) {
  struct Case {
    bool opening;
    int displayGrid;
    bool forContainer;
    bool showGrid;
  };
  const Case cases[] = {{true, 0, false, false}, {true, 1, false, true}, {false, 0, true, false}};
  for (const Case& c : cases) {
    // The trace value tells the cases apart: 10, 11 and 0.
    SCOPED_TRACE(c.opening * 10 + c.displayGrid);
    testsupport::ScopedApp app;
    app.app.m_fileCommandState.opening = c.opening;
    app.app.m_nDisplayGrid = c.displayGrid;
    app.app.m_bRedrawMenuBar = false;
    CHALVDoc doc;
    // Starting from false makes sure that a grid shown afterwards was switched on by OnNewDocument
    // from the application's setting.
    doc.m_bShowGrid = false;
    ASSERT_EQ(doc.OnNewDocument(), 1);
    EXPECT_EQ(doc.m_embedding.createdForContainer, c.forContainer);
    EXPECT_EQ(app.app.m_bRedrawMenuBar, c.forContainer);
    EXPECT_EQ(doc.m_bShowGrid, c.showGrid);
  }
}

TEST(DocLifeNew, FailsWhenTheResetHadNoMemory) {
  testsupport::ScopedApp app;
  app.app.m_fileCommandState.opening = true;
  std::unique_ptr<CHALVDoc> doc;
  {
    platform::ScopedAllocFailure noMemory;
    // The document is built while allocation fails and is left with room for no entities. The
    // pointer is declared outside the block so that OnNewDocument runs with memory available
    // again; its 0 is then due to the state the constructor left, not to a fresh failure.
    doc = std::make_unique<CHALVDoc>();
  }
  ASSERT_EQ(doc->GetEntityCapacity(), 0);
  EXPECT_EQ(doc->OnNewDocument(), 0);
}

}  // namespace
