/*
 * Moves the general settings between a dialog page and three places: the application, the active
 * drawing and the main frame. Opening the page loads members from these sources and pushes them
 * into the controls. OnOK and OnSaveAsDefault go the other way, through UpdateData and
 * DoDataExchange into the members, then through Apply into the targets. The coordinate system,
 * angle convention and working plane have no members, so their controls hold the state until Apply
 * reads them. Apply compares old with new where a change costs a redraw or a timer restart, so it
 * reads the stored value before overwriting it.
 */
#include "ui/options/generalpage.h"

#include <algorithm>
#include <string>

#include "app/coresettings.h"
#include "app/settingsfile.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "platform/window/viewwidget.h"
#include "ui/dialogs/tools/numericformat.h"
#include "ui/options/movelayerdialog.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

// The built-in text stands behind this string resource and must keep the same %1 and %2 marks,
// which MinutesRangeText fills in.
constexpr unsigned kMsgIntegerRange = 61714;
constexpr char kIntegerRangeFallback[] = "Please enter an integer between %1 and %2.";
constexpr unsigned kGroupGeneral = 1;

// Puts the two limits into the message, which then reads "between 1 and 1000" with the built-in
// text. A text lacking one of the marks is used without that number, as each mark is looked for on
// its own.
std::string MinutesRangeText() {
  std::string text = platform::ResString(kMsgIntegerRange, kIntegerRangeFallback);
  if (const auto at = text.find("%1"); at != std::string::npos)
    text.replace(at, 2, std::to_string(CGeneralPage::kFewestMinutes));
  if (const auto at = text.find("%2"); at != std::string::npos)
    text.replace(at, 2, std::to_string(CGeneralPage::kMostMinutes));
  return text;
}

// Tells WindowProc which clicks count as a change to the page. The answer decides only whether
// SetModified is called; the message goes on to the base class either way.
bool Marks(int id) {
  switch (id) {
    case CGeneralPage::kBoundingBox:
    case CGeneralPage::kSaveParam:
    case CGeneralPage::kSavePreview:
    case CGeneralPage::kSelectCreated:
    case CGeneralPage::kShadeCreated:
    case CGeneralPage::kSingleLine:
    case CGeneralPage::kToolTips:
    case CGeneralPage::kOutline:
    case CGeneralPage::kGroupCreated:
    case CGeneralPage::kOffScreen:
    case CGeneralPage::kLeftHand:
    case CGeneralPage::kRightHand:
    case CGeneralPage::kMathematical:
    case CGeneralPage::kGeographical:
    case CGeneralPage::kPlaneXY:
    case CGeneralPage::kPlaneZY:
    case CGeneralPage::kPlaneXZ: return true;
    default: return false;
  }
}

}  // namespace

CGeneralPage::CGeneralPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageGeneral) {
  // The values are control, lowest, highest, decimals, kind and default, so the coordinate
  // precision runs from -7 to 15 and starts at 2. SetNumbers gets pointers to the members, which
  // therefore have to live as long as the page uses them.
  m_coordPrecision = {kCoordPrecision, -7, 15, 0, kPagePlainNumber, 2};
  m_anglePrecision = {kAnglePrecision, 0, 15, 0, kPagePlainNumber, 0};
  SetNumbers({&m_coordPrecision, &m_anglePrecision});
}

void CGeneralPage::OnInitDialog() {
  SetControlNotifications(true);
  CHALVDoc* doc = Document();
  CHALVView* view = doc ? doc->ActiveDrawingView() : nullptr;
  // A live view tells the true state of its own buffer; the frame's flag serves when no view is
  // there to ask.
  m_bOffScreen = view ? view->backBufferOn != 0 : frame_.m_bOffScreenBitmap;
  if (!view) {
    EnableDlgItem(kOffScreen, false);
    EnableDlgItem(kBoundingBox, false);
  }
  m_bToolTips = frame_.m_bShowToolTips;
  if (const CHALVApp* app = HalvApp()) {
    m_bSaveParam = app->m_nSaveParam != 0;
    m_bSavePreview = app->m_nSavePreviewBitmap != 0;
    m_bSelectCreated = app->m_nSelectAsCreated != 0;
    m_bGroupCreated = app->m_nGroupAsCreated != 0;
    m_bShadeCreated = app->m_nShadingMode != 0;
    m_bBackward = app->m_nDisplayBackward != 0;
    m_coordPrecision.Load(app->m_nCoordPrec);
    m_anglePrecision.Load(app->m_nAnglePrec);
    // In a 2-D drawing both coordinate system buttons are disabled and left unchecked. Apply tests
    // the enabled state for this reason, as an unchecked left-hand button would otherwise read as
    // right-hand.
    const bool flat = doc && doc->m_n2DDrawing != 0;
    EnableDlgItem(kLeftHand, !flat);
    EnableDlgItem(kRightHand, !flat);
    CheckDlgButton(kLeftHand, !flat && app->m_nCoordSystem == -1);
    CheckDlgButton(kRightHand, !flat && app->m_nCoordSystem != -1);
    CheckDlgButton(kMathematical, app->m_nGeographicAngle == 0);
    CheckDlgButton(kGeographical, app->m_nGeographicAngle != 0);
    const int plane = app->m_n2dWorkingPlane;
    CheckDlgButton(kPlaneXY, plane == 0);
    CheckDlgButton(kPlaneZY, plane == 1);
    // Every stored plane other than 0 and 1 shows as X-Z, so one button of the three is checked
    // whatever the value.
    CheckDlgButton(kPlaneXZ, plane != 0 && plane != 1);
  }
  if (doc) {
    m_bOutline = doc->m_nFillOutlineText == 0;
    m_bBoundingBox = doc->GetDragFeedbackMode() == 1;
    m_bSingleLine = doc->m_nUseSingleLine != 0;
    if (doc->m_bAnimationMode) EnableDlgItem(kShadeCreated, false);
  }
  m_bAutoSave = frame_.m_autoSave.mode != 0;
  // A stored interval outside 1 to 1000 is pulled to the nearer limit here. A stored 0 shows as 1,
  // and Apply then sees a difference from the frame and stores the 1.
  m_nMinutes = std::clamp(frame_.m_autoSave.minutes, kFewestMinutes, kMostMinutes);
  // This copies the members into the controls, so it has to follow all the loading above.
  UpdateData(false);
  ShowSaveAsDefault();
  SetFocusToDlgItem(kOffScreen);
}

// One table serves both directions, so a new check box with a member needs one more pair here and
// a load in OnInitDialog.
void CGeneralPage::DoDataExchange(bool save) {
  const std::pair<int, bool*> checks[] = {
      {kBoundingBox, &m_bBoundingBox}, {kSaveParam, &m_bSaveParam},       {kSavePreview, &m_bSavePreview},
      {kSelectCreated, &m_bSelectCreated}, {kShadeCreated, &m_bShadeCreated}, {kSingleLine, &m_bSingleLine},
      {kAutoSave, &m_bAutoSave},       {kToolTips, &m_bToolTips},         {kOutline, &m_bOutline},
      {kGroupCreated, &m_bGroupCreated}, {kOffScreen, &m_bOffScreen},     {kBackward, &m_bBackward},
  };
  for (const auto& [id, member] : checks) {
    if (save) *member = IsDlgButtonChecked(id);
    else CheckDlgButton(id, *member);
  }
  if (save) {
    std::int32_t minutes = 0;
    // The limits are tested before m_nMinutes is touched, so the member keeps its last good value.
    // With 10 held and 1500 typed, the message appears, the box returns to 10 and the exchange is
    // marked as failed.
    if (!ReadDialogInteger(GetDlgItemText(kMinutes), minutes) || minutes < kFewestMinutes ||
        minutes > kMostMinutes) {
      // Shown once per refusal: the sheet stays on the page.
      if (CHALVApp* app = HalvApp()) app->ShowMessageBox(MinutesRangeText());
      SetDlgItemText(kMinutes, std::to_string(m_nMinutes));
      SetFocusToDlgItem(kMinutes);
      MarkError();
    } else {
      m_nMinutes = minutes;
    }
  } else {
    SetDlgItemText(kMinutes, std::to_string(m_nMinutes));
  }
  ExchangeNumber(save, m_coordPrecision);
  ExchangeNumber(save, m_anglePrecision);
}

// Expects the members to be filled by UpdateData(true) first, and reads the button groups straight
// from the controls. Nothing is applied without an application object.
void CGeneralPage::Apply(CHALVDoc& doc) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  CHALVDoc* current = app->GetCurrentDocument();
  // 1-2: off-screen drawing; without it the drag shows the bounding box.
  frame_.m_bOffScreenBitmap = m_bOffScreen;
  if (CHALVView* view = doc.ActiveDrawingView(); view && (view->backBufferOn != 0) != m_bOffScreen)
    view->SetBackBufferEnabled(m_bOffScreen);
  // The bounding box is forced when off-screen drawing is off: with both boxes unchecked the
  // drawing still gets 1.
  const bool boundingBox = m_bBoundingBox || !m_bOffScreen;
  app->m_nDisplayBackward = m_bBackward ? 1 : 0;
  doc.SetUseBoundingBox(boundingBox ? 1 : 0);
  // 3-4: option boxes and tips.
  doc.m_nUseSingleLine = m_bSingleLine ? 1 : 0;
  if (m_bSingleLine) doc.m_nCommandDialogShown = 1;
  frame_.m_bShowToolTips = m_bToolTips;
  // 5: the texts drawn again as outlines or filled, once, when that changed.
  if (m_bOutline != (doc.m_nFillOutlineText == 0)) {
    doc.m_bFillText = m_bOutline;
    doc.m_nFillOutlineText = m_bOutline ? 1 : 0;
    CHALVZoom zoom(&doc);
    zoom.ToggleTextOutline();
  }
  // 6-7: what new objects get.
  app->m_nShadingMode = m_bShadeCreated ? 1 : 0;
  app->m_nSelectAsCreated = m_bSelectCreated ? 1 : 0;
  app->m_nGroupAsCreated = m_bGroupCreated ? 1 : 0;
  app->m_nSaveParam = m_bSaveParam ? 1 : 0;
  if (current) current->m_bSaveParameter = m_bSaveParam;
  app->m_nSavePreviewBitmap = m_bSavePreview ? 1 : 0;
  // 8: a 2-D drawing shows no coordinate system: the 3-D one stays.
  if (IsDlgItemEnabled(kLeftHand)) app->m_nCoordSystem = IsDlgButtonChecked(kLeftHand) ? -1 : 1;
  app->m_nGeographicAngle = IsDlgButtonChecked(kMathematical) ? 0 : 1;
  // 9: the working plane, laid again through a 2-D drawing when it changed.
  const std::int32_t plane = IsDlgButtonChecked(kPlaneXY) ? 0 : IsDlgButtonChecked(kPlaneZY) ? 1 : 2;
  // The comparison has to come before the store on the next line, or no change would ever be seen.
  const bool planeChanged = plane != app->m_n2dWorkingPlane;
  app->m_n2dWorkingPlane = plane;
  if (planeChanged && doc.m_n2DDrawing != 0) {
    CHALVZoom zoom(&doc);
    zoom.ApplyTwoDimWorkingPlane();
  }
  // 10: the precisions.
  if (!m_coordPrecision.keepStored) app->m_nCoordPrec = static_cast<std::int32_t>(m_coordPrecision.value);
  if (!m_anglePrecision.keepStored) app->m_nAnglePrec = static_cast<std::int32_t>(m_anglePrecision.value);
  // 12: the autosave timer started anew with a changed setting.
  const std::int32_t mode = m_bAutoSave ? 1 : 0;
  // Both modes are brought to 0 or 1 before comparing, so any nonzero stored mode equals a checked
  // box. With equal minutes too, the running timer is not disturbed.
  if (mode != (frame_.m_autoSave.mode != 0 ? 1 : 0) || m_nMinutes != frame_.m_autoSave.minutes) {
    frame_.m_autoSave.pending = false;
    frame_.m_autoSave.mode = mode;
    frame_.m_autoSave.minutes = m_nMinutes;
    frame_.RestartAutoSaveTimer();
  }
}

// A refused entry ends here with nothing applied and the page not recorded as the last one. The
// defaults are taken after Apply, since they come from the drawing it has just changed.
void CGeneralPage::OnOK() {
  if (!UpdateData(true)) return;
  CHALVDoc* doc = Document();
  if (!doc) return;
  Apply(*doc);
  if (CHALVApp* app = HalvApp()) app->TakeDefaultsFromDocument(kGroupGeneral);
  RecordLastPage();
}

void CGeneralPage::OnSaveAsDefault() {
  UpdateData(true);
  CHALVDoc* doc = Document();
  if (!doc) return;
  Apply(*doc);
  // Saving follows Apply so that the settings written are the ones just set.
  if (CHALVApp* app = HalvApp()) app->SaveSettings(kSettingsGeneral);
  // The frame's two switches of the group, which it also writes at exit.
  WriteIniInt("General Options", "OffScreenBitmap", frame_.m_bOffScreenBitmap ? 1 : 0);
  WriteIniInt("General Options", "ShowToolTips", frame_.m_bShowToolTips ? 1 : 0);
}

// The chosen formats go straight into the application when the dialog closes, without waiting for
// OK or passing through Apply. The inner block ends the modal scope before they are copied back.
void CGeneralPage::OnNumericFormat() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  CNumericFormatDialog dialog(*Loop(), app->m_nCoordFormat, app->m_nAngleFormat, frame_.Window());
  {
    ModalScope modal(&frame_);
    dialog.DoModal();
  }
  app->m_nCoordFormat = dialog.m_nCoordFormat;
  app->m_nAngleFormat = dialog.m_nAngleFormat;
}

// Changes the text in the box alone; m_nMinutes follows at the next UpdateData(true). The clamp
// holds the ends, so stepping up from 1000 stays at 1000 and down from 1 stays at 1.
void CGeneralPage::StepMinutes(int step) {
  std::int32_t minutes = m_nMinutes;
  ReadDialogInteger(GetDlgItemText(kMinutes), minutes);
  minutes = std::clamp(minutes + step, kFewestMinutes, kMostMinutes);
  SetDlgItemText(kMinutes, std::to_string(minutes));
}

platform::LResult CGeneralPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  // Here lParam is compared with the spinner's control id, so scrolling from any other control
  // goes on to the base class.
  if (message == platform::kWmVScroll && static_cast<int>(lParam) == kMinutesSpinner) {
    StepMinutes((wParam & 0xFFFF) == platform::kSbLineUp ? 1 : -1);
    return 0;
  }
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    if (id == kSaveAsDefaultButton) return OnSaveAsDefault(), 0;
    if (id == kNumericFormat) return OnNumericFormat(), 0;
    if (Marks(id)) SetModified();
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
