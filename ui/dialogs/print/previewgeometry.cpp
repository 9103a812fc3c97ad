/*
 * Turns paper sizes, margins and offsets into pixel rectangles for the preview, and mouse
 * positions back into margins, offsets, print size and excluded panels. viewMode chooses between
 * one sheet and the whole grid, and scale, in paper units per pixel, links the two worlds. Panel
 * counts come from the offsets and the usable size, the grid's scale from those counts, and the
 * rectangles from that scale, so a change has to be carried through in that order. After a drag,
 * StoreDrawingOffset records the box position as an offset for ComputePanels to work from.
 */
#include "ui/dialogs/print/previewgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

int Trunc(double v) { return static_cast<int>(v); }
// Rounds a panel count up but never below 1: 2.25 gives 3, 1.0 and 0.3 give 1. Callers can
// therefore divide by the count and index the first panel.
int Ceiling(float v) { return v > 1.0f ? static_cast<int>(std::ceil(v)) : 1; }
constexpr int kHandleSize = 4;

}  // namespace

int PreviewGeometry::Columns() const { return Ceiling(panelColumns); }
int PreviewGeometry::Rows() const { return Ceiling(panelRows); }

// Takes the larger of the two ratios so that the whole sheet or grid fits: ratios of 0.5 across
// and 1.0 down give 1.0. An area no larger than its border leaves the former scale in place. In
// the grid view the panel counts and usable size must be up to date.
void PreviewGeometry::ComputePreviewScale() {
  const float w = static_cast<float>(width - 2 * kFreeBorder), h = static_cast<float>(height - 2 * kFreeBorder);
  if (w <= 0 || h <= 0) return;
  if (viewMode == kAllPanels) {
    scale = std::max(Columns() * layout.usableWidth / w, Rows() * layout.usableHeight / h);
  } else {
    scale = std::max(layout.paperWidth / w, layout.paperHeight / h);
  }
  // The other methods divide by scale, so zero or a value that is not a number is replaced.
  if (!(scale > 0.0f)) scale = 1.0f;
}

// For one sheet the margins decide the rectangle: paper width 200, left margin 20, scale 0.5 and a
// preview width of 500 put the left edge at 250 - 80 / 0.5 = 90. This branch also renews the
// usable size, which the grid branch and ComputePanels only read, so changed margins must pass
// through it first. The grid branch ignores zoom; ZoomClick works out the zoomed rectangle itself.
void PreviewGeometry::ComputePrintAreaRect() {
  const double cx = width / 2.0, cy = height / 2.0;
  const PrintLayout& l = layout;
  if (viewMode == kOnePanel) {
    printAreaRect = {Trunc(cx - (l.paperWidth / 2 - l.leftMargin) / scale),
                     Trunc(cy - (l.paperHeight / 2 - l.topMargin) / scale),
                     Trunc(cx + (l.paperWidth / 2 - l.rightMargin) / scale),
                     Trunc(cy + (l.paperHeight / 2 - l.bottomMargin) / scale)};
    layout.usableWidth = l.paperWidth - l.leftMargin - l.rightMargin;
    layout.usableHeight = l.paperHeight - l.topMargin - l.bottomMargin;
  } else {
    printAreaRect = {Trunc(cx - Columns() * l.usableWidth / 2 / scale), Trunc(cy - Rows() * l.usableHeight / 2 / scale),
                     Trunc(cx + Columns() * l.usableWidth / 2 / scale), Trunc(cy + Rows() * l.usableHeight / 2 / scale)};
  }
}

// Derives the panel counts from offset and print size, then the part of the current sheet the
// drawing covers. With keepOffsets the drawing offset is used as it stands; without it the first
// panel's offset is worked in for the calculation and the drawing offset is put back afterwards.
void PreviewGeometry::ComputePanels(bool keepOffsets) {
  const PrintLayout& l = layout;
  if (l.usableWidth > 0) {
    // Brings the offset into one panel, so no empty panel precedes the drawing. fmod keeps the
    // sign, hence the loop: with a usable width of 200, 450 becomes 50 and -30 becomes 170.
    drawingOffsetX = std::fmod(drawingOffsetX, l.usableWidth);
    while (drawingOffsetX < 0) drawingOffsetX += l.usableWidth;
  }
  if (l.usableHeight > 0) {
    drawingOffsetY = std::fmod(drawingOffsetY, l.usableHeight);
    while (drawingOffsetY < 0) drawingOffsetY += l.usableHeight;
  }
  if (l.fitToPaper) {
    panelColumns = panelRows = 1.0f;
  } else {
    // The fraction is kept and rounded up by Columns: offset 50 plus print width 400 over 200 is
    // 2.25, so 3 columns.
    panelColumns = (drawingOffsetX + l.printWidth) / l.usableWidth;
    panelRows = (drawingOffsetY + l.printHeight) / l.usableHeight;
  }
  gridCentreX = Columns() / 2.0;
  gridCentreY = Rows() / 2.0;
  // panelWindow is measured on the single sheet whatever the view shows, so the mode is switched
  // for the scale and both are put back at the end.
  const int savedMode = viewMode;
  viewMode = kOnePanel;
  ComputePreviewScale();
  const float savedX = drawingOffsetX, savedY = drawingOffsetY;
  if (!keepOffsets) {
    drawingOffsetX = currentColumn == 1 ? firstPanelOffsetX : drawingOffsetX + firstPanelOffsetX;
    drawingOffsetY = currentRow == 1 ? firstPanelOffsetY : drawingOffsetY + firstPanelOffsetY;
  }
  const double w2 = width / 2.0, h2 = height / 2.0, s = scale;
  double* pw = panelWindow;
  pw[0] = w2 - (l.paperWidth / 2 - l.leftMargin) / s;
  pw[1] = h2 - (l.paperHeight / 2 - l.topMargin) / s;
  pw[2] = w2 + (l.paperWidth / 2 - l.rightMargin) / s;
  pw[3] = h2 + (l.paperHeight / 2 - l.bottomMargin) / s;
  // Remembered before the first column's offset moves pw[0]; the far edges are measured from the
  // margin, not from the moved edge.
  const double left = pw[0], top = pw[1];
  // On the last column the drawing may end before the margin. With 3 columns of 200, print width
  // 400 and offset 50, 400 - 400 + 50 = 50 units remain, 100 pixels at scale 0.5.
  if (currentColumn == Columns())
    pw[2] = std::min(pw[2], left + (l.printWidth - (Columns() - 1) * l.usableWidth) / s + drawingOffsetX / s);
  if (currentRow == Rows())
    pw[3] = std::min(pw[3], top + (l.printHeight - (Rows() - 1) * l.usableHeight) / s + drawingOffsetY / s);
  // Only the first column starts with a gap before the drawing; further columns begin at the
  // margin, so their first-panel offset is cleared.
  if (currentColumn == 1) {
    if (drawingOffsetX > 0) pw[0] += drawingOffsetX / s;
    firstPanelOffsetX = drawingOffsetX;
  } else {
    firstPanelOffsetX = 0;
  }
  if (currentRow == 1) {
    if (drawingOffsetY > 0) pw[1] += drawingOffsetY / s;
    firstPanelOffsetY = drawingOffsetY;
  } else {
    firstPanelOffsetY = 0;
  }
  if (!keepOffsets) {
    drawingOffsetX = savedX;
    drawingOffsetY = savedY;
  }
  viewMode = savedMode;
  ComputePreviewScale();
}

// Column and row count from 1 and are limited only upward, so callers must not pass less than 1.
void PreviewGeometry::SelectPanel(int column, int row) {
  currentColumn = std::min(column, Columns());
  currentRow = std::min(row, Rows());
  if (viewMode == kOnePanel) {
    // Copies the window as ComputePanels last left it, so that has to run first for the same
    // panel. The exact values are kept beside the truncated ones for ResizeDrawingByCorner.
    std::copy(panelWindow, panelWindow + 4, drawingExact);
    drawingRect = {Trunc(drawingExact[0]), Trunc(drawingExact[1]), Trunc(drawingExact[2]), Trunc(drawingExact[3])};
    UpdateCornerHandles();
  } else {
    PlaceDrawingRect(6);
  }
}

// Kind 5 shifts the box by dx and dy; other kinds compute it anew from the layout and ignore both
// distances.
void PreviewGeometry::PlaceDrawingRect(int kind, int dx, int dy) {
  const PrintLayout& l = layout;
  const double s = scale;
  // The offsets stay untouched during a shift; StoreDrawingOffset derives them from the box.
  if (kind == 5) {
    drawingRect.left += dx;
    drawingRect.right += dx;
    drawingRect.top += dy;
    drawingRect.bottom += dy;
    UpdateCornerHandles();
    return;
  }
  int left, top;
  if (l.centreDrawing) {
    // Centring is meant over the whole grid, so the offset is measured in the grid view and then
    // carried back to the sheet. The print area is computed last because the detour left the
    // grid's rectangle in it. SelectPanel does not call back here, as the mode is kOnePanel again
    // by then.
    if (viewMode == kOnePanel) {
      viewMode = kAllPanels;
      ComputePreviewScale();
      ComputePrintAreaRect();
      // Reads scale and not s, which still holds the sheet's value from before the mode switch.
      left = Trunc(width / 2.0 - l.printWidth / 2 / scale);
      top = Trunc(height / 2.0 - l.printHeight / 2 / scale);
      drawingOffsetX = static_cast<float>((left - printAreaRect.left) * scale);
      drawingOffsetY = static_cast<float>((top - printAreaRect.top) * scale);
      viewMode = kOnePanel;
      ComputePanels(true);
      ComputePreviewScale();
      SelectPanel(currentColumn, currentRow);
      ComputePrintAreaRect();
      return;
    }
    left = Trunc(width / 2.0 - l.printWidth / 2 / s);
    top = Trunc(height / 2.0 - l.printHeight / 2 / s);
    drawingOffsetX = static_cast<float>((left - printAreaRect.left) * s);
    drawingOffsetY = static_cast<float>((top - printAreaRect.top) * s);
  } else if (viewMode == kAllPanels) {
    left = Trunc(width / 2 - l.usableWidth / s * Columns() / 2 + drawingOffsetX / s);
    top = Trunc(height / 2 - l.usableHeight / s * Rows() / 2 + drawingOffsetY / s);
  } else {
    // Places the whole drawing relative to the current sheet: each column before it moves the box
    // left by one usable width, so column 3 with 200 units at scale 0.5 lies 800 pixels further
    // left.
    left = Trunc(width / 2.0 - (l.paperWidth / 2 - l.leftMargin - firstPanelOffsetX) / s -
                 (currentColumn - 1) * l.usableWidth / s);
    top = Trunc(height / 2.0 - (l.paperHeight / 2 - l.topMargin - firstPanelOffsetY) / s -
                (currentRow - 1) * l.usableHeight / s);
  }
  // The size is truncated on its own before the corner is added, so the box keeps its pixel size
  // wherever it is placed.
  drawingRect = {left, top, Trunc(l.printWidth / s) + left, Trunc(l.printHeight / s) + top};
  UpdateCornerHandles();
}

// The handles lie inside the box; handle 0 to 3 belongs to drag kind 7 to 10.
void PreviewGeometry::UpdateCornerHandles() {
  const platform::IntRect& d = drawingRect;
  handles[0] = {d.left, d.top, d.left + kHandleSize, d.top + kHandleSize};
  handles[1] = {d.right - kHandleSize, d.top, d.right, d.top + kHandleSize};
  handles[2] = {d.left, d.bottom - kHandleSize, d.left + kHandleSize, d.bottom};
  handles[3] = {d.right - kHandleSize, d.bottom - kHandleSize, d.right, d.bottom};
}

// Computed from the margins rather than read from printAreaRect, whose right and bottom edges
// MoveMargin sets one pixel short. The result fits the sheet only while scale is that of the
// one-panel view.
void PreviewGeometry::MarginLines(int* xl, int* xr, int* yt, int* yb) const {
  const double cx = width / 2.0, cy = height / 2.0;
  const PrintLayout& l = layout;
  *xl = Trunc(cx - (l.paperWidth / 2 - l.leftMargin) / scale);
  *xr = Trunc(cx + (l.paperWidth / 2 - l.rightMargin) / scale);
  *yt = Trunc(cy - (l.paperHeight / 2 - l.topMargin) / scale);
  *yb = Trunc(cy + (l.paperHeight / 2 - l.bottomMargin) / scale);
}

// Each box encloses the triangle painted for that margin; marker 0 to 3 belongs to drag kind 1 to
// 4.
void PreviewGeometry::UpdateMarkers() {
  int xl, xr, yt, yb;
  MarginLines(&xl, &xr, &yt, &yb);
  markers[0] = {xl - 4, 4, xl + 4, 11};
  markers[1] = {xr - 4, 4, xr + 4, 11};
  markers[2] = {4, yt - 4, 11, yt + 4};
  markers[3] = {4, yb - 4, 11, yb + 4};
}

// n is the pixel position wanted for the marker. It must respect the minimum margin and stay
// kMarkerGap away from the opposite marker; otherwise nothing changes and false is returned,
// without limiting n to the nearest allowed place.
bool PreviewGeometry::MoveMargin(int kind, int n) {
  int xl, xr, yt, yb;
  MarginLines(&xl, &xr, &yt, &yb);
  const double cx = width / 2.0, cy = height / 2.0;
  PrintLayout& l = layout;
  bool ok = false;
  switch (kind) {
    case 1: ok = n >= Trunc(cx - (l.paperWidth / 2 - l.minLeftMargin) / scale) && n <= xr - kMarkerGap; break;
    case 2: ok = n <= Trunc(cx + (l.paperWidth / 2 - l.minRightMargin) / scale) && n >= xl + kMarkerGap; break;
    case 3: ok = n >= Trunc(cy - (l.paperHeight / 2 - l.minTopMargin) / scale) && n <= yb - kMarkerGap; break;
    case 4: ok = n <= Trunc(cy + (l.paperHeight / 2 - l.minBottomMargin) / scale) && n >= yt + kMarkerGap; break;
    default: return false;
  }
  if (!ok) return false;
  // Inverts MarginLines: paper width 200, centre 250 and scale 0.5 turn n = 110 into a left margin
  // of -140 * 0.5 + 100 = 30. The usable size is not touched here; ComputePrintAreaRect renews it
  // in the one-panel view.
  switch (kind) {
    case 1:
      printAreaRect.left = n;
      l.leftMargin = static_cast<float>((n - cx) * scale + l.paperWidth / 2);
      break;
    case 2:
      printAreaRect.right = n - 1;
      l.rightMargin = static_cast<float>((cx - n) * scale + l.paperWidth / 2);
      break;
    case 3:
      printAreaRect.top = n;
      l.topMargin = static_cast<float>((n - cy) * scale + l.paperHeight / 2);
      break;
    case 4:
      printAreaRect.bottom = n - 1;
      l.bottomMargin = static_cast<float>((cy - n) * scale + l.paperHeight / 2);
      break;
  }
  UpdateMarkers();
  return true;
}

// Uses previousZoom because the click refers to the grid as it was before the new zoom takes
// effect. The result counts from 1, and on a miss column and row are left alone.
bool PreviewGeometry::HitTestPanel(int x, int y, int* column, int* row) const {
  const double q = layout.usableWidth / scale * previousZoom, v = layout.usableHeight / scale * previousZoom;
  for (int i = 0; i < Columns(); ++i) {
    for (int j = 0; j < Rows(); ++j) {
      const int left = Trunc(width / 2 - q * (gridCentreX - i));
      const int top = Trunc(height / 2 - v * (gridCentreY - j));
      const platform::IntRect panel{left, top, Trunc(left + q), Trunc(top + v)};
      if (panel.Contains(x, y)) {
        *column = i + 1;
        *row = j + 1;
        return true;
      }
    }
  }
  return false;
}

// Expects zoom to hold the new value already, while previousZoom and the grid centre still
// describe the old picture. The old centre is saved first because the box is converted from it
// further down.
void PreviewGeometry::ZoomClick(int x, int y) {
  const double ox = gridCentreX, oy = gridCentreY;
  if (zoom == 1) {
    gridCentreX = Columns() / 2.0;
    gridCentreY = Rows() / 2.0;
  } else {
    // Has to run before gridCentreX and gridCentreY change, since it reads both. The clicked
    // panel's middle becomes the new centre: column 2 gives 1.5.
    int column = 0, row = 0;
    HitTestPanel(x, y, &column, &row);
    gridCentreX = column - 0.5;
    gridCentreY = row - 0.5;
  }
  const double q = layout.usableWidth / scale, v = layout.usableHeight / scale;
  const double z = zoom, p = previousZoom, gx = gridCentreX, gy = gridCentreY;
  const double w2 = width / 2, h2 = height / 2;
  printAreaRect = {Trunc(w2 - q * z * gx), Trunc(h2 - v * z * gy), Trunc(w2 + q * z * (Columns() - gx)),
                   Trunc(h2 + v * z * (Rows() - gy))};
  // Cuts the zoomed grid to the preview area. With q = 100, zoom 2, centre 1.5 and 3 columns in a
  // width of 500 it runs from -50 to 550 and becomes 0 to 500.
  printAreaRect = {std::max(printAreaRect.left, 0), std::max(printAreaRect.top, 0),
                   std::min(printAreaRect.right, width), std::min(printAreaRect.bottom, height)};
  const platform::IntRect old = drawingRect;
  // Every edge keeps its distance from the grid's left (or top) edge,
  // scaled by the zoom step.
  const int gridLeft = Trunc(w2 - q * z * gx), gridTop = Trunc(h2 - v * z * gy);
  // Going from zoom 1 to 2 in that example, the old grid began at 100; a box edge at 120 was 20
  // away, is now 40 away, and lands at -50 + 40 = -10.
  drawingRect.left = Trunc(gridLeft - (w2 - q * p * ox - old.left) * z / p);
  drawingRect.right = Trunc(gridLeft - (w2 - q * p * ox - old.right) * z / p);
  drawingRect.top = Trunc(gridTop - (h2 - v * p * oy - old.top) * z / p);
  drawingRect.bottom = Trunc(gridTop - (h2 - v * p * oy - old.bottom) * z / p);
  // Last, because the hit test and the conversion above need the old zoom.
  previousZoom = zoom;
}

// Scales the box about the corner opposite the dragged one and keeps its proportions. A pointer on
// or beyond the opposite edges is refused with nothing changed. drawingExact must hold the present
// box beforehand, as the ratios are taken from it and not from the truncated rectangle.
bool PreviewGeometry::ResizeDrawingByCorner(int kind, int* x, int* y) {
  double& l = drawingExact[0];
  double& t = drawingExact[1];
  double& r = drawingExact[2];
  double& b = drawingExact[3];
  platform::IntRect& d = drawingRect;
  const double px = *x, py = *y;
  float fx = 0, fy = 0;
  switch (kind) {
    case 7:
      if (*x >= d.right || *y >= d.bottom) return false;
      fy = static_cast<float>((b - py) / (b - t)), fx = static_cast<float>((r - px) / (r - l));
      break;
    case 8:
      if (d.left >= *x || *y >= d.bottom) return false;
      fy = static_cast<float>((b - py) / (b - t)), fx = static_cast<float>((px - l) / (r - l));
      break;
    case 9:
      if (*x >= d.right || d.top >= *y) return false;
      fy = static_cast<float>((py - t) / (b - t)), fx = static_cast<float>((r - px) / (r - l));
      break;
    case 10:
      if (d.left >= *x || d.top >= *y) return false;
      fy = static_cast<float>((py - t) / (b - t)), fx = static_cast<float>((px - l) / (r - l));
      break;
    default: return false;
  }
  // The smaller ratio wins: a box 100..300 by 100..200 pulled at kind 10 to 400,180 gives 1.5 and
  // 0.8, so it shrinks to 260,180. Print size and drawing scale take the same factor and stay in
  // step with the box.
  const float m = std::min(fx, fy);
  layout.printWidth *= m;
  layout.printHeight *= m;
  layout.scale *= m;
  if (kind == 7 || kind == 9) l = r - (r - l) * m; else r = l + (r - l) * m;
  if (kind == 7 || kind == 8) t = b - (b - t) * m; else b = t + (b - t) * m;
  // The pointer position is then replaced by the corner actually reached, which differs from the
  // mouse when the two ratios do.
  d = {Trunc(l), Trunc(t), Trunc(r), Trunc(b)};
  *x = kind == 7 || kind == 9 ? d.left : d.right;
  *y = kind == 7 || kind == 8 ? d.top : d.bottom;
  UpdateCornerHandles();
  return true;
}

// Returns true for a click in the print area, false outside it. It works with the current zoom,
// unlike HitTestPanel, because it acts on the grid as now shown.
bool PreviewGeometry::ToggleExclusion(int x, int y) {
  if (!printAreaRect.Contains(x, y)) return false;
  const double q = layout.usableWidth / scale * zoom, v = layout.usableHeight / scale * zoom;
  // Fits the list to the grid before a cell is indexed.
  ResizeExclusions();
  for (int i = 0; i < Columns(); ++i) {
    for (int j = 0; j < Rows(); ++j) {
      const int left = Trunc(width / 2.0 - q * (gridCentreX - i));
      const int top = Trunc(height / 2.0 - v * (gridCentreY - j));
      const platform::IntRect panel{left, top, Trunc(left + q), Trunc(top + v)};
      if (!panel.Contains(x, y)) continue;
      std::int32_t& cell = exclusions[static_cast<std::size_t>(i * Rows() + j)];
      cell = cell ? 0 : 1;
    }
  }
  return true;
}

// Converts the box's distance from the print area back to paper units: 140 - 90 = 50 pixels at
// scale 0.5 are 25. The value may be negative or exceed a panel; ComputePanels folds the drawing
// offset back into range.
void PreviewGeometry::StoreDrawingOffset() {
  const float dx = static_cast<float>((drawingRect.left - printAreaRect.left) * scale);
  const float dy = static_cast<float>((drawingRect.top - printAreaRect.top) * scale);
  if (viewMode == kAllPanels) {
    drawingOffsetX = dx;
    drawingOffsetY = dy;
  } else {
    firstPanelOffsetX = dx;
    firstPanelOffsetY = dy;
  }
}

// Marks survive as long as the number of cells stays the same.
void PreviewGeometry::ResizeExclusions() {
  const std::size_t cells = static_cast<std::size_t>(Columns()) * static_cast<std::size_t>(Rows());
  // A grid that grew or shrank starts with every panel printed.
  if (exclusions.size() != cells) exclusions.assign(cells, 0);
}
