#include "ui/dialogs/exchange/exchangedialogs.h"

#include <algorithm>

#include "ui/dialogs/files/savefiledialog.h"

namespace {

bool RunOne(const platform::FileDialogRequest& request, const platform::FrameWindow* owner,
            const platform::FileDialogPresenter& presenter, std::string& fileName, int& filterIndex) {
  const platform::FileDialogResult result = platform::RunFileDialog(request, owner, presenter);
  if (!result.confirmed || result.paths.empty()) return false;
  fileName = result.paths.front();
  filterIndex = result.filterIndex;
  return true;
}

}  // namespace

CExportFileDialog::CExportFileDialog(bool& exportSelectedOnly, bool documentHasSelection)
    : selectedOnly(exportSelectedOnly), m_exportSelectedOnly(exportSelectedOnly) {
  platform::FileDialogCheckBox box;
  box.id = kSelectedOnlyControl;
  box.text = "&Save Selected Entities Only";
  box.checked = documentHasSelection && selectedOnly;
  box.enabled = documentHasSelection;
  checkBoxes.push_back(box);
}

void CExportFileDialog::CheckBoxChanged(int id, bool checked) {
  if (id != kSelectedOnlyControl) return;
  selectedOnly = checked;
  m_exportSelectedOnly = checked;
}

std::string CExportFileDialog::NameForType(const std::string& name, const std::string& typeText) {
  return ExportNameForType(name, typeText);
}

std::string CExportFileDialog::TypeChanged(const std::string& name, const platform::FileFilter& type) {
  return NameForType(name, type.description);
}

bool CExportFileDialog::Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter) {
  request.save = true;
  request.extras = this;
  int filterIndex = 0;
  const bool chosen = RunOne(request, owner, presenter, fileName, filterIndex);
  request.extras = nullptr;
  return chosen;
}
