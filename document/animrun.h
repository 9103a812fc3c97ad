#pragma once
// The animation bar's commands that show frames: the four steps (4184 "|<<",
// 4185 "|<", 4189 ">|", 4191 ">>|"), Play (4187) and Run a Walk-Through
// (10659), the animation step of a dragged selection and the templates, as
// cases of the document's dispatch; the keyframe recorded after a command;
// and the selection's handle
// point put back at the centre of its bounds, which they and leaving the
// animation mode share.

#include <cstdint>

struct DispatchCall;
class CHALVDoc;

namespace dispatchcases {
int StepAnimation(DispatchCall& call);
int PlayAnimation(DispatchCall& call);
int RunWalkThrough(DispatchCall& call);
// 10628 and 10629: the selection dragged in animation mode takes the
// current animation matrix into its entity matrices.
int RecordAnimationStep(DispatchCall& call);
// 10640 and 10641: the animation saved as a template, a template applied.
int SaveAnimationTemplate(DispatchCall& call);
int ApplyAnimationTemplate(DispatchCall& call);
}  // namespace dispatchcases

// The frame a step command goes to from the current one; -1 for an id that
// is no step.
std::int32_t StepTargetFrame(const CHALVDoc& doc, std::uint16_t id);
// After a command that succeeded in animation mode: a keyframe at the
// current frame, recorded through the Time Line while it is shown (and only
// after the commands that move views or the selection, unless every
// command records one).
void RecordKeyframeAfterCommand(CHALVDoc& doc, std::uint16_t commandId, bool everyCommand);
// Posts what was asked while the animation played: Close (57602) for a
// close request, Exit (57665) for an exit request; the request is cleared.
void PostDeferredRequest(CHALVDoc& doc);
// The one handle point becomes the centre of the selection's bounds (the
// markers erased before and drawn after).
void CentreSelectionHandle(CHALVDoc& doc);
