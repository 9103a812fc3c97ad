/*
 * Shows measured areas and volumes in two result dialogs. The first puts texts that its caller has
 * already formatted into its fields; the second keeps the raw area and formats it again when the
 * precision or the acres switch changes. Both read their public members while the window
 * initializes, so a caller sets them before running the dialog. The precision and acres choices
 * stay in the members, where the caller can read them after OK.
 */
#include "ui/dialogs/command/measuredialogs.h"

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/format.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"

namespace {

// An id without a template gives an empty one; it is static, so the returned reference stays
// valid.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

// "CoordFormat", the feet-and-inch formats read as decimals.
int AreaFormat() {
  const CHALVApp* app = HalvApp();
  const int format = app ? app->m_nCoordFormat : 0;
  return format == 2 || format == 3 ? 0 : format;
}

void CenterOverFrame(platform::Dialog& dialog) {
  const CHALVApp* app = HalvApp();
  if (app && app->m_pMainWnd) app->m_pMainWnd->CenterOverFrame(dialog);
}

}  // namespace

// ---- Surface area and volume ----------------------------------------------------------------

CAreaVolumeDialog::CAreaVolumeDialog(platform::MessageLoop& loop, bool volumeLine, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), volumeLine_(volumeLine) {}

void CAreaVolumeDialog::OnInitDialog() {
  EnableDlgItem(kVolumeLabel, volumeLine_);
  EnableDlgItem(kVolumeField, volumeLine_);
  CenterOverFrame(*this);
  SetDlgItemText(kVolumeField, volumeText);
  SetDlgItemText(kAreaField, areaText);
}

// ---- Area ----------------------------------------------------------------------------------------

CAreaDialog::CAreaDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

std::string CAreaDialog::FormatArea() const {
  // The stored area stays in square drawing units, so switching acres on and off loses nothing.
  // With 87120 and acres on, x is 87120 / 43560 = 2; list position 9 then means precision 9 - 7 =
  // 2.
  const double x = inAcres ? area / kSquareFeetPerAcre : area;
  std::string out;
  FormatLength(x, AreaFormat(), precisionIndex - kPrecisionOffset, CurrentNumberSettings(), out);
  return out;
}

void CAreaDialog::Refresh() {
  areaText = FormatArea();
  SetDlgItemText(kAreaField, areaText);
}

void CAreaDialog::OnInitDialog() {
  // The precision list tells of a new choice.
  SetControlNotifications(true);
  if (platform::ListBoxSink* list = ListBox(kPrecisionList)) {
    for (int i = 0; i < kPrecisionCount; ++i)
      list->AddString(platform::ResString(static_cast<unsigned>(kFirstPrecisionString + i)));
  }
  EnableDlgItem(kAreaField, true);
  // The list has to be filled first, as the selection is a position among its entries.
  SetCurSel(kPrecisionList, precisionIndex);
  CheckDlgButton(kAcresBox, inAcres);
  CenterOverFrame(*this);
  Refresh();
}

platform::LResult CAreaDialog::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand &&
      (platform::CommandIdOf(wParam) == kAcresBox ||
       (platform::CommandIdOf(wParam) == kPrecisionList && platform::HighWord(wParam) == platform::kCbnSelChange))) {
    // Either event reads both controls. A negative selection means no entry is chosen and leaves
    // the precision as it was.
    inAcres = IsDlgButtonChecked(kAcresBox);
    const int sel = GetCurSel(kPrecisionList);
    if (sel >= 0) precisionIndex = sel;
    Refresh();
    return 0;
  }
  if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == platform::kIdOkButton) {
    // OK reads the controls once more so the members hold the final choice, then goes on to the
    // base class below, which gets the button as well.
    inAcres = IsDlgButtonChecked(kAcresBox);
    const int sel = GetCurSel(kPrecisionList);
    if (sel >= 0) precisionIndex = sel;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
