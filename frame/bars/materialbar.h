#pragma once
// The material bar (toolbar 5004) and the material pick list. Map:
//   CHVMtrlBar          the list of the drawing's materials (3853), the
//                       square sample of the current material (3854) and
//                       four buttons, laid out in rows of `columns` buttons
//   DrawMaterialSample  the sample's face: the preview picture in a sunken frame
//   CPickListDialog     the small list of materials at the cursor (command
//                       4141): its place, its entries and the choice

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/bars/hvcontrols.h"
#include "frame/toolbarbase.h"
#include "platform/draw/dc.h"

class CHALVDoc;
class CMainFrame;

class CHVMtrlBar : public CHVToolBar {
 public:
  static constexpr int kBarId = 5004;
  static constexpr int kMaterialListId = 3853;
  static constexpr int kSampleId = 3854;
  static constexpr int kButtonCount = 24;
  static constexpr int kListHeight = 100;  // the opened list
  // Slots 0 to 19 lie under the list and the sample.
  static constexpr std::array<std::int32_t, kButtonCount> kSlots = {
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10498, 10499, 10500, 10339};

  CHVMtrlBar(CMainFrame& frame, int buttonWidth, int buttonHeight);
  ~CHVMtrlBar() override;

  // The list in its place (the bar's owner fills it and takes its choice).
  void CreateControls();
  CHVComboBox* MaterialList() const { return list_.get(); }

  // Buttons per row; the parent frame lays its bars out again.
  void SetColumns(int columns);
  int Columns() const { return columns_; }
  // The rectangle of slot i in rows of `columns`.
  platform::Rect ItemRect(int index) const;
  // Moves the list over the first row and makes the sample a square of
  // columns x columns buttons below it.
  void LayoutControls();
  const platform::Rect& ListRect() const { return listRect_; }
  const platform::Rect& SampleRect() const { return sampleRect_; }

  // The sample shows the active drawing's current material (its preview
  // from the program's folder) over the bar; RepaintSample repaints it
  // when that material or the active drawing changed.
  void PaintSample(platform::DeviceContext& dc) const;
  void RepaintSample();

  // The press of a button posts its command; true when one did.
  bool OnLButtonDown(int x, int y);
  void Repaint() override { CommonRepaint(); }
  void ReleasePressedButton() override { CommonReleasePressedButton(); }

 private:
  CMainFrame& frame_;
  int buttonWidth_;
  int buttonHeight_;
  int columns_ = 5;
  std::unique_ptr<CHVComboBox> list_;
  platform::ControlFont font_;
  platform::Rect listRect_;
  platform::Rect sampleRect_;
};

// The preview file a sample shows: the current material's name and ".MPV"
// (string 512), or "general.mpv" (string 64043) without a document.
std::string MaterialSampleFile(const CHALVDoc* doc);
// Paints the sample into the item: button face, the preview, the sunken frame.
void DrawMaterialSample(platform::DeviceContext& dc, const platform::Rect& item, const CHALVDoc* doc,
                        const std::string& programFolder);
// The material bar's list filled again with the drawing's materials, its
// sample repainted (nothing without the bar).
void RefreshMaterialBar(CMainFrame& frame, const CHALVDoc& doc);
// The sunken frame of a material preview inside the item: two lines of
// shadow up the left and across the top, white down the right and back.
void DrawPreviewFrame(platform::DeviceContext& dc, const platform::Rect& item);

class CPickListDialog {
 public:
  static constexpr int kTemplateId = 8013;
  static constexpr int kListId = 3095;
  static constexpr std::uint16_t kCmdClose = 10031;
  static constexpr std::uint16_t kUndoCommand = 3129;  // an attribute edit

  // Where a list of w x h goes for the cursor: moved back by whole list
  // sizes until it lies on the screen.
  static platform::IntPoint PlaceAtCursor(platform::IntPoint cursor, int width, int height, int screenWidth,
                                          int screenHeight);
  // The drawing's material names in order and the index of the first
  // selected entity's material (-1 for none).
  static std::vector<std::string> MaterialNames(const CHALVDoc& doc, int& selected);
  // A choice: the selected entities take the material and its colour, as
  // one undo step of the entities it changed. The number changed (0 for an
  // unknown name or no selection).
  static int ApplyChoice(CHALVDoc& doc, std::string name);
};
