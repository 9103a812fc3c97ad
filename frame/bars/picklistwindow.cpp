/*
 * Shows the material pick list as a modeless window at the mouse pointer and applies the entry
 * chosen in it. The frame's toolbox bars own the window through a unique_ptr, which the free
 * functions at the end fill, read and clear. The window never destroys itself: a choice, Cancel, a
 * close message and the loss of focus post the close command to the frame, so destruction waits
 * until the window's own handler has returned.
 */
#include "frame/bars/picklistwindow.h"

#include "commands/edit/editredraw.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "frame/bars/materialbar.h"
#include "frame/bars/toolboxes.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"

// The frame's loop is dereferenced here, so it must exist; OpenMaterialPickList tests for it
// first.
CPickListWindow::CPickListWindow(CMainFrame& frame, const platform::DialogTemplate& dialogTemplate)
    : Dialog(*frame.Loop(), dialogTemplate, frame.Window()), frame_(frame) {
  SetControlNotifications(true);
}

void CPickListWindow::Open() {
  // Must come first, since the window's size and its list box are used right below.
  EnsureInitialized();
  const platform::Rect size = WindowRect();
  const platform::Rect screen = platform::ScreenRect();
  const platform::ScreenPoint cursor = platform::MousePointerPosition();
  // PlaceAtCursor counts from 0, so the screen's origin is taken off the pointer position here and
  // added again in MoveWindow.
  const platform::IntPoint at = CPickListDialog::PlaceAtCursor({cursor.x - screen.left, cursor.y - screen.top},
                                                               size.Width(), size.Height(), screen.Width(),
                                                               screen.Height());
  MoveWindow(screen.left + at.x, screen.top + at.y);
  if (const CHALVDoc* doc = frame_.GetActiveChildDocument()) {
    int selected = -1;
    const std::vector<std::string> names = CPickListDialog::MaterialNames(*doc, selected);
    if (platform::ListBoxSink* list = ListBox(kList)) {
      list->ResetContent();
      for (const std::string& name : names) list->AddString(name);
    }
    if (selected >= 0) SetCurSel(kList, selected);
  }
  ShowModeless(true);
  SetFocusToDlgItem(kList);
}

void CPickListWindow::OnSelChange() {
  if (CHALVDoc* doc = frame_.GetActiveChildDocument()) {
    const int chosen = GetCurSel(kList);
    // Without a chosen entry or a selection nothing is changed, but the close command below is
    // still posted.
    if (chosen >= 0 && doc->HasSelection()) {
      CPickListDialog::ApplyChoice(*doc, ListViewItemText(kList, chosen));
      // The new colours show at once.
      EditRedrawPass redraw(*doc, ShadingModeSetting());
      for (std::int32_t e : doc->GetSelectionListIndices()) redraw.Draw(e);
      frame_.RefreshInfoBox();
    }
  }
  frame_.PostFrameCommand(kCmdCloseChangeMaterial, 0);
}

platform::LResult CPickListWindow::WindowProc(platform::MsgId message, platform::WParam wParam,
                                              platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kList && code == platform::kLbnSelChange) {
      OnSelChange();
      return 0;
    }
    // A choice and the loss of focus that follows may both post the command. CloseMaterialPickList
    // allows for this, as resetting an empty pointer does nothing.
    if ((id == kList && code == platform::kLbnKillFocus) || (id == platform::kIdCancelButton && code == 0)) {
      frame_.PostFrameCommand(kCmdCloseChangeMaterial, 0);
      return 0;
    }
    // Enter and the other buttons never end it: 10031 does.
    if (code == 0) return 0;
  }
  if (message == platform::kWmClose) {
    frame_.PostFrameCommand(kCmdCloseChangeMaterial, 0);
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

bool OpenMaterialPickList(CMainFrame& frame) {
  if (!frame.m_toolboxBars || !frame.Loop() || !platform::HaveWindowSystem()) return false;
  std::unique_ptr<CPickListWindow>& list = frame.m_toolboxBars->pickList;
  // An open list counts as success and is left as it is, neither moved nor filled again.
  if (list) return true;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(CPickListDialog::kTemplateId);
  if (!found) return false;
  list = std::make_unique<CPickListWindow>(frame, *found);
  list->Open();
  return true;
}

CPickListWindow* MaterialPickList(const CMainFrame& frame) {
  return frame.m_toolboxBars ? frame.m_toolboxBars->pickList.get() : nullptr;
}

void CloseMaterialPickList(CMainFrame& frame) {
  if (frame.m_toolboxBars) frame.m_toolboxBars->pickList.reset();
}
