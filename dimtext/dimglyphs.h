#pragma once
// The glyphs of dimension texts, kept for the run: one face cache for every
// builder, and per font and character the advance and the flattened
// contours (in font units at the measuring height), so that a redraw of
// many dimensions queries and flattens each glyph once.
#include <cstdint>
#include <vector>

#include "platform/draw/glyphoutline.h"

struct DimFont;

namespace dimglyphs {

struct Glyph {
  double advance = 0.0;    // cell increment
  double blackBoxY = 0.0;
  bool hasOutline = false; // false: the outline could not be had
  std::vector<std::vector<platform::GlyphPoint>> contours;  // closed, 3 segments per quadratic piece
};

// The font of the description at the em height; null when no face serves it.
const platform::GlyphFont* FontFor(const DimFont& font, int emHeight);
// The glyph of a character of the font; null without metrics.
const Glyph* GlyphOf(const platform::GlyphFont* font, std::uint32_t code);

}  // namespace dimglyphs
