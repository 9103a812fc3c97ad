// The program's windows for the 2-D/3-D switch: the layout of the mode
// left is kept through the shared layout files (a temporary file of the
// user's own), and the frame maximises and shows rulers.

#include <memory>
#include <string>

#include "app/halvapp.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "view/halvview.h"
#include "view/viewlayout.h"
#include "view/viewoptionprompt.h"

namespace {

platform::FrameWindow* FrameWindow() {
  const CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->Window() : nullptr;
}

class ProgramWindows final : public ModeSwitchWindows {
 public:
  std::string SaveLayoutToTemporaryFile(CHALVDoc& doc) override { return SaveTemporaryLayout(doc); }

  bool RestoreLayout(CHALVDoc& doc, const std::string& path) override {
    return LoadLayoutFile(doc, path) == LayoutFileResult::kRead;
  }

  void MaximiseActiveWindow() override {
    if (platform::FrameWindow* window = FrameWindow())
      if (platform::ChildFrameWindow* child = window->ActiveChild()) child->Maximize();
  }

  void ShowRulers(CHALVDoc& doc, bool show) override {
    for (CHALVView* view : doc.Views()) {
      CHALVFrame* frame = view->ParentFrame();
      if (!frame) continue;
      const bool on = show && view->rulersShown != 0;
      for (platform::ControlBarWindow* ruler : {frame->HorizontalRuler(), frame->VerticalRuler()})
        if (ruler) ruler->Show(on);
    }
  }

  void DispatchPendingMessages() override { platform::ProcessPendingEvents(); }

  void TakeLayoutFractionsFromWindows(CHALVDoc& doc) override {
    constexpr std::size_t kFirstWindow = 0;
    if (std::unique_ptr<DrawingWindowHost> host = MakeFrameWindowHost(doc)) {
      ViewWindowLayout windows;
      CollectWindows(*host, windows);
      TakeLayoutFractions(windows, kFirstWindow);
      return;
    }
    // A drawing without a main frame: its container's own window list.
    TakeLayoutFractions(doc.Container().Views(), kFirstWindow);
  }
};

}  // namespace

ModeSwitchWindows& ProgramModeSwitchWindows() {
  static ProgramWindows windows;
  return windows;
}
