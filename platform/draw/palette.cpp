#include "platform/draw/palette.h"

#include <climits>

namespace platform {

Palette::Palette(std::span<const ColorRef> colors) {
  entries_.reserve(colors.size());
  for (ColorRef c : colors) entries_.push_back(c & 0x00FFFFFFu);
}

void Palette::SetEntry(int index, ColorRef color) {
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

}  // namespace platform
