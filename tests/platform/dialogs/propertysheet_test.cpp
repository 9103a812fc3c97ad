// The property sheet: pages made when first shown, page changes that a
// page may refuse, Apply, OK and Cancel, Enter and Esc in a page.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/propertysheet.h"
#include "support/widgetapp.h"

namespace {

// The order matters: the template at index n becomes the page at index n of the sheets below. The
// captions serve as tab texts and as the page names in the log.
constexpr const char* kTemplates =
    "DIALOG 1 80 40\n CAPTION \"First\"\nEND\n"
    "DIALOG 2 80 40\n CAPTION \"Second\"\nEND\n"
    "DIALOG 3 80 40\n CAPTION \"Third\"\nEND\n";

// A page that logs what the sheet tells it, with switches to refuse.
struct LoggingPage : platform::PropertyPage {
  LoggingPage(platform::MessageLoop& loop, const platform::DialogTemplate& t, std::vector<std::string>& log)
      : PropertyPage(loop, t), log_(log) {}
  // Both switches are read at the time of the call, so a test can let a page refuse first and then
  // agree while the sheet runs.
  bool refuseLeave = false;
  bool refuseApply = false;
  void OnInitDialog() override { Note("init"); }
  // The comma operator logs first and then yields the answer. A refused call is therefore in the
  // log too, and a missing entry means the sheet did not ask.
  bool OnSetActive() override { return Note("set"), true; }
  bool OnKillActive() override { return Note("kill"), !refuseLeave; }
  bool OnApply() override { return Note("apply"), !refuseApply; }
  void OnCancel() override { Note("cancel"); }

 private:
  // All pages of a test write to one log, so it also shows the order between pages. Leaving the
  // second page gives "Second:kill".
  void Note(const char* what) { log_.push_back(Caption() + ":" + what); }
  // The log is held by reference and must outlive the page. It is a member of the fixture, while
  // the pages are locals of the tests.
  std::vector<std::string>& log_;
};

class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    // A fatal failure in SetUp keeps the test body from running, so the tests may index templates
    // without a check of their own.
    ASSERT_TRUE(platform::ParseDialogTemplates(kTemplates, templates));
  }
  // Runs the sheet with `during` called once it shows.
  int Run(platform::PropertySheet& sheet, std::function<void()> during) {
    // The timer fires inside the loop of DoModal. When `during` has not ended the sheet, it is
    // ended here, or DoModal would wait forever; that also covers an ASSERT that leaves `during`
    // early. After a successful OK or Cancel no sheet is running, and the button's result is kept.
    QTimer::singleShot(0, [&, during] {
      during();
      if (platform::PropertySheet::Running()) platform::PropertySheet::Running()->End(kStillOpen);
    });
    return sheet.DoModal();
  }
  // It must differ from the button ids, so that a result of 77 proves that no button ended the
  // sheet.
  static constexpr int kStillOpen = 77;
  std::vector<platform::DialogTemplate> templates;
  platform::MessageLoop loop;
  std::vector<std::string> log;
};

TEST_F(PropertySheetTest, OnlyPagesShownAreMadeAndTheStartPageComesFirst) {
  // The pages are declared outside the block that holds the sheet, so they can still be examined
  // after the sheet is destroyed.
  LoggingPage first(loop, templates[0], log), second(loop, templates[1], log), third(loop, templates[2], log);
  {
    platform::PropertySheet sheet(loop, "Options");
    sheet.AddPage(first);
    sheet.AddPage(second);
    sheet.AddPage(third);
    sheet.SetStartPage(1);
    // The tab texts come from the template captions, so they are known before a single page has
    // been created.
    EXPECT_EQ(sheet.TabTexts(), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_TRUE(log.empty()) << "adding a page makes nothing";
    EXPECT_EQ(Run(sheet,
                  [&] {
                    EXPECT_EQ(platform::PropertySheet::Running(), &sheet);
                    EXPECT_EQ(sheet.ActiveIndex(), 1);
                    EXPECT_TRUE(second.IsVisible());
                    EXPECT_TRUE(sheet.SetActivePage(2));
                    EXPECT_TRUE(sheet.SetActivePage(1));
                  }),
              kStillOpen);
  }
  // A page gets init once, just before its first set. The old page's kill comes before the new
  // page is even made, and the return to Second brings set without another init.
  EXPECT_EQ(log, (std::vector<std::string>{"Second:init", "Second:set", "Second:kill", "Third:init", "Third:set",
                                           "Third:kill", "Second:set"}));
  EXPECT_FALSE(first.IsCreated());
  EXPECT_FALSE(second.IsVisible()) << "the pages outlive the sheet, hidden";
}

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftKeepsTheSheetAndStopsApply) {
  LoggingPage first(loop, templates[0], log), second(loop, templates[1], log);
  platform::PropertySheet sheet(loop, "Options");
  sheet.AddPage(first);
  sheet.AddPage(second);
  const int result = Run(sheet, [&] {
    first.refuseLeave = true;
    // The refusal comes before the target page is made, so the second page is not created and the
    // active index stays at 0.
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_FALSE(second.IsCreated());
    first.SetModified();
    // True means that the button took the press, not that the sheet closed. OK first asks the
    // active page whether it may be left, and its refusal stops everything before the first
    // OnApply.
    EXPECT_TRUE(sheet.PressButton(platform::kIdOkButton));
    EXPECT_EQ(platform::PropertySheet::Running(), &sheet) << "OK does not end a sheet whose page refuses";
  });
  EXPECT_EQ(result, kStillOpen);
  EXPECT_EQ(std::count(log.begin(), log.end(), "First:apply"), 0);
}

TEST_F(PropertySheetTest, ApplyFollowsTheModifiedMarkAndAppliesTheShownPagesOnly) {
  LoggingPage first(loop, templates[0], log), second(loop, templates[1], log), third(loop, templates[2], log);
  platform::PropertySheet sheet(loop, "Options");
  sheet.AddPage(first);
  sheet.AddPage(second);
  sheet.AddPage(third);
  const int result = Run(sheet, [&] {
    EXPECT_FALSE(sheet.IsButtonEnabled(platform::kIdApplyButton));
    // With no page modified the Apply button is disabled, and pressing a disabled button returns
    // false.
    EXPECT_FALSE(sheet.PressButton(platform::kIdApplyButton));
    ASSERT_TRUE(sheet.SetActivePage(1));
    second.SetModified();
    EXPECT_TRUE(sheet.IsButtonEnabled(platform::kIdApplyButton));
    log.clear();
    EXPECT_TRUE(sheet.PressButton(platform::kIdApplyButton));
    // The active page is asked first whether it may be left. Then the pages created so far are
    // applied in sheet order, so First is applied although only Second was modified, and Third is
    // missing because it was not shown.
    EXPECT_EQ(log, (std::vector<std::string>{"Second:kill", "First:apply", "Second:apply"}));
    EXPECT_FALSE(sheet.IsButtonEnabled(platform::kIdApplyButton)) << "applied pages are no longer modified";
    // A page that refuses to apply is shown and the sheet stays.
    first.refuseApply = true;
    // Second is active when OK is pressed. First refuses to apply, so the sheet switches to it,
    // which is why the index turns from 1 to 0 and the later log begins with "First:kill".
    EXPECT_TRUE(sheet.PressButton(platform::kIdOkButton));
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_EQ(platform::PropertySheet::Running(), &sheet);
    first.refuseApply = false;
    log.clear();
    EXPECT_TRUE(sheet.PressButton(platform::kIdOkButton));
  });
  EXPECT_EQ(result, platform::kIdOkButton);
  EXPECT_EQ(log, (std::vector<std::string>{"First:kill", "First:apply", "Second:apply"}));
  EXPECT_FALSE(third.IsCreated());
}

TEST_F(PropertySheetTest, CancelAndEscInAPageApplyNothing) {
  LoggingPage first(loop, templates[0], log), second(loop, templates[1], log);
  // The pages are shared by both rounds while each round has its own sheet, destroyed before the
  // pages are added to the next. The log is cleared so that the counts below belong to one round.
  for (const bool fromPage : {false, true}) {
    SCOPED_TRACE(fromPage ? "Esc in the page" : "the Cancel button");
    log.clear();
    platform::PropertySheet sheet(loop, "Options");
    sheet.AddPage(first);
    sheet.AddPage(second);
    const int result = Run(sheet, [&] {
      // The page is marked as modified so that there is something Cancel could wrongly apply.
      first.SetModified();
      // Esc arrives in the page as the cancel command, so it is sent to the page's own window and
      // not to the sheet. The page must hand it on, or the sheet would stay open and the result
      // would be kStillOpen.
      if (fromPage)
        loop.SendMessage(first.Handle(), platform::kWmCommand, platform::kIdCancelButton, 0);
      else
        sheet.PressButton(platform::kIdCancelButton);
    });
    EXPECT_EQ(result, platform::kIdCancelButton);
    EXPECT_EQ(std::count(log.begin(), log.end(), "First:apply"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "First:cancel"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Second:cancel"), 0) << "a page never shown hears nothing";
  }
}

TEST_F(PropertySheetTest, HelpRunsItsHandlerAndIsDisabledWithoutOne) {
  LoggingPage first(loop, templates[0], log);
  platform::PropertySheet sheet(loop, "Options");
  sheet.AddPage(first);
  // No DoModal is needed here: the buttons answer on a sheet that is not running. Without a
  // handler the press returns false.
  EXPECT_FALSE(sheet.PressButton(platform::kIdHelpButton));
  int asked = 0;
  sheet.SetHelpHandler([&] { ++asked; });
  EXPECT_TRUE(sheet.PressButton(platform::kIdHelpButton));
  EXPECT_EQ(asked, 1);
}

}  // namespace
