#include "ui/dialogs/tools/tipsfile.h"

#include <algorithm>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The tip as shown: up to a NUL, at most kTipMaxBytes (never inside a
// UTF-8 sequence), without trailing white space.
std::string Shown(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  if (line.size() > kTipMaxBytes) {
    std::size_t cut = kTipMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line = line.substr(0, cut);
  }
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

std::vector<std::string> ParseTips(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kTipsFileMaxBytes));
  // Leading blanks (line ends among them) go.
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool header = at < text.size() && text[at] == '#';
  std::vector<std::string> tips;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line of nothing is part of a run of line ends: it vanishes. So does
    // a lone CR between two line ends.
    if (header) {
      header = false;
    } else if (!line.empty()) {
      tips.push_back(Shown(line));
    }
    at = end + 1;
  }
  return tips;
}

std::optional<std::string> SelectTip(const std::vector<std::string>& tips, int& startAt) {
  if (tips.empty()) return std::nullopt;
  if (startAt < 0) startAt = 0;
  if (static_cast<std::size_t>(startAt) >= tips.size()) startAt = 0;
  return tips[static_cast<std::size_t>(startAt)];
}
