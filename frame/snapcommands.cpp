#include "frame/snapcommands.h"

#include <string>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/hvcontrols.h"
#include "frame/bars/toolboxes.h"
#include "frame/bars/viewbar.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/window/messages.h"
#include "platform/dialogs/textwindow.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/snapgrid.h"
#include "view/pick/snaps.h"

namespace {

constexpr std::uint16_t kCmdGravity = 10071;
constexpr std::uint16_t kCmdGravityMove = 10374;
constexpr std::uint16_t kCmdDisableSnap = 10222;
constexpr std::uint16_t kCmdMoveCursorOnly = 10676;
// The aperture of the Line Snap key, in view units.
constexpr double kLineSnapKeyAperture = 20.0;

// What a snap does at once when its key is pressed; null for the snaps
// that always wait for a click.
using ImmediateSnap = int (*)(CHALVView& view, PointRecord& point);

int GravityNow(CHALVView& view, PointRecord& point) { return SnapToNearestPoint(&view, point); }
int LineNow(CHALVView& view, PointRecord& point) { return SnapToLine(&view, point, kLineSnapKeyAperture); }
int PlaneNow(CHALVView& view, PointRecord& point) {
  std::int32_t entity = -1;
  double distance = -1.0;
  return SnapToNearestPlane(view, point, entity, distance, 0);
}
int IntersectNow(CHALVView& view, PointRecord& point) { return SnapToIntersection(&view, point); }
int MidpointNow(CHALVView& view, PointRecord& point) { return SnapToMidpoint(&view, point); }

struct SnapCommand {
  std::uint16_t snap;
  std::uint16_t move;
  std::uint16_t barButton;
  ImmediateSnap immediate;
  bool clearsPickList;       // before it acts (the snap and its move form)
  bool moveFormBeeps;        // the move form refuses while the input is locked
  std::uint32_t moveCursorFlags;  // how the move form moves the cursor
};

constexpr std::uint32_t kCursorGridSnap = 1;
constexpr std::uint32_t kCursorNoGridSnap = 2;

constexpr SnapCommand kSnapCommands[] = {
    {10071, 10374, 10677, GravityNow, false, false, kCursorNoGridSnap},   // Gravity
    {10072, 10375, 10678, LineNow, false, false, kCursorGridSnap},        // Line Snap
    {10163, 10376, 10679, IntersectNow, true, true, kCursorGridSnap},     // Intersect-1
    {10164, 10377, 10680, nullptr, true, true, kCursorGridSnap},          // Intersect-2
    {10207, 10379, 10681, MidpointNow, true, true, kCursorGridSnap},      // Midpoint
    {10221, 10381, 10682, PlaneNow, false, false, kCursorGridSnap},       // Plane Snap
    {10319, 10378, 10683, nullptr, true, true, kCursorGridSnap},          // Line Plane
    {10315, 10380, 10684, nullptr, false, false, kCursorGridSnap},        // Center of Gravity
};

const SnapCommand* FindSnap(std::uint16_t id) {
  for (const SnapCommand& c : kSnapCommands)
    if (c.snap == id || c.move == id) return &c;
  return nullptr;
}

const SnapCommand* FindBarButton(std::uint16_t id) {
  for (const SnapCommand& c : kSnapCommands)
    if (c.barButton == id) return &c;
  return nullptr;
}

// The key of Gravity (".") or Gravity Move (",") typed into the bar field
// that has the focus: the character goes at the end, nothing selected.
void TypeIntoField(platform::TextWindow& field, std::uint16_t commandId) {
  std::string text = field.GetText();
  text += commandId == kCmdGravity ? '.' : ',';
  field.SetText(text);
}

void RunSnap(CMainFrame& frame, CHALVDoc& doc, const SnapCommand& snap, std::uint16_t id, DocCommandEngine& engine,
             const SnapKeyFocus& focus) {
  const bool move = id == snap.move;
  if (move && snap.moveFormBeeps && engine.InputLocked()) {
    engine.Beep();
    return;
  }
  if (snap.clearsPickList) doc.ClearPickList();
  if (id == kCmdGravity || id == kCmdGravityMove) {
    if (!focus.anyWindow) return;
    if (focus.editField) {
      TypeIntoField(*focus.editField, id);
      return;
    }
  }
  if (!snap.immediate || frame.m_routing.inputOrigin != platform::kOriginAccelerator) {
    doc.m_engine.pendingSnap = id;
    // Chosen from a menu or a key, the snap shows on the bar as well.
    if (frame.m_pSnapToolbox) frame.m_pSnapToolbox->PressButtonOfCommand(snap.barButton);
    return;
  }
  // Without a view to read the key has nothing to act on.
  CHALVView* view = doc.m_input.clickedView ? doc.m_input.clickedView : doc.ActiveDrawingView();
  if (!view) return;
  PointRecord point = view->cursorPoint;
  if (snap.immediate(*view, point)) {
    if (doc.m_n2DDrawing) point.z = view->snapDepth2D;
    if (move) view->MoveCursorTo(point, snap.moveCursorFlags);
    else view->EnterPointAt(point, platform::kMkLButton);
  }
  doc.m_engine.pendingSnap = 0;
}

void ToggleMoveCursorOnly(CHALVApp& app, CHALVDoc& doc) {
  const bool wasOn = app.m_nMoveCursorOnly != 0;
  app.m_nMoveCursorOnly = wasOn ? 0 : 1;
  std::uint16_t& pending = doc.m_engine.pendingSnap;
  const std::uint16_t other = wasOn ? SnapOfMoveForm(pending) : SnapMoveForm(pending);
  if (other != 0) pending = other;
}

}  // namespace

std::uint16_t SnapMoveForm(std::uint16_t snap) {
  for (const SnapCommand& c : kSnapCommands)
    if (c.snap == snap) return c.move;
  return 0;
}

std::uint16_t SnapOfMoveForm(std::uint16_t move) {
  for (const SnapCommand& c : kSnapCommands)
    if (c.move == move) return c.snap;
  return 0;
}

SnapKeyFocus FrameKeyFocus(const CMainFrame& frame) {
  SnapKeyFocus focus;
  focus.anyWindow = platform::IsApplicationActive();
  if (frame.m_pCoordBar) {
    const int field = frame.m_pCoordBar->FocusedField();
    if (field >= 0) focus.editField = frame.m_pCoordBar->FieldEdit(field);
  }
  if (!focus.editField && frame.m_pViewToolbox) {
    for (const int id : CHVViewBar::kFieldIds) {
      CHVEdit* edit = frame.m_pViewToolbox->Field(id);
      if (edit && edit->HasFocus()) {
        focus.editField = edit;
        break;
      }
    }
  }
  return focus;
}

bool RunSnapCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t commandId, DocCommandEngine& engine,
                    const SnapKeyFocus& focus) {
  if (commandId == kCmdDisableSnap) {
    doc.m_engine.pendingSnap = 0;
    return true;
  }
  CHALVApp* app = HalvApp();
  if (commandId == kCmdMoveCursorOnly) {
    if (app) ToggleMoveCursorOnly(*app, doc);
    return true;
  }
  if (const SnapCommand* button = FindBarButton(commandId)) {
    const bool moveOnly = app && app->m_nMoveCursorOnly != 0;
    RunSnap(frame, doc, *button, moveOnly ? button->move : button->snap, engine, focus);
    return true;
  }
  const SnapCommand* snap = FindSnap(commandId);
  if (!snap) return false;
  RunSnap(frame, doc, *snap, commandId, engine, focus);
  return true;
}
