#pragma once
// The checks by which long operations (redraws, shading, printing, loading
// and saving, import and export, macro programs) stay responsive and let the
// user cancel. They work on a message loop and on the two flags of whoever
// runs the operation (the main frame's m_nBreak and m_nPendingStop, handed
// in by frame/userbreak.h); the operation decides how to stop.

#include <cstdint>

namespace platform {
class MessageLoop;
}

// Flag bits of PollUserBreak.
enum UserBreakFlags : unsigned {
  kBreakOnEscape = 0x01,       // look for Esc among the typed keys
  kBreakSetsFlag = 0x02,       // a break by Esc or the mouse also sets the break flag
  kBreakOnLeftButton = 0x04,   // a pending left-button press counts as a break
  kBreakTakeStopRequest = 0x20,  // take a pending stop request, else let one message through
  kBreakOnMouseMove = 0x40,    // a pending mouse move counts as a break
};

// The flags the checks read and set; a null pointer stands for a flag that
// is not there (never set, never found set).
struct BreakState {
  std::int32_t* breakFlag = nullptr;    // set by a break, stops the pump
  std::int32_t* pendingStop = nullptr;  // a stop request waiting to be taken
};

// 1 when the user broke in, else 0 (see UserBreakFlags). With kBreakOnEscape
// every queued keyboard message is thrown away; the mouse messages that count
// as a break stay in the queue for their normal handler.
int PollUserBreak(platform::MessageLoop& loop, const BreakState& state, unsigned flags);
// Dispatches the waiting messages until the queue is empty or the break flag
// is set; 0 when the operation must stop (break flag set, or the message loop
// is ending), else 1.
int PumpPendingMessages(platform::MessageLoop& loop, const BreakState& state);
