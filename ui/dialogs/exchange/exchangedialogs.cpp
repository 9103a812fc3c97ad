/*
 * Runs the save dialog of the export and keeps the selected-only setting in step with its check
 * box. Run completes the request and leaves the rest to RunOwnedFileDialog, giving it window_ and
 * a callback that replays box clicks when there is no window. Messages of a real window arrive in
 * OnWindowMessage, which routes type changes and box clicks to their handlers. The setting is held
 * by reference, so the caller's bool must outlive this object.
 */
#include "ui/dialogs/exchange/exchangedialogs.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "ui/dialogs/files/savefiledialog.h"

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
  // Added to the flags the caller has set, which stay in force.
  request.flags |= platform::kOfnEnableTemplate;
  request.templateName = kTemplateName;
  CHALVApp* app = HalvApp();
  const platform::FileDialogResult result = RunOwnedFileDialog(
      *this, window_, app ? &app->m_messageLoop : nullptr, request, owner, presenter,
      [this](const platform::FileDialogResult& answer) {
        // No window to click in: the presenter's clicks reach the box as
        // the window would pass them, a disabled box taking none.
        if (!m_documentHasSelection) return;
        for (const auto& [id, checked] : answer.optionBoxes)
          if (id == kSelectedOnlyControl) OnCheckBox(checked);
      });
  // A confirmed answer without a path counts as cancelled, and fileName keeps its value. Box
  // clicks are not undone, since OnCheckBox has already written them.
  if (!result.confirmed || result.paths.empty()) return false;
  fileName = result.paths.front();
  return true;
}

// True means the message was dealt with here, with 0 as its result. That covers notifications of
// every kind, though only a type change has an effect.
bool CExportFileDialog::OnWindowMessage(platform::Dialog& window, platform::MsgId message,
                                        platform::WParam wParam, platform::LParam lParam,
                                        platform::LResult& result) {
  result = 0;
  if (message == platform::kWmNotify) {
    if (lParam == platform::kCdnTypeChange) OnTypeChange();
    return true;
  }
  if (message != platform::kWmCommand || platform::CommandIdOf(wParam) != kSelectedOnlyControl) return false;
  OnCheckBox(window.IsDlgButtonChecked(kSelectedOnlyControl));
  return true;
}

void CExportFileDialog::OnInitDialog() {
  platform::FileDialogWindow* w = window_.get();
  if (!w) return;
  // Without a selection the box shows unchecked, but the setting itself is not changed, so it
  // still holds for a later drawing that has one.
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
  // The position in the type list doubles as the index into request.filters. No selection, or a
  // position past the filters, leaves the name as it is.
  if (index < 0 || static_cast<std::size_t>(index) >= request.filters.size()) return;
  const std::string name = w->GetDlgItemText(platform::kFileNameFieldId);
  w->SetDlgItemText(platform::kFileNameFieldId,
                    NameForType(name, request.filters[static_cast<std::size_t>(index)].description));
}
