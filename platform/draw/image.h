#pragma once
// The platform's own image: `Width()` x `Height()` 32-bit pixels 0xffRRGGBB,
// rows top-down, `Stride()` pixels from one row to the next. Device
// contexts, bitmaps and raster pictures draw into and read from it; only
// the platform's own code converts it to and from the window system's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The alpha byte every pixel carries.
inline constexpr std::uint32_t kOpaquePixel = 0xFF000000u;
// The widest image there is: the window system takes no row whose bits
// would not fit an int.
inline constexpr int kMaxImageWidth = 0x7FFFFFFF / 32;

// A new image holds its one colour without writing it: its memory is only
// reserved (the system's fresh pages cost nothing until touched), and the
// colour is spread into it the first time its pixels are reached. Filling
// an image whose pixels were never reached only changes that colour, so a
// large bitmap made and filled once (a view's back buffer) takes memory
// when something is drawn into it, not before.
class Image {
 public:
  Image() = default;
  // A width x height image of `pixel` (opaque black unless given); a null
  // image when a side is not positive, it is wider than kMaxImageWidth or
  // the memory is not there.
  Image(int width, int height, std::uint32_t pixel = kOpaquePixel);
  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;
  ~Image() = default;

  bool IsNull() const { return pixels_ == nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixels from the start of one row to the start of the next.
  std::size_t Stride() const { return static_cast<std::size_t>(width_); }
  std::size_t ByteCount() const { return PixelCount() * sizeof(std::uint32_t); }

  // The pixels (reaching them spreads a pending colour first, so even the
  // const forms write; an image is used by one thread at a time).
  std::uint32_t* Row(int y) { return Bits() + Stride() * static_cast<std::size_t>(y); }
  const std::uint32_t* Row(int y) const { return Bits() + Stride() * static_cast<std::size_t>(y); }
  std::uint32_t* Bits() {
    Reach();
    return pixels_.get();
  }
  const std::uint32_t* Bits() const {
    Reach();
    return pixels_.get();
  }

  // One pixel; (x, y) must lie inside.
  std::uint32_t Pixel(int x, int y) const { return unreached_ ? pixel_ : Row(y)[x]; }
  void SetPixel(int x, int y, std::uint32_t pixel) { Row(y)[x] = pixel; }
  void Fill(std::uint32_t pixel);
  // True while the image is all one colour, UniformPixel(), and its pixels
  // have not been reached: a drawer may then fill instead of copying it.
  bool IsUniform() const { return unreached_; }
  std::uint32_t UniformPixel() const { return pixel_; }
  // The part [x, x + width) x [y, y + height) that lies inside (null when
  // none does).
  Image Copy(int x, int y, int width, int height) const;

  friend bool operator==(const Image& a, const Image& b);

 private:
  struct FreePixels {
    void operator()(std::uint32_t* p) const;
  };
  std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  void Reach() const {
    if (unreached_) [[unlikely]]
      Spread();
  }
  // Writes the pending colour into every pixel.
  void Spread() const;

  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<std::uint32_t[], FreePixels> pixels_;
  // The pixels are not written yet: every one is pixel_.
  mutable bool unreached_ = false;
  std::uint32_t pixel_ = 0;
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
// The common kind alone (8-bit RGB, opaque, not interlaced), decoded as
// ImageDecodePng does without the window system, so on any thread; false,
// `out` untouched, for every other file.
bool ImageDecodePlainPng(std::span<const std::uint8_t> bytes, Image& out);

}  // namespace platform
