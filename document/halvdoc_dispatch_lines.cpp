// The dispatch's cases of the line edits (ortho, break, conversion, smooth,
// segment) and of the point edits (add, extend, cut, remove, resize).

#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"
#include "document/undostore.h"

namespace {

constexpr std::uint16_t kCmdLineToCurve = 10478;

// The command's first entered point, or the cursor point without one.
PointRecord FirstPoint(const DispatchCall& call) { return call.count > 0 ? call.points()[0] : call.cursor; }

// A command that copies what it changes itself: when it copied nothing,
// the step the dispatch opened for it is given back.
template <typename Run>
int CopyingItself(DispatchCall& call, Run&& run) {
  const std::int32_t copiesBefore = call.doc.UndoTables().entityCount;
  const int result = run(CHALVCmdExec(&call.doc));
  if (call.doc.UndoTables().entityCount == copiesBefore) call.undoSaved = 0;
  return result;
}

}  // namespace

namespace dispatchcases {

int OrthoSelection(DispatchCall& call) { return CHALVCmdExec(&call.doc).OrthoSelection(); }

int BreakLines(DispatchCall& call) { return CHALVCmdExec(&call.doc).BreakLines(); }

int ConvertLineCurve(DispatchCall& call) {
  const bool toCurve = call.commandId == kCmdLineToCurve;
  return CHALVCmdExec(&call.doc).ConvertLineCurve(toCurve ? kEntVector : kEntCurve, toCurve ? kEntCurve : kEntVector);
}

int SmoothLine(DispatchCall& call) { return CHALVCmdExec(&call.doc).SmoothLine(FirstPoint(call)); }

int SegmentLine(DispatchCall& call) {
  const PointRecord point = FirstPoint(call);
  return CopyingItself(call, [&](CHALVCmdExec&& exec) { return exec.SegmentLine(point); });
}

int AddPointToLine(DispatchCall& call) {
  return CopyingItself(call, [&](CHALVCmdExec&& exec) {
    return exec.AddPointToLine(call.commandId, call.points(), call.count);
  });
}

int ExtendLine(DispatchCall& call) {
  return CopyingItself(call, [&](CHALVCmdExec&& exec) {
    return exec.ExtendLine(call.commandId, call.points(), call.count, 0);
  });
}

int CutLine(DispatchCall& call) {
  return CopyingItself(call, [](CHALVCmdExec&& exec) { return exec.CutLine(); });
}

int RemovePointFromLine(DispatchCall& call) {
  return CopyingItself(call, [](CHALVCmdExec&& exec) { return exec.RemovePointFromLine(); });
}

int ResizeSelection(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).ResizeSelection(call.points(), call.count);
}

}  // namespace dispatchcases
