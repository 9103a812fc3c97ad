// Whole drawing files through the call File Open makes. A drawing that
// opens, in whole or (damaged) in part, must save and open again with the
// same number of entities.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/halvdoc.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::FuzzApp& fuzz = fuzzsupport::Application();
  const std::string path = fuzz.dir.Write("input.hv", std::span(data, size));
  CHALVDoc doc;
  if (!doc.OnOpenDocument(path.c_str())) return 0;
  const std::int32_t entities = doc.GetEntityCount();

  const std::string again = fuzz.dir.File("saved.hv");
  FUZZ_CHECK(doc.OnSaveDocument(again.c_str()) == 1);
  CHALVDoc reopened;
  FUZZ_CHECK(reopened.OnOpenDocument(again.c_str()) == 1);
  FUZZ_CHECK(reopened.GetEntityCount() == entities);
  return 0;
}
