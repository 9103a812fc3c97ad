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
constexpr double kNoAperture = 0.0;
// A vertex this near the corner (each coordinate) is at the corner.
constexpr double kVertexTolerance = 0.01;
constexpr double kSameVertexTolerance = 0.0001;
// The solid id that marks the fillets bounding the corner patch while the
// command runs; no solid ever keeps it.
constexpr std::int16_t kCornerArcSolid = -11;
constexpr unsigned kSetAside = 0x80;
constexpr std::uint8_t kDeleteMark = kMarkWork;
constexpr int kMostCornerFaces = 4;

bool NearInEachAxis(double x, double y, double z, double px, double py, double pz, double tolerance) {
  return std::fabs(x - px) <= tolerance && std::fabs(y - py) <= tolerance && std::fabs(z - pz) <= tolerance;
}

double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

std::vector<PointRecord> AllPoints(const CHALVDoc& doc, std::int32_t entity) {
  std::vector<PointRecord> points(static_cast<std::size_t>(std::max(doc.GetEntityPointCount(entity), 0)));
  std::int32_t n = 0;
  if (!points.empty()) doc.GetEntityPoints(entity, points.data(), n, static_cast<std::int32_t>(points.size()));
  points.resize(static_cast<std::size_t>(n));
  return points;
}

}  // namespace

void CHALVFillet::KeepForUndo(std::int32_t entity) {
  const int mark = GetUndoMark(*m_pDocument, entity);
  if (mark == 0 || mark == 1 || mark == -1) return;
  if (SaveEntityToUndo(*m_pDocument, entity) == 1) SetUndoMark(*m_pDocument, entity, 1);
}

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
  const std::vector<PointRecord> points = AllPoints(*m_pDocument, found);
  for (std::size_t i = 0; i < points.size(); ++i)
    if (NearInEachAxis(points[i].x, points[i].y, points[i].z, x, y, z, kVertexTolerance)) {
      pointIndex = static_cast<std::int32_t>(i) + 1;
      return 1;
    }
  return 0;
}

int CHALVFillet::SplitGridAtCell(std::int32_t column, std::int32_t row, std::int32_t header, std::int32_t& plane) {
  CHALVDoc& doc = *m_pDocument;
  EntityRecord attributes{};
  doc.GetEntityRecord(header, attributes);
  const std::int32_t last = std::min(header + doc.GetEntityPointCount(header), doc.GetEntityCount() - 1);
  if (row < header + 1 || row + 1 > last) return 0;
  const std::int32_t perRow = doc.GetEntityPointCount(header + 1);
  if (column < 0 || column + 1 >= perRow) return 0;
  for (std::int32_t e = header; e <= last; ++e) KeepForUndo(e);

  PointRecord cell[6];
  std::int32_t n = 0;
  doc.GetGridCellPolygon(cell, n, row, column);
  if (!AddPoints(kEntPlane, &attributes, cell, n, &plane)) return 0;
  // A run of rows, each from point `from` for `points` points, as a grid.
  auto addGrid = [&](std::int32_t firstRow, std::int32_t rows, std::int32_t from, std::int32_t points) {
    if (!AddPoints(kEntGridHeader, &attributes, nullptr, 0, nullptr)) return false;
    doc.SetEntityPointCount(doc.GetEntityCount() - 1, rows);
    for (std::int32_t r = firstRow; r < firstRow + rows; ++r) {
      std::vector<PointRecord> all = AllPoints(doc, r);
      if (static_cast<std::int32_t>(all.size()) < from + points) return false;
      if (!AddPoints(kEntGridRow, &attributes, all.data() + from, points, nullptr)) return false;
    }
    return true;
  };
  if (header + 1 < row && !addGrid(header + 1, row - header, 0, perRow)) return 0;
  if (column + 2 < perRow && !addGrid(row, 2, column + 1, perRow - column - 1)) return 0;
  if (column > 0 && !addGrid(row, 2, 0, column + 1)) return 0;
  if (row < last - 1 && !addGrid(row + 1, last - row, 0, perRow)) return 0;
  for (std::int32_t e = header; e <= last; ++e) doc.SetEntityType(e, doc.GetEntityType(e) | kSetAside);
  return 1;
}

int CHALVFillet::ExtractGridCell(std::int32_t& entity, std::int32_t column) {
  std::int32_t header = entity;
  while (header >= 0 && m_pDocument->GetEntityType(header) != kEntGridHeader) --header;
  if (header < 0) return 0;
  std::int32_t plane = -1;
  if (!SplitGridAtCell(column, entity, header, plane)) return 0;
  entity = plane;
  return 1;
}

int CHALVFillet::FindCornerFace(double x, double y, double z, std::int32_t& entity, std::int32_t& vertex) {
  std::int32_t found = -1, index = 0, cellVertex = 0;
  if (!FindVertexAt(x, y, z, found, index, cellVertex)) return 0;
  const unsigned type = m_pDocument->GetEntityType(found);
  if (type == kEntGridRow) {
    if (!ExtractGridCell(found, index)) return 0;
    entity = found;
    vertex = cellVertex;
    return 1;
  }
  if (type != kEntPlane) return 0;
  entity = found;
  vertex = index;
  return 1;
}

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
    points = AllPoints(*m_pDocument, found);
  }
  for (const PointRecord& p : points)
    if (NearInEachAxis(p.x, p.y, p.z, corner.x, corner.y, corner.z, kSameVertexTolerance)) return 1;
  return 0;
}

int CHALVFillet::LimitCornerRadius(std::uint16_t, std::int32_t entity, std::int32_t vertex, double,
                                   std::int32_t, double& largest) {
  const std::vector<PointRecord> points = AllPoints(*m_pDocument, entity);
  const auto n = static_cast<std::int32_t>(points.size());
  if (n < 3 || vertex < 1 || vertex > n) return 0;
  // The vertex, the next point and the previous one, wrapping over the
  // closing point of the outline.
  const PointRecord& p0 = points[static_cast<std::size_t>(vertex - 1)];
  const PointRecord& p1 = points[static_cast<std::size_t>(vertex < n ? vertex : 1)];
  const PointRecord& p2 = points[static_cast<std::size_t>(vertex < 2 ? n - 2 : vertex - 2)];
  const double next = Distance(p0, p1);
  const double previous = Distance(p0, p2);
  if (!(next > 0.0) || !(previous > 0.0)) return 0;
  const double angle = std::acos(std::clamp(CosAngleAtPoint(p0, p1, p2), -1.0, 1.0));
  const double half = std::tan(angle / 2.0);
  largest = std::min({largest, half * next, half * previous});
  return 1;
}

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
  const std::int32_t entitiesBefore = doc.GetEntityCount();
  // Picking works in 3-D for the whole command.
  const ScopedValue<std::int32_t> threeDPicks(app->m_n2DSelect, 0);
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
  double largest = radius;
  LimitCornerRadius(kCmdFilletCorner, face, vertex, radius, kByEntityIndex, largest);
  if (radius > largest) {
    const double unit = doc.m_dDrawingUnit > 0.0 ? doc.m_dDrawingUnit : 1.0;
    char text[160];
    std::snprintf(text, sizeof text, "The radius is too large\n The radius should be less than %f", largest / unit);
    app->ShowMessageBox(text, platform::kMbOk);
    return 0;
  }

  // A selected face gives its solid (or group) up: it is about to change.
  EntityRecord first{};
  doc.GetEntityRecord(face, first);
  EditRedrawPass pass(doc, false);
  if (first.mark & kMarkSelected) {
    doc.DrawSelectionHandles(2);
    for (std::int32_t e = 0; e < entitiesBefore && e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      const bool belongs = first.solid != 0 ? r.solid == first.solid
                                            : (first.group != 0 ? r.group == first.group : e == face);
      if (!belongs || !(r.mark & kMarkSelected)) continue;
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
  KeepForUndo(face);
  doc.SetEntityFilled(face, 0);
  doc.GetEntityRecord(face, m_template);

  // Each face at the corner rounded in its plane; its fillet marked.
  int faces = 0;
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
    doc.SetEntitySolid(arc, kCornerArcSolid);
    ++faces;
    return true;
  };
  if (!roundFace(face, vertex)) return 0;
  for (int k = 1; k < 3; ++k) {
    if (!FindCornerFace(corner.x, corner.y, corner.z, face, vertex)) {
      Fail(kMsgNoCornerFace);
      return 0;
    }
    if (!roundFace(face, vertex)) return 0;
  }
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
      r.solid = m_template.solid;
      r.filled = 0;
      doc.PutEntityRecord(e, r);
    }
  }
  if (arcs.size() < 3 || arcs.size() > kMostCornerFaces) return 0;

  // The fillets' ends meet: each end and the nearest end of another fillet
  // move to their midpoint.
  std::vector<std::vector<PointRecord>> ends;
  for (std::int32_t arc : arcs) {
    const std::vector<PointRecord> all = AllPoints(doc, arc);
    if (all.size() < 2) return 0;
    ends.push_back({all.front(), all.back()});
  }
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
  const ScopedValue<std::int32_t> across(app->m_cmdOptions.patchSegments1, facets + 1);
  const ScopedValue<std::int32_t> down(app->m_cmdOptions.patchSegments2, facets + 1);
  const std::int32_t patchStart = doc.GetEntityCount();
  std::vector<PointRecord> list(kMostCornerFaces);
  for (std::size_t a = 0; a < arcs.size(); ++a)
    std::memcpy(reinterpret_cast<char*>(list.data()) + a * sizeof(std::int32_t), &arcs[a], sizeof(std::int32_t));
  if (CHALVCmdSave(&doc).SurfacePatch(list.data(), static_cast<std::int32_t>(arcs.size()),
                                      CHALVCmdSave::kPatchByEntityIndex) != 1)
    return 0;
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
