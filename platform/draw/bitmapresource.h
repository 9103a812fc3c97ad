#pragma once
// The program's small pictures, compiled in from resources/bitmaps/ (text
// format: resources/bitmaps/README.md): one pixel a character, the
// background character taking the colour the caller gives.

#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/window/window.h"

namespace platform {

struct BitmapResource {
  int id = 0;
  int width = 0;
  int height = 0;
  std::vector<std::string> rows;  // top row first, one character a pixel
};

// Reads pictures from their text; false (and `error` filled) on the first
// fault, with `out` left as it was.
bool ParseBitmapResources(std::string_view text, std::vector<BitmapResource>& out, ResourceError* error = nullptr);
// The compiled-in picture of the id, or null; each picture is read from the
// text when first asked for.
const BitmapResource* FindBitmapResource(int id);
// Problems of the compiled-in pictures (faults, ids used twice); empty when sound.
std::string BitmapResourceProblems();
// Every compiled-in picture, the whole text read at once (empty when it has
// a fault): for the checks.
std::vector<BitmapResource> BuiltInBitmapResources();
// Draws the picture with its top left corner at (x, y): every pixel but the
// background ones, which keep what the context holds there. False when
// there is no such picture.
bool DrawBitmapResource(DeviceContext& dc, int id, int x, int y);

}  // namespace platform
