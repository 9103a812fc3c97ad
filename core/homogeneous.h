#pragma once
// The product of a 4x4 matrix (row-major) with a homogeneous point, inline
// for the loops that project every point of a drawing.

#include "core/vecmath.h"

namespace homogeneous {

// One output of M * (x, y, z, w): the row's products in which the component
// or the matrix element is exactly 0 are left out. The x term starts the sum;
// the y, z and w terms are added in order. (A product by exactly +-1 is
// exact, so it needs no case of its own.)
inline double RowTimes(const double* row, double x, double y, double z, double w) {
  double sum = (x != 0.0 && row[0] != 0.0) ? x * row[0] : 0.0;
  if (y != 0.0 && row[1] != 0.0) sum += y * row[1];
  if (z != 0.0 && row[2] != 0.0) sum += z * row[2];
  if (w != 0.0 && row[3] != 0.0) sum += w * row[3];
  return sum;
}

inline void Transform(const double* m, double x, double y, double z, double w, Vector4* out) {
  // Each output is written once, straight from its register.
  const double rx = RowTimes(m, x, y, z, w);
  const double ry = RowTimes(m + 4, x, y, z, w);
  const double rz = RowTimes(m + 8, x, y, z, w);
  const double rw = RowTimes(m + 12, x, y, z, w);
  out->x = rx;
  out->y = ry;
  out->z = rz;
  out->w = rw;
}

}  // namespace homogeneous
