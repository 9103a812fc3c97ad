#pragma once
// The buffers of a run: the float depth buffer over the render rectangle
// (1e30 where there is no surface; smaller is nearer), the item buffer of
// the hidden-line and brush passes, and the 24-bit bottom-up output image
// (rows padded to 4 bytes, blue-green-red per pixel), each in one movable
// block locked while it lives.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/draw/bitmap.h"
#include "platform/memory/memory.h"

namespace render {

// 1e30 as the buffer stores it: no surface at that pixel.
inline constexpr float kNoDepth = 1e30f;

template <typename T>
class PixelGrid {
 public:
  PixelGrid() = default;
  ~PixelGrid() { Free(); }
  PixelGrid(const PixelGrid&) = delete;
  PixelGrid& operator=(const PixelGrid&) = delete;
  // width x height elements (and a row table); false when either block is
  // not there (nothing is held then).
  bool Allocate(int width, int height);
  void Free();
  bool IsValid() const { return data_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  T* Row(int y) { return rows_[y]; }
  const T* Row(int y) const { return rows_[y]; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  std::size_t Size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  // Exchanges the buffers (a run's buffer handed to the view that keeps it).
  void Swap(PixelGrid& other) {
    std::swap(dataBlock_, other.dataBlock_);
    std::swap(rowBlock_, other.rowBlock_);
    std::swap(data_, other.data_);
    std::swap(rows_, other.rows_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
  }
  // Every element becomes `value`: the first is set, then the filled part
  // is copied behind itself while it fits, then the rest.
  void Fill(T value);

 private:
  platform::MemBlockOwner dataBlock_;
  platform::MemBlockOwner rowBlock_;
  T* data_ = nullptr;
  T** rows_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

using DepthBuffer = PixelGrid<float>;
using ItemBuffer = PixelGrid<std::int32_t>;

// The output image: width x height pixels, bottom-up 24-bit rows.
class ShadeImage {
 public:
  ShadeImage() = default;
  ~ShadeImage() { Free(); }
  ShadeImage(const ShadeImage&) = delete;
  ShadeImage& operator=(const ShadeImage&) = delete;
  // False when the bits are not there.
  bool Allocate(int width, int height);
  void Free();
  // Fewer rows in the same block (a printed page's last band); false when
  // more rows are asked than were allocated.
  bool Resize(int height);
  bool IsValid() const { return bits_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Stride() const { return stride_; }
  std::uint8_t* Bits() { return bits_; }
  const std::uint8_t* Bits() const { return bits_; }
  std::size_t ByteCount() const { return stride_ * static_cast<std::size_t>(height_); }
  const platform::DibInfoHeader& Header() const { return header_; }
  // The pixel at image column x, row y counted from the top; null outside.
  std::uint8_t* PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return bits_ + static_cast<std::size_t>(height_ - 1 - y) * stride_ + static_cast<std::size_t>(x) * 3;
  }
  // Every pixel the colour (0x00bbggrr).
  void Fill(platform::ColorRef colour);
  // The bitmap's pixels into the image, and back (sizes must match).
  // Reading a bitmap of one colour only fills.
  void ReadFrom(const platform::Bitmap& bitmap);
  void WriteTo(platform::Bitmap& bitmap) const;

 private:
  platform::MemBlockOwner block_;
  std::uint8_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int allocatedHeight_ = 0;
  std::size_t stride_ = 0;
  platform::DibInfoHeader header_{};
};

}  // namespace render
