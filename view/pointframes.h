#pragma once
// Point frames: the geometry that places a selection, a pasted or merged
// drawing or a symbol by up to three reference points. One entered point
// moves, two add a turn in a plane and a uniform scale, three also fix the
// plane. Frames are lists of one to three PointRecords; "complete" frames
// have three points that span a plane. Only x, y and z take part; w and the
// flag byte are carried along.

#include "core/records.h"

class CHALVDoc;

// Coincidence tolerance of entered points and of the collinearity test.
inline constexpr double kFramePointTolerance = 0.1;
// Coincidence tolerance of destination points when frames are completed.
inline constexpr double kFrameCompleteTolerance = 0.001;
// Distance of the auxiliary points that complete short frames.
inline constexpr double kFrameAuxiliaryDistance = 10.0;

// Unit normal of a point list into normal[0..2]: 1 found, 0 none. With
// twoD the normal lies in the x-y plane (a segment direction turned by +90
// degrees), taken from the selection's first two handle points when it has
// them, else from the first non-degenerate segment of points. Without twoD
// it is Newell's normal of the selection's three handle points when it has
// them, else of the given points (then turned to point to +z).
int PolylineNormal(CHALVDoc& doc, const PointRecord* points, int count, double* normal, int twoD);

// The rotation (row-major) that takes the unit vector a onto the unit
// vector b by turning about their common normal; for parallel or degenerate
// vectors the identity, or its negative when they point apart.
void RotationBetweenVectors(const double* a, const double* b, double (&out)[3][3]);

// 1 when the three points lie on one line within kFramePointTolerance.
int FrameIsCollinear(const PointRecord& a, const PointRecord& b, const PointRecord& c);

// Completes both frames to three points (both arrays hold three records);
// both counts become 3. A short source gets auxiliary points; a short
// destination gets the source triangle, scaled by the ratio of the first
// sides and turned onto the destination's first side.
void CompletePointFrames(PointRecord* source, int& sourceCount, PointRecord* destination, int& destinationCount);

// Reduces entered points against a handle frame: points closer than
// kFramePointTolerance to the one before are merged, and one point left
// takes the frame's other handle points at their offsets from the first
// (count becomes the handle count, at most 3), so that the frame moves
// without a turn. points holds three records.
void ReduceAgainstHandleFrame(const PointRecord* handles, int handleCount, PointRecord* points, int& count);

// Maps the document's drag-box handle frame onto the given points (the array
// holds 8 records). With handles set, the transformed handle points are
// written and count becomes the handle count (one entered point moves the
// frame only); otherwise the eight corners of the drag box, count 8. The drag
// box's handle points are completed to three as a side effect.
// keepOriginalScale: the application's "&Use Original Scale" option; the
// frame then keeps its size.
void BuildHandleTransform(CHALVDoc& doc, PointRecord* points, int& count, int handles, bool keepOriginalScale);

// ---- Helpers shared with the symbol placement ------------------------------------------

// The point 10 units off (or one that differs from a in one more direction
// than b does) that makes a, b and it span a plane; tolerance decides which
// coordinates of b count as different from a.
PointRecord AuxiliaryFramePoint(const PointRecord& a, const PointRecord& b, double tolerance);

// True when p and q agree within tolerance in x, y and z (each difference
// strictly below it).
bool FramePointsCoincide(const PointRecord& p, const PointRecord& q, double tolerance);

// Drops the second and third of up to three points when they coincide with
// the point before them within tolerance.
void MergeCoincidentFramePoints(const PointRecord* points, int& count, double tolerance);

// 3-D distance of two points.
double FrameDistance(const PointRecord& p, const PointRecord& q);
