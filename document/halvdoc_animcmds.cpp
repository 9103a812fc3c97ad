// The animation commands: the mode with what it brings up and takes down,
// the template question on the way out, the playback buttons and the frame
// display switches.

#include "app/commandids.h"
#include "document/animcmds.h"
#include "document/animrun.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "platform/dialogs/messagebox.h"
#include "view/halvview.h"

namespace {

constexpr std::int32_t kKeyframesToAsk = 2;  // fewer keyframes make no template worth asking for
constexpr std::int32_t kKeyframesToPlay = 2;

// The lock beep: while another command holds the input the handler only
// beeps.
bool LockBeeps(DocCommandEngine& engine) {
  if (!engine.InputLocked()) return false;
  engine.Beep();
  return true;
}

bool StartAndExecute(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (engine.Start(doc, id, kStartEndRunning) == 0) return false;
  engine.Execute(doc, id, kFinishImmediate);
  return true;
}

void EnterAnimationMode(CHALVDoc& doc, AnimationHost& host) {
  doc.m_strAnimationTemplateName.clear();
  doc.m_animationTemplateState = AnimationTemplateState::kAsk;
  for (CHALVView* view : doc.Views()) view->animationOn = true;
  doc.m_animationTransform = ResetAnimationTransform();
  doc.m_animation.frame = 0;
  doc.m_nAnimationFrameCur = 0;
  host.ShowAnimationBar(true);
  host.RedrawFrameNumber();
  host.TurnOffPointSelection();
  if (!host.TimeLineExists()) host.CreateTimeLine();
  host.ShowTimeLine(true);
  host.ResetShadingMode();
}

void LeaveAnimationMode(CHALVDoc& doc, AnimationHost& host) {
  // The views go back to plain drawing.
  for (CHALVView* view : doc.Views()) {
    view->ClearWalkThroughPath();
    view->animationOn = false;
    view->keyframeFilmValid = false;
  }
  doc.m_animationKeys.hiddenLineDisplay = false;
  doc.m_animationKeys.shadedDisplay = false;
  const bool barWasVisible = host.AnimationBarVisible();
  host.ShowAnimationBar(false);
  host.DestroyTimeLine();
  doc.FreeKeyframes();
  doc.m_animation.playing = false;
  doc.FreeEntityMatrices();
  if (doc.HasSelection()) CentreSelectionHandle(doc);
  if (barWasVisible) host.PostFrameCommand(kCmdRegenerateAllViews);
}

// Leaving with a template worth keeping asks once; OK keeps the mode on
// until 10640 has saved the template and sent this command again.
bool SavesTemplateFirst(CHALVDoc& doc, AnimationHost& host) {
  if (doc.m_animationTemplateState != AnimationTemplateState::kAsk) return false;
  if (doc.m_animation.keyframeCount < kKeyframesToAsk) return false;
  if (host.ShowMessage(kMsgSaveAnimationTemplate, platform::kMbOkCancel) != platform::kIdOk) return false;
  doc.m_animationTemplateState = AnimationTemplateState::kSaving;
  doc.m_bAnimationMode = true;
  host.PostFrameCommand(kCmdSaveAnimationTemplate);
  return true;
}

void OnAnimationMode(CHALVDoc& doc, DocCommandEngine& engine, AnimationHost& host) {
  if (LockBeeps(engine)) return;
  if (engine.Start(doc, kCmdAnimationMode, kStartEndRunning) == 0) return;
  doc.m_bAnimationMode = !doc.m_bAnimationMode;
  engine.Execute(doc, kCmdAnimationMode, kFinishImmediate);
  if (doc.m_bAnimationMode) {
    EnterAnimationMode(doc, host);
    return;
  }
  if (SavesTemplateFirst(doc, host)) return;
  LeaveAnimationMode(doc, host);
}

// Hidden lines and shading: at most one of them is on. The switch changes
// even when the start is refused.
void OnFrameDisplaySwitch(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (LockBeeps(engine)) return;
  AnimationKeys& keys = doc.m_animationKeys;
  bool& own = id == kCmdAnimationHiddenLines ? keys.hiddenLineDisplay : keys.shadedDisplay;
  bool& other = id == kCmdAnimationHiddenLines ? keys.shadedDisplay : keys.hiddenLineDisplay;
  own = !own;
  if (own) other = false;
  // The views' films were drawn in the style that was on.
  for (CHALVView* view : doc.Views()) view->keyframeFilmValid = view->walkThroughFilmValid = false;
  StartAndExecute(doc, id, engine);
}

void OnFrameStep(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (doc.m_animation.playing) return;
  if (LockBeeps(engine)) return;
  StartAndExecute(doc, id, engine);
}

// Play and the walk-through mark the animation running before they start
// (a refused start leaves it marked), and let the bars show it before the
// run takes over.
void RunWithIdlePass(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine, AnimationHost& host) {
  doc.m_animation.playing = true;
  if (engine.Start(doc, id, kStartEndRunning) == 0) return;
  host.IdlePass();
  engine.Execute(doc, id, kFinishImmediate);
}

void OnPlay(CHALVDoc& doc, DocCommandEngine& engine, AnimationHost& host) {
  if (LockBeeps(engine)) return;
  if (doc.m_animation.keyframeCount < kKeyframesToPlay) return;
  RunWithIdlePass(doc, kCmdPlayAnimation, engine, host);
}

void OnSaveTemplate(CHALVDoc& doc, DocCommandEngine& engine, AnimationHost& host) {
  if (LockBeeps(engine)) return;
  if (!StartAndExecute(doc, kCmdSaveAnimationTemplate, engine)) return;
  if (doc.m_animationTemplateState != AnimationTemplateState::kSaving) return;
  host.PostFrameCommand(kCmdAnimationMode);
  doc.m_animationTemplateState = AnimationTemplateState::kAsked;
}

void OnControlPanel(AnimationHost& host) {
  if (host.AnimationBarVisible()) {
    host.ShowAnimationBar(false);
    return;
  }
  if (!host.AnimationBarHasWindow()) host.CreateAnimationBar();
  host.ShowAnimationBar(true);
}

void OnTimeLine(AnimationHost& host) {
  if (!host.TimeLineExists()) return;
  if (host.TimeLineVisible()) {
    host.ShowTimeLine(false);
    return;
  }
  if (!host.TimeLineHasWindow()) host.CreateTimeLine();
  host.ShowTimeLine(true);
}

}  // namespace

void CHALVDoc::FreeKeyframes() {
  m_animationKeys.FreeKeyframes();
  m_animation.keyframeCount = 0;
}

void CHALVDoc::FreeEntityMatrices() { m_entityMatrices.Free(); }

void CHALVDoc::ResetAnimationCommandState() {
  m_animationKeys.FreeKeyframes();
  m_entityMatrices.Free();
  m_animationKeys.hiddenLineDisplay = false;
  m_animationKeys.shadedDisplay = false;
  m_bAnimationLoop = false;
  m_animationTemplateState = AnimationTemplateState::kAsk;
  m_strAnimationTemplateName.clear();
}

bool RunAnimationCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine, AnimationHost* host) {
  switch (id) {
    case kCmdStopAnimation: doc.m_animation.playing = false; return true;
    case kCmdAnimationHiddenLines:
    case kCmdAnimationShading: OnFrameDisplaySwitch(doc, id, engine); return true;
    case kCmdFirstFrame:
    case kCmdPreviousFrame:
    case kCmdNextFrame:
    case kCmdLastFrame: OnFrameStep(doc, id, engine); return true;
    default: break;
  }
  if (!host) return false;
  switch (id) {
    case kCmdAnimationMode: OnAnimationMode(doc, engine, *host); return true;
    case kCmdPlayAnimation: OnPlay(doc, engine, *host); return true;
    case kCmdAnimationLoop:
      doc.m_bAnimationLoop = !doc.m_bAnimationLoop;
      host->RedrawLoopButton();
      return true;
    case kCmdSaveAnimationTemplate: OnSaveTemplate(doc, engine, *host); return true;
    case kCmdRunWalkThroughAnimation: RunWithIdlePass(doc, id, engine, *host); return true;
    case kCmdAnimationControlPanel: OnControlPanel(*host); return true;
    case kCmdAnimationTimeLine: OnTimeLine(*host); return true;
    default: return false;
  }
}
