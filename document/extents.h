#pragma once
// Extents of entity geometry: the componentwise minimum and maximum of a set
// of points, and which points of an entity are geometry.

#include <algorithm>
#include <cstdint>

#include "core/records.h"

// Densities at which curved entities are expanded for their extents.
inline constexpr int kExtentsStepsPerHalfTurn = 18;
inline constexpr int kExtentsCurveBudget = 200;
inline constexpr int kExtentsBezierPoints = 36;

// The drawing-extents queries widen x and y by this many view units on each
// side (and an axis without extent by 1 first).
inline constexpr double kExtentsWidening = 2.0;

// Starts empty: minimum (1e30, 1e30, 1e30), maximum (-1e30, -1e30, -1e30),
// which is also what an entity without points gets.
struct Extents {
  PointRecord min{1e30, 1e30, 1e30, 0.0, 0};
  PointRecord max{-1e30, -1e30, -1e30, 0.0, 0};
  void Add(const PointRecord& p) {
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
  }
};

inline Extents ExtentsOf(const PointRecord* points, std::int32_t count) {
  Extents e;
  for (std::int32_t i = 0; i < count; ++i) e.Add(points[i]);
  return e;
}

// Points of an entity that are geometry when taken as they are: a hatch's
// last point and an arrow's last two are not.
inline int GeometryPointCount(unsigned type, int pointCount) {
  int n = pointCount;
  if (type == kEntHatch) n -= 1;
  if (type == kEntArrow) n -= 2;
  return std::max(n, 0);
}

// Types whose extents come from an expansion of their defining points.
inline bool ExpandsForExtents(unsigned type) {
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCurve:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntCircleArc:
    case kEntSymbol:
      return true;
    default:
      // Dimensions by their expanded geometry, text frame included.
      return type >= kEntDimFirst && type <= kEntDimLast;
  }
}
