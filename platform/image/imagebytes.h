#pragma once
// Bytes of picture files: a cursor that reads big- and little-endian fields
// from a block and never past its end, a sink the writers append fields to,
// and Apple's PackBits run-length coding both ways (PICT rows, Photoshop
// channels).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Reads fields from a block. A read that would pass the end reads zeros,
// leaves the position where it was and marks the cursor failed, so a
// header can be read field by field and checked once.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {
    if (at_ > bytes_.size()) Fail();
  }

  bool Ok() const { return ok_; }
  std::size_t Position() const { return at_; }
  std::size_t Remaining() const { return ok_ ? bytes_.size() - at_ : 0; }
  void Fail() { ok_ = false; }

  std::uint8_t U8();
  std::uint16_t Be16();
  std::uint32_t Be32();
  std::int16_t BeI16() { return static_cast<std::int16_t>(Be16()); }
  std::uint16_t Le16();
  std::uint32_t Le32();
  // Moves on by `count` bytes; fails past the end.
  void Skip(std::size_t count);
  // The next `count` bytes, moved past; empty (and failed) past the end.
  std::span<const std::uint8_t> Take(std::size_t count);

 private:
  bool Has(std::size_t count) const { return ok_ && bytes_.size() - at_ >= count; }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Appends fields to a growing block.
class ByteSink {
 public:
  std::vector<std::uint8_t> data;
  void U8(unsigned v) { data.push_back(static_cast<std::uint8_t>(v)); }
  void Le16(unsigned v) { U8(v & 0xFF), U8((v >> 8) & 0xFF); }
  void Le32(std::uint32_t v) { Le16(v & 0xFFFF), Le16(v >> 16); }
  void Be16(unsigned v) { U8((v >> 8) & 0xFF), U8(v & 0xFF); }
  void Be32(std::uint32_t v) { Be16(v >> 16), Be16(v & 0xFFFF); }
  void Zeros(std::size_t n) { data.insert(data.end(), n, 0); }
  void Append(const std::vector<std::uint8_t>& v) { data.insert(data.end(), v.begin(), v.end()); }
};

// PackBits: runs of 2 to 128 equal bytes as (257 - n, byte), other bytes
// in literal runs of up to 128 as (n - 1, bytes).
void PackBits(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out);

// Unpacks PackBits data into exactly `out.size()` bytes. `unitBytes` is 1,
// or 2 for the 16-bit pixel variant whose runs repeat a 2-byte unit.
// False when a run passes the output or the data ends first; trailing
// bytes after the output is full are allowed (encoders pad rows). 128
// (no-op) is skipped.
bool UnpackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t unitBytes = 1);

}  // namespace platform
