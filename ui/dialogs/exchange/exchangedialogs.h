#pragma once
// The Import and Export file dialogs: the open dialog of every drawing
// format (with its preview, once the file-dialog layer gives one) and the
// save dialog of the export formats with its "&Save Selected Entities
// Only" choice. Both run through platform's file dialog, so tests answer
// them with the application's presenter.
#include <string>

#include "platform/filedialog.h"
// The Import File dialog is the open dialog with preview.
#include "ui/dialogs/files/openfilepreview.h"

// The Export File dialog.
class CExportFileDialog {
 public:
  // Check box 4375 of the "EXPORTFILE" template.
  static constexpr int kSelectedOnlyControl = 4375;

  bool Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter);

  platform::FileDialogRequest request;
  std::string fileName;
  // Shown as the check box's state and read back from it. The platform
  // dialog has no room for a check box yet: the setting then stays as the
  // caller gave it.
  bool selectedOnly = false;
};
