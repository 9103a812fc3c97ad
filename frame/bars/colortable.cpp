// The colour table: defaults, addressing, and its load and save through the
// main settings file. Every one of the 80 slots is stored under its own key,
// so that the colours of rows 6 and 7 (slots 64 to 77) survive a restart.

#include "frame/bars/colortable.h"

#include <charconv>
#include <cstdio>

#include "app/coresettings.h"
#include "frame/mainframe.h"

namespace {

// Converts between the ways of naming a drawing colour (number, palette command, two-digit code,
// table slot) and between a colour and its settings text, and moves the frame's whole table from
// and to the settings. A slot is row * 10 + column, while numbers and commands run without gaps at
// eight to a row, so only slots have columns to reject. Loading takes a slot's built-in default
// first and lets a readable setting replace it. Saving goes the other way through the same key and
// a format the parser reads back.
constexpr char kColorTableSection[] = "Color Table";

// By row and column.
constexpr std::array<std::array<ColorTriple, kColorsPerGroup>, kColorsPerGroup> kDefaultColors{{
    {{{0, 0, 0}, {36, 36, 0}, {73, 73, 85}, {109, 109, 85}, {146, 146, 170}, {182, 182, 170}, {219, 219, 255},
      {219, 246, 255}}},
    {{{255, 0, 255}, {219, 36, 255}, {219, 0, 255}, {182, 0, 255}, {182, 0, 170}, {146, 0, 170}, {109, 0, 170},
      {109, 0, 85}}},
    {{{0, 0, 255}, {0, 0, 255}, {0, 0, 170}, {0, 0, 170}, {0, 0, 170}, {0, 0, 85}, {0, 0, 85}, {0, 0, 85}}},
    {{{0, 255, 255}, {36, 255, 255}, {0, 219, 255}, {0, 182, 170}, {0, 146, 170}, {36, 146, 170}, {36, 109, 85},
      {0, 73, 85}}},
    {{{0, 255, 0}, {0, 219, 0}, {0, 182, 0}, {0, 170, 0}, {0, 146, 0}, {0, 109, 0}, {0, 73, 0}, {0, 36, 0}}},
    {{{255, 255, 0}, {219, 255, 0}, {219, 219, 0}, {182, 219, 0}, {182, 182, 0}, {146, 146, 0}, {109, 109, 0},
      {73, 73, 0}}},
    {{{255, 0, 0}, {219, 0, 0}, {182, 0, 0}, {170, 0, 0}, {146, 0, 0}, {109, 0, 0}, {73, 0, 0}, {36, 0, 0}}},
    {{{255, 130, 0}, {240, 0, 130}, {200, 0, 200}, {130, 0, 255}, {0, 130, 255}, {0, 200, 185}, {0, 255, 130},
      {185, 255, 0}}},
}};

// Reads one integer after optional blanks; advances `at`.
std::optional<int> NextInt(std::string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  int value = 0;
  const char* begin = text.data() + at;
  const char* end = text.data() + text.size();
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over by hand.
  if (begin < end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // An empty rest, a non-digit and a number too large for int all end here; `at` then stands after
  // the blanks.
  if (ec != std::errc()) return std::nullopt;
  at = static_cast<std::size_t>(ptr - text.data());
  return value;
}

}  // namespace

ColorTriple DefaultColorOfSlot(int slot) {
  if (slot < 0 || slot >= kColorTableSlotCount) return {};
  const int row = slot / kColorSlotsPerRow;
  const int column = slot % kColorSlotsPerRow;
  // Each row holds eight entries, so columns 8 and 9 must stop here. Slot 57 reads row 5, column
  // 7, {73, 73, 0}; slot 58 gives black.
  if (column >= kColorsPerGroup) return {};
  return kDefaultColors[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

int ColorSlotOfNumber(int n) {
  if (n < 0 || n >= kDrawingColors) return -1;
  // Colour 13 is row 1, column 5, so slot 15.
  return n / kColorsPerGroup * kColorSlotsPerRow + n % kColorsPerGroup;
}

int ColorSlotOfCommand(std::uint32_t command) {
  // The subtraction below is unsigned and would wrap for a smaller command.
  if (command < kFirstColorCommand) return -1;
  return ColorSlotOfNumber(static_cast<int>(command - kFirstColorCommand));
}

std::uint16_t ColorCommandOfCode(int code) {
  const int row = code / 10;
  const int column = code % 10;
  // Code 57 gives 10230 + 5 * 8 + 7 = 10277. Code 58 has no such column and gives 0.
  if (code < 0 || row >= kColorsPerGroup || column >= kColorsPerGroup) return 0;
  return static_cast<std::uint16_t>(kFirstColorCommand + row * kColorsPerGroup + column);
}

std::optional<ColorTriple> ParseColorSetting(std::string_view text) {
  std::size_t at = 0;
  std::array<int, 3> values{};
  for (int& v : values) {
    const std::optional<int> n = NextInt(text, at);
    if (!n) return std::nullopt;
    v = *n;
  }
  // The mask wraps instead of clamping: 300 becomes 44 and -1 becomes 255. Text after the third
  // number is not looked at.
  return ColorTriple{static_cast<std::uint8_t>(values[0] & 0xFF), static_cast<std::uint8_t>(values[1] & 0xFF),
                     static_cast<std::uint8_t>(values[2] & 0xFF)};
}

std::string FormatColorSetting(const ColorTriple& color) {
  char text[16];
  // Three numbers of three digits and two blanks take 11 characters plus the terminator. The
  // parser reads base 10, so the leading zeros do no harm.
  std::snprintf(text, sizeof text, "%03d %03d %03d", color.red, color.green, color.blue);
  return text;
}

std::string ColorSettingKey(int slot) {
  char key[16];
  std::snprintf(key, sizeof key, "Color%02d", slot);
  return key;
}

// ---- The frame's table ----------------------------------------------------------------

namespace {
std::uint32_t ColorValue(const ColorTriple& c) {
  // Red sits in the lowest byte: {255, 130, 0} becomes 0x0082FF. TripleOf undoes this and drops
  // the top byte.
  return c.red | (std::uint32_t{c.green} << 8) | (std::uint32_t{c.blue} << 16);
}
ColorTriple TripleOf(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16)};
}
}  // namespace

void CMainFrame::LoadColorTable() {
  for (int slot = 0; slot < kColorTableSlots; ++slot) {
    ColorTriple color = DefaultColorOfSlot(slot);
    const std::string text = ReadIniString(kColorTableSection, ColorSettingKey(slot));
    // Text that does not parse, empty text included, leaves the default in place.
    if (const std::optional<ColorTriple> read = ParseColorSetting(text)) color = *read;
    SetColorTableEntry(slot, ColorValue(color));
  }
  // Each row starts at its column 0: slots 0, 10, up to 70. CreateColorBar overwrites these
  // entries with the slots of its buttons.
  for (int row = 0; row < kColorsPerGroup; ++row)
    m_colorRowSlot[static_cast<std::size_t>(row)] = row * kColorSlotsPerRow;
}

bool CMainFrame::WriteColorTable() const {
  bool ok = true;
  // The write stands left of the && so that it still runs for the remaining slots after one has
  // failed.
  for (int slot = 0; slot < kColorTableSlots; ++slot)
    ok = WriteIniString(kColorTableSection, ColorSettingKey(slot),
                        FormatColorSetting(TripleOf(GetColorTableEntry(slot)))) &&
         ok;
  return ok;
}
