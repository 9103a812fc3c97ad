#pragma once
// The document's mode, bar and switch commands: the selection modes, the
// options-page shortcuts, the smoothing, palette and bitmap switches, the
// keys of the bars' combo boxes, the section render commands, the palette
// colour buttons, Close, the input-lock commands and a few one-line
// handlers. Each begins its command through the engine handed in; what
// they read of the application and the main frame they take from the
// running program (null-safe).

#include <cstdint>

class CHALVDoc;
class DocCommandEngine;

// Runs the handler of id; false when id is none of these commands.
bool RunModeCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);

// A palette colour button (10230 to 10293, eight rows of eight): makes the
// colour table's entry at row x 10 + column the current colour; 1 when id
// is one of the buttons, else 0.
int RunPaletteColorCommand(CHALVDoc& doc, std::uint16_t id);
// The colour table slot of a palette colour button, -1 outside the range.
int PaletteColorSlot(std::uint16_t id);
