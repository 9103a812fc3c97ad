/*
 * Turns the embedded table text into numbered strings and answers lookups from them. The first
 * lookup parses the whole text, one line of number, tab and text at a time, and keeps the sorted
 * result in a function-local static that later calls share. Bad lines and repeated ids do not stop
 * the parse; they are gathered as a report for StringTableProblems.
 */
#include "platform/system/stringtable.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <utility>
#include <vector>

namespace resources {
extern const unsigned char kStringTableText[];
extern const std::size_t kStringTableTextSize;
}  // namespace resources

namespace platform {
namespace {

struct Table {
  std::vector<std::pair<unsigned, std::string>> entries;  // sorted by id
  std::string problems;
};

// Works in one pass, so an escaped backslash cannot start a second escape: two backslashes and an
// n give a backslash and the letter n, not a line break. A single backslash at the very end is
// kept.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      switch (n) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        default: out += '\\'; out += n; break;
      }
    } else {
      out += c;
    }
  }
  return out;
}

Table Parse() {
  Table t;
  std::string_view data(reinterpret_cast<const char*>(resources::kStringTableText),
                        resources::kStringTableTextSize);
  std::size_t lineNo = 0;
  while (!data.empty()) {
    std::size_t eol = data.find('\n');
    std::string_view line = data.substr(0, eol);
    data = eol == std::string_view::npos ? std::string_view{} : data.substr(eol + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t tab = line.find('\t');
    unsigned id = 0;
    // The number must fill everything before the tab: for 12x the parse stops at x, p falls short
    // of the tab and the line is reported. An empty, signed or too large number fails as well.
    auto [p, ec] = std::from_chars(line.data(), line.data() + (tab == std::string_view::npos ? line.size() : tab), id);
    if (tab == std::string_view::npos || ec != std::errc() || p != line.data() + tab) {
      t.problems += "bad line: " + std::string(line) + "\n";
      continue;
    }
    t.entries.emplace_back(id, Unescape(line.substr(tab + 1)));
  }
  // Stable, so entries sharing an id stay in file order and the lower_bound in Find lands on the
  // first of them.
  std::stable_sort(t.entries.begin(), t.entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < t.entries.size(); ++i) {
    if (t.entries[i].first == t.entries[i - 1].first)
      t.problems += "duplicate id " + std::to_string(t.entries[i].first) + "\n";
  }
  return t;
}

// Read-only resource data, parsed once on first use.
const Table& TheTable() {
  static const Table table = Parse();
  return table;
}

// The pointer aims into the static table, so it stays good between calls.
const std::string* Find(unsigned id) {
  const auto& e = TheTable().entries;
  auto it = std::lower_bound(e.begin(), e.end(), id,
                             [](const auto& a, unsigned v) { return a.first < v; });
  if (it == e.end() || it->first != id) return nullptr;
  return &it->second;
}

}  // namespace

bool LoadResString(unsigned id, std::string& out) {
  const std::string* s = Find(id);
  if (!s) {
    out.clear();
    return false;
  }
  out = *s;
  return true;
}

std::string ResString(unsigned id, std::string_view fallback) {
  const std::string* s = Find(id);
  return s ? *s : std::string(fallback);
}

std::string ResStringWith(unsigned id, std::string_view fallback, std::string_view value) {
  std::string text = ResString(id, fallback);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

bool HasResString(unsigned id) { return Find(id) != nullptr; }

std::string StringTableProblems() { return TheTable().problems; }

}  // namespace platform
