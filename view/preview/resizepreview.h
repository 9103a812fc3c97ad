#pragma once
// The direct edits of a selected entity's points: the Resize drag of a
// text, attribute or image box and the move of a point (or of the marked
// points) of the selection. The entity and the grabbed handle or point come
// from the document's m_dragPick.edit, which the selection hit test fills.

#include <cstdint>

#include "core/records.h"

class CHALVView;
namespace platform {
class DeviceContext;
}

// The one computation of a Resize drag, shared by the rubber band and the
// Resize command. The dragged handle (m_dragPick.edit.index, 0 to 7: the
// corners B0 to B3 of the box, then the middles of B0-B1, B1-B2, B2-B3 and
// B3-B0) follows the cursor; the eight handles, projected into the view, are
// kept in m_dragPick.edit.slot.
// - drawFlag set: points[0] is the cursor (world); the new box outline is
//   drawn into dc with its pen and raster operation.
// - drawFlag clear (dc may be null): points holds at least four records;
//   points[0] is the cursor on entry, and the four receive the entity's new
//   definition points (an image's corners on the cursor work plane; a text's
//   or attribute's anchor and the anchor moved by the new width and height).
// 1 when drawn or written; 0 with nothing drawn and points untouched when
// there is no view, the entity is no text (13), attribute (15) or image
// (90), or a side of its box has no length in the view (nothing to scale
// along) or the result is not finite.
int DrawResizeFeedback(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int drawFlag);

// The rubber band of Move Point(s): the grabbed point (m_dragPick.edit:
// entity and point index) goes to the cursor. When it is marked (bit 0 of
// its w), every marked point of every selected entity moves by the same
// displacement; otherwise only the grabbed point moves (a 2-D text or an
// image moves whole). The moved entities are drawn with the context's pen
// and raster operation. work is a buffer of 5000 records the routine uses
// for entity points. A grabbed dimension point is drawn as the dimension's
// engine moves it (its changed parts and text frame). Entities whose points
// do not fit, and text arcs, whose own engine moves their points, are not
// drawn.
void DrawMovePointsPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* work, PointRecord cursor);
