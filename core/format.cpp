/*
 * Turns numbers, lengths and angles into display text. StringPrintf, through VFormat, does the
 * printing for the rest, and FormatFixed is the number printer that lengths, seconds and plain
 * angles share. FormatAngle brings its angle into range and picks a printer by mode; bearings go
 * through FormatBearing to FormatDegMinSec. FormatDegMinSec appends to its output while the other
 * formatters replace theirs, so its caller must clear the string or set a prefix first.
 */
#include "core/format.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/system/stringtable.h"

namespace {

constexpr int kMinPrecision = -300;
constexpr int kMaxPrecision = 340;
// Fraction denominators stay within 2^30.
constexpr int kMaxFractionPrecision = 30;

constexpr double kGradsPerDegree = 1.1111111111111112;
constexpr double kRadiansPerDegree = 0.017453292519943334;

std::string GradUnit() { return platform::ResString(105, "g"); }
std::string RadianUnit() { return platform::ResString(106, "rad"); }
std::string DegreeSign() { return platform::ResString(107, "\xC2\xB0"); }
std::string FractionDash() { return platform::ResString(64326, "-"); }

// Measures first in a local buffer: vsnprintf returns the full length even when the text is cut.
// The first pass uses a copy because a va_list cannot be read twice. 127 characters still fit; 128
// need the second pass, whose extra byte for the terminator is then cut off.
std::string VFormat(const char* format, va_list args) {
  char local[128];
  va_list copy;
  va_copy(copy, args);
  int len = std::vsnprintf(local, sizeof local, format, copy);
  va_end(copy);
  if (len < 0) return {};
  if (static_cast<std::size_t>(len) < sizeof local) return std::string(local, static_cast<std::size_t>(len));
  std::string big(static_cast<std::size_t>(len) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(static_cast<std::size_t>(len));
  return big;
}

// 2^precision as the fractional forms compute it (exp(p ln 2) + 0.5, cut).
long long FractionDenominator(int precision) {
  precision = std::min(precision, kMaxFractionPrecision);
  return static_cast<long long>(std::exp(precision * std::log(2.0)) + 0.5);
}

// "num/den" after halving both while the numerator is even.
std::string ReducedFraction(long long num, long long den) {
  // den is a power of two and num is smaller, so both halvings stay exact: 12/16 becomes 6/8, then
  // 3/4. The num > 0 test keeps a zero numerator from looping forever.
  while (num > 0 && num % 2 == 0) {
    num /= 2;
    den /= 2;
  }
  return StringPrintf("%lld/%lld", num, den);
}

// Degrees as "%d" prints an int; values beyond the int range saturate.
long long WholeDegrees(double d) {
  if (!std::isfinite(d)) return 0;
  return static_cast<long long>(std::clamp(d, -9.0e18, 9.0e18));
}

std::string FixedText(double value, int precision) {
  std::string s;
  FormatFixed(s, value, 1, precision);
  return s;
}

}  // namespace

std::string StringPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return s;
}

void FormatFixed(std::string& out, double value, int width, int precision) {
  precision = std::clamp(precision, kMinPrecision, kMaxPrecision);
  width = std::clamp(width, -400, 400);
  if (precision < 0) {
    // With precision -2 the multiple is 100: 1250 gives floor(12.5 + 0.5) = 13 and prints 1300,
    // while -1250 gives -12 and prints -1200.
    double multiple = std::pow(10.0, -precision);
    value = multiple * std::floor(value / multiple + 0.5);
    precision = 0;
  }
  out = StringPrintf("%*.*f", width, precision, value);
  if (!out.empty() && out.back() == '.') out.pop_back();
}

void FormatTrimmed(std::string& out, double value, int precision, const NumberSettings& settings) {
  // This test must come before the clamp, which would accept 100 as an ordinary precision.
  if (precision == kPrecisionFromSettings) precision = std::max(settings.coordPrec, 2);
  precision = std::clamp(precision, 0, kMaxPrecision);
  out = StringPrintf("%1.*f", precision, value);
  if (out.find('.') != std::string::npos) {
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  if (out.empty()) out = "0";
}

void FormatDegMinSec(std::string& out, double degrees, int precision) {
  double d = std::trunc(degrees);
  double m = (degrees - d) * 60.0;
  double mi = std::trunc(m);
  double s = (m - mi) * 60.0;
  // The rounded text is read back because rounding decides the carry. 29.99999 degrees at
  // precision 0 splits into 29, 59 and 59.964; the seconds print as 60, so they restart at 0, the
  // minutes wrap to 0 and the result is 30°0'00".
  std::string seconds = FixedText(s, precision);
  if (std::atof(seconds.c_str()) >= 60.0) {
    seconds = FixedText(0.0, precision);
    mi += 1.0;
    if (mi == 60.0) {
      mi = 0.0;
      d += 1.0;
    }
  }
  if (seconds.size() == 1) seconds.insert(0, "0");
  out += StringPrintf("%lld", WholeDegrees(d));
  out += DegreeSign();
  out += StringPrintf("%lld'", WholeDegrees(mi));
  out += seconds;
  out += '"';
}

void FormatBearing(std::string& out, double a, int precision) {
  if (!(a >= 0.0 && a < 360.0)) return;
  const char* prefix;
  const char* suffix;
  double angle;
  if (a <= 90.0) {
    prefix = "N ";
    suffix = " E";
    angle = 90.0 - a;
  } else if (a < 180.0) {
    prefix = "N ";
    suffix = " W";
    angle = a - 90.0;
  } else if (a < 270.0) {
    prefix = "S ";
    suffix = " W";
    angle = 270.0 - a;
  } else {
    prefix = "S ";
    suffix = " E";
    angle = a - 270.0;
  }
  out = prefix;
  FormatDegMinSec(out, angle, precision);
  out += suffix;
}

void FormatLength(double v, int format, int precision, const NumberSettings& settings, std::string& out) {
  const bool negative = v < 0.0;
  if (negative) v = -v;
  out.clear();

  // A length that is not a number has no feet, inches or fraction to split
  // off: it reads as the decimal form does.
  if (!std::isfinite(v) || format == kLengthDecimal || (format == kLengthFraction && precision <= 0)) {
    out = FixedText(v, precision);
  } else if (format == kLengthFraction) {
    const long long den = FractionDenominator(precision);
    double w = std::floor(v);
    // For 2.75 at precision 2, num is 0.75 * 4 + 0.5 cut to 3, giving 2 3/4. For 2.99 it is 4, a
    // full unit, so it carries and the text is 3.
    long long num = static_cast<long long>((v - w) * static_cast<double>(den) + 0.5);
    if (num >= den) {
      num = 0;
      w += 1.0;
    }
    if (w != 0.0) out = StringPrintf("%1.0f", w);
    if (num > 0) {
      if (!out.empty()) out += settings.dashBeforeFraction ? FractionDash() : std::string(" ");
      out += ReducedFraction(num, den);
    }
  } else {
    const bool decimalInches = format == kLengthFeetInches || precision <= 0;
    double feet;
    double inches;
    long long den = 1;
    if (format == kLengthFeetInches) {
      feet = std::floor(v);
      inches = (v - feet) * 12.0;
    } else {
      den = FractionDenominator(precision);
      if (den == 0) den = 1;
      const double den12 = static_cast<double>(den) * 12.0;
      // Adding half of the smallest step before cutting rounds to the nearest 1/den inch. Feet are
      // taken from the same raised value, so a carry reaches them: 5.99 at precision 1 becomes
      // about 6.011, whose fraction cuts to 0 inches, and prints 6' 0".
      v += 1.0 / (2.0 * den12);
      inches = std::floor((v - std::trunc(v)) * den12) / den12 * 12.0;
      feet = std::floor(v);
    }
    if (feet != 0.0) out = StringPrintf("%1.0f'", feet);
    if (inches <= 0.0) {
      if (!out.empty()) out += ' ';
      out += "0\"";
    } else {
      std::string inchText;
      if (decimalInches) {
        inchText = FixedText(inches, precision);
      } else {
        double whole = std::floor(inches);
        long long num = static_cast<long long>((inches - whole) * static_cast<double>(den) + 0.5);
        if (num >= den) {  // rounding reached the next whole inch
          num = 0;
          whole += 1.0;
        }
        inchText = whole == 0.0 ? std::string("0") : StringPrintf("%1.0f", whole);
        if (num > 0) {
          std::string fraction = ReducedFraction(num, den);
          if (whole == 0.0) {
            inchText = fraction;
          } else {
            inchText += settings.dashBeforeFraction ? FractionDash() : std::string(" ");
            inchText += fraction;
          }
        }
      }
      if (!out.empty()) out += settings.dashAfterFeet ? FractionDash() : std::string(" ");
      out += inchText;
      out += '"';
    }
  }

  // The sign was taken off so that floor works on the magnitude. In the fraction form a negative
  // length that rounds away leaves just "-", which the next line turns into 0.
  if (negative) out.insert(0, "-");
  if (out.empty() || out == "-") out = "0";
}

void FormatAngle(std::string& out, double a, int mode, int precision, const NumberSettings& settings) {
  // East, 0, becomes 450 and then 90 after the turn below; north, 90, becomes 0. Negative modes
  // are decoded only afterwards, which is how they escape the switch.
  if (mode >= 0 && mode != kAngleBearing && settings.geographicAngle) a = 450.0 - a;
  if (a < 0.0) a += 360.0;
  // Runs after the lift above, since a tiny negative angle plus 360 can round to exactly 360.
  if (a >= 360.0) a -= 360.0;
  if (mode < 0) mode = mode < -kAngleBearing ? kAngleDegMinSec : std::min(-mode - 1, static_cast<int>(kAngleDegMinSec));
  switch (mode) {
    case kAngleGrads:
      FormatFixed(out, a * kGradsPerDegree, 1, precision);
      out += GradUnit();
      break;
    case kAngleRadians:
      FormatFixed(out, a * kRadiansPerDegree, 1, precision);
      out += RadianUnit();
      break;
    case kAngleDegMinSec:
      out.clear();
      FormatDegMinSec(out, a, precision);
      break;
    case kAngleBearing:
      FormatBearing(out, a, precision);
      break;
    default:
      FormatFixed(out, a, 1, precision);
      out += DegreeSign();
      break;
  }
}
