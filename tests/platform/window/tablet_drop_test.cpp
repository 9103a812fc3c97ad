// Tablet contexts and drops on the view window: Qt's tablet events become
// packets of the context open for the window, mapped through its
// rectangles; drags carry file URLs or texts to the window's drop target.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/drop.h"
#include "platform/window/drop_qt.h"
#include "platform/window/messages.h"
#include "platform/window/tablet.h"
#include "platform/window/tablet_qt.h"
#include "platform/system/usersettings.h"
#include "platform/window/viewwidget.h"
#include "platform/window/viewwidget_qt.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

using platform::LParam;
using platform::LResult;
using platform::MsgId;
using platform::WParam;

// One message as WindowProc received it. The target is left out because each recorder here keeps a
// log of its own.
struct Got {
  MsgId message;
  WParam wParam;
  LParam lParam;
};

class Recorder : public platform::MessageTarget {
 public:
  explicit Recorder(platform::MessageLoop& loop) : MessageTarget(loop) {}
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override {
    log.push_back({message, wParam, lParam});
    return 0;
  }
  std::vector<Got> log;
};

// The context record the tracing command opens with.
platform::TabletContextRecord TracingRecord() {
  platform::TabletContextRecord record;
  // This fails when no tablet is present, so a TabletDevicesScope naming at least one device must
  // be in force when the helper is called.
  EXPECT_TRUE(platform::DefaultTabletContext(record));
  record.name = "CAD Trace";
  // With this option each packet is announced by a posted message. The test that clears it shows
  // that packets can still be taken, but silently.
  record.options = platform::kContextMessages;
  return record;
}

// The device list handed to TabletDevicesScope, so that the tests need no real tablet.
const std::vector<std::string> kOneTablet = {"Stand-in stylus"};

TEST(TabletContext, OpensOnlyWithATabletAndForALivingTarget) {
  platform::MessageLoop loop;
  Recorder target(loop);
  {
    // An empty list stands for a machine without a tablet. The inner block ends this scope before
    // the next one is made, so the two do not overlap.
    const platform::TabletDevicesScope none({});
    platform::TabletContextRecord record;
    EXPECT_FALSE(platform::DefaultTabletContext(record));
    EXPECT_EQ(platform::TabletContext::Open(loop, target.Handle(), record), nullptr);
  }
  const platform::TabletDevicesScope one(kOneTablet);
  const platform::TabletContextRecord record = TracingRecord();
  EXPECT_EQ(platform::TabletContext::Open(loop, platform::kNoWindow, record), nullptr);
  // The caller owns the context. Both lookups return plain pointers to the same object, and
  // destroying it takes its handle out of the lookup.
  std::unique_ptr<platform::TabletContext> context = platform::TabletContext::Open(loop, target.Handle(), record);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(platform::FindTabletContext(context->Handle()), context.get());
  EXPECT_EQ(platform::FindTabletContextFor(target.Handle()), context.get());
  const platform::TabletContextHandle handle = context->Handle();
  context.reset();
  EXPECT_EQ(platform::FindTabletContext(handle), nullptr);
}

// A position is taken relative to the input origin, scaled by output size over input size and
// moved to the output origin. Here the scale is 2 both ways: (300,350) lies (200,150) into the
// input and becomes (400,300).
TEST(TabletContext, PacketsAreMappedFromTheInputOntoTheOutputRectangleAndTakenBySerial) {
  const platform::TabletDevicesScope one(kOneTablet);
  platform::MessageLoop loop;
  Recorder target(loop);
  platform::TabletContextRecord record = TracingRecord();
  // The rectangles hold an origin and a size, not two corners, so this input reaches to (500,500),
  // which maps to (800,600).
  record.input = platform::TabletRect{100, 200, 400, 300};
  record.output = platform::TabletRect{0, 0, 800, 600};
  auto context = platform::TabletContext::Open(loop, target.Handle(), record);
  ASSERT_NE(context, nullptr);

  // The last case lies 50 units left of the input and comes out at -100: points outside are
  // carried on in proportion, not clamped to the edge.
  struct Case {
    std::int32_t x, y;
    std::int32_t wantX, wantY;
  } cases[] = {{100, 200, 0, 0}, {500, 500, 800, 600}, {300, 350, 400, 300}, {50, 200, -100, 0}};
  std::vector<std::uint32_t> serials;
  for (const Case& c : cases)
    serials.push_back(context->PostRaw(platform::kCursorPuck, platform::MakeTabletButtons(1, platform::kButtonPressed), c.x, c.y));

  // Each packet was announced with its serial and the context's handle.
  platform::Message m;
  // All four packets were posted before the first is looked at, so the announcements must wait in
  // the queue in posting order, each with the serial that PostRaw returned.
  for (std::uint32_t serial : serials) {
    ASSERT_TRUE(loop.PeekMessage(m, platform::kPmRemove));
    EXPECT_EQ(m.target, target.Handle());
    EXPECT_EQ(m.message, platform::kTabletPacketMessage);
    EXPECT_EQ(m.wParam, serial);
    EXPECT_EQ(static_cast<platform::TabletContextHandle>(m.lParam), context->Handle());
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    platform::TabletPacket packet;
    // The packets are taken oldest first. Taking a later one first would discard those still
    // wanted, as the end of this test shows.
    ASSERT_TRUE(context->TakePacket(serials[i], packet)) << i;
    EXPECT_EQ(packet.x, cases[i].wantX) << i;
    EXPECT_EQ(packet.y, cases[i].wantY) << i;
    EXPECT_EQ(packet.cursor, platform::kCursorPuck);
    EXPECT_EQ(packet.buttons, platform::MakeTabletButtons(1, platform::kButtonPressed));
    EXPECT_FALSE(context->TakePacket(serials[i], packet)) << "taken once";
  }
  // Taking a packet drops the older ones with it.
  const std::uint32_t older = context->PostRaw(0, 0, 0, 0);
  const std::uint32_t newer = context->PostRaw(0, 0, 0, 0);
  platform::TabletPacket packet;
  ASSERT_TRUE(context->TakePacket(newer, packet));
  EXPECT_FALSE(context->TakePacket(older, packet));
}

TEST(TabletContext, AContextNameIsCutAndANonMessageContextPostsNothing) {
  const platform::TabletDevicesScope one(kOneTablet);
  platform::MessageLoop loop;
  Recorder target(loop);
  platform::TabletContextRecord record = TracingRecord();
  record.name = std::string(60, 'n');
  record.options = 0;
  auto context = platform::TabletContext::Open(loop, target.Handle(), record);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->Get().name.size(), platform::kTabletContextNameMax);
  // Without message announcements the serial that PostRaw returns is the way to reach the packet.
  const std::uint32_t serial = context->PostRaw(platform::kCursorPen, 0, 1, 2);
  platform::Message m;
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmRemove));
  platform::TabletPacket packet;
  EXPECT_TRUE(context->TakePacket(serial, packet));
}

// Each cursor has a key that lists the actions of its buttons by position, starting at button 0.
// Buttons beyond the list, cursors without a key and numbers beyond the map all give action 0.
TEST(TabletButtonActions, ComeFromTheUserSettingsPerCursor) {
  testsupport::TempDir dir;
  platform::UserSettings store((std::filesystem::path(dir.path()) / "user.ini").string());
  ASSERT_TRUE(store.WriteString(platform::kTabletButtonSection, "Cursor0", "1, 2,3"));
  // The entries "x", the empty one and 300, which does not fit in 8 bits, become 0 but keep their
  // places, so 9 still belongs to button 4.
  ASSERT_TRUE(store.WriteString(platform::kTabletButtonSection, "Cursor1", "4,x,,300,9"));
  const platform::TabletButtonActions map = platform::ReadTabletButtonActions(store);
  struct Case {
    std::uint32_t cursor, button;
    std::uint8_t action;
  } cases[] = {
      {0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 0},          // listed, then the default
      {1, 0, 4}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 9},  // bad values are 0, positions kept
      {2, 0, 0},                                            // a cursor without a key
      {7, 0, 0}, {0, 99, 0},                                // beyond the map
  };
  for (const Case& c : cases) EXPECT_EQ(map.Action(c.cursor, c.button), c.action) << c.cursor << "/" << c.button;
}

// ---- Through the view window ---------------------------------------------------------------

class ViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    // The target must exist before the widget, which is given its handle and sends its messages
    // there.
    target = std::make_unique<Recorder>(loop);
    widget = new platform::ViewWidget(loop, target->Handle());
    window = platform::ViewWidgetAccess::Window(*widget);
    window->resize(300, 200);
    window->move(40, 30);
    window->show();
    // Lets Qt carry out the resize, move and show before a test maps client points to the screen.
    Settle();
    client = platform::ViewWidgetAccess::Client(*widget);
  }
  // Runs before the fixture's members are destroyed, so the widget goes while its loop and target
  // are still alive. If SetUp ended before making the widget, the pointer is null and the delete
  // does nothing.
  void TearDown() override { delete widget; }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // The packets announced to the target, taken out of the context.
  std::vector<platform::TabletPacket> TakePackets(platform::TabletContext& context) {
    std::vector<platform::TabletPacket> out;
    platform::Message m;
    while (loop.PeekMessage(m, platform::kPmRemove)) {
      // Showing and moving the window may queue other messages. These are taken out and dropped,
      // so that just the packets are counted.
      if (m.message != platform::kTabletPacketMessage) continue;
      platform::TabletPacket p;
      EXPECT_TRUE(context.TakePacket(static_cast<std::uint32_t>(m.wParam), p));
      out.push_back(p);
    }
    return out;
  }
  bool SendTablet(QEvent::Type type, const QPointingDevice& device, QPoint at, Qt::MouseButton button) {
    // The held buttons describe the state after the event, so a release has none while a press
    // includes its own button.
    const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QTabletEvent e(type, &device, QPointF(at), client->mapToGlobal(QPointF(at)), 0.5, 0, 0, 0, 0, 0, Qt::NoModifier,
                   button, held);
    // Qt events start out accepted. Clearing the flag first makes a true result mean that the view
    // really took the event.
    e.ignore();
    QCoreApplication::sendEvent(client, &e);
    return e.isAccepted();
  }

  // The loop is declared first and so is destroyed last, after the target that was built on it.
  platform::MessageLoop loop;
  std::unique_ptr<Recorder> target;
  platform::ViewWidget* widget = nullptr;
  QWidget* window = nullptr;
  QWidget* client = nullptr;
};

TEST_F(ViewWindowTest, TabletEventsBecomePacketsOnlyWhileAContextIsOpenForTheWindow) {
  const platform::TabletDevicesScope one(kOneTablet);
  const QPointingDevice puck("Stand-in puck", 1001, QInputDevice::DeviceType::Puck,
                             QPointingDevice::PointerType::Cursor, QInputDevice::Capability::Position, 1, 4);
  const QPointingDevice pen("Stand-in pen", 1002, QInputDevice::DeviceType::Stylus,
                            QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 3);
  // No context: Qt is left to make mouse events of it.
  EXPECT_FALSE(SendTablet(QEvent::TabletPress, pen, QPoint(10, 10), Qt::LeftButton));

  auto context = platform::TabletContext::Open(loop, target->Handle(), TracingRecord());
  ASSERT_NE(context, nullptr);
  // Two corner presses of the puck and a pen move, as the calibration takes them.
  const QPoint first(20, 150);
  const QPoint second(220, 50);
  EXPECT_TRUE(SendTablet(QEvent::TabletPress, puck, first, Qt::LeftButton));
  EXPECT_TRUE(SendTablet(QEvent::TabletRelease, puck, first, Qt::LeftButton));
  EXPECT_TRUE(SendTablet(QEvent::TabletPress, puck, second, Qt::RightButton));
  EXPECT_TRUE(SendTablet(QEvent::TabletMove, pen, second, Qt::NoButton));
  // Four events were accepted, so four packets must come out. TakePackets also checks that each
  // announced serial can still be taken.
  const std::vector<platform::TabletPacket> packets = TakePackets(*context);
  ASSERT_EQ(packets.size(), 4u);
  using platform::MakeTabletButtons;
  EXPECT_EQ(packets[0].cursor, platform::kCursorPuck);
  EXPECT_EQ(packets[0].buttons, MakeTabletButtons(0, platform::kButtonPressed));
  EXPECT_EQ(packets[1].buttons, MakeTabletButtons(0, platform::kButtonReleased));
  EXPECT_EQ(packets[2].buttons, MakeTabletButtons(1, platform::kButtonPressed));
  EXPECT_EQ(packets[3].cursor, platform::kCursorPen);
  // The high word says what happened to the button. A plain move changes none, whichever button
  // number goes with it.
  EXPECT_EQ(platform::HighWord(packets[3].buttons), platform::kButtonNoChange);
  // Tablet units are screen pixels with y upward.
  EXPECT_EQ(packets[2].x - packets[0].x, second.x() - first.x());
  // Widget coordinates grow downward and tablet ones upward, so the difference is turned round:
  // 150 - 50 = 100 up. Differences are compared because absolute values depend on where the window
  // stands.
  EXPECT_EQ(packets[2].y - packets[0].y, first.y() - second.y());
  EXPECT_EQ(packets[1].x, packets[0].x);
  // An output point goes back to where the pen was on the screen.
  int sx = 0;
  int sy = 0;
  // Undoes both the mapping and the flip of y, so the packet's point must land on the very screen
  // pixel the event was sent to.
  context->OutputToScreen(packets[0].x, packets[0].y, sx, sy);
  EXPECT_EQ(QPoint(sx, sy), client->mapToGlobal(first));

  // Another window's context does not take this window's events.
  Recorder other(loop);
  // The new context is opened first, and the assignment then destroys the old one. From here on
  // the view's target has no context, so its tablet event must be left alone.
  context = platform::TabletContext::Open(loop, other.Handle(), TracingRecord());
  EXPECT_FALSE(SendTablet(QEvent::TabletMove, pen, first, Qt::NoButton));
}

// A drop target that records what reached it.
class RecordingDropTarget : public platform::DropTarget {
 public:
  int OnDragEnter(const platform::DropData& data, WParam keys, platform::IntPoint point) override {
    calls.push_back("enter");
    last = data;
    lastKeys = keys;
    lastPoint = point;
    return effect;
  }
  int OnDragOver(const platform::DropData& data, WParam keys, platform::IntPoint point) override {
    calls.push_back("over");
    last = data;
    lastKeys = keys;
    lastPoint = point;
    return effect;
  }
  void OnDragLeave() override { calls.push_back("leave"); }
  // The effect that comes with the drop is not recorded. The return value tells the window whether
  // the drop was taken.
  bool OnDrop(const platform::DropData& data, int, platform::IntPoint point) override {
    calls.push_back("drop");
    last = data;
    lastPoint = point;
    return taken;
  }
  std::vector<std::string> calls;
  platform::DropData last;
  WParam lastKeys = 0;
  platform::IntPoint lastPoint;
  // Returned by enter and over. A test can change it between events to play a target that refuses
  // at certain points.
  int effect = platform::kDropEffectMove;
  bool taken = true;
};

TEST(DropData, FileUrlsAndTextsAreTakenAsPathsAsSpelt) {
  struct Case {
    const char* name;
    std::vector<QUrl> urls;
    QString text;
    bool hasText;
    std::string want;
  } cases[] = {
      {"file url", {QUrl::fromLocalFile("/Tmp/Plans/Wing Ü.HV")}, {}, true, "/Tmp/Plans/Wing Ü.HV"},
      {"first local url", {QUrl("https://example.org/a.hv"), QUrl::fromLocalFile("/d/b.hv")}, {}, true, "/d/b.hv"},
      {"plain text", {}, "/home/u/Gear.hv\n/other", true, "/home/u/Gear.hv"},
      {"file url as text", {}, "file:///home/u/My%20Gear.hv\r\n", true, "/home/u/My Gear.hv"},
      // Qt offers the URL as text: it is taken, and no file is found by it.
      {"remote url only", {QUrl("https://example.org/a.hv")}, {}, true, "https://example.org/a.hv"},
      {"nothing", {}, {}, false, ""},
  };
  for (const Case& c : cases) {
    QMimeData mime;
    if (!c.urls.empty()) mime.setUrls(QList<QUrl>(c.urls.begin(), c.urls.end()));
    // A null string means that no text is set at all, which differs from setting an empty one.
    if (!c.text.isNull()) mime.setText(c.text);
    const platform::DropData data = platform::DropDataOf(&mime);
    EXPECT_EQ(data.hasText, c.hasText) << c.name;
    EXPECT_EQ(data.text, c.want) << c.name;
  }
}

TEST_F(ViewWindowTest, DragsReachTheRegisteredDropTargetWithKeysAndClientPoints) {
  RecordingDropTarget drops;
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/work/Plans/Deck.hv")});
  const QPoint at(30, 40);
  {
    // Not registered: refused.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &enter);
    EXPECT_FALSE(enter.isAccepted());
  }
  ASSERT_TRUE(platform::RegisterDropTarget(*widget, &drops));
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                        Qt::ControlModifier | Qt::AltModifier);
  QCoreApplication::sendEvent(client, &enter);
  EXPECT_TRUE(enter.isAccepted());
  // The source offers copy, move and link. The action chosen is the one that matches the effect
  // the target returned, kDropEffectMove.
  EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
  // The button and the keyboard modifiers arrive as bits of a single value, in the form mouse
  // messages use.
  EXPECT_EQ(drops.lastKeys, platform::kMkLButton | platform::kMkControl | platform::kMkAlt);
  EXPECT_EQ(drops.lastPoint, (platform::IntPoint{30, 40}));
  EXPECT_EQ(drops.last.text, "/work/Plans/Deck.hv");

  drops.effect = platform::kDropEffectNone;
  QDragMoveEvent move(QPoint(50, 60), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &move);
  EXPECT_FALSE(move.isAccepted()) << "no effect here";

  QDropEvent drop(QPointF(55, 65), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &drop);
  // The last move was refused, yet the drop is accepted: here the result of OnDrop decides, not
  // the effect that is still set to none.
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drops.lastPoint, (platform::IntPoint{55, 65}));
  EXPECT_EQ(drops.calls, (std::vector<std::string>{"enter", "over", "drop"}));

  // A drag without text or a file URL is refused at once.
  QMimeData image;
  image.setData("image/png", QByteArray("x"));
  QDragEnterEvent refused(at, Qt::CopyAction, &image, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &refused);
  EXPECT_FALSE(refused.isAccepted());
  // Still three calls, so the window turned this drag away itself without asking the target.
  EXPECT_EQ(drops.calls.size(), 3u);
  // The widget lives until TearDown but drops ends with this body, so the registration has to be
  // withdrawn first or the widget would keep a dangling pointer.
  ASSERT_TRUE(platform::RegisterDropTarget(*widget, nullptr));
}

}  // namespace
