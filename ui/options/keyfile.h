#pragma once
// The keyboard file HV97KEY.SYS: the user's key table as text, the count on
// line 1 ("%d") and one entry a line ("%u,%u,%u": flags, key, command),
// CR LF ended. Reading trusts nothing of the file: nothing is reserved from
// the count, a negative count is 0, the list holds at most the count of
// entries, a line that is not three numbers is skipped (and counted), and
// each number keeps its low 16 bits.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

struct KeyboardFileContents {
  std::vector<platform::AcceleratorEntry> entries;
  // Entry lines (within the count) that were not three numbers.
  int skippedLines = 0;
  // The count line asked for more entries than the file holds lines.
  bool shortFile = false;
};

// The file's entries; nullopt when the text has no first line (an empty
// file), which leaves the built-in table in force.
std::optional<KeyboardFileContents> ParseKeyboardFile(std::string_view text);
// The file's text for the entries, in their order.
std::string FormatKeyboardFile(std::span<const platform::AcceleratorEntry> entries);

// The menu-style name of the shortest key bound to the command (the first
// of equally short names wins); empty when it has none.
std::string ShortestCommandKeyText(std::span<const platform::AcceleratorEntry> entries, std::uint16_t command);

// The frame's built-in table (IDR_ACCELERATOR1) as key entries: virtual
// keys with the no-inversion bit.
std::vector<platform::AcceleratorEntry> KeyEntriesOf(const platform::AcceleratorTable& table);
