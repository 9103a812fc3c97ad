#include "ui/dialogs/exchange/exchangedialogs.h"

#include <algorithm>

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
  // Only the last part of a typed path loses its extension.
  const std::size_t slash = name.rfind('/');
  const std::size_t partStart = slash == std::string::npos ? 0 : slash + 1;
  std::string out = name.substr(0, std::min(name.size(), name.find('.', partStart)));
  const std::size_t dot = typeText.find('.');
  const std::size_t close = dot == std::string::npos ? std::string::npos : typeText.find(')', dot);
  if (close == std::string::npos) return out;
  const std::string extension = typeText.substr(dot, close - dot);
  // "All Files (*.*)" names no extension a file could be saved under.
  if (extension.find_first_of("*?") != std::string::npos) return out;
  return out + extension;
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
