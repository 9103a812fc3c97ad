// The left button: the one place where a click becomes an entered point of
// the running command. The point is the view's cursor point (or the point
// a keyboard command or a program placed before sending the click); the
// pending snap, the Point Move gravity, the grid and the main frame's
// constraints apply to it in that order, then the command's own step.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "platform/window/window.h"
#include "platform/window/viewwidget.h"
#include "view/halvview.h"
#include "view/lbuttonsteps.h"
#include "view/pick.h"
#include "view/pick/snapgrid.h"
#include "view/pointlocks.h"

namespace {

// Turns a left press into a point of the running command and, once enough points are in, runs that
// command. OnLButtonDown settles where the point lies and whether the press counts at all, and
// EnterClickedPoint then picks the command's own step. Steps that need no special handling end in
// EnterGenericPoint, which compares the document's entered-point count with the number
// ReadCommandOptions asks for. After a run, the finish flags decide whether EnterRepetitionStart
// seeds the next round with a point. The previous point must be fetched before the new one is
// added, because the seeding may need it.
constexpr std::uint16_t kCmdPointMove = 10337;
constexpr std::uint16_t kCmdSelectionPick = 10158;
constexpr std::uint16_t kCmdParallel = 10328;
constexpr std::uint16_t kCmdDimensionCoordinate = 10443;
constexpr std::uint16_t kCmdPointMark = 10457;
constexpr std::uint16_t kCmdMoveByHandle = 10341;
constexpr std::uint16_t kCmdCopyByHandle = 10342;
constexpr std::uint16_t kSelectionPickFlags = 0x80;

bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The list is cut to the count the document reports; a negative count gives an empty list.
std::vector<PointRecord> EnteredPoints(const CHALVDoc& doc) {
  std::vector<PointRecord> points;
  std::int32_t count = 0;
  doc.CopyCommandPointsToList(points, count);
  points.resize(static_cast<std::size_t>(std::max(count, 0)));
  return points;
}

}  // namespace

// Adds the scroll offset: client x 30 in a view whose logical left is 200 becomes 230.
platform::IntPoint CHALVView::ClientToLogical(platform::IntPoint client) const {
  const platform::IntRect logical = LogicalClientRect();
  return platform::IntPoint{client.x + logical.left, client.y + logical.top};
}

// Early returns matter here: a press can end as a cursor move, as the first half of a two-click
// snap, as a focus change or as the start of a selection drag, and in those cases no point is
// entered. Only a press that passes them all reaches EnterClickedPoint.
void CHALVView::OnLButtonDown(std::uintptr_t keyFlags, platform::IntPoint client) {
  CHALVDoc* doc = GetDocument();
  CMainFrame* frame = AppMainFrame();
  if (!viewInitialised || !doc || !frame || !frame->IsInputActive()) return;

  // While the feedback is hidden a click only brings the cursor there.
  if (cursorFeedback == 0 && inputMode == 4) {
    // A point placed by a keyboard command or a program has another inputMode, so it skips this
    // branch and is entered even while the feedback is hidden.
    if (lostFocus) {
      lostFocus = 0;
      TakeKeyboardFocus();
    }
    PointRecord world;
    ClientToWorldOnPlane(ClientToLogical(client), world);
    SetCursorPointInViews(world);
    doc->m_input.clickedView = this;
    return;
  }

  const std::uint16_t command = doc->m_wRunningCommand;
  pressCommand = command;
  // A click uses up the typed coordinates. OnMouseMove has already worked them into the cursor
  // point, so clearing them here does not move the point.
  if (std::any_of(std::begin(coordLocks), std::end(coordLocks), [](std::int32_t lock) { return lock != 0; }))
    ClearCoordinateLocks();

  PointRecord point = cursorPoint;
  bool exact = false;
  // Any mode but 4 means a placed point is waiting. Mode 2 takes it exactly as given, past snaps,
  // gravity and grid; other modes still let those act on it. Resetting to 4 makes the placed point
  // good for one click, so the next one reads the cursor again.
  if (inputMode != 4) {
    exact = inputMode == 2;
    inputMode = 4;
    point = injectedPoint;
  }
  bool snapped = false;
  if (!exact) {
    const std::uint16_t pending = doc->m_engine.pendingSnap;
    if (const PendingSnapKind* snap = FindPendingSnap(pending)) {
      const bool moveOnly = pending == snap->moveId;
      // The first click of a two-click snap only picks its line.
      if (snap->twoClicks && snap->routine && doc->GetPickListCount() != 1) {
        // Returns with the pending snap still set, so the next click comes back to the same
        // routine with the line already in the pick list.
        PointRecord probe = point;
        snap->routine(this, probe);
        return;
      }
      // The routine works on a copy, so a failed snap leaves the clicked point as it was.
      PointRecord probe = point;
      if (snap->routine && snap->routine(this, probe)) {
        point = probe;
        // A snap may hit something at another depth; in a 2-D drawing the point goes back to the
        // drawing's snap depth.
        if (doc->m_n2DDrawing) point.z = snapDepth2D;
        MoveCursorTo(point, moveOnly ? 1u : 2u);
        snapped = true;
      }
      // Runs after a failed snap too: unless snaps stay on, one attempt uses up the pending snap.
      if (frame->m_nSnapStaysOn == 0) {
        doc->m_engine.pendingSnap = 0;
        frame->ResetSnapBar();
      }
      // The move-only id of a snap just places the cursor; nothing is entered for the command.
      if (moveOnly) return;
    } else if (pending == 0 && command == kCmdPointMove && doc->m_nEnteredPoints == 0) {
      // Gravity acts on the first point alone, the one that chooses what to move; the later point
      // stays where it was clicked, apart from grid and constraints.
      PointRecord probe = point;
      if (SnapToNearestPoint(this, probe)) {
        point = probe;
        if (doc->m_n2DDrawing) point.z = snapDepth2D;
        MoveCursorTo(point, 1);
        snapped = true;
      }
    }
    // The grid is a fallback: it would pull a snapped point off its target, and the view-driving
    // commands named here need no grid point.
    if (!snapped && command != kCmdSetView && command != kCmdWalkThrough && doc->m_bShowSnapGrid) {
      PointRecord gridded = point;
      if (SnapToGrid(this, gridded) && !SameXYZ(gridded, point)) {
        point = gridded;
        MoveCursorTo(point, 2);
      }
    }
  }

  // A click into a view without the focus only activates it.
  if (lostFocus) {
    lostFocus = 0;
    TakeKeyboardFocus();
    // A point that was snapped is still entered, although the same click also brings the focus.
    if (!snapped) return;
  }
  lastClickedPoint = point;

  const bool selectionMode = command == kCmdSelect2D || command == kCmdSelect3D;
  if (selectionMode) {
    // Only before the first selection point can a press grab the existing selection. A hit test of
    // 0 falls through, and the click becomes a point of a new selection.
    if (doc->m_nEnteredPoints == 0 && doc->HasSelection()) {
      if (const std::uint16_t manipulation = doc->HitTestSelection(this, point, static_cast<int>(keyFlags))) {
        frame->PostFrameCommand(manipulation, 0);
        // The release belongs to the drag this press starts.
        pressCommand = manipulation;
        doc->m_bDragging = manipulation == kCmdMoveSelectionDrag || manipulation == kCmdCopySelectionDrag;
        return;
      }
    }
  } else if (doc->m_nEnteredPoints >= 1) {
    // Constraints work from points already entered, so the first point of a command is never
    // constrained.
    const std::vector<PointRecord> entered = EnteredPoints(*doc);
    if (ApplyPointConstraints(CurrentPointLockSettings(*doc), entered.data(), static_cast<int>(entered.size()),
                              point))
      MoveCursorTo(point, 1);
    lastClickedPoint = point;
  }
  // Comes after the constraints have been applied, and also runs when there was nothing to
  // constrain, so a lock does not carry over to the next click.
  frame->ClearPointLocks();

  if (!EnterClickedPoint(command, point, keyFlags, client)) return;
  UpdateRelativeDisplay(point);
  frame->StartClickWindow();
}

// Returns false when the point was refused; the caller then leaves the relative display and the
// click window alone. A click answered only by a beep still returns true.
bool CHALVView::EnterClickedPoint(std::uint16_t command, PointRecord point, std::uintptr_t keyFlags,
                                  platform::IntPoint client) {
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  if (!doc || !app) return false;
  std::uint16_t effective = command;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  // Fills effective, wanted and finish for the steps below. Until it has run, effective is the
  // clicked command and wanted and finish are 0.
  const auto readOptions = [&] {
    return app->ReadCommandOptions(doc, command, &effective, &wanted, kInputStagePointEntered, &finish, nullptr);
  };

  switch (ClickStepOf(command)) {
    case ClickStep::kNone: TakeKeyboardFocus(); return true;
    case ClickStep::kOrthoLine:
      if (doc->m_nEnteredPoints >= 1) {
        PointRecord last{};
        doc->GetLastCommandPoint(last);
        point = OrthoLinePoint(last, point);
        MoveCursorTo(point, 2);
      }
      return EnterGenericPoint(command, point, client);
    case ClickStep::kGeneric: return EnterGenericPoint(command, point, client);
    case ClickStep::kSelection:
      // With one point entered, this click gives the second and runs the pick at once. The pick
      // flag is added to the finish flags: 0x01 becomes 0x81.
      if (doc->m_nEnteredPoints == 1) {
        DrawRubberBand(command, cursorPoint, 0);
        doc->AddCommandPoint(point);
        readOptions();
        doc->ExecuteCommand(kCmdSelectionPick, static_cast<std::uint16_t>(finish | kSelectionPickFlags),
                            static_cast<std::int32_t>(keyFlags), nullptr);
      } else {
        doc->AddCommandPoint(point);
        if (command == kCmdSelect2D && doc->m_nTabletState == 0) {
          app->SetCommandCursor(command);
          DrawCrossCursor(point);
        }
        SetCursorPointInViews(point);
      }
      return true;
    case ClickStep::kCurve:
      DrawRubberBand(command, cursorPoint, 0);
      SetCursorPointInViews(point);
      readOptions();
      doc->AddCommandPoint(point);
      DrawRubberBand(command, point, 0);
      if (doc->m_nEnteredPoints >= wanted) {
        DrawRubberBand(command, point, 0);
        doc->ExecuteCommand(effective, finish, 0, nullptr);
        if (finish & kFinishKeep) doc->AddCommandPoint(point);
      }
      return true;
    case ClickStep::kRotation: {
      // Read before the new point is added; afterwards the last point would be the new one.
      PointRecord last{};
      doc->GetLastCommandPoint(last);
      DrawCrossCursor(point);
      doc->AddCommandPoint(point);
      doc->m_input.rotationReferenceKind = 0;
      doc->m_input.rotationReference = point;
      SetCursorPointInViews(point);
      readOptions();
      if (doc->m_nEnteredPoints < wanted) {
        // TurnRotationDial measures its steps from this position in logical coordinates, hence the
        // conversion.
        lastClickPos = ClientToLogical(client);
        DrawRubberBand(command, point, 0);
        DrawCrossCursor(point);
      } else {
        DrawCrossCursor(point);
        doc->ExecuteCommand(effective, finish, 0, nullptr);
        if (finish & kFinishKeep) EnterRepetitionStart(command, last, point);
      }
      return true;
    }
    case ClickStep::kViewDrag: {
      if (command == kCmdWalkThrough) readOptions();
      // A skip left over from an earlier drag would swallow the first step of this one.
      skipNextDragStep = 0;
      // The drag's points are the two corners of the drawing's bounds, not the click. DragViewStep
      // ignores moves while no point is entered.
      PointRecord bounds[2]{};
      doc->GetDrawingBounds(bounds, 0, 0, 0);
      doc->AddCommandPointFromView(bounds[0], 0);
      doc->AddCommandPointFromView(bounds[1], 0);
      lastClickPos = ClientToLogical(client);
      // The drag goes on outside the window until the button is released.
      if (HasWindow()) Widget()->SetCapture();
      app->SetCommandCursor(command);
      DrawRubberBand(command, point, 0);
      return true;
    }
    case ClickStep::kEnterOnly: doc->AddCommandPoint(point); return true;
    case ClickStep::kTracePoints: EnterTracePoint(point); return true;
    case ClickStep::kSketch:
      doc->AddCommandPoint(point);
      SetCursorPointInViews(point);
      return true;
    case ClickStep::kAutoTracePick: {
      SetCursorPointInViews(point);
      PointRecord corners[4]{};
      doc->GetEntityPointRange(doc->m_trace.source, 0, 4, corners);
      // Three corners of a rectangle are enough for its extent: (0,0), (10,0) and (10,5) give x 0
      // to 10 and y 0 to 5. A click at (12,3) beeps, one on the edge at (10,3) is accepted.
      const auto [minX, maxX] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
      const auto [minY, maxY] = std::minmax({corners[0].y, corners[1].y, corners[2].y});
      if (doc->m_trace.source < 0 || point.x < minX || point.x > maxX || point.y < minY || point.y > maxY) {
        platform::MessageBeep();
        return true;
      }
      return EnterGenericPoint(command, point, client, /*cursorSet=*/true);
    }
  }
  return true;
}

// cursorSet tells that the caller has already moved the cursor point in the views, so it is not
// done twice.
bool CHALVView::EnterGenericPoint(std::uint16_t command, PointRecord point, platform::IntPoint client,
                                  bool cursorSet) {
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  if (!doc || !app) return false;
  PointRecord remembered{};
  doc->GetLastCommandPoint(remembered);
  if (!cursorSet) SetCursorPointInViews(point);

  std::uint16_t effective = command;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  const int ok = app->ReadCommandOptions(doc, command, &effective, &wanted, kInputStagePointEntered, &finish, nullptr);
  // An invalid option value keeps the completing point out.
  if (ok == 0 && doc->m_nEnteredPoints >= wanted - 1) return false;
  doc->AddCommandPoint(point);
  if (doc->m_nEnteredPoints < wanted) {
    lastClickPos = client;
    return true;
  }

  // The command runs with the previously entered point in first place, replacing what stood there.
  if (command == kCmdDimensionCoordinate) doc->SetCommandPoint(remembered, 0);
  DrawRubberBand(command, cursorPoint, 0);
  // The range test relies on the selection command ids being consecutive. The inner condition
  // matches the one OnMouseMove uses for these drags.
  if ((command >= kCmdSelectionDuplicate && command <= kCmdSelectionMoveByHandles) || command == kCmdMoveByHandle ||
      command == kCmdCopyByHandle) {
    if (doc->m_bAnimationMode || (doc->Handles().count <= 1 && doc->GetDragFeedbackMode() == 0)) {
      doc->DrawEnteredPoints();
      DrawCrossCursor(point);
    }
  }
  doc->ExecuteCommand(effective, finish, 0, nullptr);
  if (finish & kFinishKeep) EnterRepetitionStart(command, remembered, point);
  return true;
}

// Seeds the next round after a run with kFinishKeep. Two commands start again from the point
// before the click, one starts empty, and the rest chain on from the clicked point, as the end of
// one line begins the next.
void CHALVView::EnterRepetitionStart(std::uint16_t command, PointRecord remembered, PointRecord point) {
  CHALVDoc* doc = GetDocument();
  if (!doc) return;
  switch (command) {
    case kCmdParallel:
      doc->AddCommandPoint(remembered);
      DrawRubberBand(command, point, 0);
      break;
    case kCmdDimensionCoordinate: doc->AddCommandPoint(remembered); break;
    case kCmdPointMark: break;
    default: doc->AddCommandPoint(point); break;
  }
}

// Appends the click to the shared list and, when the list is full, runs the trace command. A
// missing block, or one too small for the two header numbers, ends the step with nothing entered.
void CHALVView::EnterTracePoint(PointRecord point) {
  CHALVDoc* doc = GetDocument();
  if (!doc) return;
  // The list: an int32 capacity, an int32 count, then the packed points.
  // The point that fills the list ends the request: a caller waits for
  // exactly that many clicks.
  bool stored = false;
  bool complete = false;
  {
    // The guard's scope closes before the command runs, so the list is unlocked by then.
    platform::MemLockGuard<unsigned char> lock(doc->m_tracePoints.get());
    unsigned char* bytes = lock.get();
    if (!bytes || platform::MemSize(doc->m_tracePoints.get()) < 2 * sizeof(std::int32_t)) return;
    std::int32_t header[2];
    std::memcpy(header, bytes, sizeof header);
    // A capacity the block cannot hold counts only as far as it reaches.
    const std::size_t room = (platform::MemSize(doc->m_tracePoints.get()) - sizeof header) / sizeof(PointRecord);
    // A header claiming 10 points in a block with room for 6 is treated as full at 6, which keeps
    // the write below inside the block.
    const std::int32_t capacity = std::min<std::int32_t>(header[0], static_cast<std::int32_t>(room));
    if (header[1] >= 0 && header[1] < capacity) {
      std::memcpy(bytes + sizeof header + static_cast<std::size_t>(header[1]) * sizeof(PointRecord), &point,
                  sizeof point);
      ++header[1];
      std::memcpy(bytes, header, sizeof header);
      stored = true;
    }
    // Tested after the increment: with capacity 3 and two points stored, this click makes three
    // and completes the list. A negative count also completes it, so a damaged header cannot keep
    // the caller waiting.
    complete = header[1] < 0 || header[1] >= capacity;
  }
  if (stored) doc->AddCommandPoint(point);
  if (!complete) {
    if (CHALVApp* app = HalvApp()) app->OnIdle(0);
    return;
  }
  // OnMouseMove draws a band for trace points only under this same flag.
  if (doc->m_input.traceEraseBand) DrawRubberBand(kCmdTracePoints, cursorPoint, 0);
  doc->ExecuteCommand(kCmdTracePoints, 0, 0, nullptr);
}
