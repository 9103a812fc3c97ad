#pragma once
// Bit-level coding of DWG files (releases AC1012 and AC1014), shared by the
// reader (dwgread.cpp) and the writer (dwgwrite.cpp).
//
//   DwgCrc            the 16-bit CRC over a byte range, with its seed
//   DwgBitReader      reads the bit codes from a byte range; a read past the
//                     end sets `Failed()` and returns zeros, so a decoder
//                     checks once per object instead of after every field
//   DwgBitWriter      writes the same codes, MSB first, into a byte vector
//   DwgHandleRef      a handle reference (code, value) as objects carry it
//
// Bit codes (the names the objects' layouts use): B bit, BB two bits, 3B
// one to three bits, BS bitshort, BL bitlong, BD bitdouble, RC/RS/RL/RD raw
// char/short/long/double, MC/MS modular char/short (byte-aligned), H handle
// reference, TV text (BS length + chars), BE extrusion, DD default double.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::dwg {

// The CRC of the DWG sections: CRC-16 with polynomial 0xA001, reflected.
std::uint16_t DwgCrc(std::span<const std::uint8_t> bytes, std::uint16_t seed);

// Seeds the sections use.
inline constexpr std::uint16_t kCrcSeedSection = 0xC0C1;
inline constexpr std::uint16_t kCrcSeedFileHeader = 0x0000;

using Sentinel = std::array<std::uint8_t, 16>;
inline constexpr Sentinel kSentinelFileHeaderEnd = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                                    0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
inline constexpr Sentinel kSentinelHeaderBegin = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                  0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
inline constexpr Sentinel kSentinelHeaderEnd = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                                0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
inline constexpr Sentinel kSentinelClassesBegin = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                   0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
inline constexpr Sentinel kSentinelClassesEnd = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                                 0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};

// The file header's CRC is XORed with a value that depends on how many
// section locators it holds (3 to 6).
std::uint16_t FileHeaderCrcMask(std::uint32_t locatorCount);

// The object map is cut into sections of at most this many bytes, counting
// the section's own two-byte size.
inline constexpr std::size_t kObjectMapSectionMax = 2032;

// The longest text a TV field holds (its length is a bitshort that counts
// the closing zero).
inline constexpr std::size_t kMaxTextLength = 0xFFFE;

struct DwgHandleRef {
  std::uint8_t code = 0;  // 2/3 owner, 4/5 pointer, 6/8/10/12 relative to the object's handle
  std::uint64_t value = 0;
};

struct Point3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

class DwgBitReader {
 public:
  explicit DwgBitReader(std::span<const std::uint8_t> bytes, std::size_t bitLimit = SIZE_MAX);

  bool Failed() const { return failed_; }
  void Fail() { failed_ = true; }
  std::size_t Position() const { return bit_; }
  std::size_t BitLimit() const { return limit_; }
  // Moves to a bit position; a position past the end fails.
  void Seek(std::size_t bit);
  bool AtLeast(std::size_t bits) const { return !failed_ && limit_ - bit_ >= bits; }

  std::uint8_t B();
  std::uint8_t BB();
  std::uint8_t ThreeB();
  std::uint16_t BS();
  std::uint32_t BL();
  double BD();
  std::uint8_t RC();
  std::uint16_t RS();
  std::uint32_t RL();
  double RD();
  std::uint64_t MC();       // unsigned modular char
  std::int64_t SignedMC();  // modular char whose last byte carries the sign
  std::uint32_t MS();
  DwgHandleRef H();
  std::string TV();
  Point3 BD3();
  Point3 RD2();  // z stays 0
  Point3 BE(bool compact);  // compact: the one-bit (0,0,1) form of later releases
  double DD(double defaultValue);
  // Reads `count` raw bytes; fails rather than reading past the end.
  std::vector<std::uint8_t> Bytes(std::size_t count);

  // The absolute handle a reference stands for, given the object's handle.
  static std::uint64_t Resolve(const DwgHandleRef& ref, std::uint64_t objectHandle);

 private:
  std::uint64_t Bits(unsigned count);

  std::span<const std::uint8_t> bytes_;
  std::size_t bit_ = 0;
  std::size_t limit_;
  bool failed_ = false;
};

class DwgBitWriter {
 public:
  std::size_t Position() const { return bit_; }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }

  void B(bool v);
  void BB(std::uint8_t v);
  void ThreeB(std::uint8_t v);
  void BS(std::uint16_t v);
  void BL(std::uint32_t v);
  void BD(double v);
  void RC(std::uint8_t v);
  void RS(std::uint16_t v);
  void RL(std::uint32_t v);
  void RD(double v);
  void MC(std::uint64_t v);
  void SignedMC(std::int64_t v);
  void MS(std::uint32_t v);
  void H(std::uint8_t code, std::uint64_t value);
  void TV(const std::string& text);
  void BD3(const Point3& p);
  void RD2(const Point3& p);
  void BE(const Point3& p, bool compact);
  void DD(double v, double defaultValue);
  void Bytes(std::span<const std::uint8_t> bytes);
  // Overwrites 32 bits at an earlier bit position (a size known only later).
  void PatchRL(std::size_t bit, std::uint32_t v);

 private:
  void Bits(std::uint64_t value, unsigned count);

  std::vector<std::uint8_t> bytes_;
  std::size_t bit_ = 0;
};

}  // namespace platform::dwg
