#pragma once
// Raster pictures: images loaded from files or memory (PCX, Photoshop,
// PICT, Photo CD, Targa and placeable metafiles by our own readers in
// platform/image, BMP, JPEG and what else by the image support of the
// window system), blank images of a size, and saving as BMP or JPEG. Pictures come from drawing files and
// folders the program does not control, so sizes are checked from the
// image header before any pixels are allocated, and only regular files are
// opened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"

namespace platform {

// Largest accepted side and pixel memory (32-bit pixels) of one image.
inline constexpr int kMaxImageSide = 32768;
inline constexpr std::uint64_t kMaxImagePixelBytes = 256ull * 1024 * 1024;

// The picture allowance: compressed images may expand a lot, but not
// without bound. An image decoded from `dataBytes` of input may take at
// most this many pixel bytes (4 a pixel): 1024 times its bytes, at least a
// small picture's worth, at most kMaxImagePixelBytes. Every reader checks
// the size its header gives against it before any pixel is allocated.
std::uint64_t ImagePixelAllowance(std::uint64_t dataBytes);
// True when a width x height image is acceptable and within the allowance.
bool FitsImageAllowance(int width, int height, std::uint64_t dataBytes);

enum class ImageFileFormat { kBmp, kJpeg, kTiff };

class RasterImage {
 public:
  RasterImage() = default;
  explicit RasterImage(platform::Image image);

  // True when an image of that size may be made.
  static bool IsAcceptableSize(int width, int height);

  bool IsNull() const { return image_.IsNull(); }
  int Width() const { return image_.Width(); }
  int Height() const { return image_.Height(); }
  // Bits per pixel of the source (1, 4, 8, 24 or 32); 24 for blank images.
  int SourceBitsPerPixel() const { return sourceBits_; }
  // The pixels.
  const platform::Image& Image() const { return image_; }
  // A copy for drawing through a memory context.
  Bitmap ToBitmap() const { return Bitmap(image_); }
  // The pixels as bottom-up 24-bit DIB rows (blue, green, red; rows padded
  // to 4 bytes); empty for a null image.
  std::vector<std::uint8_t> Dib24Bits() const;

 private:
  friend bool ImageLoadFile(RasterImage& out, const std::string& path);
  friend bool ImageLoadFromMemory(const std::uint8_t* data, std::size_t size, RasterImage& out);
  friend bool ImageCreateBlank(RasterImage& out, int width, int height);
  platform::Image image_;
  int sourceBits_ = 32;
};

// What an image file's headers tell, read without decoding a pixel: the
// imaging format code (1 PCX, 3 TIFF, 4 Targa, 6 BMP, 10 JPEG, 15 WMF, 56
// PICT, 76 Photoshop; 0 any other), bits a pixel and size in pixels.
struct ImageFileInfo {
  int formatCode = 0;
  int bitsPerPixel = 0;
  int width = 0;
  int height = 0;
};
// False for an empty name, a file that is not regular or headers that do
// not give a size.
bool ImageGetFileInfo(const std::string& path, ImageFileInfo* info);

// Loads an image file (a regular file only); false leaves out unchanged.
bool ImageLoadFile(RasterImage& out, const std::string& path);
// Decodes an image from memory; false leaves out unchanged.
bool ImageLoadFromMemory(const std::uint8_t* data, std::size_t size, RasterImage& out);
// A white image of the size; false for a size that is not acceptable.
bool ImageCreateBlank(RasterImage& out, int width, int height);
// The image encoded as a whole file in memory (`quality` 0 to 100 for
// JPEG, -1 the writer's default); false for a null image.
bool ImageEncode(const RasterImage& image, ImageFileFormat format, std::vector<std::uint8_t>& out, int quality = -1);
// Writes the image as a file (replacing the file as a whole).
bool ImageSave(const RasterImage& image, const std::string& path, ImageFileFormat format);

}  // namespace platform
