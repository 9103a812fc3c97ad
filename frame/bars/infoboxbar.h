#pragma once
// The Info Box bar (bar 2928, "Info Box"): the layer list of the selection
// (2927) and the buttons of the style commands, Same As and Expand. The
// list shows the first selected entity's layer and, chosen, moves the
// selection to a layer; while it is dropped down it does not follow the
// selection, so the entry under the pointer stays put.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/bars/hvcontrols.h"
#include "frame/toolbarbase.h"

class CHALVDoc;
class CMainFrame;

class CInfoBoxBar : public CHVToolBar {
 public:
  static constexpr int kBarId = 2928;
  static constexpr int kLayerListId = 2927;
  // The place of the list on the bar and its dropped-down height.
  static constexpr int kLayerListWidth = 100;
  static constexpr int kListDropHeight = 100;
  // The buttons of toolbar 4145; position 0 (10674) holds the list.
  static constexpr std::array<std::int32_t, 14> kButtons = {0,     0,     10671, 10665, 10672, 10667, 10666,
                                                            10668, 10670, 10669, 0,     10673, 0,     10675};

  explicit CInfoBoxBar(CMainFrame& frame);
  ~CInfoBoxBar() override;

  // The list in the first place, with the font of the button size, filled
  // for the active drawing (again after the buttons changed size) and
  // showing its current layer; false when it cannot be made.
  bool RecreateLayerCombo();
  CHVComboBox* LayerList() const { return list_.get(); }
  // The 256 entries of the active drawing ("<n>   <name>"); empty without one.
  void FillLayerList();
  // Selects layer (layerPlusOne - 1) while the list follows the selection.
  void SelectLayer(int layerPlusOne);
  bool Following() const { return following_; }
  // The images of the current button mode.
  void LoadImages();

  // The list's notifications.
  void OnLayerSelEndOk(int index);
  void OnLayerDropDown() { following_ = false; }
  void OnLayerCloseUp() { following_ = true; }

  // The list's font height for an image height: -floor(0.6 h + 0.5), at
  // least 12 pixels.
  static int LayerFontHeight(int imageHeight);

  void Repaint() override { CommonRepaint(); }
  void ReleasePressedButton() override { CommonReleasePressedButton(); }

 private:
  CMainFrame& frame_;
  std::unique_ptr<CHVComboBox> list_;
  bool following_ = true;
};

// Moves every selected entity to the layer as one undo step of the
// command (erased before and drawn after in every view), then recomputes
// which layers hold entities. The number moved: 0 without a selection or
// for a layer outside 0 to 255.
int MoveSelectionToLayer(CHALVDoc& doc, int layer, std::uint16_t undoCommand);
