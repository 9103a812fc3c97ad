/*
 * Keeps a log of drawing and state calls while the base context still carries them out. Each
 * logged override first appends an entry through Record, then forwards the same arguments to
 * DeviceContext and returns its result. The order matters: an entry shows the state in force
 * before its own call takes effect. The log grows until it is cleared, and tests read it whole,
 * filtered by name or as a count.
 */
#include "platform/draw/recordingdc.h"

#include <algorithm>

#include "platform/draw/bitmap.h"

namespace platform {

// Negative sizes become 0, so the surface never reports a size below zero.
RecordingDC::RecordingDC(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

// The stored size stays 0 because the image's own size is used instead. The image is not owned and
// must outlive its use here; a null one leaves an empty surface without pixels.
RecordingDC::RecordingDC(Image* image) : width_(0), height_(0), image_(image) {}

// Asked of the image on every call, so the answer follows the image if its size changes.
int RecordingDC::SurfaceWidth() const { return image_ ? image_->Width() : width_; }
int RecordingDC::SurfaceHeight() const { return image_ ? image_->Height() : height_; }

void RecordingDC::Record(const char* name, std::vector<std::int64_t> args, std::vector<IntPoint> points,
                         std::string text) {
  // Pen, brush and raster mode are copied by value, so later selections do not alter entries
  // already logged.
  calls_.push_back(DcCall{name, std::move(args), std::move(points), GetPen(), GetBrush(), GetROP2(), std::move(text)});
}

// Returns copies, which stay usable after Clear or further recording.
std::vector<DcCall> RecordingDC::CallsNamed(const std::string& name) const {
  std::vector<DcCall> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [&](const DcCall& c) { return c.name == name; });
  return out;
}

int RecordingDC::CountOf(const std::string& name) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [&](const DcCall& c) { return c.name == name; }));
}

Pen RecordingDC::SelectPen(const Pen& pen) {
  // The new pen is in the arguments, while the entry's own pen field still holds the one being
  // replaced. SelectBrush and SetROP2 follow the same pattern.
  Record("SelectPen", {pen.style, pen.width, pen.color});
  return DeviceContext::SelectPen(pen);
}

Brush RecordingDC::SelectBrush(const Brush& brush) {
  Record("SelectBrush", {brush.style, brush.color});
  return DeviceContext::SelectBrush(brush);
}

int RecordingDC::SetROP2(int mode) {
  Record("SetROP2", {mode});
  return DeviceContext::SetROP2(mode);
}

int RecordingDC::SetPolyFillMode(int mode) {
  Record("SetPolyFillMode", {mode});
  return DeviceContext::SetPolyFillMode(mode);
}

ColorRef RecordingDC::SetTextColor(ColorRef color) {
  Record("SetTextColor", {color});
  return DeviceContext::SetTextColor(color);
}

FontDesc RecordingDC::SelectFont(const FontDesc& font) {
  // The face name travels in the text field, since the arguments hold only numbers; italic is
  // stored as 1 or 0.
  Record("SelectFont", {font.height, font.width, font.escapement, font.orientation, font.weight, font.italic ? 1 : 0},
         {}, font.faceName);
  return DeviceContext::SelectFont(font);
}

unsigned RecordingDC::SetTextAlign(unsigned align) {
  Record("SetTextAlign", {align});
  return DeviceContext::SetTextAlign(align);
}

bool RecordingDC::TextOut(int x, int y, std::string_view text) {
  // The position is logged twice, as arguments and as a point, so a check may use either.
  Record("TextOut", {x, y}, {IntPoint{x, y}}, std::string(text));
  return DeviceContext::TextOut(x, y, text);
}

ColorRef RecordingDC::SetBkColor(ColorRef color) {
  Record("SetBkColor", {color});
  return DeviceContext::SetBkColor(color);
}

int RecordingDC::SetBkMode(int mode) {
  Record("SetBkMode", {mode});
  return DeviceContext::SetBkMode(mode);
}

const Palette* RecordingDC::SelectPalette(const Palette* palette) {
  // Only whether a palette was given is logged, not which one or its colours.
  Record("SelectPalette", {palette != nullptr ? 1 : 0});
  return DeviceContext::SelectPalette(palette);
}

int RecordingDC::RealizePalette() {
  Record("RealizePalette", {});
  return DeviceContext::RealizePalette();
}

IntPoint RecordingDC::SetWindowOrg(int x, int y) {
  Record("SetWindowOrg", {x, y});
  return DeviceContext::SetWindowOrg(x, y);
}

IntPoint RecordingDC::SetViewportOrg(int x, int y) {
  Record("SetViewportOrg", {x, y});
  return DeviceContext::SetViewportOrg(x, y);
}

int RecordingDC::IntersectClipRect(int left, int top, int right, int bottom) {
  Record("IntersectClipRect", {left, top, right, bottom});
  return DeviceContext::IntersectClipRect(left, top, right, bottom);
}

int RecordingDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  Record("ExcludeClipRect", {left, top, right, bottom});
  return DeviceContext::ExcludeClipRect(left, top, right, bottom);
}

int RecordingDC::ResetClipRegion() {
  Record("ResetClipRegion", {});
  return DeviceContext::ResetClipRegion();
}

IntPoint RecordingDC::MoveTo(int x, int y) {
  // The target is logged as a point and the arguments stay empty, so checks must look in points.
  Record("MoveTo", {}, {IntPoint{x, y}});
  return DeviceContext::MoveTo(x, y);
}

bool RecordingDC::LineTo(int x, int y) {
  // The start is read before the base call moves the current position. After MoveTo(1, 2),
  // LineTo(5, 6) logs the points (1, 2) and (5, 6), a complete segment.
  Record("LineTo", {}, {GetCurrentPosition(), IntPoint{x, y}});
  return DeviceContext::LineTo(x, y);
}

bool RecordingDC::Polyline(const IntPoint* points, int count) {
  // A null pointer or a count of 0 or less logs no points, but the count is logged as passed.
  // Polygon does the same.
  Record("Polyline", {count}, points && count > 0 ? std::vector<IntPoint>(points, points + count)
                                                  : std::vector<IntPoint>{});
  return DeviceContext::Polyline(points, count);
}

bool RecordingDC::Polygon(const IntPoint* points, int count) {
  Record("Polygon", {count}, points && count > 0 ? std::vector<IntPoint>(points, points + count)
                                                 : std::vector<IntPoint>{});
  return DeviceContext::Polygon(points, count);
}

bool RecordingDC::PolyPolygon(const IntPoint* points, const int* counts, int polygonCount) {
  // The braces make a list of one element, the polygon count, rather than a vector of that length.
  // Counts of 3 and 4 give the arguments 2, 3, 4 and seven points.
  std::vector<std::int64_t> args{polygonCount};
  int total = 0;
  for (int k = 0; counts && k < polygonCount; ++k) {
    args.push_back(counts[k]);
    // A negative count adds nothing to the total, so it cannot shorten the range of points copied;
    // the argument list still shows it.
    total += std::max(counts[k], 0);
  }
  Record("PolyPolygon", std::move(args),
         points && total > 0 ? std::vector<IntPoint>(points, points + total) : std::vector<IntPoint>{});
  return DeviceContext::PolyPolygon(points, counts, polygonCount);
}

bool RecordingDC::Rectangle(int left, int top, int right, int bottom) {
  Record("Rectangle", {left, top, right, bottom});
  return DeviceContext::Rectangle(left, top, right, bottom);
}

bool RecordingDC::Ellipse(int left, int top, int right, int bottom) {
  Record("Ellipse", {left, top, right, bottom});
  return DeviceContext::Ellipse(left, top, right, bottom);
}

bool RecordingDC::FillRect(const IntRect& rect, const Brush& brush) {
  // The brush passed in goes into the arguments because the entry's brush field holds the selected
  // one, which may differ.
  Record("FillRect", {rect.left, rect.top, rect.right, rect.bottom, brush.style, brush.color});
  return DeviceContext::FillRect(rect, brush);
}

ColorRef RecordingDC::SetPixel(int x, int y, ColorRef color) {
  Record("SetPixel", {color}, {IntPoint{x, y}});
  return DeviceContext::SetPixel(x, y, color);
}

bool RecordingDC::SetPixelV(int x, int y, ColorRef color) {
  Record("SetPixelV", {color}, {IntPoint{x, y}});
  return DeviceContext::SetPixelV(x, y, color);
}

bool RecordingDC::BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                         int ySrc, std::uint32_t rop) {
  // The source context is not logged, only the rectangle, the source origin and the raster
  // operation.
  Record("BitBlt", {x, y, width, height, xSrc, ySrc, rop});
  return DeviceContext::BitBlt(x, y, width, height, source, xSrc, ySrc, rop);
}

int RecordingDC::StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
                               int hSrc, const std::uint8_t* bits, std::size_t size,
                               const DibInfoHeader& header, std::uint32_t rop) {
  // The pixel data, its size and the header are left out of the entry, so it tells where the
  // picture goes but not what it shows.
  Record("StretchDIBits", {xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, rop});
  return DeviceContext::StretchDIBits(xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, bits, size,
                                      header, rop);
}

}  // namespace platform
