// The main frame over the life of its window: creation, sizing, closing,
// the settings written at exit, the timers and the activation of the
// application.

#include <cstdio>

#include "app/halvapp.h"
#include "app/coresettings.h"
#include "automation/host/automationserver.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/hottoolbox.h"
#include "frame/bars/toolboxes.h"
#include "frame/bars/viewbar.h"
#include "frame/longrun.h"
#include "frame/mainframe.h"
#include "frame/statusbar.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"
#include "platform/system/usersettings.h"
#include "platform/window/window.h"
#include "view/draw/displaygrid.h"

namespace {

using platform::LResult;

constexpr char kUserStoreMaker[] = "Tessaloom";
constexpr char kWindowSizeSection[] = "Window Size";
constexpr char kMainMenuName[] = "IDR_MAINFRAME";

// The bar flags written to (and read from) "<section>" "Show", in the order
// they are written; the Coord Bar's value (null here) is kept as it was read.
using BarShowFlags = CMainFrame::BarShowFlags;
struct ShowFlag {
  const char* section;
  bool BarShowFlags::*flag;
};
constexpr ShowFlag kShowFlags[] = {
    {"Tool Bar", &BarShowFlags::toolBar},         {"Coord Bar", nullptr},
    {"Status Bar", &BarShowFlags::statusBar},     {"Command Tool", &BarShowFlags::commandTool},
    {"Color Tool", &BarShowFlags::colorTool},     {"View Tool", &BarShowFlags::viewTool},
    {"Snap Tool", &BarShowFlags::snapTool},       {"Material Tool", &BarShowFlags::materialTool},
    {"Tool Tips", &BarShowFlags::toolTips},       {"ScrollBar", &BarShowFlags::scrollBars},
};

std::string CommandLineKey(int n) {
  char key[16];
  std::snprintf(key, sizeof key, "CmdLine%02d", n);
  return key;
}

bool ServingEmbedding() {
  const CHALVApp* app = HalvApp();
  return app && app->m_startup.embedded;
}

}  // namespace

// ---- Window placement in the per-user store ---------------------------------------------

bool WriteWindowPlacement(platform::UserSettings& store, const platform::WindowPlacement& placement) {
  // One rewrite of the store's file for all six keys.
  platform::ProfileFile file = store.Batch();
  const auto put = [&file](std::string_view key, int value) {
    file.WriteString(kWindowSizeSection, key, std::to_string(value));
  };
  put("Left", placement.normal.left);
  put("Top", placement.normal.top);
  put("Right", placement.normal.right);
  put("Bottom", placement.normal.bottom);
  put("Icon", placement.minimized ? 1 : 0);
  put("Max", placement.maximized ? 1 : 0);
  return file.Save();
}

std::optional<platform::WindowPlacement> ReadWindowPlacement(const platform::UserSettings& settings) {
  const platform::UserSettings store = settings.Snapshot();
  if (!store.HasSection(kWindowSizeSection)) return std::nullopt;
  platform::WindowPlacement p;
  p.normal.left = store.GetInt(kWindowSizeSection, "Left", 0);
  p.normal.top = store.GetInt(kWindowSizeSection, "Top", 0);
  p.normal.right = store.GetInt(kWindowSizeSection, "Right", 0);
  p.normal.bottom = store.GetInt(kWindowSizeSection, "Bottom", 0);
  p.minimized = store.GetInt(kWindowSizeSection, "Icon", 0) != 0;
  p.maximized = store.GetInt(kWindowSizeSection, "Max", 0) != 0;
  return p;
}

platform::UserSettings CMainFrame::UserStore() const {
  if (!m_strUserStoreFile.empty()) return platform::UserSettings(m_strUserStoreFile);
  const CHALVApp* app = HalvApp();
  return platform::UserSettings(kUserStoreMaker, app ? app->GetAppTitle() : std::string("Halvorine"));
}

// ---- Messages -----------------------------------------------------------------------------

LResult CMainFrame::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  switch (message) {
    case platform::kWmCommand: return OnCommand(wParam, lParam) ? 1 : 0;
    case platform::kWmTimer: OnTimer(static_cast<unsigned>(wParam)); return 0;
    case platform::kWmActivateApp:
      if (wParam == platform::kActivateAppPressed) {
        // The user works in this copy: it answers automation clients as the
        // active one even when the desktop's focus changes went unseen.
        if (CHALVApp* app = HalvApp(); app && app->m_automation.server) app->m_automation.server->UserPressed();
        return 0;
      }
      OnActivateApp(wParam != 0);
      return 0;
    case platform::kWmCreate: return OnCreate();
    case platform::kWmSize: OnSize(wParam); return 0;
    // The option box's strip stays over the drawing area.
    case platform::kWmMove: PlaceCommandDialog(); return 0;
    case platform::kWmClose: OnClose(); return 0;
    case platform::kWmDestroy: OnDestroy(); return 0;
    case platform::kWmQueryEndSession: return OnQueryEndSession() ? 1 : 0;
    default:
      if (IsHotToolFileMessage(message))
        return OnHotToolFileMessage(message, static_cast<int>(wParam), static_cast<int>(lParam & 0xFFFF));
      return 0;
    case kMsgInfoBoxRefresh:
      m_infoRefresh.posted = false;
      RefreshInfoBox();
      return 0;
    case kMsgAddHotToolboxButton:
      return OnAddHotToolboxButton(static_cast<std::int32_t>(wParam), static_cast<int>(lParam & 0xFFFF));
    case platform::kWmMdiActivate:
      if (m_onMdiActivate) m_onMdiActivate(static_cast<platform::WindowHandle>(wParam), static_cast<platform::WindowHandle>(lParam));
      return 0;
  }
}

bool CMainFrame::LoadFrame() {
  if (m_pFrameWindow) return true;
  if (m_bConstructionFailed) return false;
  if (!Loop()) return false;
  m_pFrameWindow = std::make_unique<platform::FrameWindow>(*Loop(), Handle());
  if (const CHALVApp* app = HalvApp()) m_pFrameWindow->SetTitle(app->GetAppTitle());
  if (SendTo(Handle(), platform::kWmCreate, 0) == -1) {
    m_pFrameWindow.reset();
    return false;
  }
  if (m_menuBar.items.empty())
    if (const platform::MenuResource* menu = platform::FindMenuResource(kMainMenuName)) m_menuBar = *menu;
  m_pFrameWindow->SetMenu(m_menuBar);
  m_pFrameWindow->SetMenuUpdateHandler([this](platform::MenuItemState& item) {
    CommandUpdateState state;
    state.id = item.id;
    state.checked = item.checked;
    if (!RouteCommandUpdate(state)) {
      const CHALVApp* app = HalvApp();
      state.enabled = !(app && app->IsCommandBlocked(item.id, 1, nullptr));
    }
    item.enabled = state.enabled;
    item.checked = state.checked;
  });
  CreatePromptBar();
  return true;
}

// The status bar of the window: pane 0 the prompt, pane 1 the entered-point
// count, pane 2 the zoom; it starts with the idle text.
void CMainFrame::CreatePromptBar() {
  m_ownStatusBar =
      std::make_unique<CHVStatusBar>(kStatusBarId, std::vector<int>{0, kPointCountPaneWidth, kZoomPaneWidth});
  m_pFrameWindow->AttachStatusBar(*m_ownStatusBar);
  m_pStatusBar = m_ownStatusBar.get();
  m_ownStatusBar->SetPaneText(0, platform::ResString(kIdleTextId, "Ready"));
}

void CMainFrame::ShowCommandPrompt(std::uint32_t commandId, const std::string* text) {
  PromptContext context;
  context.document = GetActiveChildDocument();
  context.statusBar = m_pStatusBar;
  context.showStatusBar = m_barShown.statusBar;
  context.macroPrompt = m_strMacroPrompt;
  m_commandPrompt.Show(context, commandId, text);
}

LResult CMainFrame::OnCreate() {
  if (m_bConstructionFailed) return -1;
  // A program started for a container gets its bars when its item shows.
  if (!ServingEmbedding()) CreateControlBars(m_barShown.toolTips);
  // The other control bars, the tablet context and the digitizer menus are
  // made by their own code once it exists.
  CreateInputBars();
  return 0;
}

void CMainFrame::OnSize(platform::WParam /*sizeType*/) {
  // The bar layout kept over a minimise belongs to the bars' code.
  PlaceCommandDialog();
  if (m_barShown.coordBar == -1) m_barShown.coordBar = ReadIniInt("Coord Bar", "Show", 1);
}

void CMainFrame::OnTimer(unsigned id) {
  if (id == kTimerClickWindow) {
    KillFrameTimer(kTimerClickWindow);
    m_bClickWindow = false;
  } else if (id == kTimerAutoSave) {
    KillFrameTimer(kTimerAutoSave);
    if (IsAutoSaveOn()) m_autoSave.pending = true;
  }
}

void CMainFrame::StartClickWindow() {
  if (m_bClickWindow) KillFrameTimer(kTimerClickWindow);
  m_bClickWindow = true;
  SetFrameTimer(kTimerClickWindow, kClickWindowMs);
}

bool CMainFrame::IsAutoSaveOn() const {
  if (const CHALVDoc* doc = GetActiveChildDocument()) {
    if (doc->m_embedding.createdForContainer) return false;
  } else if (m_bEmbedding || ServingEmbedding()) {
    return false;
  }
  return m_autoSave.mode != 0;
}

bool CMainFrame::StartAutoSaveTimer() {
  if (!IsAutoSaveOn() || m_autoSave.minutes <= 0) return false;
  return SetFrameTimer(kTimerAutoSave, static_cast<unsigned>(m_autoSave.minutes) * 60000u);
}

bool CMainFrame::RestartAutoSaveTimer() {
  KillFrameTimer(kTimerAutoSave);
  return StartAutoSaveTimer();
}

AutoSaveIdleResult CMainFrame::AutoSaveIdle(std::span<AutoSaveTarget* const> documents) {
  const std::int32_t minutes = IsAutoSaveOn() ? m_autoSave.minutes : 0;
  AutoSaveIdleResult result = AutoSaveIdleStep(minutes, m_autoSave.pending, documents);
  if (result.timerMs != 0) SetFrameTimer(kTimerAutoSave, result.timerMs);
  return result;
}

void CMainFrame::OnActivateApp(bool active) {
  if (GetActiveChildDocument() && GetActiveChildView()) {
    if (active && m_macroWait.waitCode == kMacroWaitActivate) {
      if (TargetExists(m_macroWait.runnerWindow))
        PostTo(m_macroWait.runnerWindow, platform::kWmCommand, platform::MakeCommandWParam(kCmdMacroFinished, 0));
      m_macroWait.waitCode = 0;
    } else if (!active && m_macroWait.waitCode == kMacroWaitDeactivate) {
      PostTo(Handle(), platform::kWmCommand, platform::MakeCommandWParam(kCmdMacroDeactivated, 0));
      m_macroWait.waitCode = 0;
    }
  }
  m_bAppActive = active;
  if (CHALVApp* app = HalvApp(); app && app->m_automation.server) app->m_automation.server->AppActivated(active);
}

bool CMainFrame::SaveAllModified() {
  CHALVApp* app = HalvApp();
  if (!app || !app->m_pDocTemplate) return true;
  const CHALVDocTemplate& drawings = *app->m_pDocTemplate;
  for (std::size_t i = 0; i < drawings.DocumentCount(); ++i)
    if (!drawings.Document(i)->SaveModified()) return false;
  return true;
}

bool CMainFrame::OnQueryEndSession() {
  if (!SaveAllModified()) return false;
  // The session ends without further questions: no drawing is offered for
  // saving again by the close.
  if (CHALVDoc* doc = GetActiveChildDocument()) doc->SetModifiedFlag(false);
  if (CHALVApp* app = HalvApp(); app && app->m_pDocTemplate)
    for (std::size_t i = 0; i < app->m_pDocTemplate->DocumentCount(); ++i)
      app->m_pDocTemplate->Document(i)->SetModifiedFlag(false);
  SendTo(Handle(), platform::kWmClose, 0);
  return true;
}

// ---- Closing and settings at exit ------------------------------------------------------------

void CMainFrame::OnClose() {
  if (m_bDestroyed) return;
  // A render pumping the loop stops first; the close comes again then.
  if (HoldCloseForLongRun([this] { PostTo(Handle(), platform::kWmClose, 0); })) return;
  if (CHALVApp* app = HalvApp()) app->m_macro.recording = false;
  // Every modified drawing is asked about before anything closes; Cancel or
  // a save that failed keeps the program and all its drawings. A forced end
  // (an interrupt or hang-up signal) has nobody to ask.
  if (!(Loop() && Loop()->IsTerminationRequested()) && !SaveAllModified()) return;
  WriteSymbolDialogRect();
  SendTo(Handle(), platform::kWmDestroy, 0);
}

void CMainFrame::OnDestroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  {
    IniBatch batch;
    if (!ServingEmbedding()) {
      if (m_pFrameWindow) {
        platform::UserSettings store = UserStore();
        WriteWindowPlacement(store, m_pFrameWindow->GetPlacement());
        WriteBarLayout();
      }
      if (m_bHotToolboxesRead) {
        platform::UserSettings store = UserStore();
        WriteHotToolboxes(store);
      }
      WriteFrameSettings();
    }
    WriteColorTable();
    WriteCommandLineHistory();
    WriteStoredViews();
    batch.Commit();
  }
  // The drawings' windows live inside the frame's: they go before it and
  // its bars do, so that none is left pointing at a window that is gone.
  if (CHALVApp* app = HalvApp(); app && app->m_pDocTemplate) app->m_pDocTemplate->DestroyAllWindows();
  m_pCoordBar = nullptr;
  m_pViewToolbox = nullptr;
  m_pMainToolBar = nullptr;
  m_pCommandToolbox = nullptr;
  m_pColorToolbox = nullptr;
  m_pSnapToolbox = nullptr;
  m_pMaterialToolbox = nullptr;
  m_toolboxBars.reset();
  m_ownMainToolBar.reset();
  m_ownCoordBar.reset();
  m_ownViewBar.reset();
  CloseMacroToolbox();
  for (int slot = 0; slot < kHotToolboxSlots; ++slot) DeleteHotToolbox(slot);
  m_pFrameWindow.reset();
  CHALVApp* app = HalvApp();
  if (app && app->m_pMainWnd == this && Loop()) Loop()->PostQuitMessage(0);
}

bool CMainFrame::WriteFrameSettings() {
  // A coordinate-bar flag never read is read now, so that it is written back
  // as it stood.
  if (m_barShown.coordBar == -1) m_barShown.coordBar = ReadIniInt("Coord Bar", "Show", 1);
  bool ok = true;
  for (const ShowFlag& f : kShowFlags) {
    const std::int32_t value = f.flag ? (m_barShown.*f.flag ? 1 : 0) : m_barShown.coordBar;
    ok = WriteIniInt(f.section, "Show", value) && ok;
  }
  ok = WriteIniInt("General Options", "OffScreenBitmap", m_bOffScreenBitmap ? 1 : 0) && ok;
  ok = WriteIniInt("General Options", "ShowToolTips", m_bShowToolTips ? 1 : 0) && ok;
  ok = WriteIniInt("Auto Save", "Save", m_autoSave.mode) && ok;
  ok = WriteIniInt("Auto Save", "Minutes", m_autoSave.minutes) && ok;
  return ok;
}

bool CMainFrame::WriteCommandLineHistory() {
  bool ok = true;
  const int count = static_cast<int>(m_commandLineHistory.size());
  for (int n = 0; n < count; ++n)
    ok = WriteIniString("Command Line", CommandLineKey(n), m_commandLineHistory[static_cast<std::size_t>(n)]) && ok;
  // Keys of a longer history written earlier would come back as lines.
  for (int n = count; n < kCommandLineHistoryMax; ++n) ok = RemoveIniKey("Command Line", CommandLineKey(n)) && ok;
  return ok;
}

bool CMainFrame::WriteSymbolDialogRect() {
  bool ok = WriteIniInt("Symbol Dialog", "top", m_symbolLibrary.windowRect[1]);
  ok = WriteIniInt("Symbol Dialog", "bottom", m_symbolLibrary.windowRect[3]) && ok;
  ok = WriteIniInt("Symbol Dialog", "left", m_symbolLibrary.windowRect[0]) && ok;
  ok = WriteIniInt("Symbol Dialog", "right", m_symbolLibrary.windowRect[2]) && ok;
  return ok;
}
