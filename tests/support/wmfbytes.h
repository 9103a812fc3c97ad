#pragma once
// Placeable metafiles built record by record for the tests: a box of
// kWmfBoxRight x kWmfBoxBottom units at kWmfUnitsPerInch.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/draw/wmfplay.h"
#include "platform/draw/wmfrecords.h"

namespace testsupport {

// The record functions (wmfrec::kMoveTo, ...).
namespace wmfrec = platform::wmfrec;

inline constexpr std::int16_t kWmfBoxRight = 1000;
inline constexpr std::int16_t kWmfBoxBottom = 500;
inline constexpr std::uint16_t kWmfUnitsPerInch = 1000;

// Little-endian words and double words into bytes.
struct Put16 {
  std::vector<std::uint8_t>* out;
  void operator()(std::uint32_t v) const {
    out->push_back(static_cast<std::uint8_t>(v & 0xFF));
    out->push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  void Put32(std::uint32_t v) const { (*this)(v & 0xFFFF), (*this)(v >> 16); }
};

// A placeable metafile, record by record.
class WmfBytes {
 public:
  explicit WmfBytes(std::uint16_t objects = 4) : objects_(objects) {}
  WmfBytes& Record(std::uint16_t function, std::vector<std::int16_t> params) {
    records_.push_back({function, std::move(params)});
    return *this;
  }
  // A record whose size word says `words` whatever its parameters.
  WmfBytes& Sized(std::uint32_t words, std::uint16_t function) {
    records_.push_back({function, {}, words});
    return *this;
  }
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> records;
    Put16 r16{&records};
    for (const Rec& r : records_) {
      r16.Put32(r.words ? r.words : static_cast<std::uint32_t>(3 + r.params.size()));
      r16(r.function);
      for (std::int16_t v : r.params) r16(static_cast<std::uint16_t>(v));
    }
    r16.Put32(3), r16(0);  // the end record
    std::vector<std::uint8_t> b;
    Put16 w16{&b};
    w16.Put32(platform::kPlaceableWmfKey);
    w16(0);
    for (std::int16_t v : {std::int16_t{0}, std::int16_t{0}, kWmfBoxRight, kWmfBoxBottom}) w16(static_cast<std::uint16_t>(v));
    w16(kWmfUnitsPerInch);
    w16.Put32(0);
    w16(Checksum(b));
    w16(1), w16(9), w16(0x300), w16.Put32(static_cast<std::uint32_t>(9 + records.size() / 2)), w16(objects_);
    w16.Put32(16), w16(0);
    b.insert(b.end(), records.begin(), records.end());
    return b;
  }
  // The placeable header's checksum: the XOR of its first ten words.
  static std::uint16_t Checksum(const std::vector<std::uint8_t>& b) {
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(b[i] | b[i + 1] << 8);
    return sum;
  }

 private:
  struct Rec {
    std::uint16_t function;
    std::vector<std::int16_t> params;
    std::uint32_t words = 0;
  };
  std::uint16_t objects_;
  std::vector<Rec> records_;
};

}  // namespace testsupport
