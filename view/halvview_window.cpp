// The view as the target of its window's messages: making and removing the
// window, invalidation and painting into the image the window shows, and
// the window procedure.

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/window/viewwidget.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

// Boxes that don't meet give an inverted result, such as left 20 with right 10 for two side by
// side. It is replaced by the default rectangle, so callers need only test IsEmpty.
platform::IntRect Intersect(const platform::IntRect& a, const platform::IntRect& b) {
  platform::IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
  return r.IsEmpty() ? platform::IntRect{} : r;
}

// The bounding box of both, which may cover ground neither had: {0,0,10,10} with {50,50,60,60}
// gives {0,0,60,60}. An empty side is skipped, since its zero corners would otherwise stretch the
// result to the origin.
platform::IntRect Union(const platform::IntRect& a, const platform::IntRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

constexpr std::uint16_t kCmdFocusOptionBox = 10294;  // Tab

// The halves are read as signed so that a point left of or above the client area stays negative: a
// low word of 0xFFFF is x = -1, not 65535.
platform::IntPoint PointOf(platform::LParam lParam) {
  return {platform::SignedLowWord(lParam), platform::SignedHighWord(lParam)};
}

}  // namespace

// Refuses a second window while one exists, and needs the frame's window and loop. Members are set
// only once the target has a handle, so an earlier failure leaves the view as it was.
bool CHALVView::CreateViewWindow(CHALVFrame& frame) {
  if (m_widget) return false;
  platform::ChildFrameWindow* child = frame.Window();
  platform::MessageLoop* loop = frame.Loop();
  if (child == nullptr || loop == nullptr) return false;
  // The target comes first because the widget is constructed with its handle.
  auto target = std::make_unique<WindowTarget>(*loop, *this);
  if (target->Handle() == platform::kNoWindow) return false;
  auto* widget = new platform::ViewWidget(*loop, target->Handle());
  m_target = std::move(target);
  m_frame = &frame;
  m_widget = widget;
  // Covers a widget destroyed from outside, for instance along with its frame: the view drops its
  // pointers so that later calls see no window. DestroyViewWindow clears this callback before it
  // removes the widget itself.
  widget->onDestroyed = [this]() {
    DisconnectRulers();
    m_widget = nullptr;
    m_frame = nullptr;
  };
  widget->ShowScrollBars(scrollBarsShown != 0);
  child->SetContent(widget);
  // The window takes drops: without that the view is not made.
  if (!RegisterDropTarget()) {
    DestroyViewWindow();
    return false;
  }
  // Runs after m_widget is set, because ResizeSurface hands the new image to the widget only when
  // there is one.
  ResizeSurface(widget->ClientWidth(), widget->ClientHeight());
  ConnectRulers();
  return true;
}

// Also undoes a half-made window when CreateViewWindow fails, and can be called when there is no
// widget.
void CHALVView::DestroyViewWindow() {
  DisconnectRulers();
  if (m_widget) {
    platform::ViewWidget* widget = m_widget;
    // With the callback cleared, removing the widget can't run the cleanup a second time. The
    // widget also lets go of the image, which belongs to the view and stays in m_surface.
    widget->onDestroyed = nullptr;
    widget->SetSurface(nullptr);
    platform::RegisterDropTarget(*widget, nullptr);
    m_widget = nullptr;
    platform::ChildFrameWindow* child = m_frame ? m_frame->Window() : nullptr;
    // A widget the child frame holds as content is removed through the frame; the view deletes it
    // directly only when the frame does not hold it.
    if (child && child->Content() == widget) child->SetContent(nullptr);
    else delete widget;
  }
  m_frame = nullptr;
  m_target.reset();
}

platform::WindowHandle CHALVView::ViewHandle() const {
  return m_target ? m_target->Handle() : platform::kNoWindow;
}

// Records the client size even when it is zero, but then keeps the old image, so a window shrunk
// to nothing does not lose its picture. An image that already has the right size is kept as well.
void CHALVView::ResizeSurface(int width, int height) {
  SetClientSize(std::max(0, width), std::max(0, height));
  if (width <= 0 || height <= 0) return;
  if (m_surface && m_surface->Width() == width && m_surface->Height() == height) return;
  auto fresh = std::make_unique<platform::Bitmap>(width, height, AppPaperColor() & 0x00FFFFFFu);
  // When no new image can be made the old one stays. Its size then differs from the client size,
  // which makes PaintPending and GetWindowDC try again.
  if (fresh->IsNull()) return;
  if (m_surface) {
    // Keep what the window showed where it still shows.
    platform::MemoryDC from;
    from.SelectBitmap(m_surface.get());
    platform::MemoryDC to;
    to.SelectBitmap(fresh.get());
    // Copies only the part common to both sizes: going from 800x600 to 1000x500 copies 800x500,
    // and the strip on the right keeps the paper colour.
    to.BitBlt(0, 0, std::min(width, m_surface->Width()), std::min(height, m_surface->Height()), &from, 0, 0,
              platform::kSrcCopy);
    to.SelectBitmap(nullptr);
    from.SelectBitmap(nullptr);
  }
  m_surface = std::move(fresh);
  if (m_widget) m_widget->SetSurface(m_surface.get());
}

void CHALVView::Invalidate(bool erase) { InvalidateRect({0, 0, clientWidth, clientHeight}, erase); }

// Only marks the area, clipped to the client area; the drawing is done by PaintPending. An erase
// request sticks until then, so one call with erase set makes the whole joined area be erased,
// whatever later calls pass.
void CHALVView::InvalidateRect(const platform::IntRect& rect, bool erase) {
  const platform::IntRect part = Intersect(rect, {0, 0, clientWidth, clientHeight});
  if (part.IsEmpty()) return;
  m_invalid = Union(m_invalid, part);
  m_eraseInvalid = m_eraseInvalid || erase;
  if (m_widget) m_widget->Present(part.left, part.top, part.right, part.bottom);
}

void CHALVView::UpdateWindowNow() { PaintPending(); }

// Paints the marked part of the client area into the window's image: the
// background when asked, then OnDraw with the part as its clip region.
void CHALVView::PaintPending() {
  if (m_invalid.IsEmpty()) return;
  if (!m_surface || m_surface->Width() != clientWidth || m_surface->Height() != clientHeight) {
    ResizeSurface(clientWidth, clientHeight);
  }
  // Clipped again because the client area may have shrunk since the part was marked.
  const platform::IntRect part = Intersect(m_invalid, {0, 0, clientWidth, clientHeight});
  const bool erase = m_eraseInvalid;
  // The marks are cleared before drawing, so an area invalidated from within OnDraw is kept for
  // the next paint instead of being wiped at the end.
  m_invalid = {};
  m_eraseInvalid = false;
  if (part.IsEmpty() || !m_surface) return;
  {
    platform::MemoryDC dc;
    dc.SelectBitmap(m_surface.get());
    OnPrepareDC(&dc);
    // The marked part is in device pixels, while the prepared DC clips in logical units, so it is
    // converted after OnPrepareDC and before the clip is set. The erase and OnDraw both run inside
    // that clip.
    platform::IntRect logical = part;
    dc.DPtoLP(&logical);
    dc.IntersectClipRect(logical.left, logical.top, logical.right, logical.bottom);
    if (erase) OnEraseBkgnd(&dc);
    OnDraw(&dc);
    dc.SelectBitmap(nullptr);
  }
  m_surfacePainted = true;
  if (m_widget) m_widget->Present(part.left, part.top, part.right, part.bottom);
}

// Gives a prepared DC that draws straight into the window's image, for drawing outside a paint. It
// is never null, but has no image of the view selected when none could be made. Hand it back
// through ReleaseWindowDC, or the window is not told to show the result.
std::unique_ptr<platform::MemoryDC> CHALVView::GetWindowDC() {
  if (!m_surface || m_surface->Width() != clientWidth || m_surface->Height() != clientHeight) {
    ResizeSurface(clientWidth, clientHeight);
  }
  auto dc = std::make_unique<platform::MemoryDC>();
  if (m_surface) dc->SelectBitmap(m_surface.get());
  OnPrepareDC(dc.get());
  return dc;
}

void CHALVView::ReleaseWindowDC(std::unique_ptr<platform::MemoryDC> dc) {
  if (!dc) return;
  // Asked before the bitmap is deselected. If the image was replaced while the DC was out, the
  // drawing did not reach the current one, so it is neither marked as painted nor presented.
  const bool drewOnSurface = m_surface && dc->GetSelectedBitmap() == m_surface.get();
  dc->SelectBitmap(nullptr);
  dc.reset();
  if (!drewOnSurface) return;
  m_surfacePainted = true;
  if (m_widget) m_widget->Present();
}

// Fails, leaving the output untouched, until something has been drawn into the image; a fresh one
// holds only paper colour.
bool CHALVView::GrabClientImage(platform::Bitmap& out) const {
  if (!m_surface || !m_surfacePainted) return false;
  out = platform::Bitmap(m_surface->Image());
  return true;
}

// Unpacks each message's parameters and passes them to the matching handler. Ignored messages are
// filtered out first, and a message without a case returns 0.
platform::LResult CHALVView::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  using namespace platform;
  if (IsIgnoredMessage(message)) return OnIgnoredMessage(message);
  switch (message) {
    case kWmPaint: {
      // The window's own exposures are served from its image; only a
      // window never painted needs the box drawn now.
      if (!m_surfacePainted) {
        // The box to paint arrives as two packed points, the top left in wParam and the bottom
        // right in lParam.
        const IntPoint topLeft = PointOf(static_cast<LParam>(wParam));
        const IntPoint bottomRight = PointOf(lParam);
        InvalidateRect({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, true);
      }
      PaintPending();
      return 0;
    }
    case kWmSize:
      OnSize(static_cast<int>(wParam), SignedLowWord(lParam), SignedHighWord(lParam));
      return 0;
    case kWmHScroll:
      OnHScroll(LowWord(wParam), HighWord(wParam));
      return 0;
    case kWmVScroll:
      OnVScroll(LowWord(wParam), HighWord(wParam));
      return 0;
    case kWmSetFocus:
      OnSetFocus(wParam != 0);
      return 0;
    case kWmKillFocus:
      OnKillFocus();
      return 0;
    case kWmSetCursor:
      return OnSetCursor(static_cast<WindowHandle>(wParam) == ViewHandle(), LowWord(static_cast<WParam>(lParam)),
                         HighWord(static_cast<WParam>(lParam)))
                 ? 1
                 : 0;
    case kWmMouseMove:
      OnMouseMove(wParam, PointOf(lParam));
      return 0;
    case kWmLButtonDown:
      OnLButtonDown(wParam, PointOf(lParam));
      return 0;
    case kWmLButtonUp:
      OnLButtonUp(wParam, PointOf(lParam));
      return 0;
    case kWmLButtonDblClk:
      OnLButtonDblClk(wParam, PointOf(lParam));
      return 0;
    case kWmMButtonDown:
      OnMButtonDown(wParam, PointOf(lParam));
      return 0;
    case kWmRButtonDown:
      OnRButtonDown(wParam, PointOf(lParam));
      return 0;
    case kWmMouseWheel:
      // The main frame handles the wheel and is told which view it came from. The turn is the
      // signed high word of wParam, the keys its low word; without a main window the message is
      // dropped.
      if (CHALVApp* app = HalvApp(); app && app->m_pMainWnd)
        app->m_pMainWnd->OnMouseWheel(*this, platform::SignedHighWord(static_cast<platform::LParam>(wParam)),
                                      LowWord(wParam), PointOf(lParam));
      return 0;
    case kWmKeyDown:
      OnKeyDown(static_cast<std::uint32_t>(wParam), LowWord(static_cast<WParam>(lParam)),
                HighWord(static_cast<WParam>(lParam)));
      return 0;
    case kWmSysKeyUp:
      OnSysKeyUp(static_cast<std::uint32_t>(wParam), LowWord(static_cast<WParam>(lParam)),
                 HighWord(static_cast<WParam>(lParam)));
      return 0;
    case kWmCommand:
      // This is the one command taken here; others are dropped with a result of 0.
      if (CommandIdOf(wParam) == kCmdFocusOptionBox) OnFocusOptionBox();
      return 0;
    case kTabletPacketMessage:
      return OnTabletPacket(wParam, lParam);
    case kWmQueryNewPalette:
      return OnQueryNewPalette() ? 1 : 0;
    case kWmPaletteChanged:
      OnPaletteChanged(nullptr);
      return 0;
    default:
      break;
  }
  return 0;
}
