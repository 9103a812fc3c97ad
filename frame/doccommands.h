#pragma once
// The active drawing's commands on the main frame: the save commands Save
// (10019), Save As (10020), Save Selection (10186) and Save Layer (10330),
// with their menu states, and the drawing's command map, asked after the
// frame's other handlers. File Close (57602) belongs to the document
// framework.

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

  static bool IsSaveCommand(std::uint16_t commandId);

 private:
  CMainFrame& m_frame;
};

// Routes the active drawing's commands into its command map and refreshes
// their items by the map's update rules. Registered after the view and
// save handlers, so the commands those carry today stay theirs.
class DrawingCommandMapHandler final : public FrameCommandHandler {
 public:
  explicit DrawingCommandMapHandler(CMainFrame& frame);
  ~DrawingCommandMapHandler() override;
  DrawingCommandMapHandler(const DrawingCommandMapHandler&) = delete;
  DrawingCommandMapHandler& operator=(const DrawingCommandMapHandler&) = delete;

  bool HandleCommand(std::uint16_t commandId, std::uint16_t origin) override;
  // Items of a map id greyed without a drawing; otherwise by their rule.
  bool UpdateCommand(CommandUpdateState& state) override;

 private:
  CMainFrame& m_frame;
};
