/*
 * Reads and writes the bit-packed values of DWG data and computes their checksum. Reading goes
 * through DwgBitReader::Bits, which takes the highest bit first and never passes the limit; once a
 * read fails, later ones return zero bits, so a caller can read a run of fields and check for
 * failure at the end. The writer's methods mirror the reader's under the same names and pick the
 * shortest code that keeps the value. Fields have no separators, so both sides must use the same
 * codes in the same order.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/dwg/dwgbits_internal.h"

namespace platform::dwg {

namespace {

// Builds the table for a CRC that shifts right, one entry per byte value. For i = 1 the first step
// gives 0 ^ 0xA001 = 0xA001, and the seven steps after it lead to the 0xC0C1 checked below.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t crc = static_cast<std::uint16_t>(i);
    for (int j = 0; j < 8; ++j) crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    table[i] = crc;
  }
  return table;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0xC0C1 && kCrcTable[255] == 0x4040);

// A double's little-endian bytes, as the file stores them.
std::array<std::uint8_t, 8> DoubleBytes(double v) {
  // Shifting the integer form gives the same byte order on any host: 1.0 is 0x3FF0000000000000, so
  // b[6] is 0xF0 and b[7] is 0x3F.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  std::array<std::uint8_t, 8> b{};
  for (int i = 0; i < 8; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  return b;
}
double BytesDouble(const std::array<std::uint8_t, 8>& b) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= std::uint64_t{b[static_cast<std::size_t>(i)]} << (8 * i);
  return std::bit_cast<double>(bits);
}

}  // namespace

// Nothing is done to the result at the end, so it can be passed as the seed for the bytes that
// follow. With seed 0 the single byte 1 gives kCrcTable[1], 0xC0C1.
std::uint16_t DwgCrc(std::span<const std::uint8_t> bytes, std::uint16_t seed) {
  std::uint16_t crc = seed;
  for (std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]);
  return crc;
}

std::uint16_t FileHeaderCrcMask(std::uint32_t locatorCount) {
  switch (locatorCount) {
    case 3: return 0xA598;
    case 4: return 0x8101;
    case 5: return 0x3CC4;
    case 6: return 0x8461;
    default: return 0;
  }
}

// ---- Reading -------------------------------------------------------------

DwgBitReader::DwgBitReader(std::span<const std::uint8_t> bytes, std::size_t bitLimit)
    : bytes_(bytes), limit_(std::min(bitLimit, bytes.size() * 8)) {}

// The limit itself is a valid position. A seek past it leaves the position alone, and a good seek
// does not clear an earlier failure.
void DwgBitReader::Seek(std::size_t bit) {
  if (bit > limit_) {
    failed_ = true;
    return;
  }
  bit_ = bit;
}

std::uint64_t DwgBitReader::Bits(unsigned count) {
  // bit_ stays at or below limit_, so the subtraction cannot wrap. A read that does not fit
  // consumes nothing.
  if (failed_ || limit_ - bit_ < count) {
    failed_ = true;
    return 0;
  }
  std::uint64_t v = 0;
  // Four bits read at bit 6 are the two lowest of byte 0 followed by the two highest of byte 1.
  for (unsigned i = 0; i < count; ++i, ++bit_) v = (v << 1) | ((bytes_[bit_ >> 3] >> (7 - (bit_ & 7))) & 1u);
  return v;
}

std::uint8_t DwgBitReader::B() { return static_cast<std::uint8_t>(Bits(1)); }
std::uint8_t DwgBitReader::BB() { return static_cast<std::uint8_t>(Bits(2)); }
// Reads ones until a zero, at most three bits, so the results are 0, 2, 6 or 7.
std::uint8_t DwgBitReader::ThreeB() {
  std::uint8_t v = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t bit = B();
    v = static_cast<std::uint8_t>((v << 1) | bit);
    if (bit == 0) break;
  }
  return v;
}
std::uint8_t DwgBitReader::RC() { return static_cast<std::uint8_t>(Bits(8)); }
std::uint16_t DwgBitReader::RS() {
  // The low byte is read in its own statement because the order of two reads inside one expression
  // is not fixed.
  const std::uint16_t lo = RC();
  const auto v = static_cast<std::uint16_t>(lo | (RC() << 8));
  return failed_ ? 0 : v;
}
std::uint32_t DwgBitReader::RL() {
  const std::uint32_t lo = RS();
  const std::uint32_t v = lo | (std::uint32_t{RS()} << 16);
  return failed_ ? 0 : v;
}
double DwgBitReader::RD() {
  std::array<std::uint8_t, 8> b{};
  for (auto& c : b) c = RC();
  return failed_ ? 0.0 : BytesDouble(b);
}

// The two-bit code selects a full short, one unsigned byte, the value 0 or the value 256. After a
// failure BB gives 0 and RS then gives 0 as well.
std::uint16_t DwgBitReader::BS() {
  switch (BB()) {
    case 0: return RS();
    case 1: return RC();
    case 2: return 0;
    default: return 256;
  }
}
std::uint32_t DwgBitReader::BL() {
  switch (BB()) {
    case 0: return RL();
    case 1: return RC();
    case 2: return 0;
    default: Fail(); return 0;  // not a bitlong code
  }
}
double DwgBitReader::BD() {
  switch (BB()) {
    case 0: return RD();
    case 1: return 1.0;
    case 2: return 0.0;
    default: Fail(); return 0.0;  // not a bitdouble code
  }
}

// Seven bits per byte, lowest group first, with the high bit set while more follow: 0xAC 0x02
// gives 0x2C + (2 << 7) = 300. If the bits run out, the groups read so far are returned, so the
// failure flag has to be checked.
std::uint64_t DwgBitReader::MC() {
  std::uint64_t v = 0;
  for (unsigned shift = 0; shift < 64; shift += 7) {
    const std::uint8_t b = RC();
    v |= std::uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0 || failed_) return v;
  }
  Fail();  // longer than any value
  return 0;
}
// The last byte gives up bit 0x40 for the sign and keeps six value bits: 0xE4 0x40 is 0x64 with
// the sign set, -100.
std::int64_t DwgBitReader::SignedMC() {
  std::uint64_t v = 0;
  for (unsigned shift = 0; shift < 63; shift += 7) {
    const std::uint8_t b = RC();
    if ((b & 0x80) == 0 || failed_) {
      v |= std::uint64_t{b & 0x3Fu} << shift;
      const auto magnitude = static_cast<std::int64_t>(v);
      return (b & 0x40) ? -magnitude : magnitude;
    }
    v |= std::uint64_t{b & 0x7Fu} << shift;
  }
  Fail();
  return 0;
}
// Works like MC with 15 bits per 16-bit word: 0x9C40 0x0001 gives 7232 + 32768 = 40000.
std::uint32_t DwgBitReader::MS() {
  std::uint32_t v = 0;
  for (unsigned shift = 0; shift < 32; shift += 15) {
    const std::uint16_t w = RS();
    v |= std::uint32_t{w & 0x7FFFu} << shift;
    if ((w & 0x8000) == 0 || failed_) return v;
  }
  Fail();
  return 0;
}

DwgHandleRef DwgBitReader::H() {
  DwgHandleRef ref;
  ref.code = static_cast<std::uint8_t>(Bits(4));
  const unsigned counter = static_cast<unsigned>(Bits(4));
  // A handle has 64 bits, so more than eight value bytes cannot be right.
  if (counter > 8) {
    Fail();
    return {};
  }
  // Handle bytes come highest first, unlike the raw shorts and longs.
  for (unsigned i = 0; i < counter; ++i) ref.value = (ref.value << 8) | RC();
  return ref;
}

std::string DwgBitReader::TV() {
  const std::uint16_t length = BS();
  // Checked before the text is reserved and read, so a length beyond the data fails at once.
  if (!AtLeast(std::size_t{length} * 8)) {
    Fail();
    return {};
  }
  std::string text;
  text.reserve(length);
  for (std::uint16_t i = 0; i < length; ++i) text.push_back(static_cast<char>(RC()));
  // Writers count the closing zero in the length; the text ends at it.
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return text;
}

Point3 DwgBitReader::BD3() {
  Point3 p;
  p.x = BD();
  p.y = BD();
  p.z = BD();
  return p;
}
Point3 DwgBitReader::RD2() {
  Point3 p;
  p.x = RD();
  p.y = RD();
  return p;
}
Point3 DwgBitReader::BE(bool compact) {
  // The flag bit exists only in the compact form; otherwise the test stops at `compact` and no bit
  // is consumed.
  if (compact && B()) return Point3{0.0, 0.0, 1.0};
  return BD3();
}

// Starts from the default's bytes and replaces the part that differs. Code 1 replaces the low four
// bytes; code 2 replaces six, with bytes 4 and 5 stored ahead of bytes 0 to 3.
double DwgBitReader::DD(double defaultValue) {
  std::array<std::uint8_t, 8> b = DoubleBytes(defaultValue);
  switch (BB()) {
    case 0: return defaultValue;
    case 1:
      for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = RC();
      return BytesDouble(b);
    case 2:
      b[4] = RC();
      b[5] = RC();
      for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = RC();
      return BytesDouble(b);
    default: return RD();
  }
}

std::vector<std::uint8_t> DwgBitReader::Bytes(std::size_t count) {
  // The second test catches a count so large that count * 8 wraps, and both come before the
  // allocation.
  if (!AtLeast(count * 8) || count > SIZE_MAX / 8) {
    Fail();
    return {};
  }
  std::vector<std::uint8_t> out(count);
  for (auto& b : out) b = RC();
  return out;
}

// Codes 6 and 8 mean the next and previous handle, and A and C an offset from the object's own:
// for object 0x50, code 0xC with value 3 gives 0x4D. Other codes hold the handle itself.
std::uint64_t DwgBitReader::Resolve(const DwgHandleRef& ref, std::uint64_t objectHandle) {
  switch (ref.code) {
    case 0x6: return objectHandle + 1;
    case 0x8: return objectHandle - 1;
    case 0xA: return objectHandle + ref.value;
    case 0xC: return objectHandle - ref.value;
    default: return ref.value;
  }
}

// ---- Writing -------------------------------------------------------------

void DwgBitWriter::Bits(std::uint64_t value, unsigned count) {
  for (unsigned i = count; i-- > 0; ++bit_) {
    // A zero byte is added at each byte edge, so only one bits need setting afterwards.
    if ((bit_ & 7) == 0) bytes_.push_back(0);
    if ((value >> i) & 1u) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80u >> (bit_ & 7)));
  }
}

void DwgBitWriter::B(bool v) { Bits(v ? 1 : 0, 1); }
void DwgBitWriter::BB(std::uint8_t v) { Bits(v & 3u, 2); }
void DwgBitWriter::ThreeB(std::uint8_t v) {
  // 0 -> 0, 2 -> 10, 6 -> 110, 7 -> 111: ones until a zero, at most three.
  const unsigned ones = v >= 7 ? 3 : v >= 6 ? 2 : v >= 2 ? 1 : 0;
  for (unsigned i = 0; i < ones; ++i) B(true);
  if (ones < 3) B(false);
}
void DwgBitWriter::RC(std::uint8_t v) { Bits(v, 8); }
void DwgBitWriter::RS(std::uint16_t v) {
  RC(static_cast<std::uint8_t>(v));
  RC(static_cast<std::uint8_t>(v >> 8));
}
void DwgBitWriter::RL(std::uint32_t v) {
  RS(static_cast<std::uint16_t>(v));
  RS(static_cast<std::uint16_t>(v >> 16));
}
void DwgBitWriter::RD(double v) {
  for (std::uint8_t b : DoubleBytes(v)) RC(b);
}

void DwgBitWriter::BS(std::uint16_t v) {
  if (v == 0) {
    BB(2);
  } else if (v == 256) {
    BB(3);
  } else if (v < 256) {
    BB(1);
    RC(static_cast<std::uint8_t>(v));
  } else {
    BB(0);
    RS(v);
  }
}
// Unlike BS there is no short form for 256, since the reader rejects code 3 here.
void DwgBitWriter::BL(std::uint32_t v) {
  if (v == 0) {
    BB(2);
  } else if (v < 256) {
    BB(1);
    RC(static_cast<std::uint8_t>(v));
  } else {
    BB(0);
    RL(v);
  }
}
void DwgBitWriter::BD(double v) {
  // Only the exact values take the short forms (-0.0 keeps its sign bit).
  if (std::bit_cast<std::uint64_t>(v) == std::bit_cast<std::uint64_t>(1.0)) {
    BB(1);
  } else if (std::bit_cast<std::uint64_t>(v) == 0) {
    BB(2);
  } else {
    BB(0);
    RD(v);
  }
}

// The loop body runs before the test, so 0 still writes its one byte.
void DwgBitWriter::MC(std::uint64_t v) {
  do {
    const auto low = static_cast<std::uint8_t>(v & 0x7F);
    v >>= 7;
    RC(v ? static_cast<std::uint8_t>(low | 0x80) : low);
  } while (v);
}
void DwgBitWriter::SignedMC(std::int64_t v) {
  const bool negative = v < 0;
  // Negating as unsigned avoids the signed overflow that the smallest int64 would cause.
  std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  // The last byte has room for six bits beside the sign, so 64 already takes two bytes, 0xC0 0x00.
  while (m >= 0x40) {
    RC(static_cast<std::uint8_t>((m & 0x7F) | 0x80));
    m >>= 7;
  }
  RC(static_cast<std::uint8_t>(m | (negative ? 0x40 : 0)));
}
void DwgBitWriter::MS(std::uint32_t v) {
  do {
    const auto low = static_cast<std::uint16_t>(v & 0x7FFF);
    v >>= 15;
    RS(v ? static_cast<std::uint16_t>(low | 0x8000) : low);
  } while (v);
}

void DwgBitWriter::H(std::uint8_t code, std::uint64_t value) {
  unsigned counter = 0;
  // Counts the bytes up to the highest nonzero one: 0x1234 takes 2, and 0 takes none and writes
  // only the code and count.
  for (std::uint64_t v = value; v; v >>= 8) ++counter;
  Bits(code & 0xFu, 4);
  Bits(counter, 4);
  for (unsigned i = counter; i-- > 0;) RC(static_cast<std::uint8_t>(value >> (8 * i)));
}

void DwgBitWriter::TV(const std::string& text) {
  // The length counts a closing zero, as the files that other programs
  // write do; an empty text is written as length 0.
  if (text.empty()) {
    BS(0);
    return;
  }
  const std::size_t length = std::min(text.size(), kMaxTextLength);
  // "abc" is written as length 4, its three bytes and a zero. The sum must fit 16 bits, which
  // depends on kMaxTextLength.
  BS(static_cast<std::uint16_t>(length + 1));
  for (std::size_t i = 0; i < length; ++i) RC(static_cast<std::uint8_t>(text[i]));
  RC(0);
}

void DwgBitWriter::BD3(const Point3& p) {
  BD(p.x);
  BD(p.y);
  BD(p.z);
}
void DwgBitWriter::RD2(const Point3& p) {
  RD(p.x);
  RD(p.y);
}
void DwgBitWriter::BE(const Point3& p, bool compact) {
  if (compact) {
    // Compared by value, so a -0.0 in x or y also takes the one-bit form and reads back as 0.0.
    const bool isZ = p.x == 0.0 && p.y == 0.0 && p.z == 1.0;
    B(isZ);
    if (isZ) return;
  }
  BD3(p);
}

// Tries the shortest form first and compares bytes, not values. For 1.03125 with default 1.0 only
// byte 5 differs, so code 2 is used and the value takes 50 bits instead of 66.
void DwgBitWriter::DD(double v, double defaultValue) {
  const auto nb = DoubleBytes(v);
  const auto db = DoubleBytes(defaultValue);
  if (nb == db) {
    BB(0);
  } else if (std::equal(nb.begin() + 4, nb.end(), db.begin() + 4)) {
    BB(1);
    for (int i = 0; i < 4; ++i) RC(nb[static_cast<std::size_t>(i)]);
  } else if (nb[6] == db[6] && nb[7] == db[7]) {
    BB(2);
    RC(nb[4]);
    RC(nb[5]);
    for (int i = 0; i < 4; ++i) RC(nb[static_cast<std::size_t>(i)]);
  } else {
    BB(3);
    RD(v);
  }
}

void DwgBitWriter::Bytes(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) RC(b);
}

// Overwrites 32 bits in the layout of RL, at any bit position. They must have been written
// already, because nothing is appended here.
void DwgBitWriter::PatchRL(std::size_t bit, std::uint32_t v) {
  for (unsigned byte = 0; byte < 4; ++byte) {
    const auto value = static_cast<std::uint8_t>(v >> (8 * byte));
    for (unsigned i = 0; i < 8; ++i) {
      const std::size_t at = bit + byte * 8 + i;
      const auto mask = static_cast<std::uint8_t>(0x80u >> (at & 7));
      std::uint8_t& target = bytes_[at >> 3];
      // Zero bits are cleared as well as ones set, so the old content does not matter. At bit 10
      // the first mask is 0x80 >> 2 = 0x20 in byte 1.
      target = ((value >> (7 - i)) & 1u) ? static_cast<std::uint8_t>(target | mask)
                                         : static_cast<std::uint8_t>(target & ~mask);
    }
  }
}

}  // namespace platform::dwg
