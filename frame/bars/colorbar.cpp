// The colour bar: one swatch per colour group, the group's eight colours in
// a fly-out while its button is held.

#include <algorithm>
#include <optional>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/colortable.h"
#include "frame/bars/toolboxes.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/editcolordialog.h"

namespace {

// A colour as a pixel; a monochrome look snaps it to black or white.
std::uint32_t SwatchPixel(std::uint32_t color, bool colour) {
  const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  if (!colour) {
    const std::uint32_t grey = (r * 30 + g * 59 + b * 11) / 100;
    return grey >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return platform::kOpaquePixel | (r << 16) | (g << 8) | b;
}

// The swatch: the colour inside a one-pixel black frame, so that light
// colours stand out from the button face.
void FillSwatch(platform::Image& well, int cell, int width, std::uint32_t pixel) {
  const int height = well.Height();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const int at = cell * width + x;
      if (at < well.Width()) well.SetPixel(at, y, edge ? 0xFF000000u : pixel);
    }
}

}  // namespace

CHVColorBar::CHVColorBar(CMainFrame& frame) : HeldButtonBar(frame, kBarId) {
  SetDoubleClickHandler([this](int x, int y) { OnLButtonDblClk(x, y); });
}

void CHVColorBar::OnLButtonDblClk(int x, int y) {
  if (frame_.m_nModal) {
    platform::MessageBeep();
    return;
  }
  KillHeldTimer();
  const int index = HitTest(x, y);
  if (index < 0 || index >= kGroupButtons || index >= ButtonCount()) return;
  const int slot = ColorSlotOfCommand(Button(index).command);
  CHALVApp* app = HalvApp();
  if (slot < 0 || !app) return;
  // The dialog mixes from the slot's colour (a click has just made it the
  // current one) with the frame's modal flag set meanwhile.
  const std::optional<platform::ColorRef> chosen =
      RunEditColorDialog(app->m_messageLoop, static_cast<platform::ColorRef>(frame_.GetColorTableEntry(slot)));
  if (chosen) {
    frame_.SetColorTableEntry(slot, *chosen);
    app->m_crCurrentColor = static_cast<std::int32_t>(*chosen);
    if (CHALVDoc* doc = frame_.GetActiveChildDocument()) doc->SyncCurrentColor();
    SetButtonColor(index, *chosen);
    RepaintNow();
  }
  ReleaseCapture();
}

CHVColorBar::~CHVColorBar() = default;

void CHVColorBar::SetButtonColor(int index, std::uint32_t color) {
  if (index < 0 || index >= ButtonCount() || ImageWell().IsNull()) return;
  const int cell = Button(index).image;
  if (cell < 0) return;
  FillSwatch(ImageWell(), cell, ImageWidth(), SwatchPixel(color, IsColorMode(CurrentButtonMode(HalvApp()))));
  ReloadImageWell();
  InvalidateButton(index);
}

std::vector<std::uint16_t> CHVColorBar::GroupOf(int button) const {
  std::vector<std::uint16_t> out;
  if (button < 0 || button >= kGroupButtons) return out;
  for (int column = 0; column < kColorsPerGroup; ++column)
    out.push_back(static_cast<std::uint16_t>(kFirstColorCommand + button * kColorsPerGroup + column));
  return out;
}

bool CHVColorBar::FillFlyout(CHorToolbox& flyout, int button) {
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(HalvApp()));
  flyout.SetImageWell(platform::Image(g.imageWidth * kColorsPerGroup, g.imageHeight), g.imageWidth, g.imageHeight);
  const bool colour = IsColorMode(CurrentButtonMode(HalvApp()));
  platform::Image well(g.imageWidth * kColorsPerGroup, g.imageHeight);
  for (int i = 0; i < kColorsPerGroup; ++i)
    FillSwatch(well, i, g.imageWidth, SwatchPixel(frame_.GetColorTableEntry(button * kColorSlotsPerRow + i), colour));
  flyout.SetImageWell(std::move(well), g.imageWidth, g.imageHeight);
  return true;
}

void CHVColorBar::SetButtonImage(std::uint16_t command, const platform::Bitmap* /*source*/, int buttonIndex,
                                 int /*imageIndex*/) {
  const int slot = ColorSlotOfCommand(command);
  if (buttonIndex < 0 || buttonIndex >= kGroupButtons || slot < 0) return;
  SetButtonCommand(buttonIndex, command);
  frame_.m_colorRowSlot[static_cast<std::size_t>(buttonIndex)] = slot;
  SetButtonColor(buttonIndex, frame_.GetColorTableEntry(slot));
}

void CHVColorBar::OnFlyoutChoice(std::uint16_t command, int ownerButton, int /*flyoutButton*/) {
  if (command) SetButtonImage(command, nullptr, ownerButton, 0);
  else ReleasePressedButton();
  CloseFlyouts();
  Repaint();
}
