#pragma once
// The document's handlers of Selection Rotate (10171) and Slant (10607):
// each starts its command with a selection; Rotate also takes the pictures
// of the selection its drag turns and draws the first rubber band.

#include <cstdint>

class CHALVDoc;
class DocCommandEngine;

// Runs the handler of id; false when id is none of these commands.
bool RunRotateCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);
