#include "view/draw/wideline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/plane.h"
#include "core/saturate.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/memory/memory.h"
#include "view/draw/clip.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

// How far a mitre may reach from the offset end, in distances.
constexpr double kMitreLimit = 1.5;

// Source points per piece: each segment adds at most two points to an offset
// list (three for the first), and a closed ring one more, so a piece of this
// many points keeps both lists inside kWideOutlinePoints.
constexpr int kPiecePoints = kWideOutlinePoints / 2 - 4;

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

// Offset of segment a-b by d to the left of its direction.
void OffsetSegment(const PointRecord& a, const PointRecord& b, double d, PointRecord& a1, PointRecord& b1) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double c, s;
  if (dy == 0.0) {  // along an axis the cosine and sine are exact
    c = dx < 0.0 ? -1.0 : 1.0;
    s = 0.0;
  } else if (dx == 0.0) {
    c = 0.0;
    s = dy < 0.0 ? -1.0 : 1.0;
  } else {
    const double angle = VectorAngle(dx, dy, nullptr);
    c = std::cos(angle);
    s = std::sin(angle);
  }
  // In the frame where a is the origin and b lies on +x, both ends move to
  // y = d; then back.
  const double length = dx * c + dy * s;
  a1 = a;
  b1 = b;
  a1.x = a.x - d * s;
  a1.y = a.y + d * c;
  b1.x = a.x + length * c - d * s;
  b1.y = a.y + length * s + d * c;
}

void MoveToward(PointRecord& p, double t, double x, double y) {
  p.x += t * (x - p.x);
  p.y += t * (y - p.y);
}

// One movable block holding the two offset lists and the polygon of the
// filled form, locked for one call.
class WideLineBlock {
 public:
  static constexpr std::size_t kListBytes = sizeof(PointRecord) * kWideOutlinePoints;
  static constexpr int kPolygonPoints = 2 * kWideOutlinePoints + 1;

  WideLineBlock()
      : block_(platform::MemAllocWithRetry(platform::kMemMoveable | platform::kMemZeroInit,
                                           2 * kListBytes + sizeof(platform::IntPoint) * kPolygonPoints)),
        lock_(block_.get()),
        base_(lock_.get()) {}

  bool ok() const { return base_ != nullptr; }
  PointRecord* left() const { return reinterpret_cast<PointRecord*>(base_); }
  PointRecord* right() const { return reinterpret_cast<PointRecord*>(base_ + kListBytes); }
  platform::IntPoint* polygon() const { return reinterpret_cast<platform::IntPoint*>(base_ + 2 * kListBytes); }

 private:
  // Declared in this order: unlocked before it is freed.
  platform::MemBlockOwner block_;
  platform::MemLockGuard<std::uint8_t> lock_;
  std::uint8_t* base_;
};

// Removes every point whose x and y equal those of the point before it.
int RemoveRepeatedPoints(PointRecord* points, int count) {
  if (count <= 0) return 0;
  int n = 1;
  for (int i = 1; i < count; ++i)
    if (!SameXY(points[i], points[n - 1])) points[n++] = points[i];
  return n;
}

// Builds the offset list of points[0 .. n) at distance d (closed: joined at
// the closing vertex too). Returns the list's length.
int BuildOffsetList(const PointRecord* p, int n, bool closed, double d, PointRecord* list) {
  int length = 0;
  PointRecord joint[4];
  for (int j = 0; j + 1 < n; ++j) {
    const PointRecord& next = j + 2 < n ? p[j + 2] : p[j + 1];
    int k = 0;
    OffsetSegmentWithJoin(p[j], p[j + 1], next, joint, d, k);
    if (j == 0) {
      std::memcpy(list, joint, sizeof(PointRecord) * static_cast<std::size_t>(k));
      length = k;
    } else {
      // The joined start of this segment is already the list's last point
      // but one; the raw end of the previous segment gives way to it.
      --length;
      std::memcpy(list + length, joint + 1, sizeof(PointRecord) * static_cast<std::size_t>(k - 1));
      length += k - 1;
    }
  }
  if (closed && length >= 2) {
    int k = 0;
    OffsetSegmentWithJoin(p[n - 2], p[0], p[1], joint, d, k);
    if (k == 4) {
      // A cut join: the ring starts at the joined start of the first
      // segment, ends at the joined end of the last one and is closed by
      // repeating its start, which keeps it untwisted.
      list[0] = joint[2];
      list[length - 1] = joint[1];
      list[length++] = joint[2];
    } else {
      list[0] = joint[1];
      list[length - 1] = joint[1];
    }
  }
  return length;
}

// Draws the polygon into dc with the winding fill mode.
void FillPolygon(platform::DeviceContext* dc, const platform::IntPoint* points, int count) {
  if (!dc) return;
  const int oldMode = dc->SetPolyFillMode(platform::kWinding);
  dc->Polygon(points, count);
  dc->SetPolyFillMode(oldMode);
}

// The filled form: one polygon of the left list and the reversed right list
// per target; the lists are in view coordinates.
void DrawFilledBand(platform::DeviceContext* dc, const EntityDrawState& state, const PointRecord* left, int nl,
                    const PointRecord* right, int nr, platform::IntPoint* polygon) {
  int n = 0;
  for (int i = 0; i < nl; ++i)
    polygon[n++] = {SaturateToInt32(left[i].x), SaturateToInt32(left[i].y)};
  for (int i = nr - 1; i >= 0; --i)
    polygon[n++] = {SaturateToInt32(right[i].x), SaturateToInt32(right[i].y)};
  polygon[n++] = polygon[0];
  FillPolygon(dc, polygon, n);
  if (!state.backBufferDC && !state.secondTargetDC) return;
  for (int i = 0; i < n; ++i) {
    polygon[i].x -= state.originX;
    polygon[i].y -= state.originY;
  }
  FillPolygon(state.backBufferDC, polygon, n);
  FillPolygon(state.secondTargetDC, polygon, n);
}

void DrawSegment(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, const PointRecord& a,
                 const PointRecord& b) {
  PointRecord pair[2] = {a, b};
  DrawProjectedPolyline(context, dc, view, pair, 2, 0, 0);
}

// The outline form: the two offset outlines and, on an open band, the caps
// the caller asks for (in drawing units).
void DrawOutlineBand(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* left,
                     int nl, PointRecord* right, int nr, bool closed, int caps) {
  for (int i = 0; i < nl; ++i) left[i].z = 0.0;
  for (int i = 0; i < nr; ++i) right[i].z = 0.0;
  if (!closed) {
    if (caps & kCapStart) DrawSegment(context, dc, view, left[0], right[0]);
    if (caps & kCapEnd) DrawSegment(context, dc, view, left[nl - 1], right[nr - 1]);
  }
  DrawProjectedPolyline(context, dc, view, left, nl, 0, 0);
  DrawProjectedPolyline(context, dc, view, right, nr, 0, 0);
}

}  // namespace

int PointInBox2D(double x1, double y1, double x2, double y2, double x, double y) {
  const bool inX = (x >= x1 && x <= x2) || (x >= x2 && x <= x1);
  const bool inY = (y >= y1 && y <= y2) || (y >= y2 && y <= y1);
  return inX && inY ? 1 : 0;
}

int OffsetSegmentWithJoin(const PointRecord& p, const PointRecord& q, const PointRecord& r, PointRecord* out,
                          double d, int& outCount) {
  PointRecord p1, q1;
  OffsetSegment(p, q, d, p1, q1);
  out[0] = p1;
  out[1] = q1;
  outCount = 2;
  if (SameXY(r, q)) return 1;

  PointRecord q2, r2;
  OffsetSegment(q, r, d, q2, r2);
  double x = 0.0, y = 0.0;
  if (IntersectLines2D(p1.x, p1.y, q1.x, q1.y, q2.x, q2.y, r2.x, r2.y, &x, &y, 0) < 0) {
    q2.x = q1.x;
    q2.y = q1.y;
  } else {
    const double limit = kMitreLimit * std::fabs(d);
    const double reach = std::hypot(x - q1.x, y - q1.y);
    if (PointInBox2D(p1.x, p1.y, q1.x, q1.y, x, y) || reach <= limit) {
      q1.x = q2.x = x;
      q1.y = q2.y = y;
    } else {
      const double t = limit / reach;
      MoveToward(q1, t, x, y);
      MoveToward(q2, t, x, y);
    }
  }
  out[1] = q1;
  if (q1.x != q2.x || q1.y != q2.y) {
    out[2] = q2;
    out[3] = r2;
    outCount = 4;
  } else {
    out[2] = r2;
    outCount = 3;
  }
  return 1;
}

int DrawWidePolyline(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count) {
  if (!view || !points || count <= 0) return 1;
  CHALVDoc* doc = view->GetDocument();
  EntityDrawState* drawState = context.state;
  if (!drawState) return 0;
  EntityDrawState& state = *drawState;
  const double scale = view->GetScale();
  if (!doc || !doc->m_n2DDrawing || !(scale > 0.0) || state.lineWidth < 2.0 / scale) {
    DrawProjectedPolyline(context, dc, view, points, count, 0, 0);
    return 1;
  }
  WideLineBlock block;
  if (!block.ok()) return 0;

  const bool filled = state.filled != 0;
  double half;
  if (filled) {
    view->WorldToViewArray(points, points, count, false);
    half = scale * state.lineWidth / 2.0;
  } else {
    for (int i = 0; i < count; ++i) points[i].z = 0.0;
    half = state.lineWidth / 2.0;
  }
  const int n = RemoveRepeatedPoints(points, count);
  if (n < 2) return 1;
  const bool closed = SameXY(points[0], points[n - 1]);
  if (closed && n == 2) return 1;

  if (n <= kPiecePoints) {
    const int nl = BuildOffsetList(points, n, closed, half, block.left());
    const int nr = BuildOffsetList(points, n, closed, -half, block.right());
    if (filled)
      DrawFilledBand(dc, state, block.left(), nl, block.right(), nr, block.polygon());
    else
      DrawOutlineBand(context, dc, view, block.left(), nl, block.right(), nr, closed, state.endCaps);
    return 1;
  }

  // A long line goes in open pieces that overlap by one segment, so every
  // inner vertex is joined in one of them; only the band's own ends get caps.
  for (int first = 0; first + 1 < n; first += kPiecePoints - 2) {
    const int last = std::min(first + kPiecePoints - 1, n - 1);
    const int m = last - first + 1;
    const int nl = BuildOffsetList(points + first, m, false, half, block.left());
    const int nr = BuildOffsetList(points + first, m, false, -half, block.right());
    if (filled) {
      DrawFilledBand(dc, state, block.left(), nl, block.right(), nr, block.polygon());
    } else {
      int caps = 0;
      if (!closed && first == 0) caps |= state.endCaps & kCapStart;
      if (!closed && last == n - 1) caps |= state.endCaps & kCapEnd;
      DrawOutlineBand(context, dc, view, block.left(), nl, block.right(), nr, false, caps);
    }
    if (last == n - 1) break;
  }
  return 1;
}
