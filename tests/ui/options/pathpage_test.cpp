// The File Locations page, the two folder choosers and the Move Layer
// dialog on their real windows: rows in the order of their labels, the
// folder a file dialog starts in next, the first symbol library tab alone,
// Save as Default's keys; folders named with a line break, FIFOs, and the
// process's folder left alone; the layer number Move Layer takes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "optionsfixture.h"
#include "support/steps.h"
#include "support/tempdir.h"
#include "ui/dialogs/folders/dirdialog.h"
#include "ui/dialogs/folders/pathbrowse.h"
#include "ui/options/movelayerdialog.h"
#include "ui/options/pathpage.h"

namespace {

namespace fs = std::filesystem;
using Page = CPathPage;

// Works the folder page, the two choosers and the layer dialog through their windows and checks
// what reaches the application's path tables and the dialogs' results. A page shown modeless is
// driven straight from the test body. A dialog run with DoModal holds the test until it closes, so
// its gestures are queued as a step beforehand. The page's own folder question is replaced through
// m_askFolder, so no real chooser opens there.
class PathPageTest : public optionstest::OptionsPageTest {
 protected:
  // Finds the row by its label, so the tests do not depend on where sorting puts it; a label that
  // no row has gives -1.
  int RowOf(const char* label) {
    for (int row = 0; row < Page::kRows; ++row)
      if (std::string(Page::kLocations[static_cast<std::size_t>(row)].label) == label) return row;
    return -1;
  }
  testsupport::TempDir dir;
};

TEST_F(PathPageTest, RowsFollowTheirLabelsAndAChangedFolderReachesTheTableWithOk) {
  std::vector<std::string> labels;
  for (const Page::Location& location : Page::kLocations) labels.push_back(location.label);
  EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
  App().m_strPathDir[kDrawingDir] = dir.path();
  // An empty location and a second symbol library tab are set up because OK must leave both as
  // they are.
  App().m_strPathDir[kImportDir] = "";
  App().m_strSymbolListDir[1] = "/second";
  auto page = Open<Page>();
  EXPECT_EQ(page->ShownFolder(RowOf("Drawing")), dir.path());
  EXPECT_EQ(page->ShownFolder(RowOf("Import")), fs::current_path().string()) << "empty shows the current folder";
  fs::create_directory(dir.File("walls"));
  std::vector<std::string> starts;
  // Stands in for the chooser: it notes the folder it is asked to start in and answers "walls"
  // each time.
  page->m_askFolder = [&](const std::string& start) {
    starts.push_back(start);
    return std::optional<std::string>(dir.File("walls"));
  };
  page->SetCurSel(Page::kList, RowOf("Drawing"));
  page->ClickButton(Page::kChange);
  page->SetCurSel(Page::kList, RowOf("Symbol Library"));
  page->ClickButton(Page::kChange);
  EXPECT_EQ(starts.front(), dir.path());
  // Two rows have changed on the page by now, yet the table still holds the old folder: the page
  // works on its own copy until OnOK.
  EXPECT_EQ(App().m_strPathDir[kDrawingDir], dir.path()) << "nothing before OK";
  page->OnOK();
  EXPECT_EQ(App().m_strPathDir[kDrawingDir], dir.File("walls"));
  EXPECT_EQ(App().m_strSymbolListDir[0], dir.File("walls"));
  EXPECT_EQ(App().m_strSymbolListDir[1], "/second") << "only the first tab";
  // The row shows the current folder for an empty location. Writing that shown text back would tie
  // the location to wherever the process happened to run.
  EXPECT_EQ(App().m_strPathDir[kImportDir], "") << "an empty location stays empty";
}

TEST_F(PathPageTest, ACancelledChooserLeavesTheRowAndSaveAsDefaultWritesThePaths) {
  App().m_strPathDir[kMacroDir] = dir.path();
  auto page = Open<Page>();
  // An empty optional is the chooser's answer for Cancel.
  page->m_askFolder = [](const std::string&) { return std::optional<std::string>(); };
  page->SetCurSel(Page::kList, RowOf("Macro"));
  page->ClickButton(Page::kChange);
  EXPECT_EQ(page->m_strLocations[static_cast<std::size_t>(RowOf("Macro"))], dir.path());
  // The skip stands after the Cancel check, so that part runs even where the settings file cannot
  // be read back.
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  page->m_askFolder = [&](const std::string&) { return std::optional<std::string>("/usr"); };
  page->ClickButton(Page::kChange);
  // The Macro row is still selected from above. This button alone, without OK, has to bring the
  // folder into the table and into the file.
  page->ClickButton(kSaveAsDefaultButton);
  EXPECT_EQ(App().m_strPathDir[kMacroDir], "/usr");
  EXPECT_EQ(IniValue("Path Options", "MacroDir"), "/usr");
}

TEST_F(PathPageTest, TheChoosersRefuseLineBreaksAndFifosAndLeaveTheProcessFolder) {
  const fs::path before = fs::current_path();
  fs::create_directory(dir.File("plain"));
  const std::string broken = dir.File("two\nlines");
  fs::create_directory(broken);
  // The FIFO is a path that exists without being a directory; opening one for reading can block
  // until a writer comes.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  CPathBrowseDialog chooser(Loop());
  chooser.SetPath(broken);
  chooser.ShowModeless(false);
  EXPECT_EQ(chooser.GetPath(), fs::current_path().string()) << "a start folder with a line break is not entered";
  struct Case {
    std::string typed;
    bool taken;
    std::size_t boxes;
  };
  // The refusals differ: the line-broken folder exists but brings one message box, while the FIFO
  // is turned down without any.
  const Case cases[] = {
      {dir.File("plain"), true, 0},
      {broken, false, 1},
      {dir.File("pipe"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Emptied for each case, so the count below belongs to this path alone.
    boxes.boxes.clear();
    EXPECT_EQ(chooser.ValidateTypedPath(c.typed), c.taken);
    EXPECT_EQ(boxes.boxes.size(), c.boxes);
  }
  EXPECT_EQ(fs::current_path(), before);
  // The Directory chooser: OK gives the folder shown; the line-broken
  // folder and the FIFO are never entered.
  CHVDirDialog directory(Loop());
  directory.m_strFolder = dir.path();
  testsupport::Steps steps(Loop(), {
      {"dialog", [&] { return directory.IsVisible(); },
       [&] {
         EXPECT_EQ(directory.GetDlgItemText(CHVDirDialog::kFolderText), dir.path());
         // The position in this listing serves as the row in the dialog's list, so both must have
         // the same order: if "[plain]" is entry 2, row 2 is picked.
         const std::vector<std::string> entries = FolderListEntries(dir.path());
         const auto plain = std::find(entries.begin(), entries.end(), "[plain]");
         ASSERT_NE(plain, entries.end());
         EXPECT_EQ(std::find(entries.begin(), entries.end(), "[pipe]"), entries.end()) << "a FIFO is no folder";
         // The double click enters the folder, so the OK that follows returns "plain" and not the
         // folder the dialog started in.
         Pick(directory, CHVDirDialog::kFolderList, static_cast<int>(plain - entries.begin()), platform::kLbnDblClk);
         directory.ClickButton(platform::kIdOkButton);
       }},
  });
  EXPECT_EQ(directory.DoModal(), platform::kIdOkButton);
  EXPECT_EQ(directory.m_strFolder, dir.File("plain"));
  // Browsing into a folder must not change the working directory, which is shared by the whole
  // process.
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(PathPageTest, MoveLayerTakesAWholeNumberOfALayer) {
  struct Case {
    const char* typed;
    bool taken;
    std::int32_t layer;
    const char* message;
  };
  // 255 is the highest layer, taken here with blanks around it, and 256 is the first number past
  // it. Text that is no whole number gets a different message from a number out of range.
  const Case cases[] = {
      {"12", true, 12, nullptr},
      {" 255 ", true, 255, nullptr},
      {"256", false, 0, "Please enter an integer between 0 and 255."},
      {"1.5", false, 0, "Please enter an integer."},
      {"", false, 0, "Please enter an integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.boxes.clear();
    // A new dialog for each case keeps an accepted layer, such as 12, from showing up as the
    // result of a later refused one.
    CMoveLayerDialog dialog(Loop());
    testsupport::Steps steps(Loop(), {
        {"dialog", [&] { return dialog.IsVisible(); },
         [&] {
           Type(dialog, CMoveLayerDialog::kLayerField, c.typed);
           dialog.ClickButton(platform::kIdOkButton);
           // A refused number leaves the dialog open. Without this Cancel, DoModal would not
           // return.
           if (dialog.IsVisible()) dialog.ClickButton(platform::kIdCancelButton);
         }},
    });
    const int result = dialog.DoModal();
    EXPECT_EQ(result == platform::kIdOkButton, c.taken);
    EXPECT_EQ(dialog.m_nTargetLayer, c.layer);
    EXPECT_EQ(Boxes(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

}  // namespace
