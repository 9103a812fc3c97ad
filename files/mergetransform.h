#pragma once
// The placement of a merged drawing: the similarity that carries a source
// frame of three points (the drawing's handles or its extents corners) onto
// a target frame (the points the user entered). Every drawing reader places
// merged entities through it; each reader keeps its own rule for completing
// the frames where fewer points were given.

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
  // is kept when keepOnFailure is set. orientation is the plane finder's
  // orientation flag (1: the normal faces +Z where the points allow).
  void ComputeRotations(bool keepOnFailure, int orientation = 1) {
    PlaneRotation rs{}, rt{};
    const int sourceFound = PolygonPlaneRotation(source, 3, &rs, orientation);
    const int targetFound = PolygonPlaneRotation(target, 3, &rt, orientation);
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
