// The mouse wheel over a drawing view: Ctrl and a notch zoom about the point
// under the pointer, a notch alone scrolls the view or pans it by a step.

#include <cstdlib>

#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/viewwidget.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr int kWheelScrollPixels = 20;

// One notch: positive turns away from the user.
void WheelNotch(CHALVView& view, bool up, bool ctrl, platform::IntPoint client) {
  CHALVDoc* doc = view.GetDocument();
  if (!doc || !view.viewInitialised) return;
  CHALVZoom zoom(doc);
  PointRecord under{};
  view.ClientToWorldOnPlane(view.ClientToLogical(client), under);
  const bool feedback = view.cursorFeedback != 0;
  if (ctrl) {
    if (feedback) view.HideCursorFeedback();
    zoom.Zoom(view, up ? kCmdZoomIn : kCmdZoomOut, &under, 1);
    if (feedback) view.ShowCursorFeedback();
    // The pointer follows the point it was on, now at the view's centre.
    const platform::IntRect r = view.LogicalClientRect();
    PointRecord centre{};
    view.ClientToWorldOnPlane(platform::IntPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, centre);
    view.MoveCursorTo(centre, 1);
    return;
  }
  const ViewScrollState& s = view.currentView.scrollState;
  if (view.scrollBarsShown) {
    if (!up && s.position[1] + view.clientHeight < s.totalSize[1]) {
      view.OnVScroll(CHALVView::kScrollThumbPosition, s.position[1] + kWheelScrollPixels);
      return;
    }
    if (up && s.position[1] > 0) {
      view.OnVScroll(CHALVView::kScrollThumbPosition, s.position[1] - kWheelScrollPixels);
      return;
    }
  }
  if (feedback) view.HideCursorFeedback();
  zoom.ScrollViewStep(view, up ? kCmdScrollStepUp : kCmdScrollStepDown);
  if (feedback) view.ShowCursorFeedback();
}

}  // namespace

void CMainFrame::OnMouseWheel(CHALVView& view, int delta, std::uintptr_t keyFlags, platform::IntPoint client) {
  if (delta == 0) return;
  // A turn the other way starts afresh.
  if ((delta > 0) != (m_nWheelRest > 0)) m_nWheelRest = 0;
  m_nWheelRest += delta;
  const bool ctrl = (keyFlags & platform::kMkControl) != 0;
  while (std::abs(m_nWheelRest) >= platform::kWheelDelta) {
    const bool up = m_nWheelRest > 0;
    m_nWheelRest += up ? -platform::kWheelDelta : platform::kWheelDelta;
    WheelNotch(view, up, ctrl, client);
  }
}
