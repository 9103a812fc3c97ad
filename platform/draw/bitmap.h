#pragma once
// Off-screen bitmaps, the memory context that draws into one (the views'
// back buffers), and 24-bit bottom-up device-independent bitmaps as packed
// bytes: a 40-byte little-endian info header followed by the rows, bottom
// row first, each row blue-green-red per pixel and padded to 4 bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw/dc.h"

namespace platform {

// An off-screen image.
class Bitmap {
 public:
  Bitmap() = default;
  // A width x height bitmap filled with `fill` (0x00bbggrr).
  Bitmap(int width, int height, ColorRef fill = 0);
  explicit Bitmap(platform::Image image);

  // Bitmap of the context's kind (every surface here is 32-bit), black.
  static std::unique_ptr<Bitmap> CreateCompatibleBitmap(const DeviceContext* dc, int width,
                                                        int height);
  // A monochrome bitmap (one plane, one bit per pixel), black; null for a
  // side that is not positive or when the memory is not there. Its pixels
  // are only ever black or white: colour drawn into it snaps to the nearer
  // of the two, and block transfers translate colour (see MemoryDC).
  static std::unique_ptr<Bitmap> CreateMonochromeBitmap(int width, int height);
  bool IsMonochrome() const { return monochrome_; }

  bool IsNull() const { return image_.IsNull(); }
  int Width() const { return image_.Width(); }
  int Height() const { return image_.Height(); }
  platform::Image& Image() { return image_; }
  const platform::Image& Image() const { return image_; }

  // Rows of the bitmap as a bottom-up 24-bit DIB (bits only, no header);
  // `startRow`/`rowCount` count rows from the bottom as the format does.
  // Returns the rows copied.
  int GetDIBits(int startRow, int rowCount, std::vector<std::uint8_t>* bits) const;
  // Sets rows from 24-bit DIB bits of the bitmap's width; returns the rows set.
  int SetDIBits(int startRow, int rowCount, const std::uint8_t* bits, std::size_t size);

 private:
  platform::Image image_;
  bool monochrome_ = false;
};

// A context that draws into the bitmap selected into it. Before a bitmap is
// selected it holds a 1 x 1 surface, as a fresh memory context does.
// With a monochrome bitmap selected, BitBlt from a colour context writes
// white where the source pixel equals the source context's background
// colour and black elsewhere; BitBlt from it into a colour context writes
// the destination's background colour for white and its text colour for
// black.
class MemoryDC : public ImageDC {
 public:
  // Takes the printing flag of `compatibleWith` when given.
  explicit MemoryDC(const DeviceContext* compatibleWith = nullptr);
  ~MemoryDC() override;

  // Selects the bitmap (not owned; null puts back the 1 x 1 surface) and
  // returns the one selected before. The clip region becomes the bitmap.
  Bitmap* SelectBitmap(Bitmap* bitmap);
  Bitmap* GetSelectedBitmap() const { return selected_; }
  bool SurfaceIsMonochrome() const override { return selected_ != nullptr && selected_->IsMonochrome(); }

 private:
  Bitmap stock_{1, 1, 0};
  Bitmap* selected_ = nullptr;
};

// ---- Device-independent bitmaps -------------------------------------------

inline constexpr std::size_t kDibInfoHeaderSize = 40;

struct DibInfoHeader {
  std::uint32_t size = kDibInfoHeaderSize;
  std::int32_t width = 0;
  std::int32_t height = 0;  // positive: bottom-up rows
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;  // 0: uncompressed
  std::uint32_t sizeImage = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;
};

// Bytes per row of a DIB, padded to 4 bytes.
std::size_t DibRowStride(int width, int bitCount);
// A header for a 24-bit bottom-up DIB of the size (sizeImage filled in).
DibInfoHeader MakeDib24Header(int width, int height);
// Writes/reads the 40 header bytes (little-endian). Read fails on a short
// buffer or a size field below 40.
void WriteDibInfoHeader(const DibInfoHeader& header, std::uint8_t* out40);
bool ReadDibInfoHeader(const std::uint8_t* data, std::size_t size, DibInfoHeader* header);
// True for a header this code can draw: 24 bits, uncompressed, positive
// width, non-zero height, one plane.
bool IsSupportedDib24(const DibInfoHeader& header);

// The image as a packed DIB (header + bottom-up 24-bit rows).
std::vector<std::uint8_t> ImageToPackedDib24(const Image& image);
// Bits only (bottom-up 24-bit rows) of the image.
std::vector<std::uint8_t> ImageToDib24Bits(const Image& image);
// A packed DIB of any kind a .BMP file holds (platform/image/dib.h) back to
// an image; false when the header is refused or the data too short.
// Top-down DIBs (negative height) are read as well.
bool PackedDibToImage(const std::uint8_t* data, std::size_t size, Image* image);
// Bits with their header to an image; same rules.
bool Dib24BitsToImage(const DibInfoHeader& header, const std::uint8_t* bits, std::size_t size,
                      Image* image);

}  // namespace platform
