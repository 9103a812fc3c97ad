#pragma once
// Drawers of the curved entity types. Each expands the entity's defining
// points into a polyline at a resolution that suits the device and draws it
// through DrawPolyline, so line styles, widths, clipping and the back-buffer
// echo apply to curves as to straight lines.
//
// Every drawer works in the caller's point buffer, which must hold 5000
// points (a PointWorkBuffer): the expansion overwrites the defining points.

#include "core/records.h"
#include "view/draw/drawcontext.h"

namespace platform {
class DeviceContext;
}
class CHALVView;

// Resolutions: Bezier steps per segment on screen and on a printer, and the
// most steps per spline span on screen.
inline constexpr int kBezierStepsScreen = 36;
inline constexpr int kBezierStepsPrinter = 120;
inline constexpr int kCurveStepsScreenMax = 48;
// A spline is drawn in batches of this many points.
inline constexpr int kCurveBatchPoints = 200;

// Circle or arc (type 16) from its 2- to 4-point definition, stepsPerPi
// steps per half-turn.
int DrawCircleEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count, int stepsPerPi);
// The same in the program's context (dimension pieces).
int DrawCircleEntity(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, int stepsPerPi);
// The polyline DrawCircleEntity draws for a definition, in place, made
// without the program's views (so on any thread): its point count (0 when
// nothing is drawn), or -1 when the definition leaves its plane to the
// drawing's active view.
int ArcPolylineWithoutViews(PointRecord* points, int count, int stepsPerPi);
// The worker of DrawCircleEntity: completes an incomplete definition (a
// full circle from 2 points; a plane point for 3), expands and draws it.
int DrawArcDefinition(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                      int count, int stepsPerPi);
// Ellipse (type 2) or elliptical arc (5, 7); a 2-point definition is drawn
// as a circle.
int DrawEllipseEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int type,
                      PointRecord* points, int count, int stepsPerPi);
// Curve (type 4): the cubic spline through the points, drawn in batches.
int DrawCurveEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                    int count);
// Bezier (type 11): 0 when the expansion fails, else DrawPolyline's result.
int DrawBezierEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count);
// Bezier curve chain (type 12), segment by segment; a wide open chain has
// caps only at its very start and end.
int DrawBezierCurveEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                          int count);

// Steps per spline span for a curve of count points: 5000 / count, at most
// 48 on screen.
int CurveStepsPerSpan(int count, bool printing);
