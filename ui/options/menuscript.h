#pragma once
// The menu script HV97MENU.SYS and the recorded menu bar.
//
// Map: IsCustomisableCommandItem (which items the script and the pages
// walk), MenuModelEntry with RecordMenuModel / BuildMenusFromModel (the
// menu bar as it was before a script, for Reset), ParseMenuScript (the
// script's reader: "BEGIN"/"END" blocks, POPUP and MENUITEM lines),
// FormatMenuScript (its writer), MenusReachCommand (whether a bar still
// leads to a command) and CutMenuText (texts kept to 79 bytes).
//
// The script is read from outside: a block nested past kMaxMenuDepth is
// skipped to its END, at most kMaxMenuItems items are taken, items whose ids
// no menu may carry (0, the recent files 2 to 16, the window list) are
// skipped, and texts keep at most 79 bytes, never cut inside a character.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

inline constexpr std::uint16_t kMenuPopupId = 0xFFFF;
inline constexpr std::uint16_t kFirstRecentFileId = 57616;
inline constexpr std::uint16_t kLastRecentFileId = 57631;
inline constexpr std::uint16_t kFirstWindowListId = 0xFF00;
inline constexpr int kMaxMenuDepth = 16;
inline constexpr int kMaxMenuItems = 10000;
inline constexpr std::size_t kMenuTextBytes = 79;

// A command item of a walked menu: not a separator, not the window list,
// not the second to sixteenth recent file.
bool IsCustomisableCommandItem(std::uint16_t id);

// One item of the recorded menu bar, in menu order (a popup's items follow
// it): depth 0 for a menu of the bar; id kMenuPopupId for popups, 0 for
// separators.
struct MenuModelEntry {
  MenuModelEntry() = default;
  // An entry made in place, its text copied once.
  MenuModelEntry(std::int32_t entryDepth, std::uint16_t entryId, const platform::MenuText& entryText = {})
      : depth(entryDepth), id(entryId), text(entryText) {}
  std::int32_t depth = 0;
  std::uint16_t id = 0;
  platform::MenuText text;
  bool operator==(const MenuModelEntry&) const = default;
};
// Records the bar's menus (their command items, popups and separators; a
// separator that ends the model dropped).
std::vector<MenuModelEntry> RecordMenuModel(const std::vector<platform::MenuItem>& menus);
// The menus again from a model.
std::vector<platform::MenuItem> BuildMenusFromModel(const std::vector<MenuModelEntry>& model);

// What a read of the script took and left.
struct MenuScriptRead {
  std::vector<platform::MenuItem> menus;  // the bar's menus (popups only)
  int skippedLines = 0;                   // lines ignored or refused
  int skippedDeepBlocks = 0;              // blocks nested too deep
  bool itemLimitReached = false;
};
// The command id of a symbolic name (0 when it is none).
using MenuIdOfName = std::function<std::uint16_t(std::string_view name)>;
// The symbolic name of an id (empty when it has none).
using MenuNameOfId = std::function<std::string(std::uint16_t id)>;

// Reads the script; nullopt when it has no first line (an empty file).
std::optional<MenuScriptRead> ParseMenuScript(std::string_view text, const MenuIdOfName& idOfName);
// The script's text for the bar's menus (CR LF lines).
std::string FormatMenuScript(const std::vector<platform::MenuItem>& menus, const MenuNameOfId& nameOfId);

// Whether an item with the id is reachable in the menus.
bool MenusReachCommand(const std::vector<platform::MenuItem>& menus, std::uint16_t id);

// The text cut to at most `bytes` bytes, at a character's start (UTF-8),
// and the length that cut keeps.
std::string CutMenuText(std::string_view text, std::size_t bytes = kMenuTextBytes);
std::size_t CutMenuTextLength(std::string_view text, std::size_t bytes = kMenuTextBytes);
// The number of characters of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);
