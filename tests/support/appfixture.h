#pragma once
// An application object with a main frame (no window) for one test.

#include "app/halvapp.h"
#include "frame/mainframe.h"

namespace testsupport {

class ScopedApp {
 public:
  ScopedApp() { app.m_pMainWnd = &frame; }
  ~ScopedApp() { app.m_pMainWnd = nullptr; }
  ScopedApp(const ScopedApp&) = delete;
  ScopedApp& operator=(const ScopedApp&) = delete;

  CHALVApp app;
  CMainFrame frame;
};

}  // namespace testsupport
