#pragma once
// The main frame: the program's one top-level window object. Besides its
// window (made by LoadFrame when the program runs with a display) it is the
// store of shared user-interface state: the flags that modal boxes and long
// operations share, the command-routing state, the toolbox command tables
// from the string table, the frame palette, the shared work blocks, the
// typed command-line history and the pointers to the control bars. The
// object works without a window (tests, headless use).
//
// Messages reach it as a message target: WM_COMMAND (OnCommand), WM_TIMER,
// WM_ACTIVATEAPP, WM_CLOSE, WM_DESTROY, WM_QUERYENDSESSION, WM_SIZE, ...
//
// Sources: mainframe.cpp (object and start-up tables), cmdrouting.cpp
// (command routing and acknowledgement), framelife.cpp (window life,
// settings at exit, timers, activation), mainframe_wheel.cpp (the mouse
// wheel), mainframe_customize.cpp (the menu bar's tree, the user's key
// table, HV97KEY.SYS and HV97MENU.SYS).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/apphelpers.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "frame/bars/storedviews.h"
#include "frame/hatchpatterns.h"
#include "frame/prompt.h"
#include "platform/memory/memory.h"
#include "platform/draw/image.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/draw/palette.h"
#include "ui/options/menuscript.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

class CHALVDoc;
class CHALVView;
namespace platform {
class BarDocks;
class Bitmap;
class ControlBarWindow;
class Dialog;
enum class DockSide : int;
class FrameWindow;
struct MenuItem;
struct Rect;
class UserSettings;
struct WindowPlacement;
}  // namespace platform

// Control bars and tool windows the frame points to (built by the bar code;
// null while absent).
class CHVStatusBar;
class CHVToolBar;
class WindowCommandHandler;
class CHVNewCoordBar;
class CInfoBoxBar;
class CAnimationBar;
class CHVCmdBar;
struct ToolboxBars;
class CHVColorBar;
class CHVSnapBar;
class CHVMtrlBar;
class CHVViewBar;
class CHVHotToolBar;
class CMacroToolbox;
class CInfoPanel;
class CTexMapDialog;
class CSelectionFilterDialog;
class CObjectEditDialog;
class CTimeLineDialog;
enum class InfoPanelMode : int;

// ---- Command ids and codes the frame itself names ------------------------------
// The frame's own message of a requested Info box refresh.
inline constexpr platform::MsgId kMsgInfoBoxRefresh = platform::kWmUser + 0x155;
inline constexpr std::uint16_t kCmdSelectMode2D = 10000;
inline constexpr std::uint16_t kCmdSelectMode3D = 10001;
inline constexpr std::uint16_t kCmdMacroFinished = 10361;   // to the macro runner: command done
inline constexpr std::uint16_t kCmdMacroTaken = 10369;      // to the macro runner: command taken
inline constexpr std::uint16_t kCmdUserBreak = 10401;
inline constexpr std::uint16_t kCmdFitToWindow = 10521;
inline constexpr std::uint16_t kCmdMacroDeactivated = 10529;
inline constexpr std::uint16_t kCmdCalculator = 10162;
inline constexpr std::uint16_t kCmdAppExit = 57665;
inline constexpr std::uint16_t kCmdHelpIndex = 57666;
inline constexpr std::uint16_t kCmdHelpUsing = 57668;
// Status an automation call gets when its command is refused (busy).
inline constexpr std::uint16_t kAutomationStatusBusy = 60;

// Frame timers.
inline constexpr unsigned kTimerClickWindow = 1000;  // 200 ms after a left click in a view
inline constexpr unsigned kTimerAutoSave = 1001;     // auto-save interval
inline constexpr unsigned kClickWindowMs = 200;

// Macro wait codes set by the macro runner.
inline constexpr std::int32_t kMacroWaitActivate = 5;
inline constexpr std::int32_t kMacroWaitDeactivate = 7;

// State of a command as its update handler sets it.
struct CommandUpdateState {
  std::uint16_t id = 0;
  bool enabled = true;
  bool checked = false;
  bool popup = false;  // the item opens a sub-menu
  void Enable(bool on) { enabled = on; }
  void SetCheck(bool on) { checked = on; }
};

// A receiver of routed commands (the active drawing's handlers, the frame's
// command handlers, ...). Handlers are asked in the order they were added.
class FrameCommandHandler {
 public:
  virtual ~FrameCommandHandler() = default;
  // True when the handler took the command.
  virtual bool HandleCommand(std::uint16_t commandId, std::uint16_t origin) = 0;
  // True when the handler has an update handler for the command (it may then
  // disable it through the state).
  virtual bool UpdateCommand(CommandUpdateState& state) = 0;
};

class CMainFrame;
// The handler of the bar commands (frame/bars/barcommands.cpp).
std::unique_ptr<FrameCommandHandler> MakeBarCommandHandler(CMainFrame& frame);

// The toolbox command lists of the string table.
enum ToolboxList : int {
  kListMainToolbar = 0,   // base 1000
  kListInPlaceToolbar,    // base 1040
  kListSnapToolbox,       // base 1080
  kListColorToolbox,      // base 1120
  kListCommandToolbox,    // base 1200
  kToolboxListCount,
};

// Reads one command list: the string at `base` holds the count, the strings
// at base + 1 .. base + count one id each (0 a separator); strings that are
// missing or do not parse are skipped; at most `capacity` ids are kept.
std::vector<std::int32_t> ReadCommandList(unsigned base, std::size_t capacity,
                                          const std::function<std::optional<std::string>(unsigned)>& lookup);

// The 256 RGB triples of the frame palette (red, green, blue per entry).
std::array<std::uint8_t, 768> BuildFramePaletteTriples();

// Window placement in the per-user store ("Window Size": Left, Top, Right,
// Bottom, Icon, Max). Reading gives nullopt when the section is missing.
bool WriteWindowPlacement(platform::UserSettings& store, const platform::WindowPlacement& placement);
std::optional<platform::WindowPlacement> ReadWindowPlacement(const platform::UserSettings& store);

namespace frame_detail {
// Gives the frame its message loop before its target base is built: the
// application's loop, or one of its own when there is no application.
class FrameLoopHolder {
 protected:
  FrameLoopHolder();
  ~FrameLoopHolder();
  platform::MessageLoop& HeldLoop() { return *loop_; }

 private:
  std::unique_ptr<platform::MessageLoop> own_;
  platform::MessageLoop* loop_;
};
}  // namespace frame_detail

class CMainFrame : private frame_detail::FrameLoopHolder, public platform::MessageTarget {
 public:
  // Number and size of the shared work blocks (5000 doubles each).
  static constexpr int kWorkBlockCount = 13;
  static constexpr std::size_t kWorkBlockBytes = 40000;
  static constexpr int kWorkDoubles = 5000;
  // The point work blocks: 5000 PointRecords each.
  static constexpr int kPointBlockCount = 5;
  static constexpr std::size_t kPointBlockBytes = PointWorkBuffer::kBytes;

  static constexpr int kHotToolboxSlots = 40;
  static constexpr int kFlyoutCount = 20;
  static constexpr int kToolboxGroupRows = 18;
  static constexpr int kToolboxGroupColumns = 18;
  static constexpr int kCommandGroupCount = 10;
  static constexpr int kCommandGroupMax = 29;
  static constexpr int kCommandLineHistoryMax = 20;
  static constexpr std::size_t kCommandLineMax = 259;  // characters of one history line
  static constexpr int kFileTypeMemoryCount = 25;
  static constexpr int kCoordBarFieldCount = 9;

  CMainFrame();
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // ==== Object and start-up tables (mainframe.cpp) ===============================
  // True when construction failed (a work block could not be had): the
  // window is then refused.
  bool ConstructionFailed() const { return m_bConstructionFailed; }
  // True when every work block could be allocated.
  bool HasWorkBlocks() const;
  platform::MemHandle WorkBlock(int index) const { return m_workBlocks[static_cast<std::size_t>(index)].get(); }
  // Point work block `index` (0 to 4): 5000 PointRecords, zero-filled.
  platform::MemHandle PointBlock(int index) const { return m_pointBlocks[static_cast<std::size_t>(index)].get(); }

  // Reads the five string-table lists and the command-toolbox fly-out
  // groups (replacing what was read before); 1.
  int LoadToolboxTables();
  const std::vector<std::int32_t>& ToolboxCommands(ToolboxList list) const {
    return m_toolboxLists[static_cast<std::size_t>(list)];
  }
  // Fly-out group of command-toolbox button `row` (18 ids, 0 for unused).
  const std::array<std::int32_t, kToolboxGroupColumns>& ToolboxGroup(int row) const {
    return m_toolboxGroups[static_cast<std::size_t>(row)];
  }
  // The ten built-in command groups (1 to 10): their ids.
  std::span<const std::int32_t> CommandGroup(int group) const;
  // Bitmap resource ids of group k (1 to 10): 5346 + 4k .. 5349 + 4k for
  // large colour, large mono, small colour, small mono.
  std::int32_t GroupBitmapId(int group, int kind) const;
  // Palette-colour command at row r (0-7), column c (0-15) of the colour grid.
  std::int32_t ColorCommandAt(int row, int column) const;

  // The frame palette (256 entries) and its raw triples.
  const platform::Palette& FramePalette() const { return m_framePalette; }
  platform::MemHandle FramePaletteColors() const { return m_hPaletteColors.get(); }

  // The typed command-line history (at most 20 lines, oldest first).
  const std::vector<std::string>& CommandLineHistory() const { return m_commandLineHistory; }
  // Replaces the history: empty lines are left out, at most 20 kept, each
  // cut to 259 characters.
  void SetCommandLineHistory(const std::vector<std::string>& lines);

  // The document and view of the active drawing window; null while no
  // drawing window is active.
  CHALVDoc* GetActiveChildDocument() const { return m_pActiveDocument; }
  void SetActiveChildDocument(CHALVDoc* doc) { m_pActiveDocument = doc; }
  CHALVView* GetActiveChildView() const { return m_pActiveView; }
  void SetActiveChildView(CHALVView* view) { m_pActiveView = view; }

  // ==== Command routing (cmdrouting.cpp) ==========================================
  // Every WM_COMMAND: records the origin, drops refused commands, folds the
  // assigned-file ranges, routes the command and returns to select mode when
  // its update handler now disables it. True when handled or swallowed.
  bool OnCommand(platform::WParam wParam, platform::LParam lParam);
  // Runs one command for an automation call and waits (in a nested message
  // loop) until the document reports it finished. A refused command sets
  // `status` to 60. Command 0 only waits until the document is idle.
  void RunCommandAndWait(CHALVDoc* doc, std::uint16_t command, std::uint16_t& status);
  // Acknowledgement of frame command handlers that macro programs and
  // automation may start: Begin takes (and resets) the origin and tells the
  // macro runner the command was taken; End reports it finished.
  std::uint16_t BeginCommandAck();
  void EndCommandAck(std::uint16_t origin);
  // Releases held tool buttons (flags 1 command toolbox, 2 hot toolboxes,
  // 4 snap toolbox); non-zero when one was released.
  static constexpr unsigned kReleaseCommandBar = 1;
  static constexpr unsigned kReleaseHotToolboxes = 2;
  static constexpr unsigned kReleaseSnapBar = 4;
  int ReleaseToolButtons(unsigned flags);
  void ResetSnapBar();
  // After a point was set: releases the fixed angle and distance as their
  // options say.
  void ClearPointLocks();
  bool IsCommandOnToolbox(std::uint32_t command) const;
  bool IsCommandOnHotToolbox(std::uint32_t command) const;
  static int IsFileCommand(std::uint32_t command);
  // Update of the menu items 20000 to 22999 (assigned files); false for
  // other ids.
  bool UpdateAssignedFileItem(CommandUpdateState& state) const;

  // Handlers asked by the routing, first added first asked. The frame does
  // not own them; a handler removes itself before it goes.
  void AddCommandHandler(FrameCommandHandler* handler);
  void RemoveCommandHandler(FrameCommandHandler* handler);
  // Routes a command to the handlers; true when one took it.
  bool RouteCommand(std::uint16_t commandId, std::uint16_t origin);
  // Probes the command's update handlers: the resulting state (enabled when
  // no handler has an opinion) and whether any handler had one.
  bool RouteCommandUpdate(CommandUpdateState& state);

  // Offered every message of the automation wait before it is dispatched
  // (dialogs, accelerator tables); true when it took the message.
  std::function<bool(const platform::Message&)> m_preTranslateMessage;
  // Told when another MDI child becomes active (child targets, kNoWindow for
  // none); the document framework keeps the active drawing and view with it.
  std::function<void(platform::WindowHandle now, platform::WindowHandle before)> m_onMdiActivate;

  // ==== Keyboard and menu customisation (mainframe_customize.cpp) =================
  // The menu bar: a tree of the bar's menus, rebuilt into the window by
  // MenuBarChanged (the window list and the recent files' texts stay the
  // window's). Every menu of it is customisable: positions 0 to the count.
  std::vector<platform::MenuItem>& MenuBar() { return m_menuBar.items; }
  const std::vector<platform::MenuItem>& MenuBar() const { return m_menuBar.items; }
  void MenuBarChanged();
  // The user's key table: asked before the other tables in place of the
  // built-in IDR_ACCELERATOR1; nullopt until the first load.
  const std::optional<std::vector<platform::AcceleratorEntry>>& AcceleratorList() const { return m_accelList; }
  std::vector<platform::AcceleratorEntry>& MutableAcceleratorList();
  // With files: HV97KEY.SYS (else the built-in table) and the menu script;
  // without: the built-in table, the key-to-file sections emptied. Then
  // the key texts of the menus.
  void LoadKeyboardAccelerators(bool useFiles);
  // The window's tables again from the list.
  void RebuildAccelerators();
  // The list resized to `count` entries (kept as far as they fit).
  void ResizeAcceleratorList(std::size_t count);
  // Writes HV97KEY.SYS; false (after a message naming the file, the old
  // file kept) when it cannot be written.
  bool SaveKeyboardAccelerators();
  // The key names behind the command items' tabs, from the list.
  void UpdateMenuAcceleratorTexts();
  // The command's shortest key name; true (and `keyText` replaced) when it
  // differs from `keyText`.
  bool GetCommandKeyText(std::uint16_t command, std::string& keyText) const;
  // Records the bar as the model, then applies HV97MENU.SYS when it holds a
  // bar that still leads to Options (else the status bar names the file).
  void LoadMenuScript();
  // The bar from the recorded model (the Menu page's Reset).
  void RestoreDefaultMenu();
  // Writes the bar to HV97MENU.SYS; false (after a message naming the
  // file, the old file kept) when it cannot be written.
  bool SaveMenuScript();
  const std::optional<std::vector<MenuModelEntry>>& MenuModel() const { return m_menuModel; }

  // ==== Window life (framelife.cpp) ==================================================
  // Makes the frame's window (a display is needed) and sends WM_CREATE;
  // false when the frame refuses it (construction failed).
  bool LoadFrame();
  // Shows the command's prompt in the status bar (0: the idle text), or the
  // caller's own text.
  void ShowCommandPrompt(std::uint32_t commandId, const std::string* text = nullptr);
  platform::FrameWindow* Window() const { return m_pFrameWindow.get(); }
  // Closes the frame: the close-time writes, then the window's destruction
  // (WM_DESTROY with the exit-time writes).
  void OnClose();
  // The exit-time writes and the teardown (runs once).
  void OnDestroy();
  // The mouse wheel over a view (delta in 120ths of a notch, key flags as a
  // button message's, the pointer in the view's client coordinates): with
  // Ctrl a notch zooms in (away from the user) or out about the point under
  // the pointer, without it the view scrolls or pans by one step. A
  // high-resolution wheel's parts of a notch add up to whole notches.
  void OnMouseWheel(CHALVView& view, int delta, std::uintptr_t keyFlags, platform::IntPoint client);
  // Auto-save is on: the "Auto Save" "Save" flag, except while the active
  // drawing serves a container or the program serves an embedding.
  bool IsAutoSaveOn() const;
  // Starts the auto-save timer with the interval (minutes x 60000 ms); false
  // when no timer could be started (auto-save off or no event loop).
  bool StartAutoSaveTimer();
  // The auto-save timer stopped and, with auto-save on, started again.
  bool RestartAutoSaveTimer();
  // Starts the click window anew (flag set, timer 1000 for 200 ms): a point
  // was entered.
  void StartClickWindow();
  // The idle step of auto-save for the open drawings; restarts timer 1001.
  AutoSaveIdleResult AutoSaveIdle(std::span<AutoSaveTarget* const> documents);
  // Reads the "Show" flags of the bars (defaults as the bars have them).
  void ReadBarShowFlags();
  // The per-user store (window placement, bar layout, hot toolboxes).
  platform::UserSettings UserStore() const;
  // Keeps the per-user store in this file instead (tests); empty restores.
  void SetUserStoreFile(std::string path) { m_strUserStoreFile = std::move(path); }
  // Writes the frame's settings to HALV97.INI (bar flags, tool tips,
  // scroll bars, auto-save); false when a write failed.
  bool WriteFrameSettings();
  // Writes the command-line history ("Command Line" "CmdLine%02d").
  bool WriteCommandLineHistory();
  // Writes the symbol library rectangle ("Symbol Dialog").
  bool WriteSymbolDialogRect();

  // ==== Shared state ==================================================================
  // Raised (1) while a modal dialog or message box is shown through the frame.
  std::int32_t m_nModal = 0;
  // Cancel request of long operations (user break, command 10401).
  std::int32_t m_nBreak = 0;
  // Stop request set by the view bar's repeat timer.
  std::int32_t m_nPendingStop = 0;
  // Set while a digitizer menu is active (its area on the tablet is known).
  bool m_bDigitizerMenuActive = false;
  // The command-routing state.
  struct CommandRoutingState {
    // Input origin of the current command (0 menu, 1 accelerator, 4 macro, ...).
    std::uint16_t inputOrigin = 0;
    // While a command of the assigned-file ranges 25000 to 26499 is routed:
    // kAssignedFromKey (1), kAssignedFromMenu (99), else 0; and the command
    // as it arrived.
    std::int32_t assignedFileSource = 0;
    std::uint16_t assignedFileCommand = 0;
    // While set, OnCommand swallows every command (shading, printing).
    bool commandsLocked = false;
  };
  CommandRoutingState m_routing;
  // What the running macro program and an automation call wait for.
  struct MacroWaitState {
    // The document RunCommandAndWait waits for.
    CHALVDoc* awaitedDocument = nullptr;
    // The macro runner's window (the runner sets it while it runs).
    platform::WindowHandle runnerWindow = platform::kNoWindow;
    // kMacroWaitActivate (5) or kMacroWaitDeactivate (7), else 0.
    std::int32_t waitCode = 0;
  };
  MacroWaitState m_macroWait;
  // While non-zero (printing, rendering) the views keep their transforms.
  // Holds 0 or 1.
  std::int32_t transformFrozen = 0;
  // Always 4 here (the newest system family).
  std::int32_t m_nWindowsVersion = 4;

  // Curve expansion state kept between calls (continuation, chain segment).
  CurveExpansionState m_curveState;
  // Hatch patterns from HVHATCH.SYS and the line-style dash patterns.
  PatternTables m_patternTables;
  // Program-wide drawing state of the entity drawers.
  EntityDrawState m_entityDrawState;
  // Held while any view paints (one for the whole program).
  ViewPaintLock m_paintLock;
  // Point work buffer that entity drawing uses when its caller lends none
  // (made at its first use), and whether a drawing call holds it.
  std::optional<PointWorkBuffer> m_drawPointBuffer;
  bool m_bDrawPointBufferBusy = false;

  // ---- Point constraints --------------------------------------------------------------
  // Angle modes in the low bits, 0x8000 fixed distance.
  static constexpr std::uint32_t kConstraintFixedDistance = 0x8000;
  // The fixed angle and distance of entered points and when they are released.
  struct PointConstraints {
    std::uint32_t modes = 0;  // angle modes, kConstraintFixedDistance
    double fixedAngle = 0.0;
    double angleOffset = 5.0;
    double fixedDistance = 10.0;
    bool releaseDistanceOnSet = true;
    bool releaseAngleOnSet = true;
  };
  PointConstraints m_pointConstraints;

  // ---- Live input ----------------------------------------------------------------------
  // Input is live: the active drawing is served in place to a container, or
  // the program is the active application.
  bool IsInputActive() const;
  // Timer 1000 marks a point entered within the last 200 ms, which makes
  // the button release need a longer drag: the click window
  // (StartClickWindow, m_bClickWindow) is that timer and its flag.
  static constexpr unsigned kRecentPointTimer = kTimerClickWindow;
  static constexpr unsigned kRecentPointMilliseconds = kClickWindowMs;
  // Set when a snap-bar button was double-clicked: the pending snap then
  // lasts beyond one click (cleared with the pending snap).
  std::int32_t m_nSnapStaysOn = 0;  // holds 0 or 1
  // ---- Object snaps (one set for the whole program: the cursor passes
  // between the drawings' views) ----
  // One pick of a two-click snap: the entity and the picked segment's ends.
  struct SnapPick {
    std::int32_t entity = -1;
    PointRecord start{};
    PointRecord end{};
  };
  // What a two-click snap's first click picked, kept for its second, and
  // what the second picked.
  struct TwoClickSnapRecord {
    SnapPick first;
    SnapPick second;
  };
  TwoClickSnapRecord m_intersect2Snap;  // Intersect-2
  TwoClickSnapRecord m_linePlaneSnap;   // Line Plane
  // What the snap grid holds back of the cursor's small moves that did not
  // reach the next grid point (x, y, z).
  std::array<double, 3> m_snapResidual{0.0, 0.0, 0.0};
  // Set by a tool dialog while it is open: mouse moves in the views then
  // only move the cursor point.
  std::int32_t m_nDialogOpen = 0;  // holds 0 or 1
  // Moves a dialog so that its centre lies over the frame window's (the
  // point entry dialogs and the other boxes the frame shows).
  void CenterOverFrame(platform::Dialog& dialog) const;
  // Coordinate-bar fields shown: Layer, Distance, Angle, X, DX, Y, DY, Z, DZ.
  std::array<bool, kCoordBarFieldCount> m_bCoordBarField{true, true, true, true, true, true, true, true, true};

  // Makes the coordinate bar (its fields laid out) and the view bar (its
  // list filled), both hidden until the bar layouts dock and show them, when
  // the frame has a window; reads the stored views first.
  void CreateInputBars();
  // Makes the main toolbar (docked at the top, hidden while "Tool Bar"
  // "Show" is 0) when the frame has a window and no toolbar yet; 1. The
  // other bars come with their own code.
  int CreateControlBars(bool toolTips);
  // The bars' builders (frame/bars/controlbars.cpp), each 1 or 0; a bar
  // built before is taken out of the docks first.
  int CreateMainToolbar();
  // The animation bar: docked at the top, hidden; false when its window
  // cannot be made.
  bool CreateAnimationBar();
  int CreateCoordinateBar();
  int CreateCommandBar();
  int CreateViewBar();
  int CreateColorBar();
  int CreateSnapBar();
  int CreateMaterialBar();
  // The docks of the main window (null before CreateControlBars). DockBar
  // docks a bar of any kind at a side, allowed on `allowedSides`
  // (platform::kDock...), shown or hidden; false without docks.
  platform::BarDocks* Docks() const;
  bool DockBar(platform::ControlBarWindow& bar, platform::DockSide side, unsigned allowedSides, bool shown);
  // Images, tips, status texts and the bars menu of a toolbar.
  void PrepareToolbar(CHVToolBar& bar, const std::array<int, 4>& strips);
  void ShowBarStatusText(const std::string& status);
  // The toolbars with buttons that exist.
  std::vector<CHVToolBar*> ButtonBars() const;
  // The layout kept under "General" in the per-user store: applied at
  // start (stray floating bars brought back), written at exit.
  void RestoreBarLayout();
  bool WriteBarLayout();
  // The idle pass: every bar button enabled as its command allows; the
  // number of buttons that changed.
  int UpdateBarButtons();
  // The status bar's zoom pane: the active view's zoom, empty without one
  // or while the splash window shows (a pass of the idle update).
  void UpdateZoomPane();
  // The bars menu (frame/bars/barcommands.cpp): true when it was filled.
  bool BuildBarsMenu(std::vector<platform::MenuItem>& items);
  // The screen rectangle left for the drawing windows once the docked bars
  // are taken away; false without the frame's window.
  bool GetDrawingAreaRect(platform::Rect& out) const;
  // Toolboxes hidden while no drawing is open, and back.
  void HideControlBars();
  void RestoreControlBars();
  // Shows or hides the bar of a bar command (59392, 10034, 59393, 10035,
  // 10050, 10165, 10091, 10102) and keeps its "Show" flag; false for another id.
  bool ToggleBar(std::uint16_t command);
  // Whether the bar of a bar command shows; nullopt for another id.
  std::optional<bool> IsBarShown(std::uint16_t command) const;
  // The bars in a new button look (large or small, colour or monochrome),
  // without a restart: sizes, layouts and images; nothing when the look is
  // the one in force.
  void RefreshBarLook(bool large, bool colour);
  std::unique_ptr<ToolboxBars> m_toolboxBars;
  std::unique_ptr<FrameCommandHandler> m_barCommands;  // the bar commands above
  // The main toolbar is shown and docked in the frame (the option strip
  // then lies over it).
  bool IsMainToolBarDocked() const;

  // ---- The Info box (frame/mainframe_infobox.cpp) --------------------------------------
  // The panel that shows the active drawing's selection: one per entity
  // kind, one for several entities, one for a grid, solid or group. It
  // refills in place while the selection fits its kind and is replaced
  // (the old one destroyed) when it does not.
  // The current panel, hidden or not; null for none.
  CInfoPanel* CurrentInfoPanel() const { return m_pInfoPanel.get(); }
  // The current panel while it is shown; null otherwise.
  CInfoPanel* GetVisibleInfoPanel() const;
  // Refills the shown panel for the drawing's selection, or replaces it;
  // an empty selection destroys it. 0 for no drawing, else 1.
  int UpdateInfoBoxPanel(CHALVDoc* doc);
  // Replaces the current panel by a new one for the first selected entity
  // and the selection's mode, captioned, placed on the screen and shown;
  // 1, 0 when none was made (a type without a panel, no window system).
  int CreateInfoBoxPanel(EntityRecord first, InfoPanelMode mode);
  // Refills or replaces the shown panel for the active drawing's
  // selection and sets its caption. Asked for while one runs, it runs once
  // more when that one ends.
  void RefreshInfoBox();
  // RefreshInfoBox later, from the frame's message queue: what a panel asks
  // for from its own handlers (a refresh there could replace the panel
  // under them). Several requests before it runs make one refresh.
  void RequestInfoBoxRefresh();
  // While a panel is shown: RefreshInfoBox when the active drawing, its
  // selection or its geometry changed since the panel was last filled
  // (the application's idle time calls it, so that every command, click
  // and undo that changes what the panel shows is followed).
  void RefreshInfoBoxWhenChanged();
  // The drawing is going: a panel that shows it goes first.
  void ForgetInfoBoxDocument(const CHALVDoc* doc);
  // Destroys the current panel, shown or hidden (its place is kept). A
  // panel inside one of its handlers is hidden now and deleted once the
  // handler has returned.
  void DestroyInfoPanel();
  // The display name of an entity type ("Vector", "Cir Arc", ...; "Unknown"
  // for a type without one).
  static std::string GetEntityTypeName(unsigned type);
  // The Info Box bar (ui/infobox/infoboxbar.cpp): made hidden, floating at
  // the frame's centre; 1, 0 when its window could not be made.
  int CreateInfoBoxBar();
  // Shows or hides the Info Box bar (and keeps its "Show" flag).
  void ShowInfoBoxBar(bool show);
  bool IsInfoBoxBarShown() const;
  // The panel kind (high byte) and sub-kind (low byte) now shown; 0 none.
  std::int32_t m_nInfoPanelKind = 0;
  // Whether the Info Box bar was shown when the bars were hidden; a new
  // panel, and an empty selection, clear it.
  bool m_bInfoBoxBarMark = false;
  // Set by Expand when it asks for a panel, cleared when the panel closes.
  bool m_bInfoPanelRequested = false;
  // Deletes a panel (its window with it); defined beside the panels.
  struct InfoPanelDeleter {
    void operator()(CInfoPanel* panel) const;
  };

  // ---- The Texture Mapping dialog (frame/mainframe_texmap.cpp) --------------------------
  // Command 10660: a new dialog (an earlier one goes first) at its kept
  // place ("TexMapDlg" "Left" and "Top"), shown; the keyboard stays with
  // the active view.
  void OpenTexMapDialog();
  // The dialog while its window is shown; null otherwise.
  CTexMapDialog* GetVisibleTexMapDialog() const;
  // The shown dialog reads the active drawing's selection again; its
  // result, or 0 when none is shown.
  int RefreshTexMapDialog();
  // While it is shown: RefreshTexMapDialog when the active drawing, its
  // selection or its entities changed since the dialog last read them
  // (idle time; every command that changes the selection is followed). A
  // dialog that closed is deleted here.
  void RefreshTexMapDialogWhenChanged();
  struct TexMapDialogDeleter {
    void operator()(CTexMapDialog* dialog) const;
  };

  // ---- Selection Filter and Object Edit (frame/mainframe_objectdialogs.cpp) --------------
  // Command 10647: the shown Selection Filter dialog is hidden (its
  // criteria stay on); else it is shown, made the first time.
  void ToggleSelectionFilterDialog();
  CSelectionFilterDialog* SelectionFilterDialog() const { return m_pSelectionFilterDialog.get(); }
  bool IsSelectionFilterDialogVisible() const;
  // Commands 10688 and 10689: the Object Edit dialog, made the first time,
  // is shown unless it is.
  void ShowObjectEditDialog();
  // The Object Edit dialog while it is shown; null otherwise.
  CObjectEditDialog* GetVisibleObjectEditDialog() const;
  // Idle time: the filter dialog shows the active drawing's criteria when
  // another drawing became active; an Object Edit dialog that closed is
  // deleted.
  void RefreshObjectDialogsWhenChanged();
  struct SelectionFilterDialogDeleter {
    void operator()(CSelectionFilterDialog* dialog) const;
  };
  struct ObjectEditDialogDeleter {
    void operator()(CObjectEditDialog* dialog) const;
  };

  // ---- The Time Line (frame/mainframe_timeline.cpp) ---------------------------------------
  // At most one, made by the animation mode for its drawing (null when
  // there is none).
  struct TimeLineDialogDeleter {
    void operator()(CTimeLineDialog* dialog) const;
  };
  std::unique_ptr<CTimeLineDialog, TimeLineDialogDeleter> m_pTimeLineDialog;
  // Made for the drawing (an earlier one goes first), not shown yet.
  void CreateTimeLineDialog(CHALVDoc* doc);
  // The dialog exists and its window is shown.
  bool TimeLineShown() const;
  // The shown dialog paints the keyframes and the current frame again.
  void RepaintTimeLine();
  // A drawing that closes takes its Time Line with it.
  void ForgetTimeLineOf(const CHALVDoc* doc);

  // ---- Stored views (at most 16, program-wide) -----------------------------------------
  // 1 with the record copied; 0 for an index out of range.
  int GetStoredView(int index, StoredView& out) const;
  // 1 appended; 0 when the table is full, or when the name is taken (the
  // message 64137 is shown then).
  int AddStoredView(const StoredView& view);
  // 1 removed and the active view's projection list refilled; 0 out of range.
  int DeleteStoredView(int index);
  // The name is emptied first; 1 with it filled, 0 out of range.
  int GetStoredViewName(int index, std::string& out) const;
  int GetStoredViewCount() const { return m_storedViews.Count(); }
  // "View Setting": the exit-time write and the start-up read.
  bool WriteStoredViews() const { return m_storedViews.WriteSettings(); }
  void ReadStoredViews();

  // ---- Bars and tool windows (null while absent) -------------------------------------
  CHVStatusBar* m_pStatusBar = nullptr;
  CHVToolBar* m_pMainToolBar = nullptr;
  CHVStatusBar* m_pProgressBar = nullptr;
  CHVNewCoordBar* m_pCoordBar = nullptr;
  CInfoBoxBar* m_pInfoBoxBar = nullptr;
  // The Info box panel's button whose style dialog was asked for (screen
  // pixels): the next style dialog opens beside it with the panel's start
  // values; taken by that dialog.
  std::optional<platform::Rect> m_styleDialogPanelButton;
  CAnimationBar* m_pAnimationBar = nullptr;
  CHVCmdBar* m_pCommandToolbox = nullptr;
  CHVColorBar* m_pColorToolbox = nullptr;
  CHVSnapBar* m_pSnapToolbox = nullptr;
  CHVMtrlBar* m_pMaterialToolbox = nullptr;
  CHVViewBar* m_pViewToolbox = nullptr;
  std::array<CHVHotToolBar*, kHotToolboxSlots> m_pHotToolbox{};
  CMacroToolbox* m_pMacroToolbox = nullptr;
  // ---- Hot toolboxes and the macro toolbox (bars/hottoolbox_frame.cpp) ----------------
  // Every slot of the per-user store's "Hot Toolboxes" list ("Number", at
  // most 40); 1.
  int CreateHotToolboxes(bool toolTips);
  // The slot's buttons from its section "Hot Tool<slot + 1>".
  void LoadHotToolboxButtons(int slot);
  // The slot's bar laid out and its images built, docked at the left (or
  // where the layout kept at exit put it) and shown by its flag; 1, 0
  // without a toolbox.
  int BuildHotToolbox(int slot, bool toolTips);
  // Tips, status texts, the bars menu and the clicks of a toolbox's bar.
  void PrepareHotToolbox(CHVHotToolBar& bar);
  // The release of a click on a toolbox button: its command starts (a
  // button that carries a file posts its message for the file).
  void OnHotToolboxRelease(CHVHotToolBar& bar, int x, int y);
  // Commands above this one (the class library's) have images when a
  // toolbox is refreshed.
  static constexpr std::int32_t kFirstLibraryCommandImage = 50000;
  // The buttons and images again from the records; 1, 0 without a toolbox.
  int RefreshHotToolboxButtons(int slot);
  // A toolbox from a custom toolbox file in the slot (shown): 1 built, 0
  // when the slot is taken or out of range or the file does not exist.
  int LoadCustomToolbox(int slot, const std::string& file);
  // An empty (one select button), shown toolbox in a free slot; null when
  // the slot is taken or out of range.
  CHVHotToolBar* CreateHotToolbox(int slot, std::string name);
  void DeleteHotToolbox(int slot);
  // 10395: a command dropped on the slot's toolbox is appended; 0.
  std::intptr_t OnAddHotToolboxButton(std::int32_t command, int slot);
  // A command-bar button released over a bar: the first visible hot
  // toolbox that is that bar gets 10395 (the command, its slot). The slot,
  // or -1 when the bar is no hot toolbox.
  int DropOnHotToolbox(std::uint16_t command, const platform::ControlBarWindow& target);
  // The messages of toolbox buttons that carry a file (10403 macro program,
  // 10526 executable, 10347 merge, 10722 symbol, 10723 image, 10724
  // import; wParam the button, low word of lParam the slot): the command
  // starts with the button's file when it may run; 0.
  static bool IsHotToolFileMessage(platform::MsgId message);
  std::intptr_t OnHotToolFileMessage(platform::MsgId message, int index, int slot);
  // The first slot without a toolbox; -1 when all 40 are taken.
  int FindFreeHotToolboxSlot() const;
  CHVHotToolBar* HotToolbox(int slot) const;
  // The exit-time write of every toolbox, numbered from 1 over the slots in use.
  bool WriteHotToolboxes(platform::UserSettings& store) const;
  // The macro toolbox at its "Macro Tool" place; 1, 0 when it exists.
  int CreateMacroToolbox();
  void CloseMacroToolbox();
  // The image a command's button shows when set (tests give their own);
  // else ToolButtonImage.
  std::function<platform::Image(std::int32_t command)> m_commandButtonImage;
  // The image of a tool button in the current button mode
  // (frame/bars/toolimages.cpp). With a slot or index (-1 each for a plain
  // command) a user tool's image comes from that toolbox button's record by
  // its image kind; otherwise a command's image is its fly-out group's
  // strip. 1 with `bitmap` holding the image at `column` (a whole strip), 0
  // when none was made; `row` the group (-1 none, or the command's place
  // on the Main Toolbox when it is in no group). `text`, when given,
  // replaces a text button's own.
  int BuildToolButtonImage(std::int32_t command, int slot, int index, platform::Bitmap& bitmap, int& row,
                           int& column, const std::string* text) const;
  // That image cut out at the image size; null when none was made.
  platform::Image ToolButtonImage(std::int32_t command, int slot, int index) const;
  // Where a command sits in the built-in command groups: group 1 to 10 and
  // its column there; none when it is in no group.
  struct GroupPlace {
    int group;
    int column;
  };
  std::optional<GroupPlace> FindInCommandGroups(std::int32_t command) const;
  // The bars' working state.
  struct BarState {
    std::int32_t hotToolboxCount = 0;
    bool hotToolPressed = false;
    std::int32_t commandToolboxPressed = 0;
    std::int32_t snapToolboxPressed = 0;
    bool created = false;
    bool hidden = false;
    bool dragging = false;  // a command-bar button is dragged to a hot toolbox
    std::int32_t lastCombo = 0;  // 1 projection, 2 material, 3 layer
  };
  BarState m_bars;
  // modes: the options sheet's page to open first (LastOptionsPage: the
  // 1-based position of the page applied last or asked for, 55 the
  // Material page's New Material request), the
  // item each bar combo remembered when it took the focus (projection,
  // material, layer), and the 64-colour table: 80 slots of red, green and
  // blue addressed as row x 10 + column.
  std::int32_t m_nLastOptionsPage = 0;
  std::array<int, 3> m_barComboRememberedItem{0, 0, 0};
  static constexpr int kColorTableSlots = 80;
  std::array<std::uint8_t, kColorTableSlots * 3> m_colorTable{};
  // The slot's colour as 0x02000000 | red | green << 8 | blue << 16 (slot 0
  // for a slot out of range).
  std::uint32_t GetColorTableEntry(int slot) const {
    if (slot < 0 || slot >= kColorTableSlots) slot = 0;
    const std::size_t at = static_cast<std::size_t>(slot) * 3;
    return 0x02000000u | m_colorTable[at] | (std::uint32_t{m_colorTable[at + 1]} << 8) |
           (std::uint32_t{m_colorTable[at + 2]} << 16);
  }
  // Fills the table with the defaults and the values of "Color Table"
  // (frame/bars/colortable.cpp); the write at exit stores every slot.
  void LoadColorTable();
  bool WriteColorTable() const;
  void SetColorTableEntry(int slot, std::uint32_t color) {
    if (slot < 0 || slot >= kColorTableSlots) return;
    const std::size_t at = static_cast<std::size_t>(slot) * 3;
    m_colorTable[at] = static_cast<std::uint8_t>(color);
    m_colorTable[at + 1] = static_cast<std::uint8_t>(color >> 8);
    m_colorTable[at + 2] = static_cast<std::uint8_t>(color >> 16);
  }

  // Bar show flags ("Show" of their sections); the Coord Bar flag is -1
  // until the first WM_SIZE reads it.
  struct BarShowFlags {
    bool toolBar = true;
    std::int32_t coordBar = -1;  // -1 not yet read, else 0 or 1
    bool statusBar = true;
    bool commandTool = true;
    bool viewTool = false;
    bool colorTool = false;
    bool materialTool = false;
    bool infoBox = false;
    bool snapTool = true;
    bool symbolLibrary = false;
    bool toolTips = true;
    bool scrollBars = true;
  };
  BarShowFlags m_barShown;

  // The auto-save state ("Auto Save": "Save" and "Minutes").
  struct AutoSaveState {
    bool pending = false;    // set by timer 1001, taken by the idle step
    std::int32_t mode = 0;   // "Save": non-zero turns auto-save on
    std::int32_t minutes = 10;
  };
  AutoSaveState m_autoSave;

  // ---- Other frame state ---------------------------------------------------------------
  bool m_bClickWindow = false;  // set for 200 ms after a left click in a view
  int m_nWheelRest = 0;          // the wheel's turn not yet a whole notch
  bool m_bOffScreenBitmap = true;  // views draw through a back buffer
  bool m_bShowToolTips = true;     // the bars show tips ("General Options" "ShowToolTips")
  // The toolbar button look asked for by the options sheet or a macro
  // program ("Toolbar Button" "Size" and "Color"); the application holds
  // the look in force, which the bars refresh takes over.
  std::int32_t m_nToolbarButtonSize = 0;
  std::int32_t m_nToolbarButtonColor = 1;
  bool m_bEmbedding = false;
  bool m_bAppActive = true;
  bool m_bDialogPreview = false;
  std::string m_strMacroPrompt;
  // The command prompt shown in the status bar (the string last shown).
  CommandPrompt m_commandPrompt;
  // The symbol library window: its folder and its rectangle ("Symbol
  // Dialog": left, top, right, bottom).
  struct SymbolLibraryState {
    std::string path;
    std::array<std::int32_t, 4> windowRect{};
  };
  SymbolLibraryState m_symbolLibrary;
  // File-type memory of the file dialogs: kind, filter index, extension.
  struct FileTypeMemory {
    std::int32_t kind = 0;
    std::int32_t filterIndex = 0;
    std::string extension;  // up to 5 characters
  };
  // The file dialogs' memory: the type chosen per kind of dialog and the
  // kind of the open dialog shown last.
  struct FileDialogMemory {
    std::array<FileTypeMemory, kFileTypeMemoryCount> fileTypes{};
    std::int32_t openDialogKind = -1;
    // What the open dialog opens: 1 drawings, 0 raster images, 2 texture images.
    std::int32_t mode = 1;
  };
  FileDialogMemory m_fileDialogs;
  // Colour-toolbox rows: the colour-table slot each row button shows.
  std::array<std::int32_t, 8> m_colorRowSlot{0, 10, 20, 30, 40, 50, 60, 70};

  // ---- What the command engine asks of the frame and its bars (mainframe_engine.cpp) ----
  // Until the command bar, the toolboxes and the snap bar exist their
  // pressed buttons are kept here.
  struct CommandButtonState {
    bool repeatMode = false;             // a held toolbox button repeats its command
    std::uint16_t repeatCommand = 0;     // the command it repeats (0 none)
    std::uint16_t commandBarButton = 0;  // the command shown pressed on the command bar (0 none)
    bool commandBarFirstPressed = false; // the command bar's first button is pressed
    std::uint16_t hotToolboxButton = 0;  // the command pressed on the hot and macro toolboxes
    bool snapPressed = false;            // the snap bar has a snap pressed
    bool automationCommand = false;      // an automation command is running
  };
  CommandButtonState m_commandButtons;
  void ShowCommandButton(std::uint16_t commandId);
  void ReleaseCommandButton();
  void PressFirstCommandButton();
  void PressHotToolboxButton(std::uint16_t commandId);
  void ReleaseToolboxButtons();
  void ClearSnap();
  // The frame's window is shown (not hidden) and minimised.
  bool IsFrameVisible() const;
  bool IsFrameMinimised() const;
  // The macro runner's window while a macro program runs.
  bool HasMacroRunner() const;
  // Sends (handled before it returns) or posts WM_COMMAND to the runner;
  // the answers 10369 and 10361 carry the id of the command they are for
  // in lParam (0 when the sender does not know it).
  void SendToMacroRunner(std::uint16_t commandId, std::uint16_t forCommand = 0);
  void PostToMacroRunner(std::uint16_t commandId, std::uint16_t forCommand = 0);
  // Posts WM_COMMAND with the id and origin code to the frame itself.
  void PostFrameCommand(std::uint16_t commandId, std::uint16_t origin);

 private:
  void InitFromSettings();
  bool AllocateWorkBlocks();
  void BuildFramePalette();
  void ReadCommandLineHistory();
  void BuildCommandGroups();
  void BuildColorCommandGrid();
  int FirstOptionsPage() const;
  void FreeBlocks();
  // Message handlers.
  platform::LResult OnCreate();
  void OnSize(platform::WParam sizeType);
  void OnTimer(unsigned id);
  void OnActivateApp(bool active);
  bool OnQueryEndSession();
  // Offers every modified drawing for saving, in turn; false when the user
  // cancelled or a save failed (nothing is closed then).
  bool SaveAllModified();
  // Messages and timers through the frame's loop; nothing happens once the
  // loop is gone (the frame outlived the application).
  bool PostTo(platform::WindowHandle target, platform::MsgId message, platform::WParam wParam);
  platform::LResult SendTo(platform::WindowHandle target, platform::MsgId message, platform::WParam wParam);
  bool TargetExists(platform::WindowHandle target) const;
  bool SetFrameTimer(unsigned id, unsigned milliseconds);
  void KillFrameTimer(unsigned id);
  // Marks the document's command finished and not busy.
  static void MarkCommandFinished(CHALVDoc* doc, bool clearBusy);

  std::array<platform::MemBlockOwner, kWorkBlockCount> m_workBlocks;
  std::array<platform::MemBlockOwner, kPointBlockCount> m_pointBlocks;
  bool m_bConstructionFailed = false;
  CHALVDoc* m_pActiveDocument = nullptr;
  CHALVView* m_pActiveView = nullptr;

  std::array<std::vector<std::int32_t>, kToolboxListCount> m_toolboxLists;
  std::array<std::array<std::int32_t, kToolboxGroupColumns>, kToolboxGroupRows> m_toolboxGroups{};
  std::array<std::vector<std::int32_t>, kCommandGroupCount> m_commandGroups;
  std::array<std::int32_t, 256> m_colorCommandGrid{};  // 16 to a row
  platform::Palette m_framePalette;
  platform::MemBlockOwner m_hPaletteColors;
  std::vector<std::string> m_commandLineHistory;

  std::vector<FrameCommandHandler*> m_commandHandlers;
  // The Window menu's arrangement commands (destroyed before the list above).
  std::unique_ptr<WindowCommandHandler> m_pWindowCommands;
  std::unique_ptr<platform::FrameWindow> m_pFrameWindow;
  // The menu bar's tree, the user's key table and the recorded menu bar.
  platform::MenuResource m_menuBar;
  std::optional<std::vector<platform::AcceleratorEntry>> m_accelList;
  std::optional<std::vector<MenuModelEntry>> m_menuModel;
  // The prompt bar made with the window (m_pStatusBar points to it).
  std::unique_ptr<CHVStatusBar> m_ownStatusBar;
  void CreatePromptBar();
  std::string m_strUserStoreFile;
  bool m_bDestroyed = false;
  StoredViewTable m_storedViews;
  // The bars CreateInputBars made (m_pCoordBar and m_pViewToolbox point to them).
  std::unique_ptr<CHVNewCoordBar> m_ownCoordBar;
  std::unique_ptr<CHVViewBar> m_ownViewBar;
  // The main toolbar (m_pMainToolBar points to it).
  std::unique_ptr<CHVToolBar> m_ownMainToolBar;
  // The hot toolboxes by slot (m_pHotToolbox points to them) and the macro toolbox.
  std::array<std::unique_ptr<CHVHotToolBar>, kHotToolboxSlots> m_ownHotToolboxes;
  std::unique_ptr<CMacroToolbox> m_ownMacroToolbox;
  // The Info box panel (its bar is one of m_toolboxBars).
  std::unique_ptr<CInfoPanel, InfoPanelDeleter> m_pInfoPanel;
  // A panel destroyed inside its own handler, deleted afterwards.
  std::unique_ptr<CInfoPanel, InfoPanelDeleter> m_retiredInfoPanel;
  // RefreshInfoBox runs one at a time; one asked for meanwhile runs after
  // it. `posted` while a requested refresh waits in the queue.
  struct InfoBoxRefreshState {
    bool busy = false;
    bool again = false;
    bool posted = false;
  };
  InfoBoxRefreshState m_infoRefresh;
  // What the shown panel was last filled from.
  struct InfoBoxShownKey {
    const CHALVDoc* doc = nullptr;
    std::uint64_t selection = 0;
    std::uint64_t geometry = 0;
    bool operator==(const InfoBoxShownKey&) const = default;
  };
  InfoBoxShownKey m_infoShown;
  InfoBoxShownKey InfoBoxKeyNow() const;
  // The Texture Mapping dialog, what it last read, and whether it closed
  // (deleted at the next idle time or open: it closes inside its handler).
  std::unique_ptr<CTexMapDialog, TexMapDialogDeleter> m_pTexMapDialog;
  InfoBoxShownKey m_texMapShown;
  bool m_bTexMapClosed = false;
  // The Selection Filter dialog lives until the frame ends; the Object
  // Edit dialog until it closes (deleted at the next idle time or open: it
  // closes inside its handler).
  std::unique_ptr<CSelectionFilterDialog, SelectionFilterDialogDeleter> m_pSelectionFilterDialog;
  std::unique_ptr<CObjectEditDialog, ObjectEditDialogDeleter> m_pObjectEditDialog;
  bool m_bObjectEditClosed = false;
  int FillInfoPanel(CHALVDoc& doc, std::int32_t entity);
  void DeleteRetiredInfoPanel();
  std::array<int, 2> m_macroToolboxPosition{100, 100};  // left, top
  // Set once the toolboxes were read from the per-user store: only then
  // does the exit write them back (a run that never read them keeps them).
  bool m_bHotToolboxesRead = false;
};

// Acknowledges a frame command handler's command for its scope: Begin on
// construction, End on destruction.
class CommandAckScope {
 public:
  explicit CommandAckScope(CMainFrame& frame) : frame_(frame), origin_(frame.BeginCommandAck()) {}
  ~CommandAckScope() { frame_.EndCommandAck(origin_); }
  CommandAckScope(const CommandAckScope&) = delete;
  CommandAckScope& operator=(const CommandAckScope&) = delete;
  std::uint16_t Origin() const { return origin_; }

 private:
  CMainFrame& frame_;
  std::uint16_t origin_;
};

// Raises the frame's modal flag for a scope and restores its previous value.
class ModalScope {
 public:
  explicit ModalScope(CMainFrame* frame) : frame_(frame), saved_(frame ? frame->m_nModal : 0) {
    if (frame_) frame_->m_nModal = 1;
  }
  ~ModalScope() {
    if (frame_) frame_->m_nModal = saved_;
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  CMainFrame* frame_;
  std::int32_t saved_;
};
