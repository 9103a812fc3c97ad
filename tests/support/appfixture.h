#pragma once
// An application object with a main frame (no window) for one test. Its
// settings-file path table points into a fresh folder of its own, so that
// settings written by the test never reach a real settings file.

#include <string>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "support/tempdir.h"

namespace testsupport {

class ScopedApp {
 public:
  ScopedApp() {
    app.m_pMainWnd = &frame;
    app.BuildSettingsFilePaths(settingsDir.path());
  }
  ~ScopedApp() { app.m_pMainWnd = nullptr; }
  ScopedApp(const ScopedApp&) = delete;
  ScopedApp& operator=(const ScopedApp&) = delete;

  // Path of the main settings file (HALV97.INI in settingsDir).
  const std::string& SettingsFile() const { return app.GetSettingsFilePath(kMainSettingsFile); }

  TempDir settingsDir;  // the folder of the settings files
  CHALVApp app;
  CMainFrame frame;
};

}  // namespace testsupport
