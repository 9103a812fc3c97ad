#pragma once
// The print preview (template 8205): one sheet with its margins, or the
// grid of panels the drawing is split over, in the owner-drawn preview
// area 3575; margins and the drawing are dragged, the grid zoomed, a panel
// picked and panels excluded with the mouse. The geometry is
// PreviewGeometry's; this class holds the window, the buttons, the mouse
// and the painting.
//
// Map:
// - previewdialog.cpp        start-up, buttons, copies, texts, the mouse
// - previewdialog_paint.cpp  the preview area's picture and the entities
//                            drawn into it through the active view

#include <cstdint>
#include <string>

#include "platform/dialogs/dialog.h"
#include "ui/dialogs/print/previewgeometry.h"

class CHALVApp;
class CHALVView;

class CPrintPreviewDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8205;
  static constexpr int kPrinterText = 4115;
  static constexpr int kPreviewArea = 3575;
  static constexpr int kZoomInButton = 3570;
  static constexpr int kZoomOutButton = 3571;
  static constexpr int kShowAllButton = 3566;
  static constexpr int kPauseCheck = 3565;
  static constexpr int kDrawingSizeText = 3586;
  static constexpr int kPaperSizeText = 3597;
  static constexpr int kPanelText = 3569;
  static constexpr int kSetupButton = 3606;
  static constexpr int kOptionsButton = 3567;
  static constexpr int kPrintButton = 3705;
  static constexpr int kPreviewDrawingCheck = 3572;
  static constexpr int kCopiesField = 3596;
  static constexpr int kValueBox = 0;
  static constexpr int kCmdZoomIn = 10038;
  static constexpr int kCmdZoomOut = 10039;
  static constexpr int kPrintAllPanels = 1;
  static constexpr int kPrintCurrentPanel = 2;
  static constexpr int kPrintUnexcluded = 3;

  CPrintPreviewDialog(CHALVApp& app, const platform::FrameWindow* owner);

  // The layout, offsets, panel grid, exclusions and zoom.
  PreviewGeometry geometry;
  std::int32_t pauseBetweenPanels = 0;
  std::int32_t panelOverlap = 0;
  float overlapSize = 0.0f;
  std::int32_t copiesInvalid = 0;
  std::int32_t panelPrintChoice = kPrintUnexcluded;
  std::int32_t previewDrawing = 1;
  // 1: the next click in the preview area picks the panel to view.
  std::int32_t pickMode = 1;
  // 1: Zoom In or Zoom Out was pressed, the next click says where.
  std::int32_t zoomArmed = 0;
  std::int32_t lastZoomCommand = 0;
  // 0 none, 1..4 a margin marker, 5 the drawing, 7..10 a corner handle.
  std::int32_t dragKind = 0;
  int dragStartX = 0;
  int dragStartY = 0;
  // Set by the Print Options dialog when OK changed the panel counts.
  std::int32_t panelsChanged = 0;
  // Entities drawn into the preview area by its last paint.
  int entityPassCount = 0;

  // Layout steps.
  void SelectPanel(int column, int row);
  void PlaceDrawingRect();
  std::string PanelText() const;

  // The preview area's picture into dc over its rectangle (kind 6 the
  // whole picture; entities only when asked and preview drawing is on).
  void DrawPreviewPage(platform::DeviceContext& dc, const platform::IntRect& area, bool withEntities);
  // The entities in the drawing box through the active view.
  void DrawPreviewDrawing(platform::DeviceContext& dc);

  // A dialog client point in the preview area's coordinates and back.
  platform::IntPoint ToPreview(int x, int y) const;
  bool InPreviewArea(int x, int y) const;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void ShowPrinterName();
  void WriteSizeTexts();
  bool ReadCopies();
  void OnPrint();
  void OnZoom(bool in);
  void OnShowAllPanels();
  void OnOptions();
  void OnPrinterSetup();
  void OnKillFocusCopies(int focused);
  void OnLButtonDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnRButtonUp(int x, int y);
  void ShowValueBox(int kind);
  void Invalidate();
  void SetCursor(int id);

  CHALVApp& app_;
};
