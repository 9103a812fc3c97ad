/*
 * Renders a keyframe animation or a walk-through into the view's temporary film and plays that
 * film back. A capture opens the writer, writes the frames and closes it; only after a successful
 * close is the view's flag set, which lets the next request skip the rendering. Playback opens the
 * same file name with a separate player, so the film has to be prepared first. Capture failures
 * only store their text, while playback failures are also shown to the user.
 */
#include "view/aviplay.h"

#include <algorithm>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "frame/userbreak.h"
#include "view/animframe.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdRunWalkThrough = 10659;

// The wait cursor for the length of a capture.
class AnimatedWaitCursor {
 public:
  AnimatedWaitCursor() : app_(HalvApp()) {
    if (app_) app_->BeginAnimatedWaitCursor();
  }
  ~AnimatedWaitCursor() {
    if (app_) app_->EndAnimatedWaitCursor();
  }
  AnimatedWaitCursor(const AnimatedWaitCursor&) = delete;
  AnimatedWaitCursor& operator=(const AnimatedWaitCursor&) = delete;

 private:
  CHALVApp* app_;
};

// The document's animation does not count as running while its frames are
// captured; it does again afterwards.
class NotRunning {
 public:
  // The old value is saved before the flag is cleared, and the destructor puts it back on each way
  // out of a capture, Escape included. If nothing was playing, the flag stays false.
  explicit NotRunning(CHALVDoc& doc) : doc_(doc), playing_(doc.m_animation.playing) { doc_.m_animation.playing = false; }
  ~NotRunning() { doc_.m_animation.playing = playing_; }
  NotRunning(const NotRunning&) = delete;
  NotRunning& operator=(const NotRunning&) = delete;

 private:
  CHALVDoc& doc_;
  bool playing_;
};

}  // namespace

CHVAviPlay::CHVAviPlay(CHALVDoc& doc)
    : CHVAviPlay(doc, doc.ActiveDrawingView(),
                 doc.m_wRunningCommand == kCmdRunWalkThrough ? Mode::kWalkThrough : Mode::kKeyframes) {}

CHVAviPlay::CHVAviPlay(CHALVDoc& doc, CHALVView* view, Mode mode) : doc_(doc), view_(view), mode_(mode) {
  escapeTyped = [] { return PollUserBreak(kBreakOnEscape) != 0; };
  showMessage = [](const std::string& text) {
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text);
  };
}

CHVAviPlay::~CHVAviPlay() {
  Close();
  // A writer still open here belongs to a capture that did not reach its close, so its film is
  // dropped instead of finished.
  if (writer_.IsOpen()) writer_.Abandon();
}

void CHVAviPlay::Report(const std::string& text) {
  error_ = text;
  // The text is renewed on each call but the message appears once per object, because GetPosition
  // is called repeatedly during playback and would otherwise raise a box each time.
  if (reported_) return;
  reported_ = true;
  if (showMessage) showMessage(text);
}

void CHVAviPlay::CaptureRange(std::int32_t& first, std::int32_t& last) const {
  first = 0;
  last = -1;
  if (mode_ == Mode::kWalkThrough) {
    const auto count = view_ ? static_cast<std::int32_t>(view_->WalkThroughPath().size()) : 0;
    if (count >= 2) last = count - 1;
    return;
  }
  const KeyframeArray& frames = doc_.m_animationKeys.frames;
  if (frames.size() < 2) return;
  first = frames.front().frame;
  last = frames.back().frame;
}

int CHVAviPlay::PrepareAnimationAvi() {
  if (!view_) return 0;
  const bool walk = mode_ == Mode::kWalkThrough;
  if (walk ? view_->walkThroughFilmValid : view_->keyframeFilmValid) return 1;
  if (!OpenCaptureStream()) return 0;
  if (!WriteCaptureFrames()) {
    // Escape or a failure: the film that was there stays, and stays stale.
    writer_.Abandon();
    return 0;
  }
  if (!CloseCaptureStream()) return 0;
  // Both kinds go into the same file, so the flags change together: after a walk-through capture
  // the keyframe film counts as stale and its next request renders again.
  view_->walkThroughFilmValid = walk;
  view_->keyframeFilmValid = !walk;
  return 1;
}

int CHVAviPlay::OpenCaptureStream() {
  if (!view_) return 0;
  const std::string& name = view_->GetTempAviName();
  if (name.empty()) {
    error_ = "no temporary film";
    return 0;
  }
  platform::AviFormat format;
  format.width = FrameWidthOf(*view_);
  format.height = FrameHeightOf(*view_);
  format.rate = kCaptureRate;
  format.compression = platform::AviCompression::kUncompressed;
  if (!writer_.Open(name, format)) {
    error_ = writer_.Error();
    return 0;
  }
  return 1;
}

// A result of 0 can leave the writer open; PrepareAnimationAvi then abandons it, and a direct
// caller has to do so or leave it to the destructor.
int CHVAviPlay::WriteCaptureFrames() {
  if (!view_ || !writer_.IsOpen()) return 0;
  std::int32_t first = 0;
  std::int32_t last = -1;
  CaptureRange(first, last);
  // Two keyframes on the same frame number give first == last and are refused. A walk-through
  // cannot get there, since its last position is at least 1.
  if (last < first || (mode_ == Mode::kKeyframes && first == last)) return 0;
  const AnimatedWaitCursor wait;
  const NotRunning notRunning(doc_);
  // These are the measures OpenCaptureStream put into the film's format; the rendered bits have to
  // match them.
  const int width = FrameWidthOf(*view_);
  const int height = FrameHeightOf(*view_);
  // Samples are frame numbers; a film starts at sample 0 at the earliest.
  const std::int32_t shift = std::min<std::int32_t>(first, 0);
  std::vector<std::uint8_t> bits;
  for (std::int32_t i = first; i <= last; ++i) {
    if (escapeTyped && escapeTyped()) return 0;
    const bool drawn = mode_ == Mode::kWalkThrough
                           ? RenderWalkThroughFrame(doc_, *view_, i, width, height, bits)
                           : RenderAnimationFrame(doc_, *view_, i, width, height, FrameFilters{}, bits);
    // Frames -5 to 10 have a shift of -5 and become samples 0 to 15. Frames 3 to 10 have a shift
    // of 0, so the first sample written is 3.
    if (!drawn || !writer_.WriteFrame(i - shift, bits.data())) {
      error_ = writer_.Error();
      return 0;
    }
    if (showFrame) showFrame(i);
  }
  return 1;
}

int CHVAviPlay::CloseCaptureStream() {
  if (!writer_.IsOpen()) return 0;
  if (!writer_.Close()) {
    error_ = writer_.Error();
    return 0;
  }
  return 1;
}

int CHVAviPlay::OpenAviFile() {
  if (!view_) return 0;
  if (!player_.Open(view_->Widget(), view_->GetTempAviName())) {
    Report(player_.Error());
    return 0;
  }
  return 1;
}

int CHVAviPlay::Play(bool repeat) {
  if (!player_.IsOpen()) return 0;
  player_.Play(repeat);
  return 1;
}

int CHVAviPlay::GetPosition(std::int32_t& position) {
  if (!player_.IsOpen()) return 0;
  if (player_.Failed()) {
    Report(player_.Error());
    return 0;
  }
  position = static_cast<std::int32_t>(player_.Position());
  return 1;
}

int CHVAviPlay::Close() {
  player_.Close();
  return 1;
}
