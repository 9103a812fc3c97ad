#pragma once
// The window of a file dialog object (save, export): it hands its
// initialisation and its messages to the object that owns it, whose
// OnWindowMessage (given the window) answers the ones it takes (true, the
// answer in result) and leaves the rest to the file dialog. And the run such an
// object makes: the window with the presenter's answer, or without a window
// system the plain request through the presenter.
#include <memory>

#include "platform/window/application.h"
#include "platform/dialogs/filedialog.h"

template <typename Owner>
class OwnedFileDialogWindow : public platform::FileDialogWindow {
 public:
  OwnedFileDialogWindow(Owner& owner, platform::MessageLoop& loop, const platform::FileDialogRequest& request,
                        const platform::FrameWindow* frame)
      : FileDialogWindow(loop, request, frame), owner_(owner) {}

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    platform::LResult result = 0;
    if (owner_.OnWindowMessage(*this, message, wParam, lParam, result)) return result;
    return FileDialogWindow::WindowProc(message, wParam, lParam);
  }

 protected:
  void OnInitDialog() override { owner_.OnInitDialog(); }

 private:
  Owner& owner_;
};

// Runs the owner's window (kept in `window` while it runs) on the loop;
// without a window system, or without a loop, the request goes to the
// presenter (or the plain dialog) and windowless() follows.
template <typename Owner, typename Windowless>
platform::FileDialogResult RunOwnedFileDialog(Owner& owner, std::unique_ptr<OwnedFileDialogWindow<Owner>>& window,
                                              platform::MessageLoop* loop, const platform::FileDialogRequest& request,
                                              const platform::FrameWindow* frame,
                                              const platform::FileDialogPresenter& presenter, Windowless windowless) {
  if (!platform::HaveWindowSystem() || !loop) {
    platform::FileDialogResult result = platform::RunFileDialog(request, frame, presenter);
    windowless(result);
    return result;
  }
  window = std::make_unique<OwnedFileDialogWindow<Owner>>(owner, *loop, request, frame);
  platform::FileDialogResult result = window->Run(presenter);
  window.reset();
  return result;
}
