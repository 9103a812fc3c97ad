#pragma once
// Plane geometry of the tangent constructions: lines that touch circles,
// and circles that touch lines and circles. Everything works on points and
// circles already turned into one plane (x and y); the callers pick the
// entities, turn them and turn the results back.
//
// Nothing here adds or reads entities: offset circles and parallels exist
// only as numbers, so a construction run for a preview leaves the drawing
// untouched.

struct PlanePoint {
  double x = 0.0;
  double y = 0.0;
};

struct PlaneCircle {
  PlanePoint centre;
  double radius = 0.0;
};

double PlaneDistance(PlanePoint a, PlanePoint b);
bool SamePlanePoint(PlanePoint a, PlanePoint b);

// ---- crossings --------------------------------------------------------------

// Where two circles cross: their number (0, 1 or 2) in out. Concentric
// circles never cross.
int CircleCrossings(const PlaneCircle& a, const PlaneCircle& b, PlanePoint out[2]);
// Where the unbounded line through a and b crosses the circle: their number.
int LineCircleCrossings(PlanePoint a, PlanePoint b, const PlaneCircle& circle, PlanePoint out[2]);

// ---- lines touching circles --------------------------------------------------

// The two points where the lines from p touch the circle; false when p lies
// inside or on it, or on the centre. Seen from p, t1 lies to the left of
// the centre line turned clockwise (for p left of the centre: the upper).
bool TouchingPointsFrom(const PlaneCircle& circle, PlanePoint p, PlanePoint& t1, PlanePoint& t2);

// The common tangent of two circles whose ends lie nearest to the two picks
// (the sum of both distances, the first of equals): two outer, then two
// crossing candidates. False when none exists (one circle inside the other,
// or a zero radius or centre distance).
bool TangentBetweenCirclesLine(const PlaneCircle& first, const PlaneCircle& second, PlanePoint pick0,
                               PlanePoint pick1, PlanePoint& t1, PlanePoint& t2);

// ---- circles of a given radius touching two entities ---------------------------

// The centre of the circle of the radius that touches both unbounded lines
// a1-b1 and a2-b2, in the angle between the rays from their crossing toward
// the picks (each pick lies on its segment). False for parallel or
// degenerate lines.
bool TangentCircleTwoLines(PlanePoint pick0, PlanePoint pick1, PlanePoint a1, PlanePoint b1, PlanePoint a2,
                           PlanePoint b2, double radius, PlanePoint& centre);

// The circle of the radius touching both circles: out gets its centre and
// the points one radius along +x and +y. For concentric circles whose gap
// is the diameter, the circle in the ring at onSecond (the second pick on
// the second circle): its centre, its point on the first circle and a
// point 100 away. guess chooses among the candidates. False when none.
bool TangentCircleTwoCircles(const PlaneCircle& first, const PlaneCircle& second, double radius,
                             PlanePoint onSecond, PlanePoint guess, PlanePoint out[3]);

// The centre of the circle of the radius touching the circle and the
// unbounded line a-b, the candidate nearest the guess. False when none.
bool TangentCircleCircleLine(const PlaneCircle& circle, PlanePoint a, PlanePoint b, double radius,
                             PlanePoint guess, PlanePoint& centre);

// ---- circles touching three entities -------------------------------------------

// A point on the bisector of the angle a-v-b; false (out = v) when a or b
// coincides with v.
bool BisectorPoint(PlanePoint v, PlanePoint a, PlanePoint b, PlanePoint& out);

// Candidates as pairs (centre, point on the circle): the index (of the
// centre) of the pair whose circle passes nearest the picks, summed over
// the picks; the first of equals. -1 without a candidate.
int ChooseCircleNearestPicks(const PlanePoint* pairs, int candidateCount, const PlanePoint* picks, int pickCount);

// A segment of a picked line: its two stored points.
struct PlaneSegment {
  PlanePoint a;
  PlanePoint b;
};

// Two parallel lines crossed by a third. With findParallels the parallel
// pair is looked for among the three (slopes within 0.01); otherwise
// lines 0 and 1 are the parallels and line 2 the crossing one. The centre
// and the point where the circle touches the first parallel. False without
// a parallel pair or when the crossing line meets both at one point.
bool TangentCircleParallelLines(const PlanePoint* picks, int pickCount, const PlaneSegment lines[3],
                                bool findParallels, PlanePoint& centre, PlanePoint& touch);

// The circle touching three lines: the incircle of their triangle, or the
// excircle of the one side picked between its corners while the other two
// are picked beyond theirs; parallel lines go to TangentCircleParallelLines.
bool TangentCircleThreeLines(const PlanePoint picks[3], const PlaneSegment lines[3], PlanePoint& centre,
                             PlanePoint& touch);

// The circle touching three circles from outside.
bool TangentCircleThreeCircles(const PlaneCircle circles[3], const PlanePoint picks[3], PlanePoint& centre,
                               PlanePoint& touch);
// The circle touching the line and, from outside, both circles; the touch
// point lies on the line.
bool TangentCircleLineTwoCircles(const PlaneSegment& line, const PlaneCircle& first, const PlaneCircle& second,
                                 const PlanePoint picks[3], PlanePoint& centre, PlanePoint& touch);
// The circle touching both lines and the circle (from outside or inside);
// a candidate counts only when it really touches the circle (within 0.1).
// The touch point lies on the first line.
bool TangentCircleTwoLinesCircle(const PlaneSegment& first, const PlaneSegment& second, const PlaneCircle& circle,
                                 const PlanePoint picks[3], PlanePoint& centre, PlanePoint& touch);
