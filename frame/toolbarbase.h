#pragma once
// The base of every toolbar of the program: buttons with commands and
// states, a current (pressed) button that stays down while its tool command
// runs, a hit test of its own, the four operations through which the frame
// and the fly-out toolboxes drive a bar, and the bars' context menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {
class Bitmap;
}

// Button states and styles.
inline constexpr std::uint32_t kTbbsSeparator = 0x0001;
inline constexpr std::uint32_t kTbbsPressed = 0x20000;
inline constexpr std::uint32_t kTbbsDisabled = 0x40000;
inline constexpr std::uint32_t kTbbsWrapped = 0x200000;

struct ToolBarButton {
  std::uint16_t command = 0;  // 0 for a separator
  std::uint32_t style = 0;
  platform::Rect rect;        // item rectangle, bar client coordinates
  int image = -1;             // cell of the image well; -1 none
  int separatorWidth = 0;     // a separator's own width (one holding a control); 0 the usual
};

// The status text and the tip of a command from the string table ("status
// text\ntip"); an entry without a line break is both. Empty for a
// command the table does not name.
struct CommandHelpText {
  std::string status;
  std::string tip;
};
CommandHelpText CommandHelpOf(std::uint16_t command);

// What a right click on a bar did.
enum class BarMenuResult {
  kBeeped,  // a modal box of the frame is open
  kNoMenu,  // the bars menu could not be built
  kShown,
};

// Fills the bars menu (the frame's list of bars); false when it fails.
using BarsMenuBuilder = std::function<bool(std::vector<platform::MenuItem>& items)>;

// The bars' context menu: beep while the frame's modal flag is set; else
// build the bars menu and track it at the click (a point of the screen),
// its commands going to the owner (the main frame).
BarMenuResult ShowBarsContextMenu(std::int32_t frameModalFlag, const BarsMenuBuilder& build,
                                  platform::ScreenPoint at, platform::MessageLoop* loop,
                                  platform::WindowHandle owner);

class CHVToolBar : public platform::ControlBarWindow {
 public:
  static constexpr int kMarginLeftRight = 6;
  static constexpr int kMarginTopBottom = 3;
  static constexpr int kSeparatorWidth = 8;

  explicit CHVToolBar(int id);
  ~CHVToolBar() override;

  // Lays the buttons out in one row after the left and top margins: one per
  // command, 0 a separator.
  void SetButtons(std::span<const std::int32_t> commands, int buttonWidth, int buttonHeight);
  // New button sizes: the buttons keep their commands and states.
  void SetButtonSize(int buttonWidth, int buttonHeight);
  // Lays the buttons out again in one column (each button then ends a row,
  // kTbbsWrapped) or in one row; states stay.
  void SetColumnLayout(bool column);
  bool IsColumnLayout() const { return column_; }
  // Wraps the row after every `columns` items (0: one row); a column
  // layout takes precedence.
  void SetWrapColumns(int columns);
  // Gives separator `index` a width of its own (the control it holds).
  void SetSeparatorWidth(int index, int width);
  int WrapColumns() const { return wrapColumns_; }
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  // The button at an index within 0 to ButtonCount() - 1.
  const ToolBarButton& Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
  void SetButtonCommand(int index, std::uint16_t command);
  int CurrentButton() const { return current_; }

  // The images: one cell per button that is not a separator, in order
  // (a null well takes them away). ImageWell gives the well to change
  // cells, ReloadImageWell shows what changed.
  void SetImageWell(platform::Image well, int imageWidth, int imageHeight);
  platform::Image& ImageWell() { return well_; }
  int ImageWidth() const { return imageWidth_; }
  int ImageHeight() const { return imageHeight_; }
  void ReloadImageWell();
  // Every button's enabled state from `enabled` (separators aside); only
  // buttons that change are repainted, later. Returns how many changed.
  int UpdateButtonStates(const std::function<bool(std::uint16_t command)>& enabled);
  // Tips and status texts of the buttons from the string table: `status`
  // gets the status text of the button under the pointer, or an empty text
  // when the pointer leaves the buttons or the bar; tips follow `tipsShown`.
  void SetHelpTexts(std::function<void(const std::string& status)> status, std::function<bool()> tipsShown);

  // The index of the button under the client point; -1 for none, a
  // separator or a button without a command.
  int HitTest(int x, int y) const;
  void InvalidateButton(int index);
  void EnableButton(int index, bool enable);
  // Makes the button current and shows it pressed (indices outside the
  // buttons are ignored).
  void PressButton(int index);
  // Shows the button pressed or raised without making it current.
  void SetButtonPressed(int index, bool pressed);
  // Presses the first button of the command, releasing the current one,
  // unless the current button already is that command's and pressed.
  void PressCommandButton(std::uint16_t command);

  // The operations the frame and fly-outs drive; empty here.
  virtual void Repaint() {}
  virtual void SetButtonImage(std::uint16_t /*command*/, const platform::Bitmap* /*source*/,
                              int /*buttonIndex*/, int /*imageIndex*/) {}
  virtual void ReleasePressedButton() {}
  virtual void OnFlyoutChoice(std::uint16_t /*command*/, int /*ownerButton*/, int /*flyoutButton*/) {}

  // Mouse moves over the bar while a command shows its rubber band: the
  // owner takes the feedback away and shows the arrow.
  void SetCommandFeedbackHider(std::function<void()> hide) { hideFeedback_ = std::move(hide); }
  // The right-click menu: frame modal flag source, menu builder, owner.
  void SetContextMenu(std::function<std::int32_t()> modalFlag, BarsMenuBuilder build,
                      platform::MessageLoop* loop, platform::WindowHandle owner);
  // Repaints of the bar's buttons (tests look at them).
  int ButtonRepaints() const { return buttonRepaints_; }
  // A mouse move over the bar (client coordinates): feedback, status text,
  // and the last position kept.
  void OnMouseMove(int x, int y);
  int LastMouseX() const { return lastMouseX_; }
  int LastMouseY() const { return lastMouseY_; }

 protected:
  // The shared forms that several bars use.
  void CommonRepaint();
  void CommonReleasePressedButton();

 private:
  bool ValidIndex(int index) const { return index >= 0 && index < ButtonCount(); }
  void RepaintButton(int index);
  // What the bar paints: every button but the separators.
  std::vector<platform::BarButtonFace> Faces() const;
  void LayOut();
  void LayOutGrid();
  void AssignImageCells();

  std::vector<ToolBarButton> buttons_;
  platform::Image well_;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  int statusButton_ = -1;  // the button whose status text shows
  std::function<void(const std::string&)> status_;
  int current_ = -1;
  int buttonRepaints_ = 0;
  int buttonWidth_ = 0;
  int buttonHeight_ = 0;
  bool column_ = false;
  int wrapColumns_ = 0;
  std::function<void()> hideFeedback_;
  int lastMouseX_ = -1;
  int lastMouseY_ = -1;
};

// ---- Floating bars ------------------------------------------------------------------
// Bar style bits of the floating machinery.
inline constexpr std::uint32_t kCbrsAlignLeft = 0x1000;
inline constexpr std::uint32_t kCbrsAlignTop = 0x2000;
inline constexpr std::uint32_t kCbrsAlignRight = 0x4000;
inline constexpr std::uint32_t kCbrsAlignBottom = 0x8000;
inline constexpr std::uint32_t kCbrsAlignAny = 0xF000;
inline constexpr std::uint32_t kCbrsFloatMulti = 0x0080;
// Style bits a floating frame never takes over from the requested style.
inline constexpr std::uint32_t kFloatDroppedStyle = 0x00400000 | 0x00800000;

// The frame a floated bar lives in: a tool window without caption or system
// menu whose dock row holds its bars, in a column when the bar style aligns
// left or right, else in a row.
class CHVMiniDockFrameWnd {
 public:
  CHVMiniDockFrameWnd();
  ~CHVMiniDockFrameWnd();
  CHVMiniDockFrameWnd(const CHVMiniDockFrameWnd&) = delete;
  CHVMiniDockFrameWnd& operator=(const CHVMiniDockFrameWnd&) = delete;

  // Creates the window over `owner` (none when null) for the bar style;
  // false when it exists already.
  bool Create(const platform::FrameWindow* owner, std::uint32_t barStyle);
  bool IsVisible() const;
  // The alignment of its dock row (kCbrsAlignLeft or kCbrsAlignTop).
  std::uint32_t Alignment() const { return alignment_; }
  bool MultipleBars() const { return multi_; }
  void Dock(platform::ControlBarWindow& bar);
  void Undock(platform::ControlBarWindow& bar);
  bool Holds(const platform::ControlBarWindow& bar) const;
  int BarCount() const { return static_cast<int>(bars_.size()); }
  // Moves the frame without sizing, activating or raising it.
  void MoveTo(int x, int y);
  // Shows it at the size of its bars, without activating it; hides it.
  void Show();
  void Hide();
  // False: the frame has no caption.
  bool HasCaption() const;
  int X() const;
  int Y() const;
  int Width() const;
  int Height() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint32_t alignment_ = kCbrsAlignTop;
  bool multi_ = false;
  std::vector<const platform::ControlBarWindow*> bars_;
};

// The floating frames of the main frame's bars.
class FloatingFrames {
 public:
  // Floats the bar at the screen position: a frame holding only this bar
  // with an alignment the style shares is moved there; otherwise a new frame
  // (style without kFloatDroppedStyle) takes the bar and shows without
  // being activated. Returns the bar's frame.
  CHVMiniDockFrameWnd& FloatBar(platform::ControlBarWindow& bar, int x, int y, std::uint32_t style,
                                const platform::FrameWindow* owner = nullptr);
  // The frame the bar floats in; null when it is docked.
  CHVMiniDockFrameWnd* FrameOf(const platform::ControlBarWindow& bar) const;
  // Moves a floating bar's frame back onto the screen, hidden (the caller
  // shows the bar again).
  void KeepFloatingBarOnScreen(const platform::ControlBarWindow& bar, const platform::Rect& screen);
  // Takes the bar out of its floating frame (the frame goes when empty).
  void Dock(platform::ControlBarWindow& bar);
  int FrameCount() const { return static_cast<int>(frames_.size()); }

 private:
  std::vector<std::unique_ptr<CHVMiniDockFrameWnd>> frames_;
};
