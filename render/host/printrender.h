#pragma once
// Print As shaded or hidden-line: one panel's drawing rendered for the
// printer by the raster core, in bands.

#include "platform/draw/dc.h"

class CHALVDoc;
class CHALVView;

namespace renderhost {

// The print output formats.
inline constexpr int kPrintWireFrame = 0;
inline constexpr int kPrintQuickShade = 1;
inline constexpr int kPrintSmoothShade = 2;
inline constexpr int kPrintHide = 3;

// Renders the drawing as `format` (1 Quick Shade, 2 Smooth Shade, 3 Hide)
// on the printer's context, within `clip` (the panel's region in the
// view's printer pixels; the view is placed on the page). The drawing and
// its switches are what they were afterwards. False when the page cannot
// be printed (out of memory, a printer without the raster operation): the
// user has been told once and the job must end without the page.
bool PrintRendered(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, const double* clip, int format);

}  // namespace renderhost
