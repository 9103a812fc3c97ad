// The frame window: children, menus, accelerators, status bars.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <vector>

#include "platform/window.h"
#include "support/widgetapp.h"

namespace {

using platform::LParam;
using platform::LResult;
using platform::MsgId;
using platform::WParam;

// One delivered message, copied by value so that a test can look at it long after the dispatch has
// returned.
struct Got {
  MsgId message;
  WParam wParam;
  LParam lParam;
};

// A target that answers every message with 0 and does nothing else. A window that asks it about
// closing therefore stays as it is, and the tests see only what the window does by itself.
class Recorder : public platform::MessageTarget {
 public:
  explicit Recorder(platform::MessageLoop& loop) : MessageTarget(loop) {}
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override {
    log.push_back({message, wParam, lParam});
    return 0;
  }
  // Copies the matching entries in arrival order, so the result stays usable when the log grows or
  // is cleared. It is empty when none match.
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
    // Qt's events go first, because handling them may queue messages that the loop below must
    // still deliver. The loop peeks again after each dispatch, so messages queued by a handler are
    // drained as well.
    QCoreApplication::processEvents();
    platform::Message m;
    while (loop.PeekMessage(m, platform::kPmRemove)) loop.DispatchMessage(m);
  }
  // Lives in the fixture and so outlasts the recorders and frames, which are locals of the test
  // bodies and hold references to it.
  platform::MessageLoop loop;
};

// Two top-level popups, the first with a popup nested in it. The nested one does not add to
// PopupCount, but its item 10025 is listed among the commands of popup 0.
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
  // The targets are declared before the frame so that they are destroyed after it.
  Recorder frameTarget(loop), first(loop), second(loop);
  platform::FrameWindow frame(loop, frameTarget.Handle());
  frame.Widget()->resize(800, 600);
  frame.Show();
  platform::ChildFrameWindow& a = frame.CreateChild(first.Handle(), "Rysunek1 : 1");
  platform::ChildFrameWindow& b = frame.CreateChild(second.Handle(), "Rysunek1 : 2");
  EXPECT_EQ(frame.Children().size(), 2u);
  EXPECT_EQ(frame.ActiveChild(), &b);
  EXPECT_EQ(frame.FindChild(first.Handle()), &a);
  EXPECT_EQ(a.Title(), "Rysunek1 : 1");

  // Drops what creating the children logged, so the single activation counted below comes from
  // this switch alone. It is read without Pump, so it must arrive during ActivateChild itself.
  frameTarget.log.clear();
  frame.ActivateChild(a);
  EXPECT_EQ(frame.ActiveChild(), &a);
  auto activations = frameTarget.Of(platform::kWmMdiActivate);
  ASSERT_EQ(activations.size(), 1u);
  // wParam carries the child gaining activation, lParam the one losing it.
  EXPECT_EQ(activations[0].wParam, first.Handle());
  EXPECT_EQ(static_cast<platform::WindowHandle>(activations[0].lParam), second.Handle());

  // Closing by the user asks the child's target; nothing is destroyed yet.
  a.Widget()->close();
  Pump();
  EXPECT_EQ(first.Of(platform::kWmClose).size(), 1u);
  EXPECT_EQ(frame.Children().size(), 2u);

  EXPECT_TRUE(frame.DestroyChild(a));
  EXPECT_FALSE(frame.DestroyChild(a));
  EXPECT_EQ(frame.Children().size(), 1u);
  EXPECT_EQ(frame.ActiveChild(), &b);
  EXPECT_EQ(frame.FindChild(first.Handle()), nullptr);
}

TEST_F(WindowTest, MenuItemsSendCommandsWithMenuOrigin) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  std::vector<platform::MenuResource> menus;
  ASSERT_TRUE(platform::ParseMenuResources(kMenuText, menus));
  frame.SetMenu(menus[0]);
  EXPECT_EQ(frame.PopupCount(), 2);
  EXPECT_EQ(frame.PopupCommands(0), (std::vector<std::uint16_t>{57600, 57601, 10025}));

  EXPECT_TRUE(frame.ChooseMenuItem(10025));
  EXPECT_FALSE(frame.ChooseMenuItem(57601));  // grayed
  EXPECT_FALSE(frame.ChooseMenuItem(999));    // not in the menu
  Pump();
  auto commands = target.Of(platform::kWmCommand);
  // Three choices but one command: a refused item must send nothing.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(platform::CommandIdOf(commands[0].wParam), 10025);
  EXPECT_EQ(platform::CommandOriginOf(commands[0].wParam), platform::kOriginMenu);

  // The update handler decides what is enabled and checked.
  frame.SetMenuUpdateHandler([](platform::MenuItemState& s) {
    // Called for each item's state. It overrides the resource text too: 57601 was loaded grayed
    // and ends up enabled, while 10025 becomes disabled.
    s.enabled = s.id != 10025;
    s.checked = s.id == 57650;
  });
  frame.UpdateMenuItems();
  EXPECT_FALSE(frame.GetMenuItemState(10025)->enabled);
  EXPECT_TRUE(frame.GetMenuItemState(57601)->enabled);
  EXPECT_TRUE(frame.GetMenuItemState(57650)->checked);
  EXPECT_FALSE(frame.GetMenuItemState(4242).has_value());
  EXPECT_FALSE(frame.ChooseMenuItem(10025));
  // Choosing goes by the stored state and does not run the update handler again, which would have
  // disabled 10025 once more.
  EXPECT_TRUE(frame.EnableMenuItem(10025, true));
  EXPECT_TRUE(frame.ChooseMenuItem(10025));
}

TEST_F(WindowTest, AcceleratorsSendCommandsWithAcceleratorOrigin) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  std::vector<platform::AcceleratorTable> tables;
  ASSERT_TRUE(platform::ParseAcceleratorTables(
      "ACCELERATORS A\n  Ctrl+L 10025\n  Esc 10070\nEND\nACCELERATORS B\n  Esc 10391\n  F2 10002\nEND\n", tables));
  frame.SetAcceleratorTables(tables);

  EXPECT_TRUE(frame.TranslateAccelerator('L', platform::kAccelControl));
  EXPECT_TRUE(frame.TranslateAccelerator(platform::kVkEscape, 0));  // the first table wins
  // This is F2. The first table has no entry for it, so the search goes on to the second and finds
  // 10002.
  EXPECT_TRUE(frame.TranslateAccelerator(platform::kVkF1 + 1, 0));
  EXPECT_FALSE(frame.TranslateAccelerator('L', 0));
  // A key pressed in the frame's window goes through the tables too.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
  QCoreApplication::sendEvent(frame.Widget(), &press);
  Pump();
  std::vector<std::uint16_t> ids;
  for (const Got& g : target.Of(platform::kWmCommand)) {
    EXPECT_EQ(platform::CommandOriginOf(g.wParam), platform::kOriginAccelerator);
    ids.push_back(platform::CommandIdOf(g.wParam));
  }
  // In order: Ctrl+L, Esc, F2, then the key event. Neither the plain L nor the second table's Esc,
  // 10391, leaves a trace.
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{10025, 10070, 10002, 10025}));
}

TEST_F(WindowTest, StatusBarPanesHoldTextsAndStrips) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  // Width 0 marks the pane that stretches; the other is fixed at 60 pixels.
  platform::StatusBarWindow bar(59393, {0, 60});
  frame.AttachStatusBar(bar);
  frame.Widget()->resize(640, 480);
  frame.Show();
  // Lets the pending resize and layout events run before the pane rectangles are read.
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
  // A loose bound: of the 640 pixels at most 580 remain beside the fixed pane, less whatever
  // borders and margins take.
  EXPECT_GT(p0.Width(), 300);
  EXPECT_LE(p0.right, p1.left);

  // Built from the pane's own rectangle, inset 3 pixels at top and bottom, so it fits whatever
  // height the style gives the bar.
  const platform::Rect strip{10, p0.top + 3, 50, p0.bottom - 3};
  bar.SetPaneFill(0, strip, 0x02800000);
  EXPECT_EQ(bar.PaneFill(0), strip);
  bar.SetPaneText(0, "");  // new text wipes the strip
  EXPECT_FALSE(bar.PaneFill(0).has_value());

  EXPECT_TRUE(bar.IsVisible());
  bar.Show(false);
  EXPECT_FALSE(bar.IsVisible());
  // Compared with a count taken here, since showing the bar may already have painted it. The
  // repaint counts although the bar is now hidden.
  const int before = bar.RepaintCount();
  bar.RepaintNow();
  EXPECT_EQ(bar.RepaintCount(), before + 1);
}

TEST_F(WindowTest, PlacementRoundTripsAndCloseAsksTheTarget) {
  Recorder target(loop);
  platform::FrameWindow frame(loop, target.Handle());
  // Set and read back before the first Show, so the placement must not depend on the window being
  // on screen.
  frame.SetPlacement({{40, 30, 680, 510}, false, false});
  const platform::WindowPlacement p = frame.GetPlacement();
  EXPECT_EQ(p.normal, (platform::Rect{40, 30, 680, 510}));
  EXPECT_FALSE(p.maximized);
  frame.Show();
  frame.Widget()->close();
  Pump();
  EXPECT_EQ(target.Of(platform::kWmClose).size(), 1u);
  EXPECT_TRUE(frame.IsVisible());  // the target decides
}

}  // namespace
