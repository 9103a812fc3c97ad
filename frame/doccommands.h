#pragma once
// The active drawing's commands on the main frame: the drawing's command
// map (the save commands among its entries), asked after the frame's other
// handlers. File Close (57602) belongs to the document framework.

#include <cstdint>

#include "frame/mainframe.h"

// Routes the active drawing's commands into its command map and refreshes
// their items by the map's update rules. Registered after the file and
// view handlers, whose commands are outside the map.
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
