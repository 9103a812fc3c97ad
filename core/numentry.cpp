/*
 * Reads typed numbers, fractions, feet and inches, angles and bearings, and checks them against a
 * range. ParsePlainNumber handles one number or quotient, ReadMarkedValue builds marked values
 * from such parts, and ParseAngleOrLength adds compass letters, grads and radians.
 * ParseNumericEntry drives a whole entry field: it cleans the text, tries a direct reading for
 * angles, otherwise passes an expression through the evaluator, then limits, scales and writes
 * back. Marks and letters are matched in upper case, so the text is raised before they are looked
 * for.
 */
#include "core/numentry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/dataconvert.h"
#include "core/entitytypes.h"
#include "core/format.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/stringtable.h"
#include "platform/dialogs/textwindow.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr unsigned kAngleFlags = kEntryAngle | kEntryAngleAlt;
// Printed decimals are limited so a wild precision cannot make huge texts.
constexpr int kMaxPrintPrecision = 340;
// Upper bound of the single steps of range wrapping.
constexpr int kMaxWrapSteps = 10000;

const char kDegreeSignUtf8[] = "\xC2\xB0";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCompass(char c) { return c == 'E' || c == 'N' || c == 'W' || c == 'S'; }

// Bytes above 127 are left alone, so a degree sign gets through to RemoveTrailingDegreeSign.
void ToUpperAscii(std::string& s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// What sscanf "%lg %s" makes of a text: the number of fields (0 to 2), the
// number and the blank-delimited word after it.
int ReadNumberAndWord(std::string_view text, double* number, std::string_view* word) {
  // strtod needs a terminated string, hence the copy; the word is handed back as a view into the
  // caller's text at the same offset, since the copy dies here.
  std::string copy(text);
  const char* s = copy.c_str();
  while (IsSpace(*s)) ++s;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s) return 0;
  *number = v;
  const char* p = end;
  while (IsSpace(*p)) ++p;
  if (*p == '\0') return 1;
  const char* w = p;
  while (*p != '\0' && !IsSpace(*p)) ++p;
  const std::size_t offset = static_cast<std::size_t>(w - copy.c_str());
  *word = text.substr(offset, static_cast<std::size_t>(p - w));
  return 2;
}

// The base angle of a compass letter (east 0, counter-clockwise).
double CompassBase(char c) {
  switch (c) {
    case 'N': return 90.0;
    case 'W': return 180.0;
    case 'S': return 270.0;
    default: return 0.0;
  }
}

// Sign of a bearing from its first to its last letter; 0 for pairs that are
// no bearing (opposite or equal letters).
int BearingSign(char first, char last) {
  // The sign is positive when the last letter lies a quarter turn counter-clockwise from the
  // first: E to N turns left, N to E turns right.
  auto is = [&](char a, char b) { return first == a && last == b; };
  if (is('E', 'N') || is('N', 'W') || is('S', 'E') || is('W', 'S')) return 1;
  if (is('E', 'S') || is('N', 'E') || is('S', 'W') || is('W', 'N')) return -1;
  return 0;
}

std::size_t Find(const std::string& s, char c) { return s.find(c); }
constexpr std::size_t npos = std::string::npos;

// The number in s[from, to), read by ParsePlainNumber.
bool ReadPart(const std::string& s, std::size_t from, std::size_t to, double* out) {
  // Without this test the unsigned to - from would wrap and the part would run to the end of the
  // text.
  if (to < from) return false;
  return ParsePlainNumber(std::string_view(s).substr(from, to - from), out) != 0;
}

// Feet and inches, or degrees, minutes and seconds, of a trimmed upper-case
// text. *isFeet tells which form was read (a feet form takes no bearing).
bool ReadMarkedValue(const std::string& t, unsigned flags, double* out, bool* isFeet) {
  *isFeet = false;
  const std::size_t feet = Find(t, '\'');
  const std::size_t inch = Find(t, '"');
  const std::size_t deg = Find(t, 'D');
  const std::size_t min = Find(t, 'M');
  const std::size_t sec = Find(t, 'S');
  for (std::size_t m : {feet, inch, deg, min, sec}) {
    if (m == 0) return false;
  }
  if (min != npos && deg != npos && min < deg) return false;
  if (sec != npos && ((deg != npos && sec < deg) || (min != npos && sec < min))) return false;

  // The sign is written once but applies to each part: "-5D30M" must give -5 - 0.5 = -5.5, not
  // -4.5. When the inches, minutes or seconds come first, they carry the sign in their own number
  // and are not negated again.
  const bool negative = !t.empty() && t[0] == '-';
  if (feet != npos || inch != npos) {
    if (!(flags & kEntryFeetInches)) return false;
    *isFeet = true;
    double f = 0.0;
    double i = 0.0;
    if (feet != npos && !ReadPart(t, 0, feet, &f)) return false;
    if (inch != npos) {
      std::size_t from = feet != npos && feet < inch ? feet + 1 : 0;
      if (!ReadPart(t, from, inch, &i)) return false;
      if (negative && feet != npos) i = -i;
    }
    *out = f + i / 12.0;
    return true;
  }
  if (deg == npos && min == npos && sec == npos) return ParsePlainNumber(t, out) != 0;

  double d = 0.0, m = 0.0, s = 0.0;
  if (deg != npos && !ReadPart(t, 0, deg, &d)) return false;
  if (min != npos) {
    std::size_t from = deg != npos ? deg + 1 : 0;
    if (!ReadPart(t, from, min, &m)) return false;
    if (negative && deg != npos) m = -m;
  }
  if (sec != npos) {
    std::size_t from = min != npos ? min + 1 : (deg != npos ? deg + 1 : 0);
    if (!ReadPart(t, from, sec, &s)) return false;
    if (negative && (deg != npos || min != npos)) s = -s;
  }
  *out = d + m / 60.0 + s / 3600.0;
  return true;
}

// The range check of an entry; false when x is rejected.
bool LimitToRange(double x, double lo, double hi, int wrap, double* result) {
  // NaN would pass both comparisons below, so it is turned away first.
  if (!std::isfinite(x)) return false;
  if (!wrap) {
    if (x < lo || x > hi) return false;
    *result = x;
    return true;
  }
  // A range that ends at 0 has no turn on that side, so values beyond it become 0. This also keeps
  // the divisions below from dividing by 0.
  if ((lo == 0.0 && x < 0.0) || (hi == 0.0 && x > 0.0)) {
    *result = 0.0;
    return true;
  }
  // Takes off whole multiples of a positive hi at once and leaves the rest to the single steps.
  // With 0 to 360, 1000 loses floor(640 / 360) = 1 turn here and one more below, ending at 280.
  if (x > hi) x -= hi * std::floor(std::fabs(x - hi) / std::fabs(hi));
  if (x < lo) x += lo * std::floor(std::fabs(lo - x) / std::fabs(lo));
  int steps = 0;
  while (x > hi && steps++ < kMaxWrapSteps) x -= std::fabs(hi);
  while (x < lo && steps++ < kMaxWrapSteps) x += std::fabs(lo);
  // Values so large that the steps cannot bring them back are refused, and
  // so are those the steps of a narrow range carry past its other end.
  if (!std::isfinite(x) || steps >= kMaxWrapSteps || x < lo || x > hi) return false;
  *result = x;
  return true;
}

std::string PrintValue(int precision, double value) {
  return StringPrintf("%.*f", std::clamp(precision, 0, kMaxPrintPrecision), value);
}

// True when `format` has exactly two conversions, each "%.<digits>lf" or
// "%.<digits>f" (and "%%" only otherwise): safe to fill with two doubles.
bool IsTwoDoubleFormat(const std::string& format) {
  int conversions = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    if (j < format.size() && format[j] == '.') {
      ++j;
      while (j < format.size() && IsDigit(format[j])) ++j;
    }
    if (j < format.size() && format[j] == 'l') ++j;
    if (j >= format.size() || format[j] != 'f') return false;
    ++conversions;
    i = j;
  }
  return conversions == 2;
}

void ShowRangeMessage(platform::MessageBoxPresenter* messages, double lo, double hi, int precision) {
  if (!messages) return;
  const bool whole = precision == 0;
  std::string format = platform::ResString(whole ? 64054 : 64055);
  // The text becomes a printf format, so anything but two double conversions, an empty string
  // included, is replaced by the built-in wording.
  if (!IsTwoDoubleFormat(format)) {
    format = whole ? "Please enter a number between %.0lf and %.0lf" : "Please enter a number between %.3lf and %.3lf";
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::string message = StringPrintf(format.c_str(), lo, hi);
#pragma GCC diagnostic pop
  messages->Show(message, {}, platform::kMbOk);
}

// Removes a trailing degree sign (UTF-8, or the single Latin-1 byte).
void RemoveTrailingDegreeSign(std::string& t) {
  const std::size_t n = sizeof kDegreeSignUtf8 - 1;
  // The two-byte form ends in the same byte as the single one and must be tested first, or its
  // first byte would stay behind.
  if (t.size() >= n && t.compare(t.size() - n, n, kDegreeSignUtf8) == 0) {
    t.resize(t.size() - n);
  } else if (!t.empty() && static_cast<unsigned char>(t.back()) == 0xB0) {
    t.pop_back();
  }
}

}  // namespace

int ParsePlainNumber(std::string_view text, double* value) {
  double number = 0.0;
  std::string_view word;
  const int fields = ReadNumberAndWord(text, &number, &word);
  if (fields == 1) {
    *value = number;
    return 1;
  }
  // Two fields pass only as a quotient: "3/4" splits into 3 and "/4" and gives 0.75, while "3/ 4"
  // leaves a lone "/" and fails. On failure *value stays as it was.
  if (fields != 2) return 0;
  std::string w(word);
  TrimSpaces(w);
  if (w.empty() || w[0] != '/') return 0;
  double divisor = 0.0;
  std::string_view rest;
  if (ReadNumberAndWord(std::string_view(w).substr(1), &divisor, &rest) != 1 || divisor == 0.0) return 0;
  *value = number / divisor;
  return 1;
}

// Tests go from the most specific form to the general one. A final S can mean south or seconds, so
// a bearing needs a compass letter at both ends. *value is 0 after a failure.
int ParseAngleOrLength(std::string_view text, double* value, unsigned flags, const NumberSettings& settings) {
  *value = 0.0;
  std::string t(text);
  TrimSpaces(t);
  ToUpperAscii(t);
  if (t.empty()) return 0;
  const bool angles = (flags & kAngleFlags) != 0;
  const char first = t.front();
  const char last = t.back();

  if (t.size() == 1 && IsCompass(first)) {
    if (!angles) return 0;
    *value = CompassBase(first);
    return 1;
  }

  if (t.size() >= 2 && IsCompass(first) && IsCompass(last)) {
    const int sign = BearingSign(first, last);
    if (sign == 0 || !angles) return 0;
    std::string middle = t.substr(1, t.size() - 2);
    TrimSpaces(middle);
    double v = 0.0;
    bool isFeet = false;
    if (!ReadMarkedValue(middle, flags, &v, &isFeet)) return 0;
    if (isFeet) {
      *value = v;
      return 1;
    }
    // "N30E" gives 90 - 30 = 60. With the geographic switch that becomes 450 - 60 = 390, less a
    // turn, 30.
    double result = sign * v + CompassBase(first);
    if (settings.geographicAngle) {
      result = 450.0 - result;
      if (result >= 360.0) result -= 360.0;
    }
    *value = result;
    return 1;
  }

  if (last == 'G' || last == 'R') {
    if (!angles) return 0;
    double v = 0.0;
    if (!ParsePlainNumber(std::string_view(t).substr(0, t.size() - 1), &v)) return 0;
    *value = last == 'G' ? v * 180.0 / 200.0 : v * 180.0 / kPi;
    return 1;
  }

  double v = 0.0;
  bool isFeet = false;
  if (!ReadMarkedValue(t, flags, &v, &isFeet)) return 0;
  *value = v;
  return 1;
}

// Rewrites marked terms as plain feet for the evaluator, from right to left: 5'6 first gains its
// inch mark, then 6" becomes +5.000000e-01 and 5' becomes 5.000000e+00, together 5.5. A lone
// leading minus is set aside and put around the whole, since -5+0.5 would give -4.5.
void ExpandFeetInchTerms(std::string& text) {
  bool negative = false;
  if (!text.empty() && text[0] == '-' && text.find('+') == npos && text.find('-', 1) == npos) {
    text.erase(0, 1);
    negative = true;
  }
  // A number right after a feet mark is its inches (5'6 is 5 feet 6
  // inches): it gets its inch mark, wherever it stands in the expression.
  for (std::size_t at = text.find('\''); at != npos; at = text.find('\'', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && (IsDigit(text[end]) || text[end] == '.')) ++end;
    if (end > at + 1 && (end == text.size() || text[end] != '"')) text.insert(end, 1, '"');
  }

  for (;;) {
    // Each pass replaces the last mark by text without marks, so the loop ends.
    const std::size_t f = text.rfind('\'');
    const std::size_t i = text.rfind('"');
    std::size_t mark = f == npos ? i : (i == npos ? f : std::max(f, i));
    if (mark == npos || mark == 0) break;
    std::size_t start = mark;
    while (start > 0 && (IsDigit(text[start - 1]) || text[start - 1] == '.')) --start;
    double v = 0.0;
    // Feet and inches read the same whatever the settings.
    if (!ParseAngleOrLength(std::string_view(text).substr(start, mark + 1 - start), &v, kEntryFeetInches,
                            NumberSettings{}))
      break;
    std::string replacement = StringPrintf("%e", v);
    if (start > 0) {
      const char before = text[start - 1];
      if (before != '*' && before != '+' && before != '-' && before != '/') replacement.insert(0, "+");
    }
    text.replace(start, mark + 1 - start, replacement);
  }
  if (negative) text = "-(" + text + ")";
}

// Returns 1 for an accepted entry and 0 when the default d was used instead. Some early exits also
// return 1: no value pointer, the write-window flag without a window, and a lone ".".
int ParseNumericEntry(const NumericEntryContext& context, platform::TextWindow* window, double lo, double hi,
                      double* value, double d, int wrap, double k, int p, unsigned f, std::string* buffer) {
  const NumberSettings& settings = context.settings;
  if (p == kEntryCoordPrecision) p = settings.coordPrec;
  else if (p == kEntryAnglePrecision) p = settings.anglePrec;
  // A zero or broken scale would turn every value into inf or nan.
  if (k == 0.0 || !std::isfinite(k)) k = 1.0;
  d = std::min(d, hi);
  d = std::max(d, lo);

  if ((f & kEntryWriteWindow) && !window) {
    if (value) *value = d;
    return 1;
  }
  if (!value) {
    if (window) window->SetText(PrintValue(p, d / k));
    return 1;
  }

  std::string t;
  if (window) {
    t = window->GetText().substr(0, kEntryMaxChars);
  } else if (buffer) {
    t = buffer->substr(0, kEntryMaxChars);
    f &= ~static_cast<unsigned>(kEntryWriteWindow);
  } else {
    *value = d;
    return 0;
  }

  double x = 0.0;
  bool haveValue = false;
  TrimSpaces(t);
  if (t.empty()) {
    // Empty text takes the default without a message, though the call still returns 0.
    f &= ~static_cast<unsigned>(kEntryShowRange);
  } else {
    ToUpperAscii(t);
    const std::size_t colon = t.find(':');
    if (colon != npos) t.erase(0, colon + 1);
    // A lone point leaves *value, window and buffer untouched.
    if (t == ".") return 1;
    RemoveTrailingDegreeSign(t);

    // Feet entries always go on to the evaluator. Angle entries are read directly first, so a
    // bearing such as N30E is taken before it could be treated as an expression.
    if (f & kEntryFeetInches) {
      ExpandFeetInchTerms(t);
    } else if (f & kAngleFlags) {
      haveValue = ParseAngleOrLength(t, &x, f, settings) != 0;
    }
    if (!haveValue) {
      // An entry without brackets is wrapped whole, so that the entire text is handed over as one
      // bracketed expression.
      if (t.find('[') == npos) t = "[" + t + "]";
      CDataConvert evaluator(context.document);
      evaluator.EvaluateBrackets(t, p);
      if (f & kEntryPlainNumber) {
        haveValue = std::sscanf(t.c_str(), "%lf", &x) == 1;
      } else {
        haveValue = ParseAngleOrLength(t, &x, f, settings) != 0;
      }
    }
  }

  double result = 0.0;
  // The limits apply to the number as typed, before k scales it.
  const bool accepted = haveValue && LimitToRange(x, lo, hi, wrap, &result);
  if (accepted) {
    result *= k;
  } else {
    result = d;
    if (f & kEntryShowRange) {
      ShowRangeMessage(context.messages, lo, hi, p);
      if (window) window->FocusAndSelectAll();
    }
  }

  // A window shows typed units, a buffer the scaled value: with k 25.4 and one decimal, an entry
  // of 2 puts 2.0 back in a window but 50.8 in a buffer.
  if (window && (f & kEntryWriteWindow)) {
    window->SetText(PrintValue(p, result / k));
  } else if (buffer && (f & kEntryWriteText)) {
    *buffer = PrintValue(p, result);
  }
  *value = result;
  return accepted ? 1 : 0;
}
