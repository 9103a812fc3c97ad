// Slice (10305) and Slice of the selection (10306): line-like entities are
// cut at the plane by the command itself, planes and grids solid by solid
// by the engine's slicing modes, which close each cut solid with caps.

#include <algorithm>
#include <cmath>

#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "commands/solid/solidhost.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"

namespace {

// Cuts the drawing at a plane given by three points and keeps one side. Slice fixes the plane's
// frame, the level along its normal and the side sign, and checks the participating faces before
// anything changes. SliceLineEntities then replaces lines and curves with their kept pieces, and
// after that RunBoolean handles planes and grids one solid id at a time. Steps talk through
// members: m_work holds the current point list from index 1, m_status and m_failed carry failures,
// and m_operation is -1 for the selection-only form. The engine overwrites the shared plane frame,
// so Slice keeps its own copy.
constexpr int kLastSolidId = 10239;

bool IsLineLike(unsigned t) {
  return t == kEntVector || t == kEntCurve || t == kEntBezier || t == kEntBezierCurve || t == kEntCircleArc;
}

}  // namespace

// ---- Faces the kernel can read ------------------------------------------------------------------

bool CHALVSolid::FaceReadable(std::int32_t entity) const {
  // A single NaN or infinite coordinate is enough to reject an entity; types other than planes and
  // grid headers pass untested.
  const CHALVDoc& doc = *m_pDocument;
  const unsigned t = doc.GetEntityType(entity);
  const auto finite = [&](std::int32_t e) {
    const std::int32_t n = doc.GetEntityPointCount(e);
    const std::int32_t base = doc.GetEntityFirstPoint(e);
    for (std::int32_t i = 0; i < n; ++i) {
      PointRecord p{};
      doc.GetPoints(&p, 1, base + i);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
  };
  if (t == kEntPlane) return doc.GetEntityPointCount(entity) <= kMostPoints && finite(entity);
  if (t != kEntGridHeader) return true;
  // A grid header's point count is its number of rows, and the rows must be the entities directly
  // after it. A header at index 7 with 3 rows needs entities 8 to 10, so the drawing must hold at
  // least 11. This bound has to be checked before entity + 1 is read.
  const std::int32_t rows = doc.GetEntityPointCount(entity);
  if (rows < 1 || entity + rows > doc.GetEntityCount() - 1) return false;
  const std::int32_t perRow = doc.GetEntityPointCount(entity + 1);
  if (perRow > kMostPoints) return false;
  // Rows must all have the first row's length, because a grid is read as a rectangle of points.
  for (std::int32_t r = entity + 1; r <= entity + rows; ++r)
    if (doc.GetEntityType(r) != kEntGridRow || doc.GetEntityPointCount(r) != perRow || !finite(r)) return false;
  return true;
}

// One pass serves both operands and stops at the first unreadable face, leaving the message for
// the command framework. It changes no entity, so it can run ahead of an operation.
bool CHALVSolid::SolidsReadable(std::int16_t a, std::int16_t b) {
  const CHALVDoc& doc = *m_pDocument;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const std::int16_t s = doc.GetEntitySolid(e);
    if ((s == a || s == b) && !FaceReadable(e)) {
      m_pHost->SetFailedMessage(kMalformedFace);
      return false;
    }
  }
  return true;
}

// ---- Line-like pieces ---------------------------------------------------------------------------

int CHALVSolid::AddLinePiece(const EntityRecord& source, const LinePieceArc* arc) {
  // An empty list counts as success: 1 means nothing went wrong, not that an entity was added.
  if (m_workCount < 1) return 1;
  CHALVDoc& doc = *m_pDocument;
  const auto& x = m_work.x;
  const auto& y = m_work.y;
  const auto& z = m_work.z;
  double px[4], py[4], pz[4];
  std::int32_t n = m_workCount;
  unsigned type = kEntVector;
  // The work tables start at index 1, while AddSolidEntity is given pointers to the first value.
  const double* xs = &x[1];
  const double* ys = &y[1];
  const double* zs = &z[1];
  if (arc) {
    // An arc again: the centre, the piece's ends moved onto the circle,
    // the plane point.
    const auto onCircle = [&](std::int32_t i, int k) {
      // A cut end found on a chord of the expanded arc lies inside the circle, so it is pushed out
      // along its ray from the centre. With radius 5 and an end 4 units away, f is 1.25 and the
      // offset (4, 0, 0) becomes (5, 0, 0). An end exactly on the centre has no ray and stays
      // there.
      const double dx = x[i] - arc->centre.x, dy = y[i] - arc->centre.y, dz = z[i] - arc->centre.z;
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double f = d > 0.0 ? arc->radius / d : 1.0;
      px[k] = arc->centre.x + dx * f;
      py[k] = arc->centre.y + dy * f;
      pz[k] = arc->centre.z + dz * f;
    };
    px[0] = arc->centre.x;
    py[0] = arc->centre.y;
    pz[0] = arc->centre.z;
    onCircle(1, 1);
    onCircle(m_workCount, 2);
    px[3] = arc->planePoint.x;
    py[3] = arc->planePoint.y;
    pz[3] = arc->planePoint.z;
    xs = px;
    ys = py;
    zs = pz;
    n = 4;
    type = kEntCircleArc;
  }
  // The new entity takes the source's attributes through the current ones, which must be put back
  // even when adding fails; hence the result is tested only after RestoreAttributes.
  SetAttributes(source.color, source.layer, source.solid, source.material, source.smooth, source.group);
  const int added = AddSolidEntity(type, xs, ys, zs, n);
  RestoreAttributes();
  if (!added) return 0;
  // The piece was appended, so it is the last entity. Line thickness, scale and type are not among
  // the attributes set above and are copied into its record afterwards.
  const std::int32_t e = doc.GetEntityCount() - 1;
  EntityRecord r{};
  doc.GetEntityRecord(e, r);
  r.lineThickness = source.lineThickness;
  r.lineScale = source.lineScale;
  r.lineType = source.lineType;
  doc.PutEntityRecord(e, r);
  return 1;
}

// Turns the piece in m_work from the plane's frame back to drawing coordinates in place, then
// stores it. The result is reversed against AddLinePiece: 0 is success and kSolidNoAnswer is
// failure, also left in m_status. The list must be refilled before another call, or it would be
// rotated twice.
int CHALVSolid::AddCutPiece(const EntityRecord& source, const PlaneRotation& rotation, const LinePieceArc* arc) {
  if (m_workCount < 1) return m_status = 0;
  for (std::int32_t i = 1; i <= m_workCount; ++i) RotateXYZFromPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], rotation);
  return m_status = AddLinePiece(source, arc) ? 0 : kSolidNoAnswer;
}

void CHALVSolid::SliceLineEntities(const PlaneRotation& rotation, double level) {
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  const SolidSettings settings = host.Settings();
  // Pieces are appended while the loop runs; the count taken beforehand keeps them from being
  // sliced again.
  const std::int32_t count = doc.GetEntityCount();
  m_status = 0;
  for (std::int32_t e = 0; e < count; ++e) {
    const unsigned t = doc.GetEntityType(e);
    if (!IsLineLike(t) || !TakesPart(e, m_operation == -1)) continue;
    if (!settings.shadingMode) host.DrawEntity(e, true);
    EntityRecord source{};
    doc.GetEntityRecord(e, source);
    int m = 0;
    doc.GetEntityPoints(e, m_pointBuffer, m, kMostPoints);
    LinePieceArc arc{};
    // Centre, radius and plane point must be taken now, since ExpandCurved replaces the definition
    // points in the same buffer with points along the curve.
    const bool isArc = t == kEntCircleArc && m >= 4;
    if (isArc) {
      arc.centre = m_pointBuffer[0];
      arc.planePoint = m_pointBuffer[3];
      const double dx = m_pointBuffer[1].x - arc.centre.x, dy = m_pointBuffer[1].y - arc.centre.y,
                   dz = m_pointBuffer[1].z - arc.centre.z;
      arc.radius = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    ExpandCurved(t, m_pointBuffer, m, host.Curves(), false);
    if (m < 1) continue;
    if (!EnsureCapacity(m + 2)) {
      m_failed = 1;
      return;
    }
    // The list in the plane's frame, in the face copy tables.
    for (int k = 0; k < m; ++k) {
      double px = m_pointBuffer[k].x, py = m_pointBuffer[k].y, pz = m_pointBuffer[k].z;
      RotateXYZToPlane(&px, &py, &pz, rotation);
      m_faceCopy.x[k + 1] = px;
      m_faceCopy.y[k + 1] = py;
      m_faceCopy.z[k + 1] = pz;
    }
    // In the plane's frame the side test needs only z, compared with the level under the sign in
    // m_eraseSide.
    const auto kept = [&](std::int32_t k) { return IsBeyondPlaneLevel(level, m_faceCopy.z[k], m_eraseSide); };
    const auto point = [&](std::int32_t k, double* p) {
      p[0] = m_faceCopy.x[k];
      p[1] = m_faceCopy.y[k];
      p[2] = m_faceCopy.z[k];
    };
    const auto append = [&](std::int32_t k) {
      ++m_workCount;
      m_work.x[m_workCount] = m_faceCopy.x[k];
      m_work.y[m_workCount] = m_faceCopy.y[k];
      m_work.z[m_workCount] = m_faceCopy.z[k];
    };
    bool marked = false, allKept = kept(1);
    m_workCount = 0;
    if (kept(1)) append(1);
    const LinePieceArc* pieceArc = isArc ? &arc : nullptr;
    // Stores the collected run and empties the list for the next one. A piece of a selected entity
    // is selected too, so the selection-only form still finds it when the pieces are drawn at the
    // end.
    const auto piece = [&]() {
      const std::int32_t before = doc.GetEntityCount();
      if (AddCutPiece(source, rotation, pieceArc) != 0) return false;
      if (doc.GetEntityCount() > before && (source.mark & kMarkSelected))
        doc.SetEntityFlags(doc.GetEntityCount() - 1, doc.GetEntityFlags(doc.GetEntityCount() - 1) | kMarkSelected);
      m_workCount = 0;
      return true;
    };
    // Walks the segments and collects runs of kept points, adding the crossing point wherever a
    // segment changes side. For points A kept, B cut, C kept, the run A plus the crossing on AB is
    // stored at B; the crossing on BC plus C is left over and stored after the loop. One polyline
    // thus becomes two.
    for (std::int32_t k = 2; k <= m; ++k) {
      double a[3], b[3];
      point(k - 1, a);
      point(k, b);
      if (kept(k)) {
        if (m_workCount == 0) {
          InterpolateAtLevel(m_work, m_workCount, a, b, level);
          marked = true;
        }
        append(k);
      } else {
        allKept = false;
        if (m_workCount > 0) {
          InterpolateAtLevel(m_work, m_workCount, a, b, level);
          marked = true;
          if (!piece()) return;
        }
      }
    }
    // An entity wholly on the kept side stays as it is. One wholly on the other side has no run to
    // store and is just flagged for removal.
    if (!marked && allKept) continue;
    if (m_workCount > 0 && !piece()) return;
    // Flagged here and removed by DeleteMarked after the loop, because deleting at once would
    // shift the indices still to be visited.
    doc.SetEntityFlags(e, doc.GetEntityFlags(e) | 0x81);
  }
  DeleteMarked();
  doc.RebuildSelectionList();
  if (!settings.shadingMode) {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (IsLineLike(doc.GetEntityType(e)) && TakesPart(e, m_operation == -1)) host.DrawEntity(e, false);
  }
  m_status = 0;
}

// ---- The command ----------------------------------------------------------------------------------

int CHALVSolid::Slice(std::uint16_t commandId, const PointRecord* points, std::int32_t count) {
  // Returns 1 when the slice ran through and 0 on failure. Three points define the plane; a
  // fourth, if given, chooses the side.
  if (m_failed || count < 3) return 0;
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  for (int i = 0; i < 3; ++i) {
    m_cuttingPlane.x[i + 1] = points[i].x;
    m_cuttingPlane.y[i + 1] = points[i].y;
    m_cuttingPlane.z[i + 1] = points[i].z;
    m_work.x[i + 1] = points[i].x;
    m_work.y[i + 1] = points[i].y;
    m_work.z[i + 1] = points[i].z;
  }
  // The plane is computed from the three points in m_work. m_cuttingPlane holds its own copy
  // because m_work is soon reused for line pieces.
  m_workCount = 3;
  if (!ComputeFacePlane(m_planeRotation, 1)) {
    host.SetFailedMessage(kNoSlicePlane);
    return 0;
  }
  m_operation = commandId == solidcmd::kSliceSelected ? -1 : 0;
  double p1[3] = {points[0].x, points[0].y, points[0].z};
  RotateXYZToPlane(&p1[0], &p1[1], &p1[2], m_planeRotation);
  // In the plane's frame all three points share one z, so the first gives the level. If that is 5,
  // a fourth point at 8 sets m_eraseSide to 1, and one at 5 or below sets it to -1.
  const double level = p1[2];
  if (count >= 4) {
    double side[3] = {points[3].x, points[3].y, points[3].z};
    RotateXYZToPlane(&side[0], &side[1], &side[2], m_planeRotation);
    m_eraseSide = side[2] > level ? 1 : -1;
  } else {
    // The third point lies in the plane: it names no side.
    m_eraseSide = -1;
  }
  // Every face the engine will read must be readable.
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const unsigned t = doc.GetEntityType(e);
    if ((t == kEntPlane || t == kEntGridHeader) && TakesPart(e, m_operation == -1) && !FaceReadable(e)) {
      host.SetFailedMessage(kMalformedFace);
      return 0;
    }
  }
  // Copied because the engine works in m_planeRotation and would otherwise leave another frame
  // there for the next solid.
  const PlaneRotation frame = m_planeRotation;
  SliceLineEntities(frame, level);
  if (m_failed) {
    ReportAbort();
    return 0;
  }
  // SliceLineEntities reports through two members: m_failed when the tables cannot grow, and
  // m_status when a piece cannot be stored.
  if (m_status == kSolidNoAnswer) {
    host.SetFailedMessage(kInsufficientMemory);
    return 0;
  }
  m_solidA = 0;
  m_solidB = kSolidBPieces;
  const SolidSettings settings = host.Settings();
  const std::int32_t savedColor = settings.currentColor;
  const std::int16_t savedLayer = doc.m_nLayer;
  // The current colour and layer are borrowed for each solid, so every exit from the loop has to
  // call this first.
  const auto restore = [&] {
    host.SetCurrentColor(savedColor);
    doc.m_nLayer = savedLayer;
  };
  for (std::int32_t id = 0; id <= kLastSolidId; ++id) {
    // Id 0 is visited without asking whether it is in use; it also runs in mode 1 where the others
    // use -1, and has no closedness test.
    if (id != 0 && !doc.IsSolidIdUsed(id)) continue;
    const auto s = static_cast<std::int16_t>(id);
    bool any = false;
    std::int32_t color = 0;
    std::int16_t layer = 0;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      const unsigned t = doc.GetEntityType(e);
      if ((t != kEntPlane && t != kEntGridHeader) || doc.GetEntitySolid(e) != s) continue;
      // Both bits are required: a face on a layer that is only visible, or only editable, does not
      // bring its solid into the slice.
      if ((doc.GetLayerStatus(doc.GetEntityLayer(e)) & kLayerVisibleEditable) != kLayerVisibleEditable) continue;
      if (m_operation == -1 && !(doc.GetEntityFlags(e) & kMarkSelected)) continue;
      host.DrawEntity(e, true);
      // The first participating face supplies the colour and layer for what the engine adds to
      // this solid.
      if (!any) {
        color = doc.GetEntityColor(e);
        layer = doc.GetEntityLayer(e);
      }
      any = true;
    }
    if (!any) continue;
    host.SetCurrentColor(color);
    doc.m_nLayer = layer;
    // The cutting plane again: the engine's slicing reads it and the plane
    // frame.
    m_planeRotation = frame;
    // Taken before the cut, so that a solid that was already open is not reported as broken by it.
    const bool closedBefore = s > 0 && SolidClosed(s);
    RunBoolean(s, kSolidBPieces, s != 0 ? -1 : 1);
    if (m_status == kSolidNoRoomQuiet || m_status == kSolidNoRoom || m_failed) {
      restore();
      ReportAbort();
      return 0;
    }
    if (closedBefore) {
      bool present = false;
      // A solid cut away completely has no unflagged entity left; without this test it would be
      // reported as not closed.
      for (std::int32_t e = 0; e < doc.GetEntityCount() && !present; ++e)
        present = doc.GetEntitySolid(e) == s && !HasAllFlags(e, 0x81);
      if (present && !SolidClosed(s)) {
        restore();
        host.SetFailedMessage(kResultNotClosed);
        return 0;
      }
    }
    // Scans the whole drawing again, since the engine may have added and removed entities and the
    // earlier indices no longer hold.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntitySolid(e) == s &&
          (doc.GetLayerStatus(doc.GetEntityLayer(e)) & kLayerVisibleEditable) == kLayerVisibleEditable)
        host.DrawEntity(e, false);
  }
  DeleteDegeneratePlanes();
  restore();
  return 1;
}
