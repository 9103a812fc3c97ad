#pragma once
// Plays a film (what AviReader reads) in a child window of a view's client
// area: the window has the film's own size and sits centred in the client
// area, and its own timer steps one frame per period of the film's rate.
// The position is the index of the frame shown (samples are frame numbers,
// so a film whose first frames are empty starts at its first real one).
//
// A frame that cannot be read or decoded ends the playback: Failed() turns
// true and Error() holds the one refusal text of the reader.
//
// Without a view (headless, for tests and benchmarks) the player keeps its
// screen image and steps only through ShowFrame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/avireader.h"

namespace platform {

class ViewWidget;

// The top-left of a film of filmWidth x filmHeight centred in a client area
// (integer halves: a 641 x 481 film in a 640 x 480 client area lies at 0, 0).
struct FilmOrigin {
  int x = 0;
  int y = 0;
};
FilmOrigin CentredFilmOrigin(int clientWidth, int clientHeight, int filmWidth, int filmHeight);

class FilmPlayer {
 public:
  FilmPlayer();
  ~FilmPlayer();
  FilmPlayer(const FilmPlayer&) = delete;
  FilmPlayer& operator=(const FilmPlayer&) = delete;

  // Opens the film and, with a view, shows its window centred over the
  // client area, at the first real frame; false (Error()) for a film that
  // cannot be played.
  bool Open(ViewWidget* view, const std::string& path);
  // Stops and takes the window away.
  void Close();
  bool IsOpen() const { return open_; }

  int Width() const { return reader_.Width(); }
  int Height() const { return reader_.Height(); }
  FilmOrigin Origin() const { return origin_; }
  std::int64_t FrameCount() const { return reader_.FrameCount(); }
  std::int64_t FirstFrame() const { return first_; }
  std::int64_t LastFrame() const { return last_; }
  // The film's period, in milliseconds (50 at 20 frames a second).
  int PeriodMilliseconds() const;

  // Starts the timer; with repeat the film starts again after its last
  // frame, else it stops there (the position stays on the last frame).
  void Play(bool repeat);
  void Stop();
  bool Playing() const { return playing_; }
  std::int64_t Position() const { return position_; }

  // Puts frame `index` into the screen image (an empty sample keeps the
  // picture before it) and repaints the window; false when it cannot be
  // read: playback ends with the error.
  bool ShowFrame(std::int64_t index);
  // What the window shows: 24-bit rows, bottom-up, padded to 4.
  const std::vector<std::uint8_t>& ScreenBits() const { return screen_; }

  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }

  // The timer's step (public for the window's timer).
  void Tick();
  // Called after each step of the timer (a frame shown, or the end).
  std::function<void()> onStep;

 private:
  class Window;
  // The film's file mapped for reading: uncompressed frames are copied
  // from it straight into the screen image.
  class Mapping;
  AviReader reader_;
  std::unique_ptr<Mapping> mapping_;
  std::vector<std::uint8_t> screen_;
  std::unique_ptr<Window> window_;
  FilmOrigin origin_;
  bool open_ = false;
  bool playing_ = false;
  bool repeat_ = false;
  bool failed_ = false;
  std::string error_;
  std::int64_t first_ = 0;
  std::int64_t last_ = -1;
  std::int64_t position_ = 0;
};

}  // namespace platform
