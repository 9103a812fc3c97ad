// 2-D Mode and the working-plane commands as the document starts them.

#include "document/planecmds.h"

#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "platform/system/stringtable.h"

namespace {

constexpr std::uint16_t kCmdSetWorkingPlane = 10223;
constexpr std::uint16_t kCmdResetWorkingPlane = 10224;
constexpr std::uint16_t kCmdTwoDMode = 10430;
constexpr unsigned kTwoDWarningText = 64248;
constexpr unsigned kTwoDWarningCaption = 64247;

// A command refused in a 2-D drawing says why (nothing without its text).
void ShowTwoDWarning() {
  CHALVApp* app = HalvApp();
  std::string text;
  if (!app || !platform::LoadResString(kTwoDWarningText, text)) return;
  std::string caption;
  // The result is not tested: the message still appears when only the caption is missing.
  platform::LoadResString(kTwoDWarningCaption, caption);
  app->ShowCaptionedMessageBox(text, caption, platform::kMbOk);
}

// The input lock refuses with a beep.
bool LockBeeps(DocCommandEngine& engine) {
  if (!engine.InputLocked()) return false;
  engine.Beep();
  return true;
}

void OnTwoDMode(CHALVDoc& doc, DocCommandEngine& engine) {
  if (LockBeeps(engine)) return;
  if (engine.Start(doc, kCmdTwoDMode, kStartEndRunning) == 0) return;
  engine.Execute(doc, kCmdTwoDMode, kFinishImmediate);
  // Read after Execute, so this tests the mode the command left behind, not the one it was started
  // in.
  if (doc.m_n2DDrawing) return;
  // A 3-D drawing starts without the crosshair.
  CHALVApp* app = HalvApp();
  if (!app) return;
  // CopyPropertiesFromApp takes a document's crosshair from this setting, so documents reset later
  // start without it too; the current document already has its copy and is changed separately.
  app->m_nCrosshair = 0;
  if (CHALVDoc* current = app->GetCurrentDocument()) current->m_bEnableCrosshair = false;
}

void OnSetWorkingPlane(CHALVDoc& doc, DocCommandEngine& engine) {
  if (doc.m_n2DDrawing) {
    ShowTwoDWarning();
    return;
  }
  // Only the start happens here; no Execute follows, unlike the reset command, which starts and
  // finishes in one go.
  engine.Start(doc, kCmdSetWorkingPlane, kStartEndRunning);
}

void OnResetWorkingPlane(CHALVDoc& doc, DocCommandEngine& engine) {
  // This comes before the lock test, so a 2-D drawing gets the message even while input is locked.
  if (doc.m_n2DDrawing) {
    ShowTwoDWarning();
    return;
  }
  if (LockBeeps(engine)) return;
  if (engine.Start(doc, kCmdResetWorkingPlane, kStartForce) == 0) return;
  engine.Execute(doc, kCmdResetWorkingPlane, kFinishImmediate);
}

}  // namespace

// True means the id belongs here, even when the handler refused or could not start the command.
bool RunPlaneCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  switch (id) {
    case kCmdTwoDMode: OnTwoDMode(doc, engine); return true;
    case kCmdSetWorkingPlane: OnSetWorkingPlane(doc, engine); return true;
    case kCmdResetWorkingPlane: OnResetWorkingPlane(doc, engine); return true;
    default: return false;
  }
}
