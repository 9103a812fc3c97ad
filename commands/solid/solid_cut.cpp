// Cutting one planar face along a path in its plane: the path's crossings
// with the face's edges, the runs of the path inside the face, the seam
// through a hole, and the pieces on either side added as new planes. All
// of it in the face's plane frame; every piece is turned back before it is
// added.

#include <algorithm>
#include <cmath>

#include "commands/solid/solid.h"
#include "commands/solid/solidhost.h"
#include "document/halvdoc.h"

namespace {

constexpr double kSame = 0.001;         // coincident points, duplicate crossings
constexpr double kChordSpan = 0.5;      // a chord of a hole at least this long gives the seam
constexpr double kSeamOverhang = 10.0;  // the seam reaches past the face by this

bool SameXY(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) <= kSame && std::fabs(y1 - y2) <= kSame;
}

}  // namespace

// Rebuilds the path in m_merged with its crossings inserted. Crossing k gets its place there in
// m_crossingPositions and the number of its face edge in m_pointTags; pathCount becomes the merged
// length. For the square (0,0), (10,0), (10,10), (0,10) and a path from (-5,5) to (15,5), m_merged
// becomes (-5,5), (0,5), (10,5), (15,5), with positions 2, 3 and tags 4, 2. Arrays count from 1,
// and the face must repeat its first point at the end, or its last edge is not tested.
int CHALVSolid::InsertCrossings(std::int32_t& k, std::int32_t& pathCount) {
  k = 0;
  if (!EnsureCapacity(pathCount + 2, true)) return 0;
  std::int32_t r = 1;
  m_merged.x[1] = m_path.x[1];
  m_merged.y[1] = m_path.y[1];
  m_merged.z[1] = m_path.z[1];
  const auto grow = [&](std::int32_t last) {
    if (EnsureCapacity(last + 1, true)) return true;
    k = 0;
    return false;
  };
  for (std::int32_t s = 2; s <= pathCount; ++s) {
    const double px = m_path.x[s - 1], py = m_path.y[s - 1];
    if (!SameXY(px, py, m_merged.x[r], m_merged.y[r])) {
      if (!grow(r + 1)) return 0;
      ++r;
      m_merged.x[r] = px;
      m_merged.y[r] = py;
      m_merged.z[r] = m_path.z[s - 1];
    }
    const std::int32_t b = r;
    for (std::int32_t e = 2; e <= m_faceCount; ++e) {
      double x = 0.0, y = 0.0;
      m_status = IntersectLines2D(m_path.x[s - 1], m_path.y[s - 1], m_path.x[s], m_path.y[s], m_work.x[e - 1],
                                  m_work.y[e - 1], m_work.x[e], m_work.y[e], &x, &y, 1);
      if (m_status <= 0) continue;
      double dx = 0.0, dy = 0.0, d = 0.0;
      Delta2D(m_merged.x[b], m_merged.y[b], x, y, &dx, &dy, &d);
      // Among the crossings of this path edge, ordered by distance from
      // its start: the place after the first nearer one.
      std::int32_t at = b + 1;
      bool duplicate = false;
      for (std::int32_t m = r; m >= b + 1; --m) {
        double dm = 0.0;
        Delta2D(m_merged.x[b], m_merged.y[b], m_merged.x[m], m_merged.y[m], &dx, &dy, &dm);
        // A path edge through a corner of the face meets two face edges at one point; a single
        // crossing is kept, with the tag of the edge tested first.
        if (std::fabs(dm - d) < kSame) {
          duplicate = true;
          break;
        }
        if (dm < d) {
          at = m + 1;
          break;
        }
      }
      if (duplicate) continue;
      if (!grow(r + 1) || !grow(k + 2)) {
        m_status = kSolidNoRoomQuiet;
        return 0;
      }
      for (std::int32_t m = r; m >= at; --m) {
        m_merged.x[m + 1] = m_merged.x[m];
        m_merged.y[m + 1] = m_merged.y[m];
        m_merged.z[m + 1] = m_merged.z[m];
      }
      m_merged.x[at] = x;
      m_merged.y[at] = y;
      m_merged.z[at] = m_path.z[s];
      ++r;
      ++k;
      // The crossings of one path edge fill consecutive places, so wherever the new one goes, the
      // list of places just gains r. In the square, edge 2 is met first at distance 15; edge 4
      // follows at distance 5 and goes in front of it. The places read 2, 3, and only the tags
      // have to swap round.
      m_crossingPositions[k] = r;
      // The crossings of this edge keep their tags in the order of their
      // places: those behind the new one move up.
      const std::int32_t behind = r - at;  // crossings of this edge after the new one
      for (std::int32_t t = k; t > k - behind; --t) m_pointTags[t] = m_pointTags[t - 1];
      m_pointTags[k - behind] = e - 1;
    }
  }
  if (SameXY(m_path.x[pathCount], m_path.y[pathCount], m_merged.x[r], m_merged.y[r])) {
    m_merged.x[r] = m_path.x[pathCount];
    m_merged.y[r] = m_path.y[pathCount];
    m_merged.z[r] = m_path.z[pathCount];
  } else {
    if (!grow(r + 1)) {
      m_status = kSolidNoRoomQuiet;
      return 0;
    }
    ++r;
    m_merged.x[r] = m_path.x[pathCount];
    m_merged.y[r] = m_path.y[pathCount];
    m_merged.z[r] = m_path.z[pathCount];
  }
  // Otherwise the stretch from the last crossing over the path's start to the first one would
  // belong to no pair. With 6 merged points and crossings at 2 and 4, points 1 and 2 are repeated
  // as 7 and 8, and a third crossing at 8 makes the pair 4 to 8.
  if (k > 0 && m_closedPath && (m_crossingPositions[1] > 1 || m_crossingPositions[k] < r)) {
    // A closed path starts and ends at its first crossing.
    const std::int32_t upTo = m_crossingPositions[1];
    if (!grow(r + upTo + 1) || !grow(k + 2)) {
      m_status = kSolidNoRoomQuiet;
      return 0;
    }
    for (std::int32_t m = 1; m <= upTo; ++m) {
      ++r;
      m_merged.x[r] = m_merged.x[m];
      m_merged.y[r] = m_merged.y[m];
      m_merged.z[r] = m_merged.z[m];
    }
    ++k;
    m_crossingPositions[k] = r;
    m_pointTags[k] = m_pointTags[1];
  }
  pathCount = r;
  return 1;
}

// Packs the runs of the path inside the face into m_merged and puts the first and last place of
// each into m_pieceStarts; m_pieceCount counts these entries, so one run makes 2. With build set
// it also lays the face's boundary into m_saved with the run ends on it. From then on k and
// m_crossingPositions describe that boundary, which is the form BuildPiece needs, and no longer
// the path.
int CHALVSolid::CollectPieces(int build, std::int32_t& count, std::int32_t& k) {
  std::fill(m_pointTags, m_pointTags + m_capacity, 0);
  m_pieceCount = 0;
  if (!InsertCrossings(k, count)) return 0;
  if (k >= 2) {
    // The crossing tags, since the piece entries take the tag table over.
    m_crossingTagCopy.assign(m_pointTags, m_pointTags + k + 1);
    std::int32_t compacted = 0;
    for (std::int32_t j = 1; j <= k - 1; ++j) {
      const std::int32_t from = m_crossingPositions[j];
      const std::int32_t to = m_crossingPositions[j + 1];
      if (from + 1 > count) continue;
      std::int32_t where = 0;
      // Between neighbouring crossings the path stays on one side of the boundary, so the middle
      // of its first stretch speaks for the whole run. In the square (5,5) is inside, and the run
      // (0,5), (10,5) is kept.
      PointInPolygon((m_merged.x[from] + m_merged.x[from + 1]) / 2.0, (m_merged.y[from] + m_merged.y[from + 1]) / 2.0,
                     where);
      if (where != 1) continue;
      ++m_pieceCount;
      m_pieceStarts[m_pieceCount] = compacted + 1;
      m_pointTags[m_pieceCount] = m_crossingTagCopy[static_cast<std::size_t>(j)];
      // Runs that follow each other share their end: they are gathered
      // apart and copied back, so no point is overwritten before it is read.
      for (std::int32_t m = from; m <= to; ++m) {
        ++compacted;
        m_otherFace.x[compacted] = m_merged.x[m];
        m_otherFace.y[compacted] = m_merged.y[m];
        m_otherFace.z[compacted] = m_merged.z[m];
      }
      ++m_pieceCount;
      m_pieceStarts[m_pieceCount] = compacted;
      m_pointTags[m_pieceCount] = m_crossingTagCopy[static_cast<std::size_t>(j + 1)];
    }
    // Tags past the piece entries belong to no entry.
    for (std::int32_t t = m_pieceCount + 1; t <= k; ++t) m_pointTags[t] = 0;
    CopyXYZ(m_otherFace, m_merged, compacted);
    count = compacted;
  }
  if (!build) return 1;

  // The face's boundary with the run ends inserted on their edges.
  k = 0;
  // For the square this builds (0,0), (10,0), (10,5), (10,10), (0,10), (0,5) and, from the wrap at
  // the end, (0,0), (10,0), (10,5) again, with positions 3, 6 and 9. Places 3 to 6 and 6 to 9 are
  // the two arcs of the boundary.
  std::int32_t n = 1;
  m_saved.x[1] = m_work.x[1];
  m_saved.y[1] = m_work.y[1];
  m_saved.z[1] = m_work.z[1];
  int seamEnds = 0;
  double seamFirst[3] = {0.0, 0.0, 0.0};
  const auto room = [&](std::int32_t last) {
    if (EnsureCapacity(last + 1)) return true;
    return false;  // message shown, status 11
  };
  for (std::int32_t e = 2; e <= m_faceCount; ++e) {
    if (!SameXY(m_work.x[e - 1], m_work.y[e - 1], m_saved.x[n], m_saved.y[n])) {
      if (!room(n + 1)) return 0;
      ++n;
      m_saved.x[n] = m_work.x[e - 1];
      m_saved.y[n] = m_work.y[e - 1];
      m_saved.z[n] = m_work.z[e - 1];
    }
    const std::int32_t base = n;
    for (std::int32_t p = 1; p <= m_pieceCount; ++p) {
      if (m_pointTags[p] != e - 1) continue;
      m_pointTags[p] = 0;
      const std::int32_t at = m_pieceStarts[p];
      const double x = m_merged.x[at], y = m_merged.y[at], z = m_merged.z[at];
      double dx = 0.0, dy = 0.0, d = 0.0;
      Delta2D(m_saved.x[base], m_saved.y[base], x, y, &dx, &dy, &d);
      std::int32_t place = base + 1;
      bool duplicate = false;
      for (std::int32_t m = n; m >= base + 1; --m) {
        double dm = 0.0;
        Delta2D(m_saved.x[base], m_saved.y[base], m_saved.x[m], m_saved.y[m], &dx, &dy, &dm);
        if (std::fabs(dm - d) < kSame) {
          duplicate = true;
          break;
        }
        if (dm < d) {
          place = m + 1;
          break;
        }
      }
      if (duplicate) continue;
      if (!room(n + 1) || !room(k + 2)) return 0;
      for (std::int32_t m = n; m >= place; --m) {
        m_saved.x[m + 1] = m_saved.x[m];
        m_saved.y[m + 1] = m_saved.y[m];
        m_saved.z[m + 1] = m_saved.z[m];
      }
      m_saved.x[place] = x;
      m_saved.y[place] = y;
      m_saved.z[place] = z;
      ++n;
      ++k;
      m_crossingPositions[k] = n;  // the run ends of one edge lie side by side
      // The first two run ends placed in a call make one seam, stored in drawing coordinates. Once
      // kMostSeams are held no more are recorded, and the cut goes on.
      if (m_recordSeams && m_seamCount < kMostSeams && seamEnds < 2) {
        double wx = x, wy = y, wz = z;
        RotateXYZFromPlane(&wx, &wy, &wz, m_planeRotation);
        if (seamEnds == 0) {
          seamFirst[0] = wx;
          seamFirst[1] = wy;
          seamFirst[2] = wz;
        } else {
          m_seams[2 * m_seamCount] = PointRecord{seamFirst[0], seamFirst[1], seamFirst[2], 0.0, 0};
          m_seams[2 * m_seamCount + 1] = PointRecord{wx, wy, wz, 0.0, 0};
          ++m_seamCount;
        }
        ++seamEnds;
      }
    }
  }
  if (k > 0) {
    // The boundary up to its first run end is repeated behind the last, so the arc that passes the
    // face's first point becomes one unbroken range.
    const std::int32_t upTo = m_crossingPositions[1];
    if (!room(n + upTo + 1) || !room(k + 2)) return 0;
    for (std::int32_t m = 1; m <= upTo; ++m) {
      ++n;
      m_saved.x[n] = m_saved.x[m];
      m_saved.y[n] = m_saved.y[m];
      m_saved.z[n] = m_saved.z[m];
    }
    ++k;
    m_crossingPositions[k] = n;
  }
  m_faceCount = n;
  for (std::int32_t t = 1; t <= k; ++t) m_pointTags[t] = 1;
  m_status = 0;
  return 1;
}

// Replaces a closed path inside the face by a straight seam across hole and face, and collects the
// seam's runs. The path in m_path is overwritten, and m_closedPath is cleared because the seam is
// open.
void CHALVSolid::CutThroughHole(std::int32_t& faceCount, std::int32_t& pathCount) {
  (void)faceCount;
  const std::int32_t n = pathCount;
  const double ax = (m_path.x[1] + m_path.x[2]) / 2.0, ay = (m_path.y[1] + m_path.y[2]) / 2.0;
  double bx = ax, by = ay;
  for (std::int32_t i = 1; i < n; ++i) {
    // The search starts halfway round: a square hole has n = 5 with its closing point, and i = 1
    // gives j = 3, the side opposite side 1. The largest j is n - 1, so j + 1 stays on the path.
    const std::int32_t j = (n + i) / 2;
    bx = (m_path.x[j] + m_path.x[j + 1]) / 2.0;
    by = (m_path.y[j] + m_path.y[j + 1]) / 2.0;
    if (ax - bx > kChordSpan || ay - by > kChordSpan) break;
  }
  double lo = 0.0, hi = 0.0;
  const bool alongY = std::fabs(ay - by) > std::fabs(ax - bx);
  const double* range = alongY ? m_work.y : m_work.x;
  lo = hi = range[1];
  for (std::int32_t i = 1; i <= m_faceCount - 1; ++i) {
    lo = std::min(lo, range[i]);
    hi = std::max(hi, range[i]);
  }
  // Reaching past the face makes the seam cross the boundary and not end on it. For middles (5,6)
  // and (5,4) in a face from 0 to 10 it runs from (5,-10) to (5,20).
  lo -= kSeamOverhang;
  hi += kSeamOverhang;
  const double z = m_work.z[1];
  if (alongY) {
    const double slope = ay != by ? (ax - bx) / (ay - by) : 0.0;
    m_path.x[1] = ax + (lo - ay) * slope;
    m_path.y[1] = lo;
    m_path.x[2] = ax + (hi - ay) * slope;
    m_path.y[2] = hi;
  } else {
    const double slope = ax != bx ? (ay - by) / (ax - bx) : 0.0;
    m_path.x[1] = lo;
    m_path.y[1] = ay + (lo - ax) * slope;
    m_path.x[2] = hi;
    m_path.y[2] = ay + (hi - ax) * slope;
  }
  m_path.z[1] = m_path.z[2] = z;
  pathCount = 2;
  m_closedPath = 0;
  std::int32_t k = 0;
  CollectPieces(0, pathCount, k);
}

// Turns the polygon in m_work back in place, closes it and adds it as a plane. Afterwards m_work
// holds drawing coordinates, so SplitFaceAlongPath has to load and turn a polygon afresh for each
// cut.
void CHALVSolid::EmitFacePolygon() {
  std::int32_t n = m_workCount;
  for (std::int32_t i = 1; i <= n; ++i) RotateXYZFromPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], m_planeRotation);
  if (n > 0 && (m_work.x[n] != m_work.x[1] || m_work.y[n] != m_work.y[1] || m_work.z[n] != m_work.z[1])) {
    if (!EnsureCapacity(n + 2)) {
      m_status = kSolidAddFailed;
      return;
    }
    ++n;
    m_work.x[n] = m_work.x[1];
    m_work.y[n] = m_work.y[1];
    m_work.z[n] = m_work.z[1];
    m_workCount = n;
  }
  m_status = AddSolidEntity(kEntPlane, m_work.x + 1, m_work.y + 1, m_work.z + 1, n) ? 0 : kSolidAddFailed;
}

// Makes one side of a cut: the boundary arc from crossing i to crossing j, then the run s to e
// back to where the arc began. In the square, arc 3 to 6 ends at (0,5), the run's start, so the
// run goes forward and adds (10,5). Arc 6 to 9 ends at (10,5), so it goes backward and adds (0,5).
// Both come out closed.
void CHALVSolid::BuildPiece(std::int32_t i, std::int32_t j, std::int32_t s, std::int32_t e) {
  const std::int32_t from = m_crossingPositions[i], to = m_crossingPositions[j];
  const std::int32_t runLength = std::abs(e - s) + 1;
  if (!EnsureCapacity(to - from + runLength + 3)) {
    m_status = kSolidNoRoom;
    return;
  }
  std::int32_t n = 0;
  for (std::int32_t m = from; m <= to; ++m) {
    ++n;
    m_work.x[n] = m_saved.x[m];
    m_work.y[n] = m_saved.y[m];
    m_work.z[n] = m_saved.z[m];
  }
  const auto append = [&](std::int32_t m) {
    ++n;
    m_work.x[n] = m_merged.x[m];
    m_work.y[n] = m_merged.y[m];
    m_work.z[n] = m_merged.z[m];
  };
  if (n > 0 && SameXY(m_work.x[n], m_work.y[n], m_merged.x[s], m_merged.y[s])) {
    for (std::int32_t m = s + 1; m <= e; ++m) append(m);
  } else {
    for (std::int32_t m = e - 1; m >= s; --m) append(m);
  }
  m_workCount = n;
  EmitFacePolygon();
}

// Adds the whole face as entity firstNew, then tries each run on the pieces that exist by then. A
// cut adds two planes and marks the one it divided: after one cut firstNew is marked, and the next
// run is tried on firstNew + 1 and firstNew + 2. On entry m_work must hold the face in the plane
// frame.
void CHALVSolid::SplitFaceAlongPath(std::int32_t faceCount, std::int32_t& firstNew, std::int32_t& pathCount) {
  (void)faceCount;
  CHALVDoc& doc = *m_pDocument;
  firstNew = doc.GetEntityCount();
  EmitFacePolygon();
  if (m_status != 0) return;
  // The merged polygon and its runs, which every later cut overwrites.
  const std::int32_t merged = pathCount;
  CopyXYZ(m_merged, m_pointList, merged);
  const std::int32_t runs = m_pieceCount;
  CopyInts(m_pieceStarts, m_pieceStartsCopy, runs);
  m_closedPath = 0;
  for (std::int32_t run = 1; run + 1 <= runs; run += 2) {
    const std::int32_t runStart = m_pieceStartsCopy[run], runEnd = m_pieceStartsCopy[run + 1];
    // Fixed before the loop, so the pieces this run adds are not offered to the same run again.
    const std::int32_t last = doc.GetEntityCount();
    for (std::int32_t entity = firstNew; entity < last; ++entity) {
      if (HasAllFlags(entity, 0x81)) continue;
      std::int32_t n = 0;
      if (!LoadEntityPolygon(entity, m_work, n)) return;  // status 11, message shown
      m_workCount = n;
      m_faceCount = n;
      for (std::int32_t i = 1; i <= n; ++i) RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], m_planeRotation);
      std::int32_t count = runEnd - runStart + 1;
      if (!EnsureCapacity(count + 1)) return;
      for (std::int32_t m = 0; m < count; ++m) {
        m_path.x[m + 1] = m_pointList.x[runStart + m];
        m_path.y[m + 1] = m_pointList.y[runStart + m];
        m_path.z[m + 1] = m_pointList.z[runStart + m];
      }
      std::int32_t k = 0;
      if (!CollectPieces(1, count, k)) {
        if (m_status == kSolidNoRoomQuiet) m_status = kSolidNoRoom;
        return;
      }
      // A run that does not lie in this piece leaves no entries, and the piece stays as it is. A
      // cut needs two run ends on the boundary plus the first one repeated, hence at least 3.
      if (m_pieceCount == 0 || (m_pieceCount % 2) != 0 || m_status == kSolidNoAnswer || k < 3) continue;
      const std::int32_t s = m_pieceStarts[1], e = m_pieceStarts[2];
      BuildPiece(1, 2, s, e);
      if (m_status > 0) return;
      if (m_status < 0) continue;
      BuildPiece(2, 3, s, e);
      if (m_status > 0) return;
      if (m_status < 0) continue;
      // Marked after both halves have been added, so a cut given up halfway does not mark the
      // undivided plane.
      MarkForDelete(entity);
    }
  }
  m_status = 0;
}

// Cuts the face in m_work along the path in m_path, both handed over in drawing coordinates. New
// pieces get the colour, layer and solid passed in and keep the material, smooth and group in
// force. Each return goes through finish, which restores the attributes and the plane rotation.
int CHALVSolid::CutFaceByPath(std::int32_t pathCount, std::int32_t color, std::int16_t solid, std::int32_t layer) {
  CHALVDoc& doc = *m_pDocument;
  SetAttributes(color, layer, solid, m_attributes.material, m_attributes.smooth, m_attributes.group);
  const PlaneRotation savedRotation = m_planeRotation;
  bool seamUsed = false;
  const auto finish = [&] {
    m_planeRotation = savedRotation;
    // A status not named here comes back as 0, which the caller cannot tell from a face that
    // needed no cut.
    if (m_status != kSolidChanged && m_status != kSolidInnerLoop && m_status != kSolidAddFailed &&
        m_status != kSolidNoRoom && m_status != kSolidNoRoomQuiet)
      m_status = 0;
    RestoreAttributes();
    return m_status;
  };
  if (!ComputeFacePlane(m_planeRotation, 1)) {
    m_status = 0;
    return finish();
  }
  m_faceCount = m_workCount;
  for (std::int32_t i = 1; i <= m_workCount; ++i) RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], m_planeRotation);
  const double z0 = m_work.z[1];
  for (std::int32_t i = 1; i <= pathCount; ++i) {
    RotateXYZToPlane(&m_path.x[i], &m_path.y[i], &m_path.z[i], m_planeRotation);
    m_path.z[i] = z0;
  }
  m_closedPath = SameXY(m_path.x[1], m_path.y[1], m_path.x[pathCount], m_path.y[pathCount]) ? 1 : 0;
  const double firstX = m_path.x[1], firstY = m_path.y[1];
  std::int32_t count = pathCount, k = 0;
  if (!CollectPieces(0, count, k) && (m_status == kSolidNoRoom || m_status == kSolidNoRoomQuiet)) return finish();
  if (m_pieceCount % 2 != 0) {
    m_status = m_pieceCount == 1 ? kSolidSingleCrossing : kSolidNoAnswer;
    return finish();
  }
  if (m_status == kSolidNoAnswer) return finish();
  if (m_pieceCount == 0) {
    std::int32_t where = 0;
    // With no run found, the first point of a closed path decides: inside the face, the path
    // outlines a hole; otherwise it misses the face or surrounds it, and the face is left alone.
    if (m_closedPath) PointInPolygon(firstX, firstY, where);
    if (!m_closedPath || where != 1) {
      m_status = 0;
      return finish();
    }
    std::int32_t faceCount = m_faceCount;
    CutThroughHole(faceCount, count);
    m_recordSeams = 1;
    seamUsed = true;
    if (m_status == kSolidNoRoom || m_status == kSolidNoRoomQuiet) return finish();
  }
  std::int32_t firstNew = 0;
  SplitFaceAlongPath(m_faceCount, firstNew, count);
  if (m_status == kSolidAddFailed || m_status == kSolidNoRoom || m_status == kSolidNoAnswer) return finish();
  // The whole-face plane goes in either case: its pieces replace it, or no run divided it and
  // nothing new remains.
  MarkForDelete(firstNew);
  // Entities marked below the new ones (by earlier steps) go too: the new
  // ones move down by as many (what went less what was marked from them on).
  std::int32_t markedFrom = 0;
  const std::int32_t countBefore = doc.GetEntityCount();
  for (std::int32_t e = std::max<std::int32_t>(firstNew, 0); e < countBefore; ++e)
    if (HasAllFlags(e, 0x81)) ++markedFrom;
  DeleteMarked();
  // Say firstNew is 8 with pieces 9 and 10, and entities 2 and 5 were marked earlier. Then
  // countBefore is 11, markedFrom 1, and 8 entities are left, so below is 11 - 8 - 1 = 2 and the
  // pieces now start at 6.
  const std::int32_t below = std::max<std::int32_t>(0, countBefore - doc.GetEntityCount() - markedFrom);
  m_lastPiecesFirst = firstNew - below;
  const bool remain = doc.GetEntityCount() > firstNew - below;
  m_status = seamUsed ? kSolidInnerLoop : remain ? kSolidChanged : 0;
  return finish();
}
