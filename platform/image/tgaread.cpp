// Targa pictures: an 18-byte header, the picture's id, the colour map, then
// the pixels raw or in run-length packets (a byte of count - 1 and the top
// bit for a run, then one pixel for a run or `count` pixels), rows from the
// bottom unless the descriptor's bit 5 says from the top. The window
// system's reader takes only files with the version 2 footer; most Targa
// files have none, so we read them all. The format has no mark of its own:
// every header field must be one a Targa file can have.

#include <algorithm>
#include <vector>

#include "platform/image/imagebytes.h"
#include "platform/image/imageread.h"
#include "platform/image/imagesave.h"

namespace platform {
namespace {

constexpr std::size_t kTgaHeaderBytes = 18;
constexpr unsigned kMapped = 1, kTrueColour = 2, kGrey = 3, kRunLength = 8;

struct TgaLayout {
  unsigned type = 0;  // without the run-length flag
  bool runs = false;
  unsigned mapFirst = 0, mapLength = 0, mapEntryBits = 0;
  int width = 0, height = 0;
  unsigned depth = 0;
  bool topFirst = false, rightFirst = false;
  std::size_t mapAt = 0, pixelsAt = 0;
};

std::uint32_t Opaque(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// A pixel or colour map entry of `bits` bits at `p`.
std::uint32_t Colour(const std::uint8_t* p, unsigned bits) {
  if (bits == 15 || bits == 16) {
    const unsigned v = static_cast<unsigned>(p[0] | p[1] << 8);
    const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    return Opaque(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
  }
  return Opaque(p[2], p[1], p[0]);
}

ImageReadError ParseTga(std::span<const std::uint8_t> bytes, TgaLayout* out) {
  if (bytes.size() < kTgaHeaderBytes) return ImageReadError::kNotThisFormat;
  ByteCursor c(bytes);
  const unsigned idLength = c.U8(), mapType = c.U8(), imageType = c.U8();
  TgaLayout l;
  l.mapFirst = c.Le16(), l.mapLength = c.Le16(), l.mapEntryBits = c.U8();
  c.Skip(4);  // origin
  l.width = c.Le16(), l.height = c.Le16();
  l.depth = c.U8();
  const unsigned descriptor = c.U8();
  l.type = imageType & ~kRunLength;
  l.runs = (imageType & kRunLength) != 0;
  const bool typeKnown = (imageType & ~(kRunLength | 3u)) == 0 && l.type >= kMapped && l.type <= kGrey;
  const bool depthFits = l.type == kTrueColour ? (l.depth == 15 || l.depth == 16 || l.depth == 24 || l.depth == 32)
                                                : l.depth == 8;
  const bool mapFits = mapType == 0 ? l.type != kMapped
                                    : mapType == 1 && (l.mapEntryBits == 15 || l.mapEntryBits == 16 ||
                                                       l.mapEntryBits == 24 || l.mapEntryBits == 32);
  if (!typeKnown || !depthFits || !mapFits || l.width == 0 || l.height == 0 || (descriptor & 0xC0) != 0)
    return ImageReadError::kNotThisFormat;
  l.topFirst = (descriptor & 0x20) != 0;
  l.rightFirst = (descriptor & 0x10) != 0;
  l.mapAt = kTgaHeaderBytes + idLength;
  const std::size_t mapBytes = mapType == 1 ? static_cast<std::size_t>(l.mapLength) * ((l.mapEntryBits + 7) / 8) : 0;
  l.pixelsAt = l.mapAt + mapBytes;
  if (l.pixelsAt > bytes.size()) return ImageReadError::kTruncated;
  *out = l;
  return ImageReadError::kOk;
}

}  // namespace

ImageReadError ReadTgaHeader(std::span<const std::uint8_t> bytes, ImageHeader* header) {
  TgaLayout l;
  if (const ImageReadError e = ParseTga(bytes, &l); e != ImageReadError::kOk) return e;
  *header = {kImageTarga, l.type == kTrueColour ? (l.depth == 32 ? 32 : l.depth == 24 ? 24 : 16) : 8, l.width, l.height};
  return ImageReadError::kOk;
}

ImageReadError DecodeTga(std::span<const std::uint8_t> bytes, Image* out) {
  TgaLayout l;
  if (const ImageReadError e = ParseTga(bytes, &l); e != ImageReadError::kOk) return e;
  if (const ImageReadError e = CheckImageAllowance(l.width, l.height, bytes.size()); e != ImageReadError::kOk) return e;
  std::vector<std::uint32_t> map;
  if (l.type == kMapped) {
    const std::size_t entry = (l.mapEntryBits + 7) / 8;
    for (unsigned i = 0; i < l.mapLength; ++i) map.push_back(Colour(bytes.data() + l.mapAt + i * entry, l.mapEntryBits));
  }
  const std::size_t pixelBytes = (l.depth + 7) / 8;
  auto pixel = [&](const std::uint8_t* p) -> std::uint32_t {
    if (l.type == kGrey) return Opaque(p[0], p[0], p[0]);
    if (l.type == kTrueColour) return Colour(p, l.depth);
    const unsigned index = p[0];  // a map index counts from its first entry
    return index >= l.mapFirst && index - l.mapFirst < map.size() ? map[index - l.mapFirst] : Opaque(0, 0, 0);
  };
  Image image(l.width, l.height);
  if (image.IsNull()) return ImageReadError::kTooLarge;
  ByteCursor c(bytes, l.pixelsAt);
  const std::size_t total = static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height);
  std::size_t done = 0;
  auto put = [&](std::uint32_t p) {
    const std::size_t row = done / static_cast<std::size_t>(l.width), col = done % static_cast<std::size_t>(l.width);
    const int y = l.topFirst ? static_cast<int>(row) : l.height - 1 - static_cast<int>(row);
    const int x = l.rightFirst ? l.width - 1 - static_cast<int>(col) : static_cast<int>(col);
    image.SetPixel(x, y, p);
    ++done;
  };
  while (done < total) {
    std::size_t count = 1;
    bool run = false;
    if (l.runs) {
      const unsigned packet = c.U8();
      count = (packet & 0x7Fu) + 1;
      run = (packet & 0x80u) != 0;
    }
    const std::span<const std::uint8_t> values = c.Take((run ? 1 : count) * pixelBytes);
    if (!c.Ok()) return ImageReadError::kTruncated;
    // Packets may run on into the next row, not past the picture.
    if (count > total - done) return ImageReadError::kBadData;
    for (std::size_t i = 0; i < count; ++i) put(pixel(values.data() + (run ? 0 : i * pixelBytes)));
  }
  *out = std::move(image);
  return ImageReadError::kOk;
}

}  // namespace platform
