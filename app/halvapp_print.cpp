// Printer set-up, the Print and Print Setup commands and the transfer of
// the print settings into and out of the print dialog's layout.

#include <algorithm>
#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/print.h"
#include "platform/stringtable.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdPrint = 10017;
constexpr std::uint16_t kCmdPrintPages = 10003;
constexpr std::uint16_t kCmdPrintSetup = 57606;
constexpr unsigned kMsgCreateDcError = 64031;

// The Print, Print Setup and print-pages commands on the main frame.
class PrintCommandHandler final : public FrameCommandHandler {
 public:
  PrintCommandHandler(CHALVApp& app, CMainFrame& frame) : app_(app), frame_(frame) { frame_.AddCommandHandler(this); }
  ~PrintCommandHandler() override { frame_.RemoveCommandHandler(this); }
  PrintCommandHandler(const PrintCommandHandler&) = delete;
  PrintCommandHandler& operator=(const PrintCommandHandler&) = delete;

  bool HandleCommand(std::uint16_t id, std::uint16_t /*origin*/) override {
    switch (id) {
      case kCmdPrint:
        // A DWG or DXF import pumping messages holds the drawing.
        if (!app_.m_exchange.conversionBlock) app_.RunPrintDialog(frame_.GetActiveChildDocument());
        return true;
      case kCmdPrintSetup: app_.OnFilePrintSetup(); return true;
      case kCmdPrintPages:
        if (CHALVView* view = frame_.GetActiveChildView()) view->OnFilePrint();
        return true;
      default: return false;
    }
  }

  bool UpdateCommand(CommandUpdateState& state) override {
    switch (state.id) {
      case kCmdPrint:
      case kCmdPrintPages: state.Enable(frame_.GetActiveChildView() != nullptr); return true;
      case kCmdPrintSetup: return true;
      default: return false;
    }
  }

 private:
  CHALVApp& app_;
  CMainFrame& frame_;
};

platform::PrinterRecord WithOrientation(platform::PrinterRecord printer, std::int32_t option) {
  printer.orientation = option ? platform::kOrientLandscape : platform::kOrientPortrait;
  return printer;
}

}  // namespace

void CHALVApp::CreatePrintCommandHandler(CMainFrame& frame) {
  m_pPrintCommands = std::make_unique<PrintCommandHandler>(*this, frame);
}

void CHALVApp::GetPaperSize(const platform::PrinterRecord& printer, const platform::PrinterMetrics& metrics,
                            float* height, float* width) const {
  float h = 0.0f, w = 0.0f;
  if (std::optional<platform::PaperInches> table = platform::PaperTableSize(printer.paperCode)) {
    h = table->height;
    w = table->width;
    if (printer.orientation == platform::kOrientLandscape) std::swap(h, w);
  } else if (metrics.logPixelsX > 0 && metrics.logPixelsY > 0 && metrics.physicalSize.x > 0) {
    h = static_cast<float>(metrics.physicalSize.y) / static_cast<float>(metrics.logPixelsY);
    w = static_cast<float>(metrics.physicalSize.x) / static_cast<float>(metrics.logPixelsX);
  } else {
    h = static_cast<float>(metrics.vertSizeMm) / 25.4f;
    w = static_cast<float>(metrics.horzSizeMm) / 25.4f;
  }
  if (height) *height = h;
  if (width) *width = w;
}

int CHALVApp::GetPrinterSetup() {
  if (!m_printer) m_printer = platform::DefaultPrinter();
  if (!m_printer) return 0;
  *m_printer = WithOrientation(*m_printer, m_nPrintOrientation);
  return 1;
}

int CHALVApp::DoPrintDialog(int minPage, int maxPage) {
  if (!GetPrinterSetup()) return 0;
  ModalScope modal(m_pMainWnd);
  platform::PrinterRecord chosen = *m_printer;
  int first = m_print.firstPanel, last = m_print.lastPanel;
  if (!platform::RunSystemPrintDialog(&chosen, &first, &last, minPage, maxPage)) return 0;
  m_printer = chosen;
  m_nPrintOrientation = chosen.orientation == platform::kOrientPortrait ? 0 : 1;
  m_print.copies = std::max(1, chosen.copies);
  if (first >= minPage && last <= maxPage && first <= last && (first != minPage || last != maxPage)) {
    m_print.allPanels = 0;
    m_print.panelRange = 1;
    m_print.firstPanel = first;
    m_print.lastPanel = last;
  }
  return 1;
}

void CHALVApp::OnFilePrintSetup() {
  if (!GetPrinterSetup()) return;
  ModalScope modal(m_pMainWnd);
  platform::PrinterRecord chosen = *m_printer;
  if (!platform::RunSystemPageSetupDialog(&chosen)) return;
  m_printer = chosen;
  m_nPrintOrientation = chosen.orientation == platform::kOrientPortrait ? 0 : 1;
}

void CHALVApp::SelectPrinter(const std::string& name) {
  std::optional<platform::PrinterRecord> found = platform::FindPrinter(name);
  if (!found) {
    m_printer.reset();
    return;
  }
  m_printer = WithOrientation(*found, m_nPrintOrientation);
}

void CHALVApp::AllocPanelTable(int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  m_print.panelTable.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0);
  m_print.panelTableRows = rows;
  m_print.panelTableColumns = columns;
}

int CHALVApp::LoadPrintSettings(CPrintCommandDialog* dialog) {
  if (!dialog || !GetPrinterSetup()) return 0;
  m_print.offsetX = m_print.offsetY = 0.0f;
  platform::PrinterRecord printer = WithOrientation(*m_printer, m_nPrintOrientation);
  printer.yResolution = 0;
  const std::optional<platform::PrinterMetrics> metrics = platform::QueryPrinterMetrics(printer);
  if (!metrics) {
    ModalScope modal(m_pMainWnd);
    ShowMessageBox(platform::ResString(kMsgCreateDcError, "CreateDC ERROR!"));
    ShowMessageBox(printer.driver);
    ShowMessageBox(printer.device);
    ShowMessageBox(printer.port);
    return 0;
  }
  PrintLayout& layout = dialog->Layout();
  dialog->LoadFromApplication(*this);
  printlayout::PrinterPage page;
  GetPaperSize(printer, *metrics, &page.paperHeightInches, &page.paperWidthInches);
  page.horzRes = metrics->horzRes;
  page.vertRes = metrics->vertRes;
  page.logPixelsX = metrics->logPixelsX;
  page.logPixelsY = metrics->logPixelsY;
  page.offsetX = metrics->printingOffset.x;
  page.offsetY = metrics->printingOffset.y;
  printlayout::ApplyPrinterPage(layout, page);
  const float f = printlayout::UnitFactor(layout.units);
  m_print.offsetX = layout.printingOffsetX / f;
  m_print.offsetY = layout.printingOffsetY / f;
  layout.result = 0;
  layout.fitToPaper = m_print.scale == 0.0 ? 1 : m_nPrintFitToPaper;
  CHALVView* view = m_pMainWnd ? m_pMainWnd->GetActiveChildView() : nullptr;
  if (const CHALVDoc* doc = view ? view->GetDocument() : GetCurrentDocument(); doc && !doc->HasSelection())
    layout.selectionOnly = 0;
  dialog->MeasureDrawing(view);
  layout.copies = 1;
  layout.portIsFile = printer.port == platform::kFilePort ? 1 : 0;
  if (layout.portIsFile) layout.printToFile = 1;
  return 1;
}

void CHALVApp::StorePrintSettings(CPrintCommandDialog* dialog) {
  if (!dialog) return;
  dialog->StoreToApplication(*this);
  if (!GetPrinterSetup()) return;
  const std::optional<platform::PrinterMetrics> metrics = platform::QueryPrinterMetrics(*m_printer);
  const int maxCopies = metrics ? std::min(metrics->maxCopies, 30000) : 1;
  m_print.deviceCopies = m_print.copies <= maxCopies && maxCopies > 1 ? 1 : 0;
  m_printer->yResolution = 0;
  m_printer->copies = m_print.copies;
}

void CHALVApp::RunPrintDialog(CHALVDoc* doc) {
  if (!GetPrinterSetup()) return;
  CPrintCommandDialog dialog;
  if (!LoadPrintSettings(&dialog)) return;
  // The system's print dialog chooses the printer, the copies and the
  // panel range; the layout keeps the settings as they stand.
  const int panels = printlayout::WholeColumns(dialog.Layout()) * printlayout::WholeRows(dialog.Layout());
  if (!DoPrintDialog(1, std::max(panels, 1))) return;
  if (!LoadPrintSettings(&dialog)) return;
  dialog.Layout().copies = m_print.copies;
  dialog.Layout().result = 1;
  StorePrintSettings(&dialog);
  (void)doc;
  if (CHALVView* view = m_pMainWnd ? m_pMainWnd->GetActiveChildView() : nullptr) view->OnFilePrint();
}
