// The rubber band's shape: the running command's entered points and the
// cursor point, locked like a click, handed to the preview of the command.

#include "view/preview/shapeentered.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "commands/edit/cmdexec.h"
#include "core/pointbuffer.h"
#include "core/primitives.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/window/viewwidget.h"
#include "view/lbuttonsteps.h"
#include "view/draw/clip.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/pointlocks.h"
#include "view/preview/arraypreviews.h"
#include "view/preview/dimpreviews.h"
#include "view/preview/dragimage.h"
#include "view/preview/previews.h"
#include "view/preview/resizepreview.h"
#include "view/preview/rotatepreview.h"

namespace {

// Commands whose shapes are drawn here.
enum : std::uint16_t {
  kIdLine = 10025,
  kIdArrow = 10018,
  kIdSweep = 10135,
  kIdArea = 10179,
  kIdHatch = 10540,
  kIdTexturePoints = 10663,
  kIdOrthoLine = 10211,
  kIdCurve = 10026,
  kIdBezier = 10028,
  kIdEllipse = 10468,
  kIdEllipticalArc = 10469,
  kIdWall = 10079,
  kIdParallel = 10328,
  kIdParallelByDistance = 10460,
  kIdPerpendicularPlane = 10323,
  kIdPerpendicularTo = 10203,
  kIdPerpendicularFrom = 10204,
  kIdPlane = 10069,
  kIdNewSlideTemplate = 10317,
  kIdZoomWindow = 10080,
  kIdHiddenLineWindow = 10295,
  kIdShadeWindow = 10296,
  kIdShadeWindow2 = 10297,
  kIdCopyImage = 10131,
  kIdSaveImageFile = 10208,
  kIdBox = 10029,
  kIdRoundedBox = 10658,
  kIdSectionCutoff = 10312,
  kIdSectionDelete = 10313,
  kIdTrimDoubleLines = 10431,
  kIdDuplicate = 10167,
  kIdDuplicateByHandles = 10168,
  kIdMove = 10169,
  kIdMoveByHandles = 10170,
  kIdCopyDrag = 10341,
  kIdMoveDrag = 10342,
  kIdAnimationStep = 10628,
  kIdResize = 10382,
  kIdMovePoints = 10388,
  kIdExtendLine = 10522,
  kIdSlant = 10607,
};

// Looked at only after the switch in Dispatch has found no case, so an id that gets a case there
// no longer reaches the arc preview.
constexpr std::uint16_t kArcIds[] = {10030, 10068, 10074, 10075, 10076, 10219, 10220,
                                     10474, 10476, 10600, 10602, 10603};
// The number of steps handed to the ellipse, arc and tangent circle previews.
constexpr int kCurveSteps = 18;

// What the automation point request previews, by the document's RubberType
// (1 to 20).
constexpr std::uint16_t kRubberTypeCommands[] = {10025, 10161, 10029, 10026, 10028, 10030, 10074,
                                                 10075, 10220, 10076, 10468, 10469, 10069, 10211,
                                                 10065, 10067, 10654, 10062, 10064, 10652};

bool IsArcCommand(std::uint16_t id) {
  for (std::uint16_t arc : kArcIds)
    if (arc == id) return true;
  return false;
}

// Thin solid lines, clipped to the view's client area plus one unit, drawn
// only into the given context.
void PrepareDrawState(platform::DeviceContext* dc, const CHALVView& view) {
  // This state is shared with the other drawing code and is not put back here, so the values stay
  // after the preview is done.
  EntityDrawState* state = GetEntityDrawState();
  if (!state) return;
  state->lineStyle = 0;
  state->lineWidth = 0.0;
  state->backBufferDC = nullptr;
  state->secondTargetDC = nullptr;
  state->originX = 0;
  state->originY = 0;
  // The client size is in device units while the lines are clipped in logical ones, so the
  // rectangle is converted first. With a one-to-one mapping an 800 by 600 client gives a clip box
  // from -1, -1 to 801, 601.
  platform::IntRect client{0, 0, view.clientWidth, view.clientHeight};
  dc->DPtoLP(&client);
  state->clipBox = DrawClipBox{static_cast<double>(client.left) - 1.0, static_cast<double>(client.top) - 1.0,
                               static_cast<double>(client.right) + 1.0, static_cast<double>(client.bottom) + 1.0};
}

// Gathers the lock values from the main window, the document and the application. Without a main
// window the constraint fields keep the defaults of the settings type, while the drawing unit is
// still taken from the document.
PointLockSettings LockSettings(const CHALVDoc& doc) {
  PointLockSettings s;
  const CHALVApp* app = HalvApp();
  if (app && app->m_pMainWnd) {
    const CMainFrame::PointConstraints& c = app->m_pMainWnd->m_pointConstraints;
    s.constraintWord = c.modes;
    s.customAngleDegrees = c.fixedAngle;
    s.offsetAngleDegrees = c.angleOffset;
    s.fixedDistance = c.fixedDistance;
  }
  s.unitScale = doc.m_dDrawingUnit;
  s.geographicAngle = app && app->m_nGeographicAngle != 0;
  return s;
}

// An exact comparison without tolerance: it finds a point that was copied, not one that is merely
// close.
bool SamePlace(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The last point keeps the coordinate along the axis it moved most on
// from the point before; ties go to x.
void OrthoLine(platform::DeviceContext* dc, CHALVView* view, PointRecord* p, int n) {
  // The axis rule of the click, so the band shows what a click enters.
  if (n > 1) p[n - 1] = OrthoLinePoint(p[n - 2], p[n - 1]);
  DrawPolyline(dc, view, p, n, 0);
}

// The point count goes in as the number of entered points and comes back as the number to draw,
// with the polygon written over the entered points. The array therefore needs room for the
// polygon, which the work buffer of the caller gives.
void Polygon(platform::DeviceContext* dc, CHALVView* view, std::uint16_t id, PointRecord* p, int n) {
  const CHALVApp* app = HalvApp();
  const int sides = app ? app->m_cmdOptions.polygonSides : 6;
  const std::uint8_t sideMiddle = app ? app->m_cmdOptions.polygonType : 0;
  int count = n;
  if (DefineRegularPolygon(id, p, count, sides, sideMiddle)) DrawPolyline(dc, view, p, count, 1);
}

// The scroll of Pan, shown only in the drawing's active view and only
// while the cursor is away from where the view's cursor is.
void Pan(platform::DeviceContext* dc, CHALVView* view, const PointRecord* cursorPoint, PointRecord* p, int n) {
  const CHALVDoc* doc = view->GetDocument();
  // The pan preview measures its shift from the view's own cursor point, so an equal point would
  // mean a scroll by nothing.
  if (!doc || doc->ActiveDrawingView() != view || !cursorPoint || SamePlace(*cursorPoint, view->cursorPoint)) return;
  DrawPanPreview(dc, view, p, n);
}

// The move and copy drags: the drag box's outline when the document asks
// for outline feedback outside animation mode, the selection's picture for
// a one-handle selection or in animation mode, else the outline.
void MoveOrCopy(platform::DeviceContext* dc, CHALVView* view, PointRecord* p, int n) {
  CHALVDoc* doc = view->GetDocument();
  // Animation mode wins over the feedback setting: with both on, the selection's picture is drawn
  // and not the outline.
  const bool animation = doc->m_bAnimationMode;
  if (!animation && doc->GetDragFeedbackMode() != 0) {
    DrawHandleBoxPreview(dc, view, p, n);
  } else if (doc->Handles().count == 1 || animation) {
    DrawMoveCopyDragPreview(dc, view, p, n);
  } else {
    DrawHandleBoxPreview(dc, view, p, n);
  }
}

// Extend: the picked line's end segment as the command would leave it.
void ExtendLine(platform::DeviceContext* dc, CHALVView* view, PointRecord* p, int n) {
  if (n < 2) return;
  // The band is a copy of the first and the last point, because the executor changes it in place.
  // With more than two points the ones between are skipped.
  PointRecord band[2] = {p[0], p[n - 1]};
  if (CHALVCmdExec(view->GetDocument()).ExtendLine(kIdExtendLine, band, 2, 1)) DrawPolyline(dc, view, band, 2, 0);
}

// The previews of the view drags, drawn only in the view the drag holds
// the mouse in.
void CaptureOnly(platform::DeviceContext* dc, CHALVView* view, std::uint16_t id, const PointRecord* cursorPoint,
                 PointRecord* p, int n) {
  // The same command can be previewed in several views, and this test keeps the others blank. The
  // window is checked first because the widget is used right after.
  if (!view->HasWindow() || !view->Widget()->HasCapture()) return;
  if (id == kIdNewSlideTemplate) {
    // A box takes two corners, so points beyond the second are not passed on.
    DrawBoxPreview(dc, view, p, std::min(n, 2));
  } else if (id == kCmdSetView) {
    DrawSetViewPreview(dc, view, p);
  } else if (cursorPoint) {
    // What is left here is the walk-through. It works from the cursor point alone, so without one
    // there is nothing to draw.
    DrawWalkThroughPreview(dc, view, *cursorPoint);
  }
}

// The preview of the command; an id without one draws nothing.
void Dispatch(platform::DeviceContext* dc, CHALVView* view, std::uint16_t id, const PointRecord* cursorPoint,
              PointRecord* p, int n) {
  // Each case returns, so the range tests after the switch see only ids without a case. The point
  // array is working space: several previews build their shape over it, and nothing should rely on
  // the entered points after the call.
  switch (id) {
    case kIdLine:
    case kIdArrow:
    case kIdSweep:
    case kIdArea:
    case kIdHatch:
    case kIdTexturePoints: DrawPolyline(dc, view, p, n, 0); return;
    case kIdOrthoLine: OrthoLine(dc, view, p, n); return;
    case kIdCurve: DrawCurvePreview(dc, view, p, n); return;
    case kIdBezier: DrawBezierPreview(dc, view, p, n); return;
    case kIdEllipse:
    case kIdEllipticalArc: DrawEllipsePreview(dc, view, id, p, n, kCurveSteps); return;
    case kCmdPolygonEdge:
    case kCmdPolygonCenterVertex: Polygon(dc, view, id, p, n); return;
    case kIdWall: {
      // The thickness is kept in drawing coordinates, as the builder reads it.
      const CHALVApp* app = HalvApp();
      // Without an application object the thickness comes from a default set of command options.
      DrawWallPreview(dc, view, p, n, app ? app->m_cmdOptions.wallThickness : CommandOptionValues{}.wallThickness);
      return;
    }
    case kIdPerpendicularTo:
    case kIdPerpendicularFrom: DrawPerpendicularPreview(dc, view, id, p, n); return;
    case kIdPlane: DrawPlanePreview(dc, view, p, n); return;
    case kCmdBox2D: Draw2DBoxPreview(dc, view, p, n); return;
    // The two parallel commands share one preview, and the last argument tells them apart: 0 here
    // and 1 for the one by distance.
    case kIdParallel: DrawParallelPreview(dc, view, id, p, n, 0); return;
    case kIdParallelByDistance: DrawParallelPreview(dc, view, id, p, n, 1); return;
    case kIdPerpendicularPlane: DrawPerpendicularPlanePreview(id, dc, view, p, n); return;
    case kCmdCircleTangentTo2Lines:
    case kCmdCircleTangentTo3Lines: DrawTangentCirclePreview(id, dc, view, p, n, kCurveSteps); return;
    case kCmdTangentToCircle:
    case kCmdTangentFromCircle:
    case kCmdTangentBetweenCircles: DrawTangentLinePreview(id, dc, view, p, n); return;
    case kCmdSelect2D:
    case kIdZoomWindow:
    case kIdHiddenLineWindow:
    case kIdShadeWindow:
    case kIdShadeWindow2:
    case kIdCopyImage:
    case kIdSaveImageFile: DrawScreenRectangle(dc, view, p, n); return;
    case kCmdPan: Pan(dc, view, cursorPoint, p, n); return;
    case kIdBox:
    case kIdSectionCutoff:
    case kIdSectionDelete:
    case kIdTrimDoubleLines:
    case kIdRoundedBox:
    case kCmdSelect3D: DrawBoxPreview(dc, view, p, n); return;
    case kCmdMerge:
    case kCmdInsertWithHandles:
    case kCmdInsertDrawing:
    case kCmdLoadSymbol:
    case kCmdPaste: DrawHandleBoxPreview(dc, view, p, n); return;
    case kIdDuplicate:
    case kIdDuplicateByHandles:
    case kIdMove:
    case kIdMoveByHandles:
    case kIdCopyDrag:
    case kIdMoveDrag: MoveOrCopy(dc, view, p, n); return;
    case kIdAnimationStep: DrawAnimationStepPreview(dc, view, p, n); return;
    case kIdResize:
      // Resize gets the first point only, however many were entered, so the list must not be
      // empty.
      if (n > 0) DrawResizeFeedback(dc, view, p, 1);
      return;
    case kIdMovePoints:
      // The first point is passed a second time by reference, which needs at least one point in
      // the list.
      if (n > 0) DrawMovePointsPreview(dc, view, p, p[0]);
      return;
    case kIdExtendLine: ExtendLine(dc, view, p, n); return;
    case kCmdSelectionRotate:
    case kCmdRotateAboutX:
    case kCmdRotateAboutY:
    case kCmdRotateAboutZ:
    case kCmdRotateAbout2Points:
    case kCmdRotateAboutLine:
    case kCmdRotateOnPlane: {
      // The turned picture only while the Rotate box's Drag Mode is on.
      const CHALVApp* app = HalvApp();
      // With the mode off nothing is drawn and the document's rotation state is left untouched,
      // since the preview is what works out the turn.
      if (app && app->m_inputSettings.rotateDragMode) DrawRotatePreview(dc, view, p, n);
      return;
    }
    case kIdSlant: DrawSlantPreview(dc, view, p, n); return;
    case kCmdCircularArray: DrawCircularArrayPreview(dc, view, p, n); return;
    case kCmdArray: DrawArrayPreview(dc, view, p, n); return;
    case kCmdSphere: DrawSpherePreview(dc, view, p, n); return;
    case kCmdHemisphere: DrawHemispherePreview(dc, view, p, n); return;
    case kCmdTorus: DrawTorusPreview(dc, view, p, n); return;
    case kCmdCylinder: DrawCylinderPreview(dc, view, p, n); return;
    case kCmdCone: DrawConePreview(dc, view, p, n); return;
    case kCmdPyramid: DrawPyramidPreview(dc, view, p, n); return;
    case kCmdTube: DrawTubePreview(dc, view, p, n); return;
    case kCmdTruncatedCone: DrawTruncatedConePreview(dc, view, p, n); return;
    case kIdNewSlideTemplate:
    case kCmdSetView:
    case kCmdWalkThrough: CaptureOnly(dc, view, id, cursorPoint, p, n); return;
    default: break;
  }
  // A text command ends here. The arc and dimension tests below do not exclude each other, so an
  // id that passes both gets both pictures.
  if (IsTextPreviewCommand(id)) return DrawTextCommandPreview(dc, view, id, p, n);
  if (IsArcCommand(id)) DrawArcPreview(dc, view, id, p, n, kCurveSteps);
  if (IsDimensionPreviewCommand(id)) DrawDimensionPreview(dc, view, id, p, n);
}

}  // namespace

void DrawShapeBeingEntered(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId,
                           const PointRecord* cursorPoint, std::int32_t minPointCount) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc) return;
  // The points are worked on in a buffer of this call, since the lock and the previews overwrite
  // them.
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return;
  PointRecord* p = buffer.data();
  std::uint16_t stackCommand = 0;
  std::int32_t n = 0;
  std::string text;
  // The stack supplies the points and their number; which preview is drawn follows from the
  // command id passed in, not from the one on the stack.
  doc->GetCommandStackTop(stackCommand, p, n, text);
  // Counted before the cursor is added: with a minimum of 1, one entered point and a cursor draw
  // nothing, and two entered points are needed. Only a negative minimum lets an empty list
  // through.
  if (n <= minPointCount) return;

  PrepareDrawState(dc, *view);

  // A cursor resting on the last point is not added, which avoids a segment of no length, and a
  // full buffer drops it. The empty list is tested before the last point is read, or the index
  // would be -1.
  if (cursorPoint && n < PointWorkBuffer::kCapacity && (n == 0 || !SamePlace(*cursorPoint, p[n - 1]))) p[n++] = *cursorPoint;

  // The last point is locked against those before it, so at least two are needed. The two
  // selection boxes are left out and their corners stay where the cursor is.
  if (commandId != kCmdSelect2D && commandId != kCmdSelect3D && n > 1)
    ApplyPointConstraints(LockSettings(*doc), p, n - 1, p[n - 1]);

  if (commandId == kCmdTracePoints) {
    // The type counts from 1: type 3 reads entry 2, which is 10029, the box. Types outside the
    // table draw nothing. The swap comes after the lock, so the selection exemption above is
    // judged by the id that was passed in.
    const std::int32_t type = doc->m_nRubberType;
    if (type < 1 || type > static_cast<std::int32_t>(std::size(kRubberTypeCommands))) return;
    commandId = kRubberTypeCommands[type - 1];
  }
  // The cursor goes along unlocked beside the locked copy in the list; Pan and the walk-through
  // read this raw point.
  Dispatch(dc, view, commandId, cursorPoint, p, n);
}
