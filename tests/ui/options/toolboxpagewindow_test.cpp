// The options sheet with its Toolbox page on the real windows: the Options
// command opens it, tools added through the Assign Button dialog get their
// ids, whole toolboxes are deleted after a question, and the small dialogs
// of the page.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/halvdoc.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/dialogs/propertysheet.h"
#include "support/appfixture.h"
#include "support/hottoolboxes.h"
#include "support/recordingmessagebox.h"
#include "support/steps.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/options/optionssheet.h"
#include "ui/options/toolboxdialogs.h"
#include "ui/options/toolboxpagewindow.h"

namespace {

using Page = CToolboxPageWindow;
// Runs the options sheet, or the page and its small dialogs alone, against a frame whose toolboxes
// the tests fill themselves. Calls that open something modal return only when it closes, so each
// test first queues steps that wait for the window, act on it and press a button to end it. What
// the steps see is kept in locals of the test and compared after the call returns. The frame's
// toolboxes hold the outcome: their commands, buttons and whether a slot still exists.
constexpr std::int32_t kSelectCommand = 10000;
constexpr std::int32_t kLineCommand = 10025;
constexpr std::uint16_t kOptionsCommand = 10300;

class ToolboxPageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    // The user store goes into the test's own settings folder, so toolboxes changed here stay out
    // of any other store.
    scoped.frame.SetUserStoreFile(scoped.settingsDir.File("user.ini"));
    // The sheet opens on the Toolbox page, as its own command asks.
    scoped.frame.m_nLastOptionsPage = scoped.app.m_nPagePos[kPageToolbox];
  }
  // Fills the slot directly in the frame; call it before the page opens, so the page finds the
  // toolbox in its lists.
  void MakeToolbox(int slot, const std::string& name, const std::vector<std::int32_t>& commands) {
    testsupport::MakeHotToolbox(scoped.frame, slot, name, commands);
  }
  // The slot must hold a toolbox: HotToolbox gives nullptr for an emptied one, and that is not
  // checked here.
  std::vector<std::int32_t> Commands(int slot) { return scoped.frame.HotToolbox(slot)->Commands(); }
  // The user picks an entry of a combo box.
  void Pick(platform::Dialog& dialog, int id, int index) {
    // The selection is set before the message goes out, so that the handler finds the new entry.
    dialog.SetCurSel(id, index);
    scoped.app.m_messageLoop.SendMessage(dialog.Handle(), platform::kWmCommand,
                                         platform::MakeCommandWParam(static_cast<std::uint16_t>(id),
                                                                     platform::kCbnSelChange),
                                         0);
  }
  // Gives nullptr both when no sheet runs and when another page is active, so the steps can use it
  // as their waiting condition.
  static Page* RunningPage() {
    platform::PropertySheet* sheet = platform::PropertySheet::Running();
    return sheet ? dynamic_cast<Page*>(sheet->Page(sheet->ActiveIndex())) : nullptr;
  }
  // While some other dialog, or none, is running modal the cast gives nullptr, so a step can wait
  // on this too.
  static CAssignButtonDialog* RunningAssign() {
    return dynamic_cast<CAssignButtonDialog*>(platform::Dialog::RunningModal());
  }
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
};

TEST_F(ToolboxPageWindowTest, TheOptionsCommandOpensTheSheetOnTheToolboxPage) {
  const std::unique_ptr<FrameCommandHandler> handler = MakeOptionsCommands(scoped.app, scoped.frame);
  std::string caption;
  std::string tab;
  // Starts at a value that neither expectation below accepts, so a step that never ran cannot pass
  // for a correct one.
  int modalWhileOpen = -1;
  // Queued before the command is sent, because HandleCommand comes back only after the sheet has
  // closed.
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"sheet", [] { return RunningPage() != nullptr; },
       [&] {
         caption = platform::PropertySheet::Running()->Caption();
         const platform::PropertySheet* sheet = platform::PropertySheet::Running();
         tab = sheet->TabTexts().at(static_cast<std::size_t>(sheet->ActiveIndex()));
         modalWhileOpen = scoped.frame.m_nModal;
         platform::PropertySheet::Running()->PressButton(platform::kIdCancelButton);
       }},
  });
  EXPECT_TRUE(handler->HandleCommand(kOptionsCommand, platform::kOriginMenu));
  EXPECT_TRUE(steps.Finished());
  EXPECT_EQ(caption, "Options");
  EXPECT_EQ(tab, "Toolbox");
  EXPECT_EQ(modalWhileOpen, 1);
  // The flag was 1 while the sheet was open and has to drop back, even though the sheet was
  // cancelled.
  EXPECT_EQ(scoped.frame.m_nModal, 0);
}

// The preview paints the image of the tool chosen in the list that has the
// focus, centred on the button face; without a drawing it stays empty.
TEST_F(ToolboxPageWindowTest, ThePreviewShowsTheChosenToolsImage) {
  constexpr int kWidth = 31, kHeight = 29;
  MakeToolbox(0, "Mine", {kLineCommand});
  const platform::Image line = scoped.frame.ToolButtonImage(kLineCommand, 0, 0);
  // A null image would make the comparisons below say nothing about the painting.
  ASSERT_FALSE(line.IsNull());
  // Cuts out the area where a centred image must lie. For an image 16 wide, the left edge would be
  // (31 - 16) / 2 = 7.
  const auto centre = [&](const platform::Image& drawn) {
    return drawn.Copy((kWidth - line.Width()) / 2, (kHeight - line.Height()) / 2, line.Width(), line.Height());
  };
  // Asks the page to paint into a picture of our own. SendMessage returns after the handler has
  // run, so passing the address of a local item is enough. The white ground differs from the grey
  // face, so pixels left unpainted show up.
  const auto draw = [&](Page& page) {
    platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
    platform::DrawItem item;
    item.controlId = Page::kPreview;
    item.rect = {0, 0, kWidth, kHeight};
    item.dc = &dc;
    scoped.app.m_messageLoop.SendMessage(page.Handle(), platform::kWmDrawItem, 0,
                                         reinterpret_cast<platform::LParam>(&item));
    return dc.Image();
  };
  // Belongs to this test, while the frame only has it as the active document; the step takes it
  // out again before the test ends.
  CHALVDoc doc;
  scoped.frame.SetActiveChildDocument(&doc);
  platform::Image fromContent, fromAvailable, withoutDrawing;
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"sheet", [] { return RunningPage() != nullptr; },
       [&] {
         Page& page = *RunningPage();
         page.SetItemSelected(Page::kContent, 0, true);
         // A tool is selected in both lists later on, so the focus decides whose image is painted.
         page.SetFocusToDlgItem(Page::kContent);
         fromContent = draw(page);
         const std::vector<std::string>& tools = page.Logic().AvailableTools();
         // The tool's position in AvailableTools is used as its row in the list, so the two must
         // have the same order.
         const auto at = std::find(tools.begin(), tools.end(), CommandName(kLineCommand));
         ASSERT_NE(at, tools.end());
         page.SetItemSelected(Page::kAvailable, static_cast<int>(at - tools.begin()), true);
         page.SetFocusToDlgItem(Page::kAvailable);
         fromAvailable = draw(page);
         // The selection and the focus stay as they were; only the missing document may empty the
         // preview.
         scoped.frame.SetActiveChildDocument(nullptr);
         withoutDrawing = draw(page);
         platform::PropertySheet::Running()->PressButton(platform::kIdCancelButton);
       }},
  });
  RunOptionsSheet(scoped.app, scoped.frame);
  EXPECT_TRUE(steps.Finished());
  ASSERT_FALSE(fromContent.IsNull());
  EXPECT_EQ(centre(fromContent), line) << "the toolbox's button";
  // The reference image is asked for with -1, -1 here, as this tool comes from the available list
  // and has no place in a toolbox.
  EXPECT_EQ(centre(fromAvailable), scoped.frame.ToolButtonImage(kLineCommand, -1, -1)) << "the available command";
  // Without a drawing only the face and the border: the middle is plain face.
  const platform::Image empty = centre(withoutDrawing);
  // Compares each pixel of the middle area by its colour bits only; the mask drops the top byte.
  for (int y = 0; y < empty.Height(); ++y)
    for (int x = 0; x < empty.Width(); ++x) ASSERT_EQ(empty.Pixel(x, y) & 0xFFFFFFu, 0xC0C0C0u) << x << "," << y;
}

TEST_F(ToolboxPageWindowTest, MacroProgramsAddedThroughTheAssignButtonDialogGetTheNextIds) {
  testsupport::TempDir macros;
  // Empty files are enough: the page is expected to list three programs, and none is run here.
  for (const char* name : {"a.H3M", "b.TQS", "c.TQX"}) macros.Write(name, "");
  scoped.app.m_strPathDir[kMacroDir] = macros.path();
  MakeToolbox(0, "Mine", {kSelectCommand, kLineCommand});
  std::vector<std::string> content;
  std::vector<std::string> shownTexts;
  // Counts the answered dialogs and so decides which of the queued answers may act.
  int assigned = 0;
  // Each Assign Button dialog: a text button for the first, library images after.
  std::vector<testsupport::Steps::Step> answers;
  // Each k is copied into its step while the counter is shared by reference, so answer k waits
  // until k dialogs are done and another is open.
  for (int k = 0; k < 3; ++k)
    answers.push_back({"assign " + std::to_string(k), [&assigned, k] { return assigned == k && RunningAssign(); },
                       [&assigned, k] {
                         CAssignButtonDialog* dialog = RunningAssign();
                         if (k == 0) {
                           dialog->ClickButton(CAssignButtonDialog::kTextMode);
                           dialog->SetDlgItemText(CAssignButtonDialog::kTextField, "LongerThanEight");
                         } else {
                           // Rows 5 and 6 for the second and third dialogs, distinct so that the
                           // checks on imageIndex below can tell the buttons apart.
                           dialog->SetCurSel(CAssignButtonDialog::kLibraryList, k + 4);
                         }
                         // Counted before OK is pressed: the dialog that follows then meets the
                         // condition of the next answer, not of this one.
                         ++assigned;
                         dialog->ClickButton(platform::kIdOkButton);
                       }});
  // A separate queue is needed because the step that clicks Add is still waiting inside that click
  // while the three dialogs are answered.
  testsupport::Steps assign(scoped.app.m_messageLoop, answers);
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"page", [] { return RunningPage() != nullptr; },
       [&] {
         Page& page = *RunningPage();
         EXPECT_EQ(page.GetDlgItemText(Page::kToolboxes), "Mine");
         Pick(page, Page::kCategories, kCategoryMacro);
         EXPECT_TRUE(page.IsDlgItemShown(Page::kFolderText));
         EXPECT_TRUE(page.IsDlgItemEnabled(Page::kDirectory));
         ASSERT_EQ(page.ListViewItemCount(Page::kAvailable), 3);
         for (int i = 0; i < 3; ++i) page.SetItemSelected(Page::kAvailable, i, true);
         // Returns after all three Assign Button dialogs have closed, so the lists can be read
         // right below.
         page.ClickButton(Page::kAdd);
         for (int i = 0; i < page.ListViewItemCount(Page::kContent); ++i)
           content.push_back(page.ListViewItemText(Page::kContent, i));
         EXPECT_TRUE(page.GetSelectedItems(Page::kAvailable).empty()) << "the added tools are deselected";
         // Two tools were there and three came in, so the last row is 2 + 3 - 1 = 4.
         EXPECT_EQ(page.GetSelectedItems(Page::kContent), std::vector<int>{4}) << "the last added is selected";
         // Adding tools has to mark the page as changed, which is what enables Apply.
         EXPECT_TRUE(platform::PropertySheet::Running()->IsButtonEnabled(platform::kIdApplyButton));
       }},
      {"ok", nullptr, [] { platform::PropertySheet::Running()->PressButton(platform::kIdOkButton); }},
  });
  EXPECT_EQ(RunOptionsSheet(scoped.app, scoped.frame).result, platform::kIdOkButton);
  EXPECT_TRUE(steps.Finished());
  EXPECT_TRUE(assign.Finished()) << "the dialog is asked once for each tool";
  // The new ids follow the two tools already present: 20002, 20003 and 20004 stand at positions 2,
  // 3 and 4.
  EXPECT_EQ(Commands(0), (std::vector<std::int32_t>{kSelectCommand, kLineCommand, 20002, 20003, 20004}));
  // Must hold before content[2] is read.
  ASSERT_EQ(content.size(), 5u);
  EXPECT_EQ(content[2], "a.H3M");
  CHVHotToolBar::Buttons buttons(*scoped.frame.HotToolbox(0));
  EXPECT_EQ(buttons[2].imageKind, kHotImageText);
  // "LongerThanEight" is cut after its eighth character.
  EXPECT_EQ(HotToolField(buttons[2].text), "LongerTh") << "a button keeps eight characters";
  EXPECT_EQ(buttons[3].imageKind, kHotImageLibrary);
  EXPECT_EQ(buttons[3].imageIndex, 5);
  EXPECT_EQ(buttons[4].imageIndex, 6);
}

TEST_F(ToolboxPageWindowTest, DeleteToolboxAsksAndEmptiesTheListsWithTheLast) {
  MakeToolbox(0, "First", {kSelectCommand});
  MakeToolbox(1, "Second", {kLineCommand, kSelectCommand});
  // The page is opened without a sheet around it, so the test can click and check in turn without
  // queued steps.
  Page page(scoped.app.m_messageLoop, scoped.frame);
  page.ShowModeless(false);
  Pick(page, Page::kToolboxes, 1);
  EXPECT_EQ(page.ListViewItemCount(Page::kContent), 2);

  // The recorder gives this answer to the next question instead of showing a box.
  boxes.answers = {platform::kIdNo};
  page.ClickButton(Page::kDeleteToolbox);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Are you sure you want to delete toolbar Second?");
  // The frame's modal flag has to be up while the question is on screen.
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  EXPECT_NE(scoped.frame.HotToolbox(1), nullptr) << "No keeps the toolbox";

  boxes.answers = {platform::kIdYes};
  page.ClickButton(Page::kDeleteToolbox);
  EXPECT_EQ(scoped.frame.HotToolbox(1), nullptr);
  EXPECT_EQ(page.ListViewItemCount(Page::kToolboxes), 1);
  // With the second toolbox gone the choice moves to the first, so the content list shrinks from
  // two tools to one.
  EXPECT_EQ(page.GetCurSel(Page::kToolboxes), 0);
  EXPECT_EQ(page.ListViewItemCount(Page::kContent), 1) << "the first toolbox's content";

  boxes.answers = {platform::kIdYes};
  page.ClickButton(Page::kDeleteToolbox);
  EXPECT_EQ(scoped.frame.HotToolbox(0), nullptr);
  EXPECT_EQ(page.ListViewItemCount(Page::kToolboxes), 0);
  EXPECT_EQ(page.ListViewItemCount(Page::kContent), 0);

  page.ClickButton(Page::kDeleteToolbox);
  // Three questions came before, one No and two Yes; the fourth box is the notice that there is
  // nothing to delete.
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(boxes.boxes.back().text, "No custom toolbox been selected!");
  page.Hide();
}

TEST_F(ToolboxPageWindowTest, ANewToolboxNameOfMoreThan21CharactersIsRefused) {
  // Exactly the longest name allowed; with one more character it is the shortest that must be
  // refused.
  const std::string accepted(CNewToolboxDialog::kNameMax, 'n');
  std::string shown;
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"long", [] { return dynamic_cast<CNewToolboxDialog*>(platform::Dialog::RunningModal()) != nullptr; },
       [&] {
         auto* dialog = dynamic_cast<CNewToolboxDialog*>(platform::Dialog::RunningModal());
         dialog->SetDlgItemText(CNewToolboxDialog::kNameField, accepted + "x");
         dialog->ClickButton(platform::kIdOkButton);
         // One box and a dialog still running show that the first OK was refused; the second, with
         // the shorter name, closes it.
         ASSERT_EQ(boxes.boxes.size(), 1u) << "the dialog stays open";
         shown = boxes.boxes[0].text;
         dialog->SetDlgItemText(CNewToolboxDialog::kNameField, accepted);
         dialog->ClickButton(platform::kIdOkButton);
       }},
  });
  // Created after the steps are queued, which works because they look up the running dialog only
  // when their turn comes.
  CNewToolboxDialog dialog(scoped.app.m_messageLoop);
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(steps.Finished());
  EXPECT_EQ(shown, "Please enter no more than 21 characters.");
  EXPECT_EQ(dialog.m_strName, accepted);
}

TEST_F(ToolboxPageWindowTest, TheCoordinateDialogDisablesWhatTheDrawingLacksAndSetsTheFrame) {
  CCoordinatePage dialog(scoped.app.m_messageLoop, scoped.frame);
  // The dialog runs modal as well, so the clicks are queued before DoModal starts.
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"switch", nullptr,
       [&] {
         // Distance and DZ off.
         dialog.CheckDlgButton(CCoordinatePage::kChecks[1], false);
         dialog.CheckDlgButton(CCoordinatePage::kChecks[8], false);
         dialog.ClickButton(platform::kIdOkButton);
       }},
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(steps.Finished());
  // Positions 1 and 8 are false, the same indexes that were unchecked in kChecks; the other seven
  // stay on, so the order of the two arrays must agree.
  const std::array<bool, 9> expected{true, false, true, true, true, true, true, true, false};
  EXPECT_EQ(scoped.frame.m_bCoordBarField, expected);
}

}  // namespace
