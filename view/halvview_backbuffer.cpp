// The view's back buffer: an off-screen bitmap, normally twice the client
// size with the client area in its middle, that paints copy from and the
// entity drawers echo into; its creation, growth, shift and fills, the
// full redraw through it, and the switch that turns it on and off.

#include <utility>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "view/halvview.h"

int CHALVView::CreateBackBuffer(CHALVDoc* document, platform::DeviceContext* dc, int width, int height) {
  std::unique_ptr<platform::Bitmap> bitmap = platform::Bitmap::CreateCompatibleBitmap(dc, width, height);
  if (!bitmap) {
    DeleteBackBuffer();
    backBufferOn = 0;
    return 0;
  }
  m_ownedBackBuffer = std::move(bitmap);
  backBufferBitmap = m_ownedBackBuffer.get();
  platform::MemoryDC memory(dc);
  memory.SelectBitmap(backBufferBitmap);
  FillBackBuffer(&memory);
  memory.SelectBitmap(nullptr);
  (void)document;
  return 1;
}

// Replaces the back buffer by a new paper-filled bitmap of width x height
// with the old contents copied to (dx, dy) and the origin moved to match;
// showClient copies the client area of the new one to dc before the swap.
int CHALVView::ReplaceBackBuffer(CHALVDoc* document, platform::DeviceContext* dc, int width, int height, int dx,
                                 int dy, bool showClient) {
  std::unique_ptr<platform::Bitmap> fresh = platform::Bitmap::CreateCompatibleBitmap(dc, width, height);
  if (!fresh) return 0;
  platform::MemoryDC from(dc);
  from.SelectBitmap(backBufferBitmap);
  platform::MemoryDC to(dc);
  to.SelectBitmap(fresh.get());
  FillBackBuffer(&to);
  to.BitBlt(dx, dy, backBufferBitmap->Width(), backBufferBitmap->Height(), &from, 0, 0, platform::kSrcCopy);
  backBufferOrigin = {backBufferOrigin.x - dx, backBufferOrigin.y - dy};
  if (showClient && dc) {
    const platform::IntRect client = LogicalClientRect();
    dc->BitBlt(client.left, client.top, client.Width(), client.Height(), &to, client.left - backBufferOrigin.x,
               client.top - backBufferOrigin.y, platform::kSrcCopy);
  }
  to.SelectBitmap(nullptr);
  from.SelectBitmap(nullptr);
  m_ownedBackBuffer = std::move(fresh);
  backBufferBitmap = m_ownedBackBuffer.get();
  if (document) document->m_nBackBufferDrawing = 1;
  return 1;
}

// A new bitmap of the size with the old contents in its middle and the
// origin moved to match (a smaller size crops the old contents evenly).
int CHALVView::ResizeBackBuffer(CHALVDoc* document, platform::DeviceContext* dc, int width, int height) {
  if (m_reentry.resizing || backBufferBitmap == nullptr || backBufferBitmap->IsNull()) return 0;
  const ReentryScope guard(m_reentry.resizing);
  const int x = (width - backBufferBitmap->Width()) / 2;
  const int y = (height - backBufferBitmap->Height()) / 2;
  if (!ReplaceBackBuffer(document, dc, width, height, x, y, true)) return 0;
  backBufferSize[0] = width;
  backBufferSize[1] = height;
  return 1;
}

// The same size with the old contents moved by (dx, dy); what moved in is
// paper.
int CHALVView::ShiftBackBuffer(CHALVDoc* document, platform::DeviceContext* dc, int dx, int dy) {
  if (m_reentry.shifting || backBufferBitmap == nullptr || backBufferBitmap->IsNull()) return 0;
  const ReentryScope guard(m_reentry.shifting);
  return ReplaceBackBuffer(document, dc, backBufferBitmap->Width(), backBufferBitmap->Height(), dx, dy, false);
}

void CHALVView::DeleteBackBuffer() {
  if (m_backBufferDC) {
    m_backBufferDC->SelectBitmap(nullptr);
    if (backBufferContext == m_backBufferDC.get()) backBufferContext = nullptr;
    m_backBufferDC.reset();
  }
  // A bitmap lent from outside is only let go.
  backBufferBitmap = nullptr;
  m_ownedBackBuffer.reset();
}

bool CHALVView::FillBackBuffer(platform::DeviceContext* memoryDC) {
  if (memoryDC == nullptr) return false;
  const int width = memoryDC->SurfaceWidth();
  const int height = memoryDC->SurfaceHeight();
  return memoryDC->FillRect({0, 0, width, height}, platform::SolidBrush(static_cast<platform::ColorRef>(AppPaperColor())));
}

void CHALVView::FillBackground(platform::DeviceContext* dc, const platform::IntRect& rect) {
  if (dc == nullptr) return;
  dc->FillRect(rect, platform::SolidBrush(static_cast<platform::ColorRef>(AppPaperColor())));
}

void CHALVView::GetBackBufferRect(platform::IntRect& rect, platform::IntPoint* origin) const {
  rect = {0, 0, backBufferSize[0], backBufferSize[1]};
  if (origin) *origin = backBufferOrigin;
}

void CHALVView::SetBackBufferRect(const platform::IntRect& rect, platform::IntPoint origin) {
  backBufferOrigin = origin;
  backBufferSize[0] = rect.Width();
  backBufferSize[1] = rect.Height();
}

std::unique_ptr<platform::MemoryDC> CHALVView::MakeBufferContext(platform::DeviceContext* compatible) {
  if (backBufferBitmap == nullptr || backBufferBitmap->IsNull()) return nullptr;
  auto memory = std::make_unique<platform::MemoryDC>(compatible);
  memory->SelectBitmap(backBufferBitmap);
  return memory;
}

void CHALVView::EndBufferDrawing() {
  if (m_backBufferDC) {
    m_backBufferDC->SelectBitmap(nullptr);
    m_backBufferDC.reset();
  }
  backBufferContext = nullptr;
  if (m_pDocument) m_pDocument->m_nBackBufferDrawing = 0;
}

// Full redraw: the window and (through the document's back-buffer drawing
// flag) the buffer are refilled with paper and every visible entity is
// drawn again. A 3-D view without a buffer only marks its window.
void CHALVView::RedrawView() {
  if (m_reentry.redrawing || !viewInitialised || PaintLock().held || paintLocked || m_pDocument == nullptr) return;
  const ReentryScope guard(m_reentry.redrawing);
  if (!backBufferOn && !DocumentIs2D()) {
    Invalidate(true);
    UpdateWindowNow();
    return;
  }
  std::unique_ptr<platform::MemoryDC> dc = GetWindowDC();
  dc->ResetClipRegion();
  platform::IntRect clip = LogicalClientRect();
  m_backBufferDC = backBufferOn ? MakeBufferContext(dc.get()) : nullptr;
  backBufferContext = m_backBufferDC.get();
  platform::IntRect bufferRect;
  platform::IntPoint origin;
  GetBackBufferRect(bufferRect, &origin);
  const int width = bufferRect.Width();
  const int height = bufferRect.Height();
  if (m_backBufferDC &&
      (clip.left - origin.x < 0 || width < clip.right - origin.x || clip.top - origin.y < 0 ||
       height < clip.bottom - origin.y)) {
    origin = {clip.left - (width - clip.Width()) / 2, clip.top - (height - clip.Height()) / 2};
    SetBackBufferRect(bufferRect, origin);
  }
  FillBackground(dc.get(), clip);
  m_pDocument->m_nBackBufferDrawing = 1;
  if (m_backBufferDC && scrollBarsShown) clip = {origin.x, origin.y, origin.x + width, origin.y + height};
  double box[4];
  RectToViewRect(clip, box);
  if (m_backBufferDC) FillBackBuffer(m_backBufferDC.get());
  ++paintCounters.entityWalks;
  m_pDocument->DrawAllEntities(dc.get(), this, box, drawMode, nullptr);
  m_pDocument->DrawSelectionHandlesInView(this, dc.get(), 1);
  if (cursorFeedback) DrawCursor(dc.get(), cursorPoint);
  EndBufferDrawing();
  ReleaseWindowDC(std::move(dc));
  // The whole client area is new: what waited for a repaint is done.
  m_invalid = {};
  m_eraseInvalid = false;
}

void CHALVView::SetBackBufferEnabled(bool on) {
  if (on) {
    backBufferOn = 1;
    // A buffer let go while off is made again by the next paint.
    if (backBufferBitmap == nullptr) backBufferCreated = 0;
    RedrawView();
    return;
  }
  backBufferOn = 0;
  DeleteBackBuffer();
}

bool CHALVView::OnEraseBkgnd(platform::DeviceContext* dc) {
  if (PaintLock().held || paintLocked || dc == nullptr) return true;
  platform::IntRect clip;
  dc->GetClipBox(&clip);
  FillBackground(dc, clip);
  return true;
}

// The drawing colours are exact here (no palette to realise), so a palette
// change needs no repaint.
void CHALVView::OnPaletteChanged(const CHALVView* changedBy) { (void)changedBy; }

bool CHALVView::OnQueryNewPalette() { return false; }
