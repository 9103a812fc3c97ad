/*
 * Keeps a long operation responsive by looking into its message queue between steps. PollUserBreak
 * tries Esc, then the mouse, then the stop request, and returns at the first hit.
 * PumpPendingMessages works through the whole queue instead. Both share the flags in BreakState;
 * nothing here clears the break flag, so once set it stops the pump until its owner resets it.
 */
#include "core/userbreak.h"

#include "platform/window/messages.h"

namespace {

using platform::Message;
using platform::MessageLoop;

void SetBreakFlag(const BreakState& state, unsigned flags) {
  if (state.breakFlag && (flags & kBreakSetsFlag)) *state.breakFlag = 1;
}

bool BreakFlagSet(const BreakState& state) { return state.breakFlag && *state.breakFlag != 0; }

// Takes every queued keyboard message out; true when one was Esc pressed.
bool DrainKeysForEscape(MessageLoop& loop) {
  Message m;
  while (loop.PeekMessage(m, platform::kPmRemove, platform::kWmKeyFirst, platform::kWmKeyLast)) {
    if (m.message == platform::kWmKeyDown && m.wParam == static_cast<platform::WParam>(platform::kVkEscape)) {
      // Keys typed after the Esc are dropped too, so none reaches a handler later.
      while (loop.PeekMessage(m, platform::kPmRemove, platform::kWmKeyFirst, platform::kWmKeyLast)) {
      }
      return true;
    }
  }
  return false;
}

bool HasPending(MessageLoop& loop, platform::MsgId message) {
  Message m;
  return loop.PeekMessage(m, platform::kPmNoRemove, message, message);
}

}  // namespace

int PollUserBreak(MessageLoop& loop, const BreakState& state, unsigned flags) {
  if ((flags & kBreakOnEscape) && DrainKeysForEscape(loop)) {
    SetBreakFlag(state, flags);
    return 1;
  }
  // Clicks and moves stay in the queue for their normal handler.
  if (((flags & kBreakOnLeftButton) && HasPending(loop, platform::kWmLButtonDown)) ||
      ((flags & kBreakOnMouseMove) && HasPending(loop, platform::kWmMouseMove))) {
    SetBreakFlag(state, flags);
    return 1;
  }
  if (!(flags & kBreakTakeStopRequest)) return 0;
  // Taking the request clears it, so it counts once; the break flag stays as it was.
  if (state.pendingStop && *state.pendingStop != 0) {
    *state.pendingStop = 0;
    return 1;
  }
  Message m;
  if (loop.PeekMessage(m, platform::kPmRemove)) loop.DispatchMessage(m);
  return 0;
}

int PumpPendingMessages(MessageLoop& loop, const BreakState& state) {
  Message m;
  // The peek leaves the message for PumpMessage to take. The flag is read again before each
  // message, so a handler that sets it ends the loop.
  while (!BreakFlagSet(state) && loop.PeekMessage(m, platform::kPmNoRemove)) {
    if (!loop.PumpMessage()) return 0;
  }
  return BreakFlagSet(state) || loop.IsQuitPending() ? 0 : 1;
}
