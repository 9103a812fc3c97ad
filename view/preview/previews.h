#pragma once
// The preview routines of the line, curve, arc, ellipse, parallel,
// perpendicular-plane and wall commands, the screen rectangle and the pan
// scroll. points is the shape's work buffer (room for 5000 records), which a
// routine may rewrite; each draws with the context's pen and raster
// operation and draws nothing with fewer points than it needs.

#include <cstdint>

#include "core/records.h"

class CHALVView;
namespace platform {
class DeviceContext;
}

inline constexpr int kPreviewBufferPoints = 5000;

int DrawScreenRectangle(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
void DrawPanPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
void DrawCurvePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
void DrawBezierPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
void DrawArcPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                    int count, int steps);
void DrawEllipsePreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                        int count, int steps);
void DrawParallelPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                         int count, int mode);
void DrawPerpendicularPlanePreview(std::uint16_t commandId, platform::DeviceContext* dc, CHALVView* view,
                                   PointRecord* points, int count);
void DrawWallPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, double thickness);

// The closed outline of a plane being entered (Plane, and the square of the
// perpendicular plane): with 3 or more points a copy of the first is
// appended; drawn with the trim-overlap flag on. Nothing for fewer than 2.
void DrawPlanePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
