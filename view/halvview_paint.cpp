// The view's first set-up, its painting through the back buffer, document
// update hints, activation and the display grid in the view.

#include <cmath>
#include <span>

#include "app/halvapp.h"
#include "view/draw/displaygrid.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

// Holds the painting lock for one paint.
class PaintLockScope {
 public:
  explicit PaintLockScope(ViewPaintLock& lock) : lock_(&lock) { lock_->held = 1; }
  ~PaintLockScope() { Release(); }
  PaintLockScope(const PaintLockScope&) = delete;
  PaintLockScope& operator=(const PaintLockScope&) = delete;
  void Release() {
    if (lock_) lock_->held = 0;
    lock_ = nullptr;
  }

 private:
  ViewPaintLock* lock_;
};

// Strip bits of a paint: the parts of the buffer left of, right of, above
// and below the client area.
enum StripBit : int { kStripLeft = 1, kStripRight = 2, kStripTop = 4, kStripBottom = 8, kAllStrips = 15 };

}  // namespace

bool CHALVView::PaintBlocked() const {
  return PaintLock().held || !viewInitialised || paintingSuspended[0] || paintingSuspended[1] || paintLocked ||
         m_pDocument == nullptr;
}

void CHALVView::DrawEntitiesInRect(platform::DeviceContext* dc, const platform::IntRect& logical) {
  // Lines are cut at the box and leave out their last pixel; a box a little
  // wider than the part keeps the cut ends outside it, so parts drawn
  // separately join without gaps. The buffer takes pixels of the part only.
  constexpr int kJoinMargin = 2;
  double box[4];
  RectToViewRect({logical.left - kJoinMargin, logical.top - kJoinMargin, logical.right + kJoinMargin,
                  logical.bottom + kJoinMargin},
                 box);
  if (m_backBufferDC) {
    m_backBufferDC->ResetClipRegion();
    m_backBufferDC->IntersectClipRect(logical.left - backBufferOrigin.x, logical.top - backBufferOrigin.y,
                                      logical.right - backBufferOrigin.x, logical.bottom - backBufferOrigin.y);
  }
  ++paintCounters.entityWalks;
  m_pDocument->DrawAllEntities(dc, this, box, 1, nullptr);
  if (m_backBufferDC) m_backBufferDC->ResetClipRegion();
}

void CHALVView::DrawMarkers(platform::DeviceContext* dc, const platform::IntRect& paintBox) {
  // The selection markers are drawn in copy mode over the whole client
  // area; the inverting crosshair only inside the part being painted.
  m_pDocument->DrawSelectionHandlesInView(this, dc, 1);
  dc->ResetClipRegion();
  dc->IntersectClipRect(paintBox.left, paintBox.top, paintBox.right, paintBox.bottom);
  if (cursorFeedback) DrawCursor(dc, cursorPoint);
}

void CHALVView::OnDraw(platform::DeviceContext* dc) {
  if (dc == nullptr || PaintBlocked()) return;
  PaintLockScope lock(PaintLock());
  ++paintCounters.paints;
  CHALVDoc* doc = m_pDocument;
  // The part being painted; the markers at the end stay inside it.
  platform::IntRect paintBox;
  dc->GetClipBox(&paintBox);

  bool justCreated = false;
  if (backBufferOn && !backBufferCreated) {
    const platform::IntRect client = LogicalClientRect();
    const int w = client.Width();
    const int h = client.Height();
    if (w > 0 && h > 0) {
      backBufferCreated = 1;
      justCreated = true;
      if (CreateBackBuffer(doc, dc, 2 * w, 2 * h)) {
        doc->m_nBackBufferDrawing = 1;
        backBufferOrigin = {client.left - w / 2, client.top - h / 2};
        backBufferSize[0] = 2 * w;
        backBufferSize[1] = 2 * h;
        if (doc->GetEntityCount() <= 0) {
          doc->m_nBackBufferDrawing = 0;
          lock.Release();
          DrawGridInView(1);
          return;
        }
      } else {
        backBufferOn = 0;
      }
    }
  }

  int strips = 0;
  bool stripsOnly = false;
  if (backBufferOn && backBufferBitmap && !justCreated) {
    const platform::IntRect client = LogicalClientRect();
    const int cw = client.Width();
    const int ch = client.Height();
    int W = backBufferSize[0];
    int H = backBufferSize[1];
    const platform::IntRect covered{backBufferOrigin.x, backBufferOrigin.y, backBufferOrigin.x + W,
                                    backBufferOrigin.y + H};
    if (cw > (W + 32) / 2 || ch > (H + 32) / 2) {
      if (ResizeBackBuffer(doc, dc, 2 * cw, 2 * ch)) {
        W = backBufferSize[0];
        H = backBufferSize[1];
        if (redrawStrips) strips = kAllStrips;
      }
    }
    const int ox = backBufferOrigin.x;
    const int oy = backBufferOrigin.y;
    if (client.left - ox < 0 || client.right - ox > W || client.top - oy < 0 || client.bottom - oy > H) {
      const int dx = ox - (client.left - (W - cw) / 2);
      const int dy = oy - (client.top - (H - ch) / 2);
      if ((dx != 0 || dy != 0) && ShiftBackBuffer(doc, dc, dx, dy) && redrawStrips) {
        if (dx != 0) strips |= dx > 0 ? kStripLeft : kStripRight;
        if (dy != 0) strips |= dy > 0 ? kStripTop : kStripBottom;
      }
    }
    {
      std::unique_ptr<platform::MemoryDC> source = MakeBufferContext(dc);
      dc->BitBlt(client.left, client.top, cw, ch, source.get(), client.left - backBufferOrigin.x,
                 client.top - backBufferOrigin.y, platform::kSrcCopy);
    }
    const int kind = dc->ExcludeClipRect(covered.left, covered.top, covered.right, covered.bottom);
    if (kind == platform::kRegionError || kind == platform::kNullRegion) {
      if (strips == 0) {
        DrawMarkers(dc, paintBox);
        return;
      }
      stripsOnly = true;
    }
  }

  // Full path: what the buffer did not cover, and the strips the buffer
  // lacks after growing or shifting.
  platform::IntRect clip;
  dc->GetClipBox(&clip);
  if (backBufferOn) {
    m_backBufferDC = MakeBufferContext(dc);
    backBufferContext = m_backBufferDC.get();
  }
  const platform::IntRect coverage{backBufferOrigin.x, backBufferOrigin.y, backBufferOrigin.x + backBufferSize[0],
                                   backBufferOrigin.y + backBufferSize[1]};
  if (justCreated && m_backBufferDC) {
    // A new buffer is filled whole, not only where this paint shows.
    DrawEntitiesInRect(dc, coverage);
  } else if (!stripsOnly) {
    DrawEntitiesInRect(dc, clip);
  }
  if (strips && m_backBufferDC) {
    const platform::IntRect client = LogicalClientRect();
    if (strips & kStripLeft) DrawEntitiesInRect(dc, {coverage.left, coverage.top, client.left, coverage.bottom});
    if (strips & kStripRight) DrawEntitiesInRect(dc, {client.right, coverage.top, coverage.right, coverage.bottom});
    if (strips & kStripTop) DrawEntitiesInRect(dc, {coverage.left, coverage.top, coverage.right, client.top});
    if (strips & kStripBottom) DrawEntitiesInRect(dc, {coverage.left, client.bottom, coverage.right, coverage.bottom});
  }
  if (backBufferOn) EndBufferDrawing();

  DrawMarkers(dc, paintBox);
}

void CHALVView::OnInitialUpdate() {
  CHALVDoc* doc = m_pDocument;
  if (doc == nullptr) return;
  CHALVApp* app = HalvApp();
  // Run again (a client's InitializeHALV), the view keeps its numbers.
  if (!m_bCountedInDocument) {
    viewNumber = doc->m_nViewCount++;
    windowNumber = viewNumber + 1;
    m_bCountedInDocument = true;
  }
  doc->AddView(this);

  // Rulers: only for a 2-D drawing whose user wants them.
  const bool rulers = app && app->m_nRulerShow && DocumentIs2D();
  rulersShown = rulers ? 1 : 0;
  if (m_frame) {
    if (m_frame->HorizontalRuler()) m_frame->HorizontalRuler()->Show(rulers);
    if (m_frame->VerticalRuler()) m_frame->VerticalRuler()->Show(rulers);
  }

  // Zoom 1, the origin at the client centre, the projection of the drawing
  // kind, the viewer 1000 units away; the scroll range follows, and the
  // centre is taken again in the scrolled coordinates.
  InitialiseViewParameters();
  UpdateScrollSizes(0);
  const platform::IntRect client = LogicalClientRect();
  viewOrigin[0] = static_cast<double>(client.left + client.Width() / 2);
  viewOrigin[1] = static_cast<double>(client.top + client.Height() / 2);
  BuildViewTransform();

  // The first view puts its cursor under the mouse; later ones take the
  // first view's cursor point.
  CHALVView* first = doc->Views().empty() ? this : doc->Views().front();
  if (first != this) {
    cursorPoint = first->cursorPoint;
  } else {
    platform::IntPoint mouse{clientWidth / 2, clientHeight / 2};
    if (lastMovePos.x != -1000 || lastMovePos.y != -1000) mouse = lastMovePos;
    ClientToWorldOnPlane({mouse.x + client.left, mouse.y + client.top}, cursorPoint);
  }
  previousCursorPoint = cursorPoint;

  // A drawing with entities is centred in the window. The document keeps
  // its extents for this projection, so the scroll-range updates before and
  // after need no walk of their own.
  if (doc->GetEntityCount() > 0) {
    double extents[4] = {0.0, 0.0, 0.0, 0.0};
    doc->ComputeViewExtents(*this, extents, 0, 0);
    UpdateScrollSizes(kScrollExtentsGiven, extents[0], extents[1], extents[2], extents[3]);
    const platform::IntRect scrolled = LogicalClientRect();
    currentView.panOffset[0] += (extents[0] + extents[2]) / 2.0 - (scrolled.left + scrolled.Width() / 2.0);
    currentView.panOffset[1] += (extents[1] + extents[3]) / 2.0 - (scrolled.top + scrolled.Height() / 2.0);
  }

  NoteViewChanged(0);
  SavePreviousView();
  activeView = true;
  backBufferOn = (!(app && app->m_pMainWnd) || app->m_pMainWnd->m_bOffScreenBitmap) ? 1 : 0;
  for (std::int32_t& lock : coordLocks) lock = 0;

  if (caption.empty()) caption = doc->GetTitle() + " : " + doc->m_strDefaultViewName;
  if (m_frame && m_frame->Window()) m_frame->Window()->SetTitle(caption);
  UpdateScrollSizes(0);
  // The window is up before the drawing is read: it and its rulers may have
  // painted the view a file's view record left, or a ruler the view at
  // scroll position 0 (a scale off by the scroll offset). Both show the view
  // as it stands now.
  Invalidate(true);
  RepaintRulers();
}

void CHALVView::OnUpdate(CHALVView* sender, long hint, const CObjectHint* hintObject) {
  (void)sender;
  (void)hint;
  if (const auto* box = dynamic_cast<const CFBoundingBox*>(hintObject)) {
    platform::IntRect rect;
    BoxToClientRect(box->corner[0], box->corner[1], rect);
    // The box's largest corner is inside it; the margin goes round it.
    rect = {rect.left - box->margin, rect.top - box->margin, rect.right + 1 + box->margin,
            rect.bottom + 1 + box->margin};
    const platform::IntRect client = LogicalClientRect();
    rect = {rect.left - client.left, rect.top - client.top, rect.right - client.left, rect.bottom - client.top};
    InvalidateRect(rect, false);
    UpdateWindowNow();
    return;
  }
  Invalidate(true);
}

void CHALVView::OnActivateView(bool activate, CHALVView* activated, CHALVView* deactivated) {
  (void)deactivated;
  if (viewInitialised) DrawCrossCursor(cursorPoint);
  if (activate && viewInitialised && activated) {
    activated->UpdateViewBarValues();
    activated->SyncProjectionCombo();
  }
  if (viewInitialised) {
    activeView = activate;
    DrawCrossCursor(cursorPoint);
  }
}

void CHALVView::DrawGridInView(int mode) {
  if (m_pDocument == nullptr || !m_pDocument->m_bShowGrid) return;
  std::unique_ptr<platform::MemoryDC> dc = GetWindowDC();
  dc->ResetClipRegion();
  const GridViewTarget target{this, dc.get()};
  DrawGridInViews(m_pDocument, mode, std::span<const GridViewTarget>(&target, 1));
  ReleaseWindowDC(std::move(dc));
}
