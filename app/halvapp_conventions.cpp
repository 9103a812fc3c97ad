// The program-wide conventions that the options pages, the macro language
// and automation clients set: the angle convention and the text face.

#include "app/halvapp.h"
#include "document/halvdoc.h"

void CHALVApp::SetAngleConvention(bool mathematical) {
  m_nGeographicAngle = mathematical ? 0 : 1;
  if (CHALVDoc* current = GetCurrentDocument()) current->m_bMathematicalAngle = mathematical;
}

void CHALVApp::SetTextFontName(const std::string& name) {
  if (CHALVDoc* current = GetCurrentDocument()) current->m_strFontName = name;
  m_defaultFont.faceName = name.substr(0, FontDescription::kFaceNameMax);
}
