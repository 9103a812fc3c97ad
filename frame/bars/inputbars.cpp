// The main frame's coordinate and view bars and its table of stored views.

#include "app/halvapp.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/viewbar.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "view/halvview.h"

namespace {
constexpr unsigned kNameTakenMessage = 64137;
}  // namespace

void CMainFrame::CreateInputBars() {
  if (!m_pFrameWindow) return;
  ReadStoredViews();
  if (!m_ownCoordBar) {
    m_ownCoordBar = std::make_unique<CHVNewCoordBar>(*this);
    if (m_ownCoordBar->Create()) {
      m_pCoordBar = m_ownCoordBar.get();
      m_pCoordBar->LayoutControls();
      // Not hidden here: a bar window hidden before it joins its dock would
      // stay hidden there. Its dock applies its "Show" flag.
    } else {
      m_ownCoordBar.reset();
    }
  }
  if (!m_ownViewBar) {
    const CHALVApp* app = HalvApp();
    const int width = app && app->m_nButtonWidth > 0 ? app->m_nButtonWidth : 23;
    const int height = app && app->m_nButtonHeight > 0 ? app->m_nButtonHeight : 21;
    m_ownViewBar = std::make_unique<CHVViewBar>(*this, width, height);
    m_ownViewBar->CreateControls();
    m_pViewToolbox = m_ownViewBar.get();
    // Not hidden here: a bar window hidden before it joins its dock would
    // stay an empty strip there. It stays unshown until it is docked.
    if (CHALVView* view = GetActiveChildView()) view->FillProjectionCombo();
  }
}

// A view kept twice under one name replaces the earlier one, silently.
void CMainFrame::ReadStoredViews() {
  for (const StoredView& view : ReadStoredViewSettings()) {
    const std::string name = StoredViewName(view);
    std::string kept;
    for (int i = 0; i < m_storedViews.Count(); ++i)
      if (m_storedViews.GetName(i, kept) && kept == name) {
        m_storedViews.Delete(i);
        break;
      }
    m_storedViews.Add(view);
  }
}

int CMainFrame::GetStoredView(int index, StoredView& out) const { return m_storedViews.Get(index, out); }

int CMainFrame::AddStoredView(const StoredView& view) {
  bool nameTaken = false;
  if (m_storedViews.Add(view, &nameTaken)) return 1;
  if (nameTaken) {
    if (CHALVApp* app = HalvApp()) {
      std::string text = platform::ResString(kNameTakenMessage, "%s already exist, try a different name!\n");
      if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, StoredViewName(view));
      app->ShowMessageBox(text);
    }
  }
  return 0;
}

int CMainFrame::DeleteStoredView(int index) {
  if (!m_storedViews.Delete(index)) return 0;
  if (CHALVView* view = GetActiveChildView()) view->FillProjectionCombo();
  return 1;
}

int CMainFrame::GetStoredViewName(int index, std::string& out) const { return m_storedViews.GetName(index, out); }
