// The runner's hand-shake with the command engine: answers carry the
// command's id, a command that never answers is given up after the
// timeout (its late answers are not taken for a later command's), an
// answer during a box waits for the box, and Escape stops a program.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "macro/headlesshost.h"
#include "macro/runner.h"
#include "platform/window/messages.h"

namespace {

using macro::CMacroRunner;

class HookedHost : public macro::HeadlessMacroHost {
 public:
  using HeadlessMacroHost::HeadlessMacroHost;
  int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override {
    const int answer = HeadlessMacroHost::ShowMessageBox(text, caption, style);
    if (duringBox) duringBox();
    return answer;
  }
  std::function<void()> duringBox;
};

class HandshakeTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::EnsureEventLoopApplication(); }
  void Start(const char* program) {
    ASSERT_TRUE(runner.LoadProgramText(program, "."));
    runner.SetState(CMacroRunner::State::kRunning);
    runner.Run();
  }
  platform::MessageLoop loop;
  HookedHost host{loop};
  CMacroRunner runner{host};
};

TEST_F(HandshakeTest, AGivenUpCommandsLateAnswersAreNotTakenForTheNextOne) {
  Start("SETPOINT \"P\", 1\nREGEN\nPRINT \"AFTER\"\n");
  EXPECT_EQ(runner.AwaitedCommand(), macro::kCmdProgramPoints);
  // No answer within the time: the box, and the program goes on to REGEN.
  runner.OnTimer();
  EXPECT_EQ(runner.AwaitedCommand(), macro::kCmdRegenerate);
  ASSERT_GE(host.trace.size(), 3u);
  EXPECT_EQ(host.trace[2], "box Halvorine|Error executing Halvorine command - ID:10370");
  // The late answers of 10370 change nothing.
  runner.OnCommandTaken(macro::kCmdProgramPoints);
  runner.OnCommandFinished(macro::kCmdProgramPoints);
  EXPECT_EQ(runner.AwaitedCommand(), macro::kCmdRegenerate);
  EXPECT_EQ(host.trace.back(), "cmd 10040");
  runner.OnCommandTaken(macro::kCmdRegenerate);
  runner.OnCommandFinished(macro::kCmdRegenerate);
  EXPECT_EQ(host.trace.back(), "stop");
  EXPECT_EQ(host.trace[host.trace.size() - 2], "status AFTER");
}

TEST_F(HandshakeTest, TheTimeoutReportCanBeSwitchedOff) {
  Start("SYS(0) = 0\nREGEN\nPRINT SYS(0)\n");
  runner.OnTimer();
  EXPECT_EQ(host.trace, (std::vector<std::string>{"cmd 10040", "status 0.000", "stop"}));
}

TEST_F(HandshakeTest, AnAnswerDuringAStatementsBoxWaitsForTheBox) {
  Start("REGEN\nMESSAGE \"ONE\"\nREGEN\nPRINT \"END\"\n");
  ASSERT_EQ(runner.AwaitedCommand(), macro::kCmdRegenerate);
  int boxes = 0;
  host.duringBox = [&] {
    ++boxes;
    // The second REGEN has not been posted yet: the engine's answer to the
    // first comes again (a relay without an id) while the box is up.
    runner.OnCommandFinished(0);
    EXPECT_EQ(runner.AwaitedCommand(), 0);
  };
  runner.OnCommandTaken(macro::kCmdRegenerate);
  runner.OnCommandFinished(macro::kCmdRegenerate);
  EXPECT_EQ(boxes, 1);
  // The program stands at the second REGEN, waiting for its own answer.
  EXPECT_EQ(runner.AwaitedCommand(), macro::kCmdRegenerate);
  EXPECT_EQ(host.trace.back(), "cmd 10040");
  runner.OnCommandFinished(macro::kCmdRegenerate);
  EXPECT_EQ(host.trace.back(), "stop");
}

TEST_F(HandshakeTest, EscapeStopsAnEndlessLoop) {
  ASSERT_TRUE(runner.LoadProgramText("TOP:\nN = N + 1\nIF N = 200000 THEN PRINT \"LATE\"\nGOTO TOP\n", "."));
  runner.SetState(CMacroRunner::State::kRunning);
  // Behind another key (the Alt of a menu the user tried to open).
  loop.PostMessage(platform::kNoWindow, platform::kWmKeyDown, platform::kVkMenu, 0);
  loop.PostMessage(platform::kNoWindow, platform::kWmKeyDown, 27, 0);
  runner.Run();
  EXPECT_TRUE(runner.IsStopped());
  EXPECT_EQ(host.trace, std::vector<std::string>{"stop"});
}

TEST_F(HandshakeTest, EscapeAsksWhenTheDrawingSaysSo) {
  host.askBeforeEscape = true;
  host.boxAnswer = 7;  // No: the program goes on
  ASSERT_TRUE(runner.LoadProgramText("FOR I = 1 TO 300000\nNEXT I\nPRINT \"END\"\n", "."));
  runner.SetState(CMacroRunner::State::kRunning);
  loop.PostMessage(platform::kNoWindow, platform::kWmKeyDown, 27, 0);
  runner.Run();
  EXPECT_EQ(host.trace, (std::vector<std::string>{"box Halvorine|Terminate the Tarquell/Macro now?", "status END", "stop"}));
}

}  // namespace

TEST_F(HandshakeTest, ACommandFilesCommandIsNamedInTheTimeOutMessage) {
  host.commandNames = {{"Line", 10025}};
  host.parameterNames = {{"Points", 41000}};
  Start(">line\n{\n<Points 1,2\n}\n>Line\n{\n}\n");
  EXPECT_EQ(runner.AwaitedCommand(), 10025);
  runner.OnTimer();
  // The name as the file wrote it; the next block is posted.
  EXPECT_TRUE(std::find(host.trace.begin(), host.trace.end(),
                        "box Halvorine|Error executing Halvorine command - line  ID:10025") != host.trace.end());
  EXPECT_EQ(runner.AwaitedCommand(), 10025);
  EXPECT_EQ(host.trace.back(), "cmd 10025");
}
