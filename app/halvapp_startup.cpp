// Start-up, idle work and shut-down of the application object.

#include <sys/sysinfo.h>


#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "automation/host/automationserver.h"
#include "platform/system/trace.h"
#include "commands/edit/recorder.h"
#include "app/splash.h"
#include "platform/window/application.h"
#include "ui/dialogs/about/aboutdialog.h"
#include "app/settingsfile.h"
#include "app/coresettings.h"
#include "app/commandroads.h"
#include "document/completionbuilders.h"
#include "document/docfile.h"
#include "document/halvdoc.h"
#include "frame/bars/buttonimages.h"
#include "frame/hatchpatterns.h"
#include "frame/mainframe.h"
#include "platform/draw/buttonstrip.h"
#include "platform/system/aheadwork.h"
#include "platform/window/clipboard.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"
#include "platform/system/usersettings.h"
#include "platform/window/window.h"
#include "view/pick/pickindex.h"

namespace {

// Maker folder of the per-user store.
constexpr const char* kMakerKey = "Tessaloom";
// Bar-state sections of the per-user store.
constexpr const char* kBarSummarySection = "General-Summary";
constexpr const char* kBarSectionFormat = "General-Bar%d";

// Strings.
constexpr unsigned kMsgNoMemory = 64381;
constexpr unsigned kCharSetModeString = 108;
constexpr unsigned kShortAppNameString = 410;
constexpr unsigned kAboutAtStartString = 73;
constexpr unsigned kTipsFileString = 589;
constexpr std::uint16_t kCmdTipOfTheDay = 10720;
// The playback's stop request that Exit leaves.
constexpr std::int32_t kStopRequestedByExit = 2;
constexpr unsigned kClipboardFormatString = 101;
constexpr unsigned kMsgEmbeddingUnavailable = 64990;
constexpr unsigned kMsgAutomationUnavailable = 64991;

// Commands posted at the end of start-up.
constexpr std::uint16_t kCmdRunStartupExecutable = 11999;
constexpr std::uint16_t kCmdRunStartupMacro = 11499;
constexpr std::uint16_t kCmdAbout = 57664;

// Memory the program wants at hand: 40 MB of physical memory and swap, or
// one block of that size that can really be had.
constexpr unsigned long long kMinFreeKilobytes = 40960;
constexpr std::size_t kMemoryProbeBytes = 40u * 1048576u;

// Idle count from which the application does its own idle work.
constexpr long kAppIdleCount = 100;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool IsSwitchStart(std::string_view line) { return !line.empty() && (line[0] == '-' || line[0] == '/'); }

bool StringReads(unsigned id, std::string_view value) {
  std::string text;
  return platform::LoadResString(id, text) && text == value;
}

bool EnoughMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return true;  // nothing known: do not refuse
  const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
  const unsigned long long freeKb = (info.freeram + info.bufferram + info.freeswap) * unit / 1024;
  if (freeKb >= kMinFreeKilobytes) return true;
  void* probe = std::malloc(kMemoryProbeBytes);
  if (!probe) return false;
  std::free(probe);
  return true;
}

// Deletes "General-Summary" and, only when that went, "General-Bar0",
// "General-Bar1", ... up to the first that cannot be deleted.
void ResetBarLayout(platform::UserSettings& store) {
  if (!store.DeleteSection(kBarSummarySection)) return;
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, kBarSectionFormat, n);
    if (!store.DeleteSection(name)) break;
  }
}

// The application's commands: File Exit closes the main frame (whose
// destruction ends the message loop), About shows the About box.
class AppCommands : public FrameCommandHandler {
 public:
  AppCommands(CHALVApp& app, CMainFrame& frame) : app_(app), frame_(frame) { frame_.AddCommandHandler(this); }
  ~AppCommands() override { frame_.RemoveCommandHandler(this); }
  bool HandleCommand(std::uint16_t commandId, std::uint16_t /*origin*/) override {
    if (commandId == kCmdAppExit) {
      if (BeforeExit()) frame_.Loop()->SendMessage(frame_.Handle(), platform::kWmClose, 0, 0);
      return true;
    }
    if (commandId == kCmdAbout) {
      app_.OnAppAbout();
      return true;
    }
    return false;
  }
  bool UpdateCommand(CommandUpdateState& state) override {
    return state.id == kCmdAppExit || state.id == kCmdAbout;  // always enabled
  }

 private:
  // Exit's steps before the frame closes: a running animation playback is
  // only stopped (false: the program goes on); the command file being
  // recorded is closed (paused or not: left open it would lose what was
  // written last) and recording ends, with its toolbox; every drawing an
  // auto-save marked unmodified counts as modified again, so that closing
  // asks to save it.
  bool BeforeExit() {
    if (CHALVDoc* doc = app_.GetCurrentDocument(); doc && doc->m_animation.playing) {
      doc->m_animation.playing = false;
      doc->m_nCloseAfterStop = kStopRequestedByExit;
      return false;
    }
    CHALVApp::MacroState& macro = app_.m_macro;
    if (macro.recordFile) std::fclose(macro.recordFile);
    macro.recordFile = nullptr;
    macro.recording = false;
    macro.recordPaused = false;
    frame_.CloseMacroToolbox();
    if (app_.m_pDocTemplate)
      for (std::size_t i = 0; i < app_.m_pDocTemplate->DocumentCount(); ++i) {
        CHALVDoc* doc = app_.m_pDocTemplate->Document(i);
        if (!doc->m_save.autoSaved) continue;
        doc->SetModifiedFlag(true);
        doc->m_save.autoSaved = false;
      }
    return true;
  }

  CHALVApp& app_;
  CMainFrame& frame_;
};

}  // namespace

platform::ClipboardFormat AppClipboardFormat() {
  return platform::RegisterClipboardFormat(platform::ResString(kClipboardFormatString, "Halvorine 97"));
}

bool CHALVApp::HasDisplay() {
  return platform::HaveWindowSystem();
}

StartCommandLine CHALVApp::ParseCommandLine(std::string_view line) {
  StartCommandLine cl;
  if (IsSwitchStart(line)) {
    const std::string_view rest = line.substr(1);
    static constexpr struct {
      const char* name;
      StartCommandLine::Switch value;
    } kSwitches[] = {{"REGSERVER", StartCommandLine::Switch::kRegServer},
                     {"UNREGSERVER", StartCommandLine::Switch::kUnregServer},
                     {"RESET", StartCommandLine::Switch::kReset},
                     {"NEW", StartCommandLine::Switch::kNew}};
    for (const auto& s : kSwitches) {
      if (EqualsNoCase(rest, s.name)) {
        cl.switchName = s.value;
        return cl;
      }
    }
    // The server switches are taken out of the line, which is then empty.
    if (EqualsNoCase(rest, "Embedding")) {
      cl.embedding = true;
      return cl;
    }
    if (EqualsNoCase(rest, "Automation")) {
      cl.automation = true;
      return cl;
    }
    if (!rest.empty() && (rest[0] == 'e' || rest[0] == 'E')) {
      cl.noDrawing = true;
      return cl;
    }
  }
  cl.fileName = std::string(line);
  return cl;
}

namespace {

// The four switches that end the run; nullopt when the line holds none.
std::optional<bool> RunEndingSwitch(CHALVApp& app, StartCommandLine::Switch name, const std::string& folder) {
  switch (name) {
    case StartCommandLine::Switch::kRegServer:
      app.m_startup.switchRan = true;
      return app.RegisterServer(1) != 0;
    case StartCommandLine::Switch::kUnregServer: {
      platform::UserSettings(kMakerKey, platform::ResString(kShortAppNameString, "Halvorine 97")).DeleteAll();
      app.m_startup.switchRan = true;
      // The keyboard file, the menu script and the key-to-file file go with
      // the registration.
      app.BuildSettingsFilePaths(folder);
      std::remove(app.GetSettingsFilePath(kAcceleratorFile).c_str());
      std::remove(app.GetSettingsFilePath(kMenuScriptFile).c_str());
      std::remove(app.GetSettingsFilePath(kKeyFile).c_str());
      return app.RegisterServer(0) != 0;
    }
    case StartCommandLine::Switch::kReset: {
      platform::UserSettings store(kMakerKey, app.GetAppTitle());
      ResetBarLayout(store);
      app.m_startup.switchRan = true;
      return true;  // no main window: the loop ends at once
    }
    case StartCommandLine::Switch::kNew:
      platform::UserSettings(kMakerKey, app.GetAppTitle()).DeleteAll();
      app.m_startup.switchRan = true;
      return true;
    case StartCommandLine::Switch::kNone:
      break;
  }
  return std::nullopt;
}

// Steps 19 to 22: the main frame, its hatch patterns, its window and its
// accelerator tables; false ends the start.
bool CreateMainFrame(CHALVApp& app) {
  if (!app.m_pMainWnd) {
    app.m_pOwnedMainFrame = std::make_unique<CMainFrame>();
    app.m_pMainWnd = app.m_pOwnedMainFrame.get();
  }
  CMainFrame& frame = *app.m_pMainWnd;
  if (frame.ConstructionFailed()) return false;
  app.m_pAppCommands = std::make_unique<AppCommands>(app, frame);
  // ==== FILECMD: the file, drawing and view command handlers ====
  app.CreateFrameCommandHandlers(frame);
  // ==== end FILECMD ====
  if (!LoadStartupHatchPatterns(frame.m_patternTables)) return false;
  // The window needs a display; without one (tests, tools) the frame object
  // works alone.
  if (CHALVApp::HasDisplay() && !frame.LoadFrame()) return false;
  if (platform::FrameWindow* window = frame.Window()) {
    // The bar controls' table (IDR_ACCELERATOR3) is swapped in by a control
    // while it has the focus: among the frame's own its Del would take the
    // key from Erase.
    std::vector<platform::AcceleratorTable> tables;
    for (const char* name : {"IDR_ACCELERATOR2", "IDR_ACCELERATOR1", "IDR_ACCELERATOR4", "IDR_ACCELERATOR5"}) {
      if (const platform::AcceleratorTable* t = platform::FindAcceleratorTable(name)) tables.push_back(*t);
    }
    window->SetAcceleratorTables(std::move(tables));
  }
  // The template must name its file type.
  return !app.m_pDocTemplate->GetDocString(5).empty();
}

// Steps 35 and 36: the start-up programs (only with an active drawing) and
// the About box; false when one was posted (no tip of the day then).
bool PostStartupPrograms(CHALVApp& app) {
  bool none = true;
  const std::string& defaults = app.GetSettingsFilePath(kDefaultsFile);
  const struct {
    const char* key;
    std::uint16_t command;
  } kPrograms[] = {{"Executable", kCmdRunStartupExecutable}, {"Tarquell", kCmdRunStartupMacro}};
  for (const auto& p : kPrograms) {
    if (platform::ProfileReadString("Startup Program", p.key, "", defaults).empty()) continue;
    if (!app.m_pMainWnd->GetActiveChildDocument()) continue;
    none = false;
    app.PostFrameCommand(p.command);
  }
  if (StringReads(kAboutAtStartString, "1")) {
    none = false;
    app.PostFrameCommand(kCmdAbout);
  }
  return none;
}

}  // namespace

bool CHALVApp::InitInstance() {
  m_startup.exitCode = 0;
  // The start reads its settings file some hundred times: each unchanged
  // file is read once.
  const platform::ProfileReadScope settingsReads;
  const StartCommandLine cl = ParseCommandLine(m_strCommandLine);
  const std::string folder = m_strProgramFolder.empty() ? platform::ProgramFolder() : m_strProgramFolder;
  if (std::optional<bool> ended = RunEndingSwitch(*this, cl.switchName, folder)) return *ended;

  // 1. Memory check.
  if (!EnoughMemory()) {
    ShowMessageBox(kMsgNoMemory, platform::kMbOk);
    return false;
  }
  // 5, 6. Server switches: nothing here embeds the program's drawings; a run
  // started for automation serves its client without a splash window, a
  // first drawing or a shown main window.
  m_startup.automated = cl.automation;
  if (cl.embedding) {
    ShowMessageBox(kMsgEmbeddingUnavailable, platform::kMbOk);
    m_startup.exitCode = 1;
    return false;
  }
  // 10. The splash window, until the main frame is built.
  if (!cl.automation) ShowStartupSplash(*this);
  // 8. Character-set mode.
  std::string charSet;
  if (platform::LoadResString(kCharSetModeString, charSet)) {
    m_nCharSetMode = charSet == "128" ? 2 : charSet == "136" ? 1 : 0;
    InitDefaultFont(m_defaultFont);
  }
  // The drawing commands' builders, which the completion calls by id, and
  // the option boxes the commands open.
  RegisterCommandRoads();
  // The completion's copy into the command file while the recorder records.
  SetCommandRecorder([](std::FILE* file, std::uint16_t commandId, int argument) {
    if (CHALVApp* app = HalvApp())
      recorder::RecordBlock(*app, app->GetCurrentDocument(), file, commandId, argument);
  });
  // 11, 12. Document template and the private clipboard format.
  m_pDocTemplate = std::make_unique<CHALVDocTemplate>(CHALVDocTemplate::kResourceId);
  RegisterPrivateClipboardFormat();
  // 14, 13. Settings-file paths, then the cursors (the wait cursor's file is
  // one of those paths).
  BuildSettingsFilePaths(folder);
  LoadCursors();
  // 15, 16. Search paths and settings.
  for (int list = 0; list < kSearchPathListCount; ++list) LoadSearchPaths(list);
  LoadSettings();
  m_startup.settingsLoaded = true;

  // The bars' button pictures decode on a thread of their own while the
  // frame makes its first bars (each waits for its own); the end of the
  // start joins it.
  const platform::AheadWork barPictures(
      [strips = StartupBarStrips(CurrentButtonMode(this))] { platform::PrepareButtonStrips(strips); });
  if (!CreateMainFrame(*this)) return false;

  // 24. The automation server, on the user's session bus; without one
  // automation is off (a run started for it then ends).
  std::string automationOff;
  m_automation.server = automation::AutomationServer::Start(*this, &automationOff);
  if (!m_automation.server) {
    platform::Trace("automation is off: %s\n", automationOff.c_str());
    if (cl.automation) {
      ShowMessageBox(kMsgAutomationUnavailable, platform::kMbOk);
      m_startup.exitCode = 1;
      return false;
    }
  } else if (cl.automation) {
    // The run lasts as long as the bus it serves on.
    m_automation.server->OnBusGone([this] {
      if (m_pMainWnd) m_messageLoop.PostMessage(m_pMainWnd->Handle(), platform::kWmClose, 0, 0);
    });
  }

  // 27. Window placement, then the window is shown.
  RestoreWindowPlacement();
  if (platform::FrameWindow* window = m_pMainWnd->Window(); window && !cl.automation) window->Show();

  // 28, 29. First drawing.
  bool showTip = m_nShowTipsAtStart != 0 && !cl.automation;
  if (cl.fileName.empty()) {
    if (!cl.noDrawing && !cl.automation) OnFileNew();
  } else {
    // The splash window goes before the file is read: its picture is not
    // held beside the drawing's tables.
    OnCloseSplash();
    showTip = false;
    OpenDocumentFile(cl.fileName.c_str());
  }

  // 30. The user's keys and menus: the keyboard file (which loads the menu
  // script too) while the Keyboard page is there, else the menu script
  // alone while the Menu page is.
  if (m_nPagePos[kPageKeyboard] > 0) {
    m_pMainWnd->LoadKeyboardAccelerators(true);
  } else if (m_nPagePos[kPageMenu] > 0) {
    m_pMainWnd->LoadMenuScript();
    m_pMainWnd->UpdateMenuAcceleratorTexts();
  }

  // 31, 32. Auto-save timer; start-up is complete: idle work and command
  // checks may now look at the drawings.
  m_pMainWnd->StartAutoSaveTimer();
  m_startup.complete = true;

  // 33. The custom (hot) toolboxes, made with the bars or else now (each
  // builds its buttons and images once); bars need the frame's window.
  if (m_pMainWnd->Window()) m_pMainWnd->CreateHotToolboxes(m_pMainWnd->m_barShown.toolTips);
  // 34. The splash window closes.
  OnCloseSplash();

  // 35, 36, 38. Start-up programs, About, and the tip of the day (its dialog
  // comes with the tool dialogs; the tips file is looked for already).
  showTip = PostStartupPrograms(*this) && showTip;
  m_startup.tipPending = showTip && platform::FileExists(FindProgramDataFile(folder, platform::ResString(kTipsFileString, "HV97TIPS.TXT")));
  // The tip comes up from the message loop, over the shown frame.
  if (m_startup.tipPending) PostFrameCommand(kCmdTipOfTheDay);

  // 39. Let the window paint; the posted commands run from the message loop.
  platform::ProcessPendingEvents();

  // 40. Select mode.
  m_n2DSelect = ReadIniInt("Select Mode", "2DSelect", 1);
  m_n2DSelectCopy1 = m_n2DSelect;
  m_n2DSelectCopy2 = m_n2DSelect;
  m_nPointSelect = ReadIniInt("Select Mode", "PointSelect", 0);
  PostFrameCommand(m_n2DSelect != 0 ? kCmdSelectMode2D : kCmdSelectMode3D);
  return true;
}

bool CHALVApp::OnIdle(long count) {
  if (count < kAppIdleCount) return true;
  if (!m_startup.complete) return false;
  if (!m_startup.heapTrimmed) {
    // Start-up's passing allocations (pictures decoded, bars laid out) leave
    // free room inside the heap that stays resident until given back.
    m_startup.heapTrimmed = true;
    platform::MemCompact(0);
  }
  if (m_bRedrawMenuBar) {
    m_bRedrawMenuBar = false;
    RedrawMenuBar();
  }
  RunFrameAutoSave();
  // Bar buttons follow what their commands may do now.
  if (m_pMainWnd) m_pMainWnd->UpdateBarButtons();
  // The Info box follows the selection and the edits of every command.
  if (m_pMainWnd) m_pMainWnd->RefreshInfoBoxWhenChanged();
  // So does the Texture Mapping dialog.
  if (m_pMainWnd) m_pMainWnd->RefreshTexMapDialogWhenChanged();
  // The selection filter shows the active drawing's criteria.
  if (m_pMainWnd) m_pMainWnd->RefreshObjectDialogsWhenChanged();
  // A large drawing's pick index is laid out while nothing waits, a slice
  // at a time, so that the first pick after an edit finds it ready.
  if (m_pMainWnd)
    if (CHALVView* view = m_pMainWnd->GetActiveChildView()) return PreparePickIndex(*view);
  return false;
}

int CHALVApp::ExitInstance() {
  // Clients lose the program's objects before the drawings go.
  m_automation.server.reset();
  // An auto-save copy stays for the next start only where it holds work the
  // drawing's file lacks: a drawing saved (or never changed) leaves none, nor
  // one whose changes its user declined (no auto-save since).
  if (m_pDocTemplate) {
    for (std::size_t i = 0; i < m_pDocTemplate->DocumentCount(); ++i) {
      CHALVDoc* doc = m_pDocTemplate->Document(i);
      const bool nothingLost = !doc->IsModified() && !doc->m_save.autoSaved;
      if (nothingLost || doc->m_save.declinedToSave) doc->DeleteAutoSaveFile();
    }
  }
  // Drawings first (they may reach the frame), then the frame.
  m_pDocTemplate.reset();
  ReleaseFrameCommandHandlers();  // FILECMD: before the frame goes
  m_pAppCommands.reset();
  if (m_pOwnedMainFrame) {
    if (m_pMainWnd == m_pOwnedMainFrame.get()) m_pMainWnd = nullptr;
    m_pOwnedMainFrame.reset();
  }
  return m_startup.exitCode;
}

bool CHALVApp::WriteSettingsAtExit() {
  if (m_startup.switchRan || !m_startup.settingsLoaded) return false;
  for (int list = 0; list < kSearchPathListCount; ++list) SaveSearchPaths(list);
  SaveSettingsAtExit();
  m_startup.settingsLoaded = false;  // once per run
  return true;
}

int CHALVApp::RestoreWindowPlacement() {
  const platform::Rect screen = platform::ScreenRect();
  // Read once: the store's file also holds the custom toolboxes.
  const platform::UserSettings store =
      (m_pMainWnd ? m_pMainWnd->UserStore() : platform::UserSettings(kMakerKey, GetAppTitle())).Snapshot();
  const int icon = store.GetInt("Window Size", "Icon", 0);
  const int max = store.GetInt("Window Size", "Max", 1);
  m_startup.showCommand = icon ? kShowMinimized : max ? kShowMaximized : kShowNormal;
  m_windowPlacement.left = store.GetInt("Window Size", "Left", 0);
  m_windowPlacement.top = store.GetInt("Window Size", "Top", 0);
  m_windowPlacement.right = store.GetInt("Window Size", "Right", screen.Width());
  m_windowPlacement.bottom = store.GetInt("Window Size", "Bottom", screen.Height());
  m_windowPlacement.restoreMaximized = max != 0;

  platform::FrameWindow* window = m_pMainWnd ? m_pMainWnd->Window() : nullptr;
  if (!window) return 0;
  platform::WindowPlacement placement;
  placement.normal = {m_windowPlacement.left, m_windowPlacement.top, m_windowPlacement.right,
                      m_windowPlacement.bottom};
  placement.minimized = icon != 0;
  placement.maximized = !icon && max != 0;
  window->SetPlacement(placement);
  return 1;
}

bool CHALVApp::PostFrameCommand(std::uint16_t commandId) {
  if (!m_pMainWnd) return false;
  return m_messageLoop.PostMessage(m_pMainWnd->Handle(), platform::kWmCommand,
                                   platform::MakeCommandWParam(commandId, platform::kOriginMenu), 0);
}

void CHALVApp::RedrawMenuBar() {
  if (platform::FrameWindow* window = m_pMainWnd ? m_pMainWnd->Window() : nullptr) window->UpdateMenuItems();
}

void CHALVApp::RunFrameAutoSave() {
  if (!m_pMainWnd || !m_pMainWnd->IsAutoSaveOn() || !m_pMainWnd->m_autoSave.pending) return;
  std::vector<CHALVDoc*> drawings;
  if (m_pDocTemplate) {
    for (std::size_t i = 0; i < m_pDocTemplate->DocumentCount(); ++i) drawings.push_back(m_pDocTemplate->Document(i));
  }
  RunDocumentAutoSave(*m_pMainWnd, drawings);
}

void CHALVApp::OnAppAbout() {
  // Without windows the box is only its title.
  if (!platform::HaveWindowSystem()) {
    ShowMessageBox(GetAppTitle(), platform::kMbOk);
    return;
  }
  CAboutDialog about(m_messageLoop, m_pMainWnd ? m_pMainWnd->Window() : nullptr);
  ModalScope modal(m_pMainWnd);
  about.DoModal();
}

void CHALVApp::RegisterPrivateClipboardFormat() {
  m_startup.clipboardFormat = AppClipboardFormat().id;
}
