#pragma once
// The Import and Export file dialogs: the open dialog of every drawing
// format (with its preview, once the file-dialog layer gives one) and the
// save dialog of the export formats with its "&Save Selected Entities
// Only" box. Both run through platform's file dialog, so tests answer
// them with the application's presenter.
#include <string>

#include "platform/filedialog.h"
#include "platform/filedialogextras.h"

// The Import File dialog is the open dialog with preview.
#include "ui/dialogs/files/openfilepreview.h"

// The Export File dialog: a save dialog with the check box "&Save Selected
// Entities Only", and a file name that takes the extension of the chosen
// type.
class CExportFileDialog : public platform::FileDialogExtras {
 public:
  // Check box 4375 of the "EXPORTFILE" template.
  static constexpr int kSelectedOnlyControl = 4375;

  // exportSelectedOnly is the application's setting: the box shows it when
  // the drawing has a selection (and is disabled otherwise) and writes it
  // as it is clicked.
  CExportFileDialog(bool& exportSelectedOnly, bool documentHasSelection);

  bool Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter);

  void CheckBoxChanged(int id, bool checked) override;
  std::string TypeChanged(const std::string& name, const platform::FileFilter& type) override;
  // The name with the extension of a type's text ("DXF Format (*.dxf)"):
  // cut at the first '.' of its last part, then the type's ".dxf" appended;
  // a type without one, or with a wildcard one ("*.*"), appends nothing.
  static std::string NameForType(const std::string& name, const std::string& typeText);

  platform::FileDialogRequest request;
  std::string fileName;
  bool selectedOnly = false;

 private:
  bool& m_exportSelectedOnly;
};
