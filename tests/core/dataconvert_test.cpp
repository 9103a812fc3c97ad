/*
 * Checks how CDataConvert turns text into numbers at two levels: Evaluate computes one expression,
 * and EvaluateBrackets writes the values of bracketed parts back into a text and then evaluates
 * the whole. Evaluate reports through two channels, which the tests keep apart. Its return value,
 * repeated in the error output, says whether a value came out, while GetError holds a code that
 * can be set even on success. Tables of cases drive the parameterized tests; single tests cover
 * the limits, the reuse of one object and random input.
 */
#include "core/dataconvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A case in which Evaluate returns 0, although recordedError may be nonzero: 1/0 succeeds with the
// value 1 and leaves 58 in the object.
struct ValueCase {
  const char* expression;
  double expected;
  int recordedError;  // the code kept in the object afterwards
};

class DataConvertValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(DataConvertValues, EvaluatesToExpectedValue) {
  const ValueCase& c = GetParam();
  CDataConvert conv;
  // Neither start value is an expected result, so an output that Evaluate leaves unwritten fails
  // the checks below.
  double value = -12345.0;
  int error = -1;
  ASSERT_EQ(conv.Evaluate(c.expression, &value, 0, &error), 0) << c.expression;
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(value, c.expected, 1e-9) << c.expression;
  EXPECT_EQ(conv.GetError(), c.recordedError) << c.expression;
}

// Powers group from the left, so 2^3^2 is (2^3)^2 = 64, and a sign binds before a power, so -2^2
// has the base -2. Both cases with a negative base give back the base and record 59. A zero
// divisor gives back the left operand and records 58, also in 7\0.5, where 0.5 is first cut to 0.
// The backslash division and INT cut toward zero: -7\2 is -3 and INT(-2.7) is -2. Angles are in
// degrees, SGN(0) is 1, and a bare SIN has the value 27, which is a result here and not an error.
INSTANTIATE_TEST_SUITE_P(
    Table, DataConvertValues,
    ::testing::Values(
        ValueCase{"2+3*4", 14, 0}, ValueCase{"(2+3)*4", 20, 0}, ValueCase{"2^3^2", 64, 0},
        ValueCase{"-2^2", -2, 59}, ValueCase{"7\\2", 3, 0}, ValueCase{"-7\\2", -3, 0},
        ValueCase{"1/0", 1, 58}, ValueCase{"7\\0.5", 7, 58}, ValueCase{"(-8)^(1/3)", -8, 59},
        ValueCase{"3<4", 1, 0}, ValueCase{"3>=4", 0, 0}, ValueCase{"3<=3", 1, 0}, ValueCase{"3<>3", 0, 0},
        ValueCase{"4>3", 1, 0}, ValueCase{"3=3", 1, 0}, ValueCase{"3==3", 0, 0},
        ValueCase{"1+2<4", 1, 0},  // comparisons bind weaker than arithmetic
        ValueCase{"SIN(30)", 0.5, 0}, ValueCase{"ATAN(1)", 45, 0}, ValueCase{"ACOS(2)", 90, 104},
        ValueCase{"ASIN(0.5)", 30, 0}, ValueCase{"COS(60)", 0.5, 0}, ValueCase{"TAN(45)", 1, 0},
        ValueCase{"SQRT(-4)", 0, 104}, ValueCase{"SQRT(16)", 4, 0}, ValueCase{"LN(0)", 0, 104},
        ValueCase{"LOG(1000)", 3, 0}, ValueCase{"EXP(0)", 1, 0}, ValueCase{"ABS(-3)", 3, 0},
        ValueCase{"ANGLE(0,-1)", 270, 0}, ValueCase{"ANGLE(-1,0)", 180, 0}, ValueCase{"ANGLE(1,1)", 45, 0},
        ValueCase{"INT(-2.7)", -2, 0}, ValueCase{"ROUND(-2.5)", -2, 0}, ValueCase{"ODD(13)", 1, 0},
        ValueCase{"ODD(24)", 0, 0}, ValueCase{"SGN(0)", 1, 0}, ValueCase{"SGN(-5)", -1, 0},
        ValueCase{"SQR(3)", 9, 0}, ValueCase{"HSIN(0)", 0, 0}, ValueCase{"1.5D2", 150, 0},
        ValueCase{"1.5e-1", 0.15, 0}, ValueCase{".5", 0.5, 0}, ValueCase{"SIN", 27, 0},
        ValueCase{"sin(30)+cos(60)", 1, 0}, ValueCase{"-SIN(30)", -0.5, 0}, ValueCase{"2*-3", -6, 0},
        ValueCase{"2^-1", 0.5, 0}, ValueCase{"+4", 4, 0}, ValueCase{" 2 + 3 ", 5, 0},
        ValueCase{"((((((((1))))))))", 1, 0}, ValueCase{"SQRT(SQR(3)+SQR(4))", 5, 0},
        ValueCase{"INT(1E20)", 2147483647, 0},  // saturates at the 32-bit range
        ValueCase{"1E20\\1", 2147483647, 0}));

struct FailCase {
  const char* expression;
  int result;
};

class DataConvertFailures : public ::testing::TestWithParam<FailCase> {};

// A failed evaluation still writes both outputs: the value drops from 99 to 0 and the error
// repeats the return value, so a caller finds no stale number.
TEST_P(DataConvertFailures, FailsWithErrorResult) {
  const FailCase& c = GetParam();
  CDataConvert conv;
  double value = 99.0;
  int error = 0;
  EXPECT_EQ(conv.Evaluate(c.expression, &value, 0, &error), c.result) << c.expression;
  EXPECT_EQ(error, c.result);
  EXPECT_EQ(value, 0.0) << c.expression;
}

// Two kinds of failure are told apart. 27 covers text that can be split into pieces but gives no
// finite number: strings, wrong argument counts, blank text, overflow. -2 covers text that cannot
// be split, such as 2.3.4, an unclosed quote, an exponent without digits or a tab. Square brackets
// belong to EvaluateBrackets, so Evaluate itself answers [2] with -2.
INSTANTIATE_TEST_SUITE_P(
    Table, DataConvertFailures,
    ::testing::Values(
        FailCase{"FOO(1)", 27}, FailCase{"2+", 27}, FailCase{"(2+3", 27}, FailCase{"2 3", 27},
        FailCase{"2+3)", 27}, FailCase{"", 27}, FailCase{"   ", 27}, FailCase{"()", 27},
        FailCase{"2,", 27}, FailCase{"1,2", 27}, FailCase{"*2", 27}, FailCase{"--2", 27},
        FailCase{"2(3)", 27}, FailCase{"SIN(1,2)", 27}, FailCase{"ANGLE(1)", 27},
        FailCase{"\"abc\"", 27}, FailCase{"\"a\"+1", 27}, FailCase{"#5", 27}, FailCase{"#5+1", 27},
        FailCase{"AREA(1)", 27}, FailCase{"VAL(2)", 27}, FailCase{"CHR$(65)", 27},
        FailCase{"1E999", 27},          // overflow to infinity
        FailCase{"1E300*1E300", 27},    // overflow while computing
        FailCase{"0^-1", 27},           // infinite power
        FailCase{"2&3", -2}, FailCase{"2.3.4", -2}, FailCase{"$", -2}, FailCase{"\"open", -2},
        FailCase{"1E", -2}, FailCase{"#", -2}, FailCase{"[2]", -2}, FailCase{"2\t+3", -2}));

TEST(DataConvert, TokenLimitIsFortyTokens) {
  CDataConvert conv;
  double value = 0;
  int error = 0;
  std::string forty = "-1";
  for (int i = 0; i < 19; ++i) forty += "+1";  // 2 + 38 tokens
  EXPECT_EQ(conv.Evaluate(forty, &value, 0, &error), 0);
  // Nineteen ones added to -1 give 18, which shows that the fortieth token still took part.
  EXPECT_EQ(value, 18);
  // Blanks at the end make one more token.
  EXPECT_EQ(conv.Evaluate(forty + " ", &value, 0, &error), CDataConvert::kResultTooManyTokens);
  EXPECT_EQ(conv.Evaluate(forty + "+1", &value, 0, &error), CDataConvert::kResultTooManyTokens);
  EXPECT_EQ(conv.GetError(), CDataConvert::kErrTooManyTokens);
  // Deep nesting only ever meets the token limit.
  EXPECT_EQ(conv.Evaluate(std::string(500, '(') + "1" + std::string(500, ')'), &value, 0, &error),
            CDataConvert::kResultTooManyTokens);
  // 20 + 1 + 19 = 40 tokens just pass the limit, so it is the missing parenthesis that fails here.
  EXPECT_EQ(conv.Evaluate(std::string(20, '(') + "1" + std::string(19, ')'), &value, 0, &error), 27);
  // A number longer than any double needs is refused.
  EXPECT_EQ(conv.Evaluate(std::string(5000, '9'), &value, 0, &error), CDataConvert::kResultBadCharacter);
}

// Numbers far outside a character's range evaluate like any other (no
// conversion of a number to a character happens; the sanitizer pass checks).
TEST(DataConvert, NumbersOfAnySizeEvaluate) {
  struct Case {
    const char* expression;
    double expected;
  };
  const Case cases[] = {{"200", 200},         {"128", 128},          {"-200", -200},
                        {"1E300", 1e300},     {"-3E9+1", -3e9 + 1},  {"200*2", 400},
                        {"(300)", 300},       {"SQRT(40000)", 200},  {"4294967296", 4294967296.0}};
  for (const Case& c : cases) {
    CDataConvert conv;
    double value = 0;
    int error = -1;
    ASSERT_EQ(conv.Evaluate(c.expression, &value, 0, &error), 0) << c.expression;
    // This comparison allows a few units in the last place, so it scales from 128 up to 1E300,
    // which a fixed tolerance would not do.
    EXPECT_DOUBLE_EQ(value, c.expected) << c.expression;
  }
}

TEST(DataConvert, RecordsSyntaxErrorsAndOperatorCharacters) {
  CDataConvert conv;
  double value = 0;
  int error = 0;
  conv.Evaluate("FOO", &value, 0, &error);
  EXPECT_EQ(conv.GetError(), CDataConvert::kErrSyntax);
  // The same object is used again right after a failure. Its operators are recorded in reading
  // order, and the two characters of <> become the single N.
  conv.Evaluate("(1+2)*3<>4", &value, 0, &error);
  EXPECT_STREQ(conv.GetOperatorChars(), "(+)*N");
  EXPECT_EQ(conv.GetError(), 0);  // each evaluation starts clean
  // A string met by an operator that is applied when the next one comes.
  conv.Evaluate("\"a\"+1+2", &value, 0, &error);
  EXPECT_EQ(conv.GetError(), CDataConvert::kErrOperands);
}

TEST(DataConvert, LookupFunctionAndRuntimeClass) {
  int code = -1;
  EXPECT_EQ(CDataConvert::LookupFunction("ANGLE", &code), 34);
  EXPECT_EQ(code, 34);
  EXPECT_EQ(CDataConvert::LookupFunction("SQRT", &code), 29);
  EXPECT_EQ(CDataConvert::LookupFunction("sqrt", &code), 0);  // callers pass upper case
  EXPECT_EQ(CDataConvert::LookupFunction("SQ", &code), 0);
  // A failed lookup writes 0; had it left the output alone, code would still be 34 or 29 from the
  // matches above.
  EXPECT_EQ(code, 0);
  const CDataConvert::RuntimeClass& rc = CDataConvert::GetRuntimeClass();
  EXPECT_STREQ(rc.className, "CDataConvert");
  auto made = rc.createObject();
  ASSERT_NE(made, nullptr);
  // An object made through the runtime class starts without a document, and the evaluation below
  // works without one.
  EXPECT_EQ(made->GetDocument(), nullptr);
  double value = 0;
  int error = 0;
  EXPECT_EQ(made->Evaluate("6*7", &value, 0, &error), 0);
  EXPECT_EQ(value, 42);
}

// The text in after is compared for failures too, because a refused text can come back partly
// rewritten.
struct BracketCase {
  const char* before;
  const char* after;
  bool ok;
};

class DataConvertBrackets : public ::testing::TestWithParam<BracketCase> {};

TEST_P(DataConvertBrackets, ReplacesBracketedParts) {
  const BracketCase& c = GetParam();
  CDataConvert conv;
  std::string text = c.before;
  EXPECT_EQ(conv.EvaluateBrackets(text, 2), c.ok) << c.before;
  EXPECT_EQ(text, c.after) << c.before;
}

// A part runs from its opening bracket to the first closing one or, without one, to the end of the
// text. So [[1]] tries "[1", which fails, and the last ] remains. A part that fails is cut out,
// and the answer is false even if the rest would evaluate, as in [2*]5. Then the whole text is
// evaluated and replaced: 2*[3+4] becomes 2 times 7 and ends as 14. A recorded error counts as
// failure here, so [4]/0 is refused although Evaluate returns 0 for 1/0.
INSTANTIATE_TEST_SUITE_P(
    Table, DataConvertBrackets,
    ::testing::Values(BracketCase{"[2+3]", "5.000000000000000e+00", true},
                      BracketCase{"[2+3", "5.000000000000000e+00", true},
                      BracketCase{"2*[3+4]", "1.400000000000000e+01", true},
                      BracketCase{"[1]+[2]", "3.000000000000000e+00", true},
                      BracketCase{"[2*]5", "5", false}, BracketCase{"12", "12", true},
                      BracketCase{"", "", true}, BracketCase{"[]", "", false},
                      BracketCase{"[[1]]", "]", false},
                      BracketCase{"[2]ABC", "2.000000000000000e+00ABC", false},
                      // Arithmetic that has no answer is no number the user meant.
                      BracketCase{"[1/0]", "", false}, BracketCase{"2*[(-8)^(1/3)]", "2*", false},
                      BracketCase{"[4]/0", "4.000000000000000e+00/0", false}));

// A bracket's value is written the way "%.15e" writes it, down to the
// exponent's digits, the sign of zero and the smallest and largest numbers.
TEST(DataConvert, BracketValuesAreWrittenAsScientificWithFifteenDecimals) {
  const char* const expressions[] = {"[0]", "[-0]", "[1/3]", "[-2/3]", "[1E300*10]", "[1E-300/1E10]",
                                     "[123456789012345678]", "[0.1+0.2]", "[-1E-5]"};
  CDataConvert conv;
  for (const char* expression : expressions) {
    std::string text = expression;
    ASSERT_TRUE(conv.EvaluateBrackets(text)) << expression;
    double value = 0.0;
    int error = 0;
    // The expected text comes from the same expression without its brackets, hence the start one
    // character in and the length less two.
    const std::string inner(expression + 1, std::strlen(expression) - 2);
    ASSERT_EQ(conv.Evaluate(inner, &value, 0, &error), 0) << expression;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.15e", value);
    EXPECT_EQ(text, printed) << expression;
  }
}

TEST(DataConvert, BracketTextLimitIsKept) {
  CDataConvert conv;
  // Over the limit: refused and left alone.
  std::string longText = "[" + std::string(80, '1') + "]";
  const std::string copy = longText;
  // 80 ones and two brackets make 82 characters.
  EXPECT_FALSE(conv.EvaluateBrackets(longText));
  EXPECT_EQ(longText, copy);
  // A value fits when the text stays within 80 characters ...
  std::string fits = std::string(58, '1') + "+[2]";
  // A written value takes 21 characters, so the text first grows to 58 + 1 + 21 = 80. The value of
  // the whole sum then replaces it.
  EXPECT_TRUE(conv.EvaluateBrackets(fits));
  EXPECT_EQ(fits, "1.111111111111111e+57");
  // ... and is dropped otherwise, which leaves "...1+" that does not evaluate.
  std::string crowded = std::string(59, '1') + "+[2]";
  // One more digit gives 59 + 1 + 21 = 81, one above the limit.
  EXPECT_FALSE(conv.EvaluateBrackets(crowded));
  EXPECT_EQ(crowded, std::string(59, '1') + "+");
  // Every growth step stays within the limit.
  std::string many = "[1]+[1]+[1]+[1]+[1]+[1]";
  // Each replacement turns 3 characters into 21, so the length goes from 23 to 41, 59 and 77, and
  // a fourth value would make it 95. The last three values are dropped, which leaves their plus
  // signs side by side.
  EXPECT_FALSE(conv.EvaluateBrackets(many));
  EXPECT_LE(many.size(), CDataConvert::kMaxBracketText);
  EXPECT_EQ(many.substr(many.size() - 3), "+++");
}

}  // namespace

namespace {

// Random expressions: every one gives an error result or a finite value, and
// bracket replacement never lets a text grow past its limit.
TEST(DataConvertRandomInput, AnyTextGivesAnAnswer) {
  const std::string alphabet = "0123456789.+-*/\\^()[],\"#$<=> DEdeSINCOTAGLQRUXV_";
  // The fixed seed makes each run try the same texts, so a failure can be repeated.
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of a generator that works modulo a power of two repeat after short periods, so
    // they are shifted out before a remainder is taken.
    return seed >> 8;
  };
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 0 to 89, which includes the empty text and texts above the bracket limit.
    std::string text(next() % 90, ' ');
    for (char& c : text) c = alphabet[next() % alphabet.size()];
    CDataConvert conv;
    double value = -1;
    int error = 0;
    const int result = conv.Evaluate(text, &value, 0, &error);
    ASSERT_EQ(result, error) << text;
    if (result == 0) {
      ASSERT_TRUE(std::isfinite(value)) << text;
    } else {
      ASSERT_TRUE(result == 27 || result == -2 || result == -3) << text;
    }
    // A text above the limit is refused with its length unchanged, so the size check below would
    // fail without this cut.
    std::string bracketed = text.substr(0, CDataConvert::kMaxBracketText);
    conv.EvaluateBrackets(bracketed);
    ASSERT_LE(bracketed.size(), CDataConvert::kMaxBracketText) << text;
  }
}

}  // namespace
