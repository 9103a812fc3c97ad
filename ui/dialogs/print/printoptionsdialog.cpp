/*
 * Edits the print layout from within the preview. OnInitDialog copies the preview's geometry,
 * drawing offsets and overlap into the dialog; edits and Remeasure change those copies, and OnOk
 * writes them back to the preview and the application. The panel table in app_.m_print is not
 * copied that way, so Run saves it before the dialog and restores it unless OK was pressed. The
 * overlap field has its own marks and its own handling next to the fields of the base.
 */
#include "ui/dialogs/print/printoptionsdialog.h"

#include <algorithm>
#include <cmath>

#include "app/coresettings.h"
#include "app/docaccess.h"
#include "app/halvapp.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/dialogs/print/previewdialog.h"
#include "view/halvview.h"

namespace {

constexpr int kOverlapDecimals = 4;
constexpr double kExtentsBorder = 2.0;
constexpr double kUnitStep = 10.0;

// Extents in view units less their border, and drawing units per view unit.
struct ViewExtents {
  double min[3] = {0, 0, 0};
  double max[3] = {0, 0, 0};
};

ViewExtents Extents(const CHALVView& view, int selectedOnly, int allLayers) {
  ViewExtents e;
  view.GetDocument()->ComputeDrawingExtents(view, e.min, e.max, selectedOnly, allLayers);
  // Only x and y lose the border; z stays as computed. An x range of 98 to 202 becomes 100 to 200.
  for (int i = 0; i < 2; ++i) {
    e.min[i] += kExtentsBorder;
    e.max[i] -= kExtentsBorder;
  }
  return e;
}

// Maps the centre of the extents and a point 10 view units beside it to the world and divides
// their distance by 10. A world distance of 5 gives 0.5 drawing units per view unit; taking all
// three axes keeps this right for a turned view.
double UnitsPerViewUnit(const CHALVView& view, const ViewExtents& e) {
  const double c[3] = {(e.min[0] + e.max[0]) / 2, (e.min[1] + e.max[1]) / 2, (e.min[2] + e.max[2]) / 2};
  const double c2[3] = {c[0] + kUnitStep, c[1], c[2]};
  double w1[3], w2[3];
  view.ViewToWorld(c, w1);
  view.ViewToWorld(c2, w2);
  return std::hypot(w2[0] - w1[0], w2[1] - w1[1], w2[2] - w1[2]) / kUnitStep;
}

}  // namespace

CPrintOptionsDialog::CPrintOptionsDialog(CHALVApp& app, CPrintPreviewDialog& owner)
    : CPrintAreaDialog(app, kTemplate, layout, nullptr), owner_(owner) {}

int CPrintOptionsDialog::Run() {
  // The table and its row and column counts describe one another, so they are saved and restored
  // together.
  savedTable_ = app_.m_print.panelTable;
  savedRows_ = app_.m_print.panelTableRows;
  savedColumns_ = app_.m_print.panelTableColumns;
  const int result = DoModal();
  if (result != platform::kIdOkButton) {
    // Cancel changes nothing: the table a Scale edit replaced comes back.
    app_.m_print.panelTable = savedTable_;
    app_.m_print.panelTableRows = savedRows_;
    app_.m_print.panelTableColumns = savedColumns_;
  }
  return result;
}

void CPrintOptionsDialog::OnInitDialog() {
  const PreviewGeometry& g = owner_.geometry;
  layout = g.layout;
  layout.panelColumns = g.panelColumns;
  layout.panelRows = g.panelRows;
  drawingOffsetX = g.drawingOffsetX;
  drawingOffsetY = g.drawingOffsetY;
  panelOverlap = owner_.panelOverlap;
  overlapSize = owner_.overlapSize;
  printlayout::CountPanels(layout);
  // Runs before WriteControls so that the field shows an overlap already capped to the present
  // paper and margins.
  AfterPanelCount();
  if (layout.portIsFile) layout.printToFile = 1;
  EnableDlgItem(kPrintToFileCheck, layout.portIsFile == 0);
  EnableAreaFields();
  const CHALVDoc* doc = app_.m_pMainWnd ? app_.m_pMainWnd->GetActiveChildDocument() : nullptr;
  EnableDlgItem(kSelectionCheck, doc && doc->HasSelection());
  FillChoices();
  WriteControls();
  WriteSizeLabels();
  if (app_.m_pMainWnd) app_.m_pMainWnd->CenterOverFrame(*this);
}

void CPrintOptionsDialog::WriteControls() {
  CPrintAreaDialog::WriteControls();
  CheckDlgButton(kOverlapCheck, panelOverlap != 0);
  // An overlap still being typed is not overwritten. While the dialog itself writes the field,
  // writingOverlap_ is set, so that WindowProc does not take the change message for typing.
  if (!overlapMarks.changed) {
    writingOverlap_ = true;
    ParseNumericEntry(EditField(kOverlapField), 0, 1e15, nullptr, overlapSize, 0, 1.0, kOverlapDecimals, 0);
    writingOverlap_ = false;
    overlapMarks.invalid = false;
  }
}

bool CPrintOptionsDialog::ReadOverlap() {
  if (!overlapMarks.changed) return true;
  overlapMarks.changed = false;
  // The overlap may be at most the smallest margin: margins of 0.5, 0.5, 0.25 and 0.5 allow 0.25.
  // A refused entry keeps the earlier overlapSize and sets the invalid mark.
  const double most = std::min({layout.leftMargin, layout.rightMargin, layout.topMargin, layout.bottomMargin});
  double value = overlapSize;
  writingOverlap_ = true;
  const int accepted = ParseNumericEntry(EditField(kOverlapField), 0, most, &value, overlapSize, 0, 1.0,
                                         kOverlapDecimals, kEntryFeetInches | kEntryShowRange | kEntryWriteWindow);
  writingOverlap_ = false;
  if (accepted) overlapSize = static_cast<float>(value);
  overlapMarks.invalid = accepted == 0;
  return accepted != 0;
}

// The result speaks for the fields of the base; how the overlap fared is in overlapMarks.invalid.
bool CPrintOptionsDialog::ReadControls() {
  const bool accepted = CPrintAreaDialog::ReadControls();
  panelOverlap = IsDlgButtonChecked(kOverlapCheck) ? 1 : 0;
  ReadOverlap();
  return accepted;
}

void CPrintOptionsDialog::AfterPanelCount() {
  if (!layout.fitToPaper) printlayout::CountPanels(layout);
  // A second limit beside the margins: half of the shorter length between the margins. Paper of
  // 8.5 by 11 with margins of 0.5 leaves 7.5 and 10, so the overlap may be 3.75.
  const float most = std::min(layout.paperWidth - (layout.leftMargin + layout.rightMargin),
                              layout.paperHeight - (layout.topMargin + layout.bottomMargin)) /
                     2;
  // Margins larger than the paper make the limit negative, and the overlap is then left alone.
  // When it is capped, the marks are reset too, so text typed before cannot come back over the new
  // value.
  if (overlapSize > most && most >= 0) {
    overlapSize = most;
    overlapMarks = FieldState{};
    writingOverlap_ = true;
    ParseNumericEntry(EditField(kOverlapField), 0, 1e15, nullptr, overlapSize, 0, 1.0, kOverlapDecimals, 0);
    writingOverlap_ = false;
  }
}

void CPrintOptionsDialog::Remeasure() {
  CHALVView* view = app_.m_pMainWnd ? app_.m_pMainWnd->GetActiveChildView() : nullptr;
  if (!view || !view->GetDocument()) return;
  ViewExtents first, second;
  bool haveSecond = true;
  // The first extents give the new drawing size; the second are those the offsets are shifted
  // from. Considering all needs no second set, and the offsets stay as they are.
  if (layout.considerAll) {
    first = Extents(*view, 0, 1);
    haveSecond = false;
  } else if (layout.selectionOnly) {
    first = Extents(*view, 1, 0);
    second = Extents(*view, 0, 1);
  } else {
    first = Extents(*view, 0, 0);
    second = Extents(*view, 1, 0);
  }
  const double k = UnitsPerViewUnit(*view, first);
  const double unitScale = DocumentUnitScale(*view->GetDocument());
  printlayout::SetDrawingSize(layout, first.max[0] - first.min[0], first.max[1] - first.min[1], k, unitScale);
  // Has to come before the offsets are shifted, because toPaper uses the new scale.
  if (layout.fitToPaper && layout.drawingWidth > 0 && layout.drawingHeight > 0)
    layout.scale = std::min(layout.usableWidth / layout.drawingWidth, layout.usableHeight / layout.drawingHeight);
  if (haveSecond && unitScale != 0) {
    // View units to a length on paper: drawing units per view unit, the
    // document's unit scale, then the print scale.
    const double toPaper = k / unitScale * layout.scale;
    // Moves the offsets by the distance between the two extents. With toPaper 0.5, a left edge
    // going from 4 to 10 adds 3 to the x offset. The y offset is measured at the upper edge with
    // the opposite sign: 30 to 20 adds 5.
    drawingOffsetX += static_cast<float>((first.min[0] - second.min[0]) * toPaper);
    drawingOffsetY -= static_cast<float>((first.max[1] - second.max[1]) * toPaper);
  }
  layout.printHeight = layout.drawingHeight * layout.scale;
  // With the fit on, rounding must not leave the print longer than the usable area, or a second
  // panel would be counted. Each clamp takes the scale from the clamped side, and the width clamp
  // then works out the height again.
  if (layout.fitToPaper && layout.printHeight > layout.usableHeight) {
    layout.printHeight = layout.usableHeight;
    layout.scale = layout.usableHeight / layout.drawingHeight;
  }
  layout.printWidth = layout.drawingWidth * layout.scale;
  if (layout.fitToPaper && layout.printWidth > layout.usableWidth) {
    layout.printWidth = layout.usableWidth;
    layout.scale = layout.usableWidth / layout.drawingWidth;
    layout.printHeight = layout.drawingHeight * layout.scale;
  }
  printlayout::CountPanels(layout);
  AfterPanelCount();
  ClearMarks();
  WriteControls();
  WriteSizeLabels();
}

void CPrintOptionsDialog::OnOk() {
  // Gives each changed field the focus loss it would get on a move to OK, so its rule is applied
  // before anything is stored.
  for (int f = 0; f < kFieldCount; ++f) {
    if (!marks[static_cast<std::size_t>(f)].changed) continue;
    WindowProc(platform::kWmCommand,
               platform::MakeCommandWParam(static_cast<std::uint16_t>(FieldId(static_cast<Field>(f))),
                                           platform::kEnKillFocus),
               platform::kIdOkButton);
  }
  ReadControls();
  // Nothing has reached the preview or app_.m_print from here yet, so a refused field leaves the
  // dialog open and the preview as it was.
  if (FocusFirstInvalid()) return;
  PreviewGeometry& g = owner_.geometry;
  // The old counts must be taken before g is overwritten, since the test below compares old with
  // new.
  const int columns = g.Columns(), rows = g.Rows();
  const float oldColumns = g.panelColumns, oldRows = g.panelRows;
  g.layout = layout;
  app_.m_print.scale = layout.scale;
  app_.m_print.printToFile = layout.printToFile;
  g.panelColumns = layout.panelColumns;
  g.panelRows = layout.panelRows;
  g.drawingOffsetX = drawingOffsetX;
  g.drawingOffsetY = drawingOffsetY;
  owner_.panelOverlap = panelOverlap;
  owner_.overlapSize = overlapSize;
  // Any change in the fractional counts returns the preview to all panels, but panelsChanged is
  // set only if Columns() or Rows() gives another number.
  if (!layout.fitToPaper && (oldColumns != layout.panelColumns || oldRows != layout.panelRows)) {
    if (g.Columns() != columns || g.Rows() != rows) owner_.panelsChanged = 1;
    g.viewMode = PreviewGeometry::kAllPanels;
  }
  EndDialog(platform::kIdOkButton);
}

platform::LResult CPrintOptionsDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kOverlapField && code == platform::kEnChange) {
      // Only typing by the user marks the field; the dialog's own writes are left out.
      if (!writingOverlap_) overlapMarks.changed = true;
      return 0;
    }
    if (id == kOverlapField && code == platform::kEnKillFocus) {
      const int focused = static_cast<int>(lParam);
      // A move to Cancel, or to no control with an id of its own, must not judge the text.
      if (focused < 0 || focused == platform::kIdCancelButton) return 0;
      // An accepted value has passed the margin limit only; AfterPanelCount then applies the limit
      // of half the usable length.
      if (ReadOverlap()) AfterPanelCount();
      return 0;
    }
    if (HandleShared(message, wParam, lParam)) return 0;
    if (code == 0 && id == kCentreCheck) {
      layout.centreDrawing = IsDlgButtonChecked(kCentreCheck) ? 1 : 0;
      return 0;
    }
    if (code == 0 && id == platform::kIdOkButton) return OnOk(), 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
