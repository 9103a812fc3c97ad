/*
 * Runs the print preview: it shows the drawing on its panels and lets the user zoom, drag margins,
 * move or resize the drawing and exclude panels. Nearly all state lives in `geometry`, whose
 * `layout` holds the print settings; the handlers turn messages into calls on it, then refresh the
 * texts and ask for a redraw. What a mouse click means depends on three shared members: zoomArmed,
 * pickMode and dragKind. A change of paper, margins or drawing has scale, print area and panels
 * computed again, and the exclusions are resized when the grid changes. The caller learns from
 * layout.result whether to print, since Print and OK close the window with the same code.
 */
#include "ui/dialogs/print/previewdialog.h"

#include <algorithm>
#include <cstdio>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/numentry.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "ui/dialogs/print/printoptionsdialog.h"

namespace {

constexpr unsigned kStrPanel = 64422;
constexpr unsigned kStrPortSeparator = 113;
constexpr double kMinCopies = 1;
constexpr double kMaxCopies = 32000;
constexpr int kCursorArrow = 0;
constexpr int kCursorMove = 1004;
constexpr int kCursorResizeFalling = 1010;  // top-left and bottom-right handles
constexpr int kCursorResizeRising = 1009;   // top-right and bottom-left handles
constexpr int kValueBoxWidth = 50;
constexpr int kValueBoxHeight = 25;
// dragKind is 0 when nothing is dragged, 1 to 4 for the left, right, top and bottom margin, 5 for
// the drawing and 7 to 10 for the four corner handles.
constexpr int kDrawingKind = 5;
constexpr int kFirstHandleKind = 7;

// Falls back to a static empty template, so the constructor can always pass on a valid reference.
const platform::DialogTemplate& PreviewTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(CPrintPreviewDialog::kTemplate);
  return found ? *found : kEmpty;
}

bool IsCommand(platform::MsgId message, platform::WParam wParam, int id, std::uint16_t code = 0) {
  return message == platform::kWmCommand && platform::CommandIdOf(wParam) == id &&
         platform::CommandOriginOf(wParam) == code;
}

int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

CPrintPreviewDialog::CPrintPreviewDialog(CHALVApp& app, const platform::FrameWindow* owner)
    : platform::Dialog(app.m_messageLoop, PreviewTemplate(), owner), app_(app) {
  geometry.layout.printQuality = -1;
  geometry.layout.copies = 0;
  geometry.layout.printToFile = 0;
  geometry.layout.considerAll = 1;
  geometry.previousZoom = 1;
  // WindowProc depends on both: the copies field reports the loss of focus as a notification, and
  // clicks and drags arrive as mouse messages.
  SetControlNotifications(true);
  SetMouseMessages(true);
}

// The rectangles in `geometry` count from the corner of the preview area, the mouse from that of
// the dialog. With the area at (100, 40), the point (130, 60) becomes (30, 20).
platform::IntPoint CPrintPreviewDialog::ToPreview(int x, int y) const {
  const std::optional<platform::Rect> area = DlgItemRect(kPreviewArea);
  if (!area) return {x, y};
  return {x - area->left, y - area->top};
}

bool CPrintPreviewDialog::InPreviewArea(int x, int y) const {
  const std::optional<platform::Rect> area = DlgItemRect(kPreviewArea);
  return area && area->Contains(x, y);
}

void CPrintPreviewDialog::Invalidate() { RedrawDlgItem(kPreviewArea); }

void CPrintPreviewDialog::SetCursor(int id) { app_.SetCommandCursor(id); }

// Columns come before rows: "Panel: 2x1 of 3x2" for a single panel, "Panel: All (3 x 2)" for the
// whole grid.
std::string CPrintPreviewDialog::PanelText() const {
  const std::string word = platform::ResString(kStrPanel, "Panel:");
  char text[128];
  if (geometry.viewMode == PreviewGeometry::kOnePanel) {
    std::snprintf(text, sizeof text, "%s %dx%d of %dx%d", word.c_str(), geometry.currentColumn, geometry.currentRow,
                  geometry.Columns(), geometry.Rows());
  } else {
    std::snprintf(text, sizeof text, "%s %s (%d x %d)", word.c_str(), "All", geometry.Columns(), geometry.Rows());
  }
  return text;
}

void CPrintPreviewDialog::SelectPanel(int column, int row) {
  // Must come first, because PanelText reads the current column and row from `geometry`.
  geometry.SelectPanel(column, row);
  SetDlgItemText(kPanelText, PanelText());
}

void CPrintPreviewDialog::PlaceDrawingRect() {
  SetDlgItemText(kDrawingSizeText, printlayout::DrawingSizeLabel(geometry.layout));
  geometry.PlaceDrawingRect(6);
  if (geometry.viewMode == PreviewGeometry::kOnePanel && geometry.layout.centreDrawing)
    SetDlgItemText(kPanelText, PanelText());
}

void CPrintPreviewDialog::ShowPrinterName() {
  // m_printer is dereferenced below, so without a printer setup the text is left as it is.
  if (!app_.GetPrinterSetup()) return;
  // The string table has no separator string: device and port stand two
  // blanks apart.
  const std::string separator = platform::ResString(kStrPortSeparator, "");
  SetDlgItemText(kPrinterText, app_.m_printer->device + " " + separator + " " + app_.m_printer->port);
}

void CPrintPreviewDialog::WriteSizeTexts() {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f x %.2f", geometry.layout.paperWidth, geometry.layout.paperHeight);
  SetDlgItemText(kPaperSizeText, text);
  SetDlgItemText(kDrawingSizeText, printlayout::DrawingSizeLabel(geometry.layout));
}

void CPrintPreviewDialog::OnInitDialog() {
  const std::optional<platform::Rect> area = DlgItemClientRect(kPreviewArea);
  // The client size is what can be drawn on; without the control both sizes are 0.
  geometry.width = area ? area->Width() : 0;
  geometry.height = area ? area->Height() : 0;
  ShowPrinterName();
  pickMode = 1;
  geometry.viewMode = PreviewGeometry::kAllPanels;
  panelPrintChoice = kPrintUnexcluded;
  geometry.ResizeExclusions();
  // The panel numbers are floats, so a fraction up to 1.0 still means a single panel. Then there
  // is nothing to pick from, and the window opens directly in the one-panel view.
  if (geometry.panelColumns <= 1.0f && geometry.panelRows <= 1.0f) {
    geometry.currentColumn = geometry.currentRow = 1;
    geometry.viewMode = PreviewGeometry::kOnePanel;
  }
  WriteSizeTexts();
  // Scale and print area are computed before the drawing or the panels are placed.
  geometry.ComputePreviewScale();
  geometry.ComputePrintAreaRect();
  if (geometry.viewMode == PreviewGeometry::kAllPanels) {
    SelectPanel(geometry.currentColumn, geometry.currentRow);
    PlaceDrawingRect();
  } else if (geometry.layout.centreDrawing || geometry.layout.fitToPaper) {
    // A centred or fitted drawing gets its place from the layout; otherwise the panels are
    // computed and the current one is selected.
    PlaceDrawingRect();
    SetDlgItemText(kPanelText, PanelText());
  } else {
    geometry.ComputePanels(true);
    SelectPanel(geometry.currentColumn, geometry.currentRow);
  }
  geometry.UpdateMarkers();
  CheckDlgButton(kPauseCheck, pauseBetweenPanels != 0);
  // The zoom starts at 1, its lowest value.
  EnableDlgItem(kZoomOutButton, false);
  CheckDlgButton(kPreviewDrawingCheck, true);
  previewDrawing = 1;
  geometry.zoom = 1;
  // The middle of the grid in panels: 3 columns give 1.5. Dividing by 2.0 keeps the half.
  geometry.gridCentreX = geometry.Columns() / 2.0;
  geometry.gridCentreY = geometry.Rows() / 2.0;
  SetDlgItemText(kCopiesField, std::to_string(geometry.layout.copies));
  if (app_.m_pMainWnd) app_.m_pMainWnd->CenterOverFrame(*this);
}

// Takes the field's number into the layout if it lies between 1 and 32000. Otherwise the layout
// keeps its old count, copiesInvalid is set and the caller decides what to do.
bool CPrintPreviewDialog::ReadCopies() {
  double copies = geometry.layout.copies;
  const int accepted = ParseNumericEntry(EditField(kCopiesField), kMinCopies, kMaxCopies, &copies,
                                         geometry.layout.copies, 0, 1.0, 0,
                                         kEntryPlainNumber | kEntryShowRange | kEntryWriteWindow);
  if (accepted) geometry.layout.copies = static_cast<std::int32_t>(copies);
  copiesInvalid = accepted ? 0 : 1;
  return accepted != 0;
}

void CPrintPreviewDialog::OnPrint() {
  if (!ReadCopies()) {
    // The window stays open with the rejected number selected, ready to be typed over.
    SetFocusToDlgItem(kCopiesField);
    SelectDlgItemText(kCopiesField);
    return;
  }
  // In the one-panel view just the panel on show is printed, whatever was chosen before.
  if (geometry.viewMode == PreviewGeometry::kOnePanel) panelPrintChoice = kPrintCurrentPanel;
  // This 1 is the only thing that sets Print apart from OK, which stores 0 and ends the dialog
  // with the same code.
  geometry.layout.result = 1;
  EndDialog(platform::kIdOkButton);
}

void CPrintPreviewDialog::OnZoom(bool in) {
  // A zoom button pressed before the click that completes the last one first takes that step back.
  // From zoom 2, Zoom In arms 4; Zoom Out then returns to 2 and arms 1.
  if (zoomArmed) {
    if (lastZoomCommand == kCmdZoomIn) geometry.zoom = std::max(1, geometry.zoom / 2);
    else geometry.zoom = std::min(PreviewGeometry::kMaxZoom, geometry.zoom * 2);
  }
  // Keeps the factor from before the armed step until the click in OnLButtonUp makes both equal
  // again.
  geometry.previousZoom = geometry.zoom;
  geometry.zoom = in ? std::min(PreviewGeometry::kMaxZoom, geometry.zoom * 2) : std::max(1, geometry.zoom / 2);
  // No redraw is asked for here: the user still has to click the point, which OnLButtonUp passes
  // to ZoomClick.
  zoomArmed = 1;
  lastZoomCommand = in ? kCmdZoomIn : kCmdZoomOut;
}

void CPrintPreviewDialog::OnShowAllPanels() {
  // Back in pick mode, the next click chooses a panel instead of starting a drag.
  pickMode = 1;
  geometry.viewMode = PreviewGeometry::kAllPanels;
  geometry.ComputePreviewScale();
  geometry.ComputePrintAreaRect();
  geometry.ComputePanels(true);
  PlaceDrawingRect();
  SetDlgItemText(kPanelText, PanelText());
  for (int id : {kSetupButton, kOptionsButton, platform::kIdOkButton, kPreviewDrawingCheck, kCopiesField, kPauseCheck})
    EnableDlgItem(id, true);
  ShowDlgItem(kZoomInButton, true);
  EnableDlgItem(kZoomInButton, true);
  ShowDlgItem(kZoomOutButton, true);
  // Zoom Out is visible again but disabled, as the zoom returns to 1 below.
  EnableDlgItem(kZoomOutButton, false);
  EnableDlgItem(kShowAllButton, false);
  ShowDlgItem(kShowAllButton, false);
  geometry.zoom = geometry.previousZoom = 1;
  geometry.gridCentreX = geometry.Columns() / 2.0;
  geometry.gridCentreY = geometry.Rows() / 2.0;
  SetCursor(kCursorArrow);
  Invalidate();
}

void CPrintPreviewDialog::OnOptions() {
  // Noted before the options dialog runs, because that works on this window and may change the
  // grid.
  const int columns = geometry.Columns(), rows = geometry.Rows();
  CPrintOptionsDialog options(app_, *this);
  int result = 0;
  {
    ModalScope modal(app_.m_pMainWnd);
    result = options.Run();
  }
  // Anything but OK leaves the preview without a new computation or redraw.
  if (result != platform::kIdOkButton) return;
  if (geometry.Columns() != columns || geometry.Rows() != rows) geometry.ResizeExclusions();
  // A drawing fitted to the paper is shown on one panel, so the view of all panels gives way to
  // panel 1x1.
  if (geometry.layout.fitToPaper && geometry.viewMode == PreviewGeometry::kAllPanels) {
    geometry.viewMode = PreviewGeometry::kOnePanel;
    geometry.currentColumn = geometry.currentRow = 1;
  }
  if (geometry.viewMode == PreviewGeometry::kOnePanel) {
    geometry.ComputePreviewScale();
    geometry.ComputePrintAreaRect();
    if (geometry.layout.centreDrawing || geometry.layout.fitToPaper) {
      PlaceDrawingRect();
    } else {
      geometry.ComputePanels(true);
      SelectPanel(geometry.currentColumn, geometry.currentRow);
    }
  } else {
    // The order differs from the branch above: here the panels come first, then scale and print
    // area.
    geometry.ComputePanels(false);
    geometry.ComputePreviewScale();
    geometry.ComputePrintAreaRect();
    SelectPanel(geometry.currentColumn, geometry.currentRow);
  }
  SetDlgItemText(kPanelText, PanelText());
  geometry.UpdateMarkers();
  WriteSizeTexts();
  Invalidate();
}

void CPrintPreviewDialog::OnPrinterSetup() {
  // The typed count is stored before the setup opens; a rejected one keeps the setup from opening
  // at all.
  if (!ReadCopies()) {
    SetFocusToDlgItem(kCopiesField);
    SelectDlgItemText(kCopiesField);
    return;
  }
  app_.OnFilePrintSetup();
  app_.GetPrinterSetup();
  ShowPrinterName();
  printlayout::PrinterPage page;
  // When the page of the printer cannot be read, the printer's name is refreshed but layout and
  // preview stay as they were.
  if (!ReadPrinterPage(app_, &page)) return;
  PrintLayout& l = geometry.layout;
  printlayout::ApplyPrinterPage(l, page);
  l.orientation = app_.m_nPrintOrientation;
  l.portIsFile = app_.m_printer && app_.m_printer->port == platform::ResString(111, "FILE:") ? 1 : 0;
  // The new paper changes the usable area and with it the number of panels;
  // the exclusions follow the grid.
  printlayout::Refit(l);
  geometry.ComputePanels(true);
  geometry.ResizeExclusions();
  // As in OnInitDialog, a grid of one panel forces the one-panel view. A larger grid leaves the
  // view as it was.
  if (geometry.panelColumns <= 1.0f && geometry.panelRows <= 1.0f) {
    geometry.currentColumn = geometry.currentRow = 1;
    geometry.viewMode = PreviewGeometry::kOnePanel;
  }
  geometry.ComputePreviewScale();
  geometry.ComputePrintAreaRect();
  // Offsets that belonged to the former paper are dropped before the drawing is placed again.
  geometry.firstPanelOffsetX = geometry.firstPanelOffsetY = 0.0f;
  if (geometry.viewMode == PreviewGeometry::kAllPanels) {
    SelectPanel(geometry.currentColumn, geometry.currentRow);
  } else if (l.centreDrawing || l.fitToPaper) {
    PlaceDrawingRect();
  } else {
    geometry.ComputePanels(false);
    SelectPanel(geometry.currentColumn, geometry.currentRow);
  }
  SetDlgItemText(kPanelText, PanelText());
  geometry.UpdateMarkers();
  WriteSizeTexts();
  Invalidate();
}

void CPrintPreviewDialog::OnKillFocusCopies(int focused) {
  // OK and Setup read the copies in their own handlers, so a check here would complain twice;
  // Cancel needs no acceptable count. A negative id is left alone too.
  if (focused < 0 || focused == platform::kIdOkButton || focused == platform::kIdCancelButton ||
      focused == kSetupButton)
    return;
  if (!ReadCopies()) {
    SetFocusToDlgItem(kCopiesField);
    SelectDlgItemText(kCopiesField);
  }
}

void CPrintPreviewDialog::ShowValueBox(int kind) {
  const PrintLayout& l = geometry.layout;
  const double s = geometry.scale;
  const int w2 = geometry.width / 2, h2 = geometry.height / 2;
  // The paper is centred in the preview and `scale` is paper units per pixel. A preview 400 wide
  // with paper 200 wide at scale 1 puts the paper from 100 to 300.
  const int left = Trunc(w2 - l.paperWidth / 2 / s), top = Trunc(h2 - l.paperHeight / 2 / s);
  const int right = Trunc(w2 + l.paperWidth / 2 / s), bottom = Trunc(h2 + l.paperHeight / 2 / s);
  // The box sits 2 pixels inside the paper's top left corner. For the right margin it moves to the
  // right edge, in the example to 300 - 50 - 2 = 248, and for the bottom margin to the lower edge.
  int x = left + 2, y = top + 2;
  if (kind == 2) x = right - kValueBoxWidth - 2;
  if (kind == 4) y = bottom - kValueBoxHeight - 2;
  const std::optional<platform::Rect> area = DlgItemRect(kPreviewArea);
  // Controls are placed in dialog coordinates, so the corner of the preview area is added.
  const int ox = area ? area->left : 0, oy = area ? area->top : 0;
  MoveDlgItem(kValueBox, {ox + x, oy + y, ox + x + kValueBoxWidth, oy + y + kValueBoxHeight});
  const float margin = kind == 1 ? l.leftMargin : kind == 2 ? l.rightMargin : kind == 3 ? l.topMargin : l.bottomMargin;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", margin);
  SetDlgItemText(kValueBox, text);
  ShowDlgItem(kValueBox, true);
}

void CPrintPreviewDialog::OnLButtonDown(int x, int y) {
  // In pick mode the click is dealt with when the button is released.
  if (pickMode) return;
  const platform::IntPoint p = ToPreview(x, y);
  // The handles are tested before the drawing, whose corners they share, and just in the view of
  // all panels.
  if (geometry.viewMode != PreviewGeometry::kOnePanel) {
    static constexpr int kHandleCursors[4] = {kCursorResizeFalling, kCursorResizeRising, kCursorResizeRising,
                                              kCursorResizeFalling};
    for (int i = 0; i < 4; ++i) {
      if (!geometry.handles[i].Contains(p.x, p.y)) continue;
      dragStartX = x;
      dragStartY = y;
      dragKind = kFirstHandleKind + i;
      const platform::IntRect& d = geometry.drawingRect;
      // Starts the resize from the rectangle as shown, so nothing is carried over from an earlier
      // drag.
      geometry.drawingExact[0] = d.left;
      geometry.drawingExact[1] = d.top;
      geometry.drawingExact[2] = d.right;
      geometry.drawingExact[3] = d.bottom;
      SetCursor(kHandleCursors[i]);
      return;
    }
  }
  if (geometry.drawingRect.Contains(p.x, p.y) && geometry.printAreaRect.Contains(p.x, p.y)) {
    dragStartX = x;
    dragStartY = y;
    dragKind = kDrawingKind;
    PrintLayout& l = geometry.layout;
    if (l.centreDrawing) {
      // Dragging ends the centring, so the present position is turned into an offset from the
      // margins; otherwise the drawing would jump to an old one. With a width of 400, scale 0.5,
      // paper 200 wide, left margin 10 and the drawing at pixel 120, the offset is (120 - 200) *
      // 0.5 + 100 - 10 = 50.
      l.centreDrawing = 0;
      const int w2 = geometry.width / 2, h2 = geometry.height / 2;
      geometry.drawingOffsetX =
          static_cast<float>((geometry.drawingRect.left - w2) * geometry.scale + l.paperWidth / 2 - l.leftMargin);
      geometry.drawingOffsetY =
          static_cast<float>((geometry.drawingRect.top - h2) * geometry.scale + l.paperHeight / 2 - l.topMargin);
    }
    SetCursor(kCursorMove);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    // Markers come last, so where one lies under the drawing the drawing is taken.
    if (!geometry.markers[i].Contains(p.x, p.y)) continue;
    dragStartX = x;
    dragStartY = y;
    // The marker's index plus 1 is the margin's kind, as ShowValueBox and MoveMargin expect it.
    dragKind = i + 1;
    ShowValueBox(dragKind);
    return;
  }
}

void CPrintPreviewDialog::OnMouseMove(int x, int y) {
  const platform::IntPoint p = ToPreview(x, y);
  // Without a chosen panel nothing can be dragged; just the cursor changes, and an armed zoom
  // command's id doubles as its cursor id.
  if (pickMode) {
    if (!InPreviewArea(x, y)) SetCursor(kCursorArrow);
    else if (zoomArmed) SetCursor(lastZoomCommand);
    return;
  }
  if (dragKind >= 1 && dragKind <= 4) {
    platform::IntRect& m = geometry.markers[dragKind - 1];
    const bool sideways = dragKind <= 2;
    const int d = sideways ? x - dragStartX : y - dragStartY;
    // The shift is tried on a copy, and MoveMargin gets the middle of it: a marker from 10 to 20
    // moved by 3 gives (13 + 23) / 2 = 18.
    platform::IntRect moved = m;
    if (sideways) moved.left += d, moved.right += d;
    else moved.top += d, moved.bottom += d;
    const int n = sideways ? (moved.left + moved.right) / 2 : (moved.top + moved.bottom) / 2;
    if (geometry.MoveMargin(dragKind, n)) {
      ShowValueBox(dragKind);
      Invalidate();
    }
    // The start point follows the mouse even when MoveMargin refused the step, so `d` is the way
    // since the last message and not since the button went down.
    dragStartX = x;
    dragStartY = y;
    return;
  }
  if (dragKind == kDrawingKind) {
    // Outside the preview the drag pauses with its start point unchanged, so the drawing catches
    // up by the whole distance when the mouse returns.
    if (!InPreviewArea(x, y)) return;
    geometry.PlaceDrawingRect(kDrawingKind, x - dragStartX, y - dragStartY);
    dragStartX = x;
    dragStartY = y;
    Invalidate();
    return;
  }
  if (dragKind >= kFirstHandleKind) {
    if (!InPreviewArea(x, y)) return;
    // ResizeDrawingByCorner may alter the point it is given. Adding x - p.x brings the result back
    // to dialog coordinates: with x 130 and p.x 30, a corrected 25 becomes 125, where the next
    // step starts.
    int px = p.x, py = p.y;
    if (geometry.ResizeDrawingByCorner(dragKind, &px, &py)) {
      const platform::IntPoint back{px + (x - p.x), py + (y - p.y)};
      dragStartX = back.x;
      dragStartY = back.y;
      Invalidate();
    }
    return;
  }
  if (geometry.viewMode != PreviewGeometry::kOnePanel) {
    if (geometry.handles[0].Contains(p.x, p.y)) return SetCursor(kCursorResizeFalling);
    if (geometry.handles[2].Contains(p.x, p.y)) return SetCursor(kCursorResizeRising);
    if (geometry.handles[1].Contains(p.x, p.y)) return SetCursor(kCursorResizeRising);
    if (geometry.handles[3].Contains(p.x, p.y)) return SetCursor(kCursorResizeFalling);
  }
  // The move cursor shows under the same condition that lets OnLButtonDown pick up the drawing.
  SetCursor(geometry.drawingRect.Contains(p.x, p.y) && geometry.printAreaRect.Contains(p.x, p.y) ? kCursorMove
                                                                                                 : kCursorArrow);
}

void CPrintPreviewDialog::OnLButtonUp(int x, int y) {
  if (!InPreviewArea(x, y)) return;
  const platform::IntPoint p = ToPreview(x, y);
  // Comes before pick mode because zooming happens while that is on; the click must then zoom and
  // not choose a panel.
  if (zoomArmed) {
    geometry.ZoomClick(p.x, p.y);
    zoomArmed = 0;
    geometry.previousZoom = geometry.zoom;
    SetCursor(kCursorArrow);
    if (lastZoomCommand == kCmdZoomIn) {
      EnableDlgItem(kZoomOutButton, true);
      ShowDlgItem(kZoomOutButton, true);
      // At either end of the range the button that would lead beyond it is disabled, and each step
      // enables the opposite one.
      if (geometry.zoom >= PreviewGeometry::kMaxZoom) EnableDlgItem(kZoomInButton, false);
    } else {
      EnableDlgItem(kZoomInButton, true);
      ShowDlgItem(kZoomInButton, true);
      if (geometry.zoom <= 1) EnableDlgItem(kZoomOutButton, false);
    }
    Invalidate();
    return;
  }
  if (pickMode) {
    pickMode = 0;
    // Preset with the current panel, which stays selected unless HitTestPanel stores another.
    int column = geometry.currentColumn, row = geometry.currentRow;
    geometry.HitTestPanel(p.x, p.y, &column, &row);
    geometry.currentColumn = column;
    geometry.currentRow = row;
    geometry.viewMode = PreviewGeometry::kOnePanel;
    geometry.ComputePreviewScale();
    geometry.ComputePrintAreaRect();
    geometry.ComputePanels(true);
    SelectPanel(geometry.currentColumn, geometry.currentRow);
    geometry.UpdateMarkers();
    for (int id : {kSetupButton, kOptionsButton, platform::kIdOkButton, kCopiesField, kPauseCheck})
      EnableDlgItem(id, true);
    ShowDlgItem(kShowAllButton, true);
    EnableDlgItem(kShowAllButton, true);
    // The one-panel view has no zoom, so its buttons go and the factor returns to 1 below.
    ShowDlgItem(kZoomInButton, false);
    ShowDlgItem(kZoomOutButton, false);
    geometry.zoom = 1;
    geometry.gridCentreX = geometry.Columns() / 2.0;
    geometry.gridCentreY = geometry.Rows() / 2.0;
    SetCursor(kCursorArrow);
    Invalidate();
    return;
  }
  const int kind = dragKind;
  // Cleared before the redraw, since WindowProc tells DrawPreviewPage whether a drag is under way.
  dragKind = 0;
  if (kind >= 1 && kind <= 4) {
    // A margin set by hand ends fitting and centring.
    geometry.layout.fitToPaper = 0;
    geometry.layout.centreDrawing = 0;
    ShowDlgItem(kValueBox, false);
    const int columns = geometry.Columns(), rows = geometry.Rows();
    geometry.ComputePreviewScale();
    geometry.ComputePrintAreaRect();
    geometry.ComputePanels(true);
    // Other margins can change the number of panels; the exclusions are resized only when they
    // did.
    if (geometry.Columns() != columns || geometry.Rows() != rows) geometry.ResizeExclusions();
    SelectPanel(geometry.currentColumn, geometry.currentRow);
    geometry.UpdateMarkers();
    Invalidate();
  } else if (kind == kDrawingKind) {
    geometry.StoreDrawingOffset();
    SetCursor(kCursorArrow);
    if (geometry.viewMode == PreviewGeometry::kOnePanel) {
      // With a single panel the drawing's offset is that of the first panel, so the two are kept
      // equal.
      if (geometry.panelColumns <= 1.0f && geometry.panelRows <= 1.0f) {
        geometry.drawingOffsetX = geometry.firstPanelOffsetX;
        geometry.drawingOffsetY = geometry.firstPanelOffsetY;
      }
      const platform::IntRect& d = geometry.drawingRect;
      geometry.panelWindow[0] = d.left;
      geometry.panelWindow[1] = d.top;
      geometry.panelWindow[2] = d.right;
      geometry.panelWindow[3] = d.bottom;
    } else {
      const int columns = geometry.Columns(), rows = geometry.Rows();
      // A moved drawing may cover another number of panels, so the grid is computed before the
      // scale and the drawing's new place.
      geometry.ComputePanels(true);
      if (geometry.Columns() != columns || geometry.Rows() != rows) geometry.ResizeExclusions();
      geometry.ComputePreviewScale();
      PlaceDrawingRect();
      geometry.ComputePrintAreaRect();
    }
    Invalidate();
  } else if (kind >= kFirstHandleKind) {
    SetCursor(kCursorArrow);
    geometry.layout.fitToPaper = 0;
    geometry.layout.centreDrawing = 0;
    // The resized drawing's position is stored before the panels are computed from the layout.
    geometry.StoreDrawingOffset();
    const int columns = geometry.Columns(), rows = geometry.Rows();
    geometry.ComputePanels(true);
    if (geometry.Columns() != columns || geometry.Rows() != rows) geometry.ResizeExclusions();
    geometry.ComputePreviewScale();
    PlaceDrawingRect();
    geometry.ComputePrintAreaRect();
    SetDlgItemText(kPanelText, PanelText());
    Invalidate();
  }
}

void CPrintPreviewDialog::OnRButtonUp(int x, int y) {
  // Set even when the click hits no panel: a right click drops an earlier choice of panels to
  // print.
  panelPrintChoice = kPrintUnexcluded;
  const platform::IntPoint p = ToPreview(x, y);
  if (geometry.ToggleExclusion(p.x, p.y)) Invalidate();
}

platform::LResult CPrintPreviewDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  // The position comes as two signed 16-bit halves. The cast keeps the sign, so 0xFFFB becomes -5
  // when the mouse is left of the window.
  const int x = static_cast<std::int16_t>(lParam & 0xFFFF);
  const int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  switch (message) {
    case platform::kWmLButtonDown: OnLButtonDown(x, y); return 0;
    case platform::kWmMouseMove: OnMouseMove(x, y); return 0;
    case platform::kWmLButtonUp: OnLButtonUp(x, y); return 0;
    case platform::kWmRButtonUp: OnRButtonUp(x, y); return 0;
    case platform::kWmDrawItem: {
      auto* item = reinterpret_cast<platform::DrawItem*>(lParam);
      // Draw requests for other controls, or without a device context, end up with the base class.
      if (!item || item->controlId != kPreviewArea || !item->dc) break;
      const platform::IntRect area{item->rect.left, item->rect.top, item->rect.right, item->rect.bottom};
      item->dc->FillRect(area, platform::SolidBrush(0xFFFFFF));
      DrawPreviewPage(*item->dc, area, dragKind == 0);
      // Painting also refreshes the size label, so it keeps up while a corner is dragged.
      SetDlgItemText(kDrawingSizeText, printlayout::DrawingSizeLabel(geometry.layout));
      return 1;
    }
    default: break;
  }
  if (IsCommand(message, wParam, kPrintButton)) return OnPrint(), 0;
  if (IsCommand(message, wParam, kPreviewDrawingCheck)) {
    // The member holds the state, and the check box is set from it.
    previewDrawing = previewDrawing ? 0 : 1;
    CheckDlgButton(kPreviewDrawingCheck, previewDrawing != 0);
    Invalidate();
    return 0;
  }
  if (IsCommand(message, wParam, kZoomInButton)) return OnZoom(true), 0;
  if (IsCommand(message, wParam, kZoomOutButton)) return OnZoom(false), 0;
  if (IsCommand(message, wParam, kOptionsButton)) return OnOptions(), 0;
  if (IsCommand(message, wParam, kSetupButton)) return OnPrinterSetup(), 0;
  if (IsCommand(message, wParam, kShowAllButton)) return OnShowAllPanels(), 0;
  if (IsCommand(message, wParam, kPauseCheck)) {
    pauseBetweenPanels = pauseBetweenPanels ? 0 : 1;
    return 0;
  }
  if (IsCommand(message, wParam, kCopiesField, platform::kEnKillFocus)) {
    // For this notification lParam carries the id of the control that receives the focus.
    OnKillFocusCopies(static_cast<int>(lParam));
    return 0;
  }
  if (IsCommand(message, wParam, platform::kIdOkButton)) {
    // A rejected count keeps the window open. Otherwise the settings are accepted without
    // printing, which the 0 tells the caller.
    if (!ReadCopies()) return 0;
    geometry.layout.result = 0;
    EndDialog(platform::kIdOkButton);
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
