// The boundary search of Hatch Fill: from the picked point rays find a
// first crossing, and the walk goes on from crossing to crossing along the
// candidate lines, keeping the ways it passed on a stack, backing up where a
// way leads nowhere, until it closes the innermost loop around the point.
// The lines lying inside that loop are hung on it as islands.

#include <algorithm>
#include <cmath>

#include "commands/create/hatchfill.h"
#include "core/plane.h"
#include "frame/mainframe.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kRayLength = 1e10;
// Larger than any crossing a ray of kRayLength can report, so the first ray that hits something
// always beats it.
constexpr double kMissingRay = 1e12;
constexpr double kSegmentEps = 0.001;
constexpr double kFlatSegment = 0.0001;
// The distance given when nothing was measured. Two neighbours that both report it compare as
// equal, and LocateOnLine then answers kUndecidable.
constexpr double kOffBox = 100000.0;
constexpr int kUndecidable = 27;
constexpr int kDeadEnd = -27;
constexpr int kMaxPath = 5000;
constexpr int kMaxBoundary = 4999;
constexpr int kMaxAlternatives = 100;
constexpr int kMaxRevisits = 400;
constexpr int kFirstRays = 4;
// A bound on the steps of one start and on the phase-2 restarts, so that a
// drawing the rules cannot settle still ends.
constexpr int kMaxWalkSteps = 200000;
constexpr int kMaxPhase2Starts = 1000;
// The island test polygon: x values first, y values from the 202nd double.
constexpr int kIslandPolygonPoints = 201;

// The order is +x, -x, +y, -y. ExtremePoint and the turn in phase 2 of RunSearch rely on it: 0 and
// 1 run along x, 2 and 3 along y.
constexpr double kRayDx[kFirstRays] = {kRayLength, -kRayLength, 0.0, 0.0};
constexpr double kRayDy[kFirstRays] = {0.0, 0.0, kRayLength, -kRayLength};

// WalkStep hands these out as int and Walk casts them back. kStartFailed ends one start only,
// while kFatal ends the whole search.
enum class StepResult { kContinue, kBackUp, kClosed, kStartFailed, kFatal };

}  // namespace

// The state of one start, built anew for each ray. A stack entry holds an untried option and the
// path length at its branch, so backing up means cutting the path to that length.
struct CHatchFill::Search {
  std::vector<PathVertex> path;
  std::vector<Alternative> stack;
  std::vector<PathVertex> lastTrace;  // the last loop closed or way walked to its end
  std::vector<Option> options;        // at the newest path vertex
  int revisits = 0;
  int steps = 0;
  // Set when a loop held the picked point but also a further vertex of one of its own lines.
  // RunSearch then does without phase 2.
  bool notInnermostMet = false;
  bool brokeOff = false;
  int closingIndex = -1;              // where the closed loop starts in the path
  int firstLine = -1;                 // the line of the start's crossing
};

// ---- Small tests --------------------------------------------------------------------

bool CHatchFill::Near(double ax, double ay, double bx, double by) const {
  // The tolerance is taken per axis, so the region is a square: two points a full tolerance apart
  // in both x and y are still near.
  return std::fabs(ax - bx) <= m_tolerance && std::fabs(ay - by) <= m_tolerance;
}

// The corners may come in any order. The boxes count as widened by the tolerance, so that lines
// just touching are not dropped before the exact test.
bool CHatchFill::BoxesOverlap(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                              double dy) const {
  const double t = m_tolerance;
  return std::max(ax, bx) + t >= std::min(cx, dx) && std::max(cx, dx) + t >= std::min(ax, bx) &&
         std::max(ay, by) + t >= std::min(cy, dy) && std::max(cy, dy) + t >= std::min(ay, by);
}

// Returns 2 at A, 1 on the segment, 0 inside its box but off it, -1 outside the box and -27 for a
// segment without length. The distance runs along one axis, not square to the segment: for A(0,0),
// B(10,5) and C(4,2.5) the line has y = 2 at x = 4, so the distance is 0.5 and the result 0. C at
// B gives 1, not 2.
int CHatchFill::PointOnSegment(double ax, double ay, double bx, double by, double cx, double cy, double& distance) {
  const double w = std::fabs(bx - ax), h = std::fabs(by - ay);
  if (w < kSegmentEps && h < kSegmentEps) {
    distance = kOffBox;
    return -27;
  }
  if (std::fabs(cx - ax) < kSegmentEps && std::fabs(cy - ay) < kSegmentEps) {
    distance = 0.0;
    return 2;
  }
  if (cx < std::min(ax, bx) - kSegmentEps || cx > std::max(ax, bx) + kSegmentEps ||
      cy < std::min(ay, by) - kSegmentEps || cy > std::max(ay, by) + kSegmentEps) {
    distance = kOffBox;
    return -1;
  }
  // Dividing by the larger extent keeps the slope at most 1 and the divisor away from zero.
  if (w > h && w > kSegmentEps) distance = std::fabs(cy - (ay + (by - ay) * (cx - ax) / (bx - ax)));
  else distance = std::fabs(cx - (ax + (bx - ax) * (cy - ay) / (by - ay)));
  return distance < kSegmentEps ? 1 : 0;
}

// Tells whether q and p lie on the same side of the line through A and B: 0 same side, 1 opposite
// sides, -1 q exactly on the line, -2 only p on it. With A(0,0), B(10,0) and p(2,1), q(5,3) gives
// 0 and q(5,-3) gives 1.
int CHatchFill::SideTest(double ax, double ay, double bx, double by, double qx, double qy, double px, double py) {
  const double w = std::fabs(ax - bx), h = std::fabs(ay - by);
  double q = 0.0, p = 0.0;
  if (w > kSegmentEps && w >= h) {
    const double slope = (by - ay) / (bx - ax);
    q = qy - (ay + slope * (qx - ax));
    p = py - (ay + slope * (px - ax));
  } else if (h > kSegmentEps) {
    const double slope = (bx - ax) / (by - ay);
    q = qx - (ax + slope * (qy - ay));
    p = px - (ax + slope * (py - ay));
  } else {
    return kUndecidable;
  }
  if (q == 0.0) return -1;
  if (p == 0.0) return -2;
  return (q > 0.0) == (p > 0.0) ? 0 : 1;
}

// Even-odd test with a ray from the point towards +y. For the square (0,0) to (10,10) and the
// point (5,5), the edges lie at y = 0 and y = 10; only the second is above, so the count is 1 and
// the point is inside.
int CHatchFill::IsInsidePath(const double* x, const double* y, int n, double px, double py) const {
  if (n < 2) return 0;
  int crossings = 0;
  auto edge = [&](int i, int j) {
    // The comparison is strict on one side only, so a vertex exactly at px is not counted for both
    // of its edges. It also skips edges parallel to y, which would divide by zero below.
    if ((x[i] > px) == (x[j] > px)) return true;
    const double yEdge = y[i] + (y[j] - y[i]) * (px - x[i]) / (x[j] - x[i]);
    // A point within the tolerance of an edge, measured along y, makes the whole test answer 0: on
    // the border counts as outside.
    if (std::fabs(yEdge - py) < m_tolerance) return false;
    if (yEdge > py) ++crossings;
    return true;
  };
  for (int i = 0; i + 1 < n; ++i)
    if (!edge(i, i + 1)) return 0;
  // Open and closed arrays both work, because the closing edge is added only when the last point
  // differs from the first.
  if ((x[n - 1] != x[0] || y[n - 1] != y[0]) && !edge(n - 1, 0)) return 0;
  return crossings % 2;
}

// ---- Lines -----------------------------------------------------------------------------

int CHatchFill::NextVertex(int l, int v, int direction) const {
  const Line& line = LoadedLine(l);
  const int n = line.Size();
  int next = v + direction;
  if (line.closed) {
    // The closing point repeats the first: step over it.
    if (next >= n) next = 1;
    // In a closed line of 5 points, p4 repeats p0: going on from 4 leads to 1, and going back from
    // 0 leads to 3. An open line has no such wrap and yields -1 past its ends.
    if (next < 0) next = n - 2;
  }
  return next >= 0 && next < n ? next : -1;
}

// Finds on which side of vertex v the point lies, and so which way a walker coming from there
// passes v. With p0(0,0), p1(10,0), p2(20,0) and v = 1, the point (4,0) gives far vertex 0 and
// direction +1, and (15,0) gives far vertex 2 and direction -1.
int CHatchFill::LocateOnLine(int l, int v, double ax, double ay, int& farVertex, int& direction) const {
  const Line& line = LoadedLine(l);
  const int before = NextVertex(l, v, -1);
  const int after = NextVertex(l, v, +1);
  double dBefore = kOffBox, dAfter = kOffBox;
  int onBefore = -1, onAfter = -1;
  const std::size_t sv = static_cast<std::size_t>(v);
  if (before >= 0) {
    const std::size_t sb = static_cast<std::size_t>(before);
    onBefore = PointOnSegment(line.x[sb], line.y[sb], line.x[sv], line.y[sv], ax, ay, dBefore);
  }
  if (after >= 0) {
    const std::size_t sa = static_cast<std::size_t>(after);
    onAfter = PointOnSegment(line.x[sv], line.y[sv], line.x[sa], line.y[sa], ax, ay, dAfter);
  }
  // A real hit on a segment wins. Without one the nearer segment decides, which tolerates a walker
  // standing slightly off its line.
  if (onBefore >= 1 || (onAfter < 1 && before >= 0 && dBefore < dAfter)) {
    farVertex = before;
    direction = +1;
    return 0;
  }
  if (onAfter >= 1 || (after >= 0 && dAfter < dBefore)) {
    farVertex = after;
    direction = -1;
    return 0;
  }
  return kUndecidable;
}

// ---- Crossings -------------------------------------------------------------------------

CHatchFill::Crossing CHatchFill::NearestCrossing(double ax, double ay, double, double bx, double by, double bz,
                                                 int currentLine, bool locate) const {
  // B is the answer until something nearer turns up: where no line crosses, the walker simply
  // arrives at B.
  Crossing result;
  result.x = bx;
  result.y = by;
  result.z = bz;
  // Too short a step has no direction to test, so WalkStep passes over such an option.
  if (Near(ax, ay, bx, by)) {
    result.code = kUndecidable;
    return result;
  }
  // The current line's direction of travel and the segments next to the
  // walker, which never count as crossings.
  int direction = +1, target = -1, walked = -1;
  bool closed = false;
  if (locate && currentLine >= 0) {
    const Line& cur = LoadedLine(currentLine);
    closed = cur.closed;
    for (int v = 0; v < cur.Size(); ++v) {
      // Exact equality is enough here, since WalkStep passes the coordinates of the line's own
      // vertex as B. On a closed line the first of the two equal end points is found.
      if (cur.x[static_cast<std::size_t>(v)] == bx && cur.y[static_cast<std::size_t>(v)] == by) {
        target = v;
        break;
      }
    }
    int farVertex = -1;
    // If the place on the line cannot be decided, direction stays +1 and walked stays -1, so no
    // segment is excluded.
    if (target >= 0 && LocateOnLine(currentLine, target, ax, ay, farVertex, direction) == 0)
      walked = direction > 0 ? target : target + 1;  // segment k joins p(k - 1) and pk
  }
  const int curSize = currentLine >= 0 ? LoadedLine(currentLine).Size() : 0;
  // Walking an open line from p2 to p3 makes walked 3 and leaves out segments 2, 3 and 4, as their
  // joints would otherwise stop the walker at once. The line's other segments are still tested, so
  // a line that crosses itself is noticed.
  auto excluded = [&](int line, int k) {
    if (line != currentLine || walked < 0) return false;
    auto wrap = [&](int s) {
      if (!closed) return s;
      if (s < 1) return curSize - 1;
      if (s > curSize - 1) return 1;
      return s;
    };
    return k == walked || k == wrap(walked - 1) || k == wrap(walked + 1);
  };

  // All crossings lie on the one segment AB, so their distances along its longer axis sort them
  // just as true distances would, without a square root.
  const bool alongX = std::fabs(bx - ax) > std::fabs(by - ay);
  auto axis = [&](double x, double y) { return alongX ? x : y; };
  const double aAxis = axis(ax, ay);
  double best = std::fabs(axis(bx, by) - aAxis);
  bool kept = false;

  // The ends of the crossed segment are the ways on from the crossing. An end lying at the
  // crossing itself is left out, as walking to it would be no step at all. A hit in mid-segment
  // thus gives two options, a hit at a joint one from each segment.
  auto addOptions = [&](int m, int k, double cx, double cy) {
    const Line& line = LoadedLine(m);
    const std::size_t k0 = static_cast<std::size_t>(k - 1), k1 = static_cast<std::size_t>(k);
    if (!Near(cx, cy, line.x[k0], line.y[k0])) result.options.push_back({m, k - 1});
    if (!Near(cx, cy, line.x[k1], line.y[k1])) result.options.push_back({m, k});
  };

  for (int m = 0; m < LineCount(); ++m) {
    // The box alone first: a line's points are read only when it is reached.
    const float* box = Box(m);
    if (!BoxesOverlap(ax, ay, bx, by, box[0], box[1], box[2], box[3])) continue;
    const Line& line = LoadedLine(m);
    for (int k = 1; k < line.Size(); ++k) {
      if (excluded(m, k)) continue;
      const std::size_t k0 = static_cast<std::size_t>(k - 1), k1 = static_cast<std::size_t>(k);
      const double x3 = line.x[k0], y3 = line.y[k0], x4 = line.x[k1], y4 = line.y[k1];
      if (!BoxesOverlap(ax, ay, bx, by, x3, y3, x4, y4)) continue;
      double cx = 0.0, cy = 0.0;
      const int r = IntersectLines2D(ax, ay, bx, by, x3, y3, x4, y4, &cx, &cy, 1);
      if (r > 0) {
        // a crossing on both segments
      } else if (r < -1) {
        // Collinear: the overlapping segment's end nearer A that lies on S.
        const int bits = -r - 1;
        const bool p3 = (bits & 8) != 0, p4 = (bits & 16) != 0;
        if (!p3 && !p4) continue;
        const bool take3 = p3 && (!p4 || std::fabs(axis(x3, y3) - aAxis) <= std::fabs(axis(x4, y4) - aAxis));
        cx = take3 ? x3 : x4;
        cy = take3 ? y3 : y4;
      } else {
        continue;
      }
      // A hit at A is where the walker already stands; counting it would keep the walk on the
      // spot.
      if (Near(cx, cy, ax, ay)) continue;
      const double d = std::fabs(axis(cx, cy) - aAxis);
      if (d <= m_tolerance) continue;
      // The height comes from the crossed segment, not from AB. With z from 0 to 10 over x from 0
      // to 4, a crossing at x = 1 gets 2.5. A segment short in both axes gives the z of its first
      // end.
      double cz = line.z[k0];
      if (std::fabs(x4 - x3) > kFlatSegment) cz = line.z[k0] + (line.z[k1] - line.z[k0]) * (cx - x3) / (x4 - x3);
      else if (std::fabs(y4 - y3) > kFlatSegment) cz = line.z[k0] + (line.z[k1] - line.z[k0]) * (cy - y3) / (y4 - y3);
      // Further segments meeting at the kept crossing only add their ends to its options, so a
      // junction of several lines gathers all its ways; the line stays that of the first hit.
      if (kept && Near(cx, cy, result.x, result.y)) {
        addOptions(m, k, result.x, result.y);
        continue;
      }
      const bool atB = Near(cx, cy, bx, by);
      // A kept crossing is replaced only by one nearer by more than the tolerance. The first one
      // may also lie at B, although it is then no nearer than the starting value.
      if (d < best - m_tolerance || (!kept && (atB || d < best))) {
        kept = true;
        best = d;
        result.x = cx;
        result.y = cy;
        result.z = cz;
        result.line = m;
        // The options collected so far lead on from the farther crossing and would be wrong for
        // this one.
        result.options.clear();
        addOptions(m, k, cx, cy);
      }
    }
  }

  // The current line itself: on towards B, or past B.
  if (locate && currentLine >= 0 && target >= 0) {
    // Stopped short of B, the walker may still go on to B. At B its own line offers the next
    // vertex beyond, in the direction of travel.
    if (!Near(result.x, result.y, bx, by)) {
      result.options.push_back({currentLine, target});
    } else {
      const Line& cur = LoadedLine(currentLine);
      int next = NextVertex(currentLine, target, direction);
      // Vertices lying on top of B are skipped, since a step to them would be undecidable. The
      // guard ends the loop on a closed line whose points all fall together.
      for (int guard = 0; next >= 0 && guard < cur.Size() &&
                          Near(cur.x[static_cast<std::size_t>(next)], cur.y[static_cast<std::size_t>(next)], bx, by);
           ++guard)
        next = NextVertex(currentLine, next, direction);
      if (next >= 0 && next != target) result.options.push_back({currentLine, next});
      if (!kept) result.line = currentLine;
    }
  }
  // Repeated options count once, and no crossing has more than its share.
  std::vector<Option> unique;
  for (const Option& o : result.options)
    if (std::find(unique.begin(), unique.end(), o) == unique.end()) unique.push_back(o);
  // The cut keeps what was found first. The current line's own option was added last, so it is the
  // first to go.
  if (static_cast<int>(unique.size()) > kMaxOptions) unique.resize(kMaxOptions);
  result.options = std::move(unique);
  // An open line that ends here with no other line meeting it leaves no way on.
  if (result.options.empty()) result.code = kDeadEnd;
  return result;
}

void CHatchFill::OrderOptions(double ax, double ay, double bx, double by, const Crossing& at,
                              std::vector<Option>& options) const {
  // Angles are swept from the direction back to where the walker came from. The picks alternate
  // between the smallest sweep up to pi and the largest above it: sweeps of 0.5, 2, 4 and 6 come
  // out as 0.5, 6, 2, 4. The ways closest to the arrival segment on either side thus lead, and
  // WalkStep tries options from the front.
  if (options.size() <= 2) return;
  const double reference = VectorAngle(ax - bx, ay - by, nullptr);
  struct Swept {
    Option option;
    double sweep;
  };
  std::vector<Swept> rest;
  for (const Option& o : options) {
    const Line& line = LoadedLine(o.line);
    const std::size_t v = static_cast<std::size_t>(o.vertex);
    const double dir = VectorAngle(line.x[v] - at.x, line.y[v] - at.y, nullptr);
    rest.push_back({o, SweepAngle(reference, dir, nullptr)});
  }
  std::vector<Option> ordered;
  bool small = true;
  while (!rest.empty()) {
    auto pick = rest.end();
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      const bool fits = small ? it->sweep <= kPi : it->sweep > kPi;
      if (!fits) continue;
      if (pick == rest.end() || (small ? it->sweep < pick->sweep : it->sweep > pick->sweep)) pick = it;
    }
    // The kind switches even when nothing fitted, so the next round takes from the kind that is
    // left.
    small = !small;
    if (pick == rest.end()) {
      // Only the other kind is left.
      continue;
    }
    ordered.push_back(pick->option);
    rest.erase(pick);
  }
  options = std::move(ordered);
}

// ---- The walk --------------------------------------------------------------------------

int CHatchFill::CastRay(double px, double py, int direction, Crossing& out) const {
  out = NearestCrossing(px, py, 0.0, px + kRayDx[direction], py + kRayDy[direction], 0.0, -1, false);
  // At least two options are required, so touching the loose end of a line does not start a walk.
  // A ray that hits nothing has no options and comes back as kDeadEnd.
  return out.code == 0 && out.options.size() >= 2 && out.line >= 0 ? 1 : 0;
}

int CHatchFill::SimplifyPath(std::vector<PathVertex>& path) const {
  // The limits shrink as the scale grows: at m_scale = 2 the neighbours must be 0.25 apart and the
  // point within 0.125 of their chord.
  const double spread = 0.5 / m_scale, onChord = 0.25 / m_scale;
  std::size_t i = 1;
  while (i + 1 < path.size()) {
    const PathVertex& a = path[i - 1];
    const PathVertex& b = path[i + 1];
    double distance = 0.0;
    const double apart = std::hypot(b.x - a.x, b.y - a.y);
    if (apart >= spread && PointOnSegment(a.x, a.y, b.x, b.y, path[i].x, path[i].y, distance) >= 0 &&
        distance <= onChord) {
      // The index stays put after the removal, so the next point is tested against the same left
      // neighbour. The first and last points are never removed.
      path.erase(path.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  return static_cast<int>(path.size());
}

int CHatchFill::IsMinimalLoop(Search& s, double px, double py) const {
  const auto first = s.path.begin() + s.closingIndex;
  const int n = static_cast<int>(s.path.end() - first);
  // The loop repeats its first vertex at the end, so a triangle has 4 entries and anything shorter
  // encloses no area.
  if (n < 4) return 0;
  std::vector<double> x, y;
  std::vector<int> lines;
  for (auto it = first; it != s.path.end(); ++it) {
    x.push_back(it->x);
    y.push_back(it->y);
    if (it->line >= 0 && std::find(lines.begin(), lines.end(), it->line) == lines.end()) lines.push_back(it->line);
  }
  if (!IsInsidePath(x.data(), y.data(), n, px, py)) return 0;
  // Only the lines the loop runs along are searched. A vertex of theirs inside the loop that is
  // not one of the loop's own means that a smaller loop may exist. Other lines inside do not
  // matter here; AppendIslands deals with them.
  for (int l : lines) {
    const Line& line = LoadedLine(l);
    for (int i = 0; i < line.Size(); ++i) {
      const double lx = line.x[static_cast<std::size_t>(i)], ly = line.y[static_cast<std::size_t>(i)];
      bool vertex = false;
      for (int j = 0; j < n && !vertex; ++j) vertex = Near(lx, ly, x[static_cast<std::size_t>(j)], y[static_cast<std::size_t>(j)]);
      if (vertex || !IsInsidePath(x.data(), y.data(), n, lx, ly)) continue;
      s.notInnermostMet = true;
      return 0;
    }
  }
  return 1;
}

// One step from the newest path vertex: the first two usable options are measured, one is taken
// and everything else goes on the stack. Options that are undecidable or dead ends are dropped for
// good.
int CHatchFill::WalkStep(Search& s, double px, double py, std::vector<Option> options) {
  const PathVertex v = s.path.back();
  struct Found {
    Option option;
    Crossing crossing;
  };
  std::vector<Found> found;
  std::size_t next = 0;
  for (; next < options.size() && found.size() < 2; ++next) {
    const Option& o = options[next];
    const Line& line = LoadedLine(o.line);
    const std::size_t ov = static_cast<std::size_t>(o.vertex);
    Crossing c = NearestCrossing(v.x, v.y, v.z, line.x[ov], line.y[ov], line.z[ov], o.line, true);
    if (c.code == kUndecidable || c.code == kDeadEnd) continue;
    found.push_back({o, std::move(c)});
  }
  if (found.empty()) return static_cast<int>(StepResult::kBackUp);

  std::size_t taken = 0;
  if (found.size() == 2) {
    // Pushed in reverse, so that they are popped in their own order. With options o0 to o4, o0 and
    // o1 usable and o0 taken, the stack receives o4, o3, o2 and then o1, and backing up tries o1
    // first. With a single usable option the list is already exhausted and nothing is stored.
    for (std::size_t i = options.size(); i > next; --i) s.stack.push_back({options[i - 1], static_cast<int>(s.path.size())});
    if (s.path.size() >= 2) {
      const PathVertex& a = s.path[s.path.size() - 2];
      // The way turning to the picked point's side of the last segment is preferred, to keep the
      // loop tight around it. The second is taken only if the first is not on that side and the
      // second is, or if the first runs straight on and the second does not.
      const int side1 = SideTest(a.x, a.y, v.x, v.y, found[0].crossing.x, found[0].crossing.y, px, py);
      const int side2 = SideTest(a.x, a.y, v.x, v.y, found[1].crossing.x, found[1].crossing.y, px, py);
      if (side1 != 0 && (side2 == 0 || (side1 == -1 && side2 != -1))) taken = 1;
    }
    s.stack.push_back({found[1 - taken].option, static_cast<int>(s.path.size())});
    if (static_cast<int>(s.stack.size()) > kMaxAlternatives) return static_cast<int>(StepResult::kFatal);
  }
  Found& f = found[taken];

  // Where the new vertex stands on the path so far.
  int repeat = -1;
  for (std::size_t j = 0; j < s.path.size(); ++j)
    if (Near(f.crossing.x, f.crossing.y, s.path[j].x, s.path[j].y)) {
      repeat = static_cast<int>(j);
      break;
    }
  // Shortening is done only when no repeat was found, since repeat is an index into the path and
  // removals would shift it.
  if (repeat < 0 && static_cast<int>(s.path.size()) >= kMaxPath) {
    if (SimplifyPath(s.path) > kMaxBoundary) return static_cast<int>(StepResult::kFatal);
  }
  // The vertex carries the line it was reached along, not the line crossed there. IsMinimalLoop
  // and AppendIslands read from this which lines form the loop.
  s.path.push_back({f.crossing.x, f.crossing.y, f.crossing.z, f.option.line});
  // The coordinates are copied so that the loop closes exactly; IsInsidePath compares its ends
  // without tolerance. closingIndex has to be set before IsMinimalLoop, which takes the loop from
  // there.
  if (repeat >= 0) {
    // The walk came back to a vertex of its path: the loop from there.
    s.path.back().x = s.path[static_cast<std::size_t>(repeat)].x;
    s.path.back().y = s.path[static_cast<std::size_t>(repeat)].y;
    s.path.back().z = s.path[static_cast<std::size_t>(repeat)].z;
    s.closingIndex = repeat;
    if (IsMinimalLoop(s, px, py)) return static_cast<int>(StepResult::kClosed);
    s.lastTrace.assign(s.path.begin() + repeat, s.path.end());
    s.path.pop_back();
    // Counted over the whole start, not per branch. brokeOff also lets RunSearch end phase 2.
    if (++s.revisits >= kMaxRevisits) {
      s.brokeOff = true;
      return static_cast<int>(StepResult::kStartFailed);
    }
    return static_cast<int>(StepResult::kBackUp);
  }
  s.options = std::move(f.crossing.options);
  return static_cast<int>(StepResult::kContinue);
}

// Returns 1 for a closed loop, 0 when this start is used up and -1 when the whole search must
// stop. Reaching the step limit counts as a used-up start.
int CHatchFill::Walk(Search& s, double px, double py) {
  std::vector<Option> options = s.options;
  while (++s.steps < kMaxWalkSteps) {
    switch (static_cast<StepResult>(WalkStep(s, px, py, options))) {
      case StepResult::kContinue:
        options = s.options;
        break;
      case StepResult::kClosed: return 1;
      case StepResult::kFatal: return -1;
      case StepResult::kStartFailed: return 0;
      case StepResult::kBackUp:
        // Only a longer way replaces the trace. After a rejected loop the path without its
        // repeated vertex competes too: with 9 vertices left, a loop of 7 gives way to it.
        if (s.lastTrace.empty() || s.path.size() > s.lastTrace.size()) s.lastTrace = s.path;
        if (s.stack.empty()) return 0;
        // An alternative stored at path length 6 cuts a path of 15 back to 6, so the branch vertex
        // is the newest again when its option is tried.
        s.path.resize(static_cast<std::size_t>(s.stack.back().pathLength));
        options = {s.stack.back().option};
        s.stack.pop_back();
        break;
    }
  }
  return 0;
}

// The nearest first crossing among the rays not yet used; -1 when none is
// left.
int CHatchFill::CastFirstRays(Search& s, double px, double py, bool* used) {
  int chosen = -1;
  double nearest = kMissingRay;
  Crossing best;
  for (int d = 0; d < kFirstRays; ++d) {
    // The remaining rays are cast again for every start, and each ray starts at most one walk. At
    // equal distance the lower index wins.
    if (used[d]) continue;
    Crossing c;
    if (!CastRay(px, py, d, c)) continue;
    double dx = 0, dy = 0, distance = 0;
    Delta2D(px, py, c.x, c.y, &dx, &dy, &distance);
    if (distance < nearest) {
      nearest = distance;
      chosen = d;
      best = std::move(c);
    }
  }
  if (chosen < 0) return -1;
  used[chosen] = true;
  StartAt(s, px, py, chosen, std::move(best));
  return chosen;
}

void CHatchFill::StartAt(Search& s, double fromX, double fromY, int direction, Crossing first) const {
  // Needs at least one option, which CastRay has ensured. The line is read before the options are
  // sorted.
  s.path.assign(1, {first.x, first.y, first.z, first.options.front().line});
  s.options = first.options;
  // The ray is the arrival segment.
  OrderOptions(fromX, fromY, fromX + kRayDx[direction], fromY + kRayDy[direction], first, s.options);
  s.firstLine = first.line;
}

// The vertex of the trace farthest out in the ray's direction.
CHatchFill::PathVertex CHatchFill::ExtremePoint(const std::vector<PathVertex>& trace, int direction) {
  // The trace must not be empty; RunSearch checks that before each call.
  PathVertex best = trace.front();
  for (const PathVertex& v : trace) {
    const bool further = direction == 0 ? v.x > best.x : direction == 1 ? v.x < best.x
                         : direction == 2 ? v.y > best.y : v.y < best.y;
    if (further) best = v;
  }
  return best;
}

int CHatchFill::RunSearch(double px, double py) {
  m_boundary.clear();
  m_firstCrossingLine = -1;
  bool used[kFirstRays] = {false, false, false, false};
  bool notInnermost = false;
  std::vector<PathVertex> trace;
  int lastRay = -1;
  // Phase 1: the first rays from the point.
  for (int start = 0; start < kFirstRays; ++start) {
    Search s;
    const int ray = CastFirstRays(s, px, py, used);
    if (ray < 0) break;
    // Only the first start counts here, as its ray has the nearest crossing of all four.
    if (start == 0) m_firstCrossingLine = s.firstLine;
    lastRay = ray;
    const int walked = Walk(s, px, py);
    if (walked > 0) return AppendIslands(s);
    if (walked < 0) return 0;
    notInnermost = notInnermost || s.notInnermostMet;
    if (!s.lastTrace.empty()) trace = s.lastTrace;
  }
  if (notInnermost || lastRay < 0 || trace.empty()) return 0;
  // Phase 2: outward from the farthest point of what was traced.
  const std::vector<PathVertex> reference = trace;
  // Phase 2 goes on in the direction of the last ray walked. If nothing lies that way, it turns
  // once to the other axis, from x to +y or from y to +x, and gives up when that misses as well.
  int direction = lastRay;
  for (int start = 0; start < kMaxPhase2Starts; ++start) {
    const PathVertex from = ExtremePoint(trace, direction);
    Crossing c;
    if (!CastRay(from.x, from.y, direction, c)) {
      direction = direction < 2 ? 2 : 0;
      if (!CastRay(from.x, from.y, direction, c)) return 0;
    }
    // Meeting a vertex of the phase 1 trace again means that the search is no longer getting
    // outward. The reference stays the same while trace moves on with each start.
    for (const PathVertex& v : reference)
      if (Near(c.x, c.y, v.x, v.y)) return 0;
    Search s;
    StartAt(s, from.x, from.y, direction, std::move(c));
    // The walk is still steered by the picked point, not by the ray's origin, so a loop found out
    // here must enclose that point too.
    const int walked = Walk(s, px, py);
    if (walked > 0) return AppendIslands(s);
    if (walked < 0 || s.brokeOff || s.lastTrace.empty()) return 0;
    trace = s.lastTrace;
  }
  return 0;
}

// The three arrays need room for kMaxBoundary values each. On failure count is 0 and the arrays
// are left untouched.
int CHatchFill::FindBoundary(double px, double py, double* x, double* y, double* z, int& count) {
  count = 0;
  if (!RunSearch(px, py)) return 0;
  count = std::min(static_cast<int>(m_boundary.size()), kMaxBoundary);
  for (int i = 0; i < count; ++i) {
    const PathVertex& v = m_boundary[static_cast<std::size_t>(i)];
    x[i] = v.x;
    y[i] = v.y;
    z[i] = v.z;
  }
  return 1;
}

int CHatchFill::AppendIslands(Search& s) {
  std::vector<PathVertex> ring(s.path.begin() + s.closingIndex, s.path.end());
  const int n = static_cast<int>(ring.size());
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  std::vector<int> pathLines;
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = ring[static_cast<std::size_t>(i)].x;
    y[static_cast<std::size_t>(i)] = ring[static_cast<std::size_t>(i)].y;
    pathLines.push_back(ring[static_cast<std::size_t>(i)].line);
  }
  // The points of a line that must lie inside: its second (first of two)
  // and middle point, and for the island test its point two thirds on.
  struct Probes {
    int at[3];
    int count;
    const int* begin() const { return at; }
    const int* end() const { return at + count; }
  };
  auto probes = [](const Line& line, bool third) {
    const int count = line.Size();
    // A line of 9 points is probed at indices 1 and 5, and at 6 as well for the island test; a
    // line of 2 points at both ends.
    Probes p{{count == 2 ? 0 : 1, (count + 3) / 2 - 1, (2 * count + 1) / 3}, third && count >= 4 ? 3 : 2};
    return p;
  };
  double ringBox[4] = {x[0], y[0], x[0], y[0]};
  for (int i = 1; i < n; ++i) {
    ringBox[0] = std::min(ringBox[0], x[static_cast<std::size_t>(i)]);
    ringBox[1] = std::min(ringBox[1], y[static_cast<std::size_t>(i)]);
    ringBox[2] = std::max(ringBox[2], x[static_cast<std::size_t>(i)]);
    ringBox[3] = std::max(ringBox[3], y[static_cast<std::size_t>(i)]);
  }
  std::vector<char> island(static_cast<std::size_t>(LineCount()), 0);
  int firstIsland = -1;
  for (std::size_t l = 0; l < static_cast<std::size_t>(LineCount()); ++l) {
    // A line reaching nowhere into the ring's box has no point inside.
    const float* box = Box(static_cast<int>(l));
    if (box[2] < ringBox[0] || box[0] > ringBox[2] || box[3] < ringBox[1] || box[1] > ringBox[3]) continue;
    // The lines that form the boundary cannot be islands in it.
    if (std::find(pathLines.begin(), pathLines.end(), static_cast<int>(l)) != pathLines.end()) continue;
    const Line& line = LoadedLine(static_cast<int>(l));
    if (line.Size() < 2) continue;
    bool inside = true;
    for (int i : probes(line, false))
      inside = inside && IsInsidePath(x.data(), y.data(), n, line.x[static_cast<std::size_t>(i)],
                                      line.y[static_cast<std::size_t>(i)]);
    if (!inside) continue;
    island[l] = 1;
    if (firstIsland < 0) firstIsland = static_cast<int>(l);
  }
  // A line lying inside an island is no island of this area.
  for (std::size_t l = 0; l < static_cast<std::size_t>(LineCount()) && m_islandX; ++l) {
    if (!island[l]) continue;
    const Line& outer = LoadedLine(static_cast<int>(l));
    const int size = std::min(outer.Size(), kIslandPolygonPoints);
    for (int i = 0; i < size; ++i) {
      m_islandX[i] = outer.x[static_cast<std::size_t>(i)];
      m_islandY[i] = outer.y[static_cast<std::size_t>(i)];
    }
    int polygon = size;
    const double gapX = std::fabs(outer.x.back() - outer.x.front()), gapY = std::fabs(outer.y.back() - outer.y.front());
    // Only a line whose ends lie within 1.0 of each other in both axes, and which fits the buffer,
    // can enclose others. Any other island stays one but hides nothing.
    if (outer.Size() > kIslandPolygonPoints || gapX > 1.0 || gapY > 1.0) continue;
    if ((gapX > kSegmentEps || gapY > kSegmentEps) && polygon < kIslandPolygonPoints) {
      m_islandX[polygon] = outer.x.front();
      m_islandY[polygon] = outer.y.front();
      ++polygon;
    }
    for (std::size_t o = static_cast<std::size_t>(firstIsland) + 1; o < static_cast<std::size_t>(LineCount()); ++o) {
      // An island already struck out is neither tested again nor used as an outer one later.
      if (o == l || !island[o]) continue;
      bool inside = true;
      const Line& inner = LoadedLine(static_cast<int>(o));
      for (int i : probes(inner, true))
        inside = inside && IsInsidePath(m_islandX, m_islandY, polygon, inner.x[static_cast<std::size_t>(i)],
                                        inner.y[static_cast<std::size_t>(i)]);
      if (inside) island[o] = 0;
    }
  }
  std::vector<PathVertex> boundary = ring;
  // The ring's last vertex, equal to its first, is where every island is tied on.
  const PathVertex q = ring.back();
  for (std::size_t l = 0; l < static_cast<std::size_t>(LineCount()); ++l) {
    if (!island[l]) continue;
    const Line& line = LoadedLine(static_cast<int>(l));
    std::vector<PathVertex> points;
    for (int i = 0; i < line.Size(); ++i)
      points.push_back({line.x[static_cast<std::size_t>(i)], line.y[static_cast<std::size_t>(i)],
                        line.z[static_cast<std::size_t>(i)], static_cast<int>(l)});
    // Islands are thinned out only when space runs short. If one still does not fit, the search
    // fails as a whole, and m_boundary stays empty as RunSearch left it.
    if (boundary.size() + points.size() + 1 > static_cast<std::size_t>(kMaxBoundary)) SimplifyPath(points);
    if (boundary.size() + points.size() + 1 > static_cast<std::size_t>(kMaxBoundary)) return 0;
    boundary.insert(boundary.end(), points.begin(), points.end());
    // Returning to q keeps everything one unbroken chain: a ring of 5 points with an island of 5
    // gives 5 + 5 + 1 = 11. For a closed island the link is run once each way.
    boundary.push_back(q);
  }
  m_boundary = std::move(boundary);
  return 1;
}
