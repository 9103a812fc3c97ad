#pragma once
// Definitions of circles, arcs and ellipses from the points the user
// entered. Each routine works in place on the caller's point buffer (a
// 5000-record PointWorkBuffer) and its count and turns the entered points
// into the stored definition the curve expanders read:
//   circle or arc (type 16): P0 centre, P1 start, P2 end direction (equal to
//     P1 for a full circle), P3 a point that fixes the plane; 3 or 4 points;
//   ellipse or elliptical arc: P0 centre, P1 start, P2 end, P3 and P4 the
//     axis points, P5 and P6 the ends of the two semi-axes; 7 points.
// The result is 1 when a definition was made and 0 for degenerate points;
// after 0 the buffer may hold partly rotated or rearranged points, which
// the caller does not use. No routine writes past the seventh record.

#include <cstdint>

#include "core/records.h"

// Command ids the routines branch on.
inline constexpr std::uint16_t kCmdCircle3Point = 10075;
inline constexpr std::uint16_t kCmdArc3Point = 10076;
inline constexpr std::uint16_t kCmdEllipse = 10468;
inline constexpr std::uint16_t kCmdEllipticalArc = 10469;

// ---- arcs ----------------------------------------------------------------

// Arc (specified angle): P0 centre, P1 start; sweep in radians (a negative
// sweep runs clockwise from P1 and is stored with start and end exchanged).
int DefineArcByAngle(PointRecord* points, int& count, double sweep);
// Arc (center, begin, end): P0 centre, P1 start, P2 end direction. The arc
// runs counter-clockwise in the plane's oriented frame.
int DefineArcCenterBeginEnd(PointRecord* points, int& count);
// Arc-5: P0 and P1 the ends, P2 a point whose distance from the chord is
// the centre's.
int DefineArcEndsAndRadius(PointRecord* points, int& count);
// Tangent Arc with the given radius and length (the program's entry point
// with the application's settings is in app/coresettings.h): P0->P1 the tangent line, P1
// the tangent point, P2 the side and direction. A length of 2 pi radius or
// more gives a full circle.
int DefineTangentArc(PointRecord* points, int& count, double radius, double length);
// Quarter Circle from its two ends: counter-clockwise from P0 to P1.
int DefineQuarterCircle(PointRecord* points, int& count);
// Semi Circle from its two ends; an entered third point fixes the plane.
int DefineSemiCircle(PointRecord* points, int& count);
// Arc (radius, begin-end): P0 start, P1 end, P2 (optional) the side of the
// centre.
int DefineArcRadiusBeginEnd(PointRecord* points, int& count, double radius);

// ---- circles -------------------------------------------------------------

// Circle (center, outside): P0 centre, P1 on the circle, P2 (optional) a
// point that fixes the plane.
int DefineCircleCenterOutside(PointRecord* points, int& count);
// Circle (center-radius): P0 centre, P1 (optional) the start direction, P2
// (optional) a point that fixes the plane.
int DefineCircleCenterRadius(PointRecord* points, int& count, double radius);
// Circle (10075) or arc (10076) through three points. The arc runs from the
// first to the third point through the second.
int DefineCircle3Point(std::uint16_t commandId, PointRecord* points, int& count);

// ---- ellipses ------------------------------------------------------------

// Ellipse (10468) or elliptical arc (10469) from 2 to 7 entered points.
int DefineEllipse(std::uint16_t commandId, PointRecord* points, int& count);

// ---- arc end onto the circle -----------------------------------------------

// With more than 2 points and P0 != P1: P2 moved along its direction from
// P0 onto the sphere through P1 (3-D distances). An end on the centre has
// no direction and is left alone.
void FitArcEndToRadius(PointRecord* points, int count);
// The same on separate coordinate arrays of older drawing files (at most 6
// points are read and written).
void FitArcEndToRadiusF(float* x, float* y, float* z, int count);
void FitArcEndToRadiusD(double* x, double* y, double* z, int count);

// ---- shared by the construction routines --------------------------------

// Exact equality of x, y and z.
bool SamePointXYZ(const PointRecord& a, const PointRecord& b);
// True when x, y and z of the first count records are finite numbers.
bool PointsFinite(const PointRecord* points, int count);
