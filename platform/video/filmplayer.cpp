/*
 * Plays a film in a child widget over a view, one sample per timer tick. Open reads the film, puts
 * its first stored frame into screen_ and makes the window; Play starts the timer, whose Tick
 * picks the next sample for ShowFrame. ShowFrame fills screen_, from a memory mapping when the
 * frame is stored just as the screen holds it and otherwise through the reader, and asks for a
 * repaint. The widget paints straight from screen_, so the window must go before the buffer does.
 */
#include "platform/video/filmplayer.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/video/aviwriter.h"
#include "platform/window/viewwidget_qt.h"

namespace platform {

namespace {

// The film's picture: the screen image is kept bottom-up, as the film
// holds it, so a frame goes into it in one read; painting turns it over.
class FilmWidget : public QWidget {
 public:
  FilmWidget(QWidget* parent, const FilmPlayer& player) : QWidget(parent), player_(player) {
    // Qt does not clear the background then, so paintEvent has to cover the widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks and moves go through to the view underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const std::vector<std::uint8_t>& bits = player_.ScreenBits();
    const int w = player_.Width();
    const int h = player_.Height();
    QPainter painter(this);
    if (bits.size() < AviImageBytes(w, h) || w <= 0 || h <= 0) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    // Wraps the player's buffer without a copy, which is enough for the length of this paint.
    const QImage picture(bits.data(), w, h, static_cast<qsizetype>(AviRowStride(w)), QImage::Format_BGR888);
    // Maps y to h - y, so the first row in memory lands at the bottom.
    painter.translate(0, h);
    painter.scale(1, -1);
    painter.drawImage(0, 0, picture);
  }

 private:
  const FilmPlayer& player_;
};

}  // namespace

class FilmPlayer::Window {
 public:
  Window(QWidget* parent, FilmPlayer& player) : widget(new FilmWidget(parent, player)) {
    // The lambda holds a plain reference to the player, which owns this window and so outlives the
    // timer.
    QObject::connect(&timer, &QTimer::timeout, [&player] { player.Tick(); });
  }
  ~Window() {
    timer.stop();
    // The view's window may have taken the film's with it already.
    delete widget.data();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  QPointer<QWidget> widget;
  QTimer timer;
};

// A read-only view of the film. If opening or mapping fails, Size is 0, which differs from the
// reader's file size, and the player falls back on the reader.
class FilmPlayer::Mapping {
 public:
  explicit Mapping(const std::string& path) {
    // The descriptor stays open after mapping because Copy asks it for the file's present size.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size <= 0) return;
    size_ = static_cast<std::size_t>(st.st_size);
    void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (at != MAP_FAILED) bytes_ = static_cast<const std::uint8_t*>(at);
  }
  ~Mapping() {
    if (bytes_) ::munmap(const_cast<std::uint8_t*>(bytes_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  std::size_t Size() const { return bytes_ ? size_ : 0; }
  // Copies bytes from the file; false when they are no longer all there
  // (the file was cut since it was mapped: touching the pages past its end
  // would end the program).
  bool Copy(std::uint64_t offset, std::uint8_t* out, std::size_t bytes) const {
    if (!bytes_ || offset > size_ || bytes > size_ - offset) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < offset + bytes) return false;
    std::memcpy(out, bytes_ + offset, bytes);
    return true;
  }

 private:
  int fd_ = -1;
  const std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

// Halves are rounded separately: client 100 and film 51 give 50 - 25 = 25. A film larger than the
// client gets a negative origin and is cut on both sides.
FilmOrigin CentredFilmOrigin(int clientWidth, int clientHeight, int filmWidth, int filmHeight) {
  return FilmOrigin{clientWidth / 2 - filmWidth / 2, clientHeight / 2 - filmHeight / 2};
}

FilmPlayer::FilmPlayer() = default;

FilmPlayer::~FilmPlayer() { Close(); }

// Keeps failed_ and error_, so Open can set them and then call this.
void FilmPlayer::Close() {
  Stop();
  window_.reset();
  mapping_.reset();
  reader_.Close();
  screen_.clear();
  open_ = false;
}

// Rounds to whole milliseconds, 67 at 15 frames a second, and uses 50 when no rate is known.
int FilmPlayer::PeriodMilliseconds() const {
  const double rate = reader_.Rate();
  return rate > 0.0 ? std::max(1, static_cast<int>(std::lround(1000.0 / rate))) : 50;
}

bool FilmPlayer::Open(ViewWidget* view, const std::string& path) {
  Close();
  failed_ = false;
  error_.clear();
  if (!reader_.Open(path)) {
    failed_ = true;
    error_ = reader_.Error();
    return false;
  }
  // Playback runs between the first and last samples that hold a picture: with pictures at 5 and 7
  // of ten samples, it goes from 5 to 7 and then repeats or stops.
  first_ = -1;
  last_ = -1;
  for (std::int64_t i = 0; i < reader_.FrameCount(); ++i) {
    if (reader_.IsEmptyFrame(i)) continue;
    if (first_ < 0) first_ = i;
    last_ = i;
  }
  // Sized once here, because Mapping::Copy writes screen_.size() bytes and does not resize.
  screen_.assign(AviImageBytes(reader_.Width(), reader_.Height()), 0);
  mapping_ = std::make_unique<Mapping>(path);
  // Another file under the name since the reader opened it: read as the
  // reader does.
  if (mapping_->Size() != reader_.FileSize()) mapping_.reset();
  // Must be set before ShowFrame, which refuses to work on a closed player. The first frame is
  // read before the window exists, so its first paint has a picture.
  open_ = true;
  if (first_ < 0 || !ShowFrame(first_)) {
    failed_ = true;
    error_ = kAviNotPlayable;
    Close();
    return false;
  }
  if (view) {
    QWidget* client = ViewWidgetAccess::Client(*view);
    if (client) {
      origin_ = CentredFilmOrigin(client->width(), client->height(), Width(), Height());
      window_ = std::make_unique<Window>(client, *this);
      window_->widget->setGeometry(origin_.x, origin_.y, Width(), Height());
      window_->widget->show();
      window_->widget->repaint();
    }
  } else {
    origin_ = FilmOrigin{};
  }
  return true;
}

// Goes on from position_ without rewinding. Without a window no timer is started.
void FilmPlayer::Play(bool repeat) {
  if (!open_ || failed_) return;
  repeat_ = repeat;
  playing_ = true;
  if (window_) window_->timer.start(PeriodMilliseconds());
}

void FilmPlayer::Stop() {
  playing_ = false;
  if (window_) window_->timer.stop();
}

// After the last picture it either wraps to first_ or stops with that picture still showing.
// onStep is called for the stopping tick too.
void FilmPlayer::Tick() {
  if (!playing_) return;
  std::int64_t next = position_ + 1;
  if (next > last_ && !repeat_) {
    Stop();
  } else {
    ShowFrame(next > last_ ? first_ : next);
  }
  if (onStep) onStep();
}

bool FilmPlayer::ShowFrame(std::int64_t index) {
  if (!open_ || index < 0 || index >= reader_.FrameCount()) return false;
  std::uint64_t offset = 0;
  // An empty sample counts as shown and leaves the previous picture in screen_. If a mapped copy
  // fails, the reader is not tried instead.
  const bool read = reader_.IsEmptyFrame(index) ||
                    (mapping_ && reader_.StoredFrameOffset(index, offset) ? mapping_->Copy(offset, screen_.data(), screen_.size())
                                                              : reader_.ReadFrame(index, screen_));
  if (!read) {
    // Play refuses from here on, until Open clears the flag.
    failed_ = true;
    error_ = kAviNotPlayable;
    Stop();
    return false;
  }
  position_ = index;
  if (window_ && window_->widget) window_->widget->update();
  return true;
}

}  // namespace platform
