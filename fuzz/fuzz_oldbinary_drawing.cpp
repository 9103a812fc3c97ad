// The old binary reader's whole-drawing reading over a file in memory, as
// File Open runs it and as Merge runs it at two target points. Every point
// read is finite; a reading is repeatable (the same bytes give the same
// entities); a refused file changes nothing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/commandids.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "files/oldbinary.h"
#include "files/tagstream.h"
#include "fuzzsupport.h"

namespace {

OldBinaryReadStatus ReadInto(CHALVDoc& doc, std::span<const std::uint8_t> bytes, std::uint16_t command,
                             const PointRecord* targets, int targetCount) {
  const ScopedValue<std::uint16_t> running(doc.m_wRunningCommand, command);
  MemoryTagSource in(bytes);
  CHALVRetrieveBinary reader(doc);
  return reader.ReadDrawing(in, targets, targetCount);
}

void CheckFinite(const CHALVDoc& doc) {
  std::vector<PointRecord> points(5000);
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    std::int32_t n = 0;
    doc.GetEntityPoints(i, points.data(), n);
    FUZZ_CHECK(n >= 0 && n <= 5000);
    for (std::int32_t k = 0; k < n; ++k) {
      const PointRecord& p = points[static_cast<std::size_t>(k)];
      FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  const std::span<const std::uint8_t> bytes(data, size);
  CHALVDoc doc;
  const std::int32_t before = doc.GetEntityCount();
  const OldBinaryReadStatus status = ReadInto(doc, bytes, nativeread::kCmdFileOpen, nullptr, 0);
  if (status == OldBinaryReadStatus::kRefused) {
    FUZZ_CHECK(doc.GetEntityCount() == before);
    return 0;
  }
  CheckFinite(doc);
  FUZZ_CHECK(doc.IsModified() == (status != OldBinaryReadStatus::kComplete));

  CHALVDoc again;
  FUZZ_CHECK(ReadInto(again, bytes, nativeread::kCmdFileOpen, nullptr, 0) == status);
  FUZZ_CHECK(again.GetEntityCount() == doc.GetEntityCount());

  const PointRecord targets[2] = {{1, 2, 0, 0, 0}, {11, 2, 0, 0, 0}};
  CHALVDoc merged;
  ReadInto(merged, bytes, kCmdMerge, targets, 2);
  CheckFinite(merged);
  return 0;
}
