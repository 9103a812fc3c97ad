// Trim Double Lines: the rebuilding of the four lines once the junction is
// known. A line that changes is replaced by one or two new lines and marked
// for deletion; the command deletes the marked lines at its end. Where a line
// gets a new end its z follows the segment it lies on.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "commands/edit/trimdouble.h"
#include "core/plane.h"
#include "document/halvdoc.h"

namespace {

constexpr double kLineTolerance = 0.001;
constexpr double kSegmentTolerance = static_cast<double>(0.001f);
// Room the store may use behind the points of an entity it adds.
constexpr std::size_t kAddRoom = 4;

double Distance2D(const PointRecord& a, const PointRecord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// P with the z of the point at its distance along the segment a-b.
PointRecord OnSegment(const PointRecord& a, const PointRecord& b, const PointRecord& P) {
  PointRecord r = b;
  r.x = P.x;
  r.y = P.y;
  const double length = Distance2D(a, b);
  r.z = length > 0.0 ? a.z + (b.z - a.z) * Distance2D(a, P) / length : a.z;
  return r;
}

PointRecord Midpoint(const PointRecord& a, const PointRecord& b) {
  PointRecord m = a;
  m.x = (a.x + b.x) / 2;
  m.y = (a.y + b.y) / 2;
  m.z = (a.z + b.z) / 2;
  return m;
}

double PolylineLength(const std::vector<PointRecord>& points) {
  double length = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) length += Distance2D(points[i - 1], points[i]);
  return length;
}

}  // namespace

void CHALVTrimDouble::ReversePoints(std::int32_t count) { std::reverse(m_points + 1, m_points + 1 + count); }

std::int32_t CHALVTrimDouble::AddLineLike(std::int32_t source, const PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  if (count < 2) return -1;
  std::vector<PointRecord> work(points, points + count);
  work.resize(static_cast<std::size_t>(count) + kAddRoom);
  if (!doc.AddEntity(kEntVector, work.data(), count, std::string(), 0)) return -1;
  const std::int32_t added = doc.GetEntityCount() - 1;
  EntityRecord from{}, made{};
  doc.GetEntityRecord(source, from);
  doc.GetEntityRecord(added, made);
  made.color = from.color;
  made.lineThickness = from.lineThickness;
  made.lineScale = from.lineScale;
  made.group = from.group;
  made.filled = from.filled;
  made.lineType = from.lineType;
  doc.PutEntityRecord(added, made);
  return added;
}

int CHALVTrimDouble::OrientLineToPoint(std::int32_t entity, const PointRecord& P, int orient, int endCode) {
  const std::int32_t n = LoadLine(entity);
  if (n < 2) return 0;
  if (endCode & 1) {
    if (orient) ReversePoints(n);
    return n - 1;
  }
  if (endCode & 2) return n - 1;
  std::int32_t segment = 0;
  for (std::int32_t k = 1; k < n; ++k) {
    const int on = PointOnSegmentTol(m_points[k], m_points[k + 1], P);
    if (on == 1 || on == 2) segment = k;
  }
  if (segment == 0) {
    // P lies beyond both ends: the end nearer to it moves onto it.
    if (orient && Distance2D(P, m_points[1]) < Distance2D(P, m_points[n])) ReversePoints(n);
    return n - 1;
  }
  if (orient && Distance2D(m_points[n], P) > Distance2D(m_points[1], P)) {
    ReversePoints(n);
    segment = n - segment;
  }
  return segment;
}

std::int32_t CHALVTrimDouble::EndLineAt(std::int32_t entity, const PointRecord& P, int endCode, PointRecord* before) {
  const int s = OrientLineToPoint(entity, P, 1, endCode);
  if (s <= 0) return -1;
  m_points[s + 1] = OnSegment(m_points[s], m_points[s + 1], P);
  if (before) *before = m_points[s];
  return AddLineLike(entity, m_points + 1, s + 1);
}

int CHALVTrimDouble::OpenLineBetween(std::int32_t entity, const PointRecord& first, const PointRecord& second,
                                     int keep) {
  const std::int32_t n = LoadLine(entity);
  if (n < 2) return 0;
  auto segmentHolding = [&](const PointRecord& p) {
    for (std::int32_t k = 1; k < n; ++k)
      if (PointOnSegmentTol(m_points[k], m_points[k + 1], p) > 0) return k;
    return std::int32_t{0};
  };
  std::int32_t s1 = segmentHolding(first), s2 = segmentHolding(second);
  if (s1 == 0 || s2 == 0) return 0;
  PointRecord a = first, b = second;
  if (s2 < s1 || (s1 == s2 && Distance2D(m_points[s1], b) < Distance2D(m_points[s1], a))) {
    std::swap(a, b);
    std::swap(s1, s2);
  }
  a = OnSegment(m_points[s1], m_points[s1 + 1], a);
  b = OnSegment(m_points[s2], m_points[s2 + 1], b);
  const std::vector<PointRecord> line(m_points + 1, m_points + 1 + n);
  // A part of no length (a cut at the line's end) adds nothing.
  auto addPart = [&](std::vector<PointRecord> part) {
    if (part.size() < 2 || PolylineLength(part) < kSegmentTolerance) return true;
    return AddLineLike(entity, part.data(), static_cast<std::int32_t>(part.size())) >= 0;
  };
  if (!(keep & 1)) {
    std::vector<PointRecord> before(line.begin(), line.begin() + s1);
    before.push_back(a);
    if (!addPart(std::move(before))) return 0;
  }
  if (!(keep & 2)) {
    std::vector<PointRecord> after{b};
    after.insert(after.end(), line.begin() + s2, line.end());
    if (!addPart(std::move(after))) return 0;
  }
  return 1;
}

int CHALVTrimDouble::SideOfLine(const PointRecord& a, const PointRecord& b, const PointRecord& p,
                                const PointRecord& q) {
  const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
  if (dx <= kLineTolerance && dy <= kLineTolerance) return kFailed;
  const bool vertical = !(dx > kLineTolerance && dx >= dy);
  auto offset = [&](const PointRecord& r) {
    if (!vertical) return r.y - (a.y + (r.x - a.x) * (b.y - a.y) / (b.x - a.x));
    return r.x - (a.x + (r.y - a.y) * (b.x - a.x) / (b.y - a.y));
  };
  const double op = offset(p), oq = offset(q);
  if (op == 0.0) return -1;
  if (oq == 0.0) return -2;
  return (op > 0.0) == (oq > 0.0) ? 0 : 1;
}

// ---- The junctions -----------------------------------------------------------------------

int CHALVTrimDouble::TrimCorner(Junction& j, bool fourLines) {
  CHALVDoc& doc = *m_pDocument;
  if (!fourLines) {
    for (int slot = 0; slot < 2; ++slot)
      if (EndLineAt(j.entity[slot], j.meeting[0], 0, nullptr) < 0) return kFailed;
    doc.OrEntityFlags(j.entity[0], kMarkWork);
    doc.OrEntityFlags(j.entity[1], kMarkWork);
    return 0;
  }
  // Slots 0 and 2 meet at M0, slots 1 and 3 at M3.
  constexpr int kMeetingOf[4] = {0, 3, 0, 3};
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::int32_t entitiesBefore = doc.GetEntityCount();
    const std::int32_t pointsBefore = doc.GetPointCount();
    const std::int32_t stringsBefore = doc.Strings().GetLastUsedByte();
    PointRecord before[4]{};
    for (int slot = 0; slot < 4; ++slot) {
      if (EndLineAt(j.entity[slot], j.meeting[kMeetingOf[slot]], j.endCode[slot], &before[slot]) < 0)
        return kFailed;
    }
    auto lastSegmentsCross = [&](int first, int second) {
      const PointRecord& a = j.meeting[kMeetingOf[first]];
      const PointRecord& b = j.meeting[kMeetingOf[second]];
      double x = 0.0, y = 0.0;
      return IntersectLines2D(before[first].x, before[first].y, a.x, a.y, before[second].x, before[second].y, b.x,
                              b.y, &x, &y, 0) == 1;
    };
    if (!lastSegmentsCross(0, 3) && !lastSegmentsCross(1, 2)) {
      for (const std::int32_t e : j.entity) doc.OrEntityFlags(e, kMarkWork);
      return 0;
    }
    // The lines were paired the wrong way round: the second pair's lines
    // change places and the corner is tried once more.
    doc.DropEntitiesFrom(entitiesBefore, pointsBefore, stringsBefore);
    j.SwapSlots(2, 3);
    j.PackEndCodes();
    std::swap(j.meeting[0], j.meeting[1]);
    std::swap(j.meeting[2], j.meeting[3]);
    std::swap(j.meetingCode[0], j.meetingCode[1]);
    std::swap(j.meetingCode[2], j.meetingCode[3]);
  }
  return kFailed;
}

int CHALVTrimDouble::TrimTee(Junction& j) {
  CHALVDoc& doc = *m_pDocument;
  if (j.endCode[0] == 0) {
    j.SwapSlots(0, 1);
    j.PackEndCodes();
    std::swap(j.meeting[0], j.meeting[2]);
    std::swap(j.meeting[1], j.meeting[3]);
    std::swap(j.meetingCode[0], j.meetingCode[2]);
    std::swap(j.meetingCode[1], j.meetingCode[3]);
  }
  // The first stem line ends at the bar line that faces the stem.
  const PointRecord middle = Midpoint(j.meeting[0], j.meeting[1]);
  const int s = OrientLineToPoint(j.entity[0], middle, 1, j.endCode[0]);
  if (s <= 0) return kFailed;
  const PointRecord kept = m_points[s];
  const PointRecord segmentEnd = m_points[s + 1];
  const int nearBar = PointOnSegmentTol(kept, middle, j.meeting[0]) >= 1 ? 0 : 1;
  const PointRecord& firstMeeting = j.meeting[nearBar];
  m_points[s + 1] = OnSegment(kept, segmentEnd, firstMeeting);
  if (AddLineLike(j.entity[0], m_points + 1, s + 1) < 0) return kFailed;

  // The second stem line ends at the same bar line; with no end in the area
  // the side of the bar its start lies on tells which end goes.
  const PointRecord& secondMeeting = j.meeting[2 + nearBar];
  int code = j.endCode[1];
  if (code == 0) {
    const int s2 = OrientLineToPoint(j.entity[1], secondMeeting, 0, 0);
    if (s2 <= 0) return kFailed;
    code = SideOfLine(firstMeeting, secondMeeting, m_points[s2], kept) == 0 ? 2 : 1;
  }
  if (EndLineAt(j.entity[1], secondMeeting, code, nullptr) < 0) return kFailed;

  const std::int32_t bar = j.entity[2 + nearBar];
  if (!OpenLineBetween(bar, firstMeeting, secondMeeting, 0)) return kFailed;
  doc.OrEntityFlags(j.entity[0], kMarkWork);
  doc.OrEntityFlags(j.entity[1], kMarkWork);
  doc.OrEntityFlags(bar, kMarkWork);
  return 0;
}

int CHALVTrimDouble::TrimCross(Junction& j) {
  CHALVDoc& doc = *m_pDocument;
  constexpr int kCuts[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
  for (int slot = 0; slot < 4; ++slot)
    if (!OpenLineBetween(j.entity[slot], j.meeting[kCuts[slot][0]], j.meeting[kCuts[slot][1]], 0)) return kFailed;
  for (const std::int32_t e : j.entity) doc.OrEntityFlags(e, kMarkWork);
  return 0;
}
