// Old dimension descriptions rebuilt as current dimensions, and the texts
// of old files cleaned.

#include "core/olddims.h"

#include <cmath>
#include <cstring>

#include "core/plane.h"
#include "core/records.h"

namespace {

// Setting characters are their values plus 40.
constexpr std::string_view kLinearSettingChars = "+))()))+,()(+";
constexpr std::string_view kAngularSettingChars = "*)(+)+";
constexpr int kTypeAngularDimension = 74;  // 'J'
constexpr int kTypeLinearDimension = 75;   // 'K'
// The literal is split because a hex escape takes in the hex digits that follow it: \x05 joined to
// C, or \x07 joined to 100, would be read as one number.
constexpr std::string_view kSettingsTail = "000050\x05" "C\x07" "100";

struct Vec {
  double x, y, z;
};

Vec At(const double* x, const double* y, const double* z, int i) { return {x[i], y[i], z[i]}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Mul(Vec a, double f) { return {a.x * f, a.y * f, a.z * f}; }
double Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// a / length, or nothing when the length is not positive.
Vec Per(Vec a, double length) { return length > 0.0 ? Mul(a, 1.0 / length) : Vec{0.0, 0.0, 0.0}; }

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::string OldLinearDimensionSettings() { return std::string(kLinearSettingChars) + std::string(kSettingsTail); }
std::string OldAngularDimensionSettings() { return std::string(kAngularSettingChars) + std::string(kSettingsTail); }

int RebuildLinearDimension(int& type, double* x, double* y, double* z, int& count, std::string& settings,
                           std::string_view fontPart) {
  // All eight points are read before one is written, since the twelve results go into the same
  // arrays.
  const Vec p0 = At(x, y, z, 0), p1 = At(x, y, z, 1), p2 = At(x, y, z, 2), p3 = At(x, y, z, 3);
  const Vec p4 = At(x, y, z, 4), p5 = At(x, y, z, 5), p6 = At(x, y, z, 6), p7 = At(x, y, z, 7);
  const double d23 = Length(Sub(p2, p3));
  const double d45 = Length(Sub(p4, p5));
  const double h = Length(Sub(p6, p7));
  const double d01 = Length(Sub(p0, p1));
  const Vec m = Mul(Add(p0, p1), 0.5);
  const Vec along = Per(Sub(p0, p1), d01);   // along the dimension line
  const Vec ext = Per(Sub(p2, p3), d23);     // along the first extension line
  // The first two points lie 8 units beyond p2 and p4 on their extension lines. The dimension line
  // is split around its midpoint m, 2.3 * h to each side: with p0 = (100, 0), p1 = (0, 0) and h =
  // 10 the inner ends are (73, 0) and (27, 0). The last two points lie h / 2 either side of m
  // along the first extension line.
  const Vec q[kRebuiltLinearDimensionPoints] = {
      Add(p2, Mul(ext, 8.0)),
      Add(p4, Mul(Per(Sub(p4, p5), d45), 8.0)),
      p2,
      p3,
      p4,
      p5,
      Add(m, Mul(along, 2.3 * h)),
      p0,
      Sub(m, Mul(along, 2.3 * h)),
      p1,
      Add(m, Mul(ext, h / 2)),
      Sub(m, Mul(ext, h / 2)),
  };
  for (int i = 0; i < kRebuiltLinearDimensionPoints; ++i) {
    x[i] = q[i].x;
    y[i] = q[i].y;
    z[i] = q[i].z;
  }
  type = kTypeLinearDimension;
  count = kRebuiltLinearDimensionPoints;
  settings = OldLinearDimensionSettings();
  settings += fontPart;
  return 1;
}

int RebuildAngularDimension(int& type, double* x, double* y, double* z, int count, std::string& settings,
                            std::string_view fontPart) {
  if (count < kOldAngularDimensionPoints) return 0;
  PointRecord p[kOldAngularDimensionPoints]{};
  for (int i = 0; i < kOldAngularDimensionPoints; ++i) p[i] = PointRecord{x[i], y[i], z[i], 0.0, 0};
  PlaneRotation r{};
  // The vertex and the two leg points fix the plane. The arrays and outputs are still untouched
  // here, so a failure changes nothing.
  if (!PolygonPlaneRotation(p, 3, &r, 1)) return 0;
  // h is measured in drawing coordinates, because points 7 and 8 are left out of the rotation and
  // then replaced by points built in the plane.
  const double h = Length(Sub(Vec{p[8].x, p[8].y, p[8].z}, Vec{p[7].x, p[7].y, p[7].z}));
  RotatePointsToPlane(p, kOldAngularDimensionPoints - 2, r, -1, 0.0);
  double a1 = 0.0, a2 = 0.0;
  VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, &a1);
  VectorAngle(p[2].x - p[0].x, p[2].y - p[0].y, &a2);
  const double mid = (a1 + a2) / 2;
  const double radius = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  const double c = std::cos(mid), s = std::sin(mid);
  // Both size points lie on the ray at angle mid, h apart: radius 50 and h = 10 put them 55 and 65
  // from the vertex.
  p[7] = PointRecord{p[0].x + (radius + h / 2) * c, p[0].y + (radius + h / 2) * s, p[0].z, 0.0, 0};
  p[8] = PointRecord{p[0].x + (radius + 3 * h / 2) * c, p[0].y + (radius + 3 * h / 2) * s, p[0].z, 0.0, 0};
  RotatePointsFromPlane(p, kOldAngularDimensionPoints, r, 1, 0.0);
  for (int i = 0; i < kOldAngularDimensionPoints; ++i) {
    x[i] = p[i].x;
    y[i] = p[i].y;
    z[i] = p[i].z;
  }
  type = kTypeAngularDimension;
  settings = OldAngularDimensionSettings();
  settings += fontPart;
  return 1;
}

int TidyReadTextLine(char* text, int length) {
  if (!text || length <= 0) return 0;
  // With this terminator strlen stops inside the buffer even when the text fills all length bytes.
  text[length] = '\0';
  int joins = 0;
  for (;;) {
    const auto n = static_cast<int>(std::strlen(text));
    if (n >= length - 1 || (n > 0 && IsLineEnd(text[n - 1]))) break;
    // A third zero ends the text. No line end is left to trim here, because the test above would
    // have left the loop.
    if (joins == 2) return 2;
    text[n] = kFontPartSeparator;
    ++joins;
  }
  auto n = static_cast<int>(std::strlen(text));
  // A text that fills all length bytes loses its last one, whatever it is: abc, CR, LF with length
  // 5 becomes abc, CR, and the final test takes off the CR.
  if (n > length - 1) {
    text[length - 1] = '\0';
    n = length - 1;
  } else if (n > 0 && IsLineEnd(text[n - 1])) {
    text[--n] = '\0';
  }
  if (n > 0 && IsLineEnd(text[n - 1])) text[n - 1] = '\0';
  return joins;
}
