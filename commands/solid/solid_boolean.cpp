// The Boolean engine: the faces of two solids cut where they meet, the
// meeting curves recorded as lines and chained into loops, the faces split
// along them, each face decided inside or outside the other solid, the
// faces the operation does not keep removed, and the survivors of B given
// to A. The engine works on the drawing's own entities; the commands
// around it (solid_commands.cpp) choose the operands and tidy up.

#include <algorithm>
#include <cmath>

#include "commands/create/cmdsave.h"
#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "commands/solid/solidhost.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

constexpr double kPairMargin = 0.05;     // faces whose boxes are this far apart cannot meet
constexpr double kSeamEnd = 0.00001;     // a plane's edge end on a recorded seam end
// ClassifyFace moves its probe this far along the face normal when the face lies on the other
// solid's surface, to see on which side each solid has its material.
constexpr double kStepOffSurface = 0.05;
constexpr double kSliverArea = 1e-12;  // a face of less area has no centroid to test  // how far a touching face's probe steps off it
constexpr int kInsideBoxMark = 10;  // the saved undo marker of a piece inside a section box
constexpr int kFirstTextType = 18;  // non-face entities below this belong to no result

// Grid rows count as faces here, so the clean-up in RunBoolean does not tear the rows of B's grids
// away from their headers.
bool IsFace(unsigned type) { return type == kEntPlane || type == kEntGridHeader || type == kEntGridRow; }

}  // namespace

// ---- Face boxes -------------------------------------------------------------------------------

void CHALVSolid::WorkingBox(double* box) const {
  // The box starts inverted, so an empty working polygon leaves minimum above maximum and
  // BoxesMeet rejects it against a box of ordinary coordinates. The points of m_work count from 1.
  box[0] = box[1] = box[2] = 1e300;
  box[3] = box[4] = box[5] = -1e300;
  for (std::int32_t i = 1; i <= m_workCount; ++i) {
    box[0] = std::min(box[0], m_work.x[i]);
    box[1] = std::min(box[1], m_work.y[i]);
    box[2] = std::min(box[2], m_work.z[i]);
    box[3] = std::max(box[3], m_work.x[i]);
    box[4] = std::max(box[4], m_work.y[i]);
    box[5] = std::max(box[5], m_work.z[i]);
  }
}

// Boxes that touch or miss by no more than the margin still go on to the exact test. With one box
// ending at x = 10, another starting at 10.04 passes, while one starting at 10.06 is rejected.
bool CHALVSolid::BoxesMeet(const double* a, const double* b) {
  for (int k = 0; k < 3; ++k) {
    if (a[k] > b[k + 3] + kPairMargin || b[k] > a[k + 3] + kPairMargin) return false;
  }
  return true;
}

// The box of a plane of B, kept for the run (planes keep their points
// while the solids are split).
const double* CHALVSolid::PlaneBox(std::int32_t entity) {
  // The key is the entity number, so an entry is good only while numbers stand still. The returned
  // pointer leads into the cache and dies when IntersectSolids replaces m_run.
  auto found = m_run.planeBoxes.find(entity);
  if (found != m_run.planeBoxes.end()) return found->second.data();
  std::array<double, 6> box{};
  PointRecord min{}, max{};
  if (m_pDocument->GetEntityExtents(entity, min, max)) {
    box = {min.x, min.y, min.z, max.x, max.y, max.z};
  } else {
    // A plane without extents gets a box that covers everything, so it is still tested exactly
    // instead of being silently passed over.
    box = {-1e300, -1e300, -1e300, 1e300, 1e300, 1e300};
  }
  return m_run.planeBoxes.emplace(entity, box).first->second.data();
}

// The boxes of the cells of a grid row of B, kept for the run (a grid is
// replaced by new pieces when it is split, never changed).
const CHALVSolid::RunCache::RowCells& CHALVSolid::RowCellBoxes(std::int32_t row, int perRow) {
  // On a cache miss this overwrites m_work and m_workCount with the cells of the row. A caller
  // that still needs its polygon has to save it first, as IntersectFaceWithSolid does with face A.
  auto found = m_run.rowCells.find(row);
  if (found != m_run.rowCells.end()) return found->second;
  RunCache::RowCells cells;
  cells.all = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  // A row of perRow points has one cell fewer: 5 points give the cells 0 to 3.
  for (int c = 0; c + 1 < perRow; ++c) {
    std::int32_t n = 0;
    LoadGridCell(m_work, n, row, c);
    m_workCount = n;
    std::array<double, 6> box{};
    WorkingBox(box.data());
    cells.boxes.push_back(box);
    cells.counts.push_back(n);
    // A cell with fewer than 4 points keeps its place in boxes and counts, so that both stay
    // indexed by cell number, but it does not widen the box of the row.
    if (n < 4) continue;
    for (int k = 0; k < 3; ++k) {
      cells.all[static_cast<std::size_t>(k)] = std::min(cells.all[static_cast<std::size_t>(k)], box[static_cast<std::size_t>(k)]);
      cells.all[static_cast<std::size_t>(k) + 3] =
          std::max(cells.all[static_cast<std::size_t>(k) + 3], box[static_cast<std::size_t>(k) + 3]);
    }
  }
  return m_run.rowCells.emplace(row, std::move(cells)).first->second;
}

// The box of the cells of a grid of B (its rows from the header to last).
const std::array<double, 6>& CHALVSolid::GridBox(std::int32_t header, std::int32_t last, int perRow) {
  auto found = m_run.gridBoxes.find(header);
  if (found != m_run.gridBoxes.end()) return found->second;
  std::array<double, 6> box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  // The last row begins no cells. A header at 100 with 4 rows has last = 104, and the cells are
  // read from rows 101 to 103.
  for (std::int32_t row = header + 1; row < last; ++row) {
    const std::array<double, 6>& all = RowCellBoxes(row, perRow).all;
    for (std::size_t k = 0; k < 3; ++k) {
      box[k] = std::min(box[k], all[k]);
      box[k + 3] = std::max(box[k + 3], all[k + 3]);
    }
  }
  return m_run.gridBoxes.emplace(header, box).first->second;
}

// ---- The splitting stage ----------------------------------------------------------------------

void CHALVSolid::ScanFacesOf(std::int16_t b) {
  // Collects B's planes and grid headers incrementally: a second call looks only at entities
  // appended since the first, so pieces of a split grid join the end of the list. Entries are not
  // taken out when an entity changes its solid; the walk in IntersectFaceWithSolid checks the id
  // again for that reason.
  CHALVDoc& doc = *m_pDocument;
  if (m_run.solidB != b) {
    m_run.solidB = b;
    m_run.scanned = 0;
    m_run.facesOfB.clear();
  }
  for (std::int32_t e = m_run.scanned; e < doc.GetEntityCount(); ++e) {
    const unsigned t = doc.GetEntityType(e);
    const std::int16_t s = doc.GetEntitySolid(e);
    if ((t == kEntPlane || t == kEntGridHeader) && (s == b || s == kSolidBMeets)) m_run.facesOfB.push_back(e);
  }
  m_run.scanned = doc.GetEntityCount();
}

// Expects face A in m_work and cuts it against B's faces. The hit flag is only raised here, not
// cleared, so the caller sets it to 0 first. Failure is told through m_status, and the early
// returns leave the working polygon as it is at that moment.
void CHALVSolid::IntersectFaceWithSolid(int mode, int stop, int& hit, std::int32_t& planeIndex,
                                        std::int32_t firstLine, std::int16_t b) {
  CHALVDoc& doc = *m_pDocument;
  // Loading B's faces, and filling the box cache for its grid rows, both reuse m_work. Face A is
  // therefore put aside, and its box taken, before the walk begins.
  SavePolygon();
  const std::int32_t aCount = m_savedCount;
  double aBox[6];
  WorkingBox(aBox);
  const SolidSettings settings = m_pHost->Settings();
  const std::int32_t entry = doc.GetEntityCount();
  // Face A against the face of B in the working polygon: the lines where
  // they meet are recorded; a hit (under stop, the first ends the walk).
  enum class Met { kNone, kHit, kStop, kFailed };
  const auto meet = [&] {
    const std::int32_t before = doc.GetEntityCount();
    std::int32_t out = 0;
    RecordIntersectionLines(aCount, out, mode, firstLine, settings.handleColor, kSolidLineMarker, 1, stop);
    if (m_status == kSolidAddFailed) return Met::kFailed;
    // Without stop, a meeting is proved by a newly added entity. With stop the count is not
    // consulted and the status alone decides.
    if (!stop && doc.GetEntityCount() == before) return Met::kNone;
    if (m_status != 0 && m_status != 1 && !(m_status == 2 && !stop)) return Met::kNone;
    hit = 1;
    return stop ? Met::kStop : Met::kHit;
  };
  ScanFacesOf(b);
  // The walk over B's faces: the list grows while grids are split.
  for (std::size_t k = 0; k < m_run.facesOfB.size(); ++k) {
    const std::int32_t e = m_run.facesOfB[k];
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (r.solid != b && r.solid != kSolidBMeets) continue;
    // The kept boxes first: most faces of B are far from face A.
    if (r.entityType == kEntPlane) {
      // Planes numbered from entry on come from grids split during this walk, so they are not
      // tried against the same face A again. New grid headers are still walked, since their
      // remaining cells may meet the face too.
      if (e >= entry || !BoxesMeet(aBox, PlaneBox(e)) || !TakesPart(e)) continue;
      std::int32_t n = 0;
      if (!LoadEntityPolygon(e, m_work, n)) {
        m_status = kSolidNoRoom;
        return;
      }
      m_workCount = n;
      const Met met = meet();
      if (met == Met::kFailed || met == Met::kStop) return;
      if (met == Met::kHit && m_status == 0) SetSolidId(e, kSolidBMeets);
      continue;
    }
    // A grid of B, cell by cell.
    const std::int32_t last = std::min<std::int32_t>(e + r.pointCount, doc.GetEntityCount() - 1);
    const int perRow = last > e ? doc.GetEntityPointCount(e + 1) : 0;
    if (!BoxesMeet(aBox, GridBox(e, last, perRow).data()) || !TakesPart(e)) continue;
    bool split = false;
    for (std::int32_t row = e + 1; row < last && !split; ++row) {
      const RunCache::RowCells& cells = RowCellBoxes(row, perRow);
      if (!BoxesMeet(aBox, cells.all.data())) continue;
      for (int c = 0; c + 1 < perRow; ++c) {
        const auto cell = static_cast<std::size_t>(c);
        if (cells.counts[cell] < 4 || !BoxesMeet(aBox, cells.boxes[cell].data())) continue;
        std::int32_t n = 0;
        LoadGridCell(m_work, n, row, c);
        m_workCount = n;
        const Met met = meet();
        if (met == Met::kFailed || met == Met::kStop) return;
        if (met == Met::kHit) {
          // The pieces follow the rule used for planes: status 0 marks them as meeting, another
          // accepted status leaves them with B's id. ScanFacesOf takes both ids, so the pieces are
          // found either way.
          const std::int16_t pieceId = m_status == 0 ? kSolidBMeets : b;
          SplitGridAroundCell(c, row, e, pieceId, planeIndex);
          // IntersectSolids does not look for kSolidNoAnswer after this call, so a failed split is
          // turned into the failure status it does test.
          if (m_status == kSolidNoAnswer) {
            m_status = kSolidAddFailed;
            return;
          }
          ScanFacesOf(b);
          // The row and cell numbers belong to the grid just replaced, so its walk ends here. The
          // cells not yet tried are reached through the pieces added to the list.
          split = true;
          break;
        }
      }
    }
    // The working polygon is face A again for the next face of B.
    RestorePolygon();
  }
  RestorePolygon();
}

// Cuts A's faces against B and leaves its verdict in m_status: 1 when entities were added, 0 when
// the surfaces do not meet, kSolidAddFailed on failure. Under stop a completed test ends with
// status 0 and the answer is in hit alone.
void CHALVSolid::IntersectSolids(std::int16_t a, std::int16_t b, int mode, int stop, int& hit) {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t limit = doc.GetEntityCount();
  hit = 0;
  // Entity numbers from an earlier run may now name other entities, so the cached boxes and the
  // face list start empty.
  m_run = RunCache{};
  // The count is read afresh on each pass, so grid pieces appended with A's id are walked as well.
  // Planes from limit on are left out by the test below.
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const unsigned t = doc.GetEntityType(e);
    if (doc.GetEntitySolid(e) != a || !TakesPart(e)) continue;
    if (t == kEntPlane && e < limit) {
      std::int32_t n = 0;
      if (!LoadEntityPolygon(e, m_work, n)) {
        m_status = kSolidAddFailed;
        return;
      }
      m_workCount = n;
      int faceHit = 0;
      std::int32_t planeIndex = -1;
      IntersectFaceWithSolid(mode, stop, faceHit, planeIndex, limit, b);
      if (m_status == kSolidAddFailed || m_status == kSolidNoRoom) {
        m_status = kSolidAddFailed;
        return;
      }
      if (faceHit) {
        hit = 1;
        if (stop) {
          m_status = 0;
          return;
        }
        // The new id singles the plane out for splitting along the loops in RunBoolean, which
        // skips planes still carrying the plain id of A.
        SetSolidId(e, kSolidAMeets);
      }
    } else if (t == kEntGridHeader) {
      const std::int32_t last = std::min<std::int32_t>(e + doc.GetEntityPointCount(e), doc.GetEntityCount() - 1);
      const int perRow = last > e ? doc.GetEntityPointCount(e + 1) : 0;
      bool replaced = false;
      for (std::int32_t row = e + 1; row < last && !replaced; ++row) {
        for (int c = 0; c + 1 < perRow; ++c) {
          std::int32_t n = 0;
          LoadGridCell(m_work, n, row, c);
          m_workCount = n;
          if (n <= 3) continue;
          int faceHit = 0;
          std::int32_t planeIndex = -1;
          IntersectFaceWithSolid(mode, stop, faceHit, planeIndex, limit, b);
          if (m_status == kSolidAddFailed || m_status == kSolidNoRoom) {
            m_status = kSolidAddFailed;
            return;
          }
          if (!faceHit) continue;
          hit = 1;
          if (stop) {
            m_status = 0;
            return;
          }
          // A grid cannot be cut along a curve as a whole, so the cell that was hit is separated
          // from it. The loop over this grid then ends, as its rows no longer stand for the
          // surface.
          SplitGridAroundCell(c, row, e, kSolidAMeets, planeIndex);
          if (m_status == kSolidNoAnswer) {
            m_status = kSolidAddFailed;
            return;
          }
          replaced = true;
          break;
        }
      }
      // Steps over the grid's rows: with the header at 10 and 4 rows, last is 14 and the loop goes
      // on at 15.
      e = std::max(e, last);
    }
  }
  // With limit = 200, a drawing of 212 entities gives 1 and RunBoolean goes on to split faces. A
  // count still at 200 gives 0 and sends it to the containment test instead.
  m_status = stop ? 0 : (doc.GetEntityCount() > limit ? 1 : 0);
}

// ---- Classifying ----------------------------------------------------------------------------

void CHALVSolid::ClassifyFace(std::int16_t other, int onSurfaceAnswer, std::int32_t limit, int mode,
                              std::int16_t own) {
  const PlaneRotation saved = m_planeRotation;
  PlaneRotation frame{};
  if (!ComputeFacePlane(frame, 1)) {
    m_status = kSolidNoAnswer;
    return;
  }
  for (std::int32_t i = 1; i <= m_workCount; ++i) RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], frame);
  double ix = 0.0, iy = 0.0;
  std::int32_t found = 0;
  FindInteriorPoint(ix, iy, found);
  if (found != 1) {
    // A sliver with no point 0.0025 inside its outline is decided at its
    // centroid rather than left undecided (and removed, leaving a hole).
    double area = 0.0;
    PolygonAreaAndCentroid(area, ix, iy);
    if (std::fabs(area) > kSliverArea) found = 1;
  }
  if (found != 1) {
    m_planeRotation = saved;
    m_status = kSolidNoAnswer;
    return;
  }
  // In the plane's frame the outline lies at one height, so the z of the first vertex serves for
  // the interior point too.
  double p[3] = {ix, iy, m_work.z[1]};
  RotateXYZFromPlane(&p[0], &p[1], &p[2], frame);
  PointInSolid(p[0], p[1], p[2], other, onSurfaceAnswer, limit, mode);
  // An own of 0 switches the touching rule off and lets the answer of PointInSolid stand, as
  // ClassifySolid and the slice pass want.
  if (m_onSurface && own != 0) {
    // The face lies on the other solid's surface. Like-facing (both solids
    // on one side of it) keeps the answer; opposite-facing (the solids
    // touch face to face) drops both faces of a union or an intersection
    // and keeps A's of a difference.
    double nx = 0.0, ny = 0.0, nz = 1.0;
    RotateXYZFromPlane(&nx, &ny, &nz, frame);
    const double q[3] = {p[0] + kStepOffSurface * nx, p[1] + kStepOffSurface * ny, p[2] + kStepOffSurface * nz};
    // Take two cubes meeting at z = 1, one below and one above. With the normal up, the probe at z
    // = 1.05 is outside the lower and inside the upper, so they face each other. If both have
    // their top at z = 1, the probe is outside both and the faces look the same way. Turning the
    // normal round does not change either result.
    PointInSolid(q[0], q[1], q[2], own, 0, limit, mode);
    const std::int32_t ownSide = m_status;
    PointInSolid(q[0], q[1], q[2], other, 0, limit, mode);
    const std::int32_t otherSide = m_status;
    const bool opposite = ownSide != kSolidNoAnswer && otherSide != kSolidNoAnswer && ownSide != otherSide;
    // RunBoolean passes 0 when it classifies A's faces and 1 for B's, so this argument also tells
    // whose face it is.
    const bool faceOfA = onSurfaceAnswer == 0;
    if (!opposite) {
      // Coinciding like-facing faces must not both survive. With A's at 1 and B's at 0, a union
      // drops A's and keeps B's, an intersection keeps A's and drops B's, and a difference drops
      // both.
      m_status = faceOfA ? 1 : 0;
    } else if (m_operation == 1) {
      m_status = 1;  // Add: removed from A (not outside), removed from B (inside)
    } else if (m_operation == 2) {
      m_status = 0;  // Intersect: removed from both (outside)
    } else {
      m_status = 0;  // Subtract: A's kept (outside B), B's removed (not inside A)
    }
  }
  m_planeRotation = saved;
}

// Classifies the entity (a plane, or a grid cell by cell until one
// answers) against the other solid; the status is the answer.
void CHALVSolid::ClassifyEntity(std::int32_t entity, std::int16_t other, int onSurfaceAnswer, std::int32_t limit,
                                int mode, std::int16_t own) {
  CHALVDoc& doc = *m_pDocument;
  m_status = kSolidNoAnswer;
  if (doc.GetEntityType(entity) == kEntPlane) {
    std::int32_t n = 0;
    // A polygon that cannot be loaded leaves kSolidNoAnswer, which the choosing stage of
    // RunBoolean treats as a reason to remove the face.
    if (!LoadEntityPolygon(entity, m_work, n)) return;
    m_workCount = n;
    ClassifyFace(other, onSurfaceAnswer, limit, mode, own);
    return;
  }
  const std::int32_t last = std::min<std::int32_t>(entity + doc.GetEntityPointCount(entity), doc.GetEntityCount() - 1);
  const int perRow = last > entity ? doc.GetEntityPointCount(entity + 1) : 0;
  for (std::int32_t row = entity + 1; row < last; ++row) {
    for (int c = 0; c + 1 < perRow; ++c) {
      std::int32_t n = 0;
      LoadGridCell(m_work, n, row, c);
      m_workCount = n;
      ClassifyFace(other, onSurfaceAnswer, limit, mode, own);
      // The first cell that gives an answer speaks for the whole grid. This relies on grids that
      // meet the other solid having been split beforehand, so that what is left of them lies on
      // one side.
      if (m_status != kSolidNoAnswer) return;
    }
  }
}

// Takes the first face that gives an answer as the answer for the whole solid. That holds only if
// the two surfaces do not cross, so RunBoolean calls it after IntersectSolids has found no
// meeting. Without an answering face the status remains kSolidNoAnswer.
void CHALVSolid::ClassifySolid(std::int16_t solid, std::int16_t other, int mode, std::int32_t limit) {
  CHALVDoc& doc = *m_pDocument;
  m_status = kSolidNoAnswer;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const unsigned t = doc.GetEntityType(e);
    if ((t != kEntPlane && t != kEntGridHeader) || doc.GetEntitySolid(e) != solid || !TakesPart(e)) continue;
    ClassifyEntity(e, other, 0, limit, mode, 0);
    if (m_status != kSolidNoAnswer) return;
  }
}

// Solid 0 yields a box of zeros. For another id without planes or grid rows the count is 0 and the
// box stays inverted, so the count has to be checked before the box is used.
void CHALVSolid::SolidExtents(std::int16_t solid, double* box, std::int32_t& count) {
  count = 0;
  if (solid == 0) {
    std::fill(box, box + 6, 0.0);
    return;
  }
  CHALVDoc& doc = *m_pDocument;
  box[0] = box[1] = box[2] = 1e8;
  box[3] = box[4] = box[5] = -1e8;
  std::vector<PointRecord> points;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const unsigned t = doc.GetEntityType(e);
    if ((t != kEntPlane && t != kEntGridRow) || doc.GetEntitySolid(e) != solid || !TakesPart(e)) continue;
    ++count;
    const std::int32_t n = doc.GetEntityPointCount(e);
    points.resize(static_cast<std::size_t>(n) + 1);
    std::int32_t got = 0;
    doc.GetEntityPoints(e, points.data(), got, n);
    for (std::int32_t i = 0; i < got; ++i) {
      const PointRecord& p = points[static_cast<std::size_t>(i)];
      box[0] = std::min(box[0], p.x);
      box[1] = std::min(box[1], p.y);
      box[2] = std::min(box[2], p.z);
      box[3] = std::max(box[3], p.x);
      box[4] = std::max(box[4], p.y);
      box[5] = std::max(box[5], p.z);
    }
  }
}

void CHALVSolid::MarkSeamEdges() {
  if (m_seamCount <= 0) return;
  CHALVDoc& doc = *m_pDocument;
  const auto same = [](const PointRecord& p, const PointRecord& q) {
    return std::fabs(p.x - q.x) <= kSeamEnd && std::fabs(p.y - q.y) <= kSeamEnd && std::fabs(p.z - q.z) <= kSeamEnd;
  };
  // Seams are segments of two ends each, stored in groups of three. An edge matches if its start
  // lies on an end of one segment and its finish on the opposite end of a segment in the same
  // group: a start on m_seams[0] and a finish on m_seams[3] match through segments 0 and 1. Trying
  // both sides makes the direction of the edge irrelevant.
  const auto isSeam = [&](const PointRecord& p, const PointRecord& q) {
    for (std::int32_t group = 0; group < m_seamCount; group += 3) {
      // The last group may hold fewer than three segments.
      const std::int32_t end = std::min(group + 3, m_seamCount);
      for (std::int32_t i = group; i < end; ++i) {
        for (int side = 0; side < 2; ++side) {
          if (!same(p, m_seams[2 * i + side])) continue;
          for (std::int32_t j = group; j < end; ++j)
            if (same(q, m_seams[2 * j + 1 - side])) return true;
        }
      }
    }
    return false;
  };
  // The box of the seam ends (widened twice the tolerance, for rounding):
  // an edge starting outside it is no seam edge.
  double reach[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  constexpr double kReach = 2.0 * kSeamEnd;
  for (std::int32_t i = 0; i < 2 * m_seamCount; ++i) {
    const PointRecord& p = m_seams[i];
    reach[0] = std::min(reach[0], p.x - kReach), reach[3] = std::max(reach[3], p.x + kReach);
    reach[1] = std::min(reach[1], p.y - kReach), reach[4] = std::max(reach[4], p.y + kReach);
    reach[2] = std::min(reach[2], p.z - kReach), reach[5] = std::max(reach[5], p.z + kReach);
  }
  const auto mayBeSeam = [&](const PointRecord& p) {
    return p.x >= reach[0] && p.x <= reach[3] && p.y >= reach[1] && p.y <= reach[4] && p.z >= reach[2] &&
           p.z <= reach[5];
  };
  std::vector<PointRecord> points;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (doc.GetEntityType(e) != kEntPlane) continue;
    const std::int32_t n = doc.GetEntityPointCount(e);
    points.resize(static_cast<std::size_t>(n) + 1);
    std::int32_t got = 0;
    doc.GetEntityPoints(e, points.data(), got, n);
    bool any = false;
    for (std::int32_t p = 0; p + 1 < got; ++p) {
      PointRecord& a = points[static_cast<std::size_t>(p)];
      const PointRecord& b = points[static_cast<std::size_t>(p) + 1];
      if (mayBeSeam(a) && isSeam(a, b)) {
        // The flag sits on the point where the edge starts, so the last point of the list gets
        // none from this loop.
        a.flag = 1;
        any = true;
      }
    }
    if (!any) continue;
    // The two draws enclose the write, so the first still finds the old point flags in the
    // document and the second the new ones.
    m_pHost->DrawEntity(e, true);
    doc.PutPoints(points.data(), got, doc.GetEntityFirstPoint(e), 0);
    m_pHost->DrawEntity(e, false);
  }
}

// ---- The pieces inside a section box ------------------------------------------------------

void CHALVSolid::MarkInsideBox(std::int32_t entity) {
  CHALVDoc& doc = *m_pDocument;
  EntityRecord r{};
  doc.GetEntityRecord(entity, r);
  // The old marker is kept under the entity's serial because entity numbers shift when others are
  // deleted. Marking the same entity twice is harmless: emplace does not replace the value saved
  // first.
  m_savedPrevUndoMarks.emplace(r.serial, GetPrevUndoMark(doc, entity));
  SetPrevUndoMark(doc, entity, kInsideBoxMark);
}

bool CHALVSolid::IsMarkedInsideBox(std::int32_t entity) const {
  return GetPrevUndoMark(*m_pDocument, entity) == kInsideBoxMark;
}

void CHALVSolid::RestoreInsideMarks() {
  CHALVDoc& doc = *m_pDocument;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    const auto saved = m_savedPrevUndoMarks.find(r.serial);
    if (saved != m_savedPrevUndoMarks.end()) {
      SetPrevUndoMark(doc, e, saved->second);
    } else if (GetPrevUndoMark(doc, e) == kInsideBoxMark) {
      SetPrevUndoMark(doc, e, 0);
    }
  }
  m_savedPrevUndoMarks.clear();
}

// ---- The run ----------------------------------------------------------------------------------

int CHALVSolid::RunBoolean(std::int16_t a, std::int16_t b, int mode) {
  CHALVDoc& doc = *m_pDocument;
  const SolidSettings settings = m_pHost->Settings();
  m_attributes = SolidAttributes{doc.m_nLayer, 1, 0, 0, a, settings.currentColor};
  // The steps read the operands from the work object.
  m_solidA = a;
  m_solidB = b;
  m_failed = 0;
  m_status = 0;
  const std::int32_t capColor = m_attributes.color;
  const std::int32_t capLayer = m_attributes.layer;

  // Clean-up: nothing but faces (and texts of A) belongs to a result. The
  // marked entities go at once, so that no later deletion moves the faces
  // the steps walk.
  bool marked = false;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const std::int16_t s = doc.GetEntitySolid(e);
    if (s == 0 || (s != a && s != b)) continue;
    const unsigned t = doc.GetEntityType(e);
    const bool layerOk = (doc.GetLayerStatus(doc.GetEntityLayer(e)) & 0x06) == 0x06;
    if (!layerOk || HasAllFlags(e, 0x81)) continue;
    // The operands are treated differently: B keeps nothing but faces, while A also keeps its two
    // text types and whatever is numbered from kFirstTextType on.
    if ((s == b && !IsFace(t)) || (s == a && t < kFirstTextType && t != kEntText3D && t != kEntText2D)) {
      MarkForDelete(e);
      marked = true;
    }
  }
  if (marked) DeleteMarked();

  const auto markSolid = [&](std::int16_t s) {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntitySolid(e) == s && TakesPart(e)) doc.SetEntityFlags(e, 0x81);
  };
  const auto giveBToA = [&] {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntitySolid(e) == b && TakesPart(e)) SetSolidId(e, a);
  };

  // kSplit goes on through loops, splitting and choosing; kHandOver skips these but still runs
  // HandBToA; kFinish goes straight to Finish, because the containment branch has already settled
  // who owns B's faces.
  enum class Next { kSplit, kHandOver, kFinish };
  Next next = Next::kSplit;
  if (mode == 0 || mode == 2) {
    int hit = 0;
    IntersectSolids(a, b, mode, 0, hit);
    if (m_status == 1) {
      // Entities marked while the grids were split go now, before the line range and the face
      // count are taken from the entity numbers.
      DeleteMarked();
    } else if (m_status == kSolidAddFailed || m_status == kSolidNoAnswer) {
      next = Next::kHandOver;
    } else {
      // The solids do not meet: one holds the other, or they lie apart.
      ClassifySolid(a, b, mode, doc.GetEntityCount());
      if (m_status == 1) {
        // A lies wholly inside B: a difference leaves nothing, a union leaves B, and an
        // intersection leaves A.
        if (m_operation == 0 || m_operation == 3) {
          markSolid(a);
          markSolid(b);
        } else if (m_operation == 1) {
          // B is the union: it takes A's id, as B's is freed after the run.
          markSolid(a);
          giveBToA();
        } else {
          markSolid(b);
        }
        m_status = 0;
      } else if (mode == 0) {
        ClassifySolid(b, a, 0, doc.GetEntityCount());
        const std::int32_t bInA = m_status;
        if (bInA == 1 && m_operation == 1) {
          markSolid(b);
        } else if (bInA == 1 && m_operation == 2) {
          // B is the intersection: it takes A's id.
          markSolid(a);
          giveBToA();
        } else if (bInA == 0 && m_operation == 2) {
          markSolid(a);
          markSolid(b);
        } else if (bInA == 0 && (m_operation == -3 || m_operation == -4)) {
          // The section box lies apart from the solid: nothing is cut.
          markSolid(b);
        } else if (!(bInA == 0 && m_operation == 0)) {
          // B's faces join A unchanged. In a difference with B inside A they become the walls of a
          // cavity; in a union of solids lying apart they form a second body under one id. A
          // difference of solids lying apart is the exception and leaves both ids alone.
          giveBToA();
        }
        m_status = 0;
      } else {
        // Mode 2 asks no second question: unless A was found inside B, B is removed and A stays as
        // it was.
        markSolid(b);
        m_status = 0;
      }
      next = Next::kFinish;
    }
  }

  // With no intersection line found the range stays empty, first above last, and loops over it do
  // nothing.
  std::int32_t firstLine = doc.GetEntityCount(), lastLine = -1;
  if (next == Next::kSplit) {
    if (mode == 1 || mode == -1) {
      SliceSolid(mode);
      if (m_failed)
        next = Next::kHandOver;
      else if (mode == 1) {
        // Mode 1 is complete after the slice. Mode -1 goes on, as its cut still has to be closed
        // with cap faces.
        m_status = 0;
        next = Next::kHandOver;
      }
    }
  }
  if (next == Next::kSplit) {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      if (!IsIntersectionLine(e)) continue;
      firstLine = std::min(firstLine, e);
      lastLine = std::max(lastLine, e);
    }
    const bool subtractForm = m_operation == 3 || m_operation == -3 || m_operation == -4;
    if (mode != -1 && !(subtractForm && (a == 0 || a == kSolidSelectionOperand)))
      JoinIntersectionLines(firstLine, lastLine);
    if (mode == -1) {
      std::int32_t caps = 0;
      BuildCapFaces(caps, firstLine, lastLine, capColor, capLayer);
      if (m_failed) next = Next::kHandOver;
    }
  }
  // Counted before the splitting, so the outer loop visits the faces present now and leaves new
  // pieces to the inner loop. The same count is later the limit for classifying in modes 0 and 2.
  std::int32_t n = doc.GetEntityCount();
  if (next == Next::kSplit) {
    for (std::int32_t i = 0; i < n && next == Next::kSplit; ++i) {
      if (doc.GetEntityType(i) != kEntPlane || !TakesPart(i)) continue;
      const std::int16_t s = doc.GetEntitySolid(i);
      // B's faces are split only below mode 1. In mode 2 the whole of B is marked for removal
      // later, so cutting its faces would be wasted work.
      if (s != kSolidAMeets && !(s == kSolidBMeets && mode < 1)) continue;
      do {
        const std::int32_t c0 = doc.GetEntityCount();
        SplitFacesAlongLoops(i, i, i, firstLine, lastLine);
        // This status leaves the run at once, before the temporary ids are resolved and before
        // Finish, so a caller that sees it must not take the drawing for a finished result.
        if (m_status == kSolidNoRoomQuiet) return m_status;
        if (m_failed) {
          next = Next::kHandOver;
          break;
        }
        if (doc.GetEntityCount() > c0) {
          do {
            // Pieces may themselves be crossed by further loops, so the range is worked again
            // until kSolidSingleCrossing ends it. If c0 is 300 and the first cut adds 300 and 301,
            // this pass covers those two; should 302 appear, the next covers 300 to 302.
            SplitFacesAlongLoops(i, c0, doc.GetEntityCount() - 1, firstLine, lastLine);
            if (m_status == kSolidNoRoomQuiet) return m_status;
            if (m_failed) {
              next = Next::kHandOver;
              break;
            }
          } while (m_status != kSolidSingleCrossing);
        }
      } while (next == Next::kSplit && m_status != kSolidSingleCrossing);
      // Every line is free again for the next face: a line lies in a face
      // of each solid.
      if (next == Next::kSplit) {
        for (std::int32_t e = std::max(firstLine, 0); e <= lastLine && e < doc.GetEntityCount(); ++e) {
          if (doc.GetEntityType(e) != kEntVector || doc.GetEntitySolid(e) != kSolidLineMarker) continue;
          doc.SetEntityLayer(e, 1);
          doc.SetEntityFlags(e, 0);
        }
      }
    }
  }
  if (next == Next::kSplit) {
    // Resolving the markers.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      // The two pieces ids return to their solid and are marked for deletion as well, while the
      // meets ids just return. In modes 0 and 2 the marked entities stay until Finish, so the
      // numbers used while choosing do not move.
      switch (doc.GetEntitySolid(e)) {
        case kSolidLineMarker: MarkForDelete(e); break;
        case kSolidAPieces: SetSolidId(e, a); MarkForDelete(e); break;
        case kSolidBPieces: SetSolidId(e, b); MarkForDelete(e); break;
        case kSolidAMeets: SetSolidId(e, a); break;
        case kSolidBMeets: SetSolidId(e, b); break;
        default: break;
      }
    }
    if (mode == -1) DeleteMarked();
    // Choosing the faces.
    if (m_operation == -4) {
      markSolid(b);
      m_status = 0;
    } else {
      if (mode != -1) {
        const std::int32_t end = doc.GetEntityCount();
        for (std::int32_t e = 0; e < end; ++e) {
          const unsigned t = doc.GetEntityType(e);
          if ((t != kEntPlane && t != kEntGridHeader) || doc.GetEntitySolid(e) != a || !TakesPart(e)) continue;
          m_attributes.color = doc.GetEntityColor(e);
          ClassifyEntity(e, b, 0, n, mode, a);
          // Union and difference keep the faces of A outside B, an intersection those inside. A
          // face with status 1 thus goes in a subtract and stays in an intersect; one without an
          // answer goes in both.
          const bool remove = m_status == kSolidNoAnswer || (m_operation == 2 && m_status == 0) ||
                              (m_operation != 2 && m_status != 0);
          if (!remove) continue;
          // The section box form does not delete what lies inside the box but marks it, so that
          // RestoreInsideMarks can undo the marking. A grid is marked with its rows: a header at
          // 50 with 4 rows covers 50 to 54.
          if (m_operation == -3) {
            const std::int32_t last =
                t == kEntGridHeader ? std::min(e + doc.GetEntityPointCount(e), doc.GetEntityCount() - 1) : e;
            for (std::int32_t k = e; k <= last; ++k) MarkInsideBox(k);
          } else {
            MarkForDelete(e);
          }
        }
      }
      if (m_operation == 3 || m_operation == -4 || mode > 0) {
        markSolid(b);
      } else {
        const std::int32_t end = doc.GetEntityCount();
        for (std::int32_t e = 0; e < end; ++e) {
          const unsigned t = doc.GetEntityType(e);
          if ((t != kEntPlane && t != kEntGridHeader) || doc.GetEntitySolid(e) != b || !TakesPart(e)) continue;
          // A slice has no second solid to compare with. B's planes are tested against B itself,
          // with 1 as the answer for a point on the surface, and grids are passed over.
          if (mode == -1) {
            if (t != kEntPlane) continue;
            ClassifyEntity(e, b, 1, end + 1, mode, 0);
          } else {
            ClassifyEntity(e, a, 1, n, mode, b);
          }
          // B's rule is not the mirror of A's: a union keeps its faces outside A, but a difference
          // and an intersection both keep those inside A. In a difference these are the walls of
          // the cut.
          const bool remove = m_status == kSolidNoAnswer || (m_operation == 1 && m_status == 1) ||
                              (m_operation != 1 && m_status != 1);
          if (remove) MarkForDelete(e);
        }
      }
      m_status = 0;
    }
  }
  if (next != Next::kFinish) HandBToA(a, b);
  Finish(a, b, mode);
  return m_status;
}

// Gives what is left of B to A. The forms -3 and -4 instead keep B's entities under their own id,
// marked as inside the box, and put copies of its remaining planes into A.
void CHALVSolid::HandBToA(std::int16_t a, std::int16_t b) {
  CHALVDoc& doc = *m_pDocument;
  EntityRecord first{};
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (doc.GetEntitySolid(e) == a) {
      doc.GetEntityRecord(e, first);
      break;
    }
  }
  const bool subtractForm = m_operation == -3 || m_operation == -4;
  // The end is fixed before the loop, so the copies appended below are not visited themselves.
  const std::int32_t end = doc.GetEntityCount();
  for (std::int32_t e = 0; e < end; ++e) {
    if (doc.GetEntitySolid(e) != b) continue;
    if ((doc.GetLayerStatus(doc.GetEntityLayer(e)) & 0x06) != 0x06) continue;
    if (!subtractForm) {
      SetSolidId(e, a);
      continue;
    }
    if (doc.GetEntityType(e) == kEntPlane && !HasAllFlags(e, 0x81)) {
      PointWorkBuffer points;
      std::int32_t n = 0;
      doc.GetEntityPoints(e, points.data(), n, PointWorkBuffer::kCapacity - 1);
      CHALVCmdSave save(&doc);
      const std::int32_t before = doc.GetEntityCount();
      if (save.Plane(points.data(), n) == 1 && doc.GetEntityCount() > before) {
        const std::int32_t copy = doc.GetEntityCount() - 1;
        EntityRecord r{};
        doc.GetEntityRecord(copy, r);
        // The copy takes its looks and its solid from the first entity of A, so the new face
        // passes for part of A and not of the box.
        r.color = first.color;
        r.group = first.group;
        r.solid = first.solid;
        r.layer = first.layer;
        r.material = first.material;
        r.smooth = first.smooth;
        doc.PutEntityRecord(copy, r);
        // The record was written directly, without SetSolidId, although it placed a new entity in
        // A; hence the step of m_solidEpoch here.
        ++m_solidEpoch;
      }
    }
    MarkInsideBox(e);
  }
}

// Deletion comes first, so that flags and drawing touch only survivors. The redraw is left out for
// a slice under operation 0, and operation -1 limits it to selected entities.
void CHALVSolid::Finish(std::int16_t a, std::int16_t b, int mode) {
  CHALVDoc& doc = *m_pDocument;
  DeleteMarked();
  const bool slice = mode == 1 || mode == -1;
  if (!(slice && m_operation == 0)) {
    const std::uint16_t running = doc.m_wRunningCommand;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      const std::int16_t s = doc.GetEntitySolid(e);
      if (s != a && s != b) continue;
      if ((doc.GetLayerStatus(doc.GetEntityLayer(e)) & 0x06) != 0x06) continue;
      if (m_operation == -1 && !(doc.GetEntityFlags(e) & kMarkSelected)) continue;
      if (running == solidcmd::kSubtractFromSelection)
        doc.SetEntityFlags(e, kMarkSelected);
      else if (running == solidcmd::kSectionCutoff || running == solidcmd::kSectionDelete)
        doc.SetEntityFlags(e, 0);
      m_pHost->DrawEntity(e, false);
    }
  }
  // Seam edges come last because they are sought among the planes that remain, and MarkSeamEdges
  // draws the planes it changes once more with the new flags.
  MarkSeamEdges();
}
