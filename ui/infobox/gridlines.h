#pragma once
// A grid surface's lines inserted or deleted: the grid (a header, type 32,
// whose point count is its number of rows, followed by its rows, type 33,
// of one point count each) is built anew at the end of the drawing with
// one row more or less, takes the old header's colour, layer, smoothing,
// material, group, solid and texture, is selected, and the old grid is
// deleted; one undo step (as Selection Move saves it). The handle points
// mark the line inserted, or the one before the line deleted.

#include <cstdint>

class CHALVDoc;

// The lines a Change Grid operation may take on a grid of `rows` rows:
// Insert after line 1 to rows - 1, Delete line 1 to rows of a grid of more
// than two rows. The highest line (0: none may be taken).
int HighestInsertLine(int rows);
int HighestDeleteLine(int rows);

// A new row after line `line` (1-based), halfway between it and the next.
// False, nothing changed, when `header` is no grid header with its rows,
// the line is out of range or the drawing cannot take the new grid (what
// was added is taken away again and the old grid stays, unselected).
bool InsertGridLine(CHALVDoc& doc, std::int32_t header, int line);
// The grid without its line `line` (1-based); false as above.
bool DeleteGridLine(CHALVDoc& doc, std::int32_t header, int line);
