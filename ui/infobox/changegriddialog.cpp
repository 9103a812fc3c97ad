/*
 * Lets the user pick a line of the selected grid and an operation on it, without changing the grid
 * itself. OnInitDialog finds the header, and the row entities follow it directly, so line n is
 * entity header_ + n. The radio buttons go through OnOperation, which sets the limit maximum_ and
 * pulls line_ into it. Typing moves just the mark on the drawing; ReadBack is what takes the typed
 * number into line_, and it runs before a step, a change of operation and OK.
 */
#include "ui/infobox/changegriddialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/numentry.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "platform/system/stringtable.h"
#include "ui/infobox/gridlines.h"

namespace {

constexpr unsigned kMsgWholeNumberRange = 64054;
constexpr int kHandleCount = 2;

const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

std::string CountText(int n) { return std::to_string(n) + " "; }

}  // namespace

CChangeGridDialog::CChangeGridDialog(platform::MessageLoop& loop, CHALVDoc* doc, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), doc_(doc) {}

// The header's point count is the number of rows. With no drawing or no header found it is 0,
// which makes MarkLine do nothing.
int CChangeGridDialog::Rows() const {
  if (!doc_ || header_ < 0 || header_ >= doc_->GetEntityCount()) return 0;
  return doc_->GetEntityPointCount(header_);
}

void CChangeGridDialog::OnInitDialog() {
  SetControlNotifications(true);
  CheckDlgButton(kNoneButton, true);
  if (!doc_) return;
  int points = 0;
  doc_->Entities().ForEach(0, doc_->GetEntityCount(), [&](const EntityRecord& r, std::int32_t i) {
    if (r.entityType != kEntGridHeader || !(r.mark & kMarkSelected)) return true;
    header_ = i;
    // Kept at 1 or more even for an empty grid, because std::clamp is undefined when its upper
    // bound lies below its lower bound of 1.
    maximum_ = std::max(1, static_cast<int>(r.pointCount));
    return false;
  });
  if (header_ >= 0 && header_ + 1 < doc_->GetEntityCount()) points = doc_->GetEntityPointCount(header_ + 1);
  const int rows = Rows();
  // A grid of one row has no line to insert after; of two, none to spare.
  EnableDlgItem(kInsertButton, HighestInsertLine(rows) > 0);
  EnableDlgItem(kDeleteButton, HighestDeleteLine(rows) > 0);
  SetDlgItemText(kRowsText, CountText(maximum_));
  SetDlgItemText(kPointsText, CountText(points));
  EnableDlgItem(kLineField, false);
  EnableDlgItem(kLineSpinner, false);
  if (header_ >= 0 && line_ <= rows) MarkLine(line_);
  ShowLine();
}

void CChangeGridDialog::ShowLine() { SetDlgItemText(kLineField, std::to_string(line_)); }

void CChangeGridDialog::MarkLine(int line) {
  const int rows = Rows();
  if (!doc_ || line < 1 || line > rows) return;
  const std::int32_t row = header_ + line;
  const int count = std::min(kHandleCount, doc_->GetEntityPointCount(row));
  const std::int32_t first = doc_->GetEntityFirstPoint(row);
  if (count <= 0 || first < 0) return;
  PointRecord handles[kHandleCount]{};
  doc_->GetPoints(handles, count, first);
  // The call with 2 has to run while the old handle points are still set, the call with 1 after
  // the new ones are.
  doc_->DrawSelectionHandles(2);
  doc_->SetHandlePoints(handles, count);
  doc_->DrawSelectionHandles(1);
}

// With None checked the field is not read and the answer is true. Otherwise a bad entry leaves
// line_ as it was, though operation_ has already been updated. With a maximum of 8, "2.5" parses
// but is refused because its floor is 2.
bool CChangeGridDialog::ReadBack(bool tell) {
  operation_ = IsDlgButtonChecked(kInsertButton) ? kInsert : IsDlgButtonChecked(kDeleteButton) ? kDelete : kNone;
  if (operation_ == kNone) return true;
  double value = line_;
  const unsigned flags = tell ? kEntryShowRange : 0u;
  const bool parsed =
      ParseNumericEntry(EditField(kLineField), 1.0, maximum_, &value, line_, 0, 1.0, 0, flags) != 0;
  const bool whole = parsed && std::floor(value) == value;
  if (!whole) {
    // A fraction in the range is no line either: the same message.
    if (parsed && tell) {
      char text[96];
      std::snprintf(text, sizeof text,
                    platform::ResString(kMsgWholeNumberRange, "Please enter a number between %.0lf and %.0lf").c_str(),
                    1.0, static_cast<double>(maximum_));
      if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text);
    }
    return false;
  }
  line_ = static_cast<int>(value);
  return true;
}

void CChangeGridDialog::OnOperation(int operation) {
  ReadBack(false);
  const int rows = Rows();
  if (header_ >= 0) maximum_ = std::max(1, operation == kInsert ? HighestInsertLine(rows) : rows);
  const bool checked = IsDlgButtonChecked(operation == kInsert ? kInsertButton : kDeleteButton);
  const bool offered = operation == kInsert ? HighestInsertLine(rows) > 0 : HighestDeleteLine(rows) > 0;
  EnableDlgItem(kLineField, checked && offered);
  EnableDlgItem(kLineSpinner, checked && offered);
  const int clamped = std::clamp(line_, 1, maximum_);
  if (clamped != line_) {
    line_ = clamped;
    ShowLine();
    MarkLine(line_);
  }
}

void CChangeGridDialog::OnInsert() { OnOperation(kInsert); }

void CChangeGridDialog::OnDelete() { OnOperation(kDelete); }

void CChangeGridDialog::OnNone() {
  ReadBack(false);
  const bool none = IsDlgButtonChecked(kNoneButton);
  EnableDlgItem(kLineField, !none);
  EnableDlgItem(kLineSpinner, !none);
}

// Follows the typing with the mark and leaves line_ alone. Half-typed, fractional or out-of-range
// entries are passed over without a message.
void CChangeGridDialog::OnLineChanged() {
  if (header_ < 0) return;
  double value = 0.0;
  const int rows = Rows();
  if (ParseNumericEntry(EditField(kLineField), 1.0, rows, &value, 0.0, 0, 1.0, 0, 0) == 0) return;
  if (std::floor(value) != value) return;
  MarkLine(static_cast<int>(value));
}

void CChangeGridDialog::Step(bool up) {
  if (!IsDlgItemEnabled(kLineSpinner)) return;
  // Takes a typed number first, so that typing 6 and stepping up gives 7. If the entry is bad, the
  // step starts from the last good line.
  ReadBack(false);
  const int stepped = std::clamp(line_ + (up ? 1 : -1), 1, maximum_);
  if (stepped == line_) return;
  line_ = stepped;
  ShowLine();
  MarkLine(line_);
}

platform::LResult CChangeGridDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  if (message == platform::kWmSpinnerScroll && static_cast<int>(lParam) == kLineSpinner) {
    Step(platform::LowWord(wParam) == platform::kSpinnerUp);
    return 0;
  }
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kLineField) {
      if (code == platform::kEnChange) OnLineChanged();
      return 0;
    }
    if (code == 0) {
      switch (id) {
        case kInsertButton: OnInsert(); return 0;
        case kDeleteButton: OnDelete(); return 0;
        case kNoneButton: OnNone(); return 0;
        // OK closes only with a line of the range.
        case platform::kIdOkButton:
          // None passes as well, since ReadBack then asks for no line.
          if (!ReadBack(true)) return 0;
          break;
        default: break;
      }
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
