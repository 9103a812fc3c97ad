#pragma once
// Numbers, lengths and angles as the texts shown in edit fields, bars, the
// Info box, dimension texts and prompts. Callers pass format and precision
// (usually the application's settings) and the settings the texts depend on
// (the feet-and-inch separators, the geographic angle switch); the
// program's entry points that read them from the application object are in
// app/coresettings.h.
//
// Every function writes into a caller's std::string, so no text can overrun
// its buffer however large the value or the width.

#include <string>

// The application settings that number texts depend on, filled once above
// core (CurrentNumberSettings); the defaults hold while no application
// object exists.
struct NumberSettings {
  int coordPrec = 2;
  int anglePrec = 0;
  int geographicAngle = 0;
  int dashBeforeFraction = 0;
  int dashAfterFeet = 0;
};

// Length formats (setting CoordFormat).
enum LengthFormat : int {
  kLengthDecimal = 0,
  kLengthFraction = 1,      // denominator 2^precision
  kLengthFeetInches = 2,    // value in feet, decimal inches
  kLengthFeetFraction = 3,  // value in feet, inches and a fraction (also any other value)
};

// Angle modes (setting AngleFormat). A negative mode -k selects mode k - 1
// (at most kAngleDegMinSec) and ignores the geographic switch.
enum AngleMode : int {
  kAngleDegrees = 0,
  kAngleGrads = 1,
  kAngleRadians = 2,
  kAngleDegMinSec = 3,
  kAngleBearing = 4,
};

// FormatTrimmed's precision that stands for the CoordPrec setting.
inline constexpr int kPrecisionFromSettings = 100;

// The value printed "%*.*f". A negative precision rounds the value to the
// nearest multiple of 10^-precision (halves up) and prints no decimals. A "."
// left at the end is removed. Precisions are limited to -300..340.
void FormatFixed(std::string& out, double value, int width, int precision);

// The value printed "%1.*lf" without trailing zeros and then without a
// trailing "."; "0" when nothing is left. Zeros are removed only after a
// decimal point, so whole numbers keep theirs. Precision 100 means CoordPrec,
// raised to 2 when smaller.
void FormatTrimmed(std::string& out, double value, int precision, const NumberSettings& settings);

// Appends degrees, minutes and seconds (d°m'ss") to `out`; seconds that round
// to 60 carry into the minutes and degrees.
void FormatDegMinSec(std::string& out, double degrees, int precision);

// A surveyor's bearing of an angle (0 = east, counter-clockwise), such as
// N 44°30'00" E. Angles outside [0, 360) leave `out` untouched.
void FormatBearing(std::string& out, double degrees, int precision);

// The length in the given format (see LengthFormat); a negative value gets
// "-" in front, and an empty result is "0".
void FormatLength(double value, int format, int precision, const NumberSettings& settings, std::string& out);

// The angle (degrees) in the given mode (see AngleMode). With the geographic
// switch on, modes 0 to 3 show 450 - angle. The angle is brought into
// [0, 360) by one turn at most.
void FormatAngle(std::string& out, double degrees, int mode, int precision, const NumberSettings& settings);

// printf into a string: formats into a bounded local buffer and, only when
// the text is longer, into a buffer of the exact size.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
