// The input side of the view's window: mouse messages drained from the
// queue, the pointer warped and read back, capture, the cursor hit test,
// and the buttons, double clicks and Alt release that reach the view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

#include "platform/window/messages.h"
#include "platform/window/viewwidget.h"
#include "platform/window/viewwidget_qt.h"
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

// Answers 0 to whatever it is given and logs it in order of arrival. A message sent directly is
// logged during the call, a posted one only when the queue is dispatched, so the log's order tells
// the two apart.
class Recorder : public platform::MessageTarget {
 public:
  explicit Recorder(platform::MessageLoop& loop) : MessageTarget(loop) {}
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override {
    log.push_back({message, wParam, lParam});
    return 0;
  }
  std::vector<MsgId> Messages() const {
    std::vector<MsgId> out;
    for (const Got& g : log) out.push_back(g.message);
    return out;
  }
  std::vector<Got> log;
};

TEST(DrainMessages, TakesTheMouseMessagesAndTellsOfALeftPress) {
  testsupport::EnsureWidgetApp();  // the queue works with or without one
  platform::MessageLoop loop;
  Recorder target(loop);
  struct Case {
    std::vector<MsgId> queued;
    bool leftPress;
  };
  // The second case leaves only the key message and reports true, because a left press was among
  // those taken. The third has a right press and a middle double click, which must not count as a
  // left press.
  const Case cases[] = {
      {{platform::kWmMouseMove, platform::kWmKeyDown, platform::kWmMouseMove}, false},
      {{platform::kWmMouseMove, platform::kWmLButtonDown, platform::kWmLButtonUp, platform::kWmKeyDown}, true},
      {{platform::kWmRButtonDown, platform::kWmMButtonDblClk, platform::kWmMouseWheel}, false},
  };
  for (const Case& c : cases) {
    for (MsgId m : c.queued) loop.PostMessage(target.Handle(), m, 0, 0);
    EXPECT_EQ(platform::DrainMouseMessages(loop), c.leftPress);
    // What is left: everything but the moves and the buttons.
    std::vector<MsgId> left;
    // Emptying the queue here also gives the next case a clean start, since the cases share one
    // loop.
    platform::Message m;
    while (loop.PeekMessage(m, platform::kPmRemove)) left.push_back(m.message);
    std::vector<MsgId> expected;
    // The expected rest is worked out by number: a message is drained when it lies from
    // kWmMouseMove to kWmMButtonDblClk, both ends included. In the first case move, key, move
    // leaves just the key, and the order of what stays is kept.
    for (MsgId q : c.queued)
      if (q < platform::kWmMouseMove || q > platform::kWmMButtonDblClk) expected.push_back(q);
    EXPECT_EQ(left, expected);
  }
}

class ViewInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    target = std::make_unique<Recorder>(loop);
    widget = new platform::ViewWidget(loop, target->Handle());
    window = platform::ViewWidgetAccess::Window(*widget);
    window->resize(300, 200);
    window->move(40, 30);
    window->show();
    Settle();
    client = platform::ViewWidgetAccess::Client(*widget);
  }
  // The widget was given the loop and the target's handle, so it goes first, while both members
  // still exist. If SetUp ended early the pointer is still null and the delete does nothing.
  void TearDown() override { delete widget; }
  // Runs several rounds, because answers from the window system to a show or a move may arrive
  // only after an earlier round has been handled.
  void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Hands the queued messages to the recorder.
  void Pump() {
    // Qt's events come first, as handling them can post messages that the loop below must still
    // find. That loop runs until the queue is empty, so messages posted by a handler are
    // dispatched too.
    Settle();
    platform::Message m;
    while (loop.PeekMessage(m, platform::kPmRemove)) loop.DispatchMessage(m);
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    // Qt reports the buttons held after the event: a press or double click includes its own
    // button, a release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), client->mapToGlobal(QPointF(at)), button, held, modifiers);
    // Delivered straight to the client widget and handled before the call returns. The real
    // pointer is not moved.
    QCoreApplication::sendEvent(client, &e);
  }

  // Declared before the target, so it is destroyed after it; the target holds on to the loop.
  platform::MessageLoop loop;
  std::unique_ptr<Recorder> target;
  platform::ViewWidget* widget = nullptr;
  QWidget* window = nullptr;
  QWidget* client = nullptr;
};

TEST_F(ViewInputTest, DoubleAndMiddleClicksReachTheViewEachAfterItsCursorQuestion) {
  const QPoint at(20, 30);
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
  Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, at);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
  Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, at);
  Pump();
  using namespace platform;
  // Five mouse events give five cursor questions, logged while the events were being sent, and
  // then the five button messages that waited for Pump. Had the questions been posted as well, the
  // two kinds would alternate.
  const std::vector<MsgId> want = {kWmSetCursor, kWmSetCursor, kWmSetCursor, kWmSetCursor, kWmSetCursor,
                                   kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk, kWmLButtonUp, kWmMButtonDown};
  std::vector<MsgId> got;
  // Other messages the shown window may cause are left out, so the comparison rests on the order
  // of these two kinds alone.
  for (const Got& g : target->log)
    if (g.message == kWmSetCursor || (g.message >= kWmLButtonDown && g.message <= kWmMButtonDblClk))
      got.push_back(g.message);
  EXPECT_EQ(got, want) << "the cursor question is sent at once, the buttons wait in the queue";
  for (const Got& g : target->log) {
    if (g.message == kWmSetCursor) {
      // The low word of lParam carries the hit code and wParam the handle of the asking window's
      // target.
      EXPECT_EQ(LowWord(static_cast<WParam>(g.lParam)), kHitClient);
      EXPECT_EQ(g.wParam, target->Handle());
    } else if (g.message == kWmMButtonDown) {
      // Only the middle button's bit is checked; other state bits may be set beside it. The
      // position is packed with x in the low word and y in the high one, here 20 and 30.
      EXPECT_EQ(g.wParam & kMkMButton, kMkMButton);
      EXPECT_EQ(SignedLowWord(g.lParam), at.x());
      EXPECT_EQ(SignedHighWord(g.lParam), at.y());
    }
  }
}

TEST_F(ViewInputTest, AltReleaseIsASystemKey) {
  // The event carries no Alt modifier, so the released key itself has to make this a system key
  // message.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &release);
  Pump();
  std::vector<Got> keys;
  for (const Got& g : target->log)
    if (g.message >= platform::kWmKeyFirst && g.message <= platform::kWmKeyLast) keys.push_back(g);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].message, platform::kWmSysKeyUp);
  EXPECT_EQ(keys[0].wParam, static_cast<WParam>(platform::kVkMenu));
}

TEST_F(ViewInputTest, PointerWarpDrainsItsMovesAndReadsThePointerBack) {
  int x = 50, y = 60;
  widget->WarpPointer(x, y);
  // Not every window system lets a program place the pointer. The checks below mean something only
  // if it really arrived at client point (50, 60).
  if (QCursor::pos() != client->mapToGlobal(QPoint(50, 60))) GTEST_SKIP() << "the window system does not move the pointer";
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  platform::Message m;
  // Looks without removing, and the equal first and last message limit the search to mouse moves.
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmNoRemove, platform::kWmMouseMove, platform::kWmMouseMove))
      << "the moves the warp caused are gone";
  int px = 0, py = 0;
  widget->PointerPosition(px, py);
  EXPECT_EQ(px, 50);
  EXPECT_EQ(py, 60);
  EXPECT_EQ(widget->CursorHitTest(), platform::kHitClient);
  // A point 200 pixels left of the client area is outside it, so the hit test must change from
  // client to nowhere.
  x = -200;
  y = 10;
  widget->WarpPointer(x, y);
  EXPECT_EQ(widget->CursorHitTest(), platform::kHitNowhere);
}

TEST_F(ViewInputTest, CaptureIsHeldUntilReleased) {
  EXPECT_FALSE(widget->HasCapture());
  widget->SetCapture();
  EXPECT_TRUE(widget->HasCapture());
  widget->ReleaseCapture();
  EXPECT_FALSE(widget->HasCapture());
  widget->ReleaseCapture();  // releasing twice is harmless
  EXPECT_FALSE(widget->HasCapture());
}

}  // namespace
