#include "view/textboxpoint.h"

#include <algorithm>
#include <cmath>

#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"

namespace {

constexpr int kBoxCorners = 4;
// Reach within which a box corner is the picked point, on each axis.
constexpr double kCornerMatch = 0.5;
// Below this share of |v|^2 |w| the new row runs along the old side.
constexpr double kParallelShare = 1e-12;

Vector3 Minus(const PointRecord& a, const PointRecord& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
PointRecord Plus(PointRecord p, const Vector3& v) {
  p.x += v.x;
  p.y += v.y;
  p.z += v.z;
  return p;
}
// The corner moved to a place; its w and flag stay.
void Place(PointRecord& corner, const PointRecord& at, const Vector3& offset) {
  corner.x = at.x + offset.x;
  corner.y = at.y + offset.y;
  corner.z = at.z + offset.z;
}

bool Matches(const PointRecord& a, const PointRecord& b) {
  return std::fabs(a.x - b.x) <= kCornerMatch && std::fabs(a.y - b.y) <= kCornerMatch &&
         std::fabs(a.z - b.z) <= kCornerMatch;
}

// How each corner's move rebuilds the box: the corner that stays in the
// moved corner's row, the far end of the old side from that row, and the
// two corners of the other row (the one across from the moved corner
// first).
struct CornerRule {
  int fixed;
  int sideFrom;  // the old side runs from this corner ...
  int sideTo;    // ... to this one, across the box
  int acrossMoved;
  int acrossFixed;
};
constexpr CornerRule kRules[kBoxCorners] = {
    {1, 1, 3, 2, 3},  // A0 moved: A1 stays
    {0, 0, 2, 3, 2},  // A1 moved: A0 stays
    {3, 3, 1, 0, 1},  // A2 moved: A3 stays
    {2, 2, 0, 1, 0},  // A3 moved: A2 stays
};

// The box with corner k moved to n, resized about its row partner; false
// when the old row or the new row's width gives no finite box.
bool ResizeBox(PointRecord* box, int k, const PointRecord& n) {
  const CornerRule& rule = kRules[k];
  const PointRecord fixed = box[rule.fixed];
  const double oldRow = Length(Minus(box[k], fixed));
  const Vector3 side = Minus(box[rule.sideTo], box[rule.sideFrom]);
  const double oldSide = Length(side);
  const Vector3 newRow = Minus(n, fixed);
  const double rowLength = Length(newRow);
  // The old side's part across the new row: (v x w) x v.
  Vector3 normal{}, across{};
  CrossProduct(newRow, side, &normal);
  CrossProduct(normal, newRow, &across);
  const double acrossLength = Length(across);
  if (!(oldRow > 0.0) || !(acrossLength > kParallelShare * rowLength * rowLength * oldSide)) return false;
  const double f = oldSide * rowLength / oldRow / acrossLength;
  const Vector3 offset{across.x * f, across.y * f, across.z * f};
  Place(box[k], n, Vector3{0.0, 0.0, 0.0});
  Place(box[rule.acrossMoved], n, offset);
  Place(box[rule.acrossFixed], fixed, offset);
  return true;
}

}  // namespace

int MoveTextBoxPoint(const CHALVDoc& doc, std::int32_t entity, PointRecord* points, const PointRecord& newPoint) {
  if (!points || entity < 0 || entity >= doc.GetEntityCount()) return 0;
  PointWorkBuffer work;
  if (!work.IsValid()) return 0;
  std::int32_t count = 0;
  doc.GetEntityPoints(entity, work.data(), count, PointWorkBuffer::kCapacity);
  if (count < kBoxCorners) return 0;
  PointRecord* box = work.data();
  const PointRecord moved = points[0];
  if (doc.GetEntityType(entity) == kEntText2D) {
    const Vector3 delta = Minus(newPoint, moved);
    for (int i = 0; i < kBoxCorners; ++i) box[i] = Plus(box[i], delta);
  } else {
    int k = 0;
    for (int i = 0; i < kBoxCorners; ++i) {
      if (Matches(box[i], moved)) k = i;
    }
    ResizeBox(box, k, newPoint);
  }
  std::copy(box, box + kBoxCorners, points);
  return 1;
}
