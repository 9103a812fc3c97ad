#pragma once
// The last step of the view's projection, inline for the loops that project
// every point they draw.

#include "core/homogeneous.h"
#include "view/halvview.h"

namespace viewprojection {

// CHALVView::HomogeneousToView: a perspective view divides by w (unless w
// is 0 or 1), then the print and pan offsets are taken off, in that order.
inline void HomogeneousToView(const CHALVView& view, const double* h4, double* outXY) {
  double x = h4[0], y = h4[1];
  const double w = h4[3];
  if (view.currentView.viewProj == 0 && w != 1.0 && w != 0.0) {
    x /= w;
    y /= w;
  }
  outXY[0] = x - view.printOffset[0] - view.currentView.panOffset[0];
  outXY[1] = y - view.printOffset[1] - view.currentView.panOffset[1];
}

// The view x and y of a world point, exactly as CHALVView::WorldToViewRaw
// gives them: the same row products, but not the depth row, nor the w row
// that a parallel view never divides by.
inline void WorldToViewXY(const CHALVView& view, double x, double y, double z, double* outXY) {
  const double* m = view.worldToView;
  double h[4];
  h[0] = homogeneous::RowTimes(m, x, y, z, 1.0);
  h[1] = homogeneous::RowTimes(m + 4, x, y, z, 1.0);
  h[2] = 0.0;
  h[3] = view.currentView.viewProj == 0 ? homogeneous::RowTimes(m + 12, x, y, z, 1.0) : 1.0;
  HomogeneousToView(view, h, outXY);
}

}  // namespace viewprojection
