#pragma once
// The hidden-line and shaded playback of a view: the keyframe animation or
// the walk-through is rendered once, frame by frame, into the view's
// temporary film (uncompressed, 20 frames a second, samples = frame
// numbers) and that film is then played in a window centred over the view
// at the film's size, with the film's own timer.
//
// The film of a view holds one of the two kinds at a time; the view's two
// flags say which one is up to date. Recording, deleting or copying a
// keyframe, clearing the walk-through path, the view's frame images going
// and leaving the animation mode make them stale.
//
// Order of use (the players): PrepareAnimationAvi, OpenAviFile, Play; then
// GetPosition while the animation runs; Close.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/video/aviwriter.h"
#include "platform/video/filmplayer.h"

class CHALVDoc;
class CHALVView;

// The temporary films' rate.
inline constexpr int kCaptureRate = 20;

class CHVAviPlay {
 public:
  enum class Mode { kKeyframes, kWalkThrough };

  // The active drawing view (none: nothing can be captured or played); the
  // mode is the walk-through while the running command is Run a
  // Walk-Through (10659).
  explicit CHVAviPlay(CHALVDoc& doc);
  CHVAviPlay(CHALVDoc& doc, CHALVView* view, Mode mode);
  ~CHVAviPlay();
  CHVAviPlay(const CHVAviPlay&) = delete;
  CHVAviPlay& operator=(const CHVAviPlay&) = delete;

  Mode GetMode() const { return mode_; }

  // ---- capture ------------------------------------------------------------------
  // 1 when the view's film of this mode is up to date or has just been
  // written; 0 otherwise (Escape, fewer than two keyframes or positions, a
  // failed write: the view's flags stay as they were).
  int PrepareAnimationAvi();
  int OpenCaptureStream();
  int WriteCaptureFrames();
  int CloseCaptureStream();
  // The frames a capture of this mode writes: keyframe animation from the
  // first keyframe's frame to the last's, both included; walk-through 0 to
  // count - 1. Empty (last < first) with fewer than two.
  void CaptureRange(std::int32_t& first, std::int32_t& last) const;

  // ---- playback -----------------------------------------------------------------
  // Opens the view's film in its window; 0 after showing the reason.
  int OpenAviFile();
  // Starts the film's timer (repeating when asked).
  int Play(bool repeat);
  // The frame shown; 0 when no film is open or it failed (the reason
  // was shown).
  int GetPosition(std::int32_t& position);
  int Close();

  platform::FilmPlayer& Player() { return player_; }
  const std::string& Error() const { return error_; }

  // Whether Escape was typed (the keyboard messages are taken); the
  // program's break check unless replaced.
  std::function<bool()> escapeTyped;
  // Shows a frame number in the animation bar.
  std::function<void(std::int32_t)> showFrame;
  // Shows a message to the user (the application's message box unless
  // replaced).
  std::function<void(const std::string&)> showMessage;

 private:
  void Report(const std::string& text);

  CHALVDoc& doc_;
  CHALVView* view_;
  Mode mode_;
  platform::AviWriter writer_;
  platform::FilmPlayer player_;
  std::string error_;
  bool reported_ = false;
};
