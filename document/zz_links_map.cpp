// Least definitions of the command engine's routines that the map's code
// and tests call, until their own versions are merged.

#include <algorithm>
#include <array>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/window.h"
#include "view/zoom.h"

namespace {

// The same ids as the cases of RunStep, held a second time because HasDispatchCase must answer
// without moving the view. An id added to only one of the two makes HasDispatchCase disagree with
// what DispatchCommand runs.
constexpr std::array<std::uint16_t, 16> kSteps = {10044, 10045, 10046, 10047, 10048, 10049, 10052, 10053,
                                                  10082, 10083, 10084, 10085, 10087, 10088, 10089, 10090};

bool RunStep(CHALVZoom& zoom, int id) {
  switch (id) {
    case 10044: zoom.MoveViewpointLeft(); return true;
    case 10045: zoom.MoveViewpointRight(); return true;
    case 10046: zoom.MoveViewpointUp(); return true;
    case 10047: zoom.MoveViewpointDown(); return true;
    case 10048: zoom.IncreaseViewDistance(); return true;
    case 10049: zoom.DecreaseViewDistance(); return true;
    case 10052: zoom.RotateViewerLeft(); return true;
    case 10053: zoom.RotateViewerRight(); return true;
    case 10082: zoom.RotateViewerUp(); return true;
    case 10083: zoom.RotateViewerDown(); return true;
    case 10084: zoom.RotateViewerClockwise(); return true;
    case 10085: zoom.RotateViewerCounterClockwise(); return true;
    case 10087: zoom.IncreaseTargetDistance(); return true;
    case 10088: zoom.DecreaseTargetDistance(); return true;
    case 10089: zoom.MoveForward(); return true;
    case 10090: zoom.MoveBackward(); return true;
    default: return false;
  }
}

}  // namespace

// Returns 1 with the command recorded as running, or 0 with the running command left as it was;
// nothing is executed yet.
int CHALVApp::StartCommand(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags) {
  if (!doc) return 0;
  const bool force = (startFlags & kStartForce) != 0;
  // Each lock word that is not 0 lets only its own id pass. With locks 10044 and 0, 10044 starts
  // and 10045 is refused; with 10044 and 10045, both are refused unless kStartForce is set.
  if ((m_wInputLock[0] != 0 && m_wInputLock[0] != commandId && !force) ||
      (m_wInputLock[1] != 0 && m_wInputLock[1] != commandId && !force)) {
    platform::MessageBeep();
    return 0;
  }
  doc->m_wRunningCommand = commandId;
  return 1;
}

void CHALVDoc::ExecuteCommand(std::uint16_t commandId, std::uint16_t finishFlags, std::int32_t dispatchArgument,
                              std::uint16_t*) {
  // Runs before the reset below, so the step still sees its own id in m_wRunningCommand. Its
  // result is dropped: an unknown id also ends in selection.
  if (finishFlags & kFinishImmediate) DispatchCommand(commandId, dispatchArgument);
  const CHALVApp* app = HalvApp();
  // Without an application object the 3D selection is taken.
  m_wRunningCommand = app && app->m_n2DSelect ? kCmdSelect2D : kCmdSelect3D;
}

void CHALVDoc::RefreshCommandFeedback(std::uint16_t) {}

int CHALVDoc::DispatchCommand(int commandId, int) {
  CHALVZoom zoom(this);
  return RunStep(zoom, commandId) ? 1 : 0;
}

bool CHALVDoc::HasDispatchCase(std::uint16_t commandId) {
  return std::find(kSteps.begin(), kSteps.end(), commandId) != kSteps.end();
}

// False for every id: commands run here through DispatchCommand alone.
bool CHALVDoc::HasCompletionRow(std::uint16_t) { return false; }

bool IsOptionBoxCommand(std::uint16_t) { return false; }

bool IsOptionBoxBuilt(std::uint16_t) { return false; }
