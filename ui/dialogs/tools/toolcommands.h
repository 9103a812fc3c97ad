#pragma once
// The main frame's tool windows and the commands that open them: the
// calculator (10162), the Line Style Box (10467), Tip of the Day (10720)
// sending drawings by mail (10422, 10423) and the digitizer menus (10531 to
// 10538). The handler owns each tool window while it is open and
// keeps what the frame remembers of them for the run (the calculator's
// place). A tool window that closes itself tells the handler with a message
// of its own, and the handler deletes it once its window procedure has
// returned.

#include <cstdint>
#include <memory>

#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "ui/dialogs/command/linestylebox.h"
#include "ui/dialogs/tools/calculatordialog.h"
#include "ui/dialogs/tools/digitizermenus.h"
#include "ui/dialogs/tools/mailsend.h"

class CHALVApp;

class ToolCommands : public FrameCommandHandler, public platform::MessageTarget {
 public:
  static constexpr std::uint16_t kCmdCalculator = 10162;
  static constexpr std::uint16_t kCmdLineStyleBox = CLineStyleBoxDialog::kCmdShowHide;
  static constexpr std::uint16_t kCmdTipOfTheDay = 10720;

  ToolCommands(CHALVApp& app, CMainFrame& frame);
  ~ToolCommands() override;

  bool HandleCommand(std::uint16_t commandId, std::uint16_t origin) override;
  bool UpdateCommand(CommandUpdateState& state) override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // The open calculator (null when none).
  CCalculatorDialog* Calculator() const { return calculator_.get(); }
  const CalculatorPlace& CalculatorPlaceKept() const { return calculatorPlace_; }
  // The open Line Style Box (null when none).
  CLineStyleBoxDialog* LineStyleBox() const { return lineStyleBox_.get(); }
  MailSender& Mail() { return mail_; }
  DigitizerMenus& Digitizer() { return digitizer_; }

 private:
  void OpenCalculator();
  void ShowOrHideLineStyleBox();
  void CreateLineStyleBox();
  // Deletes the tool windows that have closed.
  void DropClosedWindows();
  void PostClosed();

  CHALVApp& app_;
  CMainFrame& frame_;
  std::unique_ptr<CCalculatorDialog> calculator_;
  bool calculatorClosed_ = false;
  CalculatorPlace calculatorPlace_;
  std::unique_ptr<CLineStyleBoxDialog> lineStyleBox_;
  bool lineStyleBoxClosed_ = false;
  MailSender mail_;
  DigitizerMenus digitizer_;
};

std::unique_ptr<FrameCommandHandler> MakeToolCommands(CHALVApp& app, CMainFrame& frame);
// The running program's tool handler (null without one).
ToolCommands* FindToolCommands();
