#include "ui/options/optionssheet.h"

#include <optional>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "ui/options/toolboxpagewindow.h"

namespace {

constexpr std::uint16_t kCmdOptions = 10300;

std::string SheetCaption() {
  std::string caption = platform::ResString(COptionsSheet::kCaptionString);
  return caption.empty() ? std::string("Options") : caption;
}

class OptionsCommands final : public FrameCommandHandler {
 public:
  OptionsCommands(CHALVApp& app, CMainFrame& frame) : app_(app), frame_(frame) { frame_.AddCommandHandler(this); }
  ~OptionsCommands() override { frame_.RemoveCommandHandler(this); }
  OptionsCommands(const OptionsCommands&) = delete;
  OptionsCommands& operator=(const OptionsCommands&) = delete;

  bool HandleCommand(std::uint16_t id, std::uint16_t /*origin*/) override {
    if (id != kCmdOptions) return false;
    // A second sheet does not open over a running one.
    if (!platform::PropertySheet::Running()) RunOptionsSheet(app_, frame_);
    return true;
  }
  bool UpdateCommand(CommandUpdateState& state) override { return state.id == kCmdOptions; }

 private:
  CHALVApp& app_;
  CMainFrame& frame_;
};

}  // namespace

COptionsSheet::COptionsSheet(platform::MessageLoop& loop, CMainFrame& frame)
    : PropertySheet(loop, SheetCaption(), frame.Window()) {
  SetHelpHandler([&frame] {
    if (frame.Loop()) frame.Loop()->SendMessage(frame.Handle(), platform::kWmCommand, kHelpCommand, 0);
  });
}

int RunOptionsSheet(CHALVApp& app, CMainFrame& frame) {
  // The pages are made before the sheet so that they outlive it, as a
  // sheet's pages must.
  std::optional<CToolboxPageWindow> toolbox;
  COptionsSheet sheet(app.m_messageLoop, frame);
  // Pages in their slot order; a page's slot holds its 1-based position.
  toolbox.emplace(app.m_messageLoop, frame, &sheet);
  if (app.m_nPagePos[kPageToolbox] != kPageAbsent) sheet.AddPage(*toolbox);
  if (sheet.PageCount() == 0) return platform::kIdCancelButton;
  // The page applied last opens first when this sheet has it.
  const int start = frame.m_nOptionsStartPage - 1;
  sheet.SetStartPage(start >= 0 && start < sheet.PageCount() ? start : 0);
  ModalScope modal(&frame);
  return sheet.DoModal();
}

std::unique_ptr<FrameCommandHandler> MakeOptionsCommands(CHALVApp& app, CMainFrame& frame) {
  return std::make_unique<OptionsCommands>(app, frame);
}
