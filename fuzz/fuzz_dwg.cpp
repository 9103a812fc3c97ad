// The DWG reader over untrusted bytes. A file that reads gives DXF text of
// its release; an AC1012 text that the writer takes gives a DWG file that
// reads again, with as many entity records as the first reading.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "platform/dwgfile.h"

namespace {

std::size_t EntityRecords(const std::string& dxf) {
  const std::size_t begin = dxf.find("\nENTITIES\n");
  const std::size_t end = dxf.find("\nENDSEC\n", begin);
  if (begin == std::string::npos || end == std::string::npos) return 0;
  std::size_t count = 0;
  for (std::size_t at = dxf.find("\n  0\n", begin); at < end; at = dxf.find("\n  0\n", at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string dxf, error;
  if (!platform::DwgToDxf(bytes, dxf, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(dxf.empty());
    return 0;
  }
  FUZZ_CHECK(platform::LooksLikeDwg(bytes));
  FUZZ_CHECK(dxf.ends_with("EOF\n"));
  if (dxf.find("\nAC1012\n") == std::string::npos) return 0;
  std::vector<std::uint8_t> dwg;
  if (!platform::DxfToDwg(dxf, dwg, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(dwg.empty());
    return 0;
  }
  std::string again;
  FUZZ_CHECK(platform::DwgToDxf(dwg, again, error));
  FUZZ_CHECK(EntityRecords(again) == EntityRecords(dxf));
  return 0;
}
