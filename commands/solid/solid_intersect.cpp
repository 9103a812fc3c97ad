// Where two planar faces meet: the segments common to the working polygon
// and a second face, worked in the first face's plane frame and then in
// the second's, and their recording as intersection lines of the drawing.

#include <algorithm>
#include <cmath>

#include "commands/solid/solid.h"
#include "commands/solid/solid_faces.h"
#include "commands/solid/solidhost.h"
#include "document/halvdoc.h"

namespace {

constexpr double kEdgeRise = 0.005;     // an edge of B flatter than this never crosses A's plane
constexpr double kReachPlane = 0.0001;  // how near A's plane an end of B's edge counts as on it
constexpr double kRefine = 0.001;       // refinement, duplicates, joining segments
constexpr double kSameLine = 0.001;     // recognising a recorded line
// Bounds the refinement loop, so that it ends even if the error never falls to kRefine.
constexpr int kMostRefinements = 64;
// A tag belongs to the piece from listed point k to k + 1, so n points carry n - 1 tags.
constexpr int kTagNone = 0;
constexpr int kTagInA = 1;
constexpr int kTagInBoth = 2;
constexpr int kAllSegmentsMode = 100;

}  // namespace

// ---- The recorded lines of a run ------------------------------------------------------------

void CHALVSolid::InvalidateLineIndex() {
  // The entries stay in place until the next FindRecordedLine replaces the whole index; until then
  // NoteRecordedLine adds nothing.
  if (m_lines) m_lines->valid = false;
}

bool CHALVSolid::FindRecordedLine(std::int32_t firstEntity, const double* p, const double* q) {
  CHALVDoc& doc = *m_pDocument;
  if (!m_lines) m_lines = std::make_unique<LineIndex>();
  LineIndex& index = *m_lines;
  // The index covers lines from one first entity on, so another start needs a new scan just as an
  // invalid index does.
  if (!index.valid || index.first != firstEntity) {
    index = LineIndex{};
    index.first = firstEntity;
    index.valid = true;
    PointRecord ends[2];
    for (std::int32_t e = std::max(firstEntity, 0); e < doc.GetEntityCount(); ++e) {
      if (doc.GetEntityType(e) != kEntVector || doc.GetEntitySolid(e) != kSolidLineMarker ||
          doc.GetEntityPointCount(e) < 2)
        continue;
      doc.GetEntityPointRange(e, 0, 2, ends);
      const double a[3] = {ends[0].x, ends[0].y, ends[0].z}, b[3] = {ends[1].x, ends[1].y, ends[1].z};
      index.Insert(e, a, b);
    }
  }
  const auto same = [](const double* u, const double* v) {
    return std::fabs(u[0] - v[0]) <= kSameLine && std::fabs(u[1] - v[1]) <= kSameLine &&
           std::fabs(u[2] - v[2]) <= kSameLine;
  };
  // Both ends of a line are keyed by x, so looking around p alone finds it in either direction.
  // For p at x = 10 the walk takes the keys from 9.999 to 10.001, and the full comparison then
  // decides.
  for (auto it = index.byX.lower_bound(p[0] - kSameLine); it != index.byX.end() && it->first <= p[0] + kSameLine;
       ++it) {
    const LineIndex::Line& line = index.lines[static_cast<std::size_t>(it->second)];
    if ((same(line.a, p) && same(line.b, q)) || (same(line.a, q) && same(line.b, p))) return true;
  }
  return false;
}

// Keeps a valid index in step with a line just added. An invalid one needs nothing, since its next
// scan of the drawing meets the line anyway.
void CHALVSolid::NoteRecordedLine(std::int32_t entity, const double* p, const double* q) {
  if (m_lines && m_lines->valid) m_lines->Insert(entity, p, q);
}

// ---- Two faces ---------------------------------------------------------------------------------

void CHALVSolid::IntersectFacePolygons(const SolidXYZ& b, std::int32_t bCount, const SolidXYZ& out,
                                       std::int32_t& outCount, int mode) {
  outCount = 0;
  const std::int32_t aCount = m_workCount;
  // This exit comes before anything is moved, so it needs no restore; the exits below all call it,
  // because m_work and m_planeRotation are reused for both faces.
  if (!EnsureCapacity(std::max(aCount, bCount) + 2)) return;
  // Face A goes to the merged tables and B to the other face's, so both
  // come back whole.
  CopyXYZ(m_work, m_merged, aCount);
  CopyXYZ(b, m_otherFace, bCount);
  const PlaneRotation savedRotation = m_planeRotation;
  const auto restore = [&] {
    m_workCount = aCount;
    CopyXYZ(m_merged, m_work, aCount);
    m_planeRotation = savedRotation;
  };
  if (!ComputeFacePlane(m_planeRotation, 1)) {
    m_status = kSolidInnerLoop;  // the face has no plane
    restore();
    return;
  }
  const PlaneRotation aFrame = m_planeRotation;
  // The first point's height stands for the whole plane, and flattening the others onto it removes
  // their small deviations.
  double zA = 0.0;
  for (std::int32_t i = 1; i <= aCount; ++i) {
    RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], aFrame);
    if (i == 1) zA = m_work.z[1];
    m_work.z[i] = zA;
  }
  // B in A's frame, in the piece tables.
  for (std::int32_t i = 1; i <= bCount; ++i) {
    // B keeps its own heights here, unlike A: their difference from zA shows which edges reach A's
    // plane.
    m_piece.x[i] = m_otherFace.x[i];
    m_piece.y[i] = m_otherFace.y[i];
    m_piece.z[i] = m_otherFace.z[i];
    RotateXYZToPlane(&m_piece.x[i], &m_piece.y[i], &m_piece.z[i], aFrame);
  }

  // Where B's edges cross A's plane, ordered along the line they lie on.
  std::int32_t n = 0;
  double* lx = m_pointList.x;
  double* ly = m_pointList.y;
  // Edges run between neighbouring points only, so an outline must repeat its first point for its
  // closing edge to count. The same holds for A's edges below.
  for (std::int32_t m = 2; m <= bCount; ++m) {
    const double x1 = m_piece.x[m - 1], y1 = m_piece.y[m - 1], z1 = m_piece.z[m - 1];
    const double x2 = m_piece.x[m], y2 = m_piece.y[m], z2 = m_piece.z[m];
    const double dz = z1 - z2;
    // This also keeps the divisions by z2 - z1 below away from zero.
    if (std::fabs(dz) < kEdgeRise) continue;
    if (std::min(z1, z2) > zA + kReachPlane || std::max(z1, z2) < zA - kReachPlane) continue;
    const double dx = x2 - x1, dy = y2 - y1;
    // The coordinate that changes more along the edge leads, so the other is found by dividing by
    // the larger step. du is zero only for an edge upright in A's frame, which takes t instead.
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    const double u1 = alongX ? x1 : y1, du = alongX ? dx : dy;
    const double v1 = alongX ? y1 : x1, dv = alongX ? dy : dx;
    // With z1 = 2, z2 = 6 and zA = 3, t is 0.25; an edge from u1 = 10 with du = 8 then crosses at
    // u = 12.
    const double t = (zA - z1) / (z2 - z1);
    double u = u1 + t * du;
    bool diverged = false;
    if (std::fabs(dz) < std::fabs(du)) {
      // The dominant coordinate is refined until its height on the edge
      // reaches A's plane.
      const auto heightAt = [&](double value) { return z1 + (value - u1) / du * (z2 - z1); };
      double error = std::fabs(heightAt(u) - zA);
      // Each round goes halfway to the corrected value, which about halves the error: 0.004
      // becomes 0.002, then 0.001, and the loop stops.
      for (int k = 0; k < kMostRefinements && error > kRefine; ++k) {
        const double back = u + (zA - heightAt(u)) / (z2 - z1) * du;
        const double next = (u + back) / 2.0;
        const double nextError = std::fabs(heightAt(next) - zA);
        if (nextError > error) {
          diverged = true;
          break;
        }
        u = next;
        error = nextError;
      }
    }
    if (diverged) break;
    const double v = du != 0.0 ? v1 + (u - u1) / du * dv : v1 + t * dv;
    if (!EnsureCapacity(n + 2)) {
      restore();
      return;
    }
    // EnsureCapacity may move the tables, so the pointers are taken again before use.
    lx = m_pointList.x;
    ly = m_pointList.y;
    InsertByDistance(lx, ly, n, alongX ? u : v, alongX ? v : u);
  }
  // A single crossing is doubled into a piece of no length, so that in this mode a mere touch
  // still goes through the tests below.
  if (mode == 1 && n == 1) {
    lx[2] = lx[1];
    ly[2] = ly[1];
    n = 2;
  }
  bool edgePointsAdded = false;
  if (n >= 2) {
    // The line through the crossings met by A's edges.
    const double sx = lx[1], sy = ly[1], ex = lx[n], ey = ly[n];
    for (std::int32_t e = 2; e <= aCount; ++e) {
      double x = 0.0, y = 0.0;
      if (IntersectLines2D(sx, sy, ex, ey, m_work.x[e - 1], m_work.y[e - 1], m_work.x[e], m_work.y[e], &x, &y, 0) >
          0) {
        if (!EnsureCapacity(n + 2)) {
          restore();
          return;
        }
        lx = m_pointList.x;
        ly = m_pointList.y;
        const std::int32_t before = n;
        InsertByDistance(lx, ly, n, x, y);
        if (n > before) edgePointsAdded = true;
      }
    }
    // Each piece between two listed points inside or on A.
    for (std::int32_t k = 1; k < n; ++k) {
      if (mode == kAllSegmentsMode) {
        m_pointTags[k] = kTagInBoth;
        continue;
      }
      // The midpoint speaks for the whole piece, as the list is already split at A's edges: points
      // at 0, 4 and 10 are tested at 2 and 7. PointInPolygon needs A in m_work in its own frame
      // here.
      std::int32_t where = 0;
      PointInPolygon((lx[k] + lx[k + 1]) / 2.0, (ly[k] + ly[k + 1]) / 2.0, where);
      m_pointTags[k] = where >= 0 ? kTagInA : kTagNone;
    }
    // The listed points in the world (the piece tables' z row is free).
    for (std::int32_t k = 1; k <= n; ++k) {
      // World coordinates carry the points from A's frame to B's and later supply the output.
      // Overwriting B's turned copy is harmless, as B itself is still in m_otherFace.
      double x = lx[k], y = ly[k], z = zA;
      RotateXYZFromPlane(&x, &y, &z, aFrame);
      m_piece.x[k] = x;
      m_piece.y[k] = y;
      m_piece.z[k] = z;
    }
    // B becomes the working polygon.
    m_workCount = bCount;
    CopyXYZ(m_otherFace, m_work, bCount);
    PlaneRotation bFrame{};
    // If B has no plane, no piece is written and outCount stays 0.
    if (ComputeFacePlane(bFrame, 1)) {
      double zB = 0.0;
      for (std::int32_t i = 1; i <= bCount; ++i) {
        RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], bFrame);
        if (i == 1) zB = m_work.z[1];
        m_work.z[i] = zB;
      }
      for (std::int32_t k = 1; k <= n; ++k) {
        double x = m_piece.x[k], y = m_piece.y[k], z = m_piece.z[k];
        RotateXYZToPlane(&x, &y, &z, bFrame);
        lx[k] = x;
        ly[k] = y;
      }
      if (mode != kAllSegmentsMode) {
        for (std::int32_t k = 1; k < n; ++k) {
          if (m_pointTags[k] == kTagNone) continue;
          std::int32_t where = 0;
          PointInPolygon((lx[k] + lx[k + 1]) / 2.0, (ly[k] + ly[k + 1]) / 2.0, where);
          // Only pieces already found in A get this far, so the tag means both faces hold the
          // piece.
          if (where >= 0) m_pointTags[k] = kTagInBoth;
        }
      }
      for (std::int32_t k = 1; k < n; ++k) {
        if (m_pointTags[k] != kTagInBoth) continue;
        if (!EnsureCapacity(outCount + 2)) {
          restore();
          return;
        }
        // A piece starting where the last segment ended lengthens it: pieces from 0 to 4 and 4 to
        // 10 along x leave one segment from 0 to 10.
        if (outCount >= 2 && std::fabs(out.x[outCount] - m_piece.x[k]) <= kRefine &&
            std::fabs(out.y[outCount] - m_piece.y[k]) <= kRefine) {
          out.x[outCount] = m_piece.x[k + 1];
          out.y[outCount] = m_piece.y[k + 1];
          out.z[outCount] = m_piece.z[k + 1];
          continue;
        }
        out.x[outCount + 1] = m_piece.x[k];
        out.y[outCount + 1] = m_piece.y[k];
        out.z[outCount + 1] = m_piece.z[k];
        out.x[outCount + 2] = m_piece.x[k + 1];
        out.y[outCount + 2] = m_piece.y[k + 1];
        out.z[outCount + 2] = m_piece.z[k + 1];
        outCount += 2;
      }
    }
  }
  if (outCount > 1)
    m_status = 0;
  else if (outCount == 1 || edgePointsAdded)
    m_status = kSolidChanged;  // the faces touch
  else
    m_status = kSolidNoAnswer;
  restore();
}

void CHALVSolid::RecordIntersectionLines(std::int32_t savedCount, std::int32_t& outCount, int mode,
                                         std::int32_t firstEntity, std::int32_t color, std::int16_t solid,
                                         std::int32_t layer, int stop) {
  // With mode -1 the caller's segments in m_path and outCount are used as they stand. stop doubles
  // as the intersection's mode, and when it is not zero the segments and status go back to the
  // caller unrecorded.
  if (mode != -1) IntersectFacePolygons(m_saved, savedCount, m_path, outCount, stop);
  if (m_status == kSolidNoAnswer || outCount < 2 || stop) {
    // Finding nothing to record is no failure for a recording call.
    if (!stop) m_status = 0;
    return;
  }
  // Material, smoothing and group keep their current values; each exit from here on must call
  // RestoreAttributes.
  SetAttributes(color, layer, solid, m_attributes.material, m_attributes.smooth, m_attributes.group);
  // The tables are 1-based and hold the segments as pairs of points.
  for (std::int32_t i = 1; i + 1 <= outCount; i += 2) {
    const double p[3] = {m_path.x[i], m_path.y[i], m_path.z[i]};
    const double q[3] = {m_path.x[i + 1], m_path.y[i + 1], m_path.z[i + 1]};
    if (FindRecordedLine(firstEntity, p, q)) continue;
    const double xs[2] = {p[0], q[0]}, ys[2] = {p[1], q[1]}, zs[2] = {p[2], q[2]};
    if (!AddSolidEntity(kEntVector, xs, ys, zs, 2)) {
      m_status = kSolidAddFailed;
      RestoreAttributes();
      return;
    }
    const std::int32_t added = m_pDocument->GetEntityCount() - 1;
    // Without this a valid index would miss the new line, and the same segment met again would be
    // recorded twice.
    NoteRecordedLine(added, p, q);
    m_pHost->RedrawEntity(added);
  }
  m_status = 0;
  RestoreAttributes();
}
