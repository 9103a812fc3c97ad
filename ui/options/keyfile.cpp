#include "ui/options/keyfile.h"

#include <algorithm>
#include <charconv>

namespace {

// Splits the text into lines, LF ended (a CR before it dropped), the last
// one without an LF included when it is not empty.
template <typename F>
void ForEachLine(std::string_view text, F&& line) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view one = text.substr(0, end);
    if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
    if (!line(one)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One unsigned decimal number of a field (blanks around it, a CR after it),
// its low 16 bits, read from `at` up to `stop` (a comma, or the line's end
// for the last field; 0 stands for that end).
bool Field(const char*& at, const char* end, char stop, std::uint16_t& value) {
  while (at != end && IsBlank(*at)) ++at;
  std::uint32_t low = 0;
  const char* digits = at;
  for (; at != end && static_cast<unsigned char>(*at - '0') <= 9; ++at)
    low = (low * 10 + static_cast<std::uint32_t>(*at - '0')) & 0xFFFFu;  // the low 16 bits survive
  if (at == digits) return false;
  while (at != end && (IsBlank(*at) || *at == '\r')) ++at;
  if (stop == 0) {
    if (at != end) return false;
  } else {
    if (at == end || *at != stop) return false;
    ++at;
  }
  value = static_cast<std::uint16_t>(low);
  return true;
}

// "flags,key,command": the first two commas part the fields.
std::optional<platform::AcceleratorEntry> EntryLine(std::string_view line) {
  const char* at = line.data();
  const char* end = at + line.size();
  platform::AcceleratorEntry e{};
  if (!Field(at, end, ',', e.flags) || !Field(at, end, ',', e.key) || !Field(at, end, 0, e.command))
    return std::nullopt;
  return e;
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
  long long count = -1;
  long long taken = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (count < 0) {
      count = CountOf(line);
      // An entry takes six bytes at least ("1,2,3" and its LF).
      out.entries.reserve(static_cast<std::size_t>(std::min<long long>(count, static_cast<long long>(text.size() / 6))));
      return count > 0;
    }
    if (taken >= count) return false;
    ++taken;
    if (const auto e = EntryLine(line)) out.entries.push_back(*e);
    else ++out.skippedLines;
    return true;
  });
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
