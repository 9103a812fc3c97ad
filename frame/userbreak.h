#pragma once
// The break checks of long operations on the program's own state: the
// application object's message loop and the main frame's break flag
// (m_nBreak) and pending-stop flag (m_nPendingStop). The checks themselves
// are core's (core/userbreak.h).

#include "core/userbreak.h"

class CMainFrame;

// The frame's two flags as the checks take them (none without a frame).
BreakState FrameBreakState(CMainFrame* frame);

// 1 when the user broke in, else 0 (see UserBreakFlags); 0 without an
// application object.
int PollUserBreak(unsigned flags);
// 0 when the operation must stop, else 1; 1 without an application object.
int PumpPendingMessages();

// The same on a given loop and frame (the frame may be null: no flags).
int PollUserBreak(platform::MessageLoop& loop, CMainFrame* frame, unsigned flags);
int PumpPendingMessages(platform::MessageLoop& loop, CMainFrame* frame);
