#include "core/userbreak.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/messages.h"

namespace {

using platform::Message;
using platform::MessageLoop;

void SetBreakFlag(CMainFrame* frame, unsigned flags) {
  if (frame && (flags & kBreakSetsFlag)) frame->m_nBreak = 1;
}

bool BreakFlagSet(const CMainFrame* frame) { return frame && frame->m_nBreak != 0; }

// Takes every queued keyboard message out; true when one was Esc pressed.
bool DrainKeysForEscape(MessageLoop& loop) {
  Message m;
  while (loop.PeekMessage(m, platform::kPmRemove, platform::kWmKeyFirst, platform::kWmKeyLast)) {
    if (m.message == platform::kWmKeyDown && m.wParam == static_cast<platform::WParam>(platform::kVkEscape)) {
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

int PollUserBreak(MessageLoop& loop, CMainFrame* frame, unsigned flags) {
  if ((flags & kBreakOnEscape) && DrainKeysForEscape(loop)) {
    SetBreakFlag(frame, flags);
    return 1;
  }
  // Clicks and moves stay in the queue for their normal handler.
  if (((flags & kBreakOnLeftButton) && HasPending(loop, platform::kWmLButtonDown)) ||
      ((flags & kBreakOnMouseMove) && HasPending(loop, platform::kWmMouseMove))) {
    SetBreakFlag(frame, flags);
    return 1;
  }
  if (!(flags & kBreakTakeStopRequest)) return 0;
  if (frame && frame->m_nPendingStop != 0) {
    frame->m_nPendingStop = 0;
    return 1;
  }
  Message m;
  if (loop.PeekMessage(m, platform::kPmRemove)) loop.DispatchMessage(m);
  return 0;
}

int PumpPendingMessages(MessageLoop& loop, CMainFrame* frame) {
  Message m;
  while (!BreakFlagSet(frame) && loop.PeekMessage(m, platform::kPmNoRemove)) {
    if (!loop.PumpMessage()) return 0;
  }
  return BreakFlagSet(frame) || loop.IsQuitPending() ? 0 : 1;
}

int PollUserBreak(unsigned flags) {
  CHALVApp* app = HalvApp();
  return app ? PollUserBreak(app->m_messageLoop, app->m_pMainWnd, flags) : 0;
}

int PumpPendingMessages() {
  CHALVApp* app = HalvApp();
  return app ? PumpPendingMessages(app->m_messageLoop, app->m_pMainWnd) : 1;
}
