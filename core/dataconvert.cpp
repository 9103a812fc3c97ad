/*
 * Evaluates arithmetic expressions held as text, with comparisons and with trigonometric functions
 * that work in degrees. Evaluate clears the object's state, has Tokenize split the whole text into
 * parallel arrays of types and numbers, and then runs a four-state parser over them with a value
 * stack and an operator stack. Operators are applied as soon as precedence allows. A division by
 * zero does not stop an evaluation: it is recorded through SetError and the work goes on with a
 * substitute value, so a zero return alone does not mean the arithmetic succeeded.
 * EvaluateBrackets replaces the [..] parts of a text by their values and evaluates what results.
 */
#include "core/dataconvert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/plane.h"
#include "core/saturate.h"

namespace {

constexpr double kPi = 3.1415926535898;
// 180 / kPi to within rounding, using the 13-decimal kPi above; changing one without the other
// would put ANGLE on a different scale from ATAN.
constexpr double kDegreesPerRadian = 57.295779513082195;

// Operator-stack characters that are no operator of the text.
constexpr char kUnaryMinus = '~';
// Lives on the operator stack only; in the text a "#" starts a hash number, so the two meanings
// never meet.
constexpr char kUnaryPlus = '#';
constexpr char kOpen = '(';
// Stands for a pair of comparison characters other than <=, <> and >=; it binds loosest of the
// operators and yields 0.
constexpr char kBlankComparison = ' ';

// A code of 0 must stay unused: LookupFunction returns it for an unknown name, and the operator
// stack uses it for a parenthesis that belongs to no function.
struct FunctionEntry {
  const char* name;
  int code;
};

// Names are compared whole, in upper case.
constexpr FunctionEntry kFunctions[] = {
    {"ABS", 1},   {"ACOS", 2},  {"AREA", 3},   {"ASC", 4},   {"ASIN", 5},
    {"ATAN", 6},  {"COS", 7},   {"CVS", 8},    {"EXP", 12},  {"HCOS", 13},
    {"HSIN", 14}, {"HTAN", 15}, {"INT", 17},   {"LN", 20},   {"LOG", 21},
    {"ODD", 22},  {"ROUND", 23}, {"SGN", 26},  {"SIN", 27},  {"SQR", 28},
    {"SQRT", 29}, {"TAN", 31},  {"TRUNC", 32}, {"VAL", 33},  {"ANGLE", 34},
};
// Must match the code of ANGLE in kFunctions; CloseParenthesis uses it to expect two arguments
// instead of one.
constexpr int kAngleFunction = 34;
constexpr std::size_t kMaxNameChars = 15;

// A higher number binds tighter. The signs stand above "^", so a sign is applied to its operand
// before the power is taken.
int Precedence(char op) {
  switch (op) {
    case kUnaryMinus:
    case kUnaryPlus:
      return 7;
    case '^':
      return 6;
    case '*':
    case '/':
    case '\\':
      return 5;
    case '+':
    case '-':
      return 4;
    case '<':
    case '=':
    case '>':
    case 'L':
    case 'N':
    case 'G':
      return 3;
    default:  // '(' and the blank comparison
      return 0;
  }
}

// Plain ASCII ranges, so the locale has no say and a char with a negative value is simply no
// match.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsExponentLetter(char c) { return c == 'D' || c == 'E' || c == 'd' || c == 'e'; }
bool IsComparisonChar(char c) { return c == '<' || c == '=' || c == '>'; }
bool IsOperatorChar(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '\\' || c == '^'; }
// Strings and hash numbers can be pushed as operands but are not numeric, so an operator or
// function that meets one fails, as does an expression that consists of one alone.
bool IsNumericKind(int kind) {
  return kind == CDataConvert::kTokNumber || kind == CDataConvert::kTokFunction;
}

char ComparisonPairCode(char first, char second) {
  if (first == '<' && second == '=') return 'L';
  if (first == '<' && second == '>') return 'N';
  if (first == '>' && second == '=') return 'G';
  return kBlankComparison;
}

// Truncates toward zero into the 32-bit range (values beyond it saturate).
std::int64_t TruncateToInt32(double x) { return SaturateToInt32(x); }

// Scans a number starting at text[i] (a digit or "."). Returns the index after
// it, or 0 when it is malformed or too long; *value gets the number.
std::size_t ScanNumber(std::string_view text, std::size_t i, double* value) {
  // A sign in front is not part of the number; the parser treats it as an operator. 0 can serve as
  // the failure value because a successful scan has passed at least one digit.
  const std::size_t start = i;
  std::size_t n = text.size();
  bool digits = false;
  while (i < n && IsDigit(text[i])) { ++i; digits = true; }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) { ++i; digits = true; }
    if (i < n && text[i] == '.') return 0;  // a second "."
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." alone does not.
  if (!digits) return 0;
  if (i < n && IsExponentLetter(text[i])) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    // An exponent letter must be followed by digits, so "2E" makes the whole number malformed
    // instead of ending it before the letter.
    if (j >= n || !IsDigit(text[j])) return 0;
    while (j < n && IsDigit(text[j])) ++j;
    i = j;
  }
  // Keeps the copy below within buf, which has one more place for the terminator.
  if (i - start > CDataConvert::kMaxNumberChars) return 0;
  char buf[CDataConvert::kMaxNumberChars + 1];
  std::memcpy(buf, text.data() + start, i - start);
  buf[i - start] = '\0';
  for (std::size_t k = 0; k < i - start; ++k) {
    // strtod does not know "D" as an exponent letter; "1D3" becomes "1e3" and reads as 1000.
    if (buf[k] == 'D' || buf[k] == 'd') buf[k] = 'e';
  }
  *value = std::strtod(buf, nullptr);
  return i;
}

// The value of function `code` at x (ANGLE takes x = dx and y = dy). False
// for the functions that compute nothing.
bool ComputeFunction(int code, double x, double y, double* result, bool* domainError) {
  *domainError = false;
  switch (code) {
    case 1: *result = std::fabs(x); return true;
    case 2:
    case 5:
      // Outside -1 to 1 the function is computed for 0 instead, so ACOS(2) gives 90 along with the
      // domain error.
      if (std::fabs(x) > 1.0) {
        x = 0.0;
        *domainError = true;
      }
      *result = (code == 2 ? std::acos(x) : std::asin(x)) * 180.0 / kPi;
      return true;
    case 6: *result = std::atan(x) * 180.0 / kPi; return true;
    case 7: *result = std::cos(x * kPi / 180.0); return true;
    case 12: *result = std::exp(x); return true;
    case 13: *result = std::cosh(x * kPi / 180.0); return true;
    case 14: *result = std::sinh(x * kPi / 180.0); return true;
    case 15: *result = std::tanh(x * kPi / 180.0); return true;
    // Fractions are dropped toward zero, so -2.7 gives -2.
    case 17: *result = static_cast<double>(TruncateToInt32(x)); return true;
    case 20:
    case 21:
      if (x <= 0.0) {
        *result = 0.0;
        *domainError = true;
      } else {
        *result = code == 20 ? std::log(x) : std::log10(x);
      }
      return true;
    case 22: {
      double a = std::fabs(x);
      // Only the last whole digit decides: for -27.8, a is 27.8, units is 7 and the result is 1.
      double units = std::trunc(a - 10.0 * std::floor(a / 10.0));
      *result = std::fabs(std::fmod(units, 2.0));
      return true;
    }
    // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    case 23: *result = std::floor(x + 0.5); return true;
    // Zero counts as positive and gives 1.
    case 26: *result = x >= 0.0 ? 1.0 : -1.0; return true;
    case 27: *result = std::sin(x * kPi / 180.0); return true;
    case 28: *result = x * x; return true;
    case 29:
      if (x < 0.0) {
        *result = 0.0;
        *domainError = true;
      } else {
        *result = std::sqrt(x);
      }
      return true;
    case 31: *result = std::tan(x * kPi / 180.0); return true;
    case kAngleFunction: {
      double angle = 0.0;
      VectorAngle(x, y, &angle);
      *result = angle * kDegreesPerRadian;
      return true;
    }
    default:  // AREA, ASC, CVS, TRUNC, VAL: recognised, but nothing to compute
      return false;
  }
}

}  // namespace

CDataConvert::CDataConvert(CHALVDoc* document) : m_pDocument(document) {}

std::unique_ptr<CDataConvert> CDataConvert::CreateObject() { return std::make_unique<CDataConvert>(); }

const CDataConvert::RuntimeClass& CDataConvert::GetRuntimeClass() {
  // Static, so the returned reference stays valid after the call.
  static constexpr RuntimeClass kClass{"CDataConvert", &CDataConvert::CreateObject};
  return kClass;
}

// Evaluate calls this first, which also drops the error recorded by the previous evaluation. A
// caller that evaluates several texts must therefore check for arithmetic errors after each one.
void CDataConvert::ClearState() {
  m_nTokens = 0;
  m_nTypeTop = 0;
  m_nOperatorTop = 0;
  m_nValueTop = 0;
  m_nSyntaxState = 1;
  m_nTokenType = 0;
  m_szOperators[0] = '\0';
  m_nError = 0;
}

// Characters beyond kMaxOperatorChars are dropped silently; evaluation does not suffer, since the
// parser reads the token arrays and not this string.
void CDataConvert::AppendOperatorChar(char c) {
  std::size_t len = std::strlen(m_szOperators);
  if (len < static_cast<std::size_t>(kMaxOperatorChars)) {
    m_szOperators[len] = c;
    m_szOperators[len + 1] = '\0';
  }
}

// Expects the name already in upper case, as Tokenize passes it. The code is returned and, if code
// is not null, stored there too; 0 means no match.
int CDataConvert::LookupFunction(std::string_view name, int* code) {
  int found = 0;
  for (const FunctionEntry& f : kFunctions) {
    if (name == f.name) {
      found = f.code;
      break;
    }
  }
  if (code) *code = found;
  return found;
}

// Both arrays need room for kMaxTokens entries. What numbers holds depends on the type: the value
// of a number, the code of a function, the character of an operator, or 0 for a string or the end
// token. On failure the count of tokens read so far is returned and *error is set.
int CDataConvert::Tokenize(std::string_view text, int* error, double* numbers, int* types) {
  int count = 0;
  *error = 0;
  auto add = [&](int type, double number) {
    if (count >= kMaxTokens) {
      *error = kResultTooManyTokens;
      return false;
    }
    types[count] = type;
    numbers[count] = number;
    ++count;
    return true;
  };
  auto fail = [&](int code) {
    *error = code;
    return count;
  };

  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    char c = text[i];
    if (c == ' ') {
      while (i < n && text[i] == ' ') ++i;
      // Only trailing blanks produce an end token; a text that ends right after its last token has
      // none, so the parser must also cope with simply running out of tokens.
      if (i == n && !add(kTokEnd, 0.0)) return count;
      continue;
    }
    if (IsDigit(c) || c == '.' || c == '#') {
      bool hash = c == '#';
      std::size_t from = hash ? i + 1 : i;
      double value = 0.0;
      std::size_t next = from < n ? ScanNumber(text, from, &value) : 0;
      if (next == 0) return fail(kResultBadCharacter);
      if (!add(hash ? kTokHashNumber : kTokNumber, value)) return count;
      i = next;
      continue;
    }
    if (IsLetter(c) || c == '_') {
      std::size_t start = i;
      while (i < n && IsNameChar(text[i])) ++i;
      bool stringName = i < n && text[i] == '$';
      if (stringName) ++i;
      std::size_t len = i - start;
      int code = 0;
      // Longer names skip the lookup, which keeps the copy within upper; code stays 0 and they are
      // refused as unknown.
      if (len <= kMaxNameChars) {
        char upper[kMaxNameChars + 1];
        for (std::size_t k = 0; k < len; ++k) {
          char ch = text[start + k];
          upper[k] = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
        }
        LookupFunction(std::string_view(upper, len), &code);
      }
      if (code == 0) return fail(kResultInvalid);
      if (!add(stringName ? kTokStringFunction : kTokFunction, code)) return count;
      continue;
    }
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          // A doubled quote inside a string does not close it. The string's characters are not
          // kept, only the fact that one stood here.
          if (i + 1 < n && text[i + 1] == '"') {
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        ++i;
      }
      if (!closed) return fail(kResultBadCharacter);
      if (!add(kTokString, 0.0)) return count;
      continue;
    }
    if (IsComparisonChar(c)) {
      // The two characters must be adjacent: "< =" gives two separate tokens, which the parser
      // then rejects.
      if (i + 1 < n && IsComparisonChar(text[i + 1])) {
        char pair = ComparisonPairCode(c, text[i + 1]);
        if (!add(kTokComparisonPair, pair)) return count;
        AppendOperatorChar(pair);
        i += 2;
      } else {
        if (!add(kTokComparison, c)) return count;
        AppendOperatorChar(c);
        ++i;
      }
      continue;
    }
    int type = 0;
    if (IsOperatorChar(c)) type = kTokOperator;
    else if (c == '(') type = kTokOpen;
    else if (c == ')') type = kTokClose;
    else if (c == ',') type = kTokComma;
    if (type == 0) return fail(kResultBadCharacter);  // also a "$" alone
    if (!add(type, c)) return count;
    AppendOperatorChar(c);
    ++i;
  }
  return count;
}

// Pops one operator and replaces its operands by the result. Returns nonzero only for a structural
// fault: an empty stack, an unclosed "(", or operands that are missing or not numeric. Arithmetic
// errors are recorded and still return 0.
int CDataConvert::ApplyOperator(EvalStacks& s, int* error) {
  *error = 0;
  if (s.opCount <= 0) {
    *error = kResultInvalid;
    return *error;
  }
  const char op = s.ops[--s.opCount];
  if (op == kOpen) {
    *error = kResultInvalid;
    return *error;
  }
  if (op == kUnaryMinus || op == kUnaryPlus) {
    if (s.valueCount < 1 || !IsNumericKind(s.kinds[s.valueCount - 1])) {
      *error = kResultInvalid;
      return *error;
    }
    double& h = s.values[s.valueCount - 1];
    if (op == kUnaryMinus) h = -h;
    s.kinds[s.valueCount - 1] = kTokNumber;
    return 0;
  }
  if (s.valueCount < 2 || !IsNumericKind(s.kinds[s.valueCount - 1]) ||
      !IsNumericKind(s.kinds[s.valueCount - 2])) {
    *error = kResultInvalid;
    return *error;
  }
  // The right operand lies on top. The left one's slot later takes the result, so a binary
  // operator shrinks the value stack by one.
  const double h = s.values[--s.valueCount];
  const double l = s.values[s.valueCount - 1];
  double r = 0.0;
  switch (op) {
    case '+': r = l + h; break;
    case '-': r = l - h; break;
    case '*': r = l * h; break;
    case '/':
      // The left operand stands as the result: 7/0 gives 7 with kErrDivideByZero recorded.
      if (h == 0.0) {
        r = l;
        SetError(kErrDivideByZero);
      } else {
        r = l / h;
      }
      break;
    case '\\': {
      // Both sides are truncated before dividing, so 7.9\2.9 is 7 / 2 = 3. The 64-bit type
      // matters: -2147483648 divided by -1 would overflow 32 bits.
      std::int64_t li = TruncateToInt32(l);
      std::int64_t hi = TruncateToInt32(h);
      if (hi == 0) {
        r = l;
        SetError(kErrDivideByZero);
      } else {
        r = static_cast<double>(li / hi);
      }
      break;
    }
    case '^':
      // A negative base is refused whatever the exponent: (-2)^2 leaves -2 and records
      // kErrNegativeBase.
      if (l >= 0.0) {
        r = std::pow(l, h);
      } else {
        r = l;
        SetError(kErrNegativeBase);
      }
      break;
    case '<': r = l < h ? 1.0 : 0.0; break;
    case '=': r = l == h ? 1.0 : 0.0; break;
    case '>': r = l > h ? 1.0 : 0.0; break;
    case 'L': r = l <= h ? 1.0 : 0.0; break;
    case 'G': r = l >= h ? 1.0 : 0.0; break;
    case 'N': r = l != h ? 1.0 : 0.0; break;
    default: r = 0.0; break;  // the blank comparison
  }
  s.values[s.valueCount - 1] = r;
  s.kinds[s.valueCount - 1] = kTokNumber;
  return 0;
}

bool CDataConvert::ApplyWhileAtLeast(EvalStacks& s, int precedence) {
  int err = 0;
  // "(" is tested by name because its precedence is 0; with a threshold of 0 the loop would
  // otherwise pop it and fail in ApplyOperator.
  while (s.opCount > 0 && s.ops[s.opCount - 1] != kOpen && Precedence(s.ops[s.opCount - 1]) >= precedence) {
    if (ApplyOperator(s, &err) != 0) return false;
  }
  return true;
}

bool CDataConvert::ApplyDownToOpen(EvalStacks& s) { return ApplyWhileAtLeast(s, 0); }

bool CDataConvert::CloseParenthesis(EvalStacks& s) {
  // An empty operator stack here means a ")" without its "(".
  if (!ApplyDownToOpen(s) || s.opCount == 0) return false;
  --s.opCount;  // the "("
  const int code = s.opFunction[s.opCount];
  if (code == 0) return true;
  // The function's code sits right below its arguments.
  const int mark = s.opValueMark[s.opCount];
  const int argCount = code == kAngleFunction ? 2 : 1;
  // The values above the mark are the arguments, so a wrong number of them is caught here.
  if (s.valueCount != mark + argCount) return false;
  for (int k = mark; k < s.valueCount; ++k) {
    if (!IsNumericKind(s.kinds[k])) return false;
  }
  double x = s.values[mark];
  double y = argCount == 2 ? s.values[mark + 1] : 0.0;
  double result = 0.0;
  bool domainError = false;
  if (!ComputeFunction(code, x, y, &result, &domainError)) return false;
  if (domainError) SetError(kErrDomain);
  s.valueCount = mark;
  // The result takes the slot of the function's code. In 2*ABS(-3) the values are 2, 1, -3 with
  // mark 2; the 3 overwrites the 1, leaving 2, 3 for the multiplication.
  s.values[mark - 1] = result;
  s.kinds[mark - 1] = kTokNumber;
  return true;
}

// Returns 0 with the result in *value, or an error code with *value set to 0; value and error may
// both be null. A token pushes at most one entry, so neither stack grows beyond the number of
// tokens.
int CDataConvert::Evaluate(std::string_view text, double* value, int /*mode*/, int* error) {
  ClearState();
  int localError = 0;
  int* err = error ? error : &localError;
  double numbers[kMaxTokens];
  int types[kMaxTokens];
  int tokError = 0;
  const int count = Tokenize(text, &tokError, numbers, types);
  m_nTokens = count;
  if (value) *value = 0.0;
  if (tokError != 0) {
    SetError(tokError == kResultTooManyTokens ? kErrTooManyTokens : kErrSyntax);
    *err = tokError;
    return *err;
  }

  EvalStacks s;
  // Stores the stack depths at the point of failure before giving up, and returns kResultInvalid
  // whichever error is recorded.
  auto invalid = [&](int recorded) {
    SetError(recorded);
    m_nOperatorTop = s.opCount;
    m_nValueTop = s.valueCount;
    m_nTypeTop = s.valueCount;
    if (value) *value = 0.0;
    *err = kResultInvalid;
    return *err;
  };
  auto pushValue = [&](double v, int kind) {
    s.values[s.valueCount] = v;
    s.kinds[s.valueCount] = kind;
    ++s.valueCount;
  };
  auto pushOp = [&](char op, int function) {
    s.ops[s.opCount] = op;
    s.opFunction[s.opCount] = function;
    // Remembers how many values lay below the "(", which is how CloseParenthesis finds the
    // arguments.
    s.opValueMark[s.opCount] = s.valueCount;
    ++s.opCount;
  };

  // State 1 expects an operand and allows a sign, 3 follows a sign, 2 follows a complete operand
  // and 4 follows a function name.
  int state = 1;
  for (int i = 0; i < count; ++i) {
    const int t = types[i];
    m_nTokenType = t;
    m_nSyntaxState = state;
    // Only operator and comparison tokens carry a character; numbers may be
    // any size.
    const bool carriesChar = t == kTokOperator || t == kTokComparison || t == kTokComparisonPair;
    const char ch = carriesChar ? static_cast<char>(numbers[i]) : '\0';
    const bool operand = t == kTokNumber || t == kTokString || t == kTokHashNumber;
    const bool function = t == kTokFunction || t == kTokStringFunction;
    if (state == 1 || state == 3) {
      if (t == kTokNumber || (state == 1 && operand)) {
        pushValue(numbers[i], t);
        state = 2;
      } else if (function) {
        pushValue(numbers[i], kTokFunction);
        state = 4;
      } else if (t == kTokOpen) {
        pushOp(kOpen, 0);
        state = 1;
      } else if (state == 1 && t == kTokOperator && (ch == '+' || ch == '-')) {
        // A sign is pushed without applying anything, since its operand is still to come: in 2*-3
        // the sign lies above "*" and is applied first, giving -6. State 3 takes no further sign,
        // so "--3" is an error.
        pushOp(ch == '-' ? kUnaryMinus : kUnaryPlus, 0);
        state = 3;
      } else if (state == 1 && t == kTokComma) {
        if (!ApplyDownToOpen(s)) return invalid(kErrOperands);
      } else {
        return invalid(kErrSyntax);
      }
      continue;
    }
    // States 2 and 4: an operand or a function name was read.
    if (t == kTokOperator || t == kTokComparison || t == kTokComparisonPair) {
      // Operators of equal precedence are applied before the new one is pushed, which makes them
      // group from the left: 8-3-2 is 5-2 = 3, and 2^3^2 is 8^2 = 64.
      if (!ApplyWhileAtLeast(s, Precedence(ch))) return invalid(kErrOperands);
      pushOp(ch, 0);
      state = 1;
    } else if (t == kTokClose) {
      if (!CloseParenthesis(s)) return invalid(kErrSyntax);
      state = 2;
    } else if (t == kTokComma) {
      // Finishes the argument before the comma, so that it is a single value when the next one is
      // pushed.
      if (!ApplyDownToOpen(s)) return invalid(kErrOperands);
      state = 1;
    } else if (t == kTokEnd) {
      break;
    } else if (state == 4 && t == kTokOpen) {
      pushOp(kOpen, static_cast<int>(s.values[s.valueCount - 1]));
      state = 1;
    } else {
      return invalid(kErrSyntax);
    }
  }
  m_nSyntaxState = state;
  if (state == 1 || state == 3) return invalid(kErrSyntax);

  int applyError = 0;
  while (s.opCount > 0) {
    // A "(" left open surfaces here, because ApplyOperator refuses to apply it.
    if (ApplyOperator(s, &applyError) != 0) return invalid(kErrSyntax);
  }
  m_nOperatorTop = s.opCount;
  m_nValueTop = s.valueCount;
  m_nTypeTop = s.valueCount;
  // More than one value remains after input such as "(1,2)", since a plain parenthesis does not
  // count its contents. The finite test rejects overflow, for instance from EXP(1000).
  if (s.valueCount != 1 || !IsNumericKind(s.kinds[0]) || !std::isfinite(s.values[0])) {
    return invalid(kErrSyntax);
  }
  if (value) *value = s.values[0];
  *err = 0;
  return 0;
}

namespace {

// The value as "%.15e" writes it (the same characters), without the
// formatted-output machinery: brackets are evaluated for every typed value.
int PrintScientific(char* out, std::size_t size, double value) {
  const std::to_chars_result r = std::to_chars(out, out + size, value, std::chars_format::scientific, 15);
  // to_chars writes no terminator, so callers must use the returned length.
  if (r.ec != std::errc()) return -1;
  return static_cast<int>(r.ptr - out);
}

}  // namespace

// A text without "[" is left as it is and accepted unevaluated. On failure the text may already be
// changed, because a bracket is removed before its result is checked. With 10+[2*3] the bracket
// becomes 6.000000000000000e+00 and the text ends as 1.600000000000000e+01.
bool CDataConvert::EvaluateBrackets(std::string& text, int /*precision*/) {
  if (text.size() > kMaxBracketText) return false;
  const bool hadBracket = text.find('[') != std::string::npos;
  std::size_t pos = 0;
  int error = 0;
  double value = 0.0;
  char printed[64];
  while ((pos = text.find('[', pos)) != std::string::npos) {
    // The first "]" closes the bracket, so nested brackets fail: the inner "[" reaches Tokenize,
    // which does not accept it. Without a "]" the bracket runs to the end of the text.
    std::size_t close = text.find(']', pos + 1);
    std::size_t innerEnd = close == std::string::npos ? text.size() : close;
    std::size_t partEnd = close == std::string::npos ? text.size() : close + 1;
    // The view points into text, so the evaluation has to finish before the erase below.
    int result = Evaluate(std::string_view(text).substr(pos + 1, innerEnd - pos - 1), &value, 0, &error);
    text.erase(pos, partEnd - pos);
    if (result != 0 || ArithmeticFailed()) return false;
    int len = PrintScientific(printed, sizeof printed, value);
    if (len > 0 && text.size() + static_cast<std::size_t>(len) <= kMaxBracketText) {
      // The final Evaluate scans this number again, so its printed length must stay within
      // kMaxNumberChars.
      text.insert(pos, printed, static_cast<std::size_t>(len));
      pos += static_cast<std::size_t>(len);
    }
  }
  if (!hadBracket) return true;
  if (Evaluate(text, &value, 0, &error) != 0 || ArithmeticFailed()) return false;
  int len = PrintScientific(printed, sizeof printed, value);
  if (len <= 0) return false;
  text.assign(printed, static_cast<std::size_t>(len));
  return true;
}
