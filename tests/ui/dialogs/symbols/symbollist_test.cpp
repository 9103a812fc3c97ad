// The symbol library: its tabs from a folder tree, the thumbnails, a
// double-click that inserts through Load Symbol, the folder tab, and the
// folder chooser that leaves the process's current folder alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/commandids.h"
#include "document/completionbuilders.h"
#include "document/compounddoc.h"
#include "document/docfixture.h"
#include "support/drawingpictures.h"
#include "support/recordingmessagebox.h"
#include "support/steps.h"
#include "support/tempdir.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/folders/pathbrowse.h"
#include "ui/dialogs/symbols/symbollist.h"

namespace {

namespace fs = std::filesystem;

// ColorRef keeps red in the low byte, while Image::Pixel gives 0xRRGGBB, so a picture filled with
// this red reads back as 0xFF0000 in the thumbnail test.
constexpr platform::ColorRef kRed = 0x0000FF;
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr int kSymbolSide = 16;

// library/          door.HV (upper-case extension), notes.txt
// library/Furniture chair.hv, table.hv
// library/empty     readme.txt
// library/pipes     valve.hv, a named pipe: no regular file, so no drawing
void MakeLibrary(const std::string& root) {
  // Makes root as well, since the callers pass a path that doesn't exist yet.
  fs::create_directories(root + "/Furniture");
  fs::create_directories(root + "/empty");
  fs::create_directories(root + "/pipes");
  // Only the door is given a picture side and colour; the chair and table leave both out, and the
  // thumbnail test relies on the chair having no stored picture. A failed ASSERT here ends this
  // helper alone, and the calling test runs on.
  ASSERT_TRUE(testsupport::WriteDrawingWithPictures(root + "/door.HV", 0, 0, 0, kSymbolSide, kRed));
  ASSERT_TRUE(testsupport::WriteDrawingWithPictures(root + "/Furniture/chair.hv", 0, 0, 0));
  ASSERT_TRUE(testsupport::WriteDrawingWithPictures(root + "/Furniture/table.hv", 0, 0, 0));
  std::ofstream(root + "/notes.txt") << "x";
  std::ofstream(root + "/empty/readme.txt") << "x";
  // The pipe carries the right extension, so only a check of the file type can keep it out.
  ASSERT_EQ(mkfifo((root + "/pipes/valve.hv").c_str(), 0600), 0);
}

TEST(SymbolLibraryParts, TabsComeFromFoldersHoldingDrawings) {
  testsupport::TempDir dir;
  const std::string root = dir.File("library");
  MakeLibrary(root);
  const SymbolTabs tabs = BuildSymbolTabs(root, ".HV");
  // The root's own tab comes first, in upper case, because door.HV lies directly in it. The
  // folders empty and pipes hold no drawing and get no tab, and the folder tab comes last, at
  // index 2.
  EXPECT_EQ(tabs.names, (std::vector<std::string>{"LIBRARY", "Furniture", "..."}));
  EXPECT_EQ(tabs.ownTab, 0);
  EXPECT_EQ(tabs.folderTab, 2);
  EXPECT_EQ(SymbolFilesOf(root + "/Furniture", ".HV"), (std::vector<std::string>{"chair.hv", "table.hv"}));
  EXPECT_TRUE(SymbolFilesOf(root + "/pipes", ".HV").empty()) << "only regular files are drawings";
  // With no drawing and no subfolder only the folder tab remains, and ownTab is -1 rather than an
  // index.
  const SymbolTabs none = BuildSymbolTabs(root + "/empty", ".HV");
  EXPECT_EQ(none.names, std::vector<std::string>{"..."});
  EXPECT_EQ(none.ownTab, -1);
  EXPECT_EQ(LastPathComponent("/a/b/"), "b");
  // Case is ignored, but the whole extension must match: .hv2 merely begins with it and fails.
  EXPECT_TRUE(HasDrawingExtension("x.hv", ".HV"));
  EXPECT_FALSE(HasDrawingExtension("x.hv2", ".HV"));
}

TEST(SymbolLibraryParts, ThumbnailsStretchTheStoredSymbolPicture) {
  testsupport::TempDir dir;
  MakeLibrary(dir.File("library"));
  const platform::Image red = MakeSymbolThumbnail(dir.File("library/door.HV"), kWhite);
  ASSERT_EQ(red.Width(), kSymbolThumbnailSize);
  EXPECT_EQ(red.Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  // Pixel 39 lies beyond the stored picture's 16 pixels, so red here shows that the picture was
  // stretched and not just copied into the corner.
  EXPECT_EQ(red.Pixel(39, 39) & 0xFFFFFF, 0xFF0000u);
  const platform::Image blank = MakeSymbolThumbnail(dir.File("library/Furniture/chair.hv"), kWhite);
  EXPECT_EQ(blank.Pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu) << "no stored picture: the background";
}

// Adds a library on disk to the option box fixture and points the frame at it before a test builds
// its dialog. The tests then drive the dialogs by messages and read the outcome from the document
// and the controls.
class SymbolLibraryTest : public testsupport::OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself.
    if (IsSkipped()) return;
    RegisterMergeCompletion();
    root = dir.File("library");
    MakeLibrary(root);
    // The door is a real drawing, for its extents.
    CHALVDoc symbol;
    // Replaces the door MakeLibrary wrote. The line from 0,0 to 10,5 gives the symbol a width,
    // which the check of the dragged box needs.
    ASSERT_EQ(doctest::AddLine(symbol, 0, 0, 10, 5), 1);
    ASSERT_EQ(CompoundDocument(symbol).SaveDocument(root + "/door.HV", ContainerSaveOptions{}), 1);
    frame().m_symbolLibrary.path = root;
  }
  void TearDown() override {
    // The builders are set through a free function and not held by the fixture, so they are
    // cleared by hand.
    SetCompletionBuilder(kCmdMerge, nullptr);
    SetCompletionBuilder(kCmdInsertWithHandles, nullptr);
    SetCompletionBuilder(kCmdLoadSymbol, nullptr);
    OptionBoxTest::TearDown();
  }
  void DoubleClick(CSymbolListDialog& library, int item) {
    // The notification names the list but no item, so the item must be selected first.
    library.SetCurSel(CSymbolListDialog::kList, item);
    app().m_messageLoop.SendMessage(library.Handle(), platform::kWmNotify, CSymbolListDialog::kList, platform::kNmDblClk);
  }
  testsupport::TempDir dir;
  std::string root;
};

TEST_F(SymbolLibraryTest, TheLibraryShowsItsTabsAndADoubleClickInserts) {
  CSymbolListDialog library(app().m_messageLoop, frame().Window());
  library.ShowModeless(false);
  ASSERT_EQ(library.TabCount(CSymbolListDialog::kTabs), 3);
  EXPECT_EQ(library.TabText(CSymbolListDialog::kTabs, 1), "Furniture");
  ASSERT_EQ(library.ListViewItemCount(CSymbolListDialog::kList), 1);
  EXPECT_EQ(library.ListViewItemText(CSymbolListDialog::kList, 0), "door.HV");
  DoubleClick(library, 0);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdLoadSymbol);
  std::string text;
  doc.GetCommandText(text);
  EXPECT_EQ(text, root + "/door.HV");
  EXPECT_GT(doc.m_dragPick.box.maximum.x, 0.0) << "the symbol's extents are dragged";
  EXPECT_TRUE(library.IsVisible()) << "the library stays open";

  // While Load Symbol runs, another double-click keeps the running symbol.
  library.SetCurSel(CSymbolListDialog::kTabs, 1);
  // Sends the notification a user's click on the tab would bring, so that the list is filled from
  // Furniture.
  app().m_messageLoop.SendMessage(library.Handle(), platform::kWmNotify, CSymbolListDialog::kTabs, platform::kTcnSelChange);
  ASSERT_EQ(library.ListViewItemCount(CSymbolListDialog::kList), 2);
  // Item 1 is table.hv, so a command text still naming door.HV shows that the second double-click
  // was not taken.
  DoubleClick(library, 1);
  doc.GetCommandText(text);
  EXPECT_EQ(text, root + "/door.HV");
}

TEST_F(SymbolLibraryTest, CancellingTheFolderChooserReturnsToTheTabShownBefore) {
  std::error_code error;
  const fs::path before = fs::current_path(error);
  CSymbolListDialog library(app().m_messageLoop, frame().Window());
  library.ShowModeless(false);
  // Must stand before the folder tab is chosen: the chooser runs modally inside that SendMessage,
  // and only this step closes it.
  testsupport::Steps steps(app().m_messageLoop, {
      {"chooser", [] { return platform::Dialog::RunningModal() != nullptr; },
       [] { platform::Dialog::RunningModal()->EndDialog(platform::kIdCancelButton); }},
  });
  library.SetCurSel(CSymbolListDialog::kTabs, 2);
  app().m_messageLoop.SendMessage(library.Handle(), platform::kWmNotify, CSymbolListDialog::kTabs, platform::kTcnSelChange);
  EXPECT_TRUE(steps.Finished());
  EXPECT_EQ(library.GetCurSel(CSymbolListDialog::kTabs), 0);
  EXPECT_EQ(app().m_strSymbolListDir[0], "") << "nothing stored";
  EXPECT_EQ(fs::current_path(error), before);
}

TEST_F(SymbolLibraryTest, TheFolderChooserTakesTypedFoldersAndMakesMissingOnes) {
  std::error_code error;
  const fs::path before = fs::current_path(error);
  testsupport::RecordingMessageBox boxes;
  CPathBrowseDialog chooser(app().m_messageLoop);
  chooser.SetPath(root);
  chooser.ShowModeless(false);
  EXPECT_EQ(chooser.GetDlgItemText(CPathBrowseDialog::kPathField), root);
  struct Case {
    std::string typed;
    std::vector<int> answers;
    bool taken;
    std::string path;  // the path afterwards
  };
  // Longer than any old path buffer, in names the file system takes.
  const std::string longName = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(100, 'f');
  // The order matters, as each case starts from the folder the one before left: ".." leads from
  // Furniture back to root, and the refused "new" still doesn't exist when the last case asks
  // again.
  const Case cases[] = {
      {root + "/Furniture/", {}, true, root + "/Furniture"},
      {"..", {}, true, root},
      {root + "/door.HV", {}, false, root},                       // a file is no folder
      {root + "/new", {platform::kIdNo}, false, root},            // not made
      {root + "/new/" + longName, {platform::kIdYes}, true, root + "/new/" + longName},
  };
  for (const Case& c : cases) {
    boxes.answers.assign(c.answers.begin(), c.answers.end());
    // Cleared for each case, or a folder taken earlier would make a refused one look like a
    // change.
    chooser.m_bChanged = false;
    EXPECT_EQ(chooser.ValidateTypedPath(c.typed), c.taken) << c.typed;
    EXPECT_EQ(chooser.GetPath(), c.path) << c.typed;
    EXPECT_EQ(chooser.m_bChanged, c.taken) << c.typed;
  }
  // One Yes makes the whole chain, "new" and the three long names below it.
  EXPECT_TRUE(fs::is_directory(root + "/new/" + longName));
  EXPECT_EQ(fs::current_path(error), before) << "the process's folder stays";
  EXPECT_EQ(FolderListEntries(root).front(), "[..]");
  EXPECT_EQ(FolderListEntries("/").front().substr(0, 3) == "[..", false) << "the root has no parent entry";
}

}  // namespace
