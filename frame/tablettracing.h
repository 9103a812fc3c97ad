#pragma once
// The frame's side of Digitizer Tracing Mode: the active view's window, the
// loop and the user's puck button settings handed to the document's
// handler.

#include <cstdint>

class CHALVDoc;
class CMainFrame;
class DocCommandEngine;

// Runs the tracing command for the drawing; false when id is another command.
bool RunTabletTracingCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);
