#pragma once
// The Print command's dialog object and, without a window, the calculator
// of the print settings that automation and macros use: the application
// fills its layout (CHALVApp::LoadPrintSettings), a setter changes it and
// the application stores it back (CHALVApp::StorePrintSettings).
//
// Map:
// - printcommanddialog.cpp         the layout's calculator and its transfer
// - printcommanddialog_window.cpp  the window (template 8015) and the
//                                  printer's page read into the layout

#include "ui/dialogs/print/printlayout.h"

class CHALVApp;
class CHALVView;

class CPrintCommandDialog {
 public:
  CPrintCommandDialog() = default;

  PrintLayout& Layout() { return layout_; }
  const PrintLayout& Layout() const { return layout_; }

  // Measures the drawing of the view (every layer with consider all, else
  // the selection with selection only, else the visible layers), then the
  // fit and the panels.
  void MeasureDrawing(const CHALVView* view);
  void SetFitToPaper(bool on);
  void SetConsiderAll(bool on, const CHALVView* view);
  void SetSelectionOnly(bool on, const CHALVView* view);
  // Nothing while fit to paper is on.
  void SetPrintHeight(float height);
  void SetPrintWidth(float width);

  // The layout into the application's settings and back (lengths divided
  // by, or multiplied by, the unit factor).
  void StoreToApplication(CHALVApp& app) const;
  void LoadFromApplication(const CHALVApp& app);

  // Runs the window (template 8015) modally over the main frame, with the
  // frame's modal flag raised: kIdOkButton after Print (result 1), else
  // kIdCancelButton (also when the preview printed).
  int DoModal(CHALVApp& app);
  // The application's printer read into the layout: paper, printable area,
  // offsets, minimum margins, the usable area; false (after the CreateDC
  // messages) when no context can be made, the layout left as it was.
  bool ReadPrinterMetrics(CHALVApp& app);

 private:
  PrintLayout layout_;
};

// The drawing's size in drawing units as the print layout measures it:
// the view extents less their 2-unit border, through the view's units.
struct DrawingMeasure {
  double viewWidth = 0.0;
  double viewHeight = 0.0;
  double unitsPerViewUnit = 1.0;
};
DrawingMeasure MeasureViewDrawing(const CHALVView& view, bool considerAll, bool selectionOnly);

// The application's printer as the layout reads it; false (after the four
// CreateDC messages, with the frame's modal flag raised) when no context
// can be made for it.
bool ReadPrinterPage(CHALVApp& app, printlayout::PrinterPage* page);
