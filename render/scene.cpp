/*
 * Holds the entities and points of one run and answers questions about its grids. Add fills the
 * tables; Project then maps world points to view points under the same indices and settles which
 * entities can be drawn. ViewPoints and GridCellPolygon read that projection, so Project has to
 * follow the last Add. It also stores each grid's row count, which GridRows hands out while the
 * entity table keeps its size.
 */
#include "render/scene.h"

#include <cmath>

#include "render/saturate.h"

namespace render {

bool IsLineLikeType(std::uint8_t type) {
  switch (type) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 11:
    case 12:
    case 16: return true;
    default: return false;
  }
}

bool IsSurfaceType(std::uint8_t type) { return type == kTypePlane || type == kTypeGridHeader || type == kTypeGridRow; }

RenderMaterial RenderScene::Material(std::uint16_t index) const {
  if (index < materials.size()) return materials[index];
  if (!materials.empty()) return materials[0];
  return DefaultRenderMaterial();
}

bool RenderScene::Add(const SceneEntity& entity, const PointRecord* points, std::int32_t count) {
  SceneEntity e = entity;
  if (points && count > 0) {
    e.firstPoint = static_cast<std::int32_t>(world.size());
    e.pointCount = count;
    // Room is reserved before any point is copied, so a failure here leaves no partial run of
    // points and no entity.
    if (!world.Reserve(world.size() + static_cast<std::size_t>(count))) return false;
    for (std::int32_t i = 0; i < count; ++i) world.PushBack(points[i]);
  } else {
    // The count is left as the caller set it, because a grid header carries its number of rows
    // there.
    e.firstPoint = -1;
  }
  return entities.PushBack(e);
}

bool RenderScene::Project(const ViewMapping& mapping) {
  if (!view.Resize(world.size())) return false;
  for (SceneEntity& e : entities) {
    if (e.firstPoint < 0 || e.pointCount <= 0) continue;
    if (!IsSurfaceType(e.type) && !IsLineLikeType(e.type) && e.type != kTypeArrow) continue;
    PointRecord* out = &view[static_cast<std::size_t>(e.firstPoint)];
    mapping.WorldToView(&world[static_cast<std::size_t>(e.firstPoint)], out, e.pointCount);
    e.drawable = true;
    for (std::int32_t i = 0; i < e.pointCount; ++i) {
      const PointRecord& p = out[i];
      // Finiteness is tested separately because a NaN compares false against the limit and would
      // pass.
      if (!IsFinite3(p.x, p.y, p.z) || std::fabs(p.x) > kCoordinateLimit || std::fabs(p.y) > kCoordinateLimit ||
          std::fabs(p.z) > kCoordinateLimit) {
        e.drawable = false;
        break;
      }
    }
  }
  // A grid draws only when all its rows do. Its rows are counted once
  // here for the run (the table does not change while it renders).
  rowsCountedAt_ = -1;
  for (std::int32_t h = 0; h < Count(); ++h) {
    SceneEntity& header = Entity(h);
    if (header.type != kTypeGridHeader) continue;
    header.drawable = true;
    const std::int32_t rows = GridRows(h);
    header.projectedRows = rows;
    if (rows < 2) header.drawable = false;
    // Rows follow their header in the table, and the first loop has already settled their drawable
    // marks.
    for (std::int32_t r = 1; r <= rows; ++r)
      if (!Entity(h + r).drawable || Entity(h + r).firstPoint < 0) header.drawable = false;
  }
  rowsCountedAt_ = Count();
  return true;
}

const PointRecord* RenderScene::ViewPoints(std::int32_t entity) const {
  const SceneEntity& e = Entity(entity);
  return e.firstPoint < 0 ? nullptr : &view[static_cast<std::size_t>(e.firstPoint)];
}

PointRecord* RenderScene::ViewPoints(std::int32_t entity) {
  const SceneEntity& e = Entity(entity);
  return e.firstPoint < 0 ? nullptr : &view[static_cast<std::size_t>(e.firstPoint)];
}

std::int32_t RenderScene::GridRows(std::int32_t header) const {
  // The stored count serves only while the table has the size it was counted at; adding an entity
  // brings back the counting below.
  if (rowsCountedAt_ == Count() && Entity(header).projectedRows >= 0) return Entity(header).projectedRows;
  const std::int32_t rows = Entity(header).pointCount;
  // Only the rows that follow it in the table.
  const std::int32_t room = Count() - 1 - header;
  // A header at index 10 claiming 5 rows in a table of 14 has room for 3, so 3 are examined; an
  // entity of another type among them ends the count earlier.
  std::int32_t n = rows < room ? rows : room;
  for (std::int32_t r = 1; r <= n; ++r)
    if (Entity(header + r).type != kTypeGridRow) return r - 1;
  return n < 0 ? 0 : n;
}

std::int32_t RenderScene::GridColumns(std::int32_t header) const {
  if (GridRows(header) < 1) return 0;
  return Entity(header + 1).pointCount;
}

bool RenderScene::RowHasPoint(std::int32_t row, int c) const {
  const SceneEntity& e = Entity(row);
  return e.firstPoint >= 0 && c >= 0 && c < e.pointCount;
}

int RenderScene::GridCellPolygon(std::int32_t row, int column, PointRecord* points) const {
  if (row + 1 >= Count()) return 0;
  // Testing column + 1 covers column as well, except for column -1, which would pass as point 0
  // and so is refused separately.
  if (!RowHasPoint(row, column + 1) || !RowHasPoint(row + 1, column + 1) || column < 0) return 0;
  const PointRecord* p = ViewPoints(row);
  const PointRecord* q = ViewPoints(row + 1);
  PointRecord corner[4] = {p[column], p[column + 1], q[column + 1], q[column]};
  // Bit 0 of a point marks the edge to the next column, bit 1 the edge to the row before. The
  // outline runs along p, down, back along q and up, so the second and third corners take their
  // flags from the point at the far end of their edge.
  corner[0].flag = p[column].flag & 1;
  corner[1].flag = (q[column + 1].flag >> 1) & 1;
  corner[2].flag = q[column].flag & 1;
  corner[3].flag = (q[column].flag >> 1) & 1;
  int count = 0;
  points[count++] = corner[0];
  for (int i = 1; i < 4; ++i) {
    const PointRecord& last = points[count - 1];
    if (corner[i].x == last.x && corner[i].y == last.y && corner[i].z == last.z) continue;
    points[count++] = corner[i];
  }
  // Four distinct corners give 5 points, while a cell shrunk to a single point gives 2.
  points[count++] = corner[0];
  return count;
}

}  // namespace render
