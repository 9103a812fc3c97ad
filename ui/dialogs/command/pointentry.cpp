// The point entry dialogs and their field check.

#include "ui/dialogs/command/pointentry.h"

#include <algorithm>
#include <utility>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/numentry.h"
#include "frame/mainframe.h"

namespace {

constexpr double kLengthLimit = 1e10;
constexpr double kAngleLimit = 360.0;
// Lengths: feet and inches allowed, the value written back, the range shown.
constexpr unsigned kLengthEntry = kEntryFeetInches | kEntryWriteWindow | kEntryShowRange;
constexpr unsigned kAngleEntry = kEntryAngle | kEntryWriteWindow | kEntryShowRange;
constexpr int kWrapIntoRange = 1;

// The fallback is static so that the returned reference outlives the call.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(id);
  return found ? *found : kEmpty;
}

}  // namespace

// ---- The shared field check -----------------------------------------------------------

CPointEntryDialog::CPointEntryDialog(platform::MessageLoop& loop, int templateId, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(templateId), owner) {
  // The field check runs on the fields' change and focus notifications.
  SetControlNotifications(true);
}

// The pointer leads into fields_ and holds only while the list does not grow; the dialogs fill it
// in their constructors. WindowProc takes null as the sign that a command comes from some other
// control.
CPointEntryDialog::NumberField* CPointEntryDialog::FindField(int controlId) {
  const auto it = std::find_if(fields_.begin(), fields_.end(), [&](const NumberField& f) { return f.controlId == controlId; });
  return it == fields_.end() ? nullptr : &*it;
}

// Showing prints every member into its field. Saving parses only the fields typed in since the
// last exchange; the others keep their earlier valid result, so a refused entry goes on counting
// as refused until its field changes or is shown anew.
void CPointEntryDialog::UpdateData(bool saveAndValidate) {
  for (NumberField& f : fields_) {
    platform::TextWindow* window = EditField(f.controlId);
    if (!saveAndValidate) {
      // Without a target pointer the call writes the member into the field and leaves the member
      // alone.
      f.valid = ParseNumericEntry(window, f.minimum, f.maximum, nullptr, *f.value, f.wrap, 1.0, f.precision, f.flags);
      continue;
    }
    if (!f.modified) continue;
    f.valid = ParseNumericEntry(window, f.minimum, f.maximum, f.value, *f.value, f.wrap, 1.0, f.precision, f.flags);
    // Cleared after parsing, since the parser can write the value back into the field and the
    // change that raises would set the flag again.
    f.modified = 0;
  }
  // The buttons are exchanged even when a number was refused.
  ExchangeButtons(saveAndValidate);
}

bool CPointEntryDialog::AllValid() const { return FirstInvalidField() < 0; }

// Follows the order in which the constructors added the fields, so with both X and Z refused the X
// field is reported. -1 means that none is refused.
int CPointEntryDialog::FirstInvalidField() const {
  for (const NumberField& f : fields_)
    if (!f.valid) return f.controlId;
  return -1;
}

void CPointEntryDialog::FocusAndSelect(int controlId) {
  SetFocusToDlgItem(controlId);
  SelectDlgItemText(controlId);
}

// Without a main frame the dialog stays where it is and just gets its focus.
void CPointEntryDialog::CentreAndFocus(int controlId) {
  if (const CHALVApp* app = HalvApp(); app && app->m_pMainWnd) app->m_pMainWnd->CenterOverFrame(*this);
  SetFocusToDlgItem(controlId);
}

// Going to Cancel must not be held up by a bad entry, and OK runs the check itself. Otherwise the
// focus is sent to the first refused field, which need not be the one just left.
void CPointEntryDialog::OnNumberFieldLeft(int receivingId) {
  if (receivingId < 0 || receivingId == platform::kIdOkButton || receivingId == platform::kIdCancelButton) return;
  UpdateData(true);
  if (const int invalid = FirstInvalidField(); invalid >= 0) SetFocusToDlgItem(invalid);
}

// Makes up for the check skipped when the focus moved to OK. A refused entry keeps the dialog
// open, with the field's text selected for retyping.
void CPointEntryDialog::OnOK() {
  UpdateData(true);
  if (const int invalid = FirstInvalidField(); invalid >= 0) {
    FocusAndSelect(invalid);
    return;
  }
  EndDialog(platform::kIdOkButton);
}

platform::LResult CPointEntryDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  if (message != platform::kWmCommand) return platform::Dialog::WindowProc(message, wParam, lParam);
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  // Commands from a number field end here and do not reach the base class, whatever their code.
  if (NumberField* field = FindField(id)) {
    switch (code) {
      case platform::kEnChange: field->modified = 1; break;
      // For this notification lParam carries the id of the control that receives the focus.
      case platform::kEnKillFocus: OnNumberFieldLeft(static_cast<int>(lParam)); break;
      case platform::kEnSetFocus:
        if (SelectsTextOnFocus(id)) SelectDlgItemText(id);
        break;
      default: break;
    }
    return 0;
  }
  if (id == platform::kIdOkButton && code == 0) {
    OnOK();
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// Sets which base choices the user can reach. With originOnly the fixed text takes the place of
// both buttons; otherwise both show and at most one is disabled, the cursor case being tested
// first. The dialogs call this after UpdateData(false), as that exchange sets the checked button
// from relativeTo and would override the one checked here for polar entry.
void CPointEntryDialog::ShowBaseChoice(const PointBaseChoice& base, bool polar) {
  const bool originOnly = base.originOnly;
  ShowDlgItem(kOriginText, originOnly);
  EnableDlgItem(kOriginText, originOnly);
  ShowDlgItem(kLastCursorRadio, !originOnly);
  ShowDlgItem(kLastPointRadio, !originOnly);
  if (originOnly) {
    EnableDlgItem(kLastCursorRadio, false);
    EnableDlgItem(kLastPointRadio, false);
  } else if (base.noCursorBase) {
    EnableDlgItem(kLastCursorRadio, false);
  } else if (base.noLastPoint) {
    if (polar) CheckDlgButton(kLastCursorRadio, true);
    EnableDlgItem(kLastPointRadio, false);
  }
}

void CPointEntryDialog::ExchangeBaseChoice(std::int32_t& relativeTo, bool saveAndValidate) {
  // Disabled buttons take part as well: each is enabled for the exchange.
  const bool cursorEnabled = IsDlgItemEnabled(kLastCursorRadio);
  const bool lastEnabled = IsDlgItemEnabled(kLastPointRadio);
  EnableDlgItem(kLastCursorRadio, true);
  EnableDlgItem(kLastPointRadio, true);
  if (saveAndValidate) {
    // With neither button checked relativeTo keeps its value.
    if (IsDlgButtonChecked(kLastCursorRadio)) relativeTo = kRelativeToCursor;
    else if (IsDlgButtonChecked(kLastPointRadio)) relativeTo = kRelativeToLastPoint;
  } else {
    // A value other than kRelativeToLastPoint shows as relative to the cursor.
    CheckDlgButton(relativeTo == kRelativeToLastPoint ? kLastPointRadio : kLastCursorRadio, true);
  }
  // Puts the states read above back; without this, each exchange would undo the disabling done by
  // ShowBaseChoice.
  EnableDlgItem(kLastCursorRadio, cursorEnabled);
  EnableDlgItem(kLastPointRadio, lastEnabled);
}

void CPointEntryDialog::ExchangeCheck(int id, bool& member, bool saveAndValidate) {
  if (saveAndValidate) member = IsDlgButtonChecked(id);
  else CheckDlgButton(id, member);
}

// ---- Point XYZ ---------------------------------------------------------------------------

CPointXyzDialog::CPointXyzDialog(platform::MessageLoop& loop, const PointXyzEntry& values,
                                 const platform::FrameWindow* owner)
    : CPointEntryDialog(loop, kTemplateId, owner), entry(values) {
  // The fields point into the dialog's own copy of the values, so the caller's data stays
  // unchanged and the result is read from entry after OK. The pointers would go wrong if entry
  // were replaced by another object.
  const std::pair<int, double*> numbers[] = {{kFieldX, &entry.x}, {kFieldY, &entry.y}, {kFieldZ, &entry.z}};
  for (const auto& [id, member] : numbers)
    fields_.push_back({id, member, -kLengthLimit, kLengthLimit, 0, kEntryCoordPrecision, kLengthEntry});
}

void CPointXyzDialog::OnInitDialog() {
  // The fields are filled before the selection is made, so that it covers the X value shown.
  UpdateData(false);
  CentreAndFocus(kFieldX);
  SelectDlgItemText(kFieldX);
  // The Z field is only disabled: it still shows entry.z, and that value is kept.
  if (entry.twoD) EnableDlgItem(kFieldZ, false);
}

void CPointXyzDialog::ExchangeButtons(bool saveAndValidate) { ExchangeCheck(kMoveOnlyCheck, entry.moveOnly, saveAndValidate); }

bool CPointXyzDialog::SelectsTextOnFocus(int) const { return true; }

// ---- Point Relative ------------------------------------------------------------------------

CPointRelativeDialog::CPointRelativeDialog(platform::MessageLoop& loop, const PointRelativeEntry& values,
                                           const platform::FrameWindow* owner)
    : CPointEntryDialog(loop, kTemplateId, owner), entry(values) {
  const std::pair<int, double*> numbers[] = {{kFieldDX, &entry.dx}, {kFieldDY, &entry.dy}, {kFieldDZ, &entry.dz}};
  // The 0 after the limits turns wrapping off, so an offset beyond 1e10 either way is refused.
  for (const auto& [id, member] : numbers)
    fields_.push_back({id, member, -kLengthLimit, kLengthLimit, 0, kEntryCoordPrecision, kLengthEntry});
}

void CPointRelativeDialog::OnInitDialog() {
  UpdateData(false);
  ShowBaseChoice(entry.base, false);
  CentreAndFocus(kFieldDX);
  if (entry.twoD) EnableDlgItem(kFieldDZ, false);
  // Printing the members may have raised change notifications. With the flags left set, the next
  // check would read the printed text back and could round values that nobody edited.
  for (NumberField& f : fields_) f.modified = 0;
}

void CPointRelativeDialog::ExchangeButtons(bool saveAndValidate) {
  ExchangeCheck(kMoveOnlyCheck, entry.moveOnly, saveAndValidate);
  ExchangeBaseChoice(entry.base.relativeTo, saveAndValidate);
}

// The DX field, which gets the focus when the dialog opens, is left out; moving to DY or DZ
// selects the text there.
bool CPointRelativeDialog::SelectsTextOnFocus(int controlId) const {
  return controlId == kFieldDY || controlId == kFieldDZ;
}

// ---- Point Polar ----------------------------------------------------------------------------

CPointPolarDialog::CPointPolarDialog(platform::MessageLoop& loop, const PointPolarEntry& values,
                                     const platform::FrameWindow* owner)
    : CPointEntryDialog(loop, kTemplateId, owner), entry(values) {
  // The distance must come first, as OnOK looks at fields_[0] for it. It runs from 0 to 1e10 and a
  // negative one is refused, while an angle such as 400 is wrapped into -360 to 360 and accepted.
  fields_.push_back({kFieldDistance, &entry.distance, 0.0, kLengthLimit, 0, kEntryCoordPrecision, kLengthEntry});
  fields_.push_back(
      {kFieldAngle, &entry.angle, -kAngleLimit, kAngleLimit, kWrapIntoRange, kEntryAnglePrecision, kAngleEntry});
}

void CPointPolarDialog::OnInitDialog() {
  UpdateData(false);
  ShowBaseChoice(entry.base, true);
  if (entry.twoD)
    for (int id : kPlaneRadios) EnableDlgItem(id, false);
  CentreAndFocus(kFieldDistance);
  for (NumberField& f : fields_) f.modified = 0;
}

void CPointPolarDialog::ExchangeButtons(bool saveAndValidate) {
  ExchangeCheck(kMoveOnlyCheck, entry.moveOnly, saveAndValidate);
  ExchangeBaseChoice(entry.base.relativeTo, saveAndValidate);
  if (saveAndValidate) {
    // With no plane button checked the member keeps its value.
    for (int plane = 0; plane < 3; ++plane)
      if (IsDlgButtonChecked(kPlaneRadios[plane])) entry.plane = plane;
  } else {
    // Clamping keeps the index inside the three buttons: a plane of 5 checks the last one. The
    // member itself is not changed here.
    CheckDlgButton(kPlaneRadios[std::clamp(entry.plane, 0, 2)], true);
  }
}

// Differs from the base version in what follows a refusal: all fields count as valid again, so a
// second OK goes through with the values the members hold unless a newly typed entry is refused.
// The distance result has to be read before that reset, and the distance gets the focus when both
// entries were refused.
void CPointPolarDialog::OnOK() {
  UpdateData(true);
  if (AllValid()) {
    EndDialog(platform::kIdOkButton);
    return;
  }
  const bool distanceInvalid = fields_[0].valid == 0;
  for (NumberField& f : fields_) f.valid = 1;
  SetFocusToDlgItem(distanceInvalid ? kFieldDistance : kFieldAngle);
}

bool CPointPolarDialog::SelectsTextOnFocus(int controlId) const { return controlId == kFieldAngle; }
