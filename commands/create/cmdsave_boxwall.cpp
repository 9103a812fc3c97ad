// 2-D Box and Wall: rectangles from corner points, and the slab of six
// planes standing on two corners. The previews draw what the corner
// computations here give.

#include <cmath>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/plane.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"

namespace {

constexpr double kCoincidentCorners = 1e-8;
constexpr int kRingPoints = 5;
constexpr int kWallFaces = 6;
// The wall's plane holds its two corners and a point this far below the
// first: the upright plane through them.
constexpr double kWallPlaneProbeDrop = 10.0;
// Where the wall's face rings are built in the caller's buffer, behind
// the two corners.
constexpr int kWallRingSlot = 2;

PointRecord WithXYZ(PointRecord p, double x, double y, double z) {
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

bool WithinCorners(const PointRecord& a, const PointRecord& b) {
  return std::fabs(b.x - a.x) < kCoincidentCorners && std::fabs(b.y - a.y) < kCoincidentCorners &&
         std::fabs(b.z - a.z) < kCoincidentCorners;
}

// The rectangle on the side points[0]-points[1] through the height of
// points[2], in the plane of the three.
int FreeAngleBox(PointRecord* points) {
  double distance = 0.0;
  double dx = 0.0;
  double dy = 0.0;
  double dz = 0.0;
  PointDelta3D(points[0], points[1], &dx, &dy, &dz, &distance);
  if (distance < kCoincidentCorners) return 0;
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(points, 3, &rotation, 1)) return 0;
  RotatePointsToPlane(points, 3, rotation, 1, 0.0);
  const double angle = VectorAngle(points[1].x - points[0].x, points[1].y - points[0].y, nullptr);
  RotatePoints2D(points, 3, -angle, 0.0, 0.0);
  points[2].x = points[1].x;
  points[3] = WithXYZ(points[2], points[0].x, points[2].y, points[2].z);
  points[4] = points[0];
  RotatePoints2D(points, kRingPoints, angle, 0.0, 0.0);
  RotatePointsFromPlane(points, kRingPoints, rotation, 1, 0.0);
  return 1;
}

}  // namespace

int CHALVCmdSave::ComputeBox2D(PointRecord* points, std::int32_t count, bool alignToAnyAngle) {
  if (alignToAnyAngle) return count < 3 ? 0 : FreeAngleBox(points);
  if (count < 2 || WithinCorners(points[0], points[1])) return 0;
  const PointRecord a = points[0];
  const PointRecord b = points[1];
  // The sides along x keep the z of their ends.
  points[1] = WithXYZ(a, b.x, a.y, b.z);
  points[2] = b;
  points[3] = WithXYZ(a, a.x, b.y, a.z);
  points[4] = a;
  return 1;
}

int CHALVCmdSave::Box2D(PointRecord* points, std::int32_t count) {
  const CHALVApp* app = HalvApp();
  const bool anyAngle = app && app->m_cmdOptions.box2D != 0;
  if (!ComputeBox2D(points, count, anyAngle)) return 0;
  const bool asPlane = CurrentCreationSettings().shapeNotAsLine != 0;
  return Add(asPlane ? kEntPlane : kEntVector, points, kRingPoints) == 1 ? 1 : 0;
}

int CHALVCmdSave::ComputeWallBack(const PointRecord& a, const PointRecord& b, double thickness, PointRecord& backA,
                                  PointRecord& backB) {
  PointRecord probe[3] = {a, b, a};
  probe[2].y -= kWallPlaneProbeDrop;
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(probe, 3, &rotation, b.x > a.x ? 1 : 0)) return 0;
  backA = a;
  backB = b;
  RotatePointToPlane(&backA, rotation);
  RotatePointToPlane(&backB, rotation);
  const double depth = backA.z + thickness;
  backA.z = depth;
  backB.z = depth;
  RotatePointFromPlane(&backA, rotation);
  RotatePointFromPlane(&backB, rotation);
  return 1;
}

void CHALVCmdSave::WallFaceRing(const PointRecord& a, const PointRecord& b, PointRecord* ring) {
  ring[0] = a;
  ring[1] = WithXYZ(a, b.x, a.y, b.z);
  ring[2] = b;
  ring[3] = WithXYZ(a, a.x, b.y, a.z);
  ring[4] = a;
}

int CHALVCmdSave::Wall(PointRecord* points) {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t firstFace = doc.GetEntityCount();
  const PointRecord a = points[0];
  const PointRecord b = points[1];
  const CHALVApp* app = HalvApp();
  const double thickness = app ? app->m_cmdOptions.wallThickness : CommandOptionValues{}.wallThickness;
  PointRecord backA{};
  PointRecord backB{};
  if (!ComputeWallBack(a, b, thickness, backA, backB)) return 0;

  // The corners of each face, going round it.
  const PointRecord aAlongB = WithXYZ(a, b.x, a.y, b.z);
  const PointRecord bAlongA = WithXYZ(a, a.x, b.y, a.z);
  const PointRecord backAAlongB = WithXYZ(backA, backB.x, backA.y, backB.z);
  const PointRecord backBAlongA = WithXYZ(backA, backA.x, backB.y, backA.z);
  const PointRecord faces[kWallFaces][4] = {
      {a, aAlongB, b, bAlongA},                          // front
      {backA, backAAlongB, backB, backBAlongA},          // back
      {a, aAlongB, backAAlongB, backA},                  // along A's y
      {aAlongB, b, backB, backAAlongB},                  // the end at B
      {b, bAlongA, backBAlongA, backB},                  // along B's y
      {bAlongA, a, backA, backBAlongA},                  // the end at A
  };
  PointRecord* ring = points + kWallRingSlot;
  for (const auto& face : faces) {
    for (int i = 0; i < 4; ++i) ring[i] = face[i];
    ring[4] = face[0];
    if (Add(kEntPlane, ring, kRingPoints) != 1) return 0;
  }

  const int solid = doc.GetFreeSolidId();
  for (std::int32_t e = firstFace; e < firstFace + kWallFaces; ++e)
    doc.SetEntitySolid(e, static_cast<std::int16_t>(solid));
  doc.UseSolidId(solid);
  return 1;
}

void RegisterPerpsCompletion() {
  const auto perpendicular = [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).PerpendicularLine(id, points, count);
  };
  SetCompletionBuilder(kCmdPerpendicularToLine, perpendicular);
  SetCompletionBuilder(kCmdPerpendicularFromLine, perpendicular);
  SetCompletionBuilder(kCmdPerpendicularPlane, [](CHALVDoc& doc, std::uint16_t id, PointRecord* points,
                                                  std::int32_t count) {
    return CHALVCmdSave(&doc).PerpendicularPlane(id, points, count);
  });
  SetCompletionBuilder(kCmdBox2D, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Box2D(points, count);
  });
  SetCompletionBuilder(kCmdDrawWall, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return count < 2 ? 0 : CHALVCmdSave(&doc).Wall(points);
  });
}
