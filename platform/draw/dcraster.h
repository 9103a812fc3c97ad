#pragma once
// Pixel-exact rasterisation behind the device contexts (device pixels only).
// Internal to the platform layer.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/draw/dc.h"

namespace platform::raster {

// Device coordinates are clamped to this range so that the exact integer
// arithmetic below cannot overflow.
inline constexpr std::int32_t kCoordLimit = 1 << 26;
// Inline: every point of every drawing call passes through it.
inline std::int32_t ClampCoord(std::int64_t v) {
  return static_cast<std::int32_t>(v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v));
}

// The binary raster operation on 24-bit RGB values.
std::uint32_t ApplyRop2(int rop, std::uint32_t pen, std::uint32_t dst);
// The ternary raster operation (the code's index byte) on 24-bit values.
std::uint32_t ApplyRop3(std::uint32_t rop, std::uint32_t pattern, std::uint32_t src,
                        std::uint32_t dst);

// Where and how pixels are written.
struct Target {
  Image* image = nullptr;
  const std::vector<IntRect>* clip = nullptr;  // disjoint device rectangles
  int rop = kR2CopyPen;
  std::uint32_t rgb = 0;  // 0x00RRGGBB
};

// Writes pixels [x0, x1) of row y that lie in the clip region.
void PaintSpan(const Target& target, int y, int x0, int x1);
void PaintPixel(const Target& target, int x, int y);

// Horizontal spans gathered from several shapes, painted once each.
class SpanSet {
 public:
  void Add(int y, int x0, int x1);  // [x0, x1)
  void Paint(const Target& target) const;
  bool Empty() const { return rows_.empty(); }

 private:
  std::map<int, std::vector<std::pair<int, int>>> rows_;
};

// 1-pixel lines into one target: the clip bounds and the image rows are
// looked up once for all the lines drawn.
class ThinLines {
 public:
  explicit ThinLines(const Target& target);
  // A 1-pixel line from a towards b, leaving out b.
  void Draw(IntPoint a, IntPoint b) const;

 private:
  Target target_;
  bool drawable_ = false;
  IntRect box_{};     // the clip region's bounds
  IntRect bounds_{};  // those bounds within the image
  std::uint32_t* bits_ = nullptr;
  std::int64_t stride_ = 0;
  bool oneRect_ = false;
  bool copy_ = false;
  std::uint32_t pixel_ = 0;
};

// A 1-pixel line from a towards b, leaving out b.
void DrawThinLine(const Target& target, IntPoint a, IntPoint b);
// Pixels whose centres lie within width / 2 of the segment (round ends),
// limited to the rows [rowMin, rowMax).
void AddWideSegment(SpanSet* spans, IntPoint a, IntPoint b, int width, int rowMin, int rowMax);
// Scan fill of the polygons (each implicitly closed) by the fill mode: a
// pixel is inside when its centre is, edges taken half-open.
void FillPolygons(const Target& target, const IntPoint* points, const int* counts, int polygonCount,
                  int fillMode);

}  // namespace platform::raster
