// Tablet contexts over Qt's tablet events (XInput2 on X11): the devices the
// window system reports, the queue of packets and their mapping.

#include "platform/window/tablet.h"

#include "platform/window/tablet_qt.h"
#include "platform/system/usersettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include <charconv>

#include <QCursor>
#include <QGuiApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QScreen>

namespace platform {

namespace {

// An engaged but empty list differs from nullopt: it plays a system without tablets, while nullopt
// lets the real devices be asked.
std::optional<std::vector<std::string>>& StandInDevices() {
  static std::optional<std::vector<std::string>> names;
  return names;
}

// Non-owning, in opening order: the constructor appends and the destructor erases.
// FindTabletContextFor relies on that order.
std::vector<TabletContext*>& OpenContexts() {
  static std::vector<TabletContext*> contexts;
  return contexts;
}

TabletContextHandle NextHandle() {
  static TabletContextHandle next = 0;
  // Steps over 0 when the counter wraps, so no context gets the handle 0.
  if (++next == 0) ++next;
  return next;
}

// The virtual desktop in screen pixels; empty without a screen.
QRect VirtualDesktop() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualGeometry() : QRect();
}

bool IsTabletType(QInputDevice::DeviceType type) {
  return type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Puck ||
         type == QInputDevice::DeviceType::Airbrush;
}

// One coordinate from the input rectangle onto the output rectangle; an
// empty input extent maps by the offset only.
std::int32_t MapAxis(std::int32_t value, std::int32_t inOrigin, std::int32_t inExtent, std::int32_t outOrigin,
                     std::int32_t outExtent) {
  // Widened before subtracting: the offset stays below 2^32 in size and an extent within 2^31, so
  // their product still fits 64 bits.
  const std::int64_t offset = static_cast<std::int64_t>(value) - inOrigin;
  if (inExtent == 0) return static_cast<std::int32_t>(std::clamp<std::int64_t>(offset + outOrigin, INT32_MIN, INT32_MAX));
  // Multiplying first keeps the fraction until the end: 25 in an extent of 100, mapped onto origin
  // 5 and extent 10, gives 250 / 100 + 5 = 7. Dividing first would give 5.
  const std::int64_t mapped = offset * outExtent / inExtent + outOrigin;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(mapped, INT32_MIN, INT32_MAX));
}

std::int32_t Round(double v) {
  // lround has no defined result for infinities and NaN, so they become 0 beforehand.
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::lround(v), static_cast<long>(INT32_MIN), static_cast<long>(INT32_MAX)));
}

}  // namespace

std::vector<std::string> TabletDeviceNames() {
  if (StandInDevices()) return *StandInDevices();
  std::vector<std::string> names;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return names;
  for (const QInputDevice* device : QInputDevice::devices()) {
    if (device && IsTabletType(device->type())) names.push_back(device->name().toStdString());
  }
  return names;
}

TabletDevicesScope::TabletDevicesScope(std::vector<std::string> names) {
  if (StandInDevices()) {
    previous_ = *StandInDevices();
    // Kept apart from previous_ because the outer scope's list may itself be empty. Nested scopes
    // must end in reverse order for the right list to come back.
    hadPrevious_ = true;
  }
  StandInDevices() = std::move(names);
}

TabletDevicesScope::~TabletDevicesScope() {
  if (hadPrevious_) StandInDevices() = std::move(previous_);
  else StandInDevices().reset();
}

bool DefaultTabletContext(TabletContextRecord& out) {
  if (TabletDeviceNames().empty()) return false;
  TabletContextRecord record;
  record.name = "Default";
  record.packetData = kPacketCursor | kPacketButtons | kPacketX | kPacketY;
  const QRect desktop = VirtualDesktop();
  // The origin is 0,0 wherever the desktop lies, as tablet points are already relative to its
  // corner. With equal rectangles MapAxis changes nothing, even with no screen, where both extents
  // are 0.
  record.input = TabletRect{0, 0, desktop.width(), desktop.height()};
  record.output = record.input;
  out = record;
  return true;
}

// ---- The context ---------------------------------------------------------------------

TabletContext::TabletContext(MessageLoop& loop, WindowHandle target, const TabletContextRecord& record)
    : loop_(loop), target_(target), handle_(NextHandle()) {
  // Goes through Set so that the name limit holds from the start.
  Set(record);
  OpenContexts().push_back(this);
}

TabletContext::~TabletContext() { std::erase(OpenContexts(), this); }

std::unique_ptr<TabletContext> TabletContext::Open(MessageLoop& loop, WindowHandle target,
                                                   const TabletContextRecord& record) {
  if (TabletDeviceNames().empty() || !loop.FindTarget(target)) return nullptr;
  return std::unique_ptr<TabletContext>(new TabletContext(loop, target, record));
}

void TabletContext::Set(const TabletContextRecord& record) {
  record_ = record;
  if (record_.name.size() > kTabletContextNameMax) record_.name.resize(kTabletContextNameMax);
}

std::uint32_t TabletContext::PostRaw(std::uint32_t cursor, std::uint32_t buttons, std::int32_t tabletX,
                                     std::int32_t tabletY) {
  const TabletRect& in = record_.input;
  const TabletRect& out = record_.output;
  Queued q;
  q.serial = nextSerial_++;
  // Serial 0 is skipped on wrapping, so no packet carries it.
  if (nextSerial_ == 0) nextSerial_ = 1;
  q.packet.cursor = cursor;
  q.packet.buttons = buttons;
  q.packet.x = MapAxis(tabletX, in.originX, in.extentX, out.originX, out.extentX);
  q.packet.y = MapAxis(tabletY, in.originY, in.extentY, out.originY, out.extentY);
  // The dropped packet's message may still be on its way; TakePacket then returns false for that
  // serial.
  if (queue_.size() >= kQueueSize) queue_.erase(queue_.begin());
  queue_.push_back(q);
  // Announced after queuing, so the serial in the message already has its packet. Without
  // kContextMessages packets are queued silently.
  if (record_.options & kContextMessages) loop_.PostMessage(target_, record_.messageBase, q.serial, handle_);
  return q.serial;
}

bool TabletContext::TakePacket(std::uint32_t serial, TabletPacket& out) {
  // Looks for the exact serial instead of comparing sizes, since serials start over after
  // wrapping.
  const auto it = std::find_if(queue_.begin(), queue_.end(), [serial](const Queued& q) { return q.serial == serial; });
  if (it == queue_.end()) return false;
  out = it->packet;
  // With 5, 6 and 7 queued, taking 6 leaves just 7, and a later request for 5 fails.
  queue_.erase(queue_.begin(), it + 1);
  return true;
}

void TabletContext::OutputToScreen(std::int32_t x, std::int32_t y, int& screenX, int& screenY) const {
  const TabletRect& in = record_.input;
  const TabletRect& out = record_.output;
  // The same mapping with the rectangles exchanged. Whole-number division can lose detail: with
  // input extent 1000 and output extent 100, 57 became 5 and comes back as 50.
  const std::int32_t tabletX = MapAxis(x, out.originX, out.extentX, in.originX, in.extentX);
  const std::int32_t tabletY = MapAxis(y, out.originY, out.extentY, in.originY, in.extentY);
  const QRect desktop = VirtualDesktop();
  screenX = desktop.left() + tabletX;
  // Turns the upward y into a downward one: on a desktop 1080 high with its top at 0, tablet y 0
  // is the bottom row, 1079.
  screenY = desktop.top() + desktop.height() - 1 - tabletY;
}

TabletContext* FindTabletContext(TabletContextHandle handle) {
  for (TabletContext* c : OpenContexts())
    if (c->Handle() == handle) return c;
  return nullptr;
}

TabletContext* FindTabletContextFor(WindowHandle target) {
  const auto& open = OpenContexts();
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if ((*it)->Target() == target) return *it;
  return nullptr;
}

TabletButtonActions ReadTabletButtonActions(const UserSettings& store) {
  TabletButtonActions map;
  for (std::size_t cursor = 0; cursor < kTabletCursorCount; ++cursor) {
    const std::string list = store.GetString(kTabletButtonSection, "Cursor" + std::to_string(cursor), "");
    std::size_t button = 0;
    std::size_t start = 0;
    // The <= lets an empty item after a final comma be read too; the loop still ends, because the
    // last item sets start to size + 1.
    while (start <= list.size() && button < kTabletButtonCount) {
      std::size_t end = list.find(',', start);
      if (end == std::string::npos) end = list.size();
      std::string_view item(list.data() + start, end - start);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      unsigned value = 0;
      const auto [rest, error] = std::from_chars(item.data(), item.data() + item.size(), value);
      // A refused item leaves its action at 0 but still uses up its button: "1,,4" gives button 0
      // action 1, button 1 action 0 and button 2 action 4. A value of 300 parses but fails the
      // range test.
      if (error == std::errc() && rest == item.data() + item.size() && value <= 255)
        map.actions[cursor][button] = static_cast<std::uint8_t>(value);
      ++button;
      start = end + 1;
    }
  }
  return map;
}

void MoveScreenPointer(int screenX, int screenY) {
  // QCursor needs a GUI application; with none, or just a QCoreApplication, the cast gives null.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QCursor::setPos(screenX, screenY);
}

// ---- Qt's events ---------------------------------------------------------------------------

void ScreenToTablet(const QPointF& global, std::int32_t& x, std::int32_t& y) {
  const QRect desktop = VirtualDesktop();
  x = Round(global.x() - desktop.left());
  // The counterpart of the flip in OutputToScreen; both need the same - 1, or a point would return
  // one row off.
  y = Round(desktop.top() + desktop.height() - 1 - global.y());
}

std::uint32_t TabletCursorOf(const QTabletEvent& event) {
  switch (event.pointerType()) {
    case QPointingDevice::PointerType::Cursor: return kCursorPuck;
    case QPointingDevice::PointerType::Pen: return kCursorPen;
    case QPointingDevice::PointerType::Eraser: return kCursorEraser;
    default: return kCursorOther;
  }
}

std::uint32_t TabletButtonsOf(const QTabletEvent& event) {
  std::uint16_t change = kButtonNoChange;
  if (event.type() == QEvent::TabletPress) change = kButtonPressed;
  else if (event.type() == QEvent::TabletRelease) change = kButtonReleased;
  // A move reports button 0 with no change, whichever buttons are held down.
  if (change == kButtonNoChange) return MakeTabletButtons(0, change);
  const auto bits = static_cast<std::uint32_t>(event.button());
  // Qt's button flags are single bits, so the bit's position is the number: the middle button, 4,
  // gives 2, and its press packs to 0x00020002. For 0, countr_zero would return 32, hence the
  // test.
  const std::uint16_t number = bits ? static_cast<std::uint16_t>(std::countr_zero(bits)) : 0;
  return MakeTabletButtons(number, change);
}

bool DeliverTabletEvent(WindowHandle target, QTabletEvent& event) {
  const QEvent::Type type = event.type();
  // Other tablet events, such as the pen coming near, make no packet.
  if (type != QEvent::TabletPress && type != QEvent::TabletMove && type != QEvent::TabletRelease) return false;
  std::int32_t x = 0;
  std::int32_t y = 0;
  ScreenToTablet(event.globalPosition(), x, y);
  bool taken = false;
  // The contexts over any window whose rectangle holds the point (a copy:
  // a target may open or close contexts meanwhile).
  const std::vector<TabletContext*> open = OpenContexts();
  for (TabletContext* any : open) {
    const TabletRect& in = any->Get().input;
    // Both edges count as inside. The sums are done in 64 bits because origin plus extent may
    // exceed 32.
    if (!(any->Get().options & kContextAnyWindow) || x < in.originX || y < in.originY ||
        std::int64_t{x} > std::int64_t{in.originX} + in.extentX || std::int64_t{y} > std::int64_t{in.originY} + in.extentY)
      continue;
    any->PostRaw(TabletCursorOf(event), TabletButtonsOf(event), x, y);
    taken = true;
  }
  // Looked up after the loop, not from the copy, so it sees the contexts open at this moment.
  TabletContext* context = FindTabletContextFor(target);
  // A context with kContextAnyWindow had its turn in the loop; posting here as well could give it
  // the same event twice.
  if (context && !(context->Get().options & kContextAnyWindow)) {
    context->PostRaw(TabletCursorOf(event), TabletButtonsOf(event), x, y);
    taken = true;
  }
  if (!taken) return false;
  // Qt can follow an unaccepted tablet event with a synthesized mouse event; accepting keeps one
  // pen action from arriving both ways.
  event.accept();
  return true;
}

}  // namespace platform
