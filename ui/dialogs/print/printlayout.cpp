/*
 * Keeps a PrintLayout consistent when the paper, a margin, the unit, the scale or the print size
 * changes. Values flow one way: printer page to minimum margins and usable area, then to scale and
 * print size, and last to panel counts. The functions work in place on the layout they are given
 * and hold no changing state of their own. ApplyPrinterPage, RecomputeUsable and SetDrawingSize
 * stop before the fit, so the caller has to bring scale, print size and panels up to date
 * afterwards.
 */
#include "ui/dialogs/print/printlayout.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace printlayout {

namespace {

constexpr std::array<double, kUnitCount> kFactors = {1.0, 0.0254, 2.54, 25.4};
constexpr int kMillimetres = 3;
// Drawing sizes from here on are shown in exponent form.
constexpr float kLargeDrawingSize = 100000.0f;

std::string Format(const char* format, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// A whole count of panels: the ceiling of the quotient, at least 1.
int Whole(float quotient) {
  // Written as a negated test so that a NaN quotient also gives 1. A quotient of 1.0 gives 1, and
  // 2.1 gives 3.
  if (!(quotient > 1.0f)) return 1;
  return static_cast<int>(std::ceil(quotient));
}

}  // namespace

double UnitFactorDouble(int index) {
  return index >= 0 && index < kUnitCount ? kFactors[static_cast<std::size_t>(index)] : 1.0;
}

float UnitFactor(int index) { return static_cast<float>(UnitFactorDouble(index)); }

int UnitIndexForFactor(double factor) {
  // Starts at 1 because index 0 is also the answer for no match. The comparison is between
  // doubles: a factor that passed through float, such as UnitFactor(2), no longer equals 2.54 and
  // gives 0.
  for (int i = 1; i < kUnitCount; ++i)
    if (factor == kFactors[static_cast<std::size_t>(i)]) return i;
  return 0;
}

// With paper 11 high and margins of 0.5 each the usable height is 10. With margins of 0.1 it would
// be 10.8, and a printable height of 10.5 caps it.
void RecomputeUsable(PrintLayout& l) {
  l.usableHeight = l.paperHeight - (l.topMargin + l.bottomMargin);
  if (l.usableHeight > l.printableHeight) l.usableHeight = l.printableHeight;
  l.usableWidth = l.paperWidth - (l.leftMargin + l.rightMargin);
  if (l.usableWidth > l.printableWidth) l.usableWidth = l.printableWidth;
}

// Works out the minimum margins from what the device cannot reach. In inches, 3150 pixels at 300
// per inch make a printable height of 10.5, and an offset of 75 makes a top minimum of 0.25; on 11
// inch paper the bottom minimum is 11 - 10.5 - 0.25 = 0.25.
void ApplyPrinterPage(PrintLayout& l, const PrinterPage& page) {
  const float f = UnitFactor(l.units);
  const float height = page.paperHeightInches * f;
  const float width = page.paperWidthInches * f;
  // Without a resolution pixels cannot be converted, so the whole sheet counts as printable and
  // the minimums come out as 0.
  if (page.logPixelsX > 0 && page.logPixelsY > 0) {
    l.printingOffsetX = static_cast<float>(page.offsetX) / static_cast<float>(page.logPixelsX) * f;
    l.printingOffsetY = static_cast<float>(page.offsetY) / static_cast<float>(page.logPixelsY) * f;
    l.printableHeight = static_cast<float>(page.vertRes) / static_cast<float>(page.logPixelsY) * f;
    l.printableWidth = static_cast<float>(page.horzRes) / static_cast<float>(page.logPixelsX) * f;
  } else {
    l.printingOffsetX = l.printingOffsetY = 0.0f;
    l.printableHeight = height;
    l.printableWidth = width;
  }
  l.minTopMargin = l.printingOffsetY;
  l.minLeftMargin = l.printingOffsetX;
  l.minBottomMargin = height - l.printableHeight - l.minTopMargin;
  l.minRightMargin = width - l.printableWidth - l.minLeftMargin;
  // If offset and printable length together exceed the paper, the difference is negative; a
  // minimum margin must not be.
  for (float* m : {&l.minTopMargin, &l.minLeftMargin, &l.minBottomMargin, &l.minRightMargin})
    if (*m < 0.0f) *m = 0.0f;
  if (l.topMargin < l.minTopMargin) l.topMargin = l.minTopMargin;
  if (l.leftMargin < l.minLeftMargin) l.leftMargin = l.minLeftMargin;
  if (l.bottomMargin < l.minBottomMargin) l.bottomMargin = l.minBottomMargin;
  if (l.rightMargin < l.minRightMargin) l.rightMargin = l.minRightMargin;
  // The paper size has to be stored before RecomputeUsable, which subtracts the raised margins
  // from it.
  l.paperHeight = height;
  l.paperWidth = width;
  RecomputeUsable(l);
}

void ApplyFit(PrintLayout& l) {
  // An empty drawing (no height and no width) has nothing to fit.
  if (!(l.drawingHeight > 0.0f) && !(l.drawingWidth > 0.0f)) return;
  // The smaller ratio fits both ways: a drawing 20 wide and 10 high on a usable area 8 wide and 10
  // high gives 1 and 0.4, so the scale is 0.4 and the print 8 by 4. If just one side is zero, its
  // ratio is infinite for a positive usable length and the other side decides.
  const float sh = l.usableHeight / l.drawingHeight;
  const float sw = l.usableWidth / l.drawingWidth;
  l.scale = sh < sw ? sh : sw;
  l.printHeight = l.drawingHeight * l.scale;
  // Rounding can carry the product just past the usable length. Without the clamp the quotient
  // would be slightly over 1 and Whole would count a second panel.
  if (l.usableHeight < l.printHeight) {
    l.printHeight = l.usableHeight;
    l.scale = sh;
  }
  l.printWidth = l.drawingWidth * l.scale;
  if (l.printWidth > l.usableWidth) {
    l.printWidth = l.usableWidth;
    l.scale = l.usableWidth / l.drawingWidth;
    l.printHeight = l.drawingHeight * l.scale;
  }
}

// Keeps fractions: a print 20 wide on 8 usable is 2.5 columns, which WholeColumns turns into 3. A
// usable length that is not positive counts as one panel instead of dividing by it.
void CountPanels(PrintLayout& l) {
  l.panelColumns = l.usableWidth > 0.0f ? l.printWidth / l.usableWidth : 1.0f;
  l.panelRows = l.usableHeight > 0.0f ? l.printHeight / l.usableHeight : 1.0f;
}

int WholeColumns(const PrintLayout& l) { return Whole(l.panelColumns); }
int WholeRows(const PrintLayout& l) { return Whole(l.panelRows); }

void Refit(PrintLayout& l) {
  if (l.fitToPaper) ApplyFit(l);
  CountPanels(l);
}

void SetScale(PrintLayout& l, float scale) {
  l.scale = scale;
  l.printHeight = l.drawingHeight * scale;
  l.printWidth = l.drawingWidth * scale;
  CountPanels(l);
}

void SetPrintHeight(PrintLayout& l, float height) {
  l.printHeight = height;
  // A drawing without height cannot give a scale, so the old one stays and the width follows from
  // that. For a drawing 20 wide and 10 high, a height of 5 gives scale 0.5 and width 10.
  if (l.drawingHeight > 0.0f) l.scale = height / l.drawingHeight;
  l.printWidth = l.drawingWidth * l.scale;
  CountPanels(l);
}

void SetPrintWidth(PrintLayout& l, float width) {
  l.printWidth = width;
  if (l.drawingWidth > 0.0f) l.scale = width / l.drawingWidth;
  l.printHeight = l.drawingHeight * l.scale;
  CountPanels(l);
}

void ChangeUnits(PrintLayout& l, int newIndex, float* extra) {
  // Compared with previousUnits, the unit the lengths are really in; units may already hold the
  // new choice when this is called.
  if (newIndex == l.previousUnits) return;
  const float r = UnitFactor(newIndex) / UnitFactor(l.previousUnits);
  for (float* v : {&l.topMargin, &l.leftMargin, &l.bottomMargin, &l.rightMargin, &l.minTopMargin,
                   &l.minLeftMargin, &l.minBottomMargin, &l.minRightMargin, &l.printHeight, &l.printWidth,
                   &l.printableHeight, &l.printableWidth, &l.paperHeight, &l.paperWidth, &l.printingOffsetX,
                   &l.printingOffsetY})
    *v *= r;
  if (extra) *extra *= r;
  RecomputeUsable(l);
  if (l.fitToPaper) {
    const float sh = l.printHeight / l.drawingHeight;
    const float sw = l.printWidth / l.drawingWidth;
    l.scale = sh < sw ? sh : sw;
    l.printWidth = l.drawingWidth * l.scale;
    l.printHeight = l.drawingHeight * l.scale;
  } else {
    // The drawing size stays in drawing units, so the scale must carry the whole ratio. From
    // inches to millimetres r is 25.4: a margin of 0.5 becomes 12.7, and so does a scale of 0.5.
    l.scale *= r;
  }
  l.units = newIndex;
  l.previousUnits = newIndex;
  Refit(l);
}

float& MarginRef(PrintLayout& l, Margin which) {
  switch (which) {
    case Margin::kTop: return l.topMargin;
    case Margin::kLeft: return l.leftMargin;
    case Margin::kBottom: return l.bottomMargin;
    case Margin::kRight: return l.rightMargin;
  }
  return l.topMargin;
}

bool SetMargin(PrintLayout& l, Margin which, float value) {
  const float minimum = which == Margin::kTop      ? l.minTopMargin
                        : which == Margin::kLeft   ? l.minLeftMargin
                        : which == Margin::kBottom ? l.minBottomMargin
                                                   : l.minRightMargin;
  if (value < minimum) value = minimum;
  float& margin = MarginRef(l, which);
  const float old = margin;
  // The value is stored first, so that the usable length can be worked out from the layout, and
  // taken back if refused. On paper 11 high with a bottom margin of 1, a top margin of 10 leaves 0
  // and is refused.
  margin = value;
  const bool across = which == Margin::kTop || which == Margin::kBottom;
  const float usable = across ? l.paperHeight - (l.topMargin + l.bottomMargin)
                              : l.paperWidth - (l.leftMargin + l.rightMargin);
  const float printable = across ? l.printableHeight : l.printableWidth;
  const bool refused = usable > printable || !(usable > 0.0f);
  if (refused) margin = old;
  if (across) {
    l.usableHeight = l.paperHeight - (l.topMargin + l.bottomMargin);
  } else {
    l.usableWidth = l.paperWidth - (l.leftMargin + l.rightMargin);
  }
  Refit(l);
  return !refused;
}

void SetDrawingSize(PrintLayout& l, double viewWidth, double viewHeight, double unitsPerViewUnit, double unitScale) {
  // A zero scale would divide by zero, so it counts as 1. A view height of 100 at 0.5 units per
  // view unit and unit scale 2 gives 25.
  if (unitScale == 0.0) unitScale = 1.0;
  l.drawingHeight = static_cast<float>(viewHeight / unitScale * unitsPerViewUnit);
  l.drawingWidth = static_cast<float>(viewWidth / unitScale * unitsPerViewUnit);
}

// The columns come before the rows: 2.5 columns and 1.2 rows with the word "Panels" give "Panels 6
// (3 x 2)".
std::string PanelsLabel(const PrintLayout& l, const std::string& word) {
  const int c = WholeColumns(l), r = WholeRows(l);
  char text[160];
  std::snprintf(text, sizeof text, "%s %d  (%d x %d)", word.c_str(), c * r, c, r);
  return text;
}

std::string DrawingSizeLabel(const PrintLayout& l) {
  // One large side switches both numbers, so 100000 by 50 reads "1.00e+05 x 5.00e+01".
  const bool large = l.drawingWidth >= kLargeDrawingSize || l.drawingHeight >= kLargeDrawingSize;
  return Format(large ? "%.2e x %.2e" : "%.2f x %.2f", l.drawingWidth, l.drawingHeight);
}

std::string PaperSizeLabel(const PrintLayout& l, bool printCommandDialog) {
  const bool oneDecimal = printCommandDialog && l.units == kMillimetres;
  return Format(oneDecimal ? "%.1f x %.1f" : "%.2f x %.2f", l.paperWidth, l.paperHeight);
}

}  // namespace printlayout
