#pragma once
// The records of a 16-bit Windows metafile, walked one at a time with every
// size checked against the bytes: the preview player and the metafile
// import read through it. A metafile is untrusted input; a record whose
// size word does not fit ends the walk as a failure, naming the record.
//
// A record is its size in words (32 bits, the size and function words
// included), its function (16 bits) and its parameter words. Records are
// numbered from 1, the metafile header not counted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

inline constexpr std::size_t kWmfHeaderWords = 9;
inline constexpr std::size_t kWmfRecordHeaderWords = 3;

// The 18-byte metafile header in front of the records.
struct WmfHeader {
  std::uint16_t type = 1;  // 1 in memory, 2 on disk
  std::uint32_t sizeWords = 0;  // the whole metafile, header included
  std::uint16_t objectCount = 0;
  std::uint32_t maxRecordWords = 0;
};

// The metafile header of `bytes` (which start with it) when it is one: type
// 1 or 2, a header of 9 words, a size that covers the header and does not
// run past the bytes. The records are the first sizeWords x 2 bytes.
std::optional<WmfHeader> ReadWmfHeader(std::span<const std::uint8_t> bytes);

// One record's parameters, bounds-checked by the caller through Has.
class WmfRecord {
 public:
  WmfRecord() = default;
  WmfRecord(std::uint32_t number, std::uint16_t function, const std::uint8_t* params, std::size_t words)
      : m_number(number), m_function(function), m_params(params), m_words(words) {}

  std::uint32_t Number() const { return m_number; }
  std::uint16_t Function() const { return m_function; }
  // Parameter words (the record's size less its three header words).
  std::size_t Words() const { return m_words; }
  bool Has(std::size_t words) const { return words <= m_words; }
  std::int16_t I(std::size_t word) const { return static_cast<std::int16_t>(U(word)); }
  std::uint16_t U(std::size_t word) const {
    return static_cast<std::uint16_t>(m_params[2 * word] | m_params[2 * word + 1] << 8);
  }
  std::uint32_t U32(std::size_t word) const { return U(word) | static_cast<std::uint32_t>(U(word + 1)) << 16; }
  // The parameter bytes from a word on (empty past the end).
  std::span<const std::uint8_t> BytesFrom(std::size_t word) const {
    if (word >= m_words) return {};
    return {m_params + 2 * word, 2 * (m_words - word)};
  }

 private:
  std::uint32_t m_number = 0;
  std::uint16_t m_function = 0;
  const std::uint8_t* m_params = nullptr;
  std::size_t m_words = 0;
};

class WmfRecordReader {
 public:
  // `records` starts with the metafile header and holds as many bytes as
  // its size says (ReadWmfHeader checked them).
  explicit WmfRecordReader(std::span<const std::uint8_t> records);

  // The next record; false at the end record, at the end of the bytes (a
  // metafile without its end record still ends well) or at a record whose
  // size is below three words or runs past the bytes (then Failed()).
  bool Next(WmfRecord& record);
  bool Failed() const { return m_failed; }
  // The number of the record last read, or of the malformed one.
  std::uint32_t RecordNumber() const { return m_number; }
  // Words read so far, header included (for progress).
  std::size_t WordsRead() const { return m_at / 2; }
  std::size_t TotalWords() const { return m_records.size() / 2; }
  // Marks the record last read malformed (its parameters do not fit what
  // its function needs), so that the walk ends and says which.
  void FailRecord() { m_failed = true; }

 private:
  std::span<const std::uint8_t> m_records;
  std::size_t m_at = 0;
  std::uint32_t m_number = 0;
  bool m_failed = false;
};

}  // namespace platform
