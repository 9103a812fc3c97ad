/*
 * Proposes and asks for the name of a PDF to print to, and runs the window that accompanies a job.
 * The window talks to the job through the main frame's m_nBreak: construction and destruction set
 * it to 0, Cancel sets it to 1. A job must therefore look at the flag before it destroys the
 * window.
 */
#include "ui/dialogs/print/printingdialog.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "platform/window/ownerkeys.h"

namespace {

// Gives the base constructor a valid reference even when the template is not found; the empty one
// is static so that the reference outlives the call.
const platform::DialogTemplate& PrintingTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(CPrintingDialog::kTemplate);
  return found ? *found : kEmpty;
}

}  // namespace

std::string AskPrintFileName(CHALVApp& app, const std::string& title) {
  platform::FileDialogRequest request;
  request.save = true;
  request.title = "Print to File";
  request.filters = {{"PDF file", "*.pdf"}};
  // A drawing's title carries its file's ending: the PDF takes its place.
  const std::size_t dot = title.rfind('.');
  // The last dot counts as an ending only if it is not the first character and no slash or space
  // follows. "Plan.abc" gives "Plan.pdf", while "Rev 1.2 final" gives "Rev 1.2 final.pdf".
  const bool ending = dot != std::string::npos && dot > 0 && title.find_first_of("/ ", dot) == std::string::npos;
  request.initialName = (ending ? title.substr(0, dot) : title) + ".pdf";
  request.defaultExtension = "pdf";
  const platform::FileDialogResult result =
      platform::RunFileDialog(request, app.m_pMainWnd ? app.m_pMainWnd->Window() : nullptr, app.m_printFilePresenter);
  if (!result.confirmed || result.paths.empty()) return {};
  return result.paths.front();
}

CPrintingDialog::CPrintingDialog(CHALVApp& app)
    : platform::Dialog(app.m_messageLoop, PrintingTemplate(), app.m_pMainWnd ? app.m_pMainWnd->Window() : nullptr),
      app_(app) {
  if (app.m_pMainWnd) app.m_pMainWnd->m_nBreak = 0;
  app.m_pPrintProgress = this;
  ShowModeless(false);
  // Esc typed into the main window cancels too: the window system may leave
  // the keyboard there.
  platform::TakeOwnerKeys(*this);
}

CPrintingDialog::~CPrintingDialog() {
  // Another window may have registered itself since; its entry must survive.
  if (app_.m_pPrintProgress == this) app_.m_pPrintProgress = nullptr;
  // The cancel request belonged to this job.
  if (app_.m_pMainWnd) app_.m_pMainWnd->m_nBreak = 0;
}

void CPrintingDialog::SetJobTexts(std::string_view what, std::string_view device, std::string_view port) {
  SetDlgItemText(kWhatText, what);
  SetDlgItemText(kDeviceText, device);
  SetDlgItemText(kPortText, port);
  UpdateProgress(this, false, 0, 0, 0, 100);
}

void CPrintingDialog::OnInitDialog() {
  if (app_.m_pMainWnd) app_.m_pMainWnd->CenterOverFrame(*this);
}

platform::LResult CPrintingDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                              platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == platform::kIdCancelButton) {
    // Only asks for the stop; the job ends when it next looks at the flag.
    if (app_.m_pMainWnd) app_.m_pMainWnd->m_nBreak = 1;
    EndDialog(platform::kIdCancelButton);
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
