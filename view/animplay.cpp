/*
 * Plays a range of frames or path positions straight into a view's window. Both entry points work
 * out the range and give the shared loop a step that moves to one frame and draws it into a memory
 * bitmap; the loop then copies the bitmap to the window, reports the number and waits out the
 * frame's time. The pump runs before each frame, so messages handled there can clear the
 * document's playing flag, which the loop reads right after it.
 */
#include "view/animplay.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "frame/bars/animationbar.h"
#include "frame/mainframe.h"
#include "frame/userbreak.h"
#include "platform/draw/bitmap.h"
#include "view/animframe.h"
#include "view/halvview.h"

namespace {

using Clock = std::chrono::steady_clock;

// Puts a picture of the client area into the window.
void Present(CHALVView& view, platform::Bitmap& picture) {
  std::unique_ptr<platform::MemoryDC> window = view.GetWindowDC();
  if (!window) return;
  platform::MemoryDC source;
  source.SelectBitmap(&picture);
  const platform::IntRect client = view.LogicalClientRect();
  window->BitBlt(client.left, client.top, picture.Width(), picture.Height(), &source, 0, 0, platform::kSrcCopy);
  // The bitmap outlives this DC and is selected into a new one for the next frame, so it is taken
  // out before `source` is destroyed.
  source.SelectBitmap(nullptr);
  view.ReleaseWindowDC(std::move(window));
}

// Waits for each frame's time; a late frame is shown at once (none dropped).
class Pacer {
 public:
  explicit Pacer(int rate)
      : period_(rate > 0 ? std::chrono::microseconds(1000000 / rate) : std::chrono::microseconds(0)),
        next_(Clock::now()) {}
  void Wait() {
    if (period_.count() == 0) return;
    // The deadline moves on from the previous deadline, so drawing time counts as part of the
    // period: at rate 20 the period is 50000 microseconds, and a frame ready after 30 ms sleeps
    // for only 20.
    next_ += period_;
    const Clock::time_point now = Clock::now();
    if (next_ > now) {
      std::this_thread::sleep_until(next_);
    } else {
      // Restarting the schedule from now keeps the frames after a slow one from rushing to catch
      // up.
      next_ = now;
    }
  }

 private:
  std::chrono::microseconds period_;
  Clock::time_point next_;
};

template <typename Step>
int Play(CHALVDoc& doc, CHALVView& view, const PlaybackControl& control, int first, int last, Step step) {
  const SelectionDrawnPlain plain(doc);
  // The size is taken once for the whole playback, and at least 1 by 1 so that an empty client
  // area still gives a bitmap.
  platform::Bitmap picture(std::max(view.clientWidth, 1), std::max(view.clientHeight, 1));
  Pacer pacer(control.rate);
  int shown = 0;
  do {
    for (int f = first; f <= last; ++f) {
      if (control.pump && !control.pump()) return shown;
      if (!doc.m_animation.playing) return shown;
      if (!step(f, picture)) return shown;
      Present(view, picture);
      if (control.showFrame) control.showFrame(f);
      ++shown;
      pacer.Wait();
    }
  } while (doc.m_bAnimationLoop && doc.m_animation.playing);
  return shown;
}

}  // namespace

PlaybackControl ProgramPlaybackControl(bool escapeEnds) {
  PlaybackControl control;
  control.pump = [escapeEnds] {
    // Escape is looked for before the pump, which would otherwise dispatch the waiting key message
    // first.
    if (escapeEnds && PollUserBreak(kBreakOnEscape)) return false;
    return PumpPendingMessages() != 0;
  };
  control.showFrame = [](std::int32_t frame) {
    CHALVApp* app = HalvApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_pAnimationBar)
      app->m_pMainWnd->m_pAnimationBar->SetFrameText(std::to_string(frame));
  };
  return control;
}

int PlayKeyframeAnimation(CHALVDoc& doc, CHALVView& view, const PlaybackControl& control) {
  const KeyframeArray& frames = doc.m_animationKeys.frames;
  if (frames.size() < 2) return 0;
  return Play(doc, view, control, frames.front().frame, frames.back().frame, [&](int f, platform::Bitmap& picture) {
    BringToFrame(doc, view, f);
    return DrawAnimationFrameInto(doc, view, picture);
  });
}

int PlayWalkThrough(CHALVDoc& doc, CHALVView& view, const PlaybackControl& control) {
  const int count = static_cast<int>(view.WalkThroughPath().size());
  if (count < 2) return 0;
  return Play(doc, view, control, 0, count - 1, [&](int p, platform::Bitmap& picture) {
    doc.m_animation.frame = p;
    doc.m_nAnimationFrameCur = p;
    return view.TakeWalkThroughPosition(p) && DrawWalkThroughFrameInto(doc, view, picture);
  });
}
