/*
 * Translates dimension settings between a value struct and the compact string stored with a
 * dimension entity. The encoders write setting characters at fixed positions, then the tolerance
 * digits, then the optional fields in ascending order of their control characters. Reading goes
 * the other way: the fields are cut from the end of the string first, and what remains is read by
 * position. The two directions therefore depend on each other, and a change to the position or
 * order of a part has to be made on both sides.
 */
#include "dimtext/dimsettings.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/saturate.h"

// Bytes from 0x80 up are kept whether char is signed or not: they compare as negative or as larger
// than 7, and neither falls in the dropped range.
std::string StripDimFieldControls(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if ((c >= kDimFieldPrefix && c <= kDimFieldGap) || c == kDimFontMarker) continue;
    out += c;
  }
  return out;
}

// Value 0 gives '(' and 3 gives '+'. Values from 0 to 215 survive the trip through
// DimSettingValue, which reads the byte as unsigned for that reason.
char DimSettingChar(int value) { return static_cast<char>(value + 40); }

int DimSettingValue(const std::string& text, std::size_t pos, int fallback) {
  if (pos >= text.size()) return fallback;
  return static_cast<unsigned char>(text[pos]) - 40;
}

// A factor of 0.5 becomes "000050".
void AppendDimToleranceDigits(std::string& out, double toleranceSize) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03d%03d", 0, SaturateToInt32(toleranceSize * 100.0));
  out += buf;
}

// Reads the digits that AppendDimToleranceDigits wrote, skipping the leading "000": "000050" gives
// 0 + 5 * 0.1 + 0 * 0.01 = 0.5. One bad digit discards the whole number instead of returning a
// partial value.
double DimToleranceSizeAt(const std::string& text, std::size_t pos, double fallback) {
  if (pos + 6 > text.size()) return fallback;
  double value = 0.0;
  const double weight[3] = {1.0, 0.1, 0.01};
  for (int i = 0; i < 3; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[pos + 3 + static_cast<std::size_t>(i)]);
    if (!std::isdigit(c)) return fallback;
    value += (c - '0') * weight[i];
  }
  return value;
}

namespace {

void AppendField(std::string& out, char control, const std::string& text) {
  out += control;
  out += text;
}

// An empty head counts as no match, although compare alone would accept it.
bool StartsWith(const std::string& text, const std::string& head) {
  return !head.empty() && text.compare(0, head.size(), head) == 0;
}

void AppendDigitsAndFields(std::string& out, const DimSettingValues& v, DimFieldSet fields,
                           const std::string& plusMinus, char otherAlign) {
  AppendDimToleranceDigits(out, v.toleranceSize);
  AppendDimOptionalFields(out, v, fields, plusMinus, otherAlign);
}

}  // namespace

// The fields must go out in ascending control order, because CutDimOptionalFields peels them off
// from the end in descending order; a field written out of turn would be swallowed by the tail of
// another.
void AppendDimOptionalFields(std::string& out, const DimSettingValues& v, DimFieldSet fields,
                             const std::string& plusMinus, char otherAlign) {
  if (!v.prefix.empty()) AppendField(out, kDimFieldPrefix, v.prefix);
  if (!v.suffix.empty()) AppendField(out, kDimFieldSuffix, v.suffix);
  if (fields != DimFieldSet::kNoTolerance) {
    // Both limits are written even when empty, since the presence of the upper field is what marks
    // this tolerance type on reading.
    if (v.toleranceType == 2) {
      AppendField(out, kDimFieldUpper, v.upper);
      AppendField(out, kDimFieldLower, v.lower);
    } else if (v.toleranceType == 1) {
      // The sign is put in front once, never doubled.
      AppendField(out, kDimFieldLower, StartsWith(v.tolerance, plusMinus) ? v.tolerance : plusMinus + v.tolerance);
    }
  }
  static constexpr char kLetters[3] = {'L', 'C', 'R'};
  out += kDimFieldAlign;
  out += (v.alignment >= 0 && v.alignment <= 2) ? kLetters[v.alignment] : otherAlign;
  if (fields == DimFieldSet::kNoExtension) return;
  if (v.extensionType == 2) out += kDimFieldFixedExt;
  char buf[32];
  // The gap is stored in hundredths, so 1.0 is written as "100".
  std::snprintf(buf, sizeof buf, "%c%03d", kDimFieldGap, SaturateToInt32(v.gap * 100.0));
  out += buf;
}

std::string EncodeLinearSettings(const DimSettingValues& v, const std::string& plusMinus) {
  // The nine text locations are split into row and column: 5 becomes row 1, column 2, and the
  // decoder rebuilds 1 * 3 + 2 = 5. A location outside 0 to 8 is stored as 0, 0.
  const bool inTable = v.location >= 0 && v.location <= 8;
  std::string out;
  out += DimSettingChar(v.precision);
  out += DimSettingChar(v.arrowType);
  out += DimSettingChar(v.format);
  out += DimSettingChar(inTable ? v.location / 3 : 0);
  out += DimSettingChar(inTable ? v.location % 3 : 0);
  out += DimSettingChar(v.orientation);
  out += DimSettingChar(v.linePosition);
  out += DimSettingChar(v.textPosition);
  // Fills positions 8 to 10, so that the link lands at 11, the mode at 12 and the digits at 13,
  // where the decoder looks for them.
  out += std::string(3, DimSettingChar(0));
  out += DimSettingChar(v.link);
  out += v.freeForm ? '+' : ',';
  AppendDigitsAndFields(out, v, DimFieldSet::kAll, plusMinus, 'C');
  return out;
}

// Five setting characters and the sign at position 5 put the digits at kDimDigitsMiddle. The
// location is one character here, not a row and column pair.
std::string EncodeMiddleSettings(const DimSettingValues& v, DimFieldSet fields, const std::string& plusMinus,
                                 bool sixthComma, char otherAlignLetter) {
  std::string out;
  out += DimSettingChar(v.precision);
  out += DimSettingChar(v.arrowType);
  out += DimSettingChar(v.format);
  out += DimSettingChar(v.location);
  out += DimSettingChar(v.orientation);
  out += sixthComma ? ',' : '+';
  AppendDigitsAndFields(out, v, fields, plusMinus, otherAlignLetter);
  return out;
}

std::string EncodeProgressiveSettings(const DimSettingValues& v, const std::string& plusMinus) {
  std::string out;
  out += DimSettingChar(v.precision);
  out += DimSettingChar(v.arrowType);
  out += DimSettingChar(v.format);
  out += DimSettingChar(v.location);
  out += DimSettingChar(v.orientation);
  AppendDigitsAndFields(out, v, DimFieldSet::kAll, plusMinus, 'L');
  return out;
}

namespace {

// Cuts the text from the last occurrence of `control` on; true when found.
bool CutAt(std::string& text, char control, std::string* tail) {
  const std::size_t at = text.rfind(control);
  if (at == std::string::npos) return false;
  if (tail) *tail = text.substr(at + 1);
  text.resize(at);
  return true;
}

}  // namespace

DimOptionalFields CutDimOptionalFields(std::string& text) {
  DimOptionalFields f;
  // The font part stands last and has to go first, otherwise it would end up in the tail of the
  // last field.
  CutAt(text, kDimFontMarker, nullptr);
  std::string gap;
  if (CutAt(text, kDimFieldGap, &gap)) {
    f.hasGap = true;
    f.gapDigits = 0;
    for (char c : gap) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      f.gapDigits = f.gapDigits * 10 + (c - '0');
      // Stops a long run of digits before it can overflow: the largest value reached is 1000000 *
      // 10 + 9.
      if (f.gapDigits > 1000000) break;
    }
  }
  f.fixedExtension = CutAt(text, kDimFieldFixedExt, nullptr);
  std::string align;
  if (CutAt(text, kDimFieldAlign, &align)) {
    f.hasAlign = true;
    f.alignLetter = align.empty() ? 'L' : static_cast<char>(std::toupper(static_cast<unsigned char>(align[0])));
  }
  f.hasField4 = CutAt(text, kDimFieldLower, &f.field4);
  f.hasUpper = CutAt(text, kDimFieldUpper, &f.upper);
  f.hasSuffix = CutAt(text, kDimFieldSuffix, &f.suffix);
  f.hasPrefix = CutAt(text, kDimFieldPrefix, &f.prefix);
  return f;
}

DimSettingValues DecodeLinearSettings(std::string text, const std::string& plusMinus) {
  // Cutting first leaves just the setting characters and digits, so a short string falls back to
  // the defaults below instead of reading field text as settings.
  const DimOptionalFields f = CutDimOptionalFields(text);
  DimSettingValues v;
  v.precision = DimSettingValue(text, kLinPrecision, 3);
  v.arrowType = DimSettingValue(text, kLinArrowType, 4);
  v.format = DimSettingValue(text, kLinFormat, 0);
  v.location = DimSettingValue(text, kLinRow, 0) * 3 + DimSettingValue(text, kLinColumn, 0);
  v.orientation = DimSettingValue(text, kLinOrientation, 0);
  v.linePosition = DimSettingValue(text, kLinLinePosition, 0);
  v.textPosition = DimSettingValue(text, kLinTextPosition, 0);
  v.link = DimSettingValue(text, kLinLink, 0);
  v.freeForm = text.size() > kLinMode && text[kLinMode] == '+';
  v.toleranceSize = DimToleranceSizeAt(text, kLinDigits, 0.5);
  v.prefix = f.prefix;
  v.suffix = f.suffix;
  if (f.hasUpper) {
    v.toleranceType = 2;
    v.upper = f.upper;
    v.lower = f.field4;
  } else if (f.hasField4 && StartsWith(f.field4, plusMinus)) {
    v.toleranceType = 1;
    v.tolerance = f.field4;
  }
  v.alignment = f.alignLetter == 'C' ? 1 : f.alignLetter == 'R' ? 2 : 0;
  v.extensionType = f.fixedExtension ? 2 : 1;
  v.gap = f.hasGap ? f.gapDigits / 100.0 : 1.0;
  return v;
}
