// The symbol library commands of the main frame (10690-10704, one per
// symbol-library folder) and the folders' setter.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"
#include "ui/dialogs/symbols/symbollist.h"

namespace {

constexpr std::uint16_t kCmdFirstSymbolLibrary = 10690;
// The range is inclusive at both ends: 15 folders give 10690 + 15 - 1 = 10704. A larger folder
// count moves the end up by itself, so the ids after it must stay free.
constexpr std::uint16_t kCmdLastSymbolLibrary = kCmdFirstSymbolLibrary + kSymbolListDirCount - 1;

// Equal text settles it without touching the disk. Otherwise both paths are resolved, so that a
// link or a ".." still matches; if either cannot be resolved, the folders count as different.
bool SameFolder(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ea;
  std::error_code eb;
  const auto pa = std::filesystem::weakly_canonical(a, ea);
  const auto pb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && pa == pb;
}

// A new library opens at the pointer, kept on the screen.
void PlaceAtCursor(platform::Dialog& dialog) {
  const platform::ScreenPoint at = platform::MousePointerPosition();
  const platform::Rect screen = platform::ScreenRect();
  const platform::Rect r = dialog.WindowRect();
  // std::clamp needs a low bound not above the high one, hence the inner max. On a screen from 0
  // to 1920, a 400 wide box with the pointer at 1800 goes to 1520; a 2000 wide one would give a
  // bound of -80, which becomes 0.
  const int x = std::clamp(at.x, screen.left, std::max(screen.left, screen.right - r.Width()));
  const int y = std::clamp(at.y, screen.top, std::max(screen.top, screen.bottom - r.Height()));
  dialog.MoveWindow(x, y);
}

class SymbolLibraryCommands : public FrameCommandHandler {
 public:
  SymbolLibraryCommands(CHALVApp& app, CMainFrame& frame) : app_(app), frame_(frame) { frame_.AddCommandHandler(this); }
  ~SymbolLibraryCommands() override {
    // Destroys the box while the handler is still registered; left to the member's own
    // destruction, it would go after RemoveCommandHandler.
    dialog_.reset();
    frame_.RemoveCommandHandler(this);
  }

  bool HandleCommand(std::uint16_t commandId, std::uint16_t) override {
    if (commandId < kCmdFirstSymbolLibrary || commandId > kCmdLastSymbolLibrary) return false;
    Open(commandId - kCmdFirstSymbolLibrary);
    return true;
  }
  bool UpdateCommand(CommandUpdateState& state) override {
    if (state.id < kCmdFirstSymbolLibrary || state.id > kCmdLastSymbolLibrary) return false;
    state.SetCheck(dialog_ && dialog_->IsVisible());
    return true;
  }

 private:
  // Hides a shown library, shows a hidden one, or builds one on the folder;
  // a library on another folder is replaced.
  void Open(int index) {
    const std::string& folder = app_.m_strSymbolListDir[static_cast<std::size_t>(index)];
    // The path in the frame is the folder of the last library shown. Dropping the box here makes
    // the steps below build a new one, even when the old one was visible.
    if (dialog_ && !SameFolder(frame_.m_symbolLibrary.path, folder)) dialog_.reset();
    if (dialog_ && dialog_->IsVisible()) {
      dialog_->Hide();
      return;
    }
    frame_.m_symbolLibrary.path = folder;
    if (dialog_) {
      dialog_->ShowModeless(true);
      return;
    }
    const bool remembered = CSymbolListDialog::HasRememberedPlace();
    dialog_ = std::make_unique<CSymbolListDialog>(app_.m_messageLoop, frame_.Window());
    dialog_->ShowModeless(true);
    if (!remembered) PlaceAtCursor(*dialog_);
  }

  CHALVApp& app_;
  CMainFrame& frame_;
  // Null until the first Open; a hidden box stays here for the next showing.
  std::unique_ptr<CSymbolListDialog> dialog_;
};

}  // namespace

void CHALVApp::CreateSymbolLibraryHandler(CMainFrame& frame) {
  m_pSymbolLibraryCommands = std::make_unique<SymbolLibraryCommands>(*this, frame);
}

// Leaves an open library alone: the next Open of this index finds the changed folder and replaces
// the box.
void CHALVApp::SetSymbolListDir(int index, const std::string& folder) {
  if (index < 0 || index >= kSymbolListDirCount) return;
  m_strSymbolListDir[static_cast<std::size_t>(index)] = folder;
}
