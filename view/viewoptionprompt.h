#pragma once
// What the option-setting view commands ask the user: the fixed angle and
// distance of the point constraints and the name a view is saved under.
// The program's dialogs answer (ui/); tests give their own answers.

#include <string>

class CHALVDoc;

class ViewOptionPrompter {
 public:
  virtual ~ViewOptionPrompter() = default;
  // Each shows its dialog over the values and leaves the user's values in
  // them; true when it was closed with OK.
  virtual bool AskAngle(double& degrees, bool& releaseOnPointSet) = 0;
  virtual bool AskDistance(double& distance, bool& releaseOnPointSet) = 0;
  virtual bool AskViewName(std::string& name) = 0;
};

// The program's dialogs, modal over the main frame.
ViewOptionPrompter& ProgramViewOptionPrompter();

// How the 2-D/3-D switch keeps and restores the window layouts: the layout
// of the drawing's windows into a file and back, and the arrangement of its
// windows when there is no layout to restore (the user's tile, else the
// program's tiling, which the switch runs itself).
class ModeSwitchWindows {
 public:
  virtual ~ModeSwitchWindows() = default;
  // A new temporary file holding the current layout; empty when none could
  // be made (nothing is left behind then).
  virtual std::string SaveLayoutToTemporaryFile(CHALVDoc& doc) = 0;
  // Restores every view's frame and reads the layout file; true when read.
  virtual bool RestoreLayout(CHALVDoc& doc, const std::string& path) = 0;
  virtual void MaximiseActiveWindow() = 0;
  // Every view's frame shows its rulers as the view says (show) or hides
  // both (hide).
  virtual void ShowRulers(CHALVDoc& doc, bool show) = 0;
  virtual void DispatchPendingMessages() = 0;
  // Every view's layout fractions from its window as it now lies, the
  // first window's state deciding the widths (maximised -1, minimised 0).
  virtual void TakeLayoutFractionsFromWindows(CHALVDoc& doc) = 0;
};

// The program's windows: the layout through the drawing's container, the
// frame's tiling.
ModeSwitchWindows& ProgramModeSwitchWindows();
