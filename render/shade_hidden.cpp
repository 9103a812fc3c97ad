// Hidden lines through the depth buffer: the depth pass writes the nearest
// face of every pixel into the item buffer; each face's visible outline is
// then traced there as straight runs, and every line-like entity is drawn
// pixel by pixel against the depth buffer.

#include <algorithm>
#include <cmath>

#include "render/saturate.h"
#include "render/shade.h"

namespace render {

namespace {

// The three marks are negative so that they cannot be mistaken for a face key, which is an entity
// index or a number counted up from the entity count.
constexpr std::int32_t kEmpty = -1;
constexpr std::int32_t kDone = -2;
constexpr std::int32_t kHiddenBand = -3;

}  // namespace

void DeviceLineSink::Line(int x0, int y0, int x1, int y1) {
  dc_.MoveTo(x0, y0);
  dc_.LineTo(x1, y1);
  if (target_) {
    target_->MoveTo(x0 - origin_.x, y0 - origin_.y);
    target_->LineTo(x1 - origin_.x, y1 - origin_.y);
  }
}

// Draws the border of the pixels that hold key in the item buffer. The points only give the box to
// search; the shape comes from the buffer, so parts covered by nearer faces are left out. Pixels
// are overwritten with kDone on the way, so a face can be traced only once after each depth pass.
void CHALVShade::TraceOutline(LineSink& sink, const PointRecord* p, int n, std::int32_t key, bool grid) {
  if (n < 1 || !item.IsValid()) return;
  double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < n; ++i) {
    // Bounds are widened outwards to whole pixels: a largest x of 7.3 becomes 8.
    if (p[i].x < minX) minX = Trunc(p[i].x);
    if (p[i].x > maxX) maxX = Trunc(p[i].x + 1.0);
    if (p[i].y < minY) minY = Trunc(p[i].y);
    if (p[i].y > maxY) maxY = Trunc(p[i].y + 1.0);
  }
  int left = renderRect.left, right = renderRect.right, top = renderRect.top, bottom = renderRect.bottom;
  if (sectionFlag) {
    ++left, --right, ++top, --bottom;
  } else if (printerDevice_) {
    ++top, --bottom;
  }
  if (maxX < left || minX > right || maxY < top || minY > bottom) return;
  // The small addition keeps a value just short of a whole pixel from dropping to the one before:
  // 12.995 gives 13, while 12.98 still gives 12.
  const int x0 = Trunc(std::max(minX, static_cast<double>(left)) + 0.01);
  const int x1 = Trunc(std::min(maxX, static_cast<double>(right)) + 0.01);
  const int y0 = Trunc(std::max(minY, static_cast<double>(top)) + 0.01);
  const int y1 = Trunc(std::min(maxY, static_cast<double>(bottom)) + 0.01);
  const auto at = [&](int x, int y) -> std::int32_t& { return HiddenItemAt(x, y); };
  // kDone has to count as inside because the interior pass writes it while scanning. Otherwise a
  // cleared pixel would make its right and lower neighbours look like outline.
  const auto inside = [&](std::int32_t v) { return v == key || v == kDone || v == kHiddenBand; };

  // Interior pixels: a face pixel whose four neighbours are all the face
  // (or done, or a hidden edge's band) draws nothing.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (at(x, y) == key && inside(at(x - 1, y)) && inside(at(x + 1, y)) && inside(at(x, y - 1)) &&
          inside(at(x, y + 1)))
        at(x, y) = kDone;

  // The outline: straight runs from each remaining face pixel.
  for (int y = y0; y <= y1; ++y) {
    int x = x0;
    while (x <= x1) {
      if (at(x, y) != key) {
        ++x;
        continue;
      }
      at(x, y) = kDone;
      int ex = x, ey = y;
      int resume = x + 1;
      if (at(x + 1, y) == key) {
        ex = x + 1;
        // Each run stops at the region's edge (a section draws nothing
        // outside its box).
        while (ex <= x1 && at(ex, y) == key) {
          // A pixel is used up only if the run goes on after it, so the last one keeps the key.
          // For pixels 4 to 8 the line goes from 4 to 9 and the scan resumes at 10, since 9 is
          // known not to continue the run.
          if (at(ex + 1, y) == key) at(ex, y) = kDone;
          ++ex;
        }
        resume = ex + 1;
      } else if (at(x, y + 1) == key) {
        ey = y + 1;
        while (ey <= y1 && at(x, ey) == key) {
          // The last pixel of a vertical run keeps the key, so that when the scan reaches its row
          // another run can start from that corner.
          if (at(x, ey + 1) == key) at(x, ey) = kDone;
          ++ey;
        }
      } else if (at(x - 1, y + 1) == key || at(x + 1, y + 1) == key) {
        const int dx = at(x - 1, y + 1) == key ? -1 : 1;
        ex = x + dx;
        ey = y + 1;
        while (ex >= x0 && ex <= x1 && ey <= y1 && at(ex, ey) == key) {
          if (at(ex + dx, ey + 1) == key) at(ex, ey) = kDone;
          ex += dx;
          ++ey;
        }
        // After a run down to the left this lies before x, so part of the row is scanned again.
        // The loop still ends because the starting pixel is now kDone.
        resume = ex + 1;
        if (grid) {
          // The run ends on its own last pixel, which a later run takes.
          ex -= dx;
          --ey;
        }
      } else {
        // No neighbour continues from this pixel, so it gets a single diagonal step; a line with
        // equal ends would have no length.
        ex = x + 1;
        ey = y + 1;
      }
      sink.Line(x, y, ex, ey);
      x = resume;
    }
  }
}

// A plane's key in the item buffer is its own entity index.
void CHALVShade::DrawPlaneOutline(LineSink& sink, std::int32_t plane) {
  const SceneEntity& e = scene_.Entity(plane);
  if (!e.drawable || e.pointCount < 1) return;
  TraceOutline(sink, scene_.ViewPoints(plane), e.pointCount, plane, false);
}

// Takes the cell keys back in reverse, last row and last column first. If faceKey is 20 on entry,
// a grid of 3 rows and 3 columns with all rows selected uses 19, 18, 17 and 16.
void CHALVShade::DrawGridCellOutlines(LineSink& sink, std::int32_t header) {
  if (!scene_.Entity(header).drawable) return;
  const std::int32_t rows = scene_.GridRows(header);
  const int columns = scene_.GridColumns(header);
  PointRecord cell[5];
  for (std::int32_t r = rows - 1; r >= 1; --r) {
    // The keys were given out when the depth pass marked the row.
    if (!PrintSelected(scene_.Entity(header + r + 1), printerDevice_)) continue;
    for (int c = columns - 2; c >= 0; --c) {
      // The key is taken before the polygon is checked, because a cell that cannot be traced must
      // still use up its number. Otherwise all the cells after it would look for the wrong key.
      const std::int32_t key = --faceKey;
      const int n = scene_.GridCellPolygon(header + r, c, cell);
      if (n >= 2) TraceOutline(sink, cell, n, key, true);
    }
  }
}

// Steps along each segment one pixel at a time on its longer axis, compares the interpolated depth
// with the depth buffer, and sends each visible stretch to the sink as one line.
void CHALVShade::DrawLineHidden(LineSink& sink, std::int32_t entity) {
  const SceneEntity& e = scene_.Entity(entity);
  if (e.pointCount < 2 || !e.drawable) return;
  const PointRecord* p = scene_.ViewPoints(entity);
  if (!p) return;
  const RenderRect& r = renderRect;
  double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (std::int32_t i = 1; i < e.pointCount; ++i) {
    minX = std::min(minX, p[i].x);
    maxX = std::max(maxX, p[i].x);
    minY = std::min(minY, p[i].y);
    maxY = std::max(maxY, p[i].y);
  }
  const auto meets = [&](double x0, double x1, double y0, double y1) {
    return y0 <= r.bottom && y1 >= r.top && x0 <= r.right && x1 >= r.left;
  };
  if (!meets(minX, maxX, minY, maxY)) return;

  for (std::int32_t k = 0; k + 1 < e.pointCount; ++k) {
    const PointRecord& a0 = p[k];
    const PointRecord& b0 = p[k + 1];
    if (!meets(std::min(a0.x, b0.x), std::max(a0.x, b0.x), std::min(a0.y, b0.y), std::max(a0.y, b0.y))) continue;
    const double nx = std::round(b0.x - a0.x);
    const double ny = std::round(b0.y - a0.y);
    // Skips segments that round to no length in both directions, which also keeps steps below from
    // being zero.
    if (nx == 0.0 && ny == 0.0) continue;
    const bool xMajor = std::fabs(nx) > std::fabs(ny);
    // Walk along the major axis u from the end with the smaller u; v is the
    // minor axis.
    const auto U = [&](const PointRecord& q) { return xMajor ? q.x : q.y; };
    const auto V = [&](const PointRecord& q) { return xMajor ? q.y : q.x; };
    // The ends are compared as rounded pixels, and a tie keeps the original order. The loop can
    // then always count u upwards.
    const PointRecord& a = Trunc(U(a0) + 0.5) <= Trunc(U(b0) + 0.5) ? a0 : b0;
    const PointRecord& b = &a == &a0 ? b0 : a0;
    const double steps = std::fabs(xMajor ? nx : ny);
    const double vStep = (V(b) - V(a)) / steps;
    const double zStep = (b.z - a.z) / steps;
    // Brings the line slightly nearer, so that one lying on a face is not hidden by that face's
    // depth.
    const double bias = xMajor ? 0.05 : 0.001;
    const int uLow = xMajor ? r.left : r.top;
    // The right column is included but the bottom row is not, whichever axis is the major one:
    // with right and bottom both 100, x may reach 100 and y only 99. vEnd follows the same rule.
    const int uHigh = xMajor ? r.right : r.bottom - 1;
    const int vLow = xMajor ? r.top : r.left;
    const int vEnd = xMajor ? r.bottom : r.right + 1;  // first v outside
    const int ua = Trunc(U(a) + 0.5);
    const int ub = Trunc(U(b) + 0.5);
    const int first = std::max(ua, uLow);
    const int last = std::min(ub, uHigh);
    if (first > last) continue;
    // Both values start one step before first, since the loop adds before it uses them. With V(a)
    // 1, vStep 0.5, ua 2 and first 6, v starts at 2.5 and is 3 at u = 6.
    double v = V(a) + (first - 1 - ua) * vStep;
    double z = a.z + (first - 1 - ua) * zStep - bias;
    bool inRun = false;
    int su = 0, sv = 0;
    bool ended = false;
    int u = first;
    int endU = 0, endV = 0;
    const auto pixelU = [&](int uu, int vv) { return xMajor ? uu : vv; };
    const auto pixelV = [&](int uu, int vv) { return xMajor ? vv : uu; };
    // Drops very short stretches: a run that starts at u = 10 is drawn if it breaks at 12, but not
    // at 11 unless v has moved by two.
    const auto far = [&](int uu, int vv) { return std::abs(uu - su) >= 2 || std::abs(vv - sv) >= 2; };
    for (; u <= last; ++u) {
      v += vStep;
      z += zStep;
      const int pv = Trunc(v + 0.5);
      if (pv < vLow || pv >= vEnd) {
        // v changes in one direction only. A line outside but heading for the window may still
        // enter it, while one heading away cannot come back, so the walk stops there.
        const bool towards = pv < vLow ? vStep > 0.0 : vStep < 0.0;
        if (towards) continue;
        ended = true;
        endU = u;
        endV = pv;
        break;
      }
      const int px = pixelU(u, pv), py = pixelV(u, pv);
      const bool hidden = static_cast<float>(z) > DepthAt(px, py);
      if (!hidden) {
        if (!inRun) {
          inRun = true;
          su = u;
          sv = pv;
        }
        continue;
      }
      if (inRun) {
        // The line is handed over with its end one step past the first hidden pixel.
        const int nu = u + 1;
        const int nv = Trunc(v + vStep + 0.5);
        if (far(u, pv)) sink.Line(pixelU(su, sv), pixelV(su, sv), pixelU(nu, nv), pixelV(nu, nv));
        inRun = false;
      }
    }
    // The run was still visible when the walk stopped. It ends at the pixel where the line left
    // the window or, if the segment ran out, one step past its last pixel.
    if (inRun) {
      if (!ended) {
        endU = last + 1;
        endV = Trunc(v + vStep + 0.5);
      }
      if (far(endU, endV)) sink.Line(pixelU(su, sv), pixelV(su, sv), pixelU(endU, endV), pixelV(endU, endV));
    }
  }
}

// Works in two passes: every visible face first goes into the depth and item buffers, and only
// then are outlines and lines drawn, because a later face may still cover an earlier one. Returns
// 0 when memory runs out and 1 otherwise, also when the user stops the drawing.
int CHALVShade::RenderHiddenLines(platform::DeviceContext& dc, const double* rect) {
  printerDevice_ = dc.IsPrinting();
  printing = false;
  displayLines = settings_.hideLines;
  hiddenLinePass = true;
  origin = targets_.origin;
  // In this pass the flag is set only for a printer with fewer than three colours; it is what
  // HiddenLineColour receives as fewColours. printerDevice_ marks printers in general.
  if (printerDevice_) printing = dc.GetDeviceCaps().colourCount < 3;
  if (!printerDevice_) host_.BeginProgress();
  const auto endProgress = [&] {
    if (!printerDevice_) host_.EndProgress();
  };
  renderRect = RenderRect{Trunc(rect[0] + 0.5), Trunc(rect[2] + 0.5), Trunc(rect[1] + 0.5), Trunc(rect[3] + 0.5)};
  // The 3 covers the inclusive right and bottom edges plus one neighbour on each side, which
  // TraceOutline reads. For left 0 and right 99 that is 102 columns, from -1 to 100.
  if (!ProjectScene() ||
      !item.Allocate(renderRect.right - renderRect.left + 3, renderRect.bottom - renderRect.top + 3)) {
    OutOfMemory();
    endProgress();
    return 0;
  }
  item.Fill(kEmpty);
  const std::int32_t count = scene_.Count();
  // Plane keys are entity indices up to count - 1, so numbering the grid cells from there keeps
  // the two kinds apart.
  faceKey = count - 1;
  const auto progress = [&](int done, int start, int span) {
    if (printerDevice_) host_.ShowPrintProgress(done, count, start, span);
    else host_.ShowProgress(done, count, start, span);
  };
  for (std::int32_t i = 0; i < count; ++i) {
    progress(i, 0, 30);
    const SceneEntity& e = scene_.Entity(i);
    if (!Visible(e)) continue;
    if (e.type == kTypePlane) DepthPassPlane(printerDevice_, i);
    else if (e.type == kTypeGridHeader) DepthPassGrid(printerDevice_, i);
    if (outOfMemory_) break;
  }
  if (!outOfMemory_) {
    const platform::ColorRef paper = dc.GetNearestColor(settings_.paperColour);
    dc.SetBkMode(1);
    // Moves one past the last key given out, because DrawGridCellOutlines decrements before use.
    ++faceKey;
    LinePens pens(dc, printerDevice_ ? nullptr : targets_.target);
    DeviceLineSink sink(dc, printerDevice_ ? nullptr : targets_.target, origin);
    // Must run against the order of the depth pass, so that each grid finds its own keys at the
    // top of the count.
    for (std::int32_t i = count - 1; i >= 0; --i) {
      // Stopping early leaves only the loop, so the pens are restored, the item buffer is freed
      // and the progress display is closed as usual.
      if (!host_.PumpMessages()) break;
      if (host_.TakeEscape()) break;
      progress(count - i, 30, 70);
      const SceneEntity& e = scene_.Entity(i);
      if (!Visible(e)) continue;
      const bool surface = e.type == kTypePlane || e.type == kTypeGridHeader;
      if (!surface && !(displayLines && IsLineLikeType(e.type))) continue;
      pens.Use(HiddenLineColour(dc, e.colour, paper, printing));
      if (e.type == kTypePlane) DrawPlaneOutline(sink, i);
      else if (e.type == kTypeGridHeader) DrawGridCellOutlines(sink, i);
      else DrawLineHidden(sink, i);
    }
  }
  item.Free();
  endProgress();
  return outOfMemory_ ? 0 : 1;
}

// Keeps lines visible against the paper: a pen that the device would show as the paper colour is
// replaced by the paper's complement, so white paper gives black. The paper argument must already
// be the device's nearest colour, or the comparison would miss.
platform::ColorRef HiddenLineColour(const platform::DeviceContext& dc, std::int32_t colour, platform::ColorRef paper,
                                    bool fewColours) {
  platform::ColorRef pen = fewColours ? paper : static_cast<platform::ColorRef>(colour);
  if (dc.GetNearestColor(pen) == paper) {
    pen = 0x02000000u | static_cast<platform::ColorRef>(255 - (paper & 0xFF)) |
          (static_cast<platform::ColorRef>(255 - ((paper >> 8) & 0xFF)) << 8) |
          (static_cast<platform::ColorRef>(255 - ((paper >> 16) & 0xFF)) << 16);
  }
  return pen;
}

// Only remembers the current pens; nothing is selected until Use is called, and the destructor
// puts the old pens back only if that happened.
LinePens::LinePens(platform::DeviceContext& dc, platform::DeviceContext* target)
    : dc_(dc), target_(target), dcOld_(dc.GetPen()), targetOld_(target ? target->GetPen() : platform::Pen{}) {}

LinePens::~LinePens() {
  if (!made_) return;
  dc_.SelectPen(dcOld_);
  if (target_) target_->SelectPen(targetOld_);
}

void LinePens::Use(platform::ColorRef colour) {
  // made_ is tested as well because colour_ means nothing before the first call. Entities of the
  // same colour in a row then share one selection.
  if (made_ && colour == colour_) return;
  made_ = true;
  colour_ = colour;
  dc_.SelectPen(platform::SolidPen(colour, 1));
  if (target_) target_->SelectPen(platform::SolidPen(colour, 1));
}

}  // namespace render
