/*
 * Fills a message loop with posted messages, runs PollUserBreak or PumpPendingMessages on it once
 * or more, and checks every trace the call can leave. Those traces are the return value, the two
 * integers that BreakState points at, the messages that reached the window procedure and the
 * messages still queued. The fixture owns the loop, the integers and a target window that records
 * what it receives. The queue is read back by emptying it, so that check comes after the call
 * under test and after the checks on dispatched messages.
 */
#include "core/userbreak.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/window/messages.h"

namespace {

using platform::kWmKeyDown;
using platform::kWmKeyUp;
using platform::kWmChar;
using platform::kWmLButtonDown;
using platform::kWmMouseMove;
using platform::LParam;
using platform::LResult;
using platform::Message;
using platform::MsgId;
using platform::WParam;

// Neither a key nor a mouse message, so it stands for ordinary traffic that no break condition
// looks at.
constexpr MsgId kUser = platform::kWmUser + 7;
constexpr WParam kEsc = platform::kVkEscape;

// A message as the tests compare it. The LParam is left out because Post sends 0 for it; the
// defaulted comparison lets whole vectors be checked with EXPECT_EQ.
struct Queued {
  MsgId message;
  WParam wParam;
  bool operator==(const Queued&) const = default;
};

class Recorder : public platform::MessageTarget {
 public:
  explicit Recorder(platform::MessageLoop& loop) : MessageTarget(loop) {}
  LResult WindowProc(MsgId message, WParam wParam, LParam) override {
    dispatched.push_back({message, wParam});
    // The message is recorded before the hook runs, so a message whose hook sets the break flag
    // still counts as dispatched. Calling an empty std::function would throw, hence the test.
    if (onDispatch) onDispatch(message);
    return 0;
  }
  std::vector<Queued> dispatched;
  std::function<void(MsgId)> onDispatch;
};

class UserBreakTest : public ::testing::Test {
 protected:
  platform::MessageLoop& Loop() { return loop; }
  void Post(const std::vector<Queued>& messages) {
    for (const Queued& q : messages) Loop().PostMessage(target.Handle(), q.message, q.wParam, 0);
  }
  // Empties the queue, giving what was in it.
  std::vector<Queued> Remaining() {
    std::vector<Queued> out;
    Message m;
    while (Loop().PeekMessage(m, platform::kPmRemove)) out.push_back({m.message, m.wParam});
    return out;
  }
  // The order matters: target is built with a reference to loop, and state takes the addresses of
  // the two integers, so these are declared first.
  platform::MessageLoop loop;
  std::int32_t breakFlag = 0;
  std::int32_t pendingStop = 0;
  const BreakState state{&breakFlag, &pendingStop};
  Recorder target{loop};
};

// In the table the four integers after the flags are the stop request going in, then the expected
// result, break flag and stop request coming out. "0, 1, 1, 0" means no request, a break reported,
// the flag set and no request left.
struct PollCase {
  const char* name;
  std::vector<Queued> queued;
  unsigned flags;
  int pendingStop;
  int result;
  int breakFlag;
  int pendingStopAfter;
  std::vector<Queued> remaining;
  std::vector<Queued> dispatched;
};

TEST_F(UserBreakTest, PollCases) {
  const Queued keyA{kWmKeyDown, 'A'}, charA{kWmChar, 'a'}, upA{kWmKeyUp, 'A'};
  const Queued escDown{kWmKeyDown, kEsc}, escUp{kWmKeyUp, kEsc};
  const Queued click{kWmLButtonDown, platform::kMkLButton}, move{kWmMouseMove, 0}, user{kUser, 1};
  // Keys are removed while looking for Esc, but a click or move is only looked at and stays
  // queued. A stop request is used up by the poll that reports it: it returns 1, leaves the break
  // flag at 0 even with kBreakSetsFlag, and dispatches nothing.
  const PollCase cases[] = {
      {"keys without Esc are thrown away", {keyA, user, charA, upA}, kBreakOnEscape, 0, 0, 0, 0, {user}, {}},
      {"Esc breaks, every key goes", {keyA, escDown, user, escUp, charA}, kBreakOnEscape, 0, 1, 0, 0, {user}, {}},
      {"Esc with kBreakSetsFlag sets the break flag", {escDown}, kBreakSetsFlag | kBreakOnEscape, 0, 1, 1, 0, {}, {}},
      {"a key-up of Esc is no break", {escUp, charA}, kBreakSetsFlag | kBreakOnEscape, 0, 0, 0, 0, {}, {}},
      {"keys stay without kBreakOnEscape", {keyA, escDown}, 0, 0, 0, 0, 0, {keyA, escDown}, {}},
      {"pending click breaks and stays", {keyA, click, user}, kBreakOnLeftButton | kBreakOnEscape, 0, 1, 0, 0, {click, user}, {}},
      {"click with kBreakSetsFlag sets the flag", {click}, kBreakOnLeftButton | kBreakSetsFlag, 0, 1, 1, 0, {click}, {}},
      {"click does not count without kBreakOnLeftButton", {click}, kBreakOnMouseMove | kBreakOnEscape, 0, 0, 0, 0, {click}, {}},
      {"pending move breaks and stays", {move}, kBreakOnMouseMove | kBreakSetsFlag, 0, 1, 1, 0, {move}, {}},
      {"move does not count without kBreakOnMouseMove", {move}, kBreakOnLeftButton | kBreakSetsFlag | kBreakOnEscape, 0, 0, 0, 0, {move}, {}},
      {"kBreakTakeStopRequest with an empty queue", {}, kBreakTakeStopRequest, 0, 0, 0, 0, {}, {}},
      {"kBreakTakeStopRequest takes the stop request", {user}, kBreakTakeStopRequest | kBreakSetsFlag, 1, 1, 0, 0, {user}, {}},
      {"stop request is left without kBreakTakeStopRequest", {}, kBreakOnLeftButton | kBreakSetsFlag | kBreakOnEscape, 1, 0, 0, 1, {}, {}},
      {"kBreakTakeStopRequest lets one message through", {user, click}, kBreakTakeStopRequest, 0, 0, 0, 0, {click}, {user}},
      {"kBreakTakeStopRequest with kBreakOnEscape drops keys, then lets one through", {keyA, user, move}, kBreakTakeStopRequest | kBreakOnEscape, 0, 0, 0, 0, {move}, {user}},
  };
  // One fixture serves all rows, so the integers and the record are reset here, and Remaining() at
  // the end leaves the queue empty for the next row.
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    breakFlag = 0;
    pendingStop = c.pendingStop;
    target.dispatched.clear();
    Post(c.queued);
    EXPECT_EQ(PollUserBreak(Loop(), state, c.flags), c.result);
    EXPECT_EQ(breakFlag, c.breakFlag);
    EXPECT_EQ(pendingStop, c.pendingStopAfter);
    EXPECT_EQ(target.dispatched, c.dispatched);
    EXPECT_EQ(Remaining(), c.remaining);
  }
}

TEST_F(UserBreakTest, WithoutFlagsNothingIsFlagged) {
  Post({{kWmKeyDown, kEsc}});
  EXPECT_EQ(PollUserBreak(Loop(), BreakState{}, kBreakTakeStopRequest | kBreakSetsFlag | kBreakOnEscape), 1);
  // The first poll took the Esc off the queue, so this one finds nothing and reports 0.
  EXPECT_EQ(PollUserBreak(Loop(), BreakState{}, kBreakTakeStopRequest), 0);
  EXPECT_EQ(PumpPendingMessages(Loop(), BreakState{}), 1);
}

TEST_F(UserBreakTest, PumpWithBreakFlagSetPumpsNothing) {
  Post({{kUser, 1}, {kUser, 2}});
  breakFlag = 1;
  // The flag is tested before the first message is taken, so 0 (stop) comes back with both
  // messages still queued.
  EXPECT_EQ(PumpPendingMessages(Loop(), state), 0);
  EXPECT_TRUE(target.dispatched.empty());
  EXPECT_EQ(Remaining().size(), 2u);
}

TEST_F(UserBreakTest, PumpDispatchesEverythingWaiting) {
  Post({{kUser, 1}, {kWmKeyDown, 'A'}, {kUser, 2}});
  EXPECT_EQ(PumpPendingMessages(Loop(), state), 1);
  // Keys are dispatched in their turn like the rest; the pump does not filter them as a poll with
  // kBreakOnEscape does.
  EXPECT_EQ(target.dispatched, (std::vector<Queued>{{kUser, 1}, {kWmKeyDown, 'A'}, {kUser, 2}}));
  EXPECT_TRUE(Remaining().empty());
}

TEST_F(UserBreakTest, PumpStopsWhenAHandlerSetsTheBreakFlag) {
  // The Cancel button of a progress box sets the flag from its handler.
  target.onDispatch = [&](MsgId message) {
    if (message == platform::kWmCommand) breakFlag = 1;
  };
  Post({{kUser, 1}, {platform::kWmCommand, 2}, {kUser, 3}});
  // The flag is tested again after each dispatch: message 2 is delivered and sets it, so message 3
  // stays queued.
  EXPECT_EQ(PumpPendingMessages(Loop(), state), 0);
  EXPECT_EQ(target.dispatched.size(), 2u);
  EXPECT_EQ(Remaining(), (std::vector<Queued>{{kUser, 3}}));
}

TEST_F(UserBreakTest, PumpReportsTheEndOfTheMessageLoop) {
  Post({{kUser, 1}});
  Loop().PostQuitMessage(0);
  // Posted behind the quit, so the pump must end before reaching it.
  Post({{kUser, 2}});
  EXPECT_EQ(PumpPendingMessages(Loop(), state), 0);
  EXPECT_EQ(target.dispatched, (std::vector<Queued>{{kUser, 1}}));
  EXPECT_TRUE(Loop().IsQuitPending());
  // Later pumps keep saying stop while the quit is pending.
  EXPECT_EQ(PumpPendingMessages(Loop(), state), 0);
  EXPECT_EQ(target.dispatched.size(), 1u);
}

}  // namespace
