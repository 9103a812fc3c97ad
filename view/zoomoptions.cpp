// The view commands that set options rather than move the view: the fixed
// angle and distance of the next point, Save Current View and the display
// toggles of the crosshair, attributes and outline text.

#include <algorithm>
#include <cstring>
#include <string>

#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/bars/storedviews.h"
#include "frame/mainframe.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pointlocks.h"
#include "view/viewoptionprompt.h"
#include "view/zoom.h"

namespace {

// Turns commands into settings held by the main frame, the application or the document. The angle
// commands all end in overwriting the frame's constraint word, whether the angle was typed, read
// from a picked line or measured between two points, while the distance command adds its bit to
// that word. Save Current View copies the step view's parameters into the frame's table and then
// selects the new entry in the view's combo. The attribute and outline toggles go through
// RedrawEntitiesOfTypes, erasing under the old flag and drawing under the new one.
constexpr std::uint32_t kFixedAngleMode = 2048;
constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
constexpr double kLinePickTolerance = 20.0;
constexpr std::int32_t kLinePickFlags = kPickVectors | kPickWithEnds;  // 0x1001
constexpr std::size_t kViewNameLength = 20;
constexpr int kVisibleLayerBit = 1;
// The entity types the two redraw toggles draw again.
constexpr char kAttributeTypes[] = {static_cast<char>(kEntAttribute), 0};
// The closing 0 is needed because RedrawEntitiesOfTypes searches the list with strchr.
constexpr char kOutlineTextTypes[] = {75, 74, 77, 80, 76, 81, 79, 78, static_cast<char>(kEntText3D), 0};
constexpr int kDrawEntities = 1;
constexpr int kEraseEntities = 2;

CMainFrame* Frame() {
  const CHALVApp* app = HalvApp();
  return app ? app->m_pMainWnd : nullptr;
}

// The direction runs from first to second, so their order matters. From (0, 0) to (0, 5) gives a
// quarter turn, 90 degrees.
double PointsAngleDegrees(const PointRecord& first, const PointRecord& second) {
  return VectorAngle(second.x - first.x, second.y - first.y, nullptr) * kRadiansToDegrees;
}

// The angle of the line segment picked at the point; false when none.
bool PickedLineAngle(CHALVView* view, const PointRecord& at, double& degrees) {
  if (!view) return false;
  // The pick overwrites these: after a hit, entries 1 and 2 are read as the ends of the segment.
  PointRecord probe[3] = {at, at, at};
  std::int32_t entity = -1;
  std::int32_t segment = -1;
  if (!PickEntity(PickRequest{*view, probe, &entity, &segment, nullptr, kLinePickFlags, kLinePickTolerance, nullptr, -1}) ||
      entity < 0)
    return false;
  degrees = PointsAngleDegrees(probe[1], probe[2]);
  return true;
}

// The angle becomes the constraint; the mode is the fixed angle alone.
int FixAngle(double degrees) {
  CMainFrame* frame = Frame();
  if (!frame) return 0;
  frame->m_pointConstraints.fixedAngle = degrees;
  // Plain assignment drops every other mode that was on.
  frame->m_pointConstraints.modes = kFixedAngleMode;
  return 1;
}

// What the Angle Line box set (not the frame's offset of the angle modes).
double AngleAwayOffset() {
  const CHALVApp* app = HalvApp();
  return app ? app->m_dAngleLineAngle : 0.0;
}

}  // namespace

// The prompt edits local copies, so a cancel leaves the constraints as they were. A cancel still
// returns 1; 0 means there is no frame.
int CHALVZoom::CustomAngle(ViewOptionPrompter& ask) {
  CMainFrame* frame = Frame();
  if (!frame) return 0;
  CMainFrame::PointConstraints& c = frame->m_pointConstraints;
  double angle = c.fixedAngle;
  bool release = c.releaseAngleOnSet;
  {
    // The inner block ends the modal scope before the values are stored.
    const ModalScope modal(frame);
    if (!ask.AskAngle(angle, release)) return 1;
  }
  c.fixedAngle = angle;
  c.releaseAngleOnSet = release;
  c.modes = kFixedAngleMode;
  return 1;
}

int CHALVZoom::CustomDistance(ViewOptionPrompter& ask) {
  CMainFrame* frame = Frame();
  if (!frame) return 0;
  CMainFrame::PointConstraints& c = frame->m_pointConstraints;
  double distance = c.fixedDistance;
  bool release = c.releaseDistanceOnSet;
  {
    const ModalScope modal(frame);
    if (!ask.AskDistance(distance, release)) return 1;
  }
  c.fixedDistance = distance;
  c.releaseDistanceOnSet = release;
  // OR keeps the modes already on, so an angle fixed earlier stays in force. In the other order
  // the angle command overwrites the word.
  c.modes |= kConstraintFixedDistanceBit;
  return 1;
}

// A missed pick returns 1 and changes nothing.
int CHALVZoom::SameAngleAsLine(const PointRecord& point) {
  double degrees = 0.0;
  if (!PickedLineAngle(StepView(), point, degrees)) return 1;
  return FixAngle(degrees);
}

// A line at 30 degrees with an offset of 90 fixes 120. The sum is not brought back into one turn:
// 350 and 20 give 370.
int CHALVZoom::AngleAwayFromLine(const PointRecord& point) {
  double degrees = 0.0;
  if (!PickedLineAngle(StepView(), point, degrees)) return 1;
  return FixAngle(degrees + AngleAwayOffset());
}

int CHALVZoom::SameAngleAsTwoPoints(const PointRecord& first, const PointRecord& second) {
  return FixAngle(PointsAngleDegrees(first, second));
}

int CHALVZoom::AngleAwayFromTwoPoints(const PointRecord& first, const PointRecord& second) {
  return FixAngle(PointsAngleDegrees(first, second) + AngleAwayOffset());
}

// Returns 1 on each path, so the result does not tell whether a view was stored.
int CHALVZoom::SaveCurrentView(ViewOptionPrompter& ask) {
  CMainFrame* frame = Frame();
  CHALVView* view = StepView();
  if (!m_pDocument || !frame || !view) return 1;
  CHALVDoc& doc = *m_pDocument;
  std::string name;
  const bool given = doc.GetCommandText(name) != 0 && !name.empty();
  if (name.size() > kViewNameLength) name.resize(kViewNameLength);
  // With the start flag set, the document's dialog switch decides about the prompt; otherwise a
  // given name suppresses it. A missing name prompts in both cases.
  const bool asked = doc.GetStartFlag4000() != 0 ? doc.m_bDialogsAllowed : !given;
  if (asked || !given) {
    const ModalScope modal(frame);
    if (!ask.AskViewName(name)) name.clear();
    // Cut again because the prompt can return a longer name; the search for an existing view
    // compares this cut form.
    if (name.size() > kViewNameLength) name.resize(kViewNameLength);
  }
  if (name.empty()) return 1;

  StoredView stored;
  const ViewParameters& v = view->currentView;
  stored.projection = v.viewProj;
  stored.zoom = v.viewZoom;
  stored.xAngle = v.viewXAngle;
  stored.yAngle = v.viewYAngle;
  stored.zAngle = v.viewZAngle;
  std::copy(v.viewVRP, v.viewVRP + 4, stored.viewReference);
  std::copy(v.viewPRP, v.viewPRP + 4, stored.projectionReference);
  stored.back = v.viewBack;
  stored.front = v.viewFront;
  SetStoredViewName(stored, name);
  if (const CHALVApp* app = HalvApp(); app && app->m_macro.recordFile && !app->m_macro.runnerWindow)
    doc.SetCommandText(name);

  // A view of the same name is replaced: the table refuses taken names.
  for (int i = 0; i < frame->GetStoredViewCount(); ++i) {
    std::string existing;
    if (frame->GetStoredViewName(i, existing) && existing == name) {
      // Leave the loop at once, since the deletion changes the table being walked.
      frame->DeleteStoredView(i);
      break;
    }
  }
  if (!frame->AddStoredView(stored)) return 1;
  view->FillProjectionCombo();
  // The new view is taken to be the last one: with 3 stored views it sits 2 after the first stored
  // entry. The combo is refilled first so that this entry exists.
  view->projectionIndex = CHALVView::kFirstStoredViewEntry + frame->GetStoredViewCount() - 1;
  view->SyncProjectionCombo();
  return 1;
}

// The application's value leads and the current document copies it; other documents are not
// touched.
void CHALVZoom::ToggleCrosshair() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  app->m_nCrosshair = app->m_nCrosshair ? 0 : 1;
  if (CHALVDoc* current = app->GetCurrentDocument()) current->m_bEnableCrosshair = app->m_nCrosshair != 0;
}

void CHALVZoom::ToggleAttributeDisplay() {
  if (!m_pDocument) return;
  CHALVDoc& doc = *m_pDocument;
  if (doc.m_bShowAttribute) {
    // Erase while the flag still says shown; the other branch sets the flag before it draws.
    RedrawEntitiesOfTypes(kAttributeTypes, kEraseEntities);
    doc.m_bShowAttribute = false;
  } else {
    doc.m_bShowAttribute = true;
    RedrawEntitiesOfTypes(kAttributeTypes, kDrawEntities);
  }
  if (CHALVApp* app = HalvApp()) app->EndAnimatedWaitCursor();
}

// These texts show in both states, so each toggle erases the old style, flips the flag and draws
// the new one.
void CHALVZoom::ToggleTextOutline() {
  if (!m_pDocument) return;
  RedrawEntitiesOfTypes(kOutlineTextTypes, kEraseEntities);
  m_pDocument->m_bFillText = !m_pDocument->m_bFillText;
  m_pDocument->m_nFillOutlineText = m_pDocument->m_bFillText ? 1 : 0;
  RedrawEntitiesOfTypes(kOutlineTextTypes, kDrawEntities);
  if (CHALVApp* app = HalvApp()) app->EndAnimatedWaitCursor();
}

void CHALVZoom::RedrawEntitiesOfTypes(const char* types, int mode) {
  CHALVView* view = StepView();
  if (!m_pDocument || !view || !types) return;
  CHALVDoc& doc = *m_pDocument;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (!(doc.GetLayerStatus(doc.GetEntityLayer(e)) & kVisibleLayerBit)) continue;
    const unsigned type = doc.GetEntityType(e);
    // strchr also matches the closing 0, so without the first test an entity of type 0 would match
    // any list.
    if (type == 0 || !std::strchr(types, static_cast<char>(type))) continue;
    view->DrawEntityInViews(e, mode == kEraseEntities ? 1 : 0, 0, 0);
  }
}
