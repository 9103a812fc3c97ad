// The DWG reader over untrusted bytes. A file that reads gives DXF text of
// its release; an AC1012 text that the writer takes gives a DWG file that
// reads again, with as many entity records as the first reading (light-
// weight polylines aside, which the writer spells out vertex by vertex).
//
// Almost every byte of a DWG file lies under a CRC, so most mutations stop
// at the first check. Inputs whose last byte is odd therefore get their
// CRCs made right first (file header, sections, object map, objects), and
// the mutations reach the decoding of what the sections hold.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "platform/dwg/dwgfile.h"

namespace {

std::size_t EntityRecords(const std::string& dxf) {
  const std::size_t begin = dxf.find("\nENTITIES\n");
  const std::size_t end = dxf.find("\nENDSEC\n", begin);
  if (begin == std::string::npos || end == std::string::npos) return 0;
  std::size_t count = 0;
  for (std::size_t at = dxf.find("\n  0\n", begin); at < end; at = dxf.find("\n  0\n", at + 1)) ++count;
  return count;
}

std::uint16_t Crc(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int j = 0; j < 8; ++j) crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void PutLe16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Reads a modular char (bytes with a continuation bit); false past `end`.
bool ModularChar(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end, std::int64_t& value,
                 bool isSigned) {
  std::uint64_t v = 0;
  for (unsigned shift = 0; shift < 63 && at < end; shift += 7) {
    const std::uint8_t c = b[at++];
    if (c & 0x80) {
      v |= std::uint64_t{c & 0x7Fu} << shift;
      continue;
    }
    v |= std::uint64_t{c & (isSigned ? 0x3Fu : 0x7Fu)} << shift;
    value = (isSigned && (c & 0x40)) ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
  }
  return false;
}

void RepairCrcs(std::vector<std::uint8_t>& b) {
  if (b.size() < 0x19) return;
  const std::uint32_t count = Le32(b, 0x15);
  if (count < 3 || count > 6 || b.size() < 0x19 + 9 * count + 2) return;
  const std::size_t crcAt = 0x19 + 9 * count;
  static constexpr std::uint16_t kMask[] = {0xA598, 0x8101, 0x3CC4, 0x8461};
  PutLe16(b, crcAt, Crc(b.data(), crcAt, 0) ^ kMask[count - 3]);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 0x19 + 9 * i;
    const std::size_t seeker = Le32(b, at + 1), size = Le32(b, at + 5);
    if (seeker > b.size() || size > b.size() - seeker) continue;
    if (b[at] <= 1 && size >= 38) {
      const std::size_t inner = Le32(b, seeker + 16);
      if (inner <= size - 38) PutLe16(b, seeker + 20 + inner, Crc(b.data() + seeker + 16, 4 + inner, 0xC0C1));
    } else if (b[at] == 2) {
      for (std::size_t s = seeker; s + 4 <= seeker + size;) {
        const std::size_t length = std::size_t{b[s]} << 8 | b[s + 1];
        if (length < 2 || s + length + 2 > seeker + size) break;
        std::int64_t location = 0;
        for (std::size_t p = s + 2; p < s + length;) {
          std::int64_t step = 0, move = 0;
          if (!ModularChar(b, p, s + length, step, false) || !ModularChar(b, p, s + length, move, true)) break;
          (void)step;
          // The reader refuses a file with an object outside it, so the
          // walk stops there too: the sum stays within the file's size
          // (a modular char may hold up to 2^62).
          if (move < -location || move > static_cast<std::int64_t>(b.size()) - location) break;
          location += move;
          if (static_cast<std::uint64_t>(location) + 2 > b.size()) continue;
          // The object: its modular-short size, data, CRC.
          std::size_t o = static_cast<std::size_t>(location), objectSize = 0;
          for (unsigned shift = 0; shift < 30 && o + 2 <= b.size(); shift += 15) {
            const unsigned w = b[o] | b[o + 1] << 8;
            o += 2;
            objectSize |= std::size_t{w & 0x7FFFu} << shift;
            if (!(w & 0x8000)) break;
          }
          if (o <= b.size() && objectSize + 2 <= b.size() - o)
            PutLe16(b, o + objectSize,
                    Crc(b.data() + location, o - static_cast<std::size_t>(location) + objectSize, 0xC0C1));
        }
        const std::uint16_t crc = Crc(b.data() + s, length, 0xC0C1);
        b[s + length] = static_cast<std::uint8_t>(crc >> 8);
        b[s + length + 1] = static_cast<std::uint8_t>(crc);
        s += length + 2;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> input(data, data + size);
  if (size > 0 && (data[size - 1] & 1)) RepairCrcs(input);
  const std::span<const std::uint8_t> bytes(input);
  std::string dxf, error;
  if (!platform::DwgToDxf(bytes, dxf, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(dxf.empty());
    return 0;
  }
  FUZZ_CHECK(platform::LooksLikeDwg(bytes));
  FUZZ_CHECK(dxf.ends_with("EOF\n"));
  if (dxf.find("\nAC1012\n") == std::string::npos) return 0;
  std::vector<std::uint8_t> dwg;
  if (!platform::DxfToDwg(dxf, dwg, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(dwg.empty());
    return 0;
  }
  std::string again;
  FUZZ_CHECK(platform::DwgToDxf(dwg, again, error));
  // The writer turns a light-weight polyline into a POLYLINE with its
  // VERTEX and SEQEND records: only without them do the counts agree.
  if (dxf.find("\nLWPOLYLINE\n") == std::string::npos) FUZZ_CHECK(EntityRecords(again) == EntityRecords(dxf));
  return 0;
}
