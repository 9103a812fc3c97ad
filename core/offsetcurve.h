#pragma once
// The offset copies of circles, arcs, ellipses and elliptical arcs that
// stay of their kind: concentric circles and ellipses whose two semi-axes
// change by the same amount (an ellipse, not a true offset curve). Shared by
// the parallel copy and the offset curve worker.
//
// Everything works in the entity's plane: the caller has turned the points
// there, so only x and y matter.

#include "core/records.h"

// Points of an ellipse definition: centre, the two arc ends, two points
// of the axes, then the first and the second semi-axis end.
inline constexpr int kEllipseDefinitionPoints = 7;

// The side and size of an offset: through a position point (byDistance
// false: the change is the position's distance from the centre less the
// pick's) or by the set distance, outward when the position lies farther
// from the centre than the pick, inward otherwise.
struct OffsetRequest {
  double positionX = 0.0;
  double positionY = 0.0;
  bool byDistance = false;
  double distance = 0.0;
};

// Changes both semi-axes of the flat definition d[0 .. 7) by the offset,
// the pick at (pickX, pickY) (on the ellipse). A full ellipse starts and ends
// on the new first semi-axis end; an arc (arc true) keeps the parametric
// angles of its ends. false, with d unchanged, when a semi-axis would not
// stay positive.
bool OffsetEllipseDefinition(PointRecord* d, bool arc, double pickX, double pickY, const OffsetRequest& request);

// The radius of the concentric copy of a circle of radius about centre
// (cx, cy): through the position, or the radius less the distance when the
// position lies within the circle and plus it otherwise. Below 0 when there
// is none.
double ConcentricRadius(double cx, double cy, double radius, const OffsetRequest& request);

// The three points of the concentric copy at newRadius from source (centre,
// start, end) at depth: a full circle's centre, centre + (R, 0) and centre +
// (0, R); an arc's centre and its ends scaled from the centre. out may not
// be source.
void ConcentricDefinition(const PointRecord* source, bool fullCircle, double newRadius, double depth,
                          PointRecord* out);
