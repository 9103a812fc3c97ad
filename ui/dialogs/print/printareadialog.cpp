/*
 * Turns typing, clicks and focus changes in the print-area controls into changes of one shared
 * PrintLayout, then shows the result. An edit notification only marks its field as changed; the
 * text is parsed when the field loses the focus or when ReadControls runs. A parsed value goes
 * through the printlayout rules, which may alter other fields, so WriteControls then puts the
 * layout back on screen. Those writes can raise edit notifications themselves, and writing_ keeps
 * them from counting as typing. A refit reads the controls first and writes them last, or typed
 * text would be lost.
 */
#include "ui/dialogs/print/printareadialog.h"

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/numentry.h"
#include "platform/system/stringtable.h"

namespace {

constexpr unsigned kStrPanels = 64030;
constexpr unsigned kStrPortrait = 75;
constexpr unsigned kStrLandscape = 76;
constexpr int kDecimals = 4;
// Indexed by Field, so the order follows that enum and not the numbers: kLeft is 3 and gives 3600,
// kTop is 5 and gives 3598.
constexpr int kFieldIds[] = {3588, 3589, 3590, 3600, 3601, 3598, 3599};
constexpr const char* kUnitNames[] = {"Inches", "Meters", "Centimeters", "Millimeters"};
constexpr const char* kMarkNames[] = {"None", "Corner Mark", "Outline Box"};

struct FieldRule {
  double minimum;
  double maximum;
  unsigned flags;
};
// One rule per Field, in enum order. Scale, height and width need a minimum above zero, while a
// margin may be 0.
constexpr FieldRule kRules[] = {
    {0.00001, 1e10, kEntryPlainNumber | kEntryShowRange | kEntryWriteWindow},
    {0.0001, 1e15, kEntryFeetInches | kEntryShowRange | kEntryWriteWindow},
    {0.0001, 1e15, kEntryFeetInches | kEntryShowRange | kEntryWriteWindow},
    {0, 100000, kEntryFeetInches | kEntryWriteWindow},
    {0, 100000, kEntryFeetInches | kEntryWriteWindow},
    {0, 100000, kEntryFeetInches | kEntryWriteWindow},
    {0, 100000, kEntryFeetInches | kEntryWriteWindow},
};

bool IsMargin(CPrintAreaDialog::Field f) { return f >= CPrintAreaDialog::kLeft; }

printlayout::Margin MarginOf(CPrintAreaDialog::Field f) {
  switch (f) {
    case CPrintAreaDialog::kLeft: return printlayout::Margin::kLeft;
    case CPrintAreaDialog::kRight: return printlayout::Margin::kRight;
    case CPrintAreaDialog::kTop: return printlayout::Margin::kTop;
    default: return printlayout::Margin::kBottom;
  }
}

}  // namespace

int CPrintAreaDialog::FieldId(Field field) { return kFieldIds[field]; }

// The layout is kept by reference, so it must outlive the dialog. An unknown template id gives an
// empty template instead of a null dereference.
CPrintAreaDialog::CPrintAreaDialog(CHALVApp& app, int templateId, PrintLayout& layout,
                                   const platform::FrameWindow* owner)
    : platform::Dialog(app.m_messageLoop,
                       platform::FindDialogTemplate(templateId) ? *platform::FindDialogTemplate(templateId)
                                                                : platform::DialogTemplate{},
                       owner),
      app_(app),
      layout_(layout) {
  SetControlNotifications(true);
}

float& CPrintAreaDialog::Value(Field field) {
  switch (field) {
    case kScale: return layout_.scale;
    case kHeight: return layout_.printHeight;
    case kWidth: return layout_.printWidth;
    case kLeft: return layout_.leftMargin;
    case kRight: return layout_.rightMargin;
    case kTop: return layout_.topMargin;
    default: return layout_.bottomMargin;
  }
}

// A field not typed into since the last read counts as accepted without parsing. A refusal stays
// in the invalid mark until a later read, WriteField or ClearMarks resets it, which lets
// FocusFirstInvalid find it afterwards.
bool CPrintAreaDialog::ReadField(Field field) {
  FieldState& mark = marks[field];
  if (!mark.changed) return true;
  mark.changed = false;
  const FieldRule& rule = kRules[field];
  double value = Value(field);
  writing_ = true;
  const int accepted = ParseNumericEntry(EditField(FieldId(field)), rule.minimum, rule.maximum, &value, Value(field), 0,
                                         1.0, kDecimals, rule.flags);
  writing_ = false;
  Value(field) = static_cast<float>(value);
  mark.invalid = accepted == 0;
  return accepted != 0;
}

void CPrintAreaDialog::WriteField(Field field) {
  const FieldRule& rule = kRules[field];
  writing_ = true;
  ParseNumericEntry(EditField(FieldId(field)), rule.minimum, rule.maximum, nullptr, Value(field), 0, 1.0, kDecimals,
                    rule.flags);
  writing_ = false;
  marks[field].invalid = false;
}

// Sets no selection: WriteControls does that and needs the lists filled first. previousUnits
// starts as the current unit, so the first unit choice has something to be compared with.
void CPrintAreaDialog::FillChoices() {
  if (platform::ListBoxSink* units = ListBox(kUnitsCombo))
    for (const char* name : kUnitNames) units->AddString(name);
  if (platform::ListBoxSink* mark = ListBox(kMarkCombo))
    for (const char* name : kMarkNames) mark->AddString(name);
  layout_.previousUnits = layout_.units;
  SetDlgItemText(kOrientationText, layout_.orientation ? platform::ResString(kStrLandscape, "Landscape")
                                                        : platform::ResString(kStrPortrait, "Portrait"));
}

void CPrintAreaDialog::WriteControls() {
  // A field with typed text that was not read yet is skipped, or the typing would be overwritten.
  for (int f = 0; f < kFieldCount; ++f)
    if (!marks[static_cast<std::size_t>(f)].changed) WriteField(static_cast<Field>(f));
  CheckDlgButton(kCentreCheck, layout_.centreDrawing != 0);
  CheckDlgButton(kFitCheck, layout_.fitToPaper != 0);
  CheckDlgButton(kConsiderAllCheck, layout_.considerAll != 0);
  CheckDlgButton(kMarkNumberCheck, layout_.markPanelNumber != 0);
  CheckDlgButton(kSelectionCheck, layout_.selectionOnly != 0);
  CheckDlgButton(kPrintToFileCheck, layout_.printToFile != 0);
  SetCurSel(kUnitsCombo, layout_.units);
  if (layout_.panelMark < 0) layout_.panelMark = 0;
  SetCurSel(kMarkCombo, layout_.panelMark);
}

bool CPrintAreaDialog::ReadControls() {
  bool accepted = true;
  // ReadField stands before && so that the remaining fields are still read after one is refused.
  for (int f = 0; f < kFieldCount; ++f) accepted = ReadField(static_cast<Field>(f)) && accepted;
  layout_.centreDrawing = IsDlgButtonChecked(kCentreCheck) ? 1 : 0;
  layout_.fitToPaper = IsDlgButtonChecked(kFitCheck) ? 1 : 0;
  layout_.considerAll = IsDlgButtonChecked(kConsiderAllCheck) ? 1 : 0;
  layout_.markPanelNumber = IsDlgButtonChecked(kMarkNumberCheck) ? 1 : 0;
  layout_.selectionOnly = IsDlgButtonChecked(kSelectionCheck) ? 1 : 0;
  layout_.printToFile = IsDlgButtonChecked(kPrintToFileCheck) ? 1 : 0;
  if (const int units = GetCurSel(kUnitsCombo); units >= 0) layout_.units = units;
  if (const int mark = GetCurSel(kMarkCombo); mark >= 0) layout_.panelMark = mark;
  return accepted;
}

bool CPrintAreaDialog::FocusFirstInvalid() {
  for (int f = 0; f < kFieldCount; ++f) {
    if (!marks[static_cast<std::size_t>(f)].invalid) continue;
    SetFocusToDlgItem(FieldId(static_cast<Field>(f)));
    SelectDlgItemText(FieldId(static_cast<Field>(f)));
    return true;
  }
  return false;
}

void CPrintAreaDialog::WriteSizeLabels() {
  SetDlgItemText(kPaperSizeText, printlayout::PaperSizeLabel(layout_, CompactPaperLabel()));
  SetDlgItemText(kDrawingSizeText, printlayout::DrawingSizeLabel(layout_));
  SetDlgItemText(kPanelsText, printlayout::PanelsLabel(layout_, platform::ResString(kStrPanels, "Panels:")));
}

// Goes by the check box as it stands, not by layout_.fitToPaper. AfterPanelCount runs before the
// label is built so that an override's changes can show in it.
void CPrintAreaDialog::UpdatePanelLabel() {
  if (IsDlgButtonChecked(kFitCheck)) {
    layout_.panelColumns = layout_.panelRows = 1.0f;
  } else {
    printlayout::CountPanels(layout_);
  }
  AfterPanelCount();
  SetDlgItemText(kPanelsText, printlayout::PanelsLabel(layout_, platform::ResString(kStrPanels, "Panels:")));
}

void CPrintAreaDialog::EnableAreaFields() {
  for (Field f : {kScale, kHeight, kWidth}) EnableDlgItem(FieldId(f), layout_.fitToPaper == 0);
}

void CPrintAreaDialog::ClearMarks() {
  for (FieldState& m : marks) m = FieldState{};
}

// Carries on past a refused field: the marks are cleared and WriteControls shows the layout's
// value in all seven fields.
void CPrintAreaDialog::RefitAndCountPanels() {
  ReadControls();
  printlayout::Refit(layout_);
  AfterPanelCount();
  ClearMarks();
  WriteControls();
  EnableAreaFields();
  WriteSizeLabels();
  UpdatePanelLabel();
}

void CPrintAreaDialog::ReplacePanelTable() {
  app_.AllocPanelTable(printlayout::WholeRows(layout_), printlayout::WholeColumns(layout_));
}

bool CPrintAreaDialog::IsLeavingButton(int id) const { return id == platform::kIdOkButton; }

// The control receiving the focus decides how a refusal ends: for an ordinary control the focus is
// pulled back here, for a leaving button only the invalid mark stays.
void CPrintAreaDialog::LeaveField(Field field, int focused) {
  if (!marks[field].changed) return;
  // The changed mark stays set here, so a later ReadControls still parses the text.
  if (focused < 0 || focused == platform::kIdCancelButton) return;
  const bool forButton = IsLeavingButton(focused);
  const float before = Value(field);
  ReadField(field);
  if (marks[field].invalid) {
    if (!forButton) {
      SetFocusToDlgItem(FieldId(field));
      SelectDlgItemText(FieldId(field));
    }
    if (field == kScale) ReplacePanelTable();
    return;
  }
  const float typed = Value(field);
  switch (field) {
    case kScale: printlayout::SetScale(layout_, typed); break;
    case kHeight: printlayout::SetPrintHeight(layout_, typed); break;
    case kWidth: printlayout::SetPrintWidth(layout_, typed); break;
    default:
      // ReadField already stored the typed margin. With 1 replaced by 2, the layout goes back to 1
      // and SetMargin gets the 2, so it works from the margin before the edit.
      Value(field) = before;
      printlayout::SetMargin(layout_, MarginOf(field), typed);
      break;
  }
  AfterPanelCount();
  WriteControls();
  if (IsMargin(field)) {
    RefitAndCountPanels();
  } else {
    WriteSizeLabels();
  }
  if (field == kScale) ReplacePanelTable();
  // WriteControls may have replaced the text of the field just entered, which drops its selection.
  if (!forButton) {
    for (int id : kFieldIds)
      if (id == focused) SelectDlgItemText(id);
  }
  UpdatePanelLabel();
}

bool CPrintAreaDialog::HandleShared(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message != platform::kWmCommand) return false;
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  for (int f = 0; f < kFieldCount; ++f) {
    if (id != kFieldIds[f]) continue;
    if (code == platform::kEnChange) {
      if (!writing_) marks[static_cast<std::size_t>(f)].changed = true;
      return true;
    }
    if (code == platform::kEnKillFocus) {
      // lParam is taken as the id of the control receiving the focus, not as a window handle.
      LeaveField(static_cast<Field>(f), static_cast<int>(lParam));
      return true;
    }
    return false;
  }
  if (code == platform::kCbnSelChange && id == kUnitsCombo) {
    const int previous = layout_.previousUnits;
    ReadControls();
    if (layout_.units != previous) {
      const int chosen = layout_.units;
      // ReadControls has put the new index into units while the lengths are still in the old unit.
      // From Inches to Millimeters, units goes from 3 back to 0 and ChangeUnits gets 3 as the
      // target.
      layout_.units = previous;
      printlayout::ChangeUnits(layout_, chosen, ExtraLength());
      ClearMarks();
      WriteControls();
    }
    RefitAndCountPanels();
    return true;
  }
  if (code != 0) return false;
  switch (id) {
    case kFitCheck:
      layout_.fitToPaper = IsDlgButtonChecked(kFitCheck) ? 1 : 0;
      EnableAreaFields();
      // Typing pending in these three is dropped; a margin still marked as changed is left alone
      // by WriteControls and read in RefitAndCountPanels.
      for (Field f : {kScale, kHeight, kWidth}) marks[f] = FieldState{};
      WriteControls();
      RefitAndCountPanels();
      return true;
    case kConsiderAllCheck:
    case kSelectionCheck:
      ReadControls();
      Remeasure();
      return true;
    default: return false;
  }
}
