// Where a point lies in the working polygon, a point strictly inside it,
// and the list of crossings ordered along a line.

#include <cmath>

#include "commands/solid/solid.h"
#include "commands/solid/solid_faces.h"

namespace {

constexpr double kCornerStart = 0.01;
constexpr int kCornerPasses = 5;  // 0.01 down to 0.000001
constexpr double kDuplicate = 0.001;
constexpr int kFound = 1;
constexpr int kNotFound = -27;

}  // namespace

void CHALVSolid::PointInPolygon(double x, double y, std::int32_t& result) {
  // An open polygon is closed by its first point in the test itself, so
  // nothing is written behind the polygon.
  result = LocatePointInOutline(m_work.x, m_work.y, m_workCount, x, y);
}

void CHALVSolid::FindInteriorPoint(double& x, double& y, std::int32_t& result) {
  const std::int32_t n = m_workCount;
  const double* px = m_work.x;
  const double* py = m_work.y;
  const auto tryPoint = [&](double cx, double cy) {
    std::int32_t inside = 0;
    PointInPolygon(cx, cy, inside);
    if (inside != 1) return false;
    x = cx;
    y = cy;
    result = kFound;
    return true;
  };
  // Corners: the point between a corner's incoming edge and its next point,
  // at ever finer turns until one pass has something to try.
  double t = kCornerStart;
  bool tried = false;
  for (int pass = 0; pass < kCornerPasses && !tried; ++pass, t *= 0.1) {
    for (std::int32_t j = 2; j <= n - 1; ++j) {
      const double turn = (px[j] - px[j - 1]) * (py[j + 1] - py[j]) - (px[j + 1] - px[j]) * (py[j] - py[j - 1]);
      if (std::fabs(turn) <= t) continue;
      tried = true;
      const double mx = (px[j - 1] + px[j]) / 2.0, my = (py[j - 1] + py[j]) / 2.0;
      if (tryPoint((mx + px[j + 1]) / 2.0, (my + py[j + 1]) / 2.0)) return;
    }
  }
  if (!tried || n < 2) {
    result = kNotFound;
    return;
  }
  // Chords: from each edge's midpoint towards the points across.
  const std::int32_t half = n / 2;
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    const double mx = (px[i] + px[i + 1]) / 2.0, my = (py[i] + py[i + 1]) / 2.0;
    const std::int32_t d = (half + i) % (n - 1);
    const std::int32_t k = d + 1;
    if (tryPoint((mx + px[k]) / 2.0, (my + py[k]) / 2.0)) return;
    for (std::int32_t j = 1; j < half - 1; ++j) {
      const std::int32_t a = (d + j) % (n - 1) + 1;
      if (tryPoint((mx + px[a]) / 2.0, (my + py[a]) / 2.0)) return;
      std::int32_t b = k - j;
      if (b <= 0) b += n - 1;
      if (tryPoint((mx + px[b]) / 2.0, (my + py[b]) / 2.0)) return;
    }
  }
  // The centroid, then the points on the way from it to each vertex.
  double cx = 0.0, cy = 0.0;
  for (std::int32_t j = 1; j <= n; ++j) {
    cx += px[j];
    cy += py[j];
  }
  cx /= n;
  cy /= n;
  if (tryPoint(cx, cy)) return;
  for (std::int32_t j = 1; j <= n; ++j) {
    for (int s = 1; s <= 9; ++s) {
      if (tryPoint(cx + s * (px[j] - cx) / 10.0, cy + s * (py[j] - cy) / 10.0)) return;
    }
  }
  result = kNotFound;
}

void CHALVSolid::InsertByDistance(double* xs, double* ys, std::int32_t& count, double x, double y) {
  if (count <= 0) {
    xs[1] = x;
    ys[1] = y;
    count = 1;
    return;
  }
  double dx = 0.0, dy = 0.0, d = 0.0;
  Delta2D(xs[1], ys[1], x, y, &dx, &dy, &d);
  for (std::int32_t k = count; k >= 1; --k) {
    double dk = 0.0;
    if (k > 1) Delta2D(xs[1], ys[1], xs[k], ys[k], &dx, &dy, &dk);
    if (std::fabs(d - dk) < kDuplicate) {
      // A duplicate: the entries moved up so far go back.
      for (std::int32_t m = k + 1; m <= count; ++m) {
        xs[m] = xs[m + 1];
        ys[m] = ys[m + 1];
      }
      return;
    }
    if (dk < d) {
      xs[k + 1] = x;
      ys[k + 1] = y;
      ++count;
      return;
    }
    xs[k + 1] = xs[k];
    ys[k + 1] = ys[k];
  }
  // Nearer than the first entry itself cannot happen (its distance is 0).
  ++count;
}
