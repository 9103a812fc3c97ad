#include "platform/system/aheadwork.h"

#include <system_error>
#include <utility>

namespace platform {

AheadWork::AheadWork(std::function<void()> work) : work_(std::move(work)) {
  try {
    thread_ = std::thread([this] { work_(); });
  } catch (const std::system_error&) {
    work_();  // no thread to be had: the work is still done, before its use
  }
}

void AheadWork::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
