#pragma once
// The document's handlers of 2-D Mode (10430) and of Set and Reset Working
// Plane (10223, 10224): the input lock, the start of the command and, for
// the working plane, the refusal in a 2-D drawing.

#include <cstdint>

class CHALVDoc;
class DocCommandEngine;

// Runs the handler of id; false when id is none of these commands.
bool RunPlaneCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);
