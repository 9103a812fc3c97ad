/*
 * Runs two dialogs: a small one that asks for a name, and a larger one that edits the drawing's
 * named objects and their member entities. The larger one leaves names, current object and member
 * lines to its model; handlers change the model first and then copy it to the controls through
 * ShowNames and ShowLines. Handlers that change which entities are selected collect them in a list
 * and redraw them in one pass. Two members tie the handlers together: refreshing_ stops a refresh
 * from starting inside another, and shownSelection_ remembers the list selection last read.
 */
#include "ui/infobox/objecteditdialog.h"

#include <algorithm>
#include <cstdio>

#include "app/halvapp.h"
#include "commands/edit/editredraw.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"

namespace {

constexpr int kItemPixels = 18;
constexpr unsigned kMsgNameTooLong = 65210;
constexpr unsigned kMsgNameTaken = 65211;

// An unknown id gives an empty template instead of dereferencing null. It is static because a
// reference to it is returned.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

std::string Formatted(unsigned id, const char* fallback, const std::string& value) {
  const std::string format = platform::ResString(id, fallback);
  // Room for the whole format, the whole value and a terminator: a 40-character format with a
  // 10-character name gets 82 bytes. The format may come from the string table, so its text may
  // hold no conversion but a single %s.
  std::vector<char> text(format.size() + value.size() + 32);
  std::snprintf(text.data(), text.size(), format.c_str(), value.c_str());
  return text.data();
}

std::string Formatted(unsigned id, const char* fallback, int value) {
  const std::string format = platform::ResString(id, fallback);
  // The 32 spare bytes cover the number, as a 32-bit int prints in at most 11 characters.
  std::vector<char> text(format.size() + 32);
  std::snprintf(text.data(), text.size(), format.c_str(), value);
  return text.data();
}

// Marks a refresh running for its scope.
class RefreshGuard {
 public:
  // Keeps the earlier value, so a guard nested in another leaves the flag raised when it ends and
  // only the outermost one lowers it.
  explicit RefreshGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~RefreshGuard() { flag_ = saved_; }
  RefreshGuard(const RefreshGuard&) = delete;
  RefreshGuard& operator=(const RefreshGuard&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

// ---- The object name dialog ----------------------------------------------------------

CObjectNameDialog::CObjectNameDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

// Copies name_ into the field, so SetName has to be called before the dialog is run. The text is
// selected so that typing replaces it.
void CObjectNameDialog::OnInitDialog() {
  LimitDlgItemText(kNameField, kObjectNameMaxLength);
  SetDlgItemText(kNameField, name_);
  SetFocusToDlgItem(kNameField);
  SelectDlgItemText(kNameField);
}

platform::LResult CObjectNameDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  // Reads the field before the base class handles the OK click, while the control is still there
  // to read. Leaving by another way keeps name_ as it was set.
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0 &&
      platform::CommandIdOf(wParam) == platform::kIdOkButton)
    name_ = GetDlgItemText(kNameField);
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- Object Edit ---------------------------------------------------------------------

CObjectEditDialog::CObjectEditDialog(platform::MessageLoop& loop, DocumentSource activeDocument,
                                     std::function<void()> closed, std::function<void()> releaseHold,
                                     const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner),
      activeDocument_(std::move(activeDocument)),
      closed_(std::move(closed)),
      releaseHold_(std::move(releaseHold)),
      model_([](unsigned type) { return CMainFrame::GetEntityTypeName(type); }) {}

void CObjectEditDialog::OnInitDialog() {
  SetControlNotifications(true);
  SetComboBoxEditable(kNamesBox, true);
  LimitDlgItemText(kNamesBox, kObjectNameMaxLength);
  SetListItemHeight(kMemberList, kItemPixels);
  if (CHALVDoc* doc = Document()) {
    // Starting the model can bring the drawing's own refresh back into RefreshObjectNames, which
    // must return at once then. The guard ends with this block because UpdateButtons does nothing
    // while the flag is raised.
    const RefreshGuard guard(refreshing_);
    started_ = doc;
    model_.Start(*doc);
  }
  UpdateButtons();
}

// A message_ function, when set, takes the text in place of the message box. With neither it nor
// an application the text is dropped.
void CObjectEditDialog::Tell(const std::string& text) {
  if (message_) {
    message_(text);
    return;
  }
  if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text);
}

bool CObjectEditDialog::HasChosenName() const { return GetCurSel(kNamesBox) >= 0; }

std::vector<int> CObjectEditDialog::SelectedLines() const { return GetSelectedItems(kMemberList); }

void CObjectEditDialog::ShowNames() {
  const std::string current = Document() ? model_.CurrentName(*Document()) : std::string();
  if (platform::ListBoxSink* box = ListBox(kNamesBox)) {
    box->ResetContent();
    for (const std::string& name : model_.Names()) box->AddString(name);
  }
  const auto& names = model_.Names();
  const auto at = std::find(names.begin(), names.end(), current);
  // The position in Names() serves as the box index, since the box was filled in that order;
  // OnObjectChosen relies on the same match. An empty name, or one no longer listed, gives -1,
  // which HasChosenName reads as no choice.
  SetCurSel(kNamesBox, current.empty() || at == names.end() ? -1 : static_cast<int>(at - names.begin()));
}

void CObjectEditDialog::ShowLines() {
  if (platform::ListBoxSink* box = ListBox(kMemberList)) {
    box->ResetContent();
    for (const ObjectMemberLine& line : model_.Lines()) box->AddString(line.text);
  }
  // The refilled list has no selected line, so the remembered selection is emptied too. Otherwise
  // the next selection change would report old lines as just deselected.
  shownSelection_.clear();
}

void CObjectEditDialog::Redraw(CHALVDoc& doc, const std::vector<std::int32_t>& entities) {
  if (entities.empty()) return;
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (const std::int32_t e : entities) pass.Draw(e);
  pass.Finish();
}

void CObjectEditDialog::RefreshObjectNames() {
  // The drawing's own refresh of its named objects comes back here.
  if (refreshing_) return;
  const RefreshGuard guard(refreshing_);
  CHALVDoc* doc = Document();
  if (!doc) {
    model_.ClearCurrent();
    model_.ClearLines();
    if (platform::ListBoxSink* box = ListBox(kNamesBox)) box->ResetContent();
    ShowLines();
    // With null remembered, the next active drawing counts as a new one and the model is started
    // again for it.
    started_ = nullptr;
    return;
  }
  // Another drawing became active: its objects are the ones shown.
  if (doc != started_) {
    started_ = doc;
    model_.Forget();
    model_.Start(*doc);
  }
  model_.RefreshNames(*doc);
  std::vector<std::int32_t> changed;
  if (!model_.CurrentName(*doc).empty()) {
    // The list is filled again: the entities of its selected lines are
    // no longer selected through it.
    model_.DropStaleLines(*doc);
    // Has to run before ShowLines, which resets the list control that these line numbers are read
    // from.
    for (const int line : SelectedLines()) model_.SelectLineEntities(*doc, line, ObjectEditModel::kDeselectValue, changed);
  } else {
    model_.ClearCurrent();
  }
  // Sets the box's choice, which HasChosenName tests next, so it must come before the member list
  // is filled or cleared.
  ShowNames();
  if (HasChosenName()) {
    model_.FillMemberList(*doc);
  } else {
    model_.ClearLines();
  }
  ShowLines();
  Redraw(*doc, changed);
}

void CObjectEditDialog::UpdateButtons() {
  if (refreshing_) return;
  // Runs first because the rules below read the member lines and the list selection that it
  // refills.
  RefreshObjectNames();
  CHALVDoc* doc = Document();
  const bool selection = doc && doc->HasSelection() != 0;
  EnableDlgItem(kAddButton, selection);
  // With entities selected in the drawing, Delete only needs a list that is not empty; without
  // them it needs a selected line.
  EnableDlgItem(kDeleteButton, selection ? !model_.Lines().empty() : !SelectedLines().empty());
}

void CObjectEditDialog::OnObjectChosen() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  if (doc->HasSelection()) doc->DrawSelectionHandles(2);
  const int chosen = GetCurSel(kNamesBox);
  // Refuses both no choice (-1) and an index past the model's names, so the lookup below stays in
  // range.
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= model_.Names().size()) return;
  model_.Choose(*doc, model_.Names()[static_cast<std::size_t>(chosen)]);
  model_.FillMemberList(*doc);
  ShowLines();
}

void CObjectEditDialog::OnMemberSelChange() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  const std::vector<int> now = SelectedLines();
  std::vector<std::int32_t> changed;
  // Each line whose state changed since the list was last read.
  for (std::size_t line = 0; line < model_.Lines().size(); ++line) {
    const int l = static_cast<int>(line);
    const bool was = std::find(shownSelection_.begin(), shownSelection_.end(), l) != shownSelection_.end();
    const bool is = std::find(now.begin(), now.end(), l) != now.end();
    if (was != is) model_.MemberSelectionChanged(*doc, l, is, now, changed);
  }
  shownSelection_ = now;
  Redraw(*doc, changed);
  EnableDlgItem(kDeleteButton, !now.empty() || doc->HasSelection());
}

// Brings the member list in step with a selection made in the drawing. If the current object is a
// group and the entity came as a group member, all lines follow together: on when its group is the
// current one and is being selected, else off. Otherwise the entity's own line follows it. An
// entity without a line clears the list, unless it came as a group member.
void CObjectEditDialog::FollowSelection(std::int32_t entity, bool selected, bool groupMember) {
  if (!IsVisible()) return;
  CHALVDoc* doc = Document();
  if (!doc || entity < 0 || entity >= doc->GetEntityCount()) return;
  const std::optional<NamedObjectKey>& current = model_.Current();
  const int count = static_cast<int>(model_.Lines().size());
  if (groupMember && current && current->kind == ObjectEditModel::kGroup) {
    const bool ofCurrent = static_cast<std::uint16_t>(doc->GetEntityGroup(entity)) == current->number;
    for (int line = 0; line < count; ++line) SetItemSelected(kMemberList, line, ofCurrent && selected);
  } else if (const int line = FindEntity(entity); line >= 0) {
    SetItemSelected(kMemberList, line, selected);
  } else if (!groupMember) {
    for (int l = 0; l < count; ++l) SetItemSelected(kMemberList, l, false);
  }
  // Read back so that OnMemberSelChange does not take the lines set here for changes made by the
  // user.
  shownSelection_ = SelectedLines();
}

void CObjectEditDialog::OnAddItem() {
  CHALVDoc* doc = Document();
  if (!doc || !HasChosenName()) return;
  model_.AddSelected(*doc);
  // Also refreshes the names and the member list, so the added entities show without a ShowLines
  // call here.
  UpdateButtons();
}

void CObjectEditDialog::OnDeleteItem() {
  CHALVDoc* doc = Document();
  if (!doc || !HasChosenName()) return;
  if (doc->HasSelection()) doc->DrawSelectionHandles(2);
  std::vector<std::int32_t> changed;
  // Takes the selected lines from the control, so it must come before ShowLines resets it.
  model_.DeleteMembers(*doc, SelectedLines(), changed);
  Redraw(*doc, changed);
  ShowLines();
  UpdateButtons();
  if (!doc->HasSelection()) EnableDlgItem(kDeleteButton, false);
}

void CObjectEditDialog::OnRenameObject() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  const std::string start = HasChosenName() ? model_.CurrentName(*doc) : std::string();
  std::optional<std::string> typed;
  // A set asker_ supplies the name in place of the modal dialog and gets the same starting text.
  if (asker_) {
    typed = asker_(start);
  } else {
    CObjectNameDialog dialog(*Loop());
    dialog.SetName(start);
    CMainFrame* frame = AppMainFrame();
    const ModalScope modal(frame);
    if (dialog.DoModal() == platform::kIdOkButton) typed = dialog.GetName();
  }
  // No value means the question was cancelled. An empty text is still a value and goes on to
  // Rename.
  if (!typed) return;
  // With no name chosen the rename makes a new group.
  if (!HasChosenName()) model_.ClearCurrent();
  // Only a renamed or newly created object reaches the refill below. A name that is too long or
  // taken is reported first; an unchanged name or the lack of a free id ends without a message.
  switch (model_.Rename(*doc, *typed)) {
    case ObjectRenameResult::kTooLong:
      Tell(Formatted(kMsgNameTooLong, "An object's name holds at most %d characters.",
                     static_cast<int>(kObjectNameMaxLength)));
      return;
    case ObjectRenameResult::kTaken:
      Tell(Formatted(kMsgNameTaken, "An object named \"%s\" exists already.", *typed));
      return;
    case ObjectRenameResult::kUnchanged:
    case ObjectRenameResult::kNoFreeId: return;
    case ObjectRenameResult::kRenamed:
    case ObjectRenameResult::kCreated: break;
  }
  ShowNames();
  model_.FillMemberList(*doc);
  ShowLines();
}

// Hides the dialog but neither forgets the model nor calls closed_, unlike OnCancel. The name is
// handed back only while a drawing is active.
void CObjectEditDialog::OnOK() {
  if (CHALVDoc* doc = Document()) model_.HandBackName(*doc);
  if (releaseHold_) releaseHold_();
  Hide();
}

void CObjectEditDialog::OnCancel() {
  model_.Forget();
  ShowLines();
  Hide();
  if (releaseHold_) releaseHold_();
  // Comes last, after the model is emptied, the window hidden and the hold released, so the
  // callback finds the dialog finished and no member is used after it.
  if (closed_) closed_();
}

platform::LResult CObjectEditDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  if (message != platform::kWmCommand) return platform::Dialog::WindowProc(message, wParam, lParam);
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  if (id == kNamesBox) {
    if (code == platform::kCbnSelChange) OnObjectChosen();
    // Going to the box brings its names in step, as its dropping down does.
    if (code == platform::kCbnSetFocus) RefreshObjectNames();
    return 0;
  }
  if (id == kMemberList) {
    if (code == platform::kLbnSelChange) OnMemberSelChange();
    return 0;
  }
  // Other controls' notifications with a nonzero code stop here, so only clicks reach the switch.
  if (code != 0) return 0;
  switch (id) {
    case kAddButton: OnAddItem(); return 0;
    case kDeleteButton: OnDeleteItem(); return 0;
    case kRenameButton: OnRenameObject(); return 0;
    // OK and Cancel are answered here and not passed to the base class, so the dialog is hidden
    // and can be shown again.
    case platform::kIdOkButton: OnOK(); return 0;
    case platform::kIdCancelButton: OnCancel(); return 0;
    default: return platform::Dialog::WindowProc(message, wParam, lParam);
  }
}
