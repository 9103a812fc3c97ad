// The main frame's control bars as its window is made: the main toolbar,
// docked at the top, its buttons from the string table's main-toolbar list,
// shown as "Tool Bar" "Show" says. A press on one of its buttons posts that
// button's command to the frame, as the menu item would.

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "frame/toolbarbase.h"

namespace {

// The standard toolbar's control id.
constexpr int kMainToolBarId = 59392;
// Button size while the button-size setting gives none.
constexpr int kDefaultButtonWidth = 23;
constexpr int kDefaultButtonHeight = 21;

}  // namespace

int CMainFrame::CreateControlBars(bool /*toolTips*/) {
  if (!m_pFrameWindow || m_pMainToolBar) return 1;
  const CHALVApp* app = HalvApp();
  const int width = app && app->m_nButtonWidth > 0 ? app->m_nButtonWidth : kDefaultButtonWidth;
  const int height = app && app->m_nButtonHeight > 0 ? app->m_nButtonHeight : kDefaultButtonHeight;
  m_ownMainToolBar = std::make_unique<CHVToolBar>(kMainToolBarId);
  CHVToolBar& bar = *m_ownMainToolBar;
  bar.SetButtons(ToolboxCommands(kListMainToolbar), width, height);
  bar.SetLeftButtonHandler([this](int x, int y) {
    const int index = m_pMainToolBar ? m_pMainToolBar->HitTest(x, y) : -1;
    if (index < 0) return false;
    PostFrameCommand(m_pMainToolBar->Button(index).command, 0);
    return true;
  });
  m_pFrameWindow->AttachControlBar(bar);
  bar.Show(m_barShown.toolBar);
  m_pMainToolBar = &bar;
  m_pFrameWindow->RecalcLayout();
  return 1;
}

bool CMainFrame::IsMainToolBarDocked() const {
  return m_pMainToolBar && m_barShown.toolBar && m_pMainToolBar->IsVisible() && m_pMainToolBar->HasParentWindow();
}
