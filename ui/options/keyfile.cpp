#include "ui/options/keyfile.h"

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

// One unsigned decimal number of a field; its low 16 bits.
std::optional<std::uint16_t> Field(std::string_view s) {
  s = TrimBlanks(s);
  if (s.empty()) return std::nullopt;
  std::uint32_t low = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    low = (low * 10 + static_cast<std::uint32_t>(c - '0')) & 0xFFFFu;  // the low 16 bits survive
  }
  return static_cast<std::uint16_t>(low);
}

std::optional<platform::AcceleratorEntry> EntryLine(std::string_view line) {
  const std::size_t a = line.find(',');
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = line.find(',', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  const auto flags = Field(line.substr(0, a));
  const auto key = Field(line.substr(a + 1, b - a - 1));
  const auto command = Field(line.substr(b + 1));
  if (!flags || !key || !command) return std::nullopt;
  return platform::AcceleratorEntry{*flags, *key, *command};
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
