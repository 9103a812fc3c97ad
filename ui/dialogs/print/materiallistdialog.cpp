/*
 * Shows the counted attribute texts in a modal window and lets the user save or print them.
 * ShowMaterialList builds the list first and opens the window only if that worked; the window
 * keeps a reference to the list, which must outlive it. Saving leads through the file dialog to
 * the list's own writer. Printing leads through the print dialog to a print job, with a progress
 * window fed after each entry. Neither changes the entries.
 */
#include "ui/dialogs/print/materiallistdialog.h"

#include <algorithm>
#include <string>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "frame/userbreak.h"
#include "platform/dialogs/filedialog.h"
#include "platform/print/print.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/print/materiallist.h"
#include "ui/dialogs/print/printingdialog.h"

namespace {

constexpr unsigned kStrFilter = 64140;
constexpr unsigned kStrSaveTitle = 64141;
constexpr unsigned kStrMaterialList = 64142;
constexpr unsigned kMsgListNotWritten = 64143;
constexpr unsigned kMsgCannotStartJob = 61702;

// Without a matching template the reference goes to an empty one, which is static and so stays
// valid for the dialog's base class.
const platform::DialogTemplate& ListTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(CMaterialListDialog::kTemplate);
  return found ? *found : kEmpty;
}

// "text|pattern|text|pattern||" as file types.
std::vector<platform::FileFilter> FiltersOf(const std::string& spec) {
  std::vector<platform::FileFilter> filters;
  std::size_t at = 0;
  // "All|*.*||" gives one pair from the bars at 3 and 7; the search goes on at 8, finds a bar
  // right there and stops. A pair without its closing bar is dropped.
  while (at < spec.size()) {
    const std::size_t bar = spec.find('|', at);
    if (bar == std::string::npos || bar == at) break;
    const std::size_t next = spec.find('|', bar + 1);
    if (next == std::string::npos) break;
    filters.push_back({spec.substr(at, bar - at), spec.substr(bar + 1, next - bar - 1)});
    at = next + 1;
  }
  return filters;
}

}  // namespace

CMaterialListDialog::CMaterialListDialog(CHALVApp& app, CHALVMat& list)
    : platform::Dialog(app.m_messageLoop, ListTemplate(), app.m_pMainWnd ? app.m_pMainWnd->Window() : nullptr),
      app_(app),
      list_(list) {}

void CMaterialListDialog::OnInitDialog() {
  if (app_.m_pMainWnd) app_.m_pMainWnd->CenterOverFrame(*this);
  if (platform::ListBoxSink* box = ListBox(kList))
    for (const std::string& line : MaterialListLines(list_.Entries())) box->AddString(line);
  // An empty list still shows its header and rule, but there is nothing to save or print.
  const bool any = list_.Count() > 0;
  EnableDlgItem(kSaveButton, any);
  EnableDlgItem(kPrintButton, any);
}

bool CMaterialListDialog::SaveList() {
  platform::FileDialogRequest request;
  request.save = true;
  request.title = platform::ResString(kStrSaveTitle, "Save Material List");
  request.filters = FiltersOf(platform::ResString(kStrFilter, "Material List (*.lst)|*.lst|All Files (*.*)|*.*||"));
  request.flags = platform::kOfnHideReadOnly;
  request.defaultExtension = "lst";
  request.startFolder = app_.m_strPathDir[kMatListDir];
  platform::FileDialogResult result;
  {
    // The block ends this scope with the file dialog, before the error message below opens its
    // own.
    ModalScope modal(app_.m_pMainWnd);
    result = platform::RunFileDialog(request, app_.m_pMainWnd ? app_.m_pMainWnd->Window() : nullptr,
                                     app_.m_printFilePresenter);
  }
  if (!result.confirmed || result.paths.empty()) return false;
  // Done before the write, so the start folder for the next save does not depend on whether this
  // one succeeds.
  CHALVApp::GetPathDirectory(result.paths.front(), app_.m_strPathDir[kMatListDir]);
  if (list_.SaveList(result.paths.front())) return true;
  ModalScope modal(app_.m_pMainWnd);
  app_.ShowMessageBox(
      platform::ResStringWith(kMsgListNotWritten, "The material list could not be written to %s.", result.paths.front()));
  return false;
}

bool CMaterialListDialog::PrintList() {
  if (list_.Count() == 0) return false;
  if (!app_.DoPrintDialog(1, 1)) return false;
  // Read after the print dialog, which may have changed the printer; m_printer must be set once
  // the dialog has returned true.
  platform::PrinterRecord printer = *app_.m_printer;
  const int copies = std::max(1, app_.m_print.copies);
  std::string fileName;
  // For the other printers the name stays empty. Giving up here needs no clean-up, since no job
  // exists yet.
  if (platform::IsBuiltInPdfPrinter(printer) || app_.m_print.printToFile) {
    fileName = AskPrintFileName(app_, platform::ResString(kStrMaterialList, "Material List"));
    if (fileName.empty()) return false;
  }
  platform::PrintJob job(printer);
  if (!job.StartDoc("Material List", fileName)) {
    ModalScope modal(app_.m_pMainWnd);
    app_.ShowMessageBox(platform::ResString(kMsgCannotStartJob, "Could not start print job."));
    return false;
  }
  CPrintingDialog progress(app_);
  progress.SetJobTexts(platform::ResString(kStrMaterialList, "Material List"), printer.device, printer.port);
  // One step per entry and copy: 3 copies of 40 entries make 120 steps, and `done` runs on from
  // one copy to the next.
  const int total = copies * list_.Count();
  int done = 0;
  // The list ends the job itself, or aborts it on a cancel.
  return PrintMaterialList(job, list_.Entries(), copies, [&] {
    UpdateProgress(&progress, false, ++done, total, 0, 100);
    // Handling the waiting messages keeps the progress window responsive; a result of 0 makes
    // PrintMaterialList abort the job.
    return PumpPendingMessages() != 0;
  });
}

platform::LResult CMaterialListDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  // Commands with another origin code, such as control notifications, go on to the base class.
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    switch (platform::CommandIdOf(wParam)) {
      case kSaveButton: SaveList(); return 0;
      case kPrintButton: PrintList(); return 0;
      default: break;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

int CHALVMat::ShowMaterialList() {
  CHALVApp* app = HalvApp();
  if (!app) return 0;
  // A failed build opens no window, so the caller can tell from the 0 that nothing was shown.
  if (!BuildMaterialList()) return 0;
  CMaterialListDialog dialog(*app, *this);
  ModalScope modal(app->m_pMainWnd);
  // How the window was closed is not looked at: 1 just means that it was shown.
  dialog.DoModal();
  return 1;
}
