/*
 * Builds, combines and applies 4x4 matrices held as 16 doubles, row after row, and adds small
 * vector, determinant and fixed-point helpers. TransformPoints treats points as columns, so
 * translations sit in elements 3, 7 and 11, and in a product the right-hand matrix acts first. The
 * builders fill a matrix, the two multiply functions chain it in place, and the transform
 * functions apply it. Inversion rests on the adjoint and determinant, which both go through
 * Minor3. Angles are in radians.
 */
#include "core/vecmath.h"

#include <cmath>
#include <limits>

#include "core/homogeneous.h"

namespace {

// Determinant of the 3x3 matrix left from m after removing row r and
// column c.
double Minor3(const double* m, int r, int c) {
  double v[9];
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == r) continue;
    for (int j = 0; j < 4; ++j) {
      if (j == c) continue;
      // The nine kept elements arrive in row order, as Determinant3 expects them.
      v[n++] = m[4 * i + j];
    }
  }
  return Determinant3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

void TransformHomogeneous(const double* m, double x, double y, double z, double w, Vector4* out) {
  homogeneous::Transform(m, x, y, z, w, out);
}

}  // namespace

void SetMatrix4(double m0, double m1, double m2, double m3, double m4,
                double m5, double m6, double m7, double m8, double m9,
                double m10, double m11, double m12, double m13, double m14,
                double m15, double* out) {
  const double v[16] = {m0, m1, m2,  m3,  m4,  m5,  m6,  m7,
                        m8, m9, m10, m11, m12, m13, m14, m15};
  CopyMatrix4(v, out);
}

void IdentityMatrix4(double* m) {
  // The diagonal elements 0, 5, 10 and 15 are the multiples of 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void CopyMatrix4(const double* source, double* destination) {
  for (int i = 0; i < 16; ++i) destination[i] = source[i];
}

// The two arrays must not overlap: in place, an element would be overwritten before its mirror
// image is read.
void TransposeMatrix4(const double* source, double* destination) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) destination[4 * r + c] = source[4 * c + r];
}

// Sets a to a * b, so b acts on a point before the old a does. The product is gathered in t
// because each row of a is still needed while its new row is computed; this also lets b be a
// itself.
void MultiplyMatrix4(double* a, const double* b) {
  double t[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      t[4 * i + j] = s;
    }
  }
  CopyMatrix4(t, a);
}

// Sets a to b * a, so b acts after the old a; this is how a further step is appended to a
// transformation.
void PreMultiplyMatrix4(double* a, const double* b) {
  double t[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      t[4 * i + j] = b[4 * i] * a[j] + b[4 * i + 1] * a[4 + j] +
                     b[4 * i + 2] * a[8 + j] + b[4 * i + 3] * a[12 + j];
    }
  }
  CopyMatrix4(t, a);
}

// Rotates about the direction from first to second, through the origin; the points supply only the
// direction. They must lie one unit apart, since the differences are used as a unit axis without
// normalizing. With first at the origin, second at (0, 0, 1) and a quarter turn, dz is -1 and
// element 1 becomes -1, the same as in RotationZMatrix4.
void AxisRotationMatrix4(const PointRecord& first, const PointRecord& second,
                         double angle, double* out) {
  const double dx = first.x - second.x;
  const double dy = first.y - second.y;
  const double dz = first.z - second.z;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double k = 1.0 - c;
  SetMatrix4(dx * dx + (1.0 - dx * dx) * c, dx * dy * k + dz * s,
             dz * dx * k - dy * s, 0.0,  //
             dx * dy * k - dz * s, dy * dy + (1.0 - dy * dy) * c,
             dy * dz * k + dx * s, 0.0,  //
             dz * dx * k + dy * s, dy * dz * k - dx * s,
             dz * dz + (1.0 - dz * dz) * c, 0.0,  //
             0.0, 0.0, 0.0, 1.0, out);
}

// A positive angle turns y toward z.
void RotationXMatrix4(double angle, double* out) {
  IdentityMatrix4(out);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  out[5] = c;
  out[6] = -s;
  out[9] = s;
  out[10] = c;
}

// A positive angle turns z toward x, which is why the minus sign sits in the lower row here.
void RotationYMatrix4(double angle, double* out) {
  IdentityMatrix4(out);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  out[0] = c;
  out[2] = s;
  out[8] = -s;
  out[10] = c;
}

void RotationZMatrix4(double angle, double* out) {
  IdentityMatrix4(out);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  out[0] = c;
  out[1] = -s;
  out[4] = s;
  out[5] = c;
}

void TranslationMatrix4(const Vector3& v, double* out) {
  IdentityMatrix4(out);
  out[3] = v.x;
  out[7] = v.y;
  out[11] = v.z;
}

void ScaleMatrix4(const Vector3& v, double* out) {
  IdentityMatrix4(out);
  out[0] = v.x;
  out[5] = v.y;
  out[10] = v.z;
}

int TransformPoints(const double* m, const PointRecord* source,
                    PointRecord* destination, int count) {
  for (int i = 0; i < count; ++i) {
    // The record is read completely before anything is written, so source and destination may be
    // the same array.
    const double x = source[i].x;
    const double y = source[i].y;
    const double z = source[i].z;
    const double w = source[i].w;
    const std::uint8_t flag = source[i].flag;
    PointRecord& d = destination[i];
    // The translation is added in full whatever w holds, and the bottom row of m is ignored; w and
    // flag pass through unchanged.
    d.x = m[0] * x + m[1] * y + m[2] * z + m[3];
    d.y = m[4] * x + m[5] * y + m[6] * z + m[7];
    d.z = m[8] * x + m[9] * y + m[10] * z + m[11];
    d.w = w;
    d.flag = flag;
  }
  return count;
}

// Unlike TransformPoints, this hands the point's w to the transformation.
void TransformPointH(const double* m, const PointRecord& p, Vector4* out) {
  TransformHomogeneous(m, p.x, p.y, p.z, p.w, out);
}

void TransformVector4(const double* m, const Vector4& v, Vector4* out) {
  TransformHomogeneous(m, v.x, v.y, v.z, v.w, out);
}

// out must be neither a nor b, because their x is read again after out->x is written.
void CrossProduct(const Vector3& a, const Vector3& b, Vector3* out) {
  out->x = a.y * b.z - b.y * a.z;
  out->y = a.z * b.x - b.z * a.x;
  out->z = a.x * b.y - b.x * a.y;
}

void NormalizeVector(const Vector3& source, Vector3* destination) {
  const double x = source.x;
  const double y = source.y;
  const double z = source.z;
  const double length = std::sqrt((x * x + y * y) + z * z);
  // A vector this short has no usable direction, so destination keeps what it held; callers must
  // not count on a unit result.
  if (length > 1e-10) {
    destination->x = x / length;
    destination->y = y / length;
    destination->z = z / length;
  }
}

double Determinant2(double a, double b, double c, double d) {
  return a * d - b * c;
}

double Determinant3(double a, double b, double c, double d, double e,
                    double f, double g, double h, double i) {
  // Expands along the first column (a, d, g); the arguments are the rows in order.
  return a * (e * i - f * h) - d * (b * i - c * h) + g * (b * f - c * e);
}

double DeterminantMatrix4(const double* m) {
  return m[0] * Minor3(m, 0, 0) - m[1] * Minor3(m, 0, 1) +
         m[2] * Minor3(m, 0, 2) - m[3] * Minor3(m, 0, 3);
}

void AdjointMatrix4(const double* m, double* out) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const double sign = ((r + c) % 2 == 0) ? 1.0 : -1.0;
      // Row and column are swapped in the call, which transposes the cofactors, so m times the
      // result is the determinant times the identity. out must not be m, whose elements are read
      // throughout.
      out[4 * r + c] = sign * Minor3(m, c, r);
    }
  }
}

// Divides the adjoint by the determinant. For a diagonal of 2, 2, 2, 1 the adjoint has 4, 4, 4, 8
// and the determinant is 8, giving 0.5, 0.5, 0.5, 1. m and out must be separate arrays, as m is
// read again after out is filled.
void InvertMatrix4(const double* m, double* out) {
  AdjointMatrix4(m, out);
  const double det = DeterminantMatrix4(m);
  if (std::fabs(det) >= 1e-300) {
    for (int i = 0; i < 16; ++i) out[i] /= det;
  } else {
    // Singular (or NaN): callers get the matrix itself, never an error.
    CopyMatrix4(m, out);
  }
}

// Sets m to the matrix of the three rows times m; t holds the product because every new row draws
// on all three old ones.
void PreMultiplyMatrix3(double* m, const Vector3& row0, const Vector3& row1,
                        const Vector3& row2) {
  const Vector3 rows[3] = {row0, row1, row2};
  double t[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      t[3 * i + j] =
          rows[i].x * m[j] + rows[i].y * m[3 + j] + rows[i].z * m[6 + j];
    }
  }
  for (int i = 0; i < 9; ++i) m[i] = t[i];
}

double* IdentityMatrix3(double* m) {
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
  return m;
}

std::int32_t DoubleToFixed(double value) {
  const double scaled = std::trunc(value * 65536.0);
  // A plain conversion of an out-of-range value is undefined: saturate.
  if (std::isnan(scaled)) return 0;
  if (scaled >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (scaled <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(scaled);
}

DoublePair PointFxToDoubles(std::int32_t x, std::int32_t y) {
  // Dividing by a double keeps the fraction, and the result is exact: 98304 gives 1.5.
  return DoublePair{x / 65536.0, y / 65536.0};
}
