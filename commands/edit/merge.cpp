#include "commands/edit/merge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "commands/create/chain.h"
#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick/intersect.h"

namespace {

constexpr std::uint16_t kCmdSelectionWeld = 10411;

// Command-failure messages.
constexpr std::int32_t kMsgNoPlane = 64403;
constexpr std::int32_t kMsgNotSamePlane = 64404;

// Depth within which the points of both entities lie in one plane.
constexpr double kPlaneDepthTolerance = 0.0001;
// Ends of a polyline closer than this (in x and y, with their product below
// kClosedProduct) close it.
constexpr double kClosedDistance = 0.1;
constexpr double kClosedProduct = 0.001;
// Ends of a full circle.
constexpr double kFullCircleTolerance = 0.0001;
// Direction difference within which a point lies on a ray.
constexpr double kRayAngleTolerance = 1e-8;
// Radius difference within which a point counts as inside a circle.
constexpr double kInsideCircleTolerance = -1e-12;
// Distance within which a point lies on an outline (shared edges).
constexpr double kOnOutlineTolerance = 1e-7;
// Two crossings closer than this are one.
constexpr double kSamePointTolerance = 1e-9;
// Curve expansion: step budget of a Curve, points per segment asked of a
// Bezier curve chain (its minimum applies).
constexpr int kCurveStepBudget = 200;
constexpr int kBezierPointsAsked = 1;
// The chain collector's mode for the weld: an entity list, sources kept.
constexpr unsigned kChainGroupMode = kChainEntityList | kChainKeepSources;

bool IsMarked(const CHALVDoc& doc, std::int32_t entity) { return (doc.GetEntityFlags(entity) & kMarkWork) != 0; }

void SetWorkMark(CHALVDoc& doc, std::int32_t entity, bool on) {
  const int flags = doc.GetEntityFlags(entity);
  doc.SetEntityFlags(entity, on ? (flags | kMarkWork) : (flags & ~kMarkWork));
}

std::int32_t GroupOf(const EntityRecord& r) { return r.group & 0x3FFF; }

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
double Distance(const PointRecord& a, const PointRecord& b) { return Distance(a.x, a.y, b.x, b.y); }

PointRecord At(double x, double y) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  return p;
}

// Whether the point lies on the segment from p toward q (q itself never).
bool PointOnSegmentRay(const PointRecord& p, const PointRecord& q, const PointRecord& point) {
  if (!(Distance(p, q) > Distance(p, point))) return false;
  const double toQ = VectorAngle(q.x - p.x, q.y - p.y, nullptr);
  const double toPoint = VectorAngle(point.x - p.x, point.y - p.y, nullptr);
  const double d = std::fabs(toQ - toPoint);
  return d < kRayAngleTolerance || std::fabs(d - kFullTurn) < kRayAngleTolerance;
}

// The midpoint of the counter-clockwise arc about centre from start to end.
PointRecord ArcMidpoint(const PointRecord& centre, const PointRecord& start, const PointRecord& end) {
  if (start.x == end.x && start.y == end.y) return At(2.0 * centre.x - start.x, 2.0 * centre.y - start.y);
  const double a1 = VectorAngle(start.x - centre.x, start.y - centre.y, nullptr);
  const double a2 = VectorAngle(end.x - centre.x, end.y - centre.y, nullptr);
  const double r = Distance(centre, start);
  double m = (a1 + a2) / 2.0;
  if (a2 <= a1) m += kHalfTurn;
  return At(centre.x + r * std::cos(m), centre.y + r * std::sin(m));
}

// A circle given by its defining points: centre and start.
bool PointInsideCircle(const std::vector<PointRecord>& circle, const PointRecord& point) {
  return Distance(circle[0], circle[1]) - Distance(circle[0], point) > kInsideCircleTolerance;
}

double SquaredDistanceToSegment(const PointRecord& a, const PointRecord& b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
  return ex * ex + ey * ey;
}

// The closed ring of a polyline side: its points with the first appended
// when the ends differ.
std::vector<PointRecord> Ring(const std::vector<PointRecord>& points) {
  std::vector<PointRecord> ring = points;
  if (!ring.empty() && (ring.front().x != ring.back().x || ring.front().y != ring.back().y)) ring.push_back(ring.front());
  return ring;
}

// Twice the signed area of a closed ring (counter-clockwise positive).
double SignedArea2(const std::vector<PointRecord>& ring) {
  double sum = 0.0;
  for (std::size_t k = 1; k < ring.size(); ++k) sum += ring[k - 1].x * ring[k].y - ring[k].x * ring[k - 1].y;
  return sum;
}

// The edge of the ring that the point lies on, or -1.
std::int32_t EdgeThrough(const std::vector<PointRecord>& ring, double x, double y) {
  constexpr double kTolerance2 = kOnOutlineTolerance * kOnOutlineTolerance;
  for (std::size_t k = 1; k < ring.size(); ++k)
    if (SquaredDistanceToSegment(ring[k - 1], ring[k], x, y) < kTolerance2) return static_cast<std::int32_t>(k);
  return -1;
}

// The crossings of the segment p -> q (q excluded) with a circle, in order
// from p: 0, 1 or 2 of them.
int SegmentCircleCrossings(const PointRecord& p, const PointRecord& q, const PointRecord& centre, double r,
                           PointRecord* out) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double a = dx * dx + dy * dy;
  if (!(a > 0.0)) return 0;
  const double fx = p.x - centre.x, fy = p.y - centre.y;
  const double b = 2.0 * (fx * dx + fy * dy);
  const double c = fx * fx + fy * fy - r * r;
  const double discriminant = b * b - 4.0 * a * c;
  if (discriminant < 0.0) return 0;
  const double root = std::sqrt(discriminant);
  const double t[2] = {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)};
  int n = 0;
  for (int i = 0; i < (root > 0.0 ? 2 : 1); ++i) {
    if (t[i] < 0.0 || t[i] >= 1.0) continue;
    out[n++] = At(p.x + t[i] * dx, p.y + t[i] * dy);
  }
  return n;
}

// One item of a boundary list: a point of the outline, a vertex of the
// source or a point the union put in.
struct BoundaryItem {
  PointRecord point;
  bool crossing;
};

// Puts a crossing into the stretch of items that follow the edge's start
// vertex at index from (up to the next vertex), in order along the edge.
// A point that repeats the edge's start, end or one of its crossings is
// not put in again (it would make an edge of no length).
void InsertOnEdge(std::vector<BoundaryItem>& list, std::size_t from, const PointRecord& point) {
  const PointRecord u = list[from].point;
  const double along = Distance(u, point);
  std::size_t at = from + 1;
  while (at < list.size() && list[at].crossing && Distance(u, list[at].point) <= along) ++at;
  const auto repeats = [&](std::size_t i) { return Distance(list[i].point, point) < kSamePointTolerance; };
  if (repeats(at - 1) || (at < list.size() && repeats(at))) return;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), BoundaryItem{point, true});
}

// The list of a polyline side: one item per point of its ring.
std::vector<BoundaryItem> VertexList(const std::vector<PointRecord>& ring) {
  std::vector<BoundaryItem> list;
  list.reserve(ring.size() * 2);
  for (const PointRecord& p : ring) list.push_back({At(p.x, p.y), false});
  return list;
}

// Indices of the vertices (items that are no crossing) of a list.
std::vector<std::size_t> VertexPositions(const std::vector<BoundaryItem>& list) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].crossing) at.push_back(i);
  return at;
}

// The pieces of a closed list whose edges carry a kept flag: every longest
// run of kept edges, taken round the start, as a point list. A list whose
// edges are all kept is one closed piece.
std::vector<std::vector<PointRecord>> PiecesOf(const std::vector<BoundaryItem>& list, const std::vector<bool>& kept) {
  std::vector<std::vector<PointRecord>> pieces;
  const std::size_t edges = kept.size();
  if (edges == 0) return pieces;
  std::size_t firstDropped = edges;
  for (std::size_t k = 0; k < edges; ++k)
    if (!kept[k]) {
      firstDropped = k;
      break;
    }
  if (firstDropped == edges) {
    std::vector<PointRecord> all;
    for (const BoundaryItem& item : list) all.push_back(item.point);
    pieces.push_back(std::move(all));
    return pieces;
  }
  std::vector<PointRecord> current;
  for (std::size_t step = 1; step <= edges; ++step) {
    const std::size_t k = (firstDropped + step) % edges;
    if (kept[k]) {
      if (current.empty()) current.push_back(list[k].point);
      current.push_back(list[k + 1].point);
    } else if (!current.empty()) {
      pieces.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

// A new entity of the union before it is added.
struct Piece {
  unsigned type;
  std::vector<PointRecord> points;  // in the plane's frame
};

// A Circle/Arc of the circle's own defining points from start to end.
Piece ArcPiece(const std::vector<PointRecord>& circle, const PointRecord& start, const PointRecord& end) {
  Piece piece{kEntCircleArc, circle};
  if (piece.points.size() < 3) piece.points.resize(3, circle[0]);
  piece.points[1].x = start.x;
  piece.points[1].y = start.y;
  piece.points[2].x = end.x;
  piece.points[2].y = end.y;
  return piece;
}

// A circle or an ellipse in the plane's frame, seen through the frame in
// which it is a circle of radius `radius` about its centre (for a circle
// that frame is the plane's own).
struct Conic {
  bool ellipse = false;
  std::vector<PointRecord> points;  // defining points (an ellipse's all seven)
  PointRecord centre{};
  double radius = 0.0;
  double sine = 0.0, cosine = 1.0, ratio = 1.0;

  PointRecord ToRound(PointRecord p) const {
    if (!ellipse) return p;
    double factor = 1.0;
    MapPointToEllipseFrame(centre, p.x, p.y, sine, cosine, ratio, factor);
    return p;
  }
  PointRecord FromRound(PointRecord p) const {
    if (ellipse) MapPointFromEllipseFrame(centre, p.x, p.y, sine, cosine, ratio);
    return p;
  }
  bool Inside(const PointRecord& p) const {
    return radius - Distance(centre, ToRound(p)) > kInsideCircleTolerance;
  }
  // The midpoint of the counter-clockwise arc from start to end.
  PointRecord Midpoint(const PointRecord& start, const PointRecord& end) const {
    return FromRound(ArcMidpoint(centre, ToRound(start), ToRound(end)));
  }
  // Crossings of the segment p -> q (q excluded), in order from p.
  int Crossings(const PointRecord& p, const PointRecord& q, PointRecord* out) const {
    const int n = SegmentCircleCrossings(ToRound(p), ToRound(q), centre, radius, out);
    for (int i = 0; i < n; ++i) out[i] = FromRound(out[i]);
    return n;
  }
  // The counter-clockwise arc from start to end: a Circle/Arc of the
  // circle's points, an elliptical arc of the ellipse's seven.
  Piece Arc(const PointRecord& start, const PointRecord& end) const {
    Piece piece = ArcPiece(points, start, end);
    if (ellipse) piece.type = kEntEllipseArc;
    return piece;
  }
};

// The conic of a side's points (in the plane's frame); false when it has no
// size.
bool MakeConic(unsigned type, const std::vector<PointRecord>& points, Conic& out) {
  if (points.size() < 2) return false;
  out = Conic{};
  out.centre = points[0];
  if (type == kEntCircleArc) {
    out.points = points;
    out.radius = Distance(points[0], points[1]);
    return out.radius > 0.0;
  }
  if (type != kEntEllipse || points.size() < 3) return false;
  std::vector<PointRecord> seven(8, points[0]);
  std::copy(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(points.size(), 7)),
            seven.begin());
  auto n = static_cast<int>(std::min<std::size_t>(points.size(), 7));
  if (n == 4) {
    seven[5] = seven[3];
    n = 6;
  }
  EllipseAxisFrame frame;
  if (!FindEllipseAxisFrame(seven.data(), n, frame) || !(frame.ratio > 0.0)) return false;
  for (PointRecord& p : seven) p.z = points[0].z;
  seven.resize(7);
  out.ellipse = true;
  out.points = seven;
  out.radius = frame.a;
  out.sine = frame.sinR;
  out.cosine = frame.cosR;
  out.ratio = frame.ratio;
  return out.radius > 0.0;
}

// The arcs of a conic between its crossings, sorted by angle about its
// centre, whose midpoints keep accepts: pairs (last, first), (first,
// second) and so on.
template <typename Keep>
void AddOutsideArcs(const Conic& conic, std::vector<PointRecord> crossings, Keep&& keep, std::vector<Piece>& pieces) {
  const PointRecord centre = conic.centre;
  auto angle = [&](const PointRecord& p) { return VectorAngle(p.x - centre.x, p.y - centre.y, nullptr); };
  std::stable_sort(crossings.begin(), crossings.end(),
                   [&](const PointRecord& a, const PointRecord& b) { return angle(a) < angle(b); });
  const std::size_t n = crossings.size();
  for (std::size_t i = 0; i < n; ++i) {
    const PointRecord& s = crossings[(i + n - 1) % n];
    const PointRecord& e = crossings[i];
    if (keep(conic.Midpoint(s, e))) pieces.push_back(conic.Arc(s, e));
  }
}

// The direction from one point toward another.
double DirectionTo(const PointRecord& from, const PointRecord& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The first k from 1 up for which the point lies between source[k - 1] and
// source[k] (the directions from both toward it differ by more than a
// quarter turn each way); n - 1 when none does.
std::size_t SegmentAround(const std::vector<PointRecord>& source, const PointRecord& point) {
  constexpr double kQuarterTurn = 1.5707963267949;
  constexpr double kThreeQuarterTurns = 4.7123889803847;
  for (std::size_t k = 1; k < source.size(); ++k) {
    const double d = std::fabs(DirectionTo(source[k], point) - DirectionTo(source[k - 1], point));
    if (d > kQuarterTurn && d < kThreeQuarterTurns) return k;
  }
  return source.size() - 1;
}

// A piece of a curve converted for the weld, as a Curve again: the piece's
// ends with the source's own points between them.
std::vector<PointRecord> RebuildCurvePoints(const std::vector<PointRecord>& source, const std::vector<PointRecord>& piece) {
  const std::size_t n = source.size();
  if (n < 3 || piece.size() < 2) return piece;
  const std::size_t wrap = n - 1;
  std::size_t a = SegmentAround(source, piece.front());
  if (a >= wrap) a = 0;
  const std::size_t b = SegmentAround(source, piece.back()) - 1;
  std::vector<PointRecord> out{piece.front()};
  const PointRecord& before = source[a == 0 ? n - 2 : a - 1];
  if (piece.size() > 4 && Distance(piece.front(), before) < Distance(piece.front(), source[a])) out.push_back(piece[3]);
  const std::size_t stored = b >= a ? b - a + 1 : (n + b - a) % n;
  for (std::size_t i = 0; i < stored; ++i) out.push_back(source[(a + i) % wrap]);
  const PointRecord& after = source[(b + 1) % wrap];
  if (piece.size() > 4 && Distance(piece.back(), after) < Distance(piece.back(), source[b % wrap]))
    out.push_back(piece[piece.size() - 4]);
  out.push_back(piece.back());
  return out;
}

// One Bezier segment fitted to the points p[0..last]: its two inner control
// points.
void FitBezierSegment(const PointRecord* p, std::size_t last, PointRecord& c1, PointRecord& c2) {
  const PointRecord& s0 = p[0];
  const PointRecord& s1 = p[last / 3];
  const PointRecord& s2 = p[2 * last / 3];
  const PointRecord& s3 = p[last];
  c1 = s0;
  c2 = s3;
  auto fit = [](double v0, double v1, double v2, double v3, double& first, double& second) {
    const double r = 3.571 * v3 - 13.89 * v2 + 15.87 * v1 - 5.56 * v0;
    const double t = 1.43 * v3 - 4.76 * v1 + 3.33 * v0 - 1.3 * r;
    const double o = v3 - r - t - v0;
    first = v0 + o / 3.0;
    second = v0 + 2.0 * o / 3.0 + t / 3.0;
  };
  fit(s0.x, s1.x, s2.x, s3.x, c1.x, c2.x);
  fit(s0.y, s1.y, s2.y, s3.y, c1.y, c2.y);
}

// The node (anchor and handle) that ends a fitted segment: the chain takes
// a segment's third control point as the mirror of the next handle.
PointRecord MirrorHandle(const PointRecord& anchor, const PointRecord& inner) {
  PointRecord h = anchor;
  h.x = 2.0 * anchor.x - inner.x;
  h.y = 2.0 * anchor.y - inner.y;
  return h;
}

// A piece of a Bezier curve chain (anchor and handle pairs) converted for
// the weld, as a chain again: the source's nodes that the piece passes
// through, with fitted segments from the piece's start to the first of them
// and from the last of them to the piece's end.
std::vector<PointRecord> RebuildBezierPoints(const std::vector<PointRecord>& nodes, const std::vector<PointRecord>& piece) {
  std::vector<PointRecord> out;
  const std::size_t anchors = nodes.size() / 2;
  const std::size_t last = piece.size() - 1;
  const auto anchorAt = [&](const PointRecord& p) -> std::ptrdiff_t {
    for (std::size_t j = 0; j < anchors; ++j)
      if (nodes[2 * j].x == p.x && nodes[2 * j].y == p.y) return static_cast<std::ptrdiff_t>(j);
    return -1;
  };
  std::ptrdiff_t head = -1, j = -1, tail = -1, k = -1;
  for (std::size_t i = 0; i <= last && j < 0; ++i)
    if ((j = anchorAt(piece[i])) >= 0) head = static_cast<std::ptrdiff_t>(i);
  for (std::size_t i = last + 1; i-- > 0 && k < 0;)
    if ((k = anchorAt(piece[i])) >= 0) tail = static_cast<std::ptrdiff_t>(i);
  PointRecord c1{}, c2{};
  if (anchors < 2 || j < 0 || tail <= head) {
    FitBezierSegment(piece.data(), last, c1, c2);
    return {piece.front(), c1, piece.back(), MirrorHandle(piece.back(), c2)};
  }
  // A closed chain repeats its first anchor at the end.
  const bool closed = nodes[0].x == nodes[2 * (anchors - 1)].x && nodes[0].y == nodes[2 * (anchors - 1)].y;
  const std::size_t ring = closed ? anchors - 1 : anchors;
  if (closed && static_cast<std::size_t>(j) == anchors - 1) j = 0;
  if (closed && static_cast<std::size_t>(k) == 0 && tail > head) k = static_cast<std::ptrdiff_t>(anchors - 1);
  if (head > 0) {
    FitBezierSegment(piece.data(), static_cast<std::size_t>(head), c1, c2);
    out.push_back(piece.front());
    out.push_back(c1);
  }
  const std::size_t span = k >= j ? static_cast<std::size_t>(k - j) : ring - static_cast<std::size_t>(j - k);
  for (std::size_t d = 0; d <= span; ++d) {
    const std::size_t at = (static_cast<std::size_t>(j) + d) % (ring == 0 ? 1 : ring);
    const std::size_t index = closed && d == span && k == static_cast<std::ptrdiff_t>(anchors - 1) ? anchors - 1 : at;
    out.push_back(nodes[2 * index]);
    out.push_back(nodes[2 * index + 1]);
  }
  if (static_cast<std::size_t>(tail) < last) {
    FitBezierSegment(piece.data() + tail, last - static_cast<std::size_t>(tail), c1, c2);
    out.push_back(piece.back());
    out.push_back(MirrorHandle(piece.back(), c2));
  }
  return out;
}

// Drops crossings that repeat an earlier one.
void DropRepeats(std::vector<PointRecord>& points) {
  std::vector<PointRecord> kept;
  for (const PointRecord& p : points) {
    const bool repeated = std::any_of(kept.begin(), kept.end(),
                                      [&](const PointRecord& q) { return Distance(p, q) < kSamePointTolerance; });
    if (!repeated) kept.push_back(p);
  }
  points = std::move(kept);
}

}  // namespace

// ---- The union of one prepared pair -----------------------------------------------------------

// Works out the new entities of the union of two sides; nothing in the
// drawing changes until Apply.
class WeldUnion {
 public:
  WeldUnion(CHALVMerge& merge, CHALVMerge::Side& a, CHALVMerge::Side& b, const PlaneRotation& rotation, double depth)
      : merge_(merge), doc_(*merge.m_pDocument), a_(a), b_(b), rotation_(rotation), depth_(depth) {}

  int Run() {
    const unsigned ta = a_.type, tb = b_.type;
    bool built = false;
    if (ta == kEntCircleArc && tb == kEntCircleArc) {
      built = TwoCircles();
    } else if (ta == kEntVector && (tb == kEntCircleArc || tb == kEntEllipse)) {
      built = PolylineAndCurve();
    } else if (ta == kEntVector && tb == kEntVector) {
      built = TwoPolylines();
    } else if (ta == kEntEllipse && (tb == kEntCircleArc || tb == kEntEllipse)) {
      built = EllipseFirst();
    }
    if (!built || pieces_.empty()) return 0;
    return Apply();
  }

 private:
  bool TwoCircles() {
    const std::vector<PointRecord>& c1 = a_.points;
    const std::vector<PointRecord>& c2 = b_.points;
    const double r1 = Distance(c1[0], c1[1]), r2 = Distance(c2[0], c2[1]);
    const double d = Distance(c1[0], c2[0]);
    if (!(d > 0.0) || d > r1 + r2 || d < std::fabs(r1 - r2) || !(r1 > 0.0) || !(r2 > 0.0)) return false;
    const double along = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    const double half = std::sqrt(std::max(r1 * r1 - along * along, 0.0));
    const double ux = (c2[0].x - c1[0].x) / d, uy = (c2[0].y - c1[0].y) / d;
    const double mx = c1[0].x + along * ux, my = c1[0].y + along * uy;
    const PointRecord p = At(mx - half * uy, my + half * ux);
    const PointRecord q = At(mx + half * uy, my - half * ux);
    // Touching circles meet in one point: nothing to weld.
    if (Distance(p, q) < kSamePointTolerance) return false;
    auto arcOutside = [&](const std::vector<PointRecord>& own, const std::vector<PointRecord>& other) {
      if (PointInsideCircle(other, ArcMidpoint(own[0], p, q)))
        pieces_.push_back(ArcPiece(own, q, p));
      else
        pieces_.push_back(ArcPiece(own, p, q));
    };
    arcOutside(c1, c2);
    arcOutside(c2, c1);
    grouped_ = true;
    return true;
  }

  bool PolylineAndCurve() {
    const std::vector<PointRecord> ring = Ring(a_.points);
    Conic curve;
    if (!MakeConic(b_.type, b_.points, curve)) return false;
    std::vector<BoundaryItem> list = VertexList(ring);
    std::vector<PointRecord> onCurve;
    const std::vector<std::size_t> vertices = VertexPositions(list);
    for (std::size_t k = vertices.size() - 1; k-- > 0;) {
      // From the last edge back, so earlier positions stay valid.
      PointRecord found[2];
      const std::size_t u = vertices[k];
      const int n = curve.Crossings(list[u].point, list[vertices[k + 1]].point, found);
      for (int i = n - 1; i >= 0; --i) {
        InsertOnEdge(list, u, found[i]);
        onCurve.push_back(found[i]);
      }
    }
    DropRepeats(onCurve);
    if (onCurve.size() < 2) return false;
    std::vector<bool> kept(list.size() - 1);
    for (std::size_t k = 0; k + 1 < list.size(); ++k)
      kept[k] = !curve.Inside(CHALVMerge::Midpoint2D(list[k].point, list[k + 1].point));
    for (std::vector<PointRecord>& points : PiecesOf(list, kept)) pieces_.push_back({kEntVector, std::move(points)});
    AddOutsideArcs(
        curve, onCurve,
        [&](const PointRecord& mid) {
          return CHALVMerge::PointInPolygon(ring.data(), static_cast<std::int32_t>(ring.size()), mid.x, mid.y) == 0;
        },
        pieces_);
    grouped_ = true;
    return true;
  }

  // An ellipse and a circle or a second ellipse: the crossings of the
  // ellipse's outline (as it is drawn) with the other, at most
  // kMaxEllipseCrossings of them.
  bool EllipseFirst() {
    Conic first, second;
    if (!MakeConic(a_.type, a_.points, first) || !MakeConic(b_.type, b_.points, second)) return false;
    constexpr int kOutlineSegments = 36;  // 18 steps per half turn
    std::vector<PointRecord> crossings;
    PointRecord previous{};
    for (int k = 0; k <= kOutlineSegments; ++k) {
      const double t = kFullTurn * k / kOutlineSegments;
      const PointRecord onRound =
          At(first.centre.x + first.radius * std::cos(t), first.centre.y + first.radius * std::sin(t));
      const PointRecord point = first.FromRound(onRound);
      if (k > 0) {
        PointRecord found[2];
        const int n = second.Crossings(previous, point, found);
        crossings.insert(crossings.end(), found, found + n);
      }
      previous = point;
    }
    DropRepeats(crossings);
    if (crossings.size() < 2 || crossings.size() > static_cast<std::size_t>(CHALVMerge::kMaxEllipseCrossings))
      return false;
    const PointRecord centre = second.centre;
    auto angle = [&](const PointRecord& p) { return VectorAngle(p.x - centre.x, p.y - centre.y, nullptr); };
    std::stable_sort(crossings.begin(), crossings.end(),
                     [&](const PointRecord& p, const PointRecord& q) { return angle(p) < angle(q); });
    const std::size_t n = crossings.size();
    for (std::size_t i = 0; i < n; ++i) {
      const PointRecord& s = crossings[(i + n - 1) % n];
      const PointRecord& e = crossings[i];
      if (!first.Inside(second.Midpoint(s, e))) pieces_.push_back(second.Arc(s, e));
      if (!second.Inside(first.Midpoint(s, e))) pieces_.push_back(first.Arc(s, e));
    }
    grouped_ = true;
    return true;
  }

  // Puts the crossings of the two lists into both, as the intersection
  // codes of each pair of source edges say.
  bool CrossLists(std::vector<BoundaryItem>& first, std::vector<BoundaryItem>& second) {
    bool any = false;
    // Insertions go to the list after the walk, so edges keep their places.
    std::vector<std::pair<std::size_t, PointRecord>> intoFirst, intoSecond;
    const std::vector<std::size_t> v1 = VertexPositions(first), v2 = VertexPositions(second);
    for (std::size_t i = 0; i + 1 < v1.size(); ++i) {
      const PointRecord& u = first[v1[i]].point;
      const PointRecord& v = first[v1[i + 1]].point;
      for (std::size_t j = 0; j + 1 < v2.size(); ++j) {
        const PointRecord& s = second[v2[j]].point;
        const PointRecord& t = second[v2[j + 1]].point;
        double x = 0.0, y = 0.0;
        const int code = IntersectLines2D(u.x, u.y, v.x, v.y, s.x, s.y, t.x, t.y, &x, &y, 1);
        if (code > 0 && (code & 1)) {
          any = true;
          const int ends = code & 30;
          if (ends == 0) {
            intoFirst.push_back({v1[i], At(x, y)});
            intoSecond.push_back({v2[j], At(x, y)});
          }
          if (code & 4) intoSecond.push_back({v2[j], At(v.x, v.y)});
          if (code & 16) intoFirst.push_back({v1[i], At(t.x, t.y)});
        } else if (code < -1) {
          any = true;
          const int bits = -code - 1;
          if (bits & 2) {
            intoSecond.push_back({v2[j], At(u.x, u.y)});
            intoSecond.push_back({v2[j], CHALVMerge::Midpoint2D(u, t)});
          }
          if (bits & 4) {
            intoSecond.push_back({v2[j], At(v.x, v.y)});
            intoSecond.push_back({v2[j], CHALVMerge::Midpoint2D(v, t)});
          }
          if (bits & 8) {
            intoFirst.push_back({v1[i], At(s.x, s.y)});
            intoFirst.push_back({v1[i], CHALVMerge::Midpoint2D(s, v)});
          }
          if (bits & 16) {
            intoFirst.push_back({v1[i], At(t.x, t.y)});
            intoFirst.push_back({v1[i], CHALVMerge::Midpoint2D(t, v)});
          }
        }
      }
    }
    auto insertAll = [](std::vector<BoundaryItem>& list, std::vector<std::pair<std::size_t, PointRecord>>& items) {
      // From the last edge back, so earlier positions stay valid.
      std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (const auto& [at, point] : items) InsertOnEdge(list, at, point);
    };
    insertAll(first, intoFirst);
    insertAll(second, intoSecond);
    return any;
  }

  // Which edges of a list lie outside the other ring. An edge on the other
  // outline is kept by one side only where both outlines run the same way
  // round the union (their common stretch is outline), by neither where
  // they run against each other (it lies between the two shapes).
  static std::vector<bool> KeptEdges(const std::vector<BoundaryItem>& list, const std::vector<PointRecord>& other,
                                     double ownArea, double otherArea, bool keepShared) {
    std::vector<bool> kept(list.size() - 1);
    for (std::size_t k = 0; k + 1 < list.size(); ++k) {
      const PointRecord& u = list[k].point;
      const PointRecord& v = list[k + 1].point;
      const PointRecord mid = CHALVMerge::Midpoint2D(u, v);
      const std::int32_t edge = EdgeThrough(other, mid.x, mid.y);
      if (edge > 0) {
        const PointRecord& s = other[static_cast<std::size_t>(edge - 1)];
        const PointRecord& t = other[static_cast<std::size_t>(edge)];
        const double along = ((v.x - u.x) * (t.x - s.x) + (v.y - u.y) * (t.y - s.y)) * ownArea * otherArea;
        kept[k] = keepShared && along > 0.0;
      } else {
        kept[k] = CHALVMerge::PointInPolygon(other.data(), static_cast<std::int32_t>(other.size()), mid.x, mid.y) == 0;
      }
    }
    return kept;
  }

  bool TwoPolylines() {
    const std::vector<PointRecord> ring1 = Ring(a_.points), ring2 = Ring(b_.points);
    if (ring1.size() < 4 || ring2.size() < 4) return false;
    std::vector<BoundaryItem> list1 = VertexList(ring1), list2 = VertexList(ring2);
    if (!CrossLists(list1, list2)) return false;
    const double area1 = SignedArea2(ring1), area2 = SignedArea2(ring2);
    const std::vector<bool> kept1 = KeptEdges(list1, ring2, area1, area2, true);
    const std::vector<bool> kept2 = KeptEdges(list2, ring1, area2, area1, false);
    std::vector<std::vector<PointRecord>> pieces1 = PiecesOf(list1, kept1);
    std::vector<std::vector<PointRecord>> pieces2 = PiecesOf(list2, kept2);
    // The outlines only touch: the union is both of them as they are.
    if (pieces1.size() == 1 && pieces1.front().size() == list1.size() && pieces2.size() == 1 &&
        pieces2.front().size() == list2.size())
      return false;
    if (pieces1.size() + pieces2.size() > static_cast<std::size_t>(CHALVMerge::kMaxPieces)) return false;
    if (!AddPolylinePieces(a_, pieces1) || !AddPolylinePieces(b_, pieces2)) return false;
    // Pieces of a converted curve stay pieces in one group; the others are
    // joined into one outline.
    grouped_ = a_.curveSource >= 0 || b_.curveSource >= 0;
    chained_ = !grouped_;
    planes_ = a_.plane && b_.plane;
    return true;
  }

  // The pieces of one side: Vectors, or for a side converted from a curve,
  // curves of the source's kind again; false when the source could not be
  // read.
  bool AddPolylinePieces(const CHALVMerge::Side& side, std::vector<std::vector<PointRecord>>& pieces) {
    std::vector<PointRecord> source;
    if (side.curveSource >= 0) {
      PointWorkBuffer buffer;
      if (!buffer.IsValid()) return false;
      std::int32_t n = 0;
      doc_.GetEntityPoints(side.curveSource, buffer.data(), n, CHALVMerge::kMaxPoints);
      RotatePointsToPlane(buffer.data(), n, rotation_, 1, 0.0);
      source.assign(buffer.data(), buffer.data() + n);
    }
    for (std::vector<PointRecord>& points : pieces) {
      if (source.empty()) {
        pieces_.push_back({kEntVector, std::move(points)});
      } else if (side.curveType == kEntCurve) {
        pieces_.push_back({kEntCurve, RebuildCurvePoints(source, points)});
      } else {
        pieces_.push_back({kEntBezierCurve, RebuildBezierPoints(source, points)});
      }
    }
    return true;
  }

  // Marks the sources, adds the pieces (and joins them); on any failure
  // everything of the union is taken back and 0 returned.
  int Apply() {
    // A piece beyond what one entity holds leaves the pair unwelded.
    for (const Piece& piece : pieces_)
      if (piece.points.size() > static_cast<std::size_t>(CHALVMerge::kMaxPoints)) return 0;
    const std::size_t markedBefore = merge_.m_marked.size();
    const std::int32_t addedFrom = doc_.GetEntityCount();
    int group = 0;
    auto takeBack = [&] {
      merge_.RemoveFrom(addedFrom);
      for (std::size_t i = markedBefore; i < merge_.m_marked.size(); ++i) SetWorkMark(doc_, merge_.m_marked[i], false);
      merge_.m_marked.resize(markedBefore);
      if (group != 0) {
        doc_.FreeGroupId(group, 0);
        merge_.m_groupsTaken.pop_back();
      }
      return 0;
    };
    if (grouped_) {
      group = doc_.GetFreeGroupId();
      if (group <= 0) return 0;
      doc_.UseGroupId(group);
      merge_.m_groupsTaken.push_back(group);
    }
    PointWorkBuffer buffer;
    if (!buffer.IsValid()) return takeBack();
    std::vector<std::int32_t> added;
    for (const Piece& piece : pieces_) {
      if (piece.points.size() < 2) continue;
      const auto n = static_cast<std::int32_t>(piece.points.size());
      std::copy(piece.points.begin(), piece.points.end(), buffer.data());
      for (std::int32_t i = 0; i < n; ++i) buffer[i].z = depth_;
      RotatePointsFromPlane(buffer.data(), n, rotation_, 1, 0.0);
      if (doc_.AddEntity(piece.type, buffer.data(), n, std::string(), 1) != 1) return takeBack();
      const std::int32_t made = doc_.GetEntityCount() - 1;
      SetUndoMark(doc_, made, 1);
      if (group != 0) doc_.SetEntityGroup(made, static_cast<std::int16_t>(group));
      added.push_back(made);
    }
    if (chained_ && !Join(added)) return takeBack();

    // The union stands: its sources go at the commit.
    for (const CHALVMerge::Side* side : {&a_, &b_}) {
      merge_.MarkForDeletion(side->entity);
      if (side->curveSource >= 0) merge_.MarkForDeletion(side->curveSource);
    }
    if (CHALVView* view = merge_.m_pView) {
      for (const CHALVMerge::Side* side : {&a_, &b_}) {
        view->DrawEntityInViews(side->curveSource >= 0 ? side->curveSource : side->entity, 1, 1, 0);
      }
      for (std::int32_t e = addedFrom; e < doc_.GetEntityCount(); ++e) view->DrawEntityInViews(e, 0, 0, 0);
    }
    return 1;
  }

  // Joins the added pieces into one outline (a plane when both sides were
  // planes); the joined pieces go.
  bool Join(const std::vector<std::int32_t>& added) {
    if (added.empty()) return false;
    CHALVApp* app = HalvApp();
    const std::int32_t message = app ? app->m_nExtraMessageId : 0;
    // The collector clears every working mark and deletes what it joined
    // by that mark: the marks of the command wait meanwhile.
    for (std::int32_t e : merge_.m_marked) SetWorkMark(doc_, e, false);
    CHALVChain chain(&doc_);
    chain.SetCallerKeepsUndo(true);
    const std::int32_t before = doc_.GetEntityCount();
    EntityRecord lastPiece{};
    doc_.GetEntityRecord(added.back(), lastPiece);
    const std::int32_t lastSerial = lastPiece.serial;
    const unsigned mode = kChainEntityList | (planes_ ? kChainPlanes : 0u);
    const int ok = chain.CollectChain(added.data(), static_cast<std::int32_t>(added.size()), mode, 0);
    // Pieces the collector joined but could not delete still carry the mark.
    bool leftOver = false;
    for (std::int32_t e = added.front(); e < doc_.GetEntityCount(); ++e)
      leftOver = leftOver || (doc_.GetEntityFlags(e) & kMarkWork) != 0;
    merge_.RestoreDeletionMarks();
    if (app) app->m_nExtraMessageId = message;
    if (!ok || leftOver) return false;
    // Nothing was joined when the last piece is still the table's last.
    EntityRecord last{};
    doc_.GetEntityRecord(doc_.GetEntityCount() - 1, last);
    if (doc_.GetEntityCount() == before && last.serial == lastSerial) return !planes_;
    for (std::int32_t e = added.front(); e < doc_.GetEntityCount(); ++e) SetUndoMark(doc_, e, 1);
    return true;
  }

  CHALVMerge& merge_;
  CHALVDoc& doc_;
  CHALVMerge::Side& a_;
  CHALVMerge::Side& b_;
  PlaneRotation rotation_;
  double depth_;
  std::vector<Piece> pieces_;
  bool grouped_ = false;
  bool chained_ = false;
  bool planes_ = false;
};

// ---- The command object -------------------------------------------------------------------------

CHALVMerge::CHALVMerge(CHALVDoc* document)
    : m_pDocument(document), m_pView(document ? document->ActiveDrawingView() : nullptr) {}

PointRecord CHALVMerge::Midpoint2D(const PointRecord& p, const PointRecord& q) {
  return At((p.x + q.x) / 2.0, (p.y + q.y) / 2.0);
}

int CHALVMerge::PointInPolygon(const PointRecord* points, std::int32_t count, double x, double y) {
  if (!points || count < 1) return 0;
  const PointRecord point = At(x, y);
  std::vector<PointRecord> ring(points, points + count);
  if (count < kMaxPoints && (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
    ring.push_back(ring.front());
  int crossings = 0;
  for (std::size_t k = 1; k < ring.size(); ++k) {
    const PointRecord& p = ring[k - 1];
    const PointRecord& q = ring[k];
    if (PointOnSegmentRay(p, q, point) || PointOnSegmentRay(q, p, point)) return 1;
    if ((p.x > x) == (q.x > x)) continue;
    const double yAt = p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
    if (yAt > y) ++crossings;
  }
  return crossings % 2;
}

int CHALVMerge::IsClosedShape(const EntityRecord& record, const PointRecord* points, std::int32_t count) {
  if (!points || count < 1) return 0;
  switch (record.entityType) {
    case kEntVector:
    case kEntPlane: {
      const double dx = std::fabs(points[0].x - points[count - 1].x);
      const double dy = std::fabs(points[0].y - points[count - 1].y);
      return dx < kClosedDistance && dy < kClosedDistance && dx * dy < kClosedProduct ? 1 : 0;
    }
    case kEntCircleArc:
      if (count < 3) return 0;
      return std::fabs(points[1].x - points[2].x) < kFullCircleTolerance &&
                     std::fabs(points[1].y - points[2].y) < kFullCircleTolerance
                 ? 1
                 : 0;
    case kEntEllipse:
      return 1;
    default:
      return 0;
  }
}

int CHALVMerge::CommonPlane(std::int32_t first, std::int32_t second, PlaneRotation& rotation, double& depth) {
  CHALVDoc& doc = *m_pDocument;
  CHALVApp* app = HalvApp();
  auto fail = [&](std::int32_t message) {
    if (app) app->m_nExtraMessageId = message;
    return 0;
  };
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return 0;
  std::int32_t n = 0;
  doc.GetEntityPoints(first, buffer.data(), n, kMaxPoints);
  if (n < 3) return fail(kMsgNoPlane);
  const PointRecord* p = buffer.data();
  std::int32_t found[3] = {-1, -1, -1};
  for (std::int32_t i = 0; i < n && found[0] < 0; ++i)
    for (std::int32_t j = i + 1; j < n && found[0] < 0; ++j)
      for (std::int32_t k = j + 1; k < n; ++k) {
        const double ax = p[j].x - p[i].x, ay = p[j].y - p[i].y, az = p[j].z - p[i].z;
        const double bx = p[k].x - p[i].x, by = p[k].y - p[i].y, bz = p[k].z - p[i].z;
        const bool qualifies =
            by != 0.0 ? (bx * ay != ax * by || by * az != ay * bz) : (bx * az != ax * bz);
        if (qualifies) {
          found[0] = i;
          found[1] = j;
          found[2] = k;
          break;
        }
      }
  if (found[0] < 0) return fail(kMsgNoPlane);
  double nx = 0.0, ny = 0.0, nz = 0.0;
  if (PlaneNormalFrom3Points(p[found[0]], p[found[1]], p[found[2]], &nx, &ny, &nz, 0) != 0) return 0;
  PlaneRotationFromNormal(nx, ny, nz, &rotation, 1);
  RotatePointsToPlane(buffer.data(), n, rotation, 1, 0.0);
  const double planeZ = buffer[0].z;
  auto offPlane = [&](std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
      if (std::fabs(buffer[i].z - planeZ) > kPlaneDepthTolerance) return true;
    return false;
  };
  if (offPlane(n)) return fail(kMsgNotSamePlane);
  doc.GetEntityPoints(second, buffer.data(), n, kMaxPoints);
  if (n < 3) return fail(kMsgNoPlane);
  RotatePointsToPlane(buffer.data(), n, rotation, 1, 0.0);
  if (offPlane(n)) return fail(kMsgNotSamePlane);
  depth = buffer[0].z;
  return 1;
}

void CHALVMerge::MarkForDeletion(std::int32_t entity) {
  if (entity < 0 || entity >= m_pDocument->GetEntityCount() || IsMarked(*m_pDocument, entity)) return;
  SetWorkMark(*m_pDocument, entity, true);
  m_marked.push_back(entity);
}

void CHALVMerge::RestoreDeletionMarks() {
  for (std::int32_t e : m_marked) SetWorkMark(*m_pDocument, e, true);
}

void CHALVMerge::RemoveFrom(std::int32_t first) {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t count = doc.GetEntityCount();
  if (first >= count) return;
  std::erase_if(m_marked, [&](std::int32_t e) { return e >= first; });
  // The entities are the table's last, their points the last points: they
  // are dropped without a work block, so taking back needs no memory.
  std::int32_t points = doc.GetPointCount();
  for (std::int32_t e = first; e < count; ++e) {
    const std::int32_t at = doc.GetEntityFirstPoint(e);
    if (at >= 0) points = std::min(points, at);
  }
  doc.DropEntitiesFrom(first, points, doc.Strings().GetLastUsedByte());
  doc.NoteExtentsChanged();
}

void CHALVMerge::RollBack(std::int32_t startCount) {
  CHALVDoc& doc = *m_pDocument;
  RemoveFrom(startCount);
  for (std::int32_t e : m_marked) SetWorkMark(doc, e, false);
  m_marked.clear();
  for (int group : m_groupsTaken) doc.FreeGroupId(group, 0);
  m_groupsTaken.clear();
}

bool CHALVMerge::Commit(std::int32_t startCount) {
  CHALVDoc& doc = *m_pDocument;
  RestoreDeletionMarks();
  std::vector<std::int32_t> sources;
  for (std::int32_t e : m_marked)
    if (e < startCount) sources.push_back(e);
  std::sort(sources.begin(), sources.end());
  if (sources.empty() && doc.GetEntityCount() == startCount) return true;

  // The step: older entities and copies one step older, the new entities
  // the newest step. Each source is copied as it was before the step.
  std::vector<std::int8_t> marksBefore(static_cast<std::size_t>(startCount));
  for (std::int32_t e = 0; e < startCount; ++e) marksBefore[static_cast<std::size_t>(e)] = static_cast<std::int8_t>(GetUndoMark(doc, e));
  FinishDrawingStep(doc, startCount, true);
  const auto takeBackStep = [&] {
    TrimUndoStore(doc, 1);
    TakeBackStepOpening(doc);
    for (std::int32_t e = 0; e < startCount; ++e) SetUndoMark(doc, e, marksBefore[static_cast<std::size_t>(e)]);
    RollBack(startCount);
    doc.m_nUndoSteps = doc.UndoTables().entityCount > 0 ? 1 : 0;
    return false;
  };
  for (std::int32_t e : sources) {
    const int aged = GetUndoMark(doc, e);
    SetUndoMark(doc, e, marksBefore[static_cast<std::size_t>(e)]);
    SetWorkMark(doc, e, false);
    const int copied = SaveEntityToUndo(doc, e);
    SetWorkMark(doc, e, true);
    SetUndoMark(doc, e, aged);
    if (!copied) return takeBackStep();
  }
  const std::int32_t expected = doc.GetEntityCount() - static_cast<std::int32_t>(m_marked.size());
  doc.DeleteMarkedEntities(kMarkWork, 1);
  if (doc.GetEntityCount() != expected) return takeBackStep();
  m_marked.clear();
  m_groupsTaken.clear();
  doc.m_nUndoSteps = 1;
  return true;
}

bool CHALVMerge::ChainGroup(Side& side) {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t group = GroupOf(side.record);
  if (group == 0) return true;
  std::vector<std::int32_t> members;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (IsMarked(doc, e)) continue;
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (GroupOf(r) == group) members.push_back(e);
  }
  if (members.size() < 2) return true;
  CHALVApp* app = HalvApp();
  const std::int32_t message = app ? app->m_nExtraMessageId : 0;
  const std::int32_t before = doc.GetEntityCount();
  int ok = 0;
  {
    // The collector clears every working mark; the command's come back.
    for (std::int32_t e : m_marked) SetWorkMark(doc, e, false);
    CHALVChain chain(&doc);
    chain.SetCallerKeepsUndo(true);
    ok = chain.CollectChain(members.data(), static_cast<std::int32_t>(members.size()), kChainGroupMode, 1);
    RestoreDeletionMarks();
  }
  if (app) app->m_nExtraMessageId = message;
  // The group counts as chained only when it became one entity.
  if (!ok || doc.GetEntityCount() != before + 1) {
    RemoveFrom(before);
    return false;
  }
  for (std::int32_t e : members) MarkForDeletion(e);
  side.entity = before;
  doc.GetEntityRecord(side.entity, side.record);
  side.type = side.record.entityType == kEntPlane ? unsigned{kEntVector} : unsigned{side.record.entityType};
  return true;
}

bool CHALVMerge::ConvertCurve(Side& side, const PlaneRotation& rotation, double depth) {
  CHALVDoc& doc = *m_pDocument;
  const unsigned type = side.record.entityType;
  if (type != kEntCurve && type != kEntBezierCurve) return true;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return false;
  std::int32_t n = 0;
  doc.GetEntityPoints(side.entity, buffer.data(), n, kMaxPoints);
  int count = n;
  if (type == kEntCurve) {
    ExpandSplineCurve(buffer.data(), count, nullptr, kCurveStepBudget);
  } else if (!ExpandBezierChain(buffer.data(), count, kBezierPointsAsked)) {
    return false;
  }
  count = std::clamp(count, 0, static_cast<int>(kMaxPoints));
  if (count < 2) return false;
  RotatePointsToPlane(buffer.data(), count, rotation, 1, 0.0);
  for (int i = 0; i < count; ++i) buffer[i].z = depth;
  RotatePointsFromPlane(buffer.data(), count, rotation, 1, 0.0);
  if (doc.AddEntity(kEntVector, buffer.data(), count, std::string(), 1) != 1) return false;
  side.curveSource = side.entity;
  side.curveType = type;
  side.entity = doc.GetEntityCount() - 1;
  doc.GetEntityRecord(side.entity, side.record);
  side.type = kEntVector;
  return true;
}

int CHALVMerge::Union(Side& a, Side& b, const PlaneRotation& rotation, double depth) {
  return WeldUnion(*this, a, b, rotation, depth).Run();
}

int CHALVMerge::WeldPair(int commandId, PointRecord* /*points*/, std::int32_t /*count*/, int /*drawFlag*/,
                         std::int32_t first, std::int32_t second) {
  m_replacedFirst = m_replacedSecond = -1;
  CHALVDoc& doc = *m_pDocument;
  if ((commandId & 0xFFFF) != kCmdSelectionWeld || first == second) return 0;
  if (first < 0 || second < 0 || first >= doc.GetEntityCount() || second >= doc.GetEntityCount()) return 0;
  PlaneRotation rotation{};
  double depth = 0.0;
  if (!CommonPlane(first, second, rotation, depth)) {
    m_nContinue = 0;
    return 0;
  }
  Side a, b;
  for (auto [side, entity] : {std::pair{&a, first}, std::pair{&b, second}}) {
    side->entity = entity;
    doc.GetEntityRecord(entity, side->record);
    side->plane = side->record.entityType == kEntPlane;
    side->type = side->plane ? unsigned{kEntVector} : unsigned{side->record.entityType};
  }
  // A group that could not be chained leaves the pair unwelded; one that
  // was chained stays so (its members go at the commit).
  const bool chainedA = ChainGroup(a);
  if (a.entity != first) m_replacedFirst = a.entity;
  if (!chainedA || !ChainGroup(b)) return 0;
  if (b.entity != second) m_replacedSecond = b.entity;

  const std::int32_t workFrom = doc.GetEntityCount();
  if (!ConvertCurve(a, rotation, depth) || !ConvertCurve(b, rotation, depth)) {
    RemoveFrom(workFrom);
    return 0;
  }
  // A polyline first, an ellipse before a circle.
  const bool firstIsLine = a.type == kEntVector;
  if ((b.type == kEntVector && !firstIsLine) || (b.type == kEntEllipse && a.type == kEntCircleArc)) std::swap(a, b);

  PointWorkBuffer buffer;
  if (!buffer.IsValid()) {
    RemoveFrom(workFrom);
    return 0;
  }
  for (Side* side : {&a, &b}) {
    std::int32_t n = 0;
    doc.GetEntityPoints(side->entity, buffer.data(), n, kMaxPoints);
    RotatePointsToPlane(buffer.data(), n, rotation, 1, 0.0);
    side->points.assign(buffer.data(), buffer.data() + n);
  }
  int welded = 0;
  EntityRecord asSeenA = a.record, asSeenB = b.record;
  asSeenA.entityType = static_cast<std::uint8_t>(a.type);
  asSeenB.entityType = static_cast<std::uint8_t>(b.type);
  if (a.points.size() >= 2 && b.points.size() >= 2 &&
      IsClosedShape(asSeenA, a.points.data(), static_cast<std::int32_t>(a.points.size())) &&
      IsClosedShape(asSeenB, b.points.data(), static_cast<std::int32_t>(b.points.size())))
    welded = Union(a, b, rotation, depth);
  if (!welded) RemoveFrom(workFrom);
  return welded;
}

int CHALVMerge::WeldSelection(int commandId, PointRecord* points, std::int32_t count, int /*argument*/) {
  if ((commandId & 0xFFFF) != kCmdSelectionWeld || !m_pDocument) return 0;
  CHALVDoc& doc = *m_pDocument;
  m_nContinue = 1;
  AnimatedWaitCursorScope cursor(HalvApp());
  // A working mark is never carried over from elsewhere: what another
  // command left marked is not this command's to delete.
  doc.ClearSelection(kMarkWork);
  m_marked.clear();
  m_groupsTaken.clear();

  std::vector<std::int32_t> list;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const unsigned type = doc.GetEntityType(e);
    if ((doc.GetEntityFlags(e) & kMarkSelected) &&
        (type == kEntPlane || IsCurveEntityType(static_cast<int>(type))))
      list.push_back(e);
  }
  doc.DrawSelectionHandles(2);
  const std::int32_t startCount = doc.GetEntityCount();

  for (std::size_t i = 0; i < list.size(); ++i) {
    if (IsMarked(doc, list[i])) continue;
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      if (IsMarked(doc, list[i])) break;
      if (IsMarked(doc, list[j]) || list[j] == list[i]) continue;
      const std::int32_t groupA = doc.GetEntityGroup(list[i]) & 0x3FFF;
      const std::int32_t groupB = doc.GetEntityGroup(list[j]) & 0x3FFF;
      if (groupA != 0 && groupA == groupB) continue;
      if (WeldPair(commandId, points, count, 1, list[i], list[j]) == 1) {
        list[i] = list[j] = doc.GetEntityCount() - 1;
        continue;
      }
      if (m_replacedFirst >= 0) list[i] = m_replacedFirst;
      if (m_replacedSecond >= 0) list[j] = m_replacedSecond;
      if (m_nContinue == 0) {
        // What was welded before stands; the command stops.
        Commit(startCount);
        doc.RebuildSelectionList();
        doc.DrawSelectionHandles(1);
        return 0;
      }
    }
  }
  if (!Commit(startCount)) {
    doc.RebuildSelectionList();
    doc.DrawSelectionHandles(1);
    return 0;
  }
  doc.RebuildSelectionList();
  doc.ClearSelection(1);
  return 1;
}
