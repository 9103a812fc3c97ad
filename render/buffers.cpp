/*
 * Keeps pixel storage in movable memory blocks that stay locked from Allocate to Free, and
 * converts between the bottom-up 24-bit image and top-down 32-bit bitmaps. The raw pointers taken
 * at locking also tell whether a buffer exists, so they are set and cleared together with the
 * blocks. Allocate drops the old contents first and sets no pixels itself, so a fill or a read
 * from a bitmap has to follow before the pixels mean anything.
 */
#include "render/buffers.h"

#include <cstring>

namespace render {

template <typename T>
bool PixelGrid<T>::Allocate(int width, int height) {
  Free();
  if (width <= 0 || height <= 0) return false;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Dividing the limit instead of multiplying the count avoids overflow; 2^34 bytes allow 2^32
  // elements of four bytes.
  if (count > (static_cast<std::size_t>(1) << 34) / sizeof(T)) return false;
  dataBlock_.reset(platform::MemAlloc(platform::kMemMoveable, count * sizeof(T)));
  rowBlock_.reset(platform::MemAlloc(platform::kMemMoveable, static_cast<std::size_t>(height) * sizeof(T*)));
  if (!dataBlock_ || !rowBlock_) {
    Free();
    return false;
  }
  data_ = static_cast<T*>(platform::MemLock(dataBlock_.get()));
  rows_ = static_cast<T**>(platform::MemLock(rowBlock_.get()));
  width_ = width;
  height_ = height;
  for (int r = 0; r < height; ++r) rows_[r] = data_ + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
  return true;
}

template <typename T>
void PixelGrid<T>::Free() {
  // Unlocking comes before the resets because it needs the handles the owners still hold. Null
  // pointers skip it, so an empty or half-allocated grid can be freed too.
  if (data_) platform::MemUnlock(dataBlock_.get());
  if (rows_) platform::MemUnlock(rowBlock_.get());
  data_ = nullptr;
  rows_ = nullptr;
  dataBlock_.reset();
  rowBlock_.reset();
  width_ = height_ = 0;
}

template <typename T>
void PixelGrid<T>::Fill(T value) {
  const std::size_t total = Size();
  if (total == 0) return;
  data_[0] = value;
  std::size_t filled = 1;
  // With 10 elements the copies are 1, 2 and 4 long, which fills 8, and the last copy adds 2. Each
  // copy starts where the filled part ends, so source and target don't overlap, as memcpy
  // requires.
  while (2 * filled <= total) {
    std::memcpy(data_ + filled, data_, filled * sizeof(T));
    filled *= 2;
  }
  if (filled < total) std::memcpy(data_ + filled, data_, (total - filled) * sizeof(T));
}

// The member bodies are visible only in this file, so a grid of another element type needs its own
// line here to link.
template class PixelGrid<float>;
template class PixelGrid<std::int32_t>;

bool ShadeImage::Allocate(int width, int height) {
  Free();
  if (width <= 0 || height <= 0 || width > platform::kMaxImageWidth) return false;
  const std::size_t stride = platform::DibRowStride(width, 24);
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  block_.reset(platform::MemAlloc(platform::kMemMoveable, bytes));
  if (!block_) return false;
  bits_ = static_cast<std::uint8_t*>(platform::MemLock(block_.get()));
  width_ = width;
  height_ = allocatedHeight_ = height;
  stride_ = stride;
  header_ = platform::MakeDib24Header(width, height);
  return true;
}

bool ShadeImage::Resize(int height) {
  if (!bits_ || height <= 0 || height > allocatedHeight_) return false;
  // The block and allocatedHeight_ stay, so a later call may grow the image again. The top row
  // sits at height_ - 1, so the address of a given image row moves with the height.
  height_ = height;
  header_ = platform::MakeDib24Header(width_, height);
  return true;
}

void ShadeImage::Free() {
  if (bits_) platform::MemUnlock(block_.get());
  bits_ = nullptr;
  block_.reset();
  width_ = height_ = allocatedHeight_ = 0;
  stride_ = 0;
}

void ShadeImage::Fill(platform::ColorRef colour) {
  if (!bits_) return;
  const auto b = static_cast<std::uint8_t>(platform::GetBValue(colour));
  const auto g = static_cast<std::uint8_t>(platform::GetGValue(colour));
  const auto r = static_cast<std::uint8_t>(platform::GetRValue(colour));
  std::uint8_t* first = bits_;
  for (int x = 0; x < width_; ++x) {
    first[3 * x] = b;
    first[3 * x + 1] = g;
    first[3 * x + 2] = r;
  }
  for (int y = 1; y < height_; ++y) std::memcpy(bits_ + static_cast<std::size_t>(y) * stride_, first, stride_);
}

void ShadeImage::ReadFrom(const platform::Bitmap& bitmap) {
  const platform::Image& image = bitmap.Image();
  if (!bits_ || image.Width() != width_ || image.Height() != height_) return;
  // A picture of one colour (a background fill) needs no copy pixel by pixel.
  const std::uint32_t first = image.Pixel(0, 0) & 0xFFFFFFu;
  bool uniform = true;
  // The break leaves only the inner loop; testing uniform here ends the scan.
  for (int y = 0; y < height_ && uniform; ++y) {
    const std::uint32_t* row = image.Row(y);
    for (int x = 0; x < width_; ++x)
      if ((row[x] & 0xFFFFFFu) != first) {
        uniform = false;
        break;
      }
  }
  if (uniform) {
    Fill(platform::Rgb32ToColorRef(first));
    return;
  }
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* row = image.Row(y);
    // Bitmap row 0 is the top and goes to the last stored row: with 4 rows, y = 0 lands in row 3.
    std::uint8_t* out = bits_ + static_cast<std::size_t>(height_ - 1 - y) * stride_;
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = row[x];
      out[3 * x] = static_cast<std::uint8_t>(p & 0xFF);
      out[3 * x + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
      out[3 * x + 2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
    }
  }
}

void ShadeImage::WriteTo(platform::Bitmap& bitmap) const {
  platform::Image& image = bitmap.Image();
  if (!bits_ || image.Width() != width_ || image.Height() != height_) return;
  for (int y = 0; y < height_; ++y) {
    std::uint32_t* row = image.Row(y);
    const std::uint8_t* in = bits_ + static_cast<std::size_t>(height_ - 1 - y) * stride_;
    for (int x = 0; x < width_; ++x)
      row[x] = platform::kOpaquePixel | (static_cast<std::uint32_t>(in[3 * x + 2]) << 16) |
               (static_cast<std::uint32_t>(in[3 * x + 1]) << 8) | in[3 * x];
  }
}

}  // namespace render
