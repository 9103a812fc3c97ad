// File New, File Open (with the blank-drawing rule and multi-selection),
// File Close, the recent files and the open and Save As prompts, in real
// windows (offscreen).

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/commandids.h"
#include "app/recentfiles.h"
#include "filecmdfixture.h"
#include "platform/system/usersettings.h"
#include "view/halvview.h"

namespace {

using filecmdtest::DrawingWindowsFixture;

// GoogleTest builds a new fixture object for each test, so the application, the queued message box
// answers and the recorded dialog requests start fresh and no test sees another's drawings.
class FileCmd : public DrawingWindowsFixture {};

TEST_F(FileCmd, FileNewTwiceGivesTwoNumberedWindows) {
  // The command ids are sent as plain numbers here: 57600 is File New, 57601 File Open and 57602
  // File Close.
  Command(57600);
  Command(57600);
  ASSERT_EQ(docs().DocumentCount(), 2u);
  EXPECT_EQ(docs().Document(0)->GetTitle(), "Untitled-1");
  EXPECT_EQ(docs().Document(1)->GetTitle(), "Untitled-2");
  EXPECT_EQ(Children(), 2u);
  EXPECT_EQ(frame().GetActiveChildDocument(), docs().Document(1));
  ASSERT_NE(frame().GetActiveChildView(), nullptr);
  EXPECT_EQ(frame().GetActiveChildView()->GetDocument(), docs().Document(1));
  // rfind with start position 0 returns 0 just when the title begins with the name, so the window
  // title may carry more text behind it.
  EXPECT_EQ(frame().Window()->ActiveChild()->Title().rfind("Untitled-2", 0), 0u) << frame().Window()->ActiveChild()->Title();
  EXPECT_FALSE(app().m_fileCommandState.opening) << "the opening flag lasts one open";
  EXPECT_NE(docs().Document(0)->m_wRunningCommand, 10227) << "File New ended on the drawing it started from";
  // Equal stack depths show that the first drawing has no leftover entry from the File New that
  // was started while it was active.
  EXPECT_EQ(docs().Document(0)->GetCommandStackTop(), docs().Document(1)->GetCommandStackTop());
}

TEST_F(FileCmd, FileNewEndsTheRunningCommandOfTheDrawingItStartsFrom) {
  constexpr std::uint16_t kLine = 10025;
  Command(57600);
  CHALVDoc* first = docs().Document(0);
  ASSERT_EQ(app().StartCommand(first, kLine, kStartEndRunning), 1);
  // A line needs two points. With one entered, the command is still waiting when File New arrives,
  // which is the state this test is about.
  ASSERT_EQ(first->AddCommandPoint(PointRecord{1, 2, 0, 1, 0}), 1);
  Command(57600);
  ASSERT_EQ(docs().DocumentCount(), 2u);
  // Either select command counts as idle, so the test does not depend on whether the drawing is in
  // 2D or 3D mode.
  EXPECT_TRUE(first->m_wRunningCommand == kCmdSelect2D || first->m_wRunningCommand == kCmdSelect3D)
      << first->m_wRunningCommand;
  EXPECT_EQ(first->m_nEnteredPoints, 0);
  EXPECT_EQ(first->GetEntityCount(), 0) << "one point builds no line";
}

TEST_F(FileCmd, OpenReplacesOnlyAnUntouchedPlainUntitledDrawing) {
  const std::string file = SavedDrawing("plan.hv", 2);
  struct Case {
    const char* title;
    bool modify;
    bool addEntity;
    bool closed;
  };
  // Each case spoils at most one condition. A drawing renamed to Untitled-3 still has the plain
  // numbered form and gives way, but the trailing letter in Untitled-3a makes it a name of its
  // own. The last two cases keep the title and fail on the modified flag and on the content.
  for (const Case& c : {Case{nullptr, false, false, true}, Case{"Untitled-3", false, false, true},
                        Case{"Untitled-3a", false, false, false}, Case{nullptr, true, false, false},
                        Case{nullptr, false, true, false}}) {
    // Replacing the template destroys the old one with the drawings of the previous case, so that
    // Document(0) below is this case's blank drawing.
    app().m_pDocTemplate = std::make_unique<CHALVDocTemplate>();
    Command(57600);
    CHALVDoc* blank = docs().Document(0);
    if (c.title) blank->SetTitle(c.title);
    if (c.modify) blank->SetModifiedFlag(true);
    if (c.addEntity) {
      doctest::AddLine(*blank, 0, 0, 1, 1);
      // The flag is cleared again so that the line alone, and not a modified state, decides the
      // case.
      blank->SetModifiedFlag(false);
    }
    AnswerDialogWith({file});
    Command(57601);
    const std::string label = c.title ? c.title : "Untitled-1";
    ASSERT_EQ(docs().DocumentCount(), c.closed ? 1u : 2u) << label;
    // The opened drawing is last in both outcomes: index 0 when the blank one gave way, index 1
    // when it stayed.
    CHALVDoc* opened = docs().Document(docs().DocumentCount() - 1);
    EXPECT_EQ(opened->GetTitle(), "plan.hv") << label;
    EXPECT_EQ(opened->GetEntityCount(), 2) << label;
    EXPECT_EQ(frame().GetActiveChildDocument(), opened) << label;
    EXPECT_EQ(Children(), docs().DocumentCount()) << label;
  }
}

TEST_F(FileCmd, OpenFromAMacroKeepsTheBlankDrawing) {
  const std::string file = SavedDrawing("macro.hv");
  Command(57600);
  CHALVDoc* blank = docs().Document(0);
  blank->SetCommandText(file);
  // The origin is set by hand and the handler called directly, so no command message takes part.
  // The blank drawing is as untouched as the one File Open replaces from the menu; the macro
  // origin is what keeps it.
  frame().m_routing.inputOrigin = platform::kOriginMacro;
  app().OnFileOpen();
  ASSERT_EQ(docs().DocumentCount(), 2u);
  EXPECT_EQ(docs().Document(1)->GetTitle(), "macro.hv");
  EXPECT_TRUE(requests.empty()) << "the macro's name needs no dialog";
}

TEST_F(FileCmd, TypedNameWithoutExtensionOpensTheDrawingFile) {
  SavedDrawing("plan.HV");
  Command(57600);
  // The typed name has no extension and the file on disk has an upper-case one. The title expected
  // below shows that the name found on disk is used, not one put together from the typed text.
  // Unlike a macro, the command line lets the blank drawing give way.
  docs().Document(0)->SetCommandText(scoped.settingsDir.path() + "/plan");
  frame().m_routing.inputOrigin = platform::kOriginCommandLine;
  app().OnFileOpen();
  ASSERT_EQ(docs().DocumentCount(), 1u) << "the blank drawing gave way";
  EXPECT_EQ(docs().Document(0)->GetTitle(), "plan.HV");
}

TEST_F(FileCmd, ABadFileIsReportedAndTheOpenDrawingsStay) {
  const std::string good = SavedDrawing("good.hv", 3);
  const std::string text = scoped.settingsDir.Write("notes.hv", "not a drawing at all");
  // A drawing file cut short: the header is there, the rest is missing.
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string damaged = scoped.settingsDir.Write("damaged.hv", bytes.substr(0, bytes.size() / 3));
  AnswerDialogWith({good});
  Command(57601);
  ASSERT_EQ(docs().DocumentCount(), 1u);
  CHALVDoc* kept = docs().Document(0);
  for (const std::string& bad : {text, damaged}) {
    // Emptied for each file, so that the count of one below belongs to this failure alone.
    boxes.boxes.clear();
    AnswerDialogWith({bad});
    Command(57601);
    EXPECT_EQ(docs().DocumentCount(), 1u) << bad;
    // Comparing pointers shows that the same document object survived, not a reopened copy of it.
    EXPECT_EQ(docs().Document(0), kept) << bad;
    EXPECT_EQ(Children(), 1u) << "the failed drawing's window is gone: " << bad;
    EXPECT_EQ(frame().GetActiveChildDocument(), kept) << bad;
    ASSERT_EQ(boxes.boxes.size(), 1u) << bad;
    // The part behind the last slash is the bare file name, such as notes.hv; the message has to
    // name the file that failed.
    EXPECT_NE(boxes.boxes[0].text.find(bad.substr(bad.rfind('/') + 1)), std::string::npos) << boxes.boxes[0].text;
  }
  EXPECT_EQ(kept->GetEntityCount(), 3);
}

TEST_F(FileCmd, AMissingFileSetsErrorThree) {
  AnswerDialogWith({scoped.settingsDir.path() + "/gone.hv"});
  Command(57601);
  EXPECT_EQ(docs().DocumentCount(), 0u);
  // The automation error code tells the outcomes apart: 3 for a file that is not there, 51 for a
  // cancelled dialog in the next test.
  EXPECT_EQ(app().m_automation.errorCode, 3);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("gone.hv"), std::string::npos);
}

TEST_F(FileCmd, CancelledDialogSetsErrorFiftyOneAndOpensNothing) {
  AnswerDialogWith({});
  Command(57601);
  EXPECT_EQ(docs().DocumentCount(), 0u);
  EXPECT_EQ(app().m_automation.errorCode, 51);
  EXPECT_EQ(app().m_hMultiFileSelection.get(), nullptr);
}

TEST_F(FileCmd, ThreeChosenFilesOpenOneAfterTheOtherAndFreeTheBlock) {
  // The files hold 1, 2 and 3 lines, so the entity count identifies each drawing and proves the
  // order of opening as well as the titles do.
  const std::vector<std::string> files{SavedDrawing("a.hv", 1), SavedDrawing("b.hv", 2), SavedDrawing("c.hv", 3)};
  AnswerDialogWith(files);
  Command(57601);
  EXPECT_EQ(docs().DocumentCount(), 1u) << "the first opens at once";
  EXPECT_NE(app().m_hMultiFileSelection.get(), nullptr) << "the others wait in the block";
  // Command sends its message directly and does not run the queue. The remaining files open
  // through queued messages, so nothing more happens until Pump dispatches them.
  Pump();
  ASSERT_EQ(docs().DocumentCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(docs().Document(i)->GetTitle(), files[i].substr(files[i].rfind('/') + 1));
    EXPECT_EQ(docs().Document(i)->GetEntityCount(), static_cast<std::int32_t>(i + 1));
  }
  EXPECT_EQ(app().m_hMultiFileSelection.get(), nullptr);
  ASSERT_EQ(requests.size(), 1u) << "one dialog for the three";
  EXPECT_NE(requests[0].flags & platform::kOfnAllowMultiSelect, 0u);
}

TEST_F(FileCmd, CloseOfAModifiedDrawingAsksAndCancelKeepsIt) {
  Command(57600);
  CHALVDoc* doc = docs().Document(0);
  doctest::AddLine(*doc, 0, 0, 5, 5);
  doc->SetModifiedFlag(true);
  boxes.answers = {platform::kIdCancel};
  Command(57602);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Save changes to Untitled-1?");
  EXPECT_EQ(docs().DocumentCount(), 1u);
  EXPECT_EQ(Children(), 1u);
  // The recorded boxes are not cleared, but the answers are replaced, so the second close gets No
  // instead of another Cancel.
  boxes.answers = {platform::kIdNo};
  Command(57602);
  EXPECT_EQ(docs().DocumentCount(), 0u);
  EXPECT_EQ(Children(), 0u);
  // With the last drawing gone the frame must give null for both, since a pointer kept here would
  // refer to a destroyed document or view.
  EXPECT_EQ(frame().GetActiveChildDocument(), nullptr);
  EXPECT_EQ(frame().GetActiveChildView(), nullptr);
}

TEST_F(FileCmd, ClosingTheSecondOfThreeRenumbersTheThird) {
  for (int i = 0; i < 3; ++i) Command(57600);
  // The pointer is taken before the close because the index of this drawing drops from 2 to 1.
  // Document numbers count from 1, so index 2 carries number 3.
  CHALVDoc* third = docs().Document(2);
  EXPECT_EQ(third->m_nDocumentNumber, 3);
  ASSERT_TRUE(docs().CloseDocumentAsked(docs().Document(1)));
  EXPECT_EQ(third->m_nDocumentNumber, 2);
}

TEST_F(FileCmd, RecentFilesListOpenedDrawingsAndReopenFromTheMenu) {
  const std::string a = SavedDrawing("first.hv");
  const std::string b = SavedDrawing("second.hv");
  for (const std::string& f : {a, b}) {
    AnswerDialogWith({f});
    Command(57601);
  }
  ASSERT_EQ(app().m_recentFiles.size(), 2u);
  EXPECT_EQ(app().m_recentFiles[0], b) << "newest first";
  EXPECT_EQ(app().m_recentFiles[1], a);
  platform::UserSettings store = frame().UserStore();
  // The stored entries count from 1 while the vector counts from 0, so File1 is m_recentFiles[0].
  EXPECT_EQ(store.GetString("Recent File List", "File1", ""), b);
  EXPECT_EQ(store.GetString("Recent File List", "File2", ""), a);

  // Close the first drawing, then take it again from the File menu.
  ASSERT_TRUE(docs().CloseDocumentAsked(docs().Document(0)));
  ASSERT_EQ(docs().DocumentCount(), 1u);
  // The item states are read straight from the menu below, so they are brought up to date with the
  // two-entry list first.
  frame().Window()->UpdateMenuItems();
  ASSERT_TRUE(frame().Window()->GetMenuItemState(57617).has_value());
  // Recent file ids start at 57616 for entry 0. So 57617 is entry 1, the first.hv closed above,
  // and 57618 would be a third entry, which is greyed while the list holds two.
  EXPECT_TRUE(frame().Window()->GetMenuItemState(57617)->enabled);
  EXPECT_FALSE(frame().Window()->GetMenuItemState(57618)->enabled);
  ASSERT_TRUE(frame().Window()->ChooseMenuItem(57617));
  Pump();
  ASSERT_EQ(docs().DocumentCount(), 2u);
  EXPECT_EQ(docs().Document(1)->GetTitle(), "first.hv");
  EXPECT_EQ(app().m_recentFiles[0], a) << "reopening moves it to the front";
}

TEST_F(FileCmd, ARecentFileThatIsGoneLeavesTheList) {
  const std::string a = SavedDrawing("gone.hv");
  // The list is filled by hand, so the file can vanish without ever having been opened in this
  // test.
  app().m_recentFiles = {a};
  std::remove(a.c_str());
  app().OnOpenRecentFile(57616);
  EXPECT_TRUE(app().m_recentFiles.empty());
  EXPECT_EQ(docs().DocumentCount(), 0u);
}

TEST_F(FileCmd, OpenDialogOffersTheDrawingTypesFromTheDrawingFolder) {
  app().m_strPathDir[kDrawingDir] = scoped.settingsDir.path();
  const std::string file = SavedDrawing("sub.hv");
  AnswerDialogWith({file});
  char buffer[260];
  ASSERT_EQ(app().PromptOpenDrawing(buffer, sizeof buffer, 61440, platform::kOfnFileMustExist), 1);
  EXPECT_STREQ(buffer, file.c_str());
  ASSERT_EQ(requests.size(), 1u);
  const platform::FileDialogRequest& r = requests[0];
  EXPECT_EQ(r.title, "Open");
  ASSERT_EQ(r.filters.size(), 7u);
  EXPECT_EQ(r.filters[0].description, "All Halvorine Drawings");
  EXPECT_EQ(r.filters[0].pattern, "*.hv;*.hw3;*.hw2;*.hv3;*.hv2");
  EXPECT_EQ(r.filters[6].pattern, "*.*");
  // The name box starts with the pattern of the first filter, so the two strings have to stay
  // equal.
  EXPECT_EQ(r.initialName, "*.hv;*.hw3;*.hw2;*.hv3;*.hv2");
  EXPECT_EQ(r.startFolder, scoped.settingsDir.path());
  EXPECT_EQ(frame().m_fileDialogs.openDialogKind, -1);
}

TEST_F(FileCmd, MultiSelectionIsPackedAsFolderAndNames) {
  const std::string dir = scoped.settingsDir.path();
  AnswerDialogWith({dir + "/x.hv", dir + "/y.hv"});
  char buffer[64];
  // The filler makes bytes the prompt did not write differ from the zero bytes it has to write.
  std::memset(buffer, 'Z', sizeof buffer);
  ASSERT_EQ(app().PromptOpenDrawing(buffer, sizeof buffer, 61440, platform::kOfnAllowMultiSelect), 1);
  // The explicit length keeps the embedded zeros: 11 written characters plus the literal's own
  // terminator make 12, so the name list ends in a double zero.
  std::string expected = dir + std::string("\0x.hv\0y.hv\0", 12);
  // The length of the test folder's path varies by machine. The packing takes 13 bytes besides the
  // folder, so in 64 bytes it is compared for folders of up to 51 characters.
  if (expected.size() + 1 <= sizeof buffer) {
    EXPECT_EQ(std::string(buffer, expected.size() + 1), expected + '\0');
  }
  EXPECT_EQ(app().m_strPathDir[kDrawingDir], dir) << "the folder of the choice is remembered";
}

TEST_F(FileCmd, SaveAsResultsFollowTypeAndName) {
  Command(57600);
  struct Case {
    const char* name;
    int type;
    std::int32_t format;
    bool projection2D;
  };
  // The chosen type sets the format: type 0 gives 1, type 1 gives 3 and type 2 gives 2. The third
  // case has type 0 and still asks for the 2D projection, so there the extension .hv2 decides it.
  for (const Case& c : {Case{"part.hv", 0, 1, false}, Case{"part.HV2", 2, 2, true}, Case{"part.hv2", 0, 1, true},
                        Case{"part.hv3", 1, 3, false}}) {
    const std::string path = scoped.settingsDir.path() + "/" + c.name;
    // AnswerDialogWith does not set a filter index, so the test installs its own presenter. It
    // captures path and c by reference and may therefore run only within this pass; the next pass,
    // or the call after the loop, replaces it.
    app().m_fileDialogPresenter = [&](const platform::FileDialogRequest& r) {
      EXPECT_TRUE(r.save);
      EXPECT_NE(r.flags & platform::kOfnPathMustExist, 0u);
      EXPECT_EQ(r.filters.size(), 3u);
      platform::FileDialogResult out;
      out.confirmed = true;
      out.paths = {path};
      out.filterIndex = c.type;
      return out;
    };
    std::string name = "Untitled-1";
    ASSERT_EQ(app().PromptSaveDrawing(name, 61441, 0), 1) << c.name;
    EXPECT_EQ(name, path);
    EXPECT_EQ(app().m_fileCommandState.saveAs.format, c.format) << c.name;
    EXPECT_EQ(app().m_fileCommandState.saveAs.projection2D, c.projection2D) << c.name;
    EXPECT_TRUE(app().m_fileCommandState.saveAs.valid);
  }
  // The last pass left valid results behind, so this also checks that a cancel clears them.
  AnswerDialogWith({});
  std::string name = "x";
  EXPECT_EQ(app().PromptSaveDrawing(name, 61441, 0), 0);
  EXPECT_FALSE(app().m_fileCommandState.saveAs.valid) << "a cancelled dialog gives no results";
}

TEST_F(FileCmd, SaveAsNeedsAnActiveDrawing) {
  std::string name;
  // The dialog would confirm if it were shown. The 0 result and the empty request list therefore
  // come from the lack of an active drawing.
  AnswerDialogWith({scoped.settingsDir.path() + "/a.hv"});
  EXPECT_EQ(app().PromptSaveDrawing(name, 61441, 0), 0);
  EXPECT_TRUE(requests.empty());
}

TEST_F(FileCmd, InputLockOnlyBeeps) {
  // One nonzero entry holds off both commands. The open dialog has an answer ready, so an empty
  // request list shows that File Open stopped before asking.
  app().m_wInputLock[1] = 1;
  Command(57600);
  AnswerDialogWith({SavedDrawing("locked.hv")});
  Command(57601);
  EXPECT_EQ(docs().DocumentCount(), 0u);
  EXPECT_TRUE(requests.empty());
}

}  // namespace
