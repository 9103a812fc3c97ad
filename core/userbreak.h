#pragma once
// The checks by which long operations (redraws, shading, printing, loading
// and saving, import and export, macro programs) stay responsive and let the
// user cancel. Both work on the application object's message loop and the
// main frame's break flag (m_nBreak) and pending-stop flag (m_nPendingStop);
// the operation decides how to stop.

#include <cstdint>

class CMainFrame;
namespace platform {
class MessageLoop;
}

// Flag bits of PollUserBreak.
enum UserBreakFlags : unsigned {
  kBreakOnEscape = 0x01,       // look for Esc among the typed keys
  kBreakSetsFlag = 0x02,       // a break by Esc or the mouse also sets the frame's break flag
  kBreakOnLeftButton = 0x04,   // a pending left-button press counts as a break
  kBreakTakeStopRequest = 0x20,  // take a pending stop request, else let one message through
  kBreakOnMouseMove = 0x40,    // a pending mouse move counts as a break
};

// 1 when the user broke in, else 0 (see UserBreakFlags). With kBreakOnEscape
// every queued keyboard message is thrown away; the mouse messages that count
// as a break stay in the queue for their normal handler.
int PollUserBreak(unsigned flags);
// Dispatches the waiting messages until the queue is empty or the break flag
// is set; 0 when the operation must stop (break flag set, or the message loop
// is ending), else 1.
int PumpPendingMessages();

// The same on a given loop and frame (the frame may be null: no flags).
int PollUserBreak(platform::MessageLoop& loop, CMainFrame* frame, unsigned flags);
int PumpPendingMessages(platform::MessageLoop& loop, CMainFrame* frame);
