#include "platform/video/filmplayer.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/video/aviwriter.h"
#include "platform/window/viewwidget_qt.h"

namespace platform {

namespace {

// The film's picture: the screen image is kept bottom-up, as the film
// holds it, so a frame goes into it in one read; painting turns it over.
class FilmWidget : public QWidget {
 public:
  FilmWidget(QWidget* parent, const FilmPlayer& player) : QWidget(parent), player_(player) {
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
    const QImage picture(bits.data(), w, h, static_cast<qsizetype>(AviRowStride(w)), QImage::Format_BGR888);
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

FilmOrigin CentredFilmOrigin(int clientWidth, int clientHeight, int filmWidth, int filmHeight) {
  return FilmOrigin{clientWidth / 2 - filmWidth / 2, clientHeight / 2 - filmHeight / 2};
}

FilmPlayer::FilmPlayer() = default;

FilmPlayer::~FilmPlayer() { Close(); }

void FilmPlayer::Close() {
  Stop();
  window_.reset();
  reader_.Close();
  screen_.clear();
  open_ = false;
}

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
  first_ = -1;
  last_ = -1;
  for (std::int64_t i = 0; i < reader_.FrameCount(); ++i) {
    if (reader_.IsEmptyFrame(i)) continue;
    if (first_ < 0) first_ = i;
    last_ = i;
  }
  screen_.assign(AviImageBytes(reader_.Width(), reader_.Height()), 0);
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
  if (!reader_.IsEmptyFrame(index) && !reader_.ReadFrame(index, screen_)) {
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
