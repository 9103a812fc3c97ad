// The Toolbox page: the ids it gives user tools, deleting buttons, the
// refusals and messages, and the folder text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/bars/hottoolbox.h"
#include "frame/bars/toolboxpage.h"
#include "platform/draw/image.h"
#include "support/activedrawing.h"
#include "support/appfixture.h"
#include "support/hottoolboxes.h"
#include "support/widgetapp.h"

namespace {

constexpr std::int32_t kSelectCommand = 10000;
constexpr std::int32_t kLineCommand = 10025;
constexpr std::uint32_t kButtonFace = 0xFFC0C0C0u;  // light grey

// Runs the page against a frame without opening a dialog: the hooks set here stand in for the
// message box and the image question, so a test calls the page's handlers directly and then reads
// the toolbox in the frame, the page's lists and the recorded texts.
class ToolboxPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    scoped.frame.SetUserStoreFile(scoped.settingsDir.File("user.ini"));
    page.m_showMessage = [this](const std::string& text) { messages.push_back(text); };
    // Answers at once with a text label and records which tool was asked about. An empty optional
    // would count as a cancel, so a test of cancelling puts its own hook here.
    page.m_assignButton = [this](const std::string& tool) -> std::optional<CToolboxPage::ImageChoice> {
      asked.push_back(tool);
      CToolboxPage::ImageChoice choice;
      choice.kind = kHotImageText;
      choice.text = "Label";
      return choice;
    };
  }
  // Reads the ids from the frame's toolbox, not from the page's list, so a test sees what was
  // really stored. The slot must hold a toolbox, because the pointer is not checked.
  std::vector<std::int32_t> Commands(int slot) { return scoped.frame.HotToolbox(slot)->Commands(); }
  // A toolbox in the slot holding these commands.
  void MakeToolbox(int slot, const std::string& name, const std::vector<std::int32_t>& commands) {
    testsupport::MakeHotToolbox(scoped.frame, slot, name, commands);
  }
  // Must stay above the page: members are built in this order and destroyed in reverse, and the
  // page is constructed from this object's frame.
  testsupport::ScopedApp scoped;
  CToolboxPage page{scoped.frame};
  std::vector<std::string> messages;
  std::vector<std::string> asked;
};

TEST_F(ToolboxPageTest, MacroProgramsAddedToTwoButtonsGetTheNextIds) {
  testsupport::TempDir macros;
  for (const char* name : {"a.H3M", "b.TQS", "c.TQX"}) macros.Write(name, "");
  scoped.app.m_strPathDir[kMacroDir] = macros.path();
  MakeToolbox(0, "Mine", {kSelectCommand, kLineCommand});
  page.OnInitDialog("Mine");
  // Choosing the category fills the list of available tools, and the indices passed to OnAddTool
  // count in that list, so this has to come first.
  page.OnCategorySelEndOk(kCategoryMacro);
  ASSERT_EQ(page.AvailableTools().size(), 3u);
  // With -1 no button is selected and the new ones go to the end, in the order of the indices.
  page.OnAddTool({0, 1, 2}, -1);
  EXPECT_EQ(asked.size(), 3u) << "the button's image is asked for each";
  // The ids continue from the number of buttons already there, built-in commands included: two
  // buttons give 20002, then three give 20003 and four give 20004.
  EXPECT_EQ(Commands(0), (std::vector<std::int32_t>{kSelectCommand, kLineCommand, 20002, 20003, 20004}));
  EXPECT_EQ(page.Content().size(), 5u);
  EXPECT_EQ(page.Content()[2], page.AvailableTools()[0]);
  EXPECT_TRUE(page.SlotModified(0));
  EXPECT_TRUE(page.Modified());
  CHVHotToolBar::Buttons buttons(*scoped.frame.HotToolbox(0));
  // The button keeps the full path, while the page's lists show the file name alone.
  EXPECT_EQ(HotToolField(buttons[2].path), macros.path() + "/" + page.AvailableTools()[0]);
  EXPECT_EQ(HotToolField(buttons[2].text), "Label");
}

// A symbol file chosen among the available tools shows its drawing in the
// preview, as its button shows it once added; the other file categories
// show no picture.
TEST_F(ToolboxPageTest, TheChosenSymbolFileShowsItsDrawing) {
  testsupport::TempDir symbols;
  const std::filesystem::path files = std::filesystem::path(HALV_TEST_DATA_DIR).parent_path().parent_path() / "files/data";
  std::filesystem::copy_file(files / "oldbinary/thumbnail.hw2", symbols.File("part.hw2"));
  scoped.app.m_strPathDir[kSymbolDir] = symbols.path();
  // Both categories look in the same folder, so the missing picture further down comes from the
  // category and not from a different file.
  scoped.app.m_strPathDir[kDrawingDir] = symbols.path();
  const testsupport::ActiveDrawingScope drawing(scoped.frame);
  MakeToolbox(0, "Mine", {kLineCommand});
  page.OnInitDialog("Mine");

  page.OnCategorySelEndOk(kCategoryLoadSymbol);
  ASSERT_EQ(page.AvailableTools(), std::vector<std::string>{"part.hw2"});
  const platform::Image preview = page.AvailableToolImage(0);
  ASSERT_FALSE(preview.IsNull());
  int drawn = 0;
  // The alpha byte is forced to opaque before comparing, so only a pixel whose colour differs from
  // the button face counts as drawn.
  for (int y = 0; y < preview.Height(); ++y)
    for (int x = 0; x < preview.Width(); ++x) drawn += (preview.Pixel(x, y) | 0xFF000000u) != kButtonFace;
  EXPECT_GT(drawn, 0) << "the preview shows no drawing";
  page.OnAddTool({0}, -1);
  // Index 1, because the line command holds index 0 and the symbol was appended behind it.
  EXPECT_EQ(page.ContentToolImage(1), preview) << "the added button shows the same picture";

  page.OnCategorySelEndOk(kCategoryMergeDrawing);
  ASSERT_EQ(page.AvailableTools().size(), 1u);
  EXPECT_TRUE(page.AvailableToolImage(0).IsNull());
}

TEST_F(ToolboxPageTest, AnAddedToolGoesAfterTheSelectedButtonAndACancelStopsTheRest) {
  testsupport::TempDir macros;
  for (const char* name : {"a.H3M", "b.H3M"}) macros.Write(name, "");
  scoped.app.m_strPathDir[kMacroDir] = macros.path();
  MakeToolbox(0, "Mine", {kSelectCommand, kLineCommand});
  page.OnInitDialog();
  page.OnCategorySelEndOk(kCategoryMacro);
  int answers = 0;
  // The first question gets a default choice and the second a cancel, which must leave the first
  // tool in place and add nothing for the second.
  page.m_assignButton = [&](const std::string&) -> std::optional<CToolboxPage::ImageChoice> {
    if (answers++ > 0) return std::nullopt;
    return CToolboxPage::ImageChoice{};
  };
  page.OnAddTool({0, 1}, 0);
  // The new button sits at index 1 yet gets 20002, so its id does not follow from its position.
  EXPECT_EQ(Commands(0), (std::vector<std::int32_t>{kSelectCommand, 20002, kLineCommand}));
  EXPECT_EQ(page.SelectedContent(), 1);
}

TEST_F(ToolboxPageTest, DeletingLowersLaterIdsOnlyWithinTheirBlock) {
  struct Case {
    std::vector<std::int32_t> before;
    std::vector<int> deleted;
    std::vector<std::int32_t> after;
  };
  // In the first case the button with 20000 goes, and the two behind it move down by one, from
  // 20001 and 20002 to 20000 and 20001.
  const Case cases[] = {
      {{20000, 20001, 20002}, {0}, {20000, 20001}},
      // A program's first id stays a program's.
      {{20000, 20500, 20501}, {0}, {20500, 20500}},
      {{kLineCommand, 21000, 22500, 22501}, {0, 2}, {21000, 22500}},
      {{kSelectCommand, kLineCommand}, {1}, {kSelectCommand}},
  };
  int slot = 0;
  for (const Case& c : cases) {
    // Each case gets a slot and a name of its own, and the page is initialised again by that name
    // so that it works on the toolbox just made.
    MakeToolbox(slot, "Box" + std::to_string(slot), c.before);
    page.OnInitDialog("Box" + std::to_string(slot));
    page.OnDeleteTool(c.deleted);
    EXPECT_EQ(Commands(slot), c.after) << "case " << slot;
    EXPECT_EQ(page.Content().size(), c.after.size());
    ++slot;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(ToolboxPageTest, RefusalsShowTheirMessages) {
  page.OnInitDialog();
  // No toolbox exists yet, and that is reported first. The messages pile up through the whole
  // test, so the indices below depend on the order of the calls.
  page.OnAddTool({0}, -1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "No custom toolbox!  Please go to View Folder to create one first.");

  MakeToolbox(0, "First", {kSelectCommand});
  page.OnInitDialog();
  page.OnAddTool({}, -1);
  page.OnDeleteTool({});
  page.m_askToolboxName = [] { return std::optional<std::string>("First"); };
  page.OnNewToolbox();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "No source command been selected.");
  EXPECT_EQ(messages[2], "No custom toolbox command been selected.");
  EXPECT_EQ(messages[3], "First already exists!");
  EXPECT_EQ(scoped.frame.m_bars.hotToolboxCount, 1);

  // A custom toolbox file of a name in use creates nothing.
  const std::string file = scoped.settingsDir.Write("first.hvt", "[CustomToolbox]\nName=First\n");
  page.m_askToolboxFile = [&](const std::string&) { return std::optional<std::string>(file); };
  page.OnLoadToolbox();
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[4], "First already exists!");
  EXPECT_EQ(scoped.frame.m_bars.hotToolboxCount, 1);
  // The folder of the chosen file is expected here even though the load itself was refused.
  EXPECT_EQ(scoped.app.m_strPathDir[kCustomToolDir], scoped.settingsDir.path());

  // Slot 0 already holds "First", so this fills the rest. The hooks still answer with the name in
  // use, yet the message about too many toolboxes appears, so a full frame is reported ahead of a
  // duplicate name.
  for (int slot = 1; slot < CMainFrame::kHotToolboxSlots; ++slot) MakeToolbox(slot, std::to_string(slot), {});
  page.OnNewToolbox();
  page.OnLoadToolbox();
  ASSERT_EQ(messages.size(), 7u);
  EXPECT_EQ(messages[5], "Cannot create anymore Custom Toolboxes!");
  EXPECT_EQ(messages[6], "Cannot create anymore Custom Toolboxes!");
}

TEST_F(ToolboxPageTest, NewAndLoadedToolboxesAreListedAndChosen) {
  // Slots 0 to 2 stay free in front of this one, so the new toolbox takes slot 0 and the loaded
  // one slot 1. The names are listed in slot order, not in order of creation.
  MakeToolbox(3, "Later", {kSelectCommand});
  page.m_askToolboxName = [] { return std::optional<std::string>("Fresh"); };
  page.OnInitDialog();
  page.OnNewToolbox();
  ASSERT_NE(scoped.frame.HotToolbox(0), nullptr);
  EXPECT_EQ(page.ToolboxNames(), (std::vector<std::string>{"Fresh", "Later"}));
  EXPECT_EQ(page.FindSelectedToolbox(page.SelectedToolbox()), 0);
  // The file has no name and gives only the second of its two commands. The toolbox is then called
  // CustomTool1, and the absent first command still counts as a button.
  const std::string file = scoped.settingsDir.Write("noname.hvt", "[CustomToolbox]\nHotToolNo=2\nHotToolCmd2=10025\n");
  page.m_askToolboxFile = [&](const std::string&) { return std::optional<std::string>(file); };
  page.OnLoadToolbox();
  EXPECT_EQ(page.ToolboxNames(), (std::vector<std::string>{"Fresh", "CustomTool1", "Later"}));
  EXPECT_EQ(page.FindSelectedToolbox(page.SelectedToolbox()), 1);
  EXPECT_EQ(page.Content().size(), 2u);
}

TEST(ToolboxFolderTextTest, LongFoldersKeepTheirStartAndEnd) {
  const std::string fifty = "/home/someone/drawings/macros/and/more/01234567890";
  ASSERT_EQ(fifty.size(), 50u);
  // The first 21 and the last 20 characters stay, with three dots for the nine between them, 44
  // characters in all. A text of 45 characters is still left whole.
  EXPECT_EQ(ShortenFolderText(fifty), fifty.substr(0, 21) + "..." + fifty.substr(30));
  EXPECT_EQ(ShortenFolderText(fifty.substr(0, 45)), fifty.substr(0, 45));
}

}  // namespace
