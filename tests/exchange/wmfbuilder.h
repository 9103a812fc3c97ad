#pragma once
// Metafiles made record by record for the tests: the 18-byte header (its
// size and largest record filled in) and, when asked, the 22-byte
// placeable header in front.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testwmf {

class Builder {
 public:
  // Parameter words as signed values (stored as their 16 bits).
  Builder& Record(std::uint16_t function, std::initializer_list<int> words) {
    return Raw(function, std::vector<int>(words));
  }
  Builder& Raw(std::uint16_t function, const std::vector<int>& words) {
    const std::uint32_t size = static_cast<std::uint32_t>(3 + words.size());
    Put32(m_records, size);
    Put16(m_records, function);
    for (int w : words) Put16(m_records, static_cast<std::uint16_t>(w));
    if (size > m_maxRecord) m_maxRecord = size;
    return *this;
  }
  // Bytes as parameter words (padded with a zero byte to a whole word).
  static void AddBytes(std::vector<int>& words, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      const auto lo = static_cast<std::uint8_t>(bytes[i]);
      const auto hi = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
      words.push_back(lo | hi << 8);
    }
  }
  // A record with a size word of its own choosing (a damaged one).
  Builder& BadSize(std::uint32_t sizeWords, std::uint16_t function) {
    Put32(m_records, sizeWords);
    Put16(m_records, function);
    return *this;
  }

  // The plain metafile (with its end record).
  std::vector<std::uint8_t> Plain() const {
    std::vector<std::uint8_t> records = m_records;
    Put32(records, 3);
    Put16(records, 0);
    std::vector<std::uint8_t> out;
    Put16(out, 1);  // in memory
    Put16(out, 9);  // header words
    Put16(out, 0x0300);
    Put32(out, static_cast<std::uint32_t>(9 + records.size() / 2));
    Put16(out, 0);
    Put32(out, m_maxRecord);
    Put16(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
  }
  // The placeable metafile of a box and units per inch.
  std::vector<std::uint8_t> Placeable(int left = 0, int top = 0, int right = 1000, int bottom = 1000,
                                      int unitsPerInch = 1000) const {
    std::vector<std::uint8_t> out;
    Put32(out, 0x9AC6CDD7u);
    Put16(out, 0);
    Put16(out, static_cast<std::uint16_t>(left));
    Put16(out, static_cast<std::uint16_t>(top));
    Put16(out, static_cast<std::uint16_t>(right));
    Put16(out, static_cast<std::uint16_t>(bottom));
    Put16(out, static_cast<std::uint16_t>(unitsPerInch));
    Put32(out, 0);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) sum ^= static_cast<std::uint16_t>(out[i] | out[i + 1] << 8);
    Put16(out, sum);
    const std::vector<std::uint8_t> plain = Plain();
    out.insert(out.end(), plain.begin(), plain.end());
    return out;
  }

  static void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  static void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
  }

 private:
  std::vector<std::uint8_t> m_records;
  std::uint32_t m_maxRecord = 3;
};

}  // namespace testwmf
