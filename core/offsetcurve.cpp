/*
 * Resizes circles, arcs and ellipses about their centre without changing their kind. OffsetChange
 * reduces a request to one signed change, which is added to both semi-axes of an ellipse or, by
 * distance, to a circle's radius. For circles the work has two steps: ConcentricRadius finds the
 * new radius and ConcentricDefinition builds the points from it.
 */
#include "core/offsetcurve.h"

#include <cmath>

namespace {

// The change of a radius or semi-axis for a position p and a pick q from
// the centre.
double OffsetChange(double p, double q, const OffsetRequest& request) {
  if (!request.byDistance) return p - q;
  // A tie counts as inside: p = q = 5 with distance 2 gives -2.
  return p <= q ? -request.distance : request.distance;
}

}  // namespace

bool OffsetEllipseDefinition(PointRecord* d, bool arc, double pickX, double pickY, const OffsetRequest& request) {
  const double cx = d[0].x;
  const double cy = d[0].y;
  const double a = std::hypot(d[5].x - cx, d[5].y - cy);
  const double b = std::hypot(d[6].x - cx, d[6].y - cy);
  if (!(a > 0.0) || !(b > 0.0)) return false;
  const double p = std::hypot(request.positionX - cx, request.positionY - cy);
  const double q = std::hypot(pickX - cx, pickY - cy);
  const double delta = OffsetChange(p, q, request);
  const double a2 = a + delta;
  const double b2 = b + delta;
  // Tested before d is written, so a refusal leaves it unchanged: semi-axes 5 and 2 with a change
  // of -3 give 2 and -1.
  if (!(a2 > 0.0) || !(b2 > 0.0)) return false;
  // The frame of the first semi-axis.
  const double cosR = (d[5].x - cx) / a;
  const double sinR = (d[5].y - cy) / a;
  if (arc) {
    for (int i = 1; i <= 2; ++i) {
      const double dx = d[i].x - cx;
      const double dy = d[i].y - cy;
      const double u = dx * cosR + dy * sinR;
      const double v = dy * cosR - dx * sinR;
      // Scaling v by a / b turns the ellipse into a circle of radius a, so t is the parametric
      // angle, not the polar one. With a = 10, b = 5 and a change of 2, an end at t = 45 degrees
      // moves from (7.07, 3.54) to (8.49, 4.95).
      const double t = std::atan2(v * a / b, u);
      const double nu = a2 * std::cos(t);
      const double nv = b2 * std::sin(t);
      d[i].x = cx + nu * cosR - nv * sinR;
      d[i].y = cy + nu * sinR + nv * cosR;
    }
  }
  auto scaleFromCentre = [&](PointRecord& r, double factor) {
    r.x = cx + (r.x - cx) * factor;
    r.y = cy + (r.y - cy) * factor;
  };
  scaleFromCentre(d[3], a2 / a);
  scaleFromCentre(d[4], b2 / b);
  scaleFromCentre(d[5], a2 / a);
  scaleFromCentre(d[6], b2 / b);
  if (!arc) {
    d[1] = d[5];
    d[2] = d[5];
  }
  return true;
}

double ConcentricRadius(double cx, double cy, double radius, const OffsetRequest& request) {
  const double p = std::hypot(request.positionX - cx, request.positionY - cy);
  return request.byDistance ? radius + OffsetChange(p, radius, request) : p;
}

void ConcentricDefinition(const PointRecord* source, bool fullCircle, double newRadius, double depth,
                          PointRecord* out) {
  const double cx = source[0].x;
  const double cy = source[0].y;
  const double radius = std::hypot(source[1].x - cx, source[1].y - cy);
  out[0] = source[0];
  out[0].z = depth;
  for (int i = 1; i <= 2; ++i) {
    out[i] = source[i];
    out[i].z = depth;
  }
  if (fullCircle) {
    out[1].x = cx + newRadius;
    out[1].y = cy;
    out[2].x = cx;
    out[2].y = cy + newRadius;
    return;
  }
  // A source of no radius puts both ends on the centre instead of dividing by zero.
  const double scale = radius > 0.0 ? newRadius / radius : 0.0;
  for (int i = 1; i <= 2; ++i) {
    out[i].x = cx + (source[i].x - cx) * scale;
    out[i].y = cy + (source[i].y - cy) * scale;
  }
}
