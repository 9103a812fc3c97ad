// The preview area's picture: the sheet with its margin markers (one
// panel), the drawing box cut to the print area, the panel grid with the
// excluded panels (all panels), and the entities through the active view.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/dialogs/print/previewdialog.h"
#include "view/halvview.h"

namespace {

// Pens and brushes for the sheet, the drawing box and the panel grid; DrawPreviewPage paints back
// to front with them, so a later fill covers an earlier one.
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kSheetGrey = 0xBFBFBF;
constexpr platform::ColorRef kBoxGrey = 0xA0A0A0;
constexpr platform::ColorRef kEdgeGrey = 0x7F7F7F;
constexpr platform::ColorRef kBlack = 0x000000;
constexpr std::int32_t kPreviewPaperColor = 0x02FFFFFF;
// Room for two corner handles of 4 pixels side by side; a box narrower or lower than this shows no
// handles.
constexpr int kHandleMinimum = 8;
// The layout's panelMark value that draws a full frame; other nonzero values draw corner angles
// and 0 draws nothing.
constexpr int kPanelMarkFrame = 2;
// Filter bits of the drawing pass: own colours, only the selected entities.
constexpr std::uint8_t kPreviewFilterOwnColour = 0x01;
constexpr std::uint8_t kPreviewFilterSelectedOnly = 0x04;
constexpr int kPanelNumberWeight = 300;
// The preview area is a screen context.
constexpr int kScreenPixelsPerInch = 96;

// Cuts toward zero, so -3.7 becomes -3 and 3.7 becomes 3. The geometry code rounds the same way,
// which keeps painted edges on the pixels that are hit-tested.
int Trunc(double v) { return static_cast<int>(v); }

void Triangle(platform::DeviceContext& dc, platform::IntPoint a, platform::IntPoint b, platform::IntPoint c) {
  const platform::IntPoint points[] = {a, b, c};
  dc.Polygon(points, 3);
}

void Line(platform::DeviceContext& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

// Puts back what drawing into the preview changes on the view and the
// application.
class PreviewViewScope {
 public:
  // The initialisers save zoom and paper colour before the body overwrites the colour. The zoom
  // and origin stay as they are here; DrawPreviewDrawing changes them afterwards and relies on the
  // destructor to bring them back.
  PreviewViewScope(CHALVView& view, CHALVApp& app)
      : view_(view), app_(app), zoom_(view.currentView.viewZoom), paper_(app.m_crPaperColor) {
    origin_[0] = view.viewOrigin[0];
    origin_[1] = view.viewOrigin[1];
    app.m_crPaperColor = kPreviewPaperColor;
    view.print.printing = true;
    view.print.preview = true;
  }
  // Runs on every way out of DrawPreviewDrawing once the scope exists. The print offset and print
  // state are not saved: they go back to zero and to their defaults. The transform is rebuilt
  // after origin, offset and zoom are back, otherwise the view would keep the preview's mapping.
  ~PreviewViewScope() {
    view_.viewOrigin[0] = origin_[0];
    view_.viewOrigin[1] = origin_[1];
    view_.printOffset[0] = view_.printOffset[1] = 0.0;
    view_.currentView.viewZoom = zoom_;
    view_.print = CHALVView::PrintState{};
    view_.BuildViewTransform();
    app_.m_crPaperColor = paper_;
  }
  // A copy would run the restoring destructor twice.
  PreviewViewScope(const PreviewViewScope&) = delete;
  PreviewViewScope& operator=(const PreviewViewScope&) = delete;

 private:
  CHALVView& view_;
  CHALVApp& app_;
  double zoom_;
  double origin_[2];
  std::int32_t paper_;
};

}  // namespace

// Paints in layers: sheet and margin markers, the visible part of the drawing box, white around
// it, the entities, and the panel grid on top. Rectangles from the geometry are relative to the
// preview area's corner, so the area is expected to start at 0,0.
void CPrintPreviewDialog::DrawPreviewPage(platform::DeviceContext& dc, const platform::IntRect& area,
                                          bool withEntities) {
  PreviewGeometry& g = geometry;
  const PrintLayout& l = g.layout;
  const double s = g.scale;
  const double cx = (area.left + area.right) / 2.0, cy = (area.top + area.bottom) / 2.0;
  dc.SelectPen(platform::SolidPen(kBlack, 1));
  if (g.viewMode == PreviewGeometry::kOnePanel) {
    dc.SelectBrush(platform::SolidBrush(kSheetGrey));
    // Paper size divided by the scale gives pixels, laid around the middle: a width of 210 at
    // scale 0.5 is 420 pixels, 210 to each side.
    dc.Rectangle(Trunc(cx - l.paperWidth / s / 2), Trunc(cy - l.paperHeight / s / 2), Trunc(cx + l.paperWidth / s / 2),
                 Trunc(cy + l.paperHeight / s / 2));
    int xl, xr, yt, yb;
    g.MarginLines(&xl, &xr, &yt, &yb);
    for (int x : {xl, xr}) Triangle(dc, {x - 4, 4}, {x + 4, 4}, {x, 11});
    for (int y : {yt, yb}) Triangle(dc, {4, y - 4}, {4, y + 4}, {11, y});
    // The hit boxes are refreshed with each paint of the sheet, so a marker is grabbed where it
    // was last drawn.
    g.UpdateMarkers();
  }
  const platform::IntRect& d = g.drawingRect;
  const platform::IntRect& p = g.printAreaRect;
  // The box cut to the print area (an empty area cuts it to nothing).
  auto within = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
  // A box wholly beside the print area collapses to zero width: with the area at 100..300 and the
  // box at 320..400 both edges become 300, and the test below skips it.
  const platform::IntRect c{within(d.left, p.left, p.right), within(d.top, p.top, p.bottom),
                            within(d.right, p.left, p.right), within(d.bottom, p.top, p.bottom)};
  if (c.right > c.left && c.bottom > c.top) {
    dc.SelectBrush(platform::SolidBrush(kBoxGrey));
    dc.Rectangle(c.left, c.top, c.right, c.bottom);
    // Handles belong to the grid view and are hidden while a click would pick a panel.
    if (g.viewMode == PreviewGeometry::kAllPanels && !pickMode) {
      dc.SelectBrush(platform::SolidBrush(kBlack));
      const bool wide = c.right - kHandleMinimum >= d.left && d.right >= c.left + kHandleMinimum;
      const bool high = c.bottom - kHandleMinimum >= d.top && d.bottom >= c.top + kHandleMinimum;
      // A handle shows only if both edges meeting in its corner are uncut. The order top left, top
      // right, bottom left, bottom right must match the handles array.
      const bool shown[4] = {c.left == d.left && c.top == d.top, c.right == d.right && c.top == d.top,
                             c.left == d.left && c.bottom == d.bottom, c.right == d.right && c.bottom == d.bottom};
      for (int i = 0; i < 4; ++i)
        if (shown[i] && wide && high)
          dc.Rectangle(g.handles[i].left, g.handles[i].top, g.handles[i].right, g.handles[i].bottom);
    }
    // The sides where the drawing goes on beyond the print area.
    const bool cut[4] = {d.left < c.left, d.right > c.right, d.top < c.top, d.bottom > c.bottom};
    // Two passes over the same sides: solid grey first, then dashed black, so that the grey shows
    // in the gaps between the dashes.
    for (const platform::Pen& pen : {platform::SolidPen(kEdgeGrey, 1), platform::DashedPen(kBlack)}) {
      dc.SelectPen(pen);
      const bool dashed = pen.style != platform::kPenSolid;
      if (cut[0]) Line(dc, c.left, c.top, c.left, c.bottom);
      if (cut[1]) Line(dc, c.right - 1, c.top, c.right - 1, c.bottom);
      if (cut[2]) Line(dc, c.left, c.top, c.right, c.top);
      if (cut[3]) Line(dc, c.left, c.bottom - (dashed ? 1 : 0), c.right, c.bottom - (dashed ? 1 : 0));
    }
  }
  // The print area outside the drawing box is white.
  const platform::Brush white = platform::SolidBrush(kWhite);
  if (p.right > p.left && p.bottom > p.top) {
    // Top and bottom strips span the full width, left and right ones only the height of the
    // visible box, so together they surround it without painting over the grey.
    const platform::IntRect strips[4] = {{p.left, p.top, p.right, std::min(p.bottom, std::max(p.top, c.top))},
                                         {p.left, std::max(p.top, std::min(p.bottom, c.bottom)), p.right, p.bottom},
                                         {p.left, c.top, std::max(p.left, std::min(p.right, c.left)), c.bottom},
                                         {std::min(p.right, std::max(p.left, c.right)), c.top, p.right, c.bottom}};
    const bool boxEmpty = c.right <= c.left || c.bottom <= c.top;
    if (boxEmpty) {
      dc.FillRect(p, white);
    } else {
      for (const platform::IntRect& r : strips)
        if (r.right > r.left && r.bottom > r.top) dc.FillRect(r, white);
    }
  }
  // Reset before the condition, so a paint without entities reports 0 and not the count of the
  // previous one.
  entityPassCount = 0;
  // Pick mode draws the entities even with the preview drawing option off, but nothing is drawn
  // unless the caller asked for entities.
  if ((withEntities && previewDrawing) || (pickMode && withEntities)) DrawPreviewDrawing(dc);
  // The grid comes after the entities: its lines stay visible, and the black of an excluded panel
  // hides what lies in it.
  if (g.viewMode == PreviewGeometry::kAllPanels) {
    dc.SelectPen(platform::SolidPen(kBlack, 1));
    const double q = l.usableWidth / s * g.zoom, v = l.usableHeight / s * g.zoom;
    for (int i = 0; i < g.Columns(); ++i) {
      for (int j = 0; j < g.Rows(); ++j) {
        // gridCentreX is the grid position, counted in panels, that sits in the middle of the
        // area. With 3 columns it is 1.5 at zoom 1; for q = 100 and a width of 400, column 0
        // starts at 200 - 150 = 50.
        const int left = Trunc(area.right / 2 - q * (g.gridCentreX - i));
        const int top = Trunc(area.bottom / 2 - v * (g.gridCentreY - j));
        platform::IntRect panel{std::max(left, p.left), std::max(top, p.top), std::min(Trunc(left + q), p.right),
                                std::min(Trunc(top + v), p.bottom)};
        // A zoomed grid reaches beyond the print area; panels cut to nothing are passed over.
        if (panel.right <= panel.left || panel.bottom <= panel.top) continue;
        // Cells are stored column by column, as ToggleExclusion writes them: with 2 rows, the
        // first row of the second column is cell 2. The size check covers a list not yet fitted to
        // the grid; a cell beyond its end counts as printed.
        const std::size_t cell = static_cast<std::size_t>(i * g.Rows() + j);
        const bool excluded = cell < g.exclusions.size() && g.exclusions[cell] != 0;
        dc.SelectBrush(excluded ? platform::SolidBrush(kBlack) : platform::NullBrush());
        dc.Rectangle(panel.left, panel.top, panel.right, panel.bottom);
      }
    }
  }
}

// Borrows the active view: zooms it until the drawing's extents fill the print size in pixels,
// moves its centre onto the centre of the drawing box, and runs the document's printing pass into
// dc. Without an active view, a document or an extent it draws nothing.
void CPrintPreviewDialog::DrawPreviewDrawing(platform::DeviceContext& dc) {
  CHALVView* view = app_.m_pMainWnd ? app_.m_pMainWnd->GetActiveChildView() : nullptr;
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  PreviewGeometry& g = geometry;
  const PrintLayout& l = g.layout;
  const double s = g.scale, zoom = g.zoom;
  PreviewViewScope scope(*view, app_);
  double extents[4];
  // considerAll wins over selectionOnly, which is then passed as 0.
  doc->ComputeViewExtents(*view, extents, l.considerAll ? 0 : l.selectionOnly, l.considerAll);
  const double extentWidth = extents[2] - extents[0], extentHeight = extents[3] - extents[1];
  // One flat direction is accepted, as for a single horizontal line; only a drawing without width
  // and height is given up.
  if (!(extentWidth > 0) && !(extentHeight > 0)) return;
  PointRecord centreView{(extents[0] + extents[2]) / 2, (extents[1] + extents[3]) / 2, 0.0, 1.0, 0};
  PointRecord centreWorld{};
  // The centre is kept as a world point because view coordinates lose their meaning once zoom and
  // origin change below.
  view->ViewToWorldOnPlane(centreView, centreWorld);
  const int i = g.currentColumn - 1, j = g.currentRow - 1;
  // Pixels wanted per present view unit: a print width of 200 at scale 0.5 and zoom 1 is 400
  // pixels, and an extent of 800 gives 0.5. A flat direction yields 0 and drops out, since the
  // larger value is taken then; otherwise the smaller one keeps the drawing inside.
  const double fx = extentWidth > 0 ? (l.printWidth / s * zoom) / extentWidth : 0.0;
  const double fy = extentHeight > 0 ? (l.printHeight / s * zoom) / extentHeight : 0.0;
  const double f = fx > 0 && fy > 0 ? std::min(fx, fy) : std::max(fx, fy);
  view->currentView.viewZoom *= f;
  double tx, ty;
  if (g.viewMode == PreviewGeometry::kAllPanels) {
    tx = g.drawingRect.left + l.printWidth / s * zoom / 2;
    ty = g.drawingRect.top + l.printHeight / s * zoom / 2;
  } else {
    // ComputePanels keeps the first panel's offset in firstPanelOffsetX and zeroes it for other
    // columns. The sum therefore counts the offset twice on column 1, and the next line takes one
    // away; rows work alike.
    tx = (g.drawingOffsetX + g.firstPanelOffsetX) / s * zoom + g.printAreaRect.left + l.printWidth / s * zoom / 2;
    if (i == 0) tx -= g.drawingOffsetX / s * zoom;
    ty = (g.drawingOffsetY + g.firstPanelOffsetY) / s * zoom + g.printAreaRect.top + l.printHeight / s * zoom / 2;
    if (j == 0) ty -= g.drawingOffsetY / s * zoom;
  }
  view->viewOrigin[0] = tx;
  view->viewOrigin[1] = ty;
  view->BuildViewTransform();
  PointRecord projected{};
  view->WorldToViewRaw(centreWorld, projected);
  // Corrects the origin by the measured error: with a target of 300 and the centre projected to
  // 320, the origin becomes 280. This needs the transform built just above with the new zoom.
  view->viewOrigin[0] = 2 * tx - projected.x;
  view->viewOrigin[1] = 2 * ty - projected.y;
  if (g.viewMode == PreviewGeometry::kOnePanel) {
    // Whole print areas to the left of and above the current panel: the third column of a 400
    // pixel wide area gives 800, the first gives 0.
    view->printOffset[0] = static_cast<double>(g.printAreaRect.Width()) * i;
    view->printOffset[1] = static_cast<double>(g.printAreaRect.Height()) * j;
  }
  view->BuildViewTransform();
  const platform::IntRect& d = g.drawingRect;
  const platform::IntRect& p = g.printAreaRect;
  const double clip[4] = {static_cast<double>(std::max(d.left, p.left)), static_cast<double>(std::max(d.top, p.top)),
                          static_cast<double>(std::min(d.right, p.right)),
                          static_cast<double>(std::min(d.bottom, p.bottom))};
  // Leaves before the clip is set, so no clipping stays behind in dc.
  if (clip[2] <= clip[0] || clip[3] <= clip[1]) return;
  dc.IntersectClipRect(static_cast<int>(clip[0]), static_cast<int>(clip[1]), static_cast<int>(clip[2]),
                       static_cast<int>(clip[3]));
  const std::uint8_t filter[2] = {static_cast<std::uint8_t>(kPreviewFilterOwnColour | (l.selectionOnly ? kPreviewFilterSelectedOnly : 0)),
                                  0};
  // The printing pass: what the page will carry, and no break polling
  // inside the paint.
  doc->PrintAllEntities(&dc, view, clip, 1, filter);
  // Counts passes, not entities, so it is 1 after a paint that got this far.
  ++entityPassCount;
  dc.ResetClipRegion();
  if (l.panelMark != 0) {
    dc.SelectPen(platform::SolidPen(kBlack, 1));
    const int L = d.left, T = d.top, R = d.right, B = d.bottom;
    // The marks follow the drawing box, one pixel inside its edges; the frame repeats its first
    // point because a polyline does not close itself.
    if (l.panelMark == kPanelMarkFrame) {
      const platform::IntPoint frame[] = {{L + 1, T + 1}, {R - 1, T + 1}, {R - 1, B - 1}, {L + 1, B - 1}, {L + 1, T + 1}};
      dc.Polyline(frame, 5);
    } else {
      // A quarter of an inch, 24 pixels, for each arm of the corner angles.
      const int qx = kScreenPixelsPerInch / 4, qy = kScreenPixelsPerInch / 4;
      const platform::IntPoint marks[4][3] = {{{L + 1, T + qy + 1}, {L + 1, T + 1}, {L + qx, T + 1}},
                                              {{R - qx - 1, T + 1}, {R - 1, T + 1}, {R - 1, T + qy + 1}},
                                              {{R - 1, B - qy - 1}, {R - 1, B - 1}, {R - qx - 1, B - 1}},
                                              {{L + qx + 1, B - 1}, {L + 1, B - 1}, {L + 1, B - qy - 1}}};
      for (const auto& mark : marks) dc.Polyline(mark, 3);
    }
  }
  if (l.markPanelNumber) {
    char text[48];
    // Back to panel numbers counted from 1, column first. Two full-length integers with the
    // punctuation still fit into 48 characters.
    std::snprintf(text, sizeof text, " (%d,%d) ", i + 1, j + 1);
    platform::FontDesc font;
    font.height = kScreenPixelsPerInch / 8;
    font.weight = kPanelNumberWeight;
    dc.SelectFont(font);
    dc.SetBkColor(kWhite);
    // The opaque white background keeps the number readable over entities that run beneath it.
    dc.SetBkMode(platform::kOpaque);
    dc.SetTextAlign(platform::kTaLeft | platform::kTaBottom);
    dc.TextOut(d.left + 2, d.bottom - 4, text);
  }
}
