#pragma once
// Qt's tablet events into tablet contexts. For the platform's own .cpp
// files (and its tests) only: nothing above the platform includes Qt.

#include <QTabletEvent>

#include "platform/window/tablet.h"

namespace platform {

// The event as a packet of the context open for the target, when there is
// one: true when it was taken (the event is then accepted, so that no mouse
// events are made of it).
bool DeliverTabletEvent(WindowHandle target, QTabletEvent& event);

// The cursor number and the relative buttons of an event.
std::uint32_t TabletCursorOf(const QTabletEvent& event);
std::uint32_t TabletButtonsOf(const QTabletEvent& event);
// A screen point in tablet units.
void ScreenToTablet(const QPointF& global, std::int32_t& x, std::int32_t& y);

}  // namespace platform
