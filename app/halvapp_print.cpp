// Printer set-up, the Print and Print Setup commands and the transfer of
// the print settings into and out of the print dialog's layout.

#include <algorithm>
#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/print/print.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/print/previewdialog.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdPrint = 10017;
constexpr std::uint16_t kCmdPrintPages = 10003;
constexpr std::uint16_t kCmdPrintSetup = 57606;
constexpr std::uint16_t kCmdPrintPreview = 10416;
constexpr unsigned kMsgCreateDcError = 64031;

// The Print, Print Setup and print-pages commands on the main frame.
class PrintCommandHandler final : public FrameCommandHandler {
 public:
  // The frame is given a pointer to this object, so the destructor must take it back and copying
  // is forbidden. The application and the frame must both outlive the handler.
  PrintCommandHandler(CHALVApp& app, CMainFrame& frame) : app_(app), frame_(frame) { frame_.AddCommandHandler(this); }
  ~PrintCommandHandler() override { frame_.RemoveCommandHandler(this); }
  PrintCommandHandler(const PrintCommandHandler&) = delete;
  PrintCommandHandler& operator=(const PrintCommandHandler&) = delete;

  // Returns true when the id belongs to this handler. Cases that break go on to RunNextCommand,
  // because they may leave a follow-up in m_wNextCommand; those that return have none to run.
  bool HandleCommand(std::uint16_t id, std::uint16_t /*origin*/) override {
    switch (id) {
      case kCmdPrint:
        // A DWG or DXF import pumping messages holds the drawing.
        if (app_.m_exchange.conversionBlock) return true;
        app_.RunPrintDialog(frame_.GetActiveChildDocument());
        break;
      case kCmdPrintSetup: app_.OnFilePrintSetup(); return true;
      case kCmdPrintPreview: app_.PrintDrawing(); break;
      // Printing the pages is only queued here, so the menu command and a print started from a
      // dialog both reach the view through RunNextCommand.
      case kCmdPrintPages: app_.m_wNextCommand = kCmdPrintPages; break;
      default: return false;
    }
    RunNextCommand();
    return true;
  }

  bool UpdateCommand(CommandUpdateState& state) override {
    switch (state.id) {
      case kCmdPrint: {
        // As the drawing's rule says: a drawing without entities (or one
        // being animated) has nothing to print, and the command is greyed
        // rather than chosen to do nothing.
        const CHALVDoc* doc = frame_.GetActiveChildDocument();
        state.Enable(frame_.GetActiveChildView() != nullptr && doc && doc->GetEntityCount() > 0 &&
                     !doc->m_bAnimationMode && !app_.IsCommandBlocked(kCmdPrint, 1, doc));
        return true;
      }
      case kCmdPrintPreview:
      case kCmdPrintPages: state.Enable(frame_.GetActiveChildView() != nullptr); return true;
      // Printer set-up needs no open drawing, so the state is left as it came.
      case kCmdPrintSetup: return true;
      default: return false;
    }
  }

 private:
  // The command the print dialogs left: a preview may leave a print.
  void RunNextCommand() {
    // Each pass takes the command and clears it before running it, so nothing runs twice. A
    // preview that ends in a print queues kCmdPrintPages, which the next pass carries out; a
    // cancelled one leaves 0 and the loop ends.
    for (;;) {
      const std::uint16_t next = app_.m_wNextCommand;
      app_.m_wNextCommand = 0;
      if (next == kCmdPrintPreview) {
        app_.PrintDrawing();
      } else if (next == kCmdPrintPages) {
        if (CHALVView* view = frame_.GetActiveChildView()) view->OnFilePrint();
        return;
      } else {
        return;
      }
    }
  }

  CHALVApp& app_;
  CMainFrame& frame_;
};

// Works on its own copy of the record. Option 0 means portrait and any other value landscape.
platform::PrinterRecord WithOrientation(platform::PrinterRecord printer, std::int32_t option) {
  printer.orientation = option ? platform::kOrientLandscape : platform::kOrientPortrait;
  return printer;
}

}  // namespace

void CHALVApp::CreatePrintCommandHandler(CMainFrame& frame) {
  m_pPrintCommands = std::make_unique<PrintCommandHandler>(*this, frame);
}

// Gives the paper size in inches from the first source that has it: the table for the paper code,
// the physical page in pixels over its resolution, or the size in millimetres. Either output
// pointer may be null.
void CHALVApp::GetPaperSize(const platform::PrinterRecord& printer, const platform::PrinterMetrics& metrics,
                            float* height, float* width) const {
  float h = 0.0f, w = 0.0f;
  if (std::optional<platform::PaperInches> table = platform::PaperTableSize(printer.paperCode)) {
    h = table->height;
    w = table->width;
    // Only table sizes are turned for landscape: 11 high by 8.5 wide becomes 8.5 high by 11 wide.
    // Sizes from the metrics are used as reported.
    if (printer.orientation == platform::kOrientLandscape) std::swap(h, w);
  } else if (metrics.logPixelsX > 0 && metrics.logPixelsY > 0 && metrics.physicalSize.x > 0) {
    // For example, 6600 pixels at 600 per inch give 11 inches.
    h = static_cast<float>(metrics.physicalSize.y) / static_cast<float>(metrics.logPixelsY);
    w = static_cast<float>(metrics.physicalSize.x) / static_cast<float>(metrics.logPixelsX);
  } else {
    h = static_cast<float>(metrics.vertSizeMm) / 25.4f;
    w = static_cast<float>(metrics.horzSizeMm) / 25.4f;
  }
  if (height) *height = h;
  if (width) *width = w;
}

// Makes sure there is a printer, taking the default one when none is chosen, and returns 0 when
// there is none at all. Each call also puts the saved orientation back into the record, so
// m_nPrintOrientation decides and not the printer's own value. Callers use m_printer only after
// this succeeds.
int CHALVApp::GetPrinterSetup() {
  if (!m_printer) m_printer = platform::DefaultPrinter();
  if (!m_printer) return 0;
  *m_printer = WithOrientation(*m_printer, m_nPrintOrientation);
  return 1;
}

int CHALVApp::DoPrintDialog(int minPage, int maxPage) {
  if (!GetPrinterSetup()) return 0;
  ModalScope modal(m_pMainWnd);
  // The system dialog edits copies, so a cancel leaves the printer and the panel range as they
  // were.
  platform::PrinterRecord chosen = *m_printer;
  int first = m_print.firstPanel, last = m_print.lastPanel;
  if (!platform::RunSystemPrintDialog(&chosen, &first, &last, minPage, maxPage)) return 0;
  m_printer = chosen;
  m_nPrintOrientation = chosen.orientation == platform::kOrientPortrait ? 0 : 1;
  m_print.copies = std::max(1, chosen.copies);
  // A range is kept only if it is in order, within the limits and smaller than the whole. With
  // limits 1 to 6, a choice of 2 to 4 is stored, while 1 to 6 leaves the panel settings untouched.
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

// An unknown name clears the printer, so the next GetPrinterSetup falls back to the default one.
void CHALVApp::SelectPrinter(const std::string& name) {
  std::optional<platform::PrinterRecord> found = platform::FindPrinter(name);
  if (!found) {
    m_printer.reset();
    return;
  }
  m_printer = WithOrientation(*found, m_nPrintOrientation);
}

// Starts a new table with every entry 0, meaning no panel is skipped, and drops the old contents.
// Negative sizes count as 0, and 0 by 0 empties the table.
void CHALVApp::AllocPanelTable(int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  m_print.panelTable.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0);
  m_print.panelTableRows = rows;
  m_print.panelTableColumns = columns;
}

// Fills the dialog's layout from the settings and the printer's page. RunPrintDialog uses it
// before showing the dialog; PrintDrawing uses it on a dialog it never shows, just for the layout.
// Returns 0 when there is no printer or its metrics cannot be read.
int CHALVApp::LoadPrintSettings(CPrintCommandDialog* dialog) {
  if (!dialog || !GetPrinterSetup()) return 0;
  // Cleared before the printer is queried, so a failed query does not leave another printer's
  // margins in force.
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
  // The layout holds lengths in its own units, and dividing by the factor brings them back to
  // inches: 6.35 with a factor of 25.4 gives 0.25.
  const float f = printlayout::UnitFactor(layout.units);
  m_print.offsetX = layout.printingOffsetX / f;
  m_print.offsetY = layout.printingOffsetY / f;
  // Callers take a result of 1 as the order to print, so an old value must not survive the load.
  layout.result = 0;
  layout.fitToPaper = m_print.scale == 0.0 ? 1 : m_nPrintFitToPaper;
  CHALVView* view = m_pMainWnd ? m_pMainWnd->GetActiveChildView() : nullptr;
  // Printing only the selection makes no sense without one, so the option is switched off then.
  // The active view's document is asked first, the current document only when there is no view.
  if (const CHALVDoc* doc = view ? view->GetDocument() : GetCurrentDocument(); doc && !doc->HasSelection())
    layout.selectionOnly = 0;
  dialog->MeasureDrawing(view);
  layout.copies = 1;
  layout.portIsFile = printer.port == platform::kFilePort ? 1 : 0;
  if (layout.portIsFile) layout.printToFile = 1;
  return 1;
}

// Takes the layout back into the settings. The dialog must store first, because the copy handling
// below reads m_print.copies.
void CHALVApp::StorePrintSettings(CPrintCommandDialog* dialog) {
  if (!dialog) return;
  dialog->StoreToApplication(*this);
  if (!GetPrinterSetup()) return;
  const std::optional<platform::PrinterMetrics> metrics = platform::QueryPrinterMetrics(*m_printer);
  // Without metrics the limit is 1, which leaves deviceCopies at 0. For three copies, a printer
  // that can make 99 sets it to 1, and one that can make only a single copy sets it to 0.
  const int maxCopies = metrics ? std::min(metrics->maxCopies, 30000) : 1;
  m_print.deviceCopies = m_print.copies <= maxCopies && maxCopies > 1 ? 1 : 0;
  m_printer->yResolution = 0;
  m_printer->copies = m_print.copies;
}

void CHALVApp::RunPrintDialog(CHALVDoc* /*doc*/) {
  if (!GetPrinterSetup()) return;
  CPrintCommandDialog dialog;
  if (!LoadPrintSettings(&dialog)) return;
  // Cleared before the dialog opens, so a command found afterwards was left by the dialog.
  m_wNextCommand = 0;
  // Center Drawing and Fit to Paper reach the settings while the dialog
  // is open; a cancel puts them back.
  const std::int32_t centred = m_nPrintCentered, fitted = m_nPrintFitToPaper;
  if (dialog.DoModal(*this) == platform::kIdOkButton) {
    StorePrintSettings(&dialog);
    // Closing with OK saves the settings in any case, but only a result of 1 goes on to print.
    if (dialog.Layout().result == 1) m_wNextCommand = kCmdPrintPages;
  } else if (m_wNextCommand != kCmdPrintPages) {
    m_nPrintCentered = centred;
    m_nPrintFitToPaper = fitted;
  }
}

// Shows the preview and, when it is accepted, stores what was set there. It does not print: a
// print is left in m_wNextCommand for the caller to run. Returns 0 when the preview is cancelled
// or could not be set up.
int CHALVApp::PrintDrawing() {
  if (!GetPrinterSetup()) return 0;
  CPrintCommandDialog calculator;
  if (!LoadPrintSettings(&calculator)) return 0;
  const PrintLayout& loaded = calculator.Layout();
  CPrintPreviewDialog preview(*this, m_pMainWnd ? m_pMainWnd->Window() : nullptr);
  PreviewGeometry& g = preview.geometry;
  g.layout = loaded;
  // Loading reset the layout's copies to 1, so the stored number is put back for the preview.
  g.layout.copies = std::max(1, m_print.copies);
  g.panelColumns = loaded.panelColumns;
  g.panelRows = loaded.panelRows;
  // No panel choice is in force, so the preview starts with the drawing unshifted and in its
  // default mode.
  if (m_print.panelMode == 0) {
    m_print.previewOffsetX = m_print.previewOffsetY = 0.0f;
    m_print.panelMode = 1;
  }
  g.drawingOffsetX = m_print.previewOffsetX;
  g.drawingOffsetY = m_print.previewOffsetY;
  g.currentColumn = std::max(1, m_print.chosenColumn);
  g.currentRow = std::max(1, m_print.chosenRow);
  g.exclusions = m_print.panelTable;
  preview.panelOverlap = m_print.panelOverlap;
  // Settings keep the overlap in inches and the preview in layout units: 0.5 inch at a factor of
  // 25.4 becomes 12.7.
  preview.overlapSize = m_print.overlapSize * printlayout::UnitFactor(loaded.units);
  preview.pauseBetweenPanels = m_print.pauseBetweenPanels;
  int result = 0;
  {
    ModalScope modal(m_pMainWnd);
    result = preview.DoModal();
  }
  if (result != platform::kIdOkButton) return 0;
  // The accepted layout goes back through the calculator because StorePrintSettings reads it from
  // a dialog.
  calculator.Layout() = g.layout;
  calculator.Layout().panelColumns = g.panelColumns;
  calculator.Layout().panelRows = g.panelRows;
  StorePrintSettings(&calculator);
  m_print.panelOverlap = preview.panelOverlap;
  // Converts with the units of the returned layout, not the loaded one, as the two may differ
  // after the preview.
  m_print.overlapSize = preview.overlapSize / printlayout::UnitFactor(g.layout.units);
  m_print.pauseBetweenPanels = preview.pauseBetweenPanels;
  m_print.previewOffsetX = g.drawingOffsetX;
  m_print.previewOffsetY = g.drawingOffsetY;
  if (g.layout.result == 1) {
    m_print.panelMode = preview.panelPrintChoice;
    m_print.chosenColumn = g.currentColumn;
    m_print.chosenRow = g.currentRow;
    // The table is sized to the accepted grid first, 2 rows by 3 columns giving 6 entries. The
    // preview's exclusions replace it only if their number matches; otherwise no panel is skipped.
    AllocPanelTable(g.Rows(), g.Columns());
    if (g.exclusions.size() == m_print.panelTable.size()) m_print.panelTable = g.exclusions;
    m_wNextCommand = kCmdPrintPages;
  } else {
    // Exclusions count only for a print started from the preview.
    m_print.panelMode = 0;
    AllocPanelTable(0, 0);
  }
  return 1;
}
