#pragma once
// A digitizer menu: a rectangle of the graphics tablet divided into cells,
// each holding a typed command line that a button press over it runs; and
// its text file (.DGM), one record a line:
//
//   In <origin x>, <origin y>, <extent x>, <extent y>
//   m_itemCount <cells>
//   m_refPoint x <x>, y <y>
//   m_itemList.m_bound top <t>, left <l>, bottom <b>, right <r>    (per cell)
//   m_itemList.m_command <command line>                            (per cell)
//
// The file comes from outside: every number must be an integer that fits,
// the count must match the cell lines that follow and stay within
// kMaxDigitizerCells; a file that breaks a rule is refused whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/tablet.h"

inline constexpr std::size_t kMaxDigitizerCells = 10000;
inline constexpr std::size_t kDigitizerCommandMax = 259;
inline constexpr std::size_t kDigitizerFileMaxBytes = 4u << 20;

// One cell in the context's output units; top >= bottom. A removed cell
// keeps its slot, invalid, until the menu is saved.
struct DigitizerCell {
  bool valid = true;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::string command;
};

struct DigitizerMenuLayout {
  platform::TabletRect input;  // the menu's rectangle on the tablet
  std::int32_t referenceX = 0;
  std::int32_t referenceY = 0;
  std::vector<DigitizerCell> cells;
};

// The file's text of the layout: the valid cells only, counted so.
std::string FormatDigitizerMenu(const DigitizerMenuLayout& layout);
// Reads a file's text; false, with `out` untouched, when it breaks a rule.
bool ParseDigitizerMenu(std::string_view text, DigitizerMenuLayout& out);

// The first valid cell that holds the point (its border included); -1 when
// none does.
int FindDigitizerCell(const std::vector<DigitizerCell>& cells, std::int32_t x, std::int32_t y);

// Moves the menu so that its reference point lands on (x, y); false, with
// the layout untouched, when the moved rectangle would not fit the tablet's
// numbers.
bool MoveDigitizerMenu(DigitizerMenuLayout& layout, std::int32_t x, std::int32_t y);
