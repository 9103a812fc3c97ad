// The recent-file list: its store, its order and its File menu entries.

#include "app/recentfiles.h"

#include <algorithm>
#include <cstdio>

#include "platform/system/usersettings.h"
#include "platform/window/window.h"

namespace {

constexpr const char* kSection = "Recent File List";

// Keys count from 1: index 0 is "File1", index 3 is "File4".
std::string KeyOf(std::size_t index) { return "File" + std::to_string(index + 1); }

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUtf8(std::string_view text, std::size_t bytes) {
  // UTF-8 bytes of the form 10xxxxxx continue a character, so the end steps back while the first
  // byte left out is one. "aé" is three bytes; cut to 2, it would split the é, so the end moves to
  // 1 and "a" remains.
  std::size_t end = std::min(bytes, text.size());
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

std::vector<std::string> LoadRecentFiles(const platform::UserSettings& store) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    std::string name = store.GetString(kSection, KeyOf(i), "", 1023);
    // Gaps close up: with "File2" empty, the name under "File3" becomes the second entry.
    if (!name.empty()) files.push_back(std::move(name));
  }
  return files;
}

bool SaveRecentFiles(platform::UserSettings& store, const std::vector<std::string>& files) {
  bool ok = true;
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    // The store call stands left of && so that it runs even after an earlier failure; one failed
    // key does not keep the others from being written.
    if (i < files.size()) ok = store.WriteString(kSection, KeyOf(i), files[i]) && ok;
    else ok = store.DeleteKey(kSection, KeyOf(i)) && ok;
  }
  return ok;
}

// Paths are compared byte for byte. From a, b, c, d, adding c gives c, a, b, d, and adding e gives
// e, a, b, c. The path must not be an element of the list itself, because the erase moves elements
// before the insert reads it.
void AddRecentFile(std::vector<std::string>& files, const std::string& path) {
  if (path.empty()) return;
  std::erase(files, path);
  files.insert(files.begin(), path);
  if (files.size() > kRecentFileCount) files.resize(kRecentFileCount);
}

bool RemoveRecentFile(std::vector<std::string>& files, std::string_view path) {
  // The string is a copy, so the path may point into the list being changed.
  return std::erase(files, std::string(path)) != 0;
}

std::string RecentFileMenuText(std::string_view path, int position, int firstNumber,
                               std::string_view currentFolder) {
  std::string_view shown = path;
  if (!currentFolder.empty()) {
    std::string folder(currentFolder);
    // The closing slash keeps "/home/a" from matching "/home/ab/x".
    if (folder.back() != '/') folder += '/';
    if (shown.size() > folder.size() && shown.substr(0, folder.size()) == folder) shown.remove_prefix(folder.size());
  }
  std::string doubled;
  for (char c : shown) {
    doubled += c;
    if (c == '&') doubled += '&';
  }
  // The limit counts bytes, so a name with non-ASCII letters shows fewer than 30 characters.
  if (doubled.size() > kRecentFileShownMax) doubled = CutUtf8(doubled, kRecentFileShownMax) + "...";
  char prefix[16];
  // Position 0 gives 1 and position 9 gives 0. Adding 10 before the second remainder keeps the
  // digit from going negative with a negative firstNumber.
  std::snprintf(prefix, sizeof prefix, "&%d ", ((position + firstNumber + 1) % 10 + 10) % 10);
  return prefix + doubled;
}

bool ShowRecentFilesInMenu(platform::FrameWindow& window, const std::vector<std::string>& files,
                           std::string_view currentFolder) {
  std::vector<std::uint16_t> ids;
  for (std::uint16_t id : window.MenuCommands())
    if (id >= kCmdFirstRecentFile && id <= kCmdLastRecentFile) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  // Names are paired with ids by rank, so an id the menu lists twice must count once or it would
  // use up two names.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.empty() || ids.front() != kCmdFirstRecentFile) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::uint16_t id = ids[i];
    if (i < files.size()) {
      window.SetMenuItemText(id, RecentFileMenuText(files[i], static_cast<int>(i), 0, currentFolder));
      window.ShowMenuItem(id, true);
      window.EnableMenuItem(id, true);
    } else if (i == 0) {
      // Reached only with an empty list; an earlier list may have overwritten the item's text.
      window.SetMenuItemText(id, window.MenuItemOwnText(id).value_or(std::string()));
      window.ShowMenuItem(id, true);
      window.EnableMenuItem(id, false);
    } else {
      window.ShowMenuItem(id, false);
    }
  }
  return true;
}
