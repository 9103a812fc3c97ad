// The built-in functions of the macro language.

#include <cmath>
#include <cstring>

#include "core/plane.h"
#include "macro/conversions.h"
#include "macro/evaluator.h"

namespace macro {

namespace {

// The language's own value of pi and its degree factors.
constexpr double kPi = 3.1415926535898;
// 180 divided by pi to full double precision, used for kAngle alone; the other conversions go
// through the shorter kPi.
constexpr double kAngleFactor = 57.295779513082195;

double Radians(double degrees) { return degrees * kPi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / kPi; }

// The values arrive as plain integers in ApplyBuiltinFunction, so a name inserted in the middle
// would shift the codes after it. The second group starts at 50 and holds the functions that
// return text, besides kVolume, which returns a number.
enum Code : int {
  kAbs = 1, kAcos, kArea, kAsc, kAsin, kAtan, kCos, kCvs, kEof, kErr, kExist, kExp, kHcos, kHsin, kHtan,
  kInstr, kInt, kLen, kLength, kLn, kLog, kOdd, kRound, kScreenX, kScreenY, kSgn, kSin, kSqr, kSqrt, kSys,
  kTan, kTrunc, kVal, kAngle, kLayer,
  kChr = 50, kLeft, kMid, kMks, kRight, kString, kSysString, kVolume,
};

}  // namespace

// Returns true when the result is in text and false when it is in number. False therefore does not
// mean failure: a bad argument is reported through RaiseError.
bool ApplyBuiltinFunction(EvaluatorContext& context, int code, std::span<const double> numbers,
                          std::span<const CountedString* const> texts, double& number, CountedString& text) {
  // Functions of one number take the last one given; those of several read them by position
  // through arg, where a missing one counts as 0.
  const double x = numbers.empty() ? 0.0 : numbers.back();
  const int n = TruncToInt(x);
  const std::string_view s = texts.empty() ? std::string_view() : texts[0]->view();
  const std::string_view s2 = texts.size() > 1 ? texts[1]->view() : std::string_view();
  auto arg = [&](std::size_t i) { return i < numbers.size() ? numbers[i] : 0.0; };
  auto invalid = [&]() {
    context.RaiseError(kErrFunctionArgument);
    number = 0.0;
    return false;
  };
  // Both results are reset first, so a case that returns early leaves 0 or an empty text.
  number = 0.0;
  text.clear();
  switch (code) {
    case kAbs: number = std::fabs(x); return false;
    // Zero counts as positive here and gives 1.
    case kSgn: number = x >= 0.0 ? 1.0 : -1.0; return false;
    case kInt:
    // Cuts toward zero on both sides: 2.7 gives 2 and -2.7 gives -2.
    case kTrunc: number = x > 0.0 ? std::floor(x) : -std::floor(-x); return false;
    // Halves go up, not away from zero: 2.5 gives 3, but -2.5 gives -2.
    case kRound: number = std::floor(x + 0.5); return false;
    case kOdd: {
      const double a = std::fabs(x);
      // Keeps the units digit only: 13.7 less 10 leaves 3.7, cut to 3, which is odd. The sign and
      // the fraction do not count.
      const double units = std::trunc(a - std::floor(a / 10.0) * 10.0);
      number = std::fmod(units, 2.0) == 1.0 ? 1.0 : 0.0;
      return false;
    }
    case kSqr: number = x * x; return false;
    case kSqrt:
      if (x < 0.0) return invalid();
      number = std::sqrt(x);
      return false;
    case kExp: number = std::exp(x); return false;
    case kLn:
      // Written as a negation so that a value that is not a number is refused too.
      if (!(x > 0.0)) return invalid();
      number = std::log(x);
      return false;
    case kLog:
      if (!(x > 0.0)) return invalid();
      number = std::log10(x);
      return false;
    case kSin: number = std::sin(Radians(x)); return false;
    case kCos: number = std::cos(Radians(x)); return false;
    case kTan: number = std::tan(Radians(x)); return false;
    case kAsin:
    case kAcos: {
      double v = x;
      // Unlike the other refusals, this one raises the error and goes on with 0, so the arc cosine
      // still returns about 90.
      if (std::fabs(v) > 1.0 || std::isnan(v)) {
        context.RaiseError(kErrFunctionArgument);
        v = 0.0;
      }
      number = Degrees(code == kAsin ? std::asin(v) : std::acos(v));
      return false;
    }
    case kAtan: number = Degrees(std::atan(x)); return false;
    // The hyperbolic functions take degrees as well, so 180 is evaluated at about pi.
    case kHsin: number = std::sinh(Radians(x)); return false;
    case kHcos: number = std::cosh(Radians(x)); return false;
    case kHtan: number = std::tanh(Radians(x)); return false;
    case kAngle: {
      double angle = 0.0;
      VectorAngle(arg(0), arg(1), &angle);
      number = angle * kAngleFactor;
      return false;
    }
    case kLen: number = static_cast<double>(s.size()); return false;
    // Read as unsigned, so characters above 127 give 128 to 255 and not negative numbers.
    case kAsc: number = s.empty() ? 0.0 : static_cast<unsigned char>(s[0]); return false;
    case kInstr: {
      // An empty search text is found at position 1, even in an empty text.
      if (s2.empty()) {
        number = 1.0;
        return false;
      }
      const std::size_t at = s.find(s2);
      // Positions count from 1, which leaves 0 for not found: "l" in "hello" gives 3.
      number = at == std::string_view::npos ? 0.0 : static_cast<double>(at + 1);
      return false;
    }
    case kVal: number = context.Val(s); return false;
    case kCvs: {
      // Zeros fill in for a text shorter than 8 bytes; of a longer one only the first 8 count.
      unsigned char bytes[8] = {};
      if (!s.empty()) std::memcpy(bytes, s.data(), s.size() < 8 ? s.size() : 8);  // CVS(5): no text at all
      std::memcpy(&number, bytes, 8);
      return false;
    }
    case kExist: number = context.FileExists(s) ? 1.0 : 0.0; return false;
    case kSys: number = context.SystemValue(n); return false;
    case kErr: number = context.ErrorValue(); return false;
    case kEof: {
      const int flag = context.EndOfFile(n);
      if (flag < 0) return invalid();
      number = flag;
      return false;
    }
    case kLayer: {
      if (n < 0 || n > 255) return invalid();
      if (!context.LayerState(n, number)) return invalid();
      return false;
    }
    case kArea: number = context.EntityArea(n); return false;
    case kLength: number = context.EntityLength(n); return false;
    case kScreenX:
    case kScreenY: {
      double sx = 0.0;
      double sy = 0.0;
      if (!context.ScreenPoint(arg(0), arg(1), arg(2), sx, sy)) return invalid();
      number = code == kScreenX ? sx : sy;
      return false;
    }
    case kVolume: {
      // Number 0 gives volume 0 without an error and without asking the context.
      if (n == 0) return false;
      if (!context.SolidVolume(n, number)) return invalid();
      return false;
    }
    case kChr: {
      // A code outside 0 to 255 still yields one character, the zero byte, so the length is 1.
      const char c = (n < 0 || n > 255) ? '\0' : static_cast<char>(n);
      text.Assign(std::string_view(&c, 1));
      return true;
    }
    case kMks: {
      // The double's own bytes become the text, in the machine's byte order; kCvs turns them back
      // into the same number.
      char bytes[8];
      std::memcpy(bytes, &x, 8);
      text.Assign(std::string_view(bytes, 8));
      return true;
    }
    case kLeft: {
      const std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
      text.Assign(s.substr(0, count));
      return true;
    }
    case kRight: {
      if (n < 0) return true;
      const auto count = static_cast<std::size_t>(n);
      // The comparison comes first because the subtraction would wrap around for a count larger
      // than the text.
      text.Assign(count >= s.size() ? s : s.substr(s.size() - count));
      return true;
    }
    case kMid: {
      // The start counts from 1 and the second number is the length: 3 and 2 on "abcdef" give
      // "cd". A start below 1 is taken as 1, and without a length the rest is returned.
      int start = TruncToInt(arg(0));
      if (start < 1) start = 1;
      const auto from = static_cast<std::size_t>(start - 1);
      if (from >= s.size()) return true;
      if (numbers.size() < 2) {
        text.Assign(s.substr(from));
        return true;
      }
      const int count = TruncToInt(arg(1));
      if (count <= 0) return true;
      text.Assign(s.substr(from, static_cast<std::size_t>(count)));
      return true;
    }
    case kString: {
      if (n <= 0 || s.empty()) return true;
      // The length test ends the loop once the text is full, however large n is: "ab" 200 times
      // stops after 128 rounds, the last adding only "a".
      for (int i = 0; i < n && text.size() < kMaxTextLength; ++i) text.Append(s);
      return true;
    }
    case kSysString: context.SystemString(n, text); return true;
    default: return false;  // no such function: 0
  }
}

}  // namespace macro
