#pragma once
// Reading printed PDF files back through poppler's command-line tools
// (pdfinfo, pdftotext, pdfimages, pdftoppm), for the printing tests.

#include <string>

#include "support/commandoutput.h"

namespace testsupport {

inline bool HavePdfTools() { return !CommandOutput("command -v pdfinfo pdftotext pdfimages pdftoppm").empty(); }

// The value of one "Key:" line of pdfinfo, trimmed.
inline std::string PdfInfoField(const std::string& pdf, const std::string& key) {
  const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
  const std::string tag = key + ":";
  const size_t at = info.find(tag);
  if (at == std::string::npos) return "";
  size_t begin = info.find_first_not_of(' ', at + tag.size());
  size_t end = info.find('\n', begin);
  return info.substr(begin, end - begin);
}

inline int PdfPageCount(const std::string& pdf) {
  const std::string pages = PdfInfoField(pdf, "Pages");
  return pages.empty() ? -1 : std::stoi(pages);
}

// The text of the pages. A font's one hyphen glyph may be read back as a
// soft hyphen or a Unicode hyphen: both are given as '-'.
inline std::string PdfText(const std::string& pdf) {
  std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  for (const char* hyphen : {"\xC2\xAD", "\xE2\x80\x90"}) {
    const std::size_t length = std::char_traits<char>::length(hyphen);
    for (size_t at = text.find(hyphen); at != std::string::npos; at = text.find(hyphen, at + 1))
      text.replace(at, length, "-");
  }
  // The layout's spacing is not content: a run of blanks reads as one.
  std::string single;
  for (char c : text)
    if (c != ' ' || single.empty() || single.back() != ' ') single.push_back(c);
  return single;
}

// Lines of `pdfimages -list` below its two heading lines.
inline int PdfImageCount(const std::string& pdf) {
  const std::string list = CommandOutput("pdfimages -list '" + pdf + "' 2>/dev/null");
  int lines = 0;
  for (char c : list) lines += c == '\n';
  return lines >= 2 ? lines - 2 : -1;
}

// The first page rendered in grey at `dpi` without anti-aliasing: width,
// height and one byte per pixel (empty when it cannot be rendered).
struct GreyPage {
  int width = 0;
  int height = 0;
  std::string pixels;
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]); }
};
inline GreyPage PdfGreyPage(const std::string& pdf, int dpi) {
  GreyPage page;
  const std::string pgm = CommandOutput("pdftoppm -gray -aa no -aaVector no -r " + std::to_string(dpi) +
                                        " -f 1 -l 1 '" + pdf + "' 2>/dev/null");
  // "P5\n<w> <h>\n255\n" then the bytes.
  int w = 0, h = 0, maxValue = 0, used = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &maxValue, &used) != 3 || maxValue != 255) return page;
  const size_t start = static_cast<size_t>(used) + 1;
  if (pgm.size() < start + static_cast<size_t>(w) * h) return page;
  page.width = w;
  page.height = h;
  page.pixels = pgm.substr(start, static_cast<size_t>(w) * h);
  return page;
}

// The box of the first word that reads `word` (pdftotext -bbox), in points:
// xMin, yMin, xMax, yMax; false when there is none.
inline bool PdfWordBox(const std::string& pdf, const std::string& word, double box[4]) {
  const std::string html = CommandOutput("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  const std::string tail = ">" + word + "</word>";
  const size_t end = html.find(tail);
  if (end == std::string::npos) return false;
  const size_t begin = html.rfind("<word", end);
  if (begin == std::string::npos) return false;
  return std::sscanf(html.c_str() + begin, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &box[0],
                     &box[1], &box[2], &box[3]) == 4;
}

}  // namespace testsupport
