// The dispatch's cases of the point moves: Point Move, Move Point(s) and
// Hammer.

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"
#include "document/pointmoves.h"

namespace dispatchcases {

// The command copies what it moves: a move that took nothing gives the step back.
int MovePoint(DispatchCall& call) {
  std::int32_t copied = 0;
  const int result = CHALVCmdExec(&call.doc).MovePoint(call.commandId, call.points(), call.count, &copied);
  if (copied == 0) call.undoSaved = 0;
  return result;
}

// From the point the user grabbed to the entered drop point: every marked
// point of the selection when the grabbed one is marked, else that point.
int MovePointsOnSelection(DispatchCall& call) {
  if (call.count < 1) {
    call.undoSaved = 0;
    call.doc.m_engine.quietFailure = true;
    return 0;
  }
  PointRecord points[2] = {call.doc.m_dragPick.edit.slot[0], call.points()[call.count - 1]};
  std::int32_t copied = 0;
  CHALVCmdExec exec(&call.doc);
  const int result = IsGrabbedPointMarked(call.doc) ? exec.MovePointsOfSelection(points[0], points[1], &copied)
                                                    : exec.MovePoint(call.commandId, points, 2, &copied);
  if (copied == 0) call.undoSaved = 0;
  return result;
}

int Hammer(DispatchCall& call) { return CHALVCmdExec(&call.doc).Hammer(call.points(), call.count); }

}  // namespace dispatchcases
