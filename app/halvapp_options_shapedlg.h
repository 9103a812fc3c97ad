#pragma once
// The creation and read-back of the option boxes of the solid and shape
// commands (2-D Box, the sphere and cylinder families, Rounded Box, Wall,
// Arrow) and of Extrude, Selection Rotate, Point-mark, Tickmark and Slant.

#include <cstdint>

class CCommandOptionDialog;
class CHALVApp;
class CHALVDoc;

// Sets the box's members from the settings as the command starts; false
// when the command is none of these (id folded).
bool FillShapeOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id);
// Reads the box back into the settings; false when the command is none of
// these. result becomes 0 when the box refused a value (the settings went
// back into the box).
bool ReadShapeOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id, int& result);
