#pragma once
// Qt's drag and drop events for a drop target. For the platform's own .cpp
// files (and its tests) only: nothing above the platform includes Qt.

#include <QDropEvent>
#include <QMimeData>

#include "platform/window/drop.h"

namespace platform {

DropData DropDataOf(const QMimeData* mime);

// The events of a window registered for the target.
void DeliverDragEnter(DropTarget& target, QDragEnterEvent& event);
void DeliverDragMove(DropTarget& target, QDragMoveEvent& event);
void DeliverDragLeave(DropTarget& target);
void DeliverDrop(DropTarget& target, QDropEvent& event);

}  // namespace platform
