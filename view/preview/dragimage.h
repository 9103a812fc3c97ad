#pragma once
// The full-entity drag image of the selection: the selected entities drawn
// by the entity drawers into an image of their view extents, displaced by
// the document's current animation matrix, composed transparently (white is
// transparent) into the view's back buffer and shown by copying the client
// area from it. The back-buffer pixels under the image are kept and put
// back before the next image, so nothing is drawn in XOR over the screen.

#include <cstdint>

#include "core/records.h"

class CHALVDoc;
class CHALVView;
namespace platform {
class DeviceContext;
}

// How far (pixels, in x or in y) the pointer must have moved on, with a
// mouse move waiting, before the plain image gives up drawing.
inline constexpr int kDragImageBreakDistance = 3;

// Builds and shows one drag image in the view (dc: its prepared window
// context; reference: the drag's reference point, which the plain drawing
// does not need). uniformColour draws every entity in the selection colour;
// perEntityRotation turns each entity by `angle` (radians) about `axis`
// (a direction) through its own position, the reference point standing in
// for it. Returns 0 when a bitmap could not be made (nothing new is shown;
// the previous image's background is already back), else 1. Every flag it
// sets is put back on every path.
int DrawSelectionDragImage(platform::DeviceContext* dc, CHALVView* view, const PointRecord& reference,
                           int uniformColour, int perEntityRotation, const PointRecord* axis, double angle);

// Puts back the back-buffer pixels under the view's current drag image,
// shows the client area again with the selection markers and forgets the
// image: what ends a drag that no repaint follows.
void RestoreSelectionDragImage(platform::DeviceContext* dc, CHALVView* view);
// Ends the drag image of every view of the document that shows one (the
// command that dragged it is being finished or cancelled), so that the next
// drag starts from the back buffer as it is.
void EndSelectionDragImages(CHALVDoc& doc);

// The move and copy drags' picture: the selection translated from the first
// handle point to points[0] (the cursor). One call per mouse move: each
// image first puts back what the previous one covered. In the moves the
// first handle marker is drawn at the moved reference point.
void DrawMoveCopyDragPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);

// The animation step's picture: the selection translated from the drag's
// start point (slot 0 of the document's drag edit block) to points[0],
// which becomes slot 1.
void DrawAnimationStepPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
