#pragma once
// The shape of the command being entered, drawn into one view's context.

#include <cstdint>

#include "core/records.h"

class CHALVView;
namespace platform {
class DeviceContext;
}

// Draws what the command would build from the running command's entered
// points and the cursor point (null: none) with the context's pen and
// raster operation. Nothing unless more than minPointCount points are
// entered. Drawing twice with the NOT-XOR pen erases.
void DrawShapeBeingEntered(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId,
                           const PointRecord* cursorPoint, std::int32_t minPointCount);
