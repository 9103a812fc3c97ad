/*
 * Turns a stored dimension into plain entities by running its normal renderer without a device
 * context and with emission switched on, while a scope object holds the application's and
 * document's settings at the dimension's own values.
 */
#include "dimtext/dimexplode.h"

#include "app/halvapp.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"

namespace {

// Sets the switch and the arrow size of the application and the document for
// one rendering and puts the old values back when it ends.
class ExplodeSettingsScope {
 public:
  ExplodeSettingsScope(CHALVDoc& doc, double arrowSize) : m_doc(doc) {
    m_docStatic = doc.m_bStaticDimension;
    m_docArrow = doc.m_dDimArrowheadScale;
    doc.m_bStaticDimension = true;
    doc.m_dDimArrowheadScale = arrowSize;
    if (CHALVApp* app = HalvApp()) {
      m_appArrow = app->m_dimStyle.m_dDimArrowSize;
      app->m_dimStyle.m_dDimArrowSize = arrowSize;
    }
  }
  ~ExplodeSettingsScope() {
    if (CHALVApp* app = HalvApp()) app->m_dimStyle.m_dDimArrowSize = m_appArrow;
    m_doc.m_dDimArrowheadScale = m_docArrow;
    m_doc.m_bStaticDimension = m_docStatic;
  }
  // A copy would put the old values back a second time, possibly in the middle of another
  // rendering.
  ExplodeSettingsScope(const ExplodeSettingsScope&) = delete;
  ExplodeSettingsScope& operator=(const ExplodeSettingsScope&) = delete;

 private:
  CHALVDoc& m_doc;
  bool m_docStatic = false;
  double m_docArrow = 0.0;
  double m_appArrow = 1.0;
};

}  // namespace

void RenderDimensionForExplode(CHALVDoc& doc, CHALVView& view, const EntityRecord& sourceCopy, PointRecord* points,
                               int count, const std::string& settings) {
  if (!points || count <= 0) return;
  // The record's line scale carries the arrow size, as AddDimension stores it. The scope ends
  // after the builder, which is declared later and so destroyed first.
  ExplodeSettingsScope scope(doc, sourceCopy.lineScale);
  CHVDim dim(&doc, &view, settings, &sourceCopy);
  dim.m_nEmitEntities = 1;
  dim.m_bStaticDimension = true;
  dim.RenderStored(nullptr, points, count);
}
