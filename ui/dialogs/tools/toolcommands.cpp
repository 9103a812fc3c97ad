/*
 * Routes the frame's tool commands and owns the two modeless tool windows. The constructor
 * registers the object with the frame and the destructor takes it out again, so the frame does not
 * call a dead handler. The digitizer sees a command first, then the switch. A closing tool window
 * only sets its flag and posts a message; the deletion is left to DropClosedWindows.
 */
#include "ui/dialogs/tools/toolcommands.h"

#include <algorithm>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/commandscope.h"
#include "document/halvdoc.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/tools/tipsdialog.h"

namespace {

// Posted to the handler by a tool window that closed itself.
constexpr platform::MsgId kMsgToolWindowClosed = platform::kWmUser + 61;

}  // namespace

ToolCommands::ToolCommands(CHALVApp& app, CMainFrame& frame)
    : platform::MessageTarget(*frame.Loop()), app_(app), frame_(frame), mail_(app, *frame.Loop()), digitizer_(app, frame) {
  frame_.AddCommandHandler(this);
}

ToolCommands::~ToolCommands() { frame_.RemoveCommandHandler(this); }

std::unique_ptr<FrameCommandHandler> MakeToolCommands(CHALVApp& app, CMainFrame& frame) {
  return std::make_unique<ToolCommands>(app, frame);
}

ToolCommands* FindToolCommands() {
  CHALVApp* app = HalvApp();
  // The cast gives null as well when the application holds a handler of another type.
  return app ? dynamic_cast<ToolCommands*>(app->m_pToolCommands.get()) : nullptr;
}

bool ToolCommands::HandleCommand(std::uint16_t commandId, std::uint16_t /*origin*/) {
  if (digitizer_.HandleCommand(commandId)) return true;
  switch (commandId) {
    case kCmdCalculator: OpenCalculator(); return true;
    case kCmdLineStyleBox: ShowOrHideLineStyleBox(); return true;
    case kCmdTipOfTheDay: ShowTipOfTheDay(app_); return true;
    case MailSender::kCmdSendDocument:
      if (CHALVDoc* doc = frame_.GetActiveChildDocument()) mail_.Send({doc}, true);
      return true;
    case MailSender::kCmdSendAllDocuments: {
      std::vector<CHALVDoc*> documents;
      if (app_.m_pDocTemplate)
        for (std::size_t i = 0; i < app_.m_pDocTemplate->DocumentCount(); ++i)
          documents.push_back(app_.m_pDocTemplate->Document(i));
      mail_.Send(documents, false);
      return true;
    }
    default: return false;
  }
}

bool ToolCommands::UpdateCommand(CommandUpdateState& state) {
  if (digitizer_.UpdateCommand(state)) return true;
  switch (state.id) {
    case kCmdCalculator: state.Enable(frame_.GetActiveChildDocument() != nullptr); return true;
    // Between its closing and its deletion the box still has a pointer, so the flag must be tested
    // too or the menu would stay checked.
    case kCmdLineStyleBox: state.SetCheck(lineStyleBox_ && !lineStyleBoxClosed_); return true;
    case MailSender::kCmdSendDocument: state.Enable(frame_.GetActiveChildDocument() != nullptr); return true;
    case MailSender::kCmdSendAllDocuments:
      state.Enable(app_.m_pDocTemplate && app_.m_pDocTemplate->DocumentCount() > 0);
      return true;
    default: return false;
  }
}

platform::LResult ToolCommands::WindowProc(platform::MsgId message, platform::WParam, platform::LParam) {
  if (message == kMsgToolWindowClosed) DropClosedWindows();
  return 0;
}

void ToolCommands::PostClosed() {
  if (Loop()) Loop()->PostMessage(Handle(), kMsgToolWindowClosed, 0, 0);
}

// Safe to call at any moment, since it deletes a window only when its flag is set, and then clears
// the flag. If a window closes and is opened again before the posted message arrives, the old
// window is dropped on opening and the late message finds the flag false, leaving the new window
// alone.
void ToolCommands::DropClosedWindows() {
  if (calculatorClosed_) {
    calculator_.reset();
    calculatorClosed_ = false;
  }
  if (lineStyleBoxClosed_) {
    lineStyleBox_.reset();
    lineStyleBoxClosed_ = false;
  }
}

void ToolCommands::OpenCalculator() {
  // Without a drawing window there is nothing to compute for.
  if (!frame_.GetActiveChildDocument()) return;
  // Must come before the test below: a calculator that has closed but is not yet deleted would
  // otherwise be shown again instead of replaced.
  DropClosedWindows();
  if (calculator_) {
    calculator_->ShowModeless(true);
    return;
  }
  calculator_ = std::make_unique<CCalculatorDialog>(app_.m_messageLoop, calculatorPlace_, frame_.Window(), [this] {
    calculatorClosed_ = true;
    PostClosed();
  });
  calculator_->ShowModeless(true);
}

void ToolCommands::ShowOrHideLineStyleBox() {
  CHALVDoc* doc = frame_.GetActiveChildDocument();
  EngineCommandScope command(&app_, doc, kCmdLineStyleBox, kStartForce);
  DropClosedWindows();
  if (lineStyleBox_) {
    lineStyleBox_->Close();
    // Deletes the box at once if closing has set its flag; the message posted for it then finds
    // nothing to do.
    DropClosedWindows();
    return;
  }
  CreateLineStyleBox();
}

void ToolCommands::CreateLineStyleBox() {
  lineStyleBox_ = std::make_unique<CLineStyleBoxDialog>(app_.m_messageLoop, frame_.Window(), frame_.Handle(), [this] {
    lineStyleBoxClosed_ = true;
    PostClosed();
  });
  // The box is placed before it is shown, so it does not appear elsewhere first and jump.
  PlaceAtPointer(*lineStyleBox_);
  lineStyleBox_->ShowModeless(true);
}
