// Least definitions of routines other owners write, so that the click
// handlers and their tests link before those land.

#include "document/halvdoc.h"
#include "view/halvview.h"

// Shares one cursor point among the views of a document and enters a given point as a simulated
// press and release.
void CHALVView::SetCursorPointInViews(PointRecord point) {
  CHALVDoc* doc = GetDocument();
  if (!doc || doc->Views().empty()) {
    cursorPoint = point;
    return;
  }
  for (CHALVView* v : doc->Views()) v->cursorPoint = point;
  doc->m_input.cursorView = this;
}

void CHALVView::EnterPointAt(PointRecord point, std::uintptr_t keyFlags) {
  SetCursorPointInViews(point);
  platform::IntPoint at;
  WorldToClient(point, at);
  const platform::IntRect logical = LogicalClientRect();
  // Logical coordinates become window ones: x 130 with a left edge of 100 gives 30.
  const platform::IntPoint client{at.x - logical.left, at.y - logical.top};
  injectedPoint = point;
  inputMode = 2;
  OnLButtonDown(keyFlags, client);
  // The press handler may have changed the mode, so both values are set again for the release.
  injectedPoint = point;
  inputMode = 2;
  OnLButtonUp(keyFlags, client);
}

void CHALVView::UpdateRelativeDisplay(PointRecord) {}

void CHALVView::ClearCoordinateLocks() {
  for (std::int32_t& lock : coordLocks) lock = 0;
  TakeKeyboardFocus();
}

void CHALVView::DrawSegmentInViews(std::uint32_t, PointRecord, PointRecord) {}

void CHALVDoc::ClearCommandPoints() { SetCommandPoints(nullptr, 0); }
