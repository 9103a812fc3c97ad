#pragma once
// Reads a window dump of the X window dump format (what `xwd` writes) into a
// platform image, for tests that look at what a real X server shows. Only the
// true-colour layouts an X server of depth 24 writes are handled.

#include "platform/draw/image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

namespace xwd {

inline std::uint32_t Big32(const std::string& data, std::size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline int ShiftOf(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace xwd

// A null image when the dump is not one this reader understands.
inline platform::Image ReadXwdImage(const std::string& data) {
  constexpr std::size_t kHeaderFields = 25;
  if (data.size() < kHeaderFields * 4) return {};
  auto field = [&](int index) { return xwd::Big32(data, static_cast<std::size_t>(index) * 4); };
  const std::uint32_t headerSize = field(0);
  const std::uint32_t version = field(1);
  const std::uint32_t format = field(2);  // 2: ZPixmap
  const std::uint32_t width = field(4);
  const std::uint32_t height = field(5);
  const std::uint32_t byteOrder = field(7);  // 0 least significant byte first
  const std::uint32_t bitsPerPixel = field(11);
  const std::uint32_t bytesPerLine = field(12);
  const std::uint32_t redMask = field(14);
  const std::uint32_t greenMask = field(15);
  const std::uint32_t blueMask = field(16);
  const std::uint32_t colours = field(19);
  // A window overlapped by one of another visual is dumped with packed
  // 24-bit pixels; a plain one with 32-bit pixels.
  if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
      width > 16384 || height > 16384)
    return {};
  const std::uint32_t bytesPerPixel = bitsPerPixel / 8;
  if (bytesPerLine < width * bytesPerPixel) return {};
  const std::size_t pixels = std::size_t{headerSize} + std::size_t{colours} * 12;
  if (data.size() < pixels + std::size_t{bytesPerLine} * height) return {};

  platform::Image image(static_cast<int>(width), static_cast<int>(height));
  const int rs = xwd::ShiftOf(redMask), gs = xwd::ShiftOf(greenMask), bs = xwd::ShiftOf(blueMask);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(data.data() + pixels + std::size_t{y} * bytesPerLine);
    std::uint32_t* out = image.Row(static_cast<int>(y));
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + std::size_t{x} * bytesPerPixel;
      std::uint32_t v = 0;
      for (std::uint32_t b = 0; b < bytesPerPixel; ++b) {
        const std::uint32_t byte = byteOrder == 0 ? p[bytesPerPixel - 1 - b] : p[b];
        v = (v << 8) | byte;
      }
      out[x] = platform::kOpaquePixel | (((v & redMask) >> rs) & 0xFFu) << 16 |
               (((v & greenMask) >> gs) & 0xFFu) << 8 | (((v & blueMask) >> bs) & 0xFFu);
    }
  }
  return image;
}

}  // namespace testsupport
