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

// Lets the view's snapshot and buffers go (the view is closing, or the
// shading mode went off).
void ForgetViewShading(const CHALVView* view);

}  // namespace renderhost
