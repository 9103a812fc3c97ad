/*
 * Answers the Info box requests of the document's handlers through the main frame, its Info Box
 * bar and the material pick list, and carries out the commands of the bars' layer and material
 * lists. The host keeps nothing but its frame reference and looks up bar, window, application and
 * active drawing at each call, because they can be absent; a request then does nothing or gets an
 * empty answer. Style dialogs first settle where they open, then run on the active drawing. The
 * two list handlers change the document first, and the frame is activated only if the choice was
 * accepted.
 */
#include "frame/infoboxhost.h"

#include <cstdio>
#include <utility>

#include "app/halvapp.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/hvcontrols.h"
#include "frame/bars/infoboxbar.h"
#include "frame/bars/materialbar.h"
#include "frame/bars/picklistwindow.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"
#include "ui/infobox/styles/styledialogs.h"
#include "ui/options/colorpalette.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdLayerList = 2901;
constexpr std::uint16_t kCmdMaterialList = 3853;
constexpr std::uint16_t kCmdChangeMaterial = 4141;
// The recording option of the current layer.
constexpr int kRecordLayerOption = 2;

// Null while the frame has no Info Box bar, so callers test the result before using it.
CHVComboBox* InfoBoxLayerList(const CMainFrame& frame) {
  return frame.m_pInfoBoxBar ? frame.m_pInfoBoxBar->LayerList() : nullptr;
}

// A hidden frame, or one without a window, is left alone.
void ActivateFrame(CMainFrame& frame) {
  if (platform::FrameWindow* window = frame.Window(); window && window->IsVisible()) window->Activate();
}

}  // namespace

bool FrameInfoBoxHost::BarVisible() const { return frame_.IsInfoBoxBarShown(); }
void FrameInfoBoxHost::ShowBar(bool show, bool) { frame_.ShowInfoBoxBar(show); }
bool FrameInfoBoxHost::PanelVisible() const { return frame_.GetVisibleInfoPanel() != nullptr; }
void FrameInfoBoxHost::DestroyPanel() { frame_.DestroyInfoPanel(); }
void FrameInfoBoxHost::SetPanelRequested(bool requested) { frame_.m_bInfoPanelRequested = requested; }
void FrameInfoBoxHost::CreatePanel(const EntityRecord& first, InfoPanelMode mode) {
  frame_.CreateInfoBoxPanel(first, mode);
}

int FrameInfoBoxHost::LayerListCount() const {
  const CHVComboBox* list = InfoBoxLayerList(frame_);
  return list ? list->Count() : 0;
}

// Replaces the whole list, keeping the order of the items; without a bar the items are dropped.
void FrameInfoBoxHost::FillLayerList(const std::vector<std::string>& items) {
  CHVComboBox* list = InfoBoxLayerList(frame_);
  if (!list) return;
  list->ResetContent();
  for (const std::string& item : items) list->AddString(item);
}

void FrameInfoBoxHost::SelectLayer(int layerPlusOne) {
  if (frame_.m_pInfoBoxBar) frame_.m_pInfoBoxBar->SelectLayer(layerPlusOne);
}

void FrameInfoBoxHost::EnableLayerList(bool enable) {
  if (CHVComboBox* list = InfoBoxLayerList(frame_)) list->Enable(enable);
}

bool FrameInfoBoxHost::FrameVisible() const { return frame_.IsFrameVisible(); }
// Editing in place inside a container is not built: the frame is the
// only window the panels stand over.
bool FrameInfoBoxHost::EditedInPlace() const { return false; }
void FrameInfoBoxHost::FocusFrame() { ActivateFrame(frame_); }
std::int32_t& FrameInfoBoxHost::ModalSwitch() { return frame_.m_nModal; }

bool FrameInfoBoxHost::GeographicAngle() const {
  const CHALVApp* app = HalvApp();
  return app && app->m_nGeographicAngle != 0;
}

std::vector<std::string> FrameInfoBoxHost::HatchPatternNames() const {
  return frame_.m_patternTables.HatchPatternNames();
}

namespace {

// Beside the Info box panel's button that asked for the dialog, else under
// the bar's first button.
StyleDialogOpening StyleDialogOpeningOf(CMainFrame& frame) {
  StyleDialogOpening opening;
  if (frame.m_styleDialogPanelButton) {
    // Taking the button also clears it, so a request from the panel places one dialog only and the
    // next falls back to the bar.
    opening.anchor = std::exchange(frame.m_styleDialogPanelButton, std::nullopt);
    opening.fromPanel = true;
  } else if (frame.m_pInfoBoxBar && frame.m_pInfoBoxBar->ButtonCount() > 0) {
    // Under the bar's first button: its top-right corner is the dialog's
    // top-left.
    const platform::Rect r = frame.m_pInfoBoxBar->Button(0).rect;
    // The anchor is wanted in screen coordinates: only the corner is converted, then the button's
    // size is added. A 24 by 24 button whose corner lands at 104, 302 gives 104, 302, 128, 326.
    const platform::ScreenPoint topLeft = frame.m_pInfoBoxBar->ClientToScreen(r.left, r.top);
    opening.anchor = platform::Rect{topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()};
  }
  return opening;
}

}  // namespace

void FrameInfoBoxHost::RunStyleDialog(std::uint16_t id) {
  // Settled before the document is looked up, so a pending panel button is used up even when no
  // drawing is active and no dialog opens.
  const StyleDialogOpening opening = StyleDialogOpeningOf(frame_);
  if (CHALVDoc* doc = frame_.GetActiveChildDocument()) RunStyleDialogFor(frame_, *doc, id, opening);
}

void FrameInfoBoxHost::RunHatchStyleDialog(const HatchStyleRequest& request) {
  const StyleDialogOpening opening = StyleDialogOpeningOf(frame_);
  if (CHALVDoc* doc = frame_.GetActiveChildDocument()) RunHatchStyleDialogFor(frame_, *doc, request, opening);
}

std::optional<std::int32_t> FrameInfoBoxHost::RunColorDialog(std::int32_t initialColor) {
  // This dialog takes no anchor, but the pending button must still be dropped, or a later style
  // dialog would open beside it.
  frame_.m_styleDialogPanelButton.reset();
  if (!frame_.Loop()) return std::nullopt;
  CColorPaletteDialog dialog(*frame_.Loop(), frame_, CColorPaletteDialog::kModeSelection, initialColor, nullptr);
  // Leaving the dialog any other way gives no value, which keeps a cancel apart from a chosen
  // colour of 0.
  if (dialog.DoModal() != platform::kIdOkButton) return std::nullopt;
  return dialog.m_crColor;
}

bool FrameInfoBoxHost::ChangeMaterialHasWindow() const { return MaterialPickList(frame_) != nullptr; }

bool FrameInfoBoxHost::ChangeMaterialHasFocus() const {
  const CPickListWindow* list = MaterialPickList(frame_);
  return list && list->FocusedDlgItem() >= 0;
}

void FrameInfoBoxHost::DestroyChangeMaterial() { CloseMaterialPickList(frame_); }

// ---- The bars' lists ----------------------------------------------------------------------

bool ChooseCurrentLayer(CHALVDoc& doc, int layer) {
  if (layer < 0 || layer >= kLayerCount) return false;
  // The old status is kept because the test for a hidden layer below needs the bits as they were
  // before the layer is made visible.
  const int before = doc.GetLayerStatus(layer);
  doc.SetLayerStatus(layer, before | kLayerVisible | kLayerEditable);
  doc.m_nLayer = static_cast<std::int16_t>(layer);
  CHALVApp* app = HalvApp();
  // The macro gets a line only while recording is on, not paused and has a file, the drawing is in
  // one of the two select modes, and the layer option is set. Choosing layer 5 writes SYS(3)=5.
  if (app && app->m_macro.recording && !app->m_macro.recordPaused && app->m_macro.recordFile &&
      (doc.m_wRunningCommand == kCmdSelectMode2D || doc.m_wRunningCommand == kCmdSelectMode3D) &&
      app->GetRecordOption(kRecordLayerOption, 0) != 0)
    std::fprintf(app->m_macro.recordFile, "SYS(3)=%d\n", layer);
  if (!doc.m_bMultipleLayer) doc.SetMultipleLayer(0);
  // A hidden layer that holds entities shows them now.
  if (!(before & kLayerVisible) && (before & kLayerHasEntities)) {
    // Without an active drawing view nothing is drawn here, but the layer change stands and the
    // result is still true.
    if (CHALVView* view = doc.ActiveDrawingView()) {
      const std::int32_t count = doc.GetEntityCount();
      for (std::int32_t e = 0; e < count; ++e)
        if (doc.GetEntityLayer(e) == layer) view->DrawEntityInViews(e, 0, 1, 1);
    }
  }
  return true;
}

bool ChooseCurrentMaterial(CHALVDoc& doc, std::string name) {
  const std::uint16_t material = FindMaterialIndex(&doc, name);
  // 0xFFFF means no such material; returning here leaves the current material and colour as they
  // were.
  if (material == 0xFFFF) return false;
  doc.m_wMaterial = material;
  if (CHALVApp* app = HalvApp()) app->m_crCurrentColor = doc.GetMaterialColor(material);
  doc.SyncCurrentColor();
  return true;
}

// True means that the id belongs to these lists, not that anything changed: a missing bar or a
// refused choice also gives true.
bool RunBarListCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t id) {
  switch (id) {
    case kCmdLayerList: {
      const CHVNewCoordBar* bar = frame.m_pCoordBar;
      if (!bar || !bar->HasWindow() || !bar->LayerList()) return true;
      // The row number serves as the layer number, so the rows must stand in layer order from 0. A
      // negative row is refused by the range check, and the frame is then not activated.
      if (ChooseCurrentLayer(doc, bar->LayerList()->GetCurSel())) ActivateFrame(frame);
      return true;
    }
    case kCmdMaterialList: {
      CHVMtrlBar* bar = frame.m_pMaterialToolbox;
      if (!bar || !bar->IsVisible() || !bar->MaterialList()) return true;
      const CHVComboBox& list = *bar->MaterialList();
      // The material is found by the row's text, not its position, so the order of this list does
      // not matter.
      if (ChooseCurrentMaterial(doc, list.ItemText(list.GetCurSel()))) {
        bar->RepaintSample();
        ActivateFrame(frame);
      }
      return true;
    }
    case kCmdChangeMaterial: OpenMaterialPickList(frame); return true;
    default: return false;
  }
}
