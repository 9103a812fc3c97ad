#pragma once
// The drawing's tables as bytes, with the counters that say what changed:
// a preview or a failed command must leave them exactly as they were.

#include <cstdint>
#include <string>
#include <vector>

#include "document/halvdoc.h"

namespace testsupport {

struct TableBytes {
  explicit TableBytes(const CHALVDoc& doc)
      : entityCount(doc.GetEntityCount()),
        pointCount(doc.GetPointCount()),
        serial(doc.GetSerialCounter()),
        lastUsedTextByte(doc.Strings().GetLastUsedByte()),
        extentsStamp(doc.ExtentsStamp()),
        undoSteps(doc.m_nUndoSteps),
        storeStatus(doc.GetStoreStatus()),
        modified(doc.IsModified()) {
    Append(doc.Entities(), entities);
    Append(doc.Points(), points);
  }
  bool operator==(const TableBytes&) const = default;
  // The same records and counts, whatever the extents stamp says.
  bool SameTablesAs(const TableBytes& other) const {
    TableBytes restamped = other;
    restamped.extentsStamp = extentsStamp;
    return *this == restamped;
  }

  std::int32_t entityCount;
  std::int32_t pointCount;
  std::int32_t serial;
  std::int32_t lastUsedTextByte;
  std::uint64_t extentsStamp;
  std::int32_t undoSteps;
  std::uint16_t storeStatus;
  bool modified;
  std::string entities;
  std::string points;

 private:
  template <typename Record, std::int32_t kPerBlock, std::int32_t kMaxBlocks>
  static void Append(const RecordBlockTable<Record, kPerBlock, kMaxBlocks>& table, std::string& out) {
    std::vector<Record> all(static_cast<std::size_t>(table.Capacity()));
    if (!all.empty()) table.Read(0, table.Capacity(), all.data());
    out.assign(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(Record));
  }
};

}  // namespace testsupport
