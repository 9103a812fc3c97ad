// The keyboard file HV97KEY.SYS. Whatever it holds, the reader reserves
// nothing from its count, takes at most one entry a line, and what it took
// writes and reads back the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzzsupport.h"
#include "ui/options/keyfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = ParseKeyboardFile(text);
  FUZZ_CHECK(read.has_value() == !text.empty());
  if (!read) return 0;
  FUZZ_CHECK(read->entries.size() <= text.size() / 6 + 1);
  const auto again = ParseKeyboardFile(FormatKeyboardFile(read->entries));
  FUZZ_CHECK(again && again->entries == read->entries && again->skippedLines == 0 && !again->shortFile);
  return 0;
}
