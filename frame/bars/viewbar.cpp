// The view bar: its embedded list and fields, and its buttons.

#include "frame/bars/viewbar.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "view/halvview.h"

namespace {

// The 22 slots: 0 the list, then separators, fields and buttons.
constexpr std::array<std::int32_t, CHVViewBar::kButtonCount> kSlots = {
    0, 0, 0, 0, 0, 0, 10044, 10045, 0, 0, 10046, 10047, 0, 0, 10084, 10085, 0, 0, 10048, 10049, 10086, 10301};
constexpr int kHorizontalInset = 4;
// One column per slot, so the horizontal bar never wraps.
constexpr int kHorizontalColumns = CHVViewBar::kButtonCount;
constexpr int kVerticalColumns = 4;
// The first eight of the press commands repeat while held.
constexpr std::size_t kRepeatingCommands = 8;

}  // namespace

CHVViewBar::CHVViewBar(CMainFrame& frame, int buttonWidth, int buttonHeight)
    : CHVToolBar(kBarId), MessageTarget(*frame.Loop()), frame_(frame), buttonWidth_(buttonWidth) {
  SetButtons(kSlots, buttonWidth, buttonHeight);
  // The list's and the fields' slots are as wide as they; the other
  // separators keep the usual width in both layouts.
  for (int i = 0; i < kButtonCount; ++i)
    if (kSlots[static_cast<std::size_t>(i)] == 0) SetSeparatorWidth(i, kSeparatorWidth);
  // This has to follow the loop above, which gives the list and field slots the usual separator
  // width as well. With 24 pixel buttons the list slot becomes 96 wide and each field slot 48.
  SetSeparatorWidth(kListSlot, kListWidthInButtons * buttonWidth);
  for (int slot : kFieldSlots) SetSeparatorWidth(slot, kFieldWidthInButtons * buttonWidth);
  SetLeftButtonHandler([this](int x, int y) { return OnLButtonDown(x, y); });
  SetLeftButtonUpHandler([this](int, int) { OnLButtonUp(); });
  SetPaintedHandler([this] { OnPainted(); });
}

// Stops a running timer so that it does not outlast the bar.
CHVViewBar::~CHVViewBar() { StopRepeat(); }

platform::LResult CHVViewBar::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) {
  if (message == platform::kWmTimer && wParam == kTimerViewRepeat) OnRepeatTimer();
  return 0;
}

void CHVViewBar::OnPainted() {
  // The flag tells the extra paint from an ordinary one. An ordinary paint sets it and
  // invalidates; the paint that follows clears it and stops there. Without it each paint would
  // request another without end.
  if (paintAgain_) {
    paintAgain_ = 0;
    return;
  }
  paintAgain_ = 1;
  ++paintAgains_;
  Invalidate();
}

void CHVViewBar::StartRepeat(unsigned milliseconds) {
  // The interval is recorded only when the timer really started, so 0 reliably means that there is
  // nothing to kill.
  repeatInterval_ = Loop() && Loop()->SetTimer(Handle(), kTimerViewRepeat, milliseconds) ? milliseconds : 0;
}

void CHVViewBar::StopRepeat() {
  if (repeatInterval_ != 0 && Loop()) Loop()->KillTimer(Handle(), kTimerViewRepeat);
  repeatInterval_ = 0;
}

std::uint16_t CHVViewBar::RepeatingCommandAt(int x, int y) const {
  // Only the first eight press commands are searched, so a point on the button of 10086 or 10301
  // gives 0.
  for (std::size_t k = 0; k < kRepeatingCommands; ++k)
    for (int i = 0; i < ButtonCount(); ++i)
      if (Button(i).command == kPressCommands[k] && Button(i).rect.Contains(x, y)) return kPressCommands[k];
  return 0;
}

void CHVViewBar::OnLButtonUp() {
  if (!repeating_) return;
  repeating_ = 0;
  StopRepeat();
}

void CHVViewBar::OnRepeatTimer() {
  // The timer is stopped on each tick and started again only at the end, after the command is
  // posted. This is how the first 500 ms wait changes to 200 ms, and every early return below
  // leaves the timer off.
  StopRepeat();
  if (!repeating_) return;  // released meanwhile
  if (!frame_.GetActiveChildDocument()) {
    repeating_ = 0;
    return;
  }
  // A redraw under way stops at its next poll, so the view follows at once.
  frame_.m_nPendingStop = 1;
  // The button is looked up afresh on each tick, so sliding onto another repeating button switches
  // to its command. Sliding off ends the repeat, and coming back needs a new press.
  const std::uint16_t command = RepeatingCommandAt(LastMouseX(), LastMouseY());
  if (command == 0) {
    repeating_ = 0;
    return;
  }
  repeating_ = 1;
  frame_.PostFrameCommand(command, 0);
  StartRepeat(kViewRepeatNextMs);
}

void CHVViewBar::CreateControls() {
  FontDescription description;
  if (const CHALVApp* app = HalvApp()) app->InitDefaultFont(description);
  font_.face = description.faceName;
  font_.height = -13;
  font_.weight = 400;
  // The controls are created with empty rectangles; the layout call at the end gives them their
  // places, so it must stay last.
  projectionList_ = std::make_unique<CHVComboBox>(*this, kProjectionListId, platform::Rect{}, frame_.Window());
  projectionList_->SetFont(font_);
  projectionList_->SetSelEndOkHandler([this](int index) {
    // The active view is looked up at the time of the choice, so the list serves whichever view is
    // active then.
    if (CHALVView* view = frame_.GetActiveChildView()) view->OnProjectionSelected(index);
  });
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fields_[i] = std::make_unique<CHVEdit>(*this, kFieldIds[i], platform::Rect{},
                                           [this](int id) { return static_cast<platform::LResult>(OnEditDone(id)); },
                                           frame_.Window());
    fields_[i]->SetFont(font_);
  }
  LayoutHorizontal();
}

CHVEdit* CHVViewBar::Field(int controlId) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (kFieldIds[i] == controlId) return fields_[i].get();
  return nullptr;
}

void CHVViewBar::SetColumns(int columns) {
  columns_ = columns;
  // Rows of `columns` items (one row of all of them lying down), the list
  // and the fields in their wide slots.
  SetColumnLayout(false);
  SetWrapColumns(columns);
  Invalidate();
}

void CHVViewBar::LayoutHorizontal() {
  // The columns come first because wrapping moves the slots, and PlaceControls reads their
  // rectangles. Calling SetColumns alone leaves the list and fields where they were.
  SetColumns(kHorizontalColumns);
  layout_ = 1;
  PlaceControls(kHorizontalInset);
}

void CHVViewBar::LayoutVertical() {
  SetColumns(kVerticalColumns);
  layout_ = 2;
  PlaceControls(0);
}

void CHVViewBar::PlaceControls(int inset) {
  // Controls not created yet are skipped, so a layout may be chosen before CreateControls.
  if (projectionList_) {
    const platform::Rect slot = Button(kListSlot).rect;
    const int left = slot.left + inset;
    // The height is that of the opened list; the closed part gets the slot's height below. With 24
    // pixel buttons, a slot at 0 and inset 4, the list spans 4 to 100.
    projectionList_->Move({left, slot.top, left + kListWidthInButtons * buttonWidth_, slot.top + kListHeight});
    projectionList_->SetSelectionHeight(slot.Height());
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!fields_[i]) continue;
    const platform::Rect slot = Button(kFieldSlots[i]).rect;
    const int left = slot.left + inset;
    fields_[i]->Move({left, slot.top, left + kFieldWidthInButtons * buttonWidth_, slot.bottom});
  }
}

bool CHVViewBar::OnLButtonDown(int x, int y) {
  for (std::size_t k = 0; k < kPressCommands.size(); ++k) {
    const std::uint16_t command = kPressCommands[k];
    for (int i = 0; i < ButtonCount(); ++i) {
      const ToolBarButton& button = Button(i);
      if (button.command != command || !button.rect.Contains(x, y)) continue;
      repeating_ = 1;
      OnMouseMove(x, y);
      frame_.PostFrameCommand(command, 0);
      // k is the position in kPressCommands, so the commands at 8 and 9 are posted once per press
      // and start no timer.
      if (k < kRepeatingCommands) StartRepeat(kViewRepeatFirstMs);
      return true;
    }
  }
  return false;
}

std::intptr_t CHVViewBar::OnEditDone(int /*controlId*/) {
  if (CHALVView* view = frame_.GetActiveChildView()) view->OnViewBarFieldChanged(0);
  return 0;
}
