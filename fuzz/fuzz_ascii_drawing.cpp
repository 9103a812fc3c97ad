// The text drawing reader over a file in memory, as File Open runs it. A
// drawing read completely is written again and read into a fresh document:
// the read is complete again with the same entity count, and from then on
// the text keeps its records (the next write gives as many lines).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "files/asciiread.h"
#include "files/asciiwrite.h"
#include "fuzzsupport.h"

namespace {

AsciiReadStatus ReadInto(CHALVDoc& doc, std::string_view text) {
  const ScopedValue<std::uint16_t> command(doc.m_wRunningCommand, nativeread::kCmdFileOpen);
  ascii::AsciiMemorySource in(text);
  CHALVRetrieveAscii reader(doc);
  return reader.ReadDrawing(in, nullptr, 0);
}

std::string Write(CHALVDoc& doc) {
  ascii::AsciiStringSink out;
  CHALVSaveAscii writer(doc, nullptr, NativeSaveSwitches::FromApp(HalvApp()));
  FUZZ_CHECK(writer.WriteDrawing(out, false));
  return out.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CHALVDoc doc;
  doc.ResetDocument();
  if (ReadInto(doc, text) != AsciiReadStatus::kComplete) return 0;

  const std::string first = Write(doc);
  CHALVDoc again;
  again.ResetDocument();
  FUZZ_CHECK(ReadInto(again, first) == AsciiReadStatus::kComplete);
  FUZZ_CHECK(again.GetEntityCount() == doc.GetEntityCount());
  const std::string second = Write(again);
  CHALVDoc third;
  third.ResetDocument();
  FUZZ_CHECK(ReadInto(third, second) == AsciiReadStatus::kComplete);
  FUZZ_CHECK(third.GetEntityCount() == doc.GetEntityCount());
  FUZZ_CHECK(std::count(second.begin(), second.end(), '\n') == std::count(first.begin(), first.end(), '\n'));
  return 0;
}
