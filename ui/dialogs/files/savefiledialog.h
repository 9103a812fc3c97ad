#pragma once
// The save dialog: Save As of drawings in the child template
// "SAVEFILEDIALOG" (2-D projection, hidden-line removal, selection only),
// Macro Record in "MACRORECORDDIALOG" (initial reference point), and the
// plain save prompts without a template. The name rules it applies when
// the type changes are plain functions, shared with the export dialog.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dialogs/filedialog.h"
#include "ui/dialogs/files/ownedfiledialog.h"

class CHALVDoc;

// The extension a save type gives a file name: the first of `typeTexts`
// (filter texts such as "Halvorine file|*.hv|") that begins with the
// chosen type's description gives its text from the first '.' up to the
// first ';' or '|' (".hv"); empty for any other type.
std::string SaveTypeExtension(std::string_view description, std::initializer_list<std::string_view> typeTexts);
// The name with its part from its last '.' (after the last folder
// separator) replaced by the extension; unchanged without a '.'.
std::string ReplaceLastExtension(std::string_view name, std::string_view extension);
// The export dialog's name for a chosen type's entry ("DXF Format (*.dxf)"):
// the name's last extension is dropped and the entry's from its '.' up to
// its ')' appended (nothing appended when the entry has none), kept within
// the 260-character file-name buffer.
std::string ExportNameForType(std::string_view name, std::string_view typeEntry);

class CSaveFileDialog {
 public:
  static constexpr int kProjectionBox = 3904;
  static constexpr int kHiddenLineBox = 3903;
  static constexpr int kSelectionOnlyBox = 3905;
  static constexpr int kReferencePointBox = 4317;
  // Kinds the caller sets.
  static constexpr int kKindOther = 0;
  static constexpr int kKindSaveAs = 4;
  static constexpr int kKindMacroRecord = 8;

  CSaveFileDialog();
  ~CSaveFileDialog();

  // Shows the dialog modally; true when a name was chosen.
  bool Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter);

  platform::FileDialogRequest request;
  std::string fileName;
  int filterIndex = 0;

  bool m_bHiddenLine = false;
  bool m_b2DProjection = false;
  bool m_bSelectionOnly = false;
  CHALVDoc* m_pDocument = nullptr;
  int m_nKind = kKindOther;
  bool m_bReferencePoint = false;

  // The type-list selections last seen by the selection-change step and by
  // the type-selection step, for the whole run (-2: none seen yet).
  static int s_lastSelectionSeen;
  static int s_lastTypeSeen;

  platform::FileDialogWindow* Window() const;

 private:
  friend class OwnedFileDialogWindow<CSaveFileDialog>;
  std::unique_ptr<OwnedFileDialogWindow<CSaveFileDialog>> window_;

  bool OnWindowMessage(platform::Dialog& window, platform::MsgId message, platform::WParam wParam,
                       platform::LParam lParam, platform::LResult& result);
  void OnInitDialog();
  void OnCheckBox(int id, bool checked);
  void OnTypeChange();
  void OnSelectionChange();
  void OnTypeSelection();
};
