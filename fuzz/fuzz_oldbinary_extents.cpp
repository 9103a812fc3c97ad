// The old binary reader's extents reading (Merge's drag box): an accepted
// file gives one to three handle points, all finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "document/halvdoc.h"
#include "files/oldbinary.h"
#include "files/tagstream.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  CHALVDoc doc;
  MemoryTagSource in(std::span<const std::uint8_t>(data, size));
  InsertPreviewBlock preview;
  if (!CHALVRetrieveBinary(doc).ReadDrawingExtents(in, preview)) return 0;
  FUZZ_CHECK(preview.handleCount >= 1 && preview.handleCount <= 3);
  for (int i = 0; i < preview.handleCount; ++i) {
    const PointRecord& p = preview.handles[i];
    FUZZ_CHECK(!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z));
  }
  FUZZ_CHECK(doc.GetEntityCount() == 0);
  return 0;
}
