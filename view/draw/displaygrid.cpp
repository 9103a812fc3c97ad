/*
 * Draws the display grid and the cursor marks of a view, and lays a command's option dialog over
 * the top of the frame. A grid call first fills the shared drawing state (clip box, line style,
 * back-buffer context) and then sends each segment through DrawPolyline, so that set-up has to
 * come before the first segment. DrawGridInViews wraps this in temporary colours and a temporary
 * memory context per view, and puts the old values back afterwards. The flat cursors draw straight
 * into the device context; the axis cursor goes through DrawPolyline with the back buffer switched
 * off.
 */
#include "view/draw/displaygrid.h"

#include <algorithm>
#include <cmath>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "frame/mainframe.h"
#include "frame/toolbarbase.h"
#include "platform/draw/bitmap.h"
#include "platform/dialogs/dialog.h"
#include "view/draw/clip.h"
#include "view/draw/drawcontext.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

using platform::ColorRef;
using platform::DeviceContext;
using platform::IntPoint;
using platform::IntRect;

namespace {

// Upper bound of grid lines on one axis: the spacing is at least 3 pixels,
// so this is only reached by a degenerate view.
constexpr long kMaxGridLines = 100000;

PointRecord Pt(double x, double y, double z) { return PointRecord{x, y, z, 1.0, 0}; }

// The client rectangle of the view in the context's logical units.
IntRect LogicalClientRect(const DeviceContext* dc, const CHALVView* view) {
  IntRect r{0, 0, view->clientWidth, view->clientHeight};
  dc->DPtoLP(&r);
  return r;
}

// Draws one two-point segment through the drawers' polyline.
void DrawSegment(const DrawContext& context, DeviceContext* dc, CHALVView* view, PointRecord* buffer,
                 const PointRecord& a, const PointRecord& b) {
  // b must not refer to buffer[0], which is overwritten before b is read. The two records are
  // reused for each segment, so nothing can be kept in them between calls.
  buffer[0] = a;
  buffer[1] = b;
  DrawPolyline(context, dc, view, buffer, 2, 0);
}

// Grid positions c + i*s inside (lo, hi): first i >= 0 upwards while below
// hi, then i < 0 downwards while above lo. Positions outside the range are
// skipped without stepping through them, so a far centre costs nothing.
template <typename Fn>
void ForEachGridPosition(double c, double s, double lo, double hi, Fn&& fn) {
  // With c = 0, s = 10 and the range 25 to 60, first is ceil(2.5) = 3, so the loop visits 30, 40
  // and 50 and stops at 60.
  long first = 0;
  if (c < lo) first = static_cast<long>(std::ceil((lo - c) / s));
  long count = 0;
  for (long i = first; c + static_cast<double>(i) * s < hi && count < kMaxGridLines; ++i, ++count) {
    fn(c + static_cast<double>(i) * s);
  }
  // The mirror case for a centre above the range: c = 100, s = 10, hi = 65 gives floor(-3.5) = -4,
  // so the walk starts at 60 and goes down. The cap at -1 leaves index 0 to the upward loop, so
  // the centre is not visited twice.
  long start = -1;
  if (c > hi) start = std::min(-1L, static_cast<long>(std::floor((hi - c) / s)));
  count = 0;
  for (long i = start; c + static_cast<double>(i) * s > lo && count < kMaxGridLines; --i, ++count) {
    fn(c + static_cast<double>(i) * s);
  }
}

// Fills the visible part of a 2-D view with grid lines, border ticks or dots, all anchored at the
// document's grid centre. Lines end at the edges of the view, so the document's grid extent plays
// no part here.
void DrawScreenGrid(const DrawContext& context, DeviceContext* dc, CHALVView* view, const CHALVDoc& doc,
                    PointRecord* buffer) {
  const double scale = view->GetScale();
  // A local copy, so widening the spacing leaves the document's value alone. Doubling keeps the
  // remaining lines on positions of the finer grid: spacing 1 at scale 0.5 needs at least 6 units
  // and goes 1, 2, 4, 8, which is 4 pixels on screen.
  double s = doc.m_dDisplayGridSize;
  // A spacing or scale that is not positive would never reach 3 pixels.
  if (!(scale > 0.0) || !(s > 0.0) || !std::isfinite(scale) || !std::isfinite(s)) return;
  while (3.0 / scale > s) s *= 2.0;

  const IntRect client = LogicalClientRect(dc, view);
  PointRecord lowLeft{}, upRight{};
  // Client y grows downwards, so the bottom left corner supplies the minimum and the top right
  // corner the maximum. The values are not compared or swapped, so this relies on a view where
  // world x runs right and world y runs up.
  view->ClientToWorldAtDepth(IntPoint{client.left, client.bottom}, lowLeft);
  view->ClientToWorldAtDepth(IntPoint{client.right, client.top}, upRight);
  const double minX = lowLeft.x, minY = lowLeft.y;
  const double maxX = upRight.x, maxY = upRight.y;
  const double cx = doc.m_displayGridCenter.x;
  const double cy = doc.m_displayGridCenter.y;
  const double cz = doc.m_displayGridCenter.z;
  const int style = doc.m_nDisplayGridType2;

  double tick = 0.0;
  if (style == kGridBorderLines) {
    // The tick length is the world distance between two client points 5 units apart, so border
    // ticks keep their size on screen at any zoom.
    PointRecord p0{}, p1{};
    view->ClientToWorldAtDepth(IntPoint{0, 0}, p0);
    view->ClientToWorldAtDepth(IntPoint{5, 0}, p1);
    tick = std::fabs(p1.x - p0.x);
  }

  // The column pass. For dots it also walks the rows inside each column and so draws the entire
  // grid.
  ForEachGridPosition(cx, s, minX, maxX, [&](double x) {
    if (style == kGridSolidLines) {
      DrawSegment(context, dc, view, buffer, Pt(x, maxY, cz), Pt(x, minY, cz));
    } else if (style == kGridBorderLines) {
      DrawSegment(context, dc, view, buffer, Pt(x, maxY, cz), Pt(x, maxY - tick, cz));
      DrawSegment(context, dc, view, buffer, Pt(x, minY, cz), Pt(x, minY + tick, cz));
    } else if (style == kGridDots) {
      ForEachGridPosition(cy, s, minY, maxY, [&](double y) {
        // ForEachGridPosition can deliver a row lying exactly on an edge when the centre is
        // outside the range; this test drops it. A dot is a segment 1 / scale world units long,
        // which is one pixel.
        if (minY < y && y < maxY) DrawSegment(context, dc, view, buffer, Pt(x, y, cz), Pt(x + 1.0 / scale, y, cz));
      });
    }
  });
  // Dots are complete after the column pass, and a style outside the known ones draws nothing in
  // either pass.
  if (style != kGridSolidLines && style != kGridBorderLines) return;
  ForEachGridPosition(cy, s, minY, maxY, [&](double y) {
    if (style == kGridSolidLines) {
      DrawSegment(context, dc, view, buffer, Pt(maxX, y, cz), Pt(minX, y, cz));
    } else {
      DrawSegment(context, dc, view, buffer, Pt(maxX, y, cz), Pt(maxX - tick, y, cz));
      DrawSegment(context, dc, view, buffer, Pt(minX, y, cz), Pt(minX + tick, y, cz));
    }
  });
}

// Draws a square grid of 2n + 1 lines in each direction around the centre. With n = 2 and s = 5
// the lines lie at -10, -5, 0, 5 and 10 from the centre and each reaches from -10 to 10. The
// spacing is not widened when zoomed out, and a negative extent draws nothing. A plane value other
// than ZY or XZ gives the XY plane.
void DrawPlaneGrid(const DrawContext& context, DeviceContext* dc, CHALVView* view, const CHALVDoc& doc, int plane,
                   PointRecord* buffer) {
  const double s = doc.m_dDisplayGridSize;
  const int n = doc.m_nDisplayGridExtent;
  const double cx = doc.m_displayGridCenter.x;
  const double cy = doc.m_displayGridCenter.y;
  const double cz = doc.m_displayGridCenter.z;
  const double ns = n * s;
  for (int i = -n; i <= n; ++i) {
    const double is = i * s;
    if (plane == kGridPlaneZY) {
      DrawSegment(context, dc, view, buffer, Pt(cx, cy + is, cz + ns), Pt(cx, cy + is, cz - ns));
      DrawSegment(context, dc, view, buffer, Pt(cx, cy + ns, cz + is), Pt(cx, cy - ns, cz + is));
    } else if (plane == kGridPlaneXZ) {
      DrawSegment(context, dc, view, buffer, Pt(cx + is, cy, cz + ns), Pt(cx + is, cy, cz - ns));
      DrawSegment(context, dc, view, buffer, Pt(cx + ns, cy, cz + is), Pt(cx - ns, cy, cz + is));
    } else {
      DrawSegment(context, dc, view, buffer, Pt(cx + is, cy + ns, cz), Pt(cx + is, cy - ns, cz));
      DrawSegment(context, dc, view, buffer, Pt(cx + ns, cy + is, cz), Pt(cx - ns, cy + is, cz));
    }
  }
}

// Tells only that the buffer is switched on and has a bitmap. Whether a context is there to draw
// through is a separate test in DrawDisplayGrid.
bool ViewKeepsBackBuffer(const CHALVView* view) {
  return view->backBufferOn != 0 && view->backBufferBitmap != nullptr;
}

}  // namespace

// ---- Grid ---------------------------------------------------------------------

void DrawDisplayGrid(int gridFlags, DeviceContext* dc, CHALVView* view, const double* clipBox) {
  if (dc == nullptr || view == nullptr) return;
  CHALVDoc* doc = view->GetDocument();
  const DrawContext context = ProgramDrawContext();
  EntityDrawState* state = context.state;
  if (doc == nullptr || !doc->m_bShowGrid || state == nullptr) return;

  // The saved value is written back on the last line, so a return added in between would leave the
  // document changed.
  const std::int16_t savedNoClip = doc->m_nPreviewRendering;
  if (clipBox) doc->m_nPreviewRendering = 0;
  const int rop = (gridFlags & kGridCopyMode) ? platform::kR2CopyPen : platform::kR2NotXorPen;
  // The low byte alone is the plane: flags of 0x402 mean copy mode on plane 2, the ZY plane.
  int plane = gridFlags & 0xFF;

  // Has to come before GetClipBox, or the box read below would describe whatever clip region was
  // set earlier.
  dc->ResetClipRegion();
  if (clipBox) {
    state->clipBox = DrawClipBox{clipBox[0], clipBox[1], clipBox[2], clipBox[3]};
  } else {
    IntRect box{};
    dc->GetClipBox(&box);
    // One unit wider on each side, so a box of 0, 0 to 800, 600 becomes -1, -1 to 801, 601 and
    // lines on the border stay inside it.
    state->clipBox = DrawClipBox{box.left - 1.0, box.top - 1.0, box.right + 1.0, box.bottom + 1.0};
  }

  const platform::Pen pen = platform::SolidPen(static_cast<ColorRef>(context.gridColor), 1);
  platform::DCStateGuard windowState(dc);
  windowState.SelectPen(pen);
  windowState.SetROP2(rop);
  // The state is shared with the entity drawers and may still hold the style and width of whatever
  // was drawn last.
  state->lineStyle = 0;
  state->lineWidth = 0.0;

  DeviceContext* back = nullptr;
  // The echo needs all of these at once. If one fails, back stays null and the segments go to dc
  // alone, as for a printer or a metafile.
  if (doc->m_nBackBufferDrawing != 0 && ViewKeepsBackBuffer(view) && !dc->IsPrinting() &&
      doc->m_nMetafileOutput == 0 && view->backBufferContext != nullptr) {
    back = view->backBufferContext;
    state->originX = view->backBufferOrigin.x;
    state->originY = view->backBufferOrigin.y;
  }
  platform::DCStateGuard backState(back);
  // The back buffer gets the same pen and raster mode as the window, so the two pictures stay
  // alike and a second pass in not-exclusive-or mode erases the grid in both.
  backState.SelectPen(pen);
  backState.SetROP2(rop);
  state->backBufferDC = back;

  if (doc->m_n2DDrawing != 0 && plane != kGridPlaneNone) plane = kGridPlaneXY;

  {
    PointWorkBuffer buffer;
    // Without a valid buffer nothing is drawn, but control still reaches the clean-up below.
    if (buffer.IsValid() && plane != kGridPlaneNone) {
      if (doc->m_n2DDrawing != 0) {
        DrawScreenGrid(context, dc, view, *doc, buffer.data());
      } else {
        DrawPlaneGrid(context, dc, view, *doc, plane, buffer.data());
      }
    }
  }

  // DrawGridInViews passes a memory context that is gone after its loop step, so the shared state
  // must not keep pointing to it.
  state->backBufferDC = nullptr;
  doc->m_nPreviewRendering = savedNoClip;
}

void DrawGridInViews(CHALVDoc* document, int mode, std::span<const GridViewTarget> views) {
  CHALVApp* app = HalvApp();
  if (document == nullptr || app == nullptr || !document->m_bShowGrid) return;
  // The cast keeps the low 16 bits, so a negative stored value cannot set the bits above them.
  int flags = static_cast<std::uint16_t>(document->m_nGridType);
  CHALVDoc* current = app->GetCurrentDocument();
  const std::int32_t savedAppColor = app->m_crGridColor;
  const std::int32_t savedDocColor = current ? current->m_crGridColor : 0;
  if (mode == 1 || mode == -1) flags |= kGridCopyMode;
  // DrawDisplayGrid takes its pen colour from the application's setting, so erasing means swapping
  // that setting for the paper colour before the loop. The current document's copy is changed
  // along with it; that document need not be the one being drawn.
  if (mode == -1) {
    app->m_crGridColor = app->m_crPaperColor;
    if (current) current->m_crGridColor = app->m_crPaperColor;
  }
  const std::int32_t savedBackBuffer = document->m_nBackBufferDrawing;
  // DrawDisplayGrid echoes into the back buffer only while this is not zero, so it is forced on
  // for the call.
  document->m_nBackBufferDrawing = 1;

  for (const GridViewTarget& target : views) {
    if (target.view == nullptr || target.dc == nullptr) continue;
    CHALVView* view = target.view;
    target.dc->ResetClipRegion();
    if (ViewKeepsBackBuffer(view)) {
      // The back buffer gets a context of its own for the call; the view's
      // previous one is put back afterwards.
      platform::MemoryDC memory(target.dc);
      platform::DeviceContext* savedContext = view->backBufferContext;
      memory.SetBkMode(platform::kTransparent);
      platform::Bitmap* oldBitmap = memory.SelectBitmap(view->backBufferBitmap);
      view->backBufferContext = &memory;
      DrawDisplayGrid(flags, target.dc, view, nullptr);
      // Both steps must happen before the block ends: memory is destroyed there, so the bitmap has
      // to be out of it and the view must no longer point to it.
      memory.SelectBitmap(oldBitmap);
      view->backBufferContext = savedContext;
    } else {
      DrawDisplayGrid(flags, target.dc, view, nullptr);
    }
  }

  if (mode == -1) {
    app->m_crGridColor = savedAppColor;
    if (current) current->m_crGridColor = savedDocColor;
  }
  document->m_nBackBufferDrawing = savedBackBuffer;
}

void DrawGridInAllViews(CHALVDoc* document, int mode) {
  if (document == nullptr) return;
  // Each view draws into its own window context and back buffer.
  for (CHALVView* view : document->Views()) {
    // A listed view that belongs to another document at the moment is passed over.
    if (view != nullptr && view->GetDocument() == document) view->DrawGridInView(mode);
  }
}

// ---- Cursor -------------------------------------------------------------------

ColorRef CursorPenColor(ColorRef wanted, ColorRef paper) {
  // Not-exclusive-or leaves ~(pen ^ paper) on the screen, which turns this value back into the
  // wanted colour. For wanted 0x0000FF on black paper the pen is 0xFFFF00, and ~(0xFFFF00 ^ 0) in
  // the low 24 bits is 0x0000FF. The mask removes the flag byte of both inputs before the palette
  // flag is set.
  return platform::kPaletteRelative | (~(paper ^ wanted) & 0x00FFFFFFu);
}

namespace {

// The cursor routines use the document and the application without testing them again, so this
// check has to come first in each of them.
bool CursorAllowed(const CHALVView* view, const CursorConditions& conditions) {
  const CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr || HalvApp() == nullptr) return false;
  if (!conditions.feedbackShown || conditions.openingRecentFile) return false;
  return doc->m_wRunningCommand != kCmdDigitizerTracing;
}

// All four edges count as inside.
bool Inside(const IntRect& r, double x, double y) {
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// LineTo leaves out its end point, as in GDI, so callers pass an end one past the last pixel they
// want.
void Line(DeviceContext* dc, int x0, int y0, int x1, int y1) {
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
}

// Shared steps of the two flat cursor forms: the projected point inside the
// client area, the cursor pen selected around `draw`.
template <typename Fn>
void DrawFlatCursor(DeviceContext* dc, CHALVView* view, const PointRecord& world,
                    const CursorConditions& conditions, Fn&& draw) {
  if (dc == nullptr || !CursorAllowed(view, conditions)) return;
  const CHALVApp* app = HalvApp();
  PointRecord p{};
  view->WorldToViewRaw(world, p);
  const IntRect client = LogicalClientRect(dc, view);
  // A point outside the client area returns before the pen is selected, so the context keeps its
  // pen.
  if (!Inside(client, p.x, p.y)) return;
  const ColorRef color = CursorPenColor(static_cast<ColorRef>(app->m_cr2dCursorColor),
                                        static_cast<ColorRef>(app->m_crPaperColor));
  const platform::Pen oldPen = dc->SelectPen(platform::SolidPen(color, 1));
  draw(client, ClientTruncate(p.x), ClientTruncate(p.y), app->m_nCrosshair != 0);
  dc->SelectPen(oldPen);
}

void FullWindowLines(DeviceContext* dc, const IntRect& client, int x, int y) {
  Line(dc, client.left, y, client.right + 1, y);
  Line(dc, x, client.top, x, client.bottom + 1);
}

// World length covered by `pixels` along view x at the point.
double PixelsToWorldAt(const CHALVView* view, double pixels, const PointRecord& world) {
  // Steps sideways in view space at the point's own depth and measures the distance between the
  // two points back in world space, so the result holds for that depth.
  PointRecord v{};
  view->WorldToView(world, v);
  const double a[3] = {v.x, v.y, v.z};
  const double b[3] = {v.x + pixels, v.y, v.z};
  double wa[3], wb[3];
  view->ViewToWorld(a, wa);
  view->ViewToWorld(b, wb);
  return std::sqrt((wb[0] - wa[0]) * (wb[0] - wa[0]) + (wb[1] - wa[1]) * (wb[1] - wa[1]) +
                   (wb[2] - wa[2]) * (wb[2] - wa[2]));
}

// Measures one pixel and divides by it: if a pixel covers 0.5 units, a length of 10 gives 20
// pixels. A view where a pixel has no world length gives 0 instead of a division by zero.
double WorldToPixelsAt(const CHALVView* view, double length, const PointRecord& world) {
  const double perPixel = PixelsToWorldAt(view, 1.0, world);
  return perPixel > 0.0 ? length / perPixel : 0.0;
}

// True when the flat diagonal form replaces the three axes: in a 2-D drawing, during the listed
// commands and the section box range including both ends, and for join and stretch only while
// their switch is set.
bool AxisCursorFallsBack(const CHALVDoc& doc, const CHALVApp& app) {
  const std::uint16_t cmd = doc.m_wRunningCommand;
  if (doc.m_n2DDrawing != 0) return true;
  if (cmd == kCmdSelect2D || cmd == kCmdCopyImage || cmd == kCmdSaveImageFile || cmd == kCmdLoadImageFile)
    return true;
  if (cmd >= kCmdSectionBoxFirst && cmd <= kCmdSectionBoxLast) return true;
  return (cmd == kCmdJoinEndpoints || cmd == kCmdStretch) && app.m_cmdOptions.joinStretchSwitch != 0;
}

}  // namespace

void DrawCrossCursorInView(DeviceContext* dc, CHALVView* view, PointRecord world,
                           const CursorConditions& conditions) {
  DrawFlatCursor(dc, view, world, conditions, [dc](const IntRect& client, int x, int y, bool crosshair) {
    if (crosshair) {
      FullWindowLines(dc, client, x, y);
    } else {
      // Each stroke runs from 7 pixels before the point to 7 pixels after it, 15 in all.
      Line(dc, x - 7, y, x + 8, y);
      Line(dc, x, y - 7, x, y + 8);
    }
  });
}

void DrawDiagonalCursorInView(DeviceContext* dc, CHALVView* view, PointRecord world,
                              const CursorConditions& conditions) {
  DrawFlatCursor(dc, view, world, conditions, [dc](const IntRect& client, int x, int y, bool crosshair) {
    if (crosshair) {
      FullWindowLines(dc, client, x, y);
    } else {
      // The strokes run inwards and cover offsets 5 to 2, so the 3 by 3 pixels around the point
      // stay clear and show what lies under it.
      Line(dc, x - 5, y - 5, x - 1, y - 1);
      Line(dc, x + 5, y + 5, x + 1, y + 1);
      Line(dc, x + 5, y - 5, x + 1, y - 1);
      Line(dc, x - 5, y + 5, x - 1, y + 1);
    }
  });
}

void DrawAxisCursorInView(DeviceContext* dc, CHALVView* view, PointRecord world,
                          const CursorConditions& conditions) {
  if (dc == nullptr || !CursorAllowed(view, conditions)) return;
  CHALVDoc* doc = view->GetDocument();
  const CHALVApp* app = HalvApp();
  const DrawContext context = DrawContextOf(app);
  EntityDrawState* state = context.state;
  // Tested before the state, because the flat form does not need the shared drawing state.
  if (AxisCursorFallsBack(*doc, *app)) {
    DrawDiagonalCursorInView(dc, view, world, conditions);
    return;
  }
  if (state == nullptr) return;
  PointRecord p{};
  view->WorldToView(world, p);
  const IntRect client = LogicalClientRect(dc, view);
  if (!Inside(client, p.x, p.y)) return;

  double half = 0.0;
  if (app->m_nCrosshair != 0) {
    // Twice the longer client side each way: a client area of 800 by 600 gives 1600 pixels, so an
    // axis parallel to the screen crosses the entire window wherever the point is.
    half = PixelsToWorldAt(view, 2.0 * std::max(client.Width(), client.Height()), world);
  } else if (app->m_nFixedCursor != 0) {
    half = PixelsToWorldAt(view, app->m_dFixedCursorSize, world);
  } else {
    // Four drawing units each way, held between 20 and 200 pixels: 6 pixels become 20 and 900
    // become 200. The result is turned back into world units because the segments are built in
    // world space.
    const double pixels = std::clamp(WorldToPixelsAt(view, doc->m_dDrawingUnit * 4.0, world), 20.0, 200.0);
    half = PixelsToWorldAt(view, pixels, world);
  }

  state->clipBox = DrawClipBox{client.left - 1.0, client.top - 1.0, client.right + 1.0, client.bottom + 1.0};
  // Keeps the cursor out of the back buffer, so that the stored picture holds no cursor marks. The
  // document's switch is put back after the last axis.
  state->backBufferDC = nullptr;
  const std::int32_t savedBackBuffer = doc->m_nBackBufferDrawing;
  doc->m_nBackBufferDrawing = 0;

  const ColorRef paper = static_cast<ColorRef>(app->m_crPaperColor);
  const std::int32_t axisColors[3] = {app->m_cr3dCursorXColor, app->m_cr3dCursorYColor, app->m_cr3dCursorZColor};
  PointRecord segment[2];
  for (int axis = 0; axis < 3; ++axis) {
    // Both ends start at the point again for each axis, as the pass before moved one coordinate.
    // Then only the coordinate of this axis is shifted, by half each way.
    segment[0] = world;
    segment[1] = world;
    double* a = axis == 0 ? &segment[0].x : axis == 1 ? &segment[0].y : &segment[0].z;
    double* b = axis == 0 ? &segment[1].x : axis == 1 ? &segment[1].y : &segment[1].z;
    *a -= half;
    *b += half;
    const platform::Pen oldPen =
        dc->SelectPen(platform::SolidPen(CursorPenColor(static_cast<ColorRef>(axisColors[axis]), paper), 1));
    DrawPolyline(context, dc, view, segment, 2, 0);
    dc->SelectPen(oldPen);
  }
  doc->m_nBackBufferDrawing = savedBackBuffer;
}

void DrawPointCross(DeviceContext* dc, CHALVView* view, PointRecord world) {
  if (dc == nullptr || view == nullptr) return;
  PointRecord p{};
  view->WorldToViewRaw(world, p);
  const IntRect client = LogicalClientRect(dc, view);
  if (!Inside(client, p.x, p.y)) return;
  const int x = ClientTruncate(p.x);
  const int y = ClientTruncate(p.y);
  Line(dc, x - 3, y, x + 4, y);
  // The vertical stroke is split around y, since the horizontal one has already drawn the centre
  // pixel. In not-exclusive-or mode a second hit would erase it.
  Line(dc, x, y - 3, x, y);
  Line(dc, x, y + 1, x, y + 4);
}

// ---- Option dialog --------------------------------------------------------------

DialogPlacement ComputeCommandDialogPlacement(const IntRect& referenceClient, const IntRect* barWindow,
                                              int dialogHeight) {
  DialogPlacement out{referenceClient.left, referenceClient.top, referenceClient.Width(), dialogHeight};
  if (barWindow) {
    // The shorter side of the bar is its thickness, whether it lies flat or stands upright. A
    // reference at left 0, top 100, width 1000 with a bar of 600 by 28 gives left -2, top 102,
    // width 1004, height 28.
    out.height = std::min(barWindow->Width(), barWindow->Height());
    out.top += 2;
    out.left -= 2;
    out.width += 4;
  }
  return out;
}

void PlaceStripDialog(const CMainFrame& frame, platform::Dialog& window) {
  if (frame.Window() == nullptr) return;
  // The strip spans the top of the drawing area (the frame's free client
  // area), or lies over the main toolbar while that is shown and docked:
  // then it spans the frame's whole width, as the toolbar's row does, past
  // the toolboxes docked at the sides.
  const platform::Rect client = frame.Window()->MdiClientRect();
  // The client rectangle is relative to the frame, while the placement works in screen
  // coordinates, so only the corner is converted and the size added to it.
  const platform::ScreenPoint origin = frame.Window()->ClientToScreen(client.left, client.top);
  IntRect reference{origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height()};
  IntRect bar{};
  const bool overBar = frame.IsMainToolBarDocked();
  if (overBar) {
    const CHVToolBar& toolbar = *frame.m_pMainToolBar;
    const platform::ScreenPoint barOrigin = toolbar.ClientToScreen(0, 0);
    bar = IntRect{barOrigin.x, barOrigin.y, barOrigin.x + toolbar.ClientWidth(), barOrigin.y + toolbar.ClientHeight()};
    const platform::Rect whole = frame.Window()->ClientRect();
    const platform::ScreenPoint frameOrigin = frame.Window()->ClientToScreen(whole.left, whole.top);
    reference.left = frameOrigin.x;
    reference.right = frameOrigin.x + whole.Width();
    // The bottom edge can stay as it was, because the placement reads only left, top and width of
    // the reference.
    reference.top = barOrigin.y;
  }
  const DialogPlacement placed =
      ComputeCommandDialogPlacement(reference, overBar ? &bar : nullptr, window.ClientHeight());
  window.MoveWindow(placed.left, placed.top, placed.width, placed.height);
}

void PlaceCommandDialog() {
  const CHALVApp* app = HalvApp();
  const CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  const CHALVDoc* doc = frame ? frame->GetActiveChildDocument() : nullptr;
  CCommandOptionDialog* box = doc ? doc->m_engine.optionBoxes[0] : nullptr;
  platform::Dialog* window = box ? box->Window() : nullptr;
  // A window that is not null implies a frame that is not null, so the frame can be used here.
  // Dialogs that are not in strip form keep their own position.
  if (window == nullptr || !box->stripForm || frame->Window() == nullptr) return;
  // Moved before it is shown, so it does not appear at its old place first.
  PlaceStripDialog(*frame, *window);
  // A minimised frame keeps its strip hidden.
  if (!frame->IsFrameMinimised()) box->ShowWindow(true);
}
