/*
 * Converts between 32-bit images in memory and device-independent bitmaps, and keeps a memory
 * context pointed at the bitmap selected into it. Images store their top row first while the DIB
 * rows written here start at the bottom, so the conversions flip the row index. Two row helpers do
 * the pixel work, and DibRowStride gives the padded row length used around them. Packed DIBs of
 * other kinds are read by DecodeDib instead of the 24-bit path here.
 */
#include "platform/draw/bitmap.h"

#include "platform/image/dib.h"

#include <algorithm>
#include <cstring>

#include "platform/memory/memory.h"

namespace platform {

namespace {

// Writing byte by byte gives little-endian output whatever the machine's own byte order, and p
// need not be aligned.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before the shift; a byte of 0x80 or more shifted by 24 as a
  // signed int would reach the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One image row (top-down index y) as blue-green-red bytes.
void RowToDib(const Image& image, int y, std::uint8_t* out) {
  // A pixel holds blue in its low byte, then green, then red; the top byte is dropped. Padding is
  // not written, so callers hand in zeroed rows.
  const std::uint32_t* line = image.Row(y);
  for (int x = 0; x < image.Width(); ++x) {
    out[3 * x] = static_cast<std::uint8_t>(line[x]);
    out[3 * x + 1] = static_cast<std::uint8_t>(line[x] >> 8);
    out[3 * x + 2] = static_cast<std::uint8_t>(line[x] >> 16);
  }
}

void DibToRow(const std::uint8_t* in, Image* image, int y) {
  std::uint32_t* line = image->Row(y);
  for (int x = 0; x < image->Width(); ++x) {
    // The 24-bit format has no alpha, so every pixel read is marked opaque.
    line[x] = kOpaquePixel | (static_cast<std::uint32_t>(in[3 * x + 2]) << 16) |
              (static_cast<std::uint32_t>(in[3 * x + 1]) << 8) | in[3 * x];
  }
}

}  // namespace

// ---- Bitmap -----------------------------------------------------------------

Bitmap::Bitmap(int width, int height, ColorRef fill)
    : image_(width, height, kOpaquePixel | ColorRefToRgb32(fill)) {}

Bitmap::Bitmap(platform::Image image) : image_(std::move(image)) {}

std::unique_ptr<Bitmap> Bitmap::CreateCompatibleBitmap(const DeviceContext* /*dc*/, int width,
                                                       int height) {
  // Sizes are checked before the image is built, and an image that comes out null gives a null
  // pointer instead of an empty bitmap.
  if (width <= 0 || height <= 0) return nullptr;
  auto bitmap = std::make_unique<Bitmap>(width, height, 0);
  if (bitmap->IsNull()) return nullptr;
  return bitmap;
}

std::unique_ptr<Bitmap> Bitmap::CreateMonochromeBitmap(int width, int height) {
  if (width <= 0 || height <= 0 || !MemAllocationAllowed()) return nullptr;
  auto bitmap = std::make_unique<Bitmap>(width, height, 0);
  if (bitmap->IsNull()) return nullptr;
  bitmap->monochrome_ = true;
  return bitmap;
}

int Bitmap::GetDIBits(int startRow, int rowCount, std::vector<std::uint8_t>* bits) const {
  if (bits == nullptr || IsNull() || startRow < 0 || rowCount <= 0) return 0;
  // Rows past the top are cut off. With height 10, startRow 8 and rowCount 5, two rows are copied:
  // image rows 1 and 0, in that order.
  const int rows = std::min(rowCount, Height() - startRow);
  if (rows <= 0) return 0;
  const std::size_t stride = DibRowStride(Width(), 24);
  bits->assign(stride * static_cast<std::size_t>(rows), 0);
  for (int i = 0; i < rows; ++i) {
    // Row startRow + i counted from the bottom.
    RowToDib(image_, Height() - 1 - (startRow + i), bits->data() + stride * static_cast<std::size_t>(i));
  }
  return rows;
}

int Bitmap::SetDIBits(int startRow, int rowCount, const std::uint8_t* bits, std::size_t size) {
  if (bits == nullptr || IsNull() || startRow < 0 || rowCount <= 0) return 0;
  const std::size_t stride = DibRowStride(Width(), 24);
  // Only whole rows count. A width of 3 has a stride of 12 bytes, so 30 bytes give 2 rows and the
  // last 6 bytes are ignored. The null check above comes before this division because a width of 0
  // would give a stride of 0.
  const int available = static_cast<int>(size / stride);
  const int rows = std::min({rowCount, Height() - startRow, available});
  if (rows <= 0) return 0;
  for (int i = 0; i < rows; ++i) {
    DibToRow(bits + stride * static_cast<std::size_t>(i), &image_, Height() - 1 - (startRow + i));
  }
  return rows;
}

// ---- MemoryDC ---------------------------------------------------------------

MemoryDC::MemoryDC(const DeviceContext* compatibleWith) {
  if (compatibleWith) SetPrinting(compatibleWith->IsPrinting());
  // Drawing has a target from the start: the context's own 1 x 1 bitmap.
  SetTarget(&stock_.Image());
}

MemoryDC::~MemoryDC() = default;

// Only the pointer is kept, so the bitmap must live as long as it stays selected. Callers can pass
// the returned pointer back in to restore the earlier state; null stands for the 1 x 1 surface.
Bitmap* MemoryDC::SelectBitmap(Bitmap* bitmap) {
  Bitmap* previous = selected_;
  selected_ = bitmap;
  SetTarget(bitmap ? &bitmap->Image() : &stock_.Image());
  return previous;
}

// ---- DIBs -------------------------------------------------------------------

std::size_t DibRowStride(int width, int bitCount) {
  if (width <= 0 || bitCount <= 0) return 0;
  const std::size_t bitsPerRow = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount);
  // Rounds up to whole 32-bit units. Width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 units, so
  // 16 bytes: 15 of pixels and 1 of padding.
  return ((bitsPerRow + 31) / 32) * 4;
}

DibInfoHeader MakeDib24Header(int width, int height) {
  DibInfoHeader h;
  h.width = width;
  h.height = height;
  // A negative height is kept in the header but counts as 0 here, so sizeImage is then 0.
  h.sizeImage = static_cast<std::uint32_t>(DibRowStride(width, 24) * static_cast<std::size_t>(std::max(height, 0)));
  return h;
}

// Fields go to fixed offsets, independent of how the struct is laid out in memory; out must have
// room for 40 bytes.
void WriteDibInfoHeader(const DibInfoHeader& h, std::uint8_t* out) {
  Put32(out + 0, h.size);
  Put32(out + 4, static_cast<std::uint32_t>(h.width));
  Put32(out + 8, static_cast<std::uint32_t>(h.height));
  Put16(out + 12, h.planes);
  Put16(out + 14, h.bitCount);
  Put32(out + 16, h.compression);
  Put32(out + 20, h.sizeImage);
  Put32(out + 24, static_cast<std::uint32_t>(h.xPelsPerMeter));
  Put32(out + 28, static_cast<std::uint32_t>(h.yPelsPerMeter));
  Put32(out + 32, h.clrUsed);
  Put32(out + 36, h.clrImportant);
}

bool ReadDibInfoHeader(const std::uint8_t* data, std::size_t size, DibInfoHeader* h) {
  if (data == nullptr || h == nullptr || size < kDibInfoHeaderSize) return false;
  // Filled in a local first, so the caller's header is untouched when the read fails.
  DibInfoHeader r;
  r.size = Get32(data + 0);
  // A longer header is accepted as long as it fits in the data; only its first 40 bytes are read.
  if (r.size < kDibInfoHeaderSize || r.size > size) return false;
  r.width = static_cast<std::int32_t>(Get32(data + 4));
  r.height = static_cast<std::int32_t>(Get32(data + 8));
  r.planes = Get16(data + 12);
  r.bitCount = Get16(data + 14);
  r.compression = Get32(data + 16);
  r.sizeImage = Get32(data + 20);
  r.xPelsPerMeter = static_cast<std::int32_t>(Get32(data + 24));
  r.yPelsPerMeter = static_cast<std::int32_t>(Get32(data + 28));
  r.clrUsed = Get32(data + 32);
  r.clrImportant = Get32(data + 36);
  *h = r;
  return true;
}

bool IsSupportedDib24(const DibInfoHeader& h) {
  // Sizes are bounded so that row arithmetic cannot overflow.
  constexpr std::int32_t kMaxSide = 1 << 15;
  // At the largest size a row takes 32768 * 3 = 98304 bytes and all rows 3221225472, which still
  // fits in 32 unsigned bits. The lower bound on height also lets it be negated without overflow.
  return h.size >= kDibInfoHeaderSize && h.bitCount == 24 && h.compression == 0 && h.planes == 1 &&
         h.width > 0 && h.width <= kMaxSide && h.height != 0 && h.height >= -kMaxSide &&
         h.height <= kMaxSide;
}

std::vector<std::uint8_t> ImageToDib24Bits(const Image& image) {
  const std::size_t stride = DibRowStride(image.Width(), 24);
  std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(image.Height()), 0);
  for (int i = 0; i < image.Height(); ++i) {
    RowToDib(image, image.Height() - 1 - i, bits.data() + stride * static_cast<std::size_t>(i));
  }
  return bits;
}

std::vector<std::uint8_t> ImageToPackedDib24(const Image& image) {
  const std::vector<std::uint8_t> bits = ImageToDib24Bits(image);
  std::vector<std::uint8_t> packed(kDibInfoHeaderSize + bits.size());
  WriteDibInfoHeader(MakeDib24Header(image.Width(), image.Height()), packed.data());
  // The pixel rows start right after the 40 header bytes; 24-bit data has no colour table between
  // them.
  std::copy(bits.begin(), bits.end(), packed.begin() + static_cast<std::ptrdiff_t>(kDibInfoHeaderSize));
  return packed;
}

// Decodes into a separate image and moves it over at the end, so a failure leaves the caller's
// image as it was. Here bits points at the first row, not at the header.
bool Dib24BitsToImage(const DibInfoHeader& h, const std::uint8_t* bits, std::size_t size,
                      Image* image) {
  if (image == nullptr || bits == nullptr || !IsSupportedDib24(h)) return false;
  const int height = h.height < 0 ? -h.height : h.height;
  const std::size_t stride = DibRowStride(h.width, 24);
  if (size < stride * static_cast<std::size_t>(height)) return false;
  Image out(h.width, height);
  if (out.IsNull()) return false;
  for (int i = 0; i < height; ++i) {
    // With 3 rows, a positive height sends stored rows 0, 1, 2 to image rows 2, 1, 0; a negative
    // height keeps the order.
    const int y = h.height > 0 ? height - 1 - i : i;
    DibToRow(bits + stride * static_cast<std::size_t>(i), &out, y);
  }
  *image = std::move(out);
  return true;
}

bool PackedDibToImage(const std::uint8_t* data, std::size_t size, Image* image) {
  if (data == nullptr || image == nullptr) return false;
  // Every kind a .BMP file holds, each size checked before a pixel is read.
  return DecodeDib(std::span<const std::uint8_t>(data, size), image) == DibError::kOk;
}

}  // namespace platform
