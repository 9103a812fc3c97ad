/*
 * Keeps one text together with its font and sends it to screen, outline or arc drawing. The
 * constructor and SetTextEntity cut the string at the font marker, fill m_logFont from the tail
 * and build m_font from that, while m_fullText keeps the uncut string. Measuring compares the
 * glyph advances of m_font with the height of its capital H. RenderText and RenderArcText set the
 * store, draw and vector modes on the object before they call layout or drawing.
 */
#include "dimtext/hvtext.h"

#include <algorithm>
#include <cstring>

#include "app/halvapp.h"
#include "document/halvdoc.h"

namespace {

constexpr double kPi = 3.1415926535898;

// Settings the engine takes from the application, with the application's
// defaults when there is no application object (tools and tests).
struct TextDefaults {
  double size = 8.0;
  double angleDegrees = 0.0;
  int alignment = 0;
  std::string faceName = "Arial";
  int weight = 400;
  int italic = 0;
  std::int32_t paperColour = 0x02FFFFFF;
};

// Read afresh at each call, so a later change of the application's defaults does not reach an
// engine already constructed.
TextDefaults CurrentTextDefaults() {
  TextDefaults d;
  if (const CHALVApp* app = HalvApp()) {
    d.size = app->m_dDefTextSize;
    d.angleDegrees = app->m_dDefTextAngle;
    d.alignment = app->m_nDefTextAlign;
    d.faceName = app->GetTextFontName();
    d.weight = app->m_defaultFont.weight;
    d.italic = app->m_defaultFont.italic;
    d.paperColour = app->m_crPaperColor;
  }
  return d;
}

// A position past the end counts as 0, so a short font part reads as zeros instead of failing.
int Digit(const std::string& s, std::size_t i) {
  return i < s.size() ? s[i] - '0' : 0;
}

int ThreeDigits(const std::string& s, std::size_t i) {
  return Digit(s, i) * 100 + Digit(s, i + 1) * 10 + Digit(s, i + 2);
}

}  // namespace

CHVText::CHVText() = default;

CHVText::CHVText(CHALVDoc* document, CHALVView* view, const std::string& text, const EntityRecord* header)
    : m_pView(view), m_pDocument(document) {
  m_text = text.substr(0, kTextMax - 1);
  if (header) {
    m_header = *header;
  } else {
    m_header.entityType = 0;
  }
  const TextDefaults defaults = CurrentTextDefaults();
  // An attribute record carries its text height in lineScale; other types start from the default
  // size.
  m_height = m_header.entityType == kEntAttribute ? static_cast<double>(m_header.lineScale) : defaults.size;
  m_angle = defaults.angleDegrees * kPi / 180.0;
  m_faceName = defaults.faceName;
  m_bold = defaults.weight > 400 ? 1 : 0;
  m_italic = defaults.italic != 0 ? 1 : 0;
  m_alignment = m_header.entityType != 0 ? m_header.lineType : defaults.alignment;
  m_vectorForm = 0;  // the Text 3-D option's vector switch is not kept by the application yet
  m_storeMode = m_drawMode = 0;
  // Must follow the m_faceName assignment, because without an application that name goes into the
  // added font part. The m_logFont assignments below come after it because parsing replaces the
  // whole structure.
  ParseFontSpec(-1000);
  m_logFont.height = -1000;
  m_logFont.width = 0;
  m_logFont.italic = static_cast<std::uint8_t>(m_italic);
  RecreateFont();
  m_nullPenColour = defaults.paperColour;
}

CHVText::~CHVText() = default;

void CHVText::SetTextEntity(const std::string& text, const EntityRecord& header) {
  m_text = text.substr(0, kTextMax - 1);
  m_header = header;
  // Other types keep the height the engine already had.
  if (m_header.entityType == kEntAttribute) m_height = static_cast<double>(m_header.lineScale);
  m_alignment = m_header.lineType;
  m_storeMode = m_drawMode = 0;
  ParseFontSpec(-1000);
  m_logFont.italic = static_cast<std::uint8_t>(m_italic);
  RecreateFont();
}

void CHVText::SetFontSubstitution(bool on) {
  m_substitute = on;
  RecreateFont();
}

// Splits m_text at the first marker into text and font part. The part has fixed columns: 0-2
// weight, 3 italic, 4-6 character set, 7-9 passed over here, face name from 10. For example
// "7001000034Arial" gives weight 700, italic 1, character set 0 and face "Arial".
int CHVText::ParseFontSpec(int height) {
  std::size_t marker = m_text.find(kFontPartMarker);
  if (marker == std::string::npos) {
    if (const CHALVApp* app = HalvApp()) {
      app->AppendTextFontSuffix(m_text);
    } else {
      // Without an application the default font part stands in.
      m_text += kFontPartMarker;
      m_text += "4000000034";
      m_text += m_faceName.substr(0, TextLogFont::kFaceNameMax);
    }
    marker = m_text.find(kFontPartMarker);
  }
  // Saved before the cut below, so that the full text still carries the font part.
  m_fullText = m_text;
  // On this path m_logFont, m_faceName and the bold and italic flags keep their earlier values.
  if (marker == std::string::npos) return 1;  // the application gave no font part
  std::string part = m_text.substr(marker + 1);
  m_text.resize(marker);
  // A line end left on the stored string would otherwise become part of the face name.
  if (!part.empty() && (part.back() == '\r' || part.back() == '\n')) part.pop_back();

  m_logFont = TextLogFont{};
  m_logFont.height = height;
  m_logFont.weight = ThreeDigits(part, 0);
  m_logFont.italic = static_cast<std::uint8_t>(Digit(part, 3));
  m_logFont.charSet = static_cast<std::uint8_t>(ThreeDigits(part, 4) & 0xFF);
  m_logFont.outPrecision = 7;
  m_logFont.clipPrecision = 0x30;
  m_logFont.pitchAndFamily = 4;
  // A longer face name is cut to the width of the description's field.
  m_logFont.faceName = part.size() > 10 ? part.substr(10, TextLogFont::kFaceNameMax) : std::string();
  m_faceName = m_logFont.faceName;
  m_bold = m_logFont.weight == 700 ? 1 : 0;
  m_italic = Digit(part, 3);
  return 1;
}

void CHVText::AppendFontSuffix() {
  // A full text that already has a marker is left alone, so repeated calls add only one suffix.
  if (m_fullText.empty() || m_fullText.find(kFontPartMarker) != std::string::npos) return;
  if (const CHALVApp* app = HalvApp()) {
    const FontDescription& f = app->m_defaultFont;
    m_logFont.height = f.height;
    m_logFont.width = f.width;
    m_logFont.escapement = f.escapement;
    m_logFont.orientation = f.orientation;
    m_logFont.weight = f.weight;
    m_logFont.italic = f.italic;
    m_logFont.charSet = f.charSet;
    m_logFont.pitchAndFamily = f.pitchAndFamily;
    m_logFont.faceName = f.faceName;
  }
  m_fullText += FormatFontSuffix(m_logFont.weight, m_logFont.italic, m_logFont.charSet, m_logFont.pitchAndFamily,
                                 m_faceName);
}

void CHVText::RecreateFont() {
  platform::GlyphFontSpec spec;
  spec.faceName = m_logFont.faceName;
  spec.height = m_logFont.height;
  spec.weight = m_logFont.weight;
  spec.italic = m_logFont.italic != 0;
  spec.substitute = m_substitute;
  m_font = m_faces.CreateFont(spec);
}

std::vector<std::uint32_t> CHVText::CharacterCodes(const std::string& text) const {
  // Stored texts are single-byte Western text: each byte is one character.
  std::vector<std::uint32_t> codes;
  codes.reserve(text.size());
  // The unsigned type matters: byte 0xE9 becomes code 233, where a signed char would widen to a
  // huge value.
  for (unsigned char c : text) codes.push_back(c);
  return codes;
}

CHVText::Measure CHVText::MeasureText(const platform::GlyphFont& font, const platform::GlyphMatrix& m) const {
  Measure measure;
  if (!font.IsValid()) {
    measure.totalAdvance = 20.0 * static_cast<double>(m_text.size());
    measure.capitalH = 20.0;
    return measure;
  }
  for (std::uint32_t code : CharacterCodes(m_text)) {
    if (auto metrics = font.Metrics(code, m)) measure.totalAdvance += metrics->advanceX;
  }
  // Taken without the matrix, so m affects only the advances.
  if (auto h = font.Metrics('H')) measure.capitalH = h->blackBoxY;
  return measure;
}

double CHVText::MeasureWidth(double height) const {
  const Measure m = MeasureText(m_font);
  // The font's own units cancel in this ratio; the test avoids dividing by zero when H has no
  // height.
  return m.capitalH > 0.0 ? height * m.totalAdvance / m.capitalH : 0.0;
}

int CHVText::ApplyRenderFlags(int flags) {
  // Either the store or the vector bit turns store mode on: flags 6 give store mode 4 and draw
  // mode 2.
  m_storeMode = flags & 5;
  m_drawMode = flags & 2;
  // Only ever switched on here; a vector form set earlier stays on when the bit is absent.
  if (flags & kTextRenderVector) m_vectorForm = 1;
  return flags;
}

void CHVText::RenderText(platform::DeviceContext* dc, PointRecord* points, int& count, int flags,
                         int screenChoice) {
  if (count < 1 || m_text.empty() || !points) return;
  ApplyRenderFlags(flags);
  if (m_header.entityType == 0) {
    m_screenLayout = screenChoice;
  } else {
    m_screenLayout = m_header.entityType == kEntText3D ? 0 : 1;
  }
  m_xScale = 0.0;
  const std::int32_t colour = m_header.entityType != 0 ? m_header.color
                              : HalvApp()                ? HalvApp()->m_crRubberColor
                                                         : 0x0200C800;
  // The low 14 bits of group hold the id and the upper two are preserved: 0x4000 with id 5 becomes
  // 0x4005. An id already present is kept, and an id of 0 is not registered as used.
  if (m_vectorForm && m_storeMode && (m_header.group & 0x3FFF) == 0 && m_pDocument) {
    const int id = m_pDocument->GetFreeGroupId();
    m_header.group = static_cast<std::int16_t>((m_header.group & ~0x3FFF) | (id & 0x3FFF));
    if (id != 0) m_pDocument->UseGroupId(id);
  }
  if (m_screenLayout) {
    // A layout result other than 0 skips the drawing.
    if (LayoutScreenText(dc, points, count, m_alignment) == 0) DrawScreenText(dc, points, count, colour, m_alignment);
  } else if (LayoutOutlineText(dc, points, count, m_alignment) == 0) {
    DrawGlyphOutlines(dc, points, count, colour, m_alignment);
  }
  count = 4;
}

void CHVText::RenderArcText(platform::DeviceContext* dc, PointRecord* points, int count, int flags) {
  if (m_text.empty() || count < 3 || !points) return;
  ApplyRenderFlags(flags);
  // Reversing bytes reverses characters, since each byte is one character and the font part is no
  // longer in m_text.
  if (m_header.lineType == 100) std::reverse(m_text.begin(), m_text.end());
  DrawArcGlyphs(dc, points, count);
}
