/*
 * Measures a view's drawing into the layout, switches its fit and measuring choices, and carries
 * the layout to and from the application's settings. A change of what is measured stores its flag
 * first, then goes through MeasureDrawing, which takes the flags from the layout and ends in a
 * refit. StoreToApplication and LoadFromApplication mirror each other: lengths lose the unit
 * factor on the way out and gain it on the way in. The panel counts are stored, but a load leaves
 * the layout's own counts as they were.
 */
#include "ui/dialogs/print/printcommanddialog.h"

#include <cmath>

#include "app/docaccess.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace {

// The extents carry a border of this many view units on every side.
constexpr double kExtentsBorder = 2.0;
// The view step whose world length gives drawing units per view unit.
constexpr double kUnitStep = 10.0;

}  // namespace

// Without a document the default measure comes back: no size and a factor of 1. Consider all
// overrides selection only.
DrawingMeasure MeasureViewDrawing(const CHALVView& view, bool considerAll, bool selectionOnly) {
  DrawingMeasure m;
  const CHALVDoc* doc = view.GetDocument();
  if (!doc) return m;
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  doc->ComputeDrawingExtents(view, min, max, !considerAll && selectionOnly ? 1 : 0, considerAll ? 1 : 0);
  // Only x and y are trimmed: an extent from 0 to 104 becomes 2 to 102, a width of 100.
  for (int i = 0; i < 2; ++i) {
    min[i] += kExtentsBorder;
    max[i] -= kExtentsBorder;
  }
  // A step of 10 along view x from the centre is taken to the world, and its length there is
  // divided by 10. A world step of (3, 4, 0) has length 5 and gives 0.5; using all three axes
  // keeps this right for a turned view.
  const double c[3] = {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
  const double c2[3] = {c[0] + kUnitStep, c[1], c[2]};
  double w1[3], w2[3];
  view.ViewToWorld(c, w1);
  view.ViewToWorld(c2, w2);
  m.unitsPerViewUnit = std::hypot(w2[0] - w1[0], w2[1] - w1[1], w2[2] - w1[2]) / kUnitStep;
  m.viewWidth = max[0] - min[0];
  m.viewHeight = max[1] - min[1];
  return m;
}

// With no view or document the last drawing size stays, and only the refit runs.
void CPrintCommandDialog::MeasureDrawing(const CHALVView* view) {
  if (view && view->GetDocument()) {
    const DrawingMeasure m = MeasureViewDrawing(*view, layout_.considerAll != 0, layout_.selectionOnly != 0);
    printlayout::SetDrawingSize(layout_, m.viewWidth, m.viewHeight, m.unitsPerViewUnit,
                                DocumentUnitScale(*view->GetDocument()));
  }
  printlayout::Refit(layout_);
}

// Switching the fit off only counts the panels; nothing here brings back a scale or size from
// before the fit.
void CPrintCommandDialog::SetFitToPaper(bool on) {
  layout_.fitToPaper = on ? 1 : 0;
  if (on) {
    printlayout::ApplyFit(layout_);
    layout_.panelColumns = layout_.panelRows = 1.0f;
  } else {
    printlayout::CountPanels(layout_);
  }
}

void CPrintCommandDialog::SetConsiderAll(bool on, const CHALVView* view) {
  layout_.considerAll = on ? 1 : 0;
  MeasureDrawing(view);
}

void CPrintCommandDialog::SetSelectionOnly(bool on, const CHALVView* view) {
  layout_.selectionOnly = on ? 1 : 0;
  MeasureDrawing(view);
}

void CPrintCommandDialog::SetPrintHeight(float height) {
  if (layout_.fitToPaper) return;
  printlayout::SetPrintHeight(layout_, height);
}

void CPrintCommandDialog::SetPrintWidth(float width) {
  if (layout_.fitToPaper) return;
  printlayout::SetPrintWidth(layout_, width);
}

void CPrintCommandDialog::StoreToApplication(CHALVApp& app) const {
  const PrintLayout& l = layout_;
  const float f = printlayout::UnitFactor(l.units);
  PrintSettings& s = app.m_print;
  app.m_nPrintCentered = l.centreDrawing;
  app.m_nPrintFitToPaper = l.fitToPaper;
  app.m_nPrintOverallArea = l.considerAll;
  app.m_nPrintPanelNumber = l.markPanelNumber;
  app.m_nPrintPanelMark = l.panelMark;
  s.printAs = l.printAs;
  s.scale = l.scale;
  // Kept as a factor, not as the list index; LoadFromApplication finds the index again from it.
  app.m_dPrintUnit = printlayout::UnitFactorDouble(l.units);
  app.m_nPrintOrientation = l.orientation;
  s.copies = l.copies;
  s.firstPanel = l.firstPanel;
  s.lastPanel = l.lastPanel;
  s.allPanels = l.allPanels;
  s.panelRange = l.panelRange;
  s.printDimensions = l.printDimensions;
  s.printText = l.printText;
  s.printLines = l.printLines;
  s.printArrows = l.printArrows;
  s.printQuality = l.printQuality;
  s.printToFile = l.printToFile;
  s.selectionOnly = l.selectionOnly;
  // With a factor of 25.4, a margin of 25.4 is stored as 1. The scale is no length and goes across
  // without the factor.
  app.m_fTopMargin = l.topMargin / f;
  app.m_fLeftMargin = l.leftMargin / f;
  app.m_fBottomMargin = l.bottomMargin / f;
  app.m_fRightMargin = l.rightMargin / f;
  s.printHeight = l.printHeight / f;
  s.printWidth = l.printWidth / f;
  s.panelColumns = printlayout::WholeColumns(l);
  s.panelRows = printlayout::WholeRows(l);
  s.usableWidth = l.usableWidth / f;
  s.usableHeight = l.usableHeight / f;
  s.offsetX = l.printingOffsetX / f;
  s.offsetY = l.printingOffsetY / f;
}

void CPrintCommandDialog::LoadFromApplication(const CHALVApp& app) {
  PrintLayout& l = layout_;
  const PrintSettings& s = app.m_print;
  // The unit comes first since every length below needs its factor. Setting previousUnits too
  // keeps a loaded unit from looking like a change.
  l.units = l.previousUnits = printlayout::UnitIndexForFactor(app.m_dPrintUnit);
  const float f = printlayout::UnitFactor(l.units);
  l.centreDrawing = app.m_nPrintCentered;
  l.fitToPaper = app.m_nPrintFitToPaper;
  l.considerAll = app.m_nPrintOverallArea;
  l.markPanelNumber = app.m_nPrintPanelNumber;
  l.panelMark = app.m_nPrintPanelMark < 0 ? 0 : app.m_nPrintPanelMark;
  l.printAs = s.printAs;
  l.scale = static_cast<float>(s.scale);
  l.orientation = app.m_nPrintOrientation;
  l.copies = s.copies;
  l.firstPanel = s.firstPanel;
  l.lastPanel = s.lastPanel;
  l.allPanels = s.allPanels;
  l.panelRange = s.panelRange;
  l.printDimensions = s.printDimensions;
  l.printText = s.printText;
  l.printLines = s.printLines;
  l.printArrows = s.printArrows;
  l.printQuality = s.printQuality;
  l.printToFile = s.printToFile;
  l.selectionOnly = s.selectionOnly;
  l.topMargin = app.m_fTopMargin * f;
  l.leftMargin = app.m_fLeftMargin * f;
  l.bottomMargin = app.m_fBottomMargin * f;
  l.rightMargin = app.m_fRightMargin * f;
  l.printHeight = s.printHeight * f;
  l.printWidth = s.printWidth * f;
  l.usableWidth = s.usableWidth * f;
  l.usableHeight = s.usableHeight * f;
  l.printingOffsetX = s.offsetX * f;
  l.printingOffsetY = s.offsetY * f;
}
