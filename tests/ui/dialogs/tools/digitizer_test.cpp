// Digitizer menus: the .DGM text both ways and what it refuses, cells hit
// on their borders, a loaded menu following its new reference point, the
// two dialogs, and a menu laid out by tablet presses, given a cell, saved,
// loaded elsewhere and run.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "support/later.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/tools/digitizerdialogs.h"
#include "ui/dialogs/tools/digitizermenu.h"
#include "ui/dialogs/tools/digitizermenus.h"

namespace {

// The macro is a string literal, so the path is joined at compile time. SetUp copies the file's
// text into the test's own settings folder.
constexpr char kShippedCommandFile[] = HALV_TEST_DATA_DIR "/../../../resources/files/HV97CMD.INI";

// A cell is given as valid, left, top, right, bottom and command, in units counted from the menu's
// origin, with top the larger y. The input is origin (100, 200) and extents 600 by 300. The cells
// meet at the single point (200, 100), which the hit test below depends on.
DigitizerMenuLayout TwoCells() {
  DigitizerMenuLayout layout;
  layout.input = {100, 200, 600, 300};
  layout.referenceX = 110;
  layout.referenceY = 190;
  layout.cells.push_back(DigitizerCell{true, 0, 100, 200, 0, "Line"});
  layout.cells.push_back(DigitizerCell{true, 200, 300, 600, 100, "Circle 0,0,5"});
  return layout;
}

TEST(DigitizerFile, WritesAndReadsBackItsCells) {
  DigitizerMenuLayout layout = TwoCells();
  // A cell with valid false stays in the list but is left out of the text, so the count line says
  // 2 although three cells are held.
  layout.cells.push_back(DigitizerCell{false, 1, 1, 1, 1, "removed"});
  const std::string text = FormatDigitizerMenu(layout);
  EXPECT_EQ(text,
            "In 100, 200, 600, 300\n"
            "m_itemCount 2\n"
            "m_refPoint x 110, y 190\n"
            "m_itemList.m_bound top 100, left 0, bottom 0, right 200\n"
            "m_itemList.m_command Line\n"
            "m_itemList.m_bound top 300, left 200, bottom 100, right 600\n"
            "m_itemList.m_command Circle 0,0,5\n");
  DigitizerMenuLayout read;
  ASSERT_TRUE(ParseDigitizerMenu(text, read));
  ASSERT_EQ(read.cells.size(), 2u) << "the removed cell is not written";
  EXPECT_EQ(read.cells[1].command, "Circle 0,0,5");
  EXPECT_EQ(read.cells[1].right, 600);
  EXPECT_EQ(read.input.extentY, 300);
  // Formatting the parsed layout again also covers the fields that are not compared one by one.
  EXPECT_EQ(FormatDigitizerMenu(read), text);
  // CR LF line ends, blanks around the numbers and an empty command.
  ASSERT_TRUE(ParseDigitizerMenu("In  -5,+6,   7, 8\r\nm_itemCount 1\r\nm_refPoint x 0, y 0\r\n"
                                 "m_itemList.m_bound top 1, left 2, bottom 3, right 4\r\nm_itemList.m_command\r\n",
                                 read));
  EXPECT_EQ(read.input.originX, -5);
  EXPECT_EQ(read.input.originY, 6);
  // The layout passed in still held two cells from the first parse, so a size of 1 shows that a
  // successful parse replaces the cells and does not append to them.
  ASSERT_EQ(read.cells.size(), 1u);
  EXPECT_EQ(read.cells[0].command, "");
}

TEST(DigitizerFile, RefusesWhatDoesNotParseAndKeepsTheLayout) {
  // The head promises one cell and has none, so alone it is a failing case. With the good cell
  // added it parses at the end of the test, which ties the failures of the broken cell lines to
  // those lines.
  const std::string head = "In 0, 0, 10, 10\nm_itemCount 1\nm_refPoint x 0, y 0\n";
  const std::string cell = "m_itemList.m_bound top 5, left 0, bottom 0, right 5\nm_itemList.m_command Line\n";
  const std::string longCommand = "m_itemList.m_bound top 5, left 0, bottom 0, right 5\nm_itemList.m_command " +
                                  std::string(5000, 'x') + "\n";
  struct Case {
    const char* what;
    std::string text;
  };
  // Some cases fail on value and not on form: 99999999999 does not fit in 32 bits, while an origin
  // of 2147483647 does fit but its right edge, 10 units further, does not.
  const Case cases[] = {
      {"empty", ""},
      {"two lines", "In 0, 0, 10, 10\nm_itemCount 0\n"},
      {"a word for a number", "In 0, zero, 10, 10\nm_itemCount 0\nm_refPoint x 0, y 0\n"},
      {"a number too large", "In 0, 0, 99999999999, 10\nm_itemCount 0\nm_refPoint x 0, y 0\n"},
      {"a negative extent", "In 0, 0, -10, 10\nm_itemCount 0\nm_refPoint x 0, y 0\n"},
      {"a rectangle past the numbers", "In 2147483647, 0, 10, 10\nm_itemCount 0\nm_refPoint x 0, y 0\n"},
      {"more cells counted than given", head},
      {"a negative count", "In 0, 0, 10, 10\nm_itemCount -1\nm_refPoint x 0, y 0\n"},
      {"too many cells", "In 0, 0, 10, 10\nm_itemCount 10001\nm_refPoint x 0, y 0\n"},
      {"a cell line broken", head + "m_itemList.m_bound top 5, left 0\nm_itemList.m_command Line\n"},
      {"the command key missing", head + "m_itemList.m_bound top 5, left 0, bottom 0, right 5\nLine\n"},
      {"something after a number", "In 0, 0, 10, 10 junk\nm_itemCount 0\nm_refPoint x 0, y 0\n"},
  };
  for (const Case& c : cases) {
    // A fresh layout for each case, so that a parse which fails halfway shows up as a changed cell
    // count and cannot affect the next case.
    DigitizerMenuLayout kept = TwoCells();
    EXPECT_FALSE(ParseDigitizerMenu(c.text, kept)) << c.what;
    EXPECT_EQ(kept.cells.size(), 2u) << c.what;
  }
  DigitizerMenuLayout read;
  ASSERT_TRUE(ParseDigitizerMenu(head + cell, read));
  ASSERT_TRUE(ParseDigitizerMenu(head + longCommand, read));
  EXPECT_EQ(read.cells[0].command.size(), kDigitizerCommandMax) << "a long command line is cut";
}

TEST(DigitizerFile, CellsAreHitOnTheirBordersAndMenusFollowTheirReference) {
  const DigitizerMenuLayout layout = TwoCells();
  struct Hit {
    std::int32_t x, y;
    int cell;
  };
  // Borders belong to the cell. (200, 100) lies on both cells and the lower index wins; (201, 100)
  // is on the bottom border of cell 1 alone, and (300, 99) is one unit below it.
  for (const Hit& h : {Hit{0, 0, 0}, Hit{200, 100, 0}, Hit{201, 100, 1}, Hit{600, 300, 1}, Hit{601, 300, -1},
                       Hit{-1, 50, -1}, Hit{300, 99, -1}})
    EXPECT_EQ(FindDigitizerCell(layout.cells, h.x, h.y), h.cell) << h.x << "," << h.y;
  DigitizerMenuLayout removed = layout;
  removed.cells[0].valid = false;
  EXPECT_EQ(FindDigitizerCell(removed.cells, 0, 0), -1);

  DigitizerMenuLayout moved = layout;
  // The shift is the new reference minus the stored one: 140 - 110 = 30 across and 190 - 190 = 0
  // up, so the origin goes from 100 to 130.
  ASSERT_TRUE(MoveDigitizerMenu(moved, 140, 190));
  EXPECT_EQ(moved.input.originX, 130) << "30 units right of the stored reference";
  EXPECT_EQ(moved.input.originY, 200);
  EXPECT_EQ(moved.referenceX, 140);
  DigitizerMenuLayout far = layout;
  // The shift of 2147483537 and the moved origin 2147483637 still fit in 32 bits, but the right
  // edge, 600 further, does not. The move is refused as a whole and the origin stays at 100.
  EXPECT_FALSE(MoveDigitizerMenu(far, std::numeric_limits<std::int32_t>::max(), 0));
  EXPECT_EQ(far.input.originX, 100);
}

// The tests arm InNextDialog before a command that opens a modal dialog, because that command does
// not return until the dialog closes. After Press they call Pump before looking at the menus or at
// the posted commands.
class DigitizerMenusTest : public testsupport::OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    // A skip in the base SetUp returns from that function only, so this one has to stop by itself.
    if (IsSkipped()) return;
    std::ifstream in(kShippedCommandFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << kShippedCommandFile;
    scoped.settingsDir.Write("HV97CMD.INI", text.str());
    app().BuildSettingsFilePaths(scoped.settingsDir.path());
    doc.SetCommandFeedback(false);
  }
  void Pump() {
    platform::Message m;
    // The guard ends the loop after 1000 messages, so a message that keeps posting another cannot
    // hang the test.
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard) {
      // The frame's commands are the test's to run.
      if (m.target == frame().Handle() && m.message == platform::kWmCommand) {
        // The command is recorded and not dispatched, so a test can check what was posted and then
        // call HandleCommand itself once the steps for its dialog are armed.
        posted.push_back(platform::CommandIdOf(m.wParam));
        continue;
      }
      app().m_messageLoop.DispatchMessage(m);
    }
  }
  // Runs `steps` inside the next modal dialog.
  void InNextDialog(std::function<void(platform::Dialog&)> steps) {
    // The steps are captured by value because they run after this function has returned. The
    // member keeps the pending call alive until then, and arming again replaces it. The steps must
    // close the dialog, or the command under test never returns.
    later = std::make_unique<testsupport::Later>(app().m_messageLoop, [steps] {
      platform::Dialog* running = platform::Dialog::RunningModal();
      ASSERT_NE(running, nullptr);
      steps(*running);
    });
  }
  static void Press(DigitizerMenus& menus, std::size_t menu, std::int32_t x, std::int32_t y) {
    platform::TabletContext* context = menus.Menus()[menu].context.get();
    ASSERT_NE(context, nullptr);
    context->PostRaw(platform::kCursorPuck, platform::MakeTabletButtons(0, platform::kButtonPressed), x, y);
    // A release and a move do nothing.
    context->PostRaw(platform::kCursorPuck, platform::MakeTabletButtons(0, platform::kButtonReleased), x, y);
  }
  // Command ids in the order they arrived. Tests clear it between stages so that each comparison
  // sees one stage only.
  std::vector<std::uint16_t> posted;
  std::unique_ptr<testsupport::Later> later;
  testsupport::TempDir files;
  testsupport::RecordingMessageBox boxes;
};

TEST_F(DigitizerMenusTest, TheCommandDialogTakesTheFirstWordOfAKnownCommand) {
  // Blanks in front are skipped and the arguments dropped; an unknown word and a blank text both
  // give an empty string.
  EXPECT_EQ(DigitizerCommandWord("  Line 0,0,5,5 "), "Line");
  EXPECT_EQ(DigitizerCommandWord("NoSuchCommand"), "");
  EXPECT_EQ(DigitizerCommandWord("   "), "");
  CDigitizerMenuCommandDialog dialog(app().m_messageLoop);
  dialog.ShowModeless();
  dialog.SetDlgItemText(CDigitizerMenuCommandDialog::kCommandField, "Nonsense words");
  ASSERT_TRUE(dialog.ClickButton(CDigitizerMenuCommandDialog::kContinueButton));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Given command not valid. Try again or press DONE to finish adding commands.");
  EXPECT_TRUE(dialog.IsVisible()) << "the dialog stays";

  CDigitizerMenuDialog create(app().m_messageLoop);
  create.ShowModeless();
  // The tests below rely on this default: they press OK without choosing a source and expect a
  // menu from the tablet.
  EXPECT_TRUE(create.IsDlgButtonChecked(CDigitizerMenuDialog::kFromDigitizer));
}

TEST_F(DigitizerMenusTest, WithoutATabletAMenuFromTheTabletIsToldAndNotMade) {
  DigitizerMenus menus(app(), frame());
  InNextDialog([](platform::Dialog& d) { ASSERT_TRUE(d.ClickButton(platform::kIdOkButton)); });
  // True means that the command was handled, not that a menu was made.
  ASSERT_TRUE(menus.HandleCommand(DigitizerMenus::kCmdCreate));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Could not open digitizer context. WinTab services not available.");
  EXPECT_TRUE(menus.Menus().empty());
  EXPECT_EQ(menus.Mode(), DigitizerMenus::kRunCell);
}

// Three presses lay the menu out; a cell gets its command and two corners;
// Done saves it; loaded again it follows a reference point 30 units to the
// right, and a press on its cell runs the command.
TEST_F(DigitizerMenusTest, AMenuFromTheTabletIsLaidOutSavedLoadedAndRun) {
  // Declared before the menus, so the test tablet outlives them and their contexts.
  platform::TabletDevicesScope tablet({"Test Puck"});
  DigitizerMenus menus(app(), frame());
  const std::string file = files.File("menu.DGM");
  menus.filePresenter = [&](const platform::FileDialogRequest&) {
    return platform::FileDialogResult{true, {file}};
  };
  InNextDialog([](platform::Dialog& d) { ASSERT_TRUE(d.ClickButton(platform::kIdOkButton)); });
  ASSERT_TRUE(menus.HandleCommand(DigitizerMenus::kCmdCreate));
  ASSERT_EQ(menus.Menus().size(), 1u);
  EXPECT_EQ(menus.Mode(), DigitizerMenus::kMenuPoints);
  // The first two presses are opposite corners, here given upper right first: the smaller values
  // become the origin (100, 200) and the differences the extents, 300 - 100 and 400 - 200. The
  // third press is the reference point.
  Press(menus, 0, 300, 400);
  Press(menus, 0, 100, 200);
  Press(menus, 0, 90, 190);
  Pump();
  const DigitizerMenuLayout& layout = menus.Menus()[0].layout;
  EXPECT_EQ(layout.input.originX, 100);
  EXPECT_EQ(layout.input.originY, 200);
  EXPECT_EQ(layout.input.extentX, 200);
  EXPECT_EQ(layout.input.extentY, 200);
  EXPECT_EQ(layout.referenceX, 90);
  EXPECT_EQ(posted, std::vector<std::uint16_t>{DigitizerMenus::kCmdCellCommand}) << "the command dialog follows";
  posted.clear();

  InNextDialog([](platform::Dialog& d) {
    d.SetDlgItemText(CDigitizerMenuCommandDialog::kCommandField, "Line 0,0,5,5");
    ASSERT_TRUE(d.ClickButton(CDigitizerMenuCommandDialog::kContinueButton));
  });
  ASSERT_TRUE(menus.HandleCommand(DigitizerMenus::kCmdCellCommand));
  EXPECT_EQ(menus.Mode(), DigitizerMenus::kCellCorners);
  // Tablet points inside the menu arrive in its own units, from its corner.
  Press(menus, 0, 110, 210);
  Press(menus, 0, 150, 260);
  Pump();
  ASSERT_EQ(menus.Menus()[0].layout.cells.size(), 1u);
  const DigitizerCell& cell = menus.Menus()[0].layout.cells[0];
  EXPECT_EQ(cell.command, "Line");
  // Tablet points less the origin (100, 200): 110 and 150 give left 10 and right 50, 210 and 260
  // give bottom 10 and top 60.
  EXPECT_EQ(cell.left, 10);
  EXPECT_EQ(cell.right, 50);
  EXPECT_EQ(cell.top, 60);
  EXPECT_EQ(cell.bottom, 10);
  // A finished cell posts the command dialog again, so cells can be added one after another until
  // Done is pressed.
  EXPECT_EQ(posted, std::vector<std::uint16_t>{DigitizerMenus::kCmdCellCommand});

  InNextDialog([](platform::Dialog& d) { ASSERT_TRUE(d.ClickButton(CDigitizerMenuCommandDialog::kDoneButton)); });
  ASSERT_TRUE(menus.HandleCommand(DigitizerMenus::kCmdCellCommand));
  EXPECT_EQ(menus.Menus()[0].fileName, file);
  DigitizerMenuLayout saved;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_TRUE(ParseDigitizerMenu(text.str(), saved)) << text.str();
  ASSERT_EQ(saved.cells.size(), 1u);
  // Saving also records the file's path in the settings, under the first menu's key.
  EXPECT_EQ(ReadIniString("Digitizer Menu", "Menu1"), file);

  // Loaded again: the next press is its reference point.
  ASSERT_TRUE(menus.LoadMenuFile(file));
  // Loading adds a menu of its own, even for a file that is already open as the first one.
  ASSERT_EQ(menus.Menus().size(), 2u);
  EXPECT_EQ(menus.Mode(), DigitizerMenus::kReferencePoint);
  Press(menus, 1, 120, 190);
  Pump();
  EXPECT_EQ(menus.Menus()[1].layout.input.originX, 130);
  EXPECT_EQ(menus.Mode(), DigitizerMenus::kRunCell);
  // A press on the cell (its border) runs "Line" as typed.
  posted.clear();
  // The press is in tablet units: the moved origin (130, 200) plus the cell's lower left corner
  // (10, 10).
  Press(menus, 1, 130 + 10, 200 + 10);
  Pump();
  EXPECT_EQ(posted, std::vector<std::uint16_t>{10025});
}

TEST_F(DigitizerMenusTest, AFileThatDoesNotParseChangesNothing) {
  // With a tablet present, the failure below comes from the file's text and not from a missing
  // device.
  platform::TabletDevicesScope tablet({"Test Puck"});
  DigitizerMenus menus(app(), frame());
  const std::string file = files.Write("bad.DGM", "In 0, 0\n");
  EXPECT_FALSE(menus.LoadMenuFile(file));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Command failed.");
  EXPECT_TRUE(menus.Menus().empty());
  // A good load would have left the mode waiting for a reference point.
  EXPECT_EQ(menus.Mode(), DigitizerMenus::kRunCell);
}

}  // namespace
