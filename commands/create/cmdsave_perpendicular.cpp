// Perpendicular Plane: a square at right angles to a picked line, centred
// on the point set on it.

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr double kPickAperture = 20.0;
// Lines, curves and Beziers, circles and arcs.
constexpr std::int32_t kPerpendicularPickFlags = kPickVectors | kPickCurves | kPickCircles;
constexpr int kSquarePoints = 5;

}  // namespace

int CHALVCmdSave::ComputePerpendicularPlane(std::uint16_t commandId, PointRecord* points, std::int32_t& count) {
  (void)commandId;
  if (count < 2 || !m_pDocument) return 0;
  CHALVView* view = ActiveViewOf(*m_pDocument);
  if (!view) return 0;

  PointRecord first[3] = {points[0], points[0], points[0]};
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  if (!PickEntity({*view, first, &entity, &segment, nullptr, kPerpendicularPickFlags, kPickAperture, nullptr, -1}) ||
      entity < 0)
    return 0;

  // The second point on that entity, with the ends of its segment there.
  PointRecord second[3] = {points[1], points[1], points[1]};
  std::int32_t onEntity = -1;
  if (!PickEntity({*view, second, &onEntity, &segment, nullptr, kPerpendicularPickFlags | kPickWithEnds,
                   kPickAperture, nullptr, entity}) ||
      onEntity != entity)
    return 0;

  PlaneRotation rotation{};
  PlaneRotationFromPoints(second[1], second[2], &rotation, 1);
  PointRecord centre = second[0];
  RotatePointToPlane(&centre, rotation);
  const CHALVApp* app = HalvApp();
  const double half = (app ? app->m_cmdOptions.perpendicularPlaneWidth : CommandOptionValues{}.perpendicularPlaneWidth) / 2.0;
  const double corners[kSquarePoints][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}, {-half, half}};
  for (int i = 0; i < kSquarePoints; ++i) {
    PointRecord p = points[0];
    p.x = centre.x + corners[i][0];
    p.y = centre.y + corners[i][1];
    p.z = centre.z;
    points[i] = p;
  }
  RotatePointsFromPlane(points, kSquarePoints, rotation, 1, 0.0);
  count = kSquarePoints;
  return 1;
}
