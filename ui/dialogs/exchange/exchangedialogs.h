#pragma once
// The Import and Export file dialogs: the open dialog of every drawing
// format (with its preview) and the save dialog of the export formats in
// the child template "EXPORTFILE" with its "&Save Selected Entities Only"
// box. Both run through platform's file dialog, so tests answer them with
// the application's presenter.
#include <memory>
#include <string>

#include "platform/dialogs/filedialog.h"
#include "ui/dialogs/files/ownedfiledialog.h"

// The Import File dialog is the open dialog with preview.
#include "ui/dialogs/files/openfilepreview.h"

// The Export File dialog: a save dialog with the check box "&Save Selected
// Entities Only", and a file name that takes the extension of the chosen
// type.
class CExportFileDialog {
 public:
  static constexpr const char* kTemplateName = "EXPORTFILE";
  // Check box 4375 of the template.
  static constexpr int kSelectedOnlyControl = 4375;

  // exportSelectedOnly is the application's setting: the box shows it when
  // the drawing has a selection (and is disabled otherwise) and writes it
  // as it is clicked.
  CExportFileDialog(bool& exportSelectedOnly, bool documentHasSelection);
  ~CExportFileDialog();

  // Shows the dialog modally (or asks the presenter); true when a name was
  // chosen.
  bool Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter);

  // The name with the extension of a type's text ("DXF Format (*.dxf)"):
  // its last extension dropped, then the type's ".dxf" appended; a type
  // without one, or with a wildcard one ("*.*"), appends nothing.
  static std::string NameForType(const std::string& name, const std::string& typeText);

  // The window while it runs (null otherwise).
  platform::FileDialogWindow* Window() const;

  platform::FileDialogRequest request;
  std::string fileName;
  bool selectedOnly = false;

 private:
  friend class OwnedFileDialogWindow<CExportFileDialog>;
  std::unique_ptr<OwnedFileDialogWindow<CExportFileDialog>> window_;
  bool& m_exportSelectedOnly;
  bool m_documentHasSelection;

  bool OnWindowMessage(platform::Dialog& window, platform::MsgId message, platform::WParam wParam,
                       platform::LParam lParam, platform::LResult& result);
  void OnInitDialog();
  void OnCheckBox(bool checked);
  void OnTypeChange();
};
