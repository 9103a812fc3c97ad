/*
 * Runs a real message loop inside a Qt process and checks the order, results and lifetimes that
 * its users depend on. Recorder targets append each delivery to a log owned by the fixture, so one
 * list shows the order across several targets. Most cases post messages first and then call Run;
 * handlers set on the recorders start nested modal loops, set timers or post the quit that ends
 * Run. Since Run blocks, whatever is to end it must be queued beforehand or come from a handler, a
 * timer or the idle hook. The later cases check plain helpers: key state from Qt flags, and
 * whether a waiting mouse move has left a starting point.
 */
#include "platform/window/messages.h"
#include "platform/window/messages_qt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::LParam;
using platform::LResult;
using platform::Message;
using platform::MessageLoop;
using platform::MsgId;
using platform::WParam;

// The loops need a Qt application object; one serves the whole test process.
void EnsureQtApp() {
  // An application object made earlier in the process is used as it is. It may be a window
  // application, which is why the key state test at the end looks at its type before it expects an
  // empty keyboard.
  if (QCoreApplication::instance()) return;
  // QCoreApplication keeps references to argc and argv, so these must live as long as the
  // application does; plain locals would dangle once this function returns.
  static int argc = 1;
  static char name[] = "messages_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

// One delivery. The target's name is kept so that a single log can show the order between several
// recorders.
struct Received {
  std::string target;
  MsgId message;
  WParam wParam;
  LParam lParam;
};

// A target that logs what it receives and hands it to an optional handler.
class Recorder : public platform::MessageTarget {
 public:
  // The log is held by reference and may be shared, so it must outlive the recorder. In these
  // tests it belongs to the fixture, while the recorders are locals of the test body.
  Recorder(MessageLoop& loop, std::string name, std::vector<Received>& log)
      : MessageTarget(loop), name_(std::move(name)), log_(log) {}
  // The entry is written before the handler runs. A handler that starts a nested loop therefore
  // has its own message in the log ahead of those the nested loop delivers. Without a handler the
  // result is 0.
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override {
    log_.push_back({name_, message, wParam, lParam});
    return handler ? handler(message, wParam, lParam) : 0;
  }
  std::function<LResult(MsgId, WParam, LParam)> handler;

 private:
  std::string name_;
  std::vector<Received>& log_;
};

// These start at 0x0401, clear of the system numbers used here such as kWmTimer (0x0113), so a
// handler can tell them from timer and input messages.
constexpr MsgId kU1 = platform::kWmUser + 1;
constexpr MsgId kU2 = platform::kWmUser + 2;
constexpr MsgId kU3 = platform::kWmUser + 3;
constexpr MsgId kU4 = platform::kWmUser + 4;

// Gives each test an empty log and a loop of its own. The log is declared before the loop, so it
// is destroyed after it.
class MessageLoopTest : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp runs, so the loop may be constructed before the
  // Qt application exists; the application is there by the time a test body uses the loop.
  void SetUp() override { EnsureQtApp(); }
  std::vector<MsgId> Messages() const {
    std::vector<MsgId> out;
    for (const auto& r : log) out.push_back(r.message);
    return out;
  }
  std::vector<Received> log;
  MessageLoop loop;
};

// Two posts wait while the send is made, yet the sent message is log[0]: SendMessage calls
// WindowProc directly and does not go through the queue. Run then delivers the posts in the order
// they were made.
TEST_F(MessageLoopTest, SendRunsAtOncePostedRunInOrder) {
  Recorder a(loop, "a", log);
  Recorder b(loop, "b", log);
  // Doubling wParam, 21 to 42, shows that SendMessage hands back the handler's own result and not
  // a fixed value.
  b.handler = [](MsgId, WParam w, LParam) { return static_cast<LResult>(w * 2); };
  EXPECT_TRUE(loop.PostMessage(a.Handle(), kU1, 1, 10));
  EXPECT_TRUE(loop.PostMessage(b.Handle(), kU2, 2, 20));
  EXPECT_EQ(loop.SendMessage(b.Handle(), kU3, 21, 0), 42);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, kU3);
  // The quit is posted behind two waiting messages. Both must still be delivered before Run
  // returns its code, 3.
  loop.PostQuitMessage(3);
  EXPECT_EQ(loop.Run(), 3);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].target, "a");
  EXPECT_EQ(log[1].lParam, 10);
  EXPECT_EQ(log[2].target, "b");
  EXPECT_EQ(log[2].wParam, 2u);
  // Run has used up the quit. If it stayed pending, the next loop would end at once.
  EXPECT_FALSE(loop.IsQuitPending());
}

TEST_F(MessageLoopTest, GoneTargetsGetNothing) {
  platform::WindowHandle gone = 0;
  {
    // The recorder dies at the end of this block with a message still queued for it, which leaves
    // both a stale handle and a post without a receiver.
    Recorder t(loop, "t", log);
    gone = t.Handle();
    loop.PostMessage(gone, kU1, 0, 0);
  }
  EXPECT_FALSE(loop.PostMessage(gone, kU1, 0, 0));
  // 0 is also what a recorder without a handler returns, so this line alone does not show that
  // nobody was called; the empty log at the end does.
  EXPECT_EQ(loop.SendMessage(gone, kU1, 0, 0), 0);
  EXPECT_EQ(loop.FindTarget(gone), nullptr);
  Message m;
  // Peeking without a filter finds nothing, so the message posted while t was alive is gone as
  // well, not just undeliverable.
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmNoRemove));
  loop.PostQuitMessage(0);
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_TRUE(log.empty());
}

// Here the loop dies before its target, the reverse of the usual order. The target must forget the
// loop, because its own destructor runs later, at the end of the test.
TEST_F(MessageLoopTest, TargetOutlivingItsLoopIsDetached) {
  auto own = std::make_unique<MessageLoop>();
  Recorder t(*own, "t", log);
  own.reset();
  EXPECT_EQ(t.Loop(), nullptr);
}

// Run dispatches kU1, whose handler blocks in a modal loop at depth 1. That loop dispatches kU2,
// whose handler blocks at depth 2, where kU3 ends the inner loop with 30. Back at depth 1, kU2's
// handler posts kU4, which ends the outer loop with 40.
TEST_F(MessageLoopTest, NestedModalLoopsEndInnermostFirst) {
  Recorder t(loop, "t", log);
  std::vector<std::string> ends;
  t.handler = [&](MsgId message, WParam, LParam) -> LResult {
    if (message == kU1) {
      // Posted before the modal loop starts, because this handler does not get control back until
      // that loop has ended.
      loop.PostMessage(t.Handle(), kU2, 0, 0);
      int r = loop.RunModalLoop();
      ends.push_back("outer " + std::to_string(r));
      // Both modal loops are over by now, so this quit meets just the main loop and becomes the 5
      // that Run returns.
      loop.PostQuitMessage(5);
    } else if (message == kU2) {
      EXPECT_EQ(loop.ModalDepth(), 1);
      loop.PostMessage(t.Handle(), kU3, 0, 0);
      int r = loop.RunModalLoop();
      ends.push_back("inner " + std::to_string(r));
      // The depth has already dropped from 2 to 1 when RunModalLoop returns, so code after the
      // call sees the outer loop as the current one.
      EXPECT_EQ(loop.ModalDepth(), 1);
      loop.PostMessage(t.Handle(), kU4, 0, 0);
    } else if (message == kU3) {
      EXPECT_EQ(loop.ModalDepth(), 2);
      EXPECT_TRUE(loop.EndModalLoop(30));
    } else if (message == kU4) {
      EXPECT_TRUE(loop.EndModalLoop(40));
    }
    return 0;
  };
  // With no modal loop running the call fails and leaves nothing behind: the loops started later
  // end with 30 and 40, not with this 1.
  EXPECT_FALSE(loop.EndModalLoop(1));
  loop.PostMessage(t.Handle(), kU1, 0, 0);
  EXPECT_EQ(loop.Run(), 5);
  EXPECT_EQ(ends, (std::vector<std::string>{"inner 30", "outer 40"}));
  EXPECT_EQ(Messages(), (std::vector<MsgId>{kU1, kU2, kU3, kU4}));
  EXPECT_EQ(loop.ModalDepth(), 0);
}

// A quit posted two modal loops deep has to unwind all of them. Each RunModalLoop returns
// kModalEndedByQuit while the quit stays pending, and at last Run returns the code 7.
TEST_F(MessageLoopTest, QuitEndsEveryLoopAndIsNeverLost) {
  Recorder t(loop, "t", log);
  std::vector<std::string> ends;
  t.handler = [&](MsgId message, WParam, LParam) -> LResult {
    if (message == kU1) {
      loop.PostMessage(t.Handle(), kU2, 0, 0);
      ends.push_back("outer " + std::to_string(loop.RunModalLoop()));
      // A loop begun while the quit is pending ends at once.
      ends.push_back("late " + std::to_string(loop.RunModalLoop()));
    } else if (message == kU2) {
      loop.PostQuitMessage(7);
      loop.PostMessage(t.Handle(), kU3, 0, 0);  // behind the quit: not dispatched
      // The quit is already pending when this loop starts, so it ends without dispatching kU3.
      ends.push_back("inner " + std::to_string(loop.RunModalLoop()));
    }
    return 0;
  };
  loop.PostMessage(t.Handle(), kU1, 0, 0);
  EXPECT_EQ(loop.Run(), 7);
  // Modal loops report the fixed value kModalEndedByQuit; the quit code 7 comes out of Run. The
  // order of the entries shows the innermost loop returning first.
  const std::string q = std::to_string(platform::kModalEndedByQuit);
  EXPECT_EQ(ends, (std::vector<std::string>{"inner " + q, "outer " + q, "late " + q}));
  EXPECT_EQ(Messages(), (std::vector<MsgId>{kU1, kU2}));
  EXPECT_FALSE(loop.IsQuitPending());
}

TEST_F(MessageLoopTest, QuitTakenByANestedPumpStillEndsTheMainLoop) {
  Recorder t(loop, "t", log);
  // Starts as true, so the false expected at the end also proves that the handler ran and stored a
  // result.
  bool pumpResult = true;
  t.handler = [&](MsgId message, WParam, LParam) -> LResult {
    if (message == kU1) {
      loop.PostQuitMessage(9);
      pumpResult = loop.PumpMessage();  // takes the quit
      // Taking the quit out through a nested pump must not use it up. It stays pending, so
      // GetMessage also returns false here and the main loop still ends with 9.
      EXPECT_TRUE(loop.IsQuitPending());
      Message m;
      EXPECT_FALSE(loop.GetMessage(m));
    }
    return 0;
  };
  loop.PostMessage(t.Handle(), kU1, 0, 0);
  EXPECT_EQ(loop.Run(), 9);
  EXPECT_FALSE(pumpResult);
}

// A message that was looked at but left in the queue must still wake the loop later. Run returns 1
// if kU2 is dispatched in good time, and 99 if just the timer gets through.
TEST_F(MessageLoopTest, MessagesLeftByALookingReaderAreDispatchedLater) {
  Recorder t(loop, "t", log);
  t.handler = [&](MsgId message, WParam, LParam) -> LResult {
    if (message == kU2) loop.PostQuitMessage(1);
    if (message == platform::kWmTimer) loop.PostQuitMessage(99);  // the queue was forgotten
    return 0;
  };
  // A long operation started from a Qt handler posts, looks into the queue
  // (Qt runs meanwhile) and leaves the message there.
  QObject context;  // the timer goes with the test
  // The zero timer fires once Run lets Qt handle events, so the post comes from a Qt callback and
  // not from one of the loop's own message handlers.
  QTimer::singleShot(0, &context, [&] {
    loop.PostMessage(t.Handle(), kU2, 0, 0);
    Message m;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(loop.PeekMessage(m, platform::kPmNoRemove));
  });
  // The fallback: if the queue were forgotten, this timer would end Run with 99 after two seconds
  // instead of letting the test hang.
  loop.SetTimer(t.Handle(), 3, 2000);
  EXPECT_EQ(loop.Run(), 1);
  EXPECT_EQ(Messages(), (std::vector<MsgId>{kU2}));
}

// The mouse press lies between two key messages. Each filtered peek must step over what does not
// match, return the first match in queue order and leave the rest untouched.
TEST_F(MessageLoopTest, PeekFiltersAndLeavesOrRemoves) {
  Recorder t(loop, "t", log);
  const auto h = t.Handle();
  loop.PostMessage(h, platform::kWmKeyDown, 'A', 0);
  // MakeLParam puts x in the low word and y in the high word, so 3 and 4 are read back separately
  // below.
  loop.PostMessage(h, platform::kWmLButtonDown, platform::kMkLButton, platform::MakeLParam(3, 4));
  loop.PostMessage(h, platform::kWmKeyUp, 'A', 0);
  Message m;
  ASSERT_TRUE(loop.PeekMessage(m, platform::kPmNoRemove, platform::kWmMouseFirst, platform::kWmMouseLast));
  EXPECT_EQ(m.message, platform::kWmLButtonDown);
  EXPECT_EQ(platform::SignedLowWord(m.lParam), 3);
  EXPECT_EQ(platform::SignedHighWord(m.lParam), 4);
  ASSERT_TRUE(loop.PeekMessage(m, platform::kPmRemove, platform::kWmKeyFirst, platform::kWmKeyLast));
  EXPECT_EQ(m.message, platform::kWmKeyDown);
  ASSERT_TRUE(loop.PeekMessage(m, platform::kPmRemove, platform::kWmKeyFirst, platform::kWmKeyLast));
  EXPECT_EQ(m.message, platform::kWmKeyUp);
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmRemove, platform::kWmKeyFirst, platform::kWmKeyLast));
  ASSERT_TRUE(loop.PeekMessage(m, platform::kPmRemove));
  EXPECT_EQ(m.message, platform::kWmLButtonDown);
  // Removing a message does not deliver it. The log stays empty until DispatchMessage hands the
  // message to its target.
  EXPECT_EQ(loop.DispatchMessage(m), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, platform::kWmLButtonDown);
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmNoRemove));
}

// Both the message number and the key must match. Escape waits as a key down, so asking for its
// key up finds nothing, and once it has been taken a second request fails.
TEST_F(MessageLoopTest, TakeMessageFindsAKeyBehindOthers) {
  Recorder t(loop, "t", log);
  const auto h = t.Handle();
  loop.PostMessage(h, platform::kWmKeyDown, platform::kVkMenu, 0);
  loop.PostMessage(h, platform::kWmKeyDown, platform::kVkEscape, 0);
  loop.PostMessage(h, platform::kWmKeyDown, 'B', 0);
  EXPECT_FALSE(loop.TakeMessage(platform::kWmKeyUp, platform::kVkEscape));
  EXPECT_TRUE(loop.TakeMessage(platform::kWmKeyDown, platform::kVkEscape));
  EXPECT_FALSE(loop.TakeMessage(platform::kWmKeyDown, platform::kVkEscape));
  // The others stay, in their order.
  Message m;
  ASSERT_TRUE(loop.PeekMessage(m, platform::kPmRemove));
  EXPECT_EQ(m.wParam, static_cast<platform::WParam>(platform::kVkMenu));
  ASSERT_TRUE(loop.PeekMessage(m, platform::kPmRemove));
  EXPECT_EQ(m.wParam, static_cast<platform::WParam>('B'));
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmNoRemove));
}

// Five posts leave four messages. (2,2) replaces (1,1); (3,3) stays apart because it is for
// another target; and the button press keeps (-4,5) from folding into the move before it, so the
// press keeps its place between the two moves.
TEST_F(MessageLoopTest, MouseMovesFoldIntoTheLastOne) {
  Recorder t(loop, "t", log);
  Recorder u(loop, "u", log);
  using platform::kWmMouseMove;
  loop.PostInputMessage(t.Handle(), kWmMouseMove, 0, platform::MakeLParam(1, 1));
  loop.PostInputMessage(t.Handle(), kWmMouseMove, 0, platform::MakeLParam(2, 2));
  loop.PostInputMessage(u.Handle(), kWmMouseMove, 0, platform::MakeLParam(3, 3));
  loop.PostInputMessage(u.Handle(), platform::kWmLButtonDown, 0, platform::MakeLParam(3, 3));
  loop.PostInputMessage(u.Handle(), kWmMouseMove, 0, platform::MakeLParam(-4, 5));
  // No living target has this handle, so the post is refused and adds nothing to the list checked
  // below.
  EXPECT_FALSE(loop.PostInputMessage(0xFFFFu, kWmMouseMove, 0, 0));
  std::vector<std::pair<MsgId, LParam>> queued;
  Message m;
  while (loop.PeekMessage(m, platform::kPmRemove)) queued.emplace_back(m.message, m.lParam);
  EXPECT_EQ(queued, (std::vector<std::pair<MsgId, LParam>>{{kWmMouseMove, platform::MakeLParam(2, 2)},
                                                            {kWmMouseMove, platform::MakeLParam(3, 3)},
                                                            {platform::kWmLButtonDown, platform::MakeLParam(3, 3)},
                                                            {kWmMouseMove, platform::MakeLParam(-4, 5)}}));
  // -4 is stored in the low word as 0xFFFC. Read unsigned it would be 65532, so coordinates must
  // be taken out with the signed helpers.
  EXPECT_EQ(platform::SignedLowWord(queued.back().second), -4);
}

// Numbers that drawing files, macros and automation clients rely on.
static_assert(platform::kWmCommand == 0x0111 && platform::kWmTimer == 0x0113 && platform::kWmQuit == 0x0012);
// kWmChar lies between these two bounds, so a filter from kWmKeyDown to kWmKeyLast matches
// characters as well as keys.
static_assert(platform::kWmKeyDown == 0x0100 && platform::kWmKeyLast == 0x0108 && platform::kWmChar == 0x0102);
static_assert(platform::kWmMouseMove == 0x0200 && platform::kWmLButtonDown == 0x0201 && platform::kWmUser == 0x0400);
static_assert(platform::kWmClose == 0x0010 && platform::kWmDestroy == 0x0002 && platform::kVkEscape == 0x1B);

// Eight origins times four ids make 32 messages. The id sits in the low word and the origin in the
// high word: id 10025 (0x2729) with origin 0x80 gives 0x802729.
TEST_F(MessageLoopTest, CommandCarriesIdAndOriginThroughTheQueue) {
  const std::uint16_t origins[] = {0, 1, 2, 4, 8, 0x20, 0x40, 0x80};
  // 57665 and 0xFFFF have their top bit set. If the id were handled as a signed 16-bit value, sign
  // extension would spill into the origin.
  const std::uint16_t ids[] = {10025, 10369, 57665, 0xFFFF};
  Recorder frame(loop, "frame", log);
  for (std::uint16_t origin : origins) {
    for (std::uint16_t id : ids) {
      const WParam w = platform::MakeCommandWParam(id, origin);
      EXPECT_EQ(w, (static_cast<WParam>(origin) << 16) + id);
      loop.PostMessage(frame.Handle(), platform::kWmCommand, w, 0);
    }
  }
  loop.PostQuitMessage(0);
  loop.Run();
  ASSERT_EQ(log.size(), std::size(origins) * std::size(ids));
  std::size_t i = 0;
  for (std::uint16_t origin : origins) {
    for (std::uint16_t id : ids) {
      // The gtest type is written out in full because Message alone means platform::Message here.
      SCOPED_TRACE(::testing::Message() << "origin " << origin << " id " << id);
      EXPECT_EQ(log[i].message, platform::kWmCommand);
      EXPECT_EQ(platform::CommandIdOf(log[i].wParam), id);
      EXPECT_EQ(platform::CommandOriginOf(log[i].wParam), origin);
      ++i;
    }
  }
  EXPECT_EQ(platform::kOriginAutomation, 0x80);
  EXPECT_EQ(platform::kOriginCommandLine, 0x20);
}

class TimerTest : public MessageLoopTest {};

// Each timer kills itself when it first fires, so each id arrives once and the second arrival ends
// Run. The order is left open, since 5 and 8 milliseconds may both have passed on a busy machine.
TEST_F(TimerTest, DeliversWmTimerWithItsId) {
  Recorder t(loop, "t", log);
  std::vector<WParam> fired;
  t.handler = [&](MsgId message, WParam w, LParam) -> LResult {
    if (message != platform::kWmTimer) return 0;
    fired.push_back(w);
    // True shows that the timer still exists after its message was delivered: it repeats until it
    // is killed.
    EXPECT_TRUE(loop.KillTimer(t.Handle(), static_cast<unsigned>(w)));
    if (fired.size() == 2) loop.PostQuitMessage(0);
    return 0;
  };
  ASSERT_TRUE(loop.SetTimer(t.Handle(), 1001, 5));
  ASSERT_TRUE(loop.SetTimer(t.Handle(), 999, 8));
  EXPECT_EQ(loop.Run(), 0);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_NE(fired[0], fired[1]);
  EXPECT_TRUE(fired[0] == 1001 || fired[0] == 999);
  EXPECT_TRUE(fired[1] == 1001 || fired[1] == 999);
  EXPECT_FALSE(loop.KillTimer(t.Handle(), 1001));
}

TEST_F(TimerTest, OneWmTimerWaitsAtATimeAndKillDropsIt) {
  Recorder t(loop, "t", log);
  // An interval long enough that no second message can fall due between two
  // peeks in a row, however busy the machine.
  constexpr unsigned kIntervalMs = 200;
  ASSERT_TRUE(loop.SetTimer(t.Handle(), 1, kIntervalMs));
  // Let the timer run for several intervals without dispatching anything.
  Message m;
  const auto start = std::chrono::steady_clock::now();
  bool seen = false;
  // Runs for at least 600 ms, and longer if no timer message has turned up by then. The peeks also
  // give Qt the chance to run the timer.
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3 * kIntervalMs) || !seen) {
    // The peek stands on the left of the || so that it is made on every pass; the other way round
    // it would be skipped once seen is true.
    seen = loop.PeekMessage(m, platform::kPmNoRemove, platform::kWmTimer, platform::kWmTimer) || seen;
  }
  ASSERT_TRUE(loop.PeekMessage(m, platform::kPmRemove, platform::kWmTimer, platform::kWmTimer));
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_EQ(m.target, t.Handle());
  // Several intervals have passed, yet one message was all that waited: ticks that nobody takes do
  // not pile up.
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmRemove, platform::kWmTimer, platform::kWmTimer));
  // Waits for the next tick, so that KillTimer has a queued message to drop along with the timer.
  while (!loop.PeekMessage(m, platform::kPmNoRemove, platform::kWmTimer, platform::kWmTimer)) {
  }
  EXPECT_TRUE(loop.KillTimer(t.Handle(), 1));
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmNoRemove));
  EXPECT_TRUE(log.empty());
}

TEST_F(TimerTest, NeedsALivingTarget) {
  // A timer needs a target that exists. Neither an unknown handle nor kNoWindow gets one.
  EXPECT_FALSE(loop.SetTimer(0xFFFFu, 1, 10));
  EXPECT_FALSE(loop.SetTimer(platform::kNoWindow, 1, 10));
  platform::WindowHandle gone = 0;
  {
    Recorder t(loop, "t", log);
    gone = t.Handle();
    ASSERT_TRUE(loop.SetTimer(gone, 4, 10));
  }
  EXPECT_FALSE(loop.KillTimer(gone, 4));  // went with its target
}

class IdleTest : public MessageLoopTest {};

// True from the hook asks for another call with the count one higher; false stops idling until a
// message arrives. The first round ends at 3 by posting kU1, whose dispatch restarts the count at
// 0, and the second round ends with the quit.
TEST_F(IdleTest, CountRestartsWhenAMessageArrives) {
  Recorder t(loop, "t", log);
  std::vector<long> counts;
  int rounds = 0;
  loop.SetIdleHook([&](long count) {
    counts.push_back(count);
    if (count < 3) return true;
    // Idle work done: the first time a message starts a new round.
    if (++rounds == 1) {
      loop.PostMessage(t.Handle(), kU1, 0, 0);
    } else {
      loop.PostQuitMessage(0);
    }
    return false;
  });
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_EQ(counts, (std::vector<long>{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(Messages(), (std::vector<MsgId>{kU1}));
}

// Two modal loops run, each ended by a timer. The first is called directly from the test and
// returns 11, the second from kU1's handler under Run and returns 12. The idle hook must not be
// called in either.
TEST_F(IdleTest, NoIdleWorkInsideAModalLoop) {
  Recorder t(loop, "t", log);
  // Starts below the lowest depth, so the final 0 means that the hook did run, and only at depth
  // 0.
  int modalDepthAtIdle = -1;
  long idleCalls = 0;
  loop.SetIdleHook([&](long) {
    // The main loop idles first, then runs into the modal loop of kU1.
    if (++idleCalls == 1) loop.PostMessage(t.Handle(), kU1, 0, 0);
    modalDepthAtIdle = std::max(modalDepthAtIdle, loop.ModalDepth());
    return false;
  });
  t.handler = [&](MsgId message, WParam, LParam) -> LResult {
    if (message == kU1) {
      loop.SetTimer(t.Handle(), 2, 5);  // gives the modal loop time to idle
      EXPECT_EQ(loop.RunModalLoop(), 12);
      loop.PostQuitMessage(0);
    } else if (message == platform::kWmTimer) {
      loop.KillTimer(t.Handle(), 2);
      // In the first modal loop no idle call may have happened yet, so 11 confirms a count of
      // zero. Once Run has idled, the result is 12.
      loop.EndModalLoop(idleCalls == 0 ? 11 : 12);
    }
    return 0;
  };
  // A modal loop of its own (as a dialog opened from a Qt handler runs one).
  loop.SetTimer(t.Handle(), 2, 5);
  EXPECT_EQ(loop.RunModalLoop(), 11);
  // One inside a message handler of the main loop.
  loop.Run();
  EXPECT_GT(idleCalls, 0);
  EXPECT_EQ(modalDepthAtIdle, 0);
}

TEST(MessageKeyStateTest, ModifiersAndButtonsFromQtState) {
  struct Case {
    int key;
    unsigned modifiers;
    unsigned buttons;
    bool down;
  };
  const unsigned shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
  const unsigned left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
  // Several cases set other modifiers or buttons than the one asked for, such as Shift with just
  // Ctrl and Alt held, so that one flag cannot pass for another.
  const Case cases[] = {
      {platform::kVkShift, shift, 0, true},       {platform::kVkShift, ctrl | alt, left, false},
      {platform::kVkControl, ctrl | shift, 0, true}, {platform::kVkMenu, alt, 0, true},
      {platform::kVkLButton, 0, left | right, true}, {platform::kVkRButton, shift, left, false},
      {platform::kVkMButton, 0, middle, true},     {platform::kVkEscape, shift | ctrl | alt, left, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A key that is down sets the sign bit of the 16-bit state, hence the test for a negative
    // value. A key that is up reads exactly 0, with no other bit set.
    const std::int16_t state = platform::KeyStateFromQt(c.key, c.modifiers, c.buttons);
    EXPECT_EQ(state < 0, c.down);
    if (!c.down) {
      EXPECT_EQ(state, 0);
    }
  }
  // A core application has no keyboard: everything reads up. (A window
  // application that an earlier test of this process made keeps the
  // modifiers of the last key it handled, which the cases above cover.)
  EnsureQtApp();
  if (!QCoreApplication::instance()->inherits("QGuiApplication")) {
    EXPECT_EQ(platform::GetKeyState(platform::kVkShift), 0);
    EXPECT_EQ(platform::GetAsyncKeyState(platform::kVkControl), 0);
  }
}

}  // namespace

namespace {

// The "mouse moved on" test: only a waiting move counts, only beyond the
// distance, and the move stays in the queue for its handler.
TEST_F(MessageLoopTest, MouseMovedOnLooksAtTheWaitingMoveAndLeavesIt) {
  // From (100,50) with distance 3, x = 103 is still within reach and 104 is beyond it. (97,53) is
  // 3 away on both axes and does not count either, so the axes are compared one by one; the
  // straight-line distance would be about 4.2.
  constexpr int kFromX = 100;
  constexpr int kFromY = 50;
  constexpr int kDistance = 3;
  EXPECT_FALSE(platform::MouseMovedOn(loop, kFromX, kFromY, kDistance)) << "nothing waits";
  struct Case {
    int x, y;
    bool movedOn;
  };
  for (const Case c : {Case{103, 50, false}, Case{97, 53, false}, Case{104, 50, true}, Case{100, 46, true},
                       Case{96, 50, true}, Case{100, 54, true}}) {
    Message drop;
    // Empties the queue of the move that the previous case left behind; otherwise that older move
    // would still be waiting in front of the new one.
    while (loop.PeekMessage(drop, platform::kPmRemove)) {
    }
    loop.PostMessage(platform::kNoWindow, kU1, 0, platform::MakeLParam(500, 500));  // not a move
    loop.PostMessage(platform::kNoWindow, platform::kWmMouseMove, 0, platform::MakeLParam(c.x, c.y));
    EXPECT_EQ(platform::MouseMovedOn(loop, kFromX, kFromY, kDistance), c.movedOn) << c.x << "," << c.y;
    Message left;
    EXPECT_TRUE(loop.PeekMessage(left, platform::kPmNoRemove, platform::kWmMouseMove, platform::kWmMouseMove));
  }
  // Negative client coordinates (left of or above the window) read signed.
  Message drop;
  while (loop.PeekMessage(drop, platform::kPmRemove)) {
  }
  // Read unsigned, -2 and -1 would be 65534 and 65535, far beyond the distance, and the check
  // would wrongly report a move.
  loop.PostMessage(platform::kNoWindow, platform::kWmMouseMove, 0, platform::MakeLParam(-2, -1));
  EXPECT_FALSE(platform::MouseMovedOn(loop, 0, 0, kDistance));
}

}  // namespace
