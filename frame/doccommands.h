#pragma once
// The active drawing's save commands on the main frame: Save (10019),
// Save As (10020), Save Selection (10186) and Save Layer (10330), with their
// menu states. File Close (57602) belongs to the document framework.

#include <cstdint>

#include "frame/mainframe.h"

class DocumentCommandHandler final : public FrameCommandHandler {
 public:
  // Registers itself with the frame; the destructor takes itself back.
  explicit DocumentCommandHandler(CMainFrame& frame);
  ~DocumentCommandHandler() override;
  DocumentCommandHandler(const DocumentCommandHandler&) = delete;
  DocumentCommandHandler& operator=(const DocumentCommandHandler&) = delete;

  bool HandleCommand(std::uint16_t commandId, std::uint16_t origin) override;
  // Disables a save command while the active drawing may not run it (or
  // when there is no drawing).
  bool UpdateCommand(CommandUpdateState& state) override;

 private:
  CMainFrame& m_frame;
};
