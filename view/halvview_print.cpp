// Printing a drawing from its view: the drawing fitted and centred on the
// panel grid of the print settings, each panel sent once per pass, with its
// marks and number, to the printer or to a PDF file.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "frame/userbreak.h"
#include "platform/print/print.h"
#include "platform/system/stringtable.h"
#include "render/host/hidepass.h"
#include "render/host/printrender.h"
#include "ui/dialogs/print/printingdialog.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr std::uint16_t kCmdPrintPages = 10003;
constexpr unsigned kMsgCannotStartJob = 61702;
constexpr unsigned kStrOnPort = 61504;
constexpr unsigned kStrPanelProgress = 64210;
constexpr std::int32_t kPrintPaperColor = 0x02FFFFFF;
constexpr platform::ColorRef kMarkColor = 0x02000000;
constexpr std::size_t kJobNameMax = 31;
// The extents carry a border of this many view units on every side.
constexpr double kExtentsBorder = 2.0;
// DrawPanelMarks draws a closed frame for this mark value, nothing for 0, and corner marks for any
// other value.
constexpr int kPanelMarkFrame = 2;
constexpr int kPanelNumberWeight = 300;

// Type groups of the print switches, in the order the filters list them.
constexpr std::uint8_t kDimensionTypes[] = {74, 75, 76, 77, 78, 79, 80, 81};
constexpr std::uint8_t kTextTypes[] = {3, 13, 22, 15};
constexpr std::uint8_t kLineTypes[] = {1, 16, 2, 5, 7, 11, 12, 4};
constexpr std::uint8_t kArrowTypes[] = {24};
// Filter flag bits.
constexpr std::uint8_t kFilterOwnColour = 0x01;
constexpr std::uint8_t kFilterSelectedOnly = 0x04;
// This bit and kFilterAllBut read the type list in opposite ways: OverlayFilter lists the types to
// draw, VectorFilter the types to leave out. No filter built here sets both.
constexpr std::uint8_t kFilterListedOnly = 0x08;
constexpr std::uint8_t kFilterAllBut = 0x10;

template <std::size_t N>
void Append(std::vector<std::uint8_t>& filter, const std::uint8_t (&types)[N]) {
  filter.insert(filter.end(), types, types + N);
}

// The type filter of the vector output: the groups whose switch is off
// are left out.
std::vector<std::uint8_t> VectorFilter(const PrintSettings& s) {
  // Byte 0 holds the flags, the type numbers follow and a 0 ends the list. With only the texts
  // switched off the result is 0x11, 3, 13, 22, 15, 0; with every group on it is just 0x01, 0.
  std::vector<std::uint8_t> filter{static_cast<std::uint8_t>(kFilterOwnColour | (s.selectionOnly ? kFilterSelectedOnly : 0))};
  if (!s.printDimensions) Append(filter, kDimensionTypes);
  if (!s.printText) Append(filter, kTextTypes);
  if (!s.printLines) Append(filter, kLineTypes);
  if (!s.printArrows) Append(filter, kArrowTypes);
  // The flag goes in only when a type was listed, so size is tested before the closing 0 is added.
  if (filter.size() > 1) filter[0] |= kFilterAllBut;
  filter.push_back(0);
  return filter;
}

// The filter of what is drawn over a shaded or hidden-line picture: the
// dimensions, texts and arrows whose switches are on (empty: none).
std::vector<std::uint8_t> OverlayFilter(const PrintSettings& s) {
  // With only the texts switched on this gives 0x09, 3, 13, 22, 15, 0. The line switch has no say
  // here; it acts in VectorFilter alone.
  std::vector<std::uint8_t> filter{
      static_cast<std::uint8_t>(kFilterOwnColour | kFilterListedOnly | (s.selectionOnly ? kFilterSelectedOnly : 0))};
  if (s.printDimensions) Append(filter, kDimensionTypes);
  if (s.printText) Append(filter, kTextTypes);
  if (s.printArrows) Append(filter, kArrowTypes);
  // Flags with no types would still be a filter to the caller, so an empty vector is returned
  // instead and OnPrint skips the overlay pass.
  if (filter.size() == 1) return {};
  filter.push_back(0);
  return filter;
}

// Puts back what the print job changes on the view and the application,
// however the job ends.
class PrintViewScope {
 public:
  PrintViewScope(CHALVView& view, CHALVApp& app)
      : view_(view), app_(app), aspect_(view.pixelAspect), paper_(app.m_crPaperColor), modified_(view.GetDocument()->IsModified()) {
    origin_[0] = view.viewOrigin[0];
    origin_[1] = view.viewOrigin[1];
    // The zoom, which PlaceOnPanels changes, is kept through the previous-view slot, while origin
    // and aspect are kept in this object. Nothing may save another previous view before the
    // destructor swaps this one back.
    view.SavePreviousView();
    app.m_crPaperColor = kPrintPaperColor;
    app.m_print.printingInProgress = 1;
    view.print.printing = true;
  }
  ~PrintViewScope() {
    view_.print = CHALVView::PrintState{};
    view_.viewOrigin[0] = origin_[0];
    view_.viewOrigin[1] = origin_[1];
    view_.pixelAspect = aspect_;
    view_.printOffset[0] = view_.printOffset[1] = 0.0;
    view_.SwapWithPreviousView();
    // The transform is rebuilt last, once origin, aspect, offset and view are all back, because it
    // is derived from them.
    view_.BuildViewTransform();
    app_.m_crPaperColor = paper_;
    app_.m_print.printingInProgress = 0;
    // Printing changes nothing in the drawing.
    view_.GetDocument()->SetModifiedFlag(modified_);
  }
  PrintViewScope(const PrintViewScope&) = delete;
  PrintViewScope& operator=(const PrintViewScope&) = delete;

 private:
  CHALVView& view_;
  CHALVApp& app_;
  double aspect_;
  double origin_[2];
  std::int32_t paper_;
  bool modified_;
};

// The drawing's extents in view coordinates less their border.
void PrintExtents(const CHALVView& view, const PrintSettings& s, const CHALVApp& app, double* rect) {
  // The border is a fixed number of view units whatever the zoom, so it has to come off again
  // after each measurement: extents from 100 to 300 become 102 to 298. PlaceOnPanels therefore
  // calls this once before the fit and once after it.
  view.GetDocument()->ComputeViewExtents(view, rect, s.selectionOnly, app.m_nPrintOverallArea);
  rect[0] += kExtentsBorder;
  rect[1] += kExtentsBorder;
  rect[2] -= kExtentsBorder;
  rect[3] -= kExtentsBorder;
}

void DrawPanelMarks(platform::DeviceContext& dc, const platform::IntRect& page, int mark, int px, int py) {
  if (mark == 0) return;
  dc.SelectPen(platform::SolidPen(kMarkColor, 1));
  // The insets undo the slack PlaceOnPanels puts round the page. For a panel 2400 pixels wide with
  // page.left 0, the page runs to 2402 and the marks from 1 to 2399.
  const int l = page.left + 1, t = page.top + 1, r = page.right - 3, b = page.bottom - 3;
  if (mark == kPanelMarkFrame) {
    const platform::IntPoint frame[] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    dc.Polyline(frame, 5);
    return;
  }
  // Each corner leg is a quarter of the dots per inch long, reckoned separately for x and y so
  // that both legs measure the same on paper; 600 dots give 150 pixels.
  const int dx = px / 4, dy = py / 4;
  const platform::IntPoint corners[4][3] = {
      {{l + dx, t}, {l, t}, {l, t + dy}},
      {{r - dx, t}, {r, t}, {r, t + dy}},
      {{r - dx, b}, {r, b}, {r, b - dy}},
      {{l + dx, b}, {l, b}, {l, b - dy}},
  };
  for (const auto& corner : corners) dc.Polyline(corner, 3);
}

// The label gives the column first and counts from 1, so column 1, row 0 prints as (2,1). Its
// height is an eighth of the vertical dots per inch, 75 pixels at 600.
void DrawPanelNumber(platform::PrinterDC& dc, const platform::IntRect& page, int column, int row, int py) {
  char text[48];
  std::snprintf(text, sizeof text, " (%d,%d) ", column + 1, row + 1);
  dc.SetBkColor(0xFFFFFF);
  dc.SetBkMode(platform::kTransparent);
  dc.SetTextColor(0);
  dc.TextLine(page.left + 2, page.bottom - 5, text, py / 8, kPanelNumberWeight, platform::kAlignBottom);
}

}  // namespace

// Draws one panel's content in the chosen output format. False means the renderer failed, and
// through DrawPanelContent it makes PrintPanels abort the job; a missing application, document or
// device returns true and so does not stop it.
bool CHALVView::OnPrint(platform::DeviceContext* dc, const double* clipBox) {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = GetDocument();
  if (!app || !doc || !dc) return true;
  const PrintSettings& s = app->m_print;
  // A stored format outside the range from quick shade to pen-plotter hidden lines falls back to
  // wire frame.
  const int format = s.printAs >= renderhost::kPrintQuickShade && s.printAs <= renderhost::kPrintHidePenPlotter
                         ? s.printAs
                         : renderhost::kPrintWireFrame;
  doc->m_nPrintOutputFormat = static_cast<std::int16_t>(format);
  if (format == renderhost::kPrintWireFrame) {
    const std::vector<std::uint8_t> filter = VectorFilter(s);
    doc->PrintAllEntities(dc, this, clipBox, 1, filter.data());
    return true;
  }
  if (format == renderhost::kPrintHidePenPlotter) {
    // The visible pieces as vectors, then what the removal leaves out.
    if (!renderhost::PrintHiddenLines(*doc, *this, *dc, clipBox)) return false;
  } else if (!renderhost::PrintRendered(*doc, *this, *dc, clipBox, format)) {
    return false;
  }
  // The overlay comes after the picture so that dimensions, texts and arrows lie on top of it. The
  // wire-frame branch has returned by now, as its own filter already covers them.
  const std::vector<std::uint8_t> filter = OverlayFilter(s);
  if (!filter.empty()) doc->PrintAllEntities(dc, this, clipBox, 1, filter.data());
  return true;
}

// Runs the whole print command and returns 1 only when the job was sent to its end. Once
// StartCommand has succeeded, every path runs down to the finishing ExecuteCommand, also when the
// setup or the file name is cancelled; an early return in between would leave the command open.
int CHALVView::OnFilePrint() {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = GetDocument();
  if (!app || !doc) return 0;
  if (app->StartCommand(doc, kCmdPrintPages, kStartEndRunning) == 0) return 0;
  int printed = 0;
  if (app->GetPrinterSetup()) {
    const PrintSettings s = app->m_print;
    // This is a copy, so the port, copies and resolution set below hold for this job and leave the
    // application's printer record alone.
    platform::PrinterRecord printer = *app->m_printer;
    if (s.printToFile) printer.port = std::string(platform::kFilePort);
    printer.copies = std::max(1, s.copies);
    printer.yResolution = 0;
    // Either the device makes the copies or the panel loop does. Three copies with deviceCopies on
    // take one pass; with it off each panel is sent three times in a row, not the whole set three
    // times.
    const int passes = s.deviceCopies ? 1 : std::max(1, s.copies);
    const int columns = std::max(1, s.panelColumns), rows = std::max(1, s.panelRows);
    // Panel numbers start at 1 and run along each row before the next, so 3 columns by 2 rows give
    // 1 to 6.
    const int firstPage = s.allPanels ? 1 : s.firstPanel;
    const int lastPage = s.allPanels ? columns * rows : s.lastPanel;

    std::string fileName;
    const bool toFile = platform::IsBuiltInPdfPrinter(printer) || s.printToFile;
    if (toFile) fileName = AskPrintFileName(*app, doc->GetTitle());
    // An empty name for file output means no job is started and no message is shown.
    if (!toFile || !fileName.empty()) {
      // The scope stands before the job and the progress dialog, so it is destroyed after both. It
      // also ends before the views are updated below, which are thus redrawn with their own zoom
      // and origin.
      PrintViewScope scope(*this, *app);
      platform::PrintJob job(printer);
      const std::string jobName = doc->GetTitle().substr(0, kJobNameMax);
      if (!job.StartDoc(jobName, fileName)) {
        ModalScope modal(app->m_pMainWnd);
        app->ShowMessageBox(platform::ResString(kMsgCannotStartJob, "Could not start print job."));
      } else {
        CPrintingDialog progress(*app);
        std::string onPort = platform::ResString(kStrOnPort, "on %1");
        // A string without the placeholder is shown as it is, without the port.
        if (const std::size_t at = onPort.find("%1"); at != std::string::npos) onPort.replace(at, 2, printer.port);
        progress.SetJobTexts(doc->GetTitle(), printer.device, onPort);
        printed = PrintPanels(job, s, columns, rows, firstPage, lastPage, passes) ? 1 : 0;
        // A file that could not be written is said so, with the reason.
        if (!printed && !job.ErrorText().empty()) {
          ModalScope modal(app->m_pMainWnd);
          app->ShowMessageBox(job.ErrorText());
        }
      }
    }
  }
  {
    CHALVZoom busy(doc);
    busy.ValidateAllViews(0);
    busy.UpdateAllViewsNow();
  }
  doc->ExecuteCommand(kCmdPrintPages, kFinishImmediate, 0, nullptr);
  return printed;
}

// Fits the view to the printer and works out the geometry shared by all panels. It changes
// pixelAspect, the zoom and the origin of this view, so callers must hold a PrintViewScope.
CHALVView::PanelPlacement CHALVView::PlaceOnPanels(const platform::PrinterMetrics& m, const PrintSettings& s,
                                                   int columns, int rows) {
  CHALVApp* app = HalvApp();
  const int px = m.logPixelsX, py = m.logPixelsY;
  PanelPlacement placement;
  placement.pixelsX = px;
  placement.pixelsY = py;

  // Fit the drawing to the print size and centre it on the panel grid or
  // the print area.
  double* box = placement.box;
  PrintExtents(*this, s, *app, box);
  PointRecord centreView{(box[0] + box[2]) / 2, (box[1] + box[3]) / 2, 0.0, 1.0, 0};
  PointRecord centreWorld{};
  // The centre is kept in world coordinates, since its view coordinates lose their meaning once
  // zoom, aspect and origin change below.
  ViewToWorldOnPlane(centreView, centreWorld);
  pixelAspect = static_cast<double>(py) / static_cast<double>(px);
  const double boxWidth = box[2] - box[0], boxHeight = box[3] - box[1];
  // Both factors use px because pixelAspect carries the difference in vertical resolution. At 600
  // dots, a width of 10 for a box of 1200 gives 5, a height of 7.5 for a box of 1000 gives 4.5,
  // and the smaller one makes both sides fit.
  const double fx = boxWidth > 0 ? px * s.printWidth / boxWidth : 0.0;
  const double fy = boxHeight > 0 ? px * s.printHeight / boxHeight : 0.0;
  // A drawing without width or height, such as a level line, is fitted by its other side. If both
  // are zero the factor is 0 and the zoom stays.
  const double factor = fx > 0 && fy > 0 ? std::min(fx, fy) : std::max(fx, fy);
  if (factor > 0) currentView.viewZoom *= factor;
  const double w = app->m_nPrintCentered ? s.usableWidth * columns : s.printWidth;
  const double h = app->m_nPrintCentered ? s.usableHeight * rows : s.printHeight;
  // This is where the drawing's centre should land, in device pixels. With a usable width of 8 on
  // 2 columns, margin 0.5, offset 0.25 and 600 dots, x is (8 + 0.5 - 0.25) * 600 = 4950.
  viewOrigin[0] = (w / 2 + app->m_fLeftMargin - s.offsetX) * px;
  viewOrigin[1] = (h / 2 + app->m_fTopMargin - s.offsetY) * py;
  BuildViewTransform();
  PointRecord projected{};
  WorldToViewRaw(centreWorld, projected);
  // The drawing's centre seldom projects exactly onto the origin, so the origin moves back by the
  // difference: target 4950 and projection 5100 give 4800. The transform must be built before
  // this, to project with the new zoom, and again after it.
  viewOrigin[0] -= projected.x - viewOrigin[0];
  viewOrigin[1] -= projected.y - viewOrigin[1];
  BuildViewTransform();

  // One panel's print rectangle in device pixels.
  placement.panelWidth = static_cast<int>(px * s.usableWidth);
  placement.panelHeight = static_cast<int>(py * s.usableHeight);
  int left = static_cast<int>((app->m_fLeftMargin - s.offsetX) * px);
  int top = static_cast<int>((app->m_fTopMargin - s.offsetY) * py);
  // Moving back one pixel and adding 2 to the size leaves a pixel of slack on both sides. A left
  // of 150 with a width of 4800 gives a page from 149 to 4951.
  if (left > 0) --left;
  if (top > 0) --top;
  placement.page = platform::IntRect{left, top, left + 2 + placement.panelWidth, top + 2 + placement.panelHeight};
  PrintExtents(*this, s, *app, box);
  const double overlapX = s.panelOverlap ? s.overlapSize * px : 0.0;
  const double overlapY = s.panelOverlap ? s.overlapSize * py : 0.0;
  placement.overlapX = static_cast<int>(overlapX + 0.5);
  placement.overlapY = static_cast<int>(overlapY + 0.5);
  return placement;
}

bool CHALVView::DrawPanelContent(platform::DeviceContext& dc, const PanelPlacement& placement, int c, int r,
                                 int columns, int rows) {
  CHALVApp* app = HalvApp();
  // The offset selects the panel: the page rectangle stays the same for all of them and the
  // drawing is shifted by whole panels, 4800 pixels for column 1 of that width.
  printOffset[0] = static_cast<double>(c) * placement.panelWidth;
  printOffset[1] = static_cast<double>(r) * placement.panelHeight;
  platform::IntRect region = placement.page;
  // The overlap widens only edges that have a neighbour, so adjoining sheets repeat a strip for
  // joining. Of three columns, the first grows to the right, the middle one both ways and the last
  // to the left.
  if (r > 0) region.top -= placement.overlapY;
  if (r < rows - 1) region.bottom += placement.overlapY;
  if (c > 0) region.left -= placement.overlapX;
  if (c < columns - 1) region.right += placement.overlapX;
  const double* box = placement.box;
  const bool meets = box[0] < region.right && box[2] >= region.left && box[1] < region.bottom && box[3] >= region.top;
  dc.IntersectClipRect(region.left, region.top, region.right, region.bottom);
  bool printed = true;
  if (meets) {
    print.pageRect = region;
    const double clip[4] = {static_cast<double>(region.left), static_cast<double>(region.top),
                            static_cast<double>(region.right), static_cast<double>(region.bottom)};
    printed = OnPrint(&dc, clip);
  }
  // The clip is lifted on failure too, and before the marks, which are drawn outside the content's
  // clip.
  dc.ResetClipRegion();
  if (!printed) return false;
  DrawPanelMarks(dc, placement.page, app->m_nPrintPanelMark, placement.pixelsX, placement.pixelsY);
  return true;
}

// Draws a single panel, counted from 0, on a device the caller supplies, without job, page or
// panel number. It must not be called while a job is running, because the end of its scope clears
// the printing state that job relies on.
void CHALVView::DrawPrintPanel(platform::DeviceContext& dc, const platform::PrinterMetrics& metrics, int column,
                               int row) {
  CHALVApp* app = HalvApp();
  if (!app || !GetDocument()) return;
  const PrintSettings& s = app->m_print;
  const int columns = std::max(1, s.panelColumns), rows = std::max(1, s.panelRows);
  PrintViewScope scope(*this, *app);
  const PanelPlacement placement = PlaceOnPanels(metrics, s, columns, rows);
  DrawPanelContent(dc, placement, column, row, columns, rows);
}

bool CHALVView::PrintPanels(platform::PrintJob& job, const PrintSettings& s, int columns, int rows, int firstPage,
                            int lastPage, int passes) {
  CHALVApp* app = HalvApp();
  const platform::PrinterMetrics& m = job.Metrics();
  const int py = m.logPixelsY;
  const PanelPlacement placement = PlaceOnPanels(m, s, columns, rows);

  bool cancelled = false;
  int panel = 0;
  for (int r = 0; r < rows && !cancelled; ++r) {
    for (int c = 0; c < columns && !cancelled; ++c) {
      // Counted before any of the skips, so the number stands for the panel's place in the grid
      // and not for the sheets sent so far.
      ++panel;
      if (!PumpPendingMessages()) {
        cancelled = true;
        break;
      }
      if (panel < firstPage || panel > lastPage) continue;
      if (s.panelMode == 3) {
        // The table is stored column by column, unlike the panel numbers: with 2 rows, column 1,
        // row 0 is cell 2. A nonzero entry skips the panel, and cells past the table's end are
        // printed.
        const std::size_t cell = static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(r);
        if (cell < s.panelTable.size() && s.panelTable[cell] != 0) continue;
      }
      // The chosen column and row count from 1. The page range above applies as well, so a chosen
      // panel outside it is not printed.
      if (s.panelMode == 2 && (c + 1 != s.chosenColumn || r + 1 != s.chosenRow)) continue;
      if (columns * rows > 1 && app->m_pPrintProgress) {
        char text[96];
        // Any text put in the string table must take six integers in this order: panel, column,
        // row, total, columns, rows.
        std::snprintf(text, sizeof text,
                      platform::ResString(kStrPanelProgress, "Panel %d (%d, %d) of %d (%d x %d)").c_str(), panel,
                      c + 1, r + 1, columns * rows, columns, rows);
        app->m_pPrintProgress->SetDlgItemText(CPrintingDialog::kPanelText, text);
      }
      for (int pass = 0; pass < passes; ++pass) {
        if (!PumpPendingMessages()) {
          // The break leaves only the pass loop; the flag in the conditions of the two outer loops
          // stops the rest.
          cancelled = true;
          break;
        }
        if (!job.StartPage()) {
          cancelled = true;
          break;
        }
        platform::PrinterDC& dc = *job.Dc();
        // A page the renderer could not print ends the job without it.
        if (!DrawPanelContent(dc, placement, c, r, columns, rows)) {
          cancelled = true;
          break;
        }
        if (app->m_nPrintPanelNumber) DrawPanelNumber(dc, placement.page, c, r, py);
        // A cancel while the panel was drawn leaves the page unfinished: the
        // job ends without it, and without a file.
        if (!PumpPendingMessages()) {
          cancelled = true;
          break;
        }
        job.EndPage();
      }
    }
  }
  if (cancelled) {
    job.AbortDoc();
    return false;
  }
  // Closing the document can still fail, and its result becomes the result of the whole job, so
  // OnFilePrint can report the error text.
  return job.EndDoc();
}
