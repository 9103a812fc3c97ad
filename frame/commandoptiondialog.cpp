// The option box base: its window from the template, its two forms, the
// floating place kept in the settings file, Enter and Esc.

#include "frame/commandoptiondialog.h"

#include <limits>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"
#include "view/draw/displaygrid.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdEscape = 10070;

}  // namespace

// outer_ keeps the flag's state from before this scope. In a nested exchange it reads true, so the
// inner destructor leaves the flag up and the outermost scope lowers it.
OptionExchangeScope::OptionExchangeScope() : app_(HalvApp()), outer_(app_ && app_->m_bOptionExchangeInProgress) {
  if (app_) app_->m_bOptionExchangeInProgress = true;
}

OptionExchangeScope::~OptionExchangeScope() {
  if (app_ && !outer_) app_->m_bOptionExchangeInProgress = false;
}

// Pulls in a box only when it is nearly or wholly off an edge. With a box 200 wide on a screen
// 1024 wide, left -190 leaves 10 pixels showing and becomes 0, while -150 leaves 50 and stays. On
// the right, 1020 exceeds 1014 and becomes 824, while 1000 stays.
FloatingBoxPlace KeepFloatingBoxOnScreen(FloatingBoxPlace place, int width, int height, int screenWidth,
                                         int screenHeight) {
  if (place.left + width < 20) place.left = 0;
  if (place.left > screenWidth - 10) place.left = screenWidth - width;
  // Stricter than the left edge: a negative top goes to 0 at once, because the caption the user
  // drags the box by lies along the top.
  if (place.top < 0) place.top = 0;
  if (place.top > screenHeight - 20) place.top = screenHeight - height;
  return place;
}

// The dialog window of a box: its messages go to the box.
class CCommandOptionDialog::BoxWindow : public platform::Dialog {
 public:
  BoxWindow(CCommandOptionDialog& box, platform::MessageLoop& loop, const platform::DialogTemplate& dialogTemplate,
            const platform::FrameWindow* owner)
      : Dialog(loop, dialogTemplate, owner), box_(box) {
    SetControlNotifications(true);
  }
  // The close is turned into a Cancel click with code 0, so a derived box sees it first in
  // OnControlCommand, and OnCancel then decides between ending the command and hiding. The window
  // is not destroyed here.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    // The caption's close is the box's Cancel.
    if (message == platform::kWmClose)
      return box_.OnWindowMessage(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdCancelButton, 0), 0);
    return box_.OnWindowMessage(message, wParam, lParam);
  }

 private:
  CCommandOptionDialog& box_;
};

CCommandOptionDialog::CCommandOptionDialog(std::uint16_t templateId, CMainFrame* parent)
    : parent_(parent), ownTemplate_(templateId) {}

// A virtual call in a destructor does not reach derived overrides. Closing work in a derived
// DestroyWindow must therefore have run before this point.
CCommandOptionDialog::~CCommandOptionDialog() { DestroyWindow(); }

// The scope object lives until the exchange has returned, so the flag comes down again whether the
// controls were accepted or rejected.
bool CCommandOptionDialog::UpdateData(bool saveAndValidate) {
  OptionExchangeScope scope;
  return DoDataExchange(saveAndValidate);
}

CMainFrame* CCommandOptionDialog::ParentFrame() const {
  if (parent_) return parent_;
  CHALVApp* app = HalvApp();
  return app ? app->m_pMainWnd : nullptr;
}

platform::Dialog* CCommandOptionDialog::Window() const { return window_.get(); }

// Any earlier window goes first, so a second Create replaces the box. When it returns false the
// old window is already gone and hasWindow is false. A templateId of 0 selects the template given
// to the constructor.
bool CCommandOptionDialog::Create(std::uint16_t templateId) {
  DestroyWindow();
  windowTemplate = templateId ? templateId : ownTemplate_;
  CMainFrame* frame = ParentFrame();
  if (platform::HaveWindowSystem()) {
    const platform::DialogTemplate* found = platform::FindDialogTemplate(windowTemplate);
    platform::MessageLoop* loop = frame ? frame->Loop() : nullptr;
    if (!found || !loop) return false;
    // The box belongs to the main window: a window manager keeps it above
    // its owner, and the frame's keys work while it has the focus.
    window_ = std::make_unique<BoxWindow>(*this, *loop, *found, frame->Window());
    window_->SetKeyFrame(frame->Window());
  }
  // Set even when there is no window system and window_ stays null. ShowWindow needs it, since
  // windowShown can become true only while hasWindow is.
  hasWindow = true;
  // Runs before ShowWindow, so the controls are filled and the box is in its place when it
  // appears.
  OnInitDialog();
  bool show = true;
  if (!stripForm) {
    const CHALVApp* app = HalvApp();
    // The document handed over by the command start takes precedence over the application's
    // current one. With neither, the floating box is created but stays hidden.
    const CHALVDoc* doc = document ? document : app ? app->GetCurrentDocument() : nullptr;
    show = doc && doc->GetCommandStackValue() != 0;
  }
  ShowWindow(show);
  return true;
}

void CCommandOptionDialog::DestroyWindow() {
  window_.reset();
  hasWindow = false;
  windowShown = false;
}

// windowShown follows the request even without a real window, so callers can read the box's state
// in both cases.
void CCommandOptionDialog::ShowWindow(bool show) {
  windowShown = hasWindow && show;
  if (!window_) return;
  if (windowShown) {
    window_->ShowModeless(activatesOnShow);
  } else {
    window_->Hide();
  }
}

// A null loop switches PostCommand back to the main frame.
void CCommandOptionDialog::SetCommandWindow(platform::MessageLoop* loop, platform::WindowHandle window) {
  commandLoop_ = loop;
  commandWindow_ = window;
}

// Posts rather than sends, so the command runs after the current message has been handled. The
// command carries origin 0. With neither a set loop nor a frame with a loop, it is dropped
// silently.
void CCommandOptionDialog::PostCommand(std::uint16_t id) {
  if (commandLoop_) {
    commandLoop_->PostMessage(commandWindow_, platform::kWmCommand, platform::MakeCommandWParam(id, 0), 0);
  } else if (CMainFrame* frame = ParentFrame(); frame && frame->Loop()) {
    frame->Loop()->PostMessage(frame->Handle(), platform::kWmCommand, platform::MakeCommandWParam(id, 0), 0);
  }
}

void CCommandOptionDialog::FocusActiveView() {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = app ? app->GetCurrentDocument() : nullptr;
  CHALVView* active = doc ? doc->ActiveDrawingView() : nullptr;
  if (!active) return;
  active->TakeKeyboardFocus();
  active->lostFocus = 0;
}

void CCommandOptionDialog::FocusMainFrame() {
  CMainFrame* frame = ParentFrame();
  if (frame && frame->Window() && frame->Window()->IsVisible()) frame->Window()->Activate();
}

void CCommandOptionDialog::SelectFocusedEditText() {
  if (!window_) return;
  // A negative item means that none of the box's controls has the focus.
  const int focused = window_->FocusedDlgItem();
  if (focused >= 0) window_->SelectDlgItemText(focused);
}

// Needs an existing window; both callers test window_ first.
void CCommandOptionDialog::RememberWindowPlace() {
  const platform::Rect placed = window_->WindowRect();
  rememberedLeft = placed.left;
  rememberedTop = placed.top;
  // Each write replaces the settings file safely, which costs a disk flush:
  // a box that opens where it last was writes nothing.
  constexpr int kUnread = std::numeric_limits<int>::min();
  // The default stands for a missing key and equals no real coordinate, so a first place is
  // written even when it is 0.
  if (ReadIniInt(kCommandDialogSection, kCommandDialogLeftKey, kUnread) != rememberedLeft)
    WriteIniInt(kCommandDialogSection, kCommandDialogLeftKey, rememberedLeft);
  if (ReadIniInt(kCommandDialogSection, kCommandDialogTopKey, kUnread) != rememberedTop)
    WriteIniInt(kCommandDialogSection, kCommandDialogTopKey, rememberedTop);
}

int CCommandOptionDialog::OnInitDialog() {
  // The dialog's own initialisation: the members into the controls.
  UpdateData(false);
  // Without a window the exchange above is all there is to do; placing needs a real one.
  if (!window_) return 1;
  if (stripForm) {
    PlaceCommandDialog();
    return 1;
  }
  // Until a place has been saved, the box opens at the top left corner of the frame's client area,
  // in screen coordinates.
  platform::ScreenPoint origin{0, 0};
  if (const CMainFrame* frame = ParentFrame(); frame && frame->Window()) origin = frame->Window()->ClientToScreen(0, 0);
  FloatingBoxPlace place{ReadIniInt(kCommandDialogSection, kCommandDialogLeftKey, origin.x),
                         ReadIniInt(kCommandDialogSection, kCommandDialogTopKey, origin.y)};
  const platform::Rect size = window_->WindowRect();
  const platform::Rect screen = platform::ScreenRect();
  place = KeepFloatingBoxOnScreen(place, size.Width(), size.Height(), screen.Width(), screen.Height());
  window_->MoveWindow(place.left, place.top);
  // Stores the place read back from the window, not the computed one, so the settings hold where
  // the box really is.
  RememberWindowPlace();
  return 1;
}

void CCommandOptionDialog::OnOK() { FocusActiveView(); }

void CCommandOptionDialog::OnCancel() {
  if (stripForm) {
    // Queued: the Escape command destroys this box, which must not happen
    // inside its own window's key or click handling.
    PostCommand(kCmdEscape);
  } else {
    // The window and its values survive, so ShowWindow(true) can bring the box back without
    // another Create.
    ShowWindow(false);
  }
}

// The strip's place is never remembered, and moves of a hidden window are ignored, so only a
// visible floating box reaches the settings.
void CCommandOptionDialog::OnMove() {
  if (stripForm || !window_ || !window_->IsVisible()) return;
  RememberWindowPlace();
}

platform::LResult CCommandOptionDialog::OnWindowMessage(platform::MsgId message, platform::WParam wParam,
                                                        platform::LParam lParam) {
  if (message == platform::kWmMove) {
    OnMove();
  } else if (message == platform::kWmDrawItem) {
    // For this message lParam carries the address of the draw item.
    return OnDrawItem(*reinterpret_cast<const platform::DrawItem*>(lParam)) ? 1 : 0;
  } else if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    // The high word of wParam holds the origin for a menu command but the notification code for a
    // control; button clicks have 0.
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    // Tabbing into a field selects its text, in every box.
    if (code == platform::kEnSetFocus) SelectFocusedEditText();
    // The derived box comes before the standard buttons: returning true for the OK or Cancel id
    // keeps OnOK or OnCancel from running. The text selection above happens in either case.
    if (OnControlCommand(id, code)) return 0;
    if (code == 0 && id == platform::kIdOkButton) OnOK();
    if (code == 0 && id == platform::kIdCancelButton) OnCancel();
  }
  return 0;
}
