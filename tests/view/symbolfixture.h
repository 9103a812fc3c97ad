#pragma once
// Builds symbol definition blocks entry by entry for the symbol tests and
// hands them to a document's symbol cache.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/halvdoc.h"
#include "files/nativeread.h"
#include "platform/memory/memory.h"

namespace symboltest {

inline PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

inline EntityRecord Record(unsigned type, std::int32_t color = 0x02000000) {
  EntityRecord r{};
  r.color = color;
  r.entityType = static_cast<std::uint8_t>(type);
  r.firstPoint = -1;
  r.layer = 1;
  r.lineScale = 1.0f;
  return r;
}

class BlockBuilder {
 public:
  // Extents (0,0,0)-(10,10,0) unless given; handles count 1 to 3.
  explicit BlockBuilder(std::vector<PointRecord> handles, double unitScale = 8.0)
      : bytes_(symbolblock::kRecordsOffset, 0) {
    const PointRecord lower = P(0, 0), upper = P(10, 10);
    std::memcpy(bytes_.data() + symbolblock::kLowerOffset, &lower, sizeof lower);
    std::memcpy(bytes_.data() + symbolblock::kUpperOffset, &upper, sizeof upper);
    std::memcpy(bytes_.data() + symbolblock::kUnitOffset, &unitScale, sizeof unitScale);
    const auto count = static_cast<std::int32_t>(handles.size());
    std::memcpy(bytes_.data() + symbolblock::kHandleCountOffset, &count, sizeof count);
    for (std::size_t i = 0; i < handles.size() && i < 3; ++i)
      std::memcpy(bytes_.data() + symbolblock::kHandlesOffset + i * sizeof(PointRecord), &handles[i],
                  sizeof(PointRecord));
  }

  // An entry; the stored point count is the number of points given, and the
  // record's count too unless it is a grid header (rows).
  BlockBuilder& Add(EntityRecord r, const std::vector<PointRecord>& points, std::string_view text = {},
                    int headerRows = 0) {
    r.pointCount = static_cast<std::uint16_t>(r.entityType == kEntGridHeader ? headerRows : points.size());
    Append(&r, sizeof r);
    Append(text.data(), text.size());
    bytes_.push_back(0);
    const auto n = static_cast<std::uint16_t>(points.size());
    Append(&n, sizeof n);
    Append(points.data(), points.size() * sizeof(PointRecord));
    return *this;
  }

  // The whole block with its closing record.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> b = bytes_;
    b.resize(b.size() + sizeof(EntityRecord), 0);
    return b;
  }

  void Register(CHALVDoc& doc, std::string_view name) const { RegisterBytes(doc, Bytes(), name); }

  static void RegisterBytes(CHALVDoc& doc, const std::vector<std::uint8_t>& b, std::string_view name) {
    platform::MemHandle h = platform::MemAlloc(platform::kMemMoveable, b.size());
    {
      platform::MemLockGuard<std::uint8_t> bytes(h);
      std::memcpy(bytes.get(), b.data(), b.size());
    }
    doc.RegisterSymbol(h, static_cast<std::uint32_t>(b.size()), name);
  }

 private:
  void Append(const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), c, c + n);
  }
  std::vector<std::uint8_t> bytes_;
};

// The points of an insert: four box corners (not read by the walks) and the
// insert points.
inline std::vector<PointRecord> InsertPoints(std::vector<PointRecord> inserts) {
  std::vector<PointRecord> points(4, P(0, 0));
  points.insert(points.end(), inserts.begin(), inserts.end());
  points.resize(5000, P(0, 0));
  return points;
}

}  // namespace symboltest
