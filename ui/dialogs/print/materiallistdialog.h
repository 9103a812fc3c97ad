#pragma once
// The Material List window (template 8066): the counted attribute texts,
// saved as a .lst file or printed. A file that cannot be written and a
// print job that cannot start are reported; the list stays as it was.

#include "platform/dialogs/dialog.h"

class CHALVApp;
class CHALVMat;

class CMaterialListDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8066;
  static constexpr int kList = 3881;
  static constexpr int kSaveButton = 3882;
  static constexpr int kPrintButton = 3883;

  CMaterialListDialog(CHALVApp& app, CHALVMat& list);

  // &Save: the .lst file through the save dialog; false when nothing was
  // written (cancelled, or reported as unwritable).
  bool SaveList();
  // &Print: the list on the printer the print dialog chose, with the
  // progress window; false when nothing was printed to the end.
  bool PrintList();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  CHALVApp& app_;
  CHALVMat& list_;
};
