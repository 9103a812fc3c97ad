#pragma once
// A long run that pumps the message loop itself (a render) and the closes
// that come while it runs: closing a drawing window or the program then
// asks the run to stop (the main frame's break flag) and is made again once
// the run has ended, so that nothing the run uses goes away under it.

#include <functional>

class LongRunScope {
 public:
  LongRunScope();
  // Replays the closes that were held back, in their order.
  ~LongRunScope();
  LongRunScope(const LongRunScope&) = delete;
  LongRunScope& operator=(const LongRunScope&) = delete;
};

// Whether a long run is on.
bool LongRunActive();
// While a long run is on: sets the break flag, keeps `again` for the end of
// the run and returns true; otherwise false (the caller closes now).
bool HoldCloseForLongRun(std::function<void()> again);
