#include "ui/dialogs/exchange/exchangedialogs.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/application.h"
#include "ui/dialogs/files/savefiledialog.h"

// ---- The window ----------------------------------------------------------------------------

class CExportFileDialog::DialogWindow : public platform::FileDialogWindow {
 public:
  DialogWindow(CExportFileDialog& owner, platform::MessageLoop& loop, const platform::FileDialogRequest& request,
               const platform::FrameWindow* frame)
      : FileDialogWindow(loop, request, frame), owner_(owner) {}

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmNotify) {
      if (lParam == platform::kCdnTypeChange) owner_.OnTypeChange();
      return 0;
    }
    if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == kSelectedOnlyControl) {
      owner_.OnCheckBox(IsDlgButtonChecked(kSelectedOnlyControl));
      return 0;
    }
    return FileDialogWindow::WindowProc(message, wParam, lParam);
  }

 protected:
  void OnInitDialog() override { owner_.OnInitDialog(); }

 private:
  CExportFileDialog& owner_;
};

// ---- The dialog ----------------------------------------------------------------------------

CExportFileDialog::CExportFileDialog(bool& exportSelectedOnly, bool documentHasSelection)
    : selectedOnly(exportSelectedOnly),
      m_exportSelectedOnly(exportSelectedOnly),
      m_documentHasSelection(documentHasSelection) {}

CExportFileDialog::~CExportFileDialog() = default;

platform::FileDialogWindow* CExportFileDialog::Window() const { return window_.get(); }

std::string CExportFileDialog::NameForType(const std::string& name, const std::string& typeText) {
  return ExportNameForType(name, typeText);
}

bool CExportFileDialog::Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter) {
  request.save = true;
  request.flags |= platform::kOfnEnableTemplate;
  request.templateName = kTemplateName;
  platform::FileDialogResult result;
  CHALVApp* app = HalvApp();
  if (!platform::HaveWindowSystem() || !app) {
    // No window to click in: the presenter's clicks reach the box as the
    // window would pass them, a disabled box taking none.
    result = platform::RunFileDialog(request, owner, presenter);
    if (m_documentHasSelection)
      for (const auto& [id, checked] : result.optionBoxes)
        if (id == kSelectedOnlyControl) OnCheckBox(checked);
  } else {
    window_ = std::make_unique<DialogWindow>(*this, app->m_messageLoop, request, owner);
    result = window_->Run(presenter);
    window_.reset();
  }
  if (!result.confirmed || result.paths.empty()) return false;
  fileName = result.paths.front();
  return true;
}

void CExportFileDialog::OnInitDialog() {
  platform::FileDialogWindow* w = window_.get();
  if (!w) return;
  w->CheckDlgButton(kSelectedOnlyControl, m_documentHasSelection && selectedOnly);
  w->EnableDlgItem(kSelectedOnlyControl, m_documentHasSelection);
  if (const CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*w);
}

void CExportFileDialog::OnCheckBox(bool checked) {
  selectedOnly = checked;
  m_exportSelectedOnly = checked;
}

void CExportFileDialog::OnTypeChange() {
  platform::FileDialogWindow* w = window_.get();
  if (!w) return;
  const int index = w->GetCurSel(platform::kFileTypeComboId);
  if (index < 0 || static_cast<std::size_t>(index) >= request.filters.size()) return;
  const std::string name = w->GetDlgItemText(platform::kFileNameFieldId);
  w->SetDlgItemText(platform::kFileNameFieldId,
                    NameForType(name, request.filters[static_cast<std::size_t>(index)].description));
}
