// The frame's part of the road of every command: origin, refusal, the
// assigned-file ranges, routing to the handlers, the return to select mode,
// the automation wait and the acknowledgements to the macro runner.

#include <algorithm>
#include <iterator>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/hottoolbox.h"
#include "frame/bars/toolboxes.h"
#include "frame/mainframe.h"

namespace {

using platform::kWmCommand;
using platform::MakeCommandWParam;

// Ranges of commands that stand for files assigned to keys or menu items:
// each is routed as its first id.
struct AssignedFileRange {
  std::uint16_t first;
  std::uint16_t last;
};
constexpr AssignedFileRange kAssignedFileRanges[] = {{25000, 25499}, {25500, 25999}, {26000, 26499}};
constexpr std::int32_t kAssignedFromKey = 1;
constexpr std::int32_t kAssignedFromMenu = 99;

// Menu items 20000 to 22999 stand for files of six kinds; each block of 500
// is enabled by the command that opens such a file.
constexpr std::uint16_t kFirstFileItem = 20000;
constexpr std::uint16_t kLastFileItem = 22999;
constexpr std::uint16_t kFileItemBlock = 500;
constexpr std::uint16_t kFileItemCommands[] = {10123, 10429, 10209, 10706, 10471, 10043};

// Commands that take a file name (sorted).
constexpr std::uint16_t kFileCommands[] = {10043, 10066, 10185, 10209, 10332, 10340, 10354, 10359, 10471};

// Commands an automation call posts without waiting for them.
bool RunsWithoutWait(std::uint16_t command) {
  return command == kCmdCalculator || command == kCmdAppExit || command == kCmdHelpIndex ||
         command == kCmdHelpUsing;
}

bool IsBlocked(std::uint32_t command, int query, const CHALVDoc* doc) {
  const CHALVApp* app = HalvApp();
  return app && app->IsCommandBlocked(command, query, doc) != 0;
}

constexpr std::uint16_t kCmdSolid2D = 10161;
constexpr std::uint16_t kCmdSolidAlias = 10029;

}  // namespace

void CMainFrame::MarkCommandFinished(CHALVDoc* doc, bool clearBusy) {
  if (!doc) return;
  doc->m_bCommandFinished = true;
  if (clearBusy) doc->m_bBusy = false;
}

bool CMainFrame::PostTo(platform::WindowHandle target, platform::MsgId message, platform::WParam wParam) {
  return Loop() && Loop()->PostMessage(target, message, wParam, 0);
}

platform::LResult CMainFrame::SendTo(platform::WindowHandle target, platform::MsgId message, platform::WParam wParam) {
  return Loop() ? Loop()->SendMessage(target, message, wParam, 0) : 0;
}

bool CMainFrame::TargetExists(platform::WindowHandle target) const {
  return target != platform::kNoWindow && Loop() && Loop()->FindTarget(target);
}

bool CMainFrame::SetFrameTimer(unsigned id, unsigned milliseconds) {
  return Loop() && Loop()->SetTimer(Handle(), id, milliseconds);
}

void CMainFrame::KillFrameTimer(unsigned id) {
  if (Loop()) Loop()->KillTimer(Handle(), id);
}

// ---- Routing ----------------------------------------------------------------------------

void CMainFrame::AddCommandHandler(FrameCommandHandler* handler) {
  if (handler && std::find(m_commandHandlers.begin(), m_commandHandlers.end(), handler) == m_commandHandlers.end())
    m_commandHandlers.push_back(handler);
}

void CMainFrame::RemoveCommandHandler(FrameCommandHandler* handler) { std::erase(m_commandHandlers, handler); }

bool CMainFrame::RouteCommand(std::uint16_t commandId, std::uint16_t origin) {
  // A copy: a handler may add or remove handlers while it runs.
  const std::vector<FrameCommandHandler*> handlers = m_commandHandlers;
  for (FrameCommandHandler* h : handlers) {
    if (std::find(m_commandHandlers.begin(), m_commandHandlers.end(), h) == m_commandHandlers.end()) continue;
    if (h->HandleCommand(commandId, origin)) return true;
  }
  return false;
}

bool CMainFrame::RouteCommandUpdate(CommandUpdateState& state) {
  if (UpdateAssignedFileItem(state)) return true;
  const std::vector<FrameCommandHandler*> handlers = m_commandHandlers;
  for (FrameCommandHandler* h : handlers) {
    if (h->UpdateCommand(state)) return true;
  }
  return false;
}

bool CMainFrame::OnCommand(platform::WParam wParam, platform::LParam /*lParam*/) {
  if (m_routing.commandsLocked) return true;
  const std::uint16_t origin = platform::CommandOriginOf(wParam);
  std::uint16_t command = platform::CommandIdOf(wParam);
  m_routing.inputOrigin = origin;

  if (IsBlocked(command, 0, nullptr)) {
    if (origin == platform::kOriginAutomation) {
      // The automation wait ends at once; the awaited document may be
      // another than the active one.
      MarkCommandFinished(GetActiveChildDocument(), true);
      MarkCommandFinished(m_macroWait.awaitedDocument, true);
    }
    return true;
  }
  // An accelerator acts only while its command is available, as its menu
  // item shows it (Ctrl+Z with nothing to undo does nothing).
  if (origin == platform::kOriginAccelerator) {
    CommandUpdateState state;
    state.id = command;
    if (RouteCommandUpdate(state) && !state.enabled) return true;
  }

  m_routing.assignedFileSource = 0;
  for (const AssignedFileRange& range : kAssignedFileRanges) {
    if (command < range.first || command > range.last) continue;
    m_routing.assignedFileCommand = command;
    m_routing.assignedFileSource = origin == platform::kOriginMenu ? kAssignedFromMenu : kAssignedFromKey;
    command = range.first;
    break;
  }

  const bool handled = RouteCommand(command, origin);
  if (command == kCmdAppExit) return handled;

  CommandUpdateState probe;
  probe.id = command;
  if (RouteCommandUpdate(probe) && !probe.enabled) {
    const CHALVApp* app = HalvApp();
    const std::uint16_t select = app && app->m_n2DSelect ? kCmdSelectMode2D : kCmdSelectMode3D;
    PostTo(Handle(), kWmCommand, MakeCommandWParam(select, platform::kOriginMenu));
  }
  return handled;
}

void CMainFrame::RunCommandAndWait(CHALVDoc* doc, std::uint16_t command, std::uint16_t& status) {
  const std::uint16_t savedOrigin = m_routing.inputOrigin;
  m_routing.inputOrigin = platform::kOriginAutomation;
  if (!doc || !Loop() || m_routing.commandsLocked || IsBlocked(command, 0, doc)) {
    status = kAutomationStatusBusy;
    m_routing.inputOrigin = savedOrigin;
    return;
  }
  m_macroWait.awaitedDocument = doc;
  if (command != 0) {
    doc->m_bCommandFinished = false;
    doc->m_bBusy = false;
    PostTo(Handle(), kWmCommand, MakeCommandWParam(command, platform::kOriginAutomation));
    if (RunsWithoutWait(command)) {
      // Not waited for: the document must not stay awaited (Exit closes it).
      m_macroWait.awaitedDocument = nullptr;
      return;
    }
  }
  platform::MessageLoop& loop = *Loop();
  while (!(doc->m_bCommandFinished && !doc->m_bBusy)) {
    platform::Message message;
    // The end of the run (or nothing left to wait on) ends the wait; the
    // quit stays pending for the outer loops.
    if (!loop.GetMessage(message)) break;
    if (m_preTranslateMessage && m_preTranslateMessage(message)) continue;
    loop.DispatchMessage(message);
  }
  m_macroWait.awaitedDocument = nullptr;
  doc->m_bCommandFinished = false;
  doc->m_bBusy = false;
}

// ---- Acknowledgement ----------------------------------------------------------------------

std::uint16_t CMainFrame::BeginCommandAck() {
  const std::uint16_t origin = m_routing.inputOrigin;
  m_routing.inputOrigin = 0;
  if (origin == platform::kOriginMacro && TargetExists(m_macroWait.runnerWindow))
    SendTo(m_macroWait.runnerWindow, kWmCommand, MakeCommandWParam(kCmdMacroTaken, 0));
  return origin;
}

void CMainFrame::EndCommandAck(std::uint16_t origin) {
  if (origin == platform::kOriginMacro) {
    PostTo(Handle(), kWmCommand, MakeCommandWParam(kCmdMacroFinished, 0));
  } else if (origin == platform::kOriginAutomation && m_macroWait.awaitedDocument) {
    m_macroWait.awaitedDocument->m_bCommandFinished = true;
  }
}

// ---- Tool buttons, point locks and queries ------------------------------------------------

int CMainFrame::ReleaseToolButtons(unsigned flags) {
  int released = 0;
  if ((flags & kReleaseCommandBar) && m_pCommandToolbox && m_commandButtons.repeatMode) {
    m_pCommandToolbox->ReleaseButton();
    released = 1;
  }
  if (flags & kReleaseHotToolboxes) {
    const bool wasLocked = m_bars.hotToolPressed;
    for (int slot = 0; slot < kHotToolboxSlots; ++slot)
      if (CHVHotToolBar* bar = HotToolbox(slot); bar && bar->m_nLocked >= 0) {
        bar->ReleaseLockedButton(m_bars.hotToolPressed);
        m_commandButtons.repeatMode = false;
        released = 1;
      }
    if (wasLocked) m_bars.hotToolPressed = false;
  }
  return released;
}

void CMainFrame::ResetSnapBar() {
  if (!m_pSnapToolbox) return;
  const bool shown = Docks() && Docks()->Holds(*m_pSnapToolbox) ? Docks()->IsVisible(*m_pSnapToolbox)
                                                                 : m_pSnapToolbox->IsVisible();
  if (shown) m_pSnapToolbox->PressFirstButton();
}

void CMainFrame::ClearPointLocks() {
  if (m_pointConstraints.releaseAngleOnSet) m_pointConstraints.modes &= kConstraintFixedDistance;
  if (m_pointConstraints.releaseDistanceOnSet) m_pointConstraints.modes &= ~kConstraintFixedDistance;
}

bool CMainFrame::IsCommandOnToolbox(std::uint32_t command) const {
  // The tables' empty slots hold 0, which is no command.
  if (command == 0) return false;
  const CHALVDoc* doc = AppCurrentDocument();
  if (doc && doc->m_n2DDrawing && command == kCmdSolid2D) command = kCmdSolidAlias;
  const auto matches = [command](std::int32_t id) { return id == static_cast<std::int64_t>(command); };
  for (const auto& row : m_toolboxGroups)
    if (std::any_of(row.begin(), row.end(), matches)) return true;
  const auto& list = m_toolboxLists[kListCommandToolbox];
  return std::any_of(list.begin(), list.end(), matches);
}

int CMainFrame::IsFileCommand(std::uint32_t command) {
  return command <= 0xFFFF && std::binary_search(std::begin(kFileCommands), std::end(kFileCommands),
                                                 static_cast<std::uint16_t>(command))
             ? 1
             : 0;
}

bool CMainFrame::UpdateAssignedFileItem(CommandUpdateState& state) const {
  if (state.id < kFirstFileItem || state.id > kLastFileItem) return false;
  const std::uint16_t asked = kFileItemCommands[(state.id - kFirstFileItem) / kFileItemBlock];
  state.Enable(!IsBlocked(asked, 1, nullptr));
  return true;
}
