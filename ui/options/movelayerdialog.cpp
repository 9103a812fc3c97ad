/*
 * Asks for a layer number from 0 to 255 and leaves it in m_nTargetLayer for the caller. WindowProc
 * sends the OK command to OnOK, which reads the field through ReadDialogInteger and then checks
 * the range. A refused entry brings a message and keeps the dialog open; an accepted one is stored
 * just before EndDialog.
 */
#include "ui/options/movelayerdialog.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "ui/options/toolboxdialogs.h"

namespace {

// String 61712 of this table holds another dialog's message.
constexpr char kNotIntegerText[] = "Please enter an integer.";
constexpr char kRangeFallback[] = "Please enter an integer between %1 and %2.";

std::string RangeText(int low, int high) {
  std::string text = platform::ResString(CMoveLayerDialog::kMsgIntegerRange, kRangeFallback);
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, std::to_string(low));
  if (const auto at = text.find("%2"); at != std::string::npos) text.replace(at, 2, std::to_string(high));
  return text;
}

}  // namespace

bool ReadDialogInteger(const std::string& text, std::int32_t& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would make a good number
  // fail.
  errno = 0;
  const long read = std::strtol(begin, &end, 10);
  // Without digits, end stays at begin. The INT32 bounds matter where long has 64 bits: 3000000000
  // raises no ERANGE there, yet does not fit value.
  if (end == begin || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = static_cast<std::int32_t>(read);
  return true;
}

CMoveLayerDialog::CMoveLayerDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : Dialog(loop, OptionsTemplate(kTemplateId), owner) {}

void CMoveLayerDialog::OnInitDialog() {
  SetDlgItemText(kLayerField, std::to_string(m_nTargetLayer));
  if (CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
  SetFocusToDlgItem(kLayerField);
  SelectDlgItemText(kLayerField);
}

void CMoveLayerDialog::OnOK() {
  std::int32_t layer = 0;
  std::string problem;
  // "12a" fails the read, while 256 reads well and fails the range; layer is meaningful only after
  // a successful read.
  if (!ReadDialogInteger(GetDlgItemText(kLayerField), layer)) problem = kNotIntegerText;
  else if (layer < 0 || layer > kLastLayer) problem = RangeText(0, kLastLayer);
  if (!problem.empty()) {
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(problem);
    SetFocusToDlgItem(kLayerField);
    SelectDlgItemText(kLayerField);
    return;
  }
  m_nTargetLayer = layer;
  EndDialog(platform::kIdOkButton);
}

platform::LResult CMoveLayerDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                               platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0 &&
      platform::CommandIdOf(wParam) == platform::kIdOkButton) {
    OnOK();
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
