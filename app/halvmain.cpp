#include "app/halvmain.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>

#include <csignal>
#include <clocale>
#include <string>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/window.h"

namespace {

// The arguments after the program name, joined by blanks (the form of the
// command line that start-up reads).
std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// A termination request (SIGTERM, SIGINT, SIGHUP) becomes File Exit on the
// main frame, so that the run ends as a user's exit does and the settings
// are written. The handler only writes one byte into a socket pair; the
// byte is read on the user-interface thread.
int gSignalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
  (void)written;
}

class TerminationRequests {
 public:
  explicit TerminationRequests(CHALVApp& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [&app] {
      char byte = 0;
      const ssize_t got = ::read(gSignalPipe[0], &byte, 1);
      (void)got;
      // Message boxes, dialogs and menus close unanswered first; File Exit
      // then runs from the main loop, and the quit after it ends the run
      // even when a question of the exit was refused.
      app.m_messageLoop.RequestTermination([&app] {
        app.PostFrameCommand(kCmdAppExit);
        app.m_messageLoop.PostQuitMessage(0);
      });
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, &saved_[Index(sig)]);
    installed_ = true;
  }
  ~TerminationRequests() {
    if (installed_) {
      for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &saved_[Index(sig)], nullptr);
    }
    notifier_.reset();
    for (int& fd : gSignalPipe) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  TerminationRequests(const TerminationRequests&) = delete;
  TerminationRequests& operator=(const TerminationRequests&) = delete;

 private:
  static int Index(int sig) { return sig == SIGTERM ? 0 : sig == SIGINT ? 1 : 2; }
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction saved_[3] {};
  bool installed_ = false;
};

}  // namespace

int HalvMain(int argc, char** argv, const HalvMainOptions& options) {
  QApplication qapp(argc, argv);  // takes Qt's own options out of argv
  // Qt takes the locale from the environment; numbers are read and written
  // with printf/strtod and a '.' decimal point everywhere in the program.
  std::setlocale(LC_NUMERIC, "C");
  CHALVApp app;
  app.m_strCommandLine = JoinArguments(argc, argv);
  app.m_strProgramFolder = options.programFolder;
  TerminationRequests termination(app);

  bool exitPosted = false;
  app.m_messageLoop.SetIdleHook([&](long count) {
    const bool more = app.OnIdle(count);
    if (!more && options.exitWhenIdle && !exitPosted && app.m_startup.complete) {
      exitPosted = true;
      if (!app.PostFrameCommand(kCmdAppExit)) app.m_messageLoop.PostQuitMessage(0);
    }
    return more;
  });

  int rc = 0;
  if (app.InitInstance()) {
    // A run without a main window (a switch that ran) ends here.
    platform::FrameWindow* window = app.m_pMainWnd ? app.m_pMainWnd->Window() : nullptr;
    if (window) {
      if (options.onShown) options.onShown(*window->Widget());
      rc = app.m_messageLoop.Run();
    }
  } else {
    rc = app.m_startup.exitCode;
  }
  app.m_messageLoop.SetIdleHook(nullptr);
  app.m_startup.exitCode = rc;
  return app.ExitInstance();
}
