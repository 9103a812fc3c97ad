/*
 * Lets the user choose how imported points become entities and at what size, and converts between
 * radio ids and connect modes. OnInitDialog shows the members, WindowProc enables the size field
 * for marks and circles, and OK passes through ReadSize before the choice is stored and the dialog
 * ends. Several range tests and a loop rely on the four radio ids being consecutive.
 */
#include "ui/dialogs/exchange/xyzoptionsdialog.h"

#include "app/halvapp.h"
#include "app/coresettings.h"
#include "core/numentry.h"
#include "frame/mainframe.h"

namespace {

// A length in drawing units, written back, the range shown on failure.
constexpr unsigned kLengthEntry = kEntryShowRange | kEntryWriteWindow | kEntryFeetInches;

// Falls back to a static empty template, so there is always an object to refer to.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(id);
  return found ? *found : kEmpty;
}

}  // namespace

// Ids outside the four, such as the 0 stored when no radio is checked, count as a curve.
int XyzModeOfChoice(int choice) {
  switch (choice) {
    case CXyzImportOptionsDialog::kVectors: return 1;
    case CXyzImportOptionsDialog::kCurve: return 2;
    case CXyzImportOptionsDialog::kMarks: return 3;
    case CXyzImportOptionsDialog::kCircles: return 4;
    default: return 2;
  }
}

// The fallback differs from that of XyzModeOfChoice: an unknown mode such as 0 selects vectors,
// while an unknown choice gives mode 2, the curve.
int XyzChoiceOfMode(int mode) {
  switch (mode) {
    case 2: return CXyzImportOptionsDialog::kCurve;
    case 3: return CXyzImportOptionsDialog::kMarks;
    case 4: return CXyzImportOptionsDialog::kCircles;
    default: return CXyzImportOptionsDialog::kVectors;
  }
}

CXyzImportOptionsDialog::CXyzImportOptionsDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

void CXyzImportOptionsDialog::EnableSize(bool enable) {
  EnableDlgItem(kSizeLabel, enable);
  EnableDlgItem(kSizeField, enable);
}

void CXyzImportOptionsDialog::OnInitDialog() {
  if (CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
  // The size as the field shows lengths.
  ParseNumericEntry(EditField(kSizeField), kMinimumSize, kMaximumSize, nullptr, size, 0, 1.0, kEntryCoordPrecision,
                    kLengthEntry);
  // Any other choice checks no radio and leaves the size controls as the template made them.
  if (choice >= kVectors && choice <= kCircles) {
    CheckDlgButton(choice, true);
    EnableSize(choice == kMarks || choice == kCircles);
  }
}

bool CXyzImportOptionsDialog::ReadSize() {
  // The range message moves the focus, which must not read the field again.
  if (m_reading) return false;
  m_reading = true;
  double value = size;
  // The text is parsed into a local, and size takes it over only when the result is nonzero, so a
  // refused entry cannot disturb the member.
  const bool accepted = ParseNumericEntry(EditField(kSizeField), kMinimumSize, kMaximumSize, &value, size, 0, 1.0,
                                          kEntryCoordPrecision, kLengthEntry) != 0;
  if (accepted) size = value;
  m_reading = false;
  return accepted;
}

platform::LResult CXyzImportOptionsDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                      platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    if (id >= kVectors && id <= kCircles) {
      EnableSize(id == kMarks || id == kCircles);
    } else if (id == platform::kIdOkButton) {
      // Read whichever radio is checked and before choice is touched, so a refused size leaves
      // both members unchanged and the dialog open.
      if (!ReadSize()) return 0;
      choice = 0;
      for (int radio = kVectors; radio <= kCircles; ++radio)
        if (IsDlgButtonChecked(radio)) choice = radio;
      EndDialog(platform::kIdOkButton);
      return 0;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
