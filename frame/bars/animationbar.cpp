/*
 * Builds the animation bar's window from its dialog template, paints it, and posts a command when
 * one of its buttons is clicked. Create turns the template's controls into a list of pixel
 * rectangles, and both painting and hit testing work from that list. The window's handlers capture
 * the bar object, so it must stay at its address while the window lives. Painting asks the links
 * for the active drawing each time, and clicks go out through the links as command ids. The bitmap
 * bar at the end supplies the run indicator's picture.
 */
#include "frame/bars/animationbar.h"

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/dialogservices.h"
#include "platform/draw/bitmapresource.h"
#include "platform/dialogs/dialog.h"

namespace {

constexpr platform::ColorRef kBoxPen = 0x120000;  // 0x000012 as red, green, blue
constexpr platform::ColorRef kBlack = 0x000000;
constexpr platform::ColorRef kGrey = 0x808080;
constexpr platform::ColorRef kGreen = 0x00FF00;
constexpr unsigned kOdsDisabled = 0x0004;
constexpr int kBevel = 2;

// Draws from a private copy, so the caller's const bitmap is not itself selected into a context.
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
  // The control id doubles as the command id. Without an application the button counts as
  // disabled.
  return app && !app->IsCommandBlocked(static_cast<std::uint32_t>(controlId), 1);
}

bool CAnimationBar::DrawItem(platform::DeviceContext& dc, int controlId, const platform::Rect& item,
                             unsigned itemState, const CHALVDoc* doc) const {
  // The id is tested before the drawing: a foreign id gives false even without a drawing, while a
  // known id without one gives true and paints nothing.
  if (controlId != kDarkBoxId && controlId != kFrameNumberId && controlId != kRunIndicatorId) return false;
  if (!doc) return true;
  platform::DCStateGuard guard(&dc);
  if (controlId == kDarkBoxId) {
    guard.SelectPen(platform::SolidPen(kBoxPen));
    guard.SelectBrush(platform::Brush{platform::kBrushSolid, kSysButtonFace});
    dc.Rectangle(item.left, item.top, item.right, item.bottom);
    constexpr int kInsetX = 7;
    constexpr int kInsetY = 6;
    // The inner fill leaves a margin of 7 pixels at the sides and 6 above and below, so a 40 by 30
    // item gets a 26 by 18 box. PaintItems passes state 0, which makes it black there.
    dc.FillRect({item.left + kInsetX, item.top + kInsetY, item.right - kInsetX, item.bottom - kInsetY},
                platform::Brush{platform::kBrushSolid, (itemState & kOdsDisabled) ? kGrey : kBlack});
    DrawButtonBorder(dc, item, itemState, kBevel);
  } else if (controlId == kFrameNumberId) {
    dc.FillRect({item.left, item.top, item.right, item.bottom}, platform::Brush{platform::kBrushSolid, kBlack});
    guard.SetTextColor(kGreen);
    guard.SetBkMode(platform::kTransparent);
    constexpr int kTextTop = 3;
    // The alignment is set on the context itself and not through the guard, so the old value is
    // kept and put back by hand below.
    const unsigned align = dc.SetTextAlign(platform::kTaCenter | platform::kTaTop);
    dc.TextOut((item.left + item.right) / 2, item.top + kTextTop, m_strFrame);
    dc.SetTextAlign(align);
  } else {
    const bool running = doc->m_animation.playing;
    dc.FillRect({item.left, item.top, item.right, item.bottom}, platform::Brush{platform::kBrushSolid, kSysButtonHighlight});
    CHVBitmapBar bar;
    // If the picture is missing, the item still gets its highlight background and border.
    if (bar.LoadBitmap(running ? kRunningBitmap : kStoppedBitmap)) {
      const platform::Bitmap& b = bar.Well();
      // Centres the picture: one 20 pixels wide in a 30 pixel item starts 5 pixels in.
      PaintBitmap(dc, b, item.left + (item.Width() - b.Width()) / 2, item.top + (item.Height() - b.Height()) / 2);
    }
    DrawButtonBorder(dc, item, itemState, kBevel);
    // Inverts each pixel of the item, so 0xC0C0C0 becomes 0x3F3F3F. It must come last, because it
    // flips the picture and border already drawn.
    if (running) {
      for (int y = item.top; y < item.bottom; ++y)
        for (int x = item.left; x < item.right; ++x) dc.SetPixelV(x, y, dc.GetPixel(x, y) ^ 0xFFFFFF);
    }
  }
  return true;
}

void CAnimationBar::SetFrameText(std::string text) {
  // The text is kept even before the window exists, and the first paint then shows it.
  m_strFrame = std::move(text);
  if (window_) window_->InvalidateRect(ItemRect(kFrameNumberId));
}

bool CAnimationBar::Create(Links links) {
  // A second call leaves the existing window and its links as they are.
  if (window_) return false;
  const platform::DialogTemplate* pattern = platform::FindDialogTemplate(kTemplateId);
  if (!pattern) return false;
  links_ = std::move(links);
  // Dialog units scale with the template's font, so the base units come first and serve both the
  // items and the client size.
  const platform::DialogBaseUnits base = platform::BaseUnitsForFont(pattern->fontPoints, pattern->fontFace);
  items_.clear();
  for (const platform::DialogControlTemplate& c : pattern->controls)
    items_.push_back({c.id, platform::DialogUnitsToPixels(c.rect, base), c.text, c.style.ownerDraw});
  window_ = std::make_unique<platform::ControlBarWindow>(kBarId);
  window_->SetClientSize(platform::DialogUnitsToPixelsX(pattern->width, base),
                         platform::DialogUnitsToPixelsY(pattern->height, base));
  // The enabled state is worked out inside the callback and not stored, so it follows the
  // application's current answer. Owner-drawn items get no face here.
  window_->SetButtonFaces([this] {
    std::vector<platform::BarButtonFace> faces;
    for (const Item& item : items_)
      if (!item.ownerDrawn) faces.push_back({item.rect, false, !ButtonEnabled(item.id), -1});
    return faces;
  });
  window_->SetPaintHandler([this](platform::DeviceContext& dc, int, int) { PaintItems(dc); });
  window_->SetLeftButtonHandler([this](int x, int y) {
    for (const Item& item : items_) {
      // Of the owner-drawn items the dark box (Stop) and the run indicator
      // (the loop switch) are buttons too; the frame number is not.
      if (item.id == kFrameNumberId || !item.rect.Contains(x, y)) continue;
      // A click on a disabled button posts nothing but still counts as handled.
      if (ButtonEnabled(item.id) && links_.postCommand) links_.postCommand(static_cast<std::uint16_t>(item.id));
      return true;
    }
    return false;
  });
  return true;
}

platform::Rect CAnimationBar::ItemRect(int controlId) const {
  for (const Item& item : items_)
    if (item.id == controlId) return item.rect;
  return {};
}

void CAnimationBar::PaintItems(platform::DeviceContext& dc) const {
  // Without a drawing the owner-drawn items stay blank, but the buttons' texts are still painted.
  const CHALVDoc* doc = links_.activeDocument ? links_.activeDocument() : nullptr;
  for (const Item& item : items_) {
    if (item.ownerDrawn) {
      DrawItem(dc, item.id, item.rect, 0, doc);
      continue;
    }
    platform::DCStateGuard guard(&dc);
    guard.SetTextColor(ButtonEnabled(item.id) ? kBlack : kGrey);
    guard.SetBkMode(platform::kTransparent);
    const unsigned align = dc.SetTextAlign(platform::kTaCenter | platform::kTaTop);
    // Centres the text by its measured height: 12 pixels of text in a 20 pixel button start 4
    // pixels down.
    const int textHeight = dc.GetTextExtent(item.text).y;
    dc.TextOut((item.rect.left + item.rect.right) / 2, item.rect.top + (item.rect.Height() - textHeight) / 2, item.text);
    dc.SetTextAlign(align);
  }
}

bool CHVBitmapBar::LoadBitmap(int id) {
  const platform::BitmapResource* picture = platform::FindBitmapResource(id);
  if (!picture) return false;
  // The well starts as plain button face, which shows wherever the picture leaves pixels
  // unpainted. When no picture is found, the previous well is kept.
  well_ = platform::Bitmap(picture->width, picture->height, kSysButtonFace);
  platform::MemoryDC dc;
  dc.SelectBitmap(&well_);
  return platform::DrawBitmapResource(dc, id, 0, 0);
}

void CHVBitmapBar::CopyBitmap(platform::Bitmap& target) const {
  if (well_.IsNull()) return;
  platform::MemoryDC dc;
  dc.SelectBitmap(&target);
  // Only the well's area is overwritten; a larger target keeps the rest of its content.
  dc.FillRect({0, 0, well_.Width(), well_.Height()}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  PaintBitmap(dc, well_, 0, 0);
}
