// Mouse moves over the view: the program's cursor on the cursor plane (grid
// snap and the coordinate bar's typed values applied), the coordinate
// display and prompt, and what a move means to the running command: Shift
// and Ctrl cursor steps, Alt panning, rubber bands, the rotation dial,
// Sketch pieces and the Set View and Walk-Through drags.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "platform/window/viewwidget.h"
#include "view/coorddisplay.h"
#include "view/halvview.h"
#include "view/pick/snapgrid.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kFullTurn = 6.2831853071796;

constexpr std::int32_t kInputMouse = 4;
constexpr std::uint32_t kMoveNoGridSnap = 2;
constexpr std::uint32_t kMoveReplayClick = 4;
const platform::IntPoint kNoMovePos{-1000, -1000};

// The cursor steps a Shift or Ctrl move posts to the view.
constexpr std::uint16_t kCmdCursorStepDepth = 10215;
constexpr std::uint16_t kCmdCursorStepUp = 10397;
constexpr std::uint16_t kCmdCursorStepDown = 10398;
constexpr std::uint16_t kCmdCursorStepRight = 10399;
constexpr std::uint16_t kCmdCursorStepLeft = 10400;
constexpr double kDepthStepFactor = 20.0;

constexpr std::uint16_t kCmdNewSlideTemplate = 10317;
constexpr std::uint16_t kCmdRotationReference = 10628;

// Pixels the pointer must leave the last click by before a step counts.
constexpr int kPanStepPixels = 15;
constexpr int kDialStepPixels = 5;
constexpr int kSetViewDragPixels = 10;
constexpr int kWalkThroughDragPixels = 15;
// A drag step nearer than this to the window's edge re-centres the pointer.
constexpr int kDragEdgePixels = 10;
// The zoom drag: at most 20 pixels count, 1 % of the distance per pixel
// (a fifth of that in Walk-Through).
constexpr int kZoomDragMaxPixels = 20;
constexpr double kZoomPerPixel = 0.01;
constexpr double kWalkThroughZoomScale = 0.2;
// One pixel turns the view 1 / (client size div 90) degree.
constexpr int kPixelsPerTurnUnit = 90;

// What a move does for the running command besides moving the cursor point.
enum class MoveStep {
  kCursorOnly,
  kBandOncePointEntered,  // rubber band from the first entered point on
  kBandAlways,            // rubber band even with no point entered
  kSelectionDrag,         // duplicate and move the selection by handles
  kReadOptions,           // the option box shapes what the click makes
  kRelativeOnly,          // trace points without the band
  kRotationReference,
  kRotationDial,
  kSketch,
  kPan,
  kViewDrag,
};

struct IdSpan {
  std::uint16_t first;
  std::uint16_t last;
};

constexpr IdSpan kBandOncePointEntered[] = {
    {10000, 10001}, {10018, 10018}, {10025, 10026}, {10028, 10030}, {10062, 10062}, {10064, 10065},
    {10067, 10069}, {10074, 10080}, {10120, 10121}, {10135, 10135}, {10161, 10161}, {10179, 10179},
    {10195, 10196}, {10202, 10204}, {10211, 10211}, {10219, 10220}, {10295, 10297}, {10312, 10313},
    {10337, 10337}, {10418, 10418}, {10431, 10434}, {10440, 10444}, {10449, 10449}, {10456, 10456},
    {10462, 10462}, {10468, 10469}, {10473, 10473}, {10476, 10476}, {10480, 10483}, {10487, 10487},
    {10518, 10519}, {10540, 10540}, {10600, 10600}, {10602, 10603}, {10606, 10607}, {10652, 10655},
    {10658, 10658}, {10663, 10664}};
constexpr IdSpan kBandAlways[] = {
    {10043, 10043}, {10110, 10110}, {10113, 10114}, {10131, 10131}, {10134, 10134}, {10185, 10185},
    {10208, 10209}, {10323, 10328}, {10382, 10382}, {10388, 10388}, {10392, 10392}, {10412, 10412},
    {10457, 10457}, {10460, 10460}, {10471, 10472}, {10474, 10474}, {10501, 10502}, {10522, 10522},
    {10539, 10539}, {10605, 10605}, {10656, 10656}, {10707, 10707}, {57637, 57637}};
constexpr IdSpan kSelectionDrag[] = {{10167, 10170}, {10341, 10342}};
constexpr IdSpan kReadOptions[] = {
    {10010, 10010}, {10086, 10086}, {10103, 10104}, {10108, 10109}, {10137, 10137}, {10151, 10151},
    {10155, 10156}, {10166, 10166}, {10178, 10178}, {10194, 10194}, {10205, 10205}, {10223, 10223},
    {10305, 10305}, {10307, 10311}, {10393, 10393}, {10527, 10528}, {10541, 10542}};
constexpr IdSpan kRotationDial[] = {{10171, 10177}, {10629, 10629}, {10634, 10634}};

bool InSpans(std::span<const IdSpan> spans, std::uint16_t id) {
  return std::any_of(spans.begin(), spans.end(), [id](const IdSpan& s) { return id >= s.first && id <= s.last; });
}

MoveStep MoveStepFor(std::uint16_t command, bool traceErasesBand) {
  if (command == kCmdTracePoints) return traceErasesBand ? MoveStep::kBandOncePointEntered : MoveStep::kRelativeOnly;
  if (InSpans(kBandOncePointEntered, command)) return MoveStep::kBandOncePointEntered;
  if (InSpans(kBandAlways, command)) return MoveStep::kBandAlways;
  if (InSpans(kSelectionDrag, command)) return MoveStep::kSelectionDrag;
  if (InSpans(kReadOptions, command)) return MoveStep::kReadOptions;
  if (InSpans(kRotationDial, command)) return MoveStep::kRotationDial;
  if (command == kCmdRotationReference) return MoveStep::kRotationReference;
  if (command == kCmdSketch) return MoveStep::kSketch;
  if (command == kCmdPan) return MoveStep::kPan;
  if (IsOneOf(command, {kCmdSetView, kCmdNewSlideTemplate, kCmdWalkThrough})) return MoveStep::kViewDrag;
  return MoveStep::kCursorOnly;
}

// The commands whose drags drive the view: they draw no crosshair and
// Alt does not pan in them.
bool DrivesView(std::uint16_t command) {
  return IsOneOf(command, {kCmdSetView, kCmdNewSlideTemplate, kCmdWalkThrough});
}

bool SamePoint(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool BeyondPixels(platform::IntPoint p, platform::IntPoint from, int pixels) {
  return std::abs(p.x - from.x) > pixels || std::abs(p.y - from.y) > pixels;
}

// The typed values fix the point: x and y each by an absolute or relative
// field (and z too in 3-D), or distance and angle together.
bool LocksFixPoint(const std::int32_t* locks, bool twoD) {
  const bool x = locks[CHALVView::kLockX] || locks[CHALVView::kLockDX];
  const bool y = locks[CHALVView::kLockY] || locks[CHALVView::kLockDY];
  const bool z = locks[CHALVView::kLockZ] || locks[CHALVView::kLockDZ];
  return (x && y && (twoD || z)) || (locks[CHALVView::kLockDistance] && locks[CHALVView::kLockAngle]);
}

// Brings an angle back by whole turns while it lies beyond one turn.
void WrapTurns(double& angle) {
  if (!std::isfinite(angle)) return;
  while (angle > kFullTurn) angle -= kFullTurn;
  while (angle < -kFullTurn) angle += kFullTurn;
}

// A pixel of drag turns the view by 1 / (client size div 90) of a degree
// (Set View, divisor 180) or of half a degree (Walk-Through, 360). A window
// under 90 pixels turns as one of 90 would.
constexpr double kSetViewDegreeDivisor = 180.0;
constexpr double kWalkThroughDegreeDivisor = 360.0;

void TurnByPixels(CHALVView& view, int dx, int dy, double divisor) {
  const int widthUnits = std::max(1, view.clientWidth / kPixelsPerTurnUnit);
  const int heightUnits = std::max(1, view.clientHeight / kPixelsPerTurnUnit);
  ViewParameters& v = view.currentView;
  v.viewYAngle -= dx * kPi / divisor / widthUnits;
  v.viewXAngle -= dy * kPi / divisor / heightUnits;
  WrapTurns(v.viewYAngle);
  WrapTurns(v.viewXAngle);
}

// Sets the document's line-type word for a scope and puts the old one back.
class LineTypeScope {
 public:
  LineTypeScope(CHALVDoc& doc, std::int16_t value) : doc_(doc), saved_(doc.m_nLineType) { doc_.m_nLineType = value; }
  ~LineTypeScope() { doc_.m_nLineType = saved_; }
  LineTypeScope(const LineTypeScope&) = delete;
  LineTypeScope& operator=(const LineTypeScope&) = delete;

 private:
  CHALVDoc& doc_;
  std::int16_t saved_;
};

// Client (device) coordinates to the scrolled logical ones the transform uses.
platform::IntPoint ToLogical(const CHALVView& view, platform::IntPoint client) {
  const platform::IntRect logical = view.LogicalClientRect();
  return {client.x + logical.left, client.y + logical.top};
}

void PostToView(const CHALVView& view, std::uint16_t commandId) {
  if (CHALVApp* app = HalvApp())
    app->m_messageLoop.PostMessage(view.ViewHandle(), platform::kWmCommand, platform::MakeCommandWParam(commandId, 0),
                                   0);
}

// Puts the screen pointer on a logical point of the view.
void WarpPointer(CHALVView& view, platform::IntPoint logicalPoint) {
  if (!view.HasWindow()) return;
  const platform::IntRect logical = view.LogicalClientRect();
  view.Widget()->SetScreenCursor(logicalPoint.x - logical.left, logicalPoint.y - logical.top);
}

}  // namespace

void CHALVView::OnMouseMove(std::uintptr_t keyFlags, platform::IntPoint client) {
  if (!viewInitialised) return;
  CMainFrame* frame = AppMainFrame();
  if (!frame || !frame->IsInputActive()) {
    lastMovePos = kNoMovePos;
    return;
  }
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  if (!doc || !app) return;
  const std::uint16_t command = doc->m_wRunningCommand;
  const bool playback = doc->m_input.playback;
  if (cursorFeedback == 0 && !playback) ShowCursorFeedback();
  if (frame->GetActiveChildView() == this) TrackRulers(client.x, client.y);

  const bool shift = (keyFlags & platform::kMkShift) != 0;
  const bool ctrl = (keyFlags & platform::kMkControl) != 0;
  const platform::IntPoint logical = ToLogical(*this, client);
  PointRecord w{0.0, 0.0, 0.0, 1.0, 0};
  // A placed cursor (a warp onto the grid, a keyboard step) waits for the
  // move the warp causes, at the pixel it went to. A move elsewhere is the
  // hand moving on: the warp caused none (the pointer was there already) or
  // it has not come yet, and this move must not be lost.
  if (inputMode != kInputMouse && client != lastMovePos) inputMode = kInputMouse;
  if (inputMode == kInputMouse) {
    if (client == lastMovePos) return;
    lastMovePos = client;
    if (!IsOneOf(command, {kCmdSelect2D, kCmdSetView, kCmdNewSlideTemplate, kCmdWalkThrough}) && (shift || ctrl)) {
      PostMouseCursorStep(shift, ctrl, logical);
      return;
    }
    ClientToWorldOnPlane(logical, w);
    if (command != kCmdSetView && command != kCmdWalkThrough && doc->m_bShowSnapGrid) {
      doc->m_input.clickedView = this;
      if (frame->m_nDialogOpen != 0) return;
      if (!DrivesView(command) && !playback) MoveCrossCursor(cursorPoint);
      PointRecord snapped = w;
      SnapToGrid(this, snapped);
      if (!SamePoint(snapped, w)) {
        // The pointer follows to the grid point; the move it causes then
        // takes the snapped point as an exact one.
        MoveCursorTo(snapped, kMoveNoGridSnap | kMoveReplayClick);
        return;
      }
    }
  } else {
    inputMode = kInputMouse;
    w = injectedPoint;
    lastMovePos = client;
  }

  CoordinateBarAccess& bar = CoordinateBar();
  if (bar.HasWindow() && bar.IsVisible()) {
    bar.ApplyLockedFields(w.x, w.y, w.z);
    if (LocksFixPoint(coordLocks, doc->m_n2DDrawing != 0)) {
      ClearCoordinateLocks();
      EnterPointAt(w, platform::kMkLButton);
      return;
    }
  }

  doc->m_input.clickedView = this;
  if (frame->m_nDialogOpen != 0) return;
  if (!DrivesView(command)) MoveCrossCursor(w);
  UpdateCoordinateDisplay(doc, w);

  // Hovering over the selection shows what a click there would start.
  if (command == kCmdSelect2D || command == kCmdSelect3D) {
    if (doc->m_nEnteredPoints == 0 && doc->HasSelection()) {
      const std::uint16_t hit = doc->HitTestSelection(this, w, static_cast<int>(keyFlags));
      if (hoverCommand != 0 && hit == 0) {
        hoverCommand = 0;
        app->SetCommandCursor(command);
        DrawCrossCursor(w);
      } else if (hoverCommand == 0 && hit != 0) {
        DrawCrossCursor(w);
      }
      hoverCommand = static_cast<std::int16_t>(hit);
      if (hit != 0) app->SetCommandCursor(hit);
    } else {
      hoverCommand = 0;
    }
  }
  frame->ShowCommandPrompt(hoverCommand != 0 ? static_cast<std::uint16_t>(hoverCommand) : command);

  // Holding Alt pans the view for as long as it is held.
  const bool altDown = platform::GetKeyState(platform::kVkMenu) < 0;
  if (!DrivesView(command) && command != kCmdPan && !playback && altDown && HasWindow() && lostFocus == 0) {
    app->StartCommand(doc, kCmdPan, kStartForce);
    doc->AddCommandPoint(w);
    doc->m_input.altPan = true;
    lastClickPos = logical;
    return;
  }
  if (command == kCmdPan && doc->m_input.altPan && !altDown) {
    doc->m_input.altPan = false;
    doc->AddCommandPoint(w);
    doc->ExecuteCommand(kCmdPan, kFinishImmediate, 0, nullptr);
    return;
  }

  const PointRecord old = cursorPoint;
  const bool pointEntered = doc->m_nEnteredPoints > 0;
  switch (MoveStepFor(command, doc->m_input.traceEraseBand)) {
    case MoveStep::kCursorOnly:
      break;
    case MoveStep::kBandOncePointEntered:
      if (pointEntered) {
        UpdateRubberBand(old, w, 0);
        UpdateRelativeDisplay(w);
      }
      break;
    case MoveStep::kBandAlways:
      UpdateRubberBand(old, w, -1);
      UpdateRelativeDisplay(w);
      break;
    case MoveStep::kSelectionDrag:
      if (doc->m_bAnimationMode || (doc->Handles().count <= 1 && doc->GetDragFeedbackMode() == 0)) {
        DrawCrossCursor(w);
        DrawRubberBand(command, w, -1);
        DrawCrossCursor(w);
      } else {
        UpdateRubberBand(old, w, -1);
      }
      UpdateRelativeDisplay(w);
      break;
    case MoveStep::kReadOptions:
      app->ReadCommandOptions(doc, command, nullptr, nullptr, kInputStageQuery, nullptr, nullptr);
      UpdateRelativeDisplay(w);
      break;
    case MoveStep::kRelativeOnly:
      UpdateRelativeDisplay(w);
      break;
    case MoveStep::kRotationReference:
      doc->m_input.rotationReferenceKind = 0;
      DrawRubberBand(command, w, -1);
      UpdateRelativeDisplay(w);
      break;
    case MoveStep::kRotationDial:
      TurnRotationDial(command, logical, w);
      break;
    case MoveStep::kSketch:
      AddSketchPoint(old, w);
      break;
    case MoveStep::kPan:
      if (pointEntered && BeyondPixels(logical, lastClickPos, kPanStepPixels) && !SamePoint(w, cursorPoint)) {
        DrawRubberBand(kCmdPan, w, 0);
        lastClickPos = logical;
      }
      UpdateRelativeDisplay(w);
      break;
    case MoveStep::kViewDrag:
      if (command == kCmdWalkThrough)
        app->ReadCommandOptions(doc, command, nullptr, nullptr, kInputStageQuery, nullptr, nullptr);
      DragViewStep(command, keyFlags, logical, w);
      break;
  }
  SetCursorPointInViews(w);
}

void CHALVView::PostMouseCursorStep(bool shift, bool ctrl, platform::IntPoint logical) {
  CHALVApp* app = HalvApp();
  const CHALVDoc* doc = GetDocument();
  if (!app || !doc) return;
  PointRecord c;
  WorldToView(cursorPoint, c);
  const platform::IntPoint cursorPixel{ClientTruncate(c.x), ClientTruncate(c.y)};
  if (logical == cursorPixel) return;
  // The move counts along one axis only: x with Shift alone, else y.
  const bool alongX = shift && !ctrl;
  const platform::IntPoint q = alongX ? platform::IntPoint{logical.x, cursorPixel.y}
                                      : platform::IntPoint{cursorPixel.x, logical.y};
  PointRecord w;
  ClientToWorldOnPlane(q, w);
  const double dx = w.x - cursorPoint.x, dy = w.y - cursorPoint.y, dz = w.z - cursorPoint.z;
  const double step = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (alongX) {
    app->mouseStep = step;
    PostToView(*this, logical.x <= c.x ? kCmdCursorStepLeft : kCmdCursorStepRight);
  } else if (!shift) {
    app->mouseStep = step;
    PostToView(*this, logical.y <= c.y ? kCmdCursorStepUp : kCmdCursorStepDown);
  } else if (doc->m_n2DDrawing == 0) {
    double depth = app->m_bDepthStepTimes20 ? step * kDepthStepFactor : step;
    if (logical.y > c.y) depth = -depth;
    app->mouseStep = depth;
    PostToView(*this, kCmdCursorStepDepth);
  }
}

void CHALVView::TurnRotationDial(std::uint16_t command, platform::IntPoint logical, PointRecord w) {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = GetDocument();
  const std::int32_t base = command == kCmdRotateAbout2Points ? 2
                            : (command == kCmdRotateAboutLine || command == kCmdRotateOnPlane) ? 1
                                                                                                : 0;
  if (doc->m_nEnteredPoints <= base || !BeyondPixels(logical, lastClickPos, kDialStepPixels)) return;
  const int dx = logical.x - lastClickPos.x, dy = logical.y - lastClickPos.y;
  double angle = static_cast<double>(app->m_cmdOptions.rotateAngle);
  angle += (dx + dy) > 0 ? -app->m_dRotationAngle : app->m_dRotationAngle;
  if (angle > 360.0) angle -= 360.0;
  if (angle < -360.0) angle += 360.0;
  app->m_cmdOptions.rotateAngle = static_cast<float>(angle);
  // The option box shows the angle in the user's convention.
  app->FillCommandOptionBox(doc, command);
  DrawCrossCursor(w);
  DrawRubberBand(command, w, -1);
  DrawCrossCursor(w);
  doc->m_input.rotationReferenceKind = 0;
  // Each step turns by one step and the pointer stays where the drag began.
  WarpPointer(*this, lastClickPos);
}

void CHALVView::AddSketchPoint(PointRecord old, PointRecord w) {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = GetDocument();
  if (doc->m_nEnteredPoints == 0) return;
  std::uint16_t effective = kCmdSketch;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  if (app->ReadCommandOptions(doc, kCmdSketch, &effective, &wanted, kInputStagePointEntered, &finish, nullptr) == 0)
    return;
  doc->AddCommandPoint(w);
  {
    // The pieces are drawn solid whatever line type is current.
    LineTypeScope solid(*doc, 1);
    DrawSegmentInViews(static_cast<std::uint32_t>(app->m_crCurrentColor), old, w);
  }
  SetCursorPointInViews(w);
  if (doc->m_nEnteredPoints >= wanted) {
    doc->ExecuteCommand(effective, finish, 0, nullptr);
    // The next piece starts where this one ended.
    doc->AddCommandPoint(w);
  }
}

void CHALVView::DragViewStep(std::uint16_t command, std::uintptr_t keyFlags, platform::IntPoint logical,
                             PointRecord w) {
  CHALVApp* app = HalvApp();
  const CHALVDoc* doc = GetDocument();
  const bool walk = command == kCmdWalkThrough;
  const int threshold = walk ? kWalkThroughDragPixels : kSetViewDragPixels;
  if (doc->m_nEnteredPoints == 0 || !BeyondPixels(logical, lastClickPos, threshold) || SamePoint(w, cursorPoint))
    return;
  const bool shift = (keyFlags & platform::kMkShift) != 0;
  const bool ctrl = (keyFlags & platform::kMkControl) != 0;
  if (shift && ctrl) {
    // Vertical moves zoom: the viewer comes nearer or goes farther.
    const int dy = std::clamp(logical.y - lastClickPos.y, -kZoomDragMaxPixels, kZoomDragMaxPixels);
    if (dy != 0) {
      const double f = dy * kZoomPerPixel * (walk ? kWalkThroughZoomScale : 1.0);
      const double* prp = currentView.viewPRP;
      const double current = std::sqrt(prp[0] * prp[0] + prp[1] * prp[1] + prp[2] * prp[2]);
      const double distance = std::max(current * (1.0 + f), doc->m_dDrawingUnit);
      if (!walk) SetViewerDistance(distance);
      else if (!app->m_bWalkThroughPan) ScaleViewerVector(distance);
      else DragWalkThrough(logical.x, logical.y, lastClickPos.x, lastClickPos.y);
    }
  } else {
    platform::IntPoint q = logical;
    if (shift) q.y = lastClickPos.y;
    else if (ctrl) q.x = lastClickPos.x;
    if (walk) DragWalkThrough(q.x, q.y, lastClickPos.x, lastClickPos.y);
    else DragRotateView(q.x, q.y, lastClickPos.x, lastClickPos.y);
  }
  BuildViewTransform();
  SyncProjectionCombo();
  DrawRubberBand(command, w, 0);

  // The pointer is kept inside: near an edge it goes back to the middle and
  // the step that move causes is skipped.
  const platform::IntRect r = LogicalClientRect();
  const bool nearEdge = logical.x > r.right - kDragEdgePixels || logical.x < r.left + kDragEdgePixels ||
                        logical.y < r.top + kDragEdgePixels || logical.y > r.bottom - kDragEdgePixels;
  if (nearEdge) {
    const platform::IntPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    lastClickPos = centre;
    skipNextDragStep = 1;
    WarpPointer(*this, centre);
  } else {
    lastClickPos = logical;
  }
}

void CHALVView::DragRotateView(int x, int y, int previousX, int previousY) {
  if (skipNextDragStep != 0) {
    skipNextDragStep = 0;
    return;
  }
  TurnByPixels(*this, x - previousX, y - previousY, kSetViewDegreeDivisor);
}

void CHALVView::DragWalkThrough(int x, int y, int previousX, int previousY) {
  if (skipNextDragStep != 0) {
    skipNextDragStep = 0;
    return;
  }
  const CHALVApp* app = HalvApp();
  if (app && app->m_bWalkThroughPan) {
    // The drawing follows the pointer at the target's depth.
    PointRecord a, b;
    ClientToWorldAtDepth({previousX, previousY}, a);
    ClientToWorldAtDepth({x, y}, b);
    currentView.viewVRP[0] += b.x - a.x;
    currentView.viewVRP[1] += b.y - a.y;
    currentView.viewVRP[2] += b.z - a.z;
    return;
  }
  TurnByPixels(*this, x - previousX, y - previousY, kWalkThroughDegreeDivisor);
}

void CHALVView::TrackRulers(int clientX, int clientY) {
  // The rulers' marks follow the cursor while the rulers are shown.
  if (!m_frame || !m_widget || !rulersShown || !DocumentIs2D()) return;
  int x = clientX, y = clientY;
  m_widget->ClientToScreen(x, y);
  for (CRulerBar* ruler : {m_frame->HorizontalRuler(), m_frame->VerticalRuler()})
    if (ruler && ruler->IsVisible()) ruler->MoveCursorMarkTo({x, y});
}
