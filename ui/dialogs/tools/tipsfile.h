#pragma once
// The tips file of Tip of the Day (HV97TIPS.TXT, in the program's folder):
// plain text, one tip a line. Line ends (LF or CR LF) in runs count once,
// so blank lines vanish; blanks at the very start go; a first line that
// begins with "#" is a header and goes too. Tips are numbered from 0 in file
// order; a tip is shown without its trailing white space, up to a NUL.
//
// The file comes from outside: any bytes, lines of any length. Only its
// first kTipsFileMaxBytes are read, and a tip is cut at kTipMaxBytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kTipsFileMaxBytes = 1u << 20;
inline constexpr std::size_t kTipMaxBytes = 4096;

// The tips of the file's text, in order. A last line without its line end
// is a tip as well: a file that ends in the middle of a tip keeps it.
std::vector<std::string> ParseTips(std::string_view fileText);

// The tip to show for the number asked: tip n, or, past the last tip, tip 0
// with `startAt` set back to 0 (a number below 0 counts as 0). Nothing when
// there are no tips.
std::optional<std::string> SelectTip(const std::vector<std::string>& tips, int& startAt);
