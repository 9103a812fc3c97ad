/*
 * Shows the cursor settings of the application and writes them back, with copies for the current
 * drawing. The steps are stored in one fixed measure and shown divided by StepFactor, so
 * OnInitDialog divides and Apply multiplies by the factor of the chosen mode. OnOK and
 * OnSaveAsDefault both read the fields first and then share Apply.
 */
#include "ui/options/cursorpage.h"

#include <cmath>

#include "app/settingsfile.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/halvview.h"

namespace {

constexpr double kSmallestStep = 0.00001;
constexpr double kSmallestFixedSize = 0.0001;
constexpr double kLargest = 1e10;

double ViewScale(const CHALVDoc& doc) {
  const CHALVView* view = doc.ActiveDrawingView();
  const double scale = view ? view->GetScale() : 1.0;
  // A missing view or an unusable scale counts as 1, because OnInitDialog divides by a factor
  // built from this.
  return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

}  // namespace

CCursorPage::CCursorPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageCursor) {
  const CHALVApp* app = HalvApp();
  const int precision = app ? app->m_nCoordPrec : 2;
  m_largeStep = {kLargeStep, kSmallestStep, kLargest, precision, kPageLength, 8.0};
  m_smallStep = {kSmallStep, kSmallestStep, kLargest, precision, kPageLength, 2.0};
  m_fixedSize = {kFixedSize, kSmallestFixedSize, kLargest, 0, kPagePlainNumber, 60.0};
  SetNumbers({&m_largeStep, &m_smallStep, &m_fixedSize});
}

double CCursorPage::StepFactor(const CHALVDoc& doc, bool relativeToScreen) const {
  // With a drawing unit of 1 and a view scale of 0.5, a step shown as 8 relative to the screen is
  // stored as 4.
  return PageDrawingUnit(&doc) * (relativeToScreen ? ViewScale(doc) : 1.0);
}

void CCursorPage::OnInitDialog() {
  SetControlNotifications(true);
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = Document();
  if (!app || !doc) return;
  if (doc->m_n2DDrawing != 0) {
    EnableDlgItem(kFixedSize, false);
    EnableDlgItem(kFixedCursor, false);
    // Cleared before the kind is worked out below, so that a 2-D drawing never opens with the
    // disabled button checked. The change stays even if the page is cancelled.
    app->m_nFixedCursor = 0;
  }
  // The crosshair wins if both flags are set; the 3-D cursor is what remains when neither is.
  const int kind = app->m_nCrosshair != 0 ? kCrosshair : app->m_nFixedCursor != 0 ? kFixedCursor : kCursor3D;
  for (int id : {kCursor3D, kCrosshair, kFixedCursor}) CheckDlgButton(id, id == kind);
  const bool screen = app->m_nCursorStepMode == 1;
  CheckDlgButton(kRelativeScreen, screen);
  CheckDlgButton(kRelativeDrawing, !screen);
  const double factor = StepFactor(*doc, screen);
  // The page holds its values in single precision.
  m_largeStep.Load(static_cast<float>(app->m_dCursorStepLarge / factor));
  m_smallStep.Load(static_cast<float>(app->m_dCursorStepSmall / factor));
  m_fixedSize.Load(static_cast<float>(app->m_dFixedCursorSize));
  UpdateData(false);
  ShowSaveAsDefault();
  SetFocusToDlgItem(kCursor3D);
}

void CCursorPage::DoDataExchange(bool save) {
  ExchangeNumber(save, m_largeStep);
  ExchangeNumber(save, m_smallStep);
  ExchangeNumber(save, m_fixedSize);
}

void CCursorPage::Apply(CHALVDoc& doc) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  CHALVDoc* current = app->GetCurrentDocument();
  if (m_fixedSize.typed) app->m_dFixedCursorSize = m_fixedSize.value;
  const bool crosshair = IsDlgButtonChecked(kCrosshair);
  app->m_nCrosshair = crosshair ? 1 : 0;
  if (current) current->m_bEnableCrosshair = crosshair;
  app->m_nFixedCursor = IsDlgButtonChecked(kFixedCursor) ? 1 : 0;
  const bool screen = IsDlgButtonChecked(kRelativeScreen);
  // Must be compared before the next line overwrites the stored mode.
  const bool modeChanged = (app->m_nCursorStepMode == 1) != screen;
  app->m_nCursorStepMode = screen ? 1 : 2;
  if (current) current->m_nCursorMoveMode = static_cast<std::int16_t>(app->m_nCursorStepMode);
  // A step the user left alone keeps its stored value unless the mode
  // changed, which stores what the field shows in the new mode.
  const double factor = StepFactor(doc, screen);
  // Skipping an untouched step also spares it the single-precision rounding of the shown value.
  // After a switch from drawing to screen mode, with unit 1 and scale 0.5, an untouched 8 is
  // stored as 4, unless keepStored holds the old value.
  if (m_largeStep.typed || (modeChanged && !m_largeStep.keepStored))
    app->m_dCursorStepLarge = m_largeStep.value * factor;
  if (m_smallStep.typed || (modeChanged && !m_smallStep.keepStored))
    app->m_dCursorStepSmall = m_smallStep.value * factor;
  if (current) {
    current->m_dLCursorStepSize = app->m_dCursorStepLarge;
    current->m_dSCursorStepSize = app->m_dCursorStepSmall;
  }
}

void CCursorPage::OnOK() {
  // If the fields cannot be read, nothing is applied and the page is not recorded as the last one.
  if (!UpdateData(true)) return;
  CHALVDoc* doc = Document();
  if (!doc) return;
  Apply(*doc);
  RecordLastPage();
}

void CCursorPage::OnSaveAsDefault() {
  UpdateData(true);
  CHALVDoc* doc = Document();
  if (!doc) return;
  // Applied before saving, so that the settings written are the ones on the page.
  Apply(*doc);
  if (CHALVApp* app = HalvApp()) app->SaveSettings(kSettingsCursor);
}

platform::LResult CCursorPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    if (id == kSaveAsDefaultButton) return OnSaveAsDefault(), 0;
    // The choice buttons only mark the page here and the message still goes on to the base class;
    // their state is read in Apply.
    if (id == kCursor3D || id == kCrosshair || id == kFixedCursor || id == kRelativeScreen || id == kRelativeDrawing)
      SetModified();
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
