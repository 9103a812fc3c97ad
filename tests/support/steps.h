#pragma once
// Drives a modal window from inside its loop: each step waits (polled every
// few milliseconds) until its condition holds, then acts; a step that waits
// past its deadline fails the test and runs the last step (which should end
// the window), so that a test never hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/messages.h"

namespace testsupport {

class Steps : public platform::MessageTarget {
 public:
  struct Step {
    std::string name;
    std::function<bool()> ready;  // null: at once
    std::function<void()> act;
  };
  static constexpr unsigned kPollMs = 10;
  static constexpr std::chrono::milliseconds kDeadline{5000};

  Steps(platform::MessageLoop& loop, std::vector<Step> steps) : MessageTarget(loop), steps_(std::move(steps)) {
    started_ = std::chrono::steady_clock::now();
    loop.SetTimer(Handle(), kTimerId, kPollMs);
  }
  ~Steps() override {
    if (Loop()) Loop()->KillTimer(Handle(), kTimerId);
  }
  bool Finished() const { return next_ >= steps_.size(); }

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) override {
    if (message != platform::kWmTimer || wParam != kTimerId || Finished() || running_) return 0;
    running_ = true;
    Step& step = steps_[next_];
    if (!step.ready || step.ready()) {
      ++next_;
      started_ = std::chrono::steady_clock::now();
      if (step.act) step.act();
    } else if (std::chrono::steady_clock::now() - started_ > kDeadline) {
      ADD_FAILURE() << "step \"" << step.name << "\" never became ready";
      next_ = steps_.size();
      if (steps_.back().act) steps_.back().act();
    }
    running_ = false;
    return 0;
  }

 private:
  static constexpr unsigned kTimerId = 7701;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool running_ = false;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace testsupport
