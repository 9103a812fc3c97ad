#pragma once
// The program's idle signal for whoever drives it from outside on an X
// server (the window tests, scripted sessions). When HALV_IDLE_BEACON names
// a file, a driver that sets the role property (WM_WINDOW_ROLE) of a window
// of the program to a token of its own, in the same X connection as its
// input and after it, gets that token written into the file once the
// program has handled all of that input and everything it started (posted
// work, paints, the requests it sent to the X server) and its event loop is
// about to wait. Without the variable, or off X, nothing is watched.

#include <memory>

namespace platform {

class IdleBeacon {
 public:
  // Starts watching when the environment asks for it (a Qt GUI application
  // object must exist); otherwise the beacon does nothing.
  IdleBeacon();
  ~IdleBeacon();
  IdleBeacon(const IdleBeacon&) = delete;
  IdleBeacon& operator=(const IdleBeacon&) = delete;

  bool Watching() const { return impl_ != nullptr; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
