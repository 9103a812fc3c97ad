// The text format's extents reader (the drag box of Merge and Insert): an
// accepted file gives one to three handle points and a box of finite
// corners.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/halvdoc.h"
#include "files/asciiread.h"
#include "fuzzsupport.h"

namespace {

bool Finite(const PointRecord& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  CHALVDoc doc;
  doc.ResetDocument();
  ascii::AsciiMemorySource in(std::string_view(reinterpret_cast<const char*>(data), size));
  CHALVRetrieveAscii reader(doc);
  InsertPreviewBlock preview;
  if (!reader.ReadDrawingExtents(in, preview)) return 0;
  FUZZ_CHECK(preview.handleCount >= 1 && preview.handleCount <= 3);
  FUZZ_CHECK(Finite(preview.lower) && Finite(preview.upper));
  for (int i = 0; i < preview.handleCount; ++i) FUZZ_CHECK(Finite(preview.handles[i]));
  return 0;
}
