#pragma once
// The animation bar's commands that show frames: the four steps (4184 "|<<",
// 4185 "|<", 4189 ">|", 4191 ">>|"), Play (4187) and Run a Walk-Through
// (10659), as cases of the document's dispatch; and the selection's handle
// point put back at the centre of its bounds, which they and leaving the
// animation mode share.

#include <cstdint>

struct DispatchCall;
class CHALVDoc;

namespace dispatchcases {
int StepAnimation(DispatchCall& call);
int PlayAnimation(DispatchCall& call);
int RunWalkThrough(DispatchCall& call);
}  // namespace dispatchcases

// The frame a step command goes to from the current one; -1 for an id that
// is no step.
std::int32_t StepTargetFrame(const CHALVDoc& doc, std::uint16_t id);
// Posts what was asked while the animation played: Close (57602) for a
// close request, Exit (57665) for an exit request; the request is cleared.
void PostDeferredRequest(CHALVDoc& doc);
// The one handle point becomes the centre of the selection's bounds (the
// markers erased before and drawn after).
void CentreSelectionHandle(CHALVDoc& doc);
