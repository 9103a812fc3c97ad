// The screen rectangle of the window commands and the scroll of the pan drag.

#include <cmath>
#include <memory>

#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "view/halvview.h"
#include "view/hiddenentities.h"
#include "view/preview/previews.h"

namespace {

// Moves what the window shows by (dx, dy) and repaints the uncovered
// strips.
void ScrollViewWindow(CHALVView* view, int dx, int dy) {
  platform::Bitmap shown;
  // If the picture cannot be grabbed nothing is moved, but the strips below are still repainted.
  if (view->GrabClientImage(shown)) {
    std::unique_ptr<platform::MemoryDC> window = view->GetWindowDC();
    platform::MemoryDC source;
    source.SelectBitmap(&shown);
    const platform::IntRect logical = view->LogicalClientRect();
    // The target starts at the logical client corner, so a window context with a shifted origin
    // still gets the picture in the right place.
    window->BitBlt(logical.left + dx, logical.top + dy, shown.Width(), shown.Height(), &source, 0, 0,
                   platform::kSrcCopy);
    // The bitmap is taken out of the memory context while both still exist, before either is
    // destroyed.
    source.SelectBitmap(nullptr);
    view->ReleaseWindowDC(std::move(window));
  }
  // The view keeps one pending rectangle: each strip is painted on its own,
  // or their union would repaint the moved picture too.
  const int width = view->clientWidth;
  const int height = view->clientHeight;
  auto repaint = [view](const platform::IntRect& strip) {
    view->InvalidateRect(strip, true);
    view->UpdateWindowNow();
  };
  // In a window 800 wide, dx = 12 uncovers 0 to 12 on the left and dx = -12 uncovers 788 to 800 on
  // the right. A zero shift uncovers nothing.
  if (dx > 0) repaint({0, 0, dx, height});
  if (dx < 0) repaint({width + dx, 0, width, height});
  if (dy > 0) repaint({0, 0, width, dy});
  if (dy < 0) repaint({0, height + dy, width, height});
}

}  // namespace

int DrawScreenRectangle(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  if (count < 2 || !dc || !view) return 0;
  PointRecord a{};
  PointRecord b{};
  view->WorldToViewRaw(points[0], a);
  view->WorldToViewRaw(points[1], b);
  // The corners are sorted after projection, so the points may come in either order and the sides
  // stay parallel to the screen. Truncation goes toward zero: -3.7 becomes -3.
  const int xmin = static_cast<int>(std::trunc(std::fmin(a.x, b.x)));
  const int xmax = static_cast<int>(std::trunc(std::fmax(a.x, b.x)));
  const int ymin = static_cast<int>(std::trunc(std::fmin(a.y, b.y)));
  const int ymax = static_cast<int>(std::trunc(std::fmax(a.y, b.y)));
  dc->MoveTo(xmin, ymin);
  dc->LineTo(xmax, ymin);
  dc->LineTo(xmax, ymax);
  dc->LineTo(xmin, ymax);
  dc->LineTo(xmin, ymin);
  return 1;
}

void DrawPanPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  if (count < 2 || !view) return;
  platform::IntPoint pixels[2];
  view->WorldToClient(view->cursorPoint, pixels[0]);
  view->WorldToClient(points[1], pixels[1]);
  // The shift is wanted in device pixels; without a context the client coordinates are used as
  // they are.
  if (dc) dc->LPtoDP(pixels, 2);
  const int dx = pixels[1].x - pixels[0].x;
  const int dy = pixels[1].y - pixels[0].y;

  // Held to the end of the function, so the last repaint also runs under it.
  const HiddenEntitiesScope hidden(view->GetDocument());
  if (view->backBufferOn && view->BackBuffer()) {
    platform::IntRect rect;
    platform::IntPoint origin;
    // The buffer's rectangle and origin are saved before the shift and put back afterwards,
    // whether or not the shift worked.
    view->GetBackBufferRect(rect, &origin);
    if (view->ShiftBackBuffer(view->GetDocument(), dc, dx, dy)) {
      view->Invalidate(true);
    } else {
      ScrollViewWindow(view, dx, dy);
    }
    view->SetBackBufferRect(rect, origin);
  } else {
    ScrollViewWindow(view, dx, dy);
  }
  // Forces the repaint now, while the hidden entities scope is still in force.
  view->UpdateWindowNow();
}
