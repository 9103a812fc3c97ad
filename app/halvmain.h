#pragma once
// The program's run: the Qt application, the application object and the
// main window, then the message loop.

#include <functional>

class QMainWindow;

struct HalvMainOptions {
  // Leave the message loop as soon as the main window is shown and idle.
  bool exitWhenIdle = false;
  // Called with the main window once it is shown.
  std::function<void(QMainWindow&)> onShown;
};

// Runs the program; returns the process exit code. A QApplication must not
// exist yet.
int HalvMain(int argc, char** argv, const HalvMainOptions& options = {});
