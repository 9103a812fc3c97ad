/*
 * Converts colours between RGB and hue, lightness and saturation, and runs the palette dialog on
 * top of that. The state is one hue, lightness and saturation triple: a choice in the grid, the
 * strip or the colour editor changes it and then calls FillColourLists, which rebuilds
 * m_cellColors and both selections. Drawing the grid and OnOk read m_cellColors, so the colour
 * returned is the one the selected cell shows. In the Layer page mode OnOk also recolours entities
 * before the dialog closes.
 */
#include "ui/options/colorpalette.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/command/editcolordialog.h"
#include "ui/options/toolboxdialogs.h"
#include "view/zoom.h"

namespace {

constexpr int kScale = 240;
constexpr int kHalf = 120;
constexpr int kCellPixels = 12;
constexpr int kStripItemHeight = 12;
// This is 239 / 16, so the sixteen rows run from hue 0 to about 224 and stop short of 240, which
// is the same hue as 0.
constexpr float kHueStep = 14.9375f;
constexpr int kSaturationStep = 15;
constexpr int kLightnessStep = 15;

// Gives one colour component for a hue offset x, from -80 to 320 as HlsToRgb calls it. The circle
// of 240 is cut into sectors of 40: rising from p to q, two at q, falling back, and two at p.
// Adding 20 before dividing by 40 rounds to the nearest value.
int HueValue(int p, int q, int x) {
  // A negative hue, taken as an unsigned 16-bit number, lands past the
  // last sector.
  if (x < 0) return p;
  if (x > kScale) x -= kScale;
  if (x < 40) return p + ((q - p) * x + 20) / 40;
  if (x < 120) return q;
  if (x < 160) return p + ((q - p) * (160 - x) + 20) / 40;
  return p;
}

// Scales 0 to 240 up to 0 to 255, rounded: 120 gives (30600 + 120) / 240 = 128.
int Part(int p, int q, int x) { return (HueValue(p, q, x) * 255 + kHalf) / kScale; }

std::array<std::uint8_t, 3> Bytes(std::int32_t color) {
  const auto c = static_cast<platform::ColorRef>(color);
  return {static_cast<std::uint8_t>(platform::GetRValue(c)), static_cast<std::uint8_t>(platform::GetGValue(c)),
          static_cast<std::uint8_t>(platform::GetBValue(c))};
}

}  // namespace

HlsColor RgbToHls(int r, int g, int b) {
  HlsColor out;
  const int max = std::max({r, g, b});
  const int min = std::min({r, g, b});
  out.lightness = ((max + min) * kScale + 255) / 510;
  if (max == min) {
    out.saturation = 0;
    // Greys have no hue of their own, so a fixed one is given; with saturation 0 HlsToRgb ignores
    // it, but CellOf still uses it to pick the row.
    out.hue = (max == 0 || max == 255) ? 0 : 160;
    return out;
  }
  const int d = max - min;
  const int sum = max + min;
  // Neither divisor can be zero here: max and min differ, so their sum lies strictly between 0 and
  // 510.
  out.saturation = out.lightness <= kHalf ? (d * kScale + sum / 2) / sum : (d * kScale + (510 - sum) / 2) / (510 - sum);
  const int rd = ((max - r) * 40 + d / 2) / d;
  const int gd = ((max - g) * 40 + d / 2) / d;
  const int bd = ((max - b) * 40 + d / 2) / d;
  // The largest component picks the base hue (red 0, green 80, blue 160) and the other two shift
  // it by up to 40. For 255, 0, 128 the parts are rd 0, gd 40 and bd 20, so h is -20 and wraps to
  // 220.
  int h = r == max ? bd - gd : g == max ? 80 + rd - bd : 160 + gd - rd;
  if (h < 0) h += kScale;
  if (h > kScale) h -= kScale;
  out.hue = h;
  return out;
}

std::int32_t HlsToRgb(int h, int l, int s) {
  if (s == 0) {
    const int grey = l * 255 / kScale;
    return static_cast<std::int32_t>(platform::PaletteRgb(grey, grey, grey));
  }
  // q is the highest and p the lowest component on the 240 scale. Hue 0, lightness 120, saturation
  // 240 gives q = 240 and p = 0, and the offsets 80, 0 and -80 then yield 255, 0, 0.
  const int q = l <= kHalf ? (l * (kScale + s) + kHalf) / kScale : l + s - (l * s + kHalf) / kScale;
  const int p = 2 * l - q;
  return static_cast<std::int32_t>(platform::PaletteRgb(Part(p, q, h + 80), Part(p, q, h), Part(p, q, h - 80)));
}

CColorPaletteDialog::CColorPaletteDialog(platform::MessageLoop& loop, CMainFrame& frame, int mode, std::int32_t color,
                                         platform::Dialog* owner)
    : Dialog(loop, OptionsTemplate(kTemplateId), frame.Window()),
      m_nMode(mode),
      m_crColor(color),
      frame_(frame),
      owner_(owner) {}

int CColorPaletteDialog::CellOf(float hue, float saturation) {
  // Rows follow hue, columns run from full saturation downwards. Hue 100 and saturation 200 round
  // to row 7 and column 3, cell 115. The clamp is needed at the ends: hue 239 would give row 16,
  // and saturation 0 column 16.
  const int row = std::clamp(static_cast<int>(std::lround(hue / kHueStep)), 0, kSteps - 1);
  const int column = std::clamp(static_cast<int>(std::lround((kScale - saturation) / kSaturationStep)), 0, kSteps - 1);
  return row * kSteps + column;
}

std::int32_t CColorPaletteDialog::StripColor(int item) const {
  // Item 0 is lightness 240 (white) and item 15 is lightness 15, so the strip has no item for pure
  // black.
  const int lightness = kLightnessStep * (kSteps - item);
  return HlsToRgb(static_cast<int>(m_fHue), lightness, static_cast<int>(m_fSaturation));
}

void CColorPaletteDialog::FillColourLists() {
  // While this is set, WindowProc ignores selection changes from both lists; otherwise one raised
  // by the refill could call back into this function.
  filling_ = true;
  const int chosen = CellOf(m_fHue, m_fSaturation);
  const int lightness = static_cast<int>(m_fLightness);
  platform::ListBoxSink* grid = ListBox(kGrid);
  if (grid) grid->ResetContent();
  for (int k = 0; k < kCells; ++k) {
    const int row = k / kSteps;
    const int column = k % kSteps;
    // The chosen cell takes the exact current colour instead of the cell's stepped one, so a
    // colour that falls between steps is still shown and returned.
    const std::int32_t color =
        k == chosen ? HlsToRgb(static_cast<int>(m_fHue), lightness, static_cast<int>(m_fSaturation))
                    : HlsToRgb(static_cast<int>(kHueStep * static_cast<float>(row)), lightness,
                               kScale - kSaturationStep * column);
    m_cellColors[static_cast<std::size_t>(k)] = Bytes(color);
    if (grid) grid->AddString("");
  }
  SetCurSel(kGrid, chosen);
  if (platform::ListBoxSink* strip = ListBox(kStrip)) {
    strip->ResetContent();
    for (int i = 0; i < kSteps; ++i) strip->AddString("");
  }
  // Lightness 127 gives 16 - 8 = item 8, whose own lightness is 120; the grid goes on using 127
  // until a strip item is picked. Lightness 0 would give 16 and is clamped to 15.
  SetCurSel(kStrip, std::clamp(kSteps - lightness * kSteps / kScale, 0, kSteps - 1));
  RedrawDlgItem(kGrid);
  RedrawDlgItem(kStrip);
  filling_ = false;
}

void CColorPaletteDialog::OnInitDialog() {
  SetControlNotifications(true);
  if (!frame_.GetActiveChildDocument()) return;
  SetListItemHeight(kGrid, kCellPixels);
  SetListColumnWidth(kGrid, kCellPixels);
  SetListItemHeight(kStrip, kStripItemHeight);
  std::int32_t start = m_crColor;
  if (m_nMode == kModeLayerPage) {
    // The colour of the first entity on the current layer.
    const CHALVDoc& doc = *frame_.GetActiveChildDocument();
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i)
      if (doc.GetEntityLayer(i) == doc.m_nLayer) {
        start = doc.GetEntityColor(i);
        break;
      }
  }
  // With -1 the member defaults stay: hue 0, lightness 120 and saturation 240, which is pure red.
  if (start != -1) {
    const std::array<std::uint8_t, 3> rgb = Bytes(start);
    const HlsColor hls = RgbToHls(rgb[0], rgb[1], rgb[2]);
    m_fHue = static_cast<float>(hls.hue);
    m_fLightness = static_cast<float>(hls.lightness);
    m_fSaturation = static_cast<float>(hls.saturation);
  }
  FillColourLists();
}

void CColorPaletteDialog::OnGridSelection() {
  const int k = GetCurSel(kGrid);
  if (k < 0) return;
  const int row = k / kSteps;
  const int column = k % kSteps;
  // The cell's own hue and saturation; the strip follows.
  if (k != CellOf(m_fHue, m_fSaturation)) {
    // Only a different cell snaps to the steps, so choosing the shown cell again keeps an exact
    // colour. Cell 35 is row 2, column 3: hue 29.875 and saturation 195.
    m_fHue = kHueStep * static_cast<float>(row);
    m_fSaturation = static_cast<float>(kScale - kSaturationStep * column);
  }
  FillColourLists();
}

void CColorPaletteDialog::OnStripSelection() {
  const int item = GetCurSel(kStrip);
  if (item < 0) return;
  m_fLightness = static_cast<float>((kSteps - item) * kScale / kSteps);
  FillColourLists();
}

void CColorPaletteDialog::OnGridDoubleClick() {
  const int k = GetCurSel(kGrid);
  if (k < 0 || !Loop()) return;
  const auto& cell = m_cellColors[static_cast<std::size_t>(k)];
  const std::optional<platform::ColorRef> mixed =
      RunEditColorDialog(*Loop(), platform::PaletteRgb(cell[0], cell[1], cell[2]));
  if (!mixed) return;
  // This takes effect at once; closing the palette with Cancel does not put the former current
  // colour back.
  if (CHALVApp* app = HalvApp()) app->m_crCurrentColor = static_cast<std::int32_t>(*mixed);
  const std::array<std::uint8_t, 3> rgb = Bytes(static_cast<std::int32_t>(*mixed));
  const HlsColor hls = RgbToHls(rgb[0], rgb[1], rgb[2]);
  m_fHue = static_cast<float>(hls.hue);
  m_fLightness = static_cast<float>(hls.lightness);
  m_fSaturation = static_cast<float>(hls.saturation);
  FillColourLists();
}

void CColorPaletteDialog::RecolourSelectedLayers(std::int32_t color) {
  CHALVDoc* doc = frame_.GetActiveChildDocument();
  if (!doc || !owner_) return;
  const std::vector<int> rows = owner_->GetSelectedItems(kOwnerLayerList);
  // The selected row numbers are compared directly with entity layer numbers, so row n of the
  // owner's list must stand for layer n.
  const std::set<int> layers(rows.begin(), rows.end());
  if (layers.empty()) return;
  // Must match the test in the loop below, so that the undo step covers exactly the entities that
  // change.
  const auto onLayer = [&](const EntityRecord& r, std::int32_t) { return layers.count(r.layer) != 0 && r.color != color; };
  // If the step was not saved, nothing is recoloured, which keeps every change made here undoable.
  if (SaveUndoStepWhere(*doc, onLayer) != UndoSaveOutcome::kSaved) return;
  bool changed = false;
  for (std::int32_t i = 0; i < doc->GetEntityCount(); ++i) {
    if (!layers.count(doc->GetEntityLayer(i)) || doc->GetEntityColor(i) == color) continue;
    doc->SetEntityColor(i, color);
    changed = true;
  }
  FinishUndoStep(*doc);
  if (!changed) return;
  doc->SetModifiedFlag();
  CHALVZoom zoom(doc);
  zoom.RegenerateAll();
}

void CColorPaletteDialog::OnOk() {
  if (frame_.GetActiveChildDocument()) {
    // Without a selected cell m_crColor keeps the value it came in with and no layer is
    // recoloured.
    const int k = GetCurSel(kGrid);
    if (k >= 0) {
      const auto& cell = m_cellColors[static_cast<std::size_t>(k)];
      m_crColor = static_cast<std::int32_t>(platform::PaletteRgb(cell[0], cell[1], cell[2]));
      if (m_nMode == kModeLayerPage) RecolourSelectedLayers(m_crColor);
    }
  }
  EndDialog(platform::kIdOkButton);
}

void CColorPaletteDialog::DrawCell(const platform::DrawItem& item) {
  if (!item.dc || item.item < 0 || !frame_.GetActiveChildDocument()) return;
  std::int32_t color = 0;
  if (item.controlId == kGrid) {
    if (item.item >= kCells) return;
    const auto& cell = m_cellColors[static_cast<std::size_t>(item.item)];
    color = static_cast<std::int32_t>(platform::Rgb(cell[0], cell[1], cell[2]));
  } else {
    if (item.item >= kSteps) return;
    // Drops the palette-relative high byte that HlsToRgb sets, leaving a plain RGB value for the
    // brush, as the grid cells use.
    color = StripColor(item.item) & 0xFFFFFF;
  }
  const platform::Rect& r = item.rect;
  // The one-pixel margin left around the fill is where the frame of a pressed item goes.
  item.dc->FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                    platform::Brush{platform::kBrushSolid, static_cast<platform::ColorRef>(color)});
  if (item.pressed) {
    const platform::Brush frame{platform::kBrushSolid, kSysButtonText};
    item.dc->FillRect({r.left, r.top, r.right, r.top + 1}, frame);
    item.dc->FillRect({r.left, r.bottom - 1, r.right, r.bottom}, frame);
    item.dc->FillRect({r.left, r.top, r.left + 1, r.bottom}, frame);
    item.dc->FillRect({r.right - 1, r.top, r.right, r.bottom}, frame);
  }
}

platform::LResult CColorPaletteDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  if (message == platform::kWmDrawItem) {
    const auto* item = reinterpret_cast<const platform::DrawItem*>(lParam);
    if (item) DrawCell(*item);
    return 1;
  }
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kGrid && code == platform::kLbnSelChange && !filling_) return OnGridSelection(), 0;
    if (id == kGrid && code == platform::kLbnDblClk) return OnGridDoubleClick(), 0;
    if (id == kStrip && code == platform::kLbnSelChange && !filling_) return OnStripSelection(), 0;
    // Both OK ids must go through OnOk, because it sets m_crColor before the dialog ends.
    if (code == 0 && (id == kOk || id == platform::kIdOkButton)) return OnOk(), 0;
    if (code == 0 && id == kCancel) return EndDialog(platform::kIdCancelButton), 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
