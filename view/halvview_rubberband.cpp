// The command engine's calls into the view: the rubber band of the running
// command, moving the cursor to a given point, and the keyboard focus.

#include "platform/viewwidget.h"
#include "view/halvview.h"

void CHALVView::DrawRubberBand(std::uint16_t commandId, PointRecord point, int mode) {
  // The shapes of the commands come with their previews; a command without
  // one draws nothing, so there is nothing to count either.
  (void)commandId;
  (void)point;
  (void)mode;
}

void CHALVView::MoveCursorTo(PointRecord& point, std::uint32_t flags) {
  // The grid snap (flags bit 0) applies once the view snaps typed points.
  (void)flags;
  previousCursorPoint = cursorPoint;
  cursorPoint = point;
  if (!HasWindow() || !viewInitialised) return;
  platform::IntPoint client;
  WorldToClient(point, client);
  Widget()->SetScreenCursor(client.x, client.y);
}

void CHALVView::TakeKeyboardFocus() {
  if (HasWindow()) Widget()->TakeFocus();
  focusOnClick = false;
}

bool CHALVView::IsScreenCursorInside() const { return HasWindow() && Widget()->IsScreenCursorInside(); }
