// What the command engine asks of the main frame: the pressed buttons of
// the command bar, the toolboxes and the snap bar, the frame's visibility,
// and the messages to the macro runner and to the frame itself.

#include "document/halvdoc.h"
#include "frame/bars/toolboxes.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/window/window.h"

void CMainFrame::ShowCommandButton(std::uint16_t commandId) { m_commandButtons.commandBarButton = commandId; }

void CMainFrame::ReleaseCommandButton() { m_commandButtons.commandBarButton = 0; }

void CMainFrame::PressFirstCommandButton() { m_commandButtons.commandBarFirstPressed = true; }

void CMainFrame::PressHotToolboxButton(std::uint16_t commandId) { m_commandButtons.hotToolboxButton = commandId; }

void CMainFrame::ReleaseToolboxButtons() { m_commandButtons.hotToolboxButton = 0; }

void CMainFrame::ClearSnap() {
  if (m_pSnapToolbox) m_pSnapToolbox->ClearSnap();
  m_commandButtons.snapPressed = false;
}

bool CMainFrame::IsFrameVisible() const { return Window() && Window()->IsVisible(); }

bool CMainFrame::IsFrameMinimised() const { return Window() && Window()->GetPlacement().minimized; }

bool CMainFrame::HasMacroRunner() const { return TargetExists(m_macroWait.runnerWindow); }

void CMainFrame::SendToMacroRunner(std::uint16_t commandId, std::uint16_t forCommand) {
  if (HasMacroRunner() && Loop())
    Loop()->SendMessage(m_macroWait.runnerWindow, platform::kWmCommand, platform::MakeCommandWParam(commandId, 0),
                        forCommand);
}

void CMainFrame::PostToMacroRunner(std::uint16_t commandId, std::uint16_t forCommand) {
  if (HasMacroRunner() && Loop())
    Loop()->PostMessage(m_macroWait.runnerWindow, platform::kWmCommand, platform::MakeCommandWParam(commandId, 0),
                        forCommand);
}

void CMainFrame::PostFrameCommand(std::uint16_t commandId, std::uint16_t origin) {
  PostTo(Handle(), platform::kWmCommand, platform::MakeCommandWParam(commandId, origin));
}

// ---- Live input ---------------------------------------------------------------------

bool CMainFrame::IsInputActive() const {
  // A drawing edited in place inside a container takes input whatever the
  // window system says of this program.
  if (m_pActiveDocument && m_pActiveDocument->m_pServerItem) return true;
  return platform::IsApplicationActive();
}
