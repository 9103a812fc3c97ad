#pragma once
// Directions along a path of points: the mean direction at a joint and the
// squared distance of two points.

#include "core/records.h"

// a := (a + b) / |a + b|; a is left as the sum when the sum is zero. Both
// are unit directions of three doubles.
void AddBisectorDirection(double* a, const double* b);

// The squared 3-D distance of two points.
double SquaredDistance3D(const PointRecord& a, const PointRecord& b);
