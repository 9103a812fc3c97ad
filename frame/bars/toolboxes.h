#pragma once
// The main frame's toolboxes: the Main Toolbox (CHVCmdBar, 5001) whose
// buttons each stand for a group of tools, the Color Toolbox (CHVColorBar,
// 5003) with one swatch per colour group, the Snap Toolbox (CHVSnapBar,
// 5019), the fly-out toolbox a held group button opens (CHorToolbox, 3333),
// and ToolboxBars: every bar the frame creates, with their docks.
//
//   toolboxes.cpp     CHVCmdBar, CHorToolbox, the held-button timer 99
//   colorbar.cpp      CHVColorBar and its colour fly-outs
//   controlbars.cpp   CMainFrame::CreateControlBars and the bar builders,
//                     the bar layout kept under "General", the idle update

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "frame/bars/buttonimages.h"
#include "frame/toolbarbase.h"
#include "platform/window/controlbars.h"
#include "platform/window/messages.h"

class CMainFrame;
class CAnimationBar;
class CInfoBoxBar;
class CPickListWindow;
class CHVMtrlBar;

// The held-button timer of the command and colour bars.
inline constexpr unsigned kTimerHeldButton = 99;
inline constexpr unsigned kHeldButtonMilliseconds = 300;
inline constexpr int kFlyoutId = 3333;

// Where a fly-out opens next to its button (screen coordinates): a column
// below the button of a horizontal bar, a row to the right of a vertical
// one, moved to the other side where it would leave the screen.
struct FlyoutPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool column = false;  // its buttons one above the other
};
// `button` the button's rectangle on the screen; `count` the tools; the
// colour bar's fly-outs overlap their buttons by one pixel more
// (`overlap` 1 for the command bar, 1 for the colour bar's x 8 - 7 form).
FlyoutPlace PlaceFlyout(const platform::Rect& button, int count, bool horizontalBar, const platform::Rect& screen);

// A fly-out toolbox: the tools of one group in a small floating bar; a
// click on one of them tells its owner (OnFlyoutChoice) and starts it.
class CHorToolbox : public CHVToolBar {
 public:
  CHorToolbox(CMainFrame& frame, CHVToolBar& owner, int ownerButton);
  ~CHorToolbox() override;
  CHVToolBar& Owner() const { return owner_; }
  int OwnerButton() const { return ownerButton_; }
  // Fills the images with one colour swatch per button (the colour bar's
  // fly-outs); false without buttons.
  bool PaintColorGroup(const std::vector<std::uint32_t>& colors);
  // A click on tool `index`: the owner takes the choice, the frame runs it.
  void Choose(int index);

 private:
  CMainFrame& frame_;
  CHVToolBar& owner_;
  int ownerButton_;
};

// The press-and-hold behaviour the command and colour bars share: a press
// makes the button current and starts timer 99; a release before it fires
// runs the button's command; when it fires the bar opens its fly-out.
class HeldButtonBar : public CHVToolBar, public platform::MessageTarget {
 public:
  HeldButtonBar(CMainFrame& frame, int id);
  ~HeldButtonBar() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;
  void Repaint() override { CommonRepaint(); }
  void ReleasePressedButton() override { CommonReleasePressedButton(); }
  bool OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  // Timer 99: opens the current button's fly-out (the bar's own rule).
  void OnHeldTimer();
  bool IsHorizontal() const;
  // The fly-out of a button, or null.
  CHorToolbox* Flyout(int button) const;
  void CloseFlyouts();
  // A button held while the pointer left it is dragged (command bar only):
  // the bar holds the mouse until the release, which drops the button's
  // command on the bar under the pointer (DropOn; a hot toolbox takes it).
  bool IsDragging() const { return dragging_; }
  void DropOn(const platform::ControlBarWindow* target);

 protected:
  // Whether a held button that the pointer left starts a drag.
  virtual bool DragsButtons() const { return false; }
  // The tools of the button's group (empty: no fly-out) and the strip or
  // colours the fly-out shows.
  virtual std::vector<std::uint16_t> GroupOf(int button) const = 0;
  virtual bool FillFlyout(CHorToolbox& flyout, int button) = 0;
  // Stops the hold timer of a pressed button (no fly-out opens).
  void KillHeldTimer();
  CMainFrame& frame_;

 private:
  bool timerRunning_ = false;
  bool flyoutOpened_ = false;
  bool dragging_ = false;
  std::vector<std::unique_ptr<CHorToolbox>> flyouts_;
};

class CHVCmdBar : public HeldButtonBar {
 public:
  static constexpr int kBarId = 5001;
  explicit CHVCmdBar(CMainFrame& frame);
  ~CHVCmdBar() override;
  void SetButtonImage(std::uint16_t command, const platform::Bitmap* source, int buttonIndex, int imageIndex) override;
  void OnFlyoutChoice(std::uint16_t command, int ownerButton, int flyoutButton) override;
  // Puts the command's tool image on the button of its group.
  bool SetCommandButtonImage(std::uint16_t command);
  // Presses the button of the command's group showing that command.
  void ShowCommandButton(std::uint16_t command);
  // The last button shows the current drawing colour, sunken.
  void UpdateColorButton();
  // The group (button index) of a command; -1 when it is in none.
  int GroupOfCommand(std::uint16_t command) const;
  // A double click locks the button's tool so that it repeats (not the
  // last two buttons, not a disabled one); ReleaseButton ends the lock.
  void OnLButtonDblClk(int x, int y);
  void ReleaseButton();
  int LockedButton() const { return locked_; }

 protected:
  bool DragsButtons() const override { return true; }
  std::vector<std::uint16_t> GroupOf(int button) const override;
  bool FillFlyout(CHorToolbox& flyout, int button) override;

 private:
  void DrawFlyoutMark(int cell);
  int locked_ = -1;
};

class CHVColorBar : public HeldButtonBar {
 public:
  static constexpr int kBarId = 5003;
  static constexpr int kGroupButtons = 8;
  explicit CHVColorBar(CMainFrame& frame);
  ~CHVColorBar() override;
  // Fills the button's cell with the colour (0x02bbggrr or 0x00bbggrr); in
  // a monochrome look the swatch snaps to black or white.
  void SetButtonColor(int index, std::uint32_t color);
  void SetButtonImage(std::uint16_t command, const platform::Bitmap* source, int buttonIndex, int imageIndex) override;
  void OnFlyoutChoice(std::uint16_t command, int ownerButton, int flyoutButton) override;
  // A double click on a group button edits the colour of the button's slot
  // in the Edit Color dialog: after OK the slot, the current colour and the
  // swatch take the choice. A beep while a modal box of the frame is open.
  void OnLButtonDblClk(int x, int y);

 protected:
  std::vector<std::uint16_t> GroupOf(int button) const override;
  bool FillFlyout(CHorToolbox& flyout, int button) override;
};

class CHVSnapBar : public CHVToolBar {
 public:
  static constexpr int kBarId = 5019;
  explicit CHVSnapBar(CMainFrame& frame);
  void Repaint() override { CommonRepaint(); }
  void ReleasePressedButton() override { CommonReleasePressedButton(); }
  // Presses the button at the index (0 the free cursor).
  void PressSnapButton(int index);
  // The free cursor again: the current button released, button 0 pressed.
  void PressFirstButton();
  // Ends a chosen snap: the snap-stays-on switch and the active drawing's
  // pending snap cleared, the bar back on button 0. Nothing without an
  // active drawing.
  void ClearSnap();
  // Presses the button that chooses the snap command (a bar command), when
  // the bar has one.
  void PressButtonOfCommand(std::uint16_t command);

 private:
  CMainFrame& frame_;
};

// Every bar CreateControlBars made and the docks that hold them.
// The docks come last: they hand the bars' windows back before the bars go.
struct ToolboxBars {
  explicit ToolboxBars(platform::FrameWindow& window);
  ~ToolboxBars();
  std::unique_ptr<CHVCmdBar> commandBar;
  std::unique_ptr<CHVColorBar> colorBar;
  std::unique_ptr<CHVSnapBar> snapBar;
  std::unique_ptr<CHVMtrlBar> materialBar;
  std::unique_ptr<CAnimationBar> animationBar;
  std::unique_ptr<CInfoBoxBar> infoBoxBar;
  // The material pick list while it is open (Change Material).
  std::unique_ptr<CPickListWindow> pickList;
  // Fly-outs float in frames of their own.
  FloatingFrames flyoutFrames;
  // The layout kept at the last exit (stray floating bars brought back),
  // for bars made after the others (the hot toolboxes).
  std::vector<platform::BarPlacement> keptLayout;
  // Set while the custom toolboxes are made at start: their kept places are
  // applied once for all of them (each apply lays out every bar).
  bool batchHotToolboxes = false;
  platform::BarDocks docks;
};

// The layout rule for floating bars at start: a bar floating in a row whose
// left edge is at or beyond the screen's width, or in a column whose top is
// at or beyond its height, floats again at (100, 100) in a row.
inline constexpr int kStrayBarPosition = 100;
bool BringStrayBarBack(platform::BarPlacement& bar, bool horizontal, const platform::Rect& screen);
