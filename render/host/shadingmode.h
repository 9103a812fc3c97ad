#pragma once
// The views' shading mode ("ShadingMode" on): the entity drawer hands
// planes, grid surfaces and line entities here one at a time, and they are
// drawn shaded or with their hidden parts left out against the view's
// background depth buffer.
//
// Each view keeps a snapshot of the drawing, its depth buffers and a
// renderer prepared once over them; they are made again when the drawing
// changes (its extents stamp moves, or its background buffers are marked
// stale) or the view's transform or size does.

#include <cstdint>

#include "core/records.h"
#include "platform/draw/dc.h"

class CHALVDoc;
class CHALVView;

namespace renderhost {

// Draws the entity (a plane, a grid header, or a line-like entity) in
// shading mode into the view's back buffer and the device context, or
// erases it (a surface: the whole client area is repainted later; a line:
// its rectangle). True when it was drawn here; false when the caller
// draws it plainly (other types, no light, no memory: a failed build
// switches "ShadingMode" off after telling the user).
bool DrawInShadingMode(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t entity,
                       const EntityRecord& record, bool erase);

// The animation drawing modes (commands 10635 and 10636): in the
// document's animation mode, while "Draw the selected objects with hidden
// line removal" or "... with shading" is on, the selected entities are
// drawn at their animated positions (the document's entity matrices)
// against the view's background buffer (the unselected surfaces) and image
// buffer (the selected ones). The buffers are filled again when the
// selection, the matrices, the drawing or the view's transform change.
bool AnimationDrawsSelection(const CHALVDoc& doc);
// Draws a selected plane, grid surface, line entity or symbol so; false
// when the caller draws it plainly (not selected, other types, not in those
// modes, no light or no memory: a failed build switches both modes off
// after telling the user). Shading mode, when on, goes first.
bool DrawInAnimationMode(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t entity,
                         const EntityRecord& record);

// Lets the view's snapshot and buffers go (the view is closing, or the
// shading mode went off).
void ForgetViewShading(const CHALVView* view);

}  // namespace renderhost
