// Slant: the selection sheared so that the reference point goes to the
// direction point while the first handle point stays, along X, Y or Z or
// along a free direction in the plane of the three points.

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/selectedentities.h"
#include "core/pointbuffer.h"

namespace {

constexpr double kDegreesToRadians = 3.1415926535898 / 180.0;
// A base this close to the level of the fixed point defines no shear.
constexpr double kLevelTolerance = 0.0001;

enum SlantAxis : int { kSlantX = 0, kSlantY = 1, kSlantZ = 2, kSlantFree = 3 };

// Every point of the entity but the extents points through the shear, in
// pieces of the work block.
int ShearEntity(CHALVDoc& doc, std::int32_t entity, const CHALVCmdExec::SlantShear& shear, PointWorkBuffer& work) {
  const std::int32_t first = doc.GetEntityFirstPoint(entity);
  const std::int32_t total = doc.GetEntityPointCount(entity);
  if (first < 0 || total <= 0) return 1;
  for (std::int32_t done = 0; done < total;) {
    const std::int32_t n = std::min(total - done, work.capacity());
    doc.GetPoints(work.data(), n, first + done);
    CHALVCmdExec::ApplySlantShear(shear, work.data(), n);
    if (!doc.PutPoints(work.data(), n, first + done, 1)) return 0;
    done += n;
  }
  return doc.UpdateEntityExtents(entity, 1);
}

}  // namespace

int CHALVCmdExec::PrepareSlantShear(int axis, double angleDegrees, const PointRecord& reference,
                                    const PointRecord& base, const PointRecord& direction, SlantShear& out) {
  SlantShear shear;
  shear.axis = axis;
  shear.reference = reference;
  double along = 0.0;   // the shift of base to direction
  double across = 0.0;  // base's distance from the reference line
  switch (axis) {
    case kSlantX:
      along = direction.x - base.x;
      across = base.y - reference.y;
      break;
    case kSlantY:
      along = direction.y - base.y;
      across = base.x - reference.x;
      break;
    case kSlantZ:
      along = direction.z - base.z;
      across = base.x - reference.x;
      break;
    case kSlantFree: {
      // The plane through the three points, the base and direction turned
      // into it and by -angle about the reference: an X shear there.
      const PointRecord three[3] = {base, direction, reference};
      if (!PolygonPlaneRotation(three, 3, &shear.plane, 1)) return 0;
      PointRecord p[3] = {reference, base, direction};
      RotatePointsToPlane(p, 3, shear.plane, 1, 0.0);
      shear.reference = p[0];
      shear.angle = angleDegrees * kDegreesToRadians;
      RotatePoints2D(p + 1, 2, -shear.angle, p[0].x, p[0].y);
      along = p[2].x - p[1].x;
      across = p[1].y - p[0].y;
      break;
    }
    default: return 0;
  }
  if (std::fabs(across) < kLevelTolerance) return 0;
  shear.ratio = along / across;
  out = shear;
  return 1;
}

void CHALVCmdExec::ApplySlantShear(const SlantShear& shear, PointRecord* points, std::int32_t count) {
  const PointRecord& r = shear.reference;
  switch (shear.axis) {
    case kSlantX:
      for (std::int32_t i = 0; i < count; ++i) points[i].x += (points[i].y - r.y) * shear.ratio;
      return;
    case kSlantY:
      for (std::int32_t i = 0; i < count; ++i) points[i].y += (points[i].x - r.x) * shear.ratio;
      return;
    case kSlantZ:
      for (std::int32_t i = 0; i < count; ++i) points[i].z += (points[i].x - r.x) * shear.ratio;
      return;
    case kSlantFree:
      RotatePointsToPlane(points, count, shear.plane, 1, 0.0);
      RotatePoints2D(points, count, -shear.angle, r.x, r.y);
      for (std::int32_t i = 0; i < count; ++i) points[i].x += (points[i].y - r.y) * shear.ratio;
      RotatePoints2D(points, count, shear.angle, r.x, r.y);
      RotatePointsFromPlane(points, count, shear.plane, 1, 0.0);
      return;
    default: return;
  }
}

int CHALVCmdExec::SlantSelection(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  const CHALVApp* app = HalvApp();
  if (!app || !points || count < 2) return 0;
  SlantShear shear;
  if (!PrepareSlantShear(app->m_cmdOptions.slantAxis, app->m_cmdOptions.slantAngle, m_handles.points[0], points[0],
                         points[1], shear))
    return 0;
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid()) return 0;

  const std::vector<std::int32_t> selected = SelectedEntities(doc);
  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (std::int32_t e : selected) pass.Erase(e);
  for (std::int32_t e : selected) {
    if (doc.GetEntityType(e) == kEntGridHeader) continue;
    if (!ShearEntity(doc, e, shear, work)) return 0;
  }
  ApplySlantShear(shear, m_handles.points, 3);
  for (std::int32_t e : selected) pass.Draw(e);
  pass.Finish();
  doc.DrawSelectionHandles(1);
  return 1;
}
