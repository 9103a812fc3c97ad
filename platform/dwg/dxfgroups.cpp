#include "platform/dwg/dxfgroups.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/dwg/dxfdrawing.h"
#include "platform/storage/inputfile.h"
#include "platform/system/bytemask.h"

namespace platform {

namespace {

constexpr int kLastGroupCode = 1071;
// No type: a code that has no value.
constexpr std::int8_t kNoType = -1;

}  // namespace

namespace {

struct CodeRange {
  int first, last;
  DxfValueType type;
};
constexpr CodeRange kCodeRanges[] = {
    {0, 9, DxfValueType::kString},       {10, 59, DxfValueType::kReal},      {60, 79, DxfValueType::kInt16},
    {90, 99, DxfValueType::kInt32},      {100, 102, DxfValueType::kString},  {105, 105, DxfValueType::kString},
    {110, 149, DxfValueType::kReal},     {160, 169, DxfValueType::kInt64},   {170, 179, DxfValueType::kInt16},
    {210, 239, DxfValueType::kReal},     {270, 289, DxfValueType::kInt16},   {290, 299, DxfValueType::kBool},
    {300, 309, DxfValueType::kString},   {310, 319, DxfValueType::kBinary},  {320, 369, DxfValueType::kString},
    {370, 389, DxfValueType::kInt16},    {390, 399, DxfValueType::kString},  {400, 409, DxfValueType::kInt16},
    {410, 419, DxfValueType::kString},   {420, 429, DxfValueType::kInt32},   {430, 439, DxfValueType::kString},
    {440, 459, DxfValueType::kInt32},    {460, 469, DxfValueType::kReal},    {470, 481, DxfValueType::kString},
    {999, 1003, DxfValueType::kString},  {1004, 1004, DxfValueType::kBinary}, {1005, 1009, DxfValueType::kString},
    {1010, 1059, DxfValueType::kReal},   {1060, 1070, DxfValueType::kInt16}, {1071, 1071, DxfValueType::kInt32},
};

constexpr std::int8_t TypeByRange(int code) {
  for (const CodeRange& r : kCodeRanges)
    if (code >= r.first && code <= r.last) return static_cast<std::int8_t>(r.type);
  return kNoType;
}

// The ranges above by code, made when the program is compiled.
constexpr auto kTypeByCode = [] {
  std::array<std::int8_t, kLastGroupCode + 1> table{};
  for (int c = 0; c <= kLastGroupCode; ++c) table[static_cast<std::size_t>(c)] = TypeByRange(c);
  return table;
}();

}  // namespace

// The type of a code from the table, kNoType for none.
inline std::int8_t TypeOfCode(std::int64_t code) {
  return code >= 0 && code <= kLastGroupCode ? kTypeByCode[static_cast<std::size_t>(code)] : kNoType;
}

bool DxfGroupValueType(int code, DxfValueType& type) {
  const std::int8_t t = TypeOfCode(code);
  if (t == kNoType) return false;
  type = static_cast<DxfValueType>(t);
  return true;
}

bool DxfGroupValueTypeByRange(int code, DxfValueType& type) {
  const std::int8_t t = TypeByRange(code);
  if (t == kNoType) return false;
  type = static_cast<DxfValueType>(t);
  return true;
}

std::string DxfInvalidMessage(long line, std::string_view what) {
  return "not a valid DXF file (line " + std::to_string(line) + ": " + std::string(what) + ")";
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The usual form of an integer: blanks, an optional minus and up to 18
// digits, and nothing after them. Others take the full parse.
bool ParsePlainInteger(std::string_view s, std::int64_t& out) {
  constexpr std::ptrdiff_t kMaxDigits = 18;  // cannot overflow
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  std::int64_t value = 0;
  for (; p < end && p - digits < kMaxDigits && static_cast<unsigned>(*p - '0') < 10u; ++p) value = value * 10 + (*p - '0');
  if (p != end || p == digits) return false;
  out = negative ? -value : value;
  return true;
}

bool ParseInteger(std::string_view s, std::int64_t& out) {
  if (ParsePlainInteger(s, out)) return true;
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && !s.empty();
}

bool SimpleReal(const char* p, const char* end);

bool ParseReal(std::string_view s, double& out) {
  // The commonest form needs no trimming, and cannot overflow.
  if (SimpleReal(s.data(), s.data() + s.size())) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    if (ec == std::errc() && p == s.data() + s.size()) return true;
  }
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// True when s (trimmed, without '+') is plainly a finite number that
// from_chars reads whole: [-]digits[.digits][e[+-]d[d]], short enough that it
// can neither overflow nor underflow. Other forms take the full parse.
bool PlainFiniteReal(std::string_view s) {
  constexpr std::size_t kShortMantissa = 200;
  const char* p = s.data();
  const char* const end = p + s.size();
  const auto digit = [&] { return p < end && static_cast<unsigned>(*p - '0') < 10u; };
  if (p < end && *p == '-') ++p;
  const char* const mantissa = p;
  int digits = 0;
  for (; digit(); ++p) ++digits;
  if (p < end && *p == '.')
    for (++p; digit(); ++p) ++digits;
  if (digits == 0 || static_cast<std::size_t>(p - mantissa) > kShortMantissa) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int exponentDigits = 0;
    for (; digit(); ++p) ++exponentDigits;
    if (exponentDigits == 0 || exponentDigits > 2) return false;
  }
  return p == end;
}

// The bits below bit n of a chunk's mask (n at most a chunk's bytes).
constexpr std::uint32_t LowBits(int n) { return (std::uint32_t{1} << n) - 1; }

// The first line feed in [p, end), null when there is none. Most lines
// are short: sixteen bytes are looked at a time, before a call pays.
const char* FindLineFeed(const char* p, const char* end) {
  constexpr int kChunksFirst = 2;
  for (int chunk = 0; chunk < kChunksFirst && end - p >= static_cast<std::ptrdiff_t>(platform::kByteChunk);
       ++chunk, p += platform::kByteChunk)
    if (const std::uint32_t found = platform::ChunkBytesEqual(p, '\n')) return p + std::countr_zero(found);
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

// The commonest form of a real, [-]digits[.digits] and nothing else, which
// PlainFiniteReal accepts as well: it needs no trimming.
bool SimpleReal(const char* p, const char* end) {
  constexpr std::ptrdiff_t kShortReal = 200;
  if (end - p > kShortReal) return false;
  if (p < end && *p == '-') ++p;
  const char* const digits = p;
  while (p < end && static_cast<unsigned>(*p - '0') < 10u) ++p;
  bool any = p != digits;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10u) ++p;
    any |= p != fraction;
  }
  return any && p == end;
}

// A real's value checked without converting it; the same verdict as ParseReal.
bool CheckReal(std::string_view s) {
  if (SimpleReal(s.data(), s.data() + s.size())) return true;
  std::string_view t = Trim(s);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (PlainFiniteReal(t)) return true;
  double ignored = 0.0;
  return ParseReal(s, ignored);
}

std::uint64_t PageBytes() {
  static const auto bytes = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return bytes;
}

// Mapped pages the reader has passed: they leave the resident set (the
// file's bytes stay in the page cache, read again should the reader come
// back), so that a large file read through costs a window of memory.
void ReleaseMappedPages(const char* pages, std::size_t bytes) {
  ::madvise(const_cast<char*>(pages), bytes, MADV_DONTNEED);
}

template <typename T>
T ReadLittle(const char* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));  // the machine is little-endian, as the file
  return value;
}

}  // namespace

DxfGroupReader::DxfGroupReader(std::string_view bytes, DxfForm form) : DxfGroupReader(bytes, nullptr, form) {}

DxfGroupReader::DxfGroupReader(std::string_view bytes, const InputFile* file, DxfForm form, std::size_t windowBytes)
    : m_bytes(file ? std::string_view() : bytes), m_file(file), m_size(file ? file->Size() : bytes.size()),
      m_windowBytes(std::max<std::size_t>(windowBytes, 1)), m_form(form) {
  if (form == DxfForm::kBinary) {
    Fill(kDxfBinarySentinel.size() + 2);
    if (m_bytes.substr(0, kDxfBinarySentinel.size()) == kDxfBinarySentinel) m_pos = kDxfBinarySentinel.size();
    // The first group is 0 SECTION: two code bytes give 00 00, one gives 00 'S'.
    m_twoByteCodes = !(m_pos + 1 < m_bytes.size() && m_bytes[m_pos] == 0 && m_bytes[m_pos + 1] == 'S');
  }
}

void DxfGroupReader::Fail(long line, std::string_view what) const { throw DxfFormatError(DxfInvalidMessage(line, what)); }

void DxfGroupReader::FailUnreadable() const {
  throw DxfFormatError("not a valid DXF file (line " + std::to_string(m_line) + ": the file could not be read)");
}

bool DxfGroupReader::MapWindow(std::uint64_t start, std::size_t length) {
  if (!m_mapTried) {
    m_mapTried = true;
    m_mapping = m_file->Map();
  }
  if (!m_mapping) return false;
  // A page lost to a cut, or bytes written since the open, would read as
  // what the file no longer holds.
  if (m_mapping.Lost() || !m_file->Unchanged()) FailUnreadable();
  const std::uint64_t page = PageBytes();
  const std::uint64_t behind = m_base / page * page, below = start / page * page;
  if (!m_bytes.empty() && below > behind)
    ReleaseMappedPages(m_mapping.Data() + behind, static_cast<std::size_t>(below - behind));
  m_bytes = std::string_view(m_mapping.Data() + start, length);
  m_window.clear();
  return true;
}

bool DxfGroupReader::Load(std::size_t need) {
  m_passedZero = PassedZero{};  // its text is of the window that goes
  const std::uint64_t at = m_base + m_pos;
  if (at >= m_size) {
    if (m_mapping && (m_mapping.Lost() || !m_file->Unchanged())) FailUnreadable();
    return false;
  }
  // The window starts at the group being read when that is near, so that
  // giving the group back costs no reading.
  std::uint64_t start = at;
  if (m_lastMark.offset >= m_base && m_lastMark.offset <= at && at - m_lastMark.offset < m_windowBytes / 2)
    start = m_lastMark.offset;
  const std::uint64_t want = std::max<std::uint64_t>(m_windowBytes, (at - start) + need);
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(want, m_size - start));
  if (!MapWindow(start, length)) {
    m_window.resize(length);
    // The file may have shrunk since it was opened.
    if (!m_file->ReadAt(start, m_window.data(), length)) FailUnreadable();
    m_bytes = m_window;
  }
  m_base = start;
  m_pos = static_cast<std::size_t>(at - start);
  return m_bytes.size() - m_pos >= need;
}

void DxfGroupReader::ReportProgress() {
  const std::uint64_t at = m_base + m_pos;
  m_nextReport = at + kDxfProgressStep;
  m_progress(at, m_size);
}

void DxfGroupReader::Seek(const Mark& mark) {
  if (mark.offset >= m_base && mark.offset - m_base <= m_bytes.size()) {
    m_pos = static_cast<std::size_t>(mark.offset - m_base);
  } else {
    // Outside the window: the next read loads the window there.
    m_passedZero = PassedZero{};
    m_base = mark.offset;
    m_bytes = {};
    m_pos = 0;
  }
  m_line = mark.line;
}

bool DxfGroupReader::Next(DxfGroup& out) {
  m_lastMark = Position();
  if (m_progress && m_lastMark.offset >= m_nextReport) ReportProgress();
  if (m_lastMark.offset == m_passedZero.offset) {
    // The group 0 the pass over plain groups stopped at, read there.
    out.line = m_line;
    out.code = 0;
    out.text = m_passedZero.text;
    m_pos = m_passedZero.next;
    m_line += 2;
    m_passedZero = PassedZero{};
    return true;
  }
  return m_form == DxfForm::kAscii ? NextAscii(out) : NextBinary(out);
}

void DxfGroupReader::Require(DxfGroup& out) {
  if (!Next(out)) Fail(m_line, "the file ends early");
}

std::size_t DxfGroupReader::LineLength() {
  // Most lines are short: looking at their bytes costs less than a call.
  constexpr std::size_t kShortLine = 32;
  Fill(kShortLine + 1);
  const char* begin = m_bytes.data() + m_pos;
  std::size_t left = m_bytes.size() - m_pos;
  const std::size_t near = std::min(left, kShortLine);
  if (const char* newline = FindLineFeed(begin, begin + near)) return static_cast<std::size_t>(newline - begin);
  std::size_t searched = near;
  for (;;) {
    const void* newline = std::memchr(begin + searched, '\n', left - searched);
    if (newline) return static_cast<std::size_t>(static_cast<const char*>(newline) - begin);
    searched = left;
    if (searched > kDxfMaxLineBytes) Fail(m_line, "a line is too long");
    // The line goes on past the window: a larger one from its start.
    if (!Fill(left + m_windowBytes) && m_bytes.size() - m_pos == left) return left;  // the data ends
    begin = m_bytes.data() + m_pos;
    left = m_bytes.size() - m_pos;
  }
}

std::string_view DxfGroupReader::AsciiLine() {
  std::size_t length = LineLength();
  const char* const begin = m_bytes.data() + m_pos;
  const bool ended = length < m_bytes.size() - m_pos;  // a line feed follows
  m_pos += ended ? length + 1 : length;
  ++m_line;
  if (length > 0 && begin[length - 1] == '\r') --length;
  return std::string_view(begin, length);
}

bool DxfGroupReader::ReadPlainCodeLine(int& code) {
  // Up to four digits after blanks, then the line's end: any other line
  // (a blank line, tabs, a sign, trailing blanks) takes the full read.
  constexpr std::ptrdiff_t kMaxDigits = 4;
  Fill(16);
  const char* const start = m_bytes.data() + m_pos;
  const char* const end = m_bytes.data() + m_bytes.size();
  const char* p = start;
  while (p < end && *p == ' ') ++p;
  const char* const digits = p;
  int value = 0;
  for (; p < end && p - digits < kMaxDigits && static_cast<unsigned>(*p - '0') < 10u; ++p) value = value * 10 + (*p - '0');
  if (p == digits) return false;
  if (p < end && *p == '\r') ++p;
  if (p >= end || *p != '\n') return false;
  code = value;
  m_pos += static_cast<std::size_t>(p + 1 - start);
  ++m_line;
  return true;
}

namespace {

// Skipped values need their checks only.
class ChecksOnlyScope {
 public:
  explicit ChecksOnlyScope(DxfGroupReader& reader) : m_reader(reader), m_was(reader.ChecksOnly()) {
    m_reader.SetChecksOnly(true);
  }
  ~ChecksOnlyScope() { m_reader.SetChecksOnly(m_was); }
  ChecksOnlyScope(const ChecksOnlyScope&) = delete;
  ChecksOnlyScope& operator=(const ChecksOnlyScope&) = delete;

 private:
  DxfGroupReader& m_reader;
  bool m_was;
};

}  // namespace

namespace {

// A group of the usual ASCII form at p, its code line (blanks and up to
// four digits) and its value line whole before end, read as
// ReadPlainCodeLine and AsciiLine read them: its code (of a type), the
// value's text and where the next group starts. False for any other.
struct PlainGroup {
  int code = 0;
  std::int8_t type = kNoType;
  std::string_view value;
  const char* next = nullptr;
};

// A code line of the usual form at p whose line feed is at p[feed]
// (feed within a chunk, the chunk readable): blanks, then one to four
// digits up to the line's end (a return may stand before the feed). Its
// bytes are judged all at once by their masks.
[[gnu::always_inline]] inline bool PlainCodeLine(const char* p, int feed, int& code) {
  constexpr int kMaxDigits = 4;
  // Less a return before the line feed (bit -1 of the returns is none).
  const int length = feed - static_cast<int>((ChunkBytesEqual(p, '\r') << 1 >> feed) & 1);
  const std::uint32_t line = LowBits(length);
  const std::uint32_t digits = ChunkBytesBetween(p, '0', '9') & line;
  const std::uint32_t blanks = ChunkBytesEqual(p, ' ') & line;
  if (digits == 0) return false;
  const int first = std::countr_zero(digits);
  if (digits != (line & ~LowBits(first)) || (digits | blanks) != line || length - first > kMaxDigits) return false;
  code = 0;
  for (int place = first; place < length; ++place) code = code * 10 + (p[place] - '0');
  return true;
}

// The value of the group whose code line ends at codeFeed, up to its
// line feed at valueFeed.
[[gnu::always_inline]] inline void PlainValueBetween(const char* codeFeed, const char* valueFeed, PlainGroup& out) {
  const char* const value = codeFeed + 1;
  const char* valueEnd = valueFeed;
  if (valueEnd > value && valueEnd[-1] == '\r') --valueEnd;
  out.value = std::string_view(value, static_cast<std::size_t>(valueEnd - value));
  out.next = valueFeed + 1;
}

// The group whose code line starts at p, its code's line feed and its
// value's given (inlined into the pass's loop: the group stays in
// registers).
[[gnu::always_inline]] inline bool PlainGroupBetween(const char* p, const char* codeFeed, const char* valueFeed,
                                                     PlainGroup& out) {
  constexpr std::ptrdiff_t kCodeBytes = static_cast<std::ptrdiff_t>(kByteChunk);
  if (codeFeed - p >= kCodeBytes || !PlainCodeLine(p, static_cast<int>(codeFeed - p), out.code)) return false;
  out.type = TypeOfCode(out.code);
  if (out.type == kNoType) return false;
  PlainValueBetween(codeFeed, valueFeed, out);
  return true;
}

bool ReadPlainGroup(const char* p, const char* end, PlainGroup& out) {
  constexpr std::ptrdiff_t kCodeBytes = static_cast<std::ptrdiff_t>(kByteChunk);
  if (end - p <= kCodeBytes) return false;
  const std::uint32_t feeds = ChunkBytesEqual(p, '\n');
  if (feeds == 0) return false;
  const char* const codeFeed = p + std::countr_zero(feeds);
  const char* const valueFeed = FindLineFeed(codeFeed + 1, end);
  return valueFeed && PlainGroupBetween(p, codeFeed, valueFeed, out);
}

// The line feeds from a place on, one after another, found by the masks of
// a stretch of bytes ahead of the reading: where the next line starts then
// does not wait on the bytes of the line before, so the lines of a run of
// groups are judged side by side. It gives out short of its end, where a
// stretch and a chunk after it no longer fit (the rest is read a line at
// a time).
class LineFeeds {
 public:
  LineFeeds(const char* from, const char* end) : m_stretch(from), m_end(end) {
    if (Fits()) m_feeds = Mask(m_stretch);
    else m_spent = true;
  }
  // The next line feed; null once given out.
  const char* Next() {
    while (m_feeds == 0) {
      if (m_spent) return nullptr;
      m_stretch += kStretch;
      if (!Fits()) {
        m_spent = true;
        return nullptr;
      }
      m_feeds = Mask(m_stretch);
    }
    const char* const feed = m_stretch + std::countr_zero(m_feeds);
    m_feeds &= m_feeds - 1;
    return feed;
  }
  bool Spent() const { return m_spent; }

 private:
  static constexpr std::ptrdiff_t kStretch = 64;
  // Every line start below the stretch's end has a readable chunk.
  bool Fits() const { return m_end - m_stretch >= kStretch + static_cast<std::ptrdiff_t>(kByteChunk); }
  static std::uint64_t Mask(const char* at) {
    std::uint64_t bits = 0;
    for (std::ptrdiff_t chunk = 0; chunk < kStretch; chunk += static_cast<std::ptrdiff_t>(kByteChunk))
      bits |= std::uint64_t{ChunkBytesEqual(at + chunk, '\n')} << chunk;
    return bits;
  }
  const char* m_stretch;
  const char* const m_end;
  std::uint64_t m_feeds = 0;
  bool m_spent = false;
};

// A value's text of a real or an integer checked by the masks of the
// chunk at its start when it is shorter than a chunk (and the chunk lies
// before end), else byte by byte: the same verdicts as CheckReal and
// ParsePlainInteger.
bool ShortValue(std::string_view text, const char* end) {
  return text.size() < kByteChunk && end - text.data() >= static_cast<std::ptrdiff_t>(kByteChunk);
}

[[gnu::always_inline]] inline bool CheckRealBefore(std::string_view text, const char* end) {
  if (ShortValue(text, end)) {
    // SimpleReal's form: an optional minus first, at most one point, the
    // rest digits, at least one.
    const char* const p = text.data();
    const std::uint32_t line = LowBits(static_cast<int>(text.size()));
    const std::uint32_t digits = ChunkBytesBetween(p, '0', '9') & line;
    const std::uint32_t points = ChunkBytesEqual(p, '.') & line;
    const std::uint32_t minus = ChunkBytesEqual(p, '-') & line;
    if (digits != 0 && (digits | points | minus) == line && (minus & ~std::uint32_t{1}) == 0 &&
        (points & (points - 1)) == 0)
      return true;
  }
  return CheckReal(text);
}

[[gnu::always_inline]] inline bool CheckPlainIntegerBefore(std::string_view text, const char* end) {
  if (ShortValue(text, end)) {
    // ParsePlainInteger's form: blanks, perhaps a minus just before the
    // digits, the digits up to the end (fewer than a chunk cannot overflow).
    const char* const p = text.data();
    const std::uint32_t line = LowBits(static_cast<int>(text.size()));
    const std::uint32_t digits = ChunkBytesBetween(p, '0', '9') & line;
    if (digits != 0) {
      const int first = std::countr_zero(digits);
      const std::uint32_t head = LowBits(first);
      const std::uint32_t sign = ChunkBytesEqual(p, '-') & head;
      const std::uint32_t blanks = ChunkBytesEqual(p, ' ') & head;
      if (digits == (line & ~head) && (sign == 0 || sign == std::uint32_t{1} << (first - 1)) &&
          (blanks | sign) == head)
        return true;
    }
  }
  std::int64_t ignored = 0;
  return ParsePlainInteger(text, ignored);
}

}  // namespace

bool DxfGroupReader::SkipPlainAsciiGroups(bool& paper) {
  const char* const begin = m_bytes.data();
  const char* const end = begin + m_bytes.size();
  const char* p = begin + m_pos;
  long line = m_line;
  // A group read: whether it is plain and passed over (then p and line
  // are past it), or the group 0 or one for the full read (p left at it).
  enum class Passed { kPlain, kGroupZero, kOther };
  PlainGroup zero;
  const auto pass = [&](const PlainGroup& group) {
    if (group.code == 0) {
      zero = group;
      return Passed::kGroupZero;
    }
    bool plain = true;
    switch (static_cast<DxfValueType>(group.type)) {
      case DxfValueType::kString:
      case DxfValueType::kBinary: break;
      case DxfValueType::kReal: plain = CheckRealBefore(group.value, end); break;
      default:
        if (group.code == 67) {
          std::int64_t integer = 0;
          plain = ParsePlainInteger(group.value, integer);
          if (plain && integer == 1) paper = true;
        } else {
          plain = CheckPlainIntegerBefore(group.value, end);
        }
        break;
    }
    if (!plain) return Passed::kOther;
    p = group.next;
    line += 2;
    return Passed::kPlain;
  };
  // The groups by the line feeds found ahead (kept in registers), then
  // those of the window's last bytes a group at a time.
  Passed passed = Passed::kPlain;
  LineFeeds feeds(p, end);
  for (;;) {
    const char* const codeFeed = feeds.Next();
    const char* const valueFeed = codeFeed ? feeds.Next() : nullptr;
    if (!valueFeed) break;
    PlainGroup group;
    bool read = false;
    if (const std::ptrdiff_t feed = codeFeed - p; feed == kKnownCodeBytes - 1 || feed == kKnownCodeBytes) {
      // A code line of three or four bytes (its first four bytes tell it
      // whole): known from before, or judged and kept.
      std::uint32_t bytes = 0;
      std::memcpy(&bytes, p, sizeof bytes);
      KnownCode& known = m_knownCodes[(bytes * kKnownCodeHash) >> kKnownCodeShift];
      if (known.bytes == bytes) {
        group.code = known.code;
        group.type = known.type;
        PlainValueBetween(codeFeed, valueFeed, group);
        read = true;
      } else if (PlainGroupBetween(p, codeFeed, valueFeed, group)) {
        known = KnownCode{bytes, static_cast<std::int16_t>(group.code), group.type};
        read = true;
      }
    } else {
      read = PlainGroupBetween(p, codeFeed, valueFeed, group);
    }
    passed = read ? pass(group) : Passed::kOther;
    if (passed != Passed::kPlain) break;
  }
  for (PlainGroup group; passed == Passed::kPlain;) passed = ReadPlainGroup(p, end, group) ? pass(group) : Passed::kOther;
  m_pos = static_cast<std::size_t>(p - begin);
  m_line = line;
  if (passed != Passed::kGroupZero) return false;
  m_lastMark = Position();
  m_passedZero = PassedZero{m_lastMark.offset, zero.value, static_cast<std::size_t>(zero.next - begin)};
  return true;
}

bool DxfGroupReader::SkipToGroupZero() {
  bool paper = false;
  for (;;) {
    // The usual groups that lie whole in the window first, then one group
    // of any other form, or at the window's end, the way below.
    if (m_form == DxfForm::kAscii && SkipPlainAsciiGroups(paper)) return paper;
    const Mark start = Position();
    if (m_form == DxfForm::kAscii) {
      // The usual forms are checked here without making a group; anything
      // else is read again from its start by Next, which judges it.
      int code = 0;
      if (ReadPlainCodeLine(code)) {
        if (code == 0) {
          m_lastMark = start;
          Seek(start);
          return paper;
        }
        const std::int8_t type = TypeOfCode(code);
        if (type != kNoType && Fill(1)) {
          const std::string_view value = AsciiLine();
          bool plain = true;
          switch (static_cast<DxfValueType>(type)) {
            case DxfValueType::kString:
            case DxfValueType::kBinary: break;
            case DxfValueType::kReal: plain = CheckReal(value); break;
            default: {
              std::int64_t integer = 0;
              plain = ParsePlainInteger(value, integer);
              if (plain && code == 67 && integer == 1) paper = true;
              break;
            }
          }
          if (plain) continue;
        }
      }
      Seek(start);
    }
    DxfGroup g;
    {
      const ChecksOnlyScope checksOnly(*this);
      Require(g);
    }
    if (g.code == 0) {
      Unread();
      return paper;
    }
    if (g.code == 67 && g.integer == 1) paper = true;
  }
}

bool DxfGroupReader::NextAscii(DxfGroup& out) {
  out.line = m_line;
  int plainCode = 0;
  std::int64_t code = 0;
  std::string_view value;
  PlainGroup plain;
  if (ReadPlainGroup(m_bytes.data() + m_pos, m_bytes.data() + m_bytes.size(), plain)) {
    // Both lines in the window: read as below, in one go.
    code = plain.code;
    value = plain.value;
    m_pos = static_cast<std::size_t>(plain.next - m_bytes.data());
    m_line += 2;
  } else if (ReadPlainCodeLine(plainCode)) {
    code = plainCode;
  } else {
    // Blank lines (blanks, tabs and returns only) are passed over; after
    // the last group they end the file as well.
    while (Fill(1)) {
      const std::size_t length = LineLength();
      if (std::string_view(m_bytes.data() + m_pos, length).find_first_not_of(" \t\r") != std::string_view::npos)
        break;
      m_pos += length < m_bytes.size() - m_pos ? length + 1 : length;
      ++m_line;
    }
    if (!Fill(1)) return false;
    out.line = m_line;
    if (!ParseInteger(AsciiLine(), code)) Fail(out.line, "bad group code");
  }
  const std::int8_t typeCode = TypeOfCode(code);
  if (typeCode == kNoType) Fail(out.line, "unknown group code " + std::to_string(code));
  const auto type = static_cast<DxfValueType>(typeCode);
  out.code = static_cast<int>(code);
  if (!plain.next) {
    if (!Fill(1)) Fail(out.line, "group " + std::to_string(code) + " has no value");
    value = AsciiLine();
  }
  const long valueLine = m_line - 1;
  switch (type) {
    case DxfValueType::kString:
    case DxfValueType::kBinary: out.text = value; break;
    case DxfValueType::kReal:
      if (m_checksOnly) {
        out.real = 0.0;
        if (!CheckReal(value)) Fail(valueLine, "bad number");
      } else if (!ParseReal(value, out.real)) {
        Fail(valueLine, "bad number");
      }
      break;
    default:
      // Some writers put integers as reals ("1.0"); a whole one is taken.
      if (!ParseInteger(value, out.integer)) {
        double real = 0.0;
        if (!ParseReal(value, real) || real != std::floor(real) || std::fabs(real) > 9.0e18)
          Fail(valueLine, "bad integer");
        out.integer = static_cast<std::int64_t>(real);
      }
      break;
  }
  return true;
}

bool DxfGroupReader::NextBinary(DxfGroup& out) {
  if (!Fill(1)) return false;
  out.line = m_line;
  const auto need = [&](std::size_t n) {
    if (!Fill(n)) Fail(out.line, "the file ends early");
  };
  int code = 0;
  if (m_twoByteCodes) {
    need(2);
    code = ReadLittle<std::int16_t>(m_bytes.data() + m_pos);
    m_pos += 2;
  } else {
    code = static_cast<unsigned char>(m_bytes[m_pos++]);
    if (code == 255) {
      need(2);
      code = ReadLittle<std::int16_t>(m_bytes.data() + m_pos);
      m_pos += 2;
    }
  }
  out.code = code;
  const std::int8_t typeCode = TypeOfCode(code);
  if (typeCode == kNoType) Fail(out.line, "unknown group code " + std::to_string(code));
  const auto type = static_cast<DxfValueType>(typeCode);
  switch (type) {
    case DxfValueType::kString: {
      std::size_t end = m_bytes.find('\0', m_pos);
      while (end == std::string_view::npos) {
        const std::size_t searched = m_bytes.size() - m_pos;
        if (searched > kDxfMaxLineBytes) Fail(out.line, "a string is too long");
        if (!Fill(searched + m_windowBytes) && m_bytes.size() - m_pos == searched)
          Fail(out.line, "the file ends early");
        end = m_bytes.find('\0', m_pos + searched);
      }
      out.text = m_bytes.substr(m_pos, end - m_pos);
      m_pos = end + 1;
      break;
    }
    case DxfValueType::kBinary: {
      need(1);
      const std::size_t n = static_cast<unsigned char>(m_bytes[m_pos++]);
      need(n);
      out.text = m_bytes.substr(m_pos, n);
      m_pos += n;
      break;
    }
    case DxfValueType::kReal:
      need(8);
      out.real = ReadLittle<double>(m_bytes.data() + m_pos);
      m_pos += 8;
      if (!std::isfinite(out.real)) Fail(out.line + 1, "bad number");
      break;
    case DxfValueType::kInt16:
      need(2);
      out.integer = ReadLittle<std::int16_t>(m_bytes.data() + m_pos);
      m_pos += 2;
      break;
    case DxfValueType::kInt32:
      need(4);
      out.integer = ReadLittle<std::int32_t>(m_bytes.data() + m_pos);
      m_pos += 4;
      break;
    case DxfValueType::kInt64:
      need(8);
      out.integer = ReadLittle<std::int64_t>(m_bytes.data() + m_pos);
      m_pos += 8;
      break;
    case DxfValueType::kBool:
      need(1);
      out.integer = static_cast<unsigned char>(m_bytes[m_pos++]);
      break;
  }
  m_line += 2;
  return true;
}

}  // namespace platform
