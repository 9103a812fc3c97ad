#pragma once
// The object snaps built on picking and the intersections: the nearest
// point of the nearest entity, the intersection of two entities (one
// click or two), the midpoint of a segment or arc, the crossing of a line
// with a plane face and the centre of gravity of a solid. Each takes a view
// and a world point, replaces the point's x, y and z when it finds
// something and returns 1 then; 0 leaves the point as it was.

#include "core/records.h"

class CHALVView;

// The nearest point of the nearest entity (any kind) within the aperture
// in view units; an aperture of 0 or less takes the nearest anywhere.
int SnapToLine(CHALVView* view, PointRecord& point, double aperture);
// The intersection nearest the point of the entity nearest to it with the
// next nearest entity that meets it; partners that do not meet it are
// passed over (at most 60 tried). Leaves no marks and an empty pick list.
int SnapToIntersection(CHALVView* view, PointRecord& point);
// Two clicks, told apart by the document's pick list (empty: first; one
// entry: second). The first click picks the line (1, point unchanged); the
// second moves the point onto the intersection with the line it picks.
int SnapToIntersectionOfTwoLines(CHALVView* view, PointRecord& point);
// The midpoint of the picked segment, or of the picked arc along its sweep
// (of a full circle: the point opposite its start).
int SnapToMidpoint(CHALVView* view, PointRecord& point);
// Two clicks as SnapToIntersectionOfTwoLines: a line, then a plane or grid
// cell; the point becomes where the line's segment crosses the face.
int SnapToLinePlane(CHALVView* view, PointRecord& point);
// The centre of gravity of the solid of the entity picked at the point
// (within 20 view units), or of that entity alone when it belongs to no
// solid.
int SnapToCenterOfGravity(CHALVView* view, PointRecord& point);
