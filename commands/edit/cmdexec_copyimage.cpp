// Copy Image: the active view's painted image, whole or a rectangle of it,
// on the clipboard as a picture. The image is the one the view painted for
// its window (never a grab of the screen), so windows over it do not show.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "commands/edit/cmdexec.h"
#include "platform/draw/bitmap.h"
#include "platform/window/clipboard.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "view/halvview.h"

namespace {

// The view's painted client area; painted first when it never was.
bool PaintedClientImage(CHALVView& view, platform::Bitmap& out) {
  view.UpdateWindowNow();
  if (view.GrabClientImage(out)) return true;
  view.Invalidate(true);
  view.UpdateWindowNow();
  return view.GrabClientImage(out);
}

}  // namespace

int CHALVCmdExec::CopyImageToClipboard(PointRecord* points, std::int32_t count) {
  CHALVApp* app = HalvApp();
  if (!app || !app->m_pMainWnd) return 0;
  CHALVView* view = m_pDocument->ActiveDrawingView();
  if (!view) return 0;

  // The rectangle in device units of the client area.
  int left = 0, top = 0, width = view->clientWidth, height = view->clientHeight;
  if (count >= 2) {
    PointRecord a{}, b{};
    view->WorldToViewRaw(points[0], a);
    view->WorldToViewRaw(points[1], b);
    width = static_cast<int>(std::fabs(b.x - a.x));
    height = static_cast<int>(std::fabs(b.y - a.y));
    platform::IntPoint corner{static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y))};
    platform::MemoryDC dc;
    view->OnPrepareDC(&dc);
    dc.LPtoDP(&corner, 1);
    left = corner.x;
    top = corner.y;
  }
  if (width <= 0 || height <= 0) return 0;

  AnimatedWaitCursorScope wait(app);
  platform::Bitmap shown;
  if (!PaintedClientImage(*view, shown)) return 0;
  const platform::Image part = shown.Image().Copy(left, top, width, height);
  if (part.IsNull()) return 0;
  // The clipboard keeps its own copy of the bytes.
  return platform::SetClipboardImage(part) ? 1 : 0;
}
