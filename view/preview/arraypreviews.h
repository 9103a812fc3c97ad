#pragma once
// The previews of Circular Array and Array: the outline of the selection's
// drag box at every place a copy will go. The boxes are placed by the same
// computation as the copies, so the preview shows what the command makes.

#include <array>
#include <vector>

#include "commands/create/cmdsave.h"
#include "core/records.h"
#include "document/drawall.h"

class CHALVView;
namespace platform {
class DeviceContext;
}

// The eight corners of one previewed copy: 0 to 3 round the bottom face,
// 4 to 7 above them.
using ArrayPreviewCorners = std::array<PointRecord, 8>;
// The two opposite corners of one previewed copy.
using ArrayPreviewBox = std::array<PointRecord, 2>;

// The boxes of the revolved copies for the entered points (the cursor
// appended); none without a point, about a line, or about two points
// closer than 0.00001.
std::vector<ArrayPreviewCorners> CircularArrayPreviewBoxes(const DragBoxBlock& box,
                                                           const CircularArraySettings& settings,
                                                           const PointRecord* points, int count);
// The boxes of the copies of a row, grid or block; none without a point or
// along a curve. In a 2-D drawing the third direction makes one layer.
std::vector<ArrayPreviewBox> ArrayPreviewBoxes(const DragBoxBlock& box, const ArrayCopySettings& settings,
                                               const PointRecord* points, int count, bool twoD);

void DrawCircularArrayPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
void DrawArrayPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
