// The bar commands of the frame (show or hide each bar), the bars menu
// every bar opens on a right click, and the toolboxes hidden while no
// drawing is open.

#include <array>

#include "app/halvapp.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/hottoolbox.h"
#include "frame/bars/infoboxbar.h"
#include "frame/bars/materialbar.h"
#include "frame/bars/toolboxes.h"
#include "frame/bars/viewbar.h"
#include "frame/mainframe.h"
#include "frame/statusbar.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"

namespace {

constexpr std::uint16_t kCmdToolBar = 59392;
constexpr std::uint16_t kCmdStatusBar = 59393;
constexpr std::uint16_t kCmdCoordBar = 10034;
constexpr std::uint16_t kCmdCommandTool = 10035;
constexpr std::uint16_t kCmdViewTool = 10050;
constexpr std::uint16_t kCmdSnapTool = 10165;
constexpr std::uint16_t kCmdColorTool = 10091;
constexpr std::uint16_t kCmdMaterialTool = 10102;
constexpr std::uint16_t kCmdCustomize = 10415;
constexpr unsigned kCustomizeText = 64209;
constexpr unsigned kInfoBoxText = 64236;
constexpr std::uint16_t kCmdInfoBox = 10112;
// 3304 + slot closes the toolbox of the slot (its bar's own id).
constexpr std::uint16_t kCmdCloseHotToolboxFirst = kHotToolboxFirstBarId;

// The slot a hot-toolbox command addresses (-1 for another command).
int HotToolboxSlotOf(std::uint16_t command, std::uint16_t first) {
  // The range test comes before the subtraction, so with first 3304 the command 3304 gives slot 0
  // and 3303 gives -1.
  return command >= first && command < first + CMainFrame::kHotToolboxSlots ? command - first : -1;
}

struct BarMenuEntry {
  unsigned text;  // string id (0: the fallback is the text)
  const char* fallback;
  std::uint16_t command;
};
// The bars this frame has, in the menu's order.
constexpr std::array<BarMenuEntry, 7> kBarMenu{{
    {64002, "Toolbar", kCmdToolBar},
    // String 64143 holds the material list's message: the row keeps its own text.
    {0, "Coordinate Bar", kCmdCoordBar},
    {64144, "Status Bar", kCmdStatusBar},
    {64145, "Main Toolbox", kCmdCommandTool},
    {64146, "View Toolbox", kCmdViewTool},
    {64147, "Snap Toolbox", kCmdSnapTool},
    {64149, "Color Toolbox", kCmdColorTool},
}};

// Registers itself with the frame for exactly its own lifetime, so the frame must outlive it. The
// Info Box and Customize commands get false from both methods here, as neither ToggleBar nor
// IsBarShown knows them.
class BarCommandHandler final : public FrameCommandHandler {
 public:
  explicit BarCommandHandler(CMainFrame& frame) : frame_(frame) { frame_.AddCommandHandler(this); }
  ~BarCommandHandler() override { frame_.RemoveCommandHandler(this); }
  bool HandleCommand(std::uint16_t commandId, std::uint16_t /*origin*/) override { return frame_.ToggleBar(commandId); }
  bool UpdateCommand(CommandUpdateState& state) override {
    // No value means the command is not one of these bars; the state is then left untouched.
    const std::optional<bool> shown = frame_.IsBarShown(state.id);
    if (!shown) return false;
    state.checked = *shown;
    return true;
  }

 private:
  CMainFrame& frame_;
};

}  // namespace

// The caller owns the handler, and destroying it takes it off the frame's list.
std::unique_ptr<FrameCommandHandler> MakeBarCommandHandler(CMainFrame& frame) {
  return std::make_unique<BarCommandHandler>(frame);
}

// Custom toolboxes are answered from their live visibility, the fixed bars from the stored flags.
// An empty custom slot gives no value, just like a foreign command.
std::optional<bool> CMainFrame::IsBarShown(std::uint16_t command) const {
  if (const int slot = HotToolboxSlotOf(command, kCmdShowHotToolboxFirst); slot >= 0) {
    const CHVHotToolBar* bar = HotToolbox(slot);
    if (!bar) return std::nullopt;
    // The docks are asked only about a bar they hold; otherwise the bar answers for itself.
    return Docks() && Docks()->Holds(*bar) ? Docks()->IsVisible(*bar) : bar->IsVisible();
  }
  switch (command) {
    case kCmdToolBar: return m_barShown.toolBar;
    case kCmdStatusBar: return m_barShown.statusBar;
    case kCmdCoordBar: return m_barShown.coordBar == 1;
    case kCmdCommandTool: return m_barShown.commandTool;
    case kCmdViewTool: return m_barShown.viewTool;
    case kCmdSnapTool: return m_barShown.snapTool;
    case kCmdColorTool: return m_barShown.colorTool;
    // Reported as hidden until the material toolbox exists, whatever its flag says.
    case kCmdMaterialTool: return m_pMaterialToolbox && m_barShown.materialTool;
    default: return std::nullopt;
  }
}

// The result tells whether the command was taken, not whether a bar changed. The two custom
// toolbox ranges are tried first, then the fixed bars.
bool CMainFrame::ToggleBar(std::uint16_t command) {
  if (const int slot = HotToolboxSlotOf(command, kCmdShowHotToolboxFirst); slot >= 0) {
    CHVHotToolBar* hot = HotToolbox(slot);
    platform::BarDocks* docks = Docks();
    // A show command for an empty slot is still taken, without effect.
    if (!hot || !docks || !docks->Holds(*hot)) return true;
    // The new state comes from what the docks show now, not from the old flag, so a toolbox hidden
    // some other way reappears on the first toggle.
    hot->m_bShown = !docks->IsVisible(*hot);
    docks->Show(*hot, hot->m_bShown);
    return true;
  }
  // Closing is one-way and does not toggle. The flag is cleared even when the docks do not hold
  // the bar, so RestoreControlBars will not bring it back.
  if (const int slot = HotToolboxSlotOf(command, kCmdCloseHotToolboxFirst); slot >= 0) {
    CHVHotToolBar* hot = HotToolbox(slot);
    if (hot && Docks() && Docks()->Holds(*hot)) Docks()->Show(*hot, false);
    if (hot) hot->m_bShown = false;
    return hot != nullptr;
  }
  platform::ControlBarWindow* bar = nullptr;
  // Each case that breaks out of the switch sets the flag pointer, and the others return, so it is
  // not null afterwards. The bar pointer may be.
  bool* flag = nullptr;
  switch (command) {
    case kCmdToolBar: bar = m_pMainToolBar, flag = &m_barShown.toolBar; break;
    case kCmdCommandTool: bar = m_pCommandToolbox, flag = &m_barShown.commandTool; break;
    case kCmdViewTool: bar = m_pViewToolbox, flag = &m_barShown.viewTool; break;
    case kCmdSnapTool: bar = m_pSnapToolbox, flag = &m_barShown.snapTool; break;
    case kCmdColorTool: bar = m_pColorToolbox, flag = &m_barShown.colorTool; break;
    case kCmdMaterialTool: bar = m_pMaterialToolbox, flag = &m_barShown.materialTool; break;
    case kCmdStatusBar:
      m_barShown.statusBar = !m_barShown.statusBar;
      if (m_pStatusBar) m_pStatusBar->Show(m_barShown.statusBar);
      // The status bar is shown directly and not through the docks, so the frame has to lay itself
      // out again here.
      if (m_pFrameWindow) m_pFrameWindow->RecalcLayout();
      return true;
    case kCmdCoordBar: {
      // The flag is a number: 1 means shown, and any other value toggles to 1.
      m_barShown.coordBar = m_barShown.coordBar == 1 ? 0 : 1;
      if (m_pCoordBar && m_pCoordBar->Window() && Docks()) Docks()->Show(*m_pCoordBar->Window(), m_barShown.coordBar == 1);
      return true;
    }
    default: return false;
  }
  *flag = !*flag;
  // The flag has flipped even if the bar or the docks do not exist, so the choice is remembered
  // without them.
  if (bar && Docks()) Docks()->Show(*bar, *flag);
  return true;
}

bool CMainFrame::BuildBarsMenu(std::vector<platform::MenuItem>& items) {
  // Without an active drawing there is no menu, and the caller's list is left unchanged.
  if (!GetActiveChildDocument()) return false;
  // The coordinate bar's flag follows the bar.
  if (m_pCoordBar && m_pCoordBar->Window() && Docks())
    m_barShown.coordBar = Docks()->IsVisible(*m_pCoordBar->Window()) ? 1 : 0;
  for (const BarMenuEntry& e : kBarMenu) {
    platform::MenuItem item;
    item.text = e.text ? platform::ResString(e.text, e.fallback) : std::string(e.fallback);
    item.id = e.command;
    item.checked = IsBarShown(e.command).value_or(false);
    items.push_back(std::move(item));
  }
  // The Info Box bar after the program's own bars.
  platform::MenuItem infoBox;
  infoBox.text = platform::ResString(kInfoBoxText, "Info Box");
  infoBox.id = kCmdInfoBox;
  // Asked separately, because IsBarShown has no answer for this command.
  infoBox.checked = IsInfoBoxBarShown();
  items.push_back(std::move(infoBox));
  // Every custom toolbox under its name, then the page that edits them.
  for (int slot = 0; slot < kHotToolboxSlots; ++slot) {
    const CHVHotToolBar* bar = HotToolbox(slot);
    if (!bar) continue;
    platform::MenuItem item;
    item.text = bar->m_strName;
    // The id carries the slot number and not the menu position: with slots 0 and 2 filled, the ids
    // are first and first + 2, which ToggleBar maps back to the same slots.
    item.id = static_cast<std::uint16_t>(kCmdShowHotToolboxFirst + slot);
    item.checked = IsBarShown(item.id).value_or(false);
    items.push_back(std::move(item));
  }
  platform::MenuItem customize;
  customize.text = platform::ResString(kCustomizeText, "Customize...");
  customize.id = kCmdCustomize;
  items.push_back(std::move(customize));
  return true;
}

// Pairs with RestoreControlBars, which shows again what is recorded here. The flags are read from
// live visibility, so a repeated call while the bars are hidden would record them as off. The main
// toolbar, the status bar and the material toolbox are not touched.
void CMainFrame::HideControlBars() {
  platform::BarDocks* docks = Docks();
  m_bars.hidden = true;
  if (!docks) return;
  // Records the visibility before hiding. A bar that is missing or not held by the docks keeps its
  // old flag.
  const auto hide = [docks](platform::ControlBarWindow* bar, bool& flag) {
    if (!bar || !docks->Holds(*bar)) return;
    flag = docks->IsVisible(*bar);
    if (flag) docks->Show(*bar, false);
  };
  // The coordinate bar's flag is a number, so it passes through a bool and is written back as 1 or
  // 0.
  bool coord = m_barShown.coordBar == 1;
  hide(m_pCommandToolbox, m_barShown.commandTool);
  hide(m_pColorToolbox, m_barShown.colorTool);
  hide(m_pCoordBar ? m_pCoordBar->Window() : nullptr, coord);
  m_barShown.coordBar = coord ? 1 : 0;
  hide(m_pSnapToolbox, m_barShown.snapTool);
  hide(m_pViewToolbox, m_barShown.viewTool);
  hide(m_pInfoBoxBar, m_bInfoBoxBarMark);
  // Each custom toolbox remembers whether it showed.
  for (int slot = 0; slot < kHotToolboxSlots; ++slot)
    if (CHVHotToolBar* bar = HotToolbox(slot)) hide(bar, bar->m_bShown);
  // One layout after all the bars are gone gives their space back to the drawing area.
  if (m_pFrameWindow) m_pFrameWindow->RecalcLayout();
}

void CMainFrame::RestoreControlBars() {
  // Does nothing unless HideControlBars ran before, so it can be called whenever a drawing is
  // opened or activated.
  if (!m_bars.hidden) return;
  m_bars.hidden = false;
  platform::BarDocks* docks = Docks();
  if (!docks) return;
  // Only shows bars and hides none. A flag that ToggleBar changed in the meantime counts, so a bar
  // switched off while hidden stays off.
  const auto show = [docks](platform::ControlBarWindow* bar, bool flag) {
    if (bar && flag && docks->Holds(*bar)) docks->Show(*bar, true);
  };
  show(m_pCommandToolbox, m_barShown.commandTool);
  show(m_pCoordBar ? m_pCoordBar->Window() : nullptr, m_barShown.coordBar == 1);
  show(m_pColorToolbox, m_barShown.colorTool);
  show(m_pSnapToolbox, m_barShown.snapTool);
  show(m_pViewToolbox, m_barShown.viewTool);
  show(m_pInfoBoxBar, m_bInfoBoxBarMark);
  for (int slot = 0; slot < kHotToolboxSlots; ++slot)
    if (CHVHotToolBar* bar = HotToolbox(slot)) show(bar, bar->m_bShown);
  if (m_pFrameWindow) m_pFrameWindow->RecalcLayout();
}

bool CMainFrame::GetDrawingAreaRect(platform::Rect& out) const {
  if (!m_pFrameWindow) return false;
  // The docks lay the bars out around the drawing area: what is left of the
  // client area is the MDI client's free area.
  const platform::Rect area = m_pFrameWindow->MdiClientRect();
  const platform::ScreenPoint at = m_pFrameWindow->ClientToScreen(area.left, area.top);
  // Only the corner is converted; the size carries over. An area from (10, 40) to (810, 640) whose
  // corner lies at screen (110, 140) becomes (110, 140) to (910, 740).
  out = {at.x, at.y, at.x + area.Width(), at.y + area.Height()};
  return true;
}
