// The main frame's control bars as its window is made, in a fixed order:
// the main toolbar and the coordinate bar at the top, the Main Toolbox and
// the Snap Toolbox at the left, the View and Color Toolboxes at the right
// (hidden until asked for); then the layout kept under "General" in the
// per-user store, and floating bars that would be off the screen brought
// back. Buttons post their commands to the frame; the idle pass greys out
// the buttons of commands that cannot run yet.

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/animationbar.h"
#include "frame/bars/buttonimages.h"
#include "frame/bars/colortable.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/hottoolbox.h"
#include "frame/bars/infoboxbar.h"
#include "frame/bars/materialbar.h"
#include "frame/bars/toolboxes.h"
#include "frame/bars/viewbar.h"
#include "frame/mainframe.h"
#include "frame/statusbar.h"
#include "frame/toolbarbase.h"
#include "platform/draw/buttonstrip.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

// The standard toolbar's control id.
constexpr int kMainToolBarId = 59392;
constexpr char kBarLayoutName[] = "General";
// The colour bar's entries after the group buttons have no swatch.
constexpr int kColorBarExtraButtons = 2;
// The material bar starts floating off the screen: the stray-bar rule
// brings it back unless a kept layout placed it.
constexpr int kMaterialBarStart = 2000;
constexpr int kMaterialBarColumns = 4;

using platform::DockSide;

// The strip of the bar in the current mode as the bar's image well (null
// when the mode has none).
void LoadBarImages(CHVToolBar& bar, const StripIds& strips) {
  const ButtonMode mode = CurrentButtonMode(HalvApp());
  const ButtonGeometry g = GeometryOf(mode);
  const int id = StripOf(strips, mode);
  const platform::Image* strip = id ? platform::FindButtonStrip(id) : nullptr;
  bar.SetImageWell(strip ? *strip : platform::Image(), g.imageWidth, g.imageHeight);
}

// Docks a toolbox at its side, its buttons in a column while it sits at
// the left or right.
void DockToolbox(CMainFrame& frame, CHVToolBar& bar, DockSide side, bool shown) {
  frame.Docks()->SetOrientationHandler(bar, [&bar](bool vertical) { bar.SetColumnLayout(vertical); });
  frame.DockBar(bar, side, platform::kDockAny, shown);
}

}  // namespace

// The animation bar: docked at the top (top or bottom allowed) and hidden
// until an animation shows it. False when its window cannot be made.
bool CMainFrame::CreateAnimationBar() {
  CMainFrame& frame = *this;
  if (!m_toolboxBars) return false;
  ToolboxBars& bars = *frame.m_toolboxBars;
  if (bars.animationBar && bars.animationBar->Window()) bars.docks.Remove(*bars.animationBar->Window());
  frame.m_pAnimationBar = nullptr;
  auto bar = std::make_unique<CAnimationBar>();
  CAnimationBar::Links links;
  links.activeDocument = [&frame]() -> const CHALVDoc* { return frame.GetActiveChildDocument(); };
  links.postCommand = [&frame](std::uint16_t command) { frame.PostFrameCommand(command, 0); };
  if (!bar->Create(std::move(links))) {
    bars.animationBar.reset();
    return false;
  }
  frame.m_pAnimationBar = bar.get();
  bars.animationBar = std::move(bar);
  frame.DockBar(*frame.m_pAnimationBar->Window(), DockSide::kTop, platform::kDockTop | platform::kDockBottom, false);
  return true;
}

bool BringStrayBarBack(platform::BarPlacement& bar, bool horizontal, const platform::Rect& screen) {
  if (!bar.floating) return false;
  const bool stray = horizontal ? bar.floatRect.left >= screen.right : bar.floatRect.top >= screen.bottom;
  if (!stray) return false;
  const int width = bar.floatRect.Width(), height = bar.floatRect.Height();
  // Floated again in a row: a column's sides swap.
  const int w = horizontal ? width : height, h = horizontal ? height : width;
  bar.floatRect = {kStrayBarPosition, kStrayBarPosition, kStrayBarPosition + w, kStrayBarPosition + h};
  return true;
}

platform::BarDocks* CMainFrame::Docks() const { return m_toolboxBars ? &m_toolboxBars->docks : nullptr; }

bool CMainFrame::DockBar(platform::ControlBarWindow& bar, platform::DockSide side, unsigned allowedSides, bool shown) {
  platform::BarDocks* docks = Docks();
  if (!docks) return false;
  docks->Dock(bar, side, allowedSides);
  docks->Show(bar, shown);
  return true;
}

void CMainFrame::PrepareToolbar(CHVToolBar& bar, const StripIds& strips) {
  LoadBarImages(bar, strips);
  bar.SetHelpTexts([this](const std::string& status) { ShowBarStatusText(status); },
                   [this] { return m_bShowToolTips; });
  bar.SetContextMenu([this] { return m_nModal; }, [this](std::vector<platform::MenuItem>& items) {
    return BuildBarsMenu(items);
  }, Loop(), Handle());
}

void CMainFrame::ShowBarStatusText(const std::string& status) {
  if (!m_pStatusBar) return;
  // Leaving the buttons gives the running command's prompt back.
  const CHALVDoc* doc = GetActiveChildDocument();
  if (status.empty()) ShowCommandPrompt(doc ? doc->m_wRunningCommand : 0);
  else m_pStatusBar->SetPaneText(0, status);
}

int CMainFrame::CreateControlBars(bool /*toolTips*/) {
  if (!m_pFrameWindow) return 1;
  if (!m_toolboxBars) m_toolboxBars = std::make_unique<ToolboxBars>(*m_pFrameWindow);
  ReadBarShowFlags();
  if (!CreateMainToolbar() || !CreateCoordinateBar() || !CreateInfoBoxBar() || !CreateCommandBar() ||
      !CreateViewBar() || !CreateColorBar() || !CreateMaterialBar() || !CreateSnapBar() || !CreateAnimationBar())
    return 0;
  RestoreBarLayout();
  // The Info Box bar shows as the kept layout left it.
  if (m_pInfoBoxBar) m_barShown.infoBox = Docks()->IsVisible(*m_pInfoBoxBar);
  // Whatever the kept layout says, the animation bar waits for an animation.
  if (m_pAnimationBar) Docks()->Show(*m_pAnimationBar->Window(), false);
  m_bars.created = true;
  m_pFrameWindow->RecalcLayout();
  return 1;
}

int CMainFrame::CreateMainToolbar() {
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(HalvApp()));
  if (m_pMainToolBar) Docks()->Remove(*m_pMainToolBar);
  m_ownMainToolBar = std::make_unique<CHVToolBar>(kMainToolBarId);
  CHVToolBar& bar = *m_ownMainToolBar;
  bar.SetButtons(ToolboxCommands(kListMainToolbar), g.buttonWidth, g.buttonHeight);
  PrepareToolbar(bar, kMainToolbarStrips);
  bar.SetLeftButtonHandler([this](int x, int y) {
    const int index = m_pMainToolBar ? m_pMainToolBar->HitTest(x, y) : -1;
    if (index < 0 || (m_pMainToolBar->Button(index).style & kTbbsDisabled)) return false;
    PostFrameCommand(m_pMainToolBar->Button(index).command, 0);
    return true;
  });
  m_pMainToolBar = &bar;
  DockBar(bar, DockSide::kTop, platform::kDockAny, m_barShown.toolBar);
  return 1;
}

int CMainFrame::CreateCoordinateBar() {
  CreateInputBars();
  if (m_barShown.coordBar == -1) m_barShown.coordBar = ReadIniInt("Coord Bar", "Show", 1);
  if (!m_pCoordBar || !m_pCoordBar->Window()) return 0;
  DockBar(*m_pCoordBar->Window(), DockSide::kTop, platform::kDockTop | platform::kDockBottom, m_barShown.coordBar != 0);
  return 1;
}

int CMainFrame::CreateCommandBar() {
  const ButtonMode mode = CurrentButtonMode(HalvApp());
  const ButtonGeometry g = GeometryOf(mode);
  if (m_pCommandToolbox) Docks()->Remove(*m_pCommandToolbox);
  auto bar = std::make_unique<CHVCmdBar>(*this);
  const auto& commands = ToolboxCommands(kListCommandToolbox);
  if (commands.empty()) return 0;
  bar->SetButtons(commands, g.buttonWidth, g.buttonHeight);
  PrepareToolbar(*bar, kCommandBarStrips);
  bar->PressButton(0);
  for (std::size_t i = 0; i + 1 < commands.size(); ++i)
    bar->SetCommandButtonImage(static_cast<std::uint16_t>(commands[i]));
  bar->UpdateColorButton();
  m_pCommandToolbox = bar.get();
  m_toolboxBars->commandBar = std::move(bar);
  DockToolbox(*this, *m_pCommandToolbox, DockSide::kLeft, m_barShown.commandTool);
  return 1;
}

int CMainFrame::CreateViewBar() {
  CreateInputBars();
  if (!m_pViewToolbox) return 0;
  CHVViewBar* bar = m_pViewToolbox;
  LoadBarImages(*bar, kViewBarStrips);
  bar->SetHelpTexts([this](const std::string& status) { ShowBarStatusText(status); },
                    [this] { return m_bShowToolTips; });
  // Docked at a side it lays itself out in rows of four.
  m_toolboxBars->docks.SetOrientationHandler(*bar, [bar](bool vertical) {
    if (vertical) bar->LayoutVertical();
    else bar->LayoutHorizontal();
  });
  DockBar(*bar, DockSide::kRight, platform::kDockAny, m_barShown.viewTool);
  return 1;
}

int CMainFrame::CreateColorBar() {
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(HalvApp()));
  if (m_pColorToolbox) Docks()->Remove(*m_pColorToolbox);
  auto bar = std::make_unique<CHVColorBar>(*this);
  std::vector<std::int32_t> commands = ToolboxCommands(kListColorToolbox);
  if (commands.empty()) return 0;
  const int groups = std::max(0, static_cast<int>(commands.size()) - kColorBarExtraButtons);
  // Entries below 100 are colour codes (row and column digits).
  for (int i = 0; i < groups; ++i)
    if (commands[static_cast<std::size_t>(i)] < 100)
      commands[static_cast<std::size_t>(i)] = ColorCommandOfCode(commands[static_cast<std::size_t>(i)]);
  bar->SetButtons(commands, g.buttonWidth, g.buttonHeight);
  PrepareToolbar(*bar, kColorBarStrips);
  for (int i = 0; i < groups && i < CHVColorBar::kGroupButtons; ++i) {
    const int slot = ColorSlotOfCommand(static_cast<std::uint32_t>(commands[static_cast<std::size_t>(i)]));
    if (slot < 0) continue;
    m_colorRowSlot[static_cast<std::size_t>(i)] = slot;
    bar->SetButtonColor(i, GetColorTableEntry(slot));
  }
  m_pColorToolbox = bar.get();
  m_toolboxBars->colorBar = std::move(bar);
  DockToolbox(*this, *m_pColorToolbox, DockSide::kRight, m_barShown.colorTool);
  return 1;
}

int CMainFrame::CreateMaterialBar() {
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(HalvApp()));
  if (m_pMaterialToolbox) Docks()->Remove(*m_pMaterialToolbox);
  auto bar = std::make_unique<CHVMtrlBar>(*this, g.buttonWidth, g.buttonHeight);
  PrepareToolbar(*bar, kMaterialBarStrips);
  bar->SetColumns(kMaterialBarColumns);
  bar->CreateControls();
  m_pMaterialToolbox = bar.get();
  m_toolboxBars->materialBar = std::move(bar);
  platform::BarDocks& docks = *Docks();
  docks.Dock(*m_pMaterialToolbox, DockSide::kRight, platform::kDockLeft | platform::kDockRight);
  docks.Float(*m_pMaterialToolbox, kMaterialBarStart, kMaterialBarStart);
  docks.Show(*m_pMaterialToolbox, m_barShown.materialTool);
  return 1;
}

int CMainFrame::CreateSnapBar() {
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(HalvApp()));
  if (m_pSnapToolbox) Docks()->Remove(*m_pSnapToolbox);
  auto bar = std::make_unique<CHVSnapBar>(*this);
  const auto& commands = ToolboxCommands(kListSnapToolbox);
  if (commands.empty()) return 0;
  bar->SetButtons(commands, g.buttonWidth, g.buttonHeight);
  PrepareToolbar(*bar, kSnapBarStrips);
  bar->PressSnapButton(0);
  m_pSnapToolbox = bar.get();
  m_toolboxBars->snapBar = std::move(bar);
  DockToolbox(*this, *m_pSnapToolbox, DockSide::kLeft, m_barShown.snapTool);
  return 1;
}

void CMainFrame::RefreshBarLook(bool large, bool colour) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  if ((app->m_nButtonSize != 0) == large && (app->m_nColorButtons != 0) == colour) return;
  app->m_nButtonSize = large ? 1 : 0;
  app->m_nColorButtons = colour ? 1 : 0;
  app->ApplyButtonGeometry();
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(app));
  for (CHVToolBar* bar : {static_cast<CHVToolBar*>(m_pMainToolBar), static_cast<CHVToolBar*>(m_pCommandToolbox),
                          static_cast<CHVToolBar*>(m_pColorToolbox), static_cast<CHVToolBar*>(m_pSnapToolbox)})
    if (bar) bar->SetButtonSize(g.buttonWidth, g.buttonHeight);
  if (m_pMainToolBar) LoadBarImages(*m_pMainToolBar, kMainToolbarStrips);
  if (m_pSnapToolbox) LoadBarImages(*m_pSnapToolbox, kSnapBarStrips);
  if (m_pViewToolbox) LoadBarImages(*m_pViewToolbox, kViewBarStrips);
  if (CHVCmdBar* bar = m_pCommandToolbox) {
    LoadBarImages(*bar, kCommandBarStrips);
    for (int i = 0; i + 1 < bar->ButtonCount(); ++i) bar->SetCommandButtonImage(bar->Button(i).command);
    bar->UpdateColorButton();
  }
  if (CHVColorBar* bar = m_pColorToolbox) {
    LoadBarImages(*bar, kColorBarStrips);
    for (int i = 0; i < CHVColorBar::kGroupButtons && i < bar->ButtonCount(); ++i)
      bar->SetButtonColor(i, GetColorTableEntry(m_colorRowSlot[static_cast<std::size_t>(i)]));
  }
  for (int slot = 0; slot < kHotToolboxSlots; ++slot) RefreshHotToolboxButtons(slot);
  if (CInfoBoxBar* bar = m_pInfoBoxBar) {
    bar->SetButtonSize(g.buttonWidth, g.buttonHeight);
    bar->LoadImages();
    bar->RecreateLayerCombo();
    // Shown while the active drawing has a selection.
    const CHALVDoc* doc = GetActiveChildDocument();
    ShowInfoBoxBar(doc && doc->HasSelection());
  }
  if (m_pFrameWindow) m_pFrameWindow->RecalcLayout();
  for (CHVToolBar* bar : ButtonBars()) bar->Repaint();
}

std::vector<CHVToolBar*> CMainFrame::ButtonBars() const {
  std::vector<CHVToolBar*> bars;
  for (CHVToolBar* bar : std::initializer_list<CHVToolBar*>{m_pMainToolBar, m_pCommandToolbox, m_pViewToolbox,
                                                           m_pColorToolbox, m_pSnapToolbox, m_pMaterialToolbox})
    if (bar) bars.push_back(bar);
  for (int slot = 0; slot < kHotToolboxSlots; ++slot)
    if (CHVHotToolBar* bar = HotToolbox(slot)) bars.push_back(bar);
  return bars;
}

void CMainFrame::RestoreBarLayout() {
  platform::BarDocks* docks = Docks();
  if (!docks) return;
  std::vector<platform::BarPlacement> kept = platform::ReadBarPlacements(UserStore(), kBarLayoutName);
  const platform::Rect screen = platform::ScreenRect();
  for (platform::BarPlacement& p : kept) {
    // The bars' rows and columns decide which edge counts.
    const bool horizontal = p.floatRect.Width() >= p.floatRect.Height();
    BringStrayBarBack(p, horizontal, screen);
  }
  // The visibility each bar's "Show" setting gave wins over the kept one.
  for (platform::BarPlacement& p : kept)
    for (CHVToolBar* bar : ButtonBars())
      if (bar->Id() == p.id) p.visible = docks->IsVisible(*bar);
  if (m_pCoordBar && m_pCoordBar->Window())
    for (platform::BarPlacement& p : kept)
      if (p.id == m_pCoordBar->Window()->Id()) p.visible = docks->IsVisible(*m_pCoordBar->Window());
  docks->Apply(kept);
  m_toolboxBars->keptLayout = std::move(kept);
  // Floating bars the kept layout left off the screen (or never placed)
  // come back too.
  for (CHVToolBar* bar : ButtonBars()) {
    std::optional<platform::BarPlacement> p = docks->Placement(*bar);
    if (!p || !BringStrayBarBack(*p, p->floatRect.Width() >= p->floatRect.Height(), screen)) continue;
    docks->Float(*bar, p->floatRect.left, p->floatRect.top);
  }
}

bool CMainFrame::WriteBarLayout() {
  platform::BarDocks* docks = Docks();
  if (!docks) return false;
  platform::UserSettings store = UserStore();
  return platform::WriteBarPlacements(store, kBarLayoutName, docks->Placements());
}

void CMainFrame::UpdateZoomPane() {
  if (!m_pStatusBar) return;
  const CHALVApp* app = HalvApp();
  const CHALVDoc* doc = GetActiveChildDocument();
  CHALVView* view = GetActiveChildView();
  std::string text;
  if (!(app && app->m_startup.splashWindow) && doc) {
    // A drawing without its active view keeps the last zoom shown.
    if (!view) return;
    text = ZoomPaneText(*view, doc->m_dDrawingUnit);
  }
  if (m_pStatusBar->PaneText(kZoomPane) != text) m_pStatusBar->SetPaneText(kZoomPane, text);
}

int CMainFrame::UpdateBarButtons() {
  const CHALVApp* app = HalvApp();
  UpdateZoomPane();
  const auto enabled = [app](std::uint16_t command) { return !(app && app->IsCommandBlocked(command, 1, nullptr)); };
  int changed = 0;
  for (CHVToolBar* bar : ButtonBars()) changed += bar->UpdateButtonStates(enabled);
  // The Info Box bar's buttons follow the selection: their update handlers
  // decide (and Expand's also shows the first selected entity's layer in
  // the bar's list), while the bar is up.
  if (m_pInfoBoxBar && IsInfoBoxBarShown())
    changed += m_pInfoBoxBar->UpdateButtonStates([this, &enabled](std::uint16_t command) {
      if (!enabled(command)) return false;
      CommandUpdateState state;
      state.id = command;
      return !RouteCommandUpdate(state) || state.enabled;
    });
  return changed;
}

bool CMainFrame::IsMainToolBarDocked() const {
  return m_pMainToolBar && m_barShown.toolBar && m_pMainToolBar->IsVisible() && m_pMainToolBar->HasParentWindow();
}
