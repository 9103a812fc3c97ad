#pragma once
// Plane and space geometry: angles, distances, segment intersections,
// projections, plane normals, the rotation that takes a plane onto XY and
// back, polygon tests and areas.
//
// Angles are radians, measured counter-clockwise from +X in
// [0, kFullTurn). The tolerances and integer result codes are part of the
// contract: snaps, trims, hatches and picking branch on them.
//
// Point lists are packed PointRecord arrays with a count. A list is closed
// when its last point equals its first exactly; open lists are treated as
// closed. No function allocates: the polygon functions work in place on the
// caller's array.

#include "core/records.h"

// The full and half turn used by all angle arithmetic here (decimal
// constants, deliberately not the nearest doubles to 2*pi and pi).
inline constexpr double kFullTurn = 6.2831853071796;
inline constexpr double kHalfTurn = 3.1415926535898;

// Rotation onto a plane. To the plane, applied to (x, y, z):
//   x1 = cosA*x - sinA*z, z1 = sinA*x + cosA*z,
//   y' = cosB*y - sinB*z1, z' = sinB*y + cosB*z1, x' = x1.
// It carries the plane's unit normal onto +Z; the rotation from the plane is
// its inverse. Both turn about the origin.
struct PlaneRotation {
  double cosA;
  double sinA;
  double cosB;
  double sinB;
};

// ---- angles and distances -----------------------------------------------

// Angle of (dx, dy) in [0, kFullTurn); 0 for (0, 0). Written to *out (may be
// null) and returned.
double VectorAngle(double dx, double dy, double* out);
// Counter-clockwise sweep from a to b in [0, kFullTurn]. Written to *out
// (may be null) and returned.
double SweepAngle(double a, double b, double* out);
// dx = x2 - x1, dy = y2 - y1 and the distance; returns distance.
double* Delta2D(double x1, double y1, double x2, double y2, double* dx,
                double* dy, double* distance);
double* Delta3D(double x1, double y1, double z1, double x2, double y2,
                double z2, double* dx, double* dy, double* dz,
                double* distance);
// The same for two records (second minus first); returns distance.
double* PointDelta3D(const PointRecord& first, const PointRecord& second,
                     double* dx, double* dy, double* dz, double* distance);

// ---- segments in the plane ----------------------------------------------

// Intersection of the lines through P1P2 and P3P4. Result:
//  -1  no usable intersection (degenerate segment, parallel, or a crossing
//      more than 1e12 away);
//   0  lines cross outside a segment (point written);
//   1 + 2 (at P1) + 4 (P2) + 8 (P3) + 16 (P4)  crossing within both;
//  with overlap != 0, -(1 + bits) for collinear segments (bits: P1/P2 within
//  segment 2, P3/P4 within segment 1).
int IntersectLines2D(double x1, double y1, double x2, double y2, double x3,
                     double y3, double x4, double y4, double* x, double* y,
                     int overlap);
// The same task in a frame where one segment runs along +X, with tight
// tolerances. The end bits name the smaller (2, 8) and larger (4, 16) end of
// segment 1 and segment 2 along the reference direction.
int IntersectLines2DPrecise(double x1, double y1, double x2, double y2,
                            double x3, double y3, double x4, double y4,
                            double* x, double* y, int overlap);
// Foot of the perpendicular from P on the segment's line (always written).
// 1 within, 2 at the start, 3 at the end, 0 outside.
int ProjectPointOnSegment2D(double x1, double y1, double x2, double y2,
                            double px, double py, double* fx, double* fy);
// P moved perpendicular to the line (x1, y1)-(x2, y2) by distance, toward
// the side of the reference point R.
void OffsetPointFromLine(double x1, double y1, double x2, double y2,
                         double px, double py, double rx, double ry,
                         double distance, double* x, double* y);
// Every point moved by (-cx, -cy), turned counter-clockwise by angle and
// moved back; z unchanged. Returns count.
int RotatePoints2D(PointRecord* points, int count, double angle, double cx,
                   double cy);
int RotatePoints2DAboutOrigin(PointRecord* points, int count, double angle);
// abs(x1*y2 + x2*y3 + x3*y1 - x3*y2 - x1*y3 - x2*y1) / 2.
double TriangleArea2D(double x1, double y1, double x2, double y2, double x3,
                      double y3);

// ---- planes --------------------------------------------------------------

// Unit normal of the plane through p1, p2, p3 (a = p1 - p2, b = p3 - p2,
// n = a x b). Result: 0 computed; 12 p1 = p2 and 23 p2 = p3 (an axis normal
// is given); 27 collinear (n written unnormalised) or no axis normal possible
// (outputs untouched). orient = 1 turns the normal up (+Z; horizontal ones
// toward -Y; ones along X toward -X).
int PlaneNormalFrom3Points(const PointRecord& p1, const PointRecord& p2,
                           const PointRecord& p3, double* nx, double* ny,
                           double* nz, int orient);

// Rotations of one point, of three doubles and of lists (in place).
PointRecord* RotatePointToPlane(PointRecord* point, const PlaneRotation& r);
void RotateXYZToPlane(double* x, double* y, double* z, const PlaneRotation& r);
// mode 1: full rotation; -1: every z becomes the first record's rotated z;
// otherwise every z becomes depth. Returns count.
int RotatePointsToPlane(PointRecord* points, int count, const PlaneRotation& r,
                        int mode, double depth);
PointRecord* RotatePointFromPlane(PointRecord* point, const PlaneRotation& r);
void RotateXYZFromPlane(double* x, double* y, double* z,
                        const PlaneRotation& r);
// mode 1: full rotation back; -1: the first record's z is every record's z
// before rotating back; otherwise depth is. Returns count.
int RotatePointsFromPlane(PointRecord* points, int count,
                          const PlaneRotation& r, int mode, double depth);

// Rotation that carries the direction first -> second onto +Z.
void PlaneRotationFromPoints(const PointRecord& first,
                             const PointRecord& second, PlaneRotation* out,
                             int orient);
// Rotation that carries the unit normal n onto +Z.
void PlaneRotationFromNormal(double nx, double ny, double nz,
                             PlaneRotation* out, int orient);
// Rotation of the plane of a point list: 1 when a plane was found, else 0.
// A rotation is written in both cases (the identity when the points give no
// usable normal). Reads count records (at least two).
int PolygonPlaneRotation(const PointRecord* points, int count,
                         PlaneRotation* out, int orient);
// Unit normal of the list's plane: 1 when found, else 0 (a normal is still
// written).
int PolygonNormal(const PointRecord* points, int count, double* nx,
                  double* ny, double* nz, int orient);

// ---- tests and measures --------------------------------------------------

// 1 when on every axis the point lies between the corners (either order,
// bounds included), else 0.
int PointWithinBox(double x1, double y1, double z1, double x2, double y2,
                   double z2, double px, double py, double pz);
// Cosine of the angle at p0 between p1 - p0 and p2 - p0; 1.0 when either
// squared length is not above 1e-16.
double CosAngleAtPoint(const PointRecord& p0, const PointRecord& p1,
                       const PointRecord& p2);
// 1 inside, -1 outside, 0 on a vertex or edge (XY only, tolerance 2.5e-9).
// When count < 5000 and the list is open, the first point's x and y are
// written into points[count]: the array needs room for count + 1 records.
int PointInPolygon2D(PointRecord* points, int count, double px, double py);
// Where the segment start -> end crosses the polygon's plane; out is three
// doubles (x, y, z). Result: 0 no plane and restore = 0; -1 no crossing
// (parallel, not between the ends, or outside); 100 crossing computed
// without inside test; 1 inside, 2 inside at the start, 3 inside at the end,
// 0 on the boundary. The polygon is left flattened onto its plane: in world
// coordinates with restore = 1 (and the crossing too), else in plane
// coordinates. The array needs room for count + 1 records (see
// PointInPolygon2D).
int IntersectSegmentPolygon(PointRecord* points, int count,
                            const PointRecord& start, const PointRecord& end,
                            double* out, int restore, int orient,
                            int insideTest);
// The same with the point through three pointers and the inside test always
// made; for -1 the outputs carry no meaning.
int IntersectSegmentPolygonXYZ(PointRecord* points, int count,
                               const PointRecord& start,
                               const PointRecord& end, double* x, double* y,
                               double* z, int restore, int orient);
// The list's plane rotation (written to *rotation) and the direction of its
// first segment within that plane (written to *angle and returned).
double FirstSegmentAngleInPlane(const PointRecord* points, int count,
                                PlaneRotation* rotation, double* angle,
                                int orient);
// 1 when every point's z is within 0.05 of the first point's z (measured in
// the list's plane when rotate != 0; the points are rotated there and back
// in place), else 0.
int IsPolygonPlanar(PointRecord* points, int count, int rotate);
// Projects the list onto the plane of its first points in place; 1, or 0
// (list unchanged) when no plane was found.
int FlattenPolygonToPlane(PointRecord* points, int count);
// Area of a planar polygon in its own plane; 0 for fewer than 3 points or
// when no plane is found. Works in place (rotated to the plane and back);
// an open list gets a copy of its first record written into
// points[count]: the array needs room for count + 1 records.
double PolygonArea(PointRecord* points, int count);
