// The hand-over of points supplied ahead of a macro or automation command:
// they become its entered points, and the command completes at once (the
// Enter command is posted) when it has enough of them.

#include <algorithm>
#include <initializer_list>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdSaveImageFile = 10208;
constexpr std::uint16_t kCmdLoadImageFile = 10209;
constexpr std::int32_t kPasteMaximum = 3;
constexpr int kMoveCursorGridSnap = 1;

// Commands without a rubber band while their points are handed over.
bool DrawsNoBand(std::uint16_t id) {
  return IsOneOf(id, {10043, 10110, 10113, 10114, 10167, 10169, 10185, 10209, 10341, 10342, 10382, 10388, 10412,
                      10471, 10472, 10473, 10483, 10501, 10502, 10539, 10605, 57637});
}

// Commands that want their insertion point although the table wants none.
bool WantsInsertionPoint(std::uint16_t id) {
  return IsOneOf(id, {10010, 10043, 10110, 10113, 10114, 10185, 10342, 10412, 10471, 10539, 57637});
}

void RepaintNow(CHALVView* view) {
  if (view && view->HasWindow()) view->UpdateWindowNow();
}

}  // namespace

void CHALVApp::HandOverPendingPoints(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags) {
  if (!doc || !(startFlags & (kStartMacro | kStartAutomation))) return;

  std::int32_t given = 0;
  PointRecord last{};
  if (startFlags & kStartMacro) {
    if (m_hPendingPoints) {
      const std::size_t count = PendingPointCount();
      for (std::size_t i = 0; i < count; ++i) {
        if (std::optional<PointRecord> p = PendingPointAt(i)) {
          doc->AddCommandPoint(*p);
          last = *p;
        }
      }
      given = static_cast<std::int32_t>(count);
    }
    FreePendingPoints();
  } else {
    m_pAutomationParameter = nullptr;
    given = doc->m_nEnteredPoints;
    if (given > 0) doc->GetCommandPoint(last, given - 1);
  }
  // The drag boxes of Merge, Insert and Load Symbol are read from the file
  // named in the command's text once their readers exist.

  std::uint16_t effective = commandId;
  std::int32_t wanted = 0;
  std::int32_t maximum = 0;
  ReadCommandOptions(doc, commandId, &effective, &wanted, kInputStageQuery, nullptr, &maximum);
  CHALVView* view = doc->ActiveDrawingView();
  RepaintNow(view);

  if (!doc->m_bSilentMode && view && view->cursorFeedback && !DrawsNoBand(commandId)) {
    view->DrawRubberBand(commandId, view->cursorPoint, -1);
    doc->m_engine.bandShownByStart = commandId;
  }
  if (commandId == kCmdPaste) {
    wanted = 0;
    maximum = kPasteMaximum;
  }
  if (wanted == 0) {
    if (WantsInsertionPoint(commandId)) wanted = 1;
    else if (commandId == kCmdSaveImageFile && m_bMoreInputFollows) wanted = 2;
    else if (commandId == kCmdLoadImageFile) wanted = (!m_bMoreInputFollows && given > 0) ? 1 : 2;
  }

  if (given >= maximum || (given >= wanted && !m_bMoreInputFollows)) {
    RepaintNow(view);
    if (m_pMainWnd) m_pMainWnd->PostFrameCommand(kCmdEnter, kOriginMenu);
  } else if (given > 0 && !doc->m_bSilentMode && view) {
    view->MoveCursorTo(last, kMoveCursorGridSnap);
  }
}
