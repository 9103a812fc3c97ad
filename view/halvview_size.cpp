// The view window's size, its scroll bars and scroll range, the device
// context preparation, the rulers of the view's frame and the recentring of
// the world origin.

#include <algorithm>
#include <cmath>

#include "core/saturate.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "platform/viewwidget.h"
#include "platform/window.h"
#include "view/halvview.h"

namespace {

constexpr std::int32_t kScrollLine = 20;

std::int32_t Truncate(double value) { return SaturateToInt32(value); }

}  // namespace

void CHALVView::OnPrepareDC(platform::DeviceContext* dc) const {
  if (dc == nullptr) return;
  // With the bars hidden logical units stay device units.
  if (scrollBarsShown) {
    dc->SetViewportOrg(-currentView.scrollState.position[0], -currentView.scrollState.position[1]);
  } else {
    dc->SetViewportOrg(0, 0);
  }
}

platform::IntRect CHALVView::LogicalClientRect() const {
  const int x = scrollBarsShown ? currentView.scrollState.position[0] : 0;
  const int y = scrollBarsShown ? currentView.scrollState.position[1] : 0;
  return {x, y, x + clientWidth, y + clientHeight};
}

void CHALVView::OnSize(int type, int cx, int cy) {
  (void)type;
  if (cursorFeedback && viewInitialised) HideCursorFeedback();
  if (!scrollBarsShown && m_widget) m_widget->ShowScrollBars(false);
  ResizeSurface(cx, cy);
  if (viewInitialised && cx > 0 && cy > 0) {
    UpdateScrollSizes(kScrollKeepRanges);
    RepaintRulers();
  }
  if (cx > 0 && cy > 0) Invalidate(true);
}

// Total, page and line sizes into the view's state and the window's bars;
// the position stays inside the new range.
void CHALVView::SyncScrollBars() {
  ViewScrollState& s = currentView.scrollState;
  for (int bar = 0; bar < 2; ++bar) {
    const std::int32_t last = std::max(0, s.totalSize[bar] - s.pageSize[bar]);
    s.position[bar] = std::clamp(s.position[bar], 0, last);
    scrollRange[bar] = s.totalSize[bar];
    if (m_widget) m_widget->SetScrollInfo(bar, 0, s.totalSize[bar], s.pageSize[bar], s.position[bar]);
  }
}

void CHALVView::UpdateScrollSizes(int flags, double x0, double y0, double x1, double y1, double a, double b) {
  if (!viewInitialised || m_reentry.updatingScroll) return;
  const ReentryScope guard(m_reentry.updatingScroll);
  if (!scrollBarsShown) return;

  const platform::IntRect client = LogicalClientRect();
  const std::int32_t cw = client.Width();
  const std::int32_t ch = client.Height();
  ViewScrollState& s = currentView.scrollState;
  const std::int32_t page[2] = {cw * 9 / 10, ch * 9 / 10};
  if (flags == kScrollKeepRanges) {
    for (int bar = 0; bar < 2; ++bar) {
      s.totalSize[bar] = scrollRange[bar];
      s.pageSize[bar] = page[bar];
      s.lineSize[bar] = kScrollLine;
    }
    SyncScrollBars();
    return;
  }

  if (!(flags & kScrollExtentsGiven)) {
    if (m_pDocument && m_pDocument->GetEntityCount() > 0) {
      double extents[4] = {0.0, 0.0, 0.0, 0.0};
      m_pDocument->ComputeViewExtents(*this, extents, 0, 0);
      x0 = extents[0], y0 = extents[1], x1 = extents[2], y1 = extents[3];
    } else {
      x0 = client.left, y0 = client.top, x1 = client.right, y1 = client.bottom;
    }
  }

  // The range: the extents plus a client size on either side, at most
  // 30000; a given position shrinks with a clamped range.
  double offset[2] = {a, b};
  const double wanted[2] = {(x1 - x0) + 2.0 * cw, (y1 - y0) + 2.0 * ch};
  for (int bar = 0; bar < 2; ++bar) {
    double total = wanted[bar];
    if (total > kScrollTotalMax) {
      if (flags & kScrollPositionsGiven) offset[bar] *= kScrollTotalMax / total;
      total = kScrollTotalMax;
    }
    s.totalSize[bar] = std::max(0, Truncate(total));
    s.pageSize[bar] = page[bar];
    s.lineSize[bar] = kScrollLine;
  }
  const std::int32_t size[2] = {cw, ch};
  for (int bar = 0; bar < 2; ++bar) {
    if (flags & kScrollPositionsGiven) {
      s.position[bar] = std::min(Truncate(size[bar] / 2 + offset[bar]), s.totalSize[bar] - s.pageSize[bar]);
    } else {
      s.position[bar] = (s.totalSize[bar] - size[bar]) / 2;
    }
  }
  SyncScrollBars();
}

// A scroll message. A line step past the end of the range becomes a step
// command (OnScrollStep); any other step moves the position by a line, a
// page or to the thumb, and the window shows the new position.
void CHALVView::ScrollTo(int bar, int code, int position) {
  if (OnScrollStep(bar == 0 ? kScrollBarHorizontal : kScrollBarVertical, code, position)) return;
  ViewScrollState& s = currentView.scrollState;
  const std::int32_t before = s.position[bar];
  switch (code) {
    case kScrollLineUp: s.position[bar] -= s.lineSize[bar]; break;
    case kScrollLineDown: s.position[bar] += s.lineSize[bar]; break;
    case kScrollPageUp: s.position[bar] -= s.pageSize[bar]; break;
    case kScrollPageDown: s.position[bar] += s.pageSize[bar]; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: s.position[bar] = position; break;
    default: return;
  }
  SyncScrollBars();
  if (s.position[bar] == before) return;
  Invalidate(false);
  UpdateWindowNow();
  RepaintRulers();
}

void CHALVView::OnHScroll(int code, int position) { ScrollTo(0, code, position); }

void CHALVView::OnVScroll(int code, int position) { ScrollTo(1, code, position); }

void CHALVView::OnToggleScrollBars() {
  const platform::IntRect before = LogicalClientRect();
  const platform::IntPoint bufferOffset{before.left - backBufferOrigin.x, before.top - backBufferOrigin.y};
  scrollBarsShown = scrollBarsShown ? 0 : 1;
  if (m_widget) m_widget->ShowScrollBars(scrollBarsShown != 0);
  UpdateScrollSizes(kScrollKeepRanges);
  if (backBufferOn) {
    // The bitmap stays aligned with the window and the picture in place.
    const platform::IntRect after = LogicalClientRect();
    platform::IntRect rect;
    GetBackBufferRect(rect, nullptr);
    SetBackBufferRect(rect, {after.left - bufferOffset.x, after.top - bufferOffset.y});
    currentView.panOffset[0] += before.left - after.left;
    currentView.panOffset[1] += before.top - after.top;
  }
  Invalidate(true);
  UpdateWindowNow();
}

void CHALVView::RepaintRulers() {
  if (!DocumentIs2D() || !rulersShown || m_frame == nullptr) return;
  for (platform::ControlBarWindow* ruler : {m_frame->HorizontalRuler(), m_frame->VerticalRuler()}) {
    if (ruler) ruler->RepaintNow();
  }
}

void CHALVView::CentreOriginInView() {
  const platform::IntRect client = LogicalClientRect();
  const double cx = client.left + client.Width() / 2.0;
  const double cy = client.top + client.Height() / 2.0;
  PointRecord origin{0.0, 0.0, 0.0, 1.0, 0};
  PointRecord o{};
  WorldToView(origin, o);
  currentView.panOffset[0] += o.x - cx;
  currentView.panOffset[1] += o.y - cy;
}

void CHALVView::CentreOriginInViews() {
  if (m_pDocument == nullptr || m_pDocument->Views().empty()) {
    CentreOriginInView();
    return;
  }
  for (CHALVView* view : m_pDocument->Views()) view->CentreOriginInView();
}
