/*
 * Turns a digitizer menu into its text file and back, finds the cell under a point and moves a
 * menu on the tablet. The writer and the parser share one line order: three header lines, then a
 * bounds line and a command line for each cell. Functions that can refuse their input work on
 * local values first and change the caller's layout only once every check has passed.
 */
#include "ui/dialogs/tools/digitizermenu.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace {

// The line feed is absent because Lines has already split the text at it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Matches a line against a pattern whose "%d" are 32-bit integers and whose
// blanks stand for any run of blanks (none included), as the C library's
// scanning does; the line may end in blanks. The numbers go to `out`.
bool MatchLine(std::string_view line, std::string_view pattern, std::int32_t* out, std::size_t outCount) {
  std::size_t at = 0;
  std::size_t taken = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    const char c = pattern[p];
    if (c == ' ') {
      while (at < line.size() && IsSpace(line[at])) ++at;
      continue;
    }
    if (c == '%' && p + 1 < pattern.size() && pattern[p + 1] == 'd') {
      ++p;
      while (at < line.size() && IsSpace(line[at])) ++at;
      // A pattern with more numbers than the caller has room for is refused before anything is
      // written past the array.
      if (taken >= outCount) return false;
      std::size_t start = at;
      // std::from_chars does not accept a leading plus sign, so it is stepped over here.
      if (at < line.size() && line[at] == '+') start = ++at;
      std::int32_t value = 0;
      const auto [end, error] = std::from_chars(line.data() + start, line.data() + line.size(), value);
      // A number outside 32 bits, such as 2147483648, sets the error too, so it is refused and not
      // wrapped.
      if (error != std::errc() || end == line.data() + start) return false;
      at = static_cast<std::size_t>(end - line.data());
      out[taken++] = value;
      continue;
    }
    if (at >= line.size() || line[at] != c) return false;
    ++at;
  }
  while (at < line.size() && IsSpace(line[at])) ++at;
  // Text left over after the pattern, or fewer numbers than expected, makes the match fail.
  return at == line.size() && taken == outCount;
}

// The lines of a text, a CR before each line end dropped.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Steps over the line feed. A final line feed adds no empty line: "a\r\nb\n" gives just "a"
    // and "b".
    at = end + 1;
  }
  return lines;
}

bool Fits(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

constexpr std::string_view kCommandPrefix = "m_itemList.m_command ";

}  // namespace

std::string FormatDigitizerMenu(const DigitizerMenuLayout& layout) {
  // Removed cells are not written, so they must not be counted either: the parser expects exactly
  // this many pairs of lines.
  std::size_t valid = 0;
  for (const DigitizerCell& cell : layout.cells) valid += cell.valid ? 1 : 0;
  // The longest line written here is the bounds line: 48 fixed characters and four numbers of up
  // to 11 make 92, plus the terminator.
  char line[128];
  std::string text;
  std::snprintf(line, sizeof line, "In %d, %d, %d, %d\n", layout.input.originX, layout.input.originY,
                layout.input.extentX, layout.input.extentY);
  text += line;
  std::snprintf(line, sizeof line, "m_itemCount %zu\n", valid);
  text += line;
  std::snprintf(line, sizeof line, "m_refPoint x %d, y %d\n", layout.referenceX, layout.referenceY);
  text += line;
  for (const DigitizerCell& cell : layout.cells) {
    if (!cell.valid) continue;
    std::snprintf(line, sizeof line, "m_itemList.m_bound top %d, left %d, bottom %d, right %d\n", cell.top, cell.left,
                  cell.bottom, cell.right);
    text += line;
    text += kCommandPrefix;
    // A command line is one line of at most kDigitizerCommandMax characters.
    std::string command = cell.command.substr(0, kDigitizerCommandMax);
    // A line break inside the command would add a line and shift the pairs that follow. Without
    // one, find_first_of returns npos and the whole command stays.
    command = command.substr(0, command.find_first_of("\r\n"));
    text += command;
    text += '\n';
  }
  return text;
}

bool ParseDigitizerMenu(std::string_view text, DigitizerMenuLayout& out) {
  if (text.size() > kDigitizerFileMaxBytes) return false;
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() < 3) return false;
  DigitizerMenuLayout layout;
  std::int32_t in[4];
  std::int32_t count = 0;
  std::int32_t reference[2];
  if (!MatchLine(lines[0], "In %d, %d, %d, %d", in, 4) || !MatchLine(lines[1], "m_itemCount %d", &count, 1) ||
      !MatchLine(lines[2], "m_refPoint x %d, y %d", reference, 2))
    return false;
  // The far edges are summed in 64 bits, so an origin of 2147483647 with an extent of 1 is refused
  // and does not overflow.
  if (in[2] < 0 || in[3] < 0 || !Fits(std::int64_t{in[0]} + in[2]) || !Fits(std::int64_t{in[1]} + in[3]))
    return false;
  // The count is checked before it sizes the reserve and the line total below.
  if (count < 0 || static_cast<std::size_t>(count) > kMaxDigitizerCells) return false;
  // Two cells need 3 + 2 * 2 = 7 lines; lines beyond those are ignored.
  if (lines.size() < 3 + 2 * static_cast<std::size_t>(count)) return false;
  layout.input = {in[0], in[1], in[2], in[3]};
  layout.referenceX = reference[0];
  layout.referenceY = reference[1];
  layout.cells.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string_view bound = lines[3 + 2 * static_cast<std::size_t>(i)];
    const std::string_view command = lines[4 + 2 * static_cast<std::size_t>(i)];
    std::int32_t b[4];
    if (!MatchLine(bound, "m_itemList.m_bound top %d, left %d, bottom %d, right %d", b, 4)) return false;
    // The command is the rest of its line (the blank after the key may be
    // missing when the command is empty).
    std::string_view rest;
    if (command.starts_with(kCommandPrefix)) {
      rest = command.substr(kCommandPrefix.size());
    } else if (command != kCommandPrefix.substr(0, kCommandPrefix.size() - 1)) {
      return false;
    }
    DigitizerCell cell;
    cell.top = b[0];
    cell.left = b[1];
    cell.bottom = b[2];
    cell.right = b[3];
    cell.command = std::string(rest.substr(0, kDigitizerCommandMax));
    layout.cells.push_back(std::move(cell));
  }
  out = std::move(layout);
  return true;
}

// Borders belong to the cell, so a point on an edge shared by two cells goes to the one earlier in
// the list.
int FindDigitizerCell(const std::vector<DigitizerCell>& cells, std::int32_t x, std::int32_t y) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const DigitizerCell& c = cells[i];
    if (c.valid && c.left <= x && x <= c.right && c.bottom <= y && y <= c.top) return static_cast<int>(i);
  }
  return -1;
}

// With an origin of 100 and a reference of 120, a move to 150 shifts by 30, so the origin becomes
// 130. The cells are left alone, and every sum is checked before the first write.
bool MoveDigitizerMenu(DigitizerMenuLayout& layout, std::int32_t x, std::int32_t y) {
  const std::int64_t dx = std::int64_t{x} - layout.referenceX;
  const std::int64_t dy = std::int64_t{y} - layout.referenceY;
  const std::int64_t ox = layout.input.originX + dx;
  const std::int64_t oy = layout.input.originY + dy;
  if (!Fits(ox) || !Fits(oy) || !Fits(ox + layout.input.extentX) || !Fits(oy + layout.input.extentY)) return false;
  layout.input.originX = static_cast<std::int32_t>(ox);
  layout.input.originY = static_cast<std::int32_t>(oy);
  layout.referenceX = x;
  layout.referenceY = y;
  return true;
}
