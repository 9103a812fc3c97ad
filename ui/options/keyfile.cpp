#include "ui/options/keyfile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "platform/system/bytemask.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr int kNoNumber = -1;

// One unsigned decimal number of an entry line (blanks before it, blanks
// and CRs after it), its low 16 bits, or kNoNumber; `at` never passes the
// line's LF. The value comes back in a register: an entry assembled in
// memory from 16-bit stores and read back whole stalled the loop.
// The scan runs on a local copy of the position: a char read may alias the
// caller's pointer, which would keep it in memory through the loop.
// Inlined by force: three calls a line were a tenth of the read.
[[gnu::always_inline]] inline int Number(const char*& at, const char* end) {
  const char* p = at;
  while (p != end && IsBlank(*p)) ++p;
  std::uint32_t low = 0;
  const char* digits = p;
  for (; p != end && static_cast<unsigned char>(*p - '0') <= 9; ++p)
    low = (low * 10 + static_cast<std::uint32_t>(*p - '0')) & 0xFFFFu;  // the low 16 bits survive
  if (p == digits) {
    at = p;
    return kNoNumber;
  }
  while (p != end && (IsBlank(*p) || *p == '\r')) ++p;
  at = p;
  return static_cast<int>(low);
}

bool Comma(const char*& at, const char* end) {
  if (at == end || *at != ',') return false;
  ++at;
  return true;
}

// The number of the `count` (1 to 8) digits at `at`, eight readable bytes:
// the digits as the low bytes of a word, then paired, paired again and
// joined by multiplies rather than a multiply and a branch a digit.
std::uint32_t EightDigitsValue(const char* at, std::size_t count) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  // The first digit in byte 0; the bytes past the digits shifted out, the
  // missing leading ones come in as zeros.
  word = (word - 0x3030303030303030ull) << (8 * (8 - count));
  word = word * 10 + (word >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FFull;
  return static_cast<std::uint32_t>(
      (((word & kPairs) * (100 + (1000000ull << 32))) + (((word >> 16) & kPairs) * (1 + (10000ull << 32)))) >> 32);
}

// The common entry line, three numbers of at most eight digits parted by
// two commas, CRs at its end and its LF within sixteen bytes, with
// `readable` bytes at `at` (24 at least: a number's eight bytes may start
// at its fifteenth): read from its chunk's masks without a branch a byte.
// False, and nothing read, for every other line, which the byte-wise read
// takes as before.
bool ShortEntryLine(const char*& at, std::vector<platform::AcceleratorEntry>& entries) {
  const std::uint32_t lf = platform::ChunkBytesEqual(at, '\n');
  if (lf == 0) return false;
  const std::uint32_t line = (lf & (0u - lf)) - 1;  // the bytes before the first LF
  const std::uint32_t commas = platform::ChunkBytesEqual(at, ',') & line;
  const std::uint32_t crs = platform::ChunkBytesEqual(at, '\r') & line;
  const std::uint32_t digits = platform::ChunkBytesBetween(at, '0', '9') & line;
  // Two commas: one left once the first is taken, none once the second is
  // (a count of bits would be a library call on a plain x86-64).
  const std::uint32_t afterFirstComma = commas & (commas - 1);
  if ((digits | commas | crs) != line || afterFirstComma == 0 || (afterFirstComma & (afterFirstComma - 1)) != 0)
    return false;
  const auto end = static_cast<std::size_t>(std::countr_zero(lf));
  const std::size_t digitsEnd = crs == 0 ? end : static_cast<std::size_t>(std::countr_zero(crs));
  // The CRs only after the last digit, no number empty or past eight digits.
  if (crs != (line & ~((1u << digitsEnd) - 1))) return false;
  const auto comma1 = static_cast<std::size_t>(std::countr_zero(commas));
  const auto comma2 = static_cast<std::size_t>(std::countr_zero(afterFirstComma));
  const std::size_t lengths[3] = {comma1, comma2 - comma1 - 1, digitsEnd - comma2 - 1};
  for (const std::size_t length : lengths)
    if (length - 1 >= 8) return false;  // 0 wraps round to past 8
  entries.push_back({static_cast<std::uint16_t>(EightDigitsValue(at, lengths[0])),
                     static_cast<std::uint16_t>(EightDigitsValue(at + comma1 + 1, lengths[1])),
                     static_cast<std::uint16_t>(EightDigitsValue(at + comma2 + 1, lengths[2]))});
  at += end + 1;
  return true;
}
constexpr std::ptrdiff_t kShortEntryReadable = 24;

// Reads the entry line that begins at `at`, "flags,key,command" (the first
// two commas part the fields), in one pass into the list; false when it is
// not three numbers. `at` ends past its LF.
bool EntryLine(const char*& at, const char* end, std::vector<platform::AcceleratorEntry>& entries) {
  const char* p = at;
  int flags = kNoNumber, key = kNoNumber, command = kNoNumber;
  const bool whole = (flags = Number(p, end)) != kNoNumber && Comma(p, end) && (key = Number(p, end)) != kNoNumber &&
                     Comma(p, end) && (command = Number(p, end)) != kNoNumber && (p == end || *p == '\n');
  if (!whole) {
    const void* lf = p == end ? nullptr : std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    at = lf ? static_cast<const char*>(lf) + 1 : end;
    return false;
  }
  at = p == end ? end : p + 1;
  entries.push_back({static_cast<std::uint16_t>(flags), static_cast<std::uint16_t>(key),
                     static_cast<std::uint16_t>(command)});
  return true;
}

// The leading decimal integer of the count line (0 without one; a
// negative or too large count is cut to 0 and INT32_MAX).
long long CountOf(std::string_view line) {
  line = TrimBlanks(line);
  bool negative = false;
  if (!line.empty() && (line.front() == '-' || line.front() == '+')) {
    negative = line.front() == '-';
    line.remove_prefix(1);
  }
  long long n = 0;
  for (char c : line) {
    if (c < '0' || c > '9') break;
    n = std::min<long long>(n * 10 + (c - '0'), INT32_MAX);
  }
  return negative ? 0 : n;
}

}  // namespace

std::optional<KeyboardFileContents> ParseKeyboardFile(std::string_view text) {
  if (text.empty()) return std::nullopt;
  KeyboardFileContents out;
  const std::size_t firstEnd = text.find('\n');
  std::string_view countLine = text.substr(0, firstEnd);
  if (!countLine.empty() && countLine.back() == '\r') countLine.remove_suffix(1);
  const long long count = CountOf(countLine);
  if (count <= 0 || firstEnd == std::string_view::npos) {
    out.shortFile = count > 0;
    return out;
  }
  // An entry takes six bytes at least ("1,2,3" and its LF).
  out.entries.reserve(static_cast<std::size_t>(std::min<long long>(count, static_cast<long long>(text.size() / 6))));
  const char* at = text.data() + firstEnd + 1;
  const char* const end = text.data() + text.size();
  long long taken = 0;
  for (; at != end && taken < count; ++taken) {
    if (end - at >= kShortEntryReadable && ShortEntryLine(at, out.entries)) continue;
    if (!EntryLine(at, end, out.entries)) ++out.skippedLines;
  }
  out.shortFile = taken < count;
  return out;
}

std::string FormatKeyboardFile(std::span<const platform::AcceleratorEntry> entries) {
  std::string out = std::to_string(entries.size()) + "\r\n";
  for (const platform::AcceleratorEntry& e : entries)
    out += std::to_string(e.flags) + "," + std::to_string(e.key) + "," + std::to_string(e.command) + "\r\n";
  return out;
}

std::string ShortestCommandKeyText(std::span<const platform::AcceleratorEntry> entries, std::uint16_t command) {
  std::optional<std::string> best;
  for (const platform::AcceleratorEntry& e : entries) {
    if (e.command != command) continue;
    std::string name = platform::AcceleratorKeyName(e, false);
    if (!best || name.size() < best->size()) best = std::move(name);
  }
  return best.value_or(std::string());
}

std::vector<platform::AcceleratorEntry> KeyEntriesOf(const platform::AcceleratorTable& table) {
  std::vector<platform::AcceleratorEntry> out;
  out.reserve(table.entries.size() + table.keyEntries.size());
  for (const platform::Accelerator& a : table.entries)
    out.push_back({static_cast<std::uint16_t>(platform::kKeyVirtual | platform::kKeyNoInvert | a.modifiers), a.key,
                   a.command});
  out.insert(out.end(), table.keyEntries.begin(), table.keyEntries.end());
  return out;
}
