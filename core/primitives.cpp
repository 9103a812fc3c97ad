#include "core/primitives.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/arcdefs.h"
#include "core/curves.h"
#include "core/plane.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267949;

double DistanceXY(const PointRecord& a, const PointRecord& b) {
  double dx, dy, d;
  Delta2D(a.x, a.y, b.x, b.y, &dx, &dy, &d);
  return d;
}

double AngleFrom(const PointRecord& centre, const PointRecord& p) {
  return VectorAngle(p.x - centre.x, p.y - centre.y, nullptr);
}

enum class Solid { kNone, kSphere, kHemisphere, kCylinder, kCone, kPyramid, kTorus, kTube, kTruncatedCone };

Solid SolidOf(std::uint16_t commandId) {
  switch (commandId) {
    case kCmdSphere: return Solid::kSphere;
    case kCmdHemisphere: return Solid::kHemisphere;
    case kCmdCylinder: return Solid::kCylinder;
    case kCmdCone: return Solid::kCone;
    case kCmdPyramid: return Solid::kPyramid;
    case kCmdTorus: return Solid::kTorus;
    case kCmdTube: return Solid::kTube;
    case kCmdTruncatedCone: return Solid::kTruncatedCone;
    default: return Solid::kNone;
  }
}

// Points the command enters: the tube and the truncated cone take a fourth
// point (the inner or top radius); further points are not read.
int MostEnteredPoints(Solid solid) { return solid == Solid::kTube || solid == Solid::kTruncatedCone ? 4 : 3; }

// The working frame of a primitive: the plane rotation of its points and the
// turn about B0 that puts B1 on the +x side of B0.
struct PrimitiveFrame {
  PlaneRotation rotation{};
  double ox = 0.0, oy = 0.0;  // B0 in the plane
  double theta0 = 0.0;        // direction of B0->B1 in the plane
  // Turns points back by theta0 (and further by more) about B0 and rotates
  // them out of the plane.
  void TurnBack(PointRecord* p, int n, double more) const { RotatePoints2D(p, n, theta0 + more, ox, oy); }
  void RotateBack(PointRecord* p, int n) const { RotatePointsFromPlane(p, n, rotation, 1, 0.0); }
  void Restore(PointRecord* p, int n, double more) const {
    TurnBack(p, n, more);
    RotateBack(p, n);
  }
};

// B2 and B3 of the tube and the truncated cone: B2 the top centre, B3 the
// top rim point (at the entered fourth point's distance from the axis).
void PlaceTopPoints(PointRecord* b, int entered, double ox) {
  if (entered < 4) {
    b[3] = b[2];
    b[3].x = b[1].x;
  } else {
    b[3].y = b[2].y;
    b[3].z = b[2].z;
    if (b[1].x != ox) b[3].x = ox + std::copysign(std::fabs(b[3].x - ox), b[1].x - ox);
  }
  b[2].x = ox;
}

}  // namespace

// ---- regular polygon -----------------------------------------------------------

int DefineRegularPolygon(std::uint16_t commandId, PointRecord* p, int& count, int sides, std::uint8_t sideMiddle) {
  if (!p || count < 2 || SamePointXYZ(p[0], p[1])) return 0;
  if (commandId != kCmdPolygonEdge && commandId != kCmdPolygonCenterVertex) return 0;
  // The closed outline takes sides + 1 records of the buffer.
  if (sides < 3 || sides > kCurveBufferPoints - 1) return 0;
  if (!PointsFinite(p, std::min(count, 3))) return 0;
  auto makeThird = [p] {
    p[2] = p[0];
    if (p[0].y == p[1].y)
      p[2].y += 10.0;
    else
      p[2].x += 10.0;
  };
  if (count == 2) makeThird();
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(p, 3, &rotation, 1)) {
    makeThird();
    if (!PolygonPlaneRotation(p, 3, &rotation, 1)) return 0;
  }
  RotatePointsToPlane(p, 2, rotation, 1, 0.0);

  const int n = sides;
  const double step = kFullTurn / n;
  if (commandId == kCmdPolygonCenterVertex) {
    const double cx = p[0].x, cy = p[0].y;
    if (sideMiddle == 1) {
      // The entered point is the middle of a side: P1 goes to its end.
      const double a = AngleFrom(p[0], p[1]);
      const double l = DistanceXY(p[0], p[1]);
      RotatePoints2D(&p[1], 1, -a, cx, cy);
      p[1].y += l * std::tan(kHalfTurn / n);
      RotatePoints2D(&p[1], 1, a, cx, cy);
    }
    // P0 becomes the vertex before P1, so that P0 and P1 form one side.
    const double r = DistanceXY(p[0], p[1]);
    const double a = AngleFrom(p[0], p[1]) - step;
    p[0].x = cx + r * std::cos(a);
    p[0].y = cy + r * std::sin(a);
  }
  const double side = DistanceXY(p[0], p[1]);
  double a = AngleFrom(p[0], p[1]);
  for (int i = 2; i < n; ++i) {
    a += step;
    p[i] = p[i - 1];
    p[i].x += side * std::cos(a);
    p[i].y += side * std::sin(a);
    p[i].z = p[0].z;
  }
  RotatePointsFromPlane(p, n, rotation, 1, 0.0);
  p[n] = p[0];
  count = n + 1;
  return 1;
}

// ---- circumscribing ------------------------------------------------------------

int CircumscribeAboutAxis(PointRecord* b, double& nx, double& ny, double& nz, double angle) {
  if (!b || !std::isfinite(angle)) return 0;
  const double cosAngle = std::cos(angle);
  if (!(std::fabs(cosAngle) > 1e-9)) return 0;
  // The plane at right angles to the axis: through B0, B1 and the normal.
  PointRecord offNormal = b[0];
  offNormal.x += 10.0 * nx;
  offNormal.y += 10.0 * ny;
  offNormal.z += 10.0 * nz;
  double fx, fy, fz;
  if (PlaneNormalFrom3Points(b[0], b[1], offNormal, &fx, &fy, &fz, 1) != 0) return 0;
  PlaneRotation rotation{};
  PlaneRotationFromNormal(fx, fy, fz, &rotation, 1);

  PointRecord c0 = b[0], c1 = b[1];
  RotatePointToPlane(&c0, rotation);
  RotatePointToPlane(&c1, rotation);
  RotatePointToPlane(&b[2], rotation);
  const double a = AngleFrom(c0, c1);
  RotatePoints2D(&c1, 1, -a, c0.x, c0.y);
  const double length = (c1.x - c0.x) / cosAngle;
  c1.y += length * std::sin(angle);
  RotatePoints2D(&c1, 1, a, c0.x, c0.y);
  b[2].x = c1.x;
  b[2].y = c1.y;
  RotatePointFromPlane(&c1, rotation);
  RotatePointFromPlane(&b[2], rotation);
  b[1] = c1;

  double gx, gy, gz;
  if (PlaneNormalFrom3Points(b[0], b[1], b[2], &gx, &gy, &gz, 0) != 0) return 0;
  nx = gx;
  ny = gy;
  nz = gz;
  return 1;
}

// ---- solid primitives ------------------------------------------------------------

int BuildSolidPrimitive(PointRecord* a, int& aCount, PointRecord* b, std::uint16_t commandId, int segments,
                        int profileSteps, int& flag, std::uint8_t option) {
  if (!a || !b || aCount < 2 || SamePointXYZ(a[0], a[1])) return 0;
  const Solid solid = SolidOf(commandId);
  if (solid == Solid::kNone) return 0;
  if (aCount > 2 && SamePointXYZ(a[2], a[0])) aCount = 2;
  const int m = std::min(aCount, MostEnteredPoints(solid));
  if (!PointsFinite(a, m)) return 0;
  // The torus's profile circle must fit the buffer.
  if (solid == Solid::kTorus && m == 3 && (profileSteps < 3 || profileSteps > kCurveBufferPoints)) return 0;

  const bool round = solid == Solid::kSphere || solid == Solid::kHemisphere;
  auto makeThird = [&] {
    b[2] = b[1];
    b[2].y += 10.0;
    if (b[0].x == b[1].x && b[0].z == b[1].z) b[2].x -= round ? 10.0 : 0.001;
  };
  b[0] = a[0];
  b[1] = a[1];
  if (m == 2)
    makeThird();
  else
    b[2] = a[2];
  if (m == 4) b[3] = a[3];

  double nx, ny, nz;
  if (PlaneNormalFrom3Points(b[0], b[1], b[2], &nx, &ny, &nz, 0) != 0) {
    makeThird();
    if (PlaneNormalFrom3Points(b[0], b[1], b[2], &nx, &ny, &nz, 0) != 0) return 0;
  }
  if (option == kPrimitiveCircumscribe) {
    if (segments < 3) return 0;
    if (!CircumscribeAboutAxis(b, nx, ny, nz, kHalfTurn / segments)) return 0;
  }

  PrimitiveFrame f;
  PlaneRotationFromNormal(nx, ny, nz, &f.rotation, 0);
  const int nb = m == 4 ? 4 : 3;
  RotatePointsToPlane(b, nb, f.rotation, 1, 0.0);
  const double r = DistanceXY(b[0], b[1]);
  if (!(r > 0.0)) return 0;
  f.ox = b[0].x;
  f.oy = b[0].y;
  f.theta0 = AngleFrom(b[0], b[1]);
  const double rho = solid == Solid::kTorus && m == 3 ? std::min(DistanceXY(b[1], b[2]), r) : 0.0;
  RotatePoints2D(b, nb, -f.theta0, f.ox, f.oy);
  const double quarter = option == kPrimitiveQuarterTurn ? kQuarterTurn : 0.0;
  const double ox = f.ox, oy = f.oy, depth = b[0].z;

  switch (solid) {
    case Solid::kSphere: {
      const bool lowerFirst = b[1].y <= b[2].y;
      b[1].x = ox;
      b[1].y = lowerFirst ? oy - r : oy + r;
      b[2].x = ox;
      b[2].y = lowerFirst ? oy + r : oy - r;
      b[3] = b[1];
      b[3].x = ox + r;
      b[3].y = oy;
      for (int i = 1; i < 4; ++i) b[i].z = depth;
      f.TurnBack(b, 4, quarter);
      // The profile: the half circle from B1 counter-clockwise to B2.
      std::copy(b, b + 4, a);
      aCount = 4;
      ExpandArc(a, aCount, profileSteps);
      f.RotateBack(b, 4);
      f.RotateBack(a, aCount);
      break;
    }
    case Solid::kHemisphere: {
      const bool poleUp = b[1].y <= b[2].y;
      b[2].x = ox;
      b[2].y = poleUp ? oy + r : oy - r;
      b[2].z = depth;
      a[0] = b[0];
      a[1] = b[1];
      a[2] = b[2];
      flag = 1;
      if (a[2].y < a[1].y) {
        std::swap(a[1], a[2]);
        flag = -1;
      }
      a[3] = b[0];
      a[3].x = ox + r;
      a[3].y = (a[1].y + a[2].y) / 2.0;
      aCount = 4;
      // The profile: the quarter circle between the equator and the pole.
      ExpandArc(a, aCount, profileSteps);
      f.Restore(b, 3, -quarter);
      f.Restore(a, aCount, -quarter);
      break;
    }
    case Solid::kCylinder: {
      b[3] = b[2];
      b[3].x = b[1].x;
      b[2].x = ox;
      f.Restore(b, 4, 0.0);
      a[0] = b[1];
      a[1] = m == 2 ? b[1] : b[3];
      flag = m == 2 ? 1 : 2;
      break;
    }
    case Solid::kCone:
    case Solid::kPyramid: {
      b[2].x = ox;  // the apex above the base centre
      f.Restore(b, 3, 0.0);
      a[0] = b[1];
      a[1] = b[2];
      break;
    }
    case Solid::kTorus: {
      if (m == 2) {
        b[2].x = ox;
        f.Restore(b, 3, 0.0);
        a[0] = b[1];
        a[1] = b[1];
        flag = 1;
        break;
      }
      // The profile: a closed circle of profileSteps points about the ring point.
      const int steps = profileSteps;
      for (int i = 0; i < steps; ++i) {
        const double t = kFullTurn * i / (steps - 1);
        a[i] = b[1];
        a[i].x = b[1].x + rho * std::cos(t);
        a[i].y = b[1].y + rho * std::sin(t);
      }
      f.Restore(a, steps, quarter);
      b[1] = b[0];
      b[2] = b[0];
      b[2].y += rho;
      f.Restore(b, 3, quarter);
      aCount = steps;
      break;
    }
    case Solid::kTruncatedCone: {
      PlaceTopPoints(b, m, ox);
      f.Restore(b, 4, 0.0);
      a[0] = b[1];
      a[1] = m == 2 ? b[1] : b[3];
      flag = m == 2 ? 1 : 2;
      aCount = 2;
      break;
    }
    case Solid::kTube: {
      PlaceTopPoints(b, m, ox);
      // The closed cross-section of the wall.
      a[0] = b[1];
      a[1] = b[1];
      a[1].x = b[3].x;
      a[2] = b[3];
      a[3] = b[3];
      a[3].x = b[1].x;
      a[4] = b[1];
      f.Restore(a, 5, 0.0);
      f.Restore(b, 4, 0.0);
      a[0] = b[1];
      if (m == 4) {
        flag = 0;
        aCount = 5;
      } else {
        a[1] = m == 2 ? b[1] : b[3];
        flag = m == 2 ? 1 : 2;
        aCount = 2;
      }
      break;
    }
    case Solid::kNone:
      return 0;
  }
  b[1] = b[2];  // the axis: B0 -> B1
  return 1;
}

void TextBaseToCorners(PointRecord* p, const EntityRecord& record) {
  constexpr double kPi = 3.1415926535898;
  constexpr double kQuarterTurn = 1.5707963267949;
  double dx = 0.0, dy = 0.0, dz = 0.0, w = 0.0, h = 0.0;
  PointDelta3D(p[0], p[1], &dx, &dy, &dz, &w);
  PointDelta3D(p[0], p[2], &dx, &dy, &dz, &h);
  const double a = static_cast<double>(record.lineScale) * kPi / 180.0;
  const PointRecord base = p[0];
  p[1] = base;
  p[1].x = base.x + w * std::cos(a);
  p[1].y = base.y + w * std::sin(a);
  p[2] = base;
  p[2].x = base.x + h * std::cos(a + kQuarterTurn);
  p[2].y = base.y + h * std::sin(a + kQuarterTurn);
  p[3] = base;
  p[3].x = p[1].x + p[2].x - base.x;
  p[3].y = p[1].y + p[2].y - base.y;
  double share = 0.0;
  if (record.lineType == 2)
    share = 1.0;
  else if (record.lineType == 1)
    share = 0.5;
  for (int i = 0; i < 4; ++i) {
    p[i].x -= share * w * std::cos(a);
    p[i].y -= share * w * std::sin(a);
  }
}
