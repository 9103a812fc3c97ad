#pragma once
// The settings text of a dimension entity: setting characters (value + 40),
// six digits ("000" and the tolerance size factor times 100), optional
// fields each introduced by a control character 1 to 7, and the font part
// after character 20. It never holds the measured value.
#include <cstddef>
#include <string>

inline constexpr char kDimFieldPrefix = '\x01';
inline constexpr char kDimFieldSuffix = '\x02';
inline constexpr char kDimFieldUpper = '\x03';
inline constexpr char kDimFieldLower = '\x04';
inline constexpr char kDimFieldAlign = '\x05';
inline constexpr char kDimFieldFixedExt = '\x06';
inline constexpr char kDimFieldGap = '\x07';
inline constexpr char kDimFontMarker = '\x14';  // the text font suffix marker

// Positions of the setting characters of a linear string.
enum DimLinearPos : std::size_t {
  kLinPrecision = 0,
  kLinArrowType = 1,
  kLinFormat = 2,
  kLinRow = 3,
  kLinColumn = 4,
  kLinOrientation = 5,
  kLinLinePosition = 6,
  kLinTextPosition = 7,
  kLinLink = 11,
  kLinMode = 12,
  kLinDigits = 13,  // the six digits
};
// Start of the six digits of the middle-column kinds (angular, arc,
// chamfer, radial, coordinate) and of the progressive kinds.
inline constexpr std::size_t kDimDigitsMiddle = 6;
inline constexpr std::size_t kDimDigitsProgressive = 5;

// The longest settings text a dimension entity can store (the text pool's
// limit); a longer one is refused, never cut.
inline constexpr std::size_t kDimTextLimit = 255;

// `text` without the control characters that introduce fields (1 to 7) and
// the font part (20): readers would cut a field text at them.
std::string StripDimFieldControls(const std::string& text);

char DimSettingChar(int value);
// The value of the setting character at pos (code - 40); fallback when the
// text is shorter.
int DimSettingValue(const std::string& text, std::size_t pos, int fallback = 0);
// "000" then the factor times 100 (truncated) as three digits or more.
void AppendDimToleranceDigits(std::string& out, double toleranceSize);
// The last three of the six digits starting at pos as d0 + d1/10 + d2/100;
// fallback when they are missing or not digits.
double DimToleranceSizeAt(const std::string& text, std::size_t pos, double fallback = 0.5);

// The optional fields, as written and as cut back.
struct DimOptionalFields {
  bool hasPrefix = false;
  std::string prefix;
  bool hasSuffix = false;
  std::string suffix;
  bool hasUpper = false;       // field 3
  std::string upper;
  bool hasField4 = false;      // symmetric tolerance (starts with the sign) or lower tolerance
  std::string field4;
  char alignLetter = 'L';      // field 5, upper case
  bool hasAlign = false;
  bool fixedExtension = false; // field 6
  bool hasGap = false;         // field 7
  int gapDigits = 0;
};

// What a kind writes of fields 6 and 7.
enum class DimFieldSet { kAll, kNoExtension, kNoTolerance };

// The values the setting characters of a string are built from.
struct DimSettingValues {
  int precision = 3;
  int arrowType = 4;
  int format = 0;
  int location = 0;
  int orientation = 0;
  int linePosition = 0;
  int textPosition = 0;
  int link = 0;
  bool freeForm = false;
  int toleranceType = 0;       // 0 none, 1 symmetric, 2 upper and lower
  std::string tolerance;       // symmetric value
  std::string upper;
  std::string lower;
  std::string prefix;          // empty: no field 1
  std::string suffix;          // empty: no field 2
  int alignment = 1;           // 0 left, 1 centred, 2 right
  int extensionType = 1;       // 2 writes field 6
  double gap = 1.0;
  double toleranceSize = 0.5;
};

// Parts 1 to 3 of a linear string (13 setting characters).
std::string EncodeLinearSettings(const DimSettingValues& v, const std::string& plusMinus);
// Parts 1 to 3 of a middle-column kind (6 setting characters; position 5
// is "+" or, with sixthComma, ",").
std::string EncodeMiddleSettings(const DimSettingValues& v, DimFieldSet fields, const std::string& plusMinus,
                                 bool sixthComma = false, char otherAlignLetter = 'L');
// Parts 1 to 3 of a progressive kind (5 setting characters).
std::string EncodeProgressiveSettings(const DimSettingValues& v, const std::string& plusMinus);
// Appends the optional fields in their order; otherAlign is the letter for
// an alignment outside 0 to 2.
void AppendDimOptionalFields(std::string& out, const DimSettingValues& v, DimFieldSet fields,
                             const std::string& plusMinus, char otherAlign);

// Cuts the font part and the optional fields off `text` (descending control
// characters 20, 7, 6, 5, 4, 3, 2, 1), leaving the setting characters and
// the digits.
DimOptionalFields CutDimOptionalFields(std::string& text);
// Reads a linear string back (setting characters, digits and fields).
DimSettingValues DecodeLinearSettings(std::string text, const std::string& plusMinus);
