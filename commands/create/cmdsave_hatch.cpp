// Hatch Line: every closed line picked with one point each becomes the
// boundary of its own hatch. Also the outlines of curved entities that Hatch
// Line and Hatch Fill share, and the completion of both commands.

#include <algorithm>
#include <vector>

#include "commands/create/cmdsave.h"
#include "commands/create/hatchentity.h"
#include "commands/create/hatchfill.h"
#include "core/curves.h"
#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "document/completionbuilders.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "view/pick.h"

namespace {

// Types Hatch Line picks: Vector, Curve, Ellipse, the elliptical arcs,
// Bezier, Bezier curve, Circle/Arc.
constexpr char kHatchLineTypes[] = {kEntVector, kEntCurve, kEntEllipse, kEntEllipseArc5, kEntEllipseArc,
                                    kEntBezier, kEntBezierCurve, kEntCircleArc, 0};
constexpr double kHatchLinePickAperture = 20.0;
// The longest ring a hatch keeps: with the angle point it is the most
// points the store takes for one entity.
constexpr int kHatchRingMax = kMaxEntityPoints - 1;

// Cuts an outline so that the ring StoreHatch makes of it (closed when open)
// stays closed with its angle point after it.
int CutToHatchRing(const PointRecord* outline, int count) {
  if (count <= kHatchRingMax - 1) return count;
  const PointRecord& first = outline[0];
  const PointRecord& last = outline[kHatchRingMax - 1];
  const bool closed = last.x == first.x && last.y == first.y && last.z == first.z;
  return closed ? kHatchRingMax : kHatchRingMax - 1;
}

}  // namespace

bool ExpandHatchOutline(const CHALVDoc& doc, std::int32_t entity, PointRecord* buffer, int& count, int maxPoints) {
  const unsigned type = doc.GetEntityType(entity);
  std::int32_t n = 0;
  doc.GetEntityPoints(entity, buffer, n, PointWorkBuffer::kCapacity);
  int points = n;
  bool expanded = true;
  switch (type) {
    case kEntVector: break;
    case kEntPlane:
      // A plane's outline is its ring, closed.
      if (points >= 2 && points < PointWorkBuffer::kCapacity &&
          (buffer[points - 1].x != buffer[0].x || buffer[points - 1].y != buffer[0].y ||
           buffer[points - 1].z != buffer[0].z))
        buffer[points++] = buffer[0];
      break;
    case kEntCircleArc: ExpandArc(buffer, points, kExplodeArcStepsPerPi); break;
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc: expanded = ExpandEllipse(static_cast<int>(type), buffer, points, kExplodeArcStepsPerPi) != 0; break;
    case kEntCurve: ExpandSplineCurve(buffer, points, nullptr, kExplodeCurvePointBudget); break;
    case kEntBezier: expanded = ExpandBezierPoints(buffer, points, kExplodeBezierPoints) != 0; break;
    case kEntBezierCurve: expanded = ExpandBezierChain(buffer, points, kExplodeBezierPoints) != 0; break;
    default: return false;
  }
  if (!expanded || points < 1) return false;
  count = std::min(points, maxPoints);
  return true;
}

int CHALVHatch::HatchLines(PointRecord* points, int count) {
  if (!m_pDoc || !points || count < 1) return 0;
  CHALVView* view = m_pDoc->ActiveDrawingView();
  if (!view) return 0;
  const std::vector<PointRecord> entered(points, points + std::min(count, kHatchMaxPoints));

  // Every point must pick a line; the first pick of each line counts.
  std::vector<std::int32_t> picked;
  for (const PointRecord& at : entered) {
    PointRecord probe = at;
    std::int32_t entity = -1, segment = 0;
    const PickRequest request{*view, &probe, &entity, &segment, nullptr, kPickTypeLetters, kHatchLinePickAperture,
                              kHatchLineTypes, -1};
    if (!PickEntity(request) || entity < 0) return 0;
    if (std::find(picked.begin(), picked.end(), entity) == picked.end()) picked.push_back(entity);
  }

  PointWorkBuffer outline(PointWorkBuffer::Fill::kUnfilled);
  if (!outline.IsValid()) return 0;
  for (std::int32_t entity : picked) {
    int n = 0;
    // A store that fails leaves that line unhatched; the others go on.
    if (ExpandHatchOutline(*m_pDoc, entity, outline.data(), n, PointWorkBuffer::kCapacity))
      StoreHatch(outline.data(), CutToHatchRing(outline.data(), n));
  }
  return 1;
}

void RegisterHatchCompletion() {
  SetCompletionBuilder(kCmdHatchLine, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVHatch(&doc).HatchLines(points, count);
  });
  SetCompletionBuilder(kCmdHatchFill, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    if (count < 1) return 0;
    return CHatchFill(&doc).Fill(points[0]);
  });
}
