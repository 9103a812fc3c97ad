#pragma once
// Logical palettes: a list of colours with nearest-colour search, for the
// contexts' palette emulation (an 8-bit display shows only palette colours).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/draw/dc.h"

namespace platform {

class Palette {
 public:
  Palette() = default;
  // Entries are kept as 0x00bbggrr (the palette-relative bit is dropped).
  explicit Palette(std::span<const ColorRef> colors);

  int Size() const { return static_cast<int>(entries_.size()); }
  ColorRef Entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  void SetEntry(int index, ColorRef color);
  void Append(ColorRef color);

  // Index of the nearest entry by squared RGB distance (the first of equally
  // near ones); -1 for an empty palette.
  int NearestIndex(ColorRef color) const;
  // The nearest entry (0x00bbggrr); the colour itself when empty.
  ColorRef NearestColor(ColorRef color) const;

 private:
  std::vector<ColorRef> entries_;
};

// The program's standard 256-entry palette as red, green, blue triplets:
// red from eight levels by bits 4 to 6 of the index, green from eight
// levels by a walk of the low four bits and bit 7, blue from four levels.
// Entry 0 is black, entry 255 white, and no two entries are equal.
std::array<std::uint8_t, 768> StandardPaletteRgb();

}  // namespace platform
