#include "platform/window/idlebeacon.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAbstractAnimation>
#include <QPushButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/window/messages.h"

namespace platform {

namespace {

// Tokens a driver sets start so; other role values are the program's own.
constexpr char kTokenPrefix[] = "halv-idle-";

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The widgets have work of their own still due: an animation runs (a bar
// sliding into its dock), or a push button shows pressed while no mouse
// button is held, which is a key's click that the button lets happen a
// moment later (Alt and a button's letter). Tool buttons are left out: a
// bar shows its current tool pressed for as long as it is current.
bool WidgetsSettling() {
  const bool mouseHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (const QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>())
      if (animation->state() == QAbstractAnimation::Running) return true;
    if (mouseHeld) continue;
    for (const QPushButton* button : top->findChildren<QPushButton*>())
      if (button->isDown() && button->isVisible()) return true;
  }
  return false;
}

// A window shown to take the keyboard (the main window, a dialog, the
// command strip) gets it from the window manager a moment after it maps:
// until then, keys sent to the display still go to the window that had it.
// The newest such window is awaited until it is active, hidden or gone, or
// for kFocusWaitMs at most (a window manager may refuse it the focus).
class FocusWatch : public QObject {
 public:
  FocusWatch() { QCoreApplication::instance()->installEventFilter(this); }

  bool Waiting() {
    if (!awaited_) return false;
    if (!awaited_->isVisible() || QApplication::activeWindow() == awaited_ || since_.elapsed() >= kFocusWaitMs) {
      awaited_.clear();
      return false;
    }
    return true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* window = static_cast<QWidget*>(watched);
      if (TakesTheKeyboard(window)) {
        awaited_ = window;
        since_.start();
        // Wakes the loop at the end of the wait even if nothing else does.
        QTimer::singleShot(kFocusWaitMs, this, [] {});
      }
    }
    return false;
  }

 private:
  static bool TakesTheKeyboard(const QWidget* window) {
    if (!window->isWindow()) return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    return !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !window->testAttribute(Qt::WA_X11DoNotAcceptFocus) &&
           !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
  }

  static constexpr int kFocusWaitMs = 2000;
  QPointer<QWidget> awaited_;
  QElapsedTimer since_;
};

}  // namespace

struct IdleBeacon::Impl : QAbstractNativeEventFilter {
  Impl(xcb_connection_t* c, std::string file) : connection(c), path(std::move(file)) {
    roleAtom = InternAtom(connection, "WM_WINDOW_ROLE");
    markerAtom = InternAtom(connection, "_HALV_IDLE_MARKER");
    QCoreApplication::instance()->installNativeEventFilter(this);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &context,
                     [this] { AboutToBlock(); });
  }
  ~Impl() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || Ping(message) || pending.empty()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
        reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == markerAtom) {
      markerOut = false;
      return false;
    }
    // Anything else the server sent while a marker was on its way may make
    // the program answer (a window mapped, then focused): one more round.
    if (markerOut) quietRound = false;
    return false;
  }

  // A driver's token: the input before it has been taken by now.
  bool Ping(void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->atom != roleAtom || change->state != XCB_PROPERTY_NEW_VALUE) return false;
    std::string value = ReadRole(change->window);
    if (value.rfind(kTokenPrefix, 0) != 0) return false;
    pending = std::move(value);
    markerWindow = change->window;
    rounds = 0;
    quietRound = false;
    return true;
  }

  std::string ReadRole(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, roleAtom, XCB_ATOM_STRING, 0, 64), nullptr);
    std::string value;
    if (reply) {
      value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<std::size_t>(xcb_get_property_value_length(reply)));
      std::free(reply);
    }
    return value;
  }

  // A property change on our own window comes back through the same event
  // stream as everything the server sent before it: once it is back, the
  // program has seen what its earlier requests led to.
  void SendMarker() {
    const std::uint32_t value = ++markerCount;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, markerWindow, markerAtom, XCB_ATOM_CARDINAL, 32, 1,
                        &value);
    xcb_flush(connection);
    markerOut = true;
    quietRound = true;
  }

  // The loop has nothing more to do. While a short timer runs or the
  // widgets settle, the program is not idle yet: the loop comes back here
  // when their timers have fired. Then markers go round until one comes back with nothing
  // else before it, and the token is written.
  void AboutToBlock() {
    if (pending.empty() || markerOut) return;
    if (ShortTimerRunning() || WidgetsSettling() || focusWatch.Waiting()) {
      quietRound = false;
      return;
    }
    if (!quietRound && ++rounds <= kMostRounds) {
      SendMarker();
      return;
    }
    WriteToken(pending);
    pending.clear();
  }

  // Written beside and renamed, so that the driver never reads half a token.
  void WriteToken(const std::string& token) {
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string line = token + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (written) ::rename(temporary.c_str(), path.c_str());
  }

  // A program whose windows keep talking to the server is taken as idle
  // after this many rounds.
  static constexpr int kMostRounds = 50;

  xcb_connection_t* connection;
  std::string path;
  QObject context;  // the loop's connection ends with the beacon
  FocusWatch focusWatch;
  xcb_atom_t roleAtom = static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  xcb_atom_t markerAtom = static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::string pending;
  xcb_window_t markerWindow = 0;
  std::uint32_t markerCount = 0;
  bool markerOut = false;   // a marker is on its way
  bool quietRound = false;  // nothing but the marker came back in this round
  int rounds = 0;
};

IdleBeacon::IdleBeacon() {
  const char* file = std::getenv("HALV_IDLE_BEACON");
  if (!file || !*file) return;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  impl_ = std::make_unique<Impl>(x11->connection(), file);
}

IdleBeacon::~IdleBeacon() = default;

}  // namespace platform
