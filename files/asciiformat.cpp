// The line level of the text drawing format.

#include "files/asciiformat.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "app/halvapp.h"
#include "core/records.h"
#include "platform/storage/inputfile.h"

namespace ascii {

// The named codes and the range 27 to 30 must be tested before the entity test, because they lie
// below 109 and would pass as entities. Negative codes reach that test and count as entities; 109
// and up, except 255, are ignored.
RecordKind KindOfRecord(int code) {
  switch (code) {
    case kRecHandles:
      return RecordKind::kHandles;
    case kRecShortSettings:
    case kRecOldSettings40:
    case kRecOldSettings41:
    case kRecSettings:
      return RecordKind::kSettings;
    case kRecLayer:
      return RecordKind::kLayer;
    case kRecLayerNames:
      return RecordKind::kLayerNames;
    case kRecOldMaterials:
      return RecordKind::kOldMaterials;
    case kRecMaterials:
      return RecordKind::kMaterials;
    case kRecWorkingPlane:
      return RecordKind::kWorkingPlane;
    default:
      break;
  }
  if (code >= kRecOld27 && code <= kRecOld30) return RecordKind::kSkipped;
  if (code < 109 || code == 255) return RecordKind::kEntity;
  return RecordKind::kIgnored;
}

// Code -1 gives type 255. Code -214 gives 42, which is the settings code, so IsStorableEntityType
// turns it down although the record itself is read as an entity.
unsigned EntityTypeOfCode(int code) { return static_cast<unsigned>(code) & 0xFFu; }

bool IsStorableEntityType(unsigned type) {
  return type != 0 && KindOfRecord(static_cast<int>(type)) == RecordKind::kEntity;
}

bool HasTextLine(unsigned type) { return EntityTypeHasString(static_cast<int>(type)) != 0; }

// ---- Sources and sinks ------------------------------------------------------------

bool AsciiMemorySource::ReadLine(std::string& line, std::size_t maxChars) {
  line.clear();
  if (m_pos >= m_data.size()) return false;
  const std::size_t newline = m_data.find('\n', m_pos);
  const std::size_t end = newline == std::string_view::npos ? m_data.size() : newline;
  std::size_t length = end - m_pos;
  // The carriage return goes before the cut to maxChars, so it takes no place among the characters
  // kept.
  if (length > 0 && m_data[m_pos + length - 1] == '\r') --length;
  line.assign(m_data.substr(m_pos, std::min(length, maxChars)));
  m_lastLineEnded = newline != std::string_view::npos;
  // Moves past the whole line, including what maxChars cut off. Data ending in a line feed gives
  // no extra empty line.
  m_pos = newline == std::string_view::npos ? m_data.size() : newline + 1;
  return true;
}

AsciiFileSource::AsciiFileSource(const std::string& path) : m_reader(path), m_path(path) {
  if (m_reader.IsOpen()) m_size = platform::InputFile::Open(path).Size();
}

// Opens the file a second time so that the position of m_reader stays put. The view points into
// m_head, and a later call for more bytes may invalidate it.
std::string_view AsciiFileSource::Head(std::size_t n) {
  if (m_head.size() < n && m_head.size() < m_size) {
    const platform::InputFile file = platform::InputFile::Open(m_path);
    m_head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(n, file.Size())));
    // Shrinks the head to the bytes really read, which may be fewer than asked for.
    m_head.resize(file.ReadHead(m_head.data(), m_head.size()));
  }
  return std::string_view(m_head).substr(0, n);
}

bool AsciiFileSource::ReadLine(std::string& line, std::size_t maxChars) {
  line.clear();
  constexpr int kPiece = 1024;
  char buffer[kPiece];
  bool any = false;
  bool lineEnd = false;
  // A long line arrives in pieces of up to 1023 characters. The loop goes on to the line feed even
  // when maxChars is reached, otherwise the rest would come back as a line of its own.
  for (;;) {
    if (!m_reader.ReadString(buffer, kPiece)) break;
    any = true;
    std::string_view piece(buffer, std::char_traits<char>::length(buffer));
    m_read += piece.size();
    // A zero byte inside the line ends the C string early: the reader has
    // read kPiece - 1 bytes or up to a line feed, so look for the end there.
    const bool ended = !piece.empty() && piece.back() == '\n';
    if (ended) piece.remove_suffix(1);
    if (line.size() < maxChars) line.append(piece.substr(0, maxChars - line.size()));
    if (ended) {
      lineEnd = true;
      break;
    }
  }
  // At the end of the data the line before keeps its say.
  if (any) m_lastLineEnded = lineEnd;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool AsciiStringSink::PutLine(std::string_view line) {
  m_text.append(line);
  m_text.append("\r\n");
  return true;
}

// ---- Numbers ------------------------------------------------------------------------

// "inf" and "nan" convert too: no drawing holds such a number, so in a
// strict list it ends the list, and in a lenient one it counts as 0.
int ParseStrict(std::string_view line, std::span<double> values) {
  const int n = ParseDoubleListStrict(line, values);
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(values[static_cast<std::size_t>(i)])) return i;
  }
  return n;
}

// For the fields 3, nan and 5 this returns 3 with a 0 in the middle, where ParseStrict returns 1.
int ParseLenient(std::string_view line, std::span<double> values) {
  const int n = ParseDoubleList(line, values);
  for (int i = 0; i < n; ++i) {
    double& v = values[static_cast<std::size_t>(i)];
    if (!std::isfinite(v)) v = 0.0;
  }
  return n;
}

// The span needs room for at least 2 numbers, or no line can qualify and the data is read to its
// end. The count is saturated to the int range but not checked further: it may be negative or
// huge, so callers must bound it before sizing anything by it.
bool ReadRecordHeader(AsciiLineSource& in, std::string& line, std::span<double> values, RecordHeader& out) {
  while (in.ReadLine(line, kHeaderLineChars)) {
    out.n = ParseStrict(line, values);
    if (out.n < 2) continue;
    out.code = TruncToInt(values[0]);
    out.count = TruncToInt(values[1]);
    return true;
  }
  return false;
}

// Casting a double outside the int range is undefined, so the limits are tested first: 7.9 gives
// 7, -7.9 gives -7 and 3e9 gives INT_MAX. NaN fails both comparisons and needs its own test.
int TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

RealText::RealText(double value) {
  // The shortest form of a double takes at most 24 characters, so it fits; the last byte is held
  // back for the terminating zero.
  const std::to_chars_result r = std::to_chars(m_text, m_text + sizeof m_text - 1, value);
  *r.ptr = '\0';
}

namespace {

bool EndsField(const std::string& line, std::size_t at) { return at >= line.size() || line[at] == ' '; }
bool StartsField(const std::string& line, std::size_t at) { return at == 0 || line[at - 1] == ' '; }

// Removes every ".0000" that ends a field.
void EraseZeroFractions(std::string& line) {
  constexpr std::string_view kFraction = ".0000";
  std::size_t at = 0;
  while ((at = line.find(kFraction, at)) != std::string::npos) {
    if (EndsField(line, at + kFraction.size())) {
      // The search resumes at the same place, now the space after the field or the end of the
      // line.
      line.erase(at, kFraction.size());
    } else {
      at += kFraction.size();
    }
  }
}

// Drops the sign of every field but the last that is the sign and "0".
void DropZeroSign(std::string& line, char sign) {
  // The space in the pattern is what spares the last field, which has none after it.
  const char pattern[] = {sign, '0', ' ', '\0'};
  std::size_t at = 0;
  while ((at = line.find(pattern, at)) != std::string::npos) {
    // Without this test a sign inside a field, such as an exponent's, would be erased too.
    if (StartsField(line, at)) {
      line.erase(at, 1);
    } else {
      ++at;
    }
  }
}

}  // namespace

void CleanEntityLine(std::string& line) {
  EraseZeroFractions(line);
  DropZeroSign(line, '-');
  DropZeroSign(line, '+');
}

bool IsDimensionType(unsigned type) { return type >= kEntDimFirst && type <= kEntDimLast; }

// Exact inverse of TurnDimensionCharactersBack: "A21" becomes "A12" and back. Each must run once
// per trip, as a second run shifts the characters again. Characters the text is too short to have
// are passed over.
void TurnDimensionCharactersForFile(std::string& text) {
  if (text.size() >= 2) text[1] = static_cast<char>(text[1] - 1);
  if (text.size() >= 3) text[2] = static_cast<char>(text[2] + 1);
}

void TurnDimensionCharactersBack(std::string& text) {
  if (text.size() >= 2) text[1] = static_cast<char>(text[1] + 1);
  if (text.size() >= 3) text[2] = static_cast<char>(text[2] - 1);
}

int TidyTextLine(std::string& text) {
  int joins = 0;
  std::size_t at = 0;
  while ((at = text.find('\0', at)) != std::string::npos) {
    // Tested before replacing, so the third zero byte cuts the text: parts A, B, C and D keep A, B
    // and C with two markers between them.
    if (joins == 2) {
      text.resize(at);
      break;
    }
    text[at] = kTextFontSuffixMarker;
    ++joins;
  }
  return joins;
}

}  // namespace ascii
