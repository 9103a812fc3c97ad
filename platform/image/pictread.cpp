// PICT 2 pictures: an optional 512-byte leader, the picture's size word
// and frame, the version opcode, then word-aligned opcodes with their
// data. We read the pixel map of one PackBitsRect (or the unpacked
// BitsRect) or DirectBitsRect, skipping the state and comment opcodes
// around it; a drawing opcode, a region-clipped pixel map or a second
// pixel map is refused.
//
// Rows of 8 or more bytes are PackBits, each after its length: a word when
// the row is over 250 bytes, else a byte. Some writers take the word from
// 200 bytes of unpacked row on; a picture that does not unpack by the first
// rule is read again by that one.

#include <algorithm>
#include <array>
#include <vector>

#include "platform/draw/rasterimage.h"
#include "platform/image/imagebytes.h"
#include "platform/image/imageheaders.h"
#include "platform/image/imageread.h"
#include "platform/image/imagesave.h"

namespace platform {
namespace {

constexpr std::uint16_t kOpBitsRect = kPictOpBitsRect, kOpPackBitsRect = kPictOpPackBitsRect,
                        kOpDirectBitsRect = kPictOpDirectBitsRect, kOpEnd = kPictOpEnd;

bool VersionTwoAt(std::span<const std::uint8_t> b, std::size_t at) {
  return b.size() >= at + 4 && b[at] == 0x00 && b[at + 1] == 0x11 && b[at + 2] == 0x02 && b[at + 3] == 0xFF;
}
bool VersionOneAt(std::span<const std::uint8_t> b, std::size_t at) {
  return b.size() >= at + 2 && b[at] == 0x11 && b[at + 1] == 0x01;
}

// The data bytes of the state and comment opcodes we step over; -1 for a
// length word that follows, -2 for a long comment, -3 for any other.
int SkippedBytes(std::uint16_t op) {
  switch (op) {
    case 0x0000: case 0x001C: case 0x001E: return 0;
    case 0x0004: return 1;
    case 0x0003: case 0x0005: case 0x0008: case 0x000D: case 0x0015: case 0x0016: case 0x00A0: return 2;
    case 0x0006: case 0x0007: case 0x000B: case 0x000C: case 0x000E: case 0x000F: return 4;
    case 0x001A: case 0x001B: case 0x001D: case 0x001F: return 6;
    case 0x0002: case 0x0009: case 0x000A: case 0x0010: return 8;
    case 0x0C00: return 24;
    case 0x0001: return -1;  // clip region: its size word counts itself
    case 0x00A1: return -2;
    default: return -3;
  }
}

struct PixMapLayout {
  std::uint16_t op = 0;
  bool pixMap = false;     // a colour pixel map (else a 1-bit bit map)
  std::size_t rowBytes = 0;
  int width = 0;
  int height = 0;
  int pixelSize = 1;
  int packType = 0;
  int cmpCount = 1;
  std::array<std::uint32_t, 256> table{};
  std::size_t dataAt = 0;  // the first row
};

// QuickDraw's 16-bit colour components as 8 bits: 257 steps each, so that
// x * 257 (how 8-bit colours are stored) reads x.
std::uint8_t Channel16(unsigned v) { return static_cast<std::uint8_t>(v / 257u); }
std::uint32_t Opaque(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// The pixel map's header after its opcode, up to its first row.
ImageReadError ParsePixMap(ByteCursor& c, std::uint16_t op, PixMapLayout* out) {
  PixMapLayout l;
  l.op = op;
  l.table.fill(0xFF000000u);  // indices the colour table leaves out are black
  if (op == kOpDirectBitsRect) c.Skip(4);  // base address
  const unsigned rowBytes = c.Be16();
  l.pixMap = (rowBytes & 0x8000) != 0;
  l.rowBytes = rowBytes & 0x3FFF;
  const int top = c.BeI16(), left = c.BeI16(), bottom = c.BeI16(), right = c.BeI16();
  if (op == kOpDirectBitsRect && !l.pixMap) return c.Ok() ? ImageReadError::kBadHeader : ImageReadError::kTruncated;
  if (l.pixMap) {
    c.Skip(2);  // version
    l.packType = c.Be16();
    c.Skip(4 + 8 + 2);  // pack size, resolutions, pixel type
    l.pixelSize = c.Be16();
    l.cmpCount = c.Be16();
    c.Skip(2 + 4 + 4 + 4);  // component size, plane bytes, table, reserved
  }
  if (!c.Ok()) return ImageReadError::kTruncated;
  l.width = right - left;
  l.height = bottom - top;
  if (l.width <= 0 || l.height <= 0) return ImageReadError::kBadHeader;
  const bool direct = op == kOpDirectBitsRect;
  if (direct ? (l.pixelSize != 16 && l.pixelSize != 32)
             : (l.pixelSize != 1 && l.pixelSize != 2 && l.pixelSize != 4 && l.pixelSize != 8))
    return ImageReadError::kUnsupported;
  // Direct pixels: 32 bits unpacked (1), without their pad byte (2) or
  // packed by component (0, 4: red, green, blue, after alpha with four);
  // 16 bits unpacked (1) or packed by pixel (0, 3).
  if (direct && l.pixelSize == 32 &&
      !(l.packType == 1 || l.packType == 2 || ((l.packType == 0 || l.packType == 4) && (l.cmpCount == 3 || l.cmpCount == 4))))
    return ImageReadError::kUnsupported;
  if (direct && l.pixelSize == 16 && l.packType != 0 && l.packType != 1 && l.packType != 3)
    return ImageReadError::kUnsupported;
  if (l.rowBytes < (static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.pixelSize) + 7) / 8)
    return ImageReadError::kBadHeader;
  if (!l.pixMap) {
    l.table[0] = Opaque(255, 255, 255), l.table[1] = Opaque(0, 0, 0);
  } else if (!direct) {
    c.Skip(4);  // seed
    const unsigned flags = c.Be16(), count = c.Be16() + 1u;
    if (!c.Ok()) return ImageReadError::kTruncated;
    if (count > 256) return ImageReadError::kBadHeader;
    for (unsigned i = 0; i < count; ++i) {
      const unsigned value = c.Be16(), r = c.Be16(), g = c.Be16(), b = c.Be16();
      const unsigned index = (flags & 0x8000) ? i : value;
      if (index < 256) l.table[index] = Opaque(Channel16(r), Channel16(g), Channel16(b));
    }
  }
  c.Skip(8 + 8 + 2);  // source and destination rectangles, transfer mode
  if (!c.Ok()) return ImageReadError::kTruncated;
  l.dataAt = c.Position();
  *out = l;
  return ImageReadError::kOk;
}

struct PictWalk {
  std::size_t start = 0;  // the picture's size word
  int frameWidth = 0;
  int frameHeight = 0;
};

ImageReadError StartPict(std::span<const std::uint8_t> bytes, ByteCursor& c, PictWalk* walk) {
  std::size_t start;
  if (VersionTwoAt(bytes, kPictLeaderBytes + 10)) start = kPictLeaderBytes;
  else if (VersionTwoAt(bytes, 10)) start = 0;
  else if (VersionOneAt(bytes, kPictLeaderBytes + 10) || VersionOneAt(bytes, 10)) return ImageReadError::kUnsupported;
  else return ImageReadError::kNotThisFormat;
  c = ByteCursor(bytes, start + 2);
  const int top = c.BeI16(), left = c.BeI16(), bottom = c.BeI16(), right = c.BeI16();
  c.Skip(4);  // the version opcode and its word
  walk->start = start;
  walk->frameWidth = right - left;
  walk->frameHeight = bottom - top;
  return c.Ok() ? ImageReadError::kOk : ImageReadError::kTruncated;
}

// Steps to the next opcode that is not skipped: its value in `op`. At the
// end of the bytes without the end opcode, kOpEnd too.
ImageReadError NextOpcode(ByteCursor& c, const PictWalk& walk, std::uint16_t* op) {
  while (true) {
    if ((c.Position() - walk.start) % 2) c.Skip(1);
    if (c.Remaining() < 2) {
      *op = kOpEnd;
      return ImageReadError::kOk;
    }
    const std::uint16_t code = c.Be16();
    if (code == kOpEnd || code == kOpBitsRect || code == kOpPackBitsRect || code == kOpDirectBitsRect) {
      *op = code;
      return ImageReadError::kOk;
    }
    const int skip = SkippedBytes(code);
    if (skip >= 0) {
      c.Skip(static_cast<std::size_t>(skip));
    } else if (skip == -1) {
      const unsigned size = c.Be16();
      if (c.Ok() && size < 2) return ImageReadError::kBadData;
      c.Skip(size - 2u);
    } else if (skip == -2) {
      c.Skip(2);
      c.Skip(c.Be16());
    } else {
      return ImageReadError::kUnsupported;  // a drawing opcode or one we do not know
    }
    if (!c.Ok()) return ImageReadError::kTruncated;
  }
}

ImageReadError FindPixMap(std::span<const std::uint8_t> bytes, ByteCursor& c, PictWalk* walk, PixMapLayout* l) {
  if (const ImageReadError e = StartPict(bytes, c, walk); e != ImageReadError::kOk) return e;
  std::uint16_t op = 0;
  if (const ImageReadError e = NextOpcode(c, *walk, &op); e != ImageReadError::kOk) return e;
  if (op == kOpEnd) return ImageReadError::kUnsupported;  // no pixel map
  return ParsePixMap(c, op, l);
}

int DepthOf(const PixMapLayout& l) { return l.op == kOpDirectBitsRect ? (l.pixelSize == 16 ? 16 : 24) : l.pixelSize; }

// The bytes one row unpacks to, and whether its rows are unpacked.
std::size_t UnpackedRowBytes(const PixMapLayout& l) {
  if (l.op == kOpDirectBitsRect && l.pixelSize == 32) {
    if (l.packType == 2) return 3 * static_cast<std::size_t>(l.width);
    if (l.packType == 0 || l.packType == 4)
      return l.rowBytes < 8 ? l.rowBytes : static_cast<std::size_t>(l.cmpCount) * static_cast<std::size_t>(l.width);
  }
  return l.rowBytes;
}
bool RowsUnpacked(const PixMapLayout& l) {
  return l.rowBytes < 8 || l.op == kOpBitsRect || l.packType == 1 || (l.pixelSize == 32 && l.packType == 2);
}

void PutRow(const PixMapLayout& l, const std::uint8_t* in, std::uint32_t* px) {
  const std::size_t w = static_cast<std::size_t>(l.width);
  if (l.op == kOpDirectBitsRect && l.pixelSize == 32) {
    const bool planar = !RowsUnpacked(l);
    for (std::size_t x = 0; x < w; ++x) {
      if (l.packType == 2) px[x] = Opaque(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
      else if (!planar) px[x] = Opaque(in[4 * x + 1], in[4 * x + 2], in[4 * x + 3]);
      else {
        const std::size_t skip = l.cmpCount == 4 ? w : 0;  // alpha's plane first
        px[x] = Opaque(in[skip + x], in[skip + w + x], in[skip + 2 * w + x]);
      }
    }
    return;
  }
  if (l.op == kOpDirectBitsRect) {  // 16 bits: x rrrrr ggggg bbbbb
    for (std::size_t x = 0; x < w; ++x) {
      const unsigned v = static_cast<unsigned>(in[2 * x] << 8 | in[2 * x + 1]);
      const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      px[x] = Opaque(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
    }
    return;
  }
  const unsigned bits = static_cast<unsigned>(l.pixelSize), perByte = 8 / bits, mask = (1u << bits) - 1;
  for (std::size_t x = 0; x < w; ++x) {
    const unsigned shift = 8 - bits * (static_cast<unsigned>(x % perByte) + 1);
    px[x] = l.table[(in[x / perByte] >> shift) & mask];
  }
}

// The rows from `c`, their lengths words when `wordLengths`.
ImageReadError DecodeRows(ByteCursor& c, const PixMapLayout& l, bool wordLengths, Image* image) {
  const std::size_t unpacked = UnpackedRowBytes(l);
  std::vector<std::uint8_t> row(unpacked);
  const bool raw = RowsUnpacked(l);
  const std::size_t unit = l.op == kOpDirectBitsRect && l.pixelSize == 16 ? 2 : 1;
  for (int y = 0; y < l.height; ++y) {
    if (raw) {
      const std::span<const std::uint8_t> in = c.Take(unpacked);
      if (!c.Ok()) return ImageReadError::kTruncated;
      std::copy(in.begin(), in.end(), row.begin());
    } else {
      const std::size_t length = wordLengths ? c.Be16() : c.U8();
      const std::span<const std::uint8_t> in = c.Take(length);
      if (!c.Ok()) return ImageReadError::kTruncated;
      if (!UnpackBits(in, row, unit)) return ImageReadError::kBadData;
    }
    PutRow(l, row.data(), image->Row(y));
  }
  return ImageReadError::kOk;
}

}  // namespace

ImageReadError ReadPictHeader(std::span<const std::uint8_t> bytes, ImageHeader* header) {
  ByteCursor c(bytes);
  PictWalk walk;
  PixMapLayout l;
  if (const ImageReadError e = FindPixMap(bytes, c, &walk, &l); e != ImageReadError::kOk) return e;
  *header = {kImagePict, DepthOf(l), l.width, l.height};
  return ImageReadError::kOk;
}

ImageReadError DecodePict(std::span<const std::uint8_t> bytes, Image* out) {
  ByteCursor c(bytes);
  PictWalk walk;
  PixMapLayout l;
  if (const ImageReadError e = FindPixMap(bytes, c, &walk, &l); e != ImageReadError::kOk) return e;
  if (const ImageReadError e = CheckImageAllowance(l.width, l.height, bytes.size()); e != ImageReadError::kOk) return e;
  Image image(l.width, l.height);
  if (image.IsNull()) return ImageReadError::kTooLarge;
  const bool standardWords = PictRowLengthIsWord(l.rowBytes);
  ImageReadError e = DecodeRows(c, l, standardWords, &image);
  if (e != ImageReadError::kOk && !RowsUnpacked(l) && (UnpackedRowBytes(l) > 200) != standardWords) {
    c = ByteCursor(bytes, l.dataAt);
    e = DecodeRows(c, l, !standardWords, &image);
  }
  if (e != ImageReadError::kOk) return e;
  // What follows may only be state and comments up to the end.
  std::uint16_t op = 0;
  if (const ImageReadError after = NextOpcode(c, walk, &op); after != ImageReadError::kOk) return after;
  if (op != kOpEnd) return ImageReadError::kUnsupported;
  *out = std::move(image);
  return ImageReadError::kOk;
}

}  // namespace platform
