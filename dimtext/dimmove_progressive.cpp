// Dragging a point of a progressive (kind O) or radius progressive (kind N)
// dimension: every member of its chain is rebuilt from the chain's points
// (base point, one point per member, text point), as the creation would
// build them.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/plane.h"
#include "dimtext/dimmove.h"
#include "dimtext/dimmovematch.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"

namespace {

constexpr double kMatchReach = 0.5;       // per axis, drawing units
constexpr double kSameChain = 1e-5;       // point 0 of members of one chain
constexpr double kAxisTolerance = 0.0001;
constexpr std::uint16_t kAlongX = 10446;
constexpr std::uint16_t kAlongY = 10448;
constexpr std::uint16_t kLaterSegment = 1;
constexpr int kMovedFlag = 0x08;
constexpr int kSegmentPoints = 9;
constexpr int kMemberPoints = 7;
constexpr unsigned kProgressiveType = 79;
constexpr unsigned kRadiusProgressiveType = 78;

// The first point within reach of `at` on every axis, else 0.
int MatchPoint(const PointRecord* points, int count, const PointRecord& at) {
  for (int i = 0; i < count; ++i) {
    if (std::fabs(points[i].x - at.x) <= kMatchReach && std::fabs(points[i].y - at.y) <= kMatchReach &&
        std::fabs(points[i].z - at.z) <= kMatchReach)
      return i;
  }
  return 0;
}

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

bool NearXY(const PointRecord& a, const PointRecord& b) {
  return std::fabs(a.x - b.x) <= kSameChain && std::fabs(a.y - b.y) <= kSameChain;
}

std::vector<PointRecord> StoredPoints(const CHALVDoc& doc, std::int32_t entity) {
  std::vector<PointRecord> points(static_cast<std::size_t>(std::max(doc.GetEntityPointCount(entity), 0)));
  std::int32_t n = 0;
  if (!points.empty()) doc.GetEntityPoints(entity, points.data(), n, static_cast<std::int32_t>(points.size()));
  points.resize(static_cast<std::size_t>(std::max(n, 0)));
  return points;
}

// Whether entity e belongs to the chain: its type, and its point 0 turned
// into the chain's plane on `origin` in x and y. *point0 gets that point.
bool InChain(const CHALVDoc& doc, std::int32_t e, unsigned type, const PlaneRotation& rotation,
             const PointRecord& origin, PointRecord* point0 = nullptr) {
  if (e < 0 || e >= doc.GetEntityCount() || doc.GetEntityType(e) != type) return false;
  const std::vector<PointRecord> points = StoredPoints(doc, e);
  if (points.empty()) return false;
  PointRecord p = points.front();
  RotatePointToPlane(&p, rotation);
  if (point0) *point0 = p;
  return NearXY(p, origin);
}

// The members around `entity` whose point 0 lies on origin (plane
// coordinates): [first, end).
DimensionChain ChainAround(const CHALVDoc& doc, std::int32_t entity, unsigned type, const PlaneRotation& rotation,
                           const PointRecord& origin) {
  DimensionChain chain{entity, entity + 1};
  while (InChain(doc, chain.first - 1, type, rotation, origin)) --chain.first;
  while (InChain(doc, chain.end, type, rotation, origin)) ++chain.end;
  return chain;
}

// Writes rebuilt points over an entity's own, each keeping its stored w.
bool WriteMember(CHALVDoc& doc, std::int32_t entity, PointRecord* points, int count) {
  if (doc.GetEntityPointCount(entity) != count) return false;
  return doc.PutPoints(points, count, doc.GetEntityFirstPoint(entity), 1) != 0;
}

// The rebuilt members' extents and their moved mark.
void FinishMembers(CHALVDoc& doc, const DimensionChain& chain) {
  for (std::int32_t e = chain.first; e < chain.end; ++e) {
    doc.UpdateEntityExtents(e, 1);
    doc.SetEntityFlags(e, doc.GetEntityFlags(e) | kMovedFlag);
  }
}

// The end of a radius progressive member's extension arc that lies at its
// measured point: of points 1 and 2 (plane points) the one farther in angle
// from the axis (point 4 seen from the centre); the other end overshoots the
// axis. Rebuilding from the overshooting end would lose the arc.
// gapAngle: with extension arcs that keep a gap, the end lies that angle
// short of the measured point, which is returned instead.
PointRecord MeasuredArcEnd(const PointRecord* member, double gapAngle) {
  const double axis = std::atan2(member[4].y - member[0].y, member[4].x - member[0].x);
  const auto fromAxis = [&](const PointRecord& p) {
    const double angle = std::atan2(p.y - member[0].y, p.x - member[0].x);
    return std::remainder(angle - axis, 2.0 * std::numbers::pi);
  };
  const double a1 = fromAxis(member[1]);
  const double a2 = fromAxis(member[2]);
  const bool second = std::fabs(a2) > std::fabs(a1);
  PointRecord end = second ? member[2] : member[1];
  const double at = second ? a2 : a1;
  // An end on the axis had no room for the gap: its point is not known.
  if (gapAngle > 0.0 && at != 0.0) {
    const double r = std::hypot(end.x - member[0].x, end.y - member[0].y);
    const double angle = axis + at + (at > 0.0 ? gapAngle : -gapAngle);
    end.x = member[0].x + r * std::cos(angle);
    end.y = member[0].y + r * std::sin(angle);
  }
  return end;
}

}  // namespace

DimensionChain DimensionChainOf(const CHALVDoc& doc, std::int32_t entity) {
  const DimensionChain alone{entity, entity + 1};
  if (entity < 0 || entity >= doc.GetEntityCount()) return alone;
  const unsigned type = doc.GetEntityType(entity);
  if (type != kProgressiveType && type != kRadiusProgressiveType) return alone;
  std::vector<PointRecord> points = StoredPoints(doc, entity);
  const int need = type == kProgressiveType ? kSegmentPoints : kMemberPoints;
  if (static_cast<int>(points.size()) < need) return alone;
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(points.data(), need, &rotation, 1)) return alone;
  PointRecord origin = points.front();
  RotatePointToPlane(&origin, rotation);
  return ChainAround(doc, entity, type, rotation, origin);
}

int CHVDim::RegenerateProgressiveChain(platform::DeviceContext* dc, std::int32_t& first, const PointRecord* chain,
                                       int count, std::string& text, const PlaneRotation& rotation, double depth) {
  if (count <= 1 || !chain || !m_pDoc) return 0;
  std::vector<PointRecord> work(chain, chain + count);
  if (m_wAlignmentType == kAlongX) work.back().x = work.front().x;
  else work.back().y = work.front().y;
  RotatePointsFromPlane(work.data(), count, rotation, 0, depth);
  const PointRecord t = work.back();
  const std::int32_t start = first;
  int result = 1;
  for (int i = 0; i + 2 < count; ++i) {
    m_wStateFlags = i > 0 ? kLaterSegment : 0;
    PointRecord segment[kSegmentPoints] = {work[static_cast<std::size_t>(i)], work[static_cast<std::size_t>(i + 1)],
                                           t};
    const std::int32_t entity = start + i;
    if (!EncodeProgressive(dc, segment, 3, text) || !WriteMember(*m_pDoc, entity, segment, kSegmentPoints)) {
      result = 0;
      break;
    }
    first = entity;
  }
  m_wStateFlags = 0;
  return result;
}

double CHVDim::ReadChainMemberSettings(int defaultAlignment) {
  std::string settings = m_szText;
  const DimOptionalFields fields = CutDimOptionalFields(settings);
  m_dToleranceSize = DimToleranceSizeAt(settings, kDimDigitsProgressive, m_dToleranceSize);
  m_nPrecision = DimSettingValue(settings, 0, m_nPrecision);
  m_nArrowType = DimSettingValue(settings, 1, m_nArrowType);
  m_nTextFormat = DimSettingValue(settings, 2, m_nTextFormat);
  m_nTextLocation = DimSettingValue(settings, 3, m_nTextLocation);
  m_nTextOrientation = DimSettingValue(settings, 4, m_nTextOrientation);
  switch (fields.alignLetter) {
    case 'L': m_nTextAlignment = 0; break;
    case 'C': m_nTextAlignment = 1; break;
    case 'R': m_nTextAlignment = 2; break;
    default: m_nTextAlignment = defaultAlignment; break;
  }
  m_nExtensionType = fields.fixedExtension ? 2 : 1;
  return fields.hasGap ? fields.gapDigits / 100.0 : m_dExtensionGap;
}

int CHVDim::MoveProgressivePoint(platform::DeviceContext* dc, std::int32_t entity, PointRecord* points,
                                 PointRecord oldPos, PointRecord newPos, int preview, int count,
                                 std::string& text) {
  if (!points || !m_pDoc || count < kSegmentPoints) return 0;
  int m = MatchPoint(points, kSegmentPoints, oldPos);
  // The stored settings of the segment; gap, length and overshoot stay the
  // current ones (the stored gap only finds the measured points again).
  const double storedGap = ReadChainMemberSettings(0);
  const double h = Distance3(points[7], points[8]);
  m_dTextHeight = h;

  PlaneRotation rot{};
  PointRecord l[kSegmentPoints];
  std::copy(points, points + kSegmentPoints, l);
  if (!IntoMovePlane(l, kSegmentPoints, rot, oldPos, newPos)) return 0;
  const double z0 = l[0].z;
  if (SameXY(oldPos, newPos) || m == 7 || m == 8) return 0;
  bool horizontal = true;
  if (std::fabs(l[1].y - l[2].y) < kAxisTolerance) horizontal = true;
  else if (std::fabs(l[1].x - l[2].x) < kAxisTolerance) horizontal = false;
  else return 0;
  m_wAlignmentType = horizontal ? kAlongX : kAlongY;

  // The chain: the run of segments whose text point is this one's.
  const DimensionChain chain = ChainAround(*m_pDoc, entity, kProgressiveType, rot, l[0]);
  // The measured point of an extension line starting at `start` towards the
  // dimension line at `onLine`: a line with a gap starts one gap from it
  // (rebuilding from the line's start would shorten the line by a gap at
  // every move); a fixed-length line is rebuilt as it was from its start.
  const bool gapForm = m_nExtensionType == 1;
  const auto measuredAt = [&](PointRecord start, const PointRecord& onLine) {
    start.z = z0;
    if (!gapForm || SameXY(start, onLine)) return start;
    double& across = horizontal ? start.y : start.x;
    const double line = horizontal ? onLine.y : onLine.x;
    across += across < line ? -storedGap * h : storedGap * h;
    return start;
  };
  std::vector<PointRecord> cp;
  cp.reserve(static_cast<std::size_t>(chain.end - chain.first) + 2);
  PointRecord x2 = l[2];
  for (std::int32_t e = chain.first; e < chain.end; ++e) {
    std::vector<PointRecord> member = StoredPoints(*m_pDoc, e);
    if (static_cast<int>(member.size()) < kSegmentPoints) return 0;
    RotatePointsToPlane(member.data(), kSegmentPoints, rot, 1, 0.0);
    if (e == chain.first) {
      // A chain whose first segment is gone starts at its text point.
      PointRecord base = NearXY(member[1], l[0]) ? measuredAt(member[3], member[1]) : l[0];
      base.z = z0;
      cp.push_back(base);
    }
    cp.push_back(measuredAt(member[5], member[2]));
    x2 = member[2];
  }
  const int moved = static_cast<int>(entity - chain.first);
  PointRecord textPoint = x2;
  textPoint.z = z0;
  if (m == 0 || SameXY(oldPos, l[0])) {
    if (horizontal) {
      cp.front().x = newPos.x;
      textPoint.y = newPos.y + x2.y - l[0].y;
    } else {
      cp.front().y = newPos.y;
      textPoint.x = newPos.x + x2.x - l[0].x;
    }
  } else {
    if (SameXY(oldPos, l[3])) m = 3;
    else if (SameXY(oldPos, l[5])) m = 5;
    if (m == 3 || m == 5) {
      // The grabbed line start goes to the cursor.
      cp[static_cast<std::size_t>(moved + (m == 5 ? 1 : 0))] = measuredAt(newPos, l[m == 5 ? 2 : 1]);
    } else if (m == 4 || m == 6) {
      const PointRecord& end = l[m == 4 ? 1 : 2];
      if (h > 0.0) m_dExtensionOvershoot = (horizontal ? std::fabs(newPos.y - end.y) : std::fabs(newPos.x - end.x)) / h;
    } else {
      PointRecord& grabbed = cp[static_cast<std::size_t>(moved + (m == 2 ? 1 : 0))];
      if (horizontal) grabbed.x = newPos.x;
      else grabbed.y = newPos.y;
      textPoint = newPos;
    }
  }
  cp.push_back(textPoint);
  const int chainCount = static_cast<int>(cp.size());

  if (preview) {
    RotatePointsFromPlane(cp.data(), chainCount, rot, 0, z0);
    PreviewProgressive(dc, cp.data(), chainCount, 1);
    return 1;
  }
  std::int32_t last = chain.first;
  RegenerateProgressiveChain(dc, last, cp.data(), chainCount, text, rot, z0);
  FinishMembers(*m_pDoc, chain);
  return 1;
}

int CHVDim::RegenerateRadiusProgressiveChain(platform::DeviceContext*, std::int32_t& first, const PointRecord* chain,
                                             int count, const PlaneRotation& rotation, double depth) {
  if (count <= 1 || !chain || !m_pDoc) return 0;
  std::vector<PointRecord> work(chain, chain + count);
  const PointRecord centre = work.front();
  const double dx = work.back().x - centre.x;
  const double dy = work.back().y - centre.y;
  const int sx = dx >= 0.0 ? 1 : -1;
  const int sy = dy >= 0.0 ? 1 : -1;
  const double theta = VectorAngle(dx, dy, nullptr);
  const auto turn = [](PointRecord* p, int n, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < n; ++i) {
      const double x = p[i].x, y = p[i].y;
      p[i].x = x * c - y * s;
      p[i].y = x * s + y * c;
    }
  };
  turn(work.data(), count, -theta);
  const PointRecord b = work.front();
  PointRecord prev = b;
  const std::int32_t start = first;
  for (int i = 1; i + 1 < count; ++i) {
    const std::int32_t entity = start + i - 1;
    PointRecord member[kMemberPoints];
    // A member on its centre keeps its old points.
    if (!RadiusProgressiveMember(b, work[static_cast<std::size_t>(i)], prev, sx, sy, member)) continue;
    turn(member, kMemberPoints, theta);
    for (PointRecord& p : member) p.z = depth;
    RotatePointsFromPlane(member, kMemberPoints, rotation, 0, depth);
    if (!WriteMember(*m_pDoc, entity, member, kMemberPoints)) break;
    first = entity;
  }
  return 1;
}

int CHVDim::MoveRadiusProgressivePoint(platform::DeviceContext* dc, std::int32_t entity, PointRecord* points,
                                       PointRecord oldPos, PointRecord newPos, int preview) {
  if (!points || !m_pDoc) return 0;
  const int index = MatchPoint(points, kMemberPoints, oldPos);
  const double storedGap = ReadChainMemberSettings(2);
  m_dTextHeight = Distance3(points[5], points[6]);
  PlaneRotation rot{};
  PointRecord p[kMemberPoints];
  std::copy(points, points + kMemberPoints, p);
  if (!IntoMovePlane(p, kMemberPoints, rot, oldPos, newPos)) return 0;
  const double z0 = p[0].z;
  if (SameXY(oldPos, newPos) || index == 5 || index == 6) return 0;

  const DimensionChain chain = ChainAround(*m_pDoc, entity, kRadiusProgressiveType, rot, p[0]);
  // The gap of a member's arc as an angle at its radius (none for arcs of
  // fixed length).
  const auto gapAngle = [&](const PointRecord* member) {
    const double r = std::hypot(member[4].x - member[0].x, member[4].y - member[0].y);
    return m_nExtensionType == 1 && r > 0.0 ? storedGap * m_dTextHeight / r : 0.0;
  };
  std::vector<PointRecord> cp;
  cp.reserve(static_cast<std::size_t>(chain.end - chain.first) + 2);
  PointRecord lastAxisPoint = p[4];
  for (std::int32_t e = chain.first; e < chain.end; ++e) {
    std::vector<PointRecord> member = StoredPoints(*m_pDoc, e);
    if (static_cast<int>(member.size()) < kMemberPoints) return 0;
    RotatePointsToPlane(member.data(), kMemberPoints, rot, 1, 0.0);
    if (e == chain.first) {
      PointRecord centre = member[0];
      centre.z = z0;
      cp.push_back(centre);
    }
    PointRecord radiusPoint = MeasuredArcEnd(member.data(), gapAngle(member.data()));
    radiusPoint.z = z0;
    cp.push_back(radiusPoint);
    lastAxisPoint = member[4];
  }
  lastAxisPoint.z = z0;
  const std::size_t slot = static_cast<std::size_t>(entity - chain.first) + 1;
  if (index == 0 || SameXY(oldPos, cp.front())) {
    cp.front() = newPos;
    cp.push_back(lastAxisPoint);
  } else if (index == 1) {
    cp.push_back(lastAxisPoint);
    cp[slot] = newPos;
  } else {
    // The text point goes with the dragged point.
    PointRecord textPoint = newPos;
    textPoint.x += p[4].x - p[index].x;
    textPoint.y += p[4].y - p[index].y;
    cp.push_back(textPoint);
    cp[slot] = MeasuredArcEnd(p, gapAngle(p));
    cp[slot].z = z0;
  }
  const int count = static_cast<int>(cp.size());
  if (preview) {
    RotatePointsFromPlane(cp.data(), count, rot, 0, z0);
    PreviewRadiusProgressive(dc, cp.data(), count, 1);
    return 1;
  }
  std::int32_t last = chain.first;
  RegenerateRadiusProgressiveChain(dc, last, cp.data(), count, rot, z0);
  FinishMembers(*m_pDoc, chain);
  return 1;
}
