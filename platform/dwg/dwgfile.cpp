#include "platform/dwg/dwgfile.h"

// The reader is dwgread.cpp, the writer dwgwrite.cpp.

namespace platform {

bool LooksLikeDwg(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6) return false;
  if (bytes[0] != 'A' || bytes[1] != 'C' || bytes[2] != '1' || bytes[3] != '0') return false;
  return bytes[4] >= '0' && bytes[4] <= '9' && bytes[5] >= '0' && bytes[5] <= '9';
}

}  // namespace platform
