// XYZ point files from outside, in each of the four modes (chosen by the
// first byte). A file with a number out of range is refused with its line
// and leaves the drawing empty.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/halvdoc.h"
#include "exchange/import.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::FuzzApp& fuzz = fuzzsupport::Application();
  const int mode = size > 0 ? 1 + data[0] % 4 : 1;
  const std::string path = fuzz.dir.Write("input.xyz", std::span<const std::uint8_t>(data, size));
  CHALVDoc doc;
  doc.m_dDrawingUnit = 1.0;
  CHVImport import(&doc);
  if (import.ImportXyzFile(path, mode, 0.5) != 1) {
    FUZZ_CHECK(doc.GetEntityCount() == 0);
    FUZZ_CHECK(!import.LastError().empty());
  }
  return 0;
}
