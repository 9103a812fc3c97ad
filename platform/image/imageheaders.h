#pragma once
// The headers our picture writers write and our readers read, in one
// place: ZSoft PCX's 128 bytes, Photoshop's 26, and PICT's leader, opcodes
// and the rule for the size of a packed row's length.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/image/imagebytes.h"

namespace platform {

inline constexpr std::uint8_t kPcxMarker = 10;  // ZSoft
inline constexpr std::size_t kPcxHeaderBytes = 128;

struct PcxHeader {
  unsigned version = 5;
  unsigned encoding = 1;  // 1 run-length, 0 raw
  unsigned bitsPerPixel = 8;
  unsigned xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  unsigned hDpi = 72, vDpi = 72;
  std::uint8_t colourMap[48] = {};  // 16 colours: red, green, blue
  unsigned planes = 1;
  unsigned bytesPerLine = 0;  // a plane's row
  unsigned paletteInfo = 1;   // 1 colour, 2 grey
};
void WritePcxHeader(ByteSink& out, const PcxHeader& header);
// False when the bytes are too few for the header or its marker is not there.
bool ReadPcxHeaderFields(std::span<const std::uint8_t> bytes, PcxHeader* header);

inline constexpr std::uint32_t kPsdSignature = 0x38425053u;  // "8BPS"
inline constexpr std::size_t kPsdHeaderBytes = 26;
inline constexpr unsigned kPsdModeGrey = 1, kPsdModeIndexed = 2, kPsdModeRgb = 3;

struct PsdHeader {
  unsigned version = 1;
  unsigned channels = 3;
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  unsigned depth = 8;
  unsigned mode = kPsdModeRgb;
};
void WritePsdHeader(ByteSink& out, const PsdHeader& header);
// Reads the header at the cursor; false (and the cursor failed) when the
// bytes end first or the signature is not there.
bool ReadPsdHeaderFields(ByteCursor& in, PsdHeader* header);

inline constexpr std::size_t kPictLeaderBytes = 512;
inline constexpr std::uint16_t kPictOpVersion = 0x0011, kPictVersion2 = 0x02FF, kPictOpHeader = 0x0C00;
inline constexpr std::uint16_t kPictOpClip = 0x0001, kPictOpBitsRect = 0x0090, kPictOpPackBitsRect = 0x0098,
                               kPictOpDirectBitsRect = 0x009A, kPictOpEnd = 0x00FF;
// A packed row's length is a word when the pixel map's rows are over 250
// bytes, else a byte.
inline bool PictRowLengthIsWord(std::size_t rowBytes) { return rowBytes > 250; }

}  // namespace platform
