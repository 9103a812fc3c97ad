/*
 * Checks matrix, vector and fixed-point helpers against results worked out by hand or by a direct
 * loop. Matrices are flat arrays stored row by row, and points are multiplied as columns on the
 * right, so translation sits in the last column. Results go into storage passed by the caller, and
 * several tests pass the same storage as input and output to show that the inputs are read before
 * they are overwritten. Comparisons are exact where the arithmetic is, and use a small absolute
 * tolerance where rounding enters.
 */
#include "core/vecmath.h"

#include <gtest/gtest.h>

#include "support/points.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

using testsupport::Pt;

// The tolerance is absolute, and 0.0 demands equality. A reported element i is row i / 4, column i
// % 4, so element 6 is row 1, column 2.
void ExpectMatrixNear(const double* expected, const double* actual,
                      double tol = 1e-12) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], tol) << "element " << i;
}

// A general, non-symmetric, invertible matrix with a projective row.
void SampleMatrix(double* m) {
  // The last column (3, -2, 0.75) is the translation. With no symmetry, a mix-up of rows and
  // columns changes the results.
  SetMatrix4(2, 0.5, -1, 3,   //
             0.25, 3, 1.5, -2,  //
             -1, 2, 4, 0.75,    //
             0.1, -0.2, 0.3, 1.0, m);
}

TEST(VecMath, SetIdentityCopyTranspose) {
  Matrix4 m;
  SampleMatrix(m);
  EXPECT_EQ(m[0], 2);
  EXPECT_EQ(m[3], 3);
  EXPECT_EQ(m[4], 0.25);   // row 1 starts at index 4
  EXPECT_EQ(m[14], 0.3);

  Matrix4 t;
  TransposeMatrix4(m, t);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t[4 * r + c], m[4 * c + r]);

  Matrix4 copy;
  CopyMatrix4(m, copy);
  EXPECT_EQ(0, std::memcmp(m, copy, sizeof(Matrix4)));

  Matrix4 id;
  IdentityMatrix4(id);
  // The diagonal of a 4x4 array lies at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(id[i], (i % 5 == 0) ? 1.0 : 0.0);
}

TEST(VecMath, MultiplyOrderAndAliasing) {
  // Translate by (1, 0, 0) and scale by 2: a*b with b the scale means the
  // scale acts first on points.
  Matrix4 t, s;
  TranslationMatrix4(Vector3{1, 0, 0}, t);
  ScaleMatrix4(Vector3{2, 2, 2}, s);

  Matrix4 post;
  CopyMatrix4(t, post);
  // The product replaces the first argument, so t is copied first and stays usable for the other
  // order below.
  MultiplyMatrix4(post, s);  // post = T*S
  Vector4 out;
  TransformPointH(post, Pt(1, 1, 1, 1), &out);
  EXPECT_DOUBLE_EQ(out.x, 3);  // 2*1 + 1
  EXPECT_DOUBLE_EQ(out.y, 2);

  Matrix4 pre;
  CopyMatrix4(t, pre);
  PreMultiplyMatrix4(pre, s);  // pre = S*T
  TransformPointH(pre, Pt(1, 1, 1, 1), &out);
  EXPECT_DOUBLE_EQ(out.x, 4);  // 2*(1 + 1)
  EXPECT_DOUBLE_EQ(out.y, 2);

  // The same array as both operands yields a*a.
  Matrix4 a, expected;
  SampleMatrix(a);
  // The reference is computed while a is still intact, because the call below overwrites it. The
  // tolerance of 0.0 asks for the very doubles this loop yields, and since rounding depends on the
  // order of the additions, a reordered sum could fail there.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[4 * i + k] * a[4 * k + j];
      expected[4 * i + j] = sum;
    }
  MultiplyMatrix4(a, a);
  ExpectMatrixNear(expected, a, 0.0);

  // The array now holds its own square, so it is filled again before the second product.
  SampleMatrix(a);
  PreMultiplyMatrix4(a, a);
  ExpectMatrixNear(expected, a, 1e-14);
}

TEST(VecMath, RotationsAboutAxes) {
  struct Case {
    void (*make)(double, double*);
    Vector4 in;
    Vector4 expected;
  };
  // Each turns counter-clockwise by 90 degrees about its axis.
  const Case cases[] = {
      {RotationXMatrix4, {0, 1, 0, 1}, {0, 0, 1, 1}},
      {RotationYMatrix4, {0, 0, 1, 1}, {1, 0, 0, 1}},
      {RotationZMatrix4, {1, 0, 0, 1}, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    Matrix4 m;
    // kPi / 2 is not exactly a right angle, so its cosine comes out near 6e-17 instead of 0; the
    // tolerance of 1e-15 absorbs that. The w row involves no angle and is compared exactly.
    c.make(kPi / 2, m);
    Vector4 out;
    TransformVector4(m, c.in, &out);
    EXPECT_NEAR(out.x, c.expected.x, 1e-15);
    EXPECT_NEAR(out.y, c.expected.y, 1e-15);
    EXPECT_NEAR(out.z, c.expected.z, 1e-15);
    EXPECT_EQ(out.w, 1.0);
  }
}

TEST(VecMath, AxisRotationIsTransposeOfAxisMatrices) {
  Matrix4 axis;
  // The axis runs from the second point to the first, here +z. The turn takes (1, 0, 0) to (0, -1,
  // 0), where RotationZMatrix4 with the same angle gives (0, 1, 0).
  AxisRotationMatrix4(Pt(0, 0, 1), Pt(0, 0, 0), kPi / 2, axis);
  Vector4 out;
  TransformVector4(axis, Vector4{1, 0, 0, 1}, &out);
  EXPECT_NEAR(out.x, 0, 1e-15);
  EXPECT_NEAR(out.y, -1, 1e-15);
  EXPECT_NEAR(out.z, 0, 1e-15);

  // For all three axes and an arbitrary angle: the transpose of the
  // matching RotationX/Y/Z matrix.
  const double angle = 0.7;
  struct Case {
    PointRecord first;
    void (*make)(double, double*);
  };
  const Case cases[] = {{Pt(1, 0, 0), RotationXMatrix4},
                        {Pt(0, 1, 0), RotationYMatrix4},
                        {Pt(0, 0, 1), RotationZMatrix4}};
  for (const Case& c : cases) {
    Matrix4 a, r, rt;
    AxisRotationMatrix4(c.first, Pt(0, 0, 0), angle, a);
    c.make(angle, r);
    TransposeMatrix4(r, rt);
    ExpectMatrixNear(rt, a, 1e-15);
  }

  // Only the difference of the points counts.
  Matrix4 shifted, plain;
  // The difference is (5-5, 6-6, 8-7) = (0, 0, 1), the same axis as in the next call.
  AxisRotationMatrix4(Pt(5, 6, 8), Pt(5, 6, 7), angle, shifted);
  AxisRotationMatrix4(Pt(0, 0, 1), Pt(0, 0, 0), angle, plain);
  ExpectMatrixNear(plain, shifted, 1e-15);
}

TEST(VecMath, TransformPointsInPlaceMatchesSeparateAndKeepsFlags) {
  Matrix4 m;
  SampleMatrix(m);  // the projective row must be ignored
  // The fourth values 7, 0 and 1 differ, yet the expected results add the full translation to each
  // point, so that value must not act as a weight. The flags differ to show that each travels with
  // its own point.
  PointRecord src[3] = {Pt(1, 2, 3, 7, 0x01), Pt(-4, 0.5, 2, 0, 0x02),
                        Pt(0, 0, 0, 1, 0xff)};
  PointRecord separate[3] = {};
  EXPECT_EQ(3, TransformPoints(m, src, separate, 3));
  PointRecord inPlace[3];
  std::memcpy(inPlace, src, sizeof(src));
  EXPECT_EQ(3, TransformPoints(m, inPlace, inPlace, 3));

  for (int i = 0; i < 3; ++i) {
    const PointRecord& s = src[i];
    // For the first point x = 2*1 + 0.5*2 - 3 + 3 = 3. The projective row would give 1.6 there,
    // and dividing by it would break this check.
    EXPECT_DOUBLE_EQ(separate[i].x, 2 * s.x + 0.5 * s.y - s.z + 3);
    EXPECT_DOUBLE_EQ(separate[i].y, 0.25 * s.x + 3 * s.y + 1.5 * s.z - 2);
    EXPECT_DOUBLE_EQ(separate[i].z, -s.x + 2 * s.y + 4 * s.z + 0.75);
    EXPECT_EQ(separate[i].flag, s.flag);
    // Exact equality shows that the old x, y and z are all read before any of them is replaced.
    EXPECT_EQ(inPlace[i].x, separate[i].x);
    EXPECT_EQ(inPlace[i].y, separate[i].y);
    EXPECT_EQ(inPlace[i].z, separate[i].z);
    EXPECT_EQ(inPlace[i].flag, s.flag);
  }
  EXPECT_EQ(0, TransformPoints(m, src, separate, 0));
}

TEST(VecMath, TransformPointHUsesWAndKeepsExactZeros) {
  Matrix4 t;
  TranslationMatrix4(Vector3{10, 20, 30}, t);
  Vector4 out;
  TransformPointH(t, Pt(1, 2, 3, 0), &out);  // a direction: no translation
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(out.y, 2);
  EXPECT_EQ(out.z, 3);
  EXPECT_EQ(out.w, 0);
  TransformPointH(t, Pt(1, 2, 3, 1), &out);
  EXPECT_EQ(out.x, 11);
  EXPECT_EQ(out.y, 22);
  EXPECT_EQ(out.z, 33);
  EXPECT_EQ(out.w, 1);

  // Zero factors are skipped, so infinite or NaN components do not leak
  // through zero matrix elements into the other outputs (a plain product
  // would give NaN everywhere).
  Matrix4 id;
  IdentityMatrix4(id);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TransformVector4(id, Vector4{inf, nan, -3, 1}, &out);
  EXPECT_EQ(out.x, inf);
  // NaN is unequal even to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(out.y));
  EXPECT_EQ(out.z, -3);
  EXPECT_EQ(out.w, 1);
  // Factors of -1 negate exactly.
  Matrix4 flip;
  ScaleMatrix4(Vector3{-1, 1, -1}, flip);
  TransformVector4(flip, Vector4{0.1, 0.2, 0.3, 1}, &out);
  EXPECT_EQ(out.x, -0.1);
  EXPECT_EQ(out.y, 0.2);
  EXPECT_EQ(out.z, -0.3);

  // A general matrix gives the plain product.
  Matrix4 m;
  SampleMatrix(m);
  const Vector4 v{1.5, -1, 0.25, 2};
  TransformVector4(m, v, &out);
  // Gathered into an array so that row i can be compared in a loop; row 0 is 2*1.5 - 0.5 - 0.25 +
  // 6 = 8.25.
  const double r[4] = {out.x, out.y, out.z, out.w};
  for (int i = 0; i < 4; ++i) {
    const double plain = m[4 * i] * v.x + m[4 * i + 1] * v.y +
                         m[4 * i + 2] * v.z + m[4 * i + 3] * v.w;
    EXPECT_DOUBLE_EQ(r[i], plain) << "row " << i;
  }

  // The output may be the input vector.
  Vector4 same = v;
  // The w row is computed from the original x, so an x stored too early would show up in w.
  TransformVector4(m, same, &same);
  EXPECT_EQ(same.x, out.x);
  EXPECT_EQ(same.w, out.w);
}

TEST(VecMath, CrossProductAndNormalize) {
  Vector3 c;
  CrossProduct(Vector3{1, 0, 0}, Vector3{0, 1, 0}, &c);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.z, 1);
  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
  CrossProduct(Vector3{1, 2, 3}, Vector3{4, 5, 6}, &c);
  EXPECT_EQ(c.x, -3);
  EXPECT_EQ(c.y, 6);
  EXPECT_EQ(c.z, -3);

  Vector3 v{3, 0, 4};
  NormalizeVector(v, &v);  // source and destination the same
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  EXPECT_EQ(v.y, 0);
  EXPECT_DOUBLE_EQ(v.z, 0.8);

  // Too short: the destination keeps what it held.
  for (const Vector3 tooShort : {Vector3{0, 0, 0}, Vector3{1e-11, 0, 0}}) {
    // Filled with recognisable values, so that a write of zeros or of the source would be noticed.
    Vector3 dst{7, 8, 9};
    NormalizeVector(tooShort, &dst);
    EXPECT_EQ(dst.x, 7);
    EXPECT_EQ(dst.y, 8);
    EXPECT_EQ(dst.z, 9);
  }
}

TEST(VecMath, Determinants) {
  EXPECT_EQ(Determinant2(1, 2, 3, 4), -2);
  EXPECT_EQ(Determinant3(2, 0, 0, 0, 3, 0, 0, 0, 4), 24);
  // Expanded along the first row: 1*(50-48) - 2*(40-42) + 3*(32-35) = 2 + 4 - 9 = -3.
  EXPECT_EQ(Determinant3(1, 2, 3, 4, 5, 6, 7, 8, 10), -3);

  Matrix4 m;
  IdentityMatrix4(m);
  m[0] = 2;
  m[5] = 3;
  m[10] = 4;
  m[15] = 5;
  EXPECT_EQ(DeterminantMatrix4(m), 120);
  // Swapping two rows negates the determinant.
  SampleMatrix(m);
  const double det = DeterminantMatrix4(m);
  for (int c = 0; c < 4; ++c) std::swap(m[c], m[4 + c]);
  EXPECT_NEAR(DeterminantMatrix4(m), -det, 1e-12);
}

TEST(VecMath, InvertAndAdjoint) {
  Matrix4 m, inv, prod;
  SampleMatrix(m);
  InvertMatrix4(m, inv);
  // MultiplyMatrix4 overwrites its first argument, and m is needed again for the adjoint, so the
  // product is formed in a copy.
  CopyMatrix4(m, prod);
  MultiplyMatrix4(prod, inv);
  Matrix4 id;
  IdentityMatrix4(id);
  ExpectMatrixNear(id, prod, 1e-12);

  // adj(m) = det(m) * inverse(m)
  Matrix4 adj;
  AdjointMatrix4(m, adj);
  const double det = DeterminantMatrix4(m);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(adj[i], det * inv[i], 1e-12);

  // A rotation's inverse is its transpose.
  Matrix4 r, rx, rt;
  RotationYMatrix4(0.4, r);
  RotationXMatrix4(1.1, rx);
  // Two turns about different axes give a rotation that is not about a coordinate axis.
  MultiplyMatrix4(r, rx);
  InvertMatrix4(r, inv);
  TransposeMatrix4(r, rt);
  ExpectMatrixNear(rt, inv, 1e-15);
}

TEST(VecMath, InvertOfSingularMatrixIsTheMatrixItself) {
  Matrix4 zeroRow;
  SampleMatrix(zeroRow);
  for (int c = 0; c < 4; ++c) zeroRow[8 + c] = 0;
  Matrix4 tiny;
  IdentityMatrix4(tiny);
  // The determinant is tiny but not zero, so a test against exactly 0 would let it through.
  for (int i : {0, 5, 10, 15}) tiny[i] = 1e-80;  // det 1e-320 < 1e-300
  Matrix4 withNaN;
  IdentityMatrix4(withNaN);
  // Ordered comparisons with NaN are false, so a bare "smaller than the limit" test would not
  // catch a NaN determinant.
  withNaN[6] = std::numeric_limits<double>::quiet_NaN();

  for (const double* m : {static_cast<const double*>(zeroRow),
                          static_cast<const double*>(tiny),
                          static_cast<const double*>(withNaN)}) {
    Matrix4 out;
    InvertMatrix4(m, out);
    // Compared as bytes because the NaN element would fail an equality check against itself.
    EXPECT_EQ(0, std::memcmp(m, out, sizeof(Matrix4)));
  }
}

TEST(VecMath, Matrix3Helpers) {
  Matrix3 m;
  // The call returns the array it was given, so it can be used inside a larger expression.
  EXPECT_EQ(IdentityMatrix3(m), static_cast<double*>(m));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], (i % 4 == 0) ? 1.0 : 0.0);

  // R * I = R, then R * R for a row swap gives the identity again.
  const Vector3 r0{0, 1, 0}, r1{1, 0, 0}, r2{0, 0, 2};
  PreMultiplyMatrix3(m, r0, r1, r2);
  const double swapped[9] = {0, 1, 0, 1, 0, 0, 0, 0, 2};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], swapped[i]);
  PreMultiplyMatrix3(m, r0, r1, r2);
  // The swap undoes itself in the first two rows, while the factor 2 in r2 applies twice and
  // leaves 4 in the last element.
  const double expected[9] = {1, 0, 0, 0, 1, 0, 0, 0, 4};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], expected[i]);
}

TEST(VecMath, FixedPointConversions) {
  struct Case {
    double value;
    std::int32_t fixed;
  };
  // The fixed value is the number times 65536, cut toward zero: 1.5 gives 98304 and 1/131072 gives
  // 0.5, hence 0. Values beyond the 32-bit range stop at its limits and NaN becomes 0; a bare cast
  // would be undefined for both.
  const Case cases[] = {
      {1.5, 98304},     {-1.25, -81920}, {-0.5, -32768}, {0.0, 0},
      {1.0 / 131072, 0},  // half a unit truncates toward zero
      {-1.0 / 131072, 0},
      {1e12, std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DoubleToFixed(c.value), c.fixed) << c.value;

  const DoublePair p = PointFxToDoubles(98304, -32768);
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, -0.5);
  // Round trip of exactly representable values.
  for (double v : {3.25, -100.0078125, 32767.5}) {
    EXPECT_EQ(PointFxToDoubles(DoubleToFixed(v), 0).x, v);
  }
}

}  // namespace
