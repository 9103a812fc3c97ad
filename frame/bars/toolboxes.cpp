// The Main Toolbox, the press-and-hold behaviour it shares with the colour
// bar, the fly-out toolbox and the snap bar.

#include "frame/bars/toolboxes.h"

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/animationbar.h"
#include "frame/bars/infoboxbar.h"
#include "frame/bars/picklistwindow.h"
#include "frame/bars/materialbar.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"

namespace {

// Runs toolbars whose buttons answer a click, a hold and a drag differently. A press in
// HeldButtonBar starts a timer; if the release comes first, the button's command is posted to the
// main frame. If the timer fires first, it either starts a drag or opens a CHorToolbox with the
// button's group, and the release then drops the button or picks a tool. A choice goes back
// through the owner's OnFlyoutChoice, where CHVCmdBar puts the chosen tool on the button. The lock
// and snap state is shared through the frame's m_commandButtons, and the snap bar only presses and
// posts.
constexpr std::uint16_t kCmdBox = 10029;
constexpr std::uint16_t kCmd2DBox = 10161;
constexpr int kCursorFlyout = 1006;
constexpr int kCursorDragButton = 10395;
// The last two buttons of the command bar (the colour and the one before
// it) are never locked.
constexpr int kUnlockableLastButtons = 2;
constexpr std::uint32_t kFlyoutMarkColor = 0xFFFF0000u;  // red
constexpr std::uint32_t kFlyoutMarkMono = 0xFF000000u;

// Pixels of the fly-out mark, as offsets from the cell's top right corner
// (x left of the right edge, y below the top), by button size.
struct MarkLine {
  // The end point is not drawn. Lines must be horizontal, vertical or at 45 degrees, because
  // DrawFlyoutMark steps both coordinates by at most one until they meet the end together.
  int x0, y0, x1, y1;
};
constexpr MarkLine kSmallMark[] = {{2, 0, 2, 3}, {2, 1, 0, 1}};
constexpr MarkLine kLargeMark[] = {{4, 0, 4, 5}, {3, 1, 3, 4}, {2, 1, 2, 4}, {2, 2, 0, 2}};

}  // namespace

// Neighbouring buttons share a one-pixel border, hence the minus 1: three buttons 22 high need (22
// - 1) * 3 + 1 = 64 pixels. The fly-out runs across the bar's direction, as a column under a
// horizontal bar and as a row beside a vertical one.
FlyoutPlace PlaceFlyout(const platform::Rect& button, int count, bool horizontalBar, const platform::Rect& screen) {
  FlyoutPlace p;
  const int w = button.Width();
  const int h = button.Height();
  if (horizontalBar) {
    p = {button.left, button.bottom, w, (h - 1) * count + 1, true};
  } else {
    p = {button.right + 1, button.top + 4, (w - 1) * count + 1, h, false};
  }
  // Past the right edge the row flips to the other side of the button: right + 1 - (w + width + 2)
  // is left - width - 1, so it ends one pixel before the button. Past the bottom edge a column
  // goes above the button in the same way.
  if (p.x + p.width > screen.right) p.x -= w + p.width + 2;
  if (p.y + p.height > screen.bottom) p.y -= h + p.height + 2;
  return p;
}

// ---- CHorToolbox --------------------------------------------------------------------

CHorToolbox::CHorToolbox(CMainFrame& frame, CHVToolBar& owner, int ownerButton)
    : CHVToolBar(kFlyoutId), frame_(frame), owner_(owner), ownerButton_(ownerButton) {
  SetLeftButtonHandler([this](int x, int y) {
    const int index = HitTest(x, y);
    if (index >= 0) Choose(index);
    return true;
  });
}

CHorToolbox::~CHorToolbox() = default;

// Gives each button a solid cell in place of a picture. The buttons and the image size must be set
// beforehand, otherwise it returns false; a button without a colour of its own gets 0, which is
// black.
bool CHorToolbox::PaintColorGroup(const std::vector<std::uint32_t>& colors) {
  const int count = ButtonCount();
  if (count == 0 || ImageWidth() <= 0) return false;
  platform::Image well(ImageWidth() * count, ImageHeight());
  for (int i = 0; i < count; ++i) {
    const std::uint32_t c = i < static_cast<int>(colors.size()) ? colors[static_cast<std::size_t>(i)] : 0;
    // The colours hold red in the low byte while pixels hold it in the third, so the outer bytes
    // swap: 0x00563412 becomes 0x00123456 before the opaque bits are added.
    const std::uint32_t pixel = platform::kOpaquePixel | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    for (int y = 0; y < ImageHeight(); ++y)
      for (int x = 0; x < ImageWidth(); ++x) well.SetPixel(i * ImageWidth() + x, y, pixel);
  }
  SetImageWell(std::move(well), ImageWidth(), ImageHeight());
  return true;
}

// Everything needed afterwards is copied to locals first, because OnFlyoutChoice can destroy this
// object through CloseFlyouts. No member may be touched after that call. The owner's button is
// updated before the command is posted, and command 0 posts nothing.
void CHorToolbox::Choose(int index) {
  const std::uint16_t command = Button(index).command;
  CHVToolBar& owner = owner_;
  const int ownerButton = ownerButton_;
  CMainFrame& frame = frame_;
  owner.OnFlyoutChoice(command, ownerButton, index);  // may close this fly-out
  if (command) frame.PostFrameCommand(command, 0);
}

// ---- HeldButtonBar ------------------------------------------------------------------

HeldButtonBar::HeldButtonBar(CMainFrame& frame, int id)
    : CHVToolBar(id), MessageTarget(*frame.Loop()), frame_(frame) {
  // The frame must already have its message loop here, since the MessageTarget base is built from
  // a dereferenced Loop().
  SetLeftButtonHandler([this](int x, int y) { return OnLButtonDown(x, y); });
  SetLeftButtonUpHandler([this](int x, int y) { OnLButtonUp(x, y); });
}

HeldButtonBar::~HeldButtonBar() {
  CloseFlyouts();
  if (Loop()) Loop()->KillTimer(Handle(), kTimerHeldButton);
}

platform::LResult HeldButtonBar::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) {
  if (message == platform::kWmTimer && wParam == kTimerHeldButton) OnHeldTimer();
  return 0;
}

// The button pressed here stays the current one, and the timer and the release both work from it.
// A press on no button or on a disabled one returns false and changes nothing.
bool HeldButtonBar::OnLButtonDown(int x, int y) {
  const int index = HitTest(x, y);
  if (index < 0 || (Button(index).style & kTbbsDisabled)) return false;
  if (CurrentButton() >= 0) ReleasePressedButton();
  // A press ends the command bar's lock.
  if (DragsButtons() && frame_.m_commandButtons.repeatMode && frame_.m_pCommandToolbox)
    frame_.m_pCommandToolbox->ReleaseButton();
  PressButton(index);
  // OnHeldTimer hit-tests the last mouse position, so it has to be the press point; a position
  // from before the press could pass for a drag.
  OnMouseMove(x, y);  // the held button is under the pointer
  flyoutOpened_ = false;
  if (Loop()) timerRunning_ = Loop()->SetTimer(Handle(), kTimerHeldButton, kHeldButtonMilliseconds);
  return true;
}

void HeldButtonBar::KillHeldTimer() {
  if (timerRunning_ && Loop()) Loop()->KillTimer(Handle(), kTimerHeldButton);
  timerRunning_ = false;
}

// Ends a press in one of three ways: a drag is dropped, an open fly-out takes the release, or a
// plain click posts the command. The timer is stopped first so that it can't fire after the
// release.
void HeldButtonBar::OnLButtonUp(int x, int y) {
  KillHeldTimer();
  if (dragging_) {
    DropOn(platform::ControlBarWindow::BarAt(platform::MousePointerPosition()));
    return;
  }
  if (flyoutOpened_) {
    // The held press ends here: over a tool of the open fly-out it picks
    // that tool, anywhere else it hides the fly-out with no choice.
    flyoutOpened_ = false;
    const int owner = CurrentButton();
    CHorToolbox* flyout = Flyout(owner);
    if (!flyout) return;
    // The release arrives in this bar's coordinates, so it goes through the screen to the
    // fly-out's own: a release at screen (300, 200) over a fly-out at (280, 190) is tested at (20,
    // 10).
    const platform::ScreenPoint at = ClientToScreen(x, y);
    const platform::ScreenPoint origin = flyout->ClientToScreen(0, 0);
    const int index = flyout->HitTest(at.x - origin.x, at.y - origin.y);
    // Either branch may destroy the fly-out, so the pointer is not used again after this.
    if (index >= 0 && !(flyout->Button(index).style & kTbbsDisabled)) flyout->Choose(index);
    else OnFlyoutChoice(0, owner, -1);
    return;
  }
  const int current = CurrentButton();
  // Sliding off the button before letting go cancels the click.
  if (current < 0 || HitTest(x, y) != current) return;
  // A locked tool repeats: the command engine restarts it when it ends.
  CMainFrame::CommandButtonState& state = frame_.m_commandButtons;
  if (!DragsButtons()) {
    // Only the command bar's tools lock.
  } else if (!state.repeatMode) state.repeatCommand = 0;
  else if (const int locked = frame_.m_pCommandToolbox ? frame_.m_pCommandToolbox->LockedButton() : -1;
           locked >= 0 && locked < ButtonCount() && Button(locked).command != 0)
    state.repeatCommand = Button(locked).command;
  // Posted after repeatCommand is settled, so the command starts with the repeat state that
  // belongs to it.
  frame_.PostFrameCommand(Button(current).command, 0);
}

// Finishes a drag once; a second call finds dragging_ cleared and returns. A null target drops
// nothing but still restores the capture and the cursor. The command is read before the release,
// and the bar then goes back to its first button.
void HeldButtonBar::DropOn(const platform::ControlBarWindow* target) {
  if (!dragging_) return;
  dragging_ = false;
  frame_.m_bars.dragging = false;
  const int current = CurrentButton();
  if (current >= 0 && target) frame_.DropOnHotToolbox(Button(current).command, *target);
  ReleaseCapture();
  if (CHALVApp* app = HalvApp()) app->SetCommandCursor(0);
  ReleasePressedButton();
  PressButton(0);
}

bool HeldButtonBar::IsHorizontal() const {
  // Side-docked bars lay their buttons out in a column.
  return !IsColumnLayout();
}

// The pointer stays owned by flyouts_ and is valid only until CloseFlyouts.
CHorToolbox* HeldButtonBar::Flyout(int button) const {
  for (const auto& f : flyouts_)
    if (f->OwnerButton() == button) return f.get();
  return nullptr;
}

// Each fly-out is taken back from flyoutFrames before clear() destroys it, so that its frame is
// not left with a dead bar. Pointers from Flyout and references to the fly-outs end here.
void HeldButtonBar::CloseFlyouts() {
  ToolboxBars* bars = frame_.m_toolboxBars.get();
  for (auto& f : flyouts_)
    if (bars) bars->flyoutFrames.Dock(*f);
  flyouts_.clear();
}

// Decides what a hold means. The timer is killed at once so that one press gets one answer. A
// button without a group only changes the cursor, and its release still counts as a click.
void HeldButtonBar::OnHeldTimer() {
  if (Loop()) Loop()->KillTimer(Handle(), kTimerHeldButton);
  timerRunning_ = false;
  const int current = CurrentButton();
  if (current < 0) return;
  CHALVApp* app = HalvApp();
  if (DragsButtons() && HitTest(LastMouseX(), LastMouseY()) != current) {
    // The pointer left the held button: it is dragged to a hot toolbox.
    dragging_ = true;
    frame_.m_bars.dragging = true;
    SetCapture();
    if (app) app->SetCommandCursor(kCursorDragButton);
    return;
  }
  const std::vector<std::uint16_t> group = GroupOf(current);
  if (group.empty()) {
    if (app) app->SetCommandCursor(kCursorFlyout);
    return;
  }
  ToolboxBars* bars = frame_.m_toolboxBars.get();
  if (!bars) return;
  // With the old fly-out closed before a new one is added, at most one is in the list.
  CloseFlyouts();
  const platform::Rect r = Button(current).rect;
  const platform::ScreenPoint at = ClientToScreen(r.left, r.top);
  const platform::Rect onScreen{at.x, at.y, at.x + r.Width(), at.y + r.Height()};
  const FlyoutPlace place = PlaceFlyout(onScreen, static_cast<int>(group.size()), IsHorizontal(), platform::ScreenRect());
  auto flyout = std::make_unique<CHorToolbox>(frame_, *this, current);
  const ButtonGeometry g = GeometryOf(CurrentButtonMode(app));
  std::vector<std::int32_t> commands(group.begin(), group.end());
  flyout->SetButtons(commands, g.buttonWidth, g.buttonHeight);
  // On failure the fly-out is destroyed before it was floated, and flyoutOpened_ stays false, so
  // the release acts as a plain click.
  if (!FillFlyout(*flyout, current)) return;
  bars->flyoutFrames.FloatBar(*flyout, place.x, place.y, place.column ? kCbrsAlignLeft : kCbrsAlignTop,
                              frame_.Window());
  // Moving the pointer into the list leaves the object where it is, so the reference given to
  // FloatBar stays good.
  flyouts_.push_back(std::move(flyout));
  flyoutOpened_ = true;
  if (app) app->SetCommandCursor(kCursorFlyout);
}

// ---- CHVCmdBar ----------------------------------------------------------------------

CHVCmdBar::CHVCmdBar(CMainFrame& frame) : HeldButtonBar(frame, kBarId) {
  SetDoubleClickHandler([this](int x, int y) { OnLButtonDblClk(x, y); });
}

// Locks a tool: the release that follows finds repeatMode set and stores the button's command in
// repeatCommand. Nothing locks while m_nModal is set. With 12 buttons, indexes 0 to 9 can lock and
// 10 and 11 can't.
void CHVCmdBar::OnLButtonDblClk(int x, int y) {
  if (frame_.m_nModal) return;
  const int index = HitTest(x, y);
  if (index < 0 || index >= ButtonCount() - kUnlockableLastButtons || (Button(index).style & kTbbsDisabled)) return;
  frame_.m_commandButtons.repeatMode = true;
  locked_ = index;
}

// Can be called with no lock held. The index is checked against the current button count before
// the button is let up.
void CHVCmdBar::ReleaseButton() {
  frame_.m_commandButtons.repeatMode = false;
  if (locked_ >= 0 && locked_ < ButtonCount()) SetButtonPressed(locked_, false);
  locked_ = -1;
}

CHVCmdBar::~CHVCmdBar() = default;

// The row of a group is also the index of its button on the bar, so the result serves as either;
// -1 means no row holds the command.
int CHVCmdBar::GroupOfCommand(std::uint16_t command) const {
  for (int row = 0; row < CMainFrame::kToolboxGroupRows && row < ButtonCount(); ++row) {
    const auto& group = frame_.ToolboxGroup(row);
    if (std::find(group.begin(), group.end(), command) != group.end()) return row;
  }
  return -1;
}

// Entries of 0 are unused places in a row and are dropped. An empty result means the button has no
// fly-out and gets no mark.
std::vector<std::uint16_t> CHVCmdBar::GroupOf(int button) const {
  std::vector<std::uint16_t> out;
  if (button < 0 || button >= CMainFrame::kToolboxGroupRows) return out;
  for (std::int32_t c : frame_.ToolboxGroup(button))
    if (c) out.push_back(static_cast<std::uint16_t>(c));
  return out;
}

bool CHVCmdBar::FillFlyout(CHorToolbox& flyout, int button) {
  const ButtonMode mode = CurrentButtonMode(HalvApp());
  const ButtonGeometry g = GeometryOf(mode);
  const auto strip = LoadStripOverFace(ToolboxRowStrip(button, mode), 0x00C0C0C0);
  if (!strip) return false;
  flyout.SetImageWell(strip->Image(), g.imageWidth, g.imageHeight);
  return true;
}

void CHVCmdBar::DrawFlyoutMark(int cell) {
  platform::Image& well = ImageWell();
  const ButtonMode mode = CurrentButtonMode(HalvApp());
  const std::uint32_t ink = IsColorMode(mode) ? kFlyoutMarkColor : kFlyoutMarkMono;
  // Last pixel column of the cell: cell 2 with 16-pixel images gives 3 * 16 - 1 = 47.
  const int right = (cell + 1) * ImageWidth() - 1;
  const auto draw = [&](const MarkLine& l) {
    // Lines leave out their last pixel.
    const int dx = (l.x1 > l.x0) - (l.x1 < l.x0), dy = (l.y1 > l.y0) - (l.y1 < l.y0);
    // Offsets count leftwards from that column. With right at 47, the small mark's {2, 0, 2, 3}
    // sets (45, 0), (45, 1) and (45, 2) and stops before (45, 3).
    for (int x = l.x0, y = l.y0; x != l.x1 || y != l.y1; x += dx, y += dy)
      if (right - x >= 0 && right - x < well.Width() && y < well.Height()) well.SetPixel(right - x, y, ink);
  };
  if (IsLargeMode(mode))
    for (const MarkLine& l : kLargeMark) draw(l);
  else
    for (const MarkLine& l : kSmallMark) draw(l);
}

// Puts one image of the strip on a button and gives it the command. The command changes even when
// the button has no image cell.
void CHVCmdBar::SetButtonImage(std::uint16_t command, const platform::Bitmap* source, int buttonIndex,
                               int imageIndex) {
  if (ImageWell().IsNull() || !source || buttonIndex < 0 || buttonIndex >= ButtonCount()) return;
  SetButtonCommand(buttonIndex, command);
  const int cell = Button(buttonIndex).image;
  if (cell < 0) return;
  platform::Bitmap target(ImageWell());
  CopyStripImage(*source, imageIndex, ImageWidth(), target, cell);
  ImageWell() = target.Image();
  // The copied image has overwritten the mark, so it is drawn again, and before the reload so that
  // both show together.
  if (!GroupOf(buttonIndex).empty()) DrawFlyoutMark(cell);
  ReloadImageWell();
}

bool CHVCmdBar::SetCommandButtonImage(std::uint16_t command) {
  const int row = GroupOfCommand(command);
  if (row < 0) return false;
  const auto& group = frame_.ToolboxGroup(row);
  // The position in the unfiltered row is also the image's position in the row's strip: the third
  // command takes image 2.
  const int column = static_cast<int>(std::find(group.begin(), group.end(), command) - group.begin());
  const auto strip = LoadStripOverFace(ToolboxRowStrip(row, CurrentButtonMode(HalvApp())), 0x00C0C0C0);
  if (!strip) return false;
  SetButtonImage(command, &*strip, row, column);
  return true;
}

// Command 0 means the fly-out closed without a choice, so the button is let up and keeps its tool.
// CloseFlyouts may destroy the CHorToolbox that made this call.
void CHVCmdBar::OnFlyoutChoice(std::uint16_t command, int ownerButton, int flyoutButton) {
  if (command) {
    SetCommandButtonImage(command);
  } else {
    ReleasePressedButton();
  }
  (void)flyoutButton;
  (void)ownerButton;
  CloseFlyouts();
  Repaint();
}

// Makes the bar show a command that may have been started elsewhere. The old button is let up
// before the lookup, so a command found in no group leaves no tool pressed.
void CHVCmdBar::ShowCommandButton(std::uint16_t command) {
  const int current = CurrentButton();
  if (current >= 0 && Button(current).command == command && (Button(current).style & kTbbsPressed)) return;
  if (current >= 0) ReleasePressedButton();
  // A 2-D setting shows its box tool as the plain one.
  const CHALVApp* app = HalvApp();
  if (command == kCmd2DBox && app && app->m_n2DSelect) command = kCmdBox;
  if (!SetCommandButtonImage(command)) return;
  // The lookup can't give -1 here, as SetCommandButtonImage has just found the command in a row.
  PressButton(GroupOfCommand(command));
}

ToolboxBars::ToolboxBars(platform::FrameWindow& window) : docks(window) {}

ToolboxBars::~ToolboxBars() {
  // Fly-outs first (their frames float them), then the bars' windows come
  // out of the docks while the bars still exist.
  if (commandBar) commandBar->CloseFlyouts();
  if (colorBar) colorBar->CloseFlyouts();
  for (platform::ControlBarWindow* bar : std::initializer_list<platform::ControlBarWindow*>{
           commandBar.get(), colorBar.get(), snapBar.get(), materialBar.get(), infoBoxBar.get()})
    if (bar) docks.Remove(*bar);
  if (animationBar && animationBar->Window()) docks.Remove(*animationBar->Window());
}

// Fills the last button's cell with the current colour and keeps that button pressed. Without an
// application, an image well or a cell for it, nothing changes.
void CHVCmdBar::UpdateColorButton() {
  const CHALVApp* app = HalvApp();
  const int last = ButtonCount() - 1;
  if (!app || last < 0 || ImageWell().IsNull() || Button(last).image < 0) return;
  const auto c = static_cast<std::uint32_t>(app->m_crCurrentColor);
  // Red and blue trade places as in PaintColorGroup: 0x000080FF gives 0x00FF8000 plus the opaque
  // bits.
  const std::uint32_t pixel = platform::kOpaquePixel | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  const int cell = Button(last).image;
  for (int y = 0; y < ImageHeight(); ++y)
    for (int x = 0; x < ImageWidth(); ++x) ImageWell().SetPixel(cell * ImageWidth() + x, y, pixel);
  ReloadImageWell();
  SetButtonPressed(last, true);
}

// ---- CHVSnapBar ---------------------------------------------------------------------

CHVSnapBar::CHVSnapBar(CMainFrame& frame) : CHVToolBar(kBarId), frame_(frame) {
  SetLeftButtonHandler([this](int x, int y) {
    const int index = HitTest(x, y);
    if (index < 0 || (Button(index).style & kTbbsDisabled)) return false;
    PressSnapButton(index);
    frame_.PostFrameCommand(Button(index).command, 0);
    return true;
  });
}

// Keeps one snap button down at a time. Pressing the current one again returns early and leaves
// snapPressed as it was; otherwise index 0 clears the flag and a higher index sets it.
void CHVSnapBar::PressSnapButton(int index) {
  if (CurrentButton() == index) return;
  if (CurrentButton() >= 0) ReleasePressedButton();
  PressButton(index);
  // The command engine clears a chosen snap when its command ends.
  frame_.m_commandButtons.snapPressed = index > 0;
}

// The release comes first because PressSnapButton does nothing for a button that is already
// current.
void CHVSnapBar::PressFirstButton() {
  ReleasePressedButton();
  PressSnapButton(0);
}

// Resets the frame's flag, the document's pending snap and the bar together so that they agree.
// Without an active document all three stay as they are.
void CHVSnapBar::ClearSnap() {
  CHALVDoc* doc = frame_.GetActiveChildDocument();
  if (!doc) return;
  frame_.m_nSnapStaysOn = 0;
  doc->m_engine.pendingSnap = 0;
  PressFirstButton();
}

// The first button with the command wins, and separators are skipped even if their command value
// matches. An unknown command leaves the bar unchanged.
void CHVSnapBar::PressButtonOfCommand(std::uint16_t command) {
  for (int i = 0; i < ButtonCount(); ++i) {
    if (Button(i).command == command && !(Button(i).style & kTbbsSeparator)) {
      PressSnapButton(i);
      return;
    }
  }
}
