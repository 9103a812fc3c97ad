/*
 * Turns a polygon ring into the list of edges that cross one pixel row after another.
 * BuildEdgeTable sorts the edges into parallel arrays, from which AddStarting takes them through
 * edgeCounter_; that counter only moves forward until BeginActiveEdges resets it, so rows must
 * come in rising order. Insert places each starting edge in active_ by x. The points and
 * attributes are not kept here, so the same arrays must be passed with every call for one ring.
 */
#include "render/edgetable.h"

#include <cmath>
#include <cstring>

namespace render {

namespace {

constexpr double kFlat = 0.00001;

EdgeKind Classify(const PointRecord& a, const PointRecord& b) {
  if (std::fabs(a.y - b.y) < kFlat) return kEdgeHorizontal;
  return b.y <= a.y ? kEdgeDescending : kEdgeAscending;
}

// Whether scanline y lies in the edge's active range (lower end in, upper
// end out).
bool ActiveOn(const PointRecord& a, const PointRecord& b, EdgeKind kind, double y) {
  // The half-open range makes a vertex shared by two rising edges count once: with edges from y 2
  // to 5 and from 5 to 9, row 5 belongs to the second alone.
  if (kind == kEdgeAscending) return a.y <= y && y < b.y;
  if (kind == kEdgeDescending) return b.y <= y && y < a.y;
  return false;
}

}  // namespace

bool EdgeLists::BuildEdgeTable(const PointRecord* points, int count) {
  edgeCount_ = 0;
  activeCount_ = 0;
  edgeCounter_ = 0;
  if (count < 2) return true;
  const auto edges = static_cast<std::size_t>(count - 1);
  // active_ gets one slot more than there are edges, so Insert can add an entry without growing
  // it.
  if (!start_.Resize(edges) || !kind_.Resize(edges) || !key_.Resize(edges) ||
      !active_.Resize(static_cast<std::size_t>(count)))
    return false;
  for (int i = 0; i < count - 1; ++i) {
    const PointRecord& a = points[i];
    const PointRecord& b = points[i + 1];
    const EdgeKind kind = Classify(a, b);
    // The key is the y of the lower end. Horizontal edges are sorted in as well, but AddStarting
    // passes over them.
    double key = kind == kEdgeAscending ? a.y : b.y;
    if (kind == kEdgeHorizontal && i == 0) key = a.y;
    // After every entry of a key not above it: equal keys keep edge order.
    int at = edgeCount_;
    // With keys 1, 3, 3, 7 and a new 3, the search goes from 0..4 to 3..4 to 3..3, so the edge
    // lands behind both equal keys.
    int lo = 0, hi = edgeCount_;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (key_[static_cast<std::size_t>(mid)] <= key) lo = mid + 1;
      else hi = mid;
    }
    at = lo;
    const auto move = static_cast<std::size_t>(edgeCount_ - at);
    if (move > 0) {
      std::memmove(&start_[static_cast<std::size_t>(at) + 1], &start_[static_cast<std::size_t>(at)], move * sizeof(std::int32_t));
      std::memmove(&kind_[static_cast<std::size_t>(at) + 1], &kind_[static_cast<std::size_t>(at)], move * sizeof(std::int32_t));
      std::memmove(&key_[static_cast<std::size_t>(at) + 1], &key_[static_cast<std::size_t>(at)], move * sizeof(double));
    }
    start_[static_cast<std::size_t>(at)] = i;
    kind_[static_cast<std::size_t>(at)] = kind;
    key_[static_cast<std::size_t>(at)] = key;
    ++edgeCount_;
  }
  return true;
}

// Goes behind entries of equal x, and needs active_ to be sorted already.
void EdgeLists::Insert(const ActiveEdge& entry) {
  int at = 0;
  while (at < activeCount_ && active_[static_cast<std::size_t>(at)].x <= entry.x) ++at;
  const auto move = static_cast<std::size_t>(activeCount_ - at);
  if (move > 0)
    std::memmove(static_cast<void*>(&active_[static_cast<std::size_t>(at) + 1]), &active_[static_cast<std::size_t>(at)],
                 move * sizeof(ActiveEdge));
  active_[static_cast<std::size_t>(at)] = entry;
  ++activeCount_;
}

void EdgeLists::AddStarting(const PointRecord* points, int y, const Attribute3* attributes) {
  while (edgeCounter_ < edgeCount_ && key_[static_cast<std::size_t>(edgeCounter_)] <= y) {
    const int position = edgeCounter_++;
    const auto kind = static_cast<EdgeKind>(kind_[static_cast<std::size_t>(position)]);
    if (kind == kEdgeHorizontal) continue;
    const int i = start_[static_cast<std::size_t>(position)];
    // An edge can lie wholly between two rows: one from y 3.2 to 3.8 is first met at row 4, where
    // it has already ended, and is dropped for good.
    if (!ActiveOn(points[i], points[i + 1], kind, y)) continue;
    const int lower = kind == kEdgeAscending ? i : i + 1;
    const int upper = kind == kEdgeAscending ? i + 1 : i;
    const PointRecord& l = points[lower];
    const PointRecord& u = points[upper];
    const double dy = u.y - l.y;
    const double t = y - l.y;
    ActiveEdge e{};
    e.edge = position;
    e.xStep = (u.x - l.x) / dy;
    e.depthStep = (u.z - l.z) / dy;
    // The values are taken at the row itself, not at the vertex: from (10, 3.5) to (16, 6.5), row
    // 4 gives t = 0.5, dy = 3, x = 11 and an xStep of 2. Skipping horizontal edges keeps dy away
    // from zero.
    e.x = l.x + t * (u.x - l.x) / dy;
    e.depth = l.z + t * (u.z - l.z) / dy;
    if (attributes) {
      for (int k = 0; k < 3; ++k) {
        const double al = attributes[lower].v[k];
        const double au = attributes[upper].v[k];
        e.attribute.v[k] = al + t * (au - al) / dy;
        e.attributeStep.v[k] = (au - al) / dy;
      }
    }
    Insert(e);
  }
}

// Only the values are scaled, not their steps, so the next row adds its step to the normalised
// vector. A vector of almost no length stays as it is, which avoids dividing by zero.
void EdgeLists::Normalise() {
  for (int i = 0; i < activeCount_; ++i) {
    double* a = active_[static_cast<std::size_t>(i)].attribute.v;
    const double square = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    if (square <= 0.0) continue;
    const double length = std::sqrt(square);
    if (length < 0.00001) continue;
    a[0] /= length, a[1] /= length, a[2] /= length;
  }
}

void EdgeLists::BeginActiveEdges(const PointRecord* points, int count, int y, const Attribute3* attributes,
                                 bool normalise) {
  (void)count;
  activeCount_ = 0;
  edgeCounter_ = 0;
  AddStarting(points, y, attributes);
  if (normalise) Normalise();
}

void EdgeLists::NextActiveEdges(const PointRecord* points, int count, int y, const Attribute3* attributes,
                                bool normalise) {
  (void)count;
  // Running from the back lets an entry be removed without skipping one, since those that move
  // down have already been handled.
  for (int k = activeCount_ - 1; k >= 0; --k) {
    ActiveEdge& e = active_[static_cast<std::size_t>(k)];
    const int i = start_[static_cast<std::size_t>(e.edge)];
    const bool ends = kind_[static_cast<std::size_t>(e.edge)] == kEdgeAscending ? points[i + 1].y <= y : points[i].y <= y;
    if (ends) {
      const auto move = static_cast<std::size_t>(activeCount_ - 1 - k);
      if (move > 0)
        std::memmove(static_cast<void*>(&active_[static_cast<std::size_t>(k)]), &active_[static_cast<std::size_t>(k) + 1],
                     move * sizeof(ActiveEdge));
      --activeCount_;
      continue;
    }
    e.x += e.xStep;
    e.depth += e.depthStep;
    for (int c = 0; c < 3; ++c) e.attribute.v[c] += e.attributeStep.v[c];
  }
  // The largest x of positions 0..k moves to k; of equal ones the first
  // found, and position k itself unless an earlier one is strictly larger.
  for (int k = activeCount_ - 1; k >= 1; --k) {
    int largest = k;
    for (int j = 0; j < k; ++j)
      if (active_[static_cast<std::size_t>(j)].x > active_[static_cast<std::size_t>(largest)].x) largest = j;
    if (largest == k) continue;
    // The copy is needed because the move below overwrites this entry.
    const ActiveEdge moved = active_[static_cast<std::size_t>(largest)];
    std::memmove(static_cast<void*>(&active_[static_cast<std::size_t>(largest)]),
                 &active_[static_cast<std::size_t>(largest) + 1],
                 static_cast<std::size_t>(k - largest) * sizeof(ActiveEdge));
    active_[static_cast<std::size_t>(k)] = moved;
  }
  // New edges come last: they are computed for row y already and must not be stepped, and Insert
  // needs the order restored by the sort above.
  AddStarting(points, y, attributes);
  if (normalise) Normalise();
}

}  // namespace render
