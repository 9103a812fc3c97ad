// Surface Patch and Surface Connect: grid surfaces over boundary lines and
// through a run of lines, with the routines that resample and orient the
// lines first.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "commands/create/cmdsave.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr double kPickAperture = 20.0;
// Ends of two boundary lines this near each other meet.
constexpr double kMeetDistance = 0.1;
// Polyline ends this near each other (in each coordinate) close the line.
constexpr double kClosedTolerance = 0.01;
// Segments up to this long add nothing to an even resampling.
constexpr double kShortestSegment = 0.001;
// Unit normals farther apart than this point more than 90 degrees apart.
const double kOppositeNormals = std::sqrt(2.0);
// Expansion of the curved kinds.
constexpr int kCurvePointTotal = 200;
constexpr int kBezierPoints = 36;
constexpr int kArcStepsPerHalfTurn = 18;
// The guide curves: the spline through the points, 200 points in all.
constexpr int kGuidePointTotal = 200;
// Planes across, down and between lines: from 1 to 198.
constexpr std::int32_t kFewestPlanes = 1;
constexpr std::int32_t kMostPlanes = 198;
constexpr std::int32_t kMostPatchSides = 200;  // points of one resampled side, with room

// The main frame's shared blocks each command locks for its length: Surface
// Patch its four sides in work block 12 (the spline takes 4 to 10), Surface
// Connect the entered points and a line's points in point blocks 1 and 2.
constexpr int kPatchSideBlock = 12;
constexpr int kConnectEnteredBlock = 1;
constexpr int kConnectLineBlock = 2;
static_assert(4 * kMostPatchSides * sizeof(PointRecord) <= CMainFrame::kWorkBlockBytes);

constexpr char kLineTypes[] = {static_cast<char>(kEntVector),      static_cast<char>(kEntCurve),
                               static_cast<char>(kEntEllipseArc5), static_cast<char>(kEntEllipseArc),
                               static_cast<char>(kEntBezier),      static_cast<char>(kEntBezierCurve),
                               static_cast<char>(kEntCircleArc),   '\0'};
constexpr char kConnectTypes[] = {static_cast<char>(kEntVector),      static_cast<char>(kEntEllipse),
                                  static_cast<char>(kEntCurve),       static_cast<char>(kEntEllipseArc5),
                                  static_cast<char>(kEntEllipseArc),  static_cast<char>(kEntBezier),
                                  static_cast<char>(kEntBezierCurve), static_cast<char>(kEntCircleArc),
                                  static_cast<char>(kEntPlane),       '\0'};

// One of the main frame's shared blocks, locked for a scope. It refuses a
// block that someone holds already, so two users never share one.
template <typename T>
class SharedBlockLock {
 public:
  SharedBlockLock(platform::MemHandle block, std::size_t wanted) {
    if (!block || platform::MemLockCount(block) != 0 || platform::MemSize(block) < wanted) return;
    handle_ = block;
    data_ = static_cast<T*>(platform::MemLock(block));
  }
  ~SharedBlockLock() {
    if (data_) platform::MemUnlock(handle_);
  }
  SharedBlockLock(const SharedBlockLock&) = delete;
  SharedBlockLock& operator=(const SharedBlockLock&) = delete;
  T* get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  platform::MemHandle handle_ = nullptr;
  T* data_ = nullptr;
};

CMainFrame* MainFrame() {
  CHALVApp* app = HalvApp();
  return app ? app->m_pMainWnd : nullptr;
}

// A zero-filled block of the command's own, pinned while it lives.
template <typename T>
platform::PinnedBlock<T> OwnBlock(std::size_t elements) {
  return platform::PinnedBlock<T>(
      platform::MemAllocWithRetry(platform::kMemMoveable | platform::kMemZeroInit, std::max<std::size_t>(elements, 1) * sizeof(T)));
}

// A block of OwnBlock's that grows to the largest size asked of it; what it
// held is not kept when it grows.
template <typename T>
class GrowingBlock {
 public:
  // Room for `elements`, or null when it could not be had.
  T* Hold(std::size_t elements) {
    if (!block_ || elements > capacity_) {
      block_ = platform::PinnedBlock<T>();  // freed first, so the two are never held at once
      block_ = OwnBlock<T>(elements);
      capacity_ = block_ ? elements : 0;
    }
    return block_.data();
  }

 private:
  platform::PinnedBlock<T> block_;
  std::size_t capacity_ = 0;
};

double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

double DistanceSquared(const PointRecord& a, const PointRecord& b) {
  return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z);
}

bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool NearInEachAxis(const PointRecord& a, const PointRecord& b) {
  return std::fabs(a.x - b.x) < kClosedTolerance && std::fabs(a.y - b.y) < kClosedTolerance &&
         std::fabs(a.z - b.z) < kClosedTolerance;
}

void Reverse(PointRecord* points, std::int32_t count) { std::reverse(points, points + std::max(count, 0)); }

bool IsPolylineKind(unsigned type) { return type == kEntVector || type == kEntPlane; }

// The entity's stored points expanded by its type into buffer (room for
// PointWorkBuffer::kCapacity records); count follows. False when the entity
// has no points.
bool ReadExpandedLine(const CHALVDoc& doc, std::int32_t entity, PointRecord* buffer, std::int32_t& count) {
  count = 0;
  doc.GetEntityPoints(entity, buffer, count, PointWorkBuffer::kCapacity - 2);
  if (count < 2) return false;
  int n = count;
  switch (doc.GetEntityType(entity)) {
    case kEntCurve: ExpandSplineCurve(buffer, n, nullptr, kCurvePointTotal); break;
    case kEntBezier: ExpandBezierPoints(buffer, n, kBezierPoints); break;
    case kEntBezierCurve: ExpandBezierChain(buffer, n, kBezierPoints); break;
    case kEntCircleArc: ExpandArc(buffer, n, kArcStepsPerHalfTurn); break;
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc: ExpandEllipse(static_cast<int>(doc.GetEntityType(entity)), buffer, n, kArcStepsPerHalfTurn); break;
    default: break;
  }
  count = n;
  return count >= 2;
}

// The line picked at the point with the type list: the entity and the first
// point of its nearest segment; the point moves onto the line.
bool PickLine(CHALVView* view, PointRecord& point, const char* types, std::int32_t extraFlags, std::int32_t& entity,
              std::int32_t& segment) {
  if (!view) return false;
  entity = -1;
  segment = 0;
  std::int32_t part = 0;
  PickRequest request{*view, &point, &entity, &segment, &part, kPickTypeLetters | extraFlags, kPickAperture, types, -1};
  return PickEntity(request) == 1 && entity >= 0;
}

// Total 3-D length of the polyline.
double PolylineLength(const PointRecord* points, std::int32_t count) {
  double length = 0.0;
  for (std::int32_t i = 0; i + 1 < count; ++i) length += Distance(points[i], points[i + 1]);
  return length;
}

// The first point of the segment of the polyline nearest to p (3-D).
std::int32_t NearestSegment(const PointRecord* points, std::int32_t count, const PointRecord& p) {
  std::int32_t best = 0;
  double bestDistance = -1.0;
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    const PointRecord& a = points[i];
    const PointRecord& b = points[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y, ez = a.z + t * dz - p.z;
    const double d = ex * ex + ey * ey + ez * ez;
    if (bestDistance < 0.0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// The spline through the points, kGuidePointTotal points in all, into out
// (room for PointWorkBuffer::kCapacity records); its count.
std::int32_t FitGuideSpline(const PointRecord* through, std::int32_t count, PointRecord* out) {
  std::copy(through, through + count, out);
  int n = count;
  ExpandSplineCurve(out, n, nullptr, kGuidePointTotal);
  return n;
}

}  // namespace

// ---- Resampling and orientation --------------------------------------------------------

int ResamplePolylineEvenly(const PointRecord* source, std::int32_t count, PointRecord* destination, std::int32_t m,
                           std::int32_t& outCount) {
  const double length = PolylineLength(source, count);
  if (!(length > 0.0) || m < 2) return 0;
  destination[0] = source[0];
  const double step = length / (m - 1);
  double covered = 0.0;
  double next = 0.0;
  std::int32_t k = 1;
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    const double d = Distance(source[i], source[i + 1]);
    if (d <= kShortestSegment) continue;
    const double ux = (source[i + 1].x - source[i].x) / d;
    const double uy = (source[i + 1].y - source[i].y) / d;
    const double uz = (source[i + 1].z - source[i].z) / d;
    while (covered + d >= next + step && k < m - 1) {
      next += step;
      const double along = next - covered;
      destination[k].x = source[i].x + ux * along;
      destination[k].y = source[i].y + uy * along;
      destination[k].z = source[i].z + uz * along;
      ++k;
    }
    covered += d;
  }
  for (; k < m; ++k) destination[k] = source[count - 1];
  destination[m - 1] = source[count - 1];
  outCount = m;
  return 1;
}

int ResamplePolylineKeepingVertices(const PointRecord* source, std::int32_t count, PointRecord* destination,
                                    std::int32_t m, std::int32_t& outCount) {
  double length = PolylineLength(source, count);
  if (!(length > 0.0) || m < 2) return 0;
  std::int32_t rest = m - 1;
  const double step = length / (m - 1);
  double carry = 0.0;
  std::int32_t k = 1;
  destination[0] = source[0];
  for (std::int32_t i = 0; i + 1 < count && k < m; ++i) {
    const double d = Distance(source[i], source[i + 1]);
    if (d == 0.0) continue;
    std::int32_t share = length > 0.0 ? static_cast<std::int32_t>(rest * (d + carry) / length + 0.5) : rest;
    while (share > 0 && k + share > m) --share;
    if (share > 0) {
      for (std::int32_t s = 1; s < share; ++s) {
        const double f = static_cast<double>(s) / share;
        destination[k] = source[i];
        destination[k].x = source[i].x + (source[i + 1].x - source[i].x) * f;
        destination[k].y = source[i].y + (source[i + 1].y - source[i].y) * f;
        destination[k].z = source[i].z + (source[i + 1].z - source[i].z) * f;
        ++k;
      }
      destination[k] = k < m - 1 ? source[i + 1] : source[count - 1];
      ++k;
      rest -= share;
    }
    length -= d;
    carry = rest * step - length;
  }
  for (; k < m; ++k) destination[k] = source[count - 1];
  destination[m - 1] = source[count - 1];
  outCount = m;
  return 1;
}

void OrientLineTowardPoint(PointRecord* points, std::int32_t count, PointRecord& point) {
  if (count < 1) return;
  if (Distance(points[count - 1], point) < Distance(points[0], point)) Reverse(points, count);
  point = points[0];
}

void RestartClosedLoopAt(const PointRecord* points, std::int32_t& count, PointRecord* out, const PointRecord& p,
                         std::int32_t k) {
  std::int32_t n = 0;
  out[n++] = p;
  if (k + 1 < count && !SameXYZ(points[k + 1], p)) out[n++] = points[k + 1];
  for (std::int32_t j = k + 2; j < count; ++j) out[n++] = points[j];
  for (std::int32_t j = 1; j < k; ++j) out[n++] = points[j];
  if (k >= 1 && k < count && !SameXYZ(points[k], p)) out[n++] = points[k];
  if (!SameXYZ(out[n - 1], p)) out[n++] = p;
  count = n;
}

namespace {

struct Direction {
  double x = 0.0, y = 0.0, z = 0.0;
  bool Unit() {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0)) return false;
    x /= length;
    y /= length;
    z /= length;
    return true;
  }
  double SumOfDifferences(const Direction& o) const {
    return std::fabs(x - o.x) + std::fabs(y - o.y) + std::fabs(z - o.z);
  }
};

Direction Between(const PointRecord& from, const PointRecord& to) { return {to.x - from.x, to.y - from.y, to.z - from.z}; }

// The open line copied without exact repeats and turned along the running
// reference direction (the first line sets it). False when the first line
// has no direction.
bool OrientOpenLineAlongReference(const PointRecord* source, std::int32_t count, PointRecord* destination,
                                  std::int32_t& outCount, std::int32_t lineIndex, Direction& reference) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (n == 0 || !SameXYZ(source[i], destination[n - 1])) destination[n++] = source[i];
  outCount = n;
  if (n < 1) return false;
  const PointRecord& first = destination[0];
  const PointRecord& last = destination[n - 1];
  Direction forward = Between(first, last);
  Direction backward = Between(last, first);
  if (Distance(first, last) < kClosedTolerance) {
    forward = {};
    backward = {};
    for (std::int32_t i = 1; i < n; ++i)
      if (Distance(first, destination[i]) > kClosedTolerance) {
        forward = Between(first, destination[i]);
        break;
      }
    for (std::int32_t i = n - 2; i >= 1; --i)
      if (Distance(first, destination[i]) > kClosedTolerance) {
        backward = Between(first, destination[i]);
        break;
      }
  }
  if (lineIndex == 0) {
    reference = forward;
    return reference.Unit();
  }
  const bool hasForward = forward.Unit();
  const bool hasBackward = backward.Unit();
  if (!hasForward && !hasBackward) return true;
  if (hasForward && (!hasBackward || forward.SumOfDifferences(reference) <= backward.SumOfDifferences(reference))) {
    reference = forward;
  } else {
    Reverse(destination, n);
    if (hasBackward) reference = backward;
  }
  return true;
}

// The closed loop copied, reversed when its normal points away from the
// previous closed line's. False when it has no normal.
bool OrientClosedLoopByNormal(const PointRecord* source, std::int32_t count, PointRecord* destination,
                              std::int32_t& outCount, bool& hasPrevious, Direction& normal) {
  Direction n;
  if (PolygonNormal(source, count, &n.x, &n.y, &n.z, 0) != 1) return false;
  std::copy(source, source + count, destination);
  outCount = count;
  if (hasPrevious) {
    const Direction d{n.x - normal.x, n.y - normal.y, n.z - normal.z};
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > kOppositeNormals) {
      Reverse(destination, count);
      n = {-n.x, -n.y, -n.z};
    }
  }
  normal = n;
  hasPrevious = true;
  return true;
}

// The normalised profile of a resampled boundary line: each point in the
// frame where its chord runs along +Z, divided by the chord's length. False
// for a closed line (no chord).
bool LineProfile(const PointRecord* line, std::int32_t count, std::vector<PointRecord>& profile,
                 PlaneRotation& rotation, double& chord) {
  chord = Distance(line[0], line[count - 1]);
  if (!(chord > 0.0)) return false;
  PlaneRotationFromPoints(line[0], line[count - 1], &rotation, 0);
  PointRecord origin = line[0];
  RotatePointToPlane(&origin, rotation);
  profile.assign(static_cast<std::size_t>(count), PointRecord{});
  for (std::int32_t c = 1; c < count; ++c) {
    PointRecord p = line[c];
    RotatePointToPlane(&p, rotation);
    profile[static_cast<std::size_t>(c)].x = (p.x - origin.x) / chord;
    profile[static_cast<std::size_t>(c)].y = (p.y - origin.y) / chord;
    profile[static_cast<std::size_t>(c)].z = (p.z - origin.z) / chord;
  }
  return true;
}

// Drops what a failed command added since the counts were taken.
struct AddedSince {
  explicit AddedSince(CHALVDoc& doc)
      : doc(doc), entities(doc.GetEntityCount()), points(doc.GetPointCount()),
        strings(doc.Strings().GetLastUsedByte()) {}
  void Drop() const { doc.DropEntitiesFrom(entities, points, strings); }
  CHALVDoc& doc;
  std::int32_t entities;
  std::int32_t points;
  std::int32_t strings;
};

}  // namespace

// ---- Surface Patch ---------------------------------------------------------------------

int CHALVCmdSave::SurfacePatch(PointRecord* points, std::int32_t count, std::int32_t flags) {
  const CHALVApp* app = HalvApp();
  const CommandOptionValues defaults{};
  const CommandOptionValues& o = app ? app->m_cmdOptions : defaults;
  const std::int32_t across = o.patchSegments1;
  const std::int32_t down = o.patchSegments2;
  if (!m_pDocument || count < 3 || count > 4) return 0;
  if (across < kFewestPlanes || across > kMostPlanes || down < kFewestPlanes || down > kMostPlanes) return 0;
  const std::int32_t columns = across + 1;
  const std::int32_t rows = down + 1;

  std::int32_t lines[4] = {-1, -1, -1, -1};
  if (flags & kPatchByEntityIndex) {
    std::memcpy(lines, points, static_cast<std::size_t>(count) * sizeof(std::int32_t));
    for (std::int32_t i = 0; i < count; ++i) {
      if (lines[i] < 0 || lines[i] >= m_pDocument->GetEntityCount()) return 0;
      if (!std::strchr(kLineTypes, static_cast<int>(m_pDocument->GetEntityType(lines[i])))) return 0;
    }
  } else {
    for (std::int32_t i = 0; i < count; ++i) {
      PointRecord at = points[i];
      std::int32_t segment = 0;
      if (!PickLine(m_pView, at, kLineTypes, 0, lines[i], segment)) return 0;
    }
  }

  platform::PinnedBlock<PointRecord> expanded = OwnBlock<PointRecord>(PointWorkBuffer::kCapacity);
  if (!expanded) return 0;
  CMainFrame* frame = MainFrame();
  SharedBlockLock<PointRecord> sideBlock(frame ? frame->WorkBlock(kPatchSideBlock) : nullptr,
                                         4 * kMostPatchSides * sizeof(PointRecord));
  if (!sideBlock) return 0;
  // The sides: first line, start side, end side, opposite line.
  enum Side { kFirst = 0, kStart = 1, kEnd = 2, kOpposite = 3 };
  PointRecord* side[4];
  for (int s = 0; s < 4; ++s) side[s] = sideBlock.get() + s * kMostPatchSides;
  bool present[4] = {false, false, false, false};

  PointRecord firstStart{}, firstEnd{};
  for (std::int32_t i = 0; i < count; ++i) {
    PointRecord* line = expanded.data();
    std::int32_t n = 0;
    if (!ReadExpandedLine(*m_pDocument, lines[i], line, n)) return 0;
    Side which = kFirst;
    if (i == 0) {
      firstStart = line[0];
      firstEnd = line[n - 1];
    } else {
      const PointRecord s = line[0];
      const PointRecord e = line[n - 1];
      if (Distance(s, firstStart) <= kMeetDistance) {
        which = kStart;
      } else if (Distance(e, firstStart) <= kMeetDistance) {
        which = kStart;
        Reverse(line, n);
      } else if (Distance(s, firstEnd) <= kMeetDistance) {
        which = kEnd;
      } else if (Distance(e, firstEnd) <= kMeetDistance) {
        which = kEnd;
        Reverse(line, n);
      } else {
        which = kOpposite;
      }
    }
    const std::int32_t wanted = which == kStart || which == kEnd ? rows : columns;
    std::int32_t resampled = 0;
    if (!ResamplePolylineEvenly(line, n, side[which], wanted, resampled)) return 0;
    present[which] = true;
  }
  if (count == 3) present[kOpposite] = true;
  for (bool p : present)
    if (!p) return 0;

  const PointRecord* start = side[kStart];
  const PointRecord* end = side[kEnd];
  if (count == 4 &&
      Distance(start[rows - 1], side[kOpposite][columns - 1]) < Distance(start[rows - 1], side[kOpposite][0]))
    Reverse(side[kOpposite], columns);

  // The two normalised profiles. A closed first or opposite line has no
  // chord to scale by: no surface.
  std::vector<PointRecord> near, far;
  PlaneRotation firstRotation{}, rotation{};
  double firstChord = 0.0, chord = 0.0;
  if (!LineProfile(side[kFirst], columns, near, firstRotation, firstChord)) return 0;
  if (count == 4) {
    if (!LineProfile(side[kOpposite], columns, far, rotation, chord)) return 0;
  } else {
    PointRecord a = side[kFirst][0];
    PointRecord b = side[kFirst][columns - 1];
    RotatePointToPlane(&a, firstRotation);
    RotatePointToPlane(&b, firstRotation);
    far.assign(static_cast<std::size_t>(columns), PointRecord{});
    const double steps = static_cast<double>(columns - 1) * firstChord;
    for (std::int32_t c = 1; c < columns; ++c) {
      PointRecord& u = far[static_cast<std::size_t>(c)];
      const PointRecord& before = far[static_cast<std::size_t>(c - 1)];
      u.x = before.x + (b.x - a.x) / steps;
      u.y = before.y + (b.y - a.y) / steps;
      u.z = before.z + (b.z - a.z) / steps;
    }
  }

  const AddedSince before(*m_pDocument);
  PointRecord* row = expanded.data();
  if (Add(kEntGridHeader, row, rows) != 1) return 0;
  for (std::int32_t r = 0; r < rows; ++r) {
    const PointRecord& a = start[r];
    const PointRecord& b = end[r];
    const double length = Distance(a, b);
    PlaneRotationFromPoints(a, b, &rotation, 0);
    const double t = rows > 1 ? static_cast<double>(r) / (rows - 1) : 0.0;
    row[0] = a;
    row[columns - 1] = b;
    for (std::int32_t c = 1; c + 1 < columns; ++c) {
      const PointRecord& u1 = near[static_cast<std::size_t>(c)];
      const PointRecord& u3 = far[static_cast<std::size_t>(c)];
      PointRecord v{length * (t * u3.x + (1.0 - t) * u1.x), length * (t * u3.y + (1.0 - t) * u1.y),
                    length * (t * u3.z + (1.0 - t) * u1.z), 0.0, 0};
      RotatePointFromPlane(&v, rotation);
      row[c] = a;
      row[c].x = a.x + v.x;
      row[c].y = a.y + v.y;
      row[c].z = a.z + v.z;
    }
    if (Add(kEntGridRow, row, columns) != 1) {
      before.Drop();
      return 0;
    }
  }
  return 1;
}

// Squared distances: the same nearest point without a root each. A point
// lies no nearer to q than a point before it less the polyline's length
// between them: the points that this cannot bring within the best distance
// (by a margin far above the rounding) are passed over unmeasured, found by
// bisection of the lengths. The best starts at the hint, so that few points
// are measured when it lies near q.
std::int32_t NearestPolylinePoint(const PointRecord* g, const double* along, std::int32_t n, const PointRecord& q,
                                  std::int32_t first, std::int32_t hint) {
  constexpr double kMargin = 1e-9;
  if (first >= n) return first - 1;
  // A first distance that is not a number is never beaten.
  const double atFirst = DistanceSquared(g[first], q);
  if (!(atFirst == atFirst)) return first;
  std::int32_t at = std::clamp(hint, first, n - 1);
  double best = DistanceSquared(g[at], q);
  if (!(best == best)) {
    at = first;
    best = atFirst;
  }
  double bestRoot = std::sqrt(best);
  const double total = along[n - 1];
  std::int32_t p = first;
  while (p < n) {
    // A point on q is beaten by no point after it (equals go to the first):
    // as a guide runs through its reference points, this ends most searches
    // at the hint.
    if (best == 0.0 && p >= at) break;
    const double d = DistanceSquared(g[p], q);
    if (d < best || (d == best && p < at)) {
      best = d;
      at = p;
      bestRoot = std::sqrt(best);
    }
    // The next candidate: the first point at least `reach` farther along.
    const double root = std::sqrt(d);
    const double reach = root - bestRoot - kMargin * (root + bestRoot + total);
    if (reach > 0.0) {
      const double* next = std::lower_bound(along + p + 1, along + n, along[p] + reach);
      p = static_cast<std::int32_t>(next - along);
    } else {
      ++p;
    }
  }
  return at;
}

// ---- Surface Connect -------------------------------------------------------------------

int CHALVCmdSave::SurfaceConnect(int connectionType, PointRecord* points, std::int32_t count) {
  if (!m_pDocument || connectionType < 0 || connectionType > 2 || count < 2) return 0;
  const auto type = static_cast<SurfaceConnection>(connectionType);
  CHALVApp* app = HalvApp();
  const CommandOptionValues defaults{};
  const CommandOptionValues& o = app ? app->m_cmdOptions : defaults;
  const std::int32_t between = o.connectSegments1;
  const std::int32_t breaks = o.connectSegments2;
  if (between < kFewestPlanes || between > kMostPlanes || breaks < 0 || breaks > kMostPlanes) return 0;
  const std::int32_t columns = between + 1;
  count = std::min(count, CHALVDoc::kCommandMaxPoints);

  // The areas are as large as what this call holds: one entry per entered
  // point (every point may pick a line); the guide and a line's copies get
  // theirs when their sizes are known.
  const auto entries = static_cast<std::size_t>(count);
  platform::PinnedBlock<PointRecord> referenceBlock = OwnBlock<PointRecord>(entries);
  platform::PinnedBlock<std::int32_t> lineBlock = OwnBlock<std::int32_t>(entries);
  platform::PinnedBlock<std::int32_t> segmentBlock = OwnBlock<std::int32_t>(entries);
  if (!referenceBlock || !lineBlock || !segmentBlock) return 0;
  CMainFrame* frame = MainFrame();
  SharedBlockLock<PointRecord> enteredBlock(frame ? frame->PointBlock(kConnectEnteredBlock) : nullptr,
                                            PointWorkBuffer::kBytes);
  SharedBlockLock<PointRecord> linePointsBlock(frame ? frame->PointBlock(kConnectLineBlock) : nullptr,
                                               PointWorkBuffer::kBytes);
  if (!enteredBlock || !linePointsBlock) return 0;
  PointRecord* entered = enteredBlock.get();
  PointRecord* reference = referenceBlock.data();
  std::int32_t* lineOf = lineBlock.data();
  std::int32_t* segmentOf = segmentBlock.data();
  std::copy(points, points + count, entered);
  AnimatedWaitCursorScope waitCursor(app);

  // The guide curve of Curved: the spline through the entered points.
  std::int32_t guideCount = 0;
  platform::PinnedBlock<PointRecord> guideBlock;
  if (type == SurfaceConnection::kCurved) {
    if (count > 2) {
      guideCount = FitGuideSpline(entered, count, points);
    } else {
      guideCount = count;
    }
    guideBlock = OwnBlock<PointRecord>(static_cast<std::size_t>(guideCount));
    if (!guideBlock) return 0;
    std::copy(points, points + guideCount, guideBlock.data());
  }
  const PointRecord* guide = guideBlock.data();

  // The lines. Curved and Smooth pass over points off every line between
  // the first and the last.
  std::int32_t lines = 0;
  if (type == SurfaceConnection::kNormal) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (!PickLine(m_pView, entered[i], kConnectTypes, 0, lineOf[i], segmentOf[i])) return 0;
    }
    lines = count;
  } else {
    PointRecord last = entered[count - 1];
    std::int32_t lastLine = -1, lastSegment = 0;
    if (!PickLine(m_pView, entered[0], kConnectTypes, 0, lineOf[0], segmentOf[0])) return 0;
    if (!PickLine(m_pView, last, kConnectTypes, 0, lastLine, lastSegment)) return 0;
    lines = 1;
    for (std::int32_t i = 1; i + 1 < count; ++i) {
      PointRecord at = entered[i];
      if (!PickLine(m_pView, at, kConnectTypes, kPickNoVertexPhase, lineOf[lines], segmentOf[lines])) continue;
      entered[lines++] = at;
    }
    entered[lines] = last;
    lineOf[lines] = lastLine;
    segmentOf[lines] = lastSegment;
    ++lines;
    if (type == SurfaceConnection::kCurved) std::copy(entered, entered + lines, reference);
  }
  if (lines < 2) return 0;

  // Each line resampled to one row, oriented against the lines before it.
  std::vector<PointRecord> resampled;
  if (static_cast<std::size_t>(lines) * static_cast<std::size_t>(columns) > resampled.max_size() / 2) return 0;
  resampled.resize(static_cast<std::size_t>(lines) * static_cast<std::size_t>(columns));
  Direction openReference;
  Direction closedNormal;
  bool hasClosedNormal = false;
  bool hasOpenReference = false;
  GrowingBlock<PointRecord> loopBlock;
  GrowingBlock<PointRecord> orientedBlock;
  for (std::int32_t i = 0; i < lines; ++i) {
    PointRecord* line = linePointsBlock.get();
    std::int32_t n = 0;
    const unsigned lineType = m_pDocument->GetEntityType(lineOf[i]);
    std::int32_t stored = 0;
    m_pDocument->GetEntityPoints(lineOf[i], line, stored, PointWorkBuffer::kCapacity - 2);
    bool closed = false;
    if (lineType == kEntCurve && stored >= 2) closed = SameXYZ(line[0], line[stored - 1]);
    if (lineType == kEntCircleArc && stored >= 3) closed = SameXYZ(line[1], line[2]);
    if (!ReadExpandedLine(*m_pDocument, lineOf[i], line, n)) return 0;
    if (lineType != kEntCurve && lineType != kEntCircleArc && lineType != kEntBezier)
      closed = NearInEachAxis(line[0], line[n - 1]);
    if (closed) line[n - 1] = line[0];

    // A loop restarted at its pick gains at most one point.
    const auto copyRoom = static_cast<std::size_t>(n) + 2;
    PointRecord* oriented = orientedBlock.Hold(copyRoom);
    if (!oriented) return 0;
    std::int32_t orientedCount = 0;
    if (!closed) {
      OrientLineTowardPoint(line, n, entered[i]);
      if (!OrientOpenLineAlongReference(line, n, oriented, orientedCount, hasOpenReference ? 1 : 0, openReference))
        return 0;
      hasOpenReference = true;
    } else {
      const std::int32_t k = std::clamp(NearestSegment(line, n, entered[i]), 0, std::max(n - 2, 0));
      if (IsPolylineKind(lineType))
        entered[i] = Distance(entered[i], line[k]) < Distance(entered[i], line[k + 1]) ? line[k] : line[k + 1];
      PointRecord* loop = loopBlock.Hold(copyRoom);
      if (!loop) return 0;
      std::int32_t loopCount = n;
      RestartClosedLoopAt(line, loopCount, loop, entered[i], k);
      if (!OrientClosedLoopByNormal(loop, loopCount, oriented, orientedCount, hasClosedNormal, closedNormal))
        return 0;
    }
    PointRecord* row = &resampled[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns)];
    std::int32_t made = 0;
    const int ok = IsPolylineKind(lineType)
                       ? ResamplePolylineKeepingVertices(oriented, orientedCount, row, columns, made)
                       : ResamplePolylineEvenly(oriented, orientedCount, row, columns, made);
    if (!ok) return 0;
  }

  // The grid: every line's row, and between two lines their intermediate
  // rows, nearest the earlier line first.
  const AddedSince before(*m_pDocument);
  std::vector<PointRecord> rowPoints(static_cast<std::size_t>(columns));
  const std::int64_t rowTotal = static_cast<std::int64_t>(lines) + static_cast<std::int64_t>(lines - 1) * breaks;
  if (rowTotal > std::numeric_limits<std::int32_t>::max()) return 0;
  if (Add(kEntGridHeader, rowPoints.data(), static_cast<std::int32_t>(rowTotal)) != 1) return 0;
  const std::int32_t header = m_pDocument->GetEntityCount() - 1;

  // Smooth: one guide spline per column through that column of every line.
  std::vector<std::vector<PointRecord>> columnGuides;
  std::vector<PointRecord> columnThrough;
  if (type == SurfaceConnection::kSmooth && breaks > 0) {
    columnGuides.resize(static_cast<std::size_t>(columns));
    columnThrough.resize(static_cast<std::size_t>(lines) * static_cast<std::size_t>(columns));
    std::vector<PointRecord> through(static_cast<std::size_t>(lines));
    for (std::int32_t j = 0; j < columns; ++j) {
      for (std::int32_t i = 0; i < lines; ++i)
        through[static_cast<std::size_t>(i)] = resampled[static_cast<std::size_t>(i) * columns + j];
      std::copy(through.begin(), through.end(), columnThrough.begin() + static_cast<std::ptrdiff_t>(j) * lines);
      // The line points' area is free again: the fits are made in it.
      PointRecord* fitted = linePointsBlock.get();
      const std::int32_t n = FitGuideSpline(through.data(), lines, fitted);
      columnGuides[static_cast<std::size_t>(j)].assign(fitted, fitted + n);
    }
  }

  // The length of every step of a guide, and of the guide up to each point,
  // measured once for all their uses.
  struct GuideLengths {
    std::vector<double> steps;
    std::vector<double> along;
  };
  const auto lengthsOf = [](const PointRecord* g, std::int32_t n) {
    GuideLengths lengths;
    lengths.steps.resize(static_cast<std::size_t>(std::max(n - 1, 0)));
    lengths.along.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t p = 0; p + 1 < n; ++p) {
      const double step = Distance(g[p], g[p + 1]);
      lengths.steps[static_cast<std::size_t>(p)] = step;
      lengths.along[static_cast<std::size_t>(p) + 1] = lengths.along[static_cast<std::size_t>(p)] + step;
    }
    return lengths;
  };
  std::vector<GuideLengths> columnLengths;
  GuideLengths guideLengths;
  if (type == SurfaceConnection::kSmooth && breaks > 0) {
    columnLengths.reserve(columnGuides.size());
    for (const std::vector<PointRecord>& g : columnGuides)
      columnLengths.push_back(lengthsOf(g.data(), static_cast<std::int32_t>(g.size())));
  } else if (type == SurfaceConnection::kCurved && breaks > 0) {
    guideLengths = lengthsOf(guide, guideCount);
  }

  // Where the guide bends away from its chord between two reference points.
  struct GuideSpan {
    const PointRecord* guide = nullptr;
    const double* steps = nullptr;
    std::int32_t count = 0;
    std::int32_t a = 0;
    double length = 0.0;
    Direction chord;
    // Where the last walk along the span stopped: the guide point and the
    // length walked up to it.
    std::int32_t at = 0;
    double walked = 0.0;
  };
  // The span from a, the point nearest to `from` over the whole guide, to b,
  // the point nearest to `to` after a. `toOverAll` is the point nearest to
  // `to` over the whole guide: when it lies after a it is b as well, and the
  // search after a is saved.
  const auto spanOf = [](const PointRecord* g, const GuideLengths& lengths, std::int32_t n, std::int32_t a,
                         const PointRecord& to, std::int32_t toOverAll) {
    const double* steps = lengths.steps.data();
    GuideSpan span;
    span.guide = g;
    span.steps = steps;
    span.count = n;
    if (n < 1) return span;
    span.a = a;
    span.at = a;
    std::int32_t b = a;
    // (A first candidate farther than any distance, not a number, would stay
    // the search's answer: then the search is made.)
    const bool firstAfterIsNumber = a + 1 >= n || DistanceSquared(g[a + 1], to) == DistanceSquared(g[a + 1], to);
    if (toOverAll > a && firstAfterIsNumber) {
      b = toOverAll;
    } else if (a + 1 < n) {
      b = NearestPolylinePoint(g, lengths.along.data(), n, to, a + 1, a + 1);
    }
    for (std::int32_t p = span.a; p < b; ++p) span.length += steps[p];
    span.chord = Between(g[span.a], g[b]);
    return span;
  };
  // The offset of the guide at the share (1 - t) of the span; false when the
  // guide ends first. A span's rows ask for growing shares, so each walk goes
  // on from the guide step where the last one stopped: the steps before it
  // fell short of a smaller share already.
  const auto offsetAt = [](GuideSpan& span, double share, Direction& offset) {
    const double target = share * span.length;
    for (; span.at + 1 < span.count; ++span.at) {
      const std::int32_t p = span.at;
      const double d = span.steps[p];
      const double walked = span.walked;
      if (walked + d >= target) {
        const double f = d > 0.0 ? (target - walked) / d : 0.0;
        const PointRecord& g0 = span.guide[p];
        const PointRecord& g1 = span.guide[p + 1];
        const PointRecord& ga = span.guide[span.a];
        offset.x = g0.x + (g1.x - g0.x) * f - ga.x - span.chord.x * share;
        offset.y = g0.y + (g1.y - g0.y) * f - ga.y - span.chord.y * share;
        offset.z = g0.z + (g1.z - g0.z) * f - ga.z - span.chord.z * share;
        return true;
      }
      span.walked += d;
    }
    return false;
  };

  // Per guide (Curved: one; Smooth: one per column), the guide point nearest
  // to each reference point over the whole guide: a line's is the start of
  // the span that leaves it.
  std::vector<std::int32_t> nearestOverAll;
  if (breaks > 0 && type != SurfaceConnection::kNormal) {
    const std::int32_t guides = type == SurfaceConnection::kSmooth ? columns : 1;
    nearestOverAll.resize(static_cast<std::size_t>(guides) * static_cast<std::size_t>(lines));
    for (std::int32_t j = 0; j < guides; ++j) {
      const bool smooth = type == SurfaceConnection::kSmooth;
      const PointRecord* g = smooth ? columnGuides[static_cast<std::size_t>(j)].data() : guide;
      const double* along = smooth ? columnLengths[static_cast<std::size_t>(j)].along.data() : guideLengths.along.data();
      const std::int32_t n = smooth ? static_cast<std::int32_t>(columnGuides[static_cast<std::size_t>(j)].size())
                                    : guideCount;
      const PointRecord* r = smooth ? &columnThrough[static_cast<std::size_t>(j) * lines] : reference;
      // The guide runs through the reference points in order, about evenly.
      for (std::int32_t i = 0; i < lines; ++i) {
        const std::int32_t hint =
            static_cast<std::int32_t>(static_cast<std::int64_t>(i) * std::max(n - 1, 0) / std::max(lines - 1, 1));
        nearestOverAll[static_cast<std::size_t>(j) * lines + i] = std::max(NearestPolylinePoint(g, along, n, r[i], 0, hint), 0);
      }
    }
  }

  std::vector<GuideSpan> spans(static_cast<std::size_t>(columns));
  for (std::int32_t i = 0; i < lines; ++i) {
    const PointRecord* b = &resampled[static_cast<std::size_t>(i) * columns];
    if (breaks > 0 && i > 0) {
      const PointRecord* p = &resampled[static_cast<std::size_t>(i - 1) * columns];
      if (type == SurfaceConnection::kCurved) {
        spans[0] = spanOf(guide, guideLengths, guideCount, nearestOverAll[i - 1], reference[i], nearestOverAll[i]);
      } else if (type == SurfaceConnection::kSmooth) {
        for (std::int32_t j = 0; j < columns; ++j) {
          const std::vector<PointRecord>& g = columnGuides[static_cast<std::size_t>(j)];
          const PointRecord* r = &columnThrough[static_cast<std::size_t>(j) * lines];
          const std::int32_t* nearest = &nearestOverAll[static_cast<std::size_t>(j) * lines];
          spans[static_cast<std::size_t>(j)] = spanOf(g.data(), columnLengths[static_cast<std::size_t>(j)],
                                                      static_cast<std::int32_t>(g.size()), nearest[i - 1], r[i], nearest[i]);
        }
      }
      for (std::int32_t k = 0; k < breaks; ++k) {
        const double t = static_cast<double>(breaks - k) / (breaks + 1);
        Direction offset;
        for (std::int32_t j = 0; j < columns; ++j) {
          if ((type == SurfaceConnection::kCurved && j == 0) || type == SurfaceConnection::kSmooth)
            offsetAt(spans[static_cast<std::size_t>(type == SurfaceConnection::kSmooth ? j : 0)], 1.0 - t, offset);
          PointRecord& q = rowPoints[static_cast<std::size_t>(j)];
          q = b[j];
          q.x = b[j].x - t * (b[j].x - p[j].x) + offset.x;
          q.y = b[j].y - t * (b[j].y - p[j].y) + offset.y;
          q.z = b[j].z - t * (b[j].z - p[j].z) + offset.z;
        }
        if (Add(kEntGridRow, rowPoints.data(), columns) != 1) {
          before.Drop();
          return 0;
        }
      }
    }
    std::copy(b, b + columns, rowPoints.begin());
    if (Add(kEntGridRow, rowPoints.data(), columns) != 1) {
      before.Drop();
      return 0;
    }
  }

  // The header draws its rows.
  if (m_pView) m_pView->DrawEntityInViews(header, 0, 1, 1);
  return 1;
}

// ---- Registration ----------------------------------------------------------------------

void RegisterSurfaceCompletion() {
  SetCompletionBuilder(kCmdSurfacePatch, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).SurfacePatch(points, count, 0);
  });
}
