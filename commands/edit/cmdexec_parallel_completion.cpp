// The completion of the parallel copies and of the tick marks.

#include "commands/create/cmdsave.h"
#include "commands/edit/cmdexec.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"

namespace {

constexpr std::uint16_t kCmdParallelAtPoint = 10328;
constexpr std::uint16_t kCmdParallelByDistance = 10460;
constexpr std::uint16_t kCmdTickmark = 10606;

}  // namespace

// A builder makes a temporary executor for the document it is handed and returns that call's
// result, so nothing is kept here between commands. Both parallel commands end in ParallelLine,
// whose last argument, 0 or 1, tells them apart.
void RegisterParallelsCompletion() {
  SetCompletionBuilder(kCmdParallelAtPoint, [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    return CHALVCmdExec(&doc).ParallelLine(id, points, count, 0);
  });
  SetCompletionBuilder(kCmdParallelByDistance,
                       [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
                         return CHALVCmdExec(&doc).ParallelLine(id, points, count, 1);
                       });
  // The id is dropped: TickMark needs just the points and their count.
  SetCompletionBuilder(kCmdTickmark, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).TickMark(points, count);
  });
}
