#include "platform/window/application.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>

#include <clocale>
#include <csignal>
#include <memory>

#include "platform/window/appstyle.h"
#include "platform/window/idlebeacon.h"

namespace platform {

struct WindowSystemApplication::Impl {
  // A process holds one application object: a run started where one is
  // already up (a test program's, which outlives the run) uses that one
  // rather than making a second, whose end would leave the first without
  // its instance.
  Impl(int& argc, char** argv)
      : app(qobject_cast<QApplication*>(QCoreApplication::instance()) ? nullptr
                                                                      : std::make_unique<QApplication>(argc, argv)) {}
  std::unique_ptr<QApplication> app;
  IdleBeacon idleBeacon;  // after the application: it watches its X connection
};

WindowSystemApplication::WindowSystemApplication(int& argc, char** argv)
    : impl_(std::make_unique<Impl>(argc, argv)) {
  // Qt takes the locale from the environment; numbers are read and written
  // with printf/strtod and a '.' decimal point everywhere in the program.
  std::setlocale(LC_NUMERIC, "C");
  InstallApplicationStyle();
}

WindowSystemApplication::~WindowSystemApplication() = default;

namespace {
QtMessageHandler g_previousMessageHandler = nullptr;

void DropPluginNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (g_previousMessageHandler) g_previousMessageHandler(type, context, message);
}
}  // namespace

void QuietOffscreenPluginNotes() {
  if (g_previousMessageHandler) return;
  g_previousMessageHandler = qInstallMessageHandler(DropPluginNotes);
}

bool HaveApplicationObject() { return QCoreApplication::instance() != nullptr; }

int VisibleTopLevelWindowCount() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  int shown = 0;
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) ++shown;
  return shown;
}

bool CloseActiveModalWindow() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  modal->close();
  return true;
}

namespace {
// -1: ask the window system; 0 or 1: the override's answer.
int g_activeOverride = -1;
}  // namespace

bool IsApplicationActive() {
  if (g_activeOverride >= 0) return g_activeOverride != 0;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

ApplicationActiveOverride::ApplicationActiveOverride(bool active) : previous_(g_activeOverride) {
  g_activeOverride = active ? 1 : 0;
}
ApplicationActiveOverride::~ApplicationActiveOverride() { g_activeOverride = previous_; }

namespace {

// The handler only writes one byte into a socket pair; the byte is read on
// the user-interface thread.
int gSignalPipe[2] = {-1, -1};

void OnTerminationSignal(int signal) {
  const char byte = static_cast<char>(signal);
  const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
  (void)written;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

struct TerminationSignalWatch::Impl {
  std::unique_ptr<QSocketNotifier> notifier;
  struct sigaction saved[3] {};
  bool installed = false;
};

TerminationSignalWatch::TerminationSignalWatch(std::function<void(TerminationKind)> onRequest) : impl_(std::make_unique<Impl>()) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
  impl_->notifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [request = std::move(onRequest)] {
    char byte = 0;
    const ssize_t got = ::read(gSignalPipe[0], &byte, 1);
    (void)got;
    if (request) request(byte == SIGTERM ? TerminationKind::kSessionEnd : TerminationKind::kForced);
  });
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &sa, &impl_->saved[i]);
  impl_->installed = true;
}

TerminationSignalWatch::~TerminationSignalWatch() {
  if (impl_->installed) {
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &impl_->saved[i], nullptr);
  }
  impl_->notifier.reset();
  for (int& fd : gSignalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

ScreenDpi ScreenLogicalDpi() {
  ScreenDpi dpi;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return dpi;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    dpi.x = static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
    dpi.y = static_cast<int>(screen->logicalDotsPerInchY() + 0.5);
  }
  return dpi;
}

}  // namespace platform
