/*
 * Checks a metafile header and then hands out the records behind it one at a time, as views into
 * the caller's bytes. The reader starts just past the header and moves on by each record's own
 * size word.
 */
#include "platform/draw/wmfreader.h"

#include "platform/draw/wmfrecords.h"

namespace platform {

namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }

}  // namespace

std::optional<WmfHeader> ReadWmfHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kWmfHeaderWords * 2) return std::nullopt;
  const std::uint8_t* p = bytes.data();
  WmfHeader h;
  h.type = U16(p);
  const std::uint16_t headerWords = U16(p + 2);
  h.sizeWords = U32(p + 6);
  h.objectCount = U16(p + 10);
  h.maxRecordWords = U32(p + 12);
  if ((h.type != 1 && h.type != 2) || headerWords != kWmfHeaderWords) return std::nullopt;
  // Halving the byte count, rather than doubling the size read from the file, keeps the comparison
  // from overflowing.
  if (h.sizeWords < kWmfHeaderWords || h.sizeWords > bytes.size() / 2) return std::nullopt;
  return h;
}

WmfRecordReader::WmfRecordReader(std::span<const std::uint8_t> records)
    : m_records(records), m_at(kWmfHeaderWords * 2) {}

bool WmfRecordReader::Next(WmfRecord& record) {
  if (m_failed) return false;
  const std::size_t size = m_records.size();
  if (m_at + kWmfRecordHeaderWords * 2 > size) return false;
  ++m_number;
  const std::uint8_t* p = m_records.data() + m_at;
  const std::uint32_t words = U32(p);
  const std::uint16_t function = U16(p + 4);
  // The lower bound keeps the subtraction below from wrapping and makes each step move forward. A
  // size of 5 words leaves 2 parameter words and advances 10 bytes.
  if (words < kWmfRecordHeaderWords || words > (size - m_at) / 2) {
    // The end record may stand alone at the very end, shorter than its size.
    if (function == wmfrec::kEof && words >= kWmfRecordHeaderWords) return false;
    m_failed = true;
    return false;
  }
  if (function == wmfrec::kEof) return false;
  record = WmfRecord(m_number, function, p + kWmfRecordHeaderWords * 2, words - kWmfRecordHeaderWords);
  m_at += static_cast<std::size_t>(words) * 2;
  return true;
}

}  // namespace platform
