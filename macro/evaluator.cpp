/*
 * Turns the text of a macro expression into a number, a text or a list of items. A table-driven
 * tokenizer cuts the text into a TokenList, and Evaluate applies the operators by precedence on
 * stacks of kinds, numbers, texts and pending operators, which it empties on entry. A list used
 * repeatedly can first go through PreparePlan, which stores a postfix form that RunPlan executes
 * in value mode without syntax checks. Both routes share operator codes, precedence and
 * arithmetic, so a change to one must be matched in the other. Errors go to the context, and some
 * let evaluation continue with a substitute value.
 */
#include "macro/evaluator.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/format.h"
#include "macro/conversions.h"

namespace macro {

namespace {

// ---- Operator codes ---------------------------------------------------------------

enum OpCode : std::uint8_t {
  kOpNone,
  kOpAdd,
  kOpSub,
  kOpMul,
  kOpDiv,
  kOpIntDiv,
  kOpPow,
  kOpLess,
  kOpEqual,
  kOpGreater,
  kOpLessEqual,
  kOpNotEqual,
  kOpGreaterEqual,
  kOpBadPair,  // two relational characters that name no operator
  kOpAnd,
  kOpOr,
  kOpNot,        // NOT written after an operand
  kOpNotPrefix,  // NOT where an operand is expected
  kOpMod,
  kOpOpen,
  kOpComma,
  kOpClose,
  kOpNeg,
  kOpPos,
  kOpPrefixOther,  // AND, OR or MOD where an operand is expected
};

// Strength of an operator waiting on the stack; higher binds tighter. AND and OR are equal, so 1
// OR 0 AND 0 runs as (1 OR 0) AND 0 and gives 0. A sign ranks above the power, so -A^B negates A
// first, while prefix NOT ranks below the comparisons, so NOT A = B negates the outcome of A = B.
// The loops that apply operators stop at an open parenthesis before they compare strengths.
int LeftPrecedence(std::uint8_t op) {
  switch (op) {
    case kOpOpen: return 0;
    case kOpOr:
    case kOpAnd: return 1;
    case kOpNot:
    case kOpNotPrefix: return 2;
    case kOpLess:
    case kOpEqual:
    case kOpGreater:
    case kOpLessEqual:
    case kOpNotEqual:
    case kOpGreaterEqual: return 3;
    case kOpAdd:
    case kOpSub: return 4;
    case kOpMul:
    case kOpDiv:
    case kOpIntDiv:
    case kOpMod: return 5;
    case kOpPow: return 6;
    case kOpNeg:
    case kOpPos:
    case kOpPrefixOther: return 7;
    default: return 0;  // the pair that names no operator
  }
}

// A prefix operator has a single operand, to its right. Once stacked, the code alone tells it from
// the binary operator written with the same character or word, which is why the two have separate
// codes.
bool IsPrefixCode(std::uint8_t op) {
  return op == kOpNeg || op == kOpPos || op == kOpNotPrefix || op == kOpPrefixOther;
}

// The strength of an operator read after an operand (the stacked ones that
// hold at least as strongly are applied first): its strength on the stack,
// but a NOT there applies everything before it.
int RightPrecedence(std::uint8_t op) { return op == kOpNot || IsPrefixCode(op) ? 0 : LeftPrecedence(op); }

// ApplyPrefix and ApplyBinary test the third entry from the top with this, so that operands
// standing side by side without an operator between them are refused.
bool IsOperatorKind(std::uint8_t kind) {
  return kind == kTkRelational || kind == kTkWordOperator || kind == kTkRelationalPair || kind == kTkArithmetic;
}

// Kinds that hold an entry of the value stack, and of the string stack.
bool HoldsValue(std::uint8_t kind) {
  // A name's entry is its variable number, a function's is its code and an element's is its
  // subscript. A string name therefore occupies the value stack until its text is fetched. The
  // slot arithmetic in ValueSlotOf and CollectItems depends on exactly one value for each of these
  // kinds.
  return kind == kTkName || kind == kTkStringName || kind == kTkNumber || kind == kTkFileNumber ||
         kind == kTkElement || kind == kTkFunction || kind == kTkStringFunction;
}
bool HoldsString(std::uint8_t kind) { return kind == kTkString; }

// ---- Tokenizer ------------------------------------------------------------------

// Character classes of the tokenizer.
int CharClass(unsigned char c, bool minusAsDigit) {
  if (c >= '0' && c <= '9') return 1;
  switch (c) {
    case '"': return 2;
    case ',': return 3;
    case '.': return 4;
    case ' ': return 5;
    // D and E need a class of their own because they continue a number as its exponent but are
    // ordinary letters in a name: 2D3 is one number, while 2A is the number 2 followed by the name
    // A.
    case 'D':
    case 'E':
    case 'd':
    case 'e': return 6;
    case '+': return 7;
    // With minusAsDigit the sign belongs to the token, so -5 becomes one number instead of an
    // operator and 5.
    case '-': return minusAsDigit ? 1 : 7;
    case 0xFE: return 8;
    case '*':
    case '/':
    case '\\':
    case '^': return 9;
    case '(': return 10;
    case '_': return 11;
    case '$': return 12;
    case '<':
    case '=':
    case '>': return 13;
    case ')': return 14;
    case '#': return 15;
    default: break;
  }
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 11;
  // Characters without a class are accepted only inside a string constant; elsewhere they lead to
  // kStatusBadCharacter.
  return 0;
}
// The class used once the text is exhausted. It equals the class of the byte 0xFE, so that byte
// ends an expression just as the end of the text does.
constexpr int kEndClass = 8;

// The character automaton: next state by state and class; 0 the character
// cannot follow, negative the end of a token of that kind.
constexpr signed char kTransitions[12][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 2, 4, -13, 3, 1, 11, -11, -7, -11, -12, 11, 0, 7, -6, 2},
    {0, 2, -8, -8, 3, -8, 5, -8, -8, -8, -8, -8, 0, -8, -8, -8},
    {0, 3, -8, -8, 0, -8, 5, -8, -8, -8, -8, -8, 0, -8, -8, -8},
    {4, 4, 9, 4, 4, 4, 4, 4, -9, 4, 4, 4, 4, 4, 4, 4},
    {0, 6, -8, -8, 6, -8, 0, 6, -8, -8, -8, -8, 0, -8, -8, -8},
    {0, 6, -8, -8, 6, -8, 0, -8, -8, -8, -8, -8, 0, -8, -8, -8},
    {0, -3, -3, 0, -3, -3, -3, -3, 0, 0, -3, -3, 0, -5, 0, -3},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-9, -9, 4, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 11, -1, -1, -1, -1, 11, -1, -1, -1, -1, 11, -2, -1, -1, -1},
};

// Single characters and pairs only; AND, OR, NOT and MOD get their codes in TokenizeExpression.
std::uint8_t OperatorCode(std::string_view text) {
  if (text.size() == 1) {
    switch (text[0]) {
      case '+': return kOpAdd;
      case '-': return kOpSub;
      case '*': return kOpMul;
      case '/': return kOpDiv;
      case '\\': return kOpIntDiv;
      case '^': return kOpPow;
      case '<': return kOpLess;
      case '=': return kOpEqual;
      case '>': return kOpGreater;
      case '(': return kOpOpen;
      case ',': return kOpComma;
      case ')': return kOpClose;
      default: return kOpNone;
    }
  }
  if (text == "<=") return kOpLessEqual;
  if (text == "<>") return kOpNotEqual;
  if (text == ">=") return kOpGreaterEqual;
  // Pairs such as =< or == arrive here. They still act as operators: two numbers joined by one
  // give 0.
  return kOpBadPair;
}

// Accepts both D and E as the exponent letter by rewriting D before the conversion: 1.5D3 becomes
// 1.5E3, that is 1500. Out-of-range input yields infinity or zero instead of an error.
double ParseNumberText(std::string_view text) {
  char buffer[64];
  std::size_t n = 0;
  for (char c : text) {
    // At most 63 characters are converted; the rest of a longer number is ignored.
    if (n + 1 >= sizeof(buffer)) break;
    buffer[n++] = (c == 'D' || c == 'd') ? 'E' : c;
  }
  double value = 0.0;
  const auto result = std::from_chars(buffer, buffer + n, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small: the sign of the digits decides.
    const bool negative = n > 0 && buffer[0] == '-';
    // On a range error the value is not set, so the digits are examined again. Leading zeros and
    // points are skipped; if the exponent letter follows at once, the mantissa is zero and so is
    // the result. Otherwise the exponent's sign decides: 1E400 gives infinity, -1E400 negative
    // infinity and 1E-400 zero.
    std::size_t i = negative ? 1 : 0;
    while (i < n && (buffer[i] == '0' || buffer[i] == '.')) ++i;
    const bool tiny = i < n && (buffer[i] == 'E' || buffer[i] == 'e');
    if (tiny) return 0.0;
    // A large exponent is an overflow, a large negative one an underflow.
    const std::string_view all(buffer, n);
    const std::size_t e = all.find_first_of("Ee");
    if (e != std::string_view::npos && e + 1 < n && buffer[e + 1] == '-') return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  // Text with no digits to convert, such as a lone point or a # with nothing after it, counts as
  // 0.
  if (result.ec != std::errc()) return 0.0;
  return value;
}

// The token still has its opening quote, and its closing one only when closed is true. For example
// \"a\"\"b\" gives a\"b, and an unclosed \"abc gives abc.
void StringConstantText(std::string_view token, bool closed, std::string& out) {
  // Between the quotes; every run of quote characters inside is one quote.
  std::string_view inner = token.substr(1);
  // Removing the last character of an unclosed constant would lose part of its text, so the caller
  // must report whether the automaton saw a closing quote.
  if (closed && !inner.empty()) inner.remove_suffix(1);
  out.clear();
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"') {
      out.push_back('"');
      while (i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    } else {
      out.push_back(inner[i]);
    }
  }
  if (out.size() > kMaxTextLength) out.resize(kMaxTextLength);
}

// Pairs a function name, in upper case and with its $ if it has one, with the code that
// ApplyBuiltinFunction receives.
struct BuiltinName {
  const char* name;
  int code;
};
// Code 0 must stay unused because FindBuiltinFunction returns it for an unknown name. A plan step
// stores the code in eight bits, so codes must not exceed 255. Codes 50 to 56 are the ones
// IsTextFunction takes as returning text; VOLUME, at 57, lies outside that range and counts as
// numeric.
constexpr BuiltinName kBuiltins[] = {
    {"ABS", 1},    {"ACOS", 2},    {"AREA", 3},    {"ASC", 4},     {"ASIN", 5},      {"ATAN", 6},
    {"COS", 7},    {"CVS", 8},     {"EOF", 9},     {"ERR", 10},    {"EXIST", 11},    {"EXP", 12},
    {"HCOS", 13},  {"HSIN", 14},   {"HTAN", 15},   {"INSTR", 16},  {"INT", 17},      {"LEN", 18},
    {"LENGTH", 19}, {"LN", 20},    {"LOG", 21},    {"ODD", 22},    {"ROUND", 23},    {"SCREENX", 24},
    {"SCREENY", 25}, {"SGN", 26},  {"SIN", 27},    {"SQR", 28},    {"SQRT", 29},     {"SYS", 30},
    {"TAN", 31},   {"TRUNC", 32},  {"VAL", 33},    {"ANGLE", 34},  {"LAYER", 35},    {"CHR$", 50},
    {"LEFT$", 51}, {"MID$", 52},   {"MKS$", 53},   {"RIGHT$", 54}, {"STRING$", 55},  {"SYS$", 56},
    {"VOLUME", 57},
};

}  // namespace

// The comparison is exact, so the caller must convert the name to upper case first. The full name
// is compared, before any shortening: SINX is not SIN.
int FindBuiltinFunction(std::string_view name) {
  for (const BuiltinName& b : kBuiltins)
    if (name == b.name) return b.code;
  return 0;
}

// Cuts the text into tokens by running the character automaton once per token. Numbers and texts
// go into side arrays that the tokens refer to by index. On a failure out.status is set and the
// tokens read so far remain, so callers must look at the status before the tokens.
void TokenizeExpression(std::string_view text, bool minusAsDigit, TokenList& out) {
  out.status = 0;
  out.count = 0;
  out.numberCount = 0;
  out.textCount = 0;
  out.variables.fill(0);
  out.planCount = 0;
  const std::size_t n = text.size();
  std::size_t pos = 0;
  // A text of blanks only holds no tokens at all.
  std::size_t first = 0;
  while (first < n && text[first] == ' ') ++first;
  // Returning without an end token matters: an end token in the starting state is a syntax error,
  // whereas a list with no tokens evaluates to an empty list.
  if (first == n) return;
  for (;;) {
    int state = 1;
    std::size_t start = pos;
    int kind = 0;
    int lastState = 1;
    for (;;) {
      const int cls = pos < n ? CharClass(static_cast<unsigned char>(text[pos]), minusAsDigit) : kEndClass;
      const int next = kTransitions[state][cls];
      if (next > 0) {
        // Leading blanks keep the automaton in its starting state; moving the start along keeps
        // them out of the token's text.
        if (state == 1 && next == 1) start = pos + 1;
        state = next;
        ++pos;
        continue;
      }
      // Zero means that the character cannot continue or end the token, for example a second
      // decimal point in 1.2.3 or a comparison with nothing after it.
      if (next == 0) {
        out.status = kStatusBadCharacter;
        return;
      }
      kind = -next;
      lastState = state;
      // Most tokens are ended by the first character of the next one, which must stay unread. Here
      // the ending character belongs to the token itself: a one-character token, the $ of a string
      // name or the second character of a pair. In A$<=B, the $ and the = are taken by this rule.
      const bool consumed = (state == 1 && (kind == kTkClose || kind == kTkArithmetic || kind == kTkOpen ||
                                            kind == kTkComma)) ||
                            (state == 11 && kind == kTkStringName) || (state == 7 && kind == kTkRelationalPair);
      if (consumed) ++pos;
      break;
    }
    if (out.count >= kMaxTokens) {
      out.status = kStatusTooManyTokens;
      return;
    }
    TokenList::Token& token = out.tokens[static_cast<std::size_t>(out.count)];
    token = {};
    token.kind = static_cast<std::uint8_t>(kind);
    const std::string_view word = text.substr(start, pos - start);
    switch (kind) {
      case kTkString: {
        if (out.textCount >= kMaxTexts) {
          out.status = kStatusTooManyTexts;
          return;
        }
        // State 9 is reached only after a quote inside the constant. Ending there means the
        // constant was closed; ending in state 4 means the text ran out first.
        StringConstantText(word, lastState == 9, out.texts[static_cast<std::size_t>(out.textCount)]);
        token.index = static_cast<std::int16_t>(out.textCount++);
        break;
      }
      case kTkNumber: {
        // The automaton treats # as the start of a number; here the mark is removed and the token
        // becomes a file number.
        std::string_view digits = word;
        if (!digits.empty() && digits.front() == '#') {
          digits.remove_prefix(1);
          token.kind = kTkFileNumber;
        }
        // A token adds at most one entry to numbers, so numberCount cannot pass the token count
        // checked above.
        out.numbers[static_cast<std::size_t>(out.numberCount)] = ParseNumberText(digits);
        token.index = static_cast<std::int16_t>(out.numberCount++);
        break;
      }
      case kTkName:
      case kTkStringName: {
        std::string name(word);
        for (char& c : name) c = AsciiUpper(c);
        // Only names without a $ can be word operators. NOT gets its binary code here; whether it
        // is a prefix is decided during evaluation, where the preceding token is known.
        if (kind == kTkName && (name == "AND" || name == "OR" || name == "NOT" || name == "MOD")) {
          token.kind = kTkWordOperator;
          token.op = name == "AND" ? kOpAnd : name == "OR" ? kOpOr : name == "NOT" ? kOpNot : kOpMod;
          break;
        }
        if (const int code = FindBuiltinFunction(name)) {
          token.kind = kind == kTkName ? kTkFunction : kTkStringFunction;
          out.numbers[static_cast<std::size_t>(out.numberCount)] = code;
          token.index = static_cast<std::int16_t>(out.numberCount++);
          break;
        }
        if (out.textCount >= kMaxTexts) {
          out.status = kStatusTooManyTexts;
          return;
        }
        // Only eight characters are significant, so LONGNAME1 and LONGNAME2 are the same variable.
        // A string name of nine or more characters loses its $ as well, and only the token kind
        // then tells that it holds text.
        if (name.size() > 8) name.resize(8);
        out.texts[static_cast<std::size_t>(out.textCount)] = std::move(name);
        token.index = static_cast<std::int16_t>(out.textCount++);
        break;
      }
      case kTkRelational:
      case kTkRelationalPair:
      case kTkClose:
      case kTkArithmetic:
      case kTkOpen:
      case kTkComma: token.op = OperatorCode(word); break;
      default: break;
    }
    ++out.count;
    if (kind == kTkEnd) return;
    // No end token is stored in this case, though one is when trailing blanks follow the last
    // token. Both evaluation routes therefore supply a virtual end token when the last one is not
    // an end.
    if (pos >= n) return;  // ended exactly at the end of the text
  }
}

// ---- Evaluation -------------------------------------------------------------------

namespace {

// An operator applied to two numbers; errors are reported and the left
// operand is kept.
double NumericOperation(EvaluatorContext& context, std::uint8_t op, double L, double R) {
  double result = 0.0;
  switch (op) {
    case kOpAdd: result = L + R; break;
    case kOpSub: result = L - R; break;
    case kOpMul: result = L * R; break;
    case kOpDiv:
      // The error is raised and the left operand becomes the result: 7 / 0 reports the division
      // and yields 7.
      if (R == 0.0) {
        context.RaiseError(kErrDivisionByZero);
        result = L;
      } else {
        result = L / R;
      }
      break;
    case kOpIntDiv:
    case kOpMod: {
      const std::int64_t a = TruncToInt(L);
      const std::int64_t b = TruncToInt(R);
      if (b == 0) {
        context.RaiseError(kErrDivisionByZero);
        result = L;
      } else {
        result = static_cast<double>(op == kOpIntDiv ? a / b : a % b);
      }
      break;
    }
    case kOpPow:
      // Any negative base is refused, even with a whole exponent, and comes back unchanged after
      // the error.
      if (L < 0.0) {
        context.RaiseError(kErrNegativePower);
        result = L;
      } else {
        result = std::pow(L, R);
      }
      break;
    case kOpLess: result = L < R; break;
    case kOpEqual: result = L == R; break;
    case kOpGreater: result = L > R; break;
    case kOpLessEqual: result = L <= R; break;
    case kOpNotEqual: result = L != R; break;
    case kOpGreaterEqual: result = L >= R; break;
    // AND and OR take only positive numbers as true, whereas the prefix NOT tests for exactly
    // zero. So -1 AND 1 gives 0, and NOT -1 gives 0 too.
    case kOpAnd: result = (L > 0.0 && R > 0.0) ? 1.0 : 0.0; break;
    case kOpOr: result = (L > 0.0 || R > 0.0) ? 1.0 : 0.0; break;
    default: result = 0.0; break;  // the pair naming no operator, NOT after an operand
  }
  return result;
}

// A relational operator applied to the comparison of two texts (any other
// operator gives 0).
double TextComparison(std::uint8_t op, int c) {
  // Only the sign of c counts. Operators such as * between two texts are not errors here; they
  // give the number 0.
  switch (op) {
    case kOpLess: return c < 0 ? 1.0 : 0.0;
    case kOpEqual: return c == 0 ? 1.0 : 0.0;
    case kOpGreater: return c > 0 ? 1.0 : 0.0;
    case kOpLessEqual: return c <= 0 ? 1.0 : 0.0;
    case kOpNotEqual: return c != 0 ? 1.0 : 0.0;
    case kOpGreaterEqual: return c >= 0 ? 1.0 : 0.0;
    default: return 0.0;
  }
}

// The syntax automaton: next state by state (1 to 4) and token kind.
int SyntaxNext(int state, std::uint8_t kind) {
  static constexpr signed char kTable[5][18] = {
      // kinds: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 4, 4, 0, 3, 0, 0, 0, 2, 2, 0, 3, 1, 1, 2, 0, 4, 4},
      {0, 0, 0, 1, 1, 1, 2, -9, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0},
      {0, 4, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 4, 4},
      {0, 0, 0, 1, 1, 1, 2, -9, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
  };
  // State 1 expects an operand, 2 follows a complete operand, 3 follows a prefix operator and 4
  // follows a name or function, where an open parenthesis is also allowed. A binary operator leads
  // back to 1, so 2^-1 is accepted, but 3 admits no further operator, so --5 is refused. The
  // result is 0 for a syntax error and -9 after the end.
  if (state < 1 || state > 4 || kind > 17) return 0;
  return kTable[state][kind];
}

}  // namespace

// ---- The postfix form of a kept list ------------------------------------------

namespace {

// Each step takes its operands from the top of the number or text stack and leaves its result
// there. BuildPlan has already settled the operand types, so RunPlan does not check them.
enum PlanCode : std::uint8_t {
  kPlanNumber = 1,
  kPlanText,
  kPlanName,
  kPlanStringName,
  kPlanNumeric,    // an operator on two numbers
  kPlanJoin,       // "+" on two texts
  kPlanCompare,    // any other operator on two texts
  kPlanPrefix,
  kPlanFunction,
};

// Must agree with what ApplyBuiltinFunction returns for the same code. BuildPlan relies on it to
// predict which stack receives the result, and a mismatch would make later steps read the wrong
// stack.
bool IsTextFunction(int code) { return code >= 50 && code <= 56; }

// Builds the postfix form by running the evaluator's own operator-stack
// algorithm over the kinds alone; false as soon as the list holds anything
// the general evaluation treats otherwise than by plain application (a
// subscript, a file number, a list, a stray parenthesis, a syntax error,
// operands of the wrong kind).
bool BuildPlan(TokenList& t) {
  enum : std::uint8_t { kNum = 0, kText = 1 };
  // One entry of the simulated operator stack; the last two fields matter only for an open
  // parenthesis.
  struct Pending {
    std::uint8_t op;
    int function;   // "(": the code of the function it opens, 0 for a group
    int typesBase;  // "(": the operand count below it
  };
  std::array<Pending, kMaxTokens + 2> ops{};
  int opTop = 0;
  std::array<std::uint8_t, kMaxTokens + 2> types{};
  int typeTop = 0;
  int count = 0;
  // A full plan makes the build fail, and the list is then evaluated the general way.
  auto emit = [&](const TokenList::Step& step) {
    if (count >= static_cast<int>(t.plan.size())) return false;
    t.plan[static_cast<std::size_t>(count++)] = step;
    return true;
  };
  // Simulates one operator on the operand types and emits its step. A join leaves text, a
  // comparison of texts leaves a number, and mixed operands end the build. The types left here
  // must match what RunPlan leaves on its stacks.
  auto apply = [&](std::uint8_t op) {
    if (op == kOpOpen) return false;
    if (IsPrefixCode(op)) {
      if (op == kOpPrefixOther || typeTop < 1 || types[static_cast<std::size_t>(typeTop) - 1] != kNum) return false;
      return emit({kPlanPrefix, op, 0, 0, -1});
    }
    if (typeTop < 2) return false;
    const std::uint8_t l = types[static_cast<std::size_t>(typeTop) - 2];
    const std::uint8_t r = types[static_cast<std::size_t>(typeTop) - 1];
    --typeTop;
    if (l == kNum && r == kNum) return emit({kPlanNumeric, op, 0, 0, -1});
    if (l == kText && r == kText) {
      if (op == kOpAdd) return emit({kPlanJoin, op, 0, 0, -1});
      types[static_cast<std::size_t>(typeTop) - 1] = kNum;
      return emit({kPlanCompare, op, 0, 0, -1});
    }
    return false;
  };
  if (t.status != 0 || t.count == 0) return false;
  int state = 1;
  int pendingFunction = 0;
  // The tokenizer stores no end token when the text stops right after a token, so one is supplied
  // to flush the waiting operators.
  const bool virtualEnd = t.tokens[static_cast<std::size_t>(t.count) - 1].kind != kTkEnd;
  const int total = t.count + (virtualEnd ? 1 : 0);
  for (int i = 0; i < total; ++i) {
    const TokenList::Token token = i < t.count ? t.tokens[static_cast<std::size_t>(i)] : TokenList::Token{kTkEnd, 0, -1};
    const std::uint8_t kind = token.kind;
    state = SyntaxNext(state, kind);
    if (state == 0) return false;
    const bool nextOpens = i + 1 < t.count && t.tokens[static_cast<std::size_t>(i) + 1].kind == kTkOpen;
    if (pendingFunction != 0 && kind != kTkOpen) return false;
    switch (kind) {
      case kTkName:
      case kTkStringName:
        // A name before a parenthesis is a subscripted element, which the plan has no step for.
        if (nextOpens) return false;
        if (!emit({kind == kTkName ? kPlanName : kPlanStringName, 0, 0, 0, static_cast<std::int16_t>(i)})) return false;
        types[static_cast<std::size_t>(typeTop++)] = kind == kTkName ? kNum : kText;
        break;
      case kTkNumber:
        if (!emit({kPlanNumber, 0, 0, 0, token.index})) return false;
        types[static_cast<std::size_t>(typeTop++)] = kNum;
        break;
      case kTkString:
        if (!emit({kPlanText, 0, 0, 0, token.index})) return false;
        types[static_cast<std::size_t>(typeTop++)] = kText;
        break;
      case kTkFunction:
      case kTkStringFunction:
        if (!nextOpens) return false;
        pendingFunction = static_cast<int>(t.numbers[static_cast<std::size_t>(token.index)]);
        break;
      case kTkRelational:
      case kTkWordOperator:
      case kTkRelationalPair:
      case kTkArithmetic: {
        std::uint8_t op = token.op;
        // State 3 can only be entered by an operator standing where an operand was expected, so
        // this is the point where a minus becomes a negation.
        if (state == 3) {
          op = op == kOpSub ? kOpNeg : op == kOpAdd ? kOpPos : op == kOpNot ? kOpNotPrefix : kOpPrefixOther;
        } else {
          const int right = RightPrecedence(op);
          // Operators at least as strong are applied first, which makes equal ones group from the
          // left: 2^3^2 becomes (2^3)^2, that is 64. For 2+3*4 the + is weaker than *, so it waits
          // and the steps come out as 2, 3, 4, *, +.
          while (opTop > 0 && ops[static_cast<std::size_t>(opTop) - 1].op != kOpOpen &&
                 LeftPrecedence(ops[static_cast<std::size_t>(opTop) - 1].op) >= right)
            if (!apply(ops[static_cast<std::size_t>(--opTop)].op)) return false;
        }
        ops[static_cast<std::size_t>(opTop++)] = {op, 0, 0};
        break;
      }
      case kTkOpen:
        // The operand count is noted so that the closing parenthesis can tell which operands are
        // the function's arguments.
        ops[static_cast<std::size_t>(opTop++)] = {kOpOpen, pendingFunction, typeTop};
        pendingFunction = 0;
        break;
      case kTkComma:
      case kTkClose: {
        // Finds the innermost open parenthesis. The operators above it are finished at each comma,
        // so that every argument is reduced to a single operand.
        int k = opTop - 1;
        while (k >= 0 && ops[static_cast<std::size_t>(k)].op != kOpOpen) --k;
        // Commas separate a function's arguments only.
        if (k < 0 || (kind == kTkComma && ops[static_cast<std::size_t>(k)].function == 0)) return false;
        while (opTop - 1 > k)
          if (!apply(ops[static_cast<std::size_t>(--opTop)].op)) return false;
        if (kind == kTkComma) break;
        const Pending open = ops[static_cast<std::size_t>(--opTop)];
        if (open.function != 0) {
          int numbers = 0;
          int texts = 0;
          // Numbers and texts are counted separately because they lie on separate stacks at run
          // time. The order between a number and a text argument is not kept, only the order
          // within each type.
          for (int j = open.typesBase; j < typeTop; ++j) (types[static_cast<std::size_t>(j)] == kNum ? numbers : texts)++;
          typeTop = open.typesBase;
          if (!emit({kPlanFunction, static_cast<std::uint8_t>(open.function), static_cast<std::uint8_t>(numbers),
                     static_cast<std::uint8_t>(texts), -1}))
            return false;
          types[static_cast<std::size_t>(typeTop++)] = IsTextFunction(open.function) ? kText : kNum;
        } else if (typeTop != open.typesBase + 1) {
          return false;
        }
        break;
      }
      case kTkEnd:
        while (opTop > 0)
          if (!apply(ops[static_cast<std::size_t>(--opTop)].op)) return false;
        // A complete expression leaves exactly one operand; RunPlan depends on this to find its
        // result in the first slot.
        if (typeTop != 1 || i + 1 != total) return false;
        t.planCount = count;
        return true;
      default: return false;  // file numbers
    }
  }
  return false;
}

}  // namespace

// Call this after TokenizeExpression, which clears any earlier plan. A list that cannot be planned
// keeps a planCount of 0, and Evaluate then takes the general route without an error.
void PreparePlan(TokenList& list) {
  list.planCount = 0;
  if (!BuildPlan(list)) list.planCount = 0;
}

// For 2+3*4 the number stack goes from 2, 3, 4 to 2, 12 and then to 14. The plan guarantees enough
// operands of the right type, so the stack positions are used unchecked. Runtime errors such as a
// division by zero are still raised.
EvalResult MacroEvaluator::RunPlan(const TokenList& t) {
  int top = 0;   // numbers
  int texts = 0;
  for (int s = 0; s < t.planCount; ++s) {
    const TokenList::Step& step = t.plan[static_cast<std::size_t>(s)];
    switch (step.code) {
      case kPlanNumber: values_[static_cast<std::size_t>(top++)] = t.numbers[static_cast<std::size_t>(step.index)]; break;
      case kPlanText:
        strings_[static_cast<std::size_t>(texts++)].Assign(t.texts[static_cast<std::size_t>(step.index)]);
        break;
      case kPlanName:
      case kPlanStringName: {
        // Variables exist only while a macro is running, as in the general evaluation; constant
        // expressions work at any time.
        if (!context_.Running()) {
          Fail(kErrInvalidNumeric);
          EvalResult invalid;
          invalid.status = kStatusInvalid;
          return invalid;
        }
        const bool numeric = step.code == kPlanName;
        const int variable = Variable(t, t.tokens[static_cast<std::size_t>(step.index)],
                                      numeric ? VariableKind::kNumeric : VariableKind::kString);
        // A variable that could not be found or created has already raised its error; zero or an
        // empty text takes its place so that the stacks keep their expected height.
        if (numeric)
          values_[static_cast<std::size_t>(top++)] = variable == 0 ? 0.0 : context_.Symbols().NumberRef(variable);
        else if (variable == 0)
          strings_[static_cast<std::size_t>(texts++)].clear();
        else
          context_.Symbols().GetString(variable, 0, strings_[static_cast<std::size_t>(texts++)]);
        break;
      }
      case kPlanNumeric:
        values_[static_cast<std::size_t>(top) - 2] =
            NumericOperation(context_, step.op, values_[static_cast<std::size_t>(top) - 2], values_[static_cast<std::size_t>(top) - 1]);
        --top;
        break;
      case kPlanJoin:
        strings_[static_cast<std::size_t>(texts) - 2].Append(strings_[static_cast<std::size_t>(texts) - 1].view());
        --texts;
        break;
      case kPlanCompare: {
        const int c = CompareCounted(strings_[static_cast<std::size_t>(texts) - 2].view(),
                                     strings_[static_cast<std::size_t>(texts) - 1].view());
        texts -= 2;
        values_[static_cast<std::size_t>(top++)] = TextComparison(step.op, c);
        break;
      }
      case kPlanPrefix: {
        double& v = values_[static_cast<std::size_t>(top) - 1];
        if (step.op == kOpNeg) v = -v;
        else if (step.op == kOpNotPrefix) v = v == 0.0 ? 1.0 : 0.0;
        break;
      }
      case kPlanFunction: {
        // The arguments are passed as pointers into the text stack, oldest first, without copying
        // them.
        const CountedString* textArgs[kMaxTokens];
        for (int i = 0; i < step.texts; ++i) textArgs[i] = &strings_[static_cast<std::size_t>(texts - step.texts + i)];
        double number = 0.0;
        // The result is built in the last slot because its final place is the slot of the first
        // text argument, which the function may still be reading.
        CountedString& text = strings_[static_cast<std::size_t>(kStack) - 1];
        const bool isText = ApplyBuiltinFunction(
            context_, step.op, std::span<const double>(values_.data() + top - step.numbers, step.numbers),
            std::span<const CountedString* const>(textArgs, step.texts), number, text);
        top -= step.numbers;
        texts -= step.texts;
        if (isText)
          strings_[static_cast<std::size_t>(texts++)] = text;
        else
          values_[static_cast<std::size_t>(top++)] = number;
        break;
      }
      default: break;
    }
  }
  // The stacks as the general evaluation leaves them: one item and the end.
  const bool text = texts == 1;
  kinds_[0] = text ? kTkString : kTkNumber;
  kinds_[1] = kTkEnd;
  kindTop_ = 2;
  valueTop_ = top;
  stringTop_ = texts;
  ListItem item;
  item.kind = kinds_[0];
  EvalResult result;
  if (text) {
    item.text = &strings_[0];
    result.status = kStatusString;
    result.text = strings_[0];
  } else {
    item.number = values_[0];
    result.status = kStatusNumber;
    result.number = values_[0];
  }
  items_[0] = item;
  itemCount_ = 1;
  return result;
}

// Finds the value that belongs to the kind at pos by counting the value holders from there to the
// top. With number, operator, name, operator, number on the kind stack and three values, the name
// at position 2 has two holders from there up, so its slot is 3 - 2 = 1.
int MacroEvaluator::ValueSlotOf(int pos) const {
  int above = 0;
  for (int i = pos; i < kindTop_; ++i)
    if (HoldsValue(kinds_[static_cast<std::size_t>(i)])) ++above;
  return valueTop_ - above;
}

// If the kind at pos holds no text itself, the result is the slot where a text for it would have
// to be inserted. ResolveReference uses it that way.
int MacroEvaluator::StringSlotOf(int pos) const {
  int above = 0;
  for (int i = pos; i < kindTop_; ++i)
    if (HoldsString(kinds_[static_cast<std::size_t>(i)])) ++above;
  return stringTop_ - above;
}

// Closes the gap in the kind stack only; the caller must keep the value and text stacks in step.
void MacroEvaluator::RemoveKinds(int from, int count) {
  for (int i = from; i + count < kindTop_; ++i)
    kinds_[static_cast<std::size_t>(i)] = kinds_[static_cast<std::size_t>(i + count)];
  kindTop_ -= count;
}

// Turns a kept reference (a name at the outer level of a reference list)
// into its value, so that an operator can use it.
bool MacroEvaluator::ResolveReference(int pos) {
  const std::uint8_t kind = kinds_[static_cast<std::size_t>(pos)];
  if (kind != kTkName && kind != kTkStringName) return true;
  if (pos + 1 < kindTop_ && kinds_[static_cast<std::size_t>(pos) + 1] == kTkElement) return true;
  const int slot = ValueSlotOf(pos);
  const int variable = static_cast<int>(values_[static_cast<std::size_t>(slot)]);
  int error = 0;
  if (kind == kTkName) {
    values_[static_cast<std::size_t>(slot)] = context_.Symbols().GetNumber(variable, 0, &error);
    kinds_[static_cast<std::size_t>(pos)] = kTkNumber;
  } else {
    // Its index leaves the value stack; its text goes in below the texts above it.
    for (int i = slot; i + 1 < valueTop_; ++i) values_[static_cast<std::size_t>(i)] = values_[static_cast<std::size_t>(i) + 1];
    --valueTop_;
    const int at = StringSlotOf(pos);
    // Checked before the shift below, which needs one free slot. In A$ + \"x\" the constant is
    // already in slot 0, so it moves to slot 1 and the variable's text takes slot 0.
    if (stringTop_ >= kStack) return false;
    for (int i = stringTop_; i > at; --i) strings_[static_cast<std::size_t>(i)] = strings_[static_cast<std::size_t>(i) - 1];
    ++stringTop_;
    context_.Symbols().GetString(variable, 0, strings_[static_cast<std::size_t>(at)]);
    kinds_[static_cast<std::size_t>(pos)] = kTkString;
  }
  return true;
}

// The token that triggered the operator is already on the kind stack, so the operand lies one
// below the top. The result takes the operator's place and the incoming kind moves down onto the
// operand's old one.
bool MacroEvaluator::ApplyPrefix(std::uint8_t op) {
  // [... operator, R, incoming]
  if (kindTop_ < 3 || !IsOperatorKind(kinds_[static_cast<std::size_t>(kindTop_) - 3])) return false;
  const int r = kindTop_ - 2;
  if (!ResolveReference(r)) return false;
  if (kinds_[static_cast<std::size_t>(r)] != kTkNumber || op == kOpPrefixOther) return false;
  double& v = values_[static_cast<std::size_t>(valueTop_) - 1];
  switch (op) {
    case kOpNeg: v = -v; break;
    case kOpNotPrefix: v = v == 0.0 ? 1.0 : 0.0; break;
    default: break;
  }
  kinds_[static_cast<std::size_t>(kindTop_) - 3] = kTkNumber;
  kinds_[static_cast<std::size_t>(kindTop_) - 2] = kinds_[static_cast<std::size_t>(kindTop_) - 1];
  --kindTop_;
  return true;
}

// Replaces four kinds by two, the result and the incoming token, and adjusts the other stacks to
// match. It returns false without raising an error; the caller decides whether that is reported.
bool MacroEvaluator::ApplyBinary(std::uint8_t op) {
  // [... L, operator, R, incoming]
  if (kindTop_ < 4 || !IsOperatorKind(kinds_[static_cast<std::size_t>(kindTop_) - 3])) return false;
  const int l = kindTop_ - 4;
  const int r = kindTop_ - 2;
  // Both operands must be values before their kinds are compared. Slots are computed afresh for
  // each, because resolving a string name moves an entry from the value stack to the text stack.
  if (!ResolveReference(r) || !ResolveReference(l)) return false;
  const std::uint8_t lk = kinds_[static_cast<std::size_t>(l)];
  const std::uint8_t rk = kinds_[static_cast<std::size_t>(r)];
  std::uint8_t resultKind = kTkNumber;
  if (lk == kTkNumber && rk == kTkNumber) {
    if (valueTop_ < 2) return false;
    const double L = values_[static_cast<std::size_t>(valueTop_) - 2];
    const double R = values_[static_cast<std::size_t>(valueTop_) - 1];
    values_[static_cast<std::size_t>(valueTop_) - 2] = NumericOperation(context_, op, L, R);
    --valueTop_;
  } else if (lk == kTkString && rk == kTkString) {
    if (stringTop_ < 2) return false;
    CountedString& L = strings_[static_cast<std::size_t>(stringTop_) - 2];
    const CountedString& R = strings_[static_cast<std::size_t>(stringTop_) - 1];
    if (op == kOpAdd) {
      L.Append(R.view());
      --stringTop_;
      resultKind = kTkString;
    } else {
      const double result = TextComparison(op, CompareCounted(L.view(), R.view()));
      // The two texts leave their stack and the comparison adds one number, so the stacks change
      // height in opposite directions.
      stringTop_ -= 2;
      if (valueTop_ >= kStack) return false;
      values_[static_cast<std::size_t>(valueTop_++)] = result;
    }
  } else {
    return false;
  }
  kinds_[static_cast<std::size_t>(l)] = resultKind;
  kinds_[static_cast<std::size_t>(l) + 1] = kinds_[static_cast<std::size_t>(kindTop_) - 1];
  kindTop_ -= 2;
  return true;
}

// Removes the operator before applying it. The callers that stop at an open parenthesis never pass
// one here; Finish does when a parenthesis was not closed, and gets false.
bool MacroEvaluator::ApplyTop() {
  const std::uint8_t op = ops_[static_cast<std::size_t>(--opTop_)].op;
  if (op == kOpOpen) return false;
  return IsPrefixCode(op) ? ApplyPrefix(op) : ApplyBinary(op);
}

// Sets the flag that Evaluate tests after CloseParenthesis, which has no return value of its own.
void MacroEvaluator::Fail(int error) {
  if (error) context_.RaiseError(error);
  failed_ = true;
}

int MacroEvaluator::Variable(const TokenList& t, const TokenList::Token& token, VariableKind kind) {
  int& cached = t.variables[static_cast<std::size_t>(token.index)];
  // A list that is evaluated again skips the search by name. The number is stored in the list
  // itself, even though the list is passed as const, and one beyond the current symbol count is
  // looked up again.
  if (cached > 0 && cached <= context_.Symbols().Count()) return cached;
  int error = 0;
  bool created = false;
  const int number = context_.Symbols().FindOrAdd(t.texts[static_cast<std::size_t>(token.index)], kind, &error, &created);
  if (number == 0) {
    context_.RaiseError(error);
    return 0;
  }
  // Remembers the variables this evaluation created; ApplyElement needs them to tell a first
  // dimensioning from a repeated one.
  if (created && createdCount_ < kMaxTexts) created_[static_cast<std::size_t>(createdCount_++)] = number;
  cached = number;
  return number;
}

// Commas leave no kind behind, so everything from insideFrom upward is an argument. The kind at
// namePos becomes the kind of the result.
void MacroEvaluator::ApplyFunction(int namePos, int insideFrom) {
  int numbers = 0;
  int texts = 0;
  for (int i = insideFrom; i < kindTop_; ++i) {
    if (HoldsValue(kinds_[static_cast<std::size_t>(i)])) ++numbers;
    if (HoldsString(kinds_[static_cast<std::size_t>(i)])) ++texts;
  }
  // The function's code was pushed before its arguments, so it lies just below their numbers. For
  // MID$(\"abc\", 2, 1) the value stack is 52, 2, 1, and with two numbers the code is in slot 3 -
  // 2 - 1 = 0.
  const int codeSlot = valueTop_ - numbers - 1;
  const int code = static_cast<int>(values_[static_cast<std::size_t>(codeSlot)]);
  const CountedString* textArgs[kStack];
  for (int i = 0; i < texts; ++i) textArgs[i] = &strings_[static_cast<std::size_t>(stringTop_ - texts + i)];
  double number = 0.0;
  CountedString text;
  const bool isText = ApplyBuiltinFunction(
      context_, code, std::span<const double>(values_.data() + codeSlot + 1, static_cast<std::size_t>(numbers)),
      std::span<const CountedString* const>(textArgs, static_cast<std::size_t>(texts)), number, text);
  valueTop_ -= numbers;
  stringTop_ -= texts;
  kindTop_ = insideFrom;
  if (isText) {
    // A text result leaves nothing on the value stack, so the code's slot is given up; a numeric
    // result overwrites it instead.
    --valueTop_;
    strings_[static_cast<std::size_t>(stringTop_++)] = text;
    kinds_[static_cast<std::size_t>(namePos)] = kTkString;
  } else {
    values_[static_cast<std::size_t>(valueTop_) - 1] = number;
    kinds_[static_cast<std::size_t>(namePos)] = kTkNumber;
  }
}

// Has two outcomes. At the outer level of a reference or dimension list the name stays and an
// element entry with the subscript follows it; otherwise the element's value replaces the name.
void MacroEvaluator::ApplyElement(int namePos, int insideFrom, EvalMode mode) {
  int numbers = 0;
  int texts = 0;
  for (int i = insideFrom; i < kindTop_; ++i) {
    if (HoldsValue(kinds_[static_cast<std::size_t>(i)])) ++numbers;
    if (HoldsString(kinds_[static_cast<std::size_t>(i)])) ++texts;
  }
  // The last number inside the parentheses is the subscript, so A(1, 2) means element 2; with no
  // number inside, it is 0.
  const int subscript = numbers > 0 ? TruncToInt(values_[static_cast<std::size_t>(valueTop_) - 1]) : 0;
  valueTop_ -= numbers;
  stringTop_ -= texts;
  kindTop_ = insideFrom;
  const std::uint8_t kind = kinds_[static_cast<std::size_t>(namePos)];
  const int variable = static_cast<int>(values_[static_cast<std::size_t>(valueTop_) - 1]);
  ProgramSymbolTable& symbols = context_.Symbols();
  // CloseParenthesis has already lowered depth_, so 0 means that the element itself stands at the
  // outer level and not inside another subscript or argument.
  if (depth_ == 0 && (mode == EvalMode::kReferences || mode == EvalMode::kDimension)) {
    if (mode == EvalMode::kDimension) {
      bool createdHere = false;
      for (int i = 0; i < createdCount_; ++i)
        if (created_[static_cast<std::size_t>(i)] == variable) createdHere = true;
      // Only a variable that this evaluation created, and that is still the newest in the table,
      // can be given a size; in other cases the redimension error is raised. The reference is
      // recorded either way.
      if (createdHere && variable == symbols.Newest()) {
        const int e = symbols.Dimension(variable, subscript, kind == kTkStringName ? VariableKind::kString
                                                                                    : VariableKind::kNumeric);
        if (e) context_.RaiseError(e);
      } else {
        context_.RaiseError(kErrRedimensioned);
      }
    }
    kinds_[static_cast<std::size_t>(kindTop_++)] = kTkElement;
    values_[static_cast<std::size_t>(valueTop_++)] = subscript;
    return;
  }
  int error = 0;
  if (kind == kTkName) {
    values_[static_cast<std::size_t>(valueTop_) - 1] = variable > 0 ? symbols.GetNumber(variable, subscript, &error) : 0.0;
    kinds_[static_cast<std::size_t>(namePos)] = kTkNumber;
  } else {
    --valueTop_;
    CountedString& out = strings_[static_cast<std::size_t>(stringTop_++)];
    out.clear();
    if (variable > 0) error = symbols.GetString(variable, subscript, out);
    kinds_[static_cast<std::size_t>(namePos)] = kTkString;
  }
  // A failed access, unlike a failed operator, does not stop the evaluation; the entry already on
  // the stack stands as the value.
  if (error) context_.RaiseError(error);
}

// Finishes the operators since the matching parenthesis, removes both parentheses and then looks
// at the kind before them to decide between a function call, an element and a plain group.
void MacroEvaluator::CloseParenthesis(const TokenList&, EvalMode mode) {
  int k = opTop_ - 1;
  while (k >= 0 && ops_[static_cast<std::size_t>(k)].op != kOpOpen) --k;
  // The stray parenthesis keeps its entry on the kind stack, which Finish later counts, so the
  // text 5) ends as a list and not as a number.
  if (k < 0) return;  // a ")" with no "(" stays where it is
  --depth_;
  while (ops_[static_cast<std::size_t>(opTop_) - 1].op != kOpOpen) {
    if (!ApplyTop()) {
      Fail(kErrExpression);
      return;
    }
  }
  // The position recorded when the parenthesis was pushed still holds, because nothing below an
  // open parenthesis changes while it waits.
  const int open = ops_[static_cast<std::size_t>(--opTop_)].kindPos;
  --kindTop_;              // the ")"
  RemoveKinds(open, 1);    // the "("
  if (open <= 0) return;
  const std::uint8_t before = kinds_[static_cast<std::size_t>(open) - 1];
  if (before == kTkFunction || before == kTkStringFunction)
    ApplyFunction(open - 1, open);
  else if (before == kTkName || before == kTkStringName)
    ApplyElement(open - 1, open, mode);
}

// The scratch list never gets a plan, so this form takes the general route. The next call
// overwrites the list.
EvalResult MacroEvaluator::Evaluate(std::string_view text, EvalMode mode, bool minusAsDigit) {
  TokenizeExpression(text, minusAsDigit, scratch_);
  return Evaluate(scratch_, mode);
}

// Each token is first pushed as a kind and then handled, so when an operator is applied the
// incoming token lies on top of its operands. Items and text pointers from an earlier evaluation
// are no longer valid after this call.
EvalResult MacroEvaluator::Evaluate(const TokenList& t, EvalMode mode) {
  kindTop_ = valueTop_ = stringTop_ = opTop_ = depth_ = 0;
  createdCount_ = 0;
  itemCount_ = 0;
  failed_ = false;
  EvalResult invalid;
  invalid.status = kStatusInvalid;
  if (t.status == kStatusBadCharacter) {
    context_.RaiseError(kErrInvalidNumeric);
    invalid.status = kStatusBadCharacter;
    return invalid;
  }
  // Both limits are reported to the caller as kStatusTooManyTokens.
  if (t.status == kStatusTooManyTokens || t.status == kStatusTooManyTexts) {
    context_.RaiseError(kErrTooComplex);
    invalid.status = kStatusTooManyTokens;
    return invalid;
  }
  // A plan always fetches values, so the modes that need names or lists cannot use it.
  if (t.planCount > 0 && mode == EvalMode::kValue) return RunPlan(t);
  int state = 1;
  const bool virtualEnd = t.count > 0 && t.tokens[static_cast<std::size_t>(t.count) - 1].kind != kTkEnd;
  const int total = t.count + (virtualEnd ? 1 : 0);
  static const TokenList::Token kEndToken{kTkEnd, 0, -1};
  for (int i = 0; i < total; ++i) {
    const TokenList::Token& token = i < t.count ? t.tokens[static_cast<std::size_t>(i)] : kEndToken;
    if (state == -9) break;
    // In value mode, and inside parentheses, a syntax error ends the reading. At the outer level
    // of the other modes items may stand side by side, as in A B: the state stays 0 and the
    // remaining tokens are still read. No operator then counts as a prefix, so A B -1 is read as A
    // and B-1.
    if (state == 0 && (mode == EvalMode::kValue || depth_ > 0)) break;
    state = state == 0 ? 0 : SyntaxNext(state, token.kind);
    // Each entry of the value and text stacks belongs to one kind entry, so this limit bounds
    // their heights too.
    if (kindTop_ >= kStack) {
      Fail(kErrTooComplex);
      return invalid;
    }
    kinds_[static_cast<std::size_t>(kindTop_++)] = token.kind;
    switch (token.kind) {
      case kTkName:
      case kTkStringName: {
        if (!context_.Running()) {
          Fail(kErrInvalidNumeric);
          return invalid;
        }
        const bool numeric = token.kind == kTkName;
        const int variable = Variable(t, token, numeric ? VariableKind::kNumeric : VariableKind::kString);
        const bool nextOpens = i + 1 < t.count && t.tokens[static_cast<std::size_t>(i) + 1].kind == kTkOpen;
        if (variable == 0) {
          // The store has said why; the evaluation goes on with nothing.
          if (numeric) {
            values_[static_cast<std::size_t>(valueTop_++)] = 0.0;
            kinds_[static_cast<std::size_t>(kindTop_) - 1] = kTkNumber;
          } else {
            strings_[static_cast<std::size_t>(stringTop_++)].clear();
            kinds_[static_cast<std::size_t>(kindTop_) - 1] = kTkString;
          }
          break;
        }
        // A name before a parenthesis must stay a variable number until ApplyElement has the
        // subscript. The outer level of a reference list keeps the number as well, since its user
        // needs the variable and not its value.
        if ((mode == EvalMode::kValue || mode == EvalMode::kList || depth_ > 0) && !nextOpens) {
          if (numeric) {
            values_[static_cast<std::size_t>(valueTop_++)] = context_.Symbols().NumberRef(variable);
            kinds_[static_cast<std::size_t>(kindTop_) - 1] = kTkNumber;
          } else {
            context_.Symbols().GetString(variable, 0, strings_[static_cast<std::size_t>(stringTop_++)]);
            kinds_[static_cast<std::size_t>(kindTop_) - 1] = kTkString;
          }
        } else {
          values_[static_cast<std::size_t>(valueTop_++)] = variable;
        }
        break;
      }
      case kTkNumber:
      case kTkFileNumber:
      case kTkFunction:
      case kTkStringFunction:
        values_[static_cast<std::size_t>(valueTop_++)] = t.numbers[static_cast<std::size_t>(token.index)];
        break;
      case kTkString:
        strings_[static_cast<std::size_t>(stringTop_++)].Assign(t.texts[static_cast<std::size_t>(token.index)]);
        break;
      case kTkRelational:
      case kTkWordOperator:
      case kTkRelationalPair:
      case kTkArithmetic: {
        std::uint8_t op = token.op;
        if (state == 3) {
          op = op == kOpSub ? kOpNeg : op == kOpAdd ? kOpPos : op == kOpNot ? kOpNotPrefix : kOpPrefixOther;
        } else {
          const int right = RightPrecedence(op);
          // The same rule as in BuildPlan; the two loops must stay alike, or a planned list would
          // give a different result from an unplanned one.
          while (opTop_ > 0 && ops_[static_cast<std::size_t>(opTop_) - 1].op != kOpOpen &&
                 LeftPrecedence(ops_[static_cast<std::size_t>(opTop_) - 1].op) >= right) {
            if (!ApplyTop()) {
              Fail(kErrExpression);
              return invalid;
            }
          }
        }
        ops_[static_cast<std::size_t>(opTop_++)] = {op, -1};
        break;
      }
      case kTkOpen:
        // Records where the parenthesis lies on the kind stack, so that CloseParenthesis can find
        // the name before it.
        ops_[static_cast<std::size_t>(opTop_++)] = {kOpOpen, static_cast<std::int16_t>(kindTop_ - 1)};
        ++depth_;
        break;
      case kTkComma:
        while (opTop_ > 0 && ops_[static_cast<std::size_t>(opTop_) - 1].op != kOpOpen) {
          if (!ApplyTop()) {
            Fail(kErrExpression);
            return invalid;
          }
        }
        // Its entry was needed until now, because the operators applied above expect an incoming
        // kind on top of their operands.
        --kindTop_;  // the comma leaves no entry
        break;
      case kTkClose:
        CloseParenthesis(t, mode);
        if (failed_) return invalid;
        break;
      default: break;
    }
  }
  return Finish(state, mode);
}

// Walks the kinds from the bottom with one counter for each of the other two stacks. Every kind
// that holds an entry must advance its counter, even if it produces no item, or the later items
// would get their neighbours' values.
void MacroEvaluator::CollectItems() {
  itemCount_ = 0;
  int valueSlot = 0;
  int stringSlot = 0;
  for (int i = 0; i < kindTop_; ++i) {
    const std::uint8_t kind = kinds_[static_cast<std::size_t>(i)];
    ListItem item;
    item.kind = kind;
    switch (kind) {
      case kTkName:
      case kTkStringName:
        item.variable = static_cast<int>(values_[static_cast<std::size_t>(valueSlot++)]);
        // A name and the element entry after it form one item, so both values are taken and the
        // element is stepped over.
        if (i + 1 < kindTop_ && kinds_[static_cast<std::size_t>(i) + 1] == kTkElement) {
          item.element = true;
          item.subscript = TruncToInt(values_[static_cast<std::size_t>(valueSlot++)]);
          ++i;
        }
        break;
      case kTkNumber:
      case kTkFileNumber:
      case kTkFunction:
      case kTkStringFunction:
        item.number = values_[static_cast<std::size_t>(valueSlot++)];
        if (kind != kTkFileNumber) item.kind = kTkNumber;
        break;
      case kTkElement: ++valueSlot; continue;
      // The item points into the text stack and does not own the text; it is valid only until the
      // next evaluation.
      case kTkString: item.text = &strings_[static_cast<std::size_t>(stringSlot++)]; break;
      default: continue;  // operators, ends and stray parentheses
    }
    items_[static_cast<std::size_t>(itemCount_++)] = item;
  }
}

EvalResult MacroEvaluator::Finish(int state, EvalMode mode) {
  EvalResult result;
  if (state == 0 && mode == EvalMode::kValue) {
    context_.RaiseError(kErrInvalidNumeric);
    result.status = kStatusInvalid;
    return result;
  }
  // The remaining operators need an incoming kind above their operands, so an end is added if
  // reading stopped before one arrived.
  if (kindTop_ == 0 || kinds_[static_cast<std::size_t>(kindTop_) - 1] != kTkEnd) {
    if (kindTop_ >= kStack) {
      result.status = kStatusInvalid;
      return result;
    }
    kinds_[static_cast<std::size_t>(kindTop_++)] = kTkEnd;
  }
  while (opTop_ > 0) {
    // Fails for an unclosed parenthesis, as in (1+2, and for operands that are not beside their
    // operator, as in the list A+1 B, where B lies between the sum and the end.
    if (!ApplyTop()) {
      // No message: the result is an empty list.
      kinds_[0] = kTkEnd;
      kindTop_ = 1;
      valueTop_ = stringTop_ = opTop_ = 0;
      break;
    }
  }
  CollectItems();
  if (mode == EvalMode::kReferences || mode == EvalMode::kDimension) {
    result.status = kStatusList;
    return result;
  }
  // One item left: its value; else the items as one line of text.
  int values = 0;
  // Counts every kind except ends, including stray parentheses that gave no item. Both counts must
  // be 1 for a plain result; for 5) the kinds count 2 while the items count 1.
  for (int i = 0; i < kindTop_; ++i)
    if (kinds_[static_cast<std::size_t>(i)] != kTkEnd) ++values;
  if (values == 1 && itemCount_ == 1) {
    const ListItem& only = items_[0];
    if (only.kind == kTkString) {
      result.status = kStatusString;
      result.text = *only.text;
      return result;
    }
    if (only.kind == kTkNumber || only.kind == kTkFileNumber) {
      result.status = kStatusNumber;
      result.number = only.number;
      return result;
    }
  }
  result.status = kStatusList;
  // Only numbers and texts are shown, so the last of them is found first to leave no blank after
  // it.
  int lastShown = -1;
  for (int i = 0; i < itemCount_; ++i)
    if (items_[static_cast<std::size_t>(i)].kind == kTkNumber || items_[static_cast<std::size_t>(i)].kind == kTkString)
      lastShown = i;
  std::string number;
  for (int i = 0; i < itemCount_; ++i) {
    const ListItem& item = items_[static_cast<std::size_t>(i)];
    const bool last = i == lastShown;
    if (item.kind == kTkNumber) {
      FormatFixed(number, item.number, 1, context_.Precision());
      result.text.Append(number);
    } else if (item.kind == kTkString) {
      // A text that would take the line, with one separating blank, beyond 256 characters is left
      // out whole, and shorter items after it can still be added. With 200 characters present, a
      // text of 60 is skipped because 200 + 1 + 60 is 261.
      if (result.text.size() + 1 + item.text->size() > 256) continue;
      result.text.Append(item.text->view());
    } else {
      continue;
    }
    if (!last) result.text.Append(' ');
  }
  return result;
}

}  // namespace macro
