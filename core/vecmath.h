#pragma once
// Vector and matrix arithmetic on plain arrays of doubles.
//
// Conventions every caller relies on:
// - Matrix4 is 16 doubles, row-major: element (r, c) is at index 4r + c.
//   Points are column vectors (p' = M * p); the translation lives in
//   elements 3, 7 and 11; row 3 (12..15) is the projective row.
// - Matrix3 is 9 doubles, row-major (index 3r + c).
// - "out" is the last argument unless a comment says otherwise.
// No function allocates, reports errors or keeps state.

#include <cstdint>

#include "core/records.h"

using Matrix4 = double[16];
using Matrix3 = double[9];

struct Vector3 {
  double x;
  double y;
  double z;
};

struct Vector4 {
  double x;
  double y;
  double z;
  double w;
};

// A pair of doubles converted from a 16.16 fixed-point outline point.
struct DoublePair {
  double x;
  double y;
};

// ---- 4x4 matrices -------------------------------------------------------

// out[i] = i-th value, in row order.
void SetMatrix4(double m0, double m1, double m2, double m3, double m4,
                double m5, double m6, double m7, double m8, double m9,
                double m10, double m11, double m12, double m13, double m14,
                double m15, double* out);
void IdentityMatrix4(double* m);
void CopyMatrix4(const double* source, double* destination);
// destination(r, c) = source(c, r); the arrays must differ.
void TransposeMatrix4(const double* source, double* destination);
// a = a * b (a is overwritten; b may be the same array as a).
// Chaining: the new step as b acts first on points.
void MultiplyMatrix4(double* a, const double* b);
// a = b * a (a is overwritten). Chaining: the new step as b acts last.
void PreMultiplyMatrix4(double* a, const double* b);

// Rotation about the axis through the origin along first - second (x, y, z
// only; the difference is expected to be a unit vector and is not
// normalised). Counter-clockwise about the direction first -> second; the
// transpose of RotationX/Y/ZMatrix4 for the same angle about +X/+Y/+Z.
void AxisRotationMatrix4(const PointRecord& first, const PointRecord& second,
                         double angle, double* out);
void RotationXMatrix4(double angle, double* out);
void RotationYMatrix4(double angle, double* out);
void RotationZMatrix4(double angle, double* out);
void TranslationMatrix4(const Vector3& v, double* out);
void ScaleMatrix4(const Vector3& v, double* out);

// Affine transform of count records (row 3 and the source w unused). The
// flag byte and w are copied from each source record. Source and
// destination may be the same array. Returns count.
int TransformPoints(const double* m, const PointRecord* source,
                    PointRecord* destination, int count);
// out = M * (x, y, z, w) of the record, skipping products by exact 0, +1 and
// -1. A table record needs w = 1 for the translation column to count.
void TransformPointH(const double* m, const PointRecord& p, Vector4* out);
// The same product for a plain 4-vector; out may be &v.
void TransformVector4(const double* m, const Vector4& v, Vector4* out);

// ---- 3-vectors ----------------------------------------------------------

// out = a x b; out must differ from a and b.
void CrossProduct(const Vector3& a, const Vector3& b, Vector3* out);
// destination = source / |source| when |source| > 1e-10; otherwise the
// destination is left as it was. Source and destination may be the same.
void NormalizeVector(const Vector3& source, Vector3* destination);

// ---- determinants and inverse -------------------------------------------

double Determinant2(double a, double b, double c, double d);
// Determinant of (a b c; d e f; g h i).
double Determinant3(double a, double b, double c, double d, double e,
                    double f, double g, double h, double i);
double DeterminantMatrix4(const double* m);
// out = adjugate of m (transposed cofactors); out must differ from m.
void AdjointMatrix4(const double* m, double* out);
// out = inverse of m; when |det m| < 1e-300 (or NaN) out becomes a copy of
// m. out must differ from m.
void InvertMatrix4(const double* m, double* out);

// ---- 3x3 matrices -------------------------------------------------------

// m = R * m, where R has the three vectors as its rows.
void PreMultiplyMatrix3(double* m, const Vector3& row0, const Vector3& row1,
                        const Vector3& row2);
// m = 3x3 identity; returns m.
double* IdentityMatrix3(double* m);

// ---- 16.16 fixed point (glyph outlines) ---------------------------------

// value * 65536 truncated toward zero; saturates outside the 32-bit range
// and gives 0 for NaN.
std::int32_t DoubleToFixed(double value);
// Each fixed value divided by 65536.
DoublePair PointFxToDoubles(std::int32_t x, std::int32_t y);
