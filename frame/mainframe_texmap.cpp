// The main frame's side of the Texture Mapping dialog: it keeps at most one,
// opens it at its kept place, and has it read the selection again whenever
// the active drawing's selection or entities changed.

#include <algorithm>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"
#include "ui/dialogs/texmap/texmapdialog.h"
#include "view/halvview.h"

namespace {

constexpr char kPlaceSection[] = "TexMapDlg";
constexpr int kDefaultPlace = 150;

}  // namespace

void CMainFrame::TexMapDialogDeleter::operator()(CTexMapDialog* dialog) const { delete dialog; }

void CMainFrame::OpenTexMapDialog() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  m_pTexMapDialog.reset();
  m_bTexMapClosed = false;
  m_pTexMapDialog.reset(new CTexMapDialog(app->m_messageLoop, *this, Window(), [this] { m_bTexMapClosed = true; }));
  CTexMapDialog& dialog = *m_pTexMapDialog;
  int x = ReadIniInt(kPlaceSection, "Left", kDefaultPlace);
  int y = ReadIniInt(kPlaceSection, "Top", kDefaultPlace);
  dialog.MoveWindow(x, y);
  dialog.ShowModeless(false);
  // Back onto the screen when the kept place lies off it.
  const platform::Rect placed = dialog.WindowRect();
  const platform::Rect screen = platform::ScreenRect();
  x = std::max(screen.left, std::min(placed.left, screen.right - placed.Width()));
  y = std::max(screen.top, std::min(placed.top, screen.bottom - placed.Height()));
  if (x != placed.left || y != placed.top) dialog.MoveWindow(x, y);
  if (CHALVView* view = GetActiveChildView()) {
    view->lostFocus = 0;
    view->TakeKeyboardFocus();
  }
  m_texMapShown = InfoBoxKeyNow();
}

CTexMapDialog* CMainFrame::GetVisibleTexMapDialog() const {
  if (!m_pTexMapDialog || m_bTexMapClosed || !m_pTexMapDialog->IsVisible()) return nullptr;
  return m_pTexMapDialog.get();
}

int CMainFrame::RefreshTexMapDialog() {
  CTexMapDialog* dialog = GetVisibleTexMapDialog();
  if (!dialog) return 0;
  const int result = dialog->RefreshFromSelection();
  m_texMapShown = InfoBoxKeyNow();
  return result;
}

void CMainFrame::RefreshTexMapDialogWhenChanged() {
  if (m_bTexMapClosed) {
    m_pTexMapDialog.reset();
    m_bTexMapClosed = false;
  }
  if (!GetVisibleTexMapDialog() || InfoBoxKeyNow() == m_texMapShown) return;
  RefreshTexMapDialog();
}
