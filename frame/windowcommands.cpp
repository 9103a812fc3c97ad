/*
 * Turns four consecutive command ids into arrangement calls on the main frame's window. The
 * handler registers on construction and deregisters on destruction, so the frame must outlive it.
 * Running and enabling a command apply the same id and active-document tests.
 */
#include "frame/windowcommands.h"

#include "platform/window/window.h"

namespace {

constexpr std::uint16_t kCmdArrangeIcons = 57649;
constexpr std::uint16_t kCmdCascade = 57650;
constexpr std::uint16_t kCmdTileStacked = 57651;
constexpr std::uint16_t kCmdTileSideBySide = 57652;

// The range test relies on the four ids staying consecutive.
bool IsArrangeCommand(std::uint16_t id) { return id >= kCmdArrangeIcons && id <= kCmdTileSideBySide; }

}  // namespace

WindowCommandHandler::WindowCommandHandler(CMainFrame& frame) : m_frame(frame) { m_frame.AddCommandHandler(this); }

WindowCommandHandler::~WindowCommandHandler() { m_frame.RemoveCommandHandler(this); }

bool WindowCommandHandler::HandleCommand(std::uint16_t commandId, std::uint16_t) {
  if (!IsArrangeCommand(commandId)) return false;
  if (!m_frame.GetActiveChildDocument()) return true;  // nothing without an active drawing
  const std::uint16_t origin = m_frame.BeginCommandAck();
  // The display grid is part of every view's paint, so the windows' repaint
  // after the move shows it again without being erased first.
  if (platform::FrameWindow* window = m_frame.Window()) {
    switch (commandId) {
      case kCmdArrangeIcons: window->ArrangeIconicChildren(); break;
      case kCmdCascade: window->CascadeChildren(); break;
      case kCmdTileStacked: window->TileChildren(platform::FrameWindow::TileDirection::kHorizontal); break;
      // Only 57652 gets here, as the range test admits just four ids.
      default: window->TileChildren(platform::FrameWindow::TileDirection::kVertical); break;
    }
  }
  // Reached without a window too, so every BeginCommandAck is matched, with the origin it
  // returned.
  m_frame.EndCommandAck(origin);
  return true;
}

bool WindowCommandHandler::UpdateCommand(CommandUpdateState& state) {
  if (!IsArrangeCommand(state.id)) return false;
  state.Enable(m_frame.GetActiveChildDocument() != nullptr);
  return true;
}
