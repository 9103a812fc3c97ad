// The "Contents" stream reader over a drawing stream in memory, as File Open
// runs it. A stream read completely is written again and read into a fresh
// document: the entity count stays. From then on the stream keeps its items:
// the next read and write give a stream of the same size. (The first round
// may change more: the reader keeps only the layer status bits a file may
// set, while a layer the file does not name keeps all its bits from the
// reset.)

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/halvdoc.h"
#include "files/nativeread.h"
#include "files/nativewrite.h"
#include "files/tagstream.h"
#include "fuzzsupport.h"

namespace {

// The document's running command for the length of a read.
class RunningCommand {
 public:
  RunningCommand(CHALVDoc& doc, std::uint16_t command) : doc_(doc), previous_(doc.m_wRunningCommand) {
    doc.m_wRunningCommand = command;
  }
  ~RunningCommand() { doc_.m_wRunningCommand = previous_; }
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

 private:
  CHALVDoc& doc_;
  std::uint16_t previous_;
};

NativeReadStatus ReadInto(CHALVDoc& doc, std::span<const std::uint8_t> bytes) {
  const RunningCommand command(doc, nativeread::kCmdFileOpen);
  MemoryTagSource in(bytes);
  CRetrieveBinary reader(doc);
  return reader.ReadDrawing(in, nullptr, 0);
}

std::vector<std::uint8_t> Write(CHALVDoc& doc) {
  MemoryTagSink out;
  CSaveBinary writer(doc, nullptr, NativeSaveSwitches::FromApp(HalvApp()));
  FUZZ_CHECK(writer.WriteDrawing(out));
  return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  CHALVDoc doc;  // made with the tables of a new drawing
  if (ReadInto(doc, std::span(data, size)) != NativeReadStatus::kComplete) return 0;

  const std::vector<std::uint8_t> first = Write(doc);
  CHALVDoc again;
  FUZZ_CHECK(ReadInto(again, first) == NativeReadStatus::kComplete);
  FUZZ_CHECK(again.GetEntityCount() == doc.GetEntityCount());
  const std::vector<std::uint8_t> second = Write(again);
  CHALVDoc third;
  FUZZ_CHECK(ReadInto(third, second) == NativeReadStatus::kComplete);
  FUZZ_CHECK(third.GetEntityCount() == doc.GetEntityCount());
  // The same items again; numbers may still move in their last bit (the
  // drawing origin and unit are applied to every point on the way in and
  // taken off on the way out).
  FUZZ_CHECK(Write(third).size() == second.size());
  return 0;
}
