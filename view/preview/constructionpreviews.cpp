// The previews of the constructions: the parallel copy, the perpendicular
// plane, the plane outline and the wall.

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

// The wall's plane comes from its two corners and a point this far below
// the first.
constexpr double kWallPlaneProbeDrop = 10.0;

PointRecord WithXYZ(PointRecord p, double x, double y, double z) {
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

}  // namespace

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
  if (count >= 3 && count < kPreviewBufferPoints) points[count++] = points[0];
  DrawPolyline(dc, view, points, count, 1);
}

void DrawWallPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, double thickness) {
  if (count < 2) return;
  const PointRecord p0 = points[0];
  const PointRecord p1 = points[1];
  // The front face stands upright through both corners; its plane holds
  // the y direction.
  PointRecord probe[3] = {p0, p1, p0};
  probe[2].y -= kWallPlaneProbeDrop;
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(probe, 3, &rotation, p0.x >= p1.x ? 0 : 1)) return;
  PointRecord q0 = p0;
  PointRecord q1 = p1;
  RotatePointToPlane(&q0, rotation);
  RotatePointToPlane(&q1, rotation);
  const double depth = q0.z + thickness;
  q0.z = depth;
  q1.z = depth;
  RotatePointFromPlane(&q0, rotation);
  RotatePointFromPlane(&q1, rotation);

  // The work buffer behind the two corners holds each piece drawn.
  PointRecord* scratch = points + 2;
  auto face = [&](const PointRecord& a, const PointRecord& b) {
    scratch[0] = a;
    scratch[1] = WithXYZ(a, b.x, a.y, b.z);
    scratch[2] = b;
    scratch[3] = WithXYZ(a, a.x, b.y, a.z);
    scratch[4] = a;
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
  edge(WithXYZ(p0, p1.x, p0.y, p1.z), WithXYZ(q0, q1.x, q0.y, q1.z));
  edge(p1, q1);
  edge(WithXYZ(p0, p0.x, p1.y, p0.z), WithXYZ(q0, q0.x, q1.y, q0.z));
}
