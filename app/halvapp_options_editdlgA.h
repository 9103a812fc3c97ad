#pragma once
// The start and the readout of the option boxes of Trim, Array, Selection
// Scale, Selection Zoom, Selection Mirror, Join Endpoints, Stretch, Surface
// Connect and the "Selected Entities Only" box: which settings each box
// shows and where what it holds goes back.

#include <cstdint>

class CCommandOptionDialog;
class CHALVApp;
class CHALVDoc;

// Before the box is filled, for the command (user ranges folded) and its
// start flags: Selection Scale starts from factors of 1 unless it is taken
// up again or run by a macro or automation.
void PrepareTransformOptionBox(CHALVApp& app, std::uint16_t commandId, std::uint16_t startFlags);
// The settings into the box (and its controls); false when the command is
// none of these.
bool FillTransformOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t commandId);
// The box into the settings; false when the command is none of these.
// result becomes 0 when the box held a refused value (then the settings
// went back into the box).
bool ReadTransformOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t commandId,
                            int& result);
