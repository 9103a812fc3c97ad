#pragma once
// The plane work the Info box panels share: points turned into the plane
// of a few of them, changed there in x and y and turned back; distances
// and angles about a centre.

#include <cmath>
#include <vector>

#include "core/plane.h"
#include "core/records.h"

inline double Distance3D(const PointRecord& a, const PointRecord& b) {
  return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
}

// The points turned into the plane of `planeOf` (every z the plane depth of
// the first); Back turns them out again by the same rotation.
struct PlaneFrame {
  PlaneRotation rotation{};
  void Into(std::vector<PointRecord>& points, const std::vector<PointRecord>& planeOf) {
    if (!PolygonPlaneRotation(planeOf.data(), static_cast<int>(planeOf.size()), &rotation, 1))
      PolygonPlaneRotation(planeOf.data(), 2, &rotation, 1);
    RotatePointsToPlane(points.data(), static_cast<int>(points.size()), rotation, -1, 0.0);
  }
  void Back(std::vector<PointRecord>& points) const {
    RotatePointsFromPlane(points.data(), static_cast<int>(points.size()), rotation, 1, 0.0);
  }
};

// The direction of p seen from the centre, in the xy plane (radians).
inline double AngleAbout(const PointRecord& centre, const PointRecord& p) {
  return VectorAngle(p.x - centre.x, p.y - centre.y, nullptr);
}

// p placed on the ellipse of semi-axes a and b about the centre at angle.
inline void PlaceAt(PointRecord& p, const PointRecord& centre, double a, double b, double angle) {
  p.x = centre.x + a * std::cos(angle);
  p.y = centre.y + b * std::sin(angle);
}
