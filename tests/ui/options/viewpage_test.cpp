// The View page on its real window: the rows of its check list for a 2-D
// and a 3-D drawing, a toggled bar, the zoom step Zoom In takes next, the
// button look the bars take at once, custom toolboxes made and deleted,
// and the ruler's division.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/bars/hottoolbox.h"
#include "optionsfixture.h"
#include "support/hottoolboxes.h"
#include "ui/options/viewpage.h"

namespace {

using Page = CViewPage;
using Row = CViewPage::Row;

// Rows are looked up by their text because a row's index depends on the drawing: a 2-D one puts
// the Ruler in front of the Scroll Bar, and custom toolboxes come after both. Message boxes raised
// by the page are collected in `boxes`, which also hands out the answers.
class ViewPageTest : public optionstest::OptionsPageTest {
 protected:
  std::vector<std::string> RowTexts(const Page& page) {
    std::vector<std::string> texts;
    for (const Page::ListRow& row : page.Rows()) texts.push_back(row.text);
    return texts;
  }
  // Gives the first row with exactly this text, or -1 when there is none. Check for -1 before
  // indexing: cast to an unsigned index it becomes a huge number.
  int RowOf(const Page& page, const std::string& text) {
    const std::vector<std::string> texts = RowTexts(page);
    const auto at = std::find(texts.begin(), texts.end(), text);
    return at == texts.end() ? -1 : static_cast<int>(at - texts.begin());
  }
  // The page toggles a row on the list's selection-change notification, so the click passes
  // kLbnSelChange along with the row.
  void ClickRow(Page& page, int row) { Pick(page, Page::kList, row, platform::kLbnSelChange); }
};

TEST_F(ViewPageTest, TheListHoldsTheBarsTheRulerInADrawingOf2DTheScrollBarsAndTheCustomToolboxes) {
  // Slot 2 is what the last row's command is checked against further down: 10558 plus the slot,
  // 10560.
  testsupport::MakeHotToolbox(Frame(), 2, "Mine", {10025});
  const std::vector<std::string> fixed = {"Toolbar",       "Coordinate Bar",   "Status Bar",
                                          "Main Toolbox",  "View Toolbox",     "Snap Toolbox",
                                          "Material Toolbox", "Color Toolbox", "Line Style Toolbox"};
  struct Case {
    bool flat;
    std::vector<std::string> after;
  };
  // The Ruler goes between the nine fixed rows and the Scroll Bar, so a 3-D drawing gives 11 rows
  // and a 2-D one 12, with the custom toolbox last in both.
  const Case cases[] = {{false, {"Scroll Bar", "Mine"}}, {true, {"Ruler", "Scroll Bar", "Mine"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flat ? "2-D" : "3-D");
    // Set before Open, so that each case reads its rows from a page opened on that kind of
    // drawing.
    Doc().m_n2DDrawing = c.flat ? 1 : 0;
    auto page = Open<Page>();
    std::vector<std::string> expected = fixed;
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(RowTexts(*page), expected);
    EXPECT_EQ(page->Rows().back().kind, Row::kHotToolbox);
    EXPECT_EQ(page->Rows().back().command, 10558 + 2);
  }
}

TEST_F(ViewPageTest, AClickTogglesARowAndOkShowsOrHidesItsBar) {
  // Starting from a shown bar fixes what the row must look like at first and what the click must
  // turn off.
  Frame().m_barShown.snapTool = true;
  auto page = Open<Page>();
  const int row = RowOf(*page, "Snap Toolbox");
  ASSERT_GE(row, 0);
  EXPECT_TRUE(page->Rows()[static_cast<std::size_t>(row)].checked);
  ClickRow(*page, row);
  EXPECT_FALSE(page->Rows()[static_cast<std::size_t>(row)].checked);
  // The click has changed only the page's own row; the frame's bar stays as it was until OnOK
  // carries the row over.
  EXPECT_EQ(Frame().IsBarShown(10165), true) << "nothing changes before OK";
  page->OnOK();
  EXPECT_EQ(Frame().IsBarShown(10165), false);
}

TEST_F(ViewPageTest, TheZoomStepIsCheckedAndTakenByTheNextZoom) {
  struct Case {
    double stored;
    const char* shown;
    const char* typed;  // nullptr: left alone
    double after;
    bool refused;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A typed 0.5 is stored; a typed 2 is refused with one message and 0.25 stays. The last two
  // cases show a stored value that the field cannot display as it is: NaN appears as 0.25 and 7.0
  // as 1.00, yet applying without typing leaves the stored number untouched.
  const Case cases[] = {
      {0.25, "0.25", "0.5", 0.5, false},
      {0.25, "0.25", "2", 0.25, true},
      {nan, "0.25", nullptr, nan, false},
      {7.0, "1.00", nullptr, 7.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown + std::string(c.typed ? c.typed : "-"));
    // Messages pile up over the loop, so the list is emptied to count this case's alone.
    boxes.boxes.clear();
    App().m_dZoomInOut = c.stored;
    auto page = Open<Page>();
    EXPECT_EQ(page->GetDlgItemText(Page::kZoom), c.shown);
    if (c.typed) Type(*page, Page::kZoom, c.typed);
    EXPECT_EQ(page->OnApply(), !c.refused);
    EXPECT_EQ(boxes.boxes.size(), c.refused ? 1u : 0u);
    // NaN is unequal to itself, so EXPECT_EQ would fail even when the value was kept.
    if (std::isnan(c.after)) EXPECT_TRUE(std::isnan(App().m_dZoomInOut));
    else EXPECT_EQ(App().m_dZoomInOut, c.after);
  }
}

TEST_F(ViewPageTest, TheButtonLookReachesTheBarsWithOk) {
  // The settings and the frame's own copies start out equal, so the click on Large Icons is the
  // only difference OK has to carry; the colour setting must come through unchanged.
  App().m_nButtonSize = 1;
  App().m_nColorButtons = 1;
  Frame().m_nToolbarButtonSize = 1;
  Frame().m_nToolbarButtonColor = 1;
  auto page = Open<Page>();
  EXPECT_TRUE(page->IsDlgButtonChecked(Page::kLargeIcons));
  page->ClickButton(Page::kLargeIcons);
  page->OnOK();
  EXPECT_EQ(App().m_nButtonSize, 0) << "the bars are small now";
  EXPECT_EQ(App().m_nColorButtons, 1);
}

TEST_F(ViewPageTest, NewToolboxRefusesATakenNameAndDeleteAsksFirst) {
  testsupport::MakeHotToolbox(Frame(), 0, "Walls", {10025});
  auto page = Open<Page>();
  // One name is used up by each click on New Toolbox, in this order. Add a name for every further
  // click, since front() of an empty vector is undefined.
  std::vector<std::string> names = {"walls", "Doors"};
  page->m_askToolboxName = [&names] {
    std::string name = names.front();
    names.erase(names.begin());
    return std::optional<std::string>(name);
  };
  page->ClickButton(Page::kNewToolbox);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // "walls" collides with the existing "Walls", so names are compared without regard to case, and
  // the message repeats the name as it was typed.
  EXPECT_EQ(boxes.boxes[0].text, "walls already exists!");
  page->ClickButton(Page::kNewToolbox);
  ASSERT_NE(RowOf(*page, "Doors"), -1);
  int doors = -1;
  // The slot is searched for rather than assumed. Slots may be empty, hence the null test before
  // the name is read.
  for (int slot = 0; slot < Page::kHotSlots; ++slot)
    if (Frame().HotToolbox(slot) && Frame().HotToolbox(slot)->m_strName == "Doors") doors = slot;
  ASSERT_GE(doors, 0) << "made at once";
  // Delete: a fixed row is refused, the toolbox's row asks first.
  page->SetCurSel(Page::kList, 0);
  page->ClickButton(Page::kDeleteToolbox);
  EXPECT_EQ(boxes.boxes.back().text, "You can only delete custom toolboxes!");
  page->SetCurSel(Page::kList, RowOf(*page, "Doors"));
  // Answers are taken in order, one per question: the first Delete gets No and keeps the toolbox,
  // the second gets Yes and removes it.
  boxes.answers = {platform::kIdNo, platform::kIdYes};
  page->ClickButton(Page::kDeleteToolbox);
  EXPECT_NE(Frame().HotToolbox(doors), nullptr) << "answered No";
  // The row is not selected again: after a No the selection is still on Doors, and the question
  // names it.
  page->ClickButton(Page::kDeleteToolbox);
  EXPECT_EQ(boxes.boxes.back().text, "Are you sure you want to delete toolbar Doors?");
  EXPECT_EQ(Frame().HotToolbox(doors), nullptr);
  EXPECT_EQ(RowOf(*page, "Doors"), -1);
}

TEST_F(ViewPageTest, TheRulerDivisionWaitsForOk) {
  Doc().m_n2DDrawing = 1;
  App().m_nRulerDivision = 4;
  auto page = Open<Page>();
  // The dialog is replaced by a callback that receives the division now in force, 4, and answers
  // 16. The page holds that answer, and the application's setting stays 4 until OnOK.
  page->m_askDivision = [](int shown) {
    EXPECT_EQ(shown, 4);
    return std::optional<int>(16);
  };
  page->ClickButton(Page::kRulerSettings);
  EXPECT_EQ(App().m_nRulerDivision, 4);
  page->OnOK();
  EXPECT_EQ(App().m_nRulerDivision, 16);
}

}  // namespace
