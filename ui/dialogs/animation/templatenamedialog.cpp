/*
 * Lets the user pick or type a template name and keeps the list box, the edit and m_strName in
 * step. The names are sorted on construction, and a row of the list box is taken to be the same
 * index in m_names, both when a row is picked and when a typed name is inserted. Typed text is
 * taken when the edit loses the focus, or when OK arrives while the edit still has it.
 */
#include "ui/dialogs/animation/templatenamedialog.h"

#include <algorithm>

#include "frame/mainframe.h"
#include "app/halvapp.h"

namespace {

const platform::DialogTemplate& TemplateNameTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CTemplateNameDialog::kTemplateId);
  return t ? *t : kEmpty;
}

}  // namespace

CTemplateNameDialog::CTemplateNameDialog(platform::MessageLoop& loop, std::vector<std::string> storedNames,
                                         std::string currentName, const platform::FrameWindow* owner)
    : Dialog(loop, TemplateNameTemplate(), owner), m_names(std::move(storedNames)), m_current(std::move(currentName)) {
  // TakeTypedName searches with lower_bound, which needs this order.
  std::sort(m_names.begin(), m_names.end());
}

void CTemplateNameDialog::OnInitDialog() {
  LimitDlgItemText(kNameEdit, kMostNameBytes);
  if (platform::ListBoxSink* list = ListBox(kNameList)) {
    list->ResetContent();
    for (const std::string& name : m_names) list->AddString(name);
  }
  if (!m_names.empty()) {
    const auto found = std::find(m_names.begin(), m_names.end(), m_current);
    // A current name that is not stored falls back to the first row. With no stored names at all
    // this block is skipped and m_strName stays empty.
    const std::size_t index = found == m_names.end() ? 0 : static_cast<std::size_t>(found - m_names.begin());
    SetCurSel(kNameList, static_cast<int>(index));
    m_strName = m_names[index];
    SetDlgItemText(kNameEdit, m_strName);
  }
  m_bEditFocused = false;
  SetControlNotifications(true);
  if (CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
}

// Empty text leaves the earlier choice alone. With "A" and "C" stored, typing "B" finds index 1,
// inserts there, refills the list and selects row 1. A name already present is only selected; the
// comparison is exact, so a different case makes a new name.
void CTemplateNameDialog::TakeTypedName() {
  const std::string typed = GetDlgItemText(kNameEdit);
  if (typed.empty()) return;
  m_strName = typed;
  auto at = std::lower_bound(m_names.begin(), m_names.end(), typed);
  if (at == m_names.end() || *at != typed) {
    // Inserting can move the vector's storage, so the iterator must be replaced by the returned
    // one before the row is computed from it.
    at = m_names.insert(at, typed);
    if (platform::ListBoxSink* list = ListBox(kNameList)) {
      list->ResetContent();
      for (const std::string& name : m_names) list->AddString(name);
    }
  }
  SetCurSel(kNameList, static_cast<int>(at - m_names.begin()));
}

platform::LResult CTemplateNameDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  if (message != platform::kWmCommand) return Dialog::WindowProc(message, wParam, lParam);
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  if (id == kNameList && code == platform::kLbnSelChange) {
    const int index = GetCurSel(kNameList);
    // The index is checked because a list without a selection can report a negative one.
    if (index >= 0 && static_cast<std::size_t>(index) < m_names.size()) {
      m_strName = m_names[static_cast<std::size_t>(index)];
      SetDlgItemText(kNameEdit, m_strName);
    }
    return 0;
  }
  if (id == kNameEdit && code == platform::kEnSetFocus) {
    m_bEditFocused = true;
    return 0;
  }
  if (id == kNameEdit && code == platform::kEnKillFocus) {
    if (m_bEditFocused) TakeTypedName();
    m_bEditFocused = false;
    return 0;
  }
  // OK with the name still in the edit (Enter typed there) takes what it
  // shows: otherwise the name picked before would be written over.
  if (id == platform::kIdOkButton && code == 0 && m_bEditFocused) TakeTypedName();
  // OK goes on to the base class only after m_strName has been brought up to date.
  return Dialog::WindowProc(message, wParam, lParam);
}
