/*
 * Lets the user choose which criteria narrow a selection and edit the lists behind them.
 * WindowProc sorts the commands: a criterion box goes to OnCriterionChanged, a setup button to
 * OnSetup, and OK or Cancel to SwitchOff. The active drawing is asked for anew on each action,
 * because it may have changed since the boxes were filled; shown_ remembers whose criteria they
 * display.
 */
#include "ui/infobox/selectionfilterdialog.h"

#include <optional>

#include "document/halvdoc.h"
#include "document/selectionfilter.h"
#include "ui/dialogs/command/entityselectiondialog.h"
#include "ui/infobox/filterlistdialogs.h"

namespace {

struct Criterion {
  int box;
  SelectionFilterKind kind;
};
// In the dialog's order: colour, entity type, layer, line type, groups,
// solids.
constexpr Criterion kCriteria[] = {
    {CSelectionFilterDialog::kByColorBox, kFilterByColour},   {CSelectionFilterDialog::kByTypeBox, kFilterByType},
    {CSelectionFilterDialog::kByLayerBox, kFilterByLayer},    {CSelectionFilterDialog::kByLineTypeBox, kFilterByLineType},
    {CSelectionFilterDialog::kGroupsOnlyBox, kFilterGroupsOnly}, {CSelectionFilterDialog::kSolidsOnlyBox, kFilterSolidsOnly},
};

// Null for an id that is not a criterion box; WindowProc uses this as its test.
const Criterion* CriterionOf(int box) {
  for (const Criterion& c : kCriteria)
    if (c.box == box) return &c;
  return nullptr;
}

const platform::DialogTemplate& TemplateOf(int id) {
  // Static, so the reference returned for an unknown id stays valid after the call.
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

// Raises the modal mark for a scope and puts its old value back.
class ModalMark {
 public:
  // A null mark makes the object do nothing. The old value is kept, not assumed to be 0, so a mark
  // already at 1 is still 1 after a nested use.
  explicit ModalMark(std::int32_t* mark) : mark_(mark), saved_(mark ? *mark : 0) {
    if (mark_) *mark_ = 1;
  }
  ~ModalMark() {
    if (mark_) *mark_ = saved_;
  }
  ModalMark(const ModalMark&) = delete;
  ModalMark& operator=(const ModalMark&) = delete;

 private:
  std::int32_t* mark_;
  std::int32_t saved_;
};

}  // namespace

CSelectionFilterDialog::CSelectionFilterDialog(platform::MessageLoop& loop, DocumentSource activeDocument,
                                               std::int32_t* modalSwitch, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner),
      activeDocument_(std::move(activeDocument)),
      modalSwitch_(modalSwitch),
      owner_(owner) {}

void CSelectionFilterDialog::OnInitDialog() { ShowCriteria(); }

void CSelectionFilterDialog::ShowCriteria() {
  const CHALVDoc* doc = activeDocument_ ? activeDocument_() : nullptr;
  // Remembered even when null, so the next click with a drawing active reloads the boxes first.
  shown_ = doc;
  for (const Criterion& c : kCriteria) CheckDlgButton(c.box, doc && SelectionFilterCriterion(*doc, c.kind));
}

void CSelectionFilterDialog::OnCriterionChanged(int box) {
  const Criterion* c = CriterionOf(box);
  CHALVDoc* doc = activeDocument_ ? activeDocument_() : nullptr;
  if (!c) return;
  if (!doc) {
    // Nothing to filter: the box stays clear.
    CheckDlgButton(box, false);
    return;
  }
  // A click made while another drawing's criteria were shown works on
  // the active one: its criteria come first.
  if (doc != shown_) {
    // The click has already changed the box, and ShowCriteria overwrites every box, so its state
    // is saved first and put back after.
    const bool clicked = IsDlgButtonChecked(box);
    ShowCriteria();
    CheckDlgButton(box, clicked);
  }
  SetSelectionFilterCriterion(*doc, c->kind, IsDlgButtonChecked(box));
}

void CSelectionFilterDialog::SwitchOff() {
  if (CHALVDoc* doc = activeDocument_ ? activeDocument_() : nullptr) SwitchSelectionFilterOff(*doc);
  // The boxes are cleared even when no drawing is active.
  for (const Criterion& c : kCriteria) CheckDlgButton(c.box, false);
}

void CSelectionFilterDialog::OnSetup(int button) {
  CHALVDoc* doc = activeDocument_ ? activeDocument_() : nullptr;
  if (!doc) return;
  // A runner that has been set takes the place of the built-in list dialogs.
  if (runner_) {
    runner_(button, *doc);
    return;
  }
  RunListDialog(button, *doc);
}

void CSelectionFilterDialog::RunListDialog(int button, CHALVDoc& doc) {
  const std::optional<platform::Rect> opener = DlgItemScreenRect(button);
  // Lives until the function returns, so the mark stays raised for as long as DoModal runs.
  const ModalMark modal(modalSwitch_);
  switch (button) {
    case kSetupTypeButton: {
      // This dialog works on a copy of the type list, which is stored on OK alone; the other three
      // are handed the drawing itself.
      CEntitySelectionDialog dialog(*Loop(), SelectionFilterValues(doc, kFilterListTypes), opener, owner_);
      if (dialog.DoModal() == platform::kIdOkButton)
        SetSelectionFilterList(doc, kFilterListTypes, EntitySelectionCodes(dialog.checked));
      break;
    }
    case kSetupColorButton: {
      CColorFilterDialog dialog(*Loop(), &doc, opener, owner_);
      dialog.DoModal();
      break;
    }
    case kSetupLayerButton: {
      CLayerFilterDialog dialog(*Loop(), &doc, opener, owner_);
      dialog.DoModal();
      break;
    }
    case kSetupLineTypeButton: {
      CLineTypeFilterDialog dialog(*Loop(), &doc, opener, owner_);
      dialog.DoModal();
      break;
    }
    default: break;
  }
}

platform::LResult CSelectionFilterDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                     platform::LParam lParam) {
  // Origin 0 is the notification code of a click, so other notifications from the same controls
  // pass through to the base class.
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    if (CriterionOf(id)) {
      OnCriterionChanged(id);
      return 0;
    }
    switch (id) {
      case kSetupColorButton:
      case kSetupTypeButton:
      case kSetupLayerButton:
      case kSetupLineTypeButton: OnSetup(id); return 0;
      // Enter, Esc and the close box (Cancel's command) end the filter.
      case platform::kIdOkButton:
      // Breaks instead of returning, so the base class still receives the command after the filter
      // is off.
      case platform::kIdCancelButton: SwitchOff(); break;
      default: break;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
