#pragma once
// The range of coordinates the program holds: every coordinate of every
// point lies within ±kCoordinateLimit. Readers refuse an entity with a
// point beyond it, and a save refuses to write one, so that what a save
// writes always opens again.
//
// The limit leaves room for the arithmetic done on points: the squared
// distance of two points, a cross product of two differences or the
// product of three coordinates stays far below the largest double, and
// the entity extents' start values (±1e30) stay outside every point. A
// double still resolves an eighth of a unit at the limit; user entries go
// up to 1e10.

#include "core/records.h"

inline constexpr double kCoordinateLimit = 1e15;

// False for NaN and for values beyond the limit.
constexpr bool InCoordinateRange(double v) { return v >= -kCoordinateLimit && v <= kCoordinateLimit; }

constexpr bool InCoordinateRange(const PointRecord& p) {
  return InCoordinateRange(p.x) && InCoordinateRange(p.y) && InCoordinateRange(p.z);
}
