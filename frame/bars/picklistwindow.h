#pragma once
// The window of the material pick list (Change Material, 4141): template
// 8013 at the mouse cursor, the drawing's materials with the first selected
// entity's chosen. A choice gives the material and its colour to the
// selection; the choice, Esc and the list losing the focus post 10031,
// whose handler destroys the window.

#include <cstdint>

#include "platform/dialogs/dialog.h"

class CMainFrame;

class CPickListWindow : public platform::Dialog {
 public:
  CPickListWindow(CMainFrame& frame, const platform::DialogTemplate& dialogTemplate);
  // Places the window at the cursor, fills and shows it with the focus in
  // the list. Without an active drawing the list stays empty.
  void Open();
  // The list's entries (tests look at them).
  int ItemCount() const { return ListViewItemCount(kList); }

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  static constexpr int kList = 3095;
  void OnSelChange();
  CMainFrame& frame_;
};

// Change Material: opens the pick list unless one is open; false without
// a window system or template.
bool OpenMaterialPickList(CMainFrame& frame);
// The open pick list (null for none).
CPickListWindow* MaterialPickList(const CMainFrame& frame);
// Destroys it.
void CloseMaterialPickList(CMainFrame& frame);
