#pragma once
// Packed device-independent bitmaps in movable memory: painting one onto a
// device context, its colour table as a palette, and a bitmap's pixels as a
// new packed DIB. Each function locks the block for its own use and never
// reads past it.

#include <cstdint>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/draw/palette.h"
#include "platform/memory/memory.h"

namespace platform {

// Paints the part `source` of the DIB into `destination`: an unscaled copy
// when both have the same size, else a nearest-neighbour stretch. A given
// palette is selected for the call and put back. Returns the rows drawn;
// 0 for a null handle or a DIB that does not decode.
int PaintDib(DeviceContext& dc, const IntRect& destination, MemHandle dib, const IntRect& source,
             const Palette* palette);

// The DIB's colour table as a palette; false (and nothing made) when the
// table is empty, as for a 24-bit DIB without colours used.
bool CreateDibPalette(MemHandle dib, Palette* out);

// The bitmap as a new packed DIB (40-byte header, table, rows) for a source
// of `depth` bits: 1, 4 or 8 bits a pixel with the palette's first entries
// (the standard palette when none is given), else 24 bits. Null for an
// empty bitmap or when no block can be had.
MemHandle BitmapToDib(const Bitmap& bitmap, int depth, const Palette* palette);

}  // namespace platform
