/*
 * Evaluates an expression typed into one field and puts the result back there. Enter runs Compute,
 * which leaves the window open for the next expression; Esc and the close box run Close, which
 * records the window's place through a reference, hides it and calls the owner's callback. The
 * place must therefore outlive the dialog.
 */
#include "ui/dialogs/tools/calculatordialog.h"

#include <utility>

#include "app/coresettings.h"
#include "frame/commandoptiondialog.h"

namespace {

// A length that may hold feet and inches, written back, its range shown
// when refused.
constexpr unsigned kCalculatorFlags = kEntryShowRange | kEntryWriteWindow | kEntryFeetInches;

const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

}  // namespace

CCalculatorDialog::CCalculatorDialog(platform::MessageLoop& loop, CalculatorPlace& place,
                                     const platform::FrameWindow* owner, std::function<void()> closed)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), place_(place), closed_(std::move(closed)) {}

void CCalculatorDialog::OnInitDialog() {
  {
    OptionExchangeScope exchange;
    ParseNumericEntry(EditField(kField), kMinimum, kMaximum, nullptr, value, 0, 1.0, kEntryCoordPrecision,
                      kCalculatorFlags);
  }
  // Only the corner is restored; the size comes from the template.
  MoveWindow(place_.left, place_.top);
  // The field takes the typing at once, over the value it shows.
  SetFocusToDlgItem(kField);
  SelectDlgItemText(kField);
}

bool CCalculatorDialog::Compute() {
  bool accepted = false;
  {
    OptionExchangeScope exchange;
    // The entry is read into a local, so a refused text leaves value at the last accepted result.
    double read = value;
    accepted = ParseNumericEntry(EditField(kField), kMinimum, kMaximum, &read, value, 0, 1.0, kEntryCoordPrecision,
                                 kCalculatorFlags) != 0;
    if (accepted) value = read;
  }
  // Accepted or not, the text is selected again, so the next expression overtypes it.
  SetFocusToDlgItem(kField);
  SelectDlgItemText(kField);
  return accepted;
}

void CCalculatorDialog::Close() {
  if (closing_) return;
  closing_ = true;
  const platform::Rect rect = WindowRect();
  place_ = {rect.left, rect.top, rect.right, rect.bottom};
  Hide();
  // The callback comes last because the owner may delete the dialog in it; no member may be
  // touched afterwards.
  if (closed_) closed_();
}

platform::LResult CCalculatorDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  if (message == platform::kWmClose) {
    Close();
    return 0;
  }
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    switch (platform::CommandIdOf(wParam)) {
      case platform::kIdOkButton: Compute(); return 0;
      case platform::kIdCancelButton: Close(); return 0;
      default: break;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
