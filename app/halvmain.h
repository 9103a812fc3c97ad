#pragma once
// The program's run: the window-system application, the application object and its
// start-up, the message loop, and the shut-down.

#include <functional>
#include <string>

namespace platform {
class FrameWindow;
}

struct HalvMainOptions {
  // Leave the message loop as soon as the main window is shown and idle
  // (through File Exit, so that the run ends as a user's exit does).
  bool exitWhenIdle = false;
  // Called with the main window once it is shown.
  std::function<void(platform::FrameWindow&)> onShown;
  // Folder of the settings files; empty: the executable's folder.
  std::string programFolder;
};

// Runs the program; returns the process exit code. No Qt application
// object may exist yet.
int HalvMain(int argc, char** argv, const HalvMainOptions& options = {});
