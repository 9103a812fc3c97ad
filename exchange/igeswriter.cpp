/*
 * Turns numbers, colours, strings and directory fields into the text of a fixed-column IGES file.
 * The parameter writers append to one shared text and then call Push, which records where the
 * piece ends; Pack in the header later cuts the text into lines at those ends. Directory entries
 * take another path: each line is built in a local buffer, field by field, and handed to TextOut.
 */
#include "exchange/igeswriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "exchange/textout.h"

void FormatIgesReal(std::string& out, double value) {
  char text[kFixedRoom];
  if (std::isfinite(value) && std::fabs(value) >= 1e50) {
    // The fixed form would pass a line's 64 columns.
    auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 15);
    for (char* c = text; c != r.ptr; ++c)
      if (*c == 'e') *c = 'E';
    out.append(text, r.ptr);
    return;
  }
  std::size_t n = FormatFixed(text, value, 8);
  const char* point = static_cast<const char*>(std::char_traits<char>::find(text, n, '.'));
  if (point) {
    // The point and one digit after it are kept: 12.50000000 is cut to 12.5 and 3.00000000 to 3.0.
    const std::size_t keep = static_cast<std::size_t>(point - text) + 2;
    while (n > keep && text[n - 1] == '0') --n;
  }
  out.append(text, n);
}

namespace {

struct IgesColor {
  int number;
  int red, green, blue;
};
constexpr IgesColor kIgesColors[] = {{1, 0, 0, 0},     {2, 255, 0, 0},   {3, 0, 255, 0},     {4, 0, 0, 255},
                                     {5, 255, 255, 0}, {6, 255, 0, 255}, {7, 0, 255, 255}, {8, 255, 255, 255}};

}  // namespace

// Takes the smallest squared distance over the table; the colour's top byte is ignored. The table
// holds every mix of 0 and 255, so each channel in effect rounds on its own, 127 down and 128 up:
// (200, 130, 40) gives 5.
int IgesColorNumber(std::int32_t color) {
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  int best = 1;
  long bestDistance = -1;
  for (const IgesColor& c : kIgesColors) {
    const long d = long{c.red - r} * (c.red - r) + long{c.green - g} * (c.green - g) + long{c.blue - b} * (c.blue - b);
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = c.number;
    }
  }
  return best;
}

std::int32_t IgesColorFromNumber(int number) {
  for (const IgesColor& c : kIgesColors)
    if (c.number == number) return 0x02000000 | c.red | c.green << 8 | c.blue << 16;
  return 0x02000000;
}

void PadToColumn(std::string& text, std::size_t column, char fill) {
  if (text.size() < column) text.append(column - text.size(), fill);
}

void IgesParameters::Push(std::uint16_t splitFrom) {
  // The end is the text's present size, so a parameter and its delimiter must be appended before
  // this call. A pending line break is used up by this one item.
  m_items.push_back(Item{static_cast<std::uint32_t>(m_text.size()), splitFrom, m_breakNext});
  m_breakNext = false;
}

void IgesParameters::Raw(std::string_view text) {
  m_text.append(text);
  Push(0xFFFF);
}

void IgesParameters::Real(double value, char delimiter) {
  if (!std::isfinite(value)) m_finite = false;
  FormatIgesReal(m_text, value);
  m_text.push_back(delimiter);
  Push(0xFFFF);
}

void IgesParameters::Int(long long value, char delimiter) {
  AppendInt(m_text, value);
  m_text.push_back(delimiter);
  Push(0xFFFF);
}

void IgesParameters::Hollerith(std::string_view text, char delimiter) {
  const std::size_t start = m_text.size();
  AppendInt(m_text, static_cast<long long>(text.size()));
  m_text.push_back('H');
  // Covers the digits and the H, which Pack must keep on one line: "5HHELLO," gives 2, so a break
  // may come before the first E-free character, the H of HELLO, or later.
  const std::size_t count = m_text.size() - start;
  m_text.append(text);
  m_text.push_back(delimiter);
  Push(text.empty() ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(count));
}

namespace {

// A directory line is made in place: eight fields of 8 columns (wider
// for a number that needs it) and the status, then the sequence number.
char* Field(char* at, long value) {
  if (value == IgesDirectory::kBlank) {
    std::memset(at, ' ', 8);
    return at + 8;
  }
  return at + FormatIntRight(at, value, 8);
}

void EndLine(TextOut& out, char* line, char* at, long sequence) {
  // Blanks up to column 72 put the D in column 73 and the sequence number in 74 to 80. The second
  // directory line needs this, as its five fields normally end at column 40.
  if (at < line + 72) {
    std::memset(at, ' ', static_cast<std::size_t>(line + 72 - at));
    at = line + 72;
  }
  *at++ = 'D';
  at += FormatIntRight(at, sequence, 7);
  *at++ = '\n';
  out.Put(std::string_view(line, static_cast<std::size_t>(at - line)));
}

}  // namespace

void WriteIgesDirectoryLines(TextOut& out, const IgesDirectory& e, long sequence) {
  // Room for every field at its widest (a long of 20 characters).
  char line[9 * 24 + 32 + 16];
  const std::size_t status = std::min<std::size_t>(std::strlen(e.status), 32);
  char* at = line;
  at = Field(at, e.type);
  at = Field(at, e.parameters);
  at = Field(at, e.structure);
  at = Field(at, e.lineFont);
  at = Field(at, e.level);
  at = Field(at, IgesDirectory::kBlank);  // view
  at = Field(at, e.matrix);
  at = Field(at, IgesDirectory::kBlank);  // label display
  std::memcpy(at, e.status, status);
  EndLine(out, line, at + status, sequence);
  at = line;
  at = Field(at, e.type);
  at = Field(at, e.lineWeight);
  at = Field(at, e.color);
  at = Field(at, e.lineCount);
  at = Field(at, e.form);
  // The pair uses two numbers, so the next entity's sequence is two higher; IgesFile likewise
  // numbers its entries 1, 3, 5.
  EndLine(out, line, at, sequence + 1);
}
