#pragma once
// The drawing object's side in the program for its members of one group:
// the main window, the bars, the menus and the drawing's view windows.
//
//   BarSwitch           one Is...On / Set...On pair: its bar's toggle command
//   DocumentWindows     what the members need of the program
//   (documentwindows.cpp) the members: Visible, Application, ShowWindow,
//                       Show, Hide, BringToTop, DisableMenu, EnableMenu, the
//                       bar switches, the view names and InitializeHALV

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

// The commands that toggle the main frame's bars, the ruler and a view's
// scroll bars.
inline constexpr std::uint16_t kCmdToggleToolbar = 59392;
inline constexpr std::uint16_t kCmdToggleStatusBar = 59393;
inline constexpr std::uint16_t kCmdToggleMainToolbox = 10035;
inline constexpr std::uint16_t kCmdToggleSnapToolbox = 10165;
inline constexpr std::uint16_t kCmdToggleCoordinateBar = 10034;
inline constexpr std::uint16_t kCmdToggleViewToolbox = 10050;
inline constexpr std::uint16_t kCmdToggleColorToolbox = 10091;
inline constexpr std::uint16_t kCmdToggleMaterialToolbox = 10102;
inline constexpr std::uint16_t kCmdToggleLineStyleBox = 10467;
inline constexpr std::uint16_t kCmdToggleInfoBox = 10112;
inline constexpr std::uint16_t kCmdExpandInfoBox = 10675;
inline constexpr std::uint16_t kCmdToggleRuler = 10650;
inline constexpr std::uint16_t kCmdToggleScrollBars = 10321;

// The drive mode's bit while an automation client has locked the menus.
inline constexpr std::int32_t kDriveAutomationLocked = 2;
// The longest view name taken from a client (a longer one is cut between
// two characters).
inline constexpr std::size_t kMaxViewNameBytes = 255;

// A bar switch whose getter is the visibility of its bar's window and
// whose setter posts the bar's toggle command.
struct BarSwitch {
  std::string_view getter;
  std::string_view setter;
  std::uint16_t toggle;
};
std::span<const BarSwitch> PlainBarSwitches();

class DocumentWindows {
 public:
  struct View {
    std::int32_t number = 0;  // the number that ends its window title
    std::string name;
  };

  virtual ~DocumentWindows() = default;

  // ---- The main window ----
  virtual bool MainWindowVisible() = 0;
  // Shown normally, or hidden (when it exists).
  virtual void ShowMainWindow(bool show) = 0;
  // ShowWindow: restored when minimised, the main frame activated, then the
  // child frame of the drawing's active drawing view (else its first view).
  virtual void BringForward() = 0;

  // ---- The menus ----
  // Every top-level item of the menu bar enabled or greyed and the bar
  // redrawn; the drive mode is set to `driveMode`.
  virtual void EnableMenuBar(bool enable, std::int32_t driveMode) = 0;

  // ---- Bars ----
  // Whether the window of the bar that `toggle` shows and hides is visible;
  // false for a bar that does not exist or has no window.
  virtual bool BarVisible(std::uint16_t toggle) = 0;
  // The main frame's own show switch of the status bar.
  virtual bool StatusBarSwitch() = 0;
  // Posts the command to the main frame (origin 0).
  virtual void PostFrameCommand(std::uint16_t command) = 0;
  // The active child document is a 2-D drawing; it is served to a container.
  virtual bool ActiveDrawingIs2D() = 0;
  virtual bool ActiveDrawingServesContainer() = 0;
  // The ruler of the active view's child frame exists, has a window and is
  // visible.
  virtual bool RulerVisible() = 0;
  // The active child view's scroll-bar switch; false without a view.
  virtual bool ScrollBarsOn() = 0;
  // Sends the scroll-bar toggle to the active child view and validates its
  // client area (the switch itself causes no repaint).
  virtual void ToggleScrollBars() = 0;
  // The expanded Info box is visible.
  virtual bool ExpandedInfoBoxVisible() = 0;

  // ---- The drawing's views, in the document's order ----
  virtual std::vector<View> Views() = 0;
  // Renames the view at that place of Views() and sets its named-view mark.
  virtual void RenameView(std::size_t index, const std::string& name) = 0;

  // ---- The automation result word ----
  virtual void ClearResult() = 0;
  virtual std::int16_t Result() = 0;

  // InitializeHALV's work after the result word is cleared: ReturnValue
  // cleared, the first view's initial update when it has not had it, the
  // window placement from the settings, the view bar's projection list
  // for the active drawing view, the program held for the client, and
  // the selection mode of the "2DSelect" setting sent to the main frame.
  virtual void PrepareForClient() = 0;
};

}  // namespace automation
