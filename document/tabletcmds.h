#pragma once
// The document's Digitizer Tracing Mode (10507): the first choice opens a
// tracing context on the active view's window and waits for the two
// calibration corners; the choice while tracing closes it again.

#include <cstdint>
#include <functional>

#include "platform/window/messages.h"
#include "platform/window/tablet.h"

class CHALVDoc;
class DocCommandEngine;

inline constexpr std::uint16_t kCmdDigitizerTracingMode = 10507;
// tabletState values.
inline constexpr std::int32_t kTabletOff = 0;
inline constexpr std::int32_t kTabletTracing = 1;
inline constexpr std::int32_t kTabletCalibrating = 3;
// The context's name and what it reports.
inline constexpr const char* kTracingContextName = "CAD Trace";
inline constexpr std::uint32_t kTracingPacketData =
    platform::kPacketCursor | platform::kPacketButtons | platform::kPacketX | platform::kPacketY;  // 480
inline constexpr unsigned kMsgNoDigitizerContext = 64334;

// What the command needs beyond the document.
struct TabletCommandServices {
  platform::MessageLoop* loop = nullptr;
  platform::WindowHandle window = platform::kNoWindow;  // the active view's window
  platform::TabletButtonActions buttons;                // from the user's settings
  std::function<void(unsigned stringId)> showMessage;
};

// Runs the handler of id; false when id is not the tracing command.
bool RunTabletCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine,
                      const TabletCommandServices& services);
