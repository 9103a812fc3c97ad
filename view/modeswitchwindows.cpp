// The program's windows for the 2-D/3-D switch: the layout is the view
// layout stream of the drawing's container, kept in a temporary file that
// only the user can read; windows without a layout are tiled by the frame.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "app/halvapp.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "files/tagstream.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "view/halvview.h"
#include "view/viewoptionprompt.h"

namespace {

platform::FrameWindow* FrameWindow() {
  const CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->Window() : nullptr;
}

// Where temporary layouts go: the system's temporary folder, else ".".
std::string TemporaryFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error || folder.empty() ? std::string(".") : folder.string();
}

// A new file "TSL" + six characters holding the bytes (mode 0600); empty
// when it could not be made or written (nothing is left then).
std::string WriteTemporaryFile(const std::vector<std::uint8_t>& bytes) {
  std::string name = TemporaryFolder() + "/TSLXXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (done != bytes.size() || !closed) {
    std::remove(name.c_str());
    return {};
  }
  return name;
}

class ProgramWindows final : public ModeSwitchWindows {
 public:
  std::string SaveLayoutToTemporaryFile(CHALVDoc& doc) override {
    MemoryTagSink out;
    if (!doc.Container().SaveViewLayout(out, 0, nullptr) || out.failed()) return {};
    return WriteTemporaryFile(out.bytes());
  }

  bool RestoreLayout(CHALVDoc& doc, const std::string& path) override {
    for (CHALVView* view : doc.Views())
      if (CHALVFrame* frame = view->ParentFrame(); frame && frame->Window()) frame->Window()->Restore();
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    MemoryTagSource in(bytes);
    bool ok = true;
    doc.Container().LoadViewLayout(in, &ok);
    return ok;
  }

  void TileWindows() override {
    if (platform::FrameWindow* window = FrameWindow()) window->TileChildren();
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
};

}  // namespace

ModeSwitchWindows& ProgramModeSwitchWindows() {
  static ProgramWindows windows;
  return windows;
}
