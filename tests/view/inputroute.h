#pragma once
// Input as the view's window delivers it: messages through the loop to the
// window when the view has one, else straight to its window procedure.

#include "platform/window/messages.h"
#include "view/halvview.h"

namespace inputroute {

inline platform::LResult Send(CHALVView& view, platform::MsgId message, platform::WParam wParam,
                              platform::LParam lParam, platform::MessageLoop* loop = nullptr) {
  if (loop && view.ViewHandle() != platform::kNoWindow) return loop->SendMessage(view.ViewHandle(), message, wParam, lParam);
  return view.WindowProc(message, wParam, lParam);
}

// A click as the mouse makes it: the pointer moves there, the left button
// goes down and up.
inline void Click(CHALVView& view, int x, int y, platform::MessageLoop* loop = nullptr) {
  const platform::LParam at = platform::MakeLParam(x, y);
  Send(view, platform::kWmMouseMove, 0, at, loop);
  Send(view, platform::kWmLButtonDown, platform::kMkLButton, at, loop);
  Send(view, platform::kWmLButtonUp, 0, at, loop);
}

}  // namespace inputroute
