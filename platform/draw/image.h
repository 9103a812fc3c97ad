#pragma once
// The platform's own image: `Width()` x `Height()` 32-bit pixels 0xffRRGGBB,
// rows top-down, `Stride()` pixels from one row to the next. Device
// contexts, bitmaps and raster pictures draw into and read from it; only
// the platform's own code converts it to and from the window system's.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The alpha byte every pixel carries.
inline constexpr std::uint32_t kOpaquePixel = 0xFF000000u;
// The widest image there is: the window system takes no row whose bits
// would not fit an int.
inline constexpr int kMaxImageWidth = 0x7FFFFFFF / 32;

class Image {
 public:
  Image() = default;
  // A width x height image of `pixel` (opaque black unless given); a null
  // image when a side is not positive, it is wider than kMaxImageWidth or
  // the memory is not there.
  Image(int width, int height, std::uint32_t pixel = kOpaquePixel);

  bool IsNull() const { return pixels_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixels from the start of one row to the start of the next.
  std::size_t Stride() const { return static_cast<std::size_t>(width_); }
  std::size_t ByteCount() const { return pixels_.size() * sizeof(std::uint32_t); }

  std::uint32_t* Row(int y) { return pixels_.data() + Stride() * static_cast<std::size_t>(y); }
  const std::uint32_t* Row(int y) const { return pixels_.data() + Stride() * static_cast<std::size_t>(y); }
  std::uint32_t* Bits() { return pixels_.data(); }
  const std::uint32_t* Bits() const { return pixels_.data(); }

  // One pixel; (x, y) must lie inside.
  std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, std::uint32_t pixel) { Row(y)[x] = pixel; }
  void Fill(std::uint32_t pixel);
  // The part [x, x + width) x [y, y + height) that lies inside (null when
  // none does).
  Image Copy(int x, int y, int width, int height) const;

  friend bool operator==(const Image& a, const Image& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// PNG files of images (the pictures tests compare with); Load gives opaque
// 0xffRRGGBB pixels and leaves `out` as it was on failure.
bool ImageSavePng(const Image& image, const std::string& path);
bool ImageLoadPng(const std::string& path, Image& out);
// The same in memory, as the bytes of a PNG file. Encode replaces `out`'s
// bytes (false, `out` untouched, for a null image); Decode leaves `out` as
// it was on failure.
bool ImageEncodePng(const Image& image, std::vector<std::uint8_t>& out);
bool ImageDecodePng(std::span<const std::uint8_t> bytes, Image& out);

}  // namespace platform
