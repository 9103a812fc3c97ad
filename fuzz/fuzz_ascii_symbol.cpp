// The text format's symbol definition reader: a definition it builds passes
// the checks every definition block passes before the symbol cache takes
// it, and its used size is what its records take.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "document/halvdoc.h"
#include "files/asciiread.h"
#include "fuzzsupport.h"
#include "platform/memory/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  CHALVDoc doc;
  doc.ResetDocument();
  ascii::AsciiMemorySource in(std::string_view(reinterpret_cast<const char*>(data), size));
  CHALVRetrieveAscii reader(doc);
  SymbolCacheRecord out;
  if (!reader.ReadSymbol(out, in)) {
    FUZZ_CHECK(out.block == nullptr);
    return 0;
  }
  FUZZ_CHECK(out.block != nullptr);
  FUZZ_CHECK(out.size <= platform::MemSize(out.block));
  {
    platform::MemLockGuard<std::uint8_t> bytes(out.block);
    const std::span<const std::uint8_t> block(bytes.get(), out.size);
    FUZZ_CHECK(symbolblock::Validate(block));
    std::size_t used = symbolblock::kFixedBytes;
    symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView& r) {
      used += symbolblock::RecordBytes(r.text.size(), r.pointCount);
      return true;
    });
    FUZZ_CHECK(used == out.size);
  }
  platform::MemFree(out.block);
  return 0;
}
