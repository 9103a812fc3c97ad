#pragma once
// The document's handlers of the selection moves that collect points with
// feedback: Selection Move (10169, 10170 with handle points) and the move of
// the selection to a new location (10342). Each starts its command and
// prepares what the rubber band shows while the points are entered: the
// drag box outline in the document, or a picture of the selection cut from
// every view's back buffer.

#include <cstdint>

class CHALVDoc;
class CHALVView;
class DocCommandEngine;

// Runs the handler of id; false when id is none of these commands.
bool RunSelectionTransformCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);

// The document switch that is on while the pictures are taken: the moves
// take them in animation mode, the copies with the back-buffer drawing
// flag.
enum class PictureSwitch { kAnimationMode, kBackBufferDrawing };

// Cuts each view's picture of the selection out of its back buffer into
// the view's dragImage (an empty picture for a view the selection misses),
// with the document's switch on meanwhile.
void TakeSelectionPictures(CHALVDoc& doc, PictureSwitch on = PictureSwitch::kAnimationMode);
