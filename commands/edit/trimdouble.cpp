// Trim Double Lines: the command, the lines in the trim area, their
// clipping, the pairing into double lines and the recognition of the
// junction.

#include "commands/edit/trimdouble.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/editredraw.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

// The line list's block: a count and the listed entities.
constexpr std::size_t kLineListBytes = 1600;
// One slot of the block is given up for the count at index 0: 1600 / 4 - 1 leaves room for 399
// entries, stored from index 1 on.
constexpr std::int32_t kLineListRoom = static_cast<std::int32_t>(kLineListBytes / sizeof(std::int32_t)) - 1;
constexpr std::int32_t kPointBlockRecords = PointWorkBuffer::kCapacity;
constexpr int kSlots = 4;
// A segment this close to vertical or horizontal has no usable slope.
constexpr double kFlatSpan = 0.01;
// Clip points this close in x and y are one.
constexpr double kSamePoint = 0.001;
// Two lines within 10 degrees run parallel.
constexpr double kParallelAngle = 0.1745;
// Tolerances the tests hold in single precision.
constexpr double kSegmentTolerance = static_cast<double>(0.001f);
// Used only by the polygon test, and fifty times wider than the segment tolerance: a point up to
// 0.05 above or below a polygon edge counts as inside.
constexpr double kEdgeTolerance = static_cast<double>(0.05f);
constexpr double kOutsideDistance = 100000.0;
// Intersection codes of two segments that meet end to end.
bool MeetsEndToEnd(int code) { return code == 11 || code == 19 || code == 13 || code == 21; }

// A segment is held as four doubles x0, y0, x1, y1, the layout of Junction::segment.
double Length2D(const double* s) { return std::hypot(s[2] - s[0], s[3] - s[1]); }

// All other fields, z included, are zero, so such a point is fit for 2D work only.
PointRecord XY(double x, double y) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  return p;
}

// Compares x and y separately, so the neighbourhood is a square and not a circle. A difference of
// exactly 0.001 is already too far.
bool Close(const PointRecord& a, const PointRecord& b) {
  return std::fabs(a.x - b.x) < kSamePoint && std::fabs(a.y - b.y) < kSamePoint;
}

}  // namespace

// Two bits per slot, slot 0 lowest: the codes 1, 1, 2, 2 give 1 + 4 + 32 + 128 = 165. The packed
// value is derived, so it has to be rebuilt after any change to endCode, as RefineJunction and the
// swapped tee do.
void CHALVTrimDouble::Junction::PackEndCodes() {
  endCodes = endCode[0] | (endCode[1] << 2) | (endCode[2] << 4) | (endCode[3] << 6);
}

// Moves what belongs to a line: its entity, end code and segment. The meeting points, their codes
// and the packed endCodes are left alone, so a caller that still needs those has to reorder or
// repack them itself.
void CHALVTrimDouble::Junction::SwapSlots(int a, int b) {
  if (a == b) return;
  std::swap(entity[a], entity[b]);
  std::swap(endCode[a], endCode[b]);
  for (int i = 0; i < 4; ++i) std::swap(segment[a][i], segment[b][i]);
}

// m_points is taken from m_pointBlock, so the class has to declare the block before the pointer:
// members are initialised in declaration order. A failed allocation is not reported here;
// TrimDoubleLines tests both before using them.
CHALVTrimDouble::CHALVTrimDouble(CHALVDoc* document)
    : m_pDocument(document),
      m_lineList(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, kLineListBytes)),
      m_pointBlock(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit,
                                      kPointBlockRecords * sizeof(PointRecord))),
      m_points(m_pointBlock.data()) {}

// Points are loaded from index 1, so segment k runs from m_points[k] to m_points[k + 1] for 1 <= k
// < count. Each call overwrites the previous line, and also m_points[1], which is why the area
// corners are kept separately in m_area.
std::int32_t CHALVTrimDouble::LoadLine(std::int32_t entity) {
  std::int32_t count = 0;
  m_pDocument->GetEntityPoints(entity, m_points + 1, count, kPointBlockRecords - 3);
  return count;
}

// ---- The command ---------------------------------------------------------------------

int CHALVTrimDouble::TrimDoubleLines(const PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  m_copiedToUndo = false;
  if (!m_points || !m_lineList || count < 2) return 0;
  const CHALVApp* app = HalvApp();
  m_selectedOnly = app && app->m_inputSettings.applyToSelection && doc.HasSelection();

  // Entities added by the run are appended from this index on. Both the way back in fail and the
  // final redraw tell old from new by it.
  const std::int32_t startCount = doc.GetEntityCount();
  m_points[0] = points[0];
  m_points[1] = points[1];
  for (int i = 0; i < 2; ++i) {
    // The picks may come in any order: m_area[0] gets the smallest coordinates and m_area[1] the
    // largest, which the comparisons in SegmentCrossesArea and the outline below depend on.
    m_area[i] = m_points[i];
    m_area[i].x = i == 0 ? std::min(points[0].x, points[1].x) : std::max(points[0].x, points[1].x);
    m_area[i].y = i == 0 ? std::min(points[0].y, points[1].y) : std::max(points[0].y, points[1].y);
    m_area[i].z = i == 0 ? std::min(points[0].z, points[1].z) : std::max(points[0].z, points[1].z);
    m_points[i] = m_area[i];
  }
  const std::int32_t pointsBefore = doc.GetPointCount();
  const std::int32_t stringsBefore = doc.Strings().GetLastUsedByte();

  // Nothing has been copied, marked or drawn yet, so this exit needs no clean-up.
  if (!CollectLinesInArea()) return 0;
  Junction junction;
  // The slots are changed later by splits and swaps, while the list keeps the original entities.
  // Cleaning up and committing therefore go by the list and not by the slots.
  for (int slot = 0; slot < kSlots; ++slot) junction.entity[slot] = m_lineList.data()[1 + slot];

  EditRedrawPass pass(doc, ShadingModeSetting());
  // Every way out after the copies: the listed lines shown as they are,
  // whatever the run added taken away and no working mark left.
  auto fail = [&] {
    // (nothing the run added has been drawn yet)
    if (doc.GetEntityCount() > startCount) doc.DropEntitiesFrom(startCount, pointsBefore, stringsBefore);
    doc.ClearSelection(kMarkWork);
    for (int slot = 0; slot < kSlots; ++slot) pass.Draw(m_lineList.data()[1 + slot]);
    return 0;
  };

  // The list is in entity order, so a line listed more than once sits in neighbouring slots, and
  // comparing with the previous slot is enough to save it just once.
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::int32_t e = junction.entity[slot];
    if (slot > 0 && e == junction.entity[slot - 1]) continue;
    if (!SaveEntityToUndo(doc, e)) return fail();
    m_copiedToUndo = true;
    SetUndoMark(doc, e, 1);
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    const int layer = doc.GetEntityLayer(junction.entity[slot]);
    if (!(doc.GetLayerStatus(layer) & kLayerEditable)) return fail();
    if (!doc.m_bMultipleLayer && layer != doc.m_nLayer) return fail();
  }
  if (m_selectedOnly) {
    doc.DrawSelectionHandles(2);
    doc.ClearSelection(1);
  }
  // The commit deletes whatever carries this mark, so a mark left from earlier work would take an
  // unrelated entity with it. From here on it means "replaced by this run".
  doc.ClearSelection(kMarkWork);

  const PointRecord& low = m_area[0];
  const PointRecord& high = m_area[1];
  // Five points, the first repeated at the end, so that side i runs from outline[i] to outline[i +
  // 1] without a wrap.
  const PointRecord outline[5] = {XY(low.x, low.y), XY(high.x, low.y), XY(high.x, high.y), XY(low.x, high.y),
                                  XY(low.x, low.y)};
  m_nextSegment = 1;
  // Clipping has to come before pairing: it recognises repeated lines by equal neighbours and
  // hands m_nextSegment from slot to slot, and the swaps of PairParallelLines break up that order.
  for (int slot = 0; slot < kSlots; ++slot) {
    const bool repeat = slot > 0 && junction.entity[slot] == junction.entity[slot - 1];
    if (ClipLineToArea(junction, slot, outline, repeat ? 1 : 0) == kFailed) return fail();
  }
  if (!PairParallelLines(junction)) return fail();

  int rebuilt = 0;
  switch (ClassifyJunction(junction)) {
    case -1: rebuilt = TrimCorner(junction, false); break;
    case 0: rebuilt = TrimCorner(junction, true); break;
    case 1: rebuilt = TrimTee(junction); break;
    case 2:
      // TrimTee is entered with the through lines in slots 2 and 3, so the pairs change places.
      // Meeting 1 joins slots 0 and 3 and meeting 2 slots 1 and 2, so these two trade places,
      // while 0 and 3 join the same lines as before.
      junction.SwapSlots(0, 2);
      junction.SwapSlots(1, 3);
      std::swap(junction.meeting[1], junction.meeting[2]);
      std::swap(junction.meetingCode[1], junction.meetingCode[2]);
      junction.PackEndCodes();
      rebuilt = TrimTee(junction);
      break;
    case 3: rebuilt = TrimCross(junction); break;
    default: return fail();
  }
  // A corner whose both attempts cross cannot be rebuilt: the lines stay as
  // they were (the split of a line listed twice is taken back with them).
  if (rebuilt == kFailed) return fail();

  // Commit: the replaced lines leave every view, the others are drawn again.
  for (int i = 0; i < kSlots; ++i) {
    const std::int32_t e = m_lineList.data()[1 + i];
    if (doc.GetEntityFlags(e) & kMarkWork)
      pass.Erase(e);
    else
      pass.Draw(e);
  }
  // Counted before the deletion, because the new entities move down by that number: with 50
  // entities at the start and 4 of them marked, the first new one ends up at 46. A marked piece at
  // or above startCount is left out, as its removal does not shift that first index.
  std::int32_t markedBefore = 0;
  for (std::int32_t e = 0; e < startCount; ++e) markedBefore += (doc.GetEntityFlags(e) & kMarkWork) ? 1 : 0;
  doc.DeleteMarkedEntities(kMarkWork, 1);
  for (std::int32_t e = startCount - markedBefore; e < doc.GetEntityCount(); ++e) pass.Draw(e);
  return 1;
}

// ---- Collection ------------------------------------------------------------------------

int CHALVTrimDouble::CollectLinesInArea() {
  CHALVDoc& doc = *m_pDocument;
  std::int32_t* list = m_lineList.data();
  std::int32_t listed = 0;
  // One entry is made per crossing segment, not per line, so a polyline that reaches into the area
  // with two segments fills two entries.
  for (std::int32_t e = 0; e < doc.GetEntityCount() && listed < kLineListRoom; ++e) {
    if (doc.GetEntityType(e) != kEntVector) continue;
    if (!(doc.GetLayerStatus(doc.GetEntityLayer(e)) & kLayerVisible)) continue;
    if (m_selectedOnly && !(doc.GetEntityFlags(e) & kMarkSelected)) continue;
    const std::int32_t n = LoadLine(e);
    for (std::int32_t k = 1; k < n && listed < kLineListRoom; ++k) {
      if (SegmentCrossesArea(m_points[k], m_points[k + 1])) list[1 + listed++] = e;
    }
  }
  list[0] = listed;
  // Exactly four entries make two double lines; the scan goes on past the fourth so that a fifth
  // is noticed and refuses the area.
  return listed == kSlots ? 1 : 0;
}

// A segment counts when it lies wholly inside or cuts one of the four sides strictly between the
// corners. In an area from 0 to 10, the segment (-5,0)-(5,10) reaches x = 0 at y = 5 and counts.
// All comparisons are strict, so merely touching the border does not.
int CHALVTrimDouble::SegmentCrossesArea(const PointRecord& a, const PointRecord& b) const {
  const double xmin = m_area[0].x, ymin = m_area[0].y, xmax = m_area[1].x, ymax = m_area[1].y;
  const double G = std::min(a.x, b.x), E = std::max(a.x, b.x);
  const double F = std::min(a.y, b.y), A = std::max(a.y, b.y);
  if (xmin < G && E < xmax && ymin < F && A < ymax) return 1;
  const bool nearlyVertical = E - G <= kFlatSpan;
  const bool nearlyHorizontal = A - F <= kFlatSpan;
  // Cutting with x = constant divides by the x span, which is useless when that is nearly zero;
  // such a segment is left to the horizontal sides below, and the other way round.
  if (!nearlyVertical) {
    for (const double x : {xmin, xmax}) {
      if (!(G < x && x < E)) continue;
      const double y = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
      if (ymin < y && y < ymax) return 1;
    }
  }
  if (!nearlyHorizontal) {
    for (const double y : {ymin, ymax}) {
      if (!(F < y && y < A)) continue;
      const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (xmin < x && x < xmax) return 1;
    }
  }
  return 0;
}

// ---- Points, segments and polygons -----------------------------------------------------

int CHALVTrimDouble::PointOnSegmentTol(const PointRecord& p, const PointRecord& q, const PointRecord& r,
                                       double* distance) {
  // Results: 2 at p, 1 elsewhere on the segment including q, 0 inside its box but off the line, -1
  // outside the box, -27 when p and q coincide. Callers that only ask whether the point is on it
  // test for > 0.
  const double tol = kSegmentTolerance;
  double d = kOutsideDistance;
  int result = -1;
  if (std::fabs(r.x - p.x) <= tol && std::fabs(r.y - p.y) <= tol) {
    d = 0.0;
    result = 2;
  } else if (r.x >= std::min(p.x, q.x) - tol && r.x <= std::max(p.x, q.x) + tol &&
             r.y >= std::min(p.y, q.y) - tol && r.y <= std::max(p.y, q.y) + tol) {
    const double dx = std::fabs(q.x - p.x), dy = std::fabs(q.y - p.y);
    // The gap is measured along the axis with the shorter span, so the division is by the longer
    // one. It is therefore not the perpendicular distance: at 45 degrees it is about 1.41 times as
    // large.
    if (dx > tol && dx >= dy) {
      d = std::fabs(p.y + (r.x - p.x) * (q.y - p.y) / (q.x - p.x) - r.y);
    } else if (dy > tol) {
      d = std::fabs(p.x + (r.y - p.y) * (q.x - p.x) / (q.y - p.y) - r.x);
    } else {
      if (distance) *distance = d;
      return -27;
    }
    result = d < tol ? 1 : 0;
  }
  if (distance) *distance = d;
  return result;
}

int CHALVTrimDouble::PointInPolygonTol(const double* x, const double* y, int count, double px, double py) {
  // Counts the edges that lie above the point; an odd number means inside. For a square from 0 to
  // 10, the point (5,4) has only the top edge above it and gives 1, while (5,-3) has two and gives
  // 0.
  if (count < 2) return 0;
  std::vector<double> xs(x, x + count), ys(y, y + count);
  if (count < 200 && (xs.back() != xs.front() || ys.back() != ys.front())) {
    xs.push_back(xs.front());
    ys.push_back(ys.front());
  }
  int crossings = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    // A vertex with x equal to px belongs to the left side, so two edges sharing it are not both
    // counted when the outline passes through. Vertical edges drop out here, which also keeps the
    // division below from being by zero.
    const bool firstRight = xs[i] > px, secondRight = xs[i + 1] > px;
    if (firstRight == secondRight) continue;
    const double yAt = ys[i] + (px - xs[i]) * (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
    if (std::fabs(yAt - py) < kEdgeTolerance) return 1;
    if (yAt > py) ++crossings;
  }
  return crossings % 2;
}

double CHALVTrimDouble::AcuteAngleBetween(const double* first, const double* second) {
  const double a = Length2D(first), b = Length2D(second);
  // A segment without length has no direction and reports 0, which reads as parallel;
  // PairParallelLines turns such segments away beforehand.
  if (a < kSegmentTolerance || b < kSegmentTolerance) return 0.0;
  const double dot = (first[2] - first[0]) * (second[2] - second[0]) + (first[3] - first[1]) * (second[3] - second[1]);
  // Rounding can push the quotient just past 1, where acos yields NaN, hence the clamp. The
  // folding makes the drawing direction irrelevant: 175 degrees becomes 5.
  double angle = std::acos(std::clamp(dot / (a * b), -1.0, 1.0));
  if (angle > std::numbers::pi / 2) angle = std::numbers::pi - angle;
  return angle;
}

// ---- Clipping --------------------------------------------------------------------------

int CHALVTrimDouble::ClipLineToArea(Junction& junction, int slot, const PointRecord* outline, int repeat) {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t entity = junction.entity[slot];
  const std::int32_t n = LoadLine(entity);
  // A repeated line is searched from behind its previous reach, or the same clip points would be
  // found again.
  const std::int32_t first = repeat ? m_nextSegment : 1;
  double ox[5], oy[5];
  for (int i = 0; i < 5; ++i) ox[i] = outline[i].x, oy[i] = outline[i].y;

  PointRecord clip[2]{};
  std::int32_t clipSegment[2] = {0, 0};
  int clips = 0;
  int code = 0;
  // A new clip point unless one lies on it already; false on a third.
  auto addClip = [&](const PointRecord& p, std::int32_t segment) {
    for (int i = 0; i < clips; ++i)
      if (Close(clip[i], p)) return true;
    if (clips == 2) return false;
    clip[clips] = p;
    clipSegment[clips++] = segment;
    return true;
  };
  // For each side the walk stops at the first segment that cuts it or has an end inside. With an
  // area from 0 to 10, the line (5,5)-(15,5) yields its start (5,5) at the bottom side and (10,5)
  // at the right one; the other sides find (5,5) again, which addClip ignores. The result is two
  // clip points and code 1: bit 1 for a start inside, bit 2 for an end inside.
  for (int side = 0; side < 4; ++side) {
    const PointRecord& s0 = outline[side];
    const PointRecord& s1 = outline[side + 1];
    for (std::int32_t k = first; k < n; ++k) {
      const PointRecord& a = m_points[k];
      const PointRecord& b = m_points[k + 1];
      double x = 0.0, y = 0.0;
      if (IntersectLines2D(a.x, a.y, b.x, b.y, s0.x, s0.y, s1.x, s1.y, &x, &y, 0) > 0) {
        if (!addClip(XY(x, y), k)) return kFailed;
        break;
      }
      const bool startInside = PointInPolygonTol(ox, oy, 5, a.x, a.y) != 0;
      if (startInside) {
        if (!addClip(a, k)) return kFailed;
        code |= 1;
      }
      if (PointInPolygonTol(ox, oy, 5, b.x, b.y)) {
        if (!addClip(b, k)) return kFailed;
        code |= 2;
        break;
      }
      if (startInside) break;
    }
  }
  // A usable reach has two different clip points on the same segment or on neighbouring ones.
  if (clips < 2 || std::abs(clipSegment[0] - clipSegment[1]) >= 2) return kFailed;
  const std::int32_t lower = std::min(clipSegment[0], clipSegment[1]);
  const std::int32_t higher = std::max(clipSegment[0], clipSegment[1]);
  // The whole segment is stored, not the part between the clip points, and the lower one when the
  // reach spans two.
  double* ends = junction.segment[slot];
  ends[0] = m_points[lower].x, ends[1] = m_points[lower].y;
  ends[2] = m_points[lower + 1].x, ends[3] = m_points[lower + 1].y;
  junction.endCode[slot] = code;

  if (!repeat) {
    m_nextSegment = higher + 1;
    return code;
  }
  // A polyline that reaches into the area twice becomes two lines, split
  // where the first reach ended: the previous slot takes the first part, this
  // slot (and any later slot of the same line) the second.
  const std::int32_t split = m_nextSegment;
  // Both parts share point number split. With 8 points and split 3, the head gets points 1 to 3
  // and the tail the 6 points 3 to 8. If the tail cannot be added, the caller's fail drops the
  // head.
  std::vector<PointRecord> line(m_points + 1, m_points + 1 + n);
  const std::int32_t head = AddLineLike(entity, line.data(), split);
  const std::int32_t tail = head >= 0 ? AddLineLike(entity, line.data() + (split - 1), n - split + 1) : -1;
  if (tail < 0) return kFailed;
  doc.OrEntityFlags(entity, kMarkWork);
  junction.entity[slot - 1] = head;
  for (int later = slot; later < kSlots; ++later)
    if (junction.entity[later] == entity) junction.entity[later] = tail;
  // Converted to the numbering of the tail, where old segment k is k - split + 1: with split 3 and
  // a reach ending in segment 5, that is segment 3 of the tail, and the next search starts at 4.
  m_nextSegment = 2 - split + higher;
  return code;
}

// ---- Pairing -----------------------------------------------------------------------------

int CHALVTrimDouble::PairParallelLines(Junction& junction) {
  for (const auto& s : junction.segment)
    if (Length2D(s) < kSegmentTolerance) return 0;
  double best = 0.0;
  int pairLow = 0, pairHigh = 0;
  // Both orders of a pair are tried because the overlap is related to the length of the first
  // line: an overlap of 2 is 0.5 for a line of length 4 and 0.25 for one of length 8. On equal
  // ratios the pair found first stays.
  for (int s = 0; s < kSlots; ++s) {
    const double* a = junction.segment[s];
    for (int p = 0; p < kSlots; ++p) {
      if (p == s) continue;
      const double* b = junction.segment[p];
      double f0x = 0, f0y = 0, f1x = 0, f1y = 0;
      const bool firstWithin = ProjectPointOnSegment2D(b[0], b[1], b[2], b[3], a[0], a[1], &f0x, &f0y) > 0;
      const bool secondWithin = ProjectPointOnSegment2D(b[0], b[1], b[2], b[3], a[2], a[3], &f1x, &f1y) > 0;
      const PointRecord foot0 = XY(f0x, f0y), foot1 = XY(f1x, f1y);
      const PointRecord bStart = XY(b[0], b[1]), bEnd = XY(b[2], b[3]);
      double overlap = 0.0;
      if (firstWithin && secondWithin) {
        overlap = std::hypot(f1x - f0x, f1y - f0y);
      } else if (firstWithin || secondWithin) {
        // From the foot within to the end of the other segment that lies
        // between the feet (the farther one, where the foot is itself an end).
        const PointRecord& inside = firstWithin ? foot0 : foot1;
        for (const PointRecord& end : {bStart, bEnd}) {
          if (PointOnSegmentTol(foot0, foot1, end) > 0)
            overlap = std::max(overlap, std::hypot(end.x - inside.x, end.y - inside.y));
        }
      } else if (PointOnSegmentTol(foot0, foot1, bStart) > 0) {
        overlap = Length2D(b);
      }
      const double ratio = overlap / Length2D(a);
      if (ratio > best && AcuteAngleBetween(a, b) <= kParallelAngle) {
        best = ratio;
        pairLow = std::min(s, p);
        pairHigh = std::max(s, p);
      }
    }
  }
  // Both are still 0 only when no parallel pair overlaps at all.
  if (pairLow == pairHigh) return 0;
  // pairHigh is neither 0 nor pairLow, so the first swap cannot move it. The remaining two lines
  // land in slots 2 and 3 and must be parallel as well.
  junction.SwapSlots(0, pairLow);
  junction.SwapSlots(1, pairHigh);
  return AcuteAngleBetween(junction.segment[2], junction.segment[3]) <= kParallelAngle ? 1 : 0;
}

// ---- Recognition of the junction -------------------------------------------------------

int CHALVTrimDouble::ClassifyJunction(Junction& j) {
  // Meeting m joins a line of the first pair with one of the second; the swaps below and in
  // TrimDoubleLines rely on this numbering.
  constexpr int kPartners[4][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
  for (int m = 0; m < 4; ++m) {
    const double* a = j.segment[kPartners[m][0]];
    const double* b = j.segment[kPartners[m][1]];
    double x = 0.0, y = 0.0;
    j.meetingCode[m] = IntersectLines2D(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], &x, &y, 0);
    j.meeting[m] = XY(x, y);
  }
  const int* c = j.meetingCode;
  if (c[0] == 1 && c[1] == 1 && c[2] == 1 && c[3] == 1) return RefineJunction(j, 3);
  for (int m = 0; m < 4; ++m)
    if (c[m] < 0) return kFailed;

  const bool e0 = MeetsEndToEnd(c[0]), e1 = MeetsEndToEnd(c[1]), e2 = MeetsEndToEnd(c[2]), e3 = MeetsEndToEnd(c[3]);
  // Two of the lines meet already: the other two close into a corner at
  // their meeting point, which becomes M0 with the two in slots 0 and 1.
  if (e0) {
    if (e2 || e3) return -2;
    j.meeting[0] = j.meeting[3];
    j.SwapSlots(0, 1);
    j.SwapSlots(1, 3);
    return -1;
  }
  if (e1) {
    if (e2 || e3) return kFailed;
    j.meeting[0] = j.meeting[2];
    j.SwapSlots(0, 1);
    j.SwapSlots(1, 2);
    return -1;
  }
  if (e2) {
    if (e0 || e1) return kFailed;
    j.meeting[0] = j.meeting[1];
    j.SwapSlots(1, 3);
    return -1;
  }
  if (e3) {
    if (e0 || e1) return kFailed;
    j.SwapSlots(1, 2);
    return -1;
  }

  auto onSegment = [&](int m, int slot) {
    const double* s = j.segment[slot];
    return PointOnSegmentTol(XY(s[0], s[1]), XY(s[2], s[3]), j.meeting[m]) == 1;
  };
  int provisional = 0;
  if (onSegment(0, 2) && onSegment(2, 2) && onSegment(1, 3) && onSegment(3, 3))
    provisional = 1;
  else if (onSegment(0, 0) && onSegment(1, 0) && onSegment(2, 1) && onSegment(3, 1))
    provisional = 2;
  return RefineJunction(j, provisional);
}

int CHALVTrimDouble::RefineJunction(Junction& j, int provisional) {
  // A line with both ends in the area has no end at the junction.
  for (int& code : j.endCode)
    if (code == 3) code = 0;
  j.PackEndCodes();
  const int* c = j.endCode;
  // Four crossings are a true cross only while neither pair has both its lines ending in the area.
  // A pair that does is the stem of a tee, and the tests below then decide further.
  if (provisional == 3) {
    if (c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0) return 3;
    if (c[0] && c[1])
      provisional = 1;
    else if (c[2] && c[3])
      provisional = 2;
    else
      return 3;
  }
  if (provisional == 1) {
    // One of the through lines leaves the area on both sides, which confirms the tee. Past this
    // point both have an end inside, and the end codes choose between a corner and the mirrored
    // tee.
    if (c[2] == 0 || c[3] == 0) return 1;
    if ((c[0] == 2 && c[1] == 2 && c[2] == 2 && c[3] == 2) || (c[0] == 1 && c[1] == 1 && c[2] == 2 && c[3] == 2))
      return 0;
    return (c[2] == 2 || c[3] == 2) ? 2 : 0;
  }
  if (provisional == 2) return (c[0] == 0 || c[1] == 0) ? 2 : 0;
  return 0;
}
