/*
 * Turns a press of Cancel into m_nBreak = 1 on the main frame, a flag the constructor zeroes;
 * OnCancel does not call the base, so the box stays open.
 */
#include "ui/dialogs/command/canceldialog.h"

#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"

CCancelOptionDialog::CCancelOptionDialog(CMainFrame* parent) : CCommandOptionDialog(kTemplate, parent) {
  if (CMainFrame* frame = ParentFrame()) frame->m_nBreak = 0;
}

int CCancelOptionDialog::OnInitDialog() {
  const int result = CCommandOptionDialog::OnInitDialog();
  if (platform::Dialog* window = Window()) window->SetFocusToDlgItem(platform::kIdCancelButton);
  return result;
}

void CCancelOptionDialog::OnCancel() {
  if (CMainFrame* frame = ParentFrame()) frame->m_nBreak = 1;
}
