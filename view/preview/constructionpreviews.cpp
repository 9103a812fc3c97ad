// The previews of the constructions: the parallel copy, the perpendicular
// lines and plane, the plane outline, the 2-D box and the wall. Each draws
// what the command's own computation gives for the same points.

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "commands/edit/cmdexec.h"
#include "core/curves.h"
#include "core/plane.h"
#include "view/draw/clip.h"
#include "view/halvview.h"
#include "view/preview/previews.h"

namespace {

constexpr int kConstructionStepsPerPi = 18;

// Entity types of a parallel copy.
constexpr int kTypeVector = 1;
constexpr int kTypeEllipse = 2;
constexpr int kTypeEllipticalArc = 7;
constexpr int kTypeCircleArc = 16;
constexpr int kTypePlane = 31;

constexpr int kBoxRingPoints = 5;
constexpr double kBoxCoincidentCorners = 1e-8;

// Takes p by value, so the caller's point is untouched and the result keeps p's fields other than
// the coordinates.
PointRecord WithXYZ(PointRecord p, double x, double y, double z) {
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

}  // namespace

// The command id and the entered count go into ComputeParallel and come back as the copy's entity
// type and point count, so the way of drawing can be chosen only after the call has succeeded. The
// results replace the entered points in the same buffer, which must also have room for an expanded
// arc or ellipse.
void DrawParallelPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                         int count, int mode) {
  if (count < 2 || !view || !view->GetDocument()) return;
  std::uint16_t type = commandId;
  std::int32_t n = count;
  {
    CHALVCmdExec executor(view->GetDocument());
    if (!executor.ComputeParallel(type, points, n, mode)) return;
  }
  int expanded = n;
  if (type == kTypeCircleArc) {
    ExpandArc(points, expanded, kConstructionStepsPerPi);
  } else if (type == kTypeEllipse || type == kTypeEllipticalArc) {
    ExpandEllipse(type, points, expanded, kConstructionStepsPerPi);
  }
  switch (type) {
    case kTypeVector:
    case kTypeCircleArc:
    case kTypePlane:
    case kTypeEllipse:
    case kTypeEllipticalArc:
      DrawPolyline(dc, view, points, expanded, 0);
      break;
    default:
      // Other types are drawn as a smooth curve through their points; below three points
      // DrawCurvePreview itself falls back to a plain polyline.
      DrawCurvePreview(dc, view, points, expanded);
      break;
  }
}

void DrawPerpendicularPlanePreview(std::uint16_t commandId, platform::DeviceContext* dc, CHALVView* view,
                                   PointRecord* points, int count) {
  if (count < 1 || !view || !view->GetDocument()) return;
  std::int32_t n = count;
  {
    CHALVCmdSave builder(view->GetDocument());
    if (!builder.ComputePerpendicularPlane(commandId, points, n)) return;
  }
  DrawPlanePreview(dc, view, points, n);
}

void DrawPlanePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  if (count < 2) return;
  // Closes the outline by repeating the first corner, so four corners become five points. The slot
  // after the last point must exist, hence the test against the buffer size; two points stay a
  // single line.
  if (count >= 3 && count < kPreviewBufferPoints) points[count++] = points[0];
  DrawPolyline(dc, view, points, count, 1);
}

// The buffer needs room for at least seven records: the two corners and a five-point ring behind
// them. Each piece overwrites the one before it, so it has to be drawn before the next is built.
void DrawWallPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, double thickness) {
  if (count < 2) return;
  const PointRecord p0 = points[0];
  const PointRecord p1 = points[1];
  PointRecord q0{};
  PointRecord q1{};
  if (!CHALVCmdSave::ComputeWallBack(p0, p1, thickness, q0, q1)) return;

  // The work buffer behind the two corners holds each piece drawn.
  PointRecord* scratch = points + 2;
  auto face = [&](const PointRecord& a, const PointRecord& b) {
    CHALVCmdSave::WallFaceRing(a, b, scratch);
    DrawPolyline(dc, view, scratch, 5, 0);
  };
  auto edge = [&](const PointRecord& a, const PointRecord& b) {
    scratch[0] = a;
    scratch[1] = b;
    DrawPolyline(dc, view, scratch, 2, 0);
  };
  face(p0, p1);
  face(q0, q1);
  edge(p0, q0);
  // The face's other two corners mix p0 and p1, with x and z taken from one and y from the other:
  // for p0 (0, 0, 0) and p1 (4, 3, 2) they are (4, 0, 2) here and (0, 3, 0) in the last edge. The
  // same mix of q0 and q1 gives their partners on the back face.
  edge(WithXYZ(p0, p1.x, p0.y, p1.z), WithXYZ(q0, q1.x, q0.y, q1.z));
  edge(p1, q1);
  edge(WithXYZ(p0, p0.x, p1.y, p0.z), WithXYZ(q0, q0.x, q1.y, q0.z));
}

void DrawPerpendicularPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId,
                              PointRecord* points, int count) {
  if (count < 2 || !view || !view->GetDocument()) return;
  int computed = 0;
  {
    CHALVCmdSave builder(view->GetDocument());
    computed = commandId == kCmdPerpendicularFromLine ? builder.ComputePerpendicularFrom(points, count)
                                                      : builder.ComputePerpendicularTo(points, count);
  }
  if (computed) DrawPolyline(dc, view, points, count, 0);
}

void Draw2DBoxPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  if (count < 2) return;
  const CHALVApp* app = HalvApp();
  const bool anyAngle = app && app->m_cmdOptions.box2D != 0;
  if (!anyAngle) {
    // Two points are enough in this mode, but the buffer must hold the whole closed ring of five.
    if (CHALVCmdSave::ComputeBox2D(points, count, false)) DrawPolyline(dc, view, points, kBoxRingPoints, 0);
    return;
  }
  // The first side alone until the third point sets the height.
  double distance = 0.0;
  double dx = 0.0;
  double dy = 0.0;
  double dz = 0.0;
  PointDelta3D(points[0], points[1], &dx, &dy, &dz, &distance);
  // Coincident first corners give no side, so nothing is drawn even when a third point is present.
  if (distance < kBoxCoincidentCorners) return;
  DrawPolyline(dc, view, points, 2, 0);
  if (count < 3 || !CHALVCmdSave::ComputeBox2D(points, count, true)) return;
  // The other three sides: B, the two height corners, back to A.
  DrawPolyline(dc, view, points + 1, kBoxRingPoints - 1, 0);
}
