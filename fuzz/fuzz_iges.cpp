// IGES files from outside: the reader and the conversion of every entry
// over the bytes. A file that fails (a fault named by its line) leaves the
// drawing empty.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/halvdoc.h"
#include "exchange/import.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  CHALVDoc doc;
  doc.m_dDrawingUnit = 1.0;
  CHVImport import(&doc);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (import.ImportIgesBytes(bytes, "input.igs") != 1) {
    FUZZ_CHECK(doc.GetEntityCount() == 0);
    FUZZ_CHECK(!import.LastError().empty());
  }
  return 0;
}
