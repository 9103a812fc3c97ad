// The frame's side of the hot toolboxes: creating them from the per-user
// store at start, building and refreshing their bars and images, loading
// one from a custom toolbox file, adding a dropped button, deleting, and the
// exit-time write; and the macro toolbox shown while recording.
//
// Every loop over the toolboxes walks all 40 slots: deleting one leaves a
// hole, so the first "count" slots are not the ones in use.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "core/inifile.h"
#include "files/recognise.h"
#include "frame/bars/hottoolbox.h"
#include "frame/bars/toolboxes.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"
#include "platform/system/usersettings.h"
#include "platform/window/window.h"

namespace {

constexpr char kHotToolboxesSection[] = "Hot Toolboxes";
// Shown when a custom toolbox file gives a user tool a file of another kind.
constexpr unsigned kMsgHotToolDropped = 64168;
constexpr int kDefaultButtonWidth = 23;
constexpr int kDefaultButtonHeight = 21;
// The idle prompt a released toolbox button leaves.
constexpr std::uint32_t kIdlePrompt = 57345;

std::string HotToolSection(int number) { return "Hot Tool" + std::to_string(number); }

bool ValidSlot(int slot) { return slot >= 0 && slot < CMainFrame::kHotToolboxSlots; }

void ButtonSize(int& width, int& height) {
  const CHALVApp* app = HalvApp();
  width = app && app->m_nButtonWidth > 0 ? app->m_nButtonWidth : kDefaultButtonWidth;
  height = app && app->m_nButtonHeight > 0 ? app->m_nButtonHeight : kDefaultButtonHeight;
}

}  // namespace

CHVHotToolBar* CMainFrame::HotToolbox(int slot) const {
  return ValidSlot(slot) ? m_ownHotToolboxes[static_cast<std::size_t>(slot)].get() : nullptr;
}

bool CMainFrame::IsCommandOnHotToolbox(std::uint32_t command) const {
  if (command == 0) return false;
  for (int slot = 0; slot < kHotToolboxSlots; ++slot) {
    const CHVHotToolBar* bar = HotToolbox(slot);
    if (!bar) continue;
    const std::vector<std::int32_t> commands = bar->Commands();
    if (std::find(commands.begin(), commands.end(), static_cast<std::int64_t>(command)) != commands.end()) return true;
  }
  return false;
}

int CMainFrame::FindFreeHotToolboxSlot() const {
  for (int slot = 0; slot < kHotToolboxSlots; ++slot)
    if (!HotToolbox(slot)) return slot;
  return -1;
}

CHVHotToolBar* CMainFrame::CreateHotToolbox(int slot, std::string name) {
  if (!ValidSlot(slot) || HotToolbox(slot)) return nullptr;
  int width = 0;
  int height = 0;
  ButtonSize(width, height);
  // The bar's id follows its slot, so that two toolboxes never share one.
  auto bar = std::make_unique<CHVHotToolBar>(kHotToolboxFirstBarId + slot, width, height);
  bar->m_nNumber = slot + 1;
  bar->m_nToolboxId = kHotToolboxFirstBarId + slot;
  bar->m_strName = name.substr(0, kHotToolboxNameMax);
  bar->m_bShown = true;
  CHVHotToolBar* made = bar.get();
  m_ownHotToolboxes[static_cast<std::size_t>(slot)] = std::move(bar);
  m_pHotToolbox[static_cast<std::size_t>(slot)] = made;
  ++m_bars.hotToolboxCount;
  return made;
}

void CMainFrame::DeleteHotToolbox(int slot) {
  CHVHotToolBar* bar = HotToolbox(slot);
  if (!bar) return;
  if (platform::BarDocks* docks = Docks()) docks->Remove(*bar);
  m_pHotToolbox[static_cast<std::size_t>(slot)] = nullptr;
  m_ownHotToolboxes[static_cast<std::size_t>(slot)].reset();
  m_bars.hotToolboxCount = std::max(0, m_bars.hotToolboxCount - 1);
  if (m_pFrameWindow) m_pFrameWindow->RecalcLayout();
}

namespace {

// A section of the store's file read once into an index: forty toolboxes
// of 48 buttons are some eleven thousand keys, each found by a hash.
class IndexedSection final : public ToolboxKeySource {
 public:
  IndexedSection(const platform::ProfileIndex& index, std::string section)
      : index_(index), section_(std::move(section)) {}
  int GetInt(std::string_view key, int def) const override { return index_.GetInt(section_, key, def); }
  std::string GetString(std::string_view key, std::size_t maxLength) const override {
    const std::optional<std::string_view> v = index_.Find(section_, key);
    return v ? std::string(v->substr(0, maxLength)) : std::string();
  }

 private:
  const platform::ProfileIndex& index_;
  std::string section_;
};

// Reads a slot's buttons from the store's file.
void ReadSlotButtons(CHVHotToolBar& bar, const platform::ProfileIndex& profile, int slot) {
  const IndexedSection source(profile, HotToolSection(slot + 1));
  CHVHotToolBar::Buttons buttons(bar);
  if (!buttons.Valid()) return;
  // The program wrote these itself: they are taken as they stand.
  bar.m_nButtonCount = ReadHotToolboxButtons(source, buttons.All(), false, nullptr);
}

// A value on one line of the store's file.
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

}  // namespace

namespace {

// Puts the toolboxes of the slots (all when -1) where the layout kept at
// the last exit had them, shown as their own flags say.
void ApplyKeptLayout(CMainFrame& frame, ToolboxBars& bars, int onlySlot) {
  std::vector<platform::BarPlacement> wanted;
  for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot) {
    const CHVHotToolBar* bar = frame.HotToolbox(slot);
    if (!bar || (onlySlot >= 0 && slot != onlySlot) || !bars.docks.Holds(*bar)) continue;
    for (platform::BarPlacement p : bars.keptLayout)
      if (p.id == bar->Id()) {
        p.visible = bar->m_bShown;
        wanted.push_back(p);
        break;
      }
  }
  if (!wanted.empty()) bars.docks.Apply(wanted);
}

}  // namespace

int CMainFrame::CreateHotToolboxes(bool toolTips) {
  m_bHotToolboxesRead = true;
  // The store is read once: forty toolboxes of 48 buttons are some eleven
  // thousand keys.
  const platform::UserSettings store = UserStore();
  const platform::ProfileIndex profile(store.FilePath());
  const int count =
      std::clamp(IndexedSection(profile, kHotToolboxesSection).GetInt("Number", 0), 0, kHotToolboxSlots);
  if (m_toolboxBars) m_toolboxBars->batchHotToolboxes = true;
  // The window is laid out once for all the toolboxes, not once per toolbox.
  std::optional<platform::BarDocks::LayoutPause> pause;
  if (platform::BarDocks* docks = Docks()) pause.emplace(*docks);
  for (int k = 1; k <= count; ++k) {
    const int slot = k - 1;
    if (HotToolbox(slot)) continue;  // made already (the bars were built before)
    const std::string section = HotToolSection(k);
    const IndexedSection keys(profile, section);
    std::string name = keys.GetString("Name", kHotToolboxNameMax);
    if (name.empty()) name = std::to_string(k);
    CHVHotToolBar* bar = CreateHotToolbox(slot, name);
    if (!bar) continue;
    bar->m_bShown = keys.GetInt("Show", 0) != 0;
    ReadSlotButtons(*bar, profile, slot);
    BuildHotToolbox(slot, toolTips);
  }
  pause.reset();
  if (m_toolboxBars) {
    m_toolboxBars->batchHotToolboxes = false;
    ApplyKeptLayout(*this, *m_toolboxBars, -1);
  }
  return 1;
}

void CMainFrame::LoadHotToolboxButtons(int slot) {
  CHVHotToolBar* bar = HotToolbox(slot);
  if (!bar) return;
  const platform::UserSettings store = UserStore();
  ReadSlotButtons(*bar, platform::ProfileIndex(store.FilePath()), slot);
}

void CMainFrame::PrepareHotToolbox(CHVHotToolBar& bar) {
  bar.SetHelpTexts([this](const std::string& status) { ShowBarStatusText(status); },
                   [this] { return m_bShowToolTips; });
  // A file tool's tip names its file; other buttons show their command's.
  bar.SetToolTipHandler([this, &bar](int x, int y) {
    if (!m_bShowToolTips) return std::string();
    const int index = bar.HitTest(x, y);
    if (index < 0) return std::string();
    if (std::optional<std::string> file = bar.ButtonFileTip(index)) return *file;
    return CommandHelpOf(bar.Button(index).command).tip;
  });
  bar.SetContextMenu([this] { return m_nModal; },
                     [this](std::vector<platform::MenuItem>& items) { return BuildBarsMenu(items); }, Loop(),
                     Handle());
  bar.SetLeftButtonHandler([this, &bar](int x, int y) {
    bar.ReleasePressedButton();
    const int index = bar.HitTest(x, y);
    ReleaseToolButtons(kReleaseCommandBar | kReleaseHotToolboxes);
    if (index >= 0) bar.PressButton(index);
    return true;
  });
  bar.SetLeftButtonUpHandler([this, &bar](int x, int y) { OnHotToolboxRelease(bar, x, y); });
  bar.SetDoubleClickHandler([this, &bar](int x, int y) {
    if (m_nModal) return;
    bar.OnLButtonDblClk(x, y, m_bars.hotToolPressed);
    // A locked tool repeats as the command bar's does.
    if (bar.m_nLocked >= 0) {
      m_commandButtons.repeatMode = true;
      m_commandButtons.repeatCommand = bar.Button(bar.m_nLocked).command;
    }
  });
  if (platform::BarDocks* docks = Docks())
    docks->SetOrientationHandler(bar, [&bar](bool vertical) { bar.SetColumnLayout(vertical); });
}

void CMainFrame::OnHotToolboxRelease(CHVHotToolBar& bar, int x, int y) {
  const int index = bar.HitTest(x, y);
  if (index < 0 || (bar.Button(index).style & kTbbsDisabled)) return;
  ShowCommandPrompt(kIdlePrompt);
  const CHVHotToolBar::ClickMessage click = bar.OnLButtonUp(x, y);
  // A button that carries a file starts its command with the file; any
  // other starts its command as the menu would.
  if (click.message != 0) {
    if (Loop()) Loop()->PostMessage(Handle(), click.message, click.wParam, click.lParam);
  }
  else if (const std::uint16_t command = bar.Button(index).command) PostFrameCommand(command, 0);
}

int CMainFrame::BuildHotToolbox(int slot, bool /*toolTips*/) {
  CHVHotToolBar* bar = HotToolbox(slot);
  if (!bar) return 0;
  RefreshHotToolboxButtons(slot);
  platform::BarDocks* docks = Docks();
  if (!docks) {
    // Without the main window's docks (a frame without bars) the bar only
    // keeps its buttons.
    bar->Show(bar->m_bShown);
    return 1;
  }
  if (!docks->Holds(*bar)) {
    PrepareHotToolbox(*bar);
    DockBar(*bar, platform::DockSide::kLeft, platform::kDockAny, bar->m_bShown);
    if (!m_toolboxBars->batchHotToolboxes) ApplyKeptLayout(*this, *m_toolboxBars, slot);
  } else {
    docks->Show(*bar, bar->m_bShown);
  }
  return 1;
}

int CMainFrame::RefreshHotToolboxButtons(int slot) {
  CHVHotToolBar* bar = HotToolbox(slot);
  if (!bar) return 0;
  int width = 0;
  int height = 0;
  ButtonSize(width, height);
  bar->SetButtonSize(width, height);
  bar->ApplyButtons();
  std::vector<std::int32_t> commands = bar->Commands();
  for (int i = 0; i < static_cast<int>(commands.size()); ++i) {
    const std::int32_t command = commands[static_cast<std::size_t>(i)];
    platform::Image image;
    if (IsUserTool(command)) image = ToolButtonImage(command, slot, i);
    else if (command < kUserToolFirst || command > kFirstLibraryCommandImage)
      image = m_commandButtonImage ? m_commandButtonImage(command) : ToolButtonImage(command, -1, -1);
    bar->CopyButtonImage(image, i);
  }
  bar->ReloadImages();
  if (bar->ButtonCount() > 0) bar->PressButton(0);
  bar->Invalidate();
  return 1;
}

int CMainFrame::LoadCustomToolbox(int slot, const std::string& file) {
  if (!ValidSlot(slot) || HotToolbox(slot) || !platform::FileExists(file)) return 0;
  const platform::ProfileFile profile(file);
  std::string name = profile.ReadString(kCustomToolboxSection, "Name", "", kHotToolboxNameMax + 1);
  // A name of blanks is no name.
  if (name.find_first_not_of(" \t") == std::string::npos) name = "CustomTool" + std::to_string(slot);
  CHVHotToolBar* bar = CreateHotToolbox(slot, name);
  if (!bar) return 0;
  std::vector<DroppedHotTool> dropped;
  {
    CHVHotToolBar::Buttons buttons(*bar);
    if (buttons.Valid())
      bar->m_nButtonCount = ReadHotToolboxButtons(ProfileSection(profile, kCustomToolboxSection), buttons.All(), true,
                                                  &dropped);
  }
  if (CHALVApp* app = HalvApp()) {
    const std::string format = platform::ResString(kMsgHotToolDropped, "Button %d of the custom toolbox was left out: "
                                                                       "its file is not of the kind its tool runs.\n%s");
    for (const DroppedHotTool& d : dropped) {
      std::vector<char> text(format.size() + d.path.size() + 16);
      std::snprintf(text.data(), text.size(), format.c_str(), d.button, d.path.c_str());
      ModalScope modal(this);
      app->ShowMessageBox(std::string_view(text.data()));
    }
  }
  return BuildHotToolbox(slot, m_barShown.toolTips);
}

namespace {

// What the frame does with a toolbox button's file: the command whose
// availability is asked, the one started, whether an empty path is passed,
// and the command then sent with origin 2 (0: run at once).
struct FileToolRoute {
  platform::MsgId message;
  std::uint16_t asked;
  std::uint16_t started;
  std::uint16_t sent;
};
constexpr FileToolRoute kFileToolRoutes[] = {
    {10403, 10123, 10123, 0},     {10526, 10429, 10429, 0},     {10347, 10043, 10412, 10043},
    {10722, 10471, 10471, 10471}, {10723, 10209, 10209, 10209}, {10724, 10706, 10706, 10706},
};
constexpr std::uint16_t kStartFromToolbox = 8;

}  // namespace

bool CMainFrame::IsHotToolFileMessage(platform::MsgId message) {
  for (const FileToolRoute& r : kFileToolRoutes)
    if (r.message == message) return true;
  return false;
}

std::intptr_t CMainFrame::OnHotToolFileMessage(platform::MsgId message, int index, int slot) {
  const FileToolRoute* route = nullptr;
  for (const FileToolRoute& r : kFileToolRoutes)
    if (r.message == message) route = &r;
  const CHVHotToolBar* bar = HotToolbox(slot);
  CHALVApp* app = HalvApp();
  if (!route || !bar || !app || index < 0 || index >= std::min(bar->m_nButtonCount, kHotToolboxButtonMax)) return 0;
  std::string path;
  std::int32_t own = 0;
  {
    CHVHotToolBar::Buttons buttons(*bar);
    if (!buttons.Valid()) return 0;
    path = HotToolField(buttons[index].path);
    own = buttons[index].command;
  }
  // A symbol or image button of the command itself asks the user for the file.
  if ((route->message == 10722 || route->message == 10723) && own == route->started) path.clear();
  if (app->IsCommandBlocked(route->asked, 1, nullptr)) return 0;
  // A macro program does not start while one records or runs.
  if (route->message == 10403 && (app->m_macro.recording || app->m_macro.runnerWindow)) return 0;
  CHALVDoc* doc = app->GetCurrentDocument();
  if (!doc || !app->StartCommand(doc, route->started, kStartFromToolbox)) return 0;
  if (route->sent == 0 || !path.empty()) doc->SetCommandPath(path);
  if (route->sent == 0) doc->ExecuteCommand(route->started, 0, 0, nullptr);
  else SendTo(Handle(), platform::kWmCommand, platform::MakeCommandWParam(route->sent, platform::kOriginFile));
  return 0;
}

int CMainFrame::DropOnHotToolbox(std::uint16_t command, const platform::ControlBarWindow& target) {
  for (int slot = 0; slot < kHotToolboxSlots; ++slot) {
    const CHVHotToolBar* bar = HotToolbox(slot);
    if (!bar || bar != &target || !bar->IsVisible()) continue;
    if (Loop()) Loop()->SendMessage(Handle(), kMsgAddHotToolboxButton, command, static_cast<platform::LParam>(slot));
    return slot;
  }
  return -1;
}

std::intptr_t CMainFrame::OnAddHotToolboxButton(std::int32_t command, int slot) {
  CHVHotToolBar* bar = HotToolbox(slot);
  if (!bar || bar->m_nButtonCount >= kHotToolboxButtonMax) return 0;
  {
    CHVHotToolBar::Buttons buttons(*bar);
    if (!buttons.Valid()) return 0;
    // A fresh record: a file left there by a deleted button must not
    // become the new command's argument.
    HotToolboxButton& b = buttons[std::max(0, bar->m_nButtonCount)];
    b = HotToolboxButton{};
    b.command = command;
  }
  bar->m_nButtonCount = std::max(0, bar->m_nButtonCount) + 1;
  RefreshHotToolboxButtons(slot);
  return 0;
}

bool CMainFrame::WriteHotToolboxes(platform::UserSettings& store) const {
  int number = 0;
  for (int slot = 0; slot < kHotToolboxSlots; ++slot)
    if (HotToolbox(slot)) ++number;
  // The count and the removal of the old sections in one rewrite (the
  // store makes its folder); the new sections are then added as text in one
  // pass (set key by key, each would look for its section again).
  const std::string path = store.FilePath();
  {
    platform::ProfileFile profile = store.Batch();
    profile.WriteString(kHotToolboxesSection, "Number", std::to_string(number));
    for (int n = 1; n <= kHotToolboxSlots; ++n) profile.DeleteSection(HotToolSection(n));
    if (!profile.Save()) return false;
  }
  std::string text;
  const auto put = [&text](const std::string& key, std::string value) {
    text += key;
    text += '=';
    text += OneLine(std::move(value));
    text += '\n';
  };
  int n = 0;
  for (int slot = 0; slot < kHotToolboxSlots; ++slot) {
    const CHVHotToolBar* bar = HotToolbox(slot);
    if (!bar) continue;
    text += "\n[" + HotToolSection(++n) + "]\n";
    put("Name", bar->m_strName);
    // Read back, the toolbox takes slot n - 1 and that slot's id.
    put("ID", std::to_string(kHotToolboxFirstBarId + n - 1));
    put("Show", bar->m_bShown ? "1" : "0");
    CHVHotToolBar::Buttons buttons(*bar);
    if (!buttons.Valid()) continue;
    const int count = std::clamp(bar->m_nButtonCount, 0, kHotToolboxButtonMax);
    put("HotToolNo", std::to_string(count));
    for (int j = 1; j <= count; ++j) {
      const HotToolboxButton& b = buttons[j - 1];
      const std::string index = std::to_string(j);
      put("HotToolCmd" + index, std::to_string(b.command));
      put("HotToolPath" + index, HotToolField(b.path));
      put("HotToolBmpType" + index, std::to_string(b.imageKind));
      put("HotToolBmpID" + index, std::to_string(b.imageIndex));
      put("HotToolBmpText" + index, HotToolField(b.text));
      put("HotToolBmpPath" + index, HotToolField(b.imagePath));
    }
  }
  if (text.empty()) return true;
  // The whole file again through a temporary file renamed over it, so that
  // a failed write leaves the old file.
  std::string content;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!content.empty() && content.back() != '\n') content += '\n';
  content += text;
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(content.data(), static_cast<std::streamsize>(content.size())) || !out.flush()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

int CMainFrame::CreateMacroToolbox() {
  if (m_ownMacroToolbox) return 0;
  int width = 0;
  int height = 0;
  ButtonSize(width, height);
  int left = 0;
  int top = 0;
  CMacroToolbox::ReadPosition(left, top);
  constexpr int kClampedSize = 100;
  ClampToScreen(kClampedSize, kClampedSize, left, top);
  m_ownMacroToolbox = std::make_unique<CMacroToolbox>(width, height);
  m_pMacroToolbox = m_ownMacroToolbox.get();
  m_macroToolboxPosition = {left, top};
  if (m_pFrameWindow) m_pFrameWindow->AttachControlBar(*m_ownMacroToolbox);
  m_ownMacroToolbox->Show(true);
  return 1;
}

void CMainFrame::CloseMacroToolbox() {
  if (!m_ownMacroToolbox) return;
  CMacroToolbox::WritePosition(m_macroToolboxPosition[0], m_macroToolboxPosition[1]);
  m_pMacroToolbox = nullptr;
  m_ownMacroToolbox.reset();
  if (m_pFrameWindow) m_pFrameWindow->RecalcLayout();
}
