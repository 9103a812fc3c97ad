// Packets of the digitizer tracing context: two corner presses calibrate
// the tablet against the visible part of the drawing, then every packet
// is replayed as the view's own mouse message at the matching position.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/tabletcmds.h"
#include "platform/window/viewwidget.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

// The calibration's presses and the pointer updates outside tracing; one
// for the program. The first corner belongs to the context it was pressed
// in: a calibration begun again in a new context starts from no corner.
struct TabletInputState {
  std::int32_t presses = 0;
  std::int32_t firstX = 0;
  std::int32_t firstY = 0;
  platform::TabletContextHandle context = 0;
  std::int32_t packetCounter = 0;  // 0 to 4
};
TabletInputState g_tablet;

constexpr std::int32_t kPointerUpdateEvery = 4;

std::vector<platform::MsgId> PressMessages(std::uint8_t action, std::uint16_t button) {
  using namespace platform;
  switch (action) {
    case kActionDefault: return {button == 0 || button == 2 ? kWmLButtonDown : kWmRButtonDown};
    case kActionLeftClick: return {kWmLButtonDown};
    case kActionLeftDoubleClick: return {kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk};
    case kActionRightClick: return {kWmRButtonDown};
    case kActionRightDoubleClick: return {kWmRButtonDown, kWmRButtonUp, kWmRButtonDblClk};
    case kActionMiddleClick: return {kWmMButtonDown};
    case kActionMiddleDoubleClick: return {kWmMButtonDown, kWmMButtonUp, kWmMButtonDblClk};
    default: return {};  // the drags and unknown actions
  }
}

std::vector<platform::MsgId> ReleaseMessages(std::uint8_t action, std::uint16_t button) {
  using namespace platform;
  switch (action) {
    case kActionDefault: return {button == 0 || button == 2 ? kWmLButtonUp : kWmRButtonUp};
    case kActionLeftClick: return {kWmLButtonUp};
    case kActionRightClick:
    case kActionRightDoubleClick: return {kWmRButtonUp};
    case kActionMiddleClick: return {kWmMButtonUp};
    default: return {};
  }
}

}  // namespace

void CHALVView::ResetTabletInput() { g_tablet = TabletInputState{}; }

platform::LResult CHALVView::OnTabletPacket(platform::WParam serial, platform::LParam context) {
  CHALVDoc* doc = GetDocument();
  if (!doc || !doc->m_tabletContext) return 0;
  platform::TabletContext& tablet = *doc->m_tabletContext;
  if (static_cast<platform::TabletContextHandle>(context) != tablet.Handle()) return 0;
  platform::TabletPacket packet;
  if (!tablet.TakePacket(static_cast<std::uint32_t>(serial), packet)) return 0;
  const std::uint16_t button = platform::LowWord(packet.buttons);
  const std::uint16_t change = platform::HighWord(packet.buttons);

  if (doc->m_nTabletState == kTabletCalibrating && change == platform::kButtonPressed) {
    if (g_tablet.context != tablet.Handle()) {
      g_tablet.presses = 0;
      g_tablet.context = tablet.Handle();
    }
    if (g_tablet.presses == 0) {
      g_tablet.presses = 1;
      g_tablet.firstX = packet.x;
      g_tablet.firstY = packet.y;
      return 0;
    }
    CalibrateTablet(*doc, tablet, packet);
    return 0;
  }

  platform::IntPoint at = lastMovePos;
  if (doc->m_nTabletState == kTabletTracing) {
    const PointRecord world{packet.x * doc->m_tabletScale + doc->m_tabletOrigin.x,
                            packet.y * doc->m_tabletScale + doc->m_tabletOrigin.y, doc->m_tabletOrigin.z, 1.0, 0};
    platform::IntPoint logical;
    WorldToClient(world, logical);
    const platform::IntRect client = LogicalClientRect();
    at = platform::IntPoint{logical.x - client.left, logical.y - client.top};
  } else {
    if (g_tablet.packetCounter >= kPointerUpdateEvery) {
      g_tablet.packetCounter = 0;
      int screenX = 0;
      int screenY = 0;
      tablet.OutputToScreen(packet.x, packet.y, screenX, screenY);
      platform::MoveScreenPointer(screenX, screenY);
    } else {
      ++g_tablet.packetCounter;
    }
    // Where the pointer is: the pen moves it.
    if (m_widget) m_widget->PointerPosition(at.x, at.y);
  }
  ReplayTabletButton(change, doc->m_tabletButtons.Action(packet.cursor, button), button, at);
  return 0;
}

void CHALVView::CalibrateTablet(CHALVDoc& doc, platform::TabletContext& tablet, const platform::TabletPacket& second) {
  const platform::IntRect client = LogicalClientRect();
  const std::int32_t clientHeight = client.Height();
  // Corners on one line span no area: the second one is refused and the
  // first kept, so that another press can complete the rectangle.
  if (second.x == g_tablet.firstX || second.y == g_tablet.firstY || clientHeight <= 0) {
    platform::MessageBeep();
    return;
  }
  platform::TabletContextRecord record = tablet.Get();
  record.input.originX = std::min(second.x, g_tablet.firstX);
  record.input.originY = std::min(second.y, g_tablet.firstY);
  record.input.extentX = static_cast<std::int32_t>(std::llabs(static_cast<long long>(second.x) - g_tablet.firstX));
  record.input.extentY = static_cast<std::int32_t>(std::llabs(static_cast<long long>(second.y) - g_tablet.firstY));

  PointRecord w1{};
  PointRecord w2{};
  ClientToWorldAtDepth(platform::IntPoint{client.left, client.bottom}, w1);
  ClientToWorldAtDepth(platform::IntPoint{client.right, client.top}, w2);
  doc.m_tabletScale = (w2.y - w1.y) / clientHeight;
  doc.m_tabletOrigin = PointRecord{w1.x, w1.y, w1.z, 1.0, 0};
  doc.m_nTabletState = kTabletTracing;

  record.output.originX = 0;
  record.output.originY = 0;
  record.output.extentX = static_cast<std::int32_t>(static_cast<long long>(record.input.extentX) * clientHeight /
                                                    record.input.extentY);
  record.output.extentY = clientHeight;
  tablet.Set(record);

  g_tablet.presses = 0;
  doc.ExecuteCommand(kCmdDigitizerTracingMode, kFinishImmediate, 0, nullptr);
}

std::vector<platform::MsgId> CHALVView::TabletReplayMessages(std::uint16_t change, std::uint8_t action,
                                                            std::uint16_t button) {
  switch (change) {
    case platform::kButtonNoChange: return {platform::kWmMouseMove};
    case platform::kButtonPressed: return PressMessages(action, button);
    case platform::kButtonReleased: return ReleaseMessages(action, button);
    default: return {};
  }
}

void CHALVView::ReplayTabletButton(std::uint16_t change, std::uint8_t action, std::uint16_t button,
                                   platform::IntPoint at) {
  const std::vector<platform::MsgId> messages = TabletReplayMessages(change, action, button);
  // A mouse is over the point of its click before it clicks: a button
  // packet at a new place moves the cursor there first, so that the click
  // takes this point and not the one of the packet before.
  if (!messages.empty() && messages.front() != platform::kWmMouseMove) OnMouseMove(0, at);
  for (const platform::MsgId message : messages) {
    switch (message) {
      case platform::kWmMouseMove: OnMouseMove(0, at); break;
      case platform::kWmLButtonDown: OnLButtonDown(0, at); break;
      case platform::kWmLButtonUp: OnLButtonUp(0, at); break;
      case platform::kWmLButtonDblClk: OnLButtonDblClk(0, at); break;
      case platform::kWmRButtonDown: OnRButtonDown(0, at); break;
      case platform::kWmMButtonDown: OnMButtonDown(0, at); break;
      // The view has no handlers of right button up, middle button up and
      // the right and middle double clicks: those change nothing here.
      default: break;
    }
  }
}
