#include "dimtext/textexplode.h"

#include "dimtext/hvtext.h"

void RenderTextForExplode(CHALVDoc& doc, CHALVView& view, const EntityRecord& sourceCopy,
                          unsigned storedType, PointRecord* points, int count, const std::string& text) {
  // The store path measures with the engine's own font: no device context
  // is needed to add the outlines.
  CHVText engine(&doc, &view, text, &sourceCopy);
  if (storedType == kEntTextArc) {
    engine.RenderArcText(nullptr, points, count, kTextRenderVector);
  } else if (storedType == kEntText3D || storedType == kEntText2D || storedType == kEntAttribute) {
    engine.RenderText(nullptr, points, count, kTextRenderVector, 0);
  }
}
