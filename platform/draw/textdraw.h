#pragma once
// Text output of the device contexts: a font description turned into glyph
// polygons in device pixels, from the installed TrueType faces. Internal to
// the platform layer.
//
// Faces, fonts and the flattened outline and advance of every character are
// cached per face, size and character for the run (the user-interface
// thread only), so a redraw reads every glyph once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/dc.h"

namespace platform::text {

// A text laid out at its reference point (device pixels, y down): the glyph
// contours, closed, as polygons, and the cell they stand in.
struct TextShape {
  std::vector<IntPoint> points;
  std::vector<int> counts;  // points per contour
  IntPoint cell[4];         // the cell: base-line start above and below, end below and above
};

// Whether an installed face serves the font.
bool FontIsTrueType(const FontDesc& font);
// The texts are bytes, one Latin-1 character each, or with utf8 UTF-8
// (where a byte that starts no whole sequence stands for its Latin-1
// character).
// Unrotated extent: the rounded sum of the advances and the cell height.
IntPoint TextExtent(const FontDesc& font, std::string_view text, bool utf8 = false);
// The text's polygons with the reference point at (x, y) by the alignment
// flags; false without a font.
bool LayoutText(const FontDesc& font, unsigned align, int x, int y, std::string_view text, TextShape* shape,
                bool utf8 = false);

// The same text as one run of real text, for contexts that keep text as
// text (printers): where its base line starts, its direction, the family
// that serves the font, the em size in pixels and the horizontal stretch.
struct TextRun {
  double x = 0.0;  // base-line start, in the caller's coordinates
  double y = 0.0;
  double angleDegrees = 0.0;  // counter-clockwise from the x axis
  std::string family;
  double emPixels = 0.0;
  double stretch = 1.0;
  int weight = 400;
  bool italic = false;
};
bool PlaceTextRun(const FontDesc& font, unsigned align, int x, int y, std::string_view text, TextRun* run);

}  // namespace platform::text
