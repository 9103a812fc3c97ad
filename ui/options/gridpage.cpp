/*
 * Edits the snap grid, the display grid and the grid colour of a drawing. Lengths are divided by
 * the drawing unit on the way in and multiplied by it on the way out, and pass through single
 * precision in between. A 2-D drawing uses the list of line types and a 3-D one the list of
 * planes; the other list is disabled and its setting is left as it was. Apply takes a snapshot of
 * the visible settings before writing, and redraws the views when a second snapshot differs.
 */
#include "ui/options/gridpage.h"

#include <tuple>

#include "app/settingsfile.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/options/colorpalette.h"
#include "view/pick/snapgrid.h"

namespace {

// The lower limit is above zero, so a grid spacing of 0 or less lies outside the accepted range.
constexpr double kSmallestSize = 0.00001;
constexpr double kLargestSize = 1e10;
constexpr double kFewestLines = 2;
constexpr double kMostLines = 32000;
constexpr double kDefaultSnapSize = 8.0;
constexpr double kDefaultDisplaySize = 40.0;
constexpr double kDefaultExtent = 20.0;
// The order is fixed by the stored values: a plane's index plus 1 is m_nGridType, while a type's
// index is m_nDisplayGridType2 itself. Both also run parallel to the string ids in the class.
const char* const kPlaneTexts[3] = {"X-Y Plane", "Z-Y Plane", "X-Z Plane"};
const char* const kTypeTexts[3] = {"Solid Lines", "Border Lines", "Dots"};

// The page keeps its sizes in single precision.
double Single(double value) { return static_cast<double>(static_cast<float>(value)); }

}  // namespace

CGridPage::CGridPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageGrid) {
  // The limits and defaults of the two sizes are in drawing units as shown on the page. The extent
  // is a plain number without decimals, from 2 to 32000.
  m_snapSize = {kSnapSize, kSmallestSize, kLargestSize, kEntryCoordPrecision, kPageLength, kDefaultSnapSize};
  m_displaySize = {kDisplaySize, kSmallestSize, kLargestSize, kEntryCoordPrecision, kPageLength, kDefaultDisplaySize};
  m_extent = {kExtent, kFewestLines, kMostLines, 0, kPagePlainNumber, kDefaultExtent};
  SetNumbers({&m_snapSize, &m_displaySize, &m_extent});
}

void CGridPage::OnInitDialog() {
  SetControlNotifications(true);
  CHALVDoc* doc = Document();
  if (doc) {
    // The document's lengths are divided by this unit for display. With a unit of 2, a stored
    // spacing of 16 appears as 8, and Apply multiplies it back to 16.
    const double unit = PageDrawingUnit(doc);
    m_bSnapGrid = doc->m_bShowSnapGrid;
    m_snapSize.Load(Single(doc->m_dSnapGridSpacing / unit));
    PointRecord origin{};
    SnapToGrid(nullptr, origin);
    CheckDlgButton(kDisplayGrid, doc->m_bShowGrid);
    m_displaySize.Load(Single(doc->m_dDisplayGridSize / unit));
    m_extent.Load(doc->m_nDisplayGridExtent);
    const bool flat = doc->m_n2DDrawing != 0;
    if (flat) {
      EnableDlgItem(kPlaneLabel, false);
      EnableDlgItem(kPlaneList, false);
      if (platform::ListBoxSink* list = ListBox(kTypeList))
        for (int i = 0; i < 3; ++i) list->AddString(PageString(kTypeStrings[i], kTypeTexts[i]));
      SetCurSel(kTypeList, doc->m_nDisplayGridType2);
    } else {
      if (platform::ListBoxSink* list = ListBox(kPlaneList))
        for (int i = 0; i < 3; ++i) list->AddString(PageString(kPlaneStrings[i], kPlaneTexts[i]));
      // The stored plane counts from 1 and the list from 0, so type 1 selects the first row.
      SetCurSel(kPlaneList, doc->m_nGridType - 1);
      EnableDlgItem(kTypeLabel, false);
      EnableDlgItem(kTypeList, false);
    }
  }
  // The colour comes from the application, so it is loaded even when no drawing is open.
  if (const CHALVApp* app = HalvApp()) m_crColor = app->m_crGridColor;
  UpdateData(false);
  ShowSaveAsDefault();
  SetFocusToDlgItem(kSnapGrid);
}

void CGridPage::DoDataExchange(bool save) {
  if (save) m_bSnapGrid = IsDlgButtonChecked(kSnapGrid);
  else CheckDlgButton(kSnapGrid, m_bSnapGrid);
  ExchangeNumber(save, m_snapSize);
  ExchangeNumber(save, m_displaySize);
  ExchangeNumber(save, m_extent);
  // Typed sizes are rounded the same way as loaded ones. An entry of 0.1 becomes about
  // 0.1000000015, and that is the number Apply scales.
  if (save) {
    m_snapSize.value = Single(m_snapSize.value);
    m_displaySize.value = Single(m_displaySize.value);
  }
}

void CGridPage::Apply() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  const double unit = PageDrawingUnit(doc);
  // These are the settings whose change calls for a redraw. The snap settings are not among them,
  // so altering only the snap spacing leaves the views alone.
  const auto shown = [](const CHALVDoc& d, const CHALVApp* a) {
    return std::make_tuple(d.m_bShowGrid, d.m_dDisplayGridSize, d.m_nDisplayGridExtent, d.m_nGridType,
                           d.m_nDisplayGridType2, a ? a->m_crGridColor : 0);
  };
  // Taken before the first write below; any later and part of the change would be missing from the
  // comparison.
  const auto before = shown(*doc, HalvApp());
  doc->m_bShowSnapGrid = m_bSnapGrid;
  // With keepStored set the document keeps its full double, which is not replaced by a value that
  // went through single precision and the unit.
  if (!m_snapSize.keepStored) doc->m_dSnapGridSpacing = m_snapSize.value * unit;
  doc->m_bShowGrid = IsDlgButtonChecked(kDisplayGrid);
  if (!m_displaySize.keepStored) doc->m_dDisplayGridSize = m_displaySize.value * unit;
  if (!m_extent.keepStored) doc->m_nDisplayGridExtent = static_cast<std::int32_t>(m_extent.value);
  // OnInitDialog fills only the list that fits the drawing and disables the other. Reading the
  // empty one would overwrite a setting the user was never shown.
  if (IsDlgItemEnabled(kPlaneList)) doc->m_nGridType = static_cast<std::int16_t>(GetCurSel(kPlaneList) + 1);
  if (IsDlgItemEnabled(kTypeList)) doc->m_nDisplayGridType2 = GetCurSel(kTypeList);
  if (CHALVApp* app = HalvApp()) {
    app->m_crGridColor = m_crColor;
    if (CHALVDoc* current = app->GetCurrentDocument()) current->m_crGridColor = m_crColor;
  }
  // The views show the grid anew once, when what they show of it changed.
  if (shown(*doc, HalvApp()) != before) RedrawViews(doc);
}

// Apply runs only after a successful exchange, so refused numbers do not reach the drawing.
// Without a drawing it returns at once, and the page is still recorded.
void CGridPage::OnOK() {
  if (!UpdateData(true)) return;
  Apply();
  RecordLastPage();
}

void CGridPage::OnSaveAsDefault() {
  UpdateData(true);
  Apply();
  if (CHALVApp* app = HalvApp()) app->SaveSettings(kSettingsGrid);
}

// The colour button is claimed even when no drawing is open, in which case no swatch is painted.
// Other controls are reported as not handled.
bool CGridPage::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId != kColorButton) return false;
  if (Document()) DrawColorSwatch(item, m_crColor);
  return true;
}

platform::LResult CGridPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if ((id == kPlaneList || id == kTypeList) && code == platform::kCbnSelChange) return SetModified(), 0;
    if (code == 0) {
      switch (id) {
        case kSnapGrid:
        case kDisplayGrid: SetModified(); return 0;
        case kSaveAsDefaultButton: OnSaveAsDefault(); return 0;
        case kColorButton:
          // No value means that no colour was chosen, and the old one stays. A chosen colour is
          // held in the page and shown on the button; the drawing gets it from Apply.
          if (const std::optional<std::int32_t> chosen = PickColor(CColorPaletteDialog::kModeGridPage, m_crColor)) {
            m_crColor = *chosen;
            RedrawDlgItem(kColorButton);
          }
          return 0;
        default: break;
      }
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
