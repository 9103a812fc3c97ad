/*
 * Shows the prompt that fits the pick in progress and reports back when the box goes away. The
 * visible texture mapping dialog links the two ends: its pick mode is read during initialisation,
 * so it must be set before this box opens, and its PickEnded is called from the destructor.
 */
#include "ui/dialogs/texmap/texmappick.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/texmap/texmapdialog.h"

CTexMapPickDialog::CTexMapPickDialog(CMainFrame* parent) : CCommandOptionDialog(kTemplate, parent) {}

CTexMapPickDialog::~CTexMapPickDialog() {
  // Both lookups may give null, for instance when the frame is gone before this box, and then
  // there is nobody to tell.
  if (const CMainFrame* frame = AppMainFrame())
    if (CTexMapDialog* dialog = frame->GetVisibleTexMapDialog()) dialog->PickEnded();
}

int CTexMapPickDialog::OnInitDialog() {
  const int result = CCommandOptionDialog::OnInitDialog();
  const CMainFrame* frame = AppMainFrame();
  const CTexMapDialog* dialog = frame ? frame->GetVisibleTexMapDialog() : nullptr;
  platform::Dialog* window = Window();
  if (dialog && window) {
    if (dialog->PickModeValue() == CTexMapDialog::kPickDirection)
      window->SetDlgItemText(kPrompt, platform::ResString(kPromptDirection,
                                                          "Set two points to give a direction for texture mapping "));
    else if (dialog->PickModeValue() == CTexMapDialog::kPickCorners)
      window->SetDlgItemText(kPrompt,
                             platform::ResString(kPromptCorners, "Snap four points to divide four boundaries "));
  }
  return result;
}
