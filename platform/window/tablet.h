#pragma once
// Tablet contexts: what the window system reports of a tablet's pens and
// pucks, turned into packets for one window. A context is opened for a
// message target with a context record (name, packet message, the packet
// fields, an input and an output rectangle); while it is open, every pen or
// puck event over that target's view window becomes one packet, queued in
// the context and announced to the target by the context's packet message
// (wParam the packet's serial number, lParam the context's handle). The
// target takes the packet out with TakePacket.
//
// Tablet coordinates: one unit a screen pixel, measured from the bottom
// left of the virtual desktop, y upward. A packet's x and y are the tablet
// point mapped from the context's input rectangle onto its output
// rectangle.
//
// Packet buttons are reported relative: the low word is the button number
// (0 the tip or first puck button, 1 the second, 2 the third, ...), the
// high word kButtonNoChange, kButtonReleased or kButtonPressed. The cursor
// number tells the kind of pointer: kCursorPuck, kCursorPen, kCursorEraser.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"

namespace platform {

class UserSettings;

// The packet message of the tracing contexts.
inline constexpr MsgId kTabletPacketMessage = 0x7FF0;

// Context options and packet fields (the record's values keep the numbers
// the drawing files and the tracing command use).
inline constexpr std::uint32_t kContextMessages = 0x0004;  // post packet messages
// The context takes every tablet event of the program whose tablet point
// lies in its input rectangle, over whatever window (a digitizer menu),
// besides the context of the window under the pen.
inline constexpr std::uint32_t kContextAnyWindow = 0x0100;
inline constexpr std::uint32_t kPacketCursor = 0x0020;
inline constexpr std::uint32_t kPacketButtons = 0x0040;
inline constexpr std::uint32_t kPacketX = 0x0080;
inline constexpr std::uint32_t kPacketY = 0x0100;

inline constexpr std::uint16_t kButtonNoChange = 0;
inline constexpr std::uint16_t kButtonReleased = 1;
inline constexpr std::uint16_t kButtonPressed = 2;

inline constexpr std::uint32_t kCursorPuck = 0;
inline constexpr std::uint32_t kCursorPen = 1;
inline constexpr std::uint32_t kCursorEraser = 2;
inline constexpr std::uint32_t kCursorOther = 3;

// Longest context name kept (longer names are cut).
inline constexpr std::size_t kTabletContextNameMax = 39;

using TabletContextHandle = std::uint32_t;

struct TabletPacket {
  std::uint32_t cursor = 0;
  std::uint32_t buttons = 0;  // low word button number, high word the change
  std::int32_t x = 0;
  std::int32_t y = 0;
};

constexpr std::uint32_t MakeTabletButtons(std::uint16_t button, std::uint16_t change) {
  return (static_cast<std::uint32_t>(change) << 16) | button;
}

// A rectangle of tablet or output units: origin and extents.
struct TabletRect {
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::int32_t extentX = 0;
  std::int32_t extentY = 0;
};

struct TabletContextRecord {
  std::string name;
  std::uint32_t options = 0;
  MsgId messageBase = kTabletPacketMessage;
  std::uint32_t packetData = 0;
  std::uint32_t packetMode = 0;  // fields reported relative (kPacketButtons)
  std::uint32_t moveMask = 0;
  std::uint32_t buttonDownMask = 0xFFFFFFFFu;
  std::uint32_t buttonUpMask = 0xFFFFFFFFu;
  TabletRect input;
  TabletRect output;
};

// The names of the tablets (styluses, pucks, airbrushes) among the window
// system's input devices; empty when there is none.
std::vector<std::string> TabletDeviceNames();

// Stands a list of tablet names in for the window system's for the
// length of the scope (hosts and tests without a tablet); scopes nest.
class TabletDevicesScope {
 public:
  explicit TabletDevicesScope(std::vector<std::string> names);
  ~TabletDevicesScope();
  TabletDevicesScope(const TabletDevicesScope&) = delete;
  TabletDevicesScope& operator=(const TabletDevicesScope&) = delete;

 private:
  std::vector<std::string> previous_;
  bool hadPrevious_ = false;
};

// The system's default context: no options, every packet field, input and
// output rectangle the whole virtual desktop in tablet units. False (out
// untouched) when there is no tablet.
bool DefaultTabletContext(TabletContextRecord& out);

class TabletContext {
 public:
  // Opens a context for the target; null when there is no tablet or no
  // such target.
  static std::unique_ptr<TabletContext> Open(MessageLoop& loop, WindowHandle target,
                                             const TabletContextRecord& record);
  ~TabletContext();
  TabletContext(const TabletContext&) = delete;
  TabletContext& operator=(const TabletContext&) = delete;

  TabletContextHandle Handle() const { return handle_; }
  WindowHandle Target() const { return target_; }
  const TabletContextRecord& Get() const { return record_; }
  // Replaces the record (a name longer than kTabletContextNameMax is cut);
  // the packets queued so far keep their mapping.
  void Set(const TabletContextRecord& record);

  // A tablet event at a tablet point: mapped through the rectangles,
  // queued (the oldest packet goes when the queue is full) and announced
  // to the target. Returns the packet's serial number.
  std::uint32_t PostRaw(std::uint32_t cursor, std::uint32_t buttons, std::int32_t tabletX, std::int32_t tabletY);
  // Takes the packet with the serial number out of the queue, with every
  // older one; false when it is not there.
  bool TakePacket(std::uint32_t serial, TabletPacket& out);
  // The output point of a packet back on the screen (screen pixels).
  void OutputToScreen(std::int32_t x, std::int32_t y, int& screenX, int& screenY) const;

  static constexpr std::size_t kQueueSize = 128;

 private:
  TabletContext(MessageLoop& loop, WindowHandle target, const TabletContextRecord& record);
  struct Queued {
    std::uint32_t serial;
    TabletPacket packet;
  };
  MessageLoop& loop_;
  WindowHandle target_;
  TabletContextHandle handle_;
  TabletContextRecord record_;
  std::vector<Queued> queue_;
  std::uint32_t nextSerial_ = 1;
};

// The open context of a handle, or null.
TabletContext* FindTabletContext(TabletContextHandle handle);
// The open context whose target is the window, or null (the last opened
// when there are several).
TabletContext* FindTabletContextFor(WindowHandle target);

// ---- Puck button actions -------------------------------------------------------------
// What each button of each cursor does when its packets are replayed as
// mouse messages. The window system keeps no such map, so it comes from
// the user's settings: section kTabletButtonSection, key "Cursor<n>", the
// actions of buttons 0, 1, 2, ... as numbers separated by commas. A button
// not listed, or a value that is not a number from 0 to 255, has action 0.
inline constexpr std::string_view kTabletButtonSection = "Tablet Buttons";
inline constexpr std::size_t kTabletCursorCount = 4;
inline constexpr std::size_t kTabletButtonCount = 32;

enum TabletButtonAction : std::uint8_t {
  kActionDefault = 0,  // left button for buttons 0 and 2, right for the others
  kActionLeftClick = 1,
  kActionLeftDoubleClick = 2,
  kActionLeftDrag = 3,
  kActionRightClick = 4,
  kActionRightDoubleClick = 5,
  kActionRightDrag = 6,
  kActionMiddleClick = 7,
  kActionMiddleDoubleClick = 8,
  kActionMiddleDrag = 9,
};

struct TabletButtonActions {
  std::uint8_t actions[kTabletCursorCount][kTabletButtonCount] = {};
  // 0 for a cursor or button beyond the map.
  std::uint8_t Action(std::uint32_t cursor, std::uint32_t button) const {
    return cursor < kTabletCursorCount && button < kTabletButtonCount ? actions[cursor][button] : 0;
  }
};

TabletButtonActions ReadTabletButtonActions(const UserSettings& store);

// Moves the screen pointer (screen pixels); nothing without a window system.
void MoveScreenPointer(int screenX, int screenY);

}  // namespace platform
