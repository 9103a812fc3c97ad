#include "ui/dialogs/exchange/exchangedialogs.h"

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

bool CExportFileDialog::Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter) {
  request.save = true;
  int filterIndex = 0;
  return RunOne(request, owner, presenter, fileName, filterIndex);
}
