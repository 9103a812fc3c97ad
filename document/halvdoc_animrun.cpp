/*
 * Steps and plays the animation by moving the document's current frame and redrawing from it. A
 * step works out its target frame and shows it at once. Keyframe play and the walk-through go
 * through a film when hidden lines or shading are on, and otherwise through the live players. Both
 * hold a PlaybackRun for just the time of the playback, and put back the frame or view they
 * borrowed after it has ended. The playing flag is set before these cases are entered, so a case
 * that plays nothing has to clear it itself.
 */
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
#include "frame/longrun.h"
#include "frame/mainframe.h"
#include "frame/userbreak.h"
#include "view/animplay.h"
#include "view/aviplay.h"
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

constexpr std::uint16_t kCmdFileClose = 57602;
constexpr std::int32_t kRequestClose = 1;
constexpr std::int32_t kRequestExit = 2;

// A playback is a long run: closing a drawing window or the program while
// it runs stops it, and the close comes again once it has stopped; Close
// and Exit asked meanwhile are posted then. The animation no longer runs
// afterwards.
class PlaybackRun {
 public:
  explicit PlaybackRun(CHALVDoc& doc) : doc_(doc) { ClearBreak(); }
  // Members are destroyed after this body, so longRun_ still stands while the flags are cleared
  // and the postponed request is posted.
  ~PlaybackRun() {
    ClearBreak();
    doc_.m_animation.playing = false;
    PostDeferredRequest(doc_);
  }
  PlaybackRun(const PlaybackRun&) = delete;
  PlaybackRun& operator=(const PlaybackRun&) = delete;

 private:
  static void ClearBreak() {
    if (CMainFrame* frame = AppMainFrame()) frame->m_nBreak = 0;
  }
  CHALVDoc& doc_;
  LongRunScope longRun_;
};

// The mode is tested as well because the two display switches can be turned on while the animation
// mode is off.
bool FilmStyle(const CHALVDoc& doc) {
  return doc.m_bAnimationMode && (doc.m_animationKeys.hiddenLineDisplay || doc.m_animationKeys.shadedDisplay);
}

// Plays the view's film of the mode (captured first when it is stale)
// while the animation runs; without repeat up to `end`, or until the
// position falls back. The position is the current frame meanwhile.
void PlayFilm(CHALVDoc& doc, CHALVView& view, CHVAviPlay::Mode mode, std::int32_t end) {
  CHVAviPlay film(doc, &view, mode);
  film.showFrame = ShowFrameNumber;
  const bool repeat = doc.m_bAnimationLoop;
  // A view without a window has nowhere to show the film.
  if (!film.PrepareAnimationAvi() || !view.HasWindow() || !film.OpenAviFile() || !film.Play(repeat)) return;
  CHALVApp* app = HalvApp();
  if (!app) return;
  platform::MessageLoop& loop = app->m_messageLoop;
  // Each frame the film shows wakes the loop.
  film.Player().onStep = [&loop] { loop.PostMessage(platform::kNoWindow, platform::kWmNull, 0, 0); };
  // Starting at -1 keeps a first position of 0 from counting as a fall back.
  std::int32_t previous = -1;
  // The loop sleeps in GetMessage between frames. The stop command clears the playing flag while a
  // message is being dispatched, and the next test of the condition then ends the film.
  while (doc.m_animation.playing) {
    std::int32_t position = 0;
    if (!film.GetPosition(position)) break;
    doc.m_animation.frame = position;
    doc.m_nAnimationFrameCur = position;
    ShowFrameNumber(position);
    // The position is stored and shown before this test, so the last frame still appears. With an
    // end of 40, position 40 stops the film, and so does a 0 that follows 39. A repeating film
    // skips the test, since falling back to the start is its normal course.
    if (!repeat && (position < previous || position >= end)) break;
    // A film that ended short of the end brings no more steps.
    if (!film.Player().Playing()) break;
    previous = position;
    platform::Message message;
    if (!loop.GetMessage(message)) break;
    loop.DispatchMessage(message);
    if (!PumpPendingMessages()) break;
  }
  film.Close();
}

}  // namespace

void PostDeferredRequest(CHALVDoc& doc) {
  const std::int32_t request = doc.m_nCloseAfterStop;
  // The request is cleared before it is acted on, so one request is posted at most once.
  doc.m_nCloseAfterStop = 0;
  CHALVApp* app = HalvApp();
  if (!app) return;
  if (request == kRequestClose) app->PostFrameCommand(kCmdFileClose);
  if (request == kRequestExit) app->PostFrameCommand(kCmdAppExit);
}

void CentreSelectionHandle(CHALVDoc& doc) {
  // The handles are erased while they still stand at their old points; after SetHandlePoints the
  // old places would no longer be known here.
  doc.DrawSelectionHandles(kEraseHandles);
  PointRecord bounds[2]{};
  doc.GetDrawingBounds(bounds, 1, 1, 0);
  const PointRecord centre{(bounds[0].x + bounds[1].x) / 2.0, (bounds[0].y + bounds[1].y) / 2.0,
                           (bounds[0].z + bounds[1].z) / 2.0, 0.0, 0};
  doc.SetHandlePoints(&centre, 1);
  doc.DrawSelectionHandles(kDrawHandles);
}

// A key is recorded only in animation mode with the time line showing; everyCommand lifts just the
// limit to the animation key commands.
void RecordKeyframeAfterCommand(CHALVDoc& doc, std::uint16_t commandId, bool everyCommand) {
  if (!doc.m_bAnimationMode || (!everyCommand && !IsAnimationKeyCommand(commandId))) return;
  CMainFrame* frame = AppMainFrame();
  if (!frame || !frame->TimeLineShown()) return;
  doc.RecordKeyframe();
  frame->RepaintTimeLine();
}

// Steps stop at the ends: from frame 0 the previous frame is 0, and from lastFrame the next is
// lastFrame. The last-frame command goes to the last keyframe instead, which need not be
// lastFrame, and stays put without keyframes. Other ids give -1, which StepAnimation turns into a
// return of 0.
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
  // ShowAnimationFrame is given no frame, so the new one has to be in the document before the
  // call.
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
  // No PlaybackRun exists yet on this way out, so its destructor cannot take the playing flag
  // down.
  if (doc.m_animationKeys.frames.size() < 2 || !call.view) {
    doc.m_animation.playing = false;
    return 1;
  }
  if (FilmStyle(doc)) {
    // Hidden lines and shading play from the view's film.
    const std::int32_t frame = doc.m_animation.frame;
    {
      // The inner block ends the run before the frame is put back.
      const PlaybackRun run(doc);
      PlayFilm(doc, *call.view, CHVAviPlay::Mode::kKeyframes, doc.m_animationKeys.frames.back().frame);
    }
    // PlayFilm leaves the film's last position as the current frame; this returns to the frame
    // that was current before.
    doc.m_animation.frame = frame;
    doc.m_nAnimationFrameCur = frame;
    ShowFrameNumber(frame);
    doc.ShowAnimationFrame();
  } else {
    // The live player draws in the view itself, so the handles go first; CentreSelectionHandle
    // brings them back at the end.
    doc.DrawSelectionHandles(kEraseHandles);
    const PlaybackRun run(doc);
    PlayKeyframeAnimation(doc, *call.view, ProgramPlaybackControl(true));
  }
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
  // The walk-through counts path points as frames, so it borrows both frame fields. A path of 25
  // points gives a lastFrame of 25, while the film ends at position 24 because positions count
  // from 0.
  doc.m_animation.lastFrame = static_cast<std::int32_t>(view->WalkThroughPath().size());
  doc.m_animation.frame = 0;
  const ViewParameters saved = view->currentView;
  {
    const PlaybackRun run(doc);
    if (FilmStyle(doc)) {
      PlayFilm(doc, *view, CHVAviPlay::Mode::kWalkThrough, static_cast<std::int32_t>(view->WalkThroughPath().size()) - 1);
    } else {
      PlayWalkThrough(doc, *view, ProgramPlaybackControl(false));
    }
  }
  doc.m_animation.lastFrame = lastFrame;
  doc.m_animation.frame = frame;
  doc.m_nAnimationFrameCur = frame;
  ShowFrameNumber(frame);
  // The transform is built from the view parameters, so they are restored before
  // BuildViewTransform, and the repaint is asked for last.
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
