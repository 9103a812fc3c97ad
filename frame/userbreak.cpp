/*
 * The forms taking a loop and a frame turn the frame into a BreakState for core's checks; the
 * short forms first fetch both from the application object.
 */
#include "frame/userbreak.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"

BreakState FrameBreakState(CMainFrame* frame) {
  if (!frame) return {};
  // Addresses, not values: the state is good only while the frame lives.
  return {&frame->m_nBreak, &frame->m_nPendingStop};
}

int PollUserBreak(platform::MessageLoop& loop, CMainFrame* frame, unsigned flags) {
  return PollUserBreak(loop, FrameBreakState(frame), flags);
}

int PumpPendingMessages(platform::MessageLoop& loop, CMainFrame* frame) {
  return PumpPendingMessages(loop, FrameBreakState(frame));
}

int PollUserBreak(unsigned flags) {
  CHALVApp* app = HalvApp();
  return app ? PollUserBreak(app->m_messageLoop, app->m_pMainWnd, flags) : 0;
}

int PumpPendingMessages() {
  CHALVApp* app = HalvApp();
  return app ? PumpPendingMessages(app->m_messageLoop, app->m_pMainWnd) : 1;
}
