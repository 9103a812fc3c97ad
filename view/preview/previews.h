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
// The circle of Circle Tangent to 2 Lines (10202) or to 3 Lines (10487)
// through the entered points and the cursor, as a polyline of the given
// arc steps per half turn; nothing when the construction fails.
void DrawTangentCirclePreview(std::uint16_t commandId, platform::DeviceContext* dc, CHALVView* view,
                              PointRecord* points, int count, int steps);
// The line of Tangent to, from or between Circles (10480 to 10482).
void DrawTangentLinePreview(std::uint16_t commandId, platform::DeviceContext* dc, CHALVView* view,
                            PointRecord* points, int count);
void DrawWallPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, double thickness);

// The perpendicular of 10203 or 10204 (from its command's computation) as
// a polyline; nothing for fewer than two points or when it fails.
void DrawPerpendicularPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId,
                              PointRecord* points, int count);
// The rectangle of 2-D Box: by two corners, or aligned to any angle the
// first side and, from the third point on, the other three sides.
void Draw2DBoxPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);

// Set View: the drawing drawn again through the view's back buffer (the
// selection in its own colours), an orientation grid in the XZ plane at the
// middle of the view and the X and Y axes. points is a work list of at
// least 21 records; slots 0 to 2, 5 to 7 and 20 are overwritten.
void DrawSetViewPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points);
// Walk-Through: the drawing drawn again the same way, one step (viewer and
// target) added to the view's path. Nothing in an empty drawing.
void DrawWalkThroughPreview(platform::DeviceContext* dc, CHALVView* view, const PointRecord& cursorPoint);

// The closed outline of a plane being entered (Plane, and the square of the
// perpendicular plane): with 3 or more points a copy of the first is
// appended; drawn with the trim-overlap flag on. Nothing for fewer than 2.
void DrawPlanePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);

// The twelve edges of the document's drag box placed by the points (at
// most three entered points and the cursor) through the drag box's handle
// frame; an edge that repeats one already drawn is left out. The points'
// buffer is overwritten with the edges. Nothing without a point.
void DrawHandleBoxPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);

// The box with the opposite corners points[0] and points[1]: its twelve
// edges, or the four sides of a flat box when exactly one coordinate is
// equal (below 1e-15 apart). Nothing for fewer than two points, corners
// that project within 0.01 of each other, or a box that is a line or a
// point.
void DrawBoxPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);

// The solids of revolution (view/preview/solidpreviews.cpp). The profile is
// drawn turned about axis[0] -> axis[1] by steps (at most 16) equal parts
// of sweepAngle, with the traced circles of closingMode: 0 none, -1 the
// last profile point's, 1 the first's, 2 both, 4 every point's but the
// last. profile is left turned and axis[0] turned into the axis frame.
void DrawRevolvedProfile(platform::DeviceContext* dc, CHALVView* view, PointRecord* profile, int count,
                         PointRecord* axis, double sweepAngle, int closingMode, int steps);
// The wireframe of the solid the entered points give (at most 8 facets);
// 0 when nothing was drawn.
int DrawSpherePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
int DrawHemispherePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
int DrawTorusPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
int DrawCylinderPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
int DrawConePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
int DrawPyramidPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
int DrawTubePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);
int DrawTruncatedConePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count);

// The text commands (view/preview/textpreviews.cpp): Text 2-D and Attribute
// show the box of the text facing the viewer, Text 3-D its box in its plane,
// Text Arc the band the glyphs will fill; nothing without a command text.
bool IsTextPreviewCommand(std::uint16_t commandId);
void DrawTextCommandPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId,
                            PointRecord* points, int count);
