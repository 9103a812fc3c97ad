#include "core/offset.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/memory/memory.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267949;
constexpr double kDuplicateTolerance = 0.00001;
constexpr double kTolerance = 1e-6;
constexpr double kParameterLimit = 1.000001;
constexpr double kJoinReach = 500.0;

// ---- small geometry ------------------------------------------------------

struct Vec2 {
  double x;
  double y;
};

Vec2 Sub(const PointRecord& a, const PointRecord& b) { return {a.x - b.x, a.y - b.y}; }
double Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Doubled signed area of a, b, c; positive for a left turn, 0 below 1e-6.
double Turn(const PointRecord& a, const PointRecord& b, const PointRecord& c) {
  const double t = a.x * b.y - a.y * b.x + b.x * c.y - b.y * c.x + c.x * a.y - c.y * a.x;
  return std::fabs(t) < kTolerance ? 0.0 : t;
}

// Turn of a, the point (x, y) and c.
double TurnThrough(const PointRecord& a, double x, double y, const PointRecord& c) {
  PointRecord b = a;
  b.x = x;
  b.y = y;
  return Turn(a, b, c);
}

// Sets the plane position of an offset point made from source point src:
// its depth and flag come from src, its w stays as the slot held it.
void SetOffsetPoint(PointRecord& out, const PointRecord& src, double x, double y) {
  out.x = x;
  out.y = y;
  out.z = src.z;
  out.flag = src.flag;
}

// Offset vector of the segment a -> b: distance along the left normal.
Vec2 SegmentOffset(const PointRecord& a, const PointRecord& b, double distance) {
  const double angle = VectorAngle(b.x - a.x, b.y - a.y, nullptr) + kQuarterTurn;
  return {distance * std::cos(angle), distance * std::sin(angle)};
}

// The offset segment m -> t of the source segment a -> b.
void OffsetSegment(const PointRecord& a, const PointRecord& b, double distance, Vec2& m, Vec2& t) {
  const Vec2 o = SegmentOffset(a, b, distance);
  m = {a.x + o.x, a.y + o.y};
  t = {b.x + o.x, b.y + o.y};
}

// Crossing of the lines p + s * dp and q + u * dq; false when parallel
// (|dp x dq| below 1e-6).
bool CrossLines(Vec2 p, Vec2 dp, Vec2 q, Vec2 dq, double& s, double& u) {
  const double k = Cross(dp, dq);
  if (std::fabs(k) < kTolerance) return false;
  const Vec2 w{q.x - p.x, q.y - p.y};
  s = Cross(w, dq) / k;
  u = Cross(w, dp) / k;
  return true;
}

Vec2 At(const PointRecord& p) { return {p.x, p.y}; }

double Squared(double dx, double dy) { return dx * dx + dy * dy; }

// Squared distance from (px, py) to the segment a -> b.
double SquaredDistanceToSegment(double px, double py, const PointRecord& a, const PointRecord& b) {
  double best = std::min(Squared(px - a.x, py - a.y), Squared(px - b.x, py - b.y));
  double fx = 0.0, fy = 0.0;
  if (ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, px, py, &fx, &fy) != 0)
    best = std::min(best, Squared(px - fx, py - fy));
  return best;
}

// Whether (px, py) lies closer than |distance| to one of the source segments
// (the last one not counted).
bool TooCloseToSource(const PointRecord* source, int sourceCount, double px, double py, double distance) {
  const double reach = std::fabs(distance) - kTolerance;
  const double limit = reach * reach;
  for (int i = 0; i + 2 < sourceCount; ++i) {
    if (SquaredDistanceToSegment(px, py, source[i], source[i + 1]) < limit) return true;
  }
  return false;
}

// Whether the segment a -> b is cut away entirely by TrimOffsetNearSource.
bool SegmentTooClose(const PointRecord* source, int sourceCount, const PointRecord& a, const PointRecord& b,
                     double distance) {
  PointRecord pair[2] = {a, b};
  int count = 2;
  TrimOffsetNearSource(source, pair, sourceCount, count, distance);
  return count == 0;
}

int Mark(const PointRecord& p) { return static_cast<int>(p.w); }

// ---- the search of the closing junction ------------------------------------

// Joins the end of offset[start .. end] to its start (see CloseOffsetOutline).
// With cornerTest, a crossing is taken only when the path turns right there
// or the source's closing corner turns left (cornerLeft).
void CloseOutline(const PointRecord* source, int sourceCount, PointRecord* offset, int& start, int& end,
                  double distance, bool cornerTest, bool cornerLeft) {
  int r = end;
  int d = start;
  while (r - 2 > start) {
    if (d > r - 3) {
      --r;
      d = start;
      continue;
    }
    const PointRecord& c0 = offset[r - 1];
    const PointRecord& c1 = offset[r];
    const PointRecord& e0 = offset[d];
    const PointRecord& e1 = offset[d + 1];
    const Vec2 dc = Sub(c1, c0);
    const Vec2 de = Sub(e0, e1);  // the early segment, from its end backward
    double a = 0.0, b = 0.0;
    if (!CrossLines(At(c0), dc, At(e1), de, a, b)) {
      ++d;
      continue;
    }
    bool candidate;
    if (Mark(offset[d]) == 1 && Mark(offset[r]) == 1) {
      if (a < 0.0 && b >= 0.0) {  // the closing segment lies past the crossing
        --r;
        d = start;
        continue;
      }
      candidate = a >= 0.0 && b >= 0.0;
    } else {
      candidate = a >= 0.0 && a <= 1.0 && b >= 0.0 && b <= 1.0;
    }
    const double x = c0.x + a * dc.x;
    const double y = c0.y + a * dc.y;
    if (candidate && cornerTest && !(TurnThrough(c0, x, y, e1) <= 0.0 || cornerLeft)) {
      const bool closingClose = SegmentTooClose(source, sourceCount, c0, c1, distance);
      const bool earlyClose = SegmentTooClose(source, sourceCount, e0, e1, distance);
      if (closingClose) {
        --r;
        d = earlyClose ? d + 1 : start;
      } else {
        ++d;
      }
      continue;
    }
    if (candidate) {
      offset[d].x = x;
      offset[d].y = y;
      offset[r].x = x;
      offset[r].y = y;
      start = d;
      end = r;
      return;
    }
    if (d == start && a < 0.0 && SegmentTooClose(source, sourceCount, c0, c1, distance)) {
      --r;
      d = start;
      continue;
    }
    ++d;
  }
  end = start - 1;
}

// ---- piece joins -----------------------------------------------------------

// Ends the previous piece at its point j, moved to (x, y) and marked as a
// junction, and moves the new piece's points after i down to follow it.
void MakeJunction(PointRecord* offset, int j, int i, int& start, int& end, double x, double y) {
  offset[j].x = x;
  offset[j].y = y;
  offset[j].w = static_cast<double>(Mark(offset[j]) | Mark(offset[i]));
  const int moved = end - i;
  if (moved > 0) std::memmove(offset + j + 1, offset + i + 1, static_cast<std::size_t>(moved) * sizeof(PointRecord));
  start = j;
  end = j + moved;
}

void JoinPieces(const PointRecord* source, PointRecord* offset, int sourceCount, int& start, int& end, int previous,
                double distance) {
  int j = start - 1;  // previous segment (j - 1, j), walked backward
  int i = start;      // new segment (i, i + 1), walked forward
  bool adjacent = true;
  while (j - 1 >= previous && i + 1 <= end) {
    const PointRecord& p0 = offset[j - 1];
    const PointRecord& p1 = offset[j];
    const PointRecord& n0 = offset[i];
    const PointRecord& n1 = offset[i + 1];
    const Vec2 dp = Sub(p1, p0);
    const Vec2 dn = Sub(n0, n1);  // the new segment, from its end backward
    double a = 0.0, b = 0.0;
    if (CrossLines(At(p0), dp, At(n1), dn, a, b)) {
      const double x = p0.x + a * dp.x;
      const double y = p0.y + a * dp.y;
      if (a >= 0.0 && b >= 0.0 && a <= kJoinReach && b <= kJoinReach) {
        const bool leftSide = distance < 0.0 || TurnThrough(p0, x, y, n1) >= 0.0;
        // At an outer corner between the two pieces both segments reach out
        // to their mitre; that crossing is the junction as well.
        const bool mitre = adjacent && a >= 1.0 && b >= 1.0;
        if (leftSide || mitre) {
          MakeJunction(offset, j, i, start, end, x, y);
          return;
        }
      }
    } else {
      double x = 0.0, y = 0.0;
      const int code = IntersectLines2D(p0.x, p0.y, p1.x, p1.y, n0.x, n0.y, n1.x, n1.y, &x, &y, 1);
      if (code <= -3) {  // overlapping: the previous piece's point is the junction
        MakeJunction(offset, j, i, start, end, p1.x, p1.y);
        return;
      }
    }
    adjacent = false;
    const bool newClose = SegmentTooClose(source, sourceCount, n0, n1, distance);
    const bool previousClose = SegmentTooClose(source, sourceCount, p0, p1, distance);
    if (!newClose && !previousClose) break;  // both segments belong to the parallel
    if (newClose) ++i;
    if (previousClose) --j;
  }
  // No crossing: the new piece follows the previous piece as it is.
}

// ---- movable work blocks ---------------------------------------------------

// A zero-filled movable block of count records, locked for its lifetime.
template <typename T>
class LockedBlock {
 public:
  explicit LockedBlock(int count)
      : block_(platform::MemAllocWithRetry(platform::kMemMoveable | platform::kMemZeroInit,
                                           static_cast<std::size_t>(std::max(count, 1)) * sizeof(T))),
        capacity_(block_ ? count : 0) {}

  bool ok() const { return static_cast<bool>(block_); }
  T* data() const { return block_.data(); }
  int capacity() const { return capacity_; }

 private:
  platform::PinnedBlock<T> block_;
  int capacity_;
};

using PointBlock = LockedBlock<PointRecord>;

// ---- BuildWidePolyline -------------------------------------------------------

enum class Turning { kLeft, kRight, kMixed };

// Removes every point that repeats its predecessor within 0.00001 in x and
// y; returns the new count.
int RemoveDuplicatePoints(PointRecord* points, int count) {
  for (int i = count - 1; i >= 1; --i) {
    if (std::fabs(points[i].x - points[i - 1].x) < kDuplicateTolerance &&
        std::fabs(points[i].y - points[i - 1].y) < kDuplicateTolerance) {
      std::memmove(points + i, points + i + 1, static_cast<std::size_t>(count - i - 1) * sizeof(PointRecord));
      --count;
    }
  }
  return count;
}

// Sign of the first non-zero turn of the open list (0 when it is straight).
int FirstTurnSign(const PointRecord* p, int n) {
  for (int i = 0; i + 2 < n; ++i) {
    const double t = Turn(p[i], p[i + 1], p[i + 2]);
    if (t != 0.0) return t > 0.0 ? 1 : -1;
  }
  return 0;
}

Turning ClassifyOpen(const PointRecord* p, int n) {
  int sign = 0;
  for (int i = 0; i + 2 < n; ++i) {
    const double t = Turn(p[i], p[i + 1], p[i + 2]);
    if (t == 0.0) continue;
    const int s = t > 0.0 ? 1 : -1;
    if (sign != 0 && s != sign) return Turning::kMixed;
    sign = s;
  }
  return sign > 0 ? Turning::kLeft : Turning::kRight;
}

// Rotates the closed list (last point = first) until its closing corner is
// one where the turns change sign; a list without such a corner is convex.
Turning ClassifyClosed(PointRecord* p, int n) {
  double lastCorner = 0.0;
  for (int pass = 0; pass < n; ++pass) {
    lastCorner = Turn(p[n - 3], p[n - 2], p[0]);
    const double firstCorner = Turn(p[0], p[1], p[2]);
    const double closingCorner = Turn(p[n - 2], p[0], p[1]);
    if ((closingCorner > 0.0 && (lastCorner <= 0.0 || firstCorner <= 0.0)) ||
        (closingCorner <= 0.0 && lastCorner > 0.0 && firstCorner > 0.0))
      return Turning::kMixed;
    const PointRecord first = p[0];
    std::memmove(p, p + 1, static_cast<std::size_t>(n - 2) * sizeof(PointRecord));
    p[n - 2] = first;
    p[n - 1] = p[0];
  }
  return lastCorner > 0.0 ? Turning::kLeft : Turning::kRight;
}

void SetMarks(PointRecord* points, int count, double mark) {
  for (int i = 0; i < count; ++i) points[i].w = mark;
}

// Offsets the source as runs of one turning sign, each joined to the one
// before. Returns the number of points of the joined outline in offset.
int OffsetMixed(const PointRecord* src, int n, PointRecord* offset, int capacity, double distance) {
  auto turnAt = [&](int corner) { return Turn(src[corner - 1], src[corner], src[corner + 1]); };
  bool left = FirstTurnSign(src, n) > 0;
  int pos = 0;
  int previous = -1;
  int s = 0;
  while (s < n - 1) {
    int e = s + 1;
    if (n - s < 3) {
      left = false;
      e = n - 1;
    } else if (left) {
      while (e <= n - 2 && turnAt(e) > 0.0) ++e;
    } else {
      while (e <= n - 2 && turnAt(e) <= 0.0) ++e;
    }
    const int runCount = e - s + 1;
    if (pos + runCount > capacity) break;
    int k = 0;
    if (left) {
      OffsetPolylineTrimmed(src + s, offset + pos, runCount, k, distance);
      SetMarks(offset + pos, k, kOffsetMarkTrimmed);
    } else {
      OffsetPolylineMitred(src + s, offset + pos, runCount, k, distance);
      SetMarks(offset + pos, k, kOffsetMarkMitred);
    }
    if (k >= 2) {
      if (previous >= 0) {
        int pieceStart = pos;
        int pieceEnd = pos + k - 1;
        JoinOffsetPieces(src, offset, n, capacity, pieceStart, pieceEnd, 0, previous, distance);
        previous = pieceStart;
        pos = pieceEnd + 1;
      } else {
        previous = pos;
        pos += k;
      }
    }
    if (e >= n - 1) break;
    s = e;
    left = e + 1 <= n - 2 && turnAt(e + 1) > 0.0;
  }
  return pos;
}

// Hands finished pieces (in plane coordinates) to the canvas or the
// drawing. Pieces that continue one another are chained into one polyline
// (the cut of a closed outline hands its parts over in short stretches), and
// the last chain is joined to the first when it ends where the first begins.
class PieceSink {
 public:
  PieceSink(WidePolylineCanvas* canvas, WidePolylineDrawing* drawing, const EntityRecord& record, bool mirrored,
            const PlaneRotation& rotation, bool flatDocument, PointRecord* chain, PointRecord* held, int room,
            bool wrap)
      : canvas_(canvas),
        drawing_(drawing),
        record_(record),
        mirrored_(mirrored),
        rotation_(rotation),
        flatDocument_(flatDocument),
        chain_(chain),
        held_(held),
        room_(room),
        heldUsed_(!wrap) {}

  // Adds points[0 .. count) when it has at least 2 points.
  void Emit(const PointRecord* points, int count) {
    if (count < 2) return;
    int i = 0;
    if (chainCount_ == 0 || !SameXY(chain_[chainCount_ - 1], points[0])) {
      Flush();
      chain_[chainCount_++] = points[0];
    }
    for (i = 1; i < count; ++i) {
      if (chainCount_ == room_) {
        const PointRecord last = chain_[chainCount_ - 1];
        Flush();
        chain_[chainCount_++] = last;
      }
      chain_[chainCount_++] = points[i];
    }
  }
  // Adds the segment (ax, ay) -> (bx, by) at the depth of model.
  void EmitSegment(const PointRecord& model, double ax, double ay, double bx, double by) {
    PointRecord pair[2] = {model, model};
    pair[0].x = ax;
    pair[0].y = ay;
    pair[1].x = bx;
    pair[1].y = by;
    Emit(pair, 2);
  }
  // Hands over what is still chained.
  void Finish() {
    if (heldCount_ > 0 && chainCount_ > 0 && SameXY(chain_[chainCount_ - 1], held_[0]) &&
        chainCount_ + heldCount_ - 1 <= room_) {
      std::memcpy(chain_ + chainCount_, held_ + 1, static_cast<std::size_t>(heldCount_ - 1) * sizeof(PointRecord));
      chainCount_ += heldCount_ - 1;
      heldCount_ = 0;
      if (SameXY(chain_[0], chain_[chainCount_ - 1])) chain_[chainCount_ - 1] = chain_[0];
    }
    if (chainCount_ >= 2) Hand(chain_, chainCount_);
    chainCount_ = 0;
    if (heldCount_ >= 2) Hand(held_, heldCount_);
    heldCount_ = 0;
  }

 private:
  // The same crossing computed from either of its two segments may differ
  // in the last bits.
  static bool SameXY(const PointRecord& a, const PointRecord& b) {
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance;
  }

  void Flush() {
    if (chainCount_ >= 2) {
      if (!heldUsed_) {
        std::memcpy(held_, chain_, static_cast<std::size_t>(chainCount_) * sizeof(PointRecord));
        heldCount_ = chainCount_;
      } else {
        Hand(chain_, chainCount_);
      }
      heldUsed_ = true;
    }
    chainCount_ = 0;
  }

  // Takes the piece back into the drawing (in place) and draws or adds it.
  void Hand(PointRecord* points, int count) {
    if (failed_) return;
    for (int i = 0; i < count; ++i) {
      if (mirrored_) points[i].y = -points[i].y;
      points[i].w = 0.0;
    }
    if (flatDocument_) {
      for (int i = 1; i < count; ++i) points[i].z = points[0].z;
    } else {
      RotatePointsFromPlane(points, count, rotation_, -1, 0.0);
    }
    if (first_) {
      record_.lineType = static_cast<std::int8_t>(record_.lineType + 1);
      first_ = false;
    }
    if (canvas_) {
      canvas_->DrawPolyline(points, count);
      return;
    }
    if (!drawing_) return;
    if (!drawing_->AddPiece(record_, points, count)) failed_ = true;
  }

  WidePolylineCanvas* canvas_;
  WidePolylineDrawing* drawing_;
  EntityRecord record_;
  bool mirrored_;
  PlaneRotation rotation_;
  bool flatDocument_;
  PointRecord* chain_;
  PointRecord* held_;
  int room_;  // records the chain and the held chain have room for
  int chainCount_ = 0;
  int heldCount_ = 0;
  bool heldUsed_;  // the first chain is held back only for a closed outline
  bool first_ = true;
  bool failed_ = false;
};

// One crossing of a segment of the closed outline with another segment.
struct Crossing {
  double m;  // parameter along the tested segment
  double x;
  double y;
};

// Cuts the closed outline q[0 .. n) at its self-crossings and emits the
// parts that belong to it, dropping the crossed-over loops.
// The bounding box of one segment.
struct SegmentBox {
  double minX;
  double maxX;
  double minY;
  double maxY;
};

bool BoxesApart(const SegmentBox& a, const SegmentBox& b) {
  return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

void EmitClosedOutline(const PointRecord* q, int n, const SegmentBox* boxes, PieceSink& sink) {
  int pieceStart = 0;
  bool pending = true;
  for (int j = 0; j + 1 < n; ++j) {
    const PointRecord& qj = q[j];
    const PointRecord& qj1 = q[j + 1];
    const SegmentBox& box = boxes[j];
    const Vec2 dj = Sub(qj1, qj);
    Crossing c[3];
    int found = 0;
    bool before = false, middle1 = false, middle2 = false, after = false;
    for (int i = 0; i + 1 < n && found < 3; ++i) {
      if (BoxesApart(box, boxes[i])) continue;
      if (std::abs(i - j) < 2) continue;
      if (std::min(i, j) == 0 && std::max(i, j) == n - 2) continue;
      const PointRecord& qi = q[i];
      const PointRecord& qi1 = q[i + 1];
      const Vec2 di = Sub(qi, qi1);
      const double k = Cross(dj, di);
      if (std::fabs(k) < kTolerance) continue;
      const Vec2 w = Sub(qi, qj);
      const double m = Cross(w, di) / k;
      const double p = Cross(dj, w) / k;
      if (m < kTolerance || m > kParameterLimit || p < kTolerance || p > kParameterLimit) continue;
      const Crossing x{m, qj.x + m * dj.x, qj.y + m * dj.y};
      if (found == 0) {
        after = Turn(qi, qj, qi1) > 0.0;
        before = !after;
      } else if (found == 1) {
        if (m > c[0].m) {
          middle1 = Turn(qi, qj1, qi1) >= 0.0;
          after = !middle1;
        } else {
          middle1 = Turn(qi, qj, qi1) > 0.0;
          before = !middle1;
        }
      } else if (m > c[0].m && m < c[1].m) {
        PointRecord first = qj;
        first.x = c[0].x;
        first.y = c[0].y;
        middle2 = Turn(qi, first, qi1) >= 0.0;
        middle1 = !middle2;
      } else if (m >= c[1].m) {
        middle2 = Turn(qi, qj1, qi1) >= 0.0;
        after = !middle2;
      } else {
        middle2 = middle1;
        middle1 = Turn(qi, qj, qi1) > 0.0;
        before = !middle1;
      }
      int at = found++;
      while (at > 0 && c[at - 1].m > m) {
        c[at] = c[at - 1];
        --at;
      }
      c[at] = x;
    }
    if (found == 0) continue;
    if (before) {
      sink.Emit(q + pieceStart, j - pieceStart + 1);
      sink.EmitSegment(qj, qj.x, qj.y, c[0].x, c[0].y);
    }
    if (middle1 && found >= 2) sink.EmitSegment(qj, c[0].x, c[0].y, c[1].x, c[1].y);
    if (middle2 && found >= 3) sink.EmitSegment(qj, c[1].x, c[1].y, c[2].x, c[2].y);
    if (before || middle1 || middle2) pending = false;
    if (after) {
      sink.EmitSegment(qj1, c[found - 1].x, c[found - 1].y, qj1.x, qj1.y);
      pending = true;
    }
    if (before || middle1 || middle2 || after) pieceStart = j + 1;
  }
  if (pending) sink.Emit(q + pieceStart, n - pieceStart);
}

}  // namespace

// ---- offsets -------------------------------------------------------------------

void OffsetPolylineMitred(const PointRecord* source, PointRecord* out, int count, int& outCount, double distance) {
  outCount = 0;
  if (!source || !out || count < 2) return;
  Vec2 m, t;
  OffsetSegment(source[0], source[1], distance, m, t);
  SetOffsetPoint(out[0], source[0], m.x, m.y);
  SetOffsetPoint(out[1], source[1], t.x, t.y);
  int k = 2;
  for (int i = 2; i < count; ++i) {
    OffsetSegment(source[i - 1], source[i], distance, m, t);
    PointRecord& last = out[k - 1];
    const PointRecord& before = out[k - 2];
    const Vec2 dp = Sub(last, before);
    double s = 0.0, u = 0.0;
    if (CrossLines(At(before), dp, m, Vec2{t.x - m.x, t.y - m.y}, s, u)) {
      last.x = before.x + s * dp.x;
      last.y = before.y + s * dp.y;
    }
    SetOffsetPoint(out[k++], source[i], t.x, t.y);
  }
  outCount = k;
}

void OffsetPolylineTrimmed(const PointRecord* source, PointRecord* out, int count, int& outCount, double distance) {
  outCount = 0;
  if (!source || !out || count < 2) return;
  int first = 0;
  int k = 0;
  for (;;) {
    Vec2 m, t;
    OffsetSegment(source[first], source[first + 1], distance, m, t);
    SetOffsetPoint(out[0], source[first], m.x, m.y);
    SetOffsetPoint(out[1], source[first + 1], t.x, t.y);
    k = 2;
    int accepted = 0;
    int j = first + 2;
    while (j < count && k >= 2) {
      OffsetSegment(source[j - 1], source[j], distance, m, t);
      const PointRecord& before = out[k - 2];
      const Vec2 dp = Sub(out[k - 1], before);
      const Vec2 dn{t.x - m.x, t.y - m.y};
      double u = 0.0, v = 0.0;
      if (!CrossLines(At(before), dp, m, dn, u, v)) {
        SetOffsetPoint(out[k++], source[j++], t.x, t.y);
        continue;
      }
      if (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0) {
        out[k - 1].x = before.x + u * dp.x;
        out[k - 1].y = before.y + u * dp.y;
        SetOffsetPoint(out[k++], source[j++], t.x, t.y);
        ++accepted;
        continue;
      }
      bool moved = false;
      if (u < 0.0 || u > 1.0) {  // the last result segment is swallowed
        --k;
        moved = true;
      }
      if (v < 0.0 || v > 1.0) {  // the new segment is swallowed
        ++j;
        moved = true;
      }
      if (!moved) ++j;  // no usable parameters at all
    }
    if (k >= 2) break;
    first += 1 + accepted;
    if (first > count - 4) break;
  }
  outCount = k;
}

void TrimOffsetNearSource(const PointRecord* source, PointRecord* offset, int sourceCount, int& offsetCount,
                          double distance) {
  if (!source || !offset || offsetCount <= 0) return;
  auto closePoint = [&](const PointRecord& p) { return TooCloseToSource(source, sourceCount, p.x, p.y, distance); };
  auto closeMiddle = [&](const PointRecord& a, const PointRecord& b) {
    return TooCloseToSource(source, sourceCount, (a.x + b.x) / 2, (a.y + b.y) / 2, distance);
  };
  int n = offsetCount;
  int k = n - 1;
  while (k >= 0 && closePoint(offset[k]) && (k == 0 || closeMiddle(offset[k - 1], offset[k]))) --k;
  if (k < 0) {
    offsetCount = 0;
    return;
  }
  n = std::min(k + 2, n);
  if (n > 3) {
    int f = 0;
    while (f < n && closePoint(offset[f]) && (f + 1 >= n || closeMiddle(offset[f], offset[f + 1]))) ++f;
    const int drop = std::max(0, f - 1);
    if (drop > 0) {
      std::memmove(offset, offset + drop, static_cast<std::size_t>(n - drop) * sizeof(PointRecord));
      n -= drop;
    }
  }
  offsetCount = n;
}

void CloseOffsetOutline(const PointRecord* source, int sourceCount, PointRecord* offset, int& start, int& end,
                        double distance) {
  if (!offset) return;
  CloseOutline(source, sourceCount, offset, start, end, distance, false, false);
}

void JoinOffsetPieces(const PointRecord* source, PointRecord* offset, int sourceCount, int offsetCapacity,
                      int& start, int& end, int closing, int previous, double distance) {
  if (!offset || start < 0 || end >= offsetCapacity || start > end) return;
  if (closing) {
    CloseOutline(source, sourceCount, offset, start, end, distance, true, previous == 0);
    return;
  }
  if (previous < 0 || previous >= start) return;
  JoinPieces(source, offset, sourceCount, start, end, previous, distance);
}

void BuildWidePolyline(WidePolylineCanvas* canvas, WidePolylineDrawing* drawing, EntityRecord record, PointRecord* points,
                       int count, int draw, int closed, double distance, const PlaneRotation& rotation) {
  if (!points || count <= 0) return;
  if (draw ? canvas == nullptr : drawing == nullptr) return;
  count = RemoveDuplicatePoints(points, count);

  // The work copy has room for the closing point, so the caller's buffer is
  // never written past its points.
  PointBlock source(count + 1);
  if (!source.ok()) return;
  PointRecord* src = source.data();
  std::memcpy(src, points, static_cast<std::size_t>(count) * sizeof(PointRecord));
  int n = count;
  if (closed && (std::fabs(src[0].x - src[n - 1].x) > kTolerance || std::fabs(src[0].y - src[n - 1].y) > kTolerance))
    src[n++] = src[0];

  // The right-hand parallel is the left-hand one of the mirror image.
  const bool mirrored = distance < 0.0;
  if (mirrored) {
    for (int i = 0; i < n; ++i) src[i].y = -src[i].y;
    distance = -distance;
  }

  // Runs of one turning sign share their end points, so the joined pieces
  // need up to n - 1 points more than the source before the joins trim them.
  const int capacity = 2 * n + 4;
  // A piece never holds more points than the cut hands over: the outline's
  // own points and at most eight crossing points per segment.
  const int pieceRoom = std::min(kMaxWidePiecePoints, 9 * capacity);
  PointBlock offsetBlock(capacity);
  PointBlock chain(pieceRoom);
  PointBlock held(pieceRoom);
  LockedBlock<SegmentBox> boxBlock(capacity);
  if (!offsetBlock.ok() || !chain.ok() || !held.ok() || !boxBlock.ok()) return;
  PointRecord* offset = offsetBlock.data();
  SetMarks(offset, capacity, kOffsetMarkTrimmed);

  Turning turning = Turning::kRight;
  if (n >= 3) turning = closed ? ClassifyClosed(src, n) : ClassifyOpen(src, n);

  int start = 0;
  int end = -1;
  int k = 0;
  switch (turning) {
    case Turning::kRight:
      OffsetPolylineMitred(src, offset, n, k, distance);
      SetMarks(offset, k, kOffsetMarkMitred);
      end = k - 1;
      if (closed) CloseOffsetOutline(src, n, offset, start, end, distance);
      break;
    case Turning::kLeft:
      OffsetPolylineTrimmed(src, offset, n, k, distance);
      end = k - 1;
      if (closed) CloseOffsetOutline(src, n, offset, start, end, distance);
      break;
    case Turning::kMixed:
      end = OffsetMixed(src, n, offset, capacity, distance) - 1;
      if (closed && end >= 0) {
        const int cornerFlag = Turn(src[n - 2], src[0], src[1]) > 0.0 ? 0 : 1;
        JoinOffsetPieces(src, offset, n, capacity, start, end, 1, cornerFlag, distance);
      }
      break;
  }

  const int outline = end - start + 1;
  if (outline < (closed ? 4 : 2)) return;
  PieceSink sink(draw ? canvas : nullptr, draw ? nullptr : drawing, record, mirrored, rotation,
                 drawing != nullptr && drawing->IsFlatDrawing(), chain.data(), held.data(), pieceRoom, closed != 0);
  if (closed) {
    SegmentBox* boxes = boxBlock.data();
    const PointRecord* q = offset + start;
    for (int i = 0; i + 1 < outline; ++i) {
      boxes[i] = {std::fmin(q[i].x, q[i + 1].x), std::fmax(q[i].x, q[i + 1].x), std::fmin(q[i].y, q[i + 1].y),
                  std::fmax(q[i].y, q[i + 1].y)};
    }
    EmitClosedOutline(q, outline, boxes, sink);
  }
  else
    sink.Emit(offset + start, outline);
  sink.Finish();
}
