// The main frame's side of the Selection Filter and Object Edit dialogs: it
// keeps one of each, shows and hides them for their commands, and has the
// filter show the criteria of whichever drawing is active.

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/infobox/objecteditdialog.h"
#include "ui/infobox/selectionfilterdialog.h"

namespace {

constexpr std::uint16_t kCmdDrawingObjectEdit = 10688;
constexpr std::uint16_t kCmdObjectEdit = 10689;

// The dialog's command holds the input while it is up; closing or hiding
// it ends only that hold.
void ReleaseObjectEditHold() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  if (app->m_wInputLock[0] == kCmdDrawingObjectEdit || app->m_wInputLock[0] == kCmdObjectEdit)
    app->m_wInputLock[0] = 0;
}

}  // namespace

void CMainFrame::SelectionFilterDialogDeleter::operator()(CSelectionFilterDialog* dialog) const { delete dialog; }
void CMainFrame::ObjectEditDialogDeleter::operator()(CObjectEditDialog* dialog) const { delete dialog; }

void CMainFrame::ToggleSelectionFilterDialog() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  if (m_pSelectionFilterDialog && m_pSelectionFilterDialog->IsVisible()) {
    m_pSelectionFilterDialog->Hide();
    return;
  }
  if (!m_pSelectionFilterDialog)
    m_pSelectionFilterDialog.reset(new CSelectionFilterDialog(
        app->m_messageLoop, [this] { return GetActiveChildDocument(); }, &m_nModal, Window()));
  m_pSelectionFilterDialog->ShowModeless();
  m_pSelectionFilterDialog->ShowCriteria();
}

bool CMainFrame::IsSelectionFilterDialogVisible() const {
  return m_pSelectionFilterDialog && m_pSelectionFilterDialog->IsVisible();
}

void CMainFrame::ShowObjectEditDialog() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  if (m_bObjectEditClosed) {
    m_pObjectEditDialog.reset();
    m_bObjectEditClosed = false;
  }
  if (!m_pObjectEditDialog)
    m_pObjectEditDialog.reset(new CObjectEditDialog(
        app->m_messageLoop, [this] { return GetActiveChildDocument(); }, [this] { m_bObjectEditClosed = true; },
        ReleaseObjectEditHold, Window()));
  if (!m_pObjectEditDialog->IsVisible()) m_pObjectEditDialog->ShowModeless();
  m_pObjectEditDialog->UpdateButtons();
}

CObjectEditDialog* CMainFrame::GetVisibleObjectEditDialog() const {
  if (!m_pObjectEditDialog || m_bObjectEditClosed || !m_pObjectEditDialog->IsVisible()) return nullptr;
  return m_pObjectEditDialog.get();
}

void CMainFrame::RefreshObjectDialogsWhenChanged() {
  if (m_bObjectEditClosed) {
    m_pObjectEditDialog.reset();
    m_bObjectEditClosed = false;
  }
  if (m_pSelectionFilterDialog && m_pSelectionFilterDialog->IsVisible() &&
      m_pSelectionFilterDialog->ShownDocument() != GetActiveChildDocument())
    m_pSelectionFilterDialog->ShowCriteria();
}
