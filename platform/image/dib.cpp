/*
 * Turns packed DIB and .BMP bytes into opaque 0xffRRGGBB images, and images back into .BMP files.
 * Decoding goes through ParseDib, which checks header, masks, table and picture size and fills a
 * DibLayout; DecodeDib then settles where the rows begin and hands them to DecodeRows, or to
 * DecodeRle for run-length data. DecodeBmpFile strips the file header and converts its pixel
 * offset before that. The accessors from DibWidth to DibBitsOffset read the header by themselves
 * and check only its kind and length. The decoders and ParseDib write their output argument only
 * on success.
 */
#include "platform/image/dib.h"

#include <algorithm>
#include <bit>

#include "platform/draw/rasterimage.h"

namespace platform {
namespace {

// Bytes are joined by shifts, so neither the machine's byte order nor the alignment of p matters.
// The caller must know that the bytes are there.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

bool IsInfoKind(std::uint32_t size) { return size == 40 || size == 108 || size == 124; }
bool IsKnownKind(std::uint32_t size) { return size == 12 || IsInfoKind(size); }

// Too short a span gives 0, which is no known kind, so HeaderThere refuses it without a test of
// its own.
std::uint32_t HeaderSize(std::span<const std::uint8_t> dib) { return dib.size() >= 4 ? Le32(dib.data()) : 0; }
bool HeaderThere(std::span<const std::uint8_t> dib) {
  const std::uint32_t size = HeaderSize(dib);
  return IsKnownKind(size) && dib.size() >= size;
}
// Reads without a length check: call it only after HeaderThere has said yes.
int BitCount(std::span<const std::uint8_t> dib) {
  return HeaderSize(dib) == 12 ? Le16(dib.data() + 10) : Le16(dib.data() + 14);
}

// A mask's shift and width; false unless its bits are one contiguous run.
bool MaskShape(std::uint32_t mask, int* shift, int* width) {
  // An empty mask would pass the comparison below as a run of width 0, and Scale would then divide
  // by zero.
  if (mask == 0) return false;
  *shift = std::countr_zero(mask);
  *width = std::popcount(mask);
  // Rebuilds the run that shift and width describe: 0x7C00 gives 10 and 5, and 0x1F << 10 is the
  // mask again; 0x0500 gives 8 and 2, and 0x0300 differs. 64 bits are needed because a width of 32
  // would overshift a 32-bit one.
  const std::uint64_t run = ((std::uint64_t{1} << *width) - 1) << *shift;
  return run == mask;
}

// A channel of `width` bits scaled to 8 bits.
std::uint8_t Scale(std::uint32_t value, int width) {
  // Wide channels lose their low bits: 1023 in 10 bits becomes 255.
  if (width >= 8) return static_cast<std::uint8_t>(value >> (width - 8));
  const std::uint32_t max = (1u << width) - 1;
  // Half of max is added to round to nearest: in 5 bits 31 gives 255, and 16 gives 4095 / 31 =
  // 132.
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

constexpr std::uint32_t Opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The colour table as 0xffRRGGBB pixels.
std::vector<std::uint32_t> TablePixels(std::span<const std::uint8_t> dib, const DibLayout& l) {
  std::vector<std::uint32_t> table(l.colours);
  for (std::uint32_t i = 0; i < l.colours; ++i) {
    // Entries are stored blue, green, red. ParseDib has made sure the whole table lies inside the
    // bytes, so no check is made here.
    const std::uint8_t* e = dib.data() + l.tableOffset + i * l.entryBytes;
    table[i] = Opaque(e[2], e[1], e[0]);
  }
  return table;
}

// An index past the table reads as black, as the drawing code does.
std::uint32_t Lookup(const std::vector<std::uint32_t>& table, unsigned index) {
  return index < table.size() ? table[index] : 0xFF000000u;
}

void DecodeRows(const DibLayout& l, const std::uint8_t* rows, const std::vector<std::uint32_t>& table, Image* out) {
  const int h = l.height < 0 ? -l.height : l.height;
  // MaskShape's answer can be ignored below: by now the masks are either ParseDib's defaults or
  // ones it has tested with the same function.
  int shift[3] = {0, 0, 0}, width[3] = {8, 8, 8};
  if (l.bitCount == 16 || l.bitCount == 32)
    for (int c = 0; c < 3; ++c) MaskShape(l.masks[c], &shift[c], &width[c]);
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* in = rows + static_cast<std::size_t>(row) * l.stride;
    // A positive height stores the bottom row first: with three rows, stored row 0 lands in image
    // row 2.
    std::uint32_t* px = out->Row(l.height < 0 ? row : h - 1 - row);
    for (int x = 0; x < l.width; ++x) {
      switch (l.bitCount) {
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
        case 1: px[x] = Lookup(table, (in[x >> 3] >> (7 - (x & 7))) & 1u); break;
        case 4: px[x] = Lookup(table, (x & 1) ? in[x >> 1] & 0x0Fu : in[x >> 1] >> 4); break;
        case 8: px[x] = Lookup(table, in[x]); break;
        case 24: px[x] = Opaque(in[3 * x + 2], in[3 * x + 1], in[3 * x]); break;
        default: {
          // Bits outside the three masks are dropped, so a fourth channel has no effect and the
          // pixel comes out opaque.
          const std::uint32_t v = l.bitCount == 16 ? Le16(in + 2 * x) : Le32(in + 4 * x);
          std::uint8_t c[3];
          for (int k = 0; k < 3; ++k) c[k] = Scale((v & l.masks[k]) >> shift[k], width[k]);
          px[x] = Opaque(c[0], c[1], c[2]);
        }
      }
    }
  }
}

// RLE8 and RLE4 runs into a bottom-up image. Pixels a run skips stay the
// table's first colour. Every run must stay inside its row, padding
// included (encoders run on into the row's padding; those pixels are not
// drawn), and every delta inside the picture; the data must hold the whole
// of each record.
DibError DecodeRle(const DibLayout& l, std::span<const std::uint8_t> data, const std::vector<std::uint32_t>& table,
                   Image* out) {
  const bool four = l.compression == kDibRle4;
  const int w = l.width, h = l.height;
  // The row's room in pixels, padding included.
  const std::int64_t room = static_cast<std::int64_t>(l.stride) * (four ? 2 : 1);
  out->Fill(Lookup(table, 0));
  std::int64_t x = 0;
  int y = 0;  // y counts rows from the bottom
  std::size_t i = 0;
  // Only x is tested against the picture, so callers must check y first. x also advances past the
  // width: a row 5 pixels wide in RLE8 has room for 8, and a run of 8 draws 5 and leaves x at 8.
  auto put = [&](unsigned index) {
    if (x < w) out->SetPixel(static_cast<int>(x), h - 1 - y, Lookup(table, index));
    ++x;
  };
  while (true) {
    // The loop ends only by a return, so data that stops without an end-of-bitmap record counts as
    // truncated.
    if (i + 2 > data.size()) return DibError::kTruncated;
    const unsigned count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {  // a run of `count` pixels
      if (y >= h || x + count > room) return DibError::kBadRle;
      // An RLE4 run alternates the two halves of its byte, high half first: value 0x3A draws 3,
      // 10, 3, 10.
      for (unsigned k = 0; k < count; ++k) put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    // y may reach the height here, since the last row can be closed before the end-of-bitmap
    // record; drawing from there is refused by the run checks.
    if (value == 0) {  // end of line
      x = 0;
      ++y;
      continue;
    }
    if (value == 1) return DibError::kOk;  // end of bitmap
    if (value == 2) {                       // delta
      if (i + 2 > data.size()) return DibError::kTruncated;
      x += data[i];
      y += data[i + 1];
      i += 2;
      // The spot just above the top row, at x = 0, is still allowed, as after a last end of line.
      if (x > w || y > h || (y == h && x > 0)) return DibError::kBadRle;
      continue;
    }
    // An absolute run of `value` pixels, padded to a 16-bit boundary.
    const std::size_t bytes = four ? (value + 1) / 2 : value;
    // Five RLE4 pixels take 3 bytes and fill 4. The padded size is what must be present and what i
    // moves on by.
    const std::size_t padded = (bytes + 1) & ~std::size_t{1};
    if (i + padded > data.size()) return DibError::kTruncated;
    if (y >= h || x + value > room) return DibError::kBadRle;
    for (unsigned k = 0; k < value; ++k) {
      const std::uint8_t b = data[i + (four ? k / 2 : k)];
      put(four ? ((k & 1) ? b & 0x0F : b >> 4) : b);
    }
    i += padded;
  }
}

}  // namespace

// Core headers hold 16 unsigned bits, the others 32 signed ones, so a negative value can come back
// as stored.
std::int32_t DibWidth(std::span<const std::uint8_t> dib) {
  if (!HeaderThere(dib)) return 0;
  return HeaderSize(dib) == 12 ? Le16(dib.data() + 4) : static_cast<std::int32_t>(Le32(dib.data() + 4));
}

std::int32_t DibHeight(std::span<const std::uint8_t> dib) {
  if (!HeaderThere(dib)) return 0;
  return HeaderSize(dib) == 12 ? Le16(dib.data() + 6) : static_cast<std::int32_t>(Le32(dib.data() + 8));
}

// A nonzero stored count is returned as it stands; ParseDib is where it is held to the depth's
// limit.
std::uint32_t DibNumColors(std::span<const std::uint8_t> dib) {
  if (!HeaderThere(dib)) return 0;
  if (HeaderSize(dib) != 12) {
    const std::uint32_t used = Le32(dib.data() + 32);
    if (used != 0) return used;
  }
  switch (BitCount(dib)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

std::size_t DibPaletteSize(std::span<const std::uint8_t> dib) {
  return static_cast<std::size_t>(DibNumColors(dib)) * (HeaderSize(dib) == 12 ? 3 : 4);
}

std::size_t DibBitsOffset(std::span<const std::uint8_t> dib) {
  if (!HeaderThere(dib)) return 0;
  const std::uint32_t size = HeaderSize(dib);
  // The 108 and 124-byte headers contain their masks, so only the 40-byte one adds 12: with bit
  // fields and no table the rows begin at 52.
  const bool masksBehind = size == 40 && Le32(dib.data() + 16) == kDibBitFields;
  return size + (masksBehind ? 12 : 0) + DibPaletteSize(dib);
}

// The checks run in reading order: each field is read only once the bytes holding it are known to
// exist. The result is built in a local and copied out at the end.
DibError ParseDib(std::span<const std::uint8_t> dib, DibLayout* layout) {
  DibLayout l;
  if (dib.size() < 4) return DibError::kTruncated;
  l.headerSize = Le32(dib.data());
  if (!IsKnownKind(l.headerSize)) return DibError::kBadHeader;
  if (dib.size() < l.headerSize) return DibError::kTruncated;
  const std::uint8_t* h = dib.data();
  const bool core = l.headerSize == 12;
  l.width = core ? Le16(h + 4) : static_cast<std::int32_t>(Le32(h + 4));
  l.height = core ? Le16(h + 6) : static_cast<std::int32_t>(Le32(h + 8));
  const unsigned planes = core ? Le16(h + 8) : Le16(h + 12);
  l.bitCount = core ? Le16(h + 10) : Le16(h + 14);
  l.compression = core ? kDibRgb : Le32(h + 16);
  // INT32_MIN is refused because its negation, taken later to count the rows, does not fit an int.
  if (planes != 1 || l.width <= 0 || l.height == 0 || l.height == INT32_MIN) return DibError::kBadHeader;
  switch (l.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return DibError::kBadDepth;
  }
  const bool fitsDepth = l.compression == kDibRgb || (l.compression == kDibRle8 && l.bitCount == 8) ||
                         (l.compression == kDibRle4 && l.bitCount == 4) ||
                         (l.compression == kDibBitFields && (l.bitCount == 16 || l.bitCount == 32));
  if (!fitsDepth) return DibError::kBadCompression;
  // Run-length pictures are bottom-up only.
  if (l.compression != kDibRgb && l.compression != kDibBitFields && l.height < 0) return DibError::kBadCompression;
  const std::uint32_t used = core ? 0 : Le32(h + 32);
  const std::uint32_t natural = l.bitCount <= 8 ? (1u << l.bitCount) : 0;
  // At 8 bits or fewer the table cannot exceed what an index can reach, 16 entries for 4 bits.
  // Deeper pictures may carry up to 256 entries, which decoding skips but which still push the
  // rows back.
  if (l.bitCount <= 8 ? used > natural : used > 256) return DibError::kBadColours;
  l.colours = used != 0 ? used : natural;
  l.entryBytes = core ? 3 : 4;
  std::size_t masksEnd = l.headerSize;
  if (l.compression == kDibBitFields) {
    if (l.headerSize == 40) masksEnd += 12;  // the masks follow a 40-byte header
    if (dib.size() < masksEnd) return DibError::kTruncated;
    // Offset 40 serves both cases: right behind a 40-byte header, or inside a larger one.
    for (int c = 0; c < 3; ++c) l.masks[c] = Le32(h + 40 + 4 * c);
    int shift = 0, width = 0;
    for (int c = 0; c < 3; ++c)
      if (!MaskShape(l.masks[c], &shift, &width)) return DibError::kBadMasks;
    // The masks must be disjoint, and at 16 bits none may reach above bit 15, where a pixel has no
    // data.
    if ((l.masks[0] & l.masks[1]) || (l.masks[0] & l.masks[2]) || (l.masks[1] & l.masks[2])) return DibError::kBadMasks;
    if (l.bitCount == 16 && ((l.masks[0] | l.masks[1] | l.masks[2]) >> 16) != 0) return DibError::kBadMasks;
  } else if (l.bitCount == 16) {
    // Without bit fields a 16-bit pixel is split into 5 bits each, its top bit unused.
    l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
  } else if (l.bitCount == 32) {
    l.masks[0] = 0x00FF0000, l.masks[1] = 0x0000FF00, l.masks[2] = 0x000000FF;
  }
  l.tableOffset = masksEnd;
  l.bitsOffset = masksEnd + static_cast<std::size_t>(l.colours) * l.entryBytes;
  // TablePixels and DibPaletteColours rely on this check to read the table freely.
  if (dib.size() < l.bitsOffset) return DibError::kTruncated;
  const int rows = l.height < 0 ? -l.height : l.height;
  // Run-length rows may expand a lot, but within the allowance of the bytes.
  if (!FitsImageAllowance(l.width, rows, dib.size())) return DibError::kTooLarge;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes. DecodeRle takes its room for a row from this as well.
  l.stride = ((static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.bitCount) + 31) / 32) * 4;
  *layout = l;
  return DibError::kOk;
}

DibError DecodeDib(std::span<const std::uint8_t> dib, Image* out, std::size_t bitsOffset) {
  DibLayout l;
  if (const DibError e = ParseDib(dib, &l); e != DibError::kOk) return e;
  const std::size_t at = bitsOffset != kDibNaturalOffset ? bitsOffset : l.bitsOffset;
  // An offset equal to the size passes here, but leaves no data and so ends as kTruncated below.
  if (at < l.bitsOffset || at > dib.size()) return DibError::kBadOffset;
  const std::span<const std::uint8_t> data = dib.subspan(at);
  const int rows = l.height < 0 ? -l.height : l.height;
  const bool runs = l.compression == kDibRle4 || l.compression == kDibRle8;
  // Dividing avoids a product that could overflow; the stride is at least 4 because the width is
  // positive. The last row needs its padding too.
  if (!runs && data.size() / l.stride < static_cast<std::size_t>(rows)) return DibError::kTruncated;
  const std::vector<std::uint32_t> table = TablePixels(dib, l);
  Image image(l.width, rows);
  if (runs) {
    if (const DibError e = DecodeRle(l, data, table, &image); e != DibError::kOk) return e;
  } else {
    DecodeRows(l, data.data(), table, &image);
  }
  *out = std::move(image);
  return DibError::kOk;
}

DibError DecodeBmpFile(std::span<const std::uint8_t> file, Image* out) {
  if (file.size() < kBmpFileHeaderBytes + 4) return DibError::kTruncated;
  if (file[0] != 'B' || file[1] != 'M') return DibError::kBadHeader;
  const std::uint32_t offset = Le32(file.data() + 10);
  if (offset < kBmpFileHeaderBytes || offset > file.size()) return DibError::kBadOffset;
  // The file counts its offset from its first byte, DecodeDib from the DIB header: 54 becomes 40.
  return DecodeDib(file.subspan(kBmpFileHeaderBytes), out, offset - kBmpFileHeaderBytes);
}

std::vector<std::uint32_t> DibPaletteColours(std::span<const std::uint8_t> dib) {
  DibLayout l;
  // The whole header is checked, so a fault anywhere in it, not just in the table, gives an empty
  // list.
  if (ParseDib(dib, &l) != DibError::kOk) return {};
  std::vector<std::uint32_t> colours(l.colours);
  for (std::uint32_t i = 0; i < l.colours; ++i) {
    const std::uint8_t* e = dib.data() + l.tableOffset + i * l.entryBytes;
    // Red goes into the lowest byte here, the reverse of TablePixels.
    colours[i] = static_cast<std::uint32_t>(e[2]) | (static_cast<std::uint32_t>(e[1]) << 8) |
                 (static_cast<std::uint32_t>(e[0]) << 16);
  }
  return colours;
}

int BmpBitsForDepth(int depth) {
  if (depth <= 1) return 1;
  if (depth <= 4) return 4;
  if (depth <= 8) return 8;
  return 24;
}

std::vector<std::uint8_t> EncodeBmpFile(const Image& image, int depth, std::span<const std::uint8_t> paletteRgb) {
  if (image.IsNull()) return {};
  const int bits = BmpBitsForDepth(depth);
  const int entries = bits < 24 ? 1 << bits : 0;
  const std::size_t stride = ((static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
  const std::size_t imageBytes = stride * static_cast<std::size_t>(image.Height());
  // File header, 40-byte header and table: 14 + 40 + 1024 = 1078 at 8 bits, 54 at 24 bits with no
  // table.
  const std::size_t offset = kBmpFileHeaderBytes + 40 + 4 * static_cast<std::size_t>(entries);
  // The file's size field has 32 bits, so a larger file is given up before anything is allocated.
  if (offset + imageBytes > 0xFFFFFFFFu) return {};
  // The zero fill is needed: header fields not written below, the row padding and the |= packing
  // of 1 and 4-bit pixels all count on it.
  std::vector<std::uint8_t> file(offset + imageBytes, 0);
  std::uint8_t* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  Put32(p + 2, static_cast<std::uint32_t>(file.size()));
  Put32(p + 10, static_cast<std::uint32_t>(offset));
  Put32(p + 14, 40);
  Put32(p + 18, static_cast<std::uint32_t>(image.Width()));
  Put32(p + 22, static_cast<std::uint32_t>(image.Height()));
  Put16(p + 26, 1);
  Put16(p + 28, static_cast<std::uint32_t>(bits));
  Put32(p + 34, static_cast<std::uint32_t>(imageBytes));
  // This count follows the source depth, not the bits written: depth 3 is written at 4 bits with 8
  // here, while the table still has 16 entries and the pixel offset counts them all.
  Put32(p + 46, bits < 24 && depth > 0 ? 1u << std::min(depth, 8) : 0u);
  // The table: the palette's first entries, blue, green, red, 0.
  std::vector<int> rgb(3 * static_cast<std::size_t>(entries), 0);
  // A trailing incomplete triplet is ignored, and entries past the palette stay black.
  const std::size_t given = std::min<std::size_t>(paletteRgb.size() / 3, static_cast<std::size_t>(entries));
  for (std::size_t i = 0; i < given; ++i)
    for (int c = 0; c < 3; ++c) rgb[3 * i + static_cast<std::size_t>(c)] = paletteRgb[3 * i + static_cast<std::size_t>(c)];
  for (int i = 0; i < entries; ++i) {
    std::uint8_t* e = p + kBmpFileHeaderBytes + 40 + 4 * i;
    e[0] = static_cast<std::uint8_t>(rgb[3 * i + 2]);
    e[1] = static_cast<std::uint8_t>(rgb[3 * i + 1]);
    e[2] = static_cast<std::uint8_t>(rgb[3 * i]);
  }
  std::uint32_t lastColour = 0xFFFFFFFFu;
  unsigned lastIndex = 0;
  auto nearest = [&](std::uint32_t c) {
    if (c == lastColour) return lastIndex;
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
    int best = 0, bestDistance = 1 << 30;
    // Compares squared distances in red, green and blue. An exact match ends the search, and on a
    // tie the lower index stays because only a smaller distance replaces it.
    for (int i = 0; i < entries && bestDistance > 0; ++i) {
      const int dr = r - rgb[3 * i], dg = g - rgb[3 * i + 1], db = b - rgb[3 * i + 2];
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) best = i, bestDistance = distance;
    }
    lastColour = c;
    lastIndex = static_cast<unsigned>(best);
    return lastIndex;
  };
  for (int y = 0; y < image.Height(); ++y) {
    // The height is written positive, so the image's top row goes last in the file.
    std::uint8_t* out = p + offset + stride * static_cast<std::size_t>(image.Height() - 1 - y);
    const std::uint32_t* in = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t c = in[x];
      switch (bits) {
        case 1: out[x >> 3] |= static_cast<std::uint8_t>(nearest(c) << (7 - (x & 7))); break;
        // Two pixels share a byte, the even x in the high half: indexes 3 and 10 give 0x3A.
        case 4: out[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? nearest(c) : nearest(c) << 4); break;
        case 8: out[x] = static_cast<std::uint8_t>(nearest(c)); break;
        default:
          // Stored blue, green, red; the pixel's top byte is dropped.
          out[3 * x] = static_cast<std::uint8_t>(c);
          out[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
          out[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
      }
    }
  }
  return file;
}

}  // namespace platform
