#pragma once
// Reading printed PDF files back through poppler's command-line tools
// (pdfinfo, pdftotext, pdfimages, pdftoppm), for the printing tests.

#include <stdio.h>

#include <string>

namespace testsupport {

// The standard output of a shell command ("" when it cannot run).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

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

}  // namespace testsupport
