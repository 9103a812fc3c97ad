// The font suffix of stored texts, the current text font's face and style,
// and the take-over of a picked dimension's attributes.

#include <algorithm>
#include <cstring>

#include "app/halvapp.h"
#include "app/docaccess.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/fonts.h"

namespace {

// Suffix layout: marker, weight (3 digits), italic, character set (3),
// pitch and family (3), face name.
constexpr std::size_t kSuffixWeight = 1;
constexpr std::size_t kSuffixItalic = 4;
constexpr std::size_t kSuffixCharSet = 5;
// The sum of the fields before it: marker 1 + weight 3 + italic 1 + character set 3 + pitch and
// family 3 = 11. The face name has no length field, so it must stay last.
constexpr std::size_t kSuffixFace = 11;

// Three decimal digits of a value kept within 0..999.
void AppendThreeDigits(std::string& out, int value) {
  // Without the clamp, 1200 would give '0' + 12, which is no digit, and a negative value would
  // give characters below '0'. With it the field stays three characters wide: 7 becomes "007" and
  // 1200 becomes "999".
  value = std::clamp(value, 0, 999);
  out += static_cast<char>('0' + value / 100);
  out += static_cast<char>('0' + (value % 100) / 10);
  out += static_cast<char>('0' + value % 10);
}

std::string BuildSuffix(const FontDescription& font) {
  return FormatFontSuffix(font.weight, font.italic, font.charSet, font.pitchAndFamily, font.faceName);
}

// Digit value of the suffix character at pos (0 past the end).
int DigitAt(std::string_view s, std::size_t pos) {
  // Subtracts '0' without testing for a digit, so callers that need real numbers must check the
  // characters first, as ParseFontSuffix does.
  return pos < s.size() ? static_cast<unsigned char>(s[pos]) - '0' : 0;
}

int ThreeDigitsAt(std::string_view s, std::size_t pos) {
  // Missing digits count as zeros from the right: a text that ends after "70" reads as 700, not
  // 70.
  return 100 * DigitAt(s, pos) + 10 * DigitAt(s, pos + 1) + DigitAt(s, pos + 2);
}

// ---- Dimension settings string ------------------------------------------

// Control characters that start the optional fields.
constexpr char kFieldPrefix = 1;
// The control characters follow the text order prefix, suffix, upper tolerance, tolerance. The
// readers rely on it and peel fields off from the back.
constexpr char kFieldSuffix = 2;
constexpr char kFieldUpperTolerance = 3;
constexpr char kFieldTolerance = 4;
constexpr char kField5 = 5;
constexpr char kFieldExtension = 6;
constexpr char kField7 = 7;
// Held as unsigned char because plain char may be signed; the text's character must be cast the
// same way before the comparison, or 0xB1 would read as -79.
constexpr unsigned char kPlusMinusSign = 0xB1;

// Header character i minus 40; nullopt when the header is too short.
std::optional<std::int32_t> HeaderValue(std::string_view text, std::size_t i) {
  if (i >= text.size()) return std::nullopt;
  // '(' (code 40) stands for 0 and '+' (43) for 3. The cast through unsigned char keeps codes
  // above 127 from turning negative.
  return static_cast<std::int32_t>(static_cast<unsigned char>(text[i])) - 40;
}

void SetFromHeader(std::int32_t& target, std::string_view text, std::size_t i) {
  if (std::optional<std::int32_t> v = HeaderValue(text, i)) target = *v;
}

// Cuts the text at the first occurrence of each control character.
void CutAt(std::string& text, std::initializer_list<char> controls) {
  // The order of the controls does not matter: the caller's string ends up cut before whichever of
  // them comes first.
  for (char c : controls) {
    const std::size_t pos = text.find(c);
    if (pos != std::string::npos) text.resize(pos);
  }
}

// The text after control character c (to the end), or nullopt.
std::optional<std::string> FieldAfter(const std::string& text, char c) {
  // The field is not ended at the next control character, so callers must cut later fields off
  // first. The result is a copy and survives a later CutAt on the same text; an empty field gives
  // an empty string, not nullopt.
  const std::size_t pos = text.find(c);
  if (pos == std::string::npos) return std::nullopt;
  return text.substr(pos + 1);
}

// The choice (1-5) of the list entry equal to the text; unchanged without one.
void ChooseListEntry(std::int32_t& choice, const std::array<std::string, kDimAffixChoiceCount>& list,
                     const std::string& text) {
  // Entry 0 is never compared, so a match always gives at least 1. With equal entries the first
  // one wins.
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i] == text) {
      choice = static_cast<std::int32_t>(i);
      return;
    }
  }
}

// Indices of the per-kind text settings (see DimensionStyle::m_text).
enum DimTextKind : std::size_t {
  kDimLinear = 0,
  kDimAngular = 1,
  kDimProgressive = 2,
  kDimArc = 3,
  kDimChamfer = 4,
  kDimCoordinate = 5,
  kDimRadiusProgressive = 6,
  kDimDiameter = 8,
  kDimRadius = 9,
};

// Header characters of one kind's text settings (npos: not stored).
struct DimTextFields {
  std::size_t location;
  std::size_t orientation;
};
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Positions 0 to 2 mean the same for every kind, while the meaning of those from 3 on depends on
// the kind. The tolerance size takes three characters, 16 to 18.
constexpr std::size_t kHeaderPrecision = 0;
constexpr std::size_t kHeaderArrow = 1;
constexpr std::size_t kHeaderFormat = 2;
constexpr std::size_t kHeaderTolerSize = 16;

// A setting whose header character is absent, or whose position is kNone, keeps its previous value
// in the target.
void TakeTextFields(DimTextSettings& target, std::string_view text, DimTextFields fields) {
  SetFromHeader(target.m_nPrecision, text, kHeaderPrecision);
  SetFromHeader(target.m_nFormat, text, kHeaderFormat);
  if (fields.location != kNone) SetFromHeader(target.m_nLocation, text, fields.location);
  if (fields.orientation != kNone) SetFromHeader(target.m_nOrientation, text, fields.orientation);
}

// The unit scale of the active drawing (internal units per drawing unit).
double ActiveUnitScale(const CHALVApp& app, const CHALVDoc& picked) {
  // Without a main window or an active drawing, the picked document supplies the scale itself.
  const CHALVDoc* active = app.m_pMainWnd ? app.m_pMainWnd->GetActiveChildDocument() : nullptr;
  return DocumentUnitScale(active ? *active : picked);
}

}  // namespace

// Every numeric field has a fixed width, which is what lets the readers work by position. Weight
// 700, italic 1, character set 0, pitch and family 34 and face Arial give the marker followed by
// "7001000034Arial".
std::string FormatFontSuffix(int weight, int italic, int charSet, int pitchAndFamily, std::string_view faceName) {
  std::string suffix(1, kTextFontSuffixMarker);
  AppendThreeDigits(suffix, weight);
  suffix += static_cast<char>('0' + std::clamp(italic, 0, 9));
  AppendThreeDigits(suffix, charSet);
  AppendThreeDigits(suffix, pitchAndFamily);
  suffix += faceName;
  return suffix;
}

// ---- Text-font suffix -------------------------------------------------------

void CHALVApp::AppendTextFontSuffix(std::string& text) const {
  // A text that already carries a marker keeps its own font; a second suffix would be read as part
  // of the first one's face name.
  if (text.find(kTextFontSuffixMarker) != std::string::npos) return;
  std::string suffix = BuildSuffix(m_defaultFont);
  // A face name too long for the field cannot come from the font record; keep
  // the suffix itself within the stored length all the same.
  if (suffix.size() > kStoredTextMax) suffix.resize(kStoredTextMax);
  // The text gives way, not the suffix, so the font stays readable. The suffix was limited first,
  // so this unsigned subtraction cannot wrap below zero.
  if (text.size() + suffix.size() > kStoredTextMax) text.resize(kStoredTextMax - suffix.size());
  text += suffix;
}

void CHALVApp::AppendTextFontSuffix(char* text, std::size_t bufferSize) const {
  if (!text || bufferSize == 0) return;
  // The bounded length keeps the read inside the buffer even when no terminator is found in it.
  std::string s(text, strnlen(text, bufferSize - 1));
  AppendTextFontSuffix(s);
  // This cut takes from the end, so a buffer without room for both text and suffix loses suffix
  // characters first. It also leaves one byte for the terminator.
  if (s.size() > bufferSize - 1) s.resize(bufferSize - 1);
  std::memcpy(text, s.data(), s.size());
  text[s.size()] = '\0';
}

std::optional<FontSuffixFields> ParseFontSuffix(std::string_view suffix) {
  // Exactly 11 characters are enough; the face name is then empty.
  if (suffix.size() < kSuffixFace || suffix[0] != kTextFontSuffixMarker) return std::nullopt;
  // Checks positions 1 to 10, so the digit readers below get digits only. Values are not limited
  // further: a character set of 999 passes.
  for (std::size_t i = kSuffixWeight; i < kSuffixFace; ++i)
    if (suffix[i] < '0' || suffix[i] > '9') return std::nullopt;
  FontSuffixFields fields;
  fields.weight = ThreeDigitsAt(suffix, kSuffixWeight);
  fields.italic = DigitAt(suffix, kSuffixItalic);
  fields.charSet = ThreeDigitsAt(suffix, kSuffixCharSet);
  fields.pitchAndFamily = ThreeDigitsAt(suffix, kSuffixCharSet + 3);
  fields.faceName = std::string(suffix.substr(kSuffixFace));
  // A line end stored after the face is no part of it.
  while (!fields.faceName.empty() && (fields.faceName.back() == '\r' || fields.faceName.back() == '\n'))
    fields.faceName.pop_back();
  return fields;
}

void CHALVApp::ReadTextFontSuffix(std::string_view text) {
  // The suffix starts at the first marker. Without one the current font stays as it is.
  const std::size_t at = text.find(kTextFontSuffixMarker);
  if (at == std::string_view::npos) return;
  const std::string_view suffix = text.substr(at);
  FontDescription& font = m_defaultFont;
  font.weight = ThreeDigitsAt(suffix, kSuffixWeight);
  font.italic = static_cast<std::uint8_t>(DigitAt(suffix, kSuffixItalic));
  // Reduces the stored values to the four known styles, overwriting the weight and italic just
  // read: weight 600 with italic 1 gives style 3, hence 700 and 1, while weight 300 becomes 400.
  SetTextFontStyle((font.italic != 0 ? 2 : 0) + (font.weight > 400 ? 1 : 0));
  font.charSet = static_cast<std::uint8_t>(ThreeDigitsAt(suffix, kSuffixCharSet));
  // The size test is needed because substr throws when its start lies past the end, which a
  // shortened suffix would cause.
  font.faceName = suffix.size() > kSuffixFace
                      ? std::string(suffix.substr(kSuffixFace, FontDescription::kFaceNameMax))
                      : std::string();
}

// Bit 0 of the style is bold and bit 1 is italic, so 3 means both. Values outside 0 to 3 change
// nothing.
void CHALVApp::SetTextFontStyle(int style) {
  if (style < 0 || style > 3) return;
  m_defaultFont.weight = (style & 1) ? 700 : 400;
  m_defaultFont.italic = (style & 2) ? 1 : 0;
}

// Returns false with the font untouched when the name is too long or no such face is found. On
// success weight and italic stay, and the name comes from the found face rather than from the
// argument. The active document, if there is one, gets the same name.
bool CHALVApp::SelectTextFontFace(std::string_view faceName) {
  if (faceName.size() > FontDescription::kFaceNameMax) return false;
  std::optional<platform::TrueTypeFace> face = platform::FindTrueTypeFace(faceName);
  if (!face) return false;
  m_defaultFont.charSet = face->charSet;
  m_defaultFont.pitchAndFamily = face->pitchAndFamily;
  m_defaultFont.faceName = face->faceName;
  if (CHALVDoc* doc = m_pMainWnd ? m_pMainWnd->GetActiveChildDocument() : nullptr) SetDocumentFontName(*doc, face->faceName);
  return true;
}

// ---- Dimension attribute take-over -------------------------------------------

void CHALVApp::TakeDimArrowFromEntity(EntityRecord record, std::string& text, const CHALVDoc&) {
  SetFromHeader(m_dimStyle.m_nDimArrowType, text, kHeaderArrow);
  m_dimStyle.m_dDimArrowSize = static_cast<double>(record.lineScale);
}

void CHALVApp::TakeDimExtensionFromEntity(EntityRecord, std::string& text, const CHALVDoc&) {
  // Only the presence of the control character counts. The tolerance and text style methods cut
  // the string at this character, so on a shared string this must run before them.
  m_dimStyle.m_nDimExtType = text.find(kFieldExtension) != std::string::npos ? 2 : 1;
}

void CHALVApp::TakeDimTextFormatFromEntity(EntityRecord record, std::string& text, const CHALVDoc& doc) {
  auto& kinds = m_dimStyle.m_text;
  switch (record.entityType) {
    case 'K': {
      DimTextSettings& linear = kinds[kDimLinear];
      // Location is passed as kNone because a linear dimension spreads it over two characters,
      // combined below.
      TakeTextFields(linear, text, {kNone, 5});
      const std::optional<std::int32_t> row = HeaderValue(text, 3), column = HeaderValue(text, 4);
      // Characters ')' and '*' give row 1 and column 2, hence location 3 * 1 + 2 = 5. If either is
      // missing, the old location stays.
      if (row && column) linear.m_nLocation = 3 * *row + *column;
      break;
    }
    case 'J': TakeTextFields(kinds[kDimAngular], text, {3, 4}); break;
    case 'M': TakeTextFields(kinds[kDimArc], text, {3, 4}); break;
    case 'Q': TakeTextFields(kinds[kDimCoordinate], text, {kNone, 4}); break;
    case 'O': TakeTextFields(kinds[kDimProgressive], text, {3, 4}); break;
    case 'N': TakeTextFields(kinds[kDimRadiusProgressive], text, {kNone, 3}); break;
    case 'P': TakeTextFields(kinds[kDimChamfer], text, {3, 4}); break;
    case 'L':
      // One entity type serves both radius and diameter, so both settings take the same values.
      TakeTextFields(kinds[kDimRadius], text, {3, 4});
      TakeTextFields(kinds[kDimDiameter], text, {3, 4});
      break;
    default: return;
  }
  // Text size: the distance of the last two defining points in drawing units.
  if (record.pointCount < 2 || record.firstPoint < 0) return;
  PointRecord pts[2];
  // With firstPoint 120 and pointCount 6 this reads points 124 and 125. The check above ensures
  // that two points exist.
  doc.GetPoints(pts, 2, record.firstPoint + record.pointCount - 2);
  double dx = 0.0, dy = 0.0, dz = 0.0, distance = 0.0;
  PointDelta3D(pts[0], pts[1], &dx, &dy, &dz, &distance);
  const double unit = ActiveUnitScale(*this, doc);
  // A distance of 50 internal units at scale 10 gives a text size of 5. A zero scale keeps the
  // previous size instead of dividing by it.
  if (unit != 0.0) m_dimStyle.m_dDimTextSize = distance / unit;
}

void CHALVApp::TakeDimToleranceFromEntity(EntityRecord, std::string& text, const CHALVDoc&) {
  // Positions 16, 17 and 18 must all exist. Unlike the other header characters these are plain
  // digits: "350" gives 3.5.
  if (text.size() > kHeaderTolerSize + 2) {
    m_dimStyle.m_dDimTolerSize = DigitAt(text, kHeaderTolerSize) + DigitAt(text, kHeaderTolerSize + 1) * 0.1 +
                                 DigitAt(text, kHeaderTolerSize + 2) * 0.01;
  }
  DimCurrentValues& cur = m_dimCurrent;
  cur.m_nTolerType = 0;
  // Removes what follows the tolerances but leaves both tolerance fields. The caller's string is
  // shortened, so the text style method must come after this one: it cuts the tolerances away too.
  CutAt(text, {kTextFontSuffixMarker, kField7, kFieldExtension, kField5});
  if (std::optional<std::string> tol = FieldAfter(text, kFieldTolerance)) {
    // A field that starts with the sign is one tolerance for both directions and is stored with
    // the sign. Anything else, even an empty field, is the lower value of a pair.
    if (!tol->empty() && static_cast<unsigned char>((*tol)[0]) == kPlusMinusSign) {
      cur.m_nTolerType = 1;
      cur.m_strToler1 = *tol;
    } else {
      cur.m_nTolerType = 2;
      cur.m_strToler2D = *tol;
    }
    // Ends the upper tolerance before the field just read; otherwise FieldAfter would return both
    // together.
    CutAt(text, {kFieldTolerance});
  }
  if (std::optional<std::string> upper = FieldAfter(text, kFieldUpperTolerance)) cur.m_strToler2U = *upper;
}

void CHALVApp::TakeDimTextStyleFromEntity(EntityRecord, std::string& text, const CHALVDoc&) {
  DimCurrentValues& cur = m_dimCurrent;
  CutAt(text, {kTextFontSuffixMarker, kField7, kField5, kFieldExtension, kFieldTolerance, kFieldUpperTolerance});
  if (std::optional<std::string> suffix = FieldAfter(text, kFieldSuffix)) {
    ChooseListEntry(cur.m_nSuffixChoice, cur.m_strSuffixList, *suffix);
    // The prefix runs up to the suffix, so the suffix goes first. With prefix "R" and suffix "mm",
    // the prefix would otherwise read as "R", the control character and "mm", and match no entry.
    CutAt(text, {kFieldSuffix});
  }
  if (std::optional<std::string> prefix = FieldAfter(text, kFieldPrefix))
    ChooseListEntry(cur.m_nPrefixChoice, cur.m_strPrefixList, *prefix);
}
