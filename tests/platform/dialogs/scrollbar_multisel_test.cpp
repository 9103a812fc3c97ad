// Scroll bars that tell their dialog of the user's moves and leave the
// thumb to it, and list boxes of several selected entries.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <utility>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_qt.h"
#include "support/widgetapp.h"

namespace {

// One bar is wider than high and the other higher than wide, and the orientation follows from
// that. MULTISEL lets the list box hold several selected entries.
constexpr const char* kTemplate =
    "DIALOG 1 120 80\n CAPTION \"Bars\"\n"
    " SCROLLBAR 10 4 4 80 10\n"
    " SCROLLBAR 11 100 4 10 60\n"
    " LISTBOX 12 4 20 60 50 MULTISEL\n"
    "END\n";

// Records the scroll messages (message, code, thumb, control) and the list notifications.
struct ScrollSeen : platform::Dialog {
  using Dialog::Dialog;
  // wParam packs two values, the scroll code in its low word and the thumb position in its high
  // word. lParam holds the id of the bar, so one handler can serve several bars.
  struct Scroll {
    platform::MsgId message;
    int code;
    int thumb;
    int control;
    // The defaulted comparison lets a test check all four fields at once.
    bool operator==(const Scroll&) const = default;
  };
  std::vector<Scroll> scrolls;
  int selectionChanges = 0;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmHScroll || message == platform::kWmVScroll)
      scrolls.push_back({message, platform::LowWord(wParam), platform::HighWord(wParam), static_cast<int>(lParam)});
    // The id of the list is not looked at; this dialog has a single list box, so each such
    // notification belongs to it.
    if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == platform::kLbnSelChange)
      ++selectionChanges;
    return Dialog::WindowProc(message, wParam, lParam);
  }
};

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    ASSERT_TRUE(platform::ParseDialogTemplates(kTemplate, templates));
  }
  std::vector<platform::DialogTemplate> templates;
  platform::MessageLoop loop;
};

TEST_F(ScrollBarTest, TheUsersMovesAreToldAndTheDialogPlacesTheThumb) {
  ScrollSeen dialog(loop, templates[0]);
  dialog.ShowModeless(false);
  ASSERT_TRUE(dialog.SetScrollRange(10, 0, 255));
  // 40 lies inside 0 to 255 and away from both ends, so a step, a page or a jump to an end would
  // change it and be noticed.
  ASSERT_TRUE(dialog.SetScrollPos(10, 40));
  auto* bar = qobject_cast<QScrollBar*>(platform::DialogAccess::Item(dialog, 10));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->orientation(), Qt::Horizontal);
  struct Case {
    QAbstractSlider::SliderAction action;
    int code;
  };
  // The pairs tie each Qt slider action to the code the dialog must get. The names of the line and
  // page codes say up and down, but the horizontal bar uses them too, with down meaning to the
  // right.
  const Case cases[] = {
      {QAbstractSlider::SliderSingleStepAdd, platform::kSbLineDown},
      {QAbstractSlider::SliderSingleStepSub, platform::kSbLineUp},
      {QAbstractSlider::SliderPageStepAdd, platform::kSbPageDown},
      {QAbstractSlider::SliderPageStepSub, platform::kSbPageUp},
      {QAbstractSlider::SliderToMinimum, platform::kSbLeftEnd},
      {QAbstractSlider::SliderToMaximum, platform::kSbRightEnd},
  };
  for (const Case& c : cases) {
    dialog.scrolls.clear();
    // The action must give exactly one message, with a thumb field of 0 since nothing is being
    // dragged. The position is still 40 afterwards, so each case starts from the same state.
    bar->triggerAction(c.action);
    ASSERT_EQ(dialog.scrolls.size(), 1u) << c.code;
    EXPECT_EQ(dialog.scrolls[0], (ScrollSeen::Scroll{platform::kWmHScroll, c.code, 0, 10}));
    EXPECT_EQ(dialog.GetScrollPos(10), 40) << "the bar does not move by itself";
  }
  // A click in the trough is a page.
  dialog.scrolls.clear();
  // The point is 20 pixels from the right end, to the right of a thumb that stands at 40 of 255.
  // The click therefore asks for a page forward.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 20, bar->height() / 2));
  ASSERT_FALSE(dialog.scrolls.empty());
  EXPECT_EQ(dialog.scrolls[0].code, platform::kSbPageDown);
  EXPECT_EQ(dialog.GetScrollPos(10), 40);

  auto* upright = qobject_cast<QScrollBar*>(platform::DialogAccess::Item(dialog, 11));
  ASSERT_NE(upright, nullptr);
  EXPECT_EQ(upright->orientation(), Qt::Vertical);
  dialog.scrolls.clear();
  upright->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(dialog.scrolls.size(), 1u);
  // The code is the same for both directions; only the message tells a vertical bar from a
  // horizontal one.
  EXPECT_EQ(dialog.scrolls[0].message, platform::kWmVScroll);
  // Control 12 is the list box. The result -1 stands apart from the positions 0 to 255 used here.
  EXPECT_EQ(dialog.GetScrollPos(12), -1) << "no scroll bar";
  dialog.Hide();
}

TEST_F(ScrollBarTest, AMultiSelectListKeepsSeveralEntriesAndTellsOfTheUsersChanges) {
  ScrollSeen dialog(loop, templates[0]);
  // Notifications are turned on before anything is selected. The count of 0 below then shows that
  // selecting by program is silent, and not merely that reporting was off.
  dialog.SetControlNotifications(true);
  dialog.ShowModeless(false);
  platform::ListBoxSink* list = dialog.ListBox(12);
  ASSERT_NE(list, nullptr);
  for (const char* item : {"a", "b", "c", "d"}) list->AddString(item);
  EXPECT_TRUE(dialog.SetItemSelected(12, 1, true));
  EXPECT_TRUE(dialog.SetItemSelected(12, 3, true));
  // The four entries have the indexes 0 to 3, so 4 is refused and the selection stays as it was.
  EXPECT_FALSE(dialog.SetItemSelected(12, 4, true));
  EXPECT_EQ(dialog.GetSelectedItems(12), (std::vector<int>{1, 3}));
  EXPECT_EQ(dialog.selectionChanges, 0) << "the program's selection tells nobody";
  auto* widget = qobject_cast<QListWidget*>(platform::DialogAccess::Item(dialog, 12));
  ASSERT_NE(widget, nullptr);
  const QRect first = widget->visualItemRect(widget->item(0));
  // Ctrl adds the clicked entry to those already selected. The click goes to the viewport because
  // item views take mouse events there, and visualItemRect gives its rectangle in viewport
  // coordinates.
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
  EXPECT_EQ(dialog.GetSelectedItems(12), (std::vector<int>{0, 1, 3}));
  // At least one notification is required, not exactly one, so the test does not fix how many
  // times a single click is reported.
  EXPECT_GE(dialog.selectionChanges, 1);
  EXPECT_TRUE(dialog.SetItemSelected(12, 1, false));
  EXPECT_EQ(dialog.GetSelectedItems(12), (std::vector<int>{0, 3}));
  dialog.Hide();
}

}  // namespace
