#pragma once
// The Qt widgets behind a dialog. For the platform's own .cpp files (and its
// tests) only: nothing above the platform includes Qt.

#include <QDialog>
#include <QWidget>

#include "platform/dialog.h"

namespace platform {

struct DialogAccess {
  static QDialog* Widget(const Dialog& dialog);
  // The control with the id; null when there is none.
  static QWidget* Item(const Dialog& dialog, int id);
};

}  // namespace platform
