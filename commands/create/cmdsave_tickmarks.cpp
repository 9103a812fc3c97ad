// Tickmark: short marks across a picked line, curve, ellipse, Bezier,
// circle or arc, like the graduation of a scale.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/docaccess.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

// Ten pixels around the first point.
constexpr double kTickPickAperture = 10.0;
constexpr char kTickTypes[] = {static_cast<char>(kEntVector),      static_cast<char>(kEntEllipse),
                               static_cast<char>(kEntCurve),       static_cast<char>(kEntEllipseArc5),  static_cast<char>(kEntEllipseArc),
                               static_cast<char>(kEntBezier),      static_cast<char>(kEntBezierCurve),
                               static_cast<char>(kEntCircleArc),   '\0'};
// A second point closer than this to the first in every coordinate is no
// side point.
constexpr double kSidePointTolerance = 0.00001;
// A polyline whose last point lies this near its first (in x and y) is
// closed.
constexpr double kClosedTolerance = 0.01;
// Segments up to this long give no direction to an end mark.
constexpr double kDirectionMinimum = 0.001;
// Expansion of the curved kinds.
constexpr int kEllipseStepsPerPi = 18;
constexpr int kBezierPoints = 36;
constexpr int kCurveStepTotal = 200;
// The probe points that give a straight line a plane.
constexpr double kPlaneProbeStep = 10.0;

constexpr int kModeCentred = 1;
constexpr int kModeRight = 2;
constexpr int kModeLeft = 3;
// TickMarksOnArc: the side comes from the side point.
constexpr int kModeFromSidePoint = -1;

// The tick-mark options of the application (their start values without one).
struct TickSettings {
  std::int32_t sections;    // equal sections of the whole line
  double markDistance;      // length of one section when byDistance
  std::int32_t divisions;   // marks per section
  double smallLength;
  double largeLength;
  bool byDistance;
};

TickSettings CurrentTickSettings() {
  const CHALVApp* app = HalvApp();
  const CommandOptionValues defaults{};
  const CommandOptionValues& o = app ? app->m_cmdOptions : defaults;
  return {o.tickCount, o.tickValue1, o.tickSwitch1, o.tickValue2, o.tickValue3, o.tickSwitch2 != 0};
}

double Distance2D(const PointRecord& a, const PointRecord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The plane of the points, with a probe point behind them (point 1 moved
// in y, then in x) when they alone give none: true with the rotation.
bool FindTickPlane(const std::vector<PointRecord>& points, PlaneRotation& rotation) {
  const int n = static_cast<int>(points.size());
  if (n >= 2 && PolygonPlaneRotation(points.data(), n, &rotation, 1)) return true;
  if (n < 2) return false;
  std::vector<PointRecord> probed(points);
  probed.push_back(points[1]);
  probed.back().y += kPlaneProbeStep;
  if (PolygonPlaneRotation(probed.data(), n + 1, &rotation, 1)) return true;
  probed.back() = points[1];
  probed.back().x += kPlaneProbeStep;
  return PolygonPlaneRotation(probed.data(), n + 1, &rotation, 1) != 0;
}

// The entity's points as a polyline: ellipses and Beziers expanded, a
// curve expanded piece by piece into one list (the pieces share their end
// points).
std::vector<PointRecord> ExpandedPolyline(unsigned type, const std::vector<PointRecord>& stored) {
  std::vector<PointRecord> work(std::max<std::size_t>(stored.size(), PointWorkBuffer::kCapacity));
  auto load = [&] {
    std::copy(stored.begin(), stored.end(), work.begin());
    return static_cast<int>(stored.size());
  };
  int n = load();
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      ExpandEllipse(static_cast<int>(type), work.data(), n, kEllipseStepsPerPi);
      break;
    case kEntBezier: ExpandBezierPoints(work.data(), n, kBezierPoints); break;
    case kEntBezierCurve: ExpandBezierChain(work.data(), n, kBezierPoints); break;
    case kEntCurve: {
      std::vector<PointRecord> all;
      int more = 0;
      ExpandSplineCurve(work.data(), n, &more, kCurveStepTotal);
      all.assign(work.begin(), work.begin() + n);
      while (more == 1) {
        n = 0;
        ExpandSplineCurve(work.data(), n, &more, kCurveStepTotal);
        if (n > 1) all.insert(all.end(), work.begin() + 1, work.begin() + n);
      }
      return all;
    }
    default: break;
  }
  return {work.begin(), work.begin() + std::max(n, 0)};
}

// Which side of the polyline (in its plane's frame) the side point lies on:
// the centred mode when on the line.
int SideModeOf(const std::vector<PointRecord>& p, PointRecord side) {
  const int n = static_cast<int>(p.size());
  int nearest = 0;
  double dmin = Distance2D(side, p[0]);
  for (int i = 1; i < n; ++i) {
    const double d = Distance2D(side, p[i]);
    if (d < dmin) {
      dmin = d;
      nearest = i;
    }
  }
  bool mirrored = false;
  int segment = -1;
  double fx = p[nearest].x, fy = p[nearest].y;
  for (;;) {
    for (int i = 1; i < n; ++i) {
      double x = 0.0, y = 0.0;
      if (ProjectPointOnSegment2D(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, side.x, side.y, &x, &y) <= 0) continue;
      const double d = std::hypot(side.x - x, side.y - y);
      if (d <= dmin) {
        dmin = d;
        segment = i;
        fx = x;
        fy = y;
      }
    }
    // Beyond a corner no segment takes a foot: the point mirrored through
    // the corner lies inside it, on the other side. One mirroring is enough.
    if (segment >= 0 || !(dmin > 0.0) || mirrored) break;
    side.x = 2.0 * p[nearest].x - side.x;
    side.y = 2.0 * p[nearest].y - side.y;
    mirrored = true;
  }
  if (!(dmin > 0.0)) return kModeCentred;
  if (segment < 0) segment = std::max(nearest, 1);
  const PointRecord& start = p[segment - 1];
  const PointRecord& end = p[segment];
  const double backward = VectorAngle(start.x - end.x, start.y - end.y, nullptr);
  const double toSide = VectorAngle(side.x - fx, side.y - fy, nullptr);
  const bool left = SweepAngle(backward, toSide, nullptr) >= kHalfTurn;
  return left != mirrored ? kModeLeft : kModeRight;
}

// The mark of the length at base across the segment from -> to: three
// points across it (centred) or two on the mode's side. Its count.
int BuildTickMark(const PointRecord& from, const PointRecord& to, const PointRecord& base,
                                double length, int sideMode, PointRecord* mark) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double segmentLength = std::hypot(dx, dy);
  PointRecord top = base;
  if (segmentLength > 0.0) {
    top.x = base.x - dy / segmentLength * length;
    top.y = base.y + dx / segmentLength * length;
  }
  if (sideMode != kModeCentred) {
    const double sweep = SweepAngle(VectorAngle(from.x - to.x, from.y - to.y, nullptr),
                                    VectorAngle(top.x - base.x, top.y - base.y, nullptr), nullptr);
    const bool wrongSide = sideMode == kModeRight ? sweep > kHalfTurn : sweep < kHalfTurn;
    if (wrongSide) {
      top.x = 2.0 * base.x - top.x;
      top.y = 2.0 * base.y - top.y;
    }
  }
  const double z = (from.z + to.z) / 2.0;
  top.z = z;
  PointRecord b = base;
  b.z = z;
  if (sideMode == kModeCentred) {
    mark[0] = b;
    mark[0].x = 2.0 * b.x - top.x;
    mark[0].y = 2.0 * b.y - top.y;
    mark[1] = b;
    mark[2] = top;
    return 3;
  }
  mark[0] = b;
  mark[1] = top;
  return 2;
}

// The mark turned out of the plane's frame, added as a Vector through the
// work buffer (room for PointWorkBuffer::kCapacity records, as the store
// needs).
bool AddTickMark(CHALVDoc& doc, std::vector<PointRecord>& work, const PointRecord* mark, int count,
                 const PlaneRotation& plane) {
  std::copy(mark, mark + count, work.begin());
  RotatePointsFromPlane(work.data(), count, plane, 1, 0.0);
  return doc.AddEntity(kEntVector, work.data(), count, std::string(), 1) == 1;
}

}  // namespace

int CHALVCmdSave::TickMark(PointRecord* points, std::int32_t count) {
  if (!m_pDocument || count < 1) return 0;
  CHALVView* view = ActiveViewOf(*m_pDocument);
  if (!view) return 0;
  const TickSettings settings = CurrentTickSettings();

  // 1. The side point.
  PointRecord side = points[0];
  bool sideToFind = false;
  if (count >= 2 && (std::fabs(points[1].x - points[0].x) >= kSidePointTolerance ||
                     std::fabs(points[1].y - points[0].y) >= kSidePointTolerance ||
                     std::fabs(points[1].z - points[0].z) >= kSidePointTolerance)) {
    side = points[1];
    sideToFind = true;
  }

  // 2. The entity.
  PointRecord probe = points[0];
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  if (!PickEntity({*view, &probe, &entity, &segment, nullptr, kPickTypeLetters, kTickPickAperture, kTickTypes, -1}) ||
      entity < 0)
    return 0;
  const unsigned type = m_pDocument->GetEntityType(entity);
  const std::int32_t storedCount = m_pDocument->GetEntityPointCount(entity);
  if (storedCount < 2) return 0;
  std::vector<PointRecord> stored(static_cast<std::size_t>(std::max(storedCount, PointWorkBuffer::kCapacity)));
  std::int32_t n = 0;
  m_pDocument->GetEntityPoints(entity, stored.data(), n, static_cast<std::int32_t>(stored.size()));
  stored.resize(static_cast<std::size_t>(std::min(n, storedCount)));

  // 3. Circles and arcs have marks of their own.
  if (type == kEntCircleArc)
    return TickMarksOnArc(stored.data(), static_cast<std::int32_t>(stored.size()), side,
                          sideToFind ? kModeFromSidePoint : kModeCentred);

  std::vector<PointRecord> line = ExpandedPolyline(type, stored);
  if (line.size() < 2) return 0;

  // 4. The plane's frame.
  TickRun run;
  run.work.resize(PointWorkBuffer::kCapacity);
  if (!FindTickPlane(line, run.plane)) return 0;
  RotatePointsToPlane(line.data(), static_cast<int>(line.size()), run.plane, 1, 0.0);

  // 5, 7. The length and the spacing.
  double total = 0.0;
  for (std::size_t i = 1; i < line.size(); ++i) total += Distance2D(line[i - 1], line[i]);
  if (!(total > 0.0)) return 0;
  const int divisions = settings.divisions;
  if (divisions < 1 || (!settings.byDistance && settings.sections < 1)) return 0;
  run.divisions = divisions;
  run.spacing = settings.byDistance ? settings.markDistance / divisions
                                    : total / (static_cast<double>(settings.sections) * divisions);
  if (!(run.spacing > 0.0) || !std::isfinite(run.spacing)) return 0;
  run.largeLength = settings.largeLength;
  run.smallLength = settings.smallLength;

  // 6. The side.
  run.sideMode = kModeCentred;
  if (sideToFind) {
    RotatePointToPlane(&side, run.plane);
    run.sideMode = SideModeOf(line, side);
  }

  // 8. The marks along the whole line.
  const PointRecord& first = line.front();
  const PointRecord& last = line.back();
  const bool closed = std::fabs(last.x - first.x) <= kClosedTolerance && std::fabs(last.y - first.y) <= kClosedTolerance;
  if (!TickMarksAlongPolyline(0, closed, line.data(), static_cast<int>(line.size()), run)) return 0;

  // 9. The end mark.
  if (run.sinceLastMark > run.spacing / 2.0 && !closed) {
    const int seg = std::max(run.lastSegment, 1);
    double length = run.markCounter % run.divisions == 0 ? run.largeLength : run.smallLength;
    if (run.sideMode == kModeCentred) length /= 2.0;
    PointRecord mark[3];
    int markCount = BuildTickMark(line[static_cast<std::size_t>(seg) - 1], line[static_cast<std::size_t>(seg)], last,
                                  length, run.sideMode, mark);
    if (!AddTickMark(*m_pDocument, run.work, mark, markCount, run.plane)) return 0;
  }
  return 1;
}

int CHALVCmdSave::TickMarksAlongPolyline(int pieceIndex, bool closed, const PointRecord* p, int count, TickRun& run) {
  if (count < 2) return 1;
  PointRecord mark[3];
  const double halving = run.sideMode == kModeCentred ? 0.5 : 1.0;
  if (pieceIndex == 0) {
    int seg = 1;
    while (seg + 1 < count && !(Distance2D(p[seg - 1], p[seg]) > kDirectionMinimum)) ++seg;
    const int markCount = BuildTickMark(p[seg - 1], p[seg], p[0], run.largeLength * halving, run.sideMode, mark);
    if (!AddTickMark(*m_pDocument, run.work, mark, markCount, run.plane)) return 0;
    run.markCounter = 1;
  }
  for (int i = 1; i < count; ++i) {
    const PointRecord& from = p[i - 1];
    const PointRecord& to = p[i];
    const double d = Distance2D(from, to);
    if (d > kDirectionMinimum) run.lastSegment = i;
    run.sinceLastMark += d;
    while (run.sinceLastMark >= run.spacing) {
      run.sinceLastMark -= run.spacing;
      if (run.sinceLastMark < run.spacing / 2.0 && i == count - 1 && closed) {
        run.sinceLastMark = 0.0;
        return 1;
      }
      const double along = d > 0.0 ? (d - run.sinceLastMark) / d : 0.0;
      PointRecord base = from;
      base.x = from.x + (to.x - from.x) * along;
      base.y = from.y + (to.y - from.y) * along;
      const double length =
          (run.markCounter % run.divisions == 0 ? run.largeLength : run.smallLength) * halving;
      ++run.markCounter;
      const int markCount = BuildTickMark(from, to, base, length, run.sideMode, mark);
      if (!AddTickMark(*m_pDocument, run.work, mark, markCount, run.plane)) return 0;
    }
  }
  return 1;
}

int CHALVCmdSave::TickMarksOnArc(PointRecord* definition, std::int32_t count, const PointRecord& side, int sideMode) {
  if (count < 2) return 0;
  const TickSettings settings = CurrentTickSettings();
  if (settings.sections < 1 || settings.divisions < 1) return 0;
  std::int64_t marks = static_cast<std::int64_t>(settings.sections) * settings.divisions;

  std::vector<PointRecord> def(definition, definition + count);
  PlaneRotation plane{1.0, 0.0, 1.0, 0.0};
  if (!FindTickPlane(def, plane)) return 0;
  RotatePointsToPlane(def.data(), count, plane, 1, 0.0);
  PointRecord r = side;
  RotatePointToPlane(&r, plane);

  const PointRecord& centre = def[0];
  const PointRecord& start = def[1];
  const PointRecord& end = count >= 3 ? def[2] : def[1];
  const double radius = Distance2D(centre, start);
  if (!(radius > 0.0)) return 0;

  // A full circle starts at the side point and has no mark on the first
  // one again; an arc has a mark on both ends.
  const bool arc = start.x != end.x || start.y != end.y;
  double startAngle = 0.0;
  double sweep = kFullTurn;
  std::int64_t last = marks - 1;
  if (arc) {
    startAngle = VectorAngle(start.x - centre.x, start.y - centre.y, nullptr);
    sweep = SweepAngle(startAngle, VectorAngle(end.x - centre.x, end.y - centre.y, nullptr), nullptr);
    last = marks;
  } else {
    startAngle = VectorAngle(r.x - centre.x, r.y - centre.y, nullptr);
  }
  const double step = std::fabs(sweep) / static_cast<double>(marks);

  // Outside or inside the circle, or across it.
  int direction = 0;
  if (sideMode == kModeFromSidePoint) {
    const double reach = Distance2D(centre, r);
    direction = reach > radius ? 1 : (reach < radius ? -1 : 0);
  }
  std::vector<PointRecord> work(PointWorkBuffer::kCapacity);
  for (std::int64_t i = 0; i <= last; ++i) {
    const double angle = startAngle + static_cast<double>(i) * step;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double length = i % settings.divisions == 0 ? settings.largeLength : settings.smallLength;
    const double inner = direction == 0 ? radius - length / 2.0 : radius;
    const double outer = direction == 0 ? radius + length / 2.0 : radius + direction * length;
    PointRecord a = centre;
    a.x = centre.x + inner * c;
    a.y = centre.y + inner * s;
    PointRecord b = a;
    b.x = centre.x + outer * c;
    b.y = centre.y + outer * s;
    work[0] = direction == 0 ? b : a;
    work[1] = direction == 0 ? a : b;
    RotatePointsFromPlane(work.data(), 2, plane, 1, 0.0);
    if (m_pDocument->AddEntity(kEntVector, work.data(), 2, std::string(), 1) != 1) return 0;
  }
  return 1;
}
