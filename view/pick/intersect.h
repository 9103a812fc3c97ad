#pragma once
// Intersections of the picked geometry: segment with segment, a line with
// a circle, arc, ellipse or elliptical arc, two circles, two planes, and the
// ellipse arithmetic the ellipse edits share. Each problem is solved in the
// plane of its curve (rotated parallel to XY and back); in a 2-D drawing no
// rotation is made and a result lies at the active view's 2-D depth. The
// entities are read from the document the caller passes.

#include <cstdint>

#include "core/plane.h"
#include "core/records.h"

class CHALVDoc;

// A plane n . p + d = 0 with unit normal n.
struct IntersectPlane {
  double nx;
  double ny;
  double nz;
  double d;
};

// The crossing of the two lines through a1-a2 and b1-b2 (beyond the
// segments too): 1 and the point; 0 when parallel, degenerate, too far or
// (in 3-D) not in one plane.
int IntersectLineSegments(const CHALVDoc& doc, const PointRecord& a1, const PointRecord& a2, const PointRecord& b1,
                          const PointRecord& b2, PointRecord& out);
// The same, with the crossing kind (0 outside a segment, else 1 plus the
// end-of-segment bits of IntersectLines2DPrecise).
int ClassifySegmentIntersection(const CHALVDoc& doc, PointRecord& a1, PointRecord& a2, PointRecord& b1,
                                PointRecord& b2, PointRecord& out, int& kind);
// The intersection of the segment (or with wholeLine its line) with the
// arc-like entity nearest the guess: 1 and the point, 0 when none.
int IntersectSegmentWithArc(const CHALVDoc& doc, const PointRecord& s1, const PointRecord& s2,
                            std::int32_t arcEntity, const PointRecord& guess, PointRecord& out, int wholeLine);
// The line (two points already in the arc's plane frame) with the arc:
// 1 when at least one intersection is valid, the preferred one in (x1, y1).
// The pairs come in as guesses.
int IntersectLineWithArc(const CHALVDoc& doc, const PointRecord* line, std::int32_t arcEntity, double& x1,
                         double& y1, double& x2, double& y2, int wholeLine);
// Two circles in circle 1's plane frame: 1 and both intersections, the one
// nearer the guesses first; 0 when none.
int IntersectCircles(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2, double& x1, double& y1,
                     double& x2, double& y2);
// Two coplanar circles: 1 and the intersection nearest the guess (world).
int IntersectCirclesInPlane(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2,
                            const PointRecord& guess, PointRecord& out, const PlaneRotation& rotation);
// Two circles, coplanar or not: 1 and their intersection nearest the guesses.
int IntersectCurves(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2, const PointRecord& guess1,
                    const PointRecord& guess2, PointRecord& out);
// The line where two planes meet: 1 with its direction and a point on it;
// 0 when parallel.
int IntersectPlanes(const IntersectPlane& plane1, const IntersectPlane& plane2, PointRecord& direction,
                    PointRecord& point);
// The axis direction (sine, cosine) and ratio of an ellipse-like entity's
// points; writes the minor-axis end point.
int EllipseParameters(unsigned type, PointRecord* points, std::int32_t count, double& ratio, double& sine,
                      double& cosine);
// Into and out of the frame where the ellipse is a circle of its major
// semi-axis about the centre.
void MapPointToEllipseFrame(const PointRecord& centre, double& x, double& y, double sine, double cosine,
                            double ratio, double& radiusFactor);
void MapPointFromEllipseFrame(const PointRecord& centre, double& x, double& y, double sine, double cosine,
                              double ratio);
