// Photo CD image packs. The pack's information sector at 2048 holds
// "PCD_IPI" and, at 0xE02, how the picture is turned; the Base image
// starts at sector 96: for each pair of rows, two rows of 768 luma bytes
// then a row of 384 bytes of each chroma channel, sampled at the even
// pixels of the even rows.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/image/imageread.h"

namespace platform {
namespace {

constexpr std::size_t kSector = 2048;
constexpr std::size_t kInfoAt = kSector;
constexpr std::size_t kTurnAt = 0xE02;
constexpr std::size_t kBaseAt = 96 * kSector;
constexpr std::size_t kChromaWidth = kPcdBaseWidth / 2, kChromaHeight = kPcdBaseHeight / 2;
constexpr std::size_t kRowPairBytes = 2 * kPcdBaseWidth + 2 * kChromaWidth;
constexpr std::size_t kPcdBytes = kBaseAt + kChromaHeight * kRowPairBytes;
// PhotoYCC's chroma zero points.
constexpr int kC1Zero = 156, kC2Zero = 137;

// 0 as stored, 1 a quarter turn anticlockwise, 2 a half turn, 3 a quarter
// turn clockwise.
int Turn(std::span<const std::uint8_t> bytes) { return bytes[kTurnAt] & 3; }

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

ImageReadError ReadPcdHeader(std::span<const std::uint8_t> bytes, ImageHeader* header) {
  if (bytes.size() >= 7 && std::memcmp(bytes.data(), "PCD_OPA", 7) == 0) return ImageReadError::kUnsupported;
  if (bytes.size() < kInfoAt + 7 || std::memcmp(bytes.data() + kInfoAt, "PCD_IPI", 7) != 0)
    return ImageReadError::kNotThisFormat;
  if (bytes.size() <= kTurnAt) return ImageReadError::kTruncated;
  const bool upright = Turn(bytes) % 2 == 0;
  *header = {0, 24, upright ? kPcdBaseWidth : kPcdBaseHeight, upright ? kPcdBaseHeight : kPcdBaseWidth};
  return ImageReadError::kOk;
}

ImageReadError DecodePcd(std::span<const std::uint8_t> bytes, Image* out) {
  ImageHeader header;
  if (const ImageReadError e = ReadPcdHeader(bytes, &header); e != ImageReadError::kOk) return e;
  if (bytes.size() < kPcdBytes) return ImageReadError::kTruncated;
  if (const ImageReadError e = CheckImageAllowance(header.width, header.height, bytes.size()); e != ImageReadError::kOk)
    return e;
  Image image(header.width, header.height);
  if (image.IsNull()) return ImageReadError::kTooLarge;
  const std::uint8_t* base = bytes.data() + kBaseAt;
  auto luma = [&](std::size_t x, std::size_t y) { return base[(y / 2) * kRowPairBytes + (y % 2) * kPcdBaseWidth + x]; };
  auto chroma = [&](int channel, std::size_t i, std::size_t j) {
    return base[j * kRowPairBytes + 2 * kPcdBaseWidth + static_cast<std::size_t>(channel) * kChromaWidth + i];
  };
  // Chroma between its samples: the mean of the two or four nearest, the
  // last sample carried on at the right and bottom edges.
  auto upsampled = [&](int channel, std::size_t x, std::size_t y) {
    const std::size_t i = x / 2, j = y / 2;
    const std::size_t i1 = std::min(i + (x & 1), kChromaWidth - 1), j1 = std::min(j + (y & 1), kChromaHeight - 1);
    if (!(x & 1) && !(y & 1)) return static_cast<unsigned>(chroma(channel, i, j));
    if (!(y & 1)) return (chroma(channel, i, j) + chroma(channel, i1, j) + 1u) >> 1;
    if (!(x & 1)) return (chroma(channel, i, j) + chroma(channel, i, j1) + 1u) >> 1;
    return (chroma(channel, i, j) + chroma(channel, i1, j) + chroma(channel, i, j1) + chroma(channel, i1, j1) + 2u) >> 2;
  };
  const int turn = Turn(bytes);
  const int w = kPcdBaseWidth, h = kPcdBaseHeight;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y);
      const double lum = luma(ux, uy);
      const double c1 = static_cast<double>(upsampled(0, ux, uy)) - kC1Zero;
      const double c2 = static_cast<double>(upsampled(1, ux, uy)) - kC2Zero;
      const std::uint32_t px = 0xFF000000u | (static_cast<std::uint32_t>(Clamp(lum + 1.340762 * c2)) << 16) |
                               (static_cast<std::uint32_t>(Clamp(lum - 0.317038 * c1 - 0.682243 * c2)) << 8) |
                               Clamp(lum + 1.632639 * c1);
      switch (turn) {
        case 1: image.SetPixel(y, w - 1 - x, px); break;
        case 2: image.SetPixel(w - 1 - x, h - 1 - y, px); break;
        case 3: image.SetPixel(h - 1 - y, x, px); break;
        default: image.SetPixel(x, y, px);
      }
    }
  *out = std::move(image);
  return ImageReadError::kOk;
}

}  // namespace platform
