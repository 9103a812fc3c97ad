#include "frame/bars/animationbar.h"

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/dialogservices.h"
#include "platform/bitmapresource.h"

namespace {

constexpr platform::ColorRef kBoxPen = 0x120000;  // 0x000012 as red, green, blue
constexpr platform::ColorRef kBlack = 0x000000;
constexpr platform::ColorRef kGrey = 0x808080;
constexpr platform::ColorRef kGreen = 0x00FF00;
constexpr unsigned kOdsDisabled = 0x0004;
constexpr int kBevel = 2;

void PaintBitmap(platform::DeviceContext& dc, const platform::Bitmap& bitmap, int x, int y) {
  platform::MemoryDC source(&dc);
  platform::Bitmap copy(bitmap.Image());
  source.SelectBitmap(&copy);
  dc.BitBlt(x, y, copy.Width(), copy.Height(), &source, 0, 0, platform::kSrcCopy);
}

}  // namespace

bool CAnimationBar::ButtonEnabled(int controlId) {
  // The buttons send the animation commands of their ids.
  const CHALVApp* app = HalvApp();
  return app && !app->IsCommandBlocked(static_cast<std::uint32_t>(controlId), 1);
}

bool CAnimationBar::DrawItem(platform::DeviceContext& dc, int controlId, const platform::Rect& item,
                             unsigned itemState, const CHALVDoc* doc) const {
  if (controlId != kDarkBoxId && controlId != kFrameNumberId && controlId != kRunIndicatorId) return false;
  if (!doc) return true;
  platform::DCStateGuard guard(&dc);
  if (controlId == kDarkBoxId) {
    guard.SelectPen(platform::SolidPen(kBoxPen));
    guard.SelectBrush(platform::Brush{platform::kBrushSolid, kSysButtonFace});
    dc.Rectangle(item.left, item.top, item.right, item.bottom);
    constexpr int kInsetX = 7;
    constexpr int kInsetY = 6;
    dc.FillRect({item.left + kInsetX, item.top + kInsetY, item.right - kInsetX, item.bottom - kInsetY},
                platform::Brush{platform::kBrushSolid, (itemState & kOdsDisabled) ? kGrey : kBlack});
    DrawButtonBorder(dc, item, itemState, kBevel);
  } else if (controlId == kFrameNumberId) {
    dc.FillRect({item.left, item.top, item.right, item.bottom}, platform::Brush{platform::kBrushSolid, kBlack});
    guard.SetTextColor(kGreen);
    // The digits themselves go through the context's text output, which the
    // owner of the bar's window supplies.
  } else {
    const bool running = doc->m_animation.playing;
    dc.FillRect({item.left, item.top, item.right, item.bottom}, platform::Brush{platform::kBrushSolid, kSysButtonHighlight});
    CHVBitmapBar bar;
    if (bar.LoadBitmap(running ? kRunningBitmap : kStoppedBitmap)) {
      const platform::Bitmap& b = bar.Well();
      PaintBitmap(dc, b, item.left + (item.Width() - b.Width()) / 2, item.top + (item.Height() - b.Height()) / 2);
    }
    DrawButtonBorder(dc, item, itemState, kBevel);
    if (running) {
      for (int y = item.top; y < item.bottom; ++y)
        for (int x = item.left; x < item.right; ++x) dc.SetPixelV(x, y, dc.GetPixel(x, y) ^ 0xFFFFFF);
    }
  }
  return true;
}

bool CHVBitmapBar::LoadBitmap(int id) {
  const platform::BitmapResource* picture = platform::FindBitmapResource(id);
  if (!picture) return false;
  well_ = platform::Bitmap(picture->width, picture->height, kSysButtonFace);
  platform::MemoryDC dc;
  dc.SelectBitmap(&well_);
  return platform::DrawBitmapResource(dc, id, 0, 0);
}

void CHVBitmapBar::CopyBitmap(platform::Bitmap& target) const {
  if (well_.IsNull()) return;
  platform::MemoryDC dc;
  dc.SelectBitmap(&target);
  dc.FillRect({0, 0, well_.Width(), well_.Height()}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  PaintBitmap(dc, well_, 0, 0);
}
