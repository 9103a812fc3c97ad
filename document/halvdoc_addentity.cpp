// Adding entities: the record and point appends, the text of the new
// record, the extents points, and reading a whole entity back.

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/halvapp.h"
#include "frame/curvework.h"
#include "core/entitytypes.h"
#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "dimtext/dimexpand.h"
#include "document/extents.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"
#include "view/draw/symbol.h"

namespace {

// Room of the text buffers the store hands around: a stored text with its
// font suffix and the terminating NUL.
constexpr std::size_t kTextBufferBytes = 260;
// Records an extents expansion may read from the start of the buffer
// whatever the entity's point count (the symbol frame reads four, the
// ellipse and arc set up to index 6 before reading them).
constexpr std::int32_t kExpansionReadsAhead = 8;

bool SamePosition(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool KeepsString(const EntityRecord& r) {
  return EntityTypeHasString(r.entityType) || (IsSurfaceEntityType(r.entityType) && r.texture.bytes[0] != 0);
}

}  // namespace

// ---- Record of a new entity -----------------------------------------------------

EntityRecord CHALVDoc::NewEntityRecord(unsigned type, std::int32_t count) {
  EntityRecord r{};
  const CHALVApp* app = HalvApp();
  r.color = app ? app->m_crCurrentColor : m_crColor;
  r.lineThickness = app ? app->m_fLineBold : static_cast<float>(m_dLineThickness);
  r.lineScale = app ? app->m_fLineScale : static_cast<float>(m_dLineScale);
  r.lineType = static_cast<std::int8_t>(app ? app->m_byLineType : m_nLineType);
  r.filled = m_bFilledWideLine ? 1 : 0;
  r.smooth = 0;  // the application keeps no smooth switch for new entities yet
  r.entityType = static_cast<std::uint8_t>(type);
  r.firstPoint = type == kEntGridHeader ? -1 : m_nPointCount - count - 2;
  r.pointCount = static_cast<std::uint16_t>(count);
  r.layer = static_cast<std::uint8_t>(m_nLayer);
  r.material = m_wMaterial;
  r.serial = m_nSerial;
  if (type != kEntGridRow) ++m_nSerial;
  return r;
}

// ---- Text of a new record ----------------------------------------------------------

std::int32_t CHALVDoc::StoreEntityText(const EntityRecord& record, char* text) {
  if (!KeepsString(record) || !text) return 0;
  // The suffix goes onto a copy: the caller's buffer may hold no more than
  // its own text (a dimension's piece hands over one of just that size).
  std::string stored(text);
  if (EntityTypeHasText(record.entityType)) {
    if (stored.size() > kStoredTextMax) stored.resize(kStoredTextMax);
    if (const CHALVApp* app = HalvApp()) app->AppendTextFontSuffix(stored);
  }
  // An empty text is stored as no text: an empty pool string could never be
  // deleted again, so its id would stay taken for good.
  if (stored.empty()) return 0;
  const std::int32_t id = AddString(stored);
  return id != 0 ? id : -1;
}

void CHALVDoc::TakeBackEntityText(std::int32_t id) {
  if (id > 0) m_textPool.DeleteString(id);
}

// ---- Appends --------------------------------------------------------------------------

int CHALVDoc::AppendEntityRecord(EntityRecord record, char* text, int computeExtents) {
  if (m_wStoreStatus != 0) return 0;
  if (m_nEntityCount >= m_entities.Capacity() && !m_entities.AddBlock(m_wStoreStatus)) return 0;
  record.stringId = 0;
  record.workValue = -1;
  record.workWord = 0;
  const std::int32_t entity = m_nEntityCount;
  const bool withExtents = computeExtents && record.firstPoint != -1;
  // The extents are made from the stored record; without them the record
  // is written once, when its text id is known.
  if (withExtents) m_entities.Write(entity, 1, &record);
  // Everything from the entity's first point goes again when it cannot be
  // completed (its extents or its text).
  const auto dropPoints = [&] {
    if (withExtents) m_nPointCount = std::clamp(record.firstPoint, 0, m_nPointCount);
  };
  if (withExtents && !UpdateEntityExtents(entity, 0, text ? text : "")) {
    dropPoints();
    return 0;
  }
  const std::int32_t id = StoreEntityText(record, text);
  if (id < 0) {
    // A text that the pool refuses fails the append rather than leaving an
    // entity that silently lost its text.
    dropPoints();
    return 0;
  }
  record.stringId = id;
  m_entities.Write(entity, 1, &record);
  ++m_nEntityCount;
  if (m_selectionSummaryValid) m_selectionSummary.Add(entity, record);
  NoteExtentsChanged();
  SetModifiedFlag();
  MarkLayerUsed(record.layer);
  return 1;
}

int CHALVDoc::AppendEntityWithPoints(EntityRecord record, char* text, PointRecord* points, std::int32_t count,
                                     int keepFlags, int clearPointFlags) {
  const std::int32_t workValue = record.workValue;
  const std::int16_t workWord = record.workWord;
  const std::int32_t pointsBefore = m_nPointCount;
  const std::int32_t serialBefore = m_nSerial;
  record.pointCount = static_cast<std::uint16_t>(count);
  record.redoMark = 0;
  record.serial = m_nSerial;
  if (record.entityType != kEntGridRow) ++m_nSerial;
  InvalidateBackgroundFor(record.entityType, false);
  const bool gridHeader = record.entityType == kEntGridHeader;
  record.firstPoint = gridHeader ? -1 : m_nPointCount;
  if (clearPointFlags && points) {
    for (std::int32_t i = 0; i < count; ++i) points[i].flag = 0;
  }
  const bool pointsIn = gridHeader || AppendPoints(points, count, 0);
  if (!pointsIn || !AppendEntityRecord(record, text, 1)) {
    // Nothing stays behind: no unreferenced points, the serial as before.
    m_nPointCount = pointsBefore;
    m_nSerial = serialBefore;
    return 0;
  }
  m_entities.Access(m_nEntityCount - 1, [&](EntityRecord& r) {
    if (keepFlags & 1) r.workValue = workValue;
    if (keepFlags & 2) r.workWord = workWord;
  });
  return 1;
}

int CHALVDoc::AddEntity(unsigned type, PointRecord* points, std::int32_t count, const std::string& text,
                        int clearPointFlags) {
  InvalidateBackgroundFor(type, false);
  const bool gridHeader = type == kEntGridHeader;
  const std::int32_t pointsBefore = m_nPointCount;
  const std::int32_t serialBefore = m_nSerial;
  if (!gridHeader) {
    if (count < 0 || count > kMaxEntityPoints || (count > 0 && !points)) return 0;
    if (type == kEntPlane && count > 0 && !SamePosition(points[0], points[count - 1])) {
      // An open ring is stored closed; the buffer holds one point more only
      // below its size.
      if (count == kMaxEntityPoints) return 0;
      points[count] = points[0];
      ++count;
    }
    if (clearPointFlags) {
      for (std::int32_t i = 0; i < count; ++i) points[i].flag = 0;
    }
    if (ExpandsForExtents(type)) {
      if (!AppendPoints(points, count, 0)) return 0;
      if (!AppendExtentsPoints(type, points, count, text)) {
        m_nPointCount = pointsBefore;
        return 0;
      }
    } else {
      // Points taken as they are: the extents come first and go into the
      // same run, which grows the table exactly when the points and then
      // the two extents points appended one by one would.
      const Extents extents = ExtentsOf(points, GeometryPointCount(type, count));
      if (!PreparePointRange(m_nPointCount, count + 2, true)) return 0;
      const std::int32_t first = m_nPointCount;
      m_points.ForEach(first, count + 2, [&](PointRecord& r, std::int32_t i) {
        const std::int32_t n = i - first;
        r = n < count ? points[n] : n == count ? extents.min : extents.max;
        r.w = 0.0;
        return true;
      });
      m_nPointCount += count + 2;
      SetModifiedFlag();
    }
  } else if (count < 0 || count > 0xFFFF) {
    return 0;
  }
  EntityRecord record = NewEntityRecord(type, count);
  char buffer[kTextBufferBytes];
  const std::size_t length = std::min(text.size(), kTextBufferBytes - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  if (!AppendEntityRecord(record, buffer, 0)) {
    m_nPointCount = pointsBefore;
    m_nSerial = serialBefore;
    return 0;
  }
  return 1;
}

// ---- Extents ------------------------------------------------------------------------------

void CHALVDoc::ExpandForExtents(unsigned type, PointRecord* buffer, std::int32_t& count,
                                const std::string& text) const {
  int n = count;
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      ExpandEllipse(static_cast<int>(type), buffer, n, kExtentsStepsPerHalfTurn);
      break;
    case kEntCurve:
      ExpandSplineCurve(buffer, n, nullptr, kExtentsCurveBudget);
      break;
    case kEntBezier:
      ExpandBezierPoints(buffer, n, kExtentsBezierPoints);
      break;
    case kEntBezierCurve:
      ExpandBezierChain(buffer, n, kExtentsBezierPoints);
      break;
    case kEntCircleArc:
      ExpandArc(buffer, n, kExtentsStepsPerHalfTurn);
      break;
    case kEntSymbol:
      n = 4;
      ExpandSymbolFrame(buffer, n);
      break;
    default:
      if (type >= kEntDimFirst && type <= kEntDimLast) {
        n = ExpandDimensionEntity(this, type, text, buffer, n);
        break;
      }
      // Hatches and arrows drop their last points, which are no geometry.
      n = GeometryPointCount(type, n);
      break;
  }
  count = std::max(n, 0);
}

int CHALVDoc::AppendExtentsPoints(unsigned type, PointRecord* points, std::int32_t count, const std::string& text) {
  // A curve's box is kept with its defining points, for the entity about to
  // be appended.
  CurveExpansionNote note(m_curveExtents, m_nEntityCount, type, points, count);
  ExpandForExtents(type, points, count, text);
  const Extents extents = ExtentsOf(points, count);
  note.Keep(extents.min, extents.max, count);
  const bool minAdded = AppendPoint(extents.min.x, extents.min.y, extents.min.z, 0.0, 0) != 0;
  return minAdded && AppendPoint(extents.max.x, extents.max.y, extents.max.z, 0.0, 0) ? 1 : 0;
}

int CHALVDoc::UpdateEntityExtents(std::int32_t entity, int rewrite, const char* text) {
  EntityRecord r;
  GetEntityRecord(entity, r);
  if (r.firstPoint < 0) return 0;
  NoteExtentsChanged();
  // An entity being appended has no counted state yet to outdate.
  if (entity < m_nEntityCount) NoteGeometryChanged(*this);
  if (r.entityType == kEntSymbol && rewrite) {
    UpdateSymbolExtents(entity);
    return 1;
  }
  Extents extents;
  if (ExpandsForExtents(r.entityType)) {
    // The expansions write every point they give before reading it, and read
    // no further than the entity's points or the first kExpansionReadsAhead
    // records (a symbol is read as four points whatever its count). So only
    // those are set, not the whole block.
    PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
    if (!buffer.IsValid()) return 0;
    std::int32_t count = std::min<std::int32_t>(r.pointCount, buffer.capacity());
    if (count < kExpansionReadsAhead) {
      std::memset(static_cast<void*>(buffer.data() + count), 0,
                  sizeof(PointRecord) * static_cast<std::size_t>(kExpansionReadsAhead - count));
    }
    GetPoints(buffer.data(), count, r.firstPoint);
    int expanded = 0;
    if (!m_curveExtents.Find(entity, r.entityType, buffer.data(), count, extents.min, extents.max, expanded)) {
      CurveExpansionNote note(m_curveExtents, entity, r.entityType, buffer.data(), count);
      std::string stored;
      if (text) stored = text;
      else if (r.entityType >= kEntDimFirst && r.entityType <= kEntDimLast) GetStringCString(stored, r.stringId);
      ExpandForExtents(r.entityType, buffer.data(), count, stored);
      extents = ExtentsOf(buffer.data(), count);
      note.Keep(extents.min, extents.max, count);
    }
  } else {
    // Points taken as they are are read straight from the table, so an
    // entity of any size gets its true extents.
    std::int32_t from = 0;
    std::int32_t to = 0;
    const std::int32_t n = GeometryPointCount(r.entityType, r.pointCount);
    from = std::max(r.firstPoint, 0);
    to = std::min(r.firstPoint + n, m_points.Capacity());
    if (from < to) {
      m_points.ForEach(from, to - from, [&](PointRecord& p, std::int32_t) {
        extents.Add(p);
        return true;
      });
    }
  }
  if (rewrite) {
    const PointRecord corners[2] = {extents.min, extents.max};
    return PutPoints(corners, 2, r.firstPoint + r.pointCount, 0);
  }
  const bool minAdded = AppendPoint(extents.min.x, extents.min.y, extents.min.z, 0.0, 0) != 0;
  return minAdded && AppendPoint(extents.max.x, extents.max.y, extents.max.z, 0.0, 0) ? 1 : 0;
}

void CHALVDoc::UpdateSymbolExtents(std::int32_t entity) {
  EntityRecord r;
  GetEntityRecord(entity, r);
  if (r.entityType != kEntSymbol || r.firstPoint < 0 || r.pointCount < kSymbolFramePoints) return;
  std::string fileName;
  GetStringCString(fileName, r.stringId);
  SymbolRecord cached{};
  if (fileName.empty() || !FindSymbol(fileName, cached)) return;
  std::vector<PointRecord> points(r.pointCount);
  GetPoints(points.data(), r.pointCount, r.firstPoint);
  PointRecord min{1e30, 1e30, 1e30, 0.0, 0};
  PointRecord max{-1e30, -1e30, -1e30, 0.0, 0};
  PointRecord corners[kSymbolFramePoints] = {};
  AccumulateSymbolExtents(*this, points.data(), r.pointCount, r, fileName, min, max, corners);
  // A definition with nothing to measure gives no frame: the insert keeps
  // the one it has rather than taking an empty box.
  if (min.x > max.x || min.y > max.y || min.z > max.z) return;
  for (PointRecord& c : corners) c.flag = 0;
  PutPoints(corners, kSymbolFramePoints, r.firstPoint, 0);
  min.flag = max.flag = 0;
  const PointRecord extents[2] = {min, max};
  PutPoints(extents, 2, r.firstPoint + r.pointCount, 0);
  NoteExtentsChanged();
}

// ---- Reading an entity back ------------------------------------------------------------------

void CHALVDoc::GetEntity(std::int32_t entity, EntityRecord& record, PointRecord* points, char* text,
                         std::int32_t* length) const {
  GetEntityRecord(entity, record);
  GetEntityContents(record, points, text, length);
}

void CHALVDoc::GetEntityContents(const EntityRecord& record, PointRecord* points, char* text,
                                 std::int32_t* length) const {
  if (record.firstPoint == -1) return;
  if (points) GetPoints(points, record.pointCount, record.firstPoint);
  if (!length || !text) return;
  if (record.stringId == 0) {
    *length = 0;
    text[0] = '\0';
    return;
  }
  char whole[kTextBufferBytes] = {};
  const int n = GetStringChars(whole, record.stringId, 0);
  *length = std::clamp(*length, 0, n);
  std::memcpy(text, whole, static_cast<std::size_t>(*length));
  text[*length] = '\0';
}

int CHALVDoc::GetEntityExtents(std::int32_t entity, PointRecord& min, PointRecord& max) const {
  EntityRecord r;
  GetEntityRecord(entity, r);
  return GetEntityExtents(r, min, max);
}

int CHALVDoc::GetEntityExtents(const EntityRecord& r, PointRecord& min, PointRecord& max) const {
  if (r.entityType == kEntGridHeader || r.firstPoint < 0) return 0;
  PointRecord corners[2];
  GetPoints(corners, 2, r.firstPoint + r.pointCount);
  min = corners[0];
  max = corners[1];
  return 1;
}

int CHALVDoc::AddPolyline(PointRecord* points, std::int32_t count) {
  return AddEntity(kEntVector, points, count, std::string(), 1);
}
