#pragma once
// The Window menu's arrangement commands on the main frame: Arrange Icons
// (57649), Cascade (57650) and the two tiles (57651 stacked, 57652 side by
// side), enabled while a drawing is active. Window New (57648) belongs to
// the document framework.

#include <cstdint>

#include "frame/mainframe.h"

class WindowCommandHandler final : public FrameCommandHandler {
 public:
  // Registers itself with the frame; the destructor takes itself back.
  explicit WindowCommandHandler(CMainFrame& frame);
  ~WindowCommandHandler() override;
  WindowCommandHandler(const WindowCommandHandler&) = delete;
  WindowCommandHandler& operator=(const WindowCommandHandler&) = delete;

  bool HandleCommand(std::uint16_t commandId, std::uint16_t origin) override;
  bool UpdateCommand(CommandUpdateState& state) override;

 private:
  CMainFrame& m_frame;
};
