// The standard colours through the platform's palettes.
#include "core/entitytypes.h"

#include <gtest/gtest.h>

#include "platform/draw/dc.h"
#include "platform/draw/palette.h"

namespace {

using namespace platform;

Palette StandardPalette() {
  Palette p;
  // Appending in index order makes palette entry i the standard colour i.
  for (int i = 0; i < kStandardColorCount; ++i) p.Append(StandardColor(i));
  return p;
}

TEST(StandardPalette, StandardColoursMapToThemselves) {
  const Palette p = StandardPalette();
  for (int i = 0; i < kStandardColorCount; ++i) {
    // The mask keeps the three colour bytes and drops the top byte.
    EXPECT_EQ(p.NearestColor(StandardColor(i)), StandardColor(i) & 0xFFFFFF) << i;
  }
}

TEST(StandardPalette, EmulationSnapsDrawnColoursToThePalette) {
  const Palette p = StandardPalette();
  ImageDC dc(4, 4);
  dc.SelectPalette(&p);
  EXPECT_EQ(dc.RealizePalette(), kStandardColorCount);
  EXPECT_EQ(dc.GetNearestColor(Rgb(250, 5, 5)), Rgb(250, 5, 5));  // true colour: as given
  // From here on the same colour is snapped, both when asked for and when drawn.
  dc.SetPaletteEmulation(true);
  // Taken from the palette itself, so the test need not know which standard colour wins.
  const ColorRef nearest = p.NearestColor(Rgb(250, 5, 5));
  EXPECT_EQ(dc.GetNearestColor(PaletteRgb(250, 5, 5)), nearest);
  dc.SetPixel(0, 0, Rgb(250, 5, 5));
  EXPECT_EQ(dc.GetPixel(0, 0), nearest);
}

}  // namespace
