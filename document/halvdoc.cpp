/*
 * Reads and writes the entity and point tables of a drawing, where an entity names its points by a
 * first index and a count. Table reads outside the capacity give default records, while record and
 * point writes return 0 when refused. The field setters share UpdateEntity, which reports
 * selection changes; the modified flag, geometry stamp and background invalidation are steps of
 * the individual setter. Point writes first pass PreparePointRange, which checks the store status
 * and grows the table by one block at most.
 */
#include "document/geometrystamp.h"
#include "document/halvdoc.h"

#include <algorithm>
#include <cstring>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "view/halvview.h"

namespace {

// Clips [first, first + count) to [0, capacity); false when nothing is left.
bool ClipRange(std::int32_t first, std::int32_t count, std::int32_t capacity, std::int32_t& from,
               std::int32_t& to) {
  if (count <= 0) return false;
  // The sum is taken in 64 bits so that a large first plus count cannot overflow. With first -2,
  // count 5 and capacity 100 the end is 3, and the clipped range is 0 to 3.
  const std::int64_t end = static_cast<std::int64_t>(first) + count;
  from = std::max<std::int32_t>(first, 0);
  to = static_cast<std::int32_t>(std::min<std::int64_t>(end, capacity));
  return from < to;
}

// Types whose change makes the background z-buffers stale: records and types
// of symbols, planes and grid headers; points of symbols, planes and grid rows.
bool AffectsBackground(unsigned type, bool pointOwner) {
  if (type == kEntSymbol || type == kEntPlane) return true;
  return type == (pointOwner ? kEntGridRow : kEntGridHeader);
}

}  // namespace

// Only the relative reads and writes use the origin. Stored coordinates do not move when it
// changes, so a point read under one origin must be written back under the same one.
void CHALVDoc::SetOrigin(double x, double y, double z) {
  m_origin[0] = x;
  m_origin[1] = y;
  m_origin[2] = z;
}

bool CHALVDoc::ShadingModeOn() const {
  const CHALVApp* app = HalvApp();
  return app && app->m_nShadingMode != 0;
}

void CHALVDoc::InvalidateBackgroundFor(unsigned type, bool pointOwner) {
  if (AffectsBackground(type, pointOwner) && ShadingModeOn()) m_bBackgroundZValid = false;
}

// ---- Whole records ------------------------------------------------------------

void CHALVDoc::GetEntityRecord(std::int32_t entity, EntityRecord& out) const {
  // Access reports false for an index it cannot reach; out is then reset, so no values from an
  // earlier call survive in it.
  if (!m_entities.Access(entity, [&](EntityRecord& r) { out = r; })) out = EntityRecord{};
}

int CHALVDoc::PutEntityRecord(std::int32_t entity, EntityRecord record) {
  if (m_wStoreStatus != 0) return 0;
  InvalidateBackgroundFor(record.entityType, false);
  // An index may lie at most one block beyond the present capacity, because only one block is
  // added below. Anything further is refused before the table grows.
  if (entity < 0 || entity >= m_entities.Capacity() + EntityTable::kPerBlock) return 0;
  if (entity >= m_entities.Capacity() && !m_entities.AddBlock(m_wStoreStatus)) return 0;
  // The old record has to be fetched before the write replaces it, since the selection notice
  // compares both states. Entities at or past the count are not part of the drawing yet, so they
  // cause neither this notice nor a new geometry stamp.
  if (entity < m_nEntityCount) {
    EntityRecord before{};
    m_entities.Access(entity, [&](EntityRecord& r) { before = r; });
    NoteSelectionChange(entity, before, record);
  }
  m_entities.Write(entity, 1, &record);
  if (entity < m_nEntityCount) NoteGeometryChanged(*this);
  SetModifiedFlag();
  return 1;
}

// Copies four fields and leaves the rest of out as the caller had it.
void CHALVDoc::GetEntityHeader(std::int32_t entity, EntityRecord& out) const {
  EntityRecord r;
  GetEntityRecord(entity, r);
  out.entityType = r.entityType;
  out.firstPoint = r.firstPoint;
  out.stringId = r.stringId;
  out.pointCount = r.pointCount;
}

// ---- Single fields --------------------------------------------------------------

template <typename T, typename Fn>
T CHALVDoc::ReadEntityField(std::int32_t entity, Fn&& fn) const {
  // An unreachable entity reads as zero, whatever the field. A caller cannot tell that from a
  // stored zero, so an index that may be out of range needs its own check; first point 0, for
  // instance, is also a valid point index.
  T value{};
  m_entities.Access(entity, [&](EntityRecord& r) { value = static_cast<T>(fn(r)); });
  return value;
}

template <typename Fn>
int CHALVDoc::UpdateEntity(std::int32_t entity, Fn&& fn) {
  // The record is changed in place, so a copy is taken first to give the selection notice both
  // states. Nothing here sets the modified flag or moves the geometry stamp; a setter whose field
  // needs these does so after a result of 1.
  return m_entities.Access(entity, [&](EntityRecord& r) {
           const EntityRecord before = r;
           fn(r);
           NoteSelectionChange(entity, before, r);
         })
             ? 1
             : 0;
}

std::int32_t CHALVDoc::GetEntityColor(std::int32_t entity) const {
  return ReadEntityField<std::int32_t>(entity, [](const EntityRecord& r) { return r.color; });
}

int CHALVDoc::SetEntityColor(std::int32_t entity, std::int32_t color) {
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.color = color; })) return 0;
  SetModifiedFlag();
  return 1;
}

double CHALVDoc::GetEntityThickness(std::int32_t entity) const {
  return ReadEntityField<double>(entity, [](const EntityRecord& r) { return r.lineThickness; });
}

int CHALVDoc::SetEntityThickness(std::int32_t entity, double thickness) {
  return UpdateEntity(entity, [&](EntityRecord& r) { r.lineThickness = static_cast<float>(thickness); });
}

double CHALVDoc::GetEntityLineScale(std::int32_t entity) const {
  return ReadEntityField<double>(entity, [](const EntityRecord& r) { return r.lineScale; });
}

int CHALVDoc::SetEntityLineScale(std::int32_t entity, double scale) {
  return UpdateEntity(entity, [&](EntityRecord& r) { r.lineScale = static_cast<float>(scale); });
}

std::int32_t CHALVDoc::GetEntityFirstPoint(std::int32_t entity) const {
  return ReadEntityField<std::int32_t>(entity, [](const EntityRecord& r) { return r.firstPoint; });
}

std::int32_t CHALVDoc::GetEntityStringId(std::int32_t entity) const {
  return ReadEntityField<std::int32_t>(entity, [](const EntityRecord& r) { return r.stringId; });
}

std::int16_t CHALVDoc::GetEntityGroup(std::int32_t entity) const {
  return ReadEntityField<std::int16_t>(entity, [](const EntityRecord& r) { return r.group; });
}

int CHALVDoc::SetEntityGroup(std::int32_t entity, std::int16_t group) {
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.group = group; })) return 0;
  SetModifiedFlag();
  return 1;
}

std::int16_t CHALVDoc::GetEntitySolid(std::int32_t entity) const {
  return ReadEntityField<std::int16_t>(entity, [](const EntityRecord& r) { return r.solid; });
}

int CHALVDoc::SetEntitySolid(std::int32_t entity, std::int16_t solid) {
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.solid = solid; })) return 0;
  SetModifiedFlag();
  return 1;
}

std::uint16_t CHALVDoc::GetEntityMaterial(std::int32_t entity) const {
  return ReadEntityField<std::uint16_t>(entity, [](const EntityRecord& r) { return r.material; });
}

int CHALVDoc::SetEntityMaterial(std::int32_t entity, std::uint16_t material) {
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.material = material; })) return 0;
  SetModifiedFlag();
  return 1;
}

int CHALVDoc::SetEntityTexture(std::int32_t entity, const TextureDescriptor& texture, std::int32_t stringId) {
  unsigned type = 0;
  if (!UpdateEntity(entity, [&](EntityRecord& r) {
        r.texture = texture;
        r.stringId = stringId;
        // The type is picked up inside the update because the background check needs it and the
        // record is already at hand, which saves a second table access.
        type = r.entityType;
      }))
    return 0;
  // The views' shaded pictures show the old texture until they are made again.
  InvalidateBackgroundFor(type, false);
  SetModifiedFlag();
  return 1;
}

// Unlike SetEntityTexture, this keeps the record's string id, so whatever string the entity refers
// to stays attached.
int CHALVDoc::SetEntityTextureData(std::int32_t entity, const TextureDescriptor& texture) {
  unsigned type = 0;
  if (!UpdateEntity(entity, [&](EntityRecord& r) {
        r.texture = texture;
        type = r.entityType;
      }))
    return 0;
  InvalidateBackgroundFor(type, false);
  SetModifiedFlag();
  return 1;
}

unsigned CHALVDoc::GetEntityType(std::int32_t entity) const {
  return ReadEntityField<unsigned>(entity, [](const EntityRecord& r) { return r.entityType; });
}

int CHALVDoc::SetEntityType(std::int32_t entity, unsigned type) {
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.entityType = static_cast<std::uint8_t>(type); })) return 0;
  if (entity < m_nEntityCount) NoteGeometryChanged(*this);
  SetModifiedFlag();
  // The record keeps only the low byte of the type, so the check uses the same byte: 0x105 is
  // stored, and tested, as 5.
  InvalidateBackgroundFor(type & 0xFF, false);
  return 1;
}

int CHALVDoc::GetEntityPointCount(std::int32_t entity) const {
  return ReadEntityField<int>(entity, [](const EntityRecord& r) { return r.pointCount; });
}

int CHALVDoc::SetEntityPointCount(std::int32_t entity, int count) {
  // The field has 16 bits, so a count of 65536 would be stored as 0. The points themselves and the
  // first index stay as they are.
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.pointCount = static_cast<std::uint16_t>(count); })) return 0;
  if (entity < m_nEntityCount) NoteGeometryChanged(*this);
  SetModifiedFlag();
  return 1;
}

int CHALVDoc::GetEntityLayer(std::int32_t entity) const {
  return ReadEntityField<int>(entity, [](const EntityRecord& r) { return r.layer; });
}

int CHALVDoc::SetEntityLayer(std::int32_t entity, int layer) {
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.layer = static_cast<std::uint8_t>(layer); })) return 0;
  SetModifiedFlag();
  return 1;
}

int CHALVDoc::GetEntityFlags(std::int32_t entity) const {
  return ReadEntityField<int>(entity, [](const EntityRecord& r) { return r.mark; });
}

int CHALVDoc::SetEntityFlags(std::int32_t entity, int flags) {
  // Replaces the whole mark byte, other bits included: a selected entity with mark 0x01 that is
  // given 0x80 ends as 0x80 and is no longer selected. OrEntityFlags would give 0x81. Neither call
  // sets the document's modified flag.
  return UpdateEntity(entity, [&](EntityRecord& r) { r.mark = static_cast<std::uint8_t>(flags); });
}

int CHALVDoc::OrEntityFlags(std::int32_t entity, int flags) {
  return UpdateEntity(entity, [&](EntityRecord& r) { r.mark = static_cast<std::uint8_t>(r.mark | flags); });
}

int CHALVDoc::GetEntitySmooth(std::int32_t entity) const {
  return ReadEntityField<int>(entity, [](const EntityRecord& r) { return r.smooth; });
}

int CHALVDoc::SetEntitySmooth(std::int32_t entity, int smooth) {
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.smooth = static_cast<std::uint8_t>(smooth); })) return 0;
  SetModifiedFlag();
  return 1;
}

int CHALVDoc::SetEntityFilled(std::int32_t entity, int filled) {
  if (!UpdateEntity(entity, [&](EntityRecord& r) { r.filled = static_cast<std::uint8_t>(filled); })) return 0;
  SetModifiedFlag();
  return 1;
}

int CHALVDoc::GetEntityLineType(std::int32_t entity) const {
  return ReadEntityField<int>(entity, [](const EntityRecord& r) { return r.lineType; });
}

int CHALVDoc::SetEntityLineType(std::int32_t entity, int lineType) {
  return UpdateEntity(entity, [&](EntityRecord& r) { r.lineType = static_cast<std::int8_t>(lineType); });
}

// ---- Runs of points ---------------------------------------------------------------

bool CHALVDoc::PreparePointRange(std::int32_t first, std::int32_t count, bool growOnlyWhenFull) {
  if (m_wStoreStatus != 0) return false;
  if (first < 0 || count < 0) return false;
  const std::int64_t end = static_cast<std::int64_t>(first) + count;
  const std::int64_t capacity = m_points.Capacity();
  // A run grows the table as soon as it would reach the last place, a single appended point only
  // when it would pass it. With capacity 1000, a run of 10 from 990 ends at 1000 and adds a block;
  // with growOnlyWhenFull it fits as it is.
  const bool grow = growOnlyWhenFull ? end > capacity : end >= capacity;
  // One operation adds at most one block.
  if (end > capacity + PointTable::kPerBlock) return false;
  if (grow && !m_points.AddBlock(m_wStoreStatus)) return false;
  return end <= m_points.Capacity();
}

void CHALVDoc::GetPoints(PointRecord* out, std::int32_t count, std::int32_t first) const {
  if (count <= 0) return;
  std::int32_t from = 0;
  std::int32_t to = 0;
  // The limit is the table's capacity, not the number of points in use, so places beyond
  // m_nPointCount are read as they stand.
  if (!ClipRange(first, count, m_points.Capacity(), from, to)) {
    std::fill_n(out, count, PointRecord{});
    return;
  }
  // Only the points outside the table read as zero; the rest are copied.
  std::fill_n(out, from - first, PointRecord{});
  m_points.Read(from, to - from, out + (from - first));
  std::fill(out + (to - first), out + count, PointRecord{});
}

int CHALVDoc::PutPoints(const PointRecord* points, std::int32_t count, std::int32_t first, int keepW) {
  if (!PreparePointRange(first, count, false)) return 0;
  m_points.ForEach(first, count, [&](PointRecord& r, std::int32_t i) {
    r = points[i - first];
    if (!keepW) r.w = 0.0;
    return true;
  });
  NoteGeometryChanged(*this);
  SetModifiedFlag();
  // Finding the owner scans the entities from the start, so it is done only when shading is on and
  // the result can matter.
  if (ShadingModeOn()) {
    const std::int32_t owner = FindPointOwner(first);
    if (owner >= 0) InvalidateBackgroundFor(GetEntityType(owner), true);
  }
  return 1;
}

std::int32_t CHALVDoc::FindPointOwner(std::int32_t point) const {
  // The last entity with points before the first one whose points start
  // above the point. Entities without points (grid headers) own none, so
  // they are stepped over.
  std::int32_t owner = -1;
  // The early stop relies on first points rising with the entity index. For starts 0, -1, 4, 9 and
  // point 6, the scan takes entity 0, steps over 1, takes 2 and stops at 3, giving 2. Point counts
  // are not looked at, so a point behind the last entity's own run still yields that entity.
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t i) {
    if (r.firstPoint > point) return false;
    if (r.firstPoint >= 0) owner = i;
    return true;
  });
  return owner;
}

void CHALVDoc::GetPointsRelative(PointRecord* out, std::int32_t count, std::int32_t first) const {
  for (std::int32_t i = 0; i < count; ++i) {
    PointRecord p{};
    if (m_points.InRange(first + i)) m_points.Read(first + i, 1, &p);
    // The origin is subtracted even from a point outside the table, which therefore reads as minus
    // the origin rather than zero. Only x, y and z are set; w and flag in out keep their earlier
    // values.
    out[i].x = p.x - m_origin[0];
    out[i].y = p.y - m_origin[1];
    out[i].z = p.z - m_origin[2];
  }
}

int CHALVDoc::PutPointsRelative(const PointRecord* points, std::int32_t count, std::int32_t first, int keepW) {
  if (!PreparePointRange(first, count, false)) return 0;
  m_points.ForEach(first, count, [&](PointRecord& r, std::int32_t i) {
    const PointRecord& p = points[i - first];
    // The fields are set one by one, so the flag already in the table stays, whereas PutPoints
    // replaces it with the caller's.
    r.x = p.x + m_origin[0];
    r.y = p.y + m_origin[1];
    r.z = p.z + m_origin[2];
    r.w = keepW ? p.w : 0.0;
    return true;
  });
  NoteGeometryChanged(*this);
  SetModifiedFlag();
  return 1;
}

template <typename Make>
int CHALVDoc::AppendPointRun(std::int32_t count, Make&& make) {
  // A refused run leaves the point count unchanged. On success the count rises only after the
  // points are written, and the geometry stamp stays, since appended points do not alter existing
  // ones.
  if (!PreparePointRange(m_nPointCount, count, false)) return 0;
  const std::int32_t first = m_nPointCount;
  m_points.ForEach(first, count, [&](PointRecord& r, std::int32_t i) {
    r = make(i - first);
    return true;
  });
  m_nPointCount += count;
  SetModifiedFlag();
  return 1;
}

int CHALVDoc::AppendPoints(const PointRecord* points, std::int32_t count, int keepW) {
  return AppendPointRun(count, [&](std::int32_t i) {
    PointRecord p = points[i];
    if (!keepW) p.w = 0.0;
    return p;
  });
}

int CHALVDoc::AppendPointsXYZ(const double* x, const double* y, const double* z, std::int32_t count) {
  return AppendPointRun(count, [&](std::int32_t i) { return PointRecord{x[i], y[i], z[i], 0.0, 0}; });
}

int CHALVDoc::AppendPointsXYZFlags(const double* x, const double* y, const double* z, const std::uint8_t* flags,
                                   std::int32_t count) {
  return AppendPointRun(count, [&](std::int32_t i) { return PointRecord{x[i], y[i], z[i], 0.0, flags[i]}; });
}

int CHALVDoc::AppendPointsXYZFloat(const float* x, const float* y, const float* z, std::int32_t count) {
  return AppendPointRun(count, [&](std::int32_t i) { return PointRecord{x[i], y[i], z[i], 0.0, 0}; });
}

int CHALVDoc::AppendPoint(double x, double y, double z, double w, std::uint8_t flag) {
  // Passing true lets a single point take the very last place before a new block is added.
  if (!PreparePointRange(m_nPointCount, 1, true)) return 0;
  const PointRecord p{x, y, z, w, flag};
  m_points.Write(m_nPointCount, 1, &p);
  ++m_nPointCount;
  return 1;
}

// ---- Points of one entity -------------------------------------------------------

void CHALVDoc::GetEntityPoints(std::int32_t entity, PointRecord* points, std::int32_t& count,
                               std::int32_t maxPoints) const {
  EntityRecord r;
  GetEntityRecord(entity, r);
  // The inner max keeps the upper bound from falling below 0, which clamp does not allow. An
  // entity with 500 points and a maxPoints of 200 delivers its first 200, and count tells the
  // caller so.
  count = std::clamp<std::int32_t>(r.pointCount, 0, std::max(maxPoints, 0));
  if (r.firstPoint < 0) count = 0;  // a grid header owns no points
  GetPoints(points, count, r.firstPoint);
}

void CHALVDoc::GetEntityPoint(std::int32_t entity, int n, PointRecord& out) const {
  EntityRecord r;
  GetEntityRecord(entity, r);
  // For an n outside the entity, out is left untouched, so a caller that cannot rule this out has
  // to set it beforehand.
  if (r.firstPoint < 0 || n < 0 || n >= r.pointCount) return;
  GetPoints(&out, 1, r.firstPoint + n);
}

void CHALVDoc::GetEntityPointRange(std::int32_t entity, int offset, std::int32_t count, PointRecord* out) const {
  // Offset and count are not compared with the entity's point count. A range that runs past it
  // reads the points of the entities behind, which is why the explode walk first finds the column
  // count that every row has.
  GetPoints(out, count, GetEntityFirstPoint(entity) + offset);
}

void CHALVDoc::GetEntityPointRelative(std::int32_t entity, int n, double* out) const {
  EntityRecord r;
  GetEntityRecord(entity, r);
  if (r.firstPoint < 0 || n < 0 || n >= r.pointCount) return;
  PointRecord p;
  GetPointsRelative(&p, 1, r.firstPoint + n);
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

void CHALVDoc::GetGridColumn(std::int32_t header, int column, PointRecord* points, std::int32_t& count) const {
  count = 0;
  const int rows = GetEntityPointCount(header);
  // The header's point count is its number of rows, and the rows are the entities directly after
  // it. The caller's buffer needs room for that many points, and column must exist in each row.
  // The count returned is smaller when the document ends before the last row.
  for (std::int32_t row = header + 1; row <= header + rows && row < m_nEntityCount; ++row) {
    GetPoints(&points[count++], 1, GetEntityFirstPoint(row) + column);
  }
}

void CHALVDoc::GetGridCellPolygon(PointRecord* points, std::int32_t& count, std::int32_t row, int column) const {
  PointRecord lower[2];  // (row, column), (row, column + 1)
  PointRecord upper[2];  // (row + 1, column), (row + 1, column + 1)
  // Row and row + 1 must both be rows of the same grid, so callers stop one row before the last.
  GetPoints(lower, 2, GetEntityFirstPoint(row) + column);
  GetPoints(upper, 2, GetEntityFirstPoint(row + 1) + column);
  // Round the cell; each flag becomes the hidden mark of the edge leaving it
  // (a set bit hides that edge).
  PointRecord corner[4] = {lower[0], lower[1], upper[1], upper[0]};
  // Bit 0 of a point's flag belongs to the edge towards the next column, bit 1 to the edge towards
  // the same column of the row before. If upper[0].flag is 3, corners 2 and 3 both get 1, hiding
  // the top edge and the one back to the start.
  corner[0].flag = lower[0].flag & 1;         // (r, c) -> (r, c + 1)
  corner[1].flag = (upper[1].flag >> 1) & 1;  // (r, c + 1) -> (r + 1, c + 1)
  corner[2].flag = upper[0].flag & 1;         // (r + 1, c + 1) -> (r + 1, c)
  corner[3].flag = (upper[0].flag >> 1) & 1;  // (r + 1, c) -> (r, c)
  count = 0;
  points[count++] = corner[0];
  for (int i = 1; i < 4; ++i) {
    const PointRecord& last = points[count - 1];
    // A corner equal to the one kept before it is dropped, so a cell with one collapsed edge can
    // become a triangle. The first corner is repeated at the end, so count runs from 2, when all
    // four coincide, to 5, and the buffer needs five places.
    if (corner[i].x == last.x && corner[i].y == last.y && corner[i].z == last.z) continue;
    points[count++] = corner[i];
  }
  points[count++] = corner[0];
}


// Gives null without an application, main window or active child view. The explode walk then falls
// back on a plan view of its own.
CHALVView* CHALVDoc::ActiveDrawingView() const {
  const CHALVApp* app = HalvApp();
  CHALVView* view = app && app->m_pMainWnd ? app->m_pMainWnd->GetActiveChildView() : nullptr;
  // Another drawing's view is no view of this one.
  return view && view->GetDocument() == this ? view : nullptr;
}
