// The old binary reader's symbol reading: an accepted file gives a block
// that validates and walks to its closing record, and no entity enters the
// document.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/halvdoc.h"
#include "files/oldbinary.h"
#include "files/tagstream.h"
#include "fuzzsupport.h"
#include "platform/memory/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  CHALVDoc doc;
  MemoryTagSource in(std::span<const std::uint8_t>(data, size));
  SymbolCacheRecord symbol;
  if (!CHALVRetrieveBinary(doc).ReadSymbol(symbol, in)) {
    FUZZ_CHECK(symbol.block == nullptr);
    return 0;
  }
  const platform::MemBlockOwner owned(symbol.block);
  {
    const platform::MemLockGuard<const std::uint8_t> bytes(owned.get());
    FUZZ_CHECK(bytes.get() != nullptr && symbol.size <= platform::MemSize(owned.get()));
    const std::span<const std::uint8_t> block(bytes.get(), symbol.size);
    FUZZ_CHECK(symbolblock::Validate(block));
    std::size_t records = 0;
    symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView&) { return ++records, true; });
    FUZZ_CHECK(records <= symbol.size / sizeof(EntityRecord));
  }
  FUZZ_CHECK(doc.GetEntityCount() == 0);
  return 0;
}
