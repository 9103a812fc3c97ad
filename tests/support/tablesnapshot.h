#pragma once
// The drawing's tables as raw bytes, with its modified flag, change stamp
// and undo count: two snapshots are equal only when nothing in the
// drawing changed.

#include <cstring>
#include <string>
#include <vector>

#include "document/halvdoc.h"

namespace testsupport {

struct TableSnapshot {
  std::string entities;
  std::string points;
  std::int32_t lastTextByte = 0;
  bool modified = false;
  std::uint64_t extentsStamp = 0;
  std::int32_t undoSteps = 0;

  bool operator==(const TableSnapshot&) const = default;
};

inline TableSnapshot SnapshotTables(const CHALVDoc& doc) {
  TableSnapshot s;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    s.entities.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  std::vector<PointRecord> points(static_cast<std::size_t>(doc.GetPointCount()));
  if (!points.empty()) doc.GetPoints(points.data(), doc.GetPointCount(), 0);
  s.points.assign(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(PointRecord));
  s.lastTextByte = doc.Strings().GetLastUsedByte();
  s.modified = doc.IsModified();
  s.extentsStamp = doc.ExtentsStamp();
  s.undoSteps = doc.m_nUndoSteps;
  return s;
}

}  // namespace testsupport
