#pragma once
// The bars' button image strips, compiled in from resources/bitmaps/*.png
// (layout: resources/bitmaps/README.md): image i of a strip at column i,
// the light grey 192, 192, 192 being the background that becomes the button
// face.

#include <span>
#include <vector>

#include "platform/draw/image.h"

namespace platform {

// The strip of the bitmap id; null when there is none. Decoded at the
// first call and kept for the run.
const Image* FindButtonStrip(int id);
// The same picture decoded for a caller that holds it itself (a picture
// shown once, as the start-up one, need not stay for the run); null when
// there is none.
Image DecodeButtonStrip(int id);
// The same when the picture needs no window system to decode (the common
// kind of PNG file), so on any thread; null for the others, which
// DecodeButtonStrip decodes.
Image DecodePlainButtonStrip(int id);
// Decodes the strips ahead for FindButtonStrip, in the order given, on any
// thread: those of the kind that needs no window system (the others are
// left to FindButtonStrip). A FindButtonStrip of a strip being decoded here
// waits for it rather than decoding it twice; one decoded already is left.
void PrepareButtonStrips(std::span<const int> ids);
// Ids of every compiled-in strip, ascending.
std::vector<int> ButtonStripIds();

}  // namespace platform
