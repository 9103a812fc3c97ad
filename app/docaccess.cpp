#include "app/docaccess.h"

#include "document/halvdoc.h"

double DocumentUnitScale(const CHALVDoc& doc) {
  // A drawing unit that is not positive would turn every length into nonsense.
  return doc.m_dDrawingUnit > 0.0 ? doc.m_dDrawingUnit : 1.0;
}

void SetDocumentFontName(CHALVDoc& doc, std::string_view face) { doc.m_strFontName = std::string(face); }

bool DocumentIs2D(const CHALVDoc& doc) { return doc.m_n2DDrawing != 0; }

bool DocumentShowsErrorMessages(const CHALVDoc& doc) { return doc.m_bShowErrorMessage; }

void MarkDocumentCommandFailed(CHALVDoc& doc) {
  doc.m_nPendingInput = -1;
  doc.m_nReturnValue = -1;
}
