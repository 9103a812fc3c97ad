// Cut Plane (10310) and Plane Subtract (10311): one plane cut along the
// outline of another entity; Surface Intersection (10309): the lines where
// two surfaces meet, joined into polylines.

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/create/chain.h"
#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "commands/solid/solidhost.h"
#include "core/curves.h"
#include "core/plane.h"
#include "document/halvdoc.h"

namespace {

// Two commands share the polygon m_work, counted from 1, as their workspace. CutPlane picks two
// entities, loads the expanded cutter into m_path, lets CutFaceByPath append the new faces behind
// the old entities, and then marks the originals for DeleteMarked. For an intersection,
// SurfaceIntersection puts the picked points into m_work, IntersectPickedSurfaces reads them back
// and records lines pair by pair, and the appended lines go to the chain builder. In both, the
// entity count taken before the work tells new entities from old ones.
constexpr std::int32_t kChainBatch = 1200;

}  // namespace

// ---- Cut Plane and Plane Subtract -------------------------------------------------------------

int CHALVSolid::CutPlane(std::uint16_t commandId, const PointRecord* points, std::int32_t count) {
  if (m_failed || count < 2) return 0;
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  const bool subtract = commandId == solidcmd::kPlaneSubtract;
  const std::int32_t planeFlags = 0x0010 | kSolidPickEditable;
  // Where no editable plane is picked directly, the nearest face will do, provided it is a plane
  // entity.
  const auto pickPlane = [&](const PointRecord& p, std::int32_t& e) {
    if (host.Pick(p, planeFlags, nullptr, e)) return true;
    return host.NearestPlane(p, e) && doc.GetEntityType(e) == kEntPlane;
  };
  std::int32_t cutter = -1, plane = -1;
  if (!subtract) {
    if (!host.Pick(points[0], kSolidPickLineLike, nullptr, cutter)) {
      host.SetFailedMessage(kNoCuttingLine);
      return 0;
    }
  } else if (!pickPlane(points[0], cutter)) {
    host.SetFailedMessage(kNoPlaneToCut);
    return 0;
  }
  // A plane cannot cut itself, so picking the same one twice counts as no plane found.
  if (!pickPlane(points[1], plane) || plane == cutter) {
    host.SetFailedMessage(kNoPlaneToCut);
    return 0;
  }
  if (!FaceReadable(plane) || !FaceReadable(cutter)) {
    host.SetFailedMessage(kMalformedFace);
    return 0;
  }
  SolidWaitScope wait(host);
  const SolidSettings settings = host.Settings();
  // With shading, this starts an empty box that grows around both entities and is redrawn once at
  // the end; without it, the screen is kept up entity by entity through DrawEntity.
  m_redrawEmpty = 1;
  if (!settings.shadingMode) {
    host.DrawEntity(cutter, true);
    host.DrawEntity(plane, true);
  } else {
    WidenRedrawBox(cutter);
    WidenRedrawBox(plane);
  }
  // The path: the cutter's points, expanded.
  int k = 0;
  doc.GetEntityPoints(cutter, m_pointBuffer, k, kMostPoints);
  ExpandCurved(doc.GetEntityType(cutter), m_pointBuffer, k, host.Curves(), false);
  // The arrays count from 1, so k points fill the slots up to k, and the room is asked for before
  // m_path or m_faceCopy is written. A path of fewer than two points has no segment to cut along.
  if (k < 2 || !EnsureCapacity(k + 2)) {
    if (!settings.shadingMode) {
      host.DrawEntity(cutter, false);
      host.DrawEntity(plane, false);
    }
    if (m_status == kSolidNoRoom) host.MarkFailureReported();
    return 0;
  }
  const auto loadPath = [&] {
    for (int i = 0; i < k; ++i) {
      m_path.x[i + 1] = m_pointBuffer[i].x;
      m_path.y[i + 1] = m_pointBuffer[i].y;
      m_path.z[i + 1] = m_pointBuffer[i].z;
    }
  };
  // m_faceCopy keeps the path in world coordinates for the rest of the command: further cuts
  // refill m_path from it, and Plane Subtract takes the cutter's outline from it.
  for (int i = 0; i < k; ++i) {
    m_faceCopy.x[i + 1] = m_pointBuffer[i].x;
    m_faceCopy.y[i + 1] = m_pointBuffer[i].y;
    m_faceCopy.z[i + 1] = m_pointBuffer[i].z;
  }
  loadPath();
  const auto pathFromCopy = [&] { CopyXYZ(m_faceCopy, m_path, k); };
  // New faces are appended, so an index from here on belongs to this command; with 40 entities
  // before the cut, the first new face has index 40.
  const std::int32_t firstNew = doc.GetEntityCount();
  std::int32_t n = 0;
  if (!LoadEntityPolygon(plane, m_work, n)) return 0;
  m_workCount = n;
  EntityRecord r{};
  doc.GetEntityRecord(plane, r);
  // The plane's attributes stay in force while its pieces are made, and RestoreAttributes has to
  // follow once the cutting is over.
  SetAttributes(r.color, r.layer, r.solid, r.material, r.smooth, r.group);
  const int status = CutFaceByPath(k, r.color, r.solid, r.layer);
  if (status != kSolidChanged && status != kSolidInnerLoop) {
    RestoreAttributes();
    if (!settings.shadingMode) {
      host.DrawEntity(cutter, false);
      host.DrawEntity(plane, false);
    }
    if (status == kSolidNoRoom || status == kSolidNoRoomQuiet) ReportAbort();
    if (status == kSolidAddFailed) ReportAbort();
    return 0;
  }
  // CutFaceByPath deleted marked entities: find the cutter and plane again
  // by their records is not needed, as nothing was marked before them.
  SetSolidId(cutter, kSolidLineMarker);
  SetSolidId(plane, kSolidLineMarker);
  if (status == kSolidInnerLoop) {
    // After an inner loop, the faces made so far are cut once more with the same path. The end is
    // fixed beforehand, so pieces appended in this second round are not cut again; a face that was
    // changed gives way to its pieces and is marked.
    const std::int32_t end = doc.GetEntityCount();
    for (std::int32_t d = firstNew; d < end; ++d) {
      pathFromCopy();
      if (!LoadEntityPolygon(d, m_work, n)) break;
      m_workCount = n;
      const int again = CutFaceByPath(k, r.color, r.solid, r.layer);
      if (again == kSolidAddFailed || again == kSolidNoRoom || again == kSolidNoRoomQuiet) {
        RestoreAttributes();
        ReportAbort();
        return 0;
      }
      if (again == kSolidChanged) SetSolidId(d, kSolidLineMarker);
    }
  }
  RestoreAttributes();
  PlaneRotation cutterFrame{};
  // The cutter's outline is turned into its own plane and saved, so that the test of each new face
  // becomes a flat one in x and y.
  if (subtract) {
    m_workCount = CopyXYZ(m_faceCopy, m_work, k);
    ComputeFacePlane(cutterFrame, 0);
    for (std::int32_t i = 1; i <= m_workCount; ++i) RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], cutterFrame);
    SavePolygon();
  }
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (doc.GetEntitySolid(e) == kSolidLineMarker) {
      doc.SetEntityFlags(e, doc.GetEntityFlags(e) | 0x81);
      continue;
    }
    if (e < firstNew) continue;
    bool keep = true;
    if (subtract) {
      if (!LoadEntityPolygon(e, m_work, n)) continue;
      m_workCount = n;
      for (std::int32_t i = 1; i <= n; ++i) RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], cutterFrame);
      double ix = 0.0, iy = 0.0;
      std::int32_t found = 0;
      // A piece is judged by one point in its interior, which is enough because the pieces have
      // been split along the outline. If no such point is found the piece goes; otherwise the
      // saved outline takes its place in m_work, and a where of 1 drops the piece.
      FindInteriorPoint(ix, iy, found);
      if (found < 1) {
        keep = false;
      } else {
        RestorePolygon();
        std::int32_t where = 0;
        PointInPolygon(ix, iy, where);
        keep = where != 1;
      }
      if (!keep) doc.SetEntityFlags(e, doc.GetEntityFlags(e) | 0x81);
    }
    if (keep && !settings.shadingMode) host.DrawEntity(e, false);
  }
  // Deletion waits until the loop is done, as it shifts the indices that e and firstNew rely on.
  DeleteMarked();
  if (settings.shadingMode && !m_redrawEmpty) host.RedrawBox(m_redrawMin, m_redrawMax);
  return 1;
}

// ---- Surface Intersection ----------------------------------------------------------------------

void CHALVSolid::IntersectPickedSurfaces() {
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  if (m_workCount < 2) {
    m_status = kSolidNoAnswer;
    return;
  }
  // The picks are copied out first, because loading a polygon overwrites m_work.
  const PointRecord pa{m_work.x[1], m_work.y[1], m_work.z[1], 0.0, 0};
  const PointRecord pb{m_work.x[2], m_work.y[2], m_work.z[2], 0.0, 0};
  std::int32_t a = -1, b = -1;
  if (!host.Pick(pa, kSolidPickFaces, nullptr, a) || !host.Pick(pb, kSolidPickFaces, nullptr, b)) {
    m_status = kSolidNoAnswer;
    m_workCount = 0;
    return;
  }
  if (!FaceReadable(a) || !FaceReadable(b)) {
    m_status = kSolidNoAnswer;
    m_workCount = 0;
    return;
  }
  const SolidSettings settings = host.Settings();
  const std::int32_t first = doc.GetEntityCount();
  const std::int32_t color = settings.currentColor, layer = doc.m_nLayer;
  const unsigned ta = doc.GetEntityType(a), tb = doc.GetEntityType(b);
  std::int32_t out = 0;
  // Meets the saved polygon with the one in m_work. Both must be set before the call, and m_status
  // is overwritten each time.
  const auto record = [&]() {
    RecordIntersectionLines(m_savedCount, out, 0, first, color, 0, layer, 0);
    return m_status;
  };
  // Visits a grid cell by cell and stops as soon as each returns false. The header's point count
  // is the number of rows behind it: a header at 10 with 4 rows of 5 points has rows 11 to 14, and
  // row 14 starts no cell, which leaves 3 times 4 cells.
  const auto cells = [&](std::int32_t header, auto&& each) {
    const std::int32_t last = std::min(header + doc.GetEntityPointCount(header), doc.GetEntityCount() - 1);
    const int perRow = last > header ? doc.GetEntityPointCount(header + 1) : 0;
    for (std::int32_t row = header + 1; row < last; ++row)
      for (int c = 0; c + 1 < perRow; ++c)
        if (!each(row, c)) return false;
    return true;
  };
  if (ta == kEntPlane && tb == kEntPlane) {
    std::int32_t n = 0;
    if (!LoadEntityPolygon(b, m_work, n)) return;
    m_workCount = n;
    SavePolygon();
    if (!LoadEntityPolygon(a, m_work, n)) return;
    m_workCount = n;
    record();
    m_workCount = 0;
    return;
  }
  bool anySegment = false;
  if (ta == kEntPlane || tb == kEntPlane) {
    const std::int32_t planeEntity = ta == kEntPlane ? a : b;
    const std::int32_t grid = ta == kEntPlane ? b : a;
    std::int32_t n = 0;
    if (!LoadEntityPolygon(planeEntity, m_work, n)) return;
    m_workCount = n;
    SavePolygon();
    cells(grid, [&](std::int32_t row, int c) {
      std::int32_t m = 0;
      LoadGridCell(m_faceCopy, m, row, c);
      const auto triangle = [&](int i, int j, int k) {
        m_work.x[1] = m_faceCopy.x[i], m_work.y[1] = m_faceCopy.y[i], m_work.z[1] = m_faceCopy.z[i];
        m_work.x[2] = m_faceCopy.x[j], m_work.y[2] = m_faceCopy.y[j], m_work.z[2] = m_faceCopy.z[j];
        m_work.x[3] = m_faceCopy.x[k], m_work.y[3] = m_faceCopy.y[k], m_work.z[3] = m_faceCopy.z[k];
        m_work.x[4] = m_work.x[1], m_work.y[4] = m_work.y[1], m_work.z[4] = m_work.z[1];
        m_workCount = 4;
        if (record() == 0 && out > 1) anySegment = true;
        return m_status != kSolidAddFailed;
      };
      // Five points are four corners and the closing one. Such a cell is split along the diagonal
      // from 1 to 3, since four grid points need not lie in one plane while three do.
      if (m == 5) return triangle(1, 2, 3) && triangle(1, 3, 4);
      m_workCount = CopyXYZ(m_faceCopy, m_work, m);
      if (record() == 0 && out > 1) anySegment = true;
      return m_status != kSolidAddFailed;
    });
  } else {
    // Each cell of a is saved and then met with the cells of b, so 12 cells against 20 make up to
    // 240 comparisons. The inner result is handed to the outer walk, so a failed add ends both.
    cells(a, [&](std::int32_t rowA, int cA) {
      std::int32_t m = 0;
      LoadGridCell(m_work, m, rowA, cA);
      m_workCount = m;
      SavePolygon();
      return cells(b, [&](std::int32_t rowB, int cB) {
        std::int32_t k = 0;
        LoadGridCell(m_work, k, rowB, cB);
        m_workCount = k;
        if (record() == 0 && out > 1) anySegment = true;
        return m_status != kSolidAddFailed;
      });
    });
  }
  // m_status tells of the last pair alone, and a miss there would hide earlier lines, so one hit
  // among the cells makes the answer 0.
  if (anySegment) m_status = 0;
  m_workCount = 0;
}

int CHALVSolid::SurfaceIntersection(const PointRecord* points, std::int32_t count) {
  if (m_failed) return 0;
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  SolidWaitScope wait(host);
  const std::int32_t first = doc.GetEntityCount();
  m_workCount = std::min<std::int32_t>(count, 2);
  for (std::int32_t i = 0; i < m_workCount; ++i) {
    m_work.x[i + 1] = points[i].x;
    m_work.y[i + 1] = points[i].y;
    m_work.z[i + 1] = points[i].z;
  }
  // With a count of 0, IntersectPickedSurfaces reports no answer, which leads to the message
  // below.
  if (count < 2) m_workCount = 0;
  IntersectPickedSurfaces();
  if (m_status == kSolidNoAnswer) {
    host.SetFailedMessage(kNoFaceToPick);
    return 0;
  }
  // Every added line is offered to the chain builder once: they are known
  // by their serial numbers, since joining a batch moves the entities.
  std::vector<std::int32_t> serials;
  for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    serials.push_back(r.serial);
  }
  // The binary search below needs the serials in order.
  std::sort(serials.begin(), serials.end());
  std::size_t offered = 0;
  while (offered < serials.size()) {
    // The chain builder gets at most kChainBatch lines at a time: 2500 go as 1200, 1200 and 100.
    // The whole document is searched anew for each batch, and a batch of which no line is left is
    // passed over.
    const std::size_t end = std::min(serials.size(), offered + static_cast<std::size_t>(kChainBatch));
    std::vector<std::int32_t> batch;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      if (std::binary_search(serials.begin() + static_cast<std::ptrdiff_t>(offered),
                             serials.begin() + static_cast<std::ptrdiff_t>(end), r.serial))
        batch.push_back(e);
    }
    offered = end;
    if (batch.empty()) continue;
    CHALVChain chain(&doc);
    chain.SetCallerKeepsUndo(true);
    chain.CollectChain(batch.data(), static_cast<std::int32_t>(batch.size()), kChainRefuseSingle | kChainEntityList, 1);
  }
  return 1;
}
