/*
 * Carries out the drawing calls of a device context on a 32-bit image. A painting call gets the
 * writable surface, shifts its logical points to device points, resolves its colour through the
 * palette and one-bit rules, and hands spans, polygons or pixels to the raster helpers together
 * with the clip and usually the selected raster operation. Clip rectangles are kept in device
 * coordinates and dropped when the surface changes, so a clip has to be set after the target is
 * chosen. Shapes are gathered into spans that do not overlap where it matters, because a mode such
 * as XOR would undo a pixel painted twice.
 */
#include "platform/draw/dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>


#include "platform/draw/bitmap.h"
#include "platform/draw/dcraster.h"
#include "platform/draw/palette.h"
#include "platform/draw/textdraw.h"

namespace platform {

namespace {

// Resolved colours carry no alpha, so code here that writes pixels directly has to add it.
constexpr std::uint32_t kAlphaOpaque = 0xFF000000u;

IntRect Normalized(int left, int top, int right, int bottom) {
  return IntRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
}

IntRect Intersect(const IntRect& a, const IntRect& b) {
  IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  // Rectangles that only touch, such as columns 0 to 10 and 10 to 20, share nothing. The result is
  // then the zero rectangle, never an inverted one.
  if (r.IsEmpty()) return IntRect{};
  return r;
}

// The parts of r outside hole (at most four disjoint rectangles).
void Subtract(const IntRect& r, const IntRect& hole, std::vector<IntRect>* out) {
  const IntRect cut = Intersect(r, hole);
  if (cut.IsEmpty()) {
    out->push_back(r);
    return;
  }
  // The bands above and below take the full width and the side pieces only the cut's height, so no
  // two overlap. Cutting (2, 3)-(5, 6) out of (0, 0)-(10, 10) leaves rows 0 to 3 and 6 to 10
  // whole, plus columns 0 to 2 and 5 to 10 of rows 3 to 6.
  const IntRect pieces[4] = {
      {r.left, r.top, r.right, cut.top},
      {r.left, cut.bottom, r.right, r.bottom},
      {r.left, cut.top, cut.left, cut.bottom},
      {cut.right, cut.top, r.right, cut.bottom},
  };
  for (const IntRect& p : pieces) {
    if (!p.IsEmpty()) out->push_back(p);
  }
}

// True when `area` inside the clip rectangles is the whole image: a fill of
// it may then be the image's own (which writes nothing into pixels never
// reached yet).
bool CoversImage(const Image& image, const IntRect& area, const std::vector<IntRect>& clip) {
  // Several rectangles could cover the image together, but answering false then costs only the
  // shortcut, not correctness.
  if (clip.size() != 1) return false;
  const IntRect part = Intersect(area, clip.front());
  return part.left <= 0 && part.top <= 0 && part.right >= image.Width() && part.bottom >= image.Height();
}

int KindOf(const std::vector<IntRect>& rects) {
  if (rects.empty()) return kNullRegion;
  return rects.size() == 1 ? kSimpleRegion : kComplexRegion;
}

}  // namespace

DeviceContext::~DeviceContext() = default;

// ---- State ------------------------------------------------------------------

Pen DeviceContext::SelectPen(const Pen& pen) { return std::exchange(pen_, pen); }

Brush DeviceContext::SelectBrush(const Brush& brush) { return std::exchange(brush_, brush); }

int DeviceContext::SetROP2(int mode) {
  // A mode out of range changes nothing and gives 0 instead of the previous mode.
  if (mode < kR2Black || mode > kR2White) return 0;
  return std::exchange(rop2_, mode);
}

int DeviceContext::SetPolyFillMode(int mode) {
  if (mode != kAlternate && mode != kWinding) return 0;
  return std::exchange(fillMode_, mode);
}

ColorRef DeviceContext::SetTextColor(ColorRef color) { return std::exchange(textColor_, color); }
ColorRef DeviceContext::SetBkColor(ColorRef color) { return std::exchange(bkColor_, color); }
int DeviceContext::SetBkMode(int mode) {
  if (mode != kTransparent && mode != platform::kOpaque) return 0;
  return std::exchange(bkMode_, mode);
}

FontDesc DeviceContext::SelectFont(const FontDesc& font) { return std::exchange(font_, font); }

unsigned DeviceContext::SetTextAlign(unsigned align) { return std::exchange(textAlign_, align); }

bool DeviceContext::SelectedFontIsTrueType() const { return text::FontIsTrueType(font_); }

IntPoint DeviceContext::GetTextExtent(std::string_view s) const { return text::TextExtent(font_, s); }

IntPoint DeviceContext::GetTextExtentUtf8(std::string_view s) const { return text::TextExtent(font_, s, true); }

bool DeviceContext::TextOut(int x, int y, std::string_view s) { return PaintText(x, y, s, false); }

bool DeviceContext::TextOutUtf8(int x, int y, std::string_view s) { return PaintText(x, y, s, true); }

// Glyphs are laid out as outlines in logical coordinates, shifted to the device and filled as
// polygons. Layout comes before the surface test, so a layout failure is reported even when there
// is nothing to draw on.
bool DeviceContext::PaintText(int x, int y, std::string_view s, bool utf8) {
  text::TextShape shape;
  if (!text::LayoutText(font_, textAlign_, x, y, s, &shape, utf8)) return false;
  Image* image = MutableSurface();
  if (image == nullptr || s.empty()) return true;
  for (IntPoint& p : shape.points) p = ToDevice(p.x, p.y);
  for (IntPoint& p : shape.cell) p = ToDevice(p.x, p.y);
  const std::vector<IntRect>& clip = ClipRects();
  const int contours = static_cast<int>(shape.counts.size());
  if (bkMode_ != kOpaque) {
    if (contours == 0) return true;
    const raster::Target ink{image, &clip, rop2_, DeviceRgb(textColor_)};
    // All contours go into one fill, because the hole of a letter can only come out when its inner
    // and outer contours are weighed together.
    raster::FillPolygons(ink, shape.points.data(), shape.counts.data(), contours, kWinding);
    return true;
  }
  // Opaque: the cell and the glyphs are drawn into a mask first, so that each
  // pixel is painted once, in the background or the text colour.
  IntRect box{shape.cell[0].x, shape.cell[0].y, shape.cell[0].x, shape.cell[0].y};
  // The box is half-open, hence the added one: a point at (7, 4) needs right 8 and bottom 5 to lie
  // inside.
  auto widen = [&](IntPoint p) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x + 1);
    box.bottom = std::max(box.bottom, p.y + 1);
  };
  for (const IntPoint& p : shape.cell) widen(p);
  // Glyph outlines may reach beyond the cell, so both sets of points widen the box.
  for (const IntPoint& p : shape.points) widen(p);
  // Only the part that can be painted is masked.
  IntRect reach{0, 0, 0, 0};
  // Builds the bounding box of the clip rectangles, with an empty box meaning none taken yet. Gaps
  // between the rectangles stay inside it; the real clip is applied when the pixels are painted.
  for (const IntRect& c : clip) {
    if (reach.IsEmpty()) {
      reach = c;
      continue;
    }
    reach = IntRect{std::min(reach.left, c.left), std::min(reach.top, c.top), std::max(reach.right, c.right),
                    std::max(reach.bottom, c.bottom)};
  }
  box = IntRect{std::max(box.left, reach.left), std::max(box.top, reach.top), std::min(box.right, reach.right),
                std::min(box.bottom, reach.bottom)};
  if (box.IsEmpty()) return true;
  constexpr std::uint32_t kMaskCell = 1, kMaskInk = 2;
  Image mask(box.Width(), box.Height(), 0);
  if (mask.IsNull()) return false;
  const std::vector<IntRect> whole{IntRect{0, 0, box.Width(), box.Height()}};
  // Takes the points by value, so the device coordinates in the shape stay as they are while the
  // copy moves to the mask's origin.
  auto shifted = [&](std::vector<IntPoint> pts) {
    for (IntPoint& p : pts) p = IntPoint{p.x - box.left, p.y - box.top};
    return pts;
  };
  const std::vector<IntPoint> cell = shifted({shape.cell, shape.cell + 4});
  const int cellCount = 4;
  // The mask uses copy mode and its own full clip, whatever the context has selected, so its
  // pixels hold exactly the two marks. The cell goes first because the ink has to replace it.
  raster::FillPolygons(raster::Target{&mask, &whole, kR2CopyPen, kMaskCell}, cell.data(), &cellCount, 1, kWinding);
  if (contours > 0) {
    const std::vector<IntPoint> ink = shifted(shape.points);
    raster::FillPolygons(raster::Target{&mask, &whole, kR2CopyPen, kMaskInk}, ink.data(), shape.counts.data(),
                         contours, kWinding);
  }
  const raster::Target back{image, &clip, rop2_, DeviceRgb(bkColor_)};
  const raster::Target ink{image, &clip, rop2_, DeviceRgb(textColor_)};
  for (int my = 0; my < mask.Height(); ++my) {
    for (int mx = 0; mx < mask.Width(); ++mx) {
      // Only the low 24 bits hold the mark; the alpha byte must not take part in the comparison.
      const std::uint32_t m = mask.Pixel(mx, my) & 0xFFFFFFu;
      if (m == kMaskInk) {
        raster::PaintPixel(ink, box.left + mx, box.top + my);
      } else if (m == kMaskCell) {
        raster::PaintPixel(back, box.left + mx, box.top + my);
      }
    }
  }
  return true;
}

const Palette* DeviceContext::SelectPalette(const Palette* palette) {
  return std::exchange(palette_, palette);
}

// No colour table is set here: the result is just the number of entries in the selected palette,
// or 0 without one.
int DeviceContext::RealizePalette() { return palette_ ? palette_->Size() : 0; }

DeviceCaps DeviceContext::GetDeviceCaps() const {
  DeviceCaps caps;
  caps.palette = paletteEmulation_;
  // Under palette emulation the count is the palette's size, or 256 while no palette with entries
  // is selected. A count set on the context overrides either, so it has to be applied last.
  if (paletteEmulation_) caps.colourCount = palette_ && palette_->Size() > 0 ? palette_->Size() : 256;
  if (colourCount_ != 0) caps.colourCount = colourCount_;
  caps.technology = printing_ ? kTechRasterPrinter : kTechRasterDisplay;
  caps.stretchDib = stretchDib_;
  return caps;
}

ColorRef DeviceContext::GetNearestColor(ColorRef color) const {
  const ColorRef rgb = color & 0x00FFFFFFu;
  if (paletteEmulation_ && palette_ != nullptr && palette_->Size() > 0) {
    return palette_->NearestColor(rgb);
  }
  return rgb;
}

// Every colour painted on the surface should pass through here, since it applies both the palette
// and the one-bit limit. On a monochrome surface grey 128, 128, 128 sums to 384 and turns white,
// while 127, 127, 127 sums to 381 and turns black.
std::uint32_t DeviceContext::DeviceRgb(ColorRef color) const {
  const std::uint32_t rgb = ColorRefToRgb32(GetNearestColor(color));
  if (!SurfaceIsMonochrome()) return rgb;
  // One bit per pixel: the nearer of black and white.
  const std::uint32_t sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
  return sum >= 3 * 128 ? 0xFFFFFFu : 0u;
}

// ---- Mapping ----------------------------------------------------------------

namespace {

// ToDevice for a list of points, with the origins' difference taken once
// (the same sum in 64 bits, so the same device points).
class DeviceShift {
 public:
  // Widening before the subtraction keeps origins far apart from overflowing. With a viewport
  // origin of 10 and a window origin of 4 the shift is 6, so logical 20 becomes device 26.
  DeviceShift(IntPoint windowOrg, IntPoint viewportOrg)
      : x_(static_cast<std::int64_t>(viewportOrg.x) - windowOrg.x),
        y_(static_cast<std::int64_t>(viewportOrg.y) - windowOrg.y) {}
  IntPoint operator()(const IntPoint& p) const {
    // The sum is clamped only at the end, so far-off points become values the raster code can take
    // instead of wrapping round.
    return IntPoint{raster::ClampCoord(p.x + x_), raster::ClampCoord(p.y + y_)};
  }

 private:
  std::int64_t x_;
  std::int64_t y_;
};

}  // namespace

IntPoint DeviceContext::SetWindowOrg(int x, int y) { return std::exchange(windowOrg_, IntPoint{x, y}); }

IntPoint DeviceContext::SetViewportOrg(int x, int y) {
  return std::exchange(viewportOrg_, IntPoint{x, y});
}

IntPoint DeviceContext::ToDevice(int x, int y) const {
  return DeviceShift(windowOrg_, viewportOrg_)(IntPoint{x, y});
}

// Unlike ToDevice this does not clamp, so DPtoLP with the same origins gives back the starting
// points as long as the sums fit an int.
void DeviceContext::LPtoDP(IntPoint* points, int count) const {
  for (int i = 0; i < count; ++i) {
    points[i].x += viewportOrg_.x - windowOrg_.x;
    points[i].y += viewportOrg_.y - windowOrg_.y;
  }
}

void DeviceContext::DPtoLP(IntPoint* points, int count) const {
  for (int i = 0; i < count; ++i) {
    points[i].x -= viewportOrg_.x - windowOrg_.x;
    points[i].y -= viewportOrg_.y - windowOrg_.y;
  }
}

void DeviceContext::LPtoDP(IntRect* rect) const {
  IntPoint p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  LPtoDP(p, 2);
  *rect = IntRect{p[0].x, p[0].y, p[1].x, p[1].y};
}

void DeviceContext::DPtoLP(IntRect* rect) const {
  IntPoint p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  DPtoLP(p, 2);
  *rect = IntRect{p[0].x, p[0].y, p[1].x, p[1].y};
}

// ---- Clipping ---------------------------------------------------------------

int DeviceContext::SurfaceWidth() const {
  const Image* s = Surface();
  return s ? s->Width() : 0;
}

int DeviceContext::SurfaceHeight() const {
  const Image* s = Surface();
  return s ? s->Height() : 0;
}

// Back to the unrestricted state, where ClipRects follows the surface's current size. The old
// rectangles may lie outside the new surface, and the drawing loops index rows by them unchecked.
void DeviceContext::SurfaceChanged() {
  clip_.clear();
  clipRestricted_ = false;
}

// The reference points into the context, so changing the clip or the surface while holding it
// changes or empties the list. An empty surface gives an empty list, which makes the painting
// loops do nothing.
const std::vector<IntRect>& DeviceContext::ClipRects() const {
  if (clipRestricted_) return clip_;
  const IntRect all{0, 0, SurfaceWidth(), SurfaceHeight()};
  if (all.IsEmpty()) {
    wholeSurface_.clear();
  } else if (wholeSurface_.size() != 1 || !(wholeSurface_[0] == all)) {
    wholeSurface_.assign(1, all);
  }
  return wholeSurface_;
}

// Starts the explicit list from the whole surface. The flag is needed besides the list because an
// empty restricted list means that nothing is visible, not that there is no clip. It is set after
// ClipRects is read, which would otherwise return the still unfilled list.
void DeviceContext::RestrictClip() {
  if (!clipRestricted_) {
    clip_ = ClipRects();
    clipRestricted_ = true;
  }
}

// Gives the bounding box in logical coordinates, so it moves with the origins although the stored
// clip does not. For a complex clip the box also contains hidden areas. A null rect asks only for
// the kind of region.
int DeviceContext::GetClipBox(IntRect* rect) const {
  const std::vector<IntRect>& rects = ClipRects();
  IntRect box{};
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const IntRect& r = rects[i];
    if (i == 0) {
      box = r;
    } else {
      box = IntRect{std::min(box.left, r.left), std::min(box.top, r.top),
                    std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
    }
  }
  if (!rects.empty()) DPtoLP(&box);
  if (rect) *rect = box;
  return KindOf(rects);
}

int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom) {
  RestrictClip();
  IntRect r = Normalized(left, top, right, bottom);
  // The rectangle is shifted once and stored in device coordinates, so a later change of origin
  // leaves the clip where it is on the surface.
  LPtoDP(&r);
  std::vector<IntRect> next;
  for (const IntRect& c : clip_) {
    const IntRect i = Intersect(c, r);
    if (!i.IsEmpty()) next.push_back(i);
  }
  clip_ = std::move(next);
  return KindOf(clip_);
}

int DeviceContext::ExcludeClipRect(int left, int top, int right, int bottom) {
  RestrictClip();
  IntRect r = Normalized(left, top, right, bottom);
  LPtoDP(&r);
  std::vector<IntRect> next;
  // Each rectangle may break into as many as four, so repeated exclusions lengthen the list that
  // every later drawing call walks. The pieces stay disjoint, which keeps any pixel from being
  // painted once per rectangle.
  for (const IntRect& c : clip_) Subtract(c, r, &next);
  clip_ = std::move(next);
  return KindOf(clip_);
}

int DeviceContext::ResetClipRegion() {
  SurfaceChanged();
  return KindOf(ClipRects());
}

bool DeviceContext::PtVisible(int x, int y) const {
  const IntPoint d = ToDevice(x, y);
  for (const IntRect& r : ClipRects()) {
    if (r.Contains(d.x, d.y)) return true;
  }
  return false;
}

// ---- Lines ------------------------------------------------------------------

namespace {

bool PenDraws(const Pen& pen) { return pen.style != kPenNull; }

}  // namespace

// The dashes of a one-pixel dashed pen: each segment is walked along its
// major axis and its "on" runs are drawn as thin lines between the points
// the whole segment passes, so every pixel is painted at most once.
namespace {

// Needs at least one point, as the first is read unchecked. The phase runs on from one segment to
// the next, so the pattern does not start afresh at each corner.
void DrawDashedLines(const raster::Target& target, const std::vector<IntPoint>& device) {
  constexpr int kPeriod = kPenDashOn + kPenDashOff;
  int phase = 0;  // pixels of the pattern already used
  IntPoint from = device[0];
  for (std::size_t i = 1; i < device.size(); ++i) {
    const IntPoint to = device[i];
    const std::int64_t dx = static_cast<std::int64_t>(to.x) - from.x;
    const std::int64_t dy = static_cast<std::int64_t>(to.y) - from.y;
    // The longer side counts the steps. It is 0 for a repeated point; the loop below then does not
    // run and the division by n never happens.
    const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    // Point of step k, rounded to the nearest pixel.
    auto at = [&](std::int64_t k) {
      // Halves round away from zero on both sides, so mirrored lines get mirrored pixels. With n =
      // 4 and dy = 2, step 1 gives v = 2 and (4 + 4) / 8 = 1; with dy = -2 it gives -1.
      auto round = [n](std::int64_t v) { return v >= 0 ? (2 * v + n) / (2 * n) : -((-2 * v + n) / (2 * n)); };
      return IntPoint{from.x + static_cast<int>(round(k * dx)), from.y + static_cast<int>(round(k * dy))};
    };
    for (std::int64_t k = 0; k < n;) {
      const int inPeriod = phase % kPeriod;
      const bool on = inPeriod < kPenDashOn;
      // A run stops at the next change of the pattern or at the segment's end, whichever comes
      // first. A dash cut by a corner goes on in the next segment through the phase.
      const std::int64_t run = std::min<std::int64_t>(n - k, on ? kPenDashOn - inPeriod : kPeriod - inPeriod);
      if (on) raster::DrawThinLine(target, at(k), at(k + run));
      k += run;
      phase = (phase + static_cast<int>(run)) % kPeriod;
    }
    from = to;
  }
}

}  // namespace

IntPoint DeviceContext::MoveTo(int x, int y) { return std::exchange(position_, IntPoint{x, y}); }

bool DeviceContext::LineTo(int x, int y) {
  const IntPoint from = position_;
  // The position moves even when the pen draws nothing or there is no surface, so following lines
  // still start in the right place.
  position_ = IntPoint{x, y};
  const IntPoint pts[2] = {from, position_};
  return DeviceContext::Polyline(pts, 2);
}

bool DeviceContext::Polyline(const IntPoint* points, int count) {
  if (points == nullptr || count < 2) return false;
  Image* image = MutableSurface();
  if (image == nullptr || !PenDraws(pen_)) return true;
  const std::vector<IntRect>& clip = ClipRects();
  const raster::Target target{image, &clip, rop2_, DeviceRgb(pen_.color)};
  // Tested before the width, so a dashed pen is drawn one pixel wide whatever its width says.
  if (pen_.style == kPenDash) {
    std::vector<IntPoint> device(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) device[static_cast<std::size_t>(i)] = ToDevice(points[i].x, points[i].y);
    DrawDashedLines(target, device);
    return true;
  }
  if (pen_.width <= 1) {
    // Each point is mapped once; it ends one segment and starts the next. A
    // point repeating the one before it (a joint stored twice) has no
    // segment to draw.
    const raster::ThinLines lines(target);
    const DeviceShift toDevice(windowOrg_, viewportOrg_);
    IntPoint from = toDevice(points[0]);
    for (int i = 0; i + 1 < count; ++i) {
      // Skipping needs no update of the start point, since equal logical points map to the same
      // device point.
      if (points[i + 1] == points[i]) continue;
      const IntPoint to = toDevice(points[i + 1]);
      lines.Draw(from, to);
      from = to;
    }
    return true;
  }
  // A wide line is one shape: every pixel it covers is written once.
  raster::SpanSet spans;
  for (int i = 0; i + 1 < count; ++i) {
    raster::AddWideSegment(&spans, ToDevice(points[i].x, points[i].y),
                           ToDevice(points[i + 1].x, points[i + 1].y), pen_.width, 0,
                           image->Height());
  }
  spans.Paint(target);
  return true;
}

// ---- Polygons ---------------------------------------------------------------

bool DeviceContext::PolyPolygon(const IntPoint* points, const int* counts, int polygonCount) {
  if (points == nullptr || counts == nullptr || polygonCount < 1) return false;
  int total = 0;
  for (int k = 0; k < polygonCount; ++k) {
    // The counts are checked and summed before any point is read, and a bad one rejects the whole
    // call with nothing painted.
    if (counts[k] < 2) return false;
    total += counts[k];
  }
  Image* image = MutableSurface();
  if (image == nullptr) return true;
  // Kept from call to call: texts fill a polygon for every glyph.
  thread_local std::vector<IntPoint> device;
  // Resizing keeps the capacity, and each element is overwritten below, so nothing of an earlier
  // call is used. Being per thread, the buffer needs no lock.
  device.resize(static_cast<std::size_t>(total));
  const DeviceShift toDevice(windowOrg_, viewportOrg_);
  for (int i = 0; i < total; ++i) device[static_cast<std::size_t>(i)] = toDevice(points[i]);
  const std::vector<IntRect>& clip = ClipRects();
  if (brush_.style != kBrushNull) {
    const raster::Target fill{image, &clip, rop2_, DeviceRgb(brush_.color)};
    // The fill comes before the outline, which is meant to lie on top of the polygon's edge.
    raster::FillPolygons(fill, device.data(), counts, polygonCount, fillMode_);
  }
  if (!PenDraws(pen_)) return true;
  const raster::Target outline{image, &clip, rop2_, DeviceRgb(pen_.color)};
  raster::SpanSet spans;
  const raster::ThinLines thin(outline);
  const IntPoint* p = device.data();
  for (int k = 0; k < polygonCount; ++k) {
    const int n = counts[k];
    for (int i = 0; i < n; ++i) {
      const IntPoint a = p[i];
      // The remainder closes the polygon: in a triangle the edge from point 2 goes back to point
      // 0.
      const IntPoint b = p[(i + 1) % n];
      if (pen_.width <= 1) {
        thin.Draw(a, b);
      } else {
        raster::AddWideSegment(&spans, a, b, pen_.width, 0, image->Height());
      }
    }
    p += n;
  }
  // Wide edges of all polygons are painted together, so crossings and corners are written once.
  // For thin pens the set is empty, their edges being drawn already.
  spans.Paint(outline);
  return true;
}

bool DeviceContext::Polygon(const IntPoint* points, int count) {
  return DeviceContext::PolyPolygon(points, &count, 1);
}

// ---- Rectangles -------------------------------------------------------------

bool DeviceContext::Rectangle(int left, int top, int right, int bottom) {
  Image* image = MutableSurface();
  if (image == nullptr) return true;
  const IntPoint a = ToDevice(left, top);
  const IntPoint b = ToDevice(right, bottom);
  IntRect r = Normalized(a.x, a.y, b.x, b.y);
  const std::vector<IntRect>& clip = ClipRects();
  IntRect inner = r;
  if (!PenDraws(pen_)) {
    // Without a pen the last column and row stay unpainted: a rectangle from 0 to 10 is filled
    // from 0 to 9.
    inner.right -= 1;
    inner.bottom -= 1;
  } else {
    const int w = std::max(pen_.width, 1);
    IntRect outer = r;
    // With width 3 and sides at 10 and 20 the outer edges become 9 and 21 and the inner ones 12
    // and 18. The strokes then cover pixels 9 to 11 and 18 to 20, centred on 10 and 19. An
    // inside-frame pen keeps the given rectangle as its outer edge.
    if (pen_.style != kPenInsideFrame && w > 1) {
      // A wide pen straddles the frame.
      outer = IntRect{r.left - w / 2, r.top - w / 2, r.right - 1 + (w - w / 2),
                      r.bottom - 1 + (w - w / 2)};
    }
    inner = IntRect{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    const raster::Target pen{image, &clip, rop2_, DeviceRgb(pen_.color)};
    raster::SpanSet ring;
    for (int y = outer.top; y < outer.bottom; ++y) {
      // A pen thick enough to meet itself leaves no interior, and each row is then one full span.
      // Otherwise the top and bottom rows are full and the rows between get two side strips, with
      // no pixel added twice.
      if (inner.IsEmpty() || y < inner.top || y >= inner.bottom) {
        ring.Add(y, outer.left, outer.right);
      } else {
        ring.Add(y, outer.left, inner.left);
        ring.Add(y, inner.right, outer.right);
      }
    }
    ring.Paint(pen);
  }
  // The interior starts where the frame ends, so pen and brush never meet on a pixel and the
  // raster operation acts once on each.
  if (brush_.style != kBrushNull && !inner.IsEmpty()) {
    const raster::Target fill{image, &clip, rop2_, DeviceRgb(brush_.color)};
    for (int y = inner.top; y < inner.bottom; ++y) raster::PaintSpan(fill, y, inner.left, inner.right);
  }
  return true;
}

namespace {

// The pixels of row y whose centres lie in the ellipse inscribed in r
// shrunk by inset on every side: [x0, x1), empty when none.
std::pair<int, int> EllipseRowSpan(const IntRect& r, int inset, int y) {
  const double a = r.Width() / 2.0 - inset;
  const double b = r.Height() / 2.0 - inset;
  // An inset as large as the radius leaves no ellipse, and stopping here also prevents a division
  // by a zero height.
  if (!(a > 0.0) || !(b > 0.0)) return {0, 0};
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  const double dy = (y + 0.5 - cy) / b;
  if (dy * dy > 1.0) return {0, 0};
  // Solves the ellipse equation at the row's centre. In a 4 by 4 box at the origin, row 0 has dy =
  // -0.75 and half about 1.32, which gives columns 1 and 2; row 1 has half about 1.94 and gives
  // all four.
  const double half = a * std::sqrt(1.0 - dy * dy);
  const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
  const int x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
  return x1 > x0 ? std::pair{x0, x1} : std::pair{0, 0};
}

}  // namespace

bool DeviceContext::Ellipse(int left, int top, int right, int bottom) {
  Image* image = MutableSurface();
  if (image == nullptr) return true;
  const IntPoint a = ToDevice(left, top);
  const IntPoint b = ToDevice(right, bottom);
  const IntRect r = Normalized(a.x, a.y, b.x, b.y);
  if (r.IsEmpty()) return true;
  const std::vector<IntRect>& clip = ClipRects();
  // With no pen the ring is 0, the inner span equals the outer one and the brush fills the whole
  // ellipse.
  const int ring = PenDraws(pen_) ? std::max(pen_.width, 1) : 0;
  raster::SpanSet outline;
  raster::SpanSet inside;
  for (int y = r.top; y < r.bottom; ++y) {
    const auto [o0, o1] = EllipseRowSpan(r, 0, y);
    if (o1 <= o0) continue;
    const auto [i0, i1] = ring > 0 ? EllipseRowSpan(r, ring, y) : std::pair{o0, o1};
    // Rows near the top and bottom miss the inner ellipse, so the whole span belongs to the
    // outline.
    if (i1 <= i0) {
      outline.Add(y, o0, o1);
      continue;
    }
    if (o0 < i0) outline.Add(y, o0, i0);
    if (i1 < o1) outline.Add(y, i1, o1);
    inside.Add(y, i0, i1);
  }
  if (ring > 0) outline.Paint(raster::Target{image, &clip, rop2_, DeviceRgb(pen_.color)});
  if (brush_.style != kBrushNull) inside.Paint(raster::Target{image, &clip, rop2_, DeviceRgb(brush_.color)});
  return true;
}

// Uses the brush passed in and plain copying; the context's selected brush and raster operation
// have no part in it.
bool DeviceContext::FillRect(const IntRect& rect, const Brush& brush) {
  Image* image = MutableSurface();
  if (image == nullptr || brush.style == kBrushNull) return true;
  const IntPoint a = ToDevice(rect.left, rect.top);
  const IntPoint b = ToDevice(rect.right, rect.bottom);
  const IntRect r = Normalized(a.x, a.y, b.x, b.y);
  const std::vector<IntRect>& clip = ClipRects();
  const raster::Target fill{image, &clip, kR2CopyPen, DeviceRgb(brush.color)};
  // The shortcut is right only because a plain copy does not depend on the pixels already there.
  if (CoversImage(*image, r, clip)) {
    image->Fill(kAlphaOpaque | fill.rgb);
    return true;
  }
  for (int y = r.top; y < r.bottom; ++y) raster::PaintSpan(fill, y, r.left, r.right);
  return true;
}

// ---- Pixels -----------------------------------------------------------------

ColorRef DeviceContext::SetPixel(int x, int y, ColorRef color) {
  if (!PtVisible(x, y)) return kClrInvalid;
  Image* image = MutableSurface();
  const std::uint32_t rgb = DeviceRgb(color);
  if (image != nullptr) {
    const std::vector<IntRect>& clip = ClipRects();
    const IntPoint d = ToDevice(x, y);
    raster::PaintPixel(raster::Target{image, &clip, rop2_, rgb}, d.x, d.y);
  }
  // Returns the requested colour as the surface can show it, which is not what the pixel now holds
  // when a raster operation mixed it with the old value.
  return Rgb32ToColorRef(rgb);
}

bool DeviceContext::SetPixelV(int x, int y, ColorRef color) {
  return DeviceContext::SetPixel(x, y, color) != kClrInvalid;
}

ColorRef DeviceContext::GetPixel(int x, int y) const {
  const Image* image = Surface();
  // The visibility test also keeps the row and column below within the image, as the clip starts
  // from the surface's bounds.
  if (image == nullptr || !PtVisible(x, y)) return kClrInvalid;
  const IntPoint d = ToDevice(x, y);
  const auto* line = image->Row(d.y);
  return Rgb32ToColorRef(line[d.x]);
}

// ---- Block transfers --------------------------------------------------------

namespace {

// Bits 16 to 23 of the code are the truth table over pattern, source and destination. For 0xCC, a
// source copy, the two sides are 0x33 and 0x00, so the source counts; for 0xF0, a pattern copy,
// both are 0x30 and it does not.
bool RopUsesSource(std::uint32_t rop) {
  const std::uint32_t index = (rop >> 16) & 0xFF;
  // The result does not depend on the source when swapping source bits
  // (bit 1 of the table index) leaves the table unchanged.
  return ((index >> 2) & 0x33u) != (index & 0x33u);
}

}  // namespace

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                           int ySrc, std::uint32_t rop) {
  Image* image = MutableSurface();
  if (width < 0 || height < 0) return false;
  const bool usesSource = RopUsesSource(rop);
  const Image* srcImage = source ? source->Surface() : nullptr;
  // A missing source is an error only when the operation reads it. A source context that merely
  // has no surface counts as success with nothing drawn.
  if (usesSource && source == nullptr) return false;
  if (image == nullptr || width == 0 || height == 0) return true;
  if (usesSource && srcImage == nullptr) return true;

  const IntPoint d0 = ToDevice(x, y);
  IntRect dst{d0.x, d0.y, d0.x + width, d0.y + height};
  IntPoint s0{0, 0};
  Image srcCopy;
  const Image* from = srcImage;
  if (usesSource) {
    // The source position goes through the source context's own origins, not this one's.
    s0 = source->ToDevice(xSrc, ySrc);
    // Keep the destination to where the source has pixels.
    const IntRect srcRect{s0.x, s0.y, s0.x + width, s0.y + height};
    const IntRect srcValid = Intersect(srcRect, IntRect{0, 0, srcImage->Width(), srcImage->Height()});
    if (srcValid.IsEmpty()) return true;
    // Whatever is cut off the source is cut off the destination at the same side. With s0.x = -3
    // and d0.x = 50, source column 0 is the first valid one and lands on column 53.
    dst = Intersect(dst, IntRect{srcValid.left - s0.x + d0.x, srcValid.top - s0.y + d0.y,
                                 srcValid.right - s0.x + d0.x, srcValid.bottom - s0.y + d0.y});
    // A copy, so that overlapping transfers within one surface read the
    // original pixels.
    if (srcImage == image) {
      srcCopy = srcImage->Copy(srcValid.left, srcValid.top, srcValid.Width(), srcValid.Height());
      from = &srcCopy;
      // Coordinates now count from the copy's corner: a transfer from column 20 reads the copy
      // from column 0.
      s0 = IntPoint{s0.x - srcValid.left, s0.y - srcValid.top};
    }
  }
  const std::uint32_t pattern = DeviceRgb(brush_.color);
  // Colour and monochrome surfaces meet through the background and text
  // colours: into one bit, the source's background colour is white and
  // everything else black; out of one bit, white becomes this context's
  // background colour and black its text colour.
  enum class Translate { kNone, kToMono, kFromMono };
  Translate translate = Translate::kNone;
  std::uint32_t sourceBackground = 0;
  std::uint32_t fromWhite = 0;
  std::uint32_t fromBlack = 0;
  if (usesSource && SurfaceIsMonochrome() && !source->SurfaceIsMonochrome()) {
    translate = Translate::kToMono;
    // Resolved through the source's palette, as that is how its pixels were coloured; the match
    // below is exact.
    sourceBackground = ColorRefToRgb32(source->GetNearestColor(source->bkColor_));
  } else if (usesSource && !SurfaceIsMonochrome() && source->SurfaceIsMonochrome()) {
    translate = Translate::kFromMono;
    fromWhite = DeviceRgb(bkColor_);
    fromBlack = DeviceRgb(textColor_);
  }
  // A source of one colour not yet written copies as a fill, which leaves
  // both images' pixels unreached where they were.
  if (usesSource && rop == kSrcCopy && translate == Translate::kNone && from->IsUniform()) {
    const std::vector<IntRect>& clip = ClipRects();
    if (CoversImage(*image, dst, clip)) {
      image->Fill(from->UniformPixel());
      return true;
    }
    const std::uint32_t pixel = from->UniformPixel();
    for (const IntRect& c : clip) {
      const IntRect r = Intersect(dst, c);
      for (int row = r.top; row < r.bottom; ++row) std::fill(image->Row(row) + r.left, image->Row(row) + r.right, pixel);
    }
    return true;
  }
  for (const IntRect& c : ClipRects()) {
    const IntRect r = Intersect(dst, c);
    for (int row = r.top; row < r.bottom; ++row) {
      auto* out = image->Row(row);
      const std::uint32_t* in = nullptr;
      // The pointer is shifted so that it takes destination columns as index: with d0.x = 50 and
      // s0.x = 8, in[55] is source column 13.
      if (usesSource) {
        in = from->Row(row - d0.y + s0.y) + (s0.x - d0.x);
      }
      if (rop == kSrcCopy && translate == Translate::kNone) {
        // memcpy needs separate memory, which the copy made for a transfer within one surface
        // provides. All four bytes are taken, so the source's alpha comes along.
        std::memcpy(out + r.left, in + r.left, static_cast<std::size_t>(r.Width()) * 4);
        continue;
      }
      for (int col = r.left; col < r.right; ++col) {
        // Alpha is dropped before translating and combining, since a comparison with the
        // background colour or with 0 would fail with it.
        std::uint32_t s = in ? (in[col] & 0x00FFFFFFu) : 0;
        if (translate == Translate::kToMono)
          s = s == sourceBackground ? 0xFFFFFFu : 0u;
        else if (translate == Translate::kFromMono)
          s = s != 0 ? fromWhite : fromBlack;
        const std::uint32_t d = out[col] & 0x00FFFFFFu;
        // The codes the mask composition runs on every pixel, spelt out.
        std::uint32_t result;
        switch (rop) {
          case kSrcCopy: result = s; break;
          case kSrcInvert: result = s ^ d; break;
          case kSrcAnd: result = s & d; break;
          case kSrcPaint: result = s | d; break;
          default: result = raster::ApplyRop3(rop, pattern, s, d); break;
        }
        out[col] = kAlphaOpaque | result;
      }
    }
  }
  return true;
}

int DeviceContext::StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
                                 int hSrc, const std::uint8_t* bits, std::size_t size,
                                 const DibInfoHeader& header, std::uint32_t rop) {
  if (!IsSupportedDib24(header) || bits == nullptr) return 0;
  const int w = header.width;
  // A negative height marks rows stored top first; the absolute value is the row count.
  const int h = header.height < 0 ? -header.height : header.height;
  const std::size_t stride = DibRowStride(w, 24);
  // Checked for the whole picture up front, so the loops can read any row and column in range
  // without further tests.
  if (size < stride * static_cast<std::size_t>(h)) return 0;
  if (wDst <= 0 || hDst <= 0 || wSrc <= 0 || hSrc <= 0) return 0;
  Image* image = MutableSurface();
  if (image == nullptr) return hDst;
  const std::uint32_t pattern = DeviceRgb(brush_.color);
  const IntPoint d0 = ToDevice(xDst, yDst);
  const IntRect dst{d0.x, d0.y, d0.x + wDst, d0.y + hDst};
  for (const IntRect& c : ClipRects()) {
    const IntRect r = Intersect(dst, c);
    for (int row = r.top; row < r.bottom; ++row) {
      // Takes the nearest source row by truncation: two rows stretched to four are read as 0, 0,
      // 1, 1. The product is formed in 64 bits so that large sizes do not overflow.
      const std::int64_t sy = ySrc + (static_cast<std::int64_t>(row - d0.y) * hSrc) / hDst;
      if (sy < 0 || sy >= h) continue;
      // A positive height stores the bottom row first, so in a picture of 10 rows the top one is
      // memory row 9.
      const std::int64_t memRow = header.height > 0 ? h - 1 - sy : sy;
      const std::uint8_t* line = bits + static_cast<std::size_t>(memRow) * stride;
      auto* out = image->Row(row);
      for (int col = r.left; col < r.right; ++col) {
        const std::int64_t sx = xSrc + (static_cast<std::int64_t>(col - d0.x) * wSrc) / wDst;
        // Parts of the source rectangle outside the picture leave the destination pixels as they
        // were.
        if (sx < 0 || sx >= w) continue;
        const std::uint8_t* px = line + sx * 3;
        // The bytes of a pixel lie in the order blue, green, red.
        const std::uint32_t s = (static_cast<std::uint32_t>(px[2]) << 16) |
                                (static_cast<std::uint32_t>(px[1]) << 8) | px[0];
        out[col] = kAlphaOpaque | (rop == kSrcCopy ? s : raster::ApplyRop3(rop, pattern, s, out[col] & 0x00FFFFFFu));
      }
    }
  }
  // The requested height is returned even when clipping hid some or all of the rows.
  return hDst;
}

int DeviceContext::SetDIBitsToDevice(int xDst, int yDst, int width, int height, int xSrc, int ySrc,
                                     const std::uint8_t* bits, std::size_t size,
                                     const DibInfoHeader& header) {
  // Equal source and destination sizes turn the scaling into one pixel for one.
  return StretchDIBits(xDst, yDst, width, height, xSrc, ySrc, width, height, bits, size, header,
                       kSrcCopy);
}

// ---- ImageDC ----------------------------------------------------------------

ImageDC::ImageDC() = default;

// The context owns this image and draws on it through the plain pointer that also serves for
// borrowed ones.
ImageDC::ImageDC(int width, int height, ColorRef fill)
    : owned_(std::make_unique<platform::Image>(width, height, kAlphaOpaque | ColorRefToRgb32(fill))) {
  image_ = owned_.get();
}

// The image is borrowed, so the caller has to keep it alive for as long as the context draws on
// it.
ImageDC::ImageDC(platform::Image* image) { SetTarget(image); }

ImageDC::~ImageDC() = default;

// An image the context owns is not freed by pointing it elsewhere; it lasts as long as the
// context. The clip is dropped because it was cut to the former image's size.
void ImageDC::SetTarget(platform::Image* image) {
  image_ = image;
  SurfaceChanged();
}

}  // namespace platform
