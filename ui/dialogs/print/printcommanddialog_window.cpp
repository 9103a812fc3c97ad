// The Print command's window (template 8015) over the dialog's layout.

#include <iterator>
#include <string>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/print/print.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/print/printareadialog.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "view/halvview.h"

namespace {

constexpr int kTemplate = 8015;
constexpr int kPrinterCombo = 3573;
constexpr int kPrintAsCombo = 3585;
constexpr int kCopiesField = 3596;
constexpr int kPreviewButton = 3605;
constexpr int kSetupButton = 3606;
// The checks for dimensions, text, lines and arrows, in that order. WriteControls and ReadControls
// use the same ids as literals, so an id changed here must change there too.
constexpr int kElementChecks[] = {2969, 2970, 2971, 2972};
constexpr unsigned kMsgCreateDcError = 64031;
constexpr std::uint16_t kCmdPrintPages = 10003;
constexpr double kMinCopies = 1;
constexpr double kMaxCopies = 32000;
// The position in this table is the combo index, and ReadControls stores it as layout_.printAs.
// Reordering the names would change what a stored value means, and index 0 is also the one that
// turns the element checks off.
constexpr const char* kPrintAsNames[] = {"Wire Frame", "Quick Shade", "Smooth Shade", "Hide", "Hide (Pen Plotter)"};
constexpr int kPrintAsChoices = static_cast<int>(std::size(kPrintAsNames));

CHALVView* ActiveView(CHALVApp& app) { return app.m_pMainWnd ? app.m_pMainWnd->GetActiveChildView() : nullptr; }

// Edits the layout that owner.Layout() hands to the base. Handlers call owner_ to measure the
// drawing or read the printer and then redraw from layout_, so both must refer to the same object.
class PrintCommandWindow final : public CPrintAreaDialog {
 public:
  PrintCommandWindow(CHALVApp& app, CPrintCommandDialog& owner)
      : CPrintAreaDialog(app, kTemplate, owner.Layout(), app.m_pMainWnd ? app.m_pMainWnd->Window() : nullptr),
        owner_(owner) {}

  // For the focus loss of a field, lParam carries the id of the control that gets the focus. The
  // copies field and the two combos are taken here first, then HandleShared gets its turn, then
  // the buttons; whatever is left goes to platform::Dialog.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmCommand) {
      const int id = platform::CommandIdOf(wParam);
      const std::uint16_t code = platform::CommandOriginOf(wParam);
      if (id == kCopiesField && code == platform::kEnKillFocus) {
        LeaveCopies(static_cast<int>(lParam));
        return 0;
      }
      if (code == platform::kCbnSelChange && id == kPrinterCombo) return OnPrinterChosen(), 0;
      if (code == platform::kCbnSelChange && id == kPrintAsCombo) {
        ReadControls();
        EnableElementChecks();
        return 0;
      }
      if (HandleShared(message, wParam, lParam)) {
        // Centre and Fit reach the application at once.
        if (code == 0 && id == kFitCheck) app_.m_nPrintFitToPaper = layout_.fitToPaper;
        return 0;
      }
      if (code == 0) {
        switch (id) {
          case kCentreCheck:
            layout_.centreDrawing = IsDlgButtonChecked(kCentreCheck) ? 1 : 0;
            app_.m_nPrintCentered = layout_.centreDrawing;
            return 0;
          case platform::kIdOkButton: return OnPrint(), 0;
          case kSetupButton: return OnSetup(), 0;
          case kPreviewButton: return OnPreview(), 0;
          default: break;
        }
      }
    }
    return platform::Dialog::WindowProc(message, wParam, lParam);
  }

 protected:
  // The combos get their entries before WriteControls selects among them. FillPrinters also
  // selects the current printer, so that needs no further step here.
  void OnInitDialog() override {
    FillChoices();
    if (platform::ListBoxSink* printAs = ListBox(kPrintAsCombo))
      for (const char* name : kPrintAsNames) printAs->AddString(name);
    FillPrinters();
    WriteSizeLabels();
    EnableElementChecks();
    EnableAreaFields();
    const CHALVDoc* doc = app_.m_pMainWnd ? app_.m_pMainWnd->GetActiveChildDocument() : nullptr;
    EnableDlgItem(kSelectionCheck, doc && doc->HasSelection());
    // On a file port ReadPrinterMetrics has already set printToFile to 1, so the user gets no
    // choice; other ports leave the check usable.
    EnableDlgItem(kPrintToFileCheck, layout_.portIsFile == 0);
    WriteControls();
    UpdatePanelLabel();
    if (app_.m_pMainWnd) app_.m_pMainWnd->CenterOverFrame(*this);
  }

  void WriteControls() override {
    CPrintAreaDialog::WriteControls();
    // An unset -1 or an index past the table shows entry 0. layout_.printAs itself keeps its value
    // until ReadControls reads the combo back.
    SetCurSel(kPrintAsCombo, layout_.printAs < 0 || layout_.printAs >= kPrintAsChoices ? 0 : layout_.printAs);
    SetDlgItemText(kCopiesField, std::to_string(layout_.copies));
    CheckDlgButton(2969, layout_.printDimensions != 0);
    CheckDlgButton(2970, layout_.printText != 0);
    CheckDlgButton(2971, layout_.printLines != 0);
    CheckDlgButton(2972, layout_.printArrows != 0);
  }

  bool ReadControls() override {
    bool accepted = CPrintAreaDialog::ReadControls();
    // A negative index means nothing is selected, and the earlier choice is kept.
    if (const int printAs = GetCurSel(kPrintAsCombo); printAs >= 0) layout_.printAs = printAs;
    layout_.printDimensions = IsDlgButtonChecked(2969) ? 1 : 0;
    layout_.printText = IsDlgButtonChecked(2970) ? 1 : 0;
    layout_.printLines = IsDlgButtonChecked(2971) ? 1 : 0;
    layout_.printArrows = IsDlgButtonChecked(2972) ? 1 : 0;
    // ReadCopies stands on the left of && so that it runs even when the base refused a field;
    // otherwise copiesInvalid_ would be stale when CheckFields looks at it.
    accepted = ReadCopies() && accepted;
    return accepted;
  }

  bool CompactPaperLabel() const override { return true; }
  bool IsLeavingButton(int id) const override {
    return id == platform::kIdOkButton || id == kPreviewButton || id == kSetupButton;
  }
  void Remeasure() override {
    owner_.MeasureDrawing(ActiveView(app_));
    ClearMarks();
    WriteControls();
    WriteSizeLabels();
    UpdatePanelLabel();
  }

 private:
  // The parser works on a double, so the count goes through a local and reaches layout_.copies
  // only when accepted. A refused entry leaves the old count and sets copiesInvalid_, which
  // CheckFields looks at later.
  bool ReadCopies() {
    double copies = layout_.copies;
    const int accepted = ParseNumericEntry(EditField(kCopiesField), kMinCopies, kMaxCopies, &copies, layout_.copies,
                                           0, 1.0, 0, kEntryPlainNumber | kEntryShowRange | kEntryWriteWindow);
    if (accepted) layout_.copies = static_cast<std::int32_t>(copies);
    copiesInvalid_ = accepted == 0;
    return accepted != 0;
  }

  void LeaveCopies(int focused) {
    // With a negative id or Cancel as the target the text is not judged, so a bad count cannot
    // keep the user from cancelling.
    if (focused < 0 || focused == platform::kIdCancelButton) return;
    // ReadCopies runs whatever the target is. If the focus goes to Print, Preview or Setup, a
    // refusal is only recorded, so the button still gets its click; for another control the focus
    // is pulled back and the text selected.
    if (!ReadCopies() && !IsLeavingButton(focused)) {
      SetFocusToDlgItem(kCopiesField);
      SelectDlgItemText(kCopiesField);
    }
  }

  // Every typed field read and its rule applied; false (the refused field
  // focused) when one was refused.
  bool CheckFields() {
    // Sends each changed field the message it would get on losing focus, so the rule applied is
    // the one used while typing, and unchanged fields are skipped.
    for (int f = 0; f < kFieldCount; ++f) {
      if (!marks[static_cast<std::size_t>(f)].changed) continue;
      // Leaving for the Print button applies the field's rule.
      WindowProc(platform::kWmCommand,
                 platform::MakeCommandWParam(static_cast<std::uint16_t>(FieldId(static_cast<Field>(f))),
                                             platform::kEnKillFocus),
                 platform::kIdOkButton);
    }
    // The return value is not needed: FocusFirstInvalid and copiesInvalid_ tell which field was
    // refused and where the focus must go.
    ReadControls();
    if (FocusFirstInvalid()) return false;
    if (copiesInvalid_) {
      SetFocusToDlgItem(kCopiesField);
      SelectDlgItemText(kCopiesField);
      return false;
    }
    return true;
  }

  void OnPrint() {
    if (!CheckFields()) return;
    layout_.result = 1;
    EndDialog(platform::kIdOkButton);
  }

  // ReadPrinterMetrics changes the layout only after the printer was read. If that fails, the
  // layout and the controls both stay as they were.
  void OnSetup() {
    if (!CheckFields()) return;
    app_.OnFilePrintSetup();
    app_.GetPrinterSetup();
    if (owner_.ReadPrinterMetrics(app_)) AfterPrinterRead();
  }

  // The preview works on the application's settings, not on this layout, so the layout is stored
  // first and loaded again afterwards.
  void OnPreview() {
    owner_.StoreToApplication(app_);
    app_.RunPrintPreview();
    // The preview ended with the command to print. The dialog closes as cancelled, so its caller
    // sees no second request to print, and m_wNextCommand is left as it is.
    if (app_.m_wNextCommand == kCmdPrintPages) {
      closedByPreview = true;
      EndDialog(platform::kIdCancelButton);
      return;
    }
    owner_.LoadFromApplication(app_);
    owner_.ReadPrinterMetrics(app_);
    // ReadPrinterMetrics has just set printToFile from the port alone. The application's value
    // goes back over it, because the options dialog of the preview may have changed it.
    layout_.printToFile = app_.m_print.printToFile;
    AfterPrinterRead();
    // The fit switch is taken from the check just written. The area fields, the fit and the panel
    // counts depend on it, so they follow, and the application gets the same value last.
    layout_.fitToPaper = IsDlgButtonChecked(kFitCheck) ? 1 : 0;
    EnableAreaFields();
    RefitAndCountPanels();
    app_.m_nPrintFitToPaper = layout_.fitToPaper;
  }

  // The chosen printer must be selected in the application before its setup and settings are read.
  // If the setup cannot be had, the layout and the other controls are left alone.
  void OnPrinterChosen() {
    const std::string name = GetDlgItemText(kPrinterCombo);
    app_.SelectPrinter(name);
    if (!app_.GetPrinterSetup()) return;
    app_.LoadPrintSettings(&owner_);
    AfterPrinterRead();
  }

  // Shows a layout that was already brought up to date and computes nothing itself, so callers
  // must refresh the layout first.
  void AfterPrinterRead() {
    EnableDlgItem(kPrintToFileCheck, layout_.portIsFile == 0);
    SetDlgItemText(kOrientationText, layout_.orientation ? platform::ResString(76, "Landscape")
                                                          : platform::ResString(75, "Portrait"));
    ClearMarks();
    WriteControls();
    SelectCurrentPrinter();
    WriteSizeLabels();
    UpdatePanelLabel();
  }

  // Entries are added in the order of printers_, and SelectCurrentPrinter uses the index in that
  // vector as the combo index. Sorting or filtering one without the other would select the wrong
  // printer.
  void FillPrinters() {
    printers_ = platform::EnumPrinters();
    if (platform::ListBoxSink* list = ListBox(kPrinterCombo))
      for (const platform::PrinterRecord& p : printers_) list->AddString(p.device);
    SelectCurrentPrinter();
  }

  // Matches by device name. Without a match the selection stays as it is; with equal names the
  // last one is selected.
  void SelectCurrentPrinter() {
    if (!app_.GetPrinterSetup()) return;
    for (std::size_t i = 0; i < printers_.size(); ++i)
      if (printers_[i].device == app_.m_printer->device) SetCurSel(kPrinterCombo, static_cast<int>(i));
  }

  // Wire Frame (0) and an unset -1 disable the four checks; 1 to 4 enable them, so "Smooth Shade"
  // at index 2 does.
  void EnableElementChecks() {
    for (int id : kElementChecks) EnableDlgItem(id, layout_.printAs > 0 && layout_.printAs < kPrintAsChoices);
  }

 public:
  bool closedByPreview = false;

 private:
  CPrintCommandDialog& owner_;
  std::vector<platform::PrinterRecord> printers_;
  bool copiesInvalid_ = false;
};

}  // namespace

// Fills the page only when the printer answers; on failure the page is left as the caller passed
// it and false comes back.
bool ReadPrinterPage(CHALVApp& app, printlayout::PrinterPage* page) {
  if (!app.GetPrinterSetup()) return false;
  platform::PrinterRecord printer = *app.m_printer;
  // Cleared on a copy, so the application's own printer record keeps its value.
  printer.yResolution = 0;
  const std::optional<platform::PrinterMetrics> metrics = platform::QueryPrinterMetrics(printer);
  if (!metrics) {
    ModalScope modal(app.m_pMainWnd);
    app.ShowMessageBox(platform::ResString(kMsgCreateDcError, "CreateDC ERROR!"));
    app.ShowMessageBox(printer.driver);
    app.ShowMessageBox(printer.device);
    app.ShowMessageBox(printer.port);
    return false;
  }
  // Height comes before width in this call; swapping the two would turn the paper.
  app.GetPaperSize(printer, *metrics, &page->paperHeightInches, &page->paperWidthInches);
  page->horzRes = metrics->horzRes;
  page->vertRes = metrics->vertRes;
  page->logPixelsX = metrics->logPixelsX;
  page->logPixelsY = metrics->logPixelsY;
  page->offsetX = metrics->printingOffset.x;
  page->offsetY = metrics->printingOffset.y;
  return true;
}

// The unit in layout_ must be right beforehand, since ApplyPrinterPage converts inches into it.
// Refit comes last because a new usable area changes both the fit and the panel counts.
bool CPrintCommandDialog::ReadPrinterMetrics(CHALVApp& app) {
  printlayout::PrinterPage page;
  if (!ReadPrinterPage(app, &page)) return false;
  layout_.orientation = app.m_printer->orientation == platform::kOrientLandscape ? 1 : 0;
  printlayout::ApplyPrinterPage(layout_, page);
  layout_.portIsFile = app.m_printer->port == platform::kFilePort ? 1 : 0;
  layout_.printToFile = layout_.portIsFile ? 1 : 0;
  printlayout::Refit(layout_);
  return true;
}

// A result other than OK is reported as Cancel, so callers have just two cases to handle.
int CPrintCommandDialog::DoModal(CHALVApp& app) {
  PrintCommandWindow window(app, *this);
  ModalScope modal(app.m_pMainWnd);
  const int result = window.DoModal();
  if (window.closedByPreview) return platform::kIdCancelButton;
  return result == platform::kIdOkButton ? platform::kIdOkButton : platform::kIdCancelButton;
}
