#pragma once
// Work done on a thread of its own while the caller goes on with something
// else (the start-up's font configuration and pictures while the window
// system starts). The work must touch no window-system object, and what it
// fills is read only after Join: the scope object joins at its end at the
// latest.

#include <functional>
#include <thread>

namespace platform {

class AheadWork {
 public:
  // Starts `work` at once; when no thread can be had it runs here.
  explicit AheadWork(std::function<void()> work);
  ~AheadWork() { Join(); }
  AheadWork(const AheadWork&) = delete;
  AheadWork& operator=(const AheadWork&) = delete;

  // Waits for the work to end; harmless once it has.
  void Join();

 private:
  std::function<void()> work_;
  std::thread thread_;
};

}  // namespace platform
