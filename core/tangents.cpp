/*
 * Finds circles and lines tangent to given lines and circles. With a given radius, the centre
 * comes from crossing elements moved off by that radius, or from the bisector of two lines, and a
 * guess or the picks settle which solution is meant. With three given elements the radius is
 * unknown too: the solutions are worked out by bisectors or quadratics, and where several are
 * possible they are gathered in Candidates, from which ChooseCircleNearestPicks takes the circle
 * running closest to the picks. Three lines go over to the parallel-line solution when two of them
 * do not cross. A solver's outputs count only when it returns true.
 */
#include "core/tangents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/plane.h"

namespace {

// The quarter turn the common tangents are measured from.
constexpr double kQuarterTurn = 1.5707963267949;
// Centres closer than this in x and in y are one centre.
constexpr double kConcentricTolerance = 0.0001;
// How far the ring of two concentric circles may miss the diameter.
constexpr double kRingTolerance = 0.01;
// Distance of the third definition point of a circle in a ring.
constexpr double kPlanePointDistance = 100.0;
// Slopes this close mark two lines as parallel; the slope of an upright line.
constexpr double kSlopeTolerance = 0.01;
constexpr double kUprightSlope = 10000.0;
// Two crossings closer than this in x and in y are one point.
constexpr double kSamePointTolerance = 0.001;
// How far off a tangency a candidate circle may be and still count.
constexpr double kTouchTolerance = 0.1;
// A leading coefficient below this makes a quadratic linear.
constexpr double kLinearTolerance = 0.000001;
// The score every candidate beats.
constexpr double kNoScore = 10000000000.0;

PlanePoint Add(PlanePoint a, PlanePoint b) { return {a.x + b.x, a.y + b.y}; }
PlanePoint Sub(PlanePoint a, PlanePoint b) { return {a.x - b.x, a.y - b.y}; }
PlanePoint Scale(PlanePoint a, double s) { return {a.x * s, a.y * s}; }
double Dot(PlanePoint a, PlanePoint b) { return a.x * b.x + a.y * b.y; }
double Length(PlanePoint a) { return std::hypot(a.x, a.y); }

// The crossing of the unbounded lines a1-a2 and b1-b2.
bool CrossLines(PlanePoint a1, PlanePoint a2, PlanePoint b1, PlanePoint b2, PlanePoint& out) {
  // The callers depend on false here to recognise parallel lines and to drop constructions that
  // have no crossing.
  return IntersectLines2D(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, &out.x, &out.y, 0) != -1;
}

PlanePoint Foot(PlanePoint a, PlanePoint b, PlanePoint p) {
  PlanePoint f;
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, p.x, p.y, &f.x, &f.y);
  return f;
}

// The corners may come in either order, so both orders are tried on each axis, and the borders
// count as inside. For a point on the line through two corners, lying in their box means lying
// between them.
bool InBox(PlanePoint c1, PlanePoint c2, PlanePoint p) {
  const bool inX = (p.x >= c1.x && p.x <= c2.x) || (p.x >= c2.x && p.x <= c1.x);
  const bool inY = (p.y >= c1.y && p.y <= c2.y) || (p.y >= c2.y && p.y <= c1.y);
  return inX && inY;
}

// The point nearest the guess among count points (the first of equals).
int Nearest(const PlanePoint* points, int count, PlanePoint guess) {
  // An empty list gives -1, which cannot be used as an index, so the callers ask only after
  // counting at least one point.
  int best = -1;
  double bestDistance = 0.0;
  for (int i = 0; i < count; ++i) {
    const double d = PlaneDistance(points[i], guess);
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// Real roots of a t^2 + b t + c = 0 (linear when a is tiny): their number.
int SolveQuadratic(double a, double b, double c, double roots[2]) {
  // Dividing by 2a would blow up here, so the one root of b t + c = 0 is taken. Two equal circles
  // at the same height over a line lead to this case. With b at zero as well, t is not determined
  // and no root is reported.
  if (std::abs(a) < kLinearTolerance) {
    if (b == 0.0) return 0;
    roots[0] = -c / b;
    return 1;
  }
  const double disc = b * b - 4.0 * a * c;
  if (disc < 0.0) return 0;
  const double s = std::sqrt(disc);
  roots[0] = (-b - s) / (2.0 * a);
  roots[1] = (-b + s) / (2.0 * a);
  // With a zero discriminant both entries hold the same root, and a count of 1 keeps the callers
  // from offering that solution twice.
  return disc == 0.0 ? 1 : 2;
}

// Circles touching from outside have their centres the sum of the radii apart; when one lies in
// the other it is the difference, whichever is larger. Radii 5 and 3 give 8 and 2.
bool Touches(PlanePoint centre, double radius, const PlaneCircle& c, bool outside) {
  const double d = PlaneDistance(centre, c.centre);
  const double want = outside ? radius + c.radius : std::abs(radius - c.radius);
  return std::abs(d - want) <= kTouchTolerance;
}

// A collection of candidate pairs (centre, point on the circle).
struct Candidates {
  // The largest demand comes from TangentCircleTwoLinesCircle: two bisectors, two signs of t, two
  // signs of sigma and two roots make 16. A solver that offers more must raise this, because Add
  // drops the surplus silently.
  static constexpr int kMax = 16;
  std::array<PlanePoint, 2 * kMax> pairs{};
  int count = 0;
  void Add(PlanePoint centre, PlanePoint touch) {
    if (count >= kMax) return;
    pairs[2 * count] = centre;
    pairs[2 * count + 1] = touch;
    ++count;
  }
  bool Choose(const PlanePoint* picks, int pickCount, PlanePoint& centre, PlanePoint& touch) const {
    // The result is already the index of the centre in pairs, not the candidate's number, so the
    // touching point follows at i + 1. On failure centre and touch keep their old values.
    const int i = ChooseCircleNearestPicks(pairs.data(), count, picks, pickCount);
    if (i < 0) return false;
    centre = pairs[i];
    touch = pairs[i + 1];
    return true;
  }
};

// The unit direction of a segment (zero for a point).
PlanePoint Direction(const PlaneSegment& s) {
  const PlanePoint d = Sub(s.b, s.a);
  const double len = Length(d);
  // A segment without length gives the zero vector instead of a division by zero.
  // TangentCircleLineTwoCircles and TangentCircleTwoLinesCircle test for it before they use the
  // direction as an axis.
  return len > 0.0 ? Scale(d, 1.0 / len) : PlanePoint{};
}

}  // namespace

double PlaneDistance(PlanePoint a, PlanePoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The two crossings lie symmetrically about the line of centres: along is the way from a's centre
// to the foot between them, h the distance from the foot to each. Two radii of 5 with centres 8
// apart give along = 64 / 16 = 4 and h = 3. The first point is to the left of the direction from a
// to b.
int CircleCrossings(const PlaneCircle& a, const PlaneCircle& b, PlanePoint out[2]) {
  const PlanePoint d = Sub(b.centre, a.centre);
  const double dist = Length(d);
  // Concentric circles have no direction to measure along, and a negative radius can come from an
  // inward offset; neither has a crossing.
  if (!(dist > 0.0) || a.radius < 0.0 || b.radius < 0.0) return 0;
  const double along = (dist * dist + a.radius * a.radius - b.radius * b.radius) / (2.0 * dist);
  const double h2 = a.radius * a.radius - along * along;
  // Negative both when the circles are too far apart and when one lies wholly inside the other, so
  // no separate test is needed.
  if (h2 < 0.0) return 0;
  const double h = std::sqrt(h2);
  const PlanePoint u = Scale(d, 1.0 / dist);
  const PlanePoint foot = Add(a.centre, Scale(u, along));
  out[0] = {foot.x - h * u.y, foot.y + h * u.x};
  out[1] = {foot.x + h * u.y, foot.y - h * u.x};
  return h == 0.0 ? 1 : 2;
}

int LineCircleCrossings(PlanePoint a, PlanePoint b, const PlaneCircle& circle, PlanePoint out[2]) {
  const PlanePoint d = Sub(b, a);
  const double len = Length(d);
  if (!(len > 0.0)) return 0;
  const PlanePoint u = Scale(d, 1.0 / len);
  // The foot of the perpendicular from the centre lies midway between the crossings. With the foot
  // 3 from the centre of a circle of radius 5, they are 4 to either side of it, the one further
  // back along a to b coming first.
  const PlanePoint foot = Add(a, Scale(u, Dot(Sub(circle.centre, a), u)));
  const double off = PlaneDistance(foot, circle.centre);
  const double h2 = circle.radius * circle.radius - off * off;
  if (h2 < 0.0) return 0;
  const double h = std::sqrt(h2);
  out[0] = Sub(foot, Scale(u, h));
  out[1] = Add(foot, Scale(u, h));
  return h == 0.0 ? 1 : 2;
}

bool TouchingPointsFrom(const PlaneCircle& circle, PlanePoint p, PlanePoint& t1, PlanePoint& t2) {
  const double r = circle.radius;
  const double d = PlaneDistance(circle.centre, p);
  if (d == 0.0) return false;
  // The radius to a touching point is at right angles to the tangent, so the chord joining both
  // touching points cuts the line to p at r * r / d from the centre. For r = 3 and d = 5 that is
  // 1.8, and half the chord is 2.4.
  const double a = r * r / d;
  // True when p is inside or on the circle, and also for a radius of zero; two separate touching
  // points exist only further out.
  if (r <= a) return false;
  const double h = std::sqrt(r * r - a * a);
  const PlanePoint u = Scale(Sub(p, circle.centre), 1.0 / d);
  const PlanePoint mid = Add(circle.centre, Scale(u, a));
  t1 = {mid.x + h * u.y, mid.y - h * u.x};
  t2 = {mid.x - h * u.y, mid.y + h * u.x};
  return true;
}

bool TangentBetweenCirclesLine(const PlaneCircle& first, const PlaneCircle& second, PlanePoint pick0,
                               PlanePoint pick1, PlanePoint& t1, PlanePoint& t2) {
  const double r1 = first.radius;
  const double r2 = second.radius;
  const double dist = PlaneDistance(first.centre, second.centre);
  if (dist == 0.0 || r1 == 0.0 || r2 == 0.0) return false;
  const double phi = VectorAngle(second.centre.x - first.centre.x, second.centre.y - first.centre.y, nullptr);
  // Each pair puts the touching points at signed distances along one shared normal. Equal signs
  // keep both circles on one side of the line (outer tangents), opposite signs put the line
  // between them (inner tangents).
  const double signs[4][2] = {{r1, r2}, {-r1, r2}, {-r1, -r2}, {r1, -r2}};
  bool found = false;
  double best = 0.0;
  for (const auto& rho : signs) {
    const double s = (rho[1] - rho[0]) / dist;
    // This tangent does not exist: an inner one when the circles overlap, an outer one when one
    // circle lies within the other. Radii 3 and 2 with centres 4 apart give 5 / 4 for the inner
    // pair, which is skipped, and 1 / 4 for the outer pair.
    if (std::abs(s) > 1.0) continue;
    // The normal must be turned by asin(s) from the upright on the line of centres, so that the
    // difference of the two offsets is made up exactly and a to b runs at right angles to it.
    // Equal radii on one side give s = 0 and a tangent parallel to the line of centres.
    const double theta = std::asin(s) + phi + kQuarterTurn;
    const PlanePoint n{std::cos(theta), std::sin(theta)};
    const PlanePoint a = Add(first.centre, Scale(n, rho[0]));
    const PlanePoint b = Add(second.centre, Scale(n, rho[1]));
    // Each touching point is measured against the pick on its own circle, so swapping the picks
    // can select another tangent.
    const double score = PlaneDistance(a, pick0) + PlaneDistance(b, pick1);
    if (!found || score < best) {
      found = true;
      best = score;
      t1 = a;
      t2 = b;
    }
  }
  return found;
}

bool TangentCircleTwoLines(PlanePoint pick0, PlanePoint pick1, PlanePoint a1, PlanePoint b1, PlanePoint a2,
                           PlanePoint b2, double radius, PlanePoint& centre) {
  PlanePoint x;
  if (!CrossLines(a1, b1, a2, b2, x)) return false;
  // Each ray runs from the crossing toward the end on the pick's side.
  const PlanePoint end1 = PlaneDistance(x, b1) < PlaneDistance(pick0, b1) ? a1 : b1;
  const PlanePoint end2 = PlaneDistance(x, b2) < PlaneDistance(pick1, b2) ? a2 : b2;
  double angle1 = VectorAngle(end1.x - x.x, end1.y - x.y, nullptr);
  double angle2 = VectorAngle(end2.x - x.x, end2.y - x.y, nullptr);
  // If the chosen end is the crossing itself, the ray has no direction and its angle means
  // nothing.
  if (SamePlanePoint(end1, x) || SamePlanePoint(end2, x)) return false;
  double sweep = SweepAngle(angle1, angle2, nullptr);
  // Takes the smaller of the two angles between the rays. The swap makes angle1 the start of that
  // smaller sweep, which the bisector below is measured from.
  if (sweep > kHalfTurn) {
    sweep = kFullTurn - sweep;
    std::swap(angle1, angle2);
  }
  const double half = std::sin(sweep / 2.0);
  if (half == 0.0) return false;
  // A centre on the bisector is d * sin(sweep / 2) away from both lines, so this d makes that
  // distance the radius. Rays at a right angle and a radius of 10 give d = 14.14.
  const double d = radius / half;
  const double b = angle1 + sweep / 2.0;
  centre = {x.x + d * std::cos(b), x.y + d * std::sin(b)};
  return true;
}

// Compares exactly, without a tolerance: it catches points that are copies of one another, not
// points that are merely close.
bool SamePlanePoint(PlanePoint a, PlanePoint b) { return a.x == b.x && a.y == b.y; }

bool TangentCircleTwoCircles(const PlaneCircle& first, const PlaneCircle& second, double radius,
                             PlanePoint onSecond, PlanePoint guess, PlanePoint out[3]) {
  // The circles the centre may lie on: each offset outward, and inward
  // where the circle is larger than the radius.
  PlaneCircle offsets0[2] = {{first.centre, first.radius + radius}, {first.centre, first.radius - radius}};
  PlaneCircle offsets1[2] = {{second.centre, second.radius + radius}, {second.centre, second.radius - radius}};
  // The inward offset is left out unless its radius is positive. A circle of radius 10 and a
  // tangent radius of 3 give centre circles of 13 and 7; a circle of radius 2 gives only 5.
  const int n0 = first.radius > radius ? 2 : 1;
  const int n1 = second.radius > radius ? 2 : 1;
  PlanePoint candidates[4];
  int found = 0;
  for (int i = 0; i < n0; ++i)
    for (int j = 0; j < n1; ++j) {
      PlanePoint crossings[2];
      const int n = CircleCrossings(offsets0[i], offsets1[j], crossings);
      // One crossing per pair of offsets is kept, the one nearer the guess, so the four places are
      // enough for two offsets on each circle.
      if (n > 0) candidates[found++] = crossings[Nearest(crossings, n, guess)];
    }
  if (found > 0) {
    const PlanePoint c = candidates[Nearest(candidates, found, guess)];
    out[0] = c;
    // The result is a circle given by three points: the centre and two points on it, a quarter
    // turn apart.
    out[1] = {c.x + radius, c.y};
    out[2] = {c.x, c.y + radius};
    return true;
  }
  const bool concentric = std::abs(first.centre.x - second.centre.x) < kConcentricTolerance &&
                          std::abs(first.centre.y - second.centre.y) < kConcentricTolerance;
  // Concentric circles have endless solutions if the diameter fills the ring between them, and
  // none otherwise. Radii 10 and 6 need a radius of 2, within kRingTolerance on the diameter. The
  // second radius is a divisor below, hence its zero test.
  if (!concentric || second.radius == 0.0 ||
      !(std::abs(std::abs(first.radius - second.radius) - 2.0 * radius) < kRingTolerance))
    return false;
  const PlanePoint q = onSecond;
  // Carries the point on the second circle along its ray to the first one; the centre lies
  // halfway. With radii 10 and 6 about the origin, (6, 0) goes to (10, 0) and the centre is (8,
  // 0).
  const PlanePoint q0 = Add(first.centre, Scale(Sub(q, first.centre), first.radius / second.radius));
  const PlanePoint m = Scale(Add(q, q0), 0.5);
  out[0] = m;
  out[1] = q0;
  // The third point only fixes the plane, so it is moved along the axis in which q0 and q differ
  // less. That keeps it off the line through the centre and q0.
  out[2] = std::abs(q0.x - q.x) <= std::abs(q0.y - q.y) ? PlanePoint{m.x + kPlanePointDistance, m.y}
                                                         : PlanePoint{m.x, m.y + kPlanePointDistance};
  return true;
}

bool TangentCircleCircleLine(const PlaneCircle& circle, PlanePoint a, PlanePoint b, double radius,
                             PlanePoint guess, PlanePoint& centre) {
  const PlaneCircle offsets[2] = {{circle.centre, circle.radius + radius}, {circle.centre, circle.radius - radius}};
  const int offsetCount = circle.radius > radius ? 2 : 1;
  const double len = PlaneDistance(a, b);
  if (!(len > 0.0)) return false;
  // The normal of the line: the parallels lie one radius to either side.
  const PlanePoint n{-(b.y - a.y) / len, (b.x - a.x) / len};
  PlanePoint candidates[4];
  int found = 0;
  // Two parallels and at most two offset circles make at most four candidates, one for each pair.
  // For a circle of radius 10 about the origin, the line y = 15 and a radius of 4, only the
  // parallel y = 11 and the offset 14 meet, at x = 8.66 and -8.66, and the guess decides.
  for (double side : {radius, -radius}) {
    const PlanePoint pa = Add(a, Scale(n, side));
    const PlanePoint pb = Add(b, Scale(n, side));
    for (int i = 0; i < offsetCount; ++i) {
      PlanePoint crossings[2];
      const int k = LineCircleCrossings(pa, pb, offsets[i], crossings);
      if (k > 0) candidates[found++] = crossings[Nearest(crossings, k, guess)];
    }
  }
  if (found == 0) return false;
  centre = candidates[Nearest(candidates, found, guess)];
  return true;
}

bool BisectorPoint(PlanePoint v, PlanePoint a, PlanePoint b, PlanePoint& out) {
  const double la = PlaneDistance(v, a);
  const double lb = PlaneDistance(v, b);
  if (la == 0.0 || lb == 0.0) {
    out = v;
    return false;
  }
  // Both arms are brought to unit length first, because the sum of unequal arms would lean toward
  // the longer one. From (0, 0) with arms to (10, 0) and (0, 2) the point is (1, 1).
  out = Add(v, Add(Scale(Sub(a, v), 1.0 / la), Scale(Sub(b, v), 1.0 / lb)));
  return true;
}

int ChooseCircleNearestPicks(const PlanePoint* pairs, int candidateCount, const PlanePoint* picks, int pickCount) {
  int best = -1;
  double bestScore = kNoScore;
  for (int i = 0; i < candidateCount; ++i) {
    const PlanePoint c = pairs[2 * i];
    const double r = PlaneDistance(c, pairs[2 * i + 1]);
    double score = 0.0;
    // The score is the total distance of the picks from the circle's outline, not from its centre.
    // Picks 5, 5.2 and 4.9 away from the centre of a circle of radius 5 score 0.3.
    for (int k = 0; k < pickCount; ++k) score += std::abs(PlaneDistance(picks[k], c) - r);
    // The first of equal scores wins, and a score that is not a number fails the comparison and is
    // passed over. If nothing passes, -1 is returned.
    if (score < bestScore) {
      bestScore = score;
      best = 2 * i;
    }
  }
  return best;
}

namespace {

// An upright line has no finite slope. Giving all of them the same large value makes two upright
// lines differ by 0, so they are found parallel.
double Slope(const PlaneSegment& s) {
  const double dx = s.b.x - s.a.x;
  const double dy = s.b.y - s.a.y;
  return dx != 0.0 ? dy / dx : kUprightSlope;
}

}  // namespace

bool TangentCircleParallelLines(const PlanePoint* picks, int pickCount, const PlaneSegment lines[3],
                                bool findParallels, PlanePoint& centre, PlanePoint& touch) {
  // The first two entries name the parallel lines, the last one the line crossing them. Without
  // findParallels the caller must pass the lines in that order already.
  int order[3] = {0, 1, 2};
  if (findParallels) {
    const double s[3] = {Slope(lines[0]), Slope(lines[1]), Slope(lines[2])};
    const int pairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    bool found = false;
    for (const auto& p : pairs)
      if (std::abs(s[p[0]] - s[p[1]]) <= kSlopeTolerance) {
        std::copy(p, p + 3, order);
        found = true;
        break;
      }
    if (!found) return false;
  }
  const PlaneSegment& first = lines[order[0]];
  const PlaneSegment& second = lines[order[1]];
  const PlaneSegment& crossing = lines[order[2]];
  PlanePoint x0, x1;
  if (!CrossLines(crossing.a, crossing.b, first.a, first.b, x0) ||
      !CrossLines(crossing.a, crossing.b, second.a, second.b, x1))
    return false;
  // Both lines meet the crossing line in the same point, so there is no strip between them for a
  // circle to fit in.
  if (std::abs(x0.x - x1.x) < kSamePointTolerance && std::abs(x0.y - x1.y) < kSamePointTolerance) return false;
  const PlanePoint m = Scale(Add(x0, x1), 0.5);
  // The midline of the strip runs through m in the direction of the parallels; any circle touching
  // both has its centre on it.
  const PlanePoint along = Add(m, Direction(first));
  std::array<PlanePoint, 3> ordered{};
  const int used = std::min(pickCount, 3);
  for (int i = 0; i < used; ++i) ordered[i] = picks[order[i]];
  Candidates candidates;
  // The two ends of the first line stand for the two sides of the crossing line. For y = 0 and y =
  // 10 crossed by x = 0, the end (20, 0) gives a bisector through (1, 1) that meets the midline at
  // (5, 5), and the end (-20, 0) gives (-5, 5).
  for (PlanePoint end : {first.a, first.b}) {
    PlanePoint q, c;
    if (!BisectorPoint(x0, x1, end, q) || !CrossLines(x0, q, m, along, c)) continue;
    candidates.Add(c, Foot(first.a, first.b, c));
  }
  return candidates.Choose(ordered.data(), used, centre, touch);
}

bool TangentCircleThreeLines(const PlanePoint picks[3], const PlaneSegment lines[3], PlanePoint& centre,
                             PlanePoint& touch) {
  PlanePoint x01, x02, x12;
  if (!CrossLines(lines[0].a, lines[0].b, lines[1].a, lines[1].b, x01))
    return TangentCircleParallelLines(picks, 3, lines, false, centre, touch);
  // A parallel pair goes first, the crossing line last.
  const auto parallelPair = [&](int p, int q, int r) {
    // Picks are reordered together with their lines, since the parallel solution matches them by
    // index.
    const PlaneSegment reordered[3] = {lines[p], lines[q], lines[r]};
    const PlanePoint reorderedPicks[3] = {picks[p], picks[q], picks[r]};
    return TangentCircleParallelLines(reorderedPicks, 3, reordered, false, centre, touch);
  };
  if (!CrossLines(lines[0].a, lines[0].b, lines[2].a, lines[2].b, x02)) return parallelPair(0, 2, 1);
  if (!CrossLines(lines[1].a, lines[1].b, lines[2].a, lines[2].b, x12)) return parallelPair(1, 2, 0);

  // Each line's corners; a pick between them lies on the triangle's side.
  const PlanePoint corners[3][2] = {{x01, x02}, {x01, x12}, {x02, x12}};
  // One pick alone between its corners asks for the circle outside the triangle that touches that
  // side. Any other number gives the inscribed circle.
  int inside = 0;
  int side = -1;
  for (int i = 0; i < 3; ++i)
    if (InBox(corners[i][0], corners[i][1], picks[i])) {
      ++inside;
      side = i;
    }
  int order[3] = {0, 1, 2};
  const bool excircle = inside == 1;
  if (excircle) {
    order[0] = side;
    order[1] = (side + 1) % 3;
    order[2] = (side + 2) % 3;
  }
  const PlaneSegment& l1 = lines[order[0]];
  const PlaneSegment& l2 = lines[order[1]];
  const PlaneSegment& l3 = lines[order[2]];
  PlanePoint c01, c02, c12;
  // The crossings are worked out again because the lines may now stand in another order; c01 and
  // c02 are the two corners on the leading line.
  bool ok = CrossLines(l1.a, l1.b, l2.a, l2.b, c01) && CrossLines(l1.a, l1.b, l3.a, l3.b, c02) &&
            CrossLines(l2.a, l2.b, l3.a, l3.b, c12);
  // For the inscribed circle both bisectors aim into the triangle, toward the opposite corner. For
  // the outer circle they aim at the picks on the other two lines, beyond the corners, which gives
  // the outer bisectors.
  const PlanePoint third = excircle ? picks[order[1]] : c12;
  const PlanePoint fourth = excircle ? picks[order[2]] : c12;
  PlanePoint q1, q2, c;
  // With corners (0, 0), (4, 0) and (0, 3) and the leading line y = 0, the inner bisectors meet at
  // (1, 1), a circle of radius 1. With the other two picks at (0, -5) and (8, -3) they meet at (3,
  // -3), a circle of radius 3.
  ok = ok && BisectorPoint(c01, c02, third, q1) && BisectorPoint(c02, c01, fourth, q2) && CrossLines(c01, q1, c02, q2, c);
  if (!ok) return TangentCircleParallelLines(picks, 3, lines, true, centre, touch);
  centre = c;
  touch = Foot(l1.a, l1.b, c);
  return true;
}

bool TangentCircleThreeCircles(const PlaneCircle circles[3], const PlanePoint picks[3], PlanePoint& centre,
                               PlanePoint& touch) {
  // Centre (x, y) and radius r with |(x, y) - ci| = r + ri for all three.
  // The differences of the equations are linear; taken in a frame along
  // the first two centres so that collinear centres stay solvable.
  const PlanePoint origin = circles[0].centre;
  const PlanePoint axis = Sub(circles[1].centre, origin);
  const double axisLength = Length(axis);
  // Without distance between the first two centres the frame has no axis, and c[1].x, a divisor
  // below, would be zero.
  if (!(axisLength > 0.0)) return false;
  const PlanePoint u = Scale(axis, 1.0 / axisLength);
  const auto toFrame = [&](PlanePoint p) {
    const PlanePoint d = Sub(p, origin);
    return PlanePoint{Dot(d, u), -d.x * u.y + d.y * u.x};
  };
  const auto fromFrame = [&](PlanePoint p) {
    return PlanePoint{origin.x + p.x * u.x - p.y * u.y, origin.y + p.x * u.y + p.y * u.x};
  };
  const PlanePoint c[3] = {{0.0, 0.0}, toFrame(circles[1].centre), toFrame(circles[2].centre)};
  const double r[3] = {circles[0].radius, circles[1].radius, circles[2].radius};
  // Equation i minus equation 0: 2 (ci - c0) . (x, y) + 2 (ri - r0) r = |ci|^2 - ri^2 + r0^2.
  const auto k = [&](int i) { return Dot(c[i], c[i]) - r[i] * r[i] + r[0] * r[0]; };
  // Row 1: x = (k1 - 2 (r1 - r0) r) / (2 c1.x)  (c1 lies on the frame's x axis).
  const double ax = k(1) / (2.0 * c[1].x);
  const double bx = -(r[1] - r[0]) / c[1].x;  // x = ax + bx r
  Candidates candidates;
  const auto offer = [&](double x, double y, double radius) {
    // The quadratic comes from squared equations and may return roots that fit no circle, so a
    // candidate needs a positive radius and must touch all three circles from outside.
    if (!(radius > 0.0)) return;
    const PlanePoint centreInFrame{x, y};
    for (int i = 0; i < 3; ++i)
      if (std::abs(PlaneDistance(centreInFrame, c[i]) - (radius + r[i])) > kTouchTolerance) return;
    const PlanePoint world = fromFrame(centreInFrame);
    // The second point is just some point on the circle, enough to give its radius; it is not
    // where the circles touch.
    candidates.Add(world, {world.x + radius, world.y});
  };
  double roots[2];
  if (std::abs(c[2].y) > kLinearTolerance) {
    // Row 2 gives y = ay + by r.
    const double ay = (k(2) - 2.0 * c[2].x * ax) / (2.0 * c[2].y);
    const double by = (-2.0 * (r[2] - r[0]) - 2.0 * c[2].x * bx) / (2.0 * c[2].y);
    // x^2 + y^2 = (r + r0)^2.
    const double qa = bx * bx + by * by - 1.0;
    const double qb = 2.0 * (ax * bx + ay * by - r[0]);
    const double qc = ax * ax + ay * ay - r[0] * r[0];
    // Three circles of radius 1 at (0, 0), (6, 0) and (0, 8) give x = 3, y = 4 and roots 4 and -6.
    // The root 4 fits, as the centre is 5 from each; offer drops -6.
    const int n = SolveQuadratic(qa, qb, qc, roots);
    for (int i = 0; i < n; ++i) offer(ax + bx * roots[i], ay + by * roots[i], roots[i]);
  } else {
    // Collinear centres: rows 1 and 2 fix x and r; y follows from row 0.
    const double det = 2.0 * c[1].x * 2.0 * (r[2] - r[0]) - 2.0 * c[2].x * 2.0 * (r[1] - r[0]);
    // The two equations do not fix x and the radius, as with three equal circles in a row, which
    // no circle touches from outside all at once.
    if (det == 0.0) return false;
    const double x = (k(1) * 2.0 * (r[2] - r[0]) - k(2) * 2.0 * (r[1] - r[0])) / det;
    const double radius = (2.0 * c[1].x * k(2) - 2.0 * c[2].x * k(1)) / det;
    const double y2 = (radius + r[0]) * (radius + r[0]) - x * x;
    if (y2 < 0.0) return false;
    // Collinear centres make the figure symmetrical, so each solution has a mirror image across
    // the line of centres and the picks decide between them.
    offer(x, std::sqrt(y2), radius);
    offer(x, -std::sqrt(y2), radius);
  }
  return candidates.Choose(picks, 3, centre, touch);
}

bool TangentCircleLineTwoCircles(const PlaneSegment& line, const PlaneCircle& first, const PlaneCircle& second,
                                 const PlanePoint picks[3], PlanePoint& centre, PlanePoint& touch) {
  const PlanePoint u = Direction(line);
  if (u.x == 0.0 && u.y == 0.0) return false;
  // Frame: the line is the x axis.
  const auto toFrame = [&](PlanePoint p) {
    const PlanePoint d = Sub(p, line.a);
    return PlanePoint{Dot(d, u), -d.x * u.y + d.y * u.x};
  };
  const auto fromFrame = [&](PlanePoint p) {
    return PlanePoint{line.a.x + p.x * u.x - p.y * u.y, line.a.y + p.x * u.y + p.y * u.x};
  };
  const PlaneCircle c[2] = {{toFrame(first.centre), first.radius}, {toFrame(second.centre), second.radius}};
  // One circle wholly on each side: no circle touches the line and both.
  const auto above = [](const PlaneCircle& k) { return k.centre.y - k.radius > 0.0; };
  const auto below = [](const PlaneCircle& k) { return k.centre.y + k.radius < 0.0; };
  if ((above(c[0]) && below(c[1])) || (below(c[0]) && above(c[1]))) return false;
  Candidates candidates;
  // On the side sigma (radius sigma * y): (x - xi)^2 = 2 y (yi + sigma ri) + ri^2 - yi^2.
  for (double sigma : {1.0, -1.0}) {
    const double k0 = c[0].centre.y + sigma * c[0].radius;
    const double k1 = c[1].centre.y + sigma * c[1].radius;
    const double m0 = c[0].radius * c[0].radius - c[0].centre.y * c[0].centre.y;
    const double m1 = c[1].radius * c[1].radius - c[1].centre.y * c[1].centre.y;
    const double x0 = c[0].centre.x;
    const double x1 = c[1].centre.x;
    const auto offer = [&](double x, double y) {
      // The distance to the line is the radius, so y needs the sign of sigma; roots on the other
      // side are left to the other pass.
      const double radius = sigma * y;
      if (!(radius > 0.0)) return;
      const PlanePoint p{x, y};
      for (const PlaneCircle& k : c)
        if (std::abs(PlaneDistance(p, k.centre) - (radius + k.radius)) > kTouchTolerance) return;
      candidates.Add(fromFrame(p), fromFrame({x, 0.0}));
    };
    double roots[2];
    if (std::abs(x0 - x1) > kLinearTolerance) {
      // The difference of both: x = alpha + beta y.
      const double alpha = (x0 * x0 - x1 * x1 - (m0 - m1)) / (2.0 * (x0 - x1));
      const double beta = -(k0 - k1) / (x0 - x1);
      const double e = alpha - x0;
      // Two circles of radius 1 at (0, 1) and (4, 1) give alpha = 2 and beta = 0, leaving -4 y + 4
      // = 0. The result is y = 1, the circle of radius 1 at (2, 1) between them.
      const int n = SolveQuadratic(beta * beta, 2.0 * beta * e - 2.0 * k0, e * e - m0, roots);
      for (int i = 0; i < n; ++i) offer(alpha + beta * roots[i], roots[i]);
    } else {
      // With the centres above one another, the difference of the equations holds y alone. When k0
      // equals k1 even y drops out, and this side yields nothing.
      if (k0 == k1) continue;
      const double y = -(m0 - m1) / (2.0 * (k0 - k1));
      const double s2 = 2.0 * y * k0 + m0;
      if (s2 < 0.0) continue;
      offer(x0 + std::sqrt(s2), y);
      offer(x0 - std::sqrt(s2), y);
    }
  }
  return candidates.Choose(picks, 3, centre, touch);
}

bool TangentCircleTwoLinesCircle(const PlaneSegment& first, const PlaneSegment& second, const PlaneCircle& circle,
                                 const PlanePoint picks[3], PlanePoint& centre, PlanePoint& touch) {
  Candidates candidates;
  // A candidate counts only when it really touches the circle.
  const auto offer = [&](PlanePoint c, double radius) {
    if (!(radius > 0.0)) return;
    // Contact from outside and from inside both count here, unlike in the solvers with two or
    // three circles, which accept outside contact only.
    if (!Touches(c, radius, circle, true) && !Touches(c, radius, circle, false)) return;
    candidates.Add(c, Foot(first.a, first.b, c));
  };
  const PlanePoint u1 = Direction(first);
  const PlanePoint u2 = Direction(second);
  if ((u1.x == 0.0 && u1.y == 0.0) || (u2.x == 0.0 && u2.y == 0.0)) return false;
  PlanePoint x;
  if (CrossLines(first.a, first.b, second.a, second.b, x)) {
    // Centres X + t w on either bisector, each at |t| sin(half angle) from both lines.
    const PlanePoint bisectors[2] = {Add(u1, u2), Sub(u1, u2)};
    for (PlanePoint w : bisectors) {
      const double len = Length(w);
      // The sum or the difference of the directions vanishes when they are equal or opposite,
      // leaving no bisector to follow.
      if (!(len > 0.0)) continue;
      w = Scale(w, 1.0 / len);
      const double k = std::abs(u1.x * w.y - u1.y * w.x);  // distance to the lines per unit of t
      const PlanePoint d = Sub(x, circle.centre);
      // |d + t w|^2 = (k |t| + sigma R)^2, for t of either sign.
      for (double tSign : {1.0, -1.0})
        for (double sigma : {1.0, -1.0}) {
          // Taking the sign into kk replaces k * |t| by kk * t, which turns the equation into an
          // ordinary quadratic for one sign of t at a time.
          const double kk = k * tSign;
          const double a = 1.0 - kk * kk;
          const double b = 2.0 * Dot(d, w) - 2.0 * kk * sigma * circle.radius;
          const double cc = Dot(d, d) - circle.radius * circle.radius;
          double roots[2];
          const int n = SolveQuadratic(a, b, cc, roots);
          for (int i = 0; i < n; ++i) {
            const double t = roots[i];
            // A root of the other sign does not satisfy the equation it came from; the pass with
            // the opposite tSign covers that half of the bisector.
            if (t * tSign < 0.0) continue;
            offer(Add(x, Scale(w, t)), k * std::abs(t));
          }
        }
    }
  } else {
    // Parallel lines: centres on the midline, half their distance as radius.
    const PlanePoint foot = Foot(second.a, second.b, first.a);
    const double radius = PlaneDistance(foot, first.a) / 2.0;
    if (!(radius > 0.0)) return false;
    const PlanePoint m = Scale(Add(foot, first.a), 0.5);
    const double off = std::abs(Dot(Sub(circle.centre, m), {-u1.y, u1.x}));
    if (off - circle.radius > radius) return false;  // wholly outside the strip
    for (double sigma : {1.0, -1.0}) {
      const double want = radius + sigma * circle.radius;
      if (want < 0.0) continue;
      PlanePoint crossings[2];
      const int n = LineCircleCrossings(m, Add(m, u1), {circle.centre, std::abs(want)}, crossings);
      for (int i = 0; i < n; ++i) offer(crossings[i], radius);
    }
  }
  return candidates.Choose(picks, 3, centre, touch);
}
