#pragma once
// The Qt cursor behind a platform cursor. For the platform's own .cpp files
// (and its tests) only: nothing above the platform includes Qt.

#include <QCursor>

#include "platform/window/cursor.h"

namespace platform {

struct CursorAccess {
  static const QCursor& Qt(const Cursor& cursor);
  static void Set(Cursor& cursor, const QCursor& qt);
};

}  // namespace platform
