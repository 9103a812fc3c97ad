/*
 * Runs the tool bars of the frame and the small windows they float in. A CHVToolBar keeps its
 * items in buttons_; LayOut writes their rectangles, which HitTest, Faces and the partial repaints
 * then read, so a change of items or sizes must be followed by a layout. Mouse handlers turn the
 * button under the cursor into help text through CommandHelpOf. FloatingFrames owns the floating
 * windows: FloatBar makes one for a bar and Dock destroys it when its last bar leaves. The bars
 * themselves are only pointed to.
 */
#include "frame/toolbarbase.h"

#include <algorithm>

#include "frame/childframe.h"
#include "platform/system/stringtable.h"

namespace {

int SeparatorWidthOf(const ToolBarButton& b, int usual) { return b.separatorWidth > 0 ? b.separatorWidth : usual; }

}  // namespace

// Splits the command's string into status text and tip: "Open a drawing", a line break and "Open"
// give the first part as status and the second as tip. Command 0 or a missing string gives two
// empty texts.
CommandHelpText CommandHelpOf(std::uint16_t command) {
  std::string text;
  if (command == 0 || !platform::LoadResString(command, text)) return {};
  std::size_t at = text.find('\n');
  std::size_t skip = 1;
  if (at == std::string::npos) {
    // The break may also be spelled out as a backslash and an n, two characters to skip instead of
    // one.
    at = text.find("\\n");
    skip = 2;
  }
  // A name alone (no tip part) is both: every button shows a tip.
  if (at == std::string::npos) return {text, text};
  return {text.substr(0, at), text.substr(at + skip)};
}

BarMenuResult ShowBarsContextMenu(std::int32_t frameModalFlag, const BarsMenuBuilder& build, platform::ScreenPoint at,
                                  platform::MessageLoop* loop, platform::WindowHandle owner) {
  if (frameModalFlag) {
    platform::MessageBeep();
    return BarMenuResult::kBeeped;
  }
  std::vector<platform::MenuItem> items;
  if (!build || !build(items)) return BarMenuResult::kNoMenu;
  // Without a loop no menu is tracked, yet the result is still kShown because the builder supplied
  // one.
  if (loop) platform::TrackPopupMenu(items, at, *loop, owner);
  return BarMenuResult::kShown;
}

CHVToolBar::CHVToolBar(int id) : ControlBarWindow(id) {
  SetButtonFaces([this] { return Faces(); });
  SetMouseMoveHandler([this](int x, int y) { OnMouseMove(x, y); });
}

void CHVToolBar::OnMouseMove(int x, int y) {
  lastMouseX_ = x;
  lastMouseY_ = y;
  if (hideFeedback_) hideFeedback_();
  const int index = HitTest(x, y);
  // Moves within one button stop here, so the status text is written only when the button changes.
  // Gaps and separators count as index -1 and clear it.
  if (!status_ || index == statusButton_) return;
  statusButton_ = index;
  status_(index < 0 ? std::string() : CommandHelpOf(Button(index).command).status);
}

CHVToolBar::~CHVToolBar() = default;

void CHVToolBar::SetImageWell(platform::Image well, int imageWidth, int imageHeight) {
  well_ = std::move(well);
  imageWidth_ = imageWidth;
  imageHeight_ = imageHeight;
  AssignImageCells();
  ReloadImageWell();
}

// Numbers the cells over the real buttons only: button, separator, button get 0, -1, 1. The images
// in the well must therefore follow the button order with no gap for separators.
void CHVToolBar::AssignImageCells() {
  int cell = 0;
  for (ToolBarButton& b : buttons_) b.image = (b.style & kTbbsSeparator) || well_.IsNull() ? -1 : cell++;
}

void CHVToolBar::SetWrapColumns(int columns) {
  if (wrapColumns_ == columns) return;
  wrapColumns_ = std::max(0, columns);
  LayOut();
}

void CHVToolBar::SetSeparatorWidth(int index, int width) {
  if (!ValidIndex(index) || !(buttons_[static_cast<std::size_t>(index)].style & kTbbsSeparator)) return;
  buttons_[static_cast<std::size_t>(index)].separatorWidth = std::max(0, width);
  LayOut();
}

void CHVToolBar::ReloadImageWell() {
  // The base class is named because this class's own SetImageWell ends in ReloadImageWell, and the
  // two would call each other without end.
  ControlBarWindow::SetImageWell(well_, imageWidth_, imageHeight_);
  Invalidate();
}

// Asks the callback about each button that has a command; one with command 0 is disabled without
// asking. Only buttons whose state flips are invalidated and counted, so frequent calls cause no
// flicker.
int CHVToolBar::UpdateButtonStates(const std::function<bool(std::uint16_t)>& enabled) {
  int changed = 0;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    ToolBarButton& b = buttons_[i];
    if (b.style & kTbbsSeparator) continue;
    const bool on = b.command != 0 && enabled(b.command);
    if (on == !(b.style & kTbbsDisabled)) continue;
    b.style = on ? (b.style & ~kTbbsDisabled) : (b.style | kTbbsDisabled);
    InvalidateButton(static_cast<int>(i));
    ++changed;
  }
  return changed;
}

void CHVToolBar::SetHelpTexts(std::function<void(const std::string&)> status, std::function<bool()> tipsShown) {
  status_ = std::move(status);
  SetToolTipHandler([this, tipsShown = std::move(tipsShown)](int x, int y) {
    if (tipsShown && !tipsShown()) return std::string();
    const int index = HitTest(x, y);
    return index < 0 ? std::string() : CommandHelpOf(Button(index).command).tip;
  });
  SetMouseLeaveHandler([this] {
    if (statusButton_ < 0) return;
    // Forgetting the button lets its text be written again when the mouse comes back to it.
    statusButton_ = -1;
    if (status_) status_(std::string());
  });
}

void CHVToolBar::SetButtons(std::span<const std::int32_t> commands, int buttonWidth, int buttonHeight) {
  buttons_.clear();
  // The old index would point into the list just cleared.
  current_ = -1;
  buttonWidth_ = buttonWidth;
  buttonHeight_ = buttonHeight;
  for (std::int32_t command : commands) {
    ToolBarButton b;
    b.command = static_cast<std::uint16_t>(command);
    if (command == 0) b.style = kTbbsSeparator;
    buttons_.push_back(b);
  }
  AssignImageCells();
  LayOut();
}

void CHVToolBar::SetButtonSize(int buttonWidth, int buttonHeight) {
  buttonWidth_ = buttonWidth;
  buttonHeight_ = buttonHeight;
  LayOut();
}

void CHVToolBar::SetColumnLayout(bool column) {
  if (column_ == column) return;
  column_ = column;
  LayOut();
}

// Places the items in one row or one column and sizes the bar to fit. A column takes precedence
// over wrapping, gives separators the full button width and a height of kSeparatorWidth, and
// ignores their own widths. There every item is marked as wrapped; in a row none is.
void CHVToolBar::LayOut() {
  if (wrapColumns_ > 0 && !column_) return LayOutGrid();
  int x = kMarginLeftRight, y = kMarginTopBottom;
  for (ToolBarButton& b : buttons_) {
    const bool separator = (b.style & kTbbsSeparator) != 0;
    const int w = column_ ? buttonWidth_ : (separator ? SeparatorWidthOf(b, kSeparatorWidth) : buttonWidth_);
    const int h = column_ && separator ? kSeparatorWidth : buttonHeight_;
    b.rect = {x, y, x + w, y + h};
    b.style = column_ ? (b.style | kTbbsWrapped) : (b.style & ~kTbbsWrapped);
    if (column_) y += h;
    else x += w;
  }
  const int width = column_ ? buttonWidth_ + 2 * kMarginLeftRight : x + kMarginLeftRight;
  const int height = column_ ? y + kMarginTopBottom : buttonHeight_ + 2 * kMarginTopBottom;
  SetClientSize(width, height);
  Invalidate();
}

// Rows of wrapColumns_ items, each row's last item wrapped; an item is a
// cell of the button size unless it is a separator of a width of its own.
void CHVToolBar::LayOutGrid() {
  // LayOut comes here only with a count above 0, which the divisions below rely on.
  const int columns = wrapColumns_;
  int i = 0, x = kMarginLeftRight, widest = 0;
  for (ToolBarButton& b : buttons_) {
    if (i % columns == 0) x = kMarginLeftRight;
    const int w = (b.style & kTbbsSeparator) ? SeparatorWidthOf(b, buttonWidth_) : buttonWidth_;
    const int y = kMarginTopBottom + (i / columns) * buttonHeight_;
    b.rect = {x, y, x + w, y + buttonHeight_};
    x += w;
    widest = std::max(widest, x);
    // With 7 items in 3 columns, items 2, 5 and 6 end a row, the last one because the list ends
    // there.
    const bool endsRow = (i % columns) == columns - 1 || i + 1 == ButtonCount();
    b.style = endsRow ? (b.style | kTbbsWrapped) : (b.style & ~kTbbsWrapped);
    ++i;
  }
  // Rounds up, so 7 items in 3 columns make 3 rows.
  const int rows = (ButtonCount() + columns - 1) / columns;
  SetClientSize(std::max(widest, kMarginLeftRight) + kMarginLeftRight, rows * buttonHeight_ + 2 * kMarginTopBottom);
  Invalidate();
}

// Changes the command alone: the item keeps its image, style and place, and nothing is repainted.
void CHVToolBar::SetButtonCommand(int index, std::uint16_t command) {
  if (ValidIndex(index)) buttons_[static_cast<std::size_t>(index)].command = command;
}

// Gives the index of the button at the point, or -1 for a separator, a button with command 0 or
// empty space. Disabled buttons are hit too, so they still show their help.
int CHVToolBar::HitTest(int x, int y) const {
  for (const ToolBarButton& b : buttons_) {
    if (!b.rect.Contains(x, y) || (b.style & kTbbsSeparator)) continue;
    return b.command != 0 ? static_cast<int>(&b - buttons_.data()) : -1;
  }
  return -1;
}

void CHVToolBar::InvalidateButton(int index) {
  if (!ValidIndex(index)) return;
  InvalidateRect(buttons_[static_cast<std::size_t>(index)].rect);
}

// Paints at once, where InvalidateButton leaves the painting for later.
void CHVToolBar::RepaintButton(int index) {
  InvalidateButton(index);
  ++buttonRepaints_;
  RepaintNow();
}

void CHVToolBar::EnableButton(int index, bool enable) {
  if (!ValidIndex(index)) return;
  auto& style = buttons_[static_cast<std::size_t>(index)].style;
  style = enable ? (style & ~kTbbsDisabled) : (style | kTbbsDisabled);
  RepaintButton(index);
}

// Makes the button the current one but doesn't release the one before; PressCommandButton does
// that first.
void CHVToolBar::PressButton(int index) {
  if (!ValidIndex(index)) return;
  current_ = index;
  auto& style = buttons_[static_cast<std::size_t>(index)].style;
  if (style & kTbbsPressed) return;
  style |= kTbbsPressed;
  RepaintButton(index);
}

// Leaves current_ alone, so buttons set here can be down independently of the one that
// PressCommandButton tracks.
void CHVToolBar::SetButtonPressed(int index, bool pressed) {
  if (!ValidIndex(index)) return;
  auto& style = buttons_[static_cast<std::size_t>(index)].style;
  style = pressed ? (style | kTbbsPressed) : (style & ~kTbbsPressed);
  InvalidateButton(index);
}

void CHVToolBar::PressCommandButton(std::uint16_t command) {
  if (ValidIndex(current_)) {
    const ToolBarButton& b = buttons_[static_cast<std::size_t>(current_)];
    // The style is tested as well because SetButtonPressed can release the current button without
    // clearing current_.
    if (b.command == command && (b.style & kTbbsPressed)) return;
    buttons_[static_cast<std::size_t>(current_)].style &= ~kTbbsPressed;
    RepaintButton(current_);
  }
  // If no button carries the command, the bar is left with no current button.
  current_ = -1;
  for (int i = 0; i < ButtonCount(); ++i) {
    if (buttons_[static_cast<std::size_t>(i)].command == command && !(buttons_[static_cast<std::size_t>(i)].style & kTbbsSeparator)) {
      PressButton(i);
      return;
    }
  }
}

void CHVToolBar::SetContextMenu(std::function<std::int32_t()> modalFlag, BarsMenuBuilder build,
                                platform::MessageLoop* loop, platform::WindowHandle owner) {
  SetRightClickHandler([this, modalFlag = std::move(modalFlag), build = std::move(build), loop, owner](int x, int y) {
    ShowBarsContextMenu(modalFlag ? modalFlag() : 0, build, ClientToScreen(x, y), loop, owner);
  });
}

void CHVToolBar::CommonRepaint() {
  Invalidate();
  RepaintNow();
}

void CHVToolBar::CommonReleasePressedButton() {
  if (!ValidIndex(current_)) return;
  buttons_[static_cast<std::size_t>(current_)].style &= ~kTbbsPressed;
  RepaintButton(current_);
  current_ = -1;
}

// Separators are left out, so a face's position in the result is not its button index.
std::vector<platform::BarButtonFace> CHVToolBar::Faces() const {
  std::vector<platform::BarButtonFace> faces;
  for (const ToolBarButton& b : buttons_) {
    if (b.style & kTbbsSeparator) continue;
    faces.push_back({b.rect, (b.style & kTbbsPressed) != 0, (b.style & kTbbsDisabled) != 0, b.image});
  }
  return faces;
}

// ---- Floating bars ------------------------------------------------------------------

struct CHVMiniDockFrameWnd::Impl {
  // Null until Create; before that the frame takes no bars, and its position and size read as 0.
  std::unique_ptr<platform::FloatingBarWindow> window;
};

CHVMiniDockFrameWnd::CHVMiniDockFrameWnd() : impl_(std::make_unique<Impl>()) {}

CHVMiniDockFrameWnd::~CHVMiniDockFrameWnd() = default;

bool CHVMiniDockFrameWnd::Create(const platform::FrameWindow* owner, std::uint32_t barStyle) {
  if (impl_->window) return false;
  // Left and right both give a column, recorded as left; any other style gives a row, recorded as
  // top.
  alignment_ = (barStyle & (kCbrsAlignLeft | kCbrsAlignRight)) ? kCbrsAlignLeft : kCbrsAlignTop;
  multi_ = (barStyle & kCbrsFloatMulti) != 0;
  impl_->window = std::make_unique<platform::FloatingBarWindow>(owner, alignment_ == kCbrsAlignLeft);
  return true;
}

bool CHVMiniDockFrameWnd::IsVisible() const { return impl_->window && impl_->window->IsVisible(); }

// Keeps a plain pointer to the bar, so a bar must be undocked before it is destroyed. A bar
// already held is not added twice.
void CHVMiniDockFrameWnd::Dock(platform::ControlBarWindow& bar) {
  if (!impl_->window || Holds(bar)) return;
  impl_->window->Add(bar);
  bars_.push_back(&bar);
}

void CHVMiniDockFrameWnd::Undock(platform::ControlBarWindow& bar) {
  auto it = std::find(bars_.begin(), bars_.end(), &bar);
  if (it == bars_.end()) return;
  bars_.erase(it);
  if (impl_->window) impl_->window->Remove(bar);
}

bool CHVMiniDockFrameWnd::Holds(const platform::ControlBarWindow& bar) const {
  return std::find(bars_.begin(), bars_.end(), &bar) != bars_.end();
}

void CHVMiniDockFrameWnd::MoveTo(int x, int y) {
  if (impl_->window) impl_->window->MoveTo(x, y);
}

void CHVMiniDockFrameWnd::Show() {
  if (!impl_->window) return;
  // Fitting comes before showing, so the window appears at the size of the bars it holds now.
  impl_->window->FitToBars();
  impl_->window->Show();
}

void CHVMiniDockFrameWnd::Hide() {
  if (impl_->window) impl_->window->Hide();
}

int CHVMiniDockFrameWnd::X() const { return impl_->window ? impl_->window->X() : 0; }
int CHVMiniDockFrameWnd::Y() const { return impl_->window ? impl_->window->Y() : 0; }
int CHVMiniDockFrameWnd::Width() const { return impl_->window ? impl_->window->Width() : 0; }
int CHVMiniDockFrameWnd::Height() const { return impl_->window ? impl_->window->Height() : 0; }

bool CHVMiniDockFrameWnd::HasCaption() const { return impl_->window && impl_->window->HasCaption(); }

CHVMiniDockFrameWnd& FloatingFrames::FloatBar(platform::ControlBarWindow& bar, int x, int y, std::uint32_t style,
                                              const platform::FrameWindow* owner) {
  if (CHVMiniDockFrameWnd* frame = FrameOf(bar)) {
    // A frame is reused only if this bar is alone in it and the direction matches; otherwise
    // moving it would drag other bars along or keep the wrong shape.
    if (frame->BarCount() == 1 && (frame->Alignment() & style) != 0) {
      frame->MoveTo(x, y);
      return *frame;
    }
    // This may destroy the old frame, so the pointer above must not be used afterwards.
    Dock(bar);
  }
  auto made = std::make_unique<CHVMiniDockFrameWnd>();
  made->Create(owner, style & ~kFloatDroppedStyle);
  // The direction is set before the bar is docked and shown, so that the window is fitted to the
  // final layout.
  if (auto* toolbar = dynamic_cast<CHVToolBar*>(&bar)) toolbar->SetColumnLayout(made->Alignment() == kCbrsAlignLeft);
  made->MoveTo(x, y);
  made->Dock(bar);
  made->Show();
  frames_.push_back(std::move(made));
  // The vector holds pointers, so the reference survives later additions; it ends when Dock erases
  // this frame.
  return *frames_.back();
}

CHVMiniDockFrameWnd* FloatingFrames::FrameOf(const platform::ControlBarWindow& bar) const {
  for (const auto& f : frames_)
    if (f->Holds(bar)) return f.get();
  return nullptr;
}

void FloatingFrames::KeepFloatingBarOnScreen(const platform::ControlBarWindow& bar, const platform::Rect& screen) {
  CHVMiniDockFrameWnd* frame = FrameOf(bar);
  if (!frame) return;
  int x = frame->X(), y = frame->Y();
  ClampToScreen(frame->Width(), frame->Height(), x, y, screen);
  // The frame is still hidden on return; only its position has been corrected.
  frame->Hide();
  frame->MoveTo(x, y);
}

// Ends the floating of a bar and does nothing for one that isn't floating. Placing the bar at an
// edge of the main frame is not done here, and a column layout stays as it was.
void FloatingFrames::Dock(platform::ControlBarWindow& bar) {
  auto it = std::find_if(frames_.begin(), frames_.end(), [&](const auto& f) { return f->Holds(bar); });
  if (it == frames_.end()) return;
  (*it)->Undock(bar);
  if ((*it)->BarCount() == 0) frames_.erase(it);
}
