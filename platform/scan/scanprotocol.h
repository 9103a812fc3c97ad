#pragma once
// What the scan helper (platform/scan/helper) writes on its standard output
// for the program to read: lines of tab-separated words, ended by a line
// feed, and after a "rows" line that many rows of raw pixels.
//
//   halv-scan devices
//     device <name> <vendor> <model> <type>     one line a device
//     end
//   halv-scan scan <device name>                 an empty name: the first device
//     params <pixels a row> <rows, -1 unknown> <x dpi> <y dpi>
//     rows <n>                                   then n rows of red, green, blue bytes
//     ...
//     end
// Either may end with "error <status text>" instead of "end". Words never
// hold a tab or a line end (the helper turns them into blanks).

#include <string_view>

namespace platform::scanprotocol {

inline constexpr std::string_view kDevicesVerb = "devices";
inline constexpr std::string_view kScanVerb = "scan";

inline constexpr std::string_view kDevice = "device";
inline constexpr std::string_view kParams = "params";
inline constexpr std::string_view kRows = "rows";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kError = "error";

// The longest line the reader takes (a device line with long names).
inline constexpr std::size_t kMaxLine = 4096;
// Bytes of one pixel in a row.
inline constexpr int kBytesPerPixel = 3;

}  // namespace platform::scanprotocol
