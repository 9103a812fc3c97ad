/*
 * Lists the scanners it is given and keeps the name of the one the user takes. OnInitDialog fills
 * the list in the order of devices_, and WindowProc uses the selected line's index to look up the
 * device, so the two orders must stay the same. Chosen stays empty until a valid choice ends the
 * dialog.
 */
#include "ui/dialogs/files/scansourcedialog.h"

namespace {

const platform::DialogTemplate& SourceTemplate() {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate("SCANSOURCE");
  return t ? *t : kEmpty;
}

}  // namespace

CScanSourceDialog::CScanSourceDialog(platform::MessageLoop& loop, std::vector<platform::ScanDevice> devices,
                                     std::string current, const platform::FrameWindow* owner)
    : platform::Dialog(loop, SourceTemplate(), owner), devices_(std::move(devices)), current_(std::move(current)) {}

// Vendor "V", model "M" and name "N" give "V M (N)". With neither vendor nor model the bare name
// is the line.
std::string CScanSourceDialog::DeviceLine(const platform::ScanDevice& device) {
  std::string line = device.vendor;
  if (!device.model.empty()) line += (line.empty() ? "" : " ") + device.model;
  return line.empty() ? device.name : line + " (" + device.name + ")";
}

void CScanSourceDialog::OnInitDialog() {
  SetControlNotifications(true);
  platform::ListBoxSink* list = ListBox(kSourceList);
  if (!list) return;
  // The first scanner is selected when the current name matches none, and nothing when there are
  // no scanners.
  int selected = devices_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    list->AddString(DeviceLine(devices_[i]));
    if (devices_[i].name == current_) selected = static_cast<int>(i);
  }
  if (selected >= 0) SetCurSel(kSourceList, selected);
  EnableDlgItem(platform::kIdOkButton, !devices_.empty());
}

platform::LResult CScanSourceDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const bool doubleClick = id == kSourceList && platform::CommandOriginOf(wParam) == platform::kLbnDblClk;
    if (id == platform::kIdOkButton || doubleClick) {
      const int at = GetCurSel(kSourceList);
      // Without a valid selection the command is swallowed and the dialog stays open.
      if (at < 0 || at >= static_cast<int>(devices_.size())) return 0;
      chosen_ = devices_[static_cast<std::size_t>(at)].name;
      EndDialog(platform::kIdOkButton);
      return 0;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
