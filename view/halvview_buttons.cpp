// The view's other input messages: the left button's release (selection
// boxes, press-drag-release commands, the end of the Set View and
// Walk-Through drags), the middle button and the double click (Enter), the
// right button (the nearest vertex), the Alt release of an Alt pan, the
// focus messages, the cursor shape and Tab.

#include <array>
#include <cstdint>
#include <vector>

#include "app/commandids.h"
#include "app/commandoptionbox.h"
#include "app/halvapp.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/viewwidget.h"
#include "view/halvview.h"
#include "view/lbuttonsteps.h"
#include "view/pick/snapgrid.h"

namespace {

constexpr std::uint16_t kCmdNewSlideTemplate = 10317;
constexpr std::uint16_t kCmdPickAtPoint = 10157;
constexpr std::uint16_t kCmdPickInBox = 10158;
constexpr std::uint16_t kSelectionReleaseFlags = 0x2080;
constexpr std::uint16_t kCmdStretch = 10196;
constexpr std::uint16_t kCmdMoveByHandle = 10341;
constexpr std::uint16_t kCmdCopyByHandle = 10342;
constexpr std::uint16_t kCmdIntersect2 = 10164;
constexpr std::uint16_t kCmdIntersect2Move = 10377;
constexpr std::uint16_t kCmdLinePlane = 10319;
constexpr std::uint16_t kCmdLinePlaneMove = 10378;
// The hit-test code of a window's client area.
constexpr int kHitTestClient = 1;
// A band drawn with no point entered.
constexpr int kBandWithoutPoint = -1;
// The redraw after a view drag.
constexpr std::int32_t kDrawModeViewDrag = 5;

// The release ends these commands through one shared path, and a right press does nothing while
// one of them runs.
bool IsViewDragCommand(std::uint16_t id) {
  return id == kCmdSetView || id == kCmdNewSlideTemplate || id == kCmdWalkThrough;
}

// False also when there is no main frame, so code that runs after a true result uses the frame
// pointer without testing it again.
bool InputActive() {
  const CMainFrame* frame = AppMainFrame();
  return frame && frame->IsInputActive();
}

// Exact comparison with no tolerance: it compares a point with its own snapped copy, so any
// difference means the grid moved it.
bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The command and select mode the cursor was last set for, and whether the
// cursor it set was hidden.
struct CursorSetFor {
  // False until the first cursor is set, so that command 0 with select mode 0 is not taken for a
  // match with these initial values.
  bool valid = false;
  std::uint16_t command = 0;
  std::int32_t selectMode = 0;
  bool hidden = false;
};
// One record for the whole process: all views share it, so moving between views with the same
// command and select mode counts as no change.
CursorSetFor g_cursorSetFor;

}  // namespace

// Works out the release point first (projected or injected, then grid-snapped), then hands it to
// the branch for the running command. Each branch returns, so at most one acts on a release. The
// drag flag is cleared ahead of the early returns, so a release that is otherwise ignored still
// ends the drag.
void CHALVView::OnLButtonUp(std::uintptr_t keyFlags, platform::IntPoint client) {
  CHALVDoc* doc = GetDocument();
  CMainFrame* frame = AppMainFrame();
  CHALVApp* app = HalvApp();
  // The release ends any drag of the selection.
  if (doc) doc->m_bDragging = false;
  if (!viewInitialised || !doc || !app || !InputActive()) return;
  const std::uint16_t pending = doc->m_engine.pendingSnap;
  // Between the two picks of Intersect-2.
  if ((pending == kCmdIntersect2 || pending == kCmdIntersect2Move) && doc->GetPickListCount() == 1) return;

  const std::uint16_t command = doc->m_wRunningCommand;
  // A press that completed its command (a zoom window that interrupted a
  // pan, say) has done its work: its release is not a drag of the command
  // that runs now.
  if (command != pressCommand) return;
  PointRecord w;
  bool exact = false;
  // Mode 4 takes the point from the mouse position. Any other mode takes injectedPoint instead and
  // falls back to 4, so an injected point serves one release only. Mode 2 also marks it exact,
  // which keeps the grid below from moving it.
  if (inputMode == 4) {
    ClientToWorldOnPlane(ClientToLogical(client), w);
  } else {
    exact = inputMode == 2;
    inputMode = 4;
    w = injectedPoint;
  }
  if (!exact && command != kCmdSetView && command != kCmdWalkThrough && doc->m_bShowSnapGrid) {
    // Snapping works on a copy, so w keeps its value when the grid yields nothing. The cursor is
    // moved only if the point really changed.
    PointRecord gridded = w;
    if (SnapToGrid(this, gridded) && !SameXYZ(gridded, w)) {
      w = gridded;
      MoveCursorTo(w, 2);
    }
  }
  const bool recent = frame->m_bClickWindow;
  // Both ends are projected to client coordinates first, so the distance that separates a click
  // from a drag is measured on screen and does not depend on the zoom. w is captured by reference
  // and is therefore the snapped point.
  const auto dragged = [&](const PointRecord& from, DragKind kind = DragKind::kBox) {
    platform::IntPoint a, b;
    WorldToClient(from, a);
    WorldToClient(w, b);
    return IsButtonDrag(a.x, a.y, b.x, b.y, recent, kind);
  };
  // effective starts as the running command and, like finish, is handed to ReadCommandOptions by
  // address. Branches that execute a command must call readOptions first and then use effective,
  // not command.
  std::uint16_t effective = command;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  const auto readOptions = [&] {
    return app->ReadCommandOptions(doc, command, &effective, &wanted, kInputStagePointEntered, &finish, nullptr);
  };
  const std::int32_t entered = doc->m_nEnteredPoints;

  if (command == kCmdSelect2D || command == kCmdSelect3D) {
    if (entered != 1) return;
    PointRecord corner{};
    doc->GetLastCommandPoint(corner);
    DrawRubberBand(command, cursorPoint, 0);
    // A click picks at a point and leaves the first corner as the only one entered. A drag adds
    // the release point before executing, so the box pick finds both corners.
    if (!dragged(corner)) {
      doc->ExecuteCommand(kCmdPickAtPoint, kSelectionReleaseFlags, static_cast<std::int32_t>(keyFlags), nullptr);
    } else {
      doc->AddCommandPoint(w);
      doc->ExecuteCommand(kCmdPickInBox, kSelectionReleaseFlags, static_cast<std::int32_t>(keyFlags), nullptr);
    }
    return;
  }

  if (IsPressDragReleaseCommand(command)) {
    // Handle drags are let through with any number of entered points; the other press-drag-release
    // commands need exactly the one that the press entered.
    if (entered != 1 && !IsHandleDragCommand(command)) return;
    if (!dragged(lastClickedPoint, IsHandleDragCommand(command) ? DragKind::kMove : DragKind::kBox)) {
      // A handle that was only clicked waits for the point to place at.
      if (command == kCmdMoveByHandle || command == kCmdCopyByHandle) {
        const std::uint16_t placing =
            command == kCmdMoveByHandle ? kCmdSelectionCopyByHandles : kCmdSelectionMoveByHandles;
        DrawCrossCursor(w);
        doc->SetCommandIdAt(doc->GetCommandStackTop(), placing);
        doc->m_wRunningCommand = placing;
        DrawCrossCursor(w);
        app->SetCommandCursor(placing);
      }
      return;
    }
    // Stretch only records the release point here; nothing is executed and no options are read.
    if (command == kCmdStretch) {
      doc->AddCommandPoint(w);
      return;
    }
    if (command == kCmdMoveByHandle || command == kCmdCopyByHandle) {
      // In animation mode the else branch is always taken. Otherwise more than one handle, or
      // feedback mode 1, draws the band at cursorPoint; a single handle in another mode draws it
      // at the release point.
      const bool animation = doc->m_bAnimationMode;
      if ((!animation && doc->Handles().count > 1) || (!animation && doc->GetDragFeedbackMode() == 1)) {
        DrawRubberBand(command, cursorPoint, kBandWithoutPoint);
      } else {
        DrawRubberBand(command, w, kBandWithoutPoint);
        DrawCrossCursor(w);
        doc->DrawEnteredPoints();
      }
    } else {
      DrawRubberBand(command, cursorPoint, kBandWithoutPoint);
    }
    // The options are read before the point is added, so a failure leaves the command's point list
    // as it was.
    if (!readOptions()) {
      DrawRubberBand(command, cursorPoint, kBandWithoutPoint);
      return;
    }
    doc->AddCommandPoint(w);
    doc->ExecuteCommand(effective, finish, 0, nullptr);
    return;
  }

  // The range test relies on the rotation command ids lying together between these two.
  if (command >= kCmdSelectionRotate && command <= kCmdRotateOnPlane) {
    readOptions();
    // The dial keeps only the points its axis needs.
    std::vector<PointRecord> points;
    std::int32_t count = 0;
    // The points are copied out first because the list can only be shortened here by clearing it
    // and adding back the leading ones. For example, three points under kCmdRotateAbout2Points
    // give keep = 2, and the third is dropped; one point under kCmdRotateAboutX gives keep = 0.
    doc->CopyCommandPointsToList(points, count);
    std::int32_t keep = count;
    if (command >= kCmdRotateAboutX && command <= kCmdRotateAboutZ) keep = 0;
    else if (command == kCmdRotateAbout2Points && count > 2) keep = 2;
    else if ((command == kCmdSelectionRotate || command == kCmdRotateAboutLine || command == kCmdRotateOnPlane) &&
             count > 1)
      keep = 1;
    // Also the way out for a command in the range that has no case above: its keep is still count.
    if (keep == count) return;
    doc->ClearCommandPoints();
    for (std::int32_t i = 0; i < keep; ++i) doc->AddCommandPoint(points[static_cast<std::size_t>(i)]);
    return;
  }

  if (command == kCmdSketch) {
    if (!readOptions()) return;
    // The segment is drawn from cursorPoint to the release point, and kFinishKeep is masked out of
    // the finish flags whatever the options returned.
    DrawSegmentInViews(static_cast<std::uint32_t>(doc->m_crColor), cursorPoint, w);
    doc->AddCommandPoint(w);
    doc->ExecuteCommand(effective, static_cast<std::uint16_t>(finish & ~kFinishKeep), 0, nullptr);
    return;
  }

  if (IsViewDragCommand(command)) {
    if (command == kCmdWalkThrough) readOptions();
    if (HasWindow()) Widget()->ReleaseCapture();
    platform::ReleaseMouseGrab();
    // The drag's points are dropped and the transform rebuilt before the redraw, which draws
    // through the new view. RedrawView passes drawMode on to the entity drawing, so it has to be
    // set before the call; afterwards it becomes 1, not its earlier value.
    doc->ClearCommandPoints();
    app->SetCommandCursor(command);
    BuildViewTransform();
    SyncProjectionCombo();
    drawMode = kDrawModeViewDrag;
    RedrawView();
    drawMode = 1;
  }
}

// With the focus in place the button acts as Enter, but only while a command runs. After a lost
// focus, or with input inactive, the press just takes the focus back.
void CHALVView::OnMButtonDown(std::uintptr_t, platform::IntPoint) {
  CHALVDoc* doc = GetDocument();
  if (!viewInitialised || !doc) return;
  const bool active = InputActive();
  if (active && !lostFocus) {
    if (doc->m_wRunningCommand != 0) AppMainFrame()->PostFrameCommand(kCmdEnter, 0);
    return;
  }
  lostFocus = 0;
  TakeKeyboardFocus();
}

void CHALVView::OnLButtonDblClk(std::uintptr_t, platform::IntPoint) {
  CHALVDoc* doc = GetDocument();
  if (!viewInitialised || !doc || !InputActive()) return;
  if (doc->m_wRunningCommand != 0) AppMainFrame()->PostFrameCommand(kCmdEnter, 0);
}

// Unlike the middle button, a press that brings back a lost focus goes on to enter its point,
// provided input is active.
void CHALVView::OnRButtonDown(std::uintptr_t keyFlags, platform::IntPoint) {
  CHALVDoc* doc = GetDocument();
  if (!viewInitialised || !doc) return;
  if (!InputActive()) {
    lostFocus = 0;
    TakeKeyboardFocus();
    return;
  }
  if (IsViewDragCommand(doc->m_wRunningCommand)) return;
  if (lostFocus) {
    lostFocus = 0;
    TakeKeyboardFocus();
  }
  // The right button enters only a vertex, never a point of its own.
  PointRecord p = cursorPoint;
  // The snap works on a copy of the cursor position; with no vertex found the press does nothing
  // more.
  if (!SnapToNearestPoint(this, p)) return;
  if (doc->m_n2DDrawing) p.z = snapDepth2D;

  const std::uint16_t pending = doc->m_engine.pendingSnap;
  if (pending == kCmdIntersect2 || pending == kCmdIntersect2Move || pending == kCmdLinePlane ||
      pending == kCmdLinePlaneMove) {
    const PendingSnapKind* snap = FindPendingSnap(pending);
    // Unless exactly one pick is already held, the press goes to the snap routine alone and enters
    // no point.
    if (snap && snap->routine && doc->GetPickListCount() != 1) {
      snap->routine(this, p);
      return;
    }
    // The routine gets a copy, so if it fails p is still the vertex found above.
    PointRecord probe = p;
    if (snap && snap->routine && snap->routine(this, probe)) {
      p = probe;
      if (doc->m_n2DDrawing) p.z = snapDepth2D;
    }
    CMainFrame* frame = AppMainFrame();
    // A one-shot snap is used up here even when its routine failed.
    if (frame->m_nSnapStaysOn == 0) {
      doc->m_engine.pendingSnap = 0;
      frame->ResetSnapBar();
    }
    // The two Move variants only place the cursor at the result; the others go on to enter it as a
    // point.
    if (pending == kCmdIntersect2Move || pending == kCmdLinePlaneMove) {
      MoveCursorTo(p, 1);
      return;
    }
  }
  // The right-button bit is exchanged for the left one, so the point is entered as if by a left
  // press.
  EnterPointAt(p, (keyFlags & ~platform::kMkRButton) | platform::kMkLButton);
}

// Handles the key only when Alt itself started the pan; a pan begun in another way goes on when
// Alt is released. The cursor position becomes the pan's last point, and the flag is cleared
// before the command executes.
bool CHALVView::OnSysKeyUp(std::uint32_t virtualKey, std::uint32_t, std::uint32_t) {
  CHALVDoc* doc = GetDocument();
  if (!doc || doc->m_wRunningCommand != kCmdPan || !doc->m_input.altPan ||
      virtualKey != static_cast<std::uint32_t>(platform::kVkMenu))
    return false;
  doc->m_input.altPan = false;
  doc->AddCommandPoint(cursorPoint);
  doc->ExecuteCommand(kCmdPan, kFinishImmediate, 0, nullptr);
  return true;
}

void CHALVView::OnKeyDown(std::uint32_t, std::uint32_t, std::uint32_t) {}

void CHALVView::OnKillFocus() { lostFocus = 1; }

// The lost-focus mark survives only if another window had the focus, a selection command runs and
// the cursor is inside the view; otherwise it is cleared.
void CHALVView::OnSetFocus(bool losingWindowExists) {
  if (!losingWindowExists) lostFocus = 0;
  if (!lostFocus) return;
  // In the selection modes the click that brought the focus is swallowed.
  const CHALVDoc* doc = GetDocument();
  const bool selectionMode = doc && (doc->m_wRunningCommand == kCmdSelect2D || doc->m_wRunningCommand == kCmdSelect3D);
  if (!(selectionMode && IsScreenCursorInside())) lostFocus = 0;
}

bool CHALVView::OnSetCursor(bool forThisView, int hitTest, std::uint32_t) {
  CHALVApp* app = HalvApp();
  if (!app) return false;
  // A hover command takes precedence over the running one, whatever part of the window was hit.
  if (hoverCommand != 0) {
    app->SetCommandCursor(hoverCommand);
    return true;
  }
  const CHALVDoc* doc = GetDocument();
  if (forThisView && hitTest == kHitTestClient) {
    const std::uint16_t command = doc ? doc->m_wRunningCommand : 0;
    const std::int32_t selectMode = app->m_n2DSelect;
    // Only a hidden cursor is skipped on a match; a visible one is set again on each message.
    const bool same = g_cursorSetFor.valid && g_cursorSetFor.command == command &&
                      g_cursorSetFor.selectMode == selectMode;
    // A hidden cursor stays hidden while nothing changed.
    if (!(same && g_cursorSetFor.hidden)) {
      const CursorChoice choice = app->SetCommandCursor(command);
      g_cursorSetFor.hidden = choice.kind == CursorKind::kHidden;
    }
    g_cursorSetFor.valid = true;
    g_cursorSetFor.command = command;
    g_cursorSetFor.selectMode = selectMode;
    return true;
  }
  // Leaving the client area takes the drawn cursor feedback away, and false reports that no cursor
  // was set here.
  if (hitTest != kHitTestClient && cursorFeedback) HideCursorFeedback();
  return false;
}

void CHALVView::OnFocusOptionBox() {
  CHALVDoc* doc = GetDocument();
  CCommandOptionDialog* box = doc ? doc->m_engine.optionBoxes[0] : nullptr;
  // A box with a window takes the focus through its own window.
  if (box && box->hasWindow) return;
  TakeKeyboardFocus();
}
