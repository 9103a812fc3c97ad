/*
 * Runs a small bar with a layer list and command buttons: picking a layer moves the active
 * drawing's selected entities to it as one undo step, and a button posts its command to the frame.
 * The frame creates the bar floating and hidden, and has the list rebuilt when the bar turns
 * between row and column. A rebuilt list is filled from the active document and set to that
 * document's current layer.
 */
#include "frame/bars/infoboxbar.h"

#include <cmath>
#include <cstdio>

#include "app/halvapp.h"
#include "commands/edit/editredraw.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "document/undostore.h"
#include "frame/bars/buttonimages.h"
#include "frame/bars/toolboxes.h"
#include "frame/mainframe.h"
#include "platform/draw/buttonstrip.h"
#include "platform/window/controlbars.h"
#include "platform/window/window.h"

namespace {

// The strips of the bar's eleven images (the first is the list's, which
// the bar does not show) per button mode.
constexpr int kListImage = 1;
constexpr int kSmallestFontHeight = 12;
constexpr int kThinWeight = 100;
constexpr double kFontPerImageHeight = 0.6;

}  // namespace

CInfoBoxBar::CInfoBoxBar(CMainFrame& frame) : CHVToolBar(kBarId), frame_(frame) {
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(HalvApp()));
  SetButtons(kButtons, g.buttonWidth, g.buttonHeight);
  SetSeparatorWidth(0, kLayerListWidth);
  SetLeftButtonHandler([this](int x, int y) {
    const int index = HitTest(x, y);
    if (index < 0 || (Button(index).style & kTbbsDisabled)) return false;
    frame_.PostFrameCommand(Button(index).command, 0);
    return true;
  });
}

CInfoBoxBar::~CInfoBoxBar() = default;

int CInfoBoxBar::LayerFontHeight(int imageHeight) {
  // Adding 0.5 before the floor rounds to nearest: height 32 gives 19.2 and so 19, while 16 gives
  // 9.6, rounds to 10 and is raised to 12. The result is returned negative.
  const int height = static_cast<int>(std::floor(imageHeight * kFontPerImageHeight + 0.5));
  return -std::max(height, kSmallestFontHeight);
}

void CInfoBoxBar::LoadImages() {
  const ButtonMode mode = CurrentButtonMode(HalvApp());
  const ButtonGeometry g = GeometryOf(mode);
  const platform::Image* strip = platform::FindButtonStrip(StripOf(kInfoBoxBarStrips, mode));
  platform::Image well;
  // Copies the strip without its first image: with images 16 wide, a strip of 176 is copied from x
  // 16 for a width of 160. Without a strip, or with nothing past the first image, the bar gets an
  // empty well.
  if (strip && strip->Width() > kListImage * g.imageWidth)
    well = strip->Copy(kListImage * g.imageWidth, 0, strip->Width() - kListImage * g.imageWidth, strip->Height());
  SetImageWell(std::move(well), g.imageWidth, g.imageHeight);
}

bool CInfoBoxBar::RecreateLayerCombo() {
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(HalvApp()));
  list_.reset();
  platform::Rect place = Button(0).rect;
  place.right = place.left + kLayerListWidth;
  place.bottom += kListDropHeight;
  list_ = std::make_unique<CHVComboBox>(*this, kLayerListId, place, frame_.Window());
  list_->SetSelectionHeight(g.imageHeight);
  platform::ControlFont font;
  FontDescription description;
  if (const CHALVApp* app = HalvApp()) app->InitDefaultFont(description);
  font.face = description.faceName;
  font.height = LayerFontHeight(g.imageHeight);
  font.weight = kThinWeight;
  list_->SetFont(font);
  list_->SetSelEndOkHandler([this](int index) { OnLayerSelEndOk(index); });
  list_->SetDropDownHandlers([this] { OnLayerDropDown(); }, [this] { OnLayerCloseUp(); });
  // Set before SelectLayer, which does nothing while this is false.
  following_ = true;
  FillLayerList();
  if (const CHALVDoc* doc = frame_.GetActiveChildDocument()) SelectLayer(doc->m_nLayer + 1);
  return true;
}

void CInfoBoxBar::FillLayerList() {
  if (!list_) return;
  list_->ResetContent();
  const CHALVDoc* doc = frame_.GetActiveChildDocument();
  if (!doc) return;
  for (const std::string& item : InfoBoxLayerItems(*doc)) list_->AddString(item);
}

// Takes the layer number plus one, so layer 4 arrives as 5 and selects index 4; 0 becomes -1 and
// leaves the selection alone.
void CInfoBoxBar::SelectLayer(int layerPlusOne) {
  if (!list_ || !following_) return;
  const int index = layerPlusOne - 1;
  if (index >= 0 && index < list_->Count()) list_->SetCurSel(index);
}

void CInfoBoxBar::OnLayerSelEndOk(int index) {
  CHALVDoc* doc = frame_.GetActiveChildDocument();
  if (!doc) return;
  // The list index is used as the layer number, so the items must stay in layer order from 0.
  MoveSelectionToLayer(*doc, index, kLayerListId);
}

int MoveSelectionToLayer(CHALVDoc& doc, int layer, std::uint16_t undoCommand) {
  if (!doc.HasSelection() || layer < 0 || layer >= kLayerCount) return 0;
  // The whole selection is listed before the first change, so nothing done to an entity below can
  // affect which ones are moved.
  std::vector<std::int32_t> selected;
  const std::int32_t count = doc.GetEntityCount();
  std::int32_t first = -1;
  doc.FindFirstSelected(first);
  for (std::int32_t e = std::max(first, 0); e < count; ++e)
    if (doc.GetEntityFlags(e) & kMarkSelected) selected.push_back(e);
  {
    const UndoStepScope step(doc, undoCommand, nullptr, 0);
    EditRedrawPass redraw(doc, ShadingModeSetting());
    doc.DrawSelectionHandles(2);
    for (std::int32_t e : selected) {
      // Erased before the change and drawn after it, so the old look is taken off while the entity
      // still has its old layer.
      redraw.Erase(e);
      doc.SetEntityLayer(e, layer);
      redraw.Draw(e);
    }
    redraw.Finish();
    doc.DrawSelectionHandles(1);
  }
  doc.UpdateLayerUsage();
  return static_cast<int>(selected.size());
}

// ---- The frame's side -------------------------------------------------------------------

int CMainFrame::CreateInfoBoxBar() {
  platform::BarDocks* docks = Docks();
  if (!docks || !m_pFrameWindow) return 0;
  // The docks must let go of an old bar first, since the assignment to its owner below destroys
  // it.
  if (m_pInfoBoxBar) docks->Remove(*m_pInfoBoxBar);
  auto bar = std::make_unique<CInfoBoxBar>(*this);
  PrepareToolbar(*bar, {0, 0, 0, 0});
  bar->LoadImages();
  m_pInfoBoxBar = bar.get();
  m_toolboxBars->infoBoxBar = std::move(bar);
  CInfoBoxBar& made = *m_pInfoBoxBar;
  // The list is rebuilt after the layout is set, because its place comes from the rectangle of the
  // bar's first entry.
  docks->SetOrientationHandler(made, [&made](bool vertical) {
    made.SetColumnLayout(vertical);
    made.RecreateLayerCombo();
  });
  docks->Dock(made, platform::DockSide::kTop, platform::kDockAny);
  const platform::Rect client = m_pFrameWindow->ClientRect();
  const platform::ScreenPoint centre =
      m_pFrameWindow->ClientToScreen((client.left + client.right) / 2, (client.top + client.bottom) / 2);
  docks->Float(made, centre.x, centre.y);
  // Hidden until the kept layout, Info Box (10112) or a selection shows it.
  docks->Show(made, false);
  m_barShown.infoBox = false;
  made.RecreateLayerCombo();
  return 1;
}

void CMainFrame::ShowInfoBoxBar(bool show) {
  // Kept even when there is no bar to show: IsInfoBoxBarShown falls back on it when the docks do
  // not hold the bar.
  m_barShown.infoBox = show;
  if (m_pInfoBoxBar && Docks() && Docks()->Holds(*m_pInfoBoxBar)) Docks()->Show(*m_pInfoBoxBar, show);
}

bool CMainFrame::IsInfoBoxBarShown() const {
  if (m_pInfoBoxBar && Docks() && Docks()->Holds(*m_pInfoBoxBar)) return Docks()->IsVisible(*m_pInfoBoxBar);
  return m_barShown.infoBox;
}
