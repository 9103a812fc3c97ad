// The program's keyboard focus as Enter, Escape and the focus cycle see it,
// and the centring of the frame's dialogs.

#include "document/inputfocus.h"

#include "app/commandoptionbox.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

// Reads the main frame of the running application at each call, so that it
// follows the frame's bars as they come and go.
class FrameInputFocus final : public InputFocusAccess {
 public:
  InputFocusPlace Place() const override {
    if (!platform::IsApplicationActive()) return InputFocusPlace::kNone;
    if (CoordBarField() >= 0) return InputFocusPlace::kCoordBarField;
    // The option box and the view bar tell no focus of their own yet: the
    // focus counts as the view's.
    return InputFocusPlace::kView;
  }
  int CoordBarField() const override {
    const CHVNewCoordBar* bar = ShownBar();
    return bar ? bar->FocusedField() : -1;
  }
  bool OptionBoxShown() const override {
    const CHALVApp* app = HalvApp();
    const CHALVDoc* doc = app && app->m_pMainWnd ? app->m_pMainWnd->GetActiveChildDocument() : nullptr;
    const CCommandOptionDialog* box = doc ? doc->m_engine.optionBoxes[0] : nullptr;
    return box && box->hasWindow && box->windowShown;
  }
  bool CoordBarShown() const override { return ShownBar() != nullptr; }
  void FocusOptionBox() override {}
  void FocusMainWindow() override {
    CMainFrame* frame = Frame();
    if (frame && frame->Window()) frame->Window()->Activate();
    if (CHALVView* view = frame ? frame->GetActiveChildView() : nullptr) view->TakeKeyboardFocus();
  }
  void FocusCoordBarFields(bool relative) override {
    CHVNewCoordBar* bar = ShownBar();
    if (!bar) return;
    if (relative) bar->FocusRelativeFields();
    else bar->FocusAbsoluteFields();
  }
  void PostLockedMove(CHALVView& view) override {
    CMainFrame* frame = Frame();
    if (frame && frame->Loop() && view.HasWindow())
      frame->Loop()->PostMessage(view.ViewHandle(), platform::kWmMouseMove, 0, 0);
  }

 private:
  static CMainFrame* Frame() {
    CHALVApp* app = HalvApp();
    return app ? app->m_pMainWnd : nullptr;
  }
  static CHVNewCoordBar* ShownBar() {
    CMainFrame* frame = Frame();
    CHVNewCoordBar* bar = frame ? frame->m_pCoordBar : nullptr;
    return bar && bar->HasWindow() && bar->IsVisible() ? bar : nullptr;
  }
};

}  // namespace

InputFocusAccess& ProgramInputFocus() {
  static FrameInputFocus focus;
  return focus;
}

void CMainFrame::CenterOverFrame(platform::Dialog& dialog) const {
  if (!Window()) return;
  const platform::WindowPlacement placement = Window()->GetPlacement();
  const platform::Rect frame = placement.normal;
  const platform::Rect box = dialog.WindowRect();
  dialog.MoveWindow(frame.left + (frame.Width() - box.Width()) / 2, frame.top + (frame.Height() - box.Height()) / 2);
}
