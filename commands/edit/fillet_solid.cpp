// Fillet Corner of a solid: the faces at a corner found by their vertex (a
// grid cell split out of its grid as a plane first), each rounded by a
// fillet in its own plane, and the rounded corner closed by a surface patch
// over the fillets.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "app/paramstage_shared.h"
#include "commands/create/chain.h"
#include "commands/create/cmdsave.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/fillet.h"
#include "core/plane.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/snapgrid.h"

namespace {

constexpr std::uint16_t kCmdFilletCorner = 10326;
constexpr std::int32_t kMsgNoCornerFace = 606;
// Faces: planes and grid cells on editable layers, nearest wherever it is.
constexpr std::int32_t kFacePickFlags = kPickEditableOnly | kPickGridCells;
// With no aperture, a corner pick takes the nearest face however far off it lies, so callers must
// still test that the face has a vertex at the point.
constexpr double kNoAperture = 0.0;
// A vertex this near the corner (each coordinate) is at the corner.
constexpr double kVertexTolerance = 0.01;
// Tighter than kVertexTolerance because it compares points that should already be the same stored
// vertex, not a point given by the user.
constexpr double kSameVertexTolerance = 0.0001;
// The solid id that marks the fillets bounding the corner patch while the
// command runs; no solid ever keeps it.
constexpr std::int16_t kCornerArcSolid = -11;
// Added to the type of an entity that newer pieces replace. The clean-up recognises such an entity
// by a type above this value, masks the type back with 0x7F and deletes the entity.
constexpr unsigned kSetAside = 0x80;
constexpr std::uint8_t kDeleteMark = kMarkWork;
// Three faces are required at a corner and one more is tried. The value also sizes the buffers
// that hand entity indices to the surface patch.
constexpr int kMostCornerFaces = 4;

// This is a box test, not a distance: with a tolerance of 0.01, points that differ by 0.01 in all
// three axes still match although they lie about 0.017 apart.
bool NearInEachAxis(double x, double y, double z, double px, double py, double pz, double tolerance) {
  return std::fabs(x - px) <= tolerance && std::fabs(y - py) <= tolerance && std::fabs(z - pz) <= tolerance;
}

double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

// Marks -1, 0 and 1 end the call at once. The mark becomes 1 only after a successful save, so
// repeated calls for one entity store it once, and a failed save leaves the mark as it was for a
// later try. Call it before the first change, or the step would hold the changed state.
void CHALVFillet::KeepForUndo(std::int32_t entity) {
  const int mark = GetUndoMark(*m_pDocument, entity);
  if (mark == 0 || mark == 1 || mark == -1) return;
  if (SaveEntityToUndo(*m_pDocument, entity) == 1) SetUndoMark(*m_pDocument, entity, 1);
}

// Point i of the cell goes to slot i + 1, so the arrays need room for count + 1 values and slot 0
// keeps what it held.
void CHALVFillet::ReadGridCell(double* x, double* y, double* z, std::int32_t& count, std::int32_t row,
                               std::int32_t column) {
  PointRecord cell[6];
  std::int32_t n = 0;
  m_pDocument->GetGridCellPolygon(cell, n, row, column);
  for (std::int32_t i = 0; i < n; ++i) {
    x[i + 1] = cell[i].x;
    y[i + 1] = cell[i].y;
    z[i + 1] = cell[i].z;
  }
  count = n;
}

// Only the one face the pick returns is examined; when its outline has no vertex at the point the
// result is 0, even if another face has one. The entity may be set by then, so use the outputs
// only after a 1. For a grid cell the call overwrites the work arrays, and for a plane cellVertex
// is left alone. The scan runs forwards, so on a closed outline the shared first and last point is
// reported as position 1.
int CHALVFillet::FindVertexAt(double x, double y, double z, std::int32_t& entity, std::int32_t& pointIndex,
                              std::int32_t& cellVertex) {
  if (!m_pView) return 0;
  PointRecord probe{x, y, z, 0.0, 0};
  std::int32_t found = -1, index = 0, part = 0;
  PickRequest request{*m_pView, &probe, &found, &index, &part, kFacePickFlags, kNoAperture, nullptr, -1};
  if (PickEntity(request) != 1 || found < 0) return 0;
  entity = found;
  if (m_pDocument->GetEntityType(found) == kEntGridRow) {
    std::int32_t n = 0;
    ReadGridCell(m_x, m_y, m_z, n, found, index);
    pointIndex = index;
    for (std::int32_t i = 1; i <= n; ++i)
      if (NearInEachAxis(m_x[i], m_y[i], m_z[i], x, y, z, kVertexTolerance)) {
        cellVertex = i;
        return 1;
      }
    return 0;
  }
  const std::vector<PointRecord> points = EntityPoints(found);
  for (std::size_t i = 0; i < points.size(); ++i)
    if (NearInEachAxis(points[i].x, points[i].y, points[i].z, x, y, z, kVertexTolerance)) {
      pointIndex = static_cast<std::int32_t>(i) + 1;
      return 1;
    }
  return 0;
}

// Example: the header is entity 10 with rows 11 to 14 of 5 points, and the cell is column 1 of row
// 12. Besides the plane, the new grids are rows 11-12 in full, points 2-4 of rows 12-13, points
// 0-1 of rows 12-13, and rows 13-14 in full. Neighbouring pieces repeat their border points, so
// the surface stays closed around the cell. At a border of the grid the empty pieces are left out.
int CHALVFillet::SplitGridAtCell(std::int32_t column, std::int32_t row, std::int32_t header, std::int32_t& plane) {
  CHALVDoc& doc = *m_pDocument;
  EntityRecord attributes{};
  doc.GetEntityRecord(header, attributes);
  // A header's point count holds its number of rows, and the rows follow it directly. The minimum
  // keeps the range inside the entity table.
  const std::int32_t last = std::min(header + doc.GetEntityPointCount(header), doc.GetEntityCount() - 1);
  // A cell lies between two rows, so the last row starts none; the column test below does the same
  // for the last point of a row.
  if (row < header + 1 || row + 1 > last) return 0;
  const std::int32_t perRow = doc.GetEntityPointCount(header + 1);
  if (column < 0 || column + 1 >= perRow) return 0;
  // The whole grid is saved, not just the two rows of the cell, because the header and each row
  // are set aside at the end.
  for (std::int32_t e = header; e <= last; ++e) KeepForUndo(e);

  PointRecord cell[6];
  std::int32_t n = 0;
  doc.GetGridCellPolygon(cell, n, row, column);
  if (!AddPoints(kEntPlane, &attributes, cell, n, &plane)) return 0;
  // A run of rows, each from point `from` for `points` points, as a grid.
  auto addGrid = [&](std::int32_t firstRow, std::int32_t rows, std::int32_t from, std::int32_t points) {
    if (!AddPoints(kEntGridHeader, &attributes, nullptr, 0, nullptr)) return false;
    // The header is added without points and has just been appended, so it is the last entity. Its
    // count must be set before the rows follow, since that count is what tells how many of them
    // belong to it.
    doc.SetEntityPointCount(doc.GetEntityCount() - 1, rows);
    for (std::int32_t r = firstRow; r < firstRow + rows; ++r) {
      // The row is copied out first, so the pointer handed to AddPoints stays valid while the
      // document's tables grow.
      std::vector<PointRecord> all = EntityPoints(r);
      if (static_cast<std::int32_t>(all.size()) < from + points) return false;
      if (!AddPoints(kEntGridRow, &attributes, all.data() + from, points, nullptr)) return false;
    }
    return true;
  };
  if (header + 1 < row && !addGrid(header + 1, row - header, 0, perRow)) return 0;
  if (column + 2 < perRow && !addGrid(row, 2, column + 1, perRow - column - 1)) return 0;
  if (column > 0 && !addGrid(row, 2, 0, column + 1)) return 0;
  if (row < last - 1 && !addGrid(row + 1, last - row, 0, perRow)) return 0;
  // This comes last because the rows are read by their index and type up to here. A failed
  // addition returns earlier and leaves the old grid with its own types.
  for (std::int32_t e = header; e <= last; ++e) doc.SetEntityType(e, doc.GetEntityType(e) | kSetAside);
  return 1;
}

// Walks down from the row to the nearest header below it in the table, which works because rows
// are stored right after their header. On success the caller's row index is replaced by the new
// plane's, as the old row is now set aside.
int CHALVFillet::ExtractGridCell(std::int32_t& entity, std::int32_t column) {
  std::int32_t header = entity;
  while (header >= 0 && m_pDocument->GetEntityType(header) != kEntGridHeader) --header;
  if (header < 0) return 0;
  std::int32_t plane = -1;
  if (!SplitGridAtCell(column, entity, header, plane)) return 0;
  entity = plane;
  return 1;
}

// Unlike a plain search this can change the document: when a grid cell is hit, its grid is split
// at once. Callers therefore need the clean-up to run afterwards, whatever the outcome.
int CHALVFillet::FindCornerFace(double x, double y, double z, std::int32_t& entity, std::int32_t& vertex) {
  std::int32_t found = -1, index = 0, cellVertex = 0;
  if (!FindVertexAt(x, y, z, found, index, cellVertex)) return 0;
  const unsigned type = m_pDocument->GetEntityType(found);
  if (type == kEntGridRow) {
    if (!ExtractGridCell(found, index)) return 0;
    entity = found;
    // The position found in the cell still fits the new plane, because both outlines come from
    // GetGridCellPolygon with the points in the same order.
    vertex = cellVertex;
    return 1;
  }
  if (type != kEntPlane) return 0;
  entity = found;
  vertex = index;
  return 1;
}

// Reads a grid cell's outline without splitting the grid, so FilletCorner can ask about a further
// face before FindCornerFace changes anything.
int CHALVFillet::FaceAtPointHasVertex(const PointRecord& corner, const PointRecord& probe) {
  if (!m_pView) return 0;
  PointRecord at = probe;
  std::int32_t found = -1, index = 0, part = 0;
  PickRequest request{*m_pView, &at, &found, &index, &part, kFacePickFlags, kNoAperture, nullptr, -1};
  if (PickEntity(request) != 1 || found < 0) return 0;
  std::vector<PointRecord> points;
  if (m_pDocument->GetEntityType(found) == kEntGridRow) {
    PointRecord cell[6];
    std::int32_t n = 0;
    m_pDocument->GetGridCellPolygon(cell, n, found, index);
    points.assign(cell, cell + n);
  } else {
    points = EntityPoints(found);
  }
  for (const PointRecord& p : points)
    if (NearInEachAxis(p.x, p.y, p.z, corner.x, corner.y, corner.z, kSameVertexTolerance)) return 1;
  return 0;
}

// A circle of radius r touches both edges at r / tan(angle / 2) from the vertex, so r may be at
// most tan(angle / 2) times the shorter edge. At a right angle the factor is 1, so edges of 10 and
// 4 allow a radius of 4. The incoming value of largest takes part in the minimum, so the caller
// must set it first. The unnamed parameters have no effect.
int CHALVFillet::LimitCornerRadius(std::uint16_t, std::int32_t entity, std::int32_t vertex, double,
                                   std::int32_t, double& largest) {
  const std::vector<PointRecord> points = EntityPoints(entity);
  const auto n = static_cast<std::int32_t>(points.size());
  if (n < 3 || vertex < 1 || vertex > n) return 0;
  // The vertex, the next point and the previous one, wrapping over the
  // closing point of the outline.
  const PointRecord& p0 = points[static_cast<std::size_t>(vertex - 1)];
  // As vertex counts from 1, points[vertex] is already the next point. On a closed square of five
  // points, vertex 5 takes points[1] as its next point and vertex 1 takes points[3] as its
  // previous one; points[0] and points[4] are the same corner and would give an edge of no length.
  const PointRecord& p1 = points[static_cast<std::size_t>(vertex < n ? vertex : 1)];
  const PointRecord& p2 = points[static_cast<std::size_t>(vertex < 2 ? n - 2 : vertex - 2)];
  const double next = Distance(p0, p1);
  const double previous = Distance(p0, p2);
  // Written as a negated comparison so that a NaN length is refused along with a zero one; neither
  // gives an angle.
  if (!(next > 0.0) || !(previous > 0.0)) return 0;
  // Rounding can push the cosine slightly past 1 in magnitude, where acos would return NaN, hence
  // the clamp.
  const double angle = std::acos(std::clamp(CosAngleAtPoint(p0, p1, p2), -1.0, 1.0));
  const double half = std::tan(angle / 2.0);
  largest = std::min({largest, half * next, half * previous});
  return 1;
}

// Runs after success as well: the fillets only served as the patch's borders, and they go here by
// their solid id. Anything still carrying that id is deleted, so a record that must stay needs its
// own solid back first. Entities set aside get their plain type again before the deletion.
void CHALVFillet::CleanUpCorner() {
  CHALVDoc& doc = *m_pDocument;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    bool changed = false;
    if (r.solid == kCornerArcSolid) {
      r.mark |= kDeleteMark;
      changed = true;
    }
    if (r.entityType > kSetAside) {
      r.entityType &= 0x7F;
      r.mark |= kDeleteMark;
      changed = true;
    }
    if (changed) doc.PutEntityRecord(e, r);
  }
  doc.DeleteMarkedEntities(kDeleteMark, 1);
}

int CHALVFillet::FilletCorner(PointRecord* points, std::int32_t count) {
  if (count < 1 || !m_pDocument || !points || !HasWorkBlocks()) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVApp* app = HalvApp();
  if (!app) return 0;
  PointRecord corner = points[0];
  if (m_pView) SnapToNearestPoint(m_pView, corner);
  // Taken before the face search, which may append the pieces of a split grid; the loop that drops
  // the selection stops at this count.
  const std::int32_t entitiesBefore = doc.GetEntityCount();
  // Picking works in 3-D for the whole command.
  const ScopedValue<std::int32_t> threeDPicks(app->m_n2DSelect, 0);
  // The guard holds a reference to this flag, so setting it later still takes effect. Once the
  // face search has run, it is set on both paths, as the search may have set a grid aside.
  bool cleanUp = false;
  struct CleanUp {
    CHALVFillet& fillet;
    bool& wanted;
    ~CleanUp() {
      if (wanted) fillet.CleanUpCorner();
    }
  } atEnd{*this, cleanUp};

  std::int32_t face = -1, vertex = 0;
  if (!FindCornerFace(corner.x, corner.y, corner.z, face, vertex)) {
    cleanUp = true;
    Fail(kMsgNoCornerFace);
    return 0;
  }
  cleanUp = true;

  // The radius must leave the touching points on the first face's edges.
  const double radius = app->m_cmdOptions.filletSize[paramstage::kFilletCornerSlot];
  // Starting at the wanted radius means the limit can only lower it. If the limit cannot be worked
  // out the value stays equal and the check passes. With a radius of 5 and a right-angled corner
  // whose shorter edge is 4, largest becomes 4 and the command stops; a radius of exactly 4 goes
  // on.
  double largest = radius;
  LimitCornerRadius(kCmdFilletCorner, face, vertex, radius, kByEntityIndex, largest);
  if (radius > largest) {
    // The message shows drawing units, so a limit of 40 with a unit of 10 reads as 4.000000. A
    // unit that is zero or negative counts as 1, which avoids the division by zero.
    const double unit = doc.m_dDrawingUnit > 0.0 ? doc.m_dDrawingUnit : 1.0;
    char text[160];
    std::snprintf(text, sizeof text, "The radius is too large\n The radius should be less than %f", largest / unit);
    app->ShowMessageBox(text, platform::kMbOk);
    return 0;
  }

  // A selected face gives its solid (or group) up: it is about to change.
  EntityRecord first{};
  doc.GetEntityRecord(face, first);
  // Declared after the clean-up guard, so it is destroyed before the clean-up deletes entities and
  // shifts the indices.
  EditRedrawPass pass(doc, false);
  if (first.mark & kMarkSelected) {
    doc.DrawSelectionHandles(2);
    for (std::int32_t e = 0; e < entitiesBefore && e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      // The solid takes precedence over the group: with solid 3 and group 7, the members of solid
      // 3 are taken whatever their group. With neither set, the face stands alone.
      const bool belongs = first.solid != 0 ? r.solid == first.solid
                                            : (first.group != 0 ? r.group == first.group : e == face);
      if (!belongs || !(r.mark & kMarkSelected)) continue;
      // Saved before the flag is cleared, so the undo copy still has the selection mark. The erase
      // also comes before the change and the draw after it.
      KeepForUndo(e);
      pass.Erase(e);
      doc.SetEntityFlags(e, r.mark & ~kMarkSelected);
      pass.Draw(e);
    }
    doc.RebuildSelectionList();
    if (doc.GetSelectionListCount() > 0)
      doc.DrawSelectionHandles(1);
    else
      doc.Handles() = {};
  }
  // The order matters: the undo copy keeps the old fill, while the template is read after the fill
  // is cleared. That template later tells the fillets by their layer and gives the patch its
  // attributes.
  KeepForUndo(face);
  doc.SetEntityFilled(face, 0);
  doc.GetEntityRecord(face, m_template);

  // Each face at the corner rounded in its plane; its fillet marked.
  int faces = 0;
  // Index and result share the memory of one point: the first int32 carries the face's index in
  // and the new fillet's index out. The vertex goes in as the count, which FilletOrChamfer
  // overwrites, so a copy is passed.
  auto roundFace = [&](std::int32_t entity, std::int32_t at) {
    KeepForUndo(entity);
    std::int32_t arcAt = at;
    PointRecord given[1]{};
    std::memcpy(given, &entity, sizeof entity);
    const std::int32_t before = doc.GetEntityCount();
    if (FilletOrChamfer(kCmdFilletCorner, given, arcAt, radius, kByEntityIndex) != 1) return false;
    std::int32_t arc = -1;
    std::memcpy(&arc, given, sizeof arc);
    // A plane whose outline did not join again gave no fillet.
    if (arc < 0 || arc >= doc.GetEntityCount() || doc.GetEntityCount() < before ||
        doc.GetEntityType(arc) != kEntVector)
      return false;
    // The solid id serves as a mark because the index is not kept: later rounds add and delete
    // entities, which can shift it, whereas the id stays with the record.
    doc.SetEntitySolid(arc, kCornerArcSolid);
    ++faces;
    return true;
  };
  if (!roundFace(face, vertex)) return 0;
  // The search starts from the same corner each time; a face already rounded no longer has its
  // vertex there. Face and vertex are found anew in each round because the previous one may have
  // renumbered the entities. Fewer than three faces is a failure.
  for (int k = 1; k < 3; ++k) {
    if (!FindCornerFace(corner.x, corner.y, corner.z, face, vertex)) {
      Fail(kMsgNoCornerFace);
      return 0;
    }
    if (!roundFace(face, vertex)) return 0;
  }
  // A fourth face is optional: finding none is no error, but failing to round one that was found
  // is. The vertex test comes first because it leaves the document alone, while FindCornerFace may
  // split a grid.
  PointRecord probe = corner;
  if (m_pView) SnapToNearestPoint(m_pView, probe);
  if (FaceAtPointHasVertex(corner, probe) && FindCornerFace(probe.x, probe.y, probe.z, face, vertex) &&
      !roundFace(face, vertex))
    return 0;

  // The fillets, newest first.
  std::vector<std::int32_t> arcs;
  for (std::int32_t e = doc.GetEntityCount() - 1; e >= 0 && static_cast<int>(arcs.size()) < faces; --e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (r.solid != kCornerArcSolid) continue;
    if (r.entityType == kEntVector && r.layer == m_template.layer) {
      arcs.push_back(e);
    } else {
      // A record with the mark that is not a line on the template's layer is no fillet. It gets
      // the solid back here, or CleanUpCorner would delete it.
      r.solid = m_template.solid;
      r.filled = 0;
      doc.PutEntityRecord(e, r);
    }
  }
  // The patch needs three or four borders.
  if (arcs.size() < 3 || arcs.size() > kMostCornerFaces) return 0;

  // The fillets' ends meet: each end and the nearest end of another fillet
  // move to their midpoint.
  std::vector<std::vector<PointRecord>> ends;
  for (std::int32_t arc : arcs) {
    const std::vector<PointRecord> all = EntityPoints(arc);
    if (all.size() < 2) return 0;
    ends.push_back({all.front(), all.back()});
  }
  // Both partners move through references, so a joint closes in one step: ends at x = 10.0 and
  // 10.2 both go to 10.1. When the loop reaches the partner, the distance is 0 and the midpoint
  // changes nothing. The fillets must share exact end points for the patch's borders to form a
  // closed loop.
  for (std::size_t a = 0; a < ends.size(); ++a)
    for (std::size_t side = 0; side < 2; ++side) {
      std::size_t bestArc = a, bestSide = 0;
      double best = -1.0;
      for (std::size_t b = 0; b < ends.size(); ++b) {
        if (b == a) continue;
        for (std::size_t s = 0; s < 2; ++s) {
          const double d = Distance(ends[a][side], ends[b][s]);
          if (best < 0.0 || d < best) {
            best = d;
            bestArc = b;
            bestSide = s;
          }
        }
      }
      if (best < 0.0) continue;
      PointRecord& p = ends[a][side];
      PointRecord& q = ends[bestArc][bestSide];
      p.x = q.x = (p.x + q.x) / 2.0;
      p.y = q.y = (p.y + q.y) / 2.0;
      p.z = q.z = (p.z + q.z) / 2.0;
    }
  for (std::size_t a = 0; a < arcs.size(); ++a) {
    const std::int32_t e = arcs[a];
    // Only the first and last stored points are overwritten, and the points between stay on the
    // arc. The extents are recomputed because the ends may have moved.
    const std::int32_t firstPoint = doc.GetEntityFirstPoint(e);
    const std::int32_t n = doc.GetEntityPointCount(e);
    PointRecord p = ends[a][0];
    PointRecord q = ends[a][1];
    p.flag = 0;
    q.flag = 0;
    doc.PutPoints(&p, 1, firstPoint, 1);
    doc.PutPoints(&q, 1, firstPoint + n - 1, 1);
    doc.UpdateEntityExtents(e, 1);
  }

  // The patch over the fillets.
  const std::int32_t facets = app->m_cmdOptions.filletCornerSegments;
  // The segment counts are shared options of the surface patch command, so they are borrowed for
  // this call, and the user's own values return when the scope ends.
  const ScopedValue<std::int32_t> across(app->m_cmdOptions.patchSegments1, facets + 1);
  const ScopedValue<std::int32_t> down(app->m_cmdOptions.patchSegments2, facets + 1);
  const std::int32_t patchStart = doc.GetEntityCount();
  // The records are used as raw memory: the entity indices are packed as int32 values from the
  // start of the buffer, the form that kPatchByEntityIndex asks for.
  std::vector<PointRecord> list(kMostCornerFaces);
  for (std::size_t a = 0; a < arcs.size(); ++a)
    std::memcpy(reinterpret_cast<char*>(list.data()) + a * sizeof(std::int32_t), &arcs[a], sizeof(std::int32_t));
  if (CHALVCmdSave(&doc).SurfacePatch(list.data(), static_cast<std::int32_t>(arcs.size()),
                                      CHALVCmdSave::kPatchByEntityIndex) != 1)
    return 0;
  // Everything appended since patchStart belongs to the patch and takes the look and the solid of
  // the rounded face. Undo mark 0 is one of the values KeepForUndo skips, so these new entities
  // are not copied into the undo step as old ones.
  for (std::int32_t e = patchStart; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    r.color = m_template.color;
    r.layer = m_template.layer;
    r.solid = m_template.solid;
    r.material = m_template.material;
    r.group = m_template.group;
    r.smooth = 0;
    r.undoMark = 0;
    doc.PutEntityRecord(e, r);
  }
  pass.Draw(patchStart);
  return 1;
}

// ---- Fillet Edge -----------------------------------------------------------------------

namespace {

constexpr std::int32_t kMsgNoEdgeFace = 607;
constexpr std::uint16_t kCmdFilletEdge = 10327;
// Here the point must lie near a face's edge: a pick beyond this aperture finds nothing, unlike
// the corner search.
constexpr double kEdgePickAperture = 20.0;
// The working mark of the two profiles while they wait to be spliced.
constexpr std::uint8_t kProfileMark = 0x40;
// Palette-relative red.
constexpr std::int32_t kWorkingRed = 0x02000000 + 255;
// A cosine this near 1 in magnitude puts the point on the line.
constexpr double kOnLineCosine = 0.99985;
constexpr unsigned kSetAsidePlane = kEntPlane | kSetAside;

// The remaining fields of the result come from the first point.
PointRecord Midpoint(const PointRecord& a, const PointRecord& b) {
  PointRecord m = a;
  m.x = (a.x + b.x) / 2.0;
  m.y = (a.y + b.y) / 2.0;
  m.z = (a.z + b.z) / 2.0;
  return m;
}

bool SameWithin(const PointRecord& a, const PointRecord& b, double tolerance) {
  return NearInEachAxis(a.x, a.y, a.z, b.x, b.y, b.z, tolerance);
}

}  // namespace

// In 3-D, a plane is fitted through the four points and turned flat, the crossing is found there
// and then turned back. The lines count as endless, so the crossing may lie outside both pairs of
// points.
int IntersectCoplanarLines(const CHALVDoc& document, const PointRecord& p1, const PointRecord& p2,
                           const PointRecord& p3, const PointRecord& p4, PointRecord& out) {
  double x = 0.0, y = 0.0;
  if (document.m_n2DDrawing) {
    if (IntersectLines2DPrecise(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, &x, &y, 0) < 0) return 0;
    const CHALVView* view = document.ActiveDrawingView();
    out = p1;
    out.x = x;
    out.y = y;
    // A 2-D crossing has no depth of its own, so it takes the view's cursor depth, or that of p1
    // when there is no view.
    out.z = view ? view->cursorPoint.z : p1.z;
    return 1;
  }
  PointRecord points[4] = {p1, p2, p3, p4};
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(points, 4, &rotation, 1)) return 0;
  RotatePointsToPlane(points, 4, rotation, 1, 0.0);
  // Skew lines end here: after the rotation all four points must share one depth within 0.01,
  // otherwise the flat crossing would not exist in space.
  for (int i = 1; i < 4; ++i)
    if (std::fabs(points[i].z - points[0].z) > kVertexTolerance) return 0;
  if (IntersectLines2D(points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y, points[3].x,
                       points[3].y, &x, &y, 0) < 0)
    return 0;
  out = p1;
  out.x = x;
  out.y = y;
  out.z = points[0].z;
  RotatePointFromPlane(&out, rotation);
  return 1;
}

// Here k counts from 0. A success appends exactly one entity, and FilletEdge relies on that when
// it numbers its four copies from the entity count.
int CHALVFillet::AddSegmentCopy(std::int32_t entity, std::int32_t k) {
  const std::vector<PointRecord> points = EntityPoints(entity);
  if (k < 0 || k + 1 >= static_cast<std::int32_t>(points.size())) return 0;
  std::int32_t made = -1;
  if (!AddPoints(kEntVector, nullptr, &points[static_cast<std::size_t>(k)], 2, &made)) return 0;
  m_pDocument->SetEntityColor(made, kWorkingRed);
  if (m_pView) {
    m_pView->DrawEntityInViews(made, 0, 1, 0);
    m_pView->DrawEntityInViews(made, 1, 1, 0);
  }
  return 1;
}

int CHALVFillet::FilletEdge(PointRecord* points, std::int32_t count) {
  if (count < 1 || !m_pDocument || !points || !HasWorkBlocks() || !m_pView) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVApp* app = HalvApp();
  if (!app) return 0;
  const double firstRadius = app->m_cmdOptions.filletSize[paramstage::kFilletEdgeSlot];
  const double secondRadius = app->m_cmdOptions.filletSize[paramstage::kFilletEdgeSlot + 1];
  const std::int32_t facets = app->m_cmdOptions.filletEdgeSegments;
  const PointRecord at = points[0];

  // On return k names the edge from outline point k - 1 to point k, counted from 0. For a grid
  // cell k holds the column + 1 instead, and side names the cell's edge; prepare turns both into a
  // plane's edge.
  auto pickFace = [&](std::int32_t& face, std::int32_t& k, std::int32_t& side) {
    PointRecord probe = at;
    std::int32_t index = 0;
    face = -1;
    side = 0;
    PickRequest request{*m_pView, &probe, &face, &index, &side, kFacePickFlags, kEdgePickAperture, nullptr, -1};
    if (PickEntity(request) != 1 || face < 0) return false;
    k = index + 1;
    return true;
  };
  std::int32_t face1 = -1, k1 = 0, side1 = 0;
  if (!pickFace(face1, k1, side1)) {
    Fail(kMsgNoEdgeFace);
    return 0;
  }

  // Every selected entity gives its selection up: the faces change.
  if (doc.GetSelectionListCount() > 0) {
    doc.DrawSelectionHandles(2);
    EditRedrawPass pass(doc, false);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      const int flags = doc.GetEntityFlags(e);
      if (!(flags & kMarkSelected)) continue;
      KeepForUndo(e);
      pass.Erase(e);
      doc.SetEntityFlags(e, flags & ~kMarkSelected);
      pass.Draw(e);
    }
    doc.RebuildSelectionList();
    doc.Handles() = {};
  }

  SaveTableCounts();
  const ScopedValue<std::int32_t> threeDPicks(app->m_n2DSelect, 0);
  bool done = false;
  struct CleanUp {
    CHALVFillet& fillet;
    CHALVDoc& doc;
    bool& done;
    ~CleanUp() {
      if (!done) {
        // Faces typed as lines and profiles typed as planes get their types
        // back before the set-aside entities go.
        for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
          if (doc.GetEntityFlags(e) & kProfileMark) doc.SetEntityType(e, kEntVector);
        }
      }
      // Runs after success too, because the originals of the working faces are still set aside
      // then. The solid is cleared before they are deleted.
      for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
        EntityRecord r{};
        doc.GetEntityRecord(e, r);
        if (r.entityType <= kSetAside) continue;
        r.entityType &= 0x7F;
        r.solid = 0;
        r.mark |= kDeleteMark;
        doc.PutEntityRecord(e, r);
      }
      // After a success splice has already cleared this mark or deleted its entity, so this
      // removes the profiles of a run that stopped early.
      doc.DeleteMarkedEntities(kProfileMark, 1);
      doc.DeleteMarkedEntities(kDeleteMark, 1);
    }
  } atEnd{*this, doc, done};
  doc.GetEntityRecord(face1, m_template);
  const std::int16_t firstSolid = m_template.solid;

  // The working face: a grid cell made a plane, or a copy of a plane set
  // aside; typed as a line so that surface picks pass over it.
  auto prepare = [&](std::int32_t& face, std::int32_t& k, std::int32_t side) {
    const unsigned type = doc.GetEntityType(face);
    if (type == kEntGridRow) {
      if (!ExtractGridCell(face, k - 1)) return false;
      k = side + 1;
    } else if (type == kEntPlane) {
      KeepForUndo(face);
      // The record is read before the type changes, so the copy gets the plane's own attributes.
      // The edits then go to the copy, and the original waits for the clean-up.
      EntityRecord own{};
      doc.GetEntityRecord(face, own);
      const std::vector<PointRecord> ring = EntityPoints(face);
      doc.SetEntityType(face, kSetAsidePlane);
      std::int32_t copy = -1;
      if (!AddPoints(kEntPlane, &own, ring.data(), static_cast<std::int32_t>(ring.size()), &copy)) return false;
      face = copy;
    } else {
      return false;
    }
    // The next pickFace uses the same point; with this face typed as a line, it comes to the other
    // face at the edge. Later cutBack finds the working faces again through this type.
    doc.SetEntityType(face, kEntVector);
    return true;
  };
  if (!prepare(face1, k1, side1)) return 0;
  std::int32_t face2 = -1, k2 = 0, side2 = 0;
  if (!pickFace(face2, k2, side2)) {
    Fail(kMsgNoEdgeFace);
    return 0;
  }
  // Compared before prepare replaces the face. When the two faces belong to different solids, the
  // new surface and the cut faces belong to none.
  if (doc.GetEntitySolid(face2) != firstSolid) m_template.solid = 0;
  if (!prepare(face2, k2, side2)) return 0;

  // The side edges at both ends of the edge, as red working lines.
  const std::vector<PointRecord> ring1 = EntityPoints(face1);
  const std::vector<PointRecord> ring2 = EntityPoints(face2);
  const auto n1 = static_cast<std::int32_t>(ring1.size());
  const auto n2 = static_cast<std::int32_t>(ring2.size());
  if (k1 < 1 || k1 >= n1 || k2 < 1 || k2 >= n2) return 0;
  std::int32_t copies[4];
  const std::int32_t firstCopy = doc.GetEntityCount();
  // For each face, the start of the segment after the edge and of the one before it. On a closed
  // outline of 5 points, k = 2 gives 2 and 0, k = 4 wraps to 0 for the one after, and k = 1 wraps
  // to 3 for the one before.
  const std::int32_t ends[4] = {k1 >= n1 - 1 ? 0 : k1, k1 < 2 ? n1 - 2 : k1 - 2, k2 >= n2 - 1 ? 0 : k2,
                                k2 < 2 ? n2 - 2 : k2 - 2};
  for (int c = 0; c < 4; ++c) {
    if (!AddSegmentCopy(c < 2 ? face1 : face2, ends[c])) return 0;
    copies[c] = firstCopy + c;
  }
  // End A is the end nearer the point.
  const bool aAtStart = Distance(at, ring1[static_cast<std::size_t>(k1 - 1)]) <
                        Distance(at, ring1[static_cast<std::size_t>(k1)]);
  const PointRecord cornerA = ring1[static_cast<std::size_t>(aAtStart ? k1 - 1 : k1)];
  const PointRecord cornerB = ring1[static_cast<std::size_t>(aAtStart ? k1 : k1 - 1)];
  // The two outlines may run along the shared edge in either direction, so the end of face 2 that
  // lies at A has to be tested. Where the edge starts at A, the segment before it touches A;
  // otherwise the one after it does.
  const bool face2StartAtA = SameWithin(ring2[static_cast<std::size_t>(k2 - 1)], cornerA, kSameVertexTolerance);
  std::int32_t pairA[2] = {copies[aAtStart ? 1 : 0], copies[face2StartAtA ? 3 : 2]};
  std::int32_t pairB[2] = {copies[aAtStart ? 0 : 1], copies[face2StartAtA ? 2 : 3]};

  // A profile: the fillet of the pair at the radius, its touching points on
  // face 1's side and face 2's, the pair's trimmed rests gone.
  struct Profile {
    PointRecord onFirst{};
    PointRecord onSecond{};
  };
  auto profile = [&](std::int32_t (&pair)[2], double radius, Profile& out) {
    PointRecord given[1]{};
    // Two indices go in through the memory of one point. The count goes in as 2 and comes back as
    // the direction of the fillet's points, which decides which end lies on which face.
    std::memcpy(given, pair, sizeof pair);
    std::int32_t reversed = 2;
    if (FilletOrChamfer(kCmdFilletEdge, given, reversed, radius, kByEntityIndex) != 1) return false;
    std::int32_t arc = -1;
    std::memcpy(&arc, given, sizeof arc);
    // The trimmed rests lie directly below and above the fillet and are deleted by those indices,
    // so it needs a neighbour on each side.
    if (arc < 1 || arc + 1 >= doc.GetEntityCount() || doc.GetEntityType(arc) != kEntVector) return false;
    const std::vector<PointRecord> curve = EntityPoints(arc);
    if (curve.size() < 3) return false;
    out.onFirst = reversed == 1 ? curve.back() : curve.front();
    out.onSecond = reversed == 1 ? curve.front() : curve.back();
    doc.OrEntityFlags(arc, kProfileMark);
    doc.OrEntityFlags(arc - 1, kDeleteMark);
    doc.OrEntityFlags(arc + 1, kDeleteMark);
    doc.DeleteMarkedEntities(kDeleteMark, 1);
    return true;
  };
  Profile a, b;
  // This deletes pair A's copies, so pair B must be renumbered next. With copies 20 to 23 and pair
  // A being 21 and 22, index 20 stays and 23 becomes 21.
  if (!profile(pairA, firstRadius, a)) return 0;
  // The pair's two copies went from below the other pair's.
  for (std::int32_t& e : pairB) e -= (pairA[0] < e ? 1 : 0) + (pairA[1] < e ? 1 : 0);
  if (!profile(pairB, secondRadius, b)) return 0;
  // Profiles are found by their mark, since stored indices go stale with each deletion. The result
  // is in ascending table order.
  auto profiles = [&]() {
    std::vector<std::int32_t> found;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityFlags(e) & kProfileMark) found.push_back(e);
    return found;
  };
  std::vector<std::int32_t> arcs = profiles();
  if (arcs.size() != 2) return 0;
  // Profile A was made first, so it lies below B.
  std::int32_t profileA = arcs[0], profileB = arcs[1];

  // The rails and the ruled surface between the profiles.
  PointRecord rail[2] = {a.onFirst, b.onFirst};
  std::int32_t rail1 = -1, rail2 = -1;
  if (!AddPoints(kEntVector, nullptr, rail, 2, &rail1)) return 0;
  rail[0] = a.onSecond;
  rail[1] = b.onSecond;
  if (!AddPoints(kEntVector, nullptr, rail, 2, &rail2)) return 0;
  {
    // The facets run along the profiles only; one segment in the other direction keeps the surface
    // straight between them.
    const ScopedValue<std::int32_t> across(app->m_cmdOptions.patchSegments1, facets);
    const ScopedValue<std::int32_t> down(app->m_cmdOptions.patchSegments2, 1);
    const std::int32_t patchStart = doc.GetEntityCount();
    std::vector<PointRecord> list(kMostCornerFaces);
    const std::int32_t order[4] = {rail1, profileA, profileB, rail2};
    std::memcpy(list.data(), order, sizeof order);
    if (CHALVCmdSave(&doc).SurfacePatch(list.data(), 4, CHALVCmdSave::kPatchByEntityIndex) != 1) return 0;
    for (std::int32_t e = patchStart; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      r.color = m_template.color;
      r.layer = m_template.layer;
      r.solid = m_template.solid;
      r.material = m_template.material;
      r.group = m_template.group;
      r.smooth = 0;
      r.undoMark = 0;
      doc.PutEntityRecord(e, r);
    }
    if (m_pView) m_pView->DrawEntityInViews(patchStart, 0, 1, 1);
  }
  doc.OrEntityFlags(rail1, kDeleteMark);
  doc.OrEntityFlags(rail2, kDeleteMark);
  // The profiles were made before the rails and lie below them, so their indices survive this
  // deletion.
  doc.DeleteMarkedEntities(kDeleteMark, 1);
  // Typed as planes, the profiles are passed over by cutBack's line pick, which must hit the
  // working faces. They become lines again after both cuts.
  doc.SetEntityType(profileA, kEntPlane);
  doc.SetEntityType(profileB, kEntPlane);

  // Each face cut back to its rail.
  auto cutBack = [&](const PointRecord& nearTouch, const PointRecord& farTouch, std::int32_t k) {
    PointRecord probe = nearTouch;
    std::int32_t face = -1, index = 0;
    PickRequest request{*m_pView, &probe, &face, &index, nullptr, kPickVectors, kEdgePickAperture, nullptr, -1};
    if (PickEntity(request) != 1 || face < 0) return;
    doc.SetEntityType(face, kEntPlane);
    doc.SetEntitySolid(face, m_template.solid);
    std::vector<PointRecord> ring = EntityPoints(face);
    const auto n = static_cast<std::int32_t>(ring.size());
    if (k < 1 || k >= n) return;
    const PointRecord before = ring[static_cast<std::size_t>(k - 1)];
    const PointRecord after = ring[static_cast<std::size_t>(k)];
    PointRecord crossing{};
    bool startTakesFar = true;
    // The lines from start to far touch and from near touch to end must not cross between the
    // points. With the edge from (0,0) to (10,0), far touch (10,2) and near touch (0,2), they
    // cross at (5,1), about 5.1 from either end of a 10.2 long line, so the start takes the near
    // touch instead. Parallel lines keep the first pairing.
    if (IntersectCoplanarLines(doc, before, farTouch, nearTouch, after, crossing)) {
      const double d = Distance(before, farTouch);
      startTakesFar = d < Distance(before, crossing) && d < Distance(farTouch, crossing);
    }
    ring[static_cast<std::size_t>(k - 1)] = startTakesFar ? farTouch : nearTouch;
    ring[static_cast<std::size_t>(k)] = startTakesFar ? nearTouch : farTouch;
    // The outline's first and last points are the same corner, so whichever of them was replaced
    // is copied to the other to keep the outline closed.
    if (k == 1) ring[static_cast<std::size_t>(n - 1)] = ring[0];
    if (k == n - 1) ring[0] = ring[static_cast<std::size_t>(k)];
    for (PointRecord& p : ring) p.flag = 0;
    doc.PutPoints(ring.data(), n, doc.GetEntityFirstPoint(face), 1);
    doc.UpdateEntityExtents(face, 1);
  };
  // k1 and k2 are positions within the outlines, so the entities added and deleted since do not
  // affect them; the face itself is found again by its touching point.
  cutBack(a.onFirst, b.onFirst, k1);
  cutBack(a.onSecond, b.onSecond, k2);
  arcs = profiles();
  for (std::int32_t e : arcs) doc.SetEntityType(e, kEntVector);

  // The end faces take the profiles into their outlines.
  auto splice = [&](const PointRecord& corner) {
    std::vector<std::int32_t> left = profiles();
    if (left.empty()) return false;
    // The profile whose end lies nearest the corner.
    std::int32_t arc = left.front();
    double best = -1.0;
    for (std::int32_t e : left) {
      const std::vector<PointRecord> c = EntityPoints(e);
      const double d = std::min(Distance(c.front(), corner), Distance(c.back(), corner));
      if (best < 0.0 || d < best) {
        best = d;
        arc = e;
      }
    }
    std::int32_t face = -1, index = 0, cellVertex = 0;
    // With no face at this end there is nothing to cut, so the profile is deleted and the end
    // counts as done.
    if (!FindVertexAt(corner.x, corner.y, corner.z, face, index, cellVertex)) {
      doc.SetEntityFlags(arc, (doc.GetEntityFlags(arc) | kDeleteMark) & ~kProfileMark);
      doc.DeleteMarkedEntities(kDeleteMark, 1);
      return true;
    }
    std::int32_t v = index;
    if (doc.GetEntityType(face) == kEntGridRow) {
      if (!ExtractGridCell(face, index)) return false;
      v = cellVertex;
    }
    KeepForUndo(face);
    doc.SetEntityType(face, kEntVector);
    std::vector<PointRecord> ring = EntityPoints(face);
    const std::vector<PointRecord> curve = EntityPoints(arc);
    const auto n = static_cast<std::int32_t>(ring.size());
    // The curve needs three points so that curve[1] is an inner point, clear of the joints where a
    // pick could hit a neighbouring piece.
    if (n < 3 || v < 1 || v > n || curve.size() < 3) return false;
    const PointRecord q = ring[static_cast<std::size_t>(v < 2 ? n - 2 : v - 2)];
    PointRecord e1 = curve.front(), e2 = curve.back();
    // e1 must be the end on the edge towards q. The limit corresponds to about one degree, so an
    // end that leaves that line by more belongs to the other edge, and the two are swapped.
    if (std::fabs(CosAngleAtPoint(corner, q, e1)) <= kOnLineCosine) std::swap(e1, e2);
    std::vector<PointRecord> picks;
    const std::int32_t firstPoint = doc.GetEntityFirstPoint(face);
    // At vertex 1 the outline already begins and ends at the corner, so moving its two ends opens
    // the gap for the profile. Elsewhere it is split first: with 5 points and v = 3, the pieces
    // hold points 0-2 and 2-4, and the ends that met at the corner move to e1 and e2.
    if (v < 2) {
      ring[0] = e2;
      ring[static_cast<std::size_t>(n - 1)] = e1;
      for (PointRecord& p : ring) p.flag = 0;
      doc.PutPoints(ring.data(), n, firstPoint, 1);
      doc.UpdateEntityExtents(face, 1);
      picks = {Midpoint(e2, ring[1]), curve[1]};
    } else {
      SplitLineAtPoint(face, v);
      const std::vector<PointRecord> firstPiece = EntityPoints(face);
      const std::vector<PointRecord> secondPiece = EntityPoints(face + 1);
      if (firstPiece.size() < 2 || secondPiece.size() < 2) return false;
      PointRecord p = e1;
      p.flag = 0;
      doc.PutPoints(&p, 1, doc.GetEntityFirstPoint(face) + static_cast<std::int32_t>(firstPiece.size()) - 1, 1);
      doc.UpdateEntityExtents(face, 1);
      p = e2;
      p.flag = 0;
      doc.PutPoints(&p, 1, doc.GetEntityFirstPoint(face + 1), 1);
      doc.UpdateEntityExtents(face + 1, 1);
      picks = {Midpoint(firstPiece[0], firstPiece[1]), curve[1], Midpoint(e2, secondPiece[1])};
    }
    // The profile joins the face's pieces: it no longer waits for deletion.
    doc.SetEntityFlags(arc, doc.GetEntityFlags(arc) & ~kProfileMark);
    const std::int32_t before = doc.GetEntityCount();
    CHALVChain chain(&doc);
    // The face was saved by KeepForUndo above, so the chain leaves the undo step to this caller.
    chain.SetCallerKeepsUndo(true);
    chain.CollectChain(picks.data(), static_cast<std::int32_t>(picks.size()), kChainPlanes, 1);
    // The chain replaces the pieces with one closed plane at the end of the table. A grown count
    // or another last type means that the outline did not close.
    return doc.GetEntityCount() <= before && doc.GetEntityType(doc.GetEntityCount() - 1) == kEntPlane;
  };
  if (!splice(cornerA) || !splice(cornerB)) return 0;
  done = true;
  return 1;
}
