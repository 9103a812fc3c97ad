// The animation's current matrix and the per-entity matrices as the edits
// and the drawers reach them.

#include "core/vecmath.h"
#include "document/halvdoc.h"

void CHALVDoc::SetAnimationMatrix(const double* matrix16) { CopyMatrix4(matrix16, m_animationMatrix); }

void CHALVDoc::GetAnimationMatrix(double* out16) const { CopyMatrix4(m_animationMatrix, out16); }

void CHALVDoc::RemoveEntityMatrix(std::int32_t entity) { m_entityMatrices.Remove(entity); }
