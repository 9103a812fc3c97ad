#pragma once
// The options sheet (command 10300, "Options..."): its pages in their
// fixed order, opened on the page applied last. It holds the Toolbox page.
#include <cstdint>
#include <memory>

#include "platform/dialogs/propertysheet.h"

class CHALVApp;
class CMainFrame;
class FrameCommandHandler;

class COptionsSheet : public platform::PropertySheet {
 public:
  static constexpr unsigned kCaptionString = 114;
  // The help index command the sheet's Help sends to the main window.
  static constexpr std::uint16_t kHelpCommand = 57671;

  COptionsSheet(platform::MessageLoop& loop, CMainFrame& frame);

  // Set once the Toolbox and the View pages of this sheet have been
  // initialised.
  bool m_bToolboxPageReady = false;
  bool m_bViewPageReady = false;
};

// Runs the sheet modally with the frame's modal flag set; the result of
// its DoModal.
int RunOptionsSheet(CHALVApp& app, CMainFrame& frame);

// The frame's handler of the Options command.
std::unique_ptr<FrameCommandHandler> MakeOptionsCommands(CHALVApp& app, CMainFrame& frame);
