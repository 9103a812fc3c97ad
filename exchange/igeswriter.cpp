#include "exchange/igeswriter.h"

#include <charconv>
#include <cmath>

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
  const std::size_t count = m_text.size() - start;
  m_text.append(text);
  m_text.push_back(delimiter);
  Push(text.empty() ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(count));
}

namespace {

void Field(std::string& line, long value) {
  if (value == IgesDirectory::kBlank) {
    line.append(8, ' ');
  } else {
    AppendIntRight(line, value, 8);
  }
}

void EndLine(TextOut& out, std::string& line, long sequence) {
  PadToColumn(line, 72);
  line.push_back('D');
  AppendIntRight(line, sequence, 7);
  line.push_back('\n');
  out.Put(line);
}

}  // namespace

void WriteIgesDirectoryLines(TextOut& out, const IgesDirectory& e, long sequence) {
  std::string line;
  line.reserve(82);
  Field(line, e.type);
  Field(line, e.parameters);
  Field(line, e.structure);
  Field(line, e.lineFont);
  Field(line, e.level);
  Field(line, IgesDirectory::kBlank);  // view
  Field(line, e.matrix);
  Field(line, IgesDirectory::kBlank);  // label display
  line.append(e.status);
  EndLine(out, line, sequence);
  line.clear();
  Field(line, e.type);
  Field(line, e.lineWeight);
  Field(line, e.color);
  Field(line, e.lineCount);
  Field(line, e.form);
  EndLine(out, line, sequence + 1);
}
