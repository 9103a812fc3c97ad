#pragma once
// The Colour Palette dialog (template 8020): a grid of 256 cells of hue
// and saturation at the lightness chosen in a strip of 16 steps beside it.
// The caller gives a mode (who asks) and a starting colour and reads the
// chosen colour after OK. Mode 1 is the Layer page's Set Color: the dialog
// itself recolours the entities of the layers selected in the page's list,
// as one undo step, and the views are drawn again once.
#include <array>
#include <cstdint>

#include "platform/dialogs/dialog.h"

class CMainFrame;

// Hue, lightness and saturation on 0 to 240; red, green and blue on 0 to
// 255 (integer arithmetic, divisions truncating).
struct HlsColor {
  int hue = 0;
  int lightness = 0;
  int saturation = 0;
};
HlsColor RgbToHls(int red, int green, int blue);
// The palette-relative colour (0x02bbggrr) of hue, lightness, saturation.
std::int32_t HlsToRgb(int hue, int lightness, int saturation);

class CColorPaletteDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8020;
  static constexpr int kGrid = 3097;
  static constexpr int kStrip = 4370;
  static constexpr int kOk = 4095;
  static constexpr int kCancel = 4096;
  static constexpr int kCells = 256;
  static constexpr int kSteps = 16;
  // The callers' modes.
  static constexpr int kModeLayerPage = 1;
  static constexpr int kModeGridPage = 2;
  static constexpr int kModeDimensionPage = 6;
  static constexpr int kModeTextPage = 7;
  static constexpr int kModeAttributePage = 8;
  // The colour of the selected entities (the Info box's Color button).
  static constexpr int kModeSelection = 10;
  static constexpr int kModeColorPage = 11;
  // The layer list of the Layer page that mode 1 reads.
  static constexpr int kOwnerLayerList = 3886;

  // `owner` is the dialog that opened it (mode 1 reads its layer list).
  CColorPaletteDialog(platform::MessageLoop& loop, CMainFrame& frame, int mode, std::int32_t color,
                      platform::Dialog* owner);

  int m_nMode;
  // In: the starting colour (-1 for none); out after OK: the chosen colour.
  std::int32_t m_crColor;
  float m_fHue = 0.0f;
  float m_fLightness = 120.0f;
  float m_fSaturation = 240.0f;
  // Red, green and blue of each cell as the grid shows it.
  std::array<std::array<std::uint8_t, 3>, kCells> m_cellColors{};

  // The grid and the strip filled anew from the current hue, lightness and
  // saturation (the grid cell of that hue and saturation shows it exactly).
  void FillColourLists();
  // The cell shown for a hue and saturation.
  static int CellOf(float hue, float saturation);

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void OnGridSelection();
  void OnStripSelection();
  void OnGridDoubleClick();
  void OnOk();
  void DrawCell(const platform::DrawItem& item);
  std::int32_t StripColor(int item) const;
  // The colours of the cells of the layers selected in the owner's list: the
  // entities on them take the colour, in one undo step.
  void RecolourSelectedLayers(std::int32_t color);
  CMainFrame& frame_;
  platform::Dialog* owner_;
  bool filling_ = false;
};
