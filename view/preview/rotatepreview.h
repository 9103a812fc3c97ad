#pragma once
// The drag previews of Selection Rotate and Slant. Both take their turn or
// shear from the executor's routines, so the picture shows what the command
// will do.

#include <cstdint>

#include "core/records.h"

class CHALVDoc;
class CHALVView;
namespace platform {
class DeviceContext;
}

// The rotate sub-mode values that last one redraw: the selection unturned,
// and the choice plus this after a new rotation angle was typed.
inline constexpr std::int32_t kRotateShowUnturned = -1;
inline constexpr std::int32_t kRotateTypedAngleOffset = 10;

// The selection turned by the rotation angle about the axis of the rotate
// sub-mode, as a full drag image (points: the entered points with the
// cursor appended). The turn is worked out while the document's rotation
// reference kind is 0 and reused while it is 1; kind -1 only records the
// drag start. Nothing is drawn for an impossible axis.
void DrawRotatePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);

// Works the turn of the axis choice (0 to 5) out into the document's drag
// state and current animation matrix (about the axis's pivot); the kind
// becomes 1 and the drag start takes the current drag point. false, with
// nothing changed, for an impossible axis.
bool WorkOutRotationDrag(CHALVDoc& doc, int axisChoice, const PointRecord* points, int count);

// The selection's box sheared as Slant will shear it (points[0] the base,
// points[1] the direction): the lower rectangle and, unless the box is
// flat, the upper one and the four edges between them.
void DrawSlantPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);

// The ten points of the slant preview's box (lower rectangle closed, upper
// rectangle closed) sheared; false when nothing is to be drawn.
bool SlantPreviewBox(CHALVDoc& doc, const PointRecord* points, int count, PointRecord* box10);
