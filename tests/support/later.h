#pragma once
// Runs a function from the message loop once it is running: a modal loop
// started after this is made finds the message and runs the function in it.

#include <functional>
#include <utility>

#include "platform/window/messages.h"

namespace testsupport {

class Later : public platform::MessageTarget {
 public:
  Later(platform::MessageLoop& loop, std::function<void()> run) : MessageTarget(loop), run_(std::move(run)) {
    loop.PostMessage(Handle(), platform::kWmUser, 0, 0);
  }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam, platform::LParam) override {
    if (message == platform::kWmUser) run_();
    return 0;
  }

 private:
  std::function<void()> run_;
};

}  // namespace testsupport
