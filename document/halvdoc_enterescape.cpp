// Enter, Escape and the focus cycle. Each looks first at where the keyboard
// focus is: a coordinate-bar field turns Enter into locks on the typed
// coordinates, a bar field or another window only takes the focus back to
// the view. Only then do they act on the running command: Enter finishes it
// (or cancels it when too few points were entered), Escape takes back the
// last entered point and cancels once none is left.

#include <cstdint>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/inputfocus.h"
#include "frame/bars/coordbar.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdSetBeginningPoint = 10373;
constexpr std::uint16_t kCmdSlideTemplateNew = 10317;
constexpr std::uint16_t kCmdSlideTemplateOpen = 10343;
// Cancelling: nothing is built or cleared and the interrupted command resumes.
constexpr std::uint16_t kFinishCancel = 0x0004;
// Pressed repeating buttons of the command bar and of the hot toolboxes.
constexpr unsigned kReleaseCommandAndHotButtons = 3;
constexpr int kEraseSelectionMarkers = 2;
constexpr const char* kTerminateMacroQuestion = "Terminate the Tarquell/Macro now?";

// The coordinate locks of the view: absolute X, Y, Z, relative DX, DY, DZ,
// then angle and distance.
constexpr int kAxisCount = 3;
constexpr int kFirstRelativeLock = 3;
constexpr int kAngleLock = 6;
constexpr int kDistanceLock = 7;

bool IsTextCommand(std::uint16_t id) { return IsOneOf(id, {10110, 10113, 10114, 10539}); }

bool IsMoveOrCopyCommand(std::uint16_t id) { return IsOneOf(id, {10167, 10168, 10169, 10170, 10341, 10342}); }

InputFocusAccess& FocusOf(const CHALVDoc& doc) { return doc.m_pInputFocus ? *doc.m_pInputFocus : ProgramInputFocus(); }

// Enter in a coordinate-bar field: every axis (or polar value) of the
// field's kind that is not locked yet gets locked, so that the cursor keeps
// the typed values.
void LockTypedFields(CHALVView& view, int field) {
  std::int32_t* locks = view.coordLocks;
  if (field >= CHVNewCoordBar::kFieldX && field <= CHVNewCoordBar::kFieldZ) {
    for (int axis = 0; axis < kAxisCount; ++axis)
      if (!locks[axis] && !locks[kFirstRelativeLock + axis]) locks[axis] = 1;
  } else if (field >= CHVNewCoordBar::kFieldDX && field <= CHVNewCoordBar::kFieldDZ) {
    for (int axis = 0; axis < kAxisCount; ++axis)
      if (!locks[axis] && !locks[kFirstRelativeLock + axis]) locks[kFirstRelativeLock + axis] = 1;
  } else if (field == CHVNewCoordBar::kFieldDistance || field == CHVNewCoordBar::kFieldAngle) {
    if (!locks[kAngleLock]) locks[kAngleLock] = 1;
    if (!locks[kDistanceLock]) locks[kDistanceLock] = 1;
  }
}

// Move and copy commands: the entered points and the crosshair go with the
// band, except outside animation mode while the drag shows only a box.
void ToggleMoveCopyMarks(CHALVDoc& doc, CHALVView& view) {
  const bool boxDrag = doc.GetDragFeedbackMode() == 1;
  if (!doc.m_bAnimationMode && boxDrag) return;
  if (doc.m_bAnimationMode || doc.Handles().count < 2) {
    doc.DrawEnteredPoints();
    view.DrawCrossCursor(view.cursorPoint);
  }
}

void ShowFeedback(CHALVDoc& doc, CHALVView& view) {
  if (!doc.IsCommandFeedbackShown()) view.ShowCursorFeedback();
}

}  // namespace

void CHALVDoc::ClearCommandPoints() {
  const PointRecord none{};
  SetCommandPoints(&none, 0);
  m_nEnteredPoints = 0;
}

void CHALVDoc::OnEnter() {
  CHALVApp* app = HalvApp();
  CHALVView* view = ActiveDrawingView();
  InputFocusAccess& focus = FocusOf(*this);
  const std::uint16_t running = m_wRunningCommand;

  switch (focus.Place()) {
    case InputFocusPlace::kNone:
    case InputFocusPlace::kView: break;
    case InputFocusPlace::kCoordBarField:
      if (view) {
        LockTypedFields(*view, focus.CoordBarField());
        focus.PostLockedMove(*view);
      }
      return;
    case InputFocusPlace::kViewBarField:
      if (view) view->TakeKeyboardFocus();
      return;
    case InputFocusPlace::kOptionBox:
    case InputFocusPlace::kOtherWindow: {
      // In a text command's box, Enter ends the text as if typed in the view.
      const bool countsInView = IsTextCommand(running) && focus.Place() == InputFocusPlace::kOptionBox;
      if (view) view->TakeKeyboardFocus();
      if (!countsInView) return;
      break;
    }
  }

  if (running == kCmdSetView || running == kCmdWalkThrough || running == kCmdSetBeginningPoint) {
    ExecuteCommand(running, kFinishImmediate, 0, nullptr);
    return;
  }

  std::uint16_t effective = running;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  // An invalid value in the option box: the box says why, the command stays.
  if (app && !app->ReadCommandOptions(this, running, &effective, &wanted, kInputStageEnding, &finish, nullptr)) return;
  if (view) {
    ShowFeedback(*this, *view);
    view->DrawRubberBand(running, view->cursorPoint, wanted == 0 ? -1 : 0);
    if (IsMoveOrCopyCommand(running)) ToggleMoveCopyMarks(*this, *view);
  }

  if (m_nEnteredPoints < wanted && running != kCmdMacroPoints) {
    if (app && app->m_pMainWnd) app->m_pMainWnd->ReleaseToolButtons(kReleaseCommandAndHotButtons);
    ExecuteCommand(effective, kFinishCancel, 0, nullptr);
  } else {
    ExecuteCommand(effective, static_cast<std::uint16_t>(finish & ~kFinishKeep), 0, nullptr);
  }
}

void CHALVDoc::OnEscape() {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  CHALVView* view = ActiveDrawingView();
  InputFocusAccess& focus = FocusOf(*this);
  const InputFocusPlace place = focus.Place();
  if (place == InputFocusPlace::kNone) return;
  const std::uint16_t running = m_wRunningCommand;

  // A macro-started command with nothing to take back: ask before the macro
  // is stopped. Either answer goes on to cancel the command; the runner
  // keeps no running switch of its own yet that a Yes would clear.
  const bool macroStarted = (GetStartFlagsAt(GetCommandStackTop()) & kStartByMacro) != 0;
  if ((m_nEnteredPoints == 0 || running == kCmdSketch) && macroStarted && app)
    app->ShowMessageBox(kTerminateMacroQuestion,
                        platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2);

  if (place == InputFocusPlace::kCoordBarField) {
    if (view) view->ClearCoordinateLocks();
    return;
  }
  if (place == InputFocusPlace::kViewBarField) {
    if (view) view->TakeKeyboardFocus();
    return;
  }
  if (m_engine.pendingSnap != 0) {
    if (frame) frame->ResetSnapBar();
    if (view) view->TakeKeyboardFocus();
    m_engine.pendingSnap = 0;
    return;
  }
  if (frame && frame->ReleaseToolButtons(kReleaseCommandAndHotButtons) && view) view->TakeKeyboardFocus();
  if (running == 0) return;

  switch (running) {
    case kCmdPan:
      if (m_nEnteredPoints > 0) {
        m_nEnteredPoints = 0;
        if (view) view->RedrawView();
      }
      break;
    case kCmdSetView:
    case kCmdWalkThrough:
    case kCmdSlideTemplateNew:
    case kCmdSlideTemplateOpen:
    case kCmdSetBeginningPoint: ExecuteCommand(running, kFinishImmediate, 0, nullptr); return;
    default: break;
  }

  if (m_nEnteredPoints > 0 && running != kCmdSketch) {
    PointRecord last{};
    if (GetLastCommandPoint(last) == 0) return;
    const bool shown = IsCommandFeedbackShown();
    if (shown && view) {
      view->DrawRubberBand(running, view->cursorPoint, 0);
      view->ToggleEnteredPointMark(last);
    }
    DropLastCommandPoint();
    if (shown && view) view->DrawRubberBand(running, view->cursorPoint, -1);
    return;
  }

  if (running == kCmdSelect2D || running == kCmdSelect3D) {
    if (!HasSelection()) return;
    if (view) {
      ShowFeedback(*this, *view);
      view->DrawCrossCursor(view->cursorPoint);
    }
    DrawSelectionHandles(kEraseSelectionMarkers);
    ClearSelection(0);
    SetHandlePoints(nullptr, 0);
    if (view) view->DrawCrossCursor(view->cursorPoint);
    return;
  }

  // Cancel the running command.
  if (view) {
    ShowFeedback(*this, *view);
    view->DrawRubberBand(running, view->cursorPoint, -1);
    if (IsMoveOrCopyCommand(running)) ToggleMoveCopyMarks(*this, *view);
  }
  ExecuteCommand(running, kFinishCancel, 0, nullptr);
}

void CHALVDoc::OnCycleFocus() {
  InputFocusAccess& focus = FocusOf(*this);
  const InputFocusPlace place = focus.Place();
  if (place == InputFocusPlace::kNone) return;
  const bool box = focus.OptionBoxShown();
  const bool bar = focus.CoordBarShown();
  const bool inBox = place == InputFocusPlace::kOptionBox;
  const bool inBar = place == InputFocusPlace::kCoordBarField;
  const bool relative = m_nEnteredPoints > 0;
  if (box && bar) {
    if (inBox) {
      if (CHALVView* view = ActiveDrawingView()) view->ClearCoordinateLocks();
      focus.FocusCoordBarFields(relative);
    } else if (inBar) {
      focus.FocusMainWindow();
    } else {
      focus.FocusOptionBox();
    }
  } else if (box) {
    if (inBox) focus.FocusMainWindow();
    else focus.FocusOptionBox();
  } else if (bar) {
    if (inBar) focus.FocusMainWindow();
    else focus.FocusCoordBarFields(relative);
  } else {
    focus.FocusMainWindow();
  }
}
