// The animation's current matrix and the per-entity matrices as the edits
// and the drawers reach them.

#include "core/vecmath.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"

// CopyMatrix4 takes the source first, so the setter and the getter pass the member at opposite
// ends.
void CHALVDoc::SetAnimationMatrix(const double* matrix16) { CopyMatrix4(matrix16, m_animationMatrix); }

void CHALVDoc::GetAnimationMatrix(double* out16) const { CopyMatrix4(m_animationMatrix, out16); }

void CHALVDoc::RemoveEntityMatrix(std::int32_t entity) { m_entityMatrices.Remove(entity); }

// The index is checked before the type is read; the overload checks again because callers may
// enter it directly with a type they already know.
bool CHALVDoc::AnimatedMatrixOf(std::int32_t entity, double* out16) const {
  if (!AnimatesEntities() || entity < 0 || entity >= GetEntityCount()) return false;
  return AnimatedMatrixOf(entity, GetEntityType(entity), out16);
}

bool CHALVDoc::AnimatedMatrixOf(std::int32_t entity, unsigned type, double* out16) const {
  if (!AnimatesEntities() || entity < 0 || entity >= GetEntityCount()) return false;
  std::int32_t key = entity;
  if (type == kEntGridRow) {
    // The header before the run of rows: a stray row has none.
    key = -1;
    // With a header at 4 and rows at 5 and 6, entity 6 passes row 5 and takes key 4. Meeting
    // another type first ends the walk with key -1.
    for (std::int32_t i = entity - 1; i >= 0; --i) {
      const unsigned type = GetEntityType(i);
      if (type == kEntGridHeader) key = i;
      if (type != kEntGridRow) break;
    }
    if (key < 0) return false;
  }
  // Rows have no lookup of their own: they move with their header's matrix. The output is written
  // only when true is returned.
  const std::int32_t slot = m_entityMatrices.Find(key);
  if (slot < 0) return false;
  m_entityMatrices.MatrixAt(slot, out16);
  return true;
}

bool CHALVDoc::ApplyAnimatedMatrix(std::int32_t entity, PointRecord* points, std::int32_t count) const {
  if (count <= 0 || !AnimatesEntities() || entity < 0 || entity >= GetEntityCount()) return false;
  return ApplyAnimatedMatrix(entity, GetEntityType(entity), points, count);
}

// The points are transformed in place, and stay untouched when false is returned.
bool CHALVDoc::ApplyAnimatedMatrix(std::int32_t entity, unsigned type, PointRecord* points, std::int32_t count) const {
  double m[16];
  if (count <= 0 || !AnimatedMatrixOf(entity, type, m)) return false;
  TransformPoints(m, points, points, count);
  return true;
}
