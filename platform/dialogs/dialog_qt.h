#pragma once
// The Qt widgets behind a dialog. For the platform's own .cpp files (and its
// tests) only: nothing above the platform includes Qt.

#include <QDialog>
#include <QWidget>

#include "platform/dialogs/dialog.h"

namespace platform {

struct DialogAccess {
  static QDialog* Widget(const Dialog& dialog);
  // The control with the id; null when there is none.
  static QWidget* Item(const Dialog& dialog, int id);
  // Makes a widget that the dialog did not build from its template one of
  // its controls by id (a line edit, combo box or list becomes reachable
  // as the template's would be).
  static void AddItem(Dialog& dialog, int id, QWidget* control);
  // Runs the dialog's OnInitDialog unless it ran.
  static void Initialize(Dialog& dialog) { dialog.EnsureInitialized(); }
  // The frame whose keys the dialog passes on; null for none.
  static const FrameWindow* KeyFrame(const Dialog& dialog);
};

// The dialog that takes the keys typed into the frame (see TakeOwnerKeys);
// null for none.
Dialog* KeyDialogOf(const FrameWindow& frame);

}  // namespace platform
