#include "app/halvmain.h"

#include <string>

#include "app/halvapp.h"
#include "app/splash.h"
#include "frame/mainframe.h"
#include "platform/draw/fonts.h"
#include "platform/system/aheadwork.h"
#include "platform/window/application.h"
#include "platform/window/window.h"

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

}  // namespace

int HalvMain(int argc, char** argv, const HalvMainOptions& options) {
  // What the start needs first and no window system, ready by the splash.
  platform::AheadWork ahead([] {
    platform::LoadFontConfiguration();
    PrepareStartupSplash();
  });
  platform::WindowSystemApplication windowSystem(argc, argv);  // takes its own options out of argv
  ahead.Join();
  CHALVApp app;
  app.m_strCommandLine = JoinArguments(argc, argv);
  app.m_strProgramFolder = options.programFolder;
  // A forced end (SIGINT, SIGHUP) becomes File Exit on the main frame, so
  // that the run ends as a user's exit does and the settings are written.
  // Message boxes, dialogs and menus close unanswered first; File Exit then
  // runs from the main loop, and the quit after it ends the run even when a
  // question of the exit was refused. The session's request (SIGTERM) is the
  // end of the session: open boxes close, then every modified drawing is
  // offered for saving, and Cancel keeps the program running.
  platform::TerminationSignalWatch termination([&app](platform::TerminationKind kind) {
    if (kind == platform::TerminationKind::kSessionEnd) {
      app.m_messageLoop.RequestSessionEnd([&app] {
        if (app.m_pMainWnd && app.m_pMainWnd->Window())
          app.m_messageLoop.SendMessage(app.m_pMainWnd->Handle(), platform::kWmQueryEndSession, 0, 0);
        else
          app.m_messageLoop.PostQuitMessage(0);
      });
      return;
    }
    app.m_messageLoop.RequestTermination([&app] {
      app.PostFrameCommand(kCmdAppExit);
      app.m_messageLoop.PostQuitMessage(0);
    });
  });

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
      if (options.onShown) options.onShown(*window);
      rc = app.m_messageLoop.Run();
    }
  } else {
    rc = app.m_startup.exitCode;
  }
  app.m_messageLoop.SetIdleHook(nullptr);
  app.m_startup.exitCode = rc;
  return app.ExitInstance();
}
