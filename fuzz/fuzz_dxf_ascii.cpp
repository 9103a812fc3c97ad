// DXF files from outside (ascii form): the toolkit's open and the walks of
// every block and space, then the import of what opened into a drawing. A
// damaged file is refused with its message; an import that fails leaves
// the drawing empty.

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/halvdoc.h"
#include "fuzzsupport.h"
#include "fuzz_dxf_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzDxfInput(data, size, false);
  return 0;
}
