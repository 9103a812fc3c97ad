#pragma once
// The previews of the dimension commands while their points are entered:
// the dimension builder draws what the command would create, its texts as
// frames.
#include <cstdint>

#include "core/records.h"

class CHALVView;
namespace platform {
class DeviceContext;
}

// Whether the command is one of the dimension commands with a preview.
bool IsDimensionPreviewCommand(std::uint16_t commandId);
// Draws the preview of the command from the points (the entered ones and
// the cursor; the buffer has room for 12 and may be rewritten). Fewer
// points than the command needs draw nothing.
void DrawDimensionPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                          int count);
