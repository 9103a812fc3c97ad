#pragma once
// The creation and read-back of the option boxes of the text commands (Text
// 2-D, Text 3-D, Attribute, Text Arc, Text Block) and of the dimension
// commands (linear, the Dimension Arc kinds, diameter and radius, pullout,
// balloon).

#include <cstdint>

class CCommandOptionDialog;
class CHALVApp;
class CHALVDoc;

// Sets the box's members from the settings as the command starts; false
// when the command is none of these (id folded).
bool FillTextDimOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id);
// Reads the box back into the settings; false when the command is none of
// these. result becomes 0 when the box refused a value (the box shows the
// values it had again).
bool ReadTextDimOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id, int& result);
