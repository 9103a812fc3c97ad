// An automation caller's command run on the points it gave beforehand, and
// the nested wait for the points the user still has to enter.

#include <algorithm>
#include <iterator>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "view/halvview.h"

namespace {

// Commands that take their points one at a time from a caller.
constexpr std::uint16_t kOnePointCommands[] = {10010, 10038, 10039, 10110, 10113, 10131, 10171, 10172,
                                               10173, 10174, 10192, 10193, 10209, 10229, 57637};
// Commands whose rubber band is not drawn before the wait.
constexpr std::uint16_t kNoBandCommands[] = {10110, 10113, 10114, 10167, 10169, 10209,
                                             10341, 10342, 10382, 10388, 57637};
// The selections a caller's points run as: one point picks, more frame.
constexpr std::uint16_t kCmdSelectByPick = 10417;
constexpr std::uint16_t kCmdSelectByBox = 10418;
// The input flag that lets a command take further points.
constexpr std::uint16_t kTakesMorePoints = 0x20;

template <std::size_t N>
bool Among(const std::uint16_t (&ids)[N], std::uint16_t id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

}  // namespace

bool CHALVDoc::WaitForCommandEnd(const std::function<bool()>& stillThere) {
  m_nReturnValue = 0;
  m_nPendingInput = 0;
  CHALVApp* app = HalvApp();
  if (!app) return true;
  // Only locals past this point: the document may be destroyed by a
  // message the loop dispatches.
  const CHALVDoc* self = this;
  const CHALVDocTemplate* drawings = app->m_pDocTemplate.get();
  const bool listed = drawings && drawings->IndexOf(self) >= 0;
  const auto there = [&] {
    return (!stillThere || stillThere()) && (!listed || app->m_pDocTemplate->IndexOf(self) >= 0);
  };
  platform::MessageLoop& loop = app->m_messageLoop;
  while (there() && !m_bCommandFinished) {
    platform::Message message;
    // The program's end ends the wait; the quit stays for the outer loops.
    if (!loop.GetMessage(message)) break;
    CMainFrame* frame = app->m_pMainWnd;
    if (frame && frame->m_preTranslateMessage && frame->m_preTranslateMessage(message)) continue;
    loop.DispatchMessage(message);
  }
  return there();
}

bool CHALVDoc::RunCommandWithGivenPoints(std::uint16_t commandId, bool allowMore,
                                         const std::function<bool()>& stillThere) {
  m_bCommandFinished = false;
  CHALVApp* app = HalvApp();
  if (!app) return true;
  std::uint16_t effective = commandId;
  std::int32_t wanted = 0;
  std::int32_t maximum = 0;
  std::uint16_t inputFlags = 0;
  app->ReadCommandOptions(this, commandId, &effective, &wanted, kInputStageQuery, &inputFlags, &maximum);
  if (Among(kOnePointCommands, commandId)) wanted = 1;
  const std::int32_t given = GetCommandPointCountAt(1);
  if (given < 0) return true;
  const bool needsMore = given < wanted || (allowMore && given <= maximum);

  CHALVView* view = ActiveDrawingView();
  if (!view) {
    if (needsMore) return WaitForCommandEnd(stillThere);
    ExecuteCommand(commandId, inputFlags, 0, nullptr);
    return true;
  }
  view->TakeKeyboardFocus();
  if (needsMore) {
    if (!m_bSilentMode && view->cursorFeedback != 0 && !Among(kNoBandCommands, commandId))
      view->DrawRubberBand(commandId, view->cursorPoint, -1);
    return WaitForCommandEnd(stillThere);
  }
  if (!allowMore) inputFlags = static_cast<std::uint16_t>(inputFlags & ~kTakesMorePoints);
  std::uint16_t run = commandId;
  if (commandId == kCmdSelect2D || commandId == kCmdSelect3D) run = given == 1 ? kCmdSelectByPick : kCmdSelectByBox;
  ExecuteCommand(run, inputFlags, 0, nullptr);
  return true;
}
