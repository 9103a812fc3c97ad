// The print layout's arithmetic: units, printer page, fit, scale against
// size, margins, panels and labels.

#include <gtest/gtest.h>

#include "ui/dialogs/print/printlayout.h"

namespace {

using namespace printlayout;

// Checks the print layout functions on a letter page whose usable area is 7.5 x 10 inches with
// half-inch margins. LetterWithBorder() describes the printer's page in pixels, and Layout()
// applies it to a drawing, sets scale 1 unless the drawing is to be fitted, and refits. The tests
// then change one quantity at a time and check that print size, scale, usable area and panel
// counts still agree. Lengths are in the layout's current unit, so a change of unit has to convert
// them together.
constexpr float kLetterHeight = 11.0f;
constexpr float kLetterWidth = 8.5f;
constexpr int kDpi = 300;
constexpr float kHalfInch = 0.5f;

// Letter portrait with a quarter-inch unprintable border on every side.
PrinterPage LetterWithBorder() {
  PrinterPage p;
  p.paperHeightInches = kLetterHeight;
  p.paperWidthInches = kLetterWidth;
  p.logPixelsX = p.logPixelsY = kDpi;
  // 75 pixels are a quarter inch at 300 dpi. The printable 2400 x 3150 pixels leave the same
  // border on the far sides.
  p.offsetX = p.offsetY = kDpi / 4;
  p.horzRes = static_cast<int>((kLetterWidth - 0.5f) * kDpi);
  p.vertRes = static_cast<int>((kLetterHeight - 0.5f) * kDpi);
  return p;
}

PrintLayout Layout(float drawingWidth, float drawingHeight, bool fit) {
  PrintLayout l;
  l.topMargin = l.leftMargin = l.bottomMargin = l.rightMargin = kHalfInch;
  l.fitToPaper = fit ? 1 : 0;
  l.drawingWidth = drawingWidth;
  l.drawingHeight = drawingHeight;
  // The margins are set before this call because it raises those that are too small and works out
  // the usable area from them.
  ApplyPrinterPage(l, LetterWithBorder());
  if (!fit) SetScale(l, 1.0f);
  Refit(l);
  return l;
}

TEST(PrintUnits, FactorsAndIndexByExactFactor) {
  EXPECT_EQ(UnitIndexForFactor(1.0), 0);
  EXPECT_EQ(UnitIndexForFactor(0.0254), 1);
  EXPECT_EQ(UnitIndexForFactor(2.54), 2);
  EXPECT_EQ(UnitIndexForFactor(25.4), 3);
  // The factor is matched exactly; a near miss falls back to index 0, just as an index out of
  // range gives the factor 1.
  EXPECT_EQ(UnitIndexForFactor(25.400001), 0);
  EXPECT_EQ(UnitFactor(7), 1.0f);
}

TEST(PrintLayoutPage, MinimumMarginsRaiseMarginsAndUsableFollows) {
  PrintLayout l;
  l.topMargin = 0.1f;  // below the quarter-inch border
  l.leftMargin = l.bottomMargin = l.rightMargin = kHalfInch;
  ApplyPrinterPage(l, LetterWithBorder());
  EXPECT_FLOAT_EQ(l.minTopMargin, 0.25f);
  EXPECT_FLOAT_EQ(l.minBottomMargin, 0.25f);
  EXPECT_FLOAT_EQ(l.topMargin, 0.25f);
  EXPECT_FLOAT_EQ(l.printableHeight, 10.5f);
  // The top margin counts as raised: 11 - 0.25 - 0.5 = 10.25.
  EXPECT_FLOAT_EQ(l.usableHeight, kLetterHeight - 0.75f);
  EXPECT_FLOAT_EQ(l.usableWidth, kLetterWidth - 1.0f);
}

TEST(PrintLayoutPage, MillimetresShowHalfAnInchAsTwelvePointSeven) {
  PrintLayout l;
  l.units = l.previousUnits = 3;
  // The margins are already in millimetres, so the page must be brought to that unit and the
  // margins left alone.
  l.topMargin = l.leftMargin = l.bottomMargin = l.rightMargin = kHalfInch * 25.4f;
  ApplyPrinterPage(l, LetterWithBorder());
  EXPECT_FLOAT_EQ(l.topMargin, 12.7f);
  EXPECT_FLOAT_EQ(l.paperHeight, 279.4f);
  EXPECT_EQ(PaperSizeLabel(l, true), "215.9 x 279.4");
  EXPECT_EQ(PaperSizeLabel(l, false), "215.90 x 279.40");
}

TEST(PrintLayoutFit, FitScalesToTheTighterSideAndGivesOnePanel) {
  struct Case {
    float width, height;
    float printWidth, printHeight;
  };
  // Usable area 7.5 x 10.
  const Case cases[] = {
      {15.0f, 10.0f, 7.5f, 5.0f},   // twice as wide: the scale halves
      {5.0f, 20.0f, 2.5f, 10.0f},   // tall
      {7.5f, 10.0f, 7.5f, 10.0f},   // exactly the area
      {0.0f, 4.0f, 0.0f, 10.0f},    // a vertical line
  };
  // The smaller quotient wins: for 15 x 10 it is 7.5 / 15 = 0.5 against 10 / 10 = 1. The vertical
  // line has no width to divide by and takes 10 / 4 = 2.5 from its height.
  for (const Case& c : cases) {
    const PrintLayout l = Layout(c.width, c.height, true);
    EXPECT_FLOAT_EQ(l.printWidth, c.printWidth) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(l.printHeight, c.printHeight) << c.width << "x" << c.height;
    // No tolerance here: a size even slightly above the usable one would round up to a second
    // panel.
    EXPECT_LE(l.printWidth, l.usableWidth);
    EXPECT_LE(l.printHeight, l.usableHeight);
    EXPECT_EQ(WholeColumns(l), 1);
    EXPECT_EQ(WholeRows(l), 1);
  }
  const PrintLayout wide = Layout(15.0f, 10.0f, true);
  EXPECT_FLOAT_EQ(wide.scale, 0.5f);
}

TEST(PrintLayoutFit, AnEmptyDrawingLeavesTheScaleAlone) {
  PrintLayout l = Layout(0.0f, 0.0f, false);
  l.fitToPaper = 1;
  l.scale = 2.0f;
  // With both sides zero there is nothing to fit, so the scale set by hand has to survive.
  Refit(l);
  EXPECT_EQ(l.scale, 2.0f);
}

TEST(PrintLayoutPanels, CeilingsOfTheQuotients) {
  PrintLayout l = Layout(15.0f, 10.0f, false);  // at scale 1
  EXPECT_EQ(WholeColumns(l), 2);
  EXPECT_EQ(WholeRows(l), 1);
  EXPECT_EQ(PanelsLabel(l, "Panels:"), "Panels: 2  (2 x 1)");

  SetPrintWidth(l, l.usableWidth);
  EXPECT_EQ(WholeColumns(l), 1);
  // A ten-thousandth of an inch over the area already costs a whole column.
  SetPrintWidth(l, l.usableWidth + 0.0001f);
  EXPECT_EQ(WholeColumns(l), 2);
  SetPrintHeight(l, l.usableHeight * 2.5f);
  EXPECT_EQ(WholeRows(l), 3);
  // Setting the height to 25 also changes the scale to 2.5, and the width has to follow it.
  EXPECT_FLOAT_EQ(l.printWidth, l.drawingWidth * l.scale);
}

TEST(PrintLayoutScale, ScaleHeightAndWidthCouple) {
  // Whichever value is set, the other two follow: height 1 of a drawing 2 high gives scale 0.5 and
  // width 2, then width 8 of 4 gives scale 2 and height 4.
  PrintLayout l = Layout(4.0f, 2.0f, false);
  SetScale(l, 3.0f);
  EXPECT_FLOAT_EQ(l.printWidth, 12.0f);
  EXPECT_FLOAT_EQ(l.printHeight, 6.0f);
  SetPrintHeight(l, 1.0f);
  EXPECT_FLOAT_EQ(l.scale, 0.5f);
  EXPECT_FLOAT_EQ(l.printWidth, 2.0f);
  SetPrintWidth(l, 8.0f);
  EXPECT_FLOAT_EQ(l.scale, 2.0f);
  EXPECT_FLOAT_EQ(l.printHeight, 4.0f);
}

TEST(PrintLayoutUnits, MillimetresAndBackInSinglePrecision) {
  PrintLayout l = Layout(15.0f, 10.0f, false);
  SetScale(l, 0.75f);
  const PrintLayout inches = l;
  ChangeUnits(l, 3);
  EXPECT_EQ(l.units, 3);
  EXPECT_EQ(l.previousUnits, 3);
  EXPECT_FLOAT_EQ(l.minTopMargin, inches.minTopMargin * 25.4f);
  EXPECT_FLOAT_EQ(l.topMargin, inches.topMargin * 25.4f);
  EXPECT_FLOAT_EQ(l.paperWidth, inches.paperWidth * 25.4f);
  EXPECT_FLOAT_EQ(l.printingOffsetX, inches.printingOffsetX * 25.4f);
  // The scale takes the factor too, as print size is drawing size times scale.
  EXPECT_FLOAT_EQ(l.scale, inches.scale * 25.4f);
  // Panel counts are ratios of two lengths in the same unit, so a change of unit must not alter
  // them.
  EXPECT_EQ(WholeColumns(l), WholeColumns(inches));
  ChangeUnits(l, 0);
  // Multiplying and dividing in single precision need not return the same bits, hence the
  // tolerance.
  EXPECT_NEAR(l.topMargin, inches.topMargin, 1e-5);
  EXPECT_NEAR(l.paperHeight, inches.paperHeight, 1e-5);
  EXPECT_NEAR(l.scale, inches.scale, 1e-6);

  PrintLayout fitted = Layout(15.0f, 10.0f, true);
  float overlap = 0.5f;
  // A length kept outside the layout can be handed over to be converted along with it: 0.5 * 2.54
  // = 1.27.
  ChangeUnits(fitted, 2, &overlap);
  EXPECT_FLOAT_EQ(overlap, 1.27f);
  EXPECT_FLOAT_EQ(fitted.printWidth, fitted.usableWidth);
  EXPECT_FLOAT_EQ(fitted.scale, 0.5f * 2.54f);
}

TEST(PrintLayoutMargins, RefusedMarginsKeepTheOldValue) {
  struct Case {
    Margin which;
    float value;
    bool accepted;
    float expected;
  };
  const Case cases[] = {
      {Margin::kBottom, 1.5f, true, 1.5f},
      {Margin::kBottom, 10.5f, false, kHalfInch},  // no usable height left
      {Margin::kBottom, 0.1f, true, 0.25f},        // raised to the border
      {Margin::kLeft, 8.0f, false, kHalfInch},
      {Margin::kRight, 2.0f, true, 2.0f},
  };
  for (const Case& c : cases) {
    // Each case starts from a new layout, so an accepted margin does not reach the next one. A
    // left margin of 8 leaves 8.5 - 8 - 0.5 = 0 inches and is refused.
    PrintLayout l = Layout(15.0f, 10.0f, true);
    EXPECT_EQ(SetMargin(l, c.which, c.value), c.accepted) << c.value;
    EXPECT_FLOAT_EQ(MarginRef(l, c.which), c.expected) << c.value;
    EXPECT_LE(l.printWidth, l.usableWidth + 1e-6f);
  }
  // A page with no unprintable border: shrinking two margins to zero
  // would give more usable height than the printable height.
  PrintLayout l = Layout(15.0f, 10.0f, true);
  l.printableHeight = 10.0f;
  l.minTopMargin = l.minBottomMargin = 0.0f;
  // With both margins at 0.5 the usable height is exactly 10, the printable height, and passes. A
  // bottom margin of 0 would make it 10.5.
  ASSERT_TRUE(SetMargin(l, Margin::kTop, 0.5f));
  EXPECT_FALSE(SetMargin(l, Margin::kBottom, 0.0f));
  EXPECT_FLOAT_EQ(l.bottomMargin, kHalfInch);
}

TEST(PrintLayoutLabels, DrawingSizeSwitchesToExponents) {
  PrintLayout l;
  l.drawingWidth = 12.345f;
  l.drawingHeight = 6.0f;
  EXPECT_EQ(DrawingSizeLabel(l), "12.35 x 6.00");
  l.drawingWidth = 100000.0f;
  // One large side puts both numbers into exponent form, the 6 included.
  EXPECT_EQ(DrawingSizeLabel(l), "1.00e+05 x 6.00e+00");
}

TEST(PrintLayoutDrawing, SizeFromViewExtents) {
  PrintLayout l;
  // The numbers work out as extent times the third argument over the fourth: 200 * 0.5 / 2 = 50.
  SetDrawingSize(l, 200.0, 100.0, 0.5, 2.0);
  EXPECT_FLOAT_EQ(l.drawingWidth, 50.0f);
  EXPECT_FLOAT_EQ(l.drawingHeight, 25.0f);
}

}  // namespace
