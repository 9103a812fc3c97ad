// The frame window: children, menus, accelerators, status bars.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QKeyEvent>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/window/ownerkeys.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"
#include "support/widgetapp.h"

namespace {

using platform::LParam;
using platform::LResult;
using platform::MsgId;
using platform::WParam;

struct Got {
  MsgId message;
  WParam wParam;
  LParam lParam;
};

// Swallows what it receives and keeps it in order. The log is not cleared by reading, so the
// counts the tests take from it add up over the whole test unless they clear it themselves.
class Recorder : public platform::MessageTarget {
 public:
  explicit Recorder(platform::MessageLoop& loop) : MessageTarget(loop) {}
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override {
    log.push_back({message, wParam, lParam});
    return 0;
  }
  // Returns copies in order of arrival, so the result stays valid when later messages make the log
  // grow.
  std::vector<Got> Of(MsgId message) const {
    std::vector<Got> out;
    for (const Got& g : log)
      if (g.message == message) out.push_back(g);
    return out;
  }
  std::vector<Got> log;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
  // Hands every queued message to its target.
  void Pump() {
    // Qt's events are handled first because they can post messages, such as a close request; the
    // loop then empties the queue, including what the handlers add.
    QCoreApplication::processEvents();
    platform::Message m;
    while (loop.PeekMessage(m, platform::kPmRemove)) loop.DispatchMessage(m);
  }
  platform::MessageLoop loop;
};

// The tests rely on this shape: pop-up 0 holds 57600, the greyed 57601 and, one level deeper,
// 10025; pop-up 1 holds only 57650.
const char* kMenuText =
    "MENU IDR_T\n"
    "  POPUP \"&Plik\"\n"
    "    ITEM 57600 \"&Nowy\"\n"
    "    ITEM 57601 \"&Otwórz\" GRAYED\n"
    "    POPUP \"Więcej\"\n"
    "      ITEM 10025 \"Linia\"\n"
    "    END\n"
    "  END\n"
    "  POPUP \"&Okno\"\n"
    "    ITEM 57650 \"Kaskada\"\n"
    "  END\n"
    "END\n";

TEST_F(WindowTest, FrameWithTwoChildrenTracksTheActiveOne) {
  Recorder frameTarget(loop), first(loop), second(loop);
  platform::FrameWindow frame(loop, frameTarget.Handle());
  platform::WindowAccess::Widget(frame)->resize(800, 600);
  frame.Show();
  platform::ChildFrameWindow& a = frame.CreateChild(first.Handle(), "Rysunek1 : 1");
  platform::ChildFrameWindow& b = frame.CreateChild(second.Handle(), "Rysunek1 : 2");
  EXPECT_EQ(frame.Children().size(), 2u);
  // A new child becomes the active one, so the second is active here without being asked.
  EXPECT_EQ(frame.ActiveChild(), &b);
  EXPECT_EQ(frame.FindChild(first.Handle()), &a);
  EXPECT_EQ(a.Title(), "Rysunek1 : 1");

  // Creating the children may already have reported activations; after this only the switch from
  // the second child to the first is counted.
  frameTarget.log.clear();
  frame.ActivateChild(a);
  EXPECT_EQ(frame.ActiveChild(), &a);
  auto activations = frameTarget.Of(platform::kWmMdiActivate);
  ASSERT_EQ(activations.size(), 1u);
  // wParam names the child that becomes active, lParam the one that was active before.
  EXPECT_EQ(activations[0].wParam, first.Handle());
  EXPECT_EQ(static_cast<platform::WindowHandle>(activations[0].lParam), second.Handle());

  // Closing by the user asks the child's target; nothing is destroyed yet.
  platform::WindowAccess::Widget(a)->close();
  Pump();
  EXPECT_EQ(first.Of(platform::kWmClose).size(), 1u);
  EXPECT_EQ(frame.Children().size(), 2u);

  EXPECT_TRUE(frame.DestroyChild(a));
  EXPECT_FALSE(frame.DestroyChild(a));
  EXPECT_EQ(frame.Children().size(), 1u);
  // The destroyed child was the active one, so the activation must pass to the child that is left.
  EXPECT_EQ(frame.ActiveChild(), &b);
  EXPECT_EQ(frame.FindChild(first.Handle()), nullptr);
}

TEST_F(WindowTest, MenuItemsSendCommandsWithMenuOrigin) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  std::vector<platform::MenuResource> menus;
  ASSERT_TRUE(platform::ParseMenuResources(kMenuText, menus));
  frame.SetMenu(menus[0]);
  // Only the pop-ups of the bar itself are counted, not the one nested inside the first.
  EXPECT_EQ(frame.PopupCount(), 2);
  // Nested pop-ups are flattened into the list in menu order, and a greyed item is listed as well.
  EXPECT_EQ(frame.PopupCommands(0), (std::vector<std::uint16_t>{57600, 57601, 10025}));

  EXPECT_TRUE(frame.ChooseMenuItem(10025));
  EXPECT_FALSE(frame.ChooseMenuItem(57601));  // grayed
  EXPECT_FALSE(frame.ChooseMenuItem(999));    // not in the menu
  Pump();
  auto commands = target.Of(platform::kWmCommand);
  // Three items were tried but only the accepted one posted a command; a refused choice must leave
  // no message behind.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(platform::CommandIdOf(commands[0].wParam), 10025);
  EXPECT_EQ(platform::CommandOriginOf(commands[0].wParam), platform::kOriginMenu);

  // A greyed pop-up keeps its items from a click until it is enabled again.
  EXPECT_TRUE(frame.EnablePopup(0, false));
  // The bar has pop-ups 0 and 1, so index 2 is refused.
  EXPECT_FALSE(frame.EnablePopup(2, false));
  EXPECT_FALSE(frame.IsPopupEnabled(0));
  EXPECT_TRUE(frame.IsPopupEnabled(1));
  EXPECT_FALSE(frame.ChooseMenuItem(10025));
  EXPECT_TRUE(frame.EnablePopup(0, true));
  EXPECT_TRUE(frame.ChooseMenuItem(10025));
  Pump();
  // The count covers the whole test: one command from before the pop-up was greyed and one from
  // after it was enabled again. The refused choice in between added none.
  EXPECT_EQ(target.Of(platform::kWmCommand).size(), 2u);

  // The update handler decides what is enabled and checked.
  frame.SetMenuUpdateHandler([](platform::MenuItemState& s) {
    // The handler's answer replaces the state from the resource: 57601 was GRAYED there, but its
    // id differs from 10025, so it ends up enabled.
    s.enabled = s.id != 10025;
    s.checked = s.id == 57650;
  });
  frame.UpdateMenuItems();
  EXPECT_FALSE(frame.GetMenuItemState(10025)->enabled);
  EXPECT_TRUE(frame.GetMenuItemState(57601)->enabled);
  EXPECT_TRUE(frame.GetMenuItemState(57650)->checked);
  // An id that is not in the menu gives an empty result, so the state may be dereferenced only for
  // known ids, as above.
  EXPECT_FALSE(frame.GetMenuItemState(4242).has_value());
  EXPECT_FALSE(frame.ChooseMenuItem(10025));
  // Enabling by hand overrides what the handler decided. Choosing the item does not ask the
  // handler again, or 10025 would be disabled once more and the next line would fail.
  EXPECT_TRUE(frame.EnableMenuItem(10025, true));
  EXPECT_TRUE(frame.ChooseMenuItem(10025));
}

TEST_F(WindowTest, AcceleratorsSendCommandsWithAcceleratorOrigin) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  std::vector<platform::AcceleratorTable> tables;
  // Both tables bind Esc, to 10070 and 10391, which shows the order of the search; F2 is only in
  // the second, which shows that the search goes on past the first.
  ASSERT_TRUE(platform::ParseAcceleratorTables(
      "ACCELERATORS A\n  Ctrl+L 10025\n  Esc 10070\nEND\nACCELERATORS B\n  Esc 10391\n  F2 10002\nEND\n", tables));
  frame.SetAcceleratorTables(tables);

  EXPECT_TRUE(frame.TranslateAccelerator('L', platform::kAccelControl));
  EXPECT_TRUE(frame.TranslateAccelerator(platform::kVkEscape, 0));  // the first table wins
  // The codes of the function keys follow one another, so this is F2.
  EXPECT_TRUE(frame.TranslateAccelerator(platform::kVkF1 + 1, 0));
  // The modifiers have to match as well: L is bound only together with Ctrl.
  EXPECT_FALSE(frame.TranslateAccelerator('L', 0));
  // A key pressed in the frame's window goes through the tables too.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
  QCoreApplication::sendEvent(platform::WindowAccess::Widget(frame), &press);
  Pump();
  std::vector<std::uint16_t> ids;
  for (const Got& g : target.Of(platform::kWmCommand)) {
    EXPECT_EQ(platform::CommandOriginOf(g.wParam), platform::kOriginAccelerator);
    ids.push_back(platform::CommandIdOf(g.wParam));
  }
  // In order: Ctrl+L, Esc from the first table, F2 from the second, and Ctrl+L once more from the
  // key event. The plain L added none.
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{10025, 10070, 10002, 10025}));
}

// A dialog that counts the Cancel commands it gets.
class CancelCounter : public platform::Dialog {
 public:
  using Dialog::Dialog;
  // The Cancel command stops here and does not reach the base class, so the base's own handling of
  // it cannot change the dialog between the key presses. Everything else is passed on.
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override {
    if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == platform::kIdCancelButton) {
      ++cancels;
      return 0;
    }
    return Dialog::WindowProc(message, wParam, lParam);
  }
  int cancels = 0;
};

// While a shown dialog takes its owner's keys, Esc typed into the frame
// cancels the dialog and the frame's own Esc command does not run; hidden
// or gone, the dialog leaves the keys to the frame again.
TEST_F(WindowTest, ADialogTakingItsOwnersKeysGetsTheKeysTypedIntoTheFrame) {
  // Must be the id that Esc has in the table parsed below.
  constexpr std::uint16_t kFrameEscapeCommand = 10070;
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  std::vector<platform::AcceleratorTable> tables;
  ASSERT_TRUE(platform::ParseAcceleratorTables("ACCELERATORS A\n  Esc 10070\nEND\n", tables));
  frame.SetAcceleratorTables(tables);
  // Sends the key to the frame, not to the dialog, and then pumps, so that whichever of them took
  // it has its command before the counts are read.
  auto pressEscape = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(platform::WindowAccess::Widget(frame), &press);
    Pump();
  };
  auto frameEscapes = [&] {
    int n = 0;
    // Each comparison adds 0 or 1. The target's log is not cleared, so the result is the total
    // since the test began.
    for (const Got& g : target.Of(platform::kWmCommand)) n += platform::CommandIdOf(g.wParam) == kFrameEscapeCommand;
    return n;
  };
  platform::DialogTemplate progressLike;
  progressLike.width = 100;
  progressLike.height = 40;
  progressLike.caption = "Progress";
  {
    CancelCounter dialog(loop, progressLike, &frame);
    dialog.ShowModeless(false);
    platform::TakeOwnerKeys(dialog);
    pressEscape();
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_EQ(frameEscapes(), 0);
    // Hiding is enough to give the keys back: the next Esc leaves the dialog's count at 1 and
    // raises the frame's from 0 to 1.
    dialog.Hide();
    pressEscape();
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_EQ(frameEscapes(), 1);
    // Shown again so that the dialog is destroyed at the end of the block while it is taking the
    // keys. The Esc after the block would go astray if the frame still held on to it.
    dialog.ShowModeless(false);
  }
  pressEscape();
  EXPECT_EQ(frameEscapes(), 2);
}

TEST_F(WindowTest, StatusBarPanesHoldTextsAndStrips) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  // A width of 0 marks the pane that stretches; the other keeps its 60 pixels.
  platform::StatusBarWindow bar(59393, {0, 60});
  frame.AttachStatusBar(bar);
  platform::WindowAccess::Widget(frame)->resize(640, 480);
  frame.Show();
  // The layout is done while events are handled; the pane rectangles below are measured after it.
  QCoreApplication::processEvents();
  EXPECT_EQ(bar.PaneCount(), 2);
  EXPECT_TRUE(bar.SetPaneText(0, "Set points for the line"));
  EXPECT_TRUE(bar.SetPaneText(1, "2"));
  EXPECT_FALSE(bar.SetPaneText(2, "x"));
  EXPECT_EQ(bar.PaneText(0), "Set points for the line");
  EXPECT_EQ(bar.PaneText(1), "2");
  EXPECT_EQ(bar.PaneText(-1), "");
  // The stretching pane takes what the fixed one leaves.
  const platform::Rect p0 = bar.PaneRect(0), p1 = bar.PaneRect(1);
  EXPECT_EQ(p1.Width(), 60);
  // In a window 640 wide the fixed pane leaves about 580. The loose bound allows for margins and
  // spacing.
  EXPECT_GT(p0.Width(), 300);
  EXPECT_LE(p0.right, p1.left);

  // Lies within the pane, three pixels in from its top and bottom, so it can be read back
  // unchanged.
  const platform::Rect strip{10, p0.top + 3, 50, p0.bottom - 3};
  bar.SetPaneFill(0, strip, 0x02800000);
  EXPECT_EQ(bar.PaneFill(0), strip);
  bar.SetPaneText(0, "");  // new text wipes the strip
  EXPECT_FALSE(bar.PaneFill(0).has_value());

  EXPECT_TRUE(bar.IsVisible());
  bar.Show(false);
  EXPECT_FALSE(bar.IsVisible());
  // The bar is hidden at this point, and a forced repaint still counts. The difference is checked
  // because earlier steps may have repainted it already.
  const int before = bar.RepaintCount();
  bar.RepaintNow();
  EXPECT_EQ(bar.RepaintCount(), before + 1);
}

// Counts the paints of a window's widgets: those of one widget (with what
// lies in it and what it lies in) and the others.
class PaintCounter : public QObject {
 public:
  // The filter is put on the window and on the widgets it has now. A widget added later is not
  // watched, so the counter has to be made after all that should be counted.
  PaintCounter(QWidget* window, QWidget* spared) : spared_(spared) {
    for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
    window->installEventFilter(this);
  }
  int others = 0;
  int spared = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // The cast holds because the filter is installed on widgets only.
      auto* w = static_cast<QWidget*>(watched);
      // Painting a widget can also paint what it lies in and what lies in it, so both directions
      // count as spared. With the status bar as the spared widget, the window itself is spared
      // too, while a sibling of the bar counts among the others.
      if (w == spared_ || spared_->isAncestorOf(w) || w->isAncestorOf(spared_)) ++spared;
      else ++others;
    }
    // The event is only watched, not consumed, so the widget still paints.
    return false;
  }

 private:
  QWidget* spared_;
};

TEST_F(WindowTest, StatusPanesKeepTheirPlaceWhateverTheTextAndTheBarPaintsAlone) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  platform::StatusBarWindow bar(59393, {0, 60});
  frame.AttachStatusBar(bar);
  QWidget* window = platform::WindowAccess::Widget(frame);
  QWidget* barWidget = platform::WindowAccess::Widget(bar);
  window->resize(640, 480);
  frame.Show();
  // The rectangles read next are the reference for the rest of the test, so the first layout must
  // be finished before they are taken.
  platform::SettleShownWindows(2000);
  const platform::Rect p0 = bar.PaneRect(0), p1 = bar.PaneRect(1);
  const QRect barPlace = barWidget->geometry();
  const std::string kLongerThanTheWindow(400, 'W');
  // No text, an ordinary one and one far too wide: each would change the layout if a pane took its
  // size from its text. They also go into the pane that is only 60 pixels wide.
  for (const std::string& text : {std::string(), std::string("Set points for the line"), kLongerThanTheWindow}) {
    bar.SetPaneText(0, text);
    bar.SetPaneText(1, text);
    QCoreApplication::processEvents();
    // The full text is kept even when the pane is too narrow to show it.
    EXPECT_EQ(bar.PaneText(0), text);
    EXPECT_EQ(bar.PaneRect(0), p0) << text.size();
    EXPECT_EQ(bar.PaneRect(1), p1) << text.size();
    EXPECT_EQ(barWidget->geometry(), barPlace) << text.size();
  }
  // Something else of the window waits to be painted; painting the bar
  // now paints the bar and leaves that for the loop.
  auto* other = new QWidget(window);
  other->setGeometry(10, 40, 50, 50);
  other->show();
  // Lets the new widget's first paint pass before counting starts; otherwise it could be mistaken
  // for the update requested below.
  platform::SettleShownWindows(2000);
  PaintCounter paints(window, barWidget);
  // Only schedules a paint. No events are handled before the counts are checked, so this one must
  // still be waiting after the bar's immediate repaint.
  other->update();
  bar.SetPaneText(0, "Shown before a long command runs");
  bar.RepaintNow();
  EXPECT_GT(paints.spared, 0);
  EXPECT_EQ(paints.others, 0);
  // Now the waiting paint is carried out, which proves that it was put off and not lost.
  platform::SettleShownWindows(2000);
  EXPECT_GT(paints.others, 0);
}

// Laid out early, narrower than its panes and taller than they ask (the
// row it sits in has its first size before the window has its own), the
// status bar still asks for its row's height: the window's first layout
// gives it the height it keeps, so the client area does not move later.
TEST_F(WindowTest, AStatusBarLaidOutEarlyAsksForItsRowsHeight) {
  platform::StatusBarWindow bar(59393, {0, 60, 40});
  QWidget* barWidget = platform::WindowAccess::Widget(bar);
  // The height a row would give the bar: what its layout asks for, but no less than the bar's
  // minimum.
  const int rowHeight = std::max(barWidget->layout()->totalSizeHint().height(), barWidget->minimumHeight());
  constexpr int kNarrowerThanThePanes = 50;
  // The two fixed panes alone need 60 + 40 = 100 pixels, so at 50 they cannot fit, and the extra 3
  // make the bar taller than it asks to be.
  barWidget->resize(kNarrowerThanThePanes, rowHeight + 3);
  // Lays the panes out at once; the bar is in no window that would do it.
  barWidget->layout()->setGeometry(barWidget->rect());
  // Checks that the awkward state really came about. A bar 50 wide has the pixels 0 to 49, so a
  // right edge of 50 or more lies outside it. Without that the checks below would prove little.
  ASSERT_GE(barWidget->childrenRect().right(), barWidget->width());
  // The hint must come from what the layout asks for, not from the height the bar has just been
  // given.
  EXPECT_EQ(barWidget->sizeHint().height(), barWidget->layout()->totalSizeHint().height());
  EXPECT_EQ(std::max(barWidget->sizeHint().height(), barWidget->minimumHeight()), rowHeight);
}

TEST_F(WindowTest, PlacementRoundTripsAndCloseAsksTheTarget) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  // The rectangle is given by its edges: 680 - 40 = 640 wide and 510 - 30 = 480 high. It is read
  // back before the window is shown, so it may not depend on the window having been on screen.
  frame.SetPlacement({{40, 30, 680, 510}, false, false});
  const platform::WindowPlacement p = frame.GetPlacement();
  EXPECT_EQ(p.normal, (platform::Rect{40, 30, 680, 510}));
  EXPECT_FALSE(p.maximized);
  frame.Show();
  platform::WindowAccess::Widget(frame)->close();
  Pump();
  EXPECT_EQ(target.Of(platform::kWmClose).size(), 1u);
  EXPECT_TRUE(frame.IsVisible());  // the target decides
}

// ---- The MDI client: placement, arrangement, window list, keys ----

class MdiClientTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip in the base's SetUp returns only from that function. Without this check the code
    // below would go on to create a window where widgets cannot be used.
    if (IsSkipped()) return;
    frame = std::make_unique<platform::FrameWindow>(loop, frameTarget.Handle());
    platform::WindowAccess::Widget(*frame)->resize(kFrameWidth, kFrameHeight);
    frame->Show();
  }
  // Gives each child a recorder of its own, so targets[i] belongs to the child created as number
  // i. The recorders are held by pointer and keep their address when the vector grows.
  platform::ChildFrameWindow& AddChild(const std::string& title) {
    targets.push_back(std::make_unique<Recorder>(loop));
    return frame->CreateChild(targets.back()->Handle(), title);
  }
  // Child rectangles count from the corner of the client area, so the area is moved to start at 0,
  // 0 before they are compared with it.
  platform::Rect Area() const {
    const platform::Rect r = frame->MdiClientRect();
    return {0, 0, r.Width(), r.Height()};
  }
  static constexpr int kFrameWidth = 900;
  static constexpr int kFrameHeight = 700;
  Recorder frameTarget{loop};
  std::vector<std::unique_ptr<Recorder>> targets;
  // Declared last and so destroyed first, while the targets of the frame and its children, and the
  // loop, still exist.
  std::unique_ptr<platform::FrameWindow> frame;
};

// Touching the border counts as inside, so a child that fills the area exactly passes.
bool Inside(const platform::Rect& r, const platform::Rect& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

TEST_F(MdiClientTest, NewChildrenCascadeFromTheTopLeftAndStartAgainBeforeLeavingTheArea) {
  // Has to be large enough for the cascade to run out of room at least once in this frame; the
  // last check fails if it does not.
  constexpr int kChildren = 24;
  std::vector<platform::Rect> rects;
  for (int i = 0; i < kChildren; ++i) rects.push_back(AddChild("Rysunek" + std::to_string(i)).WindowRect());
  EXPECT_EQ(rects[0].left, 0);
  EXPECT_EQ(rects[0].top, 0);
  // Measured from the second child, not fixed, so the test holds whatever the size of the step.
  const int step = rects[1].left;
  ASSERT_GT(step, 0);
  bool wrapped = false;
  for (int i = 0; i < kChildren; ++i) {
    const platform::Rect& r = rects[static_cast<std::size_t>(i)];
    EXPECT_TRUE(Inside(r, Area())) << i;
    EXPECT_EQ(r.left, r.top) << i;
    EXPECT_EQ(r.Width(), rects[0].Width());
    if (i == 0) continue;
    // A later child at 0 marks a new start. With a step of 30 the lefts run 0, 30, 60 and so on,
    // then 0 again, and the child after that is compared with the 0 and must be at 30.
    if (r.left == 0) {
      wrapped = true;
    } else {
      EXPECT_EQ(r.left, rects[static_cast<std::size_t>(i) - 1].left + step) << i;
    }
  }
  EXPECT_TRUE(wrapped) << "the cascade never started again at the corner";
}

TEST_F(MdiClientTest, TilingFillsTheAreaWithTheActiveChildFirstAndLeavesIconsOut) {
  using Direction = platform::FrameWindow::TileDirection;
  struct Case {
    int children;
    Direction direction;
    int lines;  // columns of stacked windows, rows of windows side by side
  };
  // Up to three children share a single column or row; from four on there are two. Five and seven
  // do not divide evenly, so their lines hold different numbers of windows.
  for (const Case& c : {Case{2, Direction::kHorizontal, 1}, Case{3, Direction::kHorizontal, 1},
                        Case{3, Direction::kVertical, 1}, Case{4, Direction::kHorizontal, 2},
                        Case{5, Direction::kVertical, 2}, Case{7, Direction::kHorizontal, 2}}) {
    SCOPED_TRACE(testing::Message() << c.children << " children, direction " << static_cast<int>(c.direction));
    while (!frame->Children().empty()) frame->DestroyChild(*frame->Children().front());
    // The children went first, so none of them is left with a target that no longer exists.
    targets.clear();
    for (int i = 0; i < c.children; ++i) AddChild("R" + std::to_string(i));
    frame->TileChildren(c.direction);
    const platform::Rect area = Area();
    std::vector<int> lineStarts;
    long covered = 0;
    for (platform::ChildFrameWindow* child : frame->Children()) {
      const platform::Rect r = child->WindowRect();
      EXPECT_TRUE(Inside(r, area));
      covered += static_cast<long>(r.Width()) * r.Height();
      // Windows in one column share their left edge and windows in one row their top edge, so the
      // number of different values is the number of lines.
      lineStarts.push_back(c.direction == Direction::kHorizontal ? r.left : r.top);
    }
    EXPECT_EQ(covered, static_cast<long>(area.Width()) * area.Height()) << "gaps or overlaps";
    std::sort(lineStarts.begin(), lineStarts.end());
    // std::unique drops only equal neighbours, hence the sort before it. The starts 0, 0, 450, 450
    // leave two values.
    EXPECT_EQ(std::unique(lineStarts.begin(), lineStarts.end()) - lineStarts.begin(), c.lines);
    const platform::Rect active = frame->ActiveChild()->WindowRect();
    EXPECT_EQ(active.left, 0);
    EXPECT_EQ(active.top, 0);
  }

  // A minimised child stays out of the tiling; Arrange Icons puts it along
  // the bottom.
  platform::ChildFrameWindow& icon = *frame->Children().front();
  icon.Minimize();
  // Run with six normal children and the icon: tiling must neither restore the icon nor need it.
  frame->TileChildren(Direction::kHorizontal);
  EXPECT_TRUE(icon.IsMinimized());
  frame->ArrangeIconicChildren();
  const platform::Rect r = icon.WindowRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, Area().bottom);
}

TEST_F(MdiClientTest, WindowListNumbersTheChildrenChecksTheActiveOneAndRestoresAChosenIcon) {
  constexpr int kChildren = 10;
  // The ampersand in the first title is there to test the escaping; the others are plain.
  for (int i = 0; i < kChildren; ++i) AddChild(i == 0 ? "A&B : main" : "R" + std::to_string(i));
  const std::vector<std::string> texts = frame->WindowListTexts();
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kChildren));
  // A single ampersand in a menu text marks the shortcut key, so the one from the title is
  // doubled. Entries 1 to 9 have their digit as the shortcut; the tenth has none.
  EXPECT_EQ(texts[0], "&1 A&&B : main");
  EXPECT_EQ(texts[8], "&9 R8");
  EXPECT_EQ(texts[9], "10 R9");
  // Counted from 0, so the child created last, which is active, is entry 9.
  EXPECT_EQ(frame->WindowListChecked(), kChildren - 1);

  platform::ChildFrameWindow& first = *frame->Children().front();
  first.Minimize();
  EXPECT_TRUE(frame->ChooseWindowListEntry(0));
  EXPECT_EQ(frame->ActiveChild(), &first);
  EXPECT_FALSE(first.IsMinimized());
  EXPECT_EQ(frame->WindowListChecked(), 0);
  // The entries are 0 to 9, so 10 is past the end.
  EXPECT_FALSE(frame->ChooseWindowListEntry(kChildren));

  // The list is appended to the Window menu, after its commands.
  std::vector<platform::MenuResource> menus;
  ASSERT_TRUE(platform::ParseMenuResources(kMenuText, menus));
  frame->SetMenu(menus[0]);
  // Action 1 of the bar is the second pop-up of the menu text, the one that gets the list.
  QMenu* windowMenu = platform::WindowAccess::Widget(*frame)->menuBar()->actions().at(1)->menu();
  ASSERT_NE(windowMenu, nullptr);
  // Stands for the user opening the menu, which is when the list is brought up to date.
  emit windowMenu->aboutToShow();
  const QList<QAction*> items = windowMenu->actions();
  ASSERT_EQ(items.size(), 2 + kChildren);  // Cascade, a separator, the list
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text().toStdString(), "&1 A&&B : main");
  EXPECT_TRUE(items[2]->isChecked());
  EXPECT_FALSE(items[3]->isChecked());
  emit windowMenu->aboutToShow();  // built again, not twice
  ASSERT_EQ(windowMenu->actions().size(), 2 + kChildren);
  // Two items come before the list, so action 5 is entry 3 and activates the fourth child.
  windowMenu->actions().at(5)->trigger();
  Pump();
  EXPECT_EQ(frame->ActiveChild(), frame->Children()[3]);
  // The list's entries are not commands of the menu, so only the item from the resource is
  // reported.
  EXPECT_EQ(frame->PopupCommands(1), (std::vector<std::uint16_t>{57650}));
}

TEST_F(MdiClientTest, MdiKeysSwitchAndCloseChildrenAfterTheAcceleratorsHadTheirTurn) {
  platform::ChildFrameWindow& a = AddChild("a");
  platform::ChildFrameWindow& b = AddChild("b");
  platform::ChildFrameWindow& c = AddChild("c");
  // The function keys have consecutive codes, so F4 is F1 + 3 and F6 is F1 + 5.
  constexpr std::uint16_t kVkF4 = platform::kVkF1 + 3;
  constexpr std::uint16_t kVkF6 = platform::kVkF1 + 5;
  const std::uint8_t ctrl = platform::kAccelControl;
  const std::uint8_t ctrlShift = platform::kAccelControl | platform::kAccelShift;
  struct Step {
    std::uint16_t key;
    std::uint8_t modifiers;
    platform::ChildFrameWindow* active;  // afterwards
  };
  // The child c, created last, is active at the start. Forward from it wraps round to a and then
  // reaches b; backward goes to a and then wraps to c. Tab repeats both wraps, so c is active
  // again afterwards.
  for (const Step& s : {Step{kVkF6, ctrl, &a}, Step{kVkF6, ctrl, &b}, Step{kVkF6, ctrlShift, &a},
                        Step{kVkF6, ctrlShift, &c}, Step{platform::kVkTab, ctrl, &a},
                        Step{platform::kVkTab, ctrlShift, &c}}) {
    EXPECT_TRUE(frame->TranslateFrameKey(s.key, s.modifiers));
    EXPECT_EQ(frame->ActiveChild(), s.active);
  }
  // Without Ctrl the key is not one of the MDI keys and is left to others.
  EXPECT_FALSE(frame->TranslateFrameKey(kVkF6, 0));

  // Ctrl+F10 maximises the active child, Ctrl+F5 restores it.
  constexpr std::uint16_t kVkF5 = platform::kVkF1 + 4;
  constexpr std::uint16_t kVkF10 = platform::kVkF1 + 9;
  platform::ChildFrameWindow* active = frame->ActiveChild();
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(frame->TranslateFrameKey(kVkF10, ctrl));
  Pump();
  EXPECT_TRUE(active->IsMaximized());
  EXPECT_TRUE(frame->TranslateFrameKey(kVkF5, ctrl));
  Pump();
  EXPECT_FALSE(active->IsMaximized());
  EXPECT_EQ(frame->ActiveChild(), active);

  // Ctrl+F4 asks the active child's target to close.
  EXPECT_TRUE(frame->TranslateFrameKey(kVkF4, ctrl));
  Pump();
  // The steps above ended on c, whose recorder is targets[2]; a must not have been asked.
  EXPECT_EQ(targets[2]->Of(platform::kWmClose).size(), 1u);
  EXPECT_EQ(targets[0]->Of(platform::kWmClose).size(), 0u);

  // A table's own Ctrl+F6 wins.
  std::vector<platform::AcceleratorTable> tables;
  ASSERT_TRUE(platform::ParseAcceleratorTables("ACCELERATORS A\n  Ctrl+F6 10025\nEND\n", tables));
  frame->SetAcceleratorTables(tables);
  // The key is still reported as taken, but by the table: c stays active where the MDI key would
  // have moved on to a, and the frame's target gets the one command.
  EXPECT_TRUE(frame->TranslateFrameKey(kVkF6, ctrl));
  EXPECT_EQ(frame->ActiveChild(), &c);
  Pump();
  ASSERT_EQ(frameTarget.Of(platform::kWmCommand).size(), 1u);
  (void)b;
}

TEST_F(MdiClientTest, AnOpenMenuKeepsTheArrowKeysFromTheAcceleratorsAndF10OpensTheFirstMenu) {
  std::vector<platform::MenuResource> menus;
  ASSERT_TRUE(platform::ParseMenuResources(kMenuText, menus));
  frame->SetMenu(menus[0]);
  Pump();  // the new bar shows
  std::vector<platform::AcceleratorTable> tables;
  ASSERT_TRUE(platform::ParseAcceleratorTables("ACCELERATORS A\n  Right 10058\n  Left 10059\nEND\n", tables));
  frame->SetAcceleratorTables(tables);
  QMenuBar* bar = platform::WindowAccess::Widget(*frame)->menuBar();

  // F10 opens the bar's first menu.
  EXPECT_TRUE(frame->TranslateFrameKey(platform::kVkF1 + 9, 0));
  Pump();
  // Has to stop the test here, because the popup is dereferenced below.
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(QApplication::activePopupWidget(), bar->actions().at(0)->menu());
  // The open menu hands Right to the bar, which moves to the next menu; the
  // frame's Right accelerator stays out of it.
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  // Sent to the open popup, which is where a key goes while a menu is open.
  QCoreApplication::sendEvent(QApplication::activePopupWidget(), &right);
  Pump();
  EXPECT_EQ(bar->activeAction(), bar->actions().at(1));
  EXPECT_TRUE(frameTarget.Of(platform::kWmCommand).empty());
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  Pump();
  // With the menus closed the arrows are the frame's again.
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QCoreApplication::sendEvent(platform::WindowAccess::Widget(*frame), &left);
  Pump();
  // No command had come before the menus were closed, so the single one here is from Left.
  EXPECT_EQ(frameTarget.Of(platform::kWmCommand).size(), 1u);
}

}  // namespace
