// Least definitions of routines other owners write, so the mouse-move
// handler and its tests link until theirs arrive.

#include <cmath>
#include <memory>
#include <string>

#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "platform/dc.h"
#include "view/halvview.h"
#include "view/pick/snapgrid.h"
#include "view/zoom.h"

// Moves the cross cursor and the shared cursor point, enters exact points as clicks, draws
// segments in the views and rounds points to the grid. MoveCrossCursor draws at the old
// cursorPoint first, so it has to run before SetCursorPointInViews replaces that point.
void CHALVView::MoveCrossCursor(PointRecord point) {
  DrawCrossCursor(cursorPoint);
  DrawCrossCursor(point);
}

void CHALVView::SetCursorPointInViews(PointRecord point) {
  CHALVDoc* doc = GetDocument();
  std::vector<CHALVView*> views = DocumentViews(doc);
  // A view that is in no document list still updates itself.
  if (views.empty()) views.push_back(this);
  for (CHALVView* v : views) v->cursorPoint = point;
  if (doc) doc->m_input.cursorView = this;
}

void CHALVView::EnterPointAt(PointRecord point, std::uintptr_t keyFlags) {
  (void)keyFlags;
  if (cursorFeedback == 0) ShowCursorFeedback();
  MoveCursorTo(point, 2);
  injectedPoint = point;
  lostFocus = 0;
  TakeKeyboardFocus();
  // The click enters the point exactly.
  EnterClickPoint(point);
  inputMode = 4;
}

void CHALVView::DrawSegmentInViews(std::uint32_t colour, PointRecord first, PointRecord second) {
  if (!viewInitialised) return;
  std::vector<CHALVView*> views = DocumentViews(GetDocument());
  if (views.empty()) views.push_back(this);
  for (CHALVView* v : views) {
    std::unique_ptr<platform::MemoryDC> dc = v->GetWindowDC();
    // A view without a device context is skipped and the others are still drawn.
    if (!dc) continue;
    platform::IntPoint a, b;
    v->WorldToClient(first, a);
    v->WorldToClient(second, b);
    dc->SelectPen(platform::SolidPen(colour & 0x00FFFFFFu));
    dc->MoveTo(a.x, a.y);
    dc->LineTo(b.x, b.y);
    // Hands the context back to the view it came from, inside the loop.
    v->ReleaseWindowDC(std::move(dc));
  }
}

int SnapToGrid(CHALVView* view, PointRecord& point) {
  if (view == nullptr) return 1;
  const CHALVDoc* doc = view->GetDocument();
  if (!doc || doc->m_wRunningCommand == 10000 || doc->m_wRunningCommand == 10001) return 0;
  const double g = doc->m_dSnapGridSpacing;
  // Written as a negation so that a NaN spacing is refused along with zero and negative ones; the
  // division below relies on it.
  if (!(g > 0.0)) return 1;
  // Rounds to the nearest multiple: 7.6 with spacing 5 gives floor(2.02) * 5 = 10. Exact halves go
  // up, so -2.5 becomes 0.
  point.x = std::floor(point.x / g + 0.5) * g;
  point.y = std::floor(point.y / g + 0.5) * g;
  point.z = std::floor(point.z / g + 0.5) * g;
  return 1;
}

// A bar without its window: nothing shows and nothing is locked.
bool CHVNewCoordBar::HasWindow() const { return false; }
bool CHVNewCoordBar::IsVisible() const { return false; }
void CHVNewCoordBar::SetFieldText(int, const std::string&) {}
int CHVNewCoordBar::FocusedField() const { return -1; }
void CHVNewCoordBar::SelectFieldText(int) {}
void CHVNewCoordBar::UpdateWindowNow() {}
void CHVNewCoordBar::ApplyLockedFields(double&, double&, double&) {}
