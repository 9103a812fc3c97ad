#pragma once
// The geometry of the print preview's picture, without a window: the
// preview scale, the print area and panel grid in pixels, the panel
// windows, the drawing box, its corner handles, the margin markers and the
// mouse's hit tests, zoom clicks, corner resizes and panel exclusions.
// Lengths are in the print unit; pixels are client coordinates of the
// preview area (width W, height H); s is print-unit length per pixel.

#include <cstdint>
#include <vector>

#include "platform/draw/dc.h"
#include "ui/dialogs/print/printlayout.h"

struct PreviewGeometry {
  static constexpr int kAllPanels = 1;
  static constexpr int kOnePanel = 2;
  static constexpr int kFreeBorder = 15;  // pixels kept free on each side
  static constexpr int kMarkerGap = 8;    // closest a margin line comes to the opposite one
  static constexpr int kMaxZoom = 1024;

  PrintLayout layout;  // centre drawing to drawing width
  float drawingOffsetX = 0.0f;
  float drawingOffsetY = 0.0f;
  float panelColumns = 1.0f;
  float panelRows = 1.0f;
  platform::IntRect drawingRect{};
  platform::IntRect printAreaRect{};
  double drawingExact[4] = {0, 0, 0, 0};
  float scale = 1.0f;  // the preview scale s
  double panelWindow[4] = {0, 0, 0, 0};
  float firstPanelOffsetX = 0.0f;
  float firstPanelOffsetY = 0.0f;
  platform::IntRect markers[4]{};  // left, right, top, bottom
  platform::IntRect handles[4]{};  // top-left, top-right, bottom-left, bottom-right
  int currentColumn = 1;
  int currentRow = 1;
  int viewMode = kAllPanels;
  std::vector<std::int32_t> exclusions;  // index column x rows + row
  int width = 0;                         // W
  int height = 0;                        // H
  int zoom = 1;
  int previousZoom = 1;
  double gridCentreX = 0.5;
  double gridCentreY = 0.5;

  int Columns() const;  // ceilings of the panel counts
  int Rows() const;

  void ComputePreviewScale();
  void ComputePrintAreaRect();
  void ComputePanels(bool keepOffsets);
  void SelectPanel(int column, int row);
  // Kind 6 places the box from the offsets (centring when the layout says
  // so); kind 5 moves it by (dx, dy).
  void PlaceDrawingRect(int kind, int dx = 0, int dy = 0);
  void UpdateCornerHandles();
  // The margin lines xl, xr, yt, yb of the sheet centred in W x H.
  void MarginLines(int* xl, int* xr, int* yt, int* yb) const;
  // The four margin markers' hit rectangles at the current margins.
  void UpdateMarkers();
  // A margin marker moved to pixel n (kind 1 left .. 4 bottom): true when
  // accepted (the margin and the print area follow).
  bool MoveMargin(int kind, int n);

  // The panel (1-based column and row) under a preview point at the
  // previous zoom; false when none.
  bool HitTestPanel(int x, int y, int* column, int* row) const;
  // A zoom click at the point: the new grid centre, print area and box.
  void ZoomClick(int x, int y);
  // A drag of corner handle kind 7..10 to the point; the point handed back
  // is where the moved corner now is. False when nothing changed.
  bool ResizeDrawingByCorner(int kind, int* x, int* y);
  // A right click: every panel at the current zoom containing the point
  // has its exclusion toggled; false when the point is outside the area.
  bool ToggleExclusion(int x, int y);
  // The drawing offsets from the box as it stands.
  void StoreDrawingOffset();
  void ResizeExclusions();
};
