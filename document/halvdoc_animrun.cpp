#include "document/animrun.h"

#include <algorithm>
#include <string>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "document/animcmds.h"
#include "document/dispatchcall.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "frame/bars/animationbar.h"
#include "frame/mainframe.h"
#include "view/animplay.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr int kEraseHandles = 2;
constexpr int kDrawHandles = 1;

void ShowFrameNumber(std::int32_t frame) {
  CHALVApp* app = HalvApp();
  if (app && app->m_pMainWnd && app->m_pMainWnd->m_pAnimationBar)
    app->m_pMainWnd->m_pAnimationBar->SetFrameText(std::to_string(frame));
}

void RegenerateAllViews(CHALVDoc& doc) {
  CHALVZoom zoom(&doc);
  zoom.RegenerateAll();
}

void RepaintTimeLine() {
  if (CMainFrame* frame = AppMainFrame()) frame->RepaintTimeLine();
}

}  // namespace

void CentreSelectionHandle(CHALVDoc& doc) {
  doc.DrawSelectionHandles(kEraseHandles);
  PointRecord bounds[2]{};
  doc.GetDrawingBounds(bounds, 1, 1, 0);
  const PointRecord centre{(bounds[0].x + bounds[1].x) / 2.0, (bounds[0].y + bounds[1].y) / 2.0,
                           (bounds[0].z + bounds[1].z) / 2.0, 0.0, 0};
  doc.SetHandlePoints(&centre, 1);
  doc.DrawSelectionHandles(kDrawHandles);
}

void RecordKeyframeAfterCommand(CHALVDoc& doc, std::uint16_t commandId, bool everyCommand) {
  if (!doc.m_bAnimationMode || (!everyCommand && !IsAnimationKeyCommand(commandId))) return;
  CMainFrame* frame = AppMainFrame();
  if (!frame || !frame->TimeLineShown()) return;
  doc.RecordKeyframe();
  frame->RepaintTimeLine();
}

std::int32_t StepTargetFrame(const CHALVDoc& doc, std::uint16_t id) {
  const KeyframeArray& frames = doc.m_animationKeys.frames;
  const std::int32_t current = doc.m_animation.frame;
  switch (id) {
    case kCmdFirstFrame: return 0;
    case kCmdPreviousFrame: return std::max(current - 1, 0);
    case kCmdNextFrame: return std::min(current + 1, doc.m_animation.lastFrame);
    case kCmdLastFrame: return frames.empty() ? current : frames.back().frame;
    default: return -1;
  }
}

namespace dispatchcases {

int StepAnimation(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  if (doc.m_animationKeys.frames.size() < 2) return 1;
  const std::int32_t target = StepTargetFrame(doc, call.commandId);
  if (target < 0) return 0;
  doc.m_animation.frame = target;
  doc.m_nAnimationFrameCur = target;
  ShowFrameNumber(target);
  doc.ShowAnimationFrame();
  CentreSelectionHandle(doc);
  RegenerateAllViews(doc);
  RepaintTimeLine();
  return 1;
}

int PlayAnimation(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  if (doc.m_animationKeys.frames.size() < 2 || !call.view) {
    doc.m_animation.playing = false;
    return 1;
  }
  // The hidden-line and shaded styles play as lines too: their films are
  // not made yet.
  doc.DrawSelectionHandles(kEraseHandles);
  PlayKeyframeAnimation(doc, *call.view, ProgramPlaybackControl(true));
  doc.m_animation.playing = false;
  RegenerateAllViews(doc);
  CentreSelectionHandle(doc);
  RepaintTimeLine();
  return 1;
}

int RunWalkThrough(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  CHALVView* view = call.view;
  if (!view || view->WalkThroughPath().size() < 2) {
    doc.m_animation.playing = false;
    return 1;
  }
  const std::int32_t lastFrame = doc.m_animation.lastFrame;
  const std::int32_t frame = doc.m_animation.frame;
  doc.m_animation.lastFrame = static_cast<std::int32_t>(view->WalkThroughPath().size());
  doc.m_animation.frame = 0;
  const ViewParameters saved = view->currentView;
  PlayWalkThrough(doc, *view, ProgramPlaybackControl(false));
  doc.m_animation.playing = false;
  doc.m_animation.lastFrame = lastFrame;
  doc.m_animation.frame = frame;
  doc.m_nAnimationFrameCur = frame;
  ShowFrameNumber(frame);
  view->currentView = saved;
  view->BuildViewTransform();
  view->Invalidate(true);
  return 1;
}

int RecordAnimationStep(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).RecordAnimationStep(call.commandId, call.points(), call.count);
}

int SaveAnimationTemplate(DispatchCall& call) { return CHALVCmdExec(&call.doc).SaveAnimationTemplate(); }

int ApplyAnimationTemplate(DispatchCall& call) { return CHALVCmdExec(&call.doc).ApplyAnimationTemplate(); }

}  // namespace dispatchcases
