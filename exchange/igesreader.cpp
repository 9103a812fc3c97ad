#include "exchange/igesreader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kLetterColumn = 72;  // 0-based column 73
// The directory fields read (IgesEntry::field): type, parameter pointer,
// level, matrix and status; colour, parameter line count and form.
constexpr int kFirstLineFields[] = {0, 1, 4, 6, 8};
constexpr int kSecondLineFields[] = {12, 13, 14};

// A field of 8 columns holding blanks and then digits (as every writer
// right-aligns them), read 8 bytes at once; false for any other.
bool RightAlignedDigits(std::string_view f, int& out) {
  if (f.size() != 8) return false;
  std::uint64_t x = 0;
  std::memcpy(&x, f.data(), 8);
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kOnes = 0x0101010101010101ULL;
  // The high bit of each byte that is a blank.
  const std::uint64_t blankBytes = x ^ (0x20 * kOnes);
  const std::uint64_t blanks = ~(((blankBytes & kLow7) + kLow7) | blankBytes | kLow7);
  // Blanks only before the digits (the first bytes, the low ones).
  const std::uint64_t leading = (blanks >> 7) * 0xFF;
  if ((leading & (leading + 1)) != 0) return false;
  // Blanks read as zeros; then every byte must be a digit.
  x += (blanks >> 3);
  if ((x & (0xF0 * kOnes)) != 0x30 * kOnes || ((x + 0x06 * kOnes) & (0xF0 * kOnes)) != 0x30 * kOnes) return false;
  x -= 0x30 * kOnes;
  x = (x * 10) + (x >> 8);
  x = (((x & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((x >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
      32;
  out = static_cast<int>(x);
  return true;
}

// A directory field: blanks ignored, a field that is no number reads 0.
int FieldValue(std::string_view f) {
  if (int value = 0; RightAlignedDigits(f, value)) return value;
  std::size_t a = 0, b = f.size();
  while (a < b && f[a] == ' ') ++a;
  while (b > a && f[b - 1] == ' ') --b;
  if (a == b) return 0;
  if (f[a] == '+') ++a;
  const bool negative = a < b && f[a] == '-';
  if (negative) ++a;
  if (a == b || b - a > 9) return 0;  // a field is 8 columns: no int overflows
  int value = 0;
  for (; a < b; ++a) {
    const char c = f[a];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// A parameter's number: [+-]digits[.digits][(E|D)[+-]digits], blanks
// left out. False when it is no number.
bool NumberValue(std::string_view token, double& out) {
  char copy[80];
  const char* text = token.data();
  std::size_t n = token.size();
  // Most numbers hold no blank and no D exponent: they are read in place.
  bool plain = true;
  for (const char c : token) plain = plain && c != ' ' && c != 'D' && c != 'd';
  if (!plain) {
    n = 0;
    for (char c : token) {
      if (c == ' ') continue;
      if (n + 1 >= sizeof copy) return false;
      copy[n++] = c == 'D' || c == 'd' ? 'E' : c;
    }
    text = copy;
  } else if (n + 1 >= sizeof copy) {
    return false;
  }
  if (n == 0) return false;
  std::size_t at = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    at = 1;
  }
  bool digits = false, point = false;
  std::size_t i = at;
  for (; i < n; ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < n) {
    if (text[i] != 'E' && text[i] != 'e') return false;
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j == n) return false;
    for (; j < n; ++j)
      if (!std::isdigit(static_cast<unsigned char>(text[j]))) return false;
  }
  double value = 0.0;
  const auto r = std::from_chars(text + at, text + n, value);
  if (r.ec != std::errc() || r.ptr != text + n || !std::isfinite(value)) {
    out = HUGE_VAL;
    return true;  // a number, but beyond a double: the caller says so
  }
  out = negative ? -value : value;
  return true;
}

// The end of a parameter at `at` that is a plain number ([+-]digits with
// one point anywhere, then an exponent [Ee][+-]digits) directly followed by
// a delimiter; 0 for any other (a string, blanks, a D exponent, a fault).
std::size_t PlainNumberEnd(std::string_view data, std::size_t at, char pd, char rd) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = at;
  const std::size_t n = data.size();
  if (i < n && (data[i] == '+' || data[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    if (digit(data[i])) digits = true;
    else if (data[i] == '.' && !point) point = true;
    else break;
  }
  if (!digits || i >= n) return 0;
  if (data[i] == 'E' || data[i] == 'e') {
    ++i;
    if (i < n && (data[i] == '+' || data[i] == '-')) ++i;
    if (i >= n || !digit(data[i])) return 0;
    while (i < n && digit(data[i])) ++i;
    if (i >= n) return 0;
  }
  return data[i] == pd || data[i] == rd ? i : 0;
}

}  // namespace

bool IgesFile::Fail(int line, std::string what) {
  errorLine = line;
  error = "line " + std::to_string(line) + ": " + std::move(what);
  return false;
}

bool IgesFile::ReadGlobal(const std::string& g, int line) {
  // The first two parameters name the delimiters ("1H," and "1H;"), or
  // are empty for the defaults.
  std::size_t at = 0;
  while (at < g.size() && g[at] == ' ') ++at;
  const auto hollerithChar = [&](char& out) {
    if (g.compare(at, 2, "1H") == 0 && at + 2 < g.size()) {
      out = g[at + 2];
      at += 3;
      return true;
    }
    return false;
  };
  char pd = ',', rd = ';';
  if (hollerithChar(pd)) {
    // Its own delimiter follows it.
  }
  if (at >= g.size()) return true;  // no Global data: the defaults
  if (g[at] != pd) return Fail(line, "the Global section's delimiters are not readable");
  ++at;
  if (hollerithChar(rd)) {
    if (at >= g.size() || (g[at] != pd && g[at] != rd)) return Fail(line, "the Global section's delimiters are not readable");
  }
  const auto usable = [](char c) {
    return c != ' ' && c > 32 && c < 127 && !std::isdigit(static_cast<unsigned char>(c)) && c != 'H' && c != '+' &&
           c != '-' && c != '.' && c != 'E' && c != 'D';
  };
  if (!usable(pd) || !usable(rd) || pd == rd) return Fail(line, "the Global section names delimiters no file can use");
  parameterDelimiter = pd;
  recordDelimiter = rd;
  return true;
}

bool IgesFile::Tokenize(IgesEntry& e, std::string_view data) {
  const char pd = parameterDelimiter, rd = recordDelimiter;
  const auto lineOf = [&](std::size_t at) {
    const std::size_t k = at / 64;
    return k < m_dataLines.size() ? m_dataLines[k] : e.parameterLine;
  };
  e.first = static_cast<std::uint32_t>(parameters.size());
  std::size_t at = 0;
  bool ended = false;
  while (at < data.size()) {
    while (at < data.size() && data[at] == ' ') ++at;
    if (at >= data.size()) break;
    const std::size_t start = at;
    IgesParameter p;
    // Most parameters are plain numbers followed at once by a delimiter:
    // checked and read in one pass; anything else takes the general way.
    if (const std::size_t end = PlainNumberEnd(data, at, pd, rd); end != 0) {
      const bool negative = data[at] == '-';
      const std::size_t from = at + (data[at] == '+' || negative ? 1 : 0);
      double value = 0.0;
      const auto r = std::from_chars(data.data() + from, data.data() + end, value);
      if (r.ec != std::errc() || r.ptr != data.data() + end || !std::isfinite(value))
        return Fail(lineOf(start), "a number is out of range");
      p.value = negative ? -value : value;
      parameters.push_back(p);
      at = end;
      if (data[at] == rd) {
        ended = true;
        break;
      }
      ++at;
      continue;
    }
    // A Hollerith string: its count, H and that many characters.
    std::size_t d = at;
    while (d < data.size() && std::isdigit(static_cast<unsigned char>(data[d]))) ++d;
    if (d > at && d < data.size() && data[d] == 'H') {
      std::size_t n = 0;
      const auto r = std::from_chars(data.data() + at, data.data() + d, n);
      if (r.ec != std::errc() || n > data.size() - d - 1)
        return Fail(lineOf(start), "a string is longer than its entry");
      p.string = static_cast<std::int32_t>(strings.size());
      strings.emplace_back(data.substr(d + 1, n));
      at = d + 1 + n;
      while (at < data.size() && data[at] == ' ') ++at;
      if (at >= data.size() || (data[at] != pd && data[at] != rd))
        return Fail(lineOf(start), "a string is not followed by a delimiter");
    } else {
      while (at < data.size() && data[at] != pd && data[at] != rd) ++at;
      if (at >= data.size()) return Fail(lineOf(start), "an entry does not end with its record delimiter");
      std::string_view token = data.substr(start, at - start);
      while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
      if (token.empty()) {
        p.empty = true;
      } else if (!NumberValue(token, p.value)) {
        return Fail(lineOf(start), "a parameter is neither a number nor a string");
      } else if (!std::isfinite(p.value)) {
        return Fail(lineOf(start), "a number is out of range");
      }
    }
    parameters.push_back(p);
    if (data[at] == rd) {
      ended = true;
      break;
    }
    ++at;
  }
  if (!ended) return Fail(lineOf(data.empty() ? 0 : data.size() - 1), "an entry does not end with its record delimiter");
  e.count = static_cast<std::uint32_t>(parameters.size()) - e.first;
  if (e.count == 0 || parameters[e.first].string >= 0 || std::lround(parameters[e.first].value) != e.Type())
    return Fail(e.parameterLine, "an entry's parameters begin with another type than its directory entry");
  return true;
}

bool IgesFile::Parse(std::string_view bytes, const std::function<bool(std::uint64_t, std::uint64_t)>& poll) {
  entries.clear();
  parameters.clear();
  strings.clear();
  error.clear();
  errorLine = 0;
  cancelled = false;
  // The lines by section; short lines (a stray line end) are passed over.
  std::vector<std::string_view> directory, parameterData;
  std::vector<int> directoryLine, parameterLine;
  std::string global;
  int globalLine = 0;
  int line = 0;
  char last = 'S';
  const std::string_view order = "SGDPT";
  // Most lines are of 80 columns.
  directory.reserve(bytes.size() / 81 + 1);
  directoryLine.reserve(bytes.size() / 81 + 1);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(at, end - at);
    at = end + 1;
    ++line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() <= 2) continue;
    if (text.size() <= kLetterColumn || text.size() > 80) return Fail(line, "the line is not of 80 columns");
    const char letter = text[kLetterColumn];
    const std::size_t rank = order.find(letter);
    if (rank == std::string_view::npos) return Fail(line, "no section has the letter of this line");
    if (rank < order.find(last)) return Fail(line, "the sections are out of order");
    last = letter;
    switch (letter) {
      case 'G':
        if (global.empty()) globalLine = line;
        global.append(text.substr(0, kLetterColumn));
        break;
      case 'D':
        directory.push_back(text);
        directoryLine.push_back(line);
        break;
      case 'P':
        parameterData.push_back(text);
        parameterLine.push_back(line);
        break;
      default: break;
    }
  }
  if (!global.empty() && !ReadGlobal(global, globalLine)) return false;
  if (directory.size() % 2 != 0) return Fail(directoryLine.back(), "a directory entry lacks its second line");
  entries.resize(directory.size() / 2);
  std::string data;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (poll && k % 256 == 0 && !poll(k, entries.size())) {
      cancelled = true;
      return false;
    }
    IgesEntry& e = entries[k];
    e.line = directoryLine[2 * k];
    // The fields the conversion reads; field 10 of each line is its
    // sequence number, known from its place.
    const std::string_view a = directory[2 * k], b = directory[2 * k + 1];
    const auto field = [](std::string_view l, int f) {
      if (static_cast<std::size_t>(f) * 8 >= l.size()) return 0;
      return FieldValue(l.substr(static_cast<std::size_t>(f) * 8, 8));
    };
    for (const int f : kFirstLineFields) e.field[f] = field(a, f);
    for (const int f : kSecondLineFields) e.field[f] = field(b, f - 10);
    e.field[9] = static_cast<int>(2 * k + 1);
    e.field[19] = static_cast<int>(2 * k + 2);
    const int first = e.field[1], count = e.field[13];
    if (first < 1 || count < 1 || static_cast<std::size_t>(first) - 1 + static_cast<std::size_t>(count) > parameterData.size())
      return Fail(e.line, "the entry's parameters lie outside the Parameter Data section");
    e.parameterLine = parameterLine[static_cast<std::size_t>(first) - 1];
    data.clear();
    m_dataLines.clear();
    for (int l = first; l < first + count; ++l) {
      const std::string_view p = parameterData[static_cast<std::size_t>(l) - 1];
      const int fileLine = parameterLine[static_cast<std::size_t>(l) - 1];
      if (FieldValue(p.substr(64, 8)) != e.Sequence()) return Fail(fileLine, "the parameter line names another entry");
      std::string_view columns = p.substr(0, 64);
      data.append(columns);
      data.append(64 - columns.size(), ' ');
      m_dataLines.push_back(fileLine);
    }
    if (!Tokenize(e, data)) return false;
  }
  return true;
}
