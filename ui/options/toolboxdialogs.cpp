/*
 * Runs three small dialogs that share one pattern: OnInitDialog fills the controls, and WindowProc
 * copies them back into public members on OK before ending the dialog. Messages a dialog does not
 * handle go on to the base class. The caller reads the members after the dialog closes. Two
 * dialogs also write outside themselves: the button dialog stores a chosen bitmap path in the
 * caller's string straight away, and the coordinate dialog updates the frame's switches on OK.
 */
#include "ui/options/toolboxdialogs.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/mainframe.h"
#include "platform/draw/buttonstrip.h"
#include "platform/dialogs/filedialog.h"
#include "platform/system/stringtable.h"

// The empty template is static so that the returned reference stays valid after the call.
const platform::DialogTemplate& OptionsTemplate(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

namespace {

void Show(const std::string& text) {
  ModalScope modal(AppMainFrame());
  if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text);
}

void CenterOverMainFrame(platform::Dialog& dialog) {
  if (const CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(dialog);
}

// A button click arrives with code 0 (BN_CLICKED in Win32). Testing the code keeps other
// notifications from the same control from being taken for a click.
bool IsCommand(platform::WParam wParam, int id) {
  return platform::CommandIdOf(wParam) == id && platform::CommandOriginOf(wParam) == 0;
}

constexpr unsigned kOfnHideReadOnlyFileMustExist = 0x1004;
constexpr const char* kBitmapFilter = "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";

}  // namespace

// ---- Assign Button -----------------------------------------------------------------------

CAssignButtonDialog::CAssignButtonDialog(platform::MessageLoop& loop, std::string& externalBitmap,
                                         const platform::FrameWindow* owner)
    : Dialog(loop, OptionsTemplate(kTemplateId), owner), externalBitmap_(externalBitmap) {}

void CAssignButtonDialog::OnInitDialog() {
  // The library's first images, whatever the strip's width: a missing one
  // shows an empty cell.
  SetListViewImageSize(kLibraryList, kLibraryImageWidth, kLibraryImageHeight);
  const platform::Image* strip = platform::FindButtonStrip(kLibraryBitmap);
  for (int i = 0; i < kLibraryImages; ++i) {
    // An image counts only if it lies wholly within the strip. In a strip 100 pixels wide, i = 5
    // ends at 96 and is copied, while i = 6 would end at 112 and gets an empty cell. Every row is
    // inserted either way, so the row index equals the image number.
    const bool inStrip = strip && (i + 1) * kLibraryImageWidth <= strip->Width();
    const platform::Image image =
        inStrip ? strip->Copy(i * kLibraryImageWidth, 0, kLibraryImageWidth, kLibraryImageHeight) : platform::Image();
    InsertListViewItem(kLibraryList, i, "", image);
  }
  SetCurSel(kLibraryList, m_nImageIndex);
  SetMode(kLibraryMode);
  CenterOverMainFrame(*this);
}

// Sets all three mode buttons in one pass, so exactly one is checked, and enables only the input
// that belongs to it. What the other inputs hold is kept.
void CAssignButtonDialog::SetMode(int modeButton) {
  for (int id : {kLibraryMode, kTextMode, kExternalMode}) CheckDlgButton(id, id == modeButton);
  EnableDlgItem(kLibraryList, modeButton == kLibraryMode);
  EnableDlgItem(kTextField, modeButton == kTextMode);
  EnableDlgItem(kExternalButton, modeButton == kExternalMode);
}

void CAssignButtonDialog::OnExternalBitmap() {
  platform::FileDialogRequest request;
  request.title = platform::ResString(kTitleString, "Load External Bitmap for Button");
  request.flags = kOfnHideReadOnlyFileMustExist;
  request.filters = platform::ParseFilterText(kBitmapFilter);
  const CHALVApp* app = HalvApp();
  const platform::FileDialogResult result =
      platform::RunFileDialog(request, nullptr, app ? app->m_fileDialogPresenter : platform::FileDialogPresenter());
  if (!result.confirmed) return;
  const std::string path = result.paths.empty() ? std::string() : result.paths.front();
  // Opening the file is the test, so a file that exists but cannot be read is also reported as not
  // found. The earlier path then stays in place.
  if (path.empty() || !std::ifstream(path, std::ios::binary).is_open()) {
    const std::string format = platform::ResString(kMsgNotFound, "%s was not found!");
    // The path replaces the two characters of "%s", so this size is enough. The default text has
    // 17 characters; with a 10-character path the buffer has 28 bytes and 26 are used.
    std::vector<char> text(format.size() + path.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), path.c_str());
    Show(text.data());
    return;
  }
  externalBitmap_ = path;
  SetDlgItemText(kExternalButton, path);
}

platform::LResult CAssignButtonDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    for (int id : {kLibraryMode, kTextMode, kExternalMode})
      if (IsCommand(wParam, id)) return SetMode(id), 0;
    if (IsCommand(wParam, kExternalButton)) return OnExternalBitmap(), 0;
    if (IsCommand(wParam, platform::kIdOkButton)) {
      // Library image is the fallback when neither of the other two modes is checked. Index and
      // text are read in every mode, so the caller must look at m_nMode to know which one applies;
      // a list without a selection gives index 0.
      m_nMode = IsDlgButtonChecked(kTextMode) ? 2 : IsDlgButtonChecked(kExternalMode) ? 3 : 1;
      m_nImageIndex = std::max(0, GetCurSel(kLibraryList));
      m_strText = GetDlgItemText(kTextField);
      EndDialog(platform::kIdOkButton);
      return 0;
    }
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

// ---- New Custom Toolbox ------------------------------------------------------------------

CNewToolboxDialog::CNewToolboxDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : Dialog(loop, OptionsTemplate(kTemplateId), owner) {}

void CNewToolboxDialog::OnInitDialog() {
  SetDlgItemText(kNameField, m_strName);
  CenterOverMainFrame(*this);
  SetFocusToDlgItem(kNameField);
}

platform::LResult CNewToolboxDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  if (message == platform::kWmCommand && IsCommand(wParam, platform::kIdOkButton)) {
    const std::string name = GetDlgItemText(kNameField);
    // The length is counted in bytes: 21 pass and 22 are refused. A refusal keeps the dialog open
    // and m_strName unchanged, while an empty name is accepted.
    if (name.size() > kNameMax) {
      std::string text = platform::ResString(kMsgTooLong, "Please enter no more than %1 characters.");
      // "%1" is not a printf conversion, so it is replaced by hand. A text without it is shown as
      // it stands.
      if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(kNameMax));
      Show(text);
      SetFocusToDlgItem(kNameField);
      SelectDlgItemText(kNameField);
      return 0;
    }
    m_strName = name;
    EndDialog(platform::kIdOkButton);
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

// ---- Coordinate --------------------------------------------------------------------------

namespace {
// Positions in the switch order.
constexpr std::size_t kAngle = 2, kX = 3, kDx = 4, kY = 5, kDy = 6, kZ = 7, kDz = 8;
// The working plane of a flat drawing: 0 XY, 1 ZY, anything else XZ.
constexpr std::int32_t kPlaneXy = 0;
constexpr std::int32_t kPlaneZy = 1;
}  // namespace

// Works on a copy of the frame's switches, so changes reach the frame only through OK.
CCoordinatePage::CCoordinatePage(platform::MessageLoop& loop, CMainFrame& frame, const platform::FrameWindow* owner)
    : Dialog(loop, OptionsTemplate(kTemplateId), owner), frame_(frame) {
  m_bField = frame.m_bCoordBarField;
}

// Disables the fields that do not apply to the active drawing. A flat one loses the axis outside
// its working plane: Z and DZ for XY, X and DX for ZY, otherwise Y and DY. A drawing that is not
// flat loses Angle instead. Without a document all nine boxes stay enabled.
void CCoordinatePage::OnInitDialog() {
  for (std::size_t i = 0; i < kChecks.size(); ++i) CheckDlgButton(kChecks[i], m_bField[i]);
  const CHALVDoc* doc = frame_.GetActiveChildDocument();
  if (!doc) return;
  if (doc->m_n2DDrawing) {
    const CHALVApp* app = HalvApp();
    const std::int32_t plane = app ? app->m_n2dWorkingPlane : kPlaneXy;
    const std::array<std::size_t, 2> off = plane == kPlaneXy ? std::array<std::size_t, 2>{kZ, kDz}
                                           : plane == kPlaneZy ? std::array<std::size_t, 2>{kX, kDx}
                                                               : std::array<std::size_t, 2>{kY, kDy};
    for (std::size_t i : off) EnableDlgItem(kChecks[i], false);
  } else {
    EnableDlgItem(kChecks[kAngle], false);
  }
}

// After OK in a flat XY drawing, for example, Z and DZ are still as the frame had them.
void CCoordinatePage::ReadChecks() {
  // A disabled box keeps the switch it showed.
  for (std::size_t i = 0; i < kChecks.size(); ++i)
    if (IsDlgItemEnabled(kChecks[i])) m_bField[i] = IsDlgButtonChecked(kChecks[i]);
}

platform::LResult CCoordinatePage::WindowProc(platform::MsgId message, platform::WParam wParam,
                                              platform::LParam lParam) {
  // Saving writes the settings file but neither touches the frame nor closes the dialog.
  // Cancelling afterwards leaves the bar as it was, with the new switches already in the file.
  if (message == platform::kWmCommand && IsCommand(wParam, kSaveAsDefault)) {
    ReadChecks();
    // The file's order: Layer, Distance, Angle, X, Y, Z, DX, DY, DZ.
    for (std::size_t i : {0, 1, 2, 3, 5, 7, 4, 6, 8}) WriteIniInt("Coord Bar", kKeys[i], m_bField[i] ? 1 : 0);
    return 0;
  }
  if (message == platform::kWmCommand && IsCommand(wParam, platform::kIdOkButton)) {
    ReadChecks();
    // The frame gets the switches before the bar lays out its controls, so the new layout can
    // follow them.
    frame_.m_bCoordBarField = m_bField;
    if (frame_.m_pCoordBar) frame_.m_pCoordBar->LayoutControls();
    EndDialog(platform::kIdOkButton);
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
