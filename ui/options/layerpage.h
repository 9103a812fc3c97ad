#pragma once
// The Layer page (template 8105): the 256 layers of the drawing with their
// status, their names, the current layer, Visible and Editable for the
// layers chosen, multilayer editing, and the layer commands (Set Color,
// Delete, Select, Move, Save, Make Current, Separate). Almost every control
// acts on the drawing at once (Cancel keeps it); the commands that change
// entities are one undo step each, and a change that shows draws the
// drawing's views again once.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/options/optionspage.h"

class CLayerPage : public COptionsPage {
 public:
  static constexpr int kStatusGroup = 2900;
  static constexpr int kList = 3886;
  static constexpr int kNameLabel = 3890;
  static constexpr int kName = 3889;
  static constexpr int kVisible = 3887;
  static constexpr int kEditable = 3888;
  static constexpr int kSetColor = 3892;
  static constexpr int kDeleteLayer = 3893;
  static constexpr int kSelectLayer = 3894;
  static constexpr int kMoveLayer = 3895;
  static constexpr int kSaveLayer = 3896;
  static constexpr int kSeparate = 3897;
  static constexpr int kMakeCurrent = 3898;
  static constexpr int kMultilayer = 3891;
  static constexpr int kItemHeight = 18;
  static constexpr int kLayerCount = 256;
  // A rename keeps this many bytes of UTF-8 (never a character cut).
  static constexpr std::size_t kNameKept = 19;
  static constexpr unsigned kMsgKeepVisible = 64184;
  static constexpr unsigned kMsgCheckCaption = 64185;
  static constexpr unsigned kMsgKeepEditable = 64186;

  CLayerPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // The Move Layer dialog's answer (tests answer it; unset runs the dialog).
  std::function<std::optional<int>()> m_askTargetLayer;

  // The selected rows (the layers chosen), in order.
  std::vector<int> SelectedLayers() const;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  void OnSelectionChange();
  void OnNameChange();
  void OnVisible();
  void OnEditable();
  void OnMakeCurrent(bool fromDoubleClick);
  void OnMultilayer();
  void OnDeleteLayer();
  void OnSelectLayer();
  void OnMoveLayer();
  void OnSaveLayer();
  void OnSeparate();
  // The warning that keeps the current layer shown and editable.
  void WarnCurrentLayer(unsigned message);
  // Drops the selection (markers, list and handle points).
  void DropSelection(CHALVDoc& doc);
  void RepaintList();
  // The coordinate bar's layer list shows the drawing's current layer.
  void ShowCurrentLayerInBars(const CHALVDoc& doc);
  bool m_bNameChanged = false;
};

// The text a layer's row shows ("*  3  name" for a layer with entities),
// its name cut at the slot's end and any broken UTF-8 replaced.
std::string LayerRowText(const CHALVDoc& doc, int layer);
// Paints the item as the row of that layer, as the bars' layer lists do.
void PaintLayerRow(const platform::DrawItem& item, const CHALVDoc& doc, int layer);
