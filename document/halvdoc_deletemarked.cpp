// Deleting marked entities and closing the gaps they leave in the entity
// and point tables.

#include <algorithm>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"

namespace {

bool IsMarked(const EntityRecord& r, int mask) { return (r.mark & mask) == mask; }

std::int32_t OwnedPoints(const EntityRecord& r) { return r.firstPoint < 0 ? 0 : r.pointCount + 2; }

}  // namespace

void CHALVDoc::ReleaseEntityLink(const EntityRecord& r, int releaseLinks, bool stringGone) {
  if (releaseLinks && (r.entityType == kEntSymbol || r.entityType == kEntBitmap)) {
    std::string fileName;
    if (!stringGone) GetStringCString(fileName, r.stringId);
    if (r.entityType == kEntSymbol) {
      ReleaseSymbol(fileName);
    } else {
      ReleasePicture(fileName);
    }
  }
}

void CHALVDoc::ReleaseEntity(const EntityRecord& r, int releaseLinks) {
  ReleaseEntityLink(r, releaseLinks, false);
  if (r.stringId > 0) m_textPool.DeleteString(r.stringId);
}

void CHALVDoc::MovePointsDown(std::int32_t from, std::int32_t to, std::int32_t count, PointRecord* buffer) {
  // Written straight into the table (w kept): the compaction must complete
  // even while a store failure refuses growing operations.
  for (std::int32_t done = 0; done < count;) {
    const std::int32_t n = std::min(count - done, static_cast<std::int32_t>(PointWorkBuffer::kCapacity));
    m_points.Read(from + done, n, buffer);
    m_points.Write(to + done, n, buffer);
    done += n;
  }
}

int CHALVDoc::DeleteMarkedEntities(int mask, int releaseLinks) {
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid()) return 0;
  const std::int32_t count = std::min(m_nEntityCount, m_entities.Capacity());
  // The strings of the removed entities go in one compaction at the end;
  // until then a string counts as gone once an earlier entity released it.
  std::vector<std::int32_t> releasedStrings;
  std::vector<bool> stringGone(static_cast<std::size_t>(std::max(m_textPool.GetIdCapacity(), 0)), false);
  const auto release = [&](const EntityRecord& r) {
    const std::int32_t id = r.stringId;
    const bool known = id > 0 && id < m_textPool.GetIdCapacity();
    ReleaseEntityLink(r, releaseLinks, known && stringGone[static_cast<std::size_t>(id)]);
    if (id <= 0) return;
    releasedStrings.push_back(id);
    if (known && m_textPool.IsDeletable(id)) stringGone[static_cast<std::size_t>(id)] = true;
  };
  std::int32_t lastUnmarked = -1;
  for (std::int32_t i = count - 1; i >= 0 && lastUnmarked < 0; --i) {
    EntityRecord r;
    GetEntityRecord(i, r);
    if (!IsMarked(r, mask)) lastUnmarked = i;
  }
  if (lastUnmarked < 0) {
    // Everything goes: empty tables and pool in one step.
    m_nEntityCount = 0;
    m_nPointCount = 0;
    m_textPool.RemoveAllStrings();
    if (releaseLinks) {
      ReleaseAllPictures();
      ReleaseAllSymbols();
    }
  } else {
    // The trailing run of marked entities.
    for (std::int32_t i = lastUnmarked + 1; i < count; ++i) {
      EntityRecord r;
      GetEntityRecord(i, r);
      release(r);
      m_nPointCount = std::max(m_nPointCount - OwnedPoints(r), 0);
    }
    m_nEntityCount = lastUnmarked + 1;
    // Marked entities before the last unmarked one: remove and move down.
    std::int32_t removedEntities = 0;
    std::int32_t removedPoints = 0;
    // Kept entities whose points follow on one another move down as one
    // run, by the same distance, in the order the single moves would take.
    std::int32_t runFrom = 0, runCount = 0, runDistance = 0;
    const auto flushRun = [&] {
      if (runCount > 0 && runDistance > 0) MovePointsDown(runFrom, runFrom - runDistance, runCount, buffer.data());
      runCount = 0;
    };
    // Nothing before the first marked entity moves: it is found in one walk
    // over the table's blocks.
    std::int32_t firstMarked = m_nEntityCount;
    m_entities.ForEach(0, m_nEntityCount, [&](EntityRecord& r, std::int32_t i) {
      if (!IsMarked(r, mask)) return true;
      firstMarked = i;
      return false;
    });
    for (std::int32_t i = firstMarked; i < m_nEntityCount; ++i) {
      EntityRecord r;
      GetEntityRecord(i, r);
      if (IsMarked(r, mask)) {
        release(r);
        ++removedEntities;
        removedPoints += OwnedPoints(r);
        continue;
      }
      if (removedEntities == 0) continue;
      r.group = static_cast<std::int16_t>(r.group & 0x3FFF);
      if (r.firstPoint >= 0) {
        if (runCount == 0 || runDistance != removedPoints || runFrom + runCount != r.firstPoint) {
          flushRun();
          runFrom = r.firstPoint;
          runDistance = removedPoints;
        }
        runCount += OwnedPoints(r);
        r.firstPoint -= removedPoints;
      }
      m_entities.Write(i - removedEntities, 1, &r);
    }
    flushRun();
    m_textPool.DeleteStrings(releasedStrings);
    if (removedEntities > 0) {
      m_nEntityCount -= removedEntities;
      m_nPointCount = std::max(m_nPointCount - removedPoints, 0);
      if (ShadingModeOn()) m_bBackgroundZValid = false;
    }
  }
  InvalidateSelectionSummary();
  NoteExtentsChanged();
  NoteGeometryChanged(*this);
  SetModifiedFlag();
  return UpdateLayerUsage();
}
