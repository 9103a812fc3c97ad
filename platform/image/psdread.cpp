// Photoshop files: a 26-byte header, the colour mode data (the indexed
// colour table), image resources and layers (skipped, each by its length),
// then the flat composite: a compression word and the channels one after
// the other, each row raw or PackBits with a table of the coded rows'
// lengths (channels x height words) before them.

#include <vector>

#include "platform/draw/rasterimage.h"
#include "platform/image/imagebytes.h"
#include "platform/image/imageheaders.h"
#include "platform/image/imageread.h"
#include "platform/image/imagesave.h"

namespace platform {
namespace {

// Turns the flat composite of grey, indexed and RGB Photoshop files into opaque 32-bit pixels.
// Both entry points begin with ParsePsd, which checks the header and walks the variable-length
// sections to fill a PsdLayout; the header reader stops there. DecodePsd goes on from the layout's
// dataAt, gathers the channels it needs into one planar buffer, raw or unpacked, then interleaves
// them row by row. The output image is assigned only once every step has succeeded.
constexpr unsigned kPsdMaxSide = 30000;
constexpr unsigned kPsdMaxChannels = 56;
constexpr unsigned kModeGrey = kPsdModeGrey, kModeIndexed = kPsdModeIndexed, kModeRgb = kPsdModeRgb;
constexpr std::size_t kPsdTableBytes = 768;

// The table is a span and owns nothing, so a layout must not outlive the bytes it was parsed from.
struct PsdLayout {
  unsigned channels = 0;
  int width = 0;
  int height = 0;
  unsigned depth = 8;
  unsigned mode = kModeRgb;
  unsigned used = 3;  // channels the composite is made of
  std::span<const std::uint8_t> table;
  std::size_t dataAt = 0;  // the compression word
};

// Reads strictly in file order, as each section's start is known only from the lengths before it.
// On failure *out is left untouched.
ImageReadError ParsePsd(std::span<const std::uint8_t> bytes, PsdLayout* out) {
  if (bytes.size() < 4 || (static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]) !=
                               kPsdSignature)
    return ImageReadError::kNotThisFormat;
  ByteCursor c(bytes);
  PsdHeader h;
  if (!ReadPsdHeaderFields(c, &h)) return ImageReadError::kTruncated;
  if (h.version != 1) return ImageReadError::kUnsupported;
  PsdLayout l;
  l.channels = h.channels;
  const std::uint32_t height = h.height, width = h.width;
  l.depth = h.depth;
  l.mode = h.mode;
  if (l.channels == 0 || l.channels > kPsdMaxChannels || width == 0 || height == 0 || width > kPsdMaxSide ||
      height > kPsdMaxSide)
    return ImageReadError::kBadHeader;
  if ((l.depth != 8 && l.depth != 16) || (l.mode != kModeGrey && l.mode != kModeIndexed && l.mode != kModeRgb))
    return ImageReadError::kUnsupported;
  if (l.mode == kModeIndexed && l.depth != 8) return ImageReadError::kUnsupported;
  // Channels beyond these, such as alpha, are allowed but never shown.
  l.used = l.mode == kModeRgb ? 3 : 1;
  if (l.channels < l.used) return ImageReadError::kBadHeader;
  l.width = static_cast<int>(width);
  l.height = static_cast<int>(height);
  const std::uint32_t modeData = c.Be32();
  l.table = c.Take(modeData);
  // A short table has two causes: the cursor still being good means the stated length was too
  // small, otherwise the file ended first.
  if (l.mode == kModeIndexed && l.table.size() < kPsdTableBytes) return c.Ok() ? ImageReadError::kBadHeader : ImageReadError::kTruncated;
  c.Skip(c.Be32());  // image resources
  c.Skip(c.Be32());  // layers and masks
  if (!c.Ok()) return ImageReadError::kTruncated;
  l.dataAt = c.Position();
  *out = l;
  return ImageReadError::kOk;
}

}  // namespace

// The depth reported is that of the decoded samples: 24 for RGB and 8 for grey or indexed, even
// when the file stores 16 bits a channel.
ImageReadError ReadPsdHeader(std::span<const std::uint8_t> bytes, ImageHeader* header) {
  PsdLayout l;
  if (const ImageReadError e = ParsePsd(bytes, &l); e != ImageReadError::kOk) return e;
  *header = {kImagePsd, 8 * static_cast<int>(l.used), l.width, l.height};
  return ImageReadError::kOk;
}

ImageReadError DecodePsd(std::span<const std::uint8_t> bytes, Image* out) {
  PsdLayout l;
  if (const ImageReadError e = ParsePsd(bytes, &l); e != ImageReadError::kOk) return e;
  // Must come before the plane buffer is allocated, since its size follows from the header's width
  // and height.
  if (const ImageReadError e = CheckImageAllowance(l.width, l.height, bytes.size()); e != ImageReadError::kOk) return e;
  ByteCursor c(bytes, l.dataAt);
  const unsigned compression = c.Be16();
  if (!c.Ok()) return ImageReadError::kTruncated;
  if (compression > 1) return ImageReadError::kUnsupported;
  const std::size_t sample = l.depth / 8;
  const std::size_t rowBytes = static_cast<std::size_t>(l.width) * sample;
  const std::size_t rows = static_cast<std::size_t>(l.height);
  // The channels the composite uses, each rows x rowBytes.
  std::vector<std::uint8_t> planes(l.used * rows * rowBytes);
  if (compression == 0) {
    const std::span<const std::uint8_t> raw = c.Take(planes.size());
    if (!c.Ok()) return ImageReadError::kTruncated;
    std::copy(raw.begin(), raw.end(), planes.begin());
  } else {
    // The table covers all channels, used or not, and must be taken whole to reach the first coded
    // row: 4 channels of 10 rows take 80 bytes, though RGB then unpacks only 30 rows.
    const std::span<const std::uint8_t> lengths = c.Take(2 * rows * l.channels);
    if (!c.Ok()) return ImageReadError::kTruncated;
    for (std::size_t r = 0; r < l.used * rows; ++r) {
      const std::size_t length = static_cast<std::size_t>(lengths[2 * r] << 8 | lengths[2 * r + 1]);
      const std::span<const std::uint8_t> coded = c.Take(length);
      if (!c.Ok()) return ImageReadError::kTruncated;
      // Row r of the table lands at r * rowBytes, so channel p's rows start at p * rows, the same
      // layout as the raw case.
      if (!UnpackBits(coded, std::span<std::uint8_t>(planes.data() + r * rowBytes, rowBytes)))
        return ImageReadError::kBadData;
    }
  }
  Image image(l.width, l.height);
  if (image.IsNull()) return ImageReadError::kTooLarge;
  const std::size_t planeBytes = rows * rowBytes;
  // 16-bit samples are big-endian; their 8-bit value is rounded.
  auto value = [&](unsigned plane, std::size_t y, std::size_t x) -> unsigned {
    const std::uint8_t* s = planes.data() + plane * planeBytes + y * rowBytes + x * sample;
    // Adding 32767 rounds to nearest: 128 gives 65407 / 65535 = 0, while 129 gives 65662 / 65535 =
    // 1.
    return sample == 1 ? s[0] : (((s[0] << 8) | s[1]) * 255u + 32767u) / 65535u;
  };
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint32_t* px = image.Row(static_cast<int>(y));
    for (std::size_t x = 0; x < static_cast<std::size_t>(l.width); ++x) {
      unsigned r, g, b;
      if (l.mode == kModeRgb) {
        r = value(0, y, x), g = value(1, y, x), b = value(2, y, x);
      } else if (l.mode == kModeGrey) {
        r = g = b = value(0, y, x);
      } else {
        const unsigned i = value(0, y, x);
        // The table is planar: 256 reds, then greens, then blues. Indexed files are held to 8
        // bits, so i is at most 255 and the last byte read is 767, within the 768 ParsePsd
        // requires.
        r = l.table[i], g = l.table[256 + i], b = l.table[512 + i];
      }
      px[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  *out = std::move(image);
  return ImageReadError::kOk;
}

}  // namespace platform
