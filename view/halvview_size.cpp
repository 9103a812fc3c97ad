// The view window's size, its scroll bars and scroll range, the device
// context preparation, the rulers of the view's frame and the recentring of
// the world origin.

#include <algorithm>
#include <cmath>

#include "app/halvapp.h"
#include "core/saturate.h"
#include "document/halvdoc.h"
#include "frame/bars/rulerbar.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "frame/toolbarbase.h"
#include "platform/window/viewwidget.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

// Keeps a window onto a drawing that is larger than the screen. The scroll state holds a position,
// range, page and line size per bar, index 0 for horizontal and 1 for vertical, and
// LogicalClientRect turns the position into the visible rectangle that the scrolling, ruler and
// centring code work from. Resizing, scroll messages and the bar toggle change that state, and
// SyncScrollBars then limits the position and hands the values to the window. The rulers hold
// callbacks into the view, set by ConnectRulers and cleared by DisconnectRulers.
constexpr std::int32_t kScrollLine = 20;

std::int32_t Truncate(double value) { return SaturateToInt32(value); }

}  // namespace

void CHALVView::OnPrepareDC(platform::DeviceContext* dc) const {
  if (dc == nullptr) return;
  // With the bars hidden logical units stay device units.
  if (scrollBarsShown) {
    // The origin is negated so that the logical point at the scroll position lands in the window's
    // corner: at position (300, 120), logical (300, 120) is drawn at device (0, 0).
    dc->SetViewportOrg(-currentView.scrollState.position[0], -currentView.scrollState.position[1]);
  } else {
    dc->SetViewportOrg(0, 0);
  }
}

platform::IntRect CHALVView::LogicalClientRect() const {
  const int x = scrollBarsShown ? currentView.scrollState.position[0] : 0;
  const int y = scrollBarsShown ? currentView.scrollState.position[1] : 0;
  // At position (300, 120) an 800 by 600 client gives {300, 120, 1100, 720}; with the bars hidden
  // it is {0, 0, 800, 600}.
  return {x, y, x + clientWidth, y + clientHeight};
}

void CHALVView::OnSize(int type, int cx, int cy) {
  (void)type;
  if (cursorFeedback && viewInitialised) HideCursorFeedback();
  if (!scrollBarsShown && m_widget) m_widget->ShowScrollBars(false);
  ResizeSurface(cx, cy);
  // A zero size would give zero page sizes, so the scroll state and the rulers are left as they
  // were until the window has an area again.
  if (viewInitialised && cx > 0 && cy > 0) {
    // The page sizes come from clientWidth and clientHeight by way of LogicalClientRect, not from
    // cx and cy, so those members must be current by now.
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
    // The largest position is the range less one page: 2400 less 720 is 1680. The lower limit of 0
    // keeps the bounds in order for std::clamp when the page is larger than the range.
    const std::int32_t last = std::max(0, s.totalSize[bar] - s.pageSize[bar]);
    s.position[bar] = std::clamp(s.position[bar], 0, last);
    // Kept apart from the view's parameters, so that a later kScrollKeepRanges update can put the
    // range back into whichever set is current.
    scrollRange[bar] = s.totalSize[bar];
    if (m_widget) m_widget->SetScrollInfo(bar, 0, s.totalSize[bar], s.pageSize[bar], s.position[bar]);
  }
}

void CHALVView::UpdateScrollSizes(int flags, double x0, double y0, double x1, double y1, double a, double b) {
  // A nested call, for example through OnSize while the bars are being set, returns here instead
  // of starting a second update.
  if (!viewInitialised || m_reentry.updatingScroll) return;
  const ReentryScope guard(m_reentry.updatingScroll);
  if (!scrollBarsShown) return;

  const platform::IntRect client = LogicalClientRect();
  const std::int32_t cw = client.Width();
  const std::int32_t ch = client.Height();
  ViewScrollState& s = currentView.scrollState;
  // Nine tenths of the client, so a page step leaves a tenth of the old picture in sight: 800
  // gives 720.
  const std::int32_t page[2] = {cw * 9 / 10, ch * 9 / 10};
  // This mode is compared as a whole value, while the other flags are tested as bits and can be
  // combined.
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
      // An empty drawing counts as one client in size. With 800 pixels the range becomes 800 + 2 *
      // 800 = 2400 and the centred position (2400 - 800) / 2 = 800.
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
      // The offset shrinks by the same factor as the range: when 60000 is cut to 30000, an offset
      // of 10000 becomes 5000.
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
      // A given offset is counted from half a client size. Just the upper limit is applied here;
      // SyncScrollBars raises a negative position to 0.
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
  // Compared after the limiting, so a step against the end of the range causes no repaint. With a
  // last position of 1680, a line step from 1670 goes to 1690, comes back as 1680 and still counts
  // as a move.
  if (s.position[bar] == before) return;
  Invalidate(false);
  UpdateWindowNow();
  RepaintRulers();
}

void CHALVView::OnHScroll(int code, int position) { ScrollTo(0, code, position); }

void CHALVView::OnVScroll(int code, int position) { ScrollTo(1, code, position); }

void CHALVView::OnToggleScrollBars() {
  const platform::IntRect before = LogicalClientRect();
  // Taken before the flag flips, because LogicalClientRect answers differently afterwards.
  const platform::IntPoint bufferOffset{before.left - backBufferOrigin.x, before.top - backBufferOrigin.y};
  scrollBarsShown = scrollBarsShown ? 0 : 1;
  if (m_widget) m_widget->ShowScrollBars(scrollBarsShown != 0);
  // Showing the bars can limit the stored position again, so the new rectangle is read after this
  // call.
  UpdateScrollSizes(kScrollKeepRanges);
  if (backBufferOn) {
    // The bitmap stays aligned with the window and the picture in place.
    const platform::IntRect after = LogicalClientRect();
    platform::IntRect rect;
    GetBackBufferRect(rect, nullptr);
    SetBackBufferRect(rect, {after.left - bufferOffset.x, after.top - bufferOffset.y});
    // A device position is the view position less pan and scroll, so pan takes over what the
    // scroll position gives up. Going from 300 to 0 when the bars disappear adds 300 to the pan.
    currentView.panOffset[0] += before.left - after.left;
    currentView.panOffset[1] += before.top - after.top;
  }
  Invalidate(true);
  UpdateWindowNow();
}

void CHALVView::RepaintRulers() {
  if (!DocumentIs2D() || !rulersShown || m_frame == nullptr) return;
  const CHALVApp* app = HalvApp();
  for (CRulerBar* ruler : {m_frame->HorizontalRuler(), m_frame->VerticalRuler()}) {
    if (!ruler) continue;
    // Read from the application at each repaint, so a changed setting shows without connecting the
    // rulers again.
    if (app) ruler->SetDivisionSetting(app->m_nRulerDivision);
    ruler->RepaintNow();
  }
}

// The callbacks capture this view and the ruler as plain pointers, so DisconnectRulers has to run
// while both still exist and before the view goes away.
void CHALVView::ConnectRulers() {
  if (m_frame == nullptr) return;
  const CHALVApp* app = HalvApp();
  FontDescription face;
  if (app) app->InitDefaultFont(face);
  for (CRulerBar* ruler : {m_frame->HorizontalRuler(), m_frame->VerticalRuler()}) {
    if (!ruler) continue;
    ruler->SetLabelFace(face.faceName);
    if (app) ruler->SetDivisionSetting(app->m_nRulerDivision);
    // The ruler's client positions pass through the screen into this
    // view's client and logical coordinates, and back.
    ruler->SetViewSource([this, ruler]() -> std::optional<CRulerBar::ViewReading> {
      const CHALVDoc* doc = GetDocument();
      if (!m_widget || !viewInitialised || !doc || doc->m_dDrawingUnit == 0) return std::nullopt;
      const bool vertical = ruler->IsVertical();
      const platform::ScreenPoint rulerAt = ruler->ClientToScreen(0, 0);
      int viewX = 0, viewY = 0;
      m_widget->ClientToScreen(viewX, viewY);
      const platform::IntRect logical = LogicalClientRect();
      // Adding dx turns a ruler pixel into a logical view position. With the ruler at screen 110,
      // the view at 100 and a scroll position of 300, dx is 310 and ruler pixel 5 is logical 315.
      const int dx = rulerAt.x - viewX + logical.left;
      const int dy = rulerAt.y - viewY + logical.top;
      PointRecord base{};
      // The world point under the ruler's zero supplies the coordinates that worldToClient leaves
      // unchanged when it replaces x or y.
      ClientToWorldAtDepth({dx, dy}, base);
      CRulerBar::ViewReading r;
      // The offsets are copied into the reading, so a reading taken before a scroll or a window
      // move no longer fits and must be fetched again.
      r.clientToWorld = [this, vertical, dx, dy](int at) {
        PointRecord w{};
        ClientToWorldAtDepth(vertical ? platform::IntPoint{dx, at + dy} : platform::IntPoint{at + dx, dy}, w);
        return vertical ? w.y : w.x;
      };
      r.worldToClient = [this, vertical, dx, dy, base](double v) {
        PointRecord w = base;
        (vertical ? w.y : w.x) = v;
        platform::IntPoint out{};
        WorldToClient(w, out);
        return vertical ? out.y - dy : out.x - dx;
      };
      r.origin = doc->GetOrigin()[vertical ? 1 : 0];
      r.unitScale = doc->m_dDrawingUnit;
      // Pixels per world unit along the ruler, as the view shows it.
      constexpr int kSpan = 1000;
      // The scale is measured through the transform itself: if 1000 pixels cover 250 world units,
      // the zoom is 4.
      const double span = std::fabs(r.clientToWorld(kSpan) - r.clientToWorld(0));
      // Written as a negation so that a NaN span is turned away along with zero, which arises when
      // the ruler's axis is seen end on.
      if (!(span > 0)) return std::nullopt;
      r.zoom = kSpan / span;
      return r;
    });
    CRulerBar::FrameLinks links;
    links.modalFlag = []() -> std::int32_t {
      // The main frame is looked up at the time of the call, so the link also works while there is
      // none.
      const CMainFrame* frame = AppMainFrame();
      return frame ? frame->m_nModal : 0;
    };
    links.postSetOrigin = []() {
      if (CMainFrame* frame = AppMainFrame()) frame->PostFrameCommand(kCmdSetDrawingOrigin, 0);
    };
    links.contextMenu = [](platform::ScreenPoint at) {
      CMainFrame* frame = AppMainFrame();
      if (!frame) return;
      ShowBarsContextMenu(frame->m_nModal, [frame](std::vector<platform::MenuItem>& items) {
        return frame->BuildBarsMenu(items);
      }, at, frame->Loop(), frame->Handle());
    };
    ruler->SetFrameLinks(std::move(links));
    // The pointer over a ruler takes the view's crosshair away.
    ruler->SetMouseMoveHandler([this](int, int) {
      if (cursorFeedback) HideCursorFeedback();
    });
  }
}

void CHALVView::DisconnectRulers() {
  if (m_frame == nullptr) return;
  for (CRulerBar* ruler : {m_frame->HorizontalRuler(), m_frame->VerticalRuler()}) {
    if (!ruler) continue;
    ruler->SetViewSource({});
    ruler->SetFrameLinks({});
    ruler->SetMouseMoveHandler({});
    ruler->HideCursorMark();
  }
}

void CHALVView::CentreOriginInView() {
  const platform::IntRect client = LogicalClientRect();
  // Dividing by 2.0 keeps the half pixel of an odd client size.
  const double cx = client.left + client.Width() / 2.0;
  const double cy = client.top + client.Height() / 2.0;
  PointRecord origin{0.0, 0.0, 0.0, 1.0, 0};
  PointRecord o{};
  WorldToView(origin, o);
  // Pan is subtracted on the way to the view, so adding the surplus moves the origin back: shown
  // at 500 with the centre at 400, it needs 100 more. The matrix is untouched, and repainting is
  // left to the caller.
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
