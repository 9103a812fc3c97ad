// Digitizer Tracing Mode: opening and closing the tracing context.

#include "app/commandids.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/tabletcmds.h"

namespace {

// Toggles digitizer tracing: a run while tracing closes the context and turns the state off, and a
// run in another state opens a new context that reports packets by message. RunTabletCommand
// claims the one command id and hands over the services, which supply the loop, window, message
// callback and buttons. A successful open leaves the state at calibrating, not tracing.
void OnDigitizerTracing(CHALVDoc& doc, DocCommandEngine& engine, const TabletCommandServices& services) {
  engine.Start(doc, kCmdDigitizerTracingMode, kStartEndRunning);  // the state moves on whatever the start said
  if (doc.m_nTabletState == kTabletTracing) {
    doc.m_nTabletState = kTabletOff;
    doc.m_tabletContext.reset();
    return;
  }
  doc.m_nTabletState = kTabletCalibrating;
  doc.m_tabletContext.reset();  // a calibration begun before starts over
  platform::TabletContextRecord record;
  if (services.loop && platform::DefaultTabletContext(record)) {
    record.name = kTracingContextName;
    record.options = platform::kContextMessages;
    record.messageBase = platform::kTabletPacketMessage;
    record.packetData = kTracingPacketData;
    record.packetMode = platform::kPacketButtons;  // buttons reported relative
    record.moveMask = kTracingPacketData;
    record.buttonUpMask = record.buttonDownMask;
    doc.m_tabletContext = platform::TabletContext::Open(*services.loop, services.window, record);
  }
  // No loop, no default context and a failed open all arrive here with an empty context.
  if (!doc.m_tabletContext) {
    if (services.showMessage) services.showMessage(kMsgNoDigitizerContext);
    doc.m_nTabletState = kTabletOff;
    return;
  }
  doc.m_tabletButtons = services.buttons;
}

}  // namespace

bool RunTabletCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine,
                      const TabletCommandServices& services) {
  if (id != kCmdDigitizerTracingMode) return false;
  OnDigitizerTracing(doc, engine, services);
  return true;
}
