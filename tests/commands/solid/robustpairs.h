/*
 * Builds a list of named solid pairs for tests that combine two solids. MakePairs draws the random
 * corners and outlines from one generator and stores builders rather than solids, so nothing
 * reaches a drawing until a caller runs a pair's functions on its own document. Pairs of two boxes
 * go through addBoxes, which works out the expected volumes from the corners; the prism and sphere
 * pairs leave the volumes at their negative default. Since the draws share one sequence, adding,
 * removing or moving one changes the random pairs after it.
 */
#pragma once
// A seeded table of solid pairs made with the program's Box, Extrude and
// Sphere: in general position, with coplanar faces, touching faces and
// edges, nested and apart; boxes with their analytic volumes.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "solidfixture.h"

namespace solidtest {

struct Pair {
  std::string name;
  std::function<std::int16_t(CHALVDoc&, CHALVApp&)> a, b;
  // Analytic volumes of A + B, A - B, A and B (negative: not known).
  double add = -1, subtract = -1, intersect = -1;
};

inline PointRecord RandomPoint(std::mt19937& rng, double lo, double hi) {
  std::uniform_real_distribution<double> d(lo, hi);
  return Pt(d(rng), d(rng), d(rng));
}

inline std::vector<Pair> MakePairs() {
  std::vector<Pair> pairs;
  std::mt19937 rng(20240613);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // The corners are captured by value because the builder runs after the loop variables it came
  // from are gone.
  const auto box = [](PointRecord a, PointRecord b) {
    return [a, b](CHALVDoc& doc, CHALVApp&) { return BuildBox(doc, a, b); };
  };
  const auto boxVolume = [](PointRecord a, PointRecord b) {
    return std::fabs((b.x - a.x) * (b.y - a.y) * (b.z - a.z));
  };
  // Length shared by two intervals, cut off at zero when they lie apart: 0..8 and 5..12 give 8 - 5
  // = 3. Each interval must have its lower end first.
  const auto overlap = [](double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
  };
  // Needs lower corners in a0 and b0; boxVolume would accept swapped corners, overlap would not.
  const auto addBoxes = [&](const std::string& name, PointRecord a0, PointRecord a1, PointRecord b0, PointRecord b1) {
    const double va = boxVolume(a0, a1), vb = boxVolume(b0, b1);
    const double vi = overlap(a0.x, a1.x, b0.x, b1.x) * overlap(a0.y, a1.y, b0.y, b1.y) *
                      overlap(a0.z, a1.z, b0.z, b1.z);
    pairs.push_back({name, box(a0, a1), box(b0, b1), va + vb - vi, va - vi, vi});
  };
  for (int i = 0; i < 6; ++i) {
    // General position: B's lower corner inside A.
    const PointRecord a0 = RandomPoint(rng, 0, 2), a1 = RandomPoint(rng, 8, 10);
    // The ranges keep the faces distinct: B starts at 3..7, between A's corners, and ends at 11 or
    // more, past A's limit of 10.
    const PointRecord b0 = RandomPoint(rng, 3, 7), b1 = RandomPoint(rng, 11, 14);
    addBoxes("general boxes " + std::to_string(i), a0, a1, b0, b1);
  }
  for (int i = 0; i < 4; ++i) {
    // Coplanar: B shares A's bottom (and with odd i A's left side).
    const PointRecord a0 = RandomPoint(rng, 0, 2), a1 = RandomPoint(rng, 8, 10);
    PointRecord b0 = RandomPoint(rng, 3, 7), b1 = RandomPoint(rng, 11, 14);
    // Copying the same double makes the faces exactly coplanar, not just close.
    b0.z = a0.z;
    if (i % 2) b0.x = a0.x;
    addBoxes("coplanar boxes " + std::to_string(i), a0, a1, b0, b1);
  }
  for (int i = 0; i < 3; ++i) {
    // Touching faces: B stands on A's top.
    const PointRecord a0 = RandomPoint(rng, 0, 2), a1 = RandomPoint(rng, 8, 10);
    PointRecord b0 = RandomPoint(rng, 3, 7), b1 = RandomPoint(rng, 11, 14);
    // The z overlap becomes a1.z - a1.z = 0, so the expected intersection is zero.
    b0.z = a1.z;
    addBoxes("touching faces " + std::to_string(i), a0, a1, b0, b1);
  }
  for (int i = 0; i < 2; ++i) {
    // Touching along an edge.
    const PointRecord a0 = RandomPoint(rng, 0, 2), a1 = RandomPoint(rng, 8, 10);
    PointRecord b0 = RandomPoint(rng, 3, 7), b1 = RandomPoint(rng, 11, 14);
    b0.z = a1.z;
    b0.x = a1.x;
    addBoxes("touching edge " + std::to_string(i), a0, a1, b0, b1);
  }
  {
    const PointRecord a0 = RandomPoint(rng, 0, 1), a1 = RandomPoint(rng, 9, 10);
    const PointRecord b0 = RandomPoint(rng, 3, 4), b1 = RandomPoint(rng, 5, 6);
    addBoxes("nested boxes", a0, a1, b0, b1);
    // With the inner box first, A - B is expected to be empty: the shared volume equals A's own.
    addBoxes("nested boxes, A inner", b0, b1, a0, a1);
    const PointRecord c0 = RandomPoint(rng, 20, 21), c1 = RandomPoint(rng, 25, 26);
    addBoxes("boxes apart", a0, a1, c0, c1);
  }
  // Prisms: random convex outlines extruded along z.
  const auto prism = [](std::vector<PointRecord> outline, double h) {
    return [outline, h](CHALVDoc& doc, CHALVApp&) { return BuildPrism(doc, outline, h); };
  };
  const auto outline = [&](double cx, double cy, double z, double r, int n) {
    std::vector<double> angles;
    for (int k = 0; k < n; ++k) angles.push_back(u(rng) * 2 * 3.14159265358979);
    // Sorted angles on one circle make the outline convex and counter-clockwise; unsorted ones
    // could cross. BuildPrism needs the first point repeated at the end.
    std::sort(angles.begin(), angles.end());
    std::vector<PointRecord> pts;
    for (double t : angles) pts.push_back(Pt(cx + r * std::cos(t), cy + r * std::sin(t), z));
    pts.push_back(pts[0]);
    return pts;
  };
  for (int i = 0; i < 4; ++i) {
    const int n = 3 + i;
    pairs.push_back({"prism and box " + std::to_string(i), prism(outline(5, 5, 0.5 + u(rng), 4 + u(rng), n), 6 + u(rng)),
                     box(RandomPoint(rng, 3, 5), RandomPoint(rng, 9, 11))});
    pairs.push_back({"two prisms " + std::to_string(i), prism(outline(5, 5, u(rng), 5, n + 1), 7 + u(rng)),
                     prism(outline(7 + u(rng), 6 + u(rng), 2 + u(rng), 4, n), 8)});
  }
  // Spheres.
  const auto sphere = [](PointRecord c, double r, int around, int steps) {
    return [c, r, around, steps](CHALVDoc& doc, CHALVApp& app) {
      return BuildSphere(doc, app, c, r, around, steps);
    };
  };
  pairs.push_back({"two spheres", sphere(Pt(0, 0, 0), 10, 12, 8), sphere(Pt(6, 1, 2), 10, 12, 8)});
  pairs.push_back({"sphere and box", sphere(Pt(0, 0, 0), 10, 12, 8), box(Pt(2.5, -3.3, -4.1), Pt(15, 12, 13))});
  // The box's farthest corner is about 5.2 from the centre, well within the radius of 10.
  pairs.push_back({"box inside sphere", sphere(Pt(0, 0, 0), 10, 12, 8), box(Pt(-2, -2, -2), Pt(3, 3, 3))});
  return pairs;
}

}  // namespace solidtest
