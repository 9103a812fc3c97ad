#pragma once
// The IGES file's fixed 80-column layout as the export writes it: the
// number form, the colour numbers, the directory entry pair and the packing
// of an entity's parameters into lines. Parameter data that passes its 64
// columns (a long list, a note of many characters) goes on in the next
// line, broken between parameters or inside a Hollerith string's text,
// never inside a number or a string's count; the Start and Global sections
// are packed the same way into 72 columns. The export counts an entity's
// lines with the packer in its first pass and writes them with it in the
// second, so the directory's pointers and counts are the lines written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextOut;

// "%1.8lf" without its trailing zeros, one digit kept after the point:
// 1.0, 0.5, -12.25, 0.0. A value too large for the columns of a line
// (1e50 and above) is written with an exponent, which readers take alike.
void FormatIgesReal(std::string& out, double value);
// The number of the standard's colour nearest to a palette-relative colour:
// 1 black, 2 red, 3 green, 4 blue, 5 yellow, 6 magenta, 7 cyan, 8 white.
int IgesColorNumber(std::int32_t color);
// The palette-relative colour of a colour number; 0 and the rest black.
std::int32_t IgesColorFromNumber(int number);
// Appends fill until the text reaches column (a longer text stays).
void PadToColumn(std::string& text, std::size_t column, char fill = ' ');

// An entity's parameters: logical lines of parameters, each parameter with
// its delimiter.
class IgesParameters {
 public:
  void Clear() {
    m_text.clear();
    m_items.clear();
  }
  // The next parameter starts a line of its own.
  void NewLine() { m_breakNext = true; }
  // Text written as one piece ("124," or ",0,").
  void Raw(std::string_view text);
  void Real(double value, char delimiter);
  void Int(long long value, char delimiter);
  // A Hollerith string: "<n>H<text>" and the delimiter.
  void Hollerith(std::string_view text, char delimiter);
  // False once a value was not finite (such a file could not be read).
  bool Finite() const { return m_finite; }

  // The physical lines of `columns` columns; each is given to `line`.
  template <class LineSink>
  int Pack(std::size_t columns, LineSink&& line) const;

 private:
  struct Item {
    std::uint32_t end;
    std::uint16_t splitFrom;  // a string's text may break from here; 0xFFFF none
    bool lineBefore;
  };
  void Push(std::uint16_t splitFrom);
  std::string m_text;
  std::vector<Item> m_items;
  bool m_breakNext = false;
  bool m_finite = true;
};

template <class LineSink>
int IgesParameters::Pack(std::size_t columns, LineSink&& line) const {
  int lines = 0;
  const std::string_view all(m_text);
  std::size_t begin = 0;  // the current line's first character
  std::size_t end = 0;    // the end of what it holds: every item follows the last
  const auto emit = [&] {
    line(all.substr(begin, end - begin));
    ++lines;
    begin = end;
  };
  for (const Item& item : m_items) {
    const std::size_t itemStart = end;
    if (item.lineBefore && end > begin) emit();
    if (item.end - begin <= columns) {
      end = item.end;
      continue;
    }
    const bool splits = item.splitFrom != 0xFFFF;
    if (!splits || itemStart + item.splitFrom - begin > columns) {
      // A number, or a string whose count does not fit, starts the next line.
      if (end > begin) emit();
      if (!splits || item.end - begin <= columns) {
        end = item.end;
        continue;
      }
    }
    // A string's text fills the line and goes on in the next ones.
    while (item.end - begin > columns) {
      end = begin + columns;
      emit();
    }
    end = item.end;
  }
  if (end > begin) emit();
  return lines;
}

// The directory entry pair of one entity. A field of kBlank is written
// blank.
struct IgesDirectory {
  static constexpr long kBlank = -2147483647L - 1;
  int type = 0;
  long parameters = kBlank;  // first parameter line
  long structure = 1;
  long lineFont = kBlank;
  long level = kBlank;
  long matrix = kBlank;
  const char* status = "000000  ";
  long lineWeight = kBlank;
  long color = kBlank;
  long lineCount = kBlank;
  long form = kBlank;
};
// The two lines (80 columns, LF), numbered from sequence.
void WriteIgesDirectoryLines(TextOut& out, const IgesDirectory& entry, long sequence);
