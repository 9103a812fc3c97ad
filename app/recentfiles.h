#pragma once
// The recent-file list: the last drawings opened or saved, newest first,
// kept in the per-user store (section "Recent File List", "File1" to
// "File4") and shown in the File menu from item 57616 on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FrameWindow;
class UserSettings;
}  // namespace platform

inline constexpr std::size_t kRecentFileCount = 4;
inline constexpr std::uint16_t kCmdFirstRecentFile = 57616;
inline constexpr std::uint16_t kCmdLastRecentFile = 57631;
// Longest name shown in the menu (after "&" doubling), before "...".
inline constexpr std::size_t kRecentFileShownMax = 30;

// Reads the list (empty names left out).
std::vector<std::string> LoadRecentFiles(const platform::UserSettings& store);
// Writes the list ("File1".. in order; keys past its end removed).
bool SaveRecentFiles(platform::UserSettings& store, const std::vector<std::string>& files);
// Puts the path at the front (an earlier entry of the same path goes), at
// most kRecentFileCount kept.
void AddRecentFile(std::vector<std::string>& files, const std::string& path);
// Removes a path from the list; false when it was not there.
bool RemoveRecentFile(std::vector<std::string>& files, std::string_view path);

// The menu text of entry `position` (0 first): "&N " with N = (position +
// firstNumber + 1) mod 10, then the name relative to `currentFolder` (the
// whole path when it lies elsewhere) with every "&" doubled, cut to its
// first 30 characters and "..." when longer.
std::string RecentFileMenuText(std::string_view path, int position, int firstNumber,
                               std::string_view currentFolder);

// Shows the list in the frame's File menu: items 57616.. carry the names,
// the ones past the list are hidden; with no list the first item keeps its
// own text and is disabled. False when the menu has no item 57616.
bool ShowRecentFilesInMenu(platform::FrameWindow& window, const std::vector<std::string>& files,
                           std::string_view currentFolder);
