// Slicing the faces of solid A by the cutting plane: a plane keeps its part
// on the kept side, a grid keeps its uncut rows as grids and its uncut
// cells as planes, and a face wholly on the erased side goes. With mode -1
// the cut segments become intersection lines, from which the engine builds
// the caps.

#include <algorithm>
#include <cmath>

#include "commands/solid/solid.h"
#include "commands/solid/solidhost.h"
#include "document/halvdoc.h"

namespace {

// Tolerance, in drawing units, within which a vertex counts as lying on the cutting plane. It is
// also used to decide whether two cut segments meet end to end.
constexpr double kOnPlane = 0.001;
constexpr double kNewPieceKept = 0.5;  // a new piece this far on the kept side is kept
// The three states say where the walk round a face last stood. A crossing is interpolated only on
// a direct change between erased and kept; passing through the on-plane state needs none, because
// that vertex is the crossing.
constexpr int kStateErased = 0;
constexpr int kStateKept = 1;
constexpr int kStateOnPlane = 2;

}  // namespace

// Overwrites m_work with the cutting triangle, closed by repeating its first corner, so that
// ComputeFacePlane can derive the frame from it. Whatever outline m_work held must have been saved
// before.
void CHALVSolid::LoadCuttingPlane() {
  m_workCount = 4;
  for (int i = 1; i <= 3; ++i) {
    m_work.x[i] = m_cuttingPlane.x[i];
    m_work.y[i] = m_cuttingPlane.y[i];
    m_work.z[i] = m_cuttingPlane.z[i];
  }
  m_work.x[4] = m_work.x[1];
  m_work.y[4] = m_work.y[1];
  m_work.z[4] = m_work.z[1];
}

// Appends to the 1-based arrays the point where the edge a-b meets the level. With a at z = 0, b
// at z = 10 and level 4, t is 0.4. An edge of constant z would divide by zero, so it takes a's x
// and y instead.
void CHALVSolid::InterpolateAtLevel(const SolidXYZ& to, std::int32_t& count, const double* a, const double* b,
                                    double level) {
  const double t = b[2] != a[2] ? (level - a[2]) / (b[2] - a[2]) : 0.0;
  ++count;
  to.x[count] = a[0] + t * (b[0] - a[0]);
  to.y[count] = a[1] + t * (b[1] - a[1]);
  to.z[count] = level;
}

// Expects the face in m_saved and an untouched copy in m_faceCopy. It leaves the kept outline in
// m_piece and the crossings in m_pointList. When there are at least two crossings, m_path holds
// the cut segments as point pairs in the face's own frame, and m_planeRotation holds that frame.
void CHALVSolid::SplitFaceByPlane(std::int32_t& pieceCount, std::int32_t& crossingCount, std::int32_t& keptCount,
                                  std::int32_t faceCount, std::int32_t& cutCount, int& state) {
  pieceCount = crossingCount = keptCount = cutCount = 0;
  const std::int32_t n = faceCount;
  // The walk below appends at most two points per vertex, an interpolated crossing and the vertex
  // itself. The counts are zeroed first, so an early return reports an empty result.
  if (!EnsureCapacity(2 * n + 4)) return;
  // The cutting plane's frame.
  LoadCuttingPlane();
  ComputeFacePlane(m_planeRotation, 1);
  const PlaneRotation frame = m_planeRotation;
  // In its own frame the cutting plane has a constant z, so one rotated corner gives the level,
  // and the side of a vertex follows from comparing z alone.
  double z0 = m_cuttingPlane.z[1];
  {
    double x = m_cuttingPlane.x[1], y = m_cuttingPlane.y[1];
    RotateXYZToPlane(&x, &y, &z0, frame);
  }
  // The face (the saved polygon) in that frame.
  for (std::int32_t i = 1; i <= n; ++i) RotateXYZToPlane(&m_saved.x[i], &m_saved.y[i], &m_saved.z[i], frame);
  const auto kept = [&](std::int32_t i) { return IsBeyondPlaneLevel(z0, m_saved.z[i], m_eraseSide); };
  const auto onPlane = [&](std::int32_t i) { return std::fabs(m_saved.z[i] - z0) <= kOnPlane; };
  const auto point = [&](std::int32_t i, double* p) {
    p[0] = m_saved.x[i];
    p[1] = m_saved.y[i];
    p[2] = m_saved.z[i];
  };
  std::int32_t w = 0;
  double* lx = m_pointList.x;
  double* ly = m_pointList.y;
  const auto append = [&](std::int32_t i) {
    ++w;
    m_work.x[w] = m_saved.x[i];
    m_work.y[w] = m_saved.y[i];
    m_work.z[w] = m_saved.z[i];
  };
  // Only x and y are listed, since each crossing has z equal to z0. The segments are later taken
  // between neighbours in this list, so its order along the cutting line matters.
  const auto list = [&](double x, double y) { InsertByDistance(lx, ly, crossingCount, x, y); };
  // Works on the edge from i - 1 to i, so i must be at least 2. It has to run before the vertex
  // itself is appended, or the kept outline would be out of order.
  const auto crossing = [&](std::int32_t i) {
    double a[3], b[3];
    point(i - 1, a);
    point(i, b);
    InterpolateAtLevel(m_work, w, a, b, z0);
    list(m_work.x[w], m_work.y[w]);
  };
  if (n >= 1) {
    if (kept(1)) {
      append(1);
      keptCount = 1;
      state = kStateKept;
    } else {
      state = kStateErased;
      // A first vertex on the plane counts as a crossing only if a neighbour, the last or the
      // second point, is off the plane.
      if (onPlane(1) && n >= 2 && (!onPlane(n) || !onPlane(2))) {
        append(1);
        list(m_saved.x[1], m_saved.y[1]);
        state = kStateOnPlane;
      }
    }
  }
  // Example with the side above z0 kept and a closed square at heights -5, 5, 5, -5, -5 from it:
  // vertex 2 adds a crossing and itself, vertex 3 itself, vertex 4 only a crossing. That gives
  // four piece points, two crossings and keptCount 2.
  for (std::int32_t j = 2; j <= n; ++j) {
    if (!onPlane(j)) {
      if (kept(j)) {
        ++keptCount;
        if (state == kStateErased) crossing(j);
        state = kStateKept;
        append(j);
      } else {
        if (state == kStateKept) crossing(j);
        state = kStateErased;
      }
    } else {
      // On the plane: taken, except in a run along it, where only the last
      // point before the face leaves the plane is (the face's last point,
      // with no next one, closes the kept part).
      const bool nextOff = j < n ? !onPlane(j + 1) : true;
      // keptCount is not raised here, so a face that merely touches the plane from the erased side
      // still ends with nothing kept.
      if (state != kStateOnPlane || nextOff) {
        append(j);
        list(m_saved.x[j], m_saved.y[j]);
      }
      state = kStateOnPlane;
    }
  }
  // The kept part and the crossings in the world.
  for (std::int32_t i = 1; i <= w; ++i) {
    double x = m_work.x[i], y = m_work.y[i], z = m_work.z[i];
    RotateXYZFromPlane(&x, &y, &z, frame);
    m_piece.x[i] = x;
    m_piece.y[i] = y;
    m_piece.z[i] = z;
  }
  pieceCount = w;
  for (std::int32_t i = 1; i <= crossingCount; ++i) {
    double x = lx[i], y = ly[i], z = z0;
    RotateXYZFromPlane(&x, &y, &z, frame);
    m_pointList.x[i] = x;
    m_pointList.y[i] = y;
    m_pointList.z[i] = z;
  }
  // One crossing is only a touch and makes no segment. cutCount stays 0, and m_planeRotation is
  // not yet the face's frame, so the caller must test cutCount before using it.
  if (crossingCount <= 1) return;
  // The segments between crossings that lie in the face, in its own frame.
  m_workCount = CopyXYZ(m_faceCopy, m_work, n);
  PlaneRotation faceFrame{};
  ComputeFacePlane(faceFrame, 1);
  for (std::int32_t i = 1; i <= n; ++i) RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], faceFrame);
  const double faceZ = m_work.z[1];
  for (std::int32_t i = 1; i <= crossingCount; ++i) {
    RotateXYZToPlane(&m_pointList.x[i], &m_pointList.y[i], &m_pointList.z[i], faceFrame);
    m_pointList.z[i] = faceZ;
  }
  // A segment counts if its midpoint is not outside the face. On a U-shaped face with crossings at
  // 0, 2, 6 and 8, the midpoints are 1, 4 and 7; the one at 4 falls in the gap, leaving 0-2 and
  // 6-8, so cutCount is 4.
  for (std::int32_t i = 1; i < crossingCount; ++i) {
    std::int32_t where = 0;
    PointInPolygon((m_pointList.x[i] + m_pointList.x[i + 1]) / 2.0, (m_pointList.y[i] + m_pointList.y[i + 1]) / 2.0,
                   where);
    if (where < 0) continue;
    // A segment that starts where the last one ended extends it. Crossings at 0, 3 and 5, all
    // inside, give the single segment 0-5: cutCount is 2 while crossingCount is 3. Comparing x and
    // y is enough, as z is the same throughout.
    if (cutCount >= 2 && std::fabs(m_path.x[cutCount] - m_pointList.x[i]) <= kOnPlane &&
        std::fabs(m_path.y[cutCount] - m_pointList.y[i]) <= kOnPlane) {
      m_path.x[cutCount] = m_pointList.x[i + 1];
      m_path.y[cutCount] = m_pointList.y[i + 1];
      m_path.z[cutCount] = m_pointList.z[i + 1];
      continue;
    }
    for (std::int32_t k = i; k <= i + 1; ++k) {
      ++cutCount;
      m_path.x[cutCount] = m_pointList.x[k];
      m_path.y[cutCount] = m_pointList.y[k];
      m_path.z[cutCount] = m_pointList.z[k];
    }
  }
  // The frame the cut segments are in, for the caller to turn them back.
  m_planeRotation = faceFrame;
}

// Stores m_piece as a plane of solid A with the source face's colour, material, smoothing and
// group, but with the layer from the current attributes.
void CHALVSolid::AddSlicedPiece(std::int32_t count, std::int32_t source) {
  EntityRecord r{};
  m_pDocument->GetEntityRecord(source, r);
  if (!EnsureCapacity(count + 2)) return;
  m_workCount = CopyXYZ(m_piece, m_work, count);
  SetAttributes(r.color, m_attributes.layer, m_solidA, r.material, r.smooth, r.group);
  std::int32_t n = m_workCount;
  // The outline is closed by repeating its first point, unless the last already equals it exactly.
  // The arrays are 1-based, hence the + 1 in the call below.
  if (n > 0 && (m_work.x[n] != m_work.x[1] || m_work.y[n] != m_work.y[1] || m_work.z[n] != m_work.z[1])) {
    ++n;
    m_work.x[n] = m_work.x[1];
    m_work.y[n] = m_work.y[1];
    m_work.z[n] = m_work.z[1];
  }
  if (!AddSolidEntity(kEntPlane, m_work.x + 1, m_work.y + 1, m_work.z + 1, n)) {
    m_status = kSolidAddFailed;
    m_failed = 1;
  }
  RestoreAttributes();
}

// Answers through m_status: 0 as soon as one vertex lies more than kNewPieceKept on the kept side,
// otherwise 1. With m_eraseSide 1 and the plane at 10, a vertex at 9.2 keeps the piece, while one
// at 9.7 does not. m_work is needed for the cutting plane, so the polygon is saved first and
// restored at the end.
void CHALVSolid::IsFaceOnEraseSide() {
  SavePolygon();
  const std::int32_t n = m_savedCount;
  LoadCuttingPlane();
  PlaneRotation frame{};
  ComputeFacePlane(frame, 1);
  double z0 = m_work.z[1];
  {
    double x = m_work.x[1], y = m_work.y[1];
    RotateXYZToPlane(&x, &y, &z0, frame);
  }
  m_status = 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    double x = m_saved.x[i], y = m_saved.y[i], z = m_saved.z[i];
    RotateXYZToPlane(&x, &y, &z, frame);
    if ((m_eraseSide > 0 && z - z0 < -kNewPieceKept) || (m_eraseSide < 0 && z - z0 > kNewPieceKept)) {
      m_status = 0;
      break;
    }
  }
  RestorePolygon();
}

// Slices the outline in m_work. The result, also in m_status, is 0 if the source face stays as it
// is and 1 if it is to go, either erased whole or replaced by new pieces. Failures are signalled
// by m_failed, which callers must test before reading the status.
int CHALVSolid::SliceFace(std::int32_t& faceCount, std::int32_t& cutCount, int mode, std::int32_t source,
                          std::int32_t limit) {
  EntityRecord r{};
  m_pDocument->GetEntityRecord(source, r);
  faceCount = m_workCount;
  SavePolygon();
  CopyXYZ(m_work, m_faceCopy, m_workCount);
  std::int32_t pieceCount = 0, crossingCount = 0, keptCount = 0;
  int state = 0;
  SplitFaceByPlane(pieceCount, crossingCount, keptCount, faceCount, cutCount, state);
  if (m_status == kSolidNoRoom) {
    m_failed = 1;
    return m_status;
  }
  if (cutCount == 0) return m_status = keptCount == 0 ? 1 : 0;
  // cutCount is at least 2 here, so this means one segment and no other crossings. The outline
  // collected by the walk is then one proper piece. Otherwise it could join separate parts, and
  // the face is cut by CutFaceByPath instead.
  const bool simple = cutCount <= 2 && cutCount == crossingCount;
  if (simple) {
    AddSlicedPiece(pieceCount, source);
    if (m_failed) return m_status;
  }
  const PlaneRotation faceFrame = m_planeRotation;
  for (std::int32_t i = 1; i <= cutCount; ++i) RotateXYZFromPlane(&m_path.x[i], &m_path.y[i], &m_path.z[i], faceFrame);
  if (mode == -1) {
    std::int32_t segments = cutCount;
    const SolidSettings settings = m_pHost->Settings();
    m_status = 0;
    RecordIntersectionLines(0, segments, -1, limit, settings.handleColor, kSolidLineMarker, 1, 0);
    if (m_status == kSolidAddFailed) {
      m_failed = 1;
      return m_status;
    }
  }
  if (simple) return m_status = 1;
  // The face cut along the segment from the first to the last cut point.
  m_path.x[2] = m_path.x[cutCount];
  m_path.y[2] = m_path.y[cutCount];
  m_path.z[2] = m_path.z[cutCount];
  m_workCount = CopyXYZ(m_faceCopy, m_work, faceCount);
  m_attributes.material = r.material;
  // The new pieces are filed under kSolidBPieces, whichever side they lie on. SliceSolid later
  // sorts them with IsFaceOnEraseSide.
  const int status = CutFaceByPath(2, r.color, kSolidBPieces, r.layer);
  if (status == kSolidAddFailed || status == kSolidNoRoom || status == kSolidNoRoomQuiet) {
    m_failed = 1;
    return m_status = status;
  }
  return m_status = status == kSolidChanged ? 1 : 0;
}

// Turns the uncut cells of a cut row into single planes with the grid header's colour. The columns
// are 0-based values held in slots 1 to count of m_keptColumns; a count of 0 adds nothing.
void CHALVSolid::AddCellPlanes(std::int16_t solid, std::int32_t layer, std::int32_t header, std::int32_t row,
                               std::int32_t count) {
  EntityRecord h{};
  m_pDocument->GetEntityRecord(header, h);
  SetAttributes(h.color, layer, solid, m_attributes.material, m_attributes.smooth, m_attributes.group);
  for (std::int32_t k = 1; k <= count; ++k) {
    std::int32_t n = 0;
    LoadGridCell(m_work, n, row, m_keptColumns[k]);
    if (!AddSolidEntity(kEntPlane, m_work.x + 1, m_work.y + 1, m_work.z + 1, n)) {
      m_status = kSolidAddFailed;
      m_failed = 1;
      break;
    }
  }
  RestoreAttributes();
}

// Each entry of m_intactRows is a row of cells and needs the point rows t and t + 1. Entries 11,
// 12 and 15 give one grid of point rows 11, 12, 13 and another of 15, 16.
void CHALVSolid::RebuildGridRows(std::int16_t solid, std::int32_t layer, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  SetAttributes(m_attributes.color, layer, solid, m_attributes.material, m_attributes.smooth, m_attributes.group);
  const auto fail = [&] {
    m_status = kSolidAddFailed;
    m_failed = 1;
    RestoreAttributes();
  };
  const auto addRow = [&](std::int32_t row) {
    std::int32_t n = 0;
    if (!LoadEntityPolygon(row, m_piece, n)) return false;
    return AddSolidEntity(kEntGridRow, m_piece.x + 1, m_piece.y + 1, m_piece.z + 1, n) == 1;
  };
  if (count < 1) {
    RestoreAttributes();
    return;
  }
  // The header is appended next, so the present entity count is its index. It starts with a
  // provisional row count of 2, corrected once the run of rows ends.
  std::int32_t header = doc.GetEntityCount();
  if (!AddSolidEntity(kEntGridHeader, nullptr, nullptr, nullptr, 2)) return fail();
  const std::int32_t first = m_intactRows[1];
  if (!addRow(first) || !addRow(first + 1)) return fail();
  std::int32_t rows = 2, previous = first;
  for (std::int32_t k = 2; k <= count; ++k) {
    const std::int32_t t = m_intactRows[k];
    if (t != previous + 1) {
      doc.SetEntityPointCount(header, rows);
      header = doc.GetEntityCount();
      if (!AddSolidEntity(kEntGridHeader, nullptr, nullptr, nullptr, 2)) return fail();
      if (!addRow(t)) return fail();
      rows = 1;
    }
    if (!addRow(t + 1)) return fail();
    ++rows;
    previous = t;
  }
  doc.SetEntityPointCount(header, rows);
  RestoreAttributes();
}

void CHALVSolid::SliceSolid(int mode) {
  CHALVDoc& doc = *m_pDocument;
  // The count is fixed before anything is added, so pieces and lines appended during the loop are
  // not sliced again, and indices from n upwards identify the new entities.
  const std::int32_t n = doc.GetEntityCount();
  bool cut = false;
  const bool selectedOnly = m_operation == -1;
  for (std::int32_t i = 0; i < n; ++i) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    if (r.solid != m_solidA || !TakesPart(i, selectedOnly)) continue;
    if (r.entityType != kEntPlane && r.entityType != kEntGridHeader) continue;
    m_attributes.color = r.color;
    if (r.entityType == kEntPlane) {
      std::int32_t count = 0;
      if (!LoadEntityPolygon(i, m_work, count)) {
        m_failed = 1;
        return;
      }
      m_workCount = count;
      std::int32_t faceCount = 0, cutCount = 0;
      SliceFace(faceCount, cutCount, mode, i, n);
      if (m_failed) return;
      if (m_status == 1) {
        // The face is only marked here and deleted at the end, so the indices used by this loop
        // stay valid.
        SetSolidId(i, kSolidLineMarker);
        cut = true;
      }
      continue;
    }
    // A grid: cell by cell.
    const std::int32_t last = std::min<std::int32_t>(i + r.pointCount, doc.GetEntityCount() - 1);
    const int perRow = last > i ? doc.GetEntityPointCount(i + 1) : 0;
    if (perRow - 1 > kMostKept || last - i > kMostKept) {
      // More cells than the tables of kept columns and rows hold.
      m_pHost->ShowMessage(64207);
      m_failed = 1;
      return;
    }
    std::int32_t intact = 0;
    bool allIntact = true;
    for (std::int32_t row = i + 1; row < last; ++row) {
      std::int32_t keptColumns = 0;
      bool rowCut = false;
      for (int c = 0; c + 1 < perRow; ++c) {
        std::int32_t count = 0;
        LoadGridCell(m_work, count, row, c);
        m_workCount = count;
        std::int32_t faceCount = 0, cutCount = 0;
        SliceFace(faceCount, cutCount, mode, i, n);
        if (m_failed) return;
        if (m_status == 0)
          m_keptColumns[++keptColumns] = c;
        else
          rowCut = true;
      }
      if (!rowCut) {
        m_intactRows[++intact] = row;
        continue;
      }
      allIntact = false;
      cut = true;
      AddCellPlanes(m_solidA, r.layer, i, row, keptColumns);
      if (m_failed) return;
    }
    // A grid with no cut cell is left untouched. Otherwise its intact rows are rebuilt as new
    // grids, and the old header is marked together with all its rows.
    if (!allIntact) {
      if (intact > 0) {
        m_attributes.color = r.color;
        RebuildGridRows(m_solidA, r.layer, intact);
        if (m_failed) return;
      }
      for (std::int32_t e = i; e <= last; ++e) SetSolidId(e, kSolidLineMarker);
    }
  }
  if (!cut) return;
  // Sorts the pieces made by CutFaceByPath: those reaching the kept side join solid A, the others
  // are deleted.
  for (std::int32_t e = n; e < doc.GetEntityCount(); ++e) {
    if (doc.GetEntitySolid(e) != kSolidBPieces) continue;
    std::int32_t count = 0;
    if (!LoadEntityPolygon(e, m_work, count)) {
      m_failed = 1;
      return;
    }
    m_workCount = count;
    IsFaceOnEraseSide();
    if (m_status == 0)
      SetSolidId(e, m_solidA);
    else
      MarkForDelete(e);
  }
  // Only entities that existed before the slicing are removed here. Vectors are passed over, even
  // when they carry the same marker.
  for (std::int32_t e = 0; e < n; ++e)
    if (doc.GetEntityType(e) != kEntVector && doc.GetEntitySolid(e) == kSolidLineMarker) MarkForDelete(e);
  DeleteMarked();
}
