#pragma once
// Device-independent bitmaps of every kind a .BMP file holds, read from
// bytes the program does not control, and written at 1, 4, 8 or 24 bits.
//
// Map:
//   accessors     DibWidth .. DibBitsOffset: fields of a packed DIB, 0 for
//                 a header of an unknown kind or too few bytes
//   ParseDib      checks a header, its colour table and masks
//   DecodeDib     a packed DIB (or the rows at a given offset) to an image
//   DecodeBmpFile a whole .BMP file, its pixel offset honoured and checked
//   EncodeBmpFile an image as a whole .BMP file at 1, 4, 8 or 24 bits
//   DibPaletteColours  the colour table as a palette
//
// Header kinds are told by their size: 12 (the core header: 16-bit width
// and height, 3-byte table entries), 40, 108 and 124 (4-byte entries; the
// larger two hold the bit-field masks themselves). Any other size is
// refused. Every size and offset is checked against the bytes there are
// before a pixel is read, and the image's size against the picture
// allowance before it is allocated.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/draw/image.h"

namespace platform {

inline constexpr std::size_t kBmpFileHeaderBytes = 14;
inline constexpr std::uint32_t kDibRgb = 0, kDibRle8 = 1, kDibRle4 = 2, kDibBitFields = 3;

// Fields of the header kinds that know them; 0 for any other header size or
// a span too short for the header.
std::int32_t DibWidth(std::span<const std::uint8_t> dib);
std::int32_t DibHeight(std::span<const std::uint8_t> dib);
// The colours used field when it is set (40, 108 and 124-byte headers),
// else 2, 16 or 256 for 1, 4 and 8 bits a pixel, else 0.
std::uint32_t DibNumColors(std::span<const std::uint8_t> dib);
// DibNumColors x 4 (x 3 after a core header).
std::size_t DibPaletteSize(std::span<const std::uint8_t> dib);
// Where the rows begin: header, bit-field masks of a 40-byte header, table.
std::size_t DibBitsOffset(std::span<const std::uint8_t> dib);

enum class DibError {
  kOk,
  kTruncated,       // fewer bytes than the header, table or rows need
  kBadHeader,       // unknown header size, planes not 1, zero width or height
  kBadDepth,        // bits a pixel other than 1, 4, 8, 16, 24, 32
  kBadCompression,  // unknown compression or one that does not fit the depth
  kBadColours,      // colours used above 2^bpp or 256
  kBadMasks,        // bit-field masks empty, overlapping or not contiguous
  kBadRle,          // a run that leaves its row or the picture
  kBadOffset,       // a pixel offset inside the headers or past the file
  kTooLarge,        // beyond the picture allowance
};

// A checked header with what decoding needs.
struct DibLayout {
  std::uint32_t headerSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // as stored: negative for top-down rows
  int bitCount = 0;
  std::uint32_t compression = kDibRgb;
  std::uint32_t colours = 0;      // table entries
  std::size_t tableOffset = 0;    // from the header's start
  std::size_t entryBytes = 4;     // 3 after a core header
  std::size_t bitsOffset = 0;     // rows' natural place: after the table
  std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
  std::size_t stride = 0;
};

DibError ParseDib(std::span<const std::uint8_t> dib, DibLayout* layout);

// Decodes the packed DIB into `out` (0xffRRGGBB). `bitsOffset`, when given,
// is where the rows begin counted from the header's start (a file's pixel
// offset less the file header); it must lie at or behind the colour table.
inline constexpr std::size_t kDibNaturalOffset = SIZE_MAX;
DibError DecodeDib(std::span<const std::uint8_t> dib, Image* out, std::size_t bitsOffset = kDibNaturalOffset);
// A whole .BMP file: "BM", a pixel offset behind the headers and inside the
// file, then as DecodeDib.
DibError DecodeBmpFile(std::span<const std::uint8_t> file, Image* out);

// The colour table of a checked DIB as 0x00bbggrr entries; empty when it
// has none. Never reads past the bytes given.
std::vector<std::uint32_t> DibPaletteColours(std::span<const std::uint8_t> dib);

// Bits a pixel written for a source of `depth` bits (planes x bits a
// pixel): 1 for 1, 4 for 2 to 4, 8 for 5 to 8, else 24.
int BmpBitsForDepth(int depth);

// The image as a whole .BMP file written for a source of `depth` bits: the
// 40-byte header of the writers' layout (colours used 2^depth below 24
// bits), a colour table of the first 2, 16 or 256 entries of `paletteRgb`
// (red, green, blue triplets; zero past its end) stored blue, green, red,
// 0, and each pixel as the nearest of those entries. Empty when the image
// is null or the file would pass 4 GiB.
std::vector<std::uint8_t> EncodeBmpFile(const Image& image, int depth, std::span<const std::uint8_t> paletteRgb);

}  // namespace platform
