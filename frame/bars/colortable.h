#pragma once
// The program's 64 drawing colours: the frame's table of 80 slots (8 rows of
// ten, columns 8 and 9 unused), the palette commands that address them and
// their text in the settings file ("Color Table", "Color%02d" = "rrr ggg bbb").

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Palette commands 10230 to 10293: colour n = command - 10230.
inline constexpr std::uint16_t kFirstColorCommand = 10230;
inline constexpr int kDrawingColors = 64;
inline constexpr int kColorsPerGroup = 8;
inline constexpr int kColorSlotsPerRow = 10;
inline constexpr int kColorTableSlotCount = 80;

struct ColorTriple {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const ColorTriple&) const = default;
};

// The default colour of a slot; black for the unused columns and outside.
ColorTriple DefaultColorOfSlot(int slot);
// Slot of colour n (0 to 63): row n / 8, column n mod 8; -1 outside.
int ColorSlotOfNumber(int n);
// Slot of a palette command; -1 for any other command.
int ColorSlotOfCommand(std::uint32_t command);
// The palette command of a colour code written as two digits, row and
// column ("57" = row 5, column 7); 0 when the code is not a colour.
std::uint16_t ColorCommandOfCode(int code);

// A settings value "%d %d %d", each number taken as its low 8 bits; nullopt
// for anything else (fewer numbers, text).
std::optional<ColorTriple> ParseColorSetting(std::string_view text);
std::string FormatColorSetting(const ColorTriple& color);
// "Color%02d" of a slot.
std::string ColorSettingKey(int slot);
