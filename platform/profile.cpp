/*
 * Reads and edits settings files made of bracketed section headers and key=value lines, with names
 * compared regardless of case. Each call loads the whole file into Lines, finds the section with
 * FindSection and works on the index range that comes back; nothing is kept between calls. The
 * writing calls change only the lines concerned and pass the whole list to WriteLines, so
 * comments, blank lines and the order of the rest survive an edit.
 */
#include "platform/profile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {
namespace {

// The casts matter: std::tolower is undefined for negative values, which a plain char holds for
// bytes above 127 where char is signed.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A file split into lines, with enough of its form kept to write it back. One eol serves the whole
// file, so a file with mixed line ends comes out with those of its first line.
struct Lines {
  std::vector<std::string> lines;  // without line ends
  std::string eol = "\n";
  bool finalEol = true;
};

// Returns false only when the file cannot be opened, and then leaves the defaults in out. The text
// "a\r\nb" gives the lines "a" and "b", eol "\r\n" and finalEol false.
bool ReadLines(const std::string& file, Lines& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    // Only a first line that really ends in a line feed decides; a single unended line leaves the
    // default.
    if (first && nl != std::string::npos) out.eol = cr ? "\r\n" : "\n";
    first = false;
    out.lines.push_back(std::move(line));
    if (nl == std::string::npos) {
      out.finalEol = false;
      break;
    }
    pos = nl + 1;
  }
  return true;
}

// Writes to a temporary file beside the target and renames it over the
// target, so that a failed write never leaves a half-written settings file.
bool WriteLines(const std::string& file, const Lines& l) {
  // The process id keeps two processes from writing the same temporary file.
  std::string tmp = file + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
      out << l.lines[i];
      if (i + 1 < l.lines.size() || l.finalEol) out << l.eol;
    }
    // Flushing first makes errors of buffered writes show in the stream's state before the rename
    // can replace the good file.
    out.flush();
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), file.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Section header name of a line, or nullopt when the line is no header.
std::optional<std::string_view> SectionOf(std::string_view line) {
  // Text after the closing bracket is ignored and blanks inside are trimmed: " [ Main ] ; x" gives
  // "Main". "[]" is a header too, with an empty name.
  std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// Both views point into the line given to KeyOf, so they hold only until that line is changed or
// moved.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  // The first equals sign splits the line: "a = b=c" gives the key "a" and the value "b=c".
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// Index range [begin, end) of the lines inside the section (after its
// header), or begin == npos when the section is missing.
struct Range {
  std::size_t header = std::string::npos;
  std::size_t begin = std::string::npos;
  std::size_t end = std::string::npos;
};

// Takes the first section of that name; the next header, whatever its name, ends it. For "[a]",
// "x=1", "[b]" and the section "a" the result is header 0, begin 1, end 2.
Range FindSection(const Lines& l, std::string_view section) {
  Range r;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    auto s = SectionOf(l.lines[i]);
    if (!s) continue;
    if (r.begin != std::string::npos) {
      r.end = i;
      return r;
    }
    if (EqualNoCase(*s, section)) {
      r.header = i;
      r.begin = i + 1;
    }
  }
  if (r.begin != std::string::npos) r.end = l.lines.size();
  return r;
}

std::optional<std::string> FindValue(const std::string& file, std::string_view section,
                                     std::string_view key) {
  Lines l;
  if (!ReadLines(file, l)) return std::nullopt;
  Range r = FindSection(l, section);
  if (r.begin == std::string::npos) return std::nullopt;
  for (std::size_t i = r.begin; i < r.end; ++i) {
    auto k = KeyOf(l.lines[i]);
    if (k && EqualNoCase(k->key, key)) {
      std::string_view v = k->value;
      // One pair of matching quotes is taken off, which lets a value keep its outer blanks. The
      // size test stops a lone quote from counting as both ends.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      return std::string(v);
    }
  }
  return std::nullopt;
}

// bufferSize counts a terminating zero as a C buffer would: 4 leaves "abc" of "abcdef", and 0 or 1
// leaves nothing.
std::string Cut(std::string_view s, std::size_t bufferSize) {
  std::size_t room = bufferSize ? bufferSize - 1 : 0;
  return std::string(s.substr(0, room));
}

}  // namespace

std::string ProfileReadString(std::string_view section, std::string_view key,
                              std::string_view def, const std::string& file,
                              std::size_t bufferSize) {
  // A key that is present with an empty value gives the empty string; def stands in only when the
  // file, section or key is missing.
  auto v = FindValue(file, section, key);
  if (!v) return Cut(def, bufferSize);
  return Cut(*v, bufferSize);
}

// The default serves for a missing or empty value only. Reading stops at the first character that
// is no digit, so "12abc" gives 12 and "abc" gives 0.
int ProfileReadInt(std::string_view section, std::string_view key, int def,
                   const std::string& file) {
  auto v = FindValue(file, section, key);
  if (!v || v->empty()) return def;
  const char* p = v->c_str();
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  long long n = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    n = n * 10 + (*p++ - '0');
    // Holding n at the 32-bit maximum in every round keeps the next multiplication far from
    // overflowing. "4294967295" and anything larger end as -1.
    if (n > 0xFFFFFFFFLL) n = 0xFFFFFFFFLL;
  }
  // The value wraps to 32 bits as the settings code always read it.
  return static_cast<int>(static_cast<unsigned int>(neg ? -n : n));
}

// A null value removes the key. Removing what is not there succeeds without writing the file.
bool ProfileWriteString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, const std::string& file) {
  Lines l;
  ReadLines(file, l);  // a missing file starts empty
  Range r = FindSection(l, section);
  if (r.begin == std::string::npos) {
    if (!value) return true;  // nothing to remove
    // Sets the new section off with a blank line unless the file is empty or already ends in one.
    if (!l.lines.empty() && !Trim(l.lines.back()).empty()) l.lines.emplace_back();
    l.lines.push_back("[" + std::string(section) + "]");
    l.lines.push_back(std::string(key) + "=" + std::string(*value));
    l.finalEol = true;
    return WriteLines(file, l);
  }
  // Starts at the header, so in a section without content the new key lands directly below it.
  std::size_t lastContent = r.header;
  for (std::size_t i = r.begin; i < r.end; ++i) {
    auto k = KeyOf(l.lines[i]);
    if (!Trim(l.lines[i]).empty()) lastContent = i;
    if (k && EqualNoCase(k->key, key)) {
      if (value) {
        // The key keeps the file's spelling, but blanks around the equals sign go. The right side
        // is built in full before the assignment replaces the line that k->key points into.
        l.lines[i] = std::string(k->key) + "=" + std::string(*value);
      } else {
        l.lines.erase(l.lines.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return WriteLines(file, l);
    }
  }
  if (!value) return true;
  // Inserting after the last line with content leaves the blank lines before the next section
  // where they are: with "[a]", "x=1", "", "[b]" the new key gets index 2.
  l.lines.insert(l.lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                 std::string(key) + "=" + std::string(*value));
  // The list has already grown here, so this asks whether the new line is now the last one.
  if (lastContent + 1 == l.lines.size() - 1) l.finalEol = true;
  return WriteLines(file, l);
}

// Removes everything from the header up to the next header, comments and blank lines included. A
// missing file or section counts as done.
bool ProfileDeleteSection(std::string_view section, const std::string& file) {
  Lines l;
  if (!ReadLines(file, l)) return true;
  Range r = FindSection(l, section);
  if (r.begin == std::string::npos) return true;
  l.lines.erase(l.lines.begin() + static_cast<std::ptrdiff_t>(r.header),
                l.lines.begin() + static_cast<std::ptrdiff_t>(r.end));
  return WriteLines(file, l);
}

// Keys come in file order with the file's spelling, and repeated ones are all listed.
std::vector<std::string> ProfileReadKeys(std::string_view section, const std::string& file) {
  std::vector<std::string> keys;
  Lines l;
  if (!ReadLines(file, l)) return keys;
  Range r = FindSection(l, section);
  if (r.begin == std::string::npos) return keys;
  for (std::size_t i = r.begin; i < r.end; ++i) {
    if (auto k = KeyOf(l.lines[i])) keys.emplace_back(k->key);
  }
  return keys;
}

std::vector<std::string> ProfileReadSections(const std::string& file) {
  std::vector<std::string> out;
  Lines l;
  if (!ReadLines(file, l)) return out;
  for (const auto& line : l.lines) {
    if (auto s = SectionOf(line)) out.emplace_back(*s);
  }
  return out;
}

}  // namespace platform
