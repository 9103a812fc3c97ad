#pragma once
// The frame's side of the Info box commands (Info Box 10112, Close 3653,
// Expand 10675, the style buttons, 10031) and of the bars' lists: the
// InfoBoxHost the document's handlers drive, over the main frame, its
// Info Box bar, its panel and the material pick list; and the handlers of
// the coordinate bar's layer list (2901), the material bar's list (3853)
// and Change Material (4141).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/infocmds.h"

class CHALVDoc;
class CMainFrame;

class FrameInfoBoxHost final : public InfoBoxHost {
 public:
  explicit FrameInfoBoxHost(CMainFrame& frame) : frame_(frame) {}
  bool BarVisible() const override;
  void ShowBar(bool show, bool delay) override;
  bool PanelVisible() const override;
  void DestroyPanel() override;
  void SetPanelRequested(bool requested) override;
  void CreatePanel(const EntityRecord& first, InfoPanelMode mode) override;
  int LayerListCount() const override;
  void FillLayerList(const std::vector<std::string>& items) override;
  void SelectLayer(int layerPlusOne) override;
  void EnableLayerList(bool enable) override;
  bool FrameVisible() const override;
  bool EditedInPlace() const override;
  void FocusFrame() override;
  std::int32_t& ModalSwitch() override;
  bool GeographicAngle() const override;
  std::vector<std::string> HatchPatternNames() const override;
  // A style dialog opens beside the Info box panel's button that asked for
  // it (CMainFrame::m_styleDialogPanelButton), else under the bar's first
  // button.
  void RunStyleDialog(std::uint16_t id) override;
  void RunHatchStyleDialog(const HatchStyleRequest& request) override;
  // The Colour Palette in its mode of the selection's colour.
  std::optional<std::int32_t> RunColorDialog(std::int32_t initialColor) override;
  bool ChangeMaterialHasWindow() const override;
  bool ChangeMaterialHasFocus() const override;
  void DestroyChangeMaterial() override;
  void ForgetChangeMaterial() override {}

 private:
  CMainFrame& frame_;
};

// The handlers of the bars' lists and Change Material for the active
// drawing: 2901 the layer chosen in the coordinate bar becomes current,
// visible and editable; 3853 the material chosen in the material bar
// becomes current with its colour; 4141 opens the material pick list.
// False for another id.
bool RunBarListCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t id);
// The layer handler's work: the layer (0 to 255) becomes current, visible
// and editable, the only editable one unless multilayer editing is on; a
// hidden layer's entities are drawn. False for a layer out of range.
bool ChooseCurrentLayer(CHALVDoc& doc, int layer);
// The material handler's work: the material by its list text becomes
// current and its colour the current colour; false for an unknown name.
bool ChooseCurrentMaterial(CHALVDoc& doc, std::string name);
