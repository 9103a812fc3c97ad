#pragma once
// Our own readers of the picture formats no Debian package reads without a
// large imaging library: ZSoft PCX, Photoshop's flat composite, PICT 2 of
// one pixel map, Photo CD's Base image, placeable metafiles drawn into an
// image by our player, and Targa (the window system's reader takes only
// files with the version 2 footer, which most lack). Their bytes come from outside: every size, count,
// offset and run is checked against the bytes there are, and the picture's
// size against the picture allowance of those bytes before any pixel is
// allocated. Bad input gives an error and leaves the output alone.
//
// Map:
//   ImageReadError, ImageHeader    results
//   ReadPcxHeader .. DecodeTga     one header reader and decoder each
//                                  (pcxread, psdread, pictread, pcdread,
//                                  wmfimage, tgaread .cpp)
//   ReadOwnImageHeader, DecodeOwnImage  by which of ours with a mark of
//                                  its own the bytes start as

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/draw/image.h"

namespace platform {

enum class ImageReadError {
  kOk,
  kNotThisFormat,  // the bytes do not start as the format does
  kTruncated,      // fewer bytes than the header, table or pixels need
  kBadHeader,      // a size, count or offset that cannot hold
  kUnsupported,    // a kind the reader does not decode (e.g. a drawing opcode)
  kBadData,        // a run or code that leaves its row or the picture
  kTooLarge,       // beyond the picture allowance of the bytes
};

struct ImageHeader {
  int formatCode = 0;  // the imaging format code (kImagePcx ...; 0 for Photo CD)
  int bitsPerPixel = 0;
  int width = 0;
  int height = 0;
};

// ZSoft PCX: 1 to 8 bits in 1 to 4 planes (1-bit, 2- and 4-bit packed or
// planar, 8-bit with the 256-colour table at the end, 8-bit in 3 planes),
// run-length coded or raw.
ImageReadError ReadPcxHeader(std::span<const std::uint8_t> bytes, ImageHeader* header);
ImageReadError DecodePcx(std::span<const std::uint8_t> bytes, Image* out);

// Photoshop (version 1): the flat composite of an 8- or 16-bit RGB, grey or
// indexed picture, raw or PackBits; layers are skipped.
ImageReadError ReadPsdHeader(std::span<const std::uint8_t> bytes, ImageHeader* header);
ImageReadError DecodePsd(std::span<const std::uint8_t> bytes, Image* out);

// PICT 2, with or without the 512-byte leader, of one PackBitsRect (1 to 8
// bits, colour table) or DirectBitsRect (16 or 32 bits); other state and
// comment opcodes are skipped, a drawing opcode is kUnsupported.
ImageReadError ReadPictHeader(std::span<const std::uint8_t> bytes, ImageHeader* header);
ImageReadError DecodePict(std::span<const std::uint8_t> bytes, Image* out);

// Photo CD image pack: the 768 x 512 Base image (luma and 2 x 2 subsampled
// chroma, PhotoYCC), turned as the pack says. The larger images are
// Huffman coded and not read.
inline constexpr int kPcdBaseWidth = 768, kPcdBaseHeight = 512;
ImageReadError ReadPcdHeader(std::span<const std::uint8_t> bytes, ImageHeader* header);
ImageReadError DecodePcd(std::span<const std::uint8_t> bytes, Image* out);

// A placeable metafile played onto white at its own size (96 pixels an
// inch), made smaller to fit the picture allowance. 1 bit a pixel, as the
// imaging layer reports metafiles.
ImageReadError ReadWmfImageHeader(std::span<const std::uint8_t> bytes, ImageHeader* header);
ImageReadError DecodeWmfImage(std::span<const std::uint8_t> bytes, Image* out);

// Targa (versions 1 and 2): colour-mapped, true-colour (15 to 32 bits) or
// grey, raw or run-length. It has no mark of its own: the loader tries it
// first for a name ending ".tga", else after the window system's readers.
ImageReadError ReadTgaHeader(std::span<const std::uint8_t> bytes, ImageHeader* header);
ImageReadError DecodeTga(std::span<const std::uint8_t> bytes, Image* out);

// kNotThisFormat when none of ours starts so.
ImageReadError ReadOwnImageHeader(std::span<const std::uint8_t> bytes, ImageHeader* header);
ImageReadError DecodeOwnImage(std::span<const std::uint8_t> bytes, Image* out, ImageHeader* header = nullptr);

// Shared by the readers: kTooLarge unless a width x height picture fits the
// allowance of `dataBytes` of input.
ImageReadError CheckImageAllowance(int width, int height, std::size_t dataBytes);

}  // namespace platform
