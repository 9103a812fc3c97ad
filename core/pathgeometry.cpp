/*
 * Sums two directions into their normalised bisector and measures squared point distances.
 */
#include "core/pathgeometry.h"

#include <cmath>

void AddBisectorDirection(double* a, const double* b) {
  for (int i = 0; i < 3; ++i) a[i] += b[i];
  const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  // Exactly opposite directions sum to zero, and dividing would give NaN.
  if (length == 0.0) return;
  for (int i = 0; i < 3; ++i) a[i] /= length;
}

double SquaredDistance3D(const PointRecord& a, const PointRecord& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return dx * dx + dy * dy + dz * dz;
}
