// A termination request ends the program's run from every modal state: a
// message box (a loop of Qt's own), nested modal loops, a box inside a
// dialog's loop; the exit then runs once from the main loop.

#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include "platform/dialogs/messagebox.h"
#include "platform/window/messages.h"
#include "support/widgetapp.h"

namespace {

using platform::LParam;
using platform::LResult;
using platform::MessageLoop;
using platform::MsgId;
using platform::WParam;

constexpr MsgId kShowBox = platform::kWmUser + 1;
constexpr MsgId kRunModal = platform::kWmUser + 2;
constexpr MsgId kExitCommand = platform::kWmUser + 3;
constexpr int kExitCode = 7;
// The request comes while the modal state is up.
constexpr int kRequestDelayMs = 50;
// A run that would hang is cut off after this long.
constexpr int kSafetyMs = 5000;

// A target that shows a message box or runs a modal loop when asked, and
// records what each returned and when the exit command came.
class ModalTarget : public platform::MessageTarget {
 public:
  explicit ModalTarget(MessageLoop& loop) : MessageTarget(loop), loop_(loop) {}
  LResult WindowProc(MsgId message, WParam wParam, LParam) override {
    if (message == kShowBox) {
      platform::StandardMessageBoxPresenter presenter;
      answers.push_back(presenter.Show("x.hv is not a drawing", "Halvorine", static_cast<unsigned>(wParam)));
    } else if (message == kRunModal) {
      if (wParam != 0) loop_.PostMessage(Handle(), kShowBox, wParam, 0);
      modalResults.push_back(loop_.RunModalLoop());
    } else if (message == kExitCommand) {
      exitModalDepth = loop_.ModalDepth();
      ++exits;
      loop_.PostQuitMessage(kExitCode);
    }
    return 0;
  }

  std::vector<int> answers;
  std::vector<int> modalResults;
  int exits = 0;
  int exitModalDepth = -1;

 private:
  MessageLoop& loop_;
};

struct Case {
  const char* name;
  MsgId first;      // what the main loop is given to do
  unsigned style;   // the box's style (0 for a modal loop without a box)
  int expectedAnswer;
  int expectedModalResults;
};

TEST(TerminationRequest, EndsEveryModalStateThenExitsOnceFromTheMainLoop) {
  HALV_REQUIRE_WIDGETS();
  const Case cases[] = {
      {"message box", kShowBox, platform::kMbOk | platform::kMbIconStop, platform::kIdOk, 0},
      {"save question", kShowBox, platform::kMbYesNoCancel, platform::kIdCancel, 0},
      {"nested modal loop", kRunModal, 0, 0, 1},
      {"box inside a modal loop", kRunModal, platform::kMbYesNo, platform::kIdNo, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLoop loop;
    ModalTarget target(loop);
    loop.PostMessage(target.Handle(), c.first, c.style, 0);
    // The timers end with the case: a safety timer left pending would fire
    // in a later test of this process, on this case's loop.
    QObject timers;
    bool ranAtMainLevel = false;
    QTimer::singleShot(kRequestDelayMs, &timers, [&] {
      loop.RequestTermination([&] {
        ranAtMainLevel = true;
        loop.PostMessage(target.Handle(), kExitCommand, 0, 0);
      });
    });
    bool cutOff = false;
    QTimer::singleShot(kSafetyMs, &timers, [&] {
      cutOff = true;
      loop.PostQuitMessage(-2);
    });
    EXPECT_EQ(loop.Run(), kExitCode);
    EXPECT_FALSE(cutOff);
    EXPECT_TRUE(ranAtMainLevel);
    EXPECT_EQ(target.exits, 1);
    EXPECT_EQ(target.exitModalDepth, 0);
    if (c.style != 0) {
      ASSERT_EQ(target.answers.size(), 1u);
      EXPECT_EQ(target.answers[0], c.expectedAnswer);
    }
    ASSERT_EQ(target.modalResults.size(), static_cast<std::size_t>(c.expectedModalResults));
    for (int result : target.modalResults) EXPECT_EQ(result, platform::kModalEndedByQuit);
    // The request lasts only for the run it ended.
    EXPECT_FALSE(loop.IsTerminationRequested());
  }
}

TEST(TerminationRequest, BoxesAndModalLoopsAfterTheRequestEndAtOnce) {
  HALV_REQUIRE_WIDGETS();
  MessageLoop loop;
  ModalTarget target(loop);
  loop.RequestTermination([&] { loop.PostMessage(target.Handle(), kExitCommand, 0, 0); });
  // Both come before the exit, from the main loop, and must not wait.
  loop.PostMessage(target.Handle(), kShowBox, platform::kMbRetryCancel, 0);
  loop.PostMessage(target.Handle(), kRunModal, 0, 0);
  bool cutOff = false;
  QObject timers;  // the safety timer ends with the test
  QTimer::singleShot(kSafetyMs, &timers, [&] {
    cutOff = true;
    loop.PostQuitMessage(-2);
  });
  EXPECT_EQ(loop.Run(), kExitCode);
  EXPECT_FALSE(cutOff);
  EXPECT_EQ(target.answers, std::vector<int>{platform::kIdCancel});
  EXPECT_EQ(target.modalResults, std::vector<int>{platform::kModalEndedByQuit});
  EXPECT_EQ(target.exits, 1);
}

TEST(TerminationRequest, EscapeAnswerIsTheNoChoiceButtonOfEachBox) {
  const struct {
    unsigned style;
    int answer;
  } table[] = {
      {platform::kMbOk, platform::kIdOk},
      {platform::kMbOkCancel | platform::kMbDefButton2, platform::kIdCancel},
      {platform::kMbAbortRetryIgnore, platform::kIdAbort},
      {platform::kMbYesNoCancel | platform::kMbIconQuestion, platform::kIdCancel},
      {platform::kMbYesNo, platform::kIdNo},
      {platform::kMbRetryCancel, platform::kIdCancel},
  };
  for (const auto& row : table) EXPECT_EQ(platform::EscapeAnswer(row.style), row.answer) << row.style;
}

}  // namespace
