#pragma once
// The program's window-system application (one per run, made before any
// window) and the watch for termination signals.

#include <functional>
#include <memory>

namespace platform {

// The window-system application for the run. It takes the window system's
// own options out of argv (argc shrinks to match). Numbers keep the C
// locale's '.' decimal point, whatever the environment says.
class WindowSystemApplication {
 public:
  WindowSystemApplication(int& argc, char** argv);
  ~WindowSystemApplication();
  WindowSystemApplication(const WindowSystemApplication&) = delete;
  WindowSystemApplication& operator=(const WindowSystemApplication&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Drops the notes Qt's off-screen window system prints for what it cannot
// do (raise a window, pass size hints on, grab the keyboard): they say
// nothing about the program, and the tests make thousands of windows there.
// Every other message goes where it went before. Call it once, before the
// first window.
void QuietOffscreenPluginNotes();

// True when any application object exists (a window-system one or the
// event loop's alone).
bool HaveApplicationObject();
// The number of top-level windows shown now (the main window, dialogs, bars
// and message boxes).
int VisibleTopLevelWindowCount();
// Closes the modal window shown now (a message box or another modal window
// the window system runs); false when there is none.
bool CloseActiveModalWindow();

// The main screen's logical dots per inch across and down (96 each without
// a window-system application).
struct ScreenDpi {
  int x = 96;
  int y = 96;
};
ScreenDpi ScreenLogicalDpi();

// The program is the window system's active application (one of its
// windows has the input focus). Without a GUI application object it is
// not. While an ApplicationActiveOverride lives, its value is the answer
// (tests that drive input offscreen, where no window becomes active).
bool IsApplicationActive();
class ApplicationActiveOverride {
 public:
  explicit ApplicationActiveOverride(bool active);
  ~ApplicationActiveOverride();
  ApplicationActiveOverride(const ApplicationActiveOverride&) = delete;
  ApplicationActiveOverride& operator=(const ApplicationActiveOverride&) = delete;

 private:
  int previous_;
};

// What a termination signal asks for: SIGTERM is the request of the
// desktop's session (the user may still be asked about unsaved work and
// refuse), SIGINT and SIGHUP are forced ends with nobody to ask.
enum class TerminationKind { kSessionEnd, kForced };

// While it lives, SIGTERM, SIGINT and SIGHUP call `onRequest` on the
// user-interface thread (from the event loop), not in the signal handler;
// the handlers before it come back when it ends. Needs a running Qt
// application object to deliver anything.
class TerminationSignalWatch {
 public:
  explicit TerminationSignalWatch(std::function<void(TerminationKind)> onRequest);
  ~TerminationSignalWatch();
  TerminationSignalWatch(const TerminationSignalWatch&) = delete;
  TerminationSignalWatch& operator=(const TerminationSignalWatch&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
