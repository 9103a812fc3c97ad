#pragma once
// The similarity by which every drawing reader places a merged or inserted
// drawing: a source frame of three points of the file (its extents corners
// or its handle points) is carried onto a target frame of the entered
// points. Each reader completes missing target points by its own rule and
// then fills this one mapping.

#include <cmath>

#include "core/plane.h"
#include "core/records.h"

struct MergeTransform {
  bool active = false;
  double scale = 1.0;
  PointRecord source[3]{};
  PointRecord target[3]{};
  PlaneRotation sourcePlane{1.0, 0.0, 1.0, 0.0};
  PlaneRotation targetPlane{1.0, 0.0, 1.0, 0.0};
  double sweep = 0.0;
  // cos and sin of the sweep, found once for all points.
  double cosSweep = 1.0;
  double sinSweep = 0.0;

  // The scale that carries a frame side of length `source` onto one of
  // length `target`; 1 where no finite positive ratio exists (a side of no
  // length, or coordinates so large that their distance overflows), so a
  // damaged frame never turns every point and the drawing unit into NaN.
  static double FrameRatio(double targetLength, double sourceLength) {
    const double ratio = targetLength / sourceLength;
    return sourceLength > 0.0 && std::isfinite(ratio) && ratio > 0.0 ? ratio : 1.0;
  }

  // Rotations and sweep from the frames; a rotation that cannot be found
  // is kept when keepOnFailure is set.
  void ComputeRotations(bool keepOnFailure) {
    PlaneRotation rs{}, rt{};
    const int sourceFound = PolygonPlaneRotation(source, 3, &rs, 1);
    const int targetFound = PolygonPlaneRotation(target, 3, &rt, 1);
    if (sourceFound || !keepOnFailure) sourcePlane = rs;
    if (targetFound || !keepOnFailure) targetPlane = rt;
    PointRecord s{source[1].x - source[0].x, source[1].y - source[0].y, source[1].z - source[0].z, 0.0, 0};
    PointRecord t{target[1].x - target[0].x, target[1].y - target[0].y, target[1].z - target[0].z, 0.0, 0};
    RotatePointToPlane(&s, sourcePlane);
    RotatePointToPlane(&t, targetPlane);
    double a = 0.0, b = 0.0;
    VectorAngle(s.x, s.y, &a);
    VectorAngle(t.x, t.y, &b);
    SweepAngle(a, b, &sweep);
    cosSweep = std::cos(sweep);
    sinSweep = std::sin(sweep);
  }

  PointRecord Apply(const PointRecord& p) const {
    if (!active) return p;
    double x = (p.x - source[0].x) * scale;
    double y = (p.y - source[0].y) * scale;
    double z = (p.z - source[0].z) * scale;
    RotateXYZToPlane(&x, &y, &z, sourcePlane);
    const double c = cosSweep, s = sinSweep;
    const double xr = x * c - y * s;
    const double yr = x * s + y * c;
    x = xr;
    y = yr;
    RotateXYZFromPlane(&x, &y, &z, targetPlane);
    PointRecord r = p;
    r.x = x + target[0].x;
    r.y = y + target[0].y;
    r.z = z + target[0].z;
    return r;
  }
};
