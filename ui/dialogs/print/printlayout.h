#pragma once
// The working print layout that the print dialogs edit, and the arithmetic
// that keeps it consistent: units, the printer's paper and printable area,
// fitting, scale against print size, margins, panels and the size labels.
// Lengths are in the layout's print unit, single precision; the drawing
// size is in drawing units. Nothing here needs a window.

#include <cstdint>
#include <string>

namespace printlayout {

// Print units: index 0 inches, 1 metres, 2 centimetres, 3 millimetres.
inline constexpr int kUnitCount = 4;
// Print unit per inch of the index (1.0 for an unknown index).
float UnitFactor(int index);
double UnitFactorDouble(int index);
// The index of a stored factor by exact comparison; anything else is 0.
int UnitIndexForFactor(double factor);

}  // namespace printlayout

// Members in the order the print command dialog holds them.
struct PrintLayout {
  std::int32_t centreDrawing = 1;
  std::int32_t orientation = 1;  // 0 portrait, 1 landscape
  std::int32_t units = 0;
  std::int32_t previousUnits = 0;
  std::int32_t panelMark = 0;  // 0 none, 1 corner marks, 2 outline box
  std::int32_t result = 0;     // 0 closed without printing, 1 print
  float minBottomMargin = 0.0f;
  float minLeftMargin = 0.0f;
  float minRightMargin = 0.0f;
  float minTopMargin = 0.0f;
  float bottomMargin = 0.0f;
  float leftMargin = 0.0f;
  float rightMargin = 0.0f;
  float topMargin = 0.0f;
  std::int32_t fitToPaper = 0;
  std::int32_t considerAll = 1;
  float printHeight = 0.0f;
  float printWidth = 0.0f;
  std::int32_t markPanelNumber = 0;
  float scale = 0.0f;
  std::int32_t selectionOnly = 0;
  float printableHeight = 0.0f;
  float printableWidth = 0.0f;
  float usableHeight = 0.0f;
  float usableWidth = 0.0f;
  float paperHeight = 0.0f;
  float paperWidth = 0.0f;
  float drawingHeight = 0.0f;  // drawing units
  float drawingWidth = 0.0f;
  float panelColumns = 1.0f;  // whole counts are the ceilings
  float panelRows = 1.0f;
  std::int32_t printQuality = -1;  // -1 not set
  float printingOffsetX = 0.0f;
  float printingOffsetY = 0.0f;
  std::int32_t copies = 1;
  std::int32_t printAs = -1;  // -1 not set
  std::int32_t printToFile = 0;
  std::int32_t printDimensions = 1;
  std::int32_t printText = 1;
  std::int32_t printLines = 1;
  std::int32_t printArrows = 1;
  std::int32_t allPanels = 1;
  std::int32_t panelRange = 0;
  std::int32_t firstPanel = 1;
  std::int32_t lastPanel = 1;
  std::int32_t portIsFile = 0;
};

namespace printlayout {

// What a printer's device context reports, with the paper in inches.
struct PrinterPage {
  float paperHeightInches = 0.0f;
  float paperWidthInches = 0.0f;
  int horzRes = 0;
  int vertRes = 0;
  int logPixelsX = 0;
  int logPixelsY = 0;
  int offsetX = 0;  // printing offset in device pixels (0 when not known)
  int offsetY = 0;
};

// Paper, printable area, printing offset and the minimum margins from the
// printer, in the layout's unit; margins are raised to their minimums and
// the usable area follows.
void ApplyPrinterPage(PrintLayout& layout, const PrinterPage& page);

// Usable height and width from paper and margins, each at most printable.
void RecomputeUsable(PrintLayout& layout);

// The fit to the usable area (the switch is not looked at).
void ApplyFit(PrintLayout& layout);
// Panel columns and rows from the print size, as reals.
void CountPanels(PrintLayout& layout);
// Whole panel counts (the ceilings, at least 1).
int WholeColumns(const PrintLayout& layout);
int WholeRows(const PrintLayout& layout);
// The fit when the switch is on, then the panel counts.
void Refit(PrintLayout& layout);

// Scale, print height or print width typed with fit to paper off: the
// other two follow, then the panels.
void SetScale(PrintLayout& layout, float scale);
void SetPrintHeight(PrintLayout& layout, float height);
void SetPrintWidth(PrintLayout& layout, float width);

// A change of the Units choice: every length scaled by the ratio of the
// factors (single precision; `extra`, when given, scaled too), the usable
// area recomputed, the scale refitted or scaled, the previous index updated.
void ChangeUnits(PrintLayout& layout, int newIndex, float* extra = nullptr);

enum class Margin { kTop, kLeft, kBottom, kRight };
float& MarginRef(PrintLayout& layout, Margin which);
// A margin typed into its field: raised to its minimum; refused (the old
// value kept) when the usable length across it would exceed the printable
// length or not be positive. Then the fit and the panels. False when refused.
bool SetMargin(PrintLayout& layout, Margin which, float value);

// Drawing size in drawing units from the extents in view units (the 2-unit
// border already taken away), the drawing units per view unit and the
// document's unit scale.
void SetDrawingSize(PrintLayout& layout, double viewWidth, double viewHeight, double unitsPerViewUnit,
                    double unitScale);

// The labels: "%s %d  (%d x %d)" with the word given; the drawing size; the
// paper size (one decimal in millimetres when `printCommandDialog`).
std::string PanelsLabel(const PrintLayout& layout, const std::string& word);
std::string DrawingSizeLabel(const PrintLayout& layout);
std::string PaperSizeLabel(const PrintLayout& layout, bool printCommandDialog);

}  // namespace printlayout
