/*
 * Keeps a list of colours, finds the nearest one by a linear scan, and separately computes a fixed
 * 256-colour table. Every way into the list clears the top byte, so entries compare and come back
 * as plain 0x00bbggrr values.
 */
#include "platform/draw/palette.h"

#include <climits>

namespace platform {

Palette::Palette(std::span<const ColorRef> colors) {
  entries_.reserve(colors.size());
  for (ColorRef c : colors) entries_.push_back(c & 0x00FFFFFFu);
}

void Palette::SetEntry(int index, ColorRef color) {
  // An index outside the list is ignored; it never grows the list.
  if (index >= 0 && index < Size()) entries_[static_cast<std::size_t>(index)] = color & 0x00FFFFFFu;
}

void Palette::Append(ColorRef color) { entries_.push_back(color & 0x00FFFFFFu); }

int Palette::NearestIndex(ColorRef color) const {
  int best = -1;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < Size(); ++i) {
    const ColorRef e = entries_[static_cast<std::size_t>(i)];
    const long dr = GetRValue(color) - GetRValue(e);
    const long dg = GetGValue(color) - GetGValue(e);
    const long db = GetBValue(color) - GetBValue(e);
    const long distance = dr * dr + dg * dg + db * db;
    // Strictly less, so the earliest of equal distances stays. The largest distance is 3 * 255 *
    // 255 = 195075, well inside a long.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

ColorRef Palette::NearestColor(ColorRef color) const {
  const int index = NearestIndex(color);
  return index < 0 ? (color & 0x00FFFFFFu) : Entry(index);
}

std::array<std::uint8_t, 768> StandardPaletteRgb() {
  static constexpr std::array<std::uint8_t, 8> kLevels8{0, 36, 73, 109, 146, 182, 219, 255};
  static constexpr std::array<std::uint8_t, 4> kLevels4{0, 85, 170, 255};
  std::array<std::uint8_t, 768> rgb{};
  for (int i = 0; i < 256; ++i) {
    const int c = i % 16;
    int green = 0;
    int blue = 0;
    if (c < 8) {
      green = c / 2;
      blue = (c % 2) ? 1 : 0;
    } else if (c < 12) {
      green = 11 - c;
      blue = 2;
    } else {
      green = c - 12;
      blue = 3;
    }
    // Bit 7 picks the upper half of the green levels. Index 200 has c = 8, so green is 3 + 4 = 7
    // and blue 2; red is 12 % 8 = 4, giving 146, 255, 170.
    green += 4 * (i / 128);
    rgb[static_cast<std::size_t>(3 * i)] = kLevels8[static_cast<std::size_t>((i / 16) % 8)];
    rgb[static_cast<std::size_t>(3 * i + 1)] = kLevels8[static_cast<std::size_t>(green)];
    rgb[static_cast<std::size_t>(3 * i + 2)] = kLevels4[static_cast<std::size_t>(blue)];
  }
  return rgb;
}

}  // namespace platform
