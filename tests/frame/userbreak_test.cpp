// The break checks on the program's own state: the application's message
// loop and the main frame's flags (the checks' rules are tested in core).
#include "frame/userbreak.h"

#include <gtest/gtest.h>

#include "platform/window/messages.h"
#include "support/appfixture.h"

namespace {

using platform::kWmKeyDown;
using platform::kWmUser;

constexpr platform::WParam kEsc = platform::kVkEscape;

// Counts the messages dispatched to it, so a test can tell a message still waiting in the queue
// from one that was handled.
class Sink : public platform::MessageTarget {
 public:
  using MessageTarget::MessageTarget;
  platform::LResult WindowProc(platform::MsgId, platform::WParam, platform::LParam) override {
    ++dispatched;
    return 0;
  }
  int dispatched = 0;
};

class FrameUserBreakTest : public ::testing::Test {
 protected:
  testsupport::ScopedApp scoped;
  // Built from the loop inside scoped, so it has to stay declared after scoped.
  Sink target{scoped.app.m_messageLoop};
  void Post(platform::MsgId message, platform::WParam wParam) {
    scoped.app.m_messageLoop.PostMessage(target.Handle(), message, wParam, 0);
  }
};

TEST_F(FrameUserBreakTest, PollSetsAndTakesTheMainFramesFlags) {
  Post(kWmKeyDown, kEsc);
  EXPECT_EQ(PollUserBreak(kBreakOnEscape | kBreakSetsFlag), 1);
  EXPECT_EQ(scoped.frame.m_nBreak, 1);

  // A stop request counts once: the poll that reports it also resets it to 0.
  scoped.frame.m_nPendingStop = 1;
  EXPECT_EQ(PollUserBreak(kBreakTakeStopRequest), 1);
  EXPECT_EQ(scoped.frame.m_nPendingStop, 0);
}

TEST_F(FrameUserBreakTest, PumpStopsOnTheMainFramesBreakFlag) {
  Post(kWmUser, 1);
  scoped.frame.m_nBreak = 1;
  // With the flag set the pump returns 0 and leaves the posted message queued; once the flag is
  // cleared the same message is dispatched and the pump returns 1.
  EXPECT_EQ(PumpPendingMessages(), 0);
  EXPECT_EQ(target.dispatched, 0);
  scoped.frame.m_nBreak = 0;
  EXPECT_EQ(PumpPendingMessages(), 1);
  EXPECT_EQ(target.dispatched, 1);
}

TEST_F(FrameUserBreakTest, WithoutFrameNothingIsFlagged) {
  Post(kWmKeyDown, kEsc);
  platform::MessageLoop& loop = scoped.app.m_messageLoop;
  // Escape is still reported without a frame, but no flag is written: the application's own frame,
  // which does exist here, keeps m_nBreak at 0.
  EXPECT_EQ(PollUserBreak(loop, nullptr, kBreakOnEscape | kBreakSetsFlag | kBreakTakeStopRequest), 1);
  EXPECT_EQ(PollUserBreak(loop, nullptr, kBreakTakeStopRequest), 0);
  EXPECT_EQ(PumpPendingMessages(loop, nullptr), 1);
  EXPECT_EQ(scoped.frame.m_nBreak, 0);
}

// A plain TEST, so no ScopedApp exists while the short forms run.
TEST(FrameUserBreak, WithoutApplicationNoBreakAndNoStop) {
  EXPECT_EQ(PollUserBreak(kBreakOnEscape), 0);
  EXPECT_EQ(PumpPendingMessages(), 1);
}

}  // namespace
