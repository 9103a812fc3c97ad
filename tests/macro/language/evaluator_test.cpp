// The expression evaluator and the built-in functions on a context of
// their own: case tables of texts, their results and the errors reported.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "macro/evaluator.h"
#include "macro/programstore.h"

namespace {

using macro::EvalMode;
using macro::EvalResult;

// Answers the evaluator's questions about program, files and drawing with fixed values that the
// case tables can name, and collects error codes instead of stopping anything. A test therefore
// sees both the result and the codes raised on the way, in order. The symbol table is real, so
// names set by a test are looked up as in a program.
class TestContext : public macro::EvaluatorContext {
 public:
  TestContext() : symbols(texts) {}
  macro::ProgramSymbolTable& Symbols() override { return symbols; }
  bool Running() const override { return running; }
  int Precision() const override { return precision; }
  void RaiseError(int code) override { errors.push_back(code); }
  int ErrorValue() const override { return 0; }
  // File numbers 1 to 4 exist and only 2 is at its end. The -1 for others is what makes EOF(5)
  // report error 104 and give 0.
  int EndOfFile(int n) const override { return (n < 1 || n > 4) ? -1 : (n == 2 ? 1 : 0); }
  bool FileExists(std::string_view name) override { return name == "HERE.TXT"; }
  double Val(std::string_view text) override { return text == "12.5" ? 12.5 : 0.0; }
  double SystemValue(int code) override { return code == 9 ? 42.0 : 0.0; }
  void SystemString(int code, macro::CountedString& out) override { out.Assign(code == 2 ? "NAME" : ""); }
  // Accepts any layer number, so the error 104 expected for LAYER(300) has to come from the
  // evaluator's own range check.
  bool LayerState(int layer, double& out) override {
    out = layer == 3 ? 15.0 : 6.0;
    return true;
  }
  double EntityArea(int e) override { return e == 1 ? 12.5 : 0.0; }
  double EntityLength(int e) override { return e == 1 ? 11.0 : 0.0; }
  bool SolidVolume(int, double&) override { return false; }
  // Different factors for x and y show up a mix-up of the two: the point (1, 2, 3) gives SCREENX 2
  // and SCREENY 6.
  bool ScreenPoint(double x, double y, double, double& sx, double& sy) override {
    sx = x * 2;
    sy = y * 3;
    return true;
  }

  // The symbol table is constructed on this pool, so the pool has to stay declared before it.
  macro::ProgramTextPool texts;
  macro::ProgramSymbolTable symbols;
  bool running = true;
  int precision = 3;
  std::vector<int> errors;
};

struct NumberCase {
  const char* text;
  double value;
  std::vector<int> errors;
};

class EvaluatorTest : public ::testing::Test {
 protected:
  EvalResult Eval(const std::string& text, EvalMode mode = EvalMode::kValue, bool minus = false) {
    // Cleared on each call, so errors afterwards holds the codes of the latest evaluation alone. A
    // test that needs them across a second call has to copy them first.
    context.errors.clear();
    return evaluator.Evaluate(text, mode, minus);
  }
  void SetNumber(const char* name, double v) {
    int e = 0;
    // Finds the variable if the name is known and adds it otherwise, so setting a name twice
    // changes one variable. The value goes to element 0, which is where a name without a subscript
    // is read.
    const int n = context.symbols.FindOrAdd(name, macro::VariableKind::kNumeric, &e);
    context.symbols.SetNumber(n, 0, v);
  }
  void SetString(const char* name, std::string_view v) {
    int e = 0;
    const int n = context.symbols.FindOrAdd(name, macro::VariableKind::kString, &e);
    context.symbols.SetString(n, 0, v);
  }
  TestContext context;
  macro::MacroEvaluator evaluator{context};
};

// Besides the values, the table fixes what an error leaves behind. Division by zero reports 58 and
// keeps the left operand, so 1/0 is 1. ASIN(2) and ACOS(2) report 104 and go on as if the argument
// were 0, which gives 0 and 90 degrees. A function name without parentheses, as in SIN, gives the
// number 27 and no error.
TEST_F(EvaluatorTest, NumbersOperatorsAndFunctions) {
  const double pi = 3.1415926535898;
  // Powers group from the left: 2^3^2 is 8^2, or 64. A leading minus binds before the power, so
  // -2^2 has the base -2, which is refused with 59 and kept as the result. MOD takes the sign of
  // its left operand. For the logical operators -1 counts as false and 0.5 as true. ROUND moves
  // halves upward, -2.5 to -2 and 2.5 to 3, and SGN(0) is 1. LEFT$ takes its number and its text
  // in either order, and STRING$ cuts 400 characters to 255.
  const NumberCase cases[] = {
      {"2^3^2", 64, {}},
      {"2+3*4", 14, {}},
      {"(2+3)*4", 20, {}},
      {"-2^2", -2, {59}},
      {"7 MOD -3", 1, {}},
      {"-7 MOD 3", -1, {}},
      {"7.9 \\ 2", 3, {}},
      {"1/0", 1, {58}},
      {"5 \\ 0", 5, {58}},
      {"NOT 0", 1, {}},
      {"NOT 5", 0, {}},
      {"-1 AND 1", 0, {}},
      {"0.5 OR 0", 1, {}},
      {"1D3", 1000, {}},
      {"1e3", 1000, {}},
      {".5", 0.5, {}},
      {"5.", 5, {}},
      {"SIN", 27, {}},
      {"3 > 2", 1, {}},
      {"3 <= 2", 0, {}},
      {"3 <> 2", 1, {}},
      {"3 >= 3", 1, {}},
      {"\"AB\" < \"ABC\"", 1, {}},
      {"\"b\" > \"B\"", 1, {}},
      {"\"A\" = \"A\"", 1, {}},
      {"ABS(-2.5)", 2.5, {}},
      {"SGN(0)", 1, {}},
      {"SGN(-3)", -1, {}},
      {"INT(-2.7)", -2, {}},
      {"TRUNC(-2.7)", -2, {}},
      {"ROUND(-2.5)", -2, {}},
      {"ROUND(2.5)", 3, {}},
      {"ODD(13)", 1, {}},
      {"ODD(-12.9)", 0, {}},
      {"SQR(3)", 9, {}},
      {"SQRT(16)", 4, {}},
      {"SQRT(-1)", 0, {104}},
      {"LN(0)", 0, {104}},
      {"LOG(100)", 2, {}},
      {"LOG(-1)", 0, {104}},
      {"EXP(0)", 1, {}},
      {"SIN(30)", std::sin(30 * pi / 180), {}},
      {"COS(60)", std::cos(60 * pi / 180), {}},
      {"TAN(45)", std::tan(45 * pi / 180), {}},
      {"ASIN(1)", std::asin(1.0) * 180 / pi, {}},
      {"ASIN(2)", 0, {104}},
      {"ACOS(2)", 90, {104}},
      {"ATAN(1)", std::atan(1.0) * 180 / pi, {}},
      {"HSIN(30)", std::sinh(30 * pi / 180), {}},
      {"ANGLE(0, 1)", 90, {}},
      {"ANGLE(0, -1)", 270, {}},
      {"ANGLE(0, 0)", 0, {}},
      {"LEN(\"ABC\")", 3, {}},
      {"ASC(\"A\")", 65, {}},
      {"ASC(\"\")", 0, {}},
      {"INSTR(\"HALVORINE\", \"OR\")", 5, {}},
      {"INSTR(\"ABC\", \"\")", 1, {}},
      {"INSTR(\"ABC\", \"X\")", 0, {}},
      {"VAL(\"12.5\")", 12.5, {}},
      {"VAL(\"X\")", 0, {}},
      {"EXIST(\"HERE.TXT\")", 1, {}},
      {"EXIST(\"GONE.TXT\")", 0, {}},
      {"EOF(2)", 1, {}},
      {"EOF(1)", 0, {}},
      {"EOF(5)", 0, {104}},
      {"LAYER(3)", 15, {}},
      {"LAYER(300)", 0, {104}},
      {"AREA(1)", 12.5, {}},
      {"LENGTH(1)", 11, {}},
      {"SCREENX(1, 2, 3)", 2, {}},
      {"SCREENY(1, 2, 3)", 6, {}},
      {"VOLUME(0)", 0, {}},
      {"VOLUME(3)", 0, {104}},
      {"SYS(9)", 42, {}},
      {"CVS(MKS$(1.25))", 1.25, {}},
      {"CVS(\"\")", 0, {}},
      {"CVS(5)", 0, {}},  // no text argument at all
      {"LEN(STRING$(\"AB\", 200))", 255, {}},
      {"LEN(LEFT$(2, \"ABC\"))", 2, {}},
  };
  for (const NumberCase& c : cases) {
    const EvalResult r = Eval(c.text);
    EXPECT_EQ(r.status, macro::kStatusNumber) << c.text;
    // The tolerance is absolute up to 1 and relative above it: 1e-12 for SIN(30), 1e-9 for a
    // result of 1000.
    EXPECT_NEAR(r.number, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
    EXPECT_EQ(context.errors, c.errors) << c.text;
  }
}

TEST_F(EvaluatorTest, TextResults) {
  SetString("A$", "HALVORINE");
  struct Case {
    const char* text;
    std::string value;
  };
  // Positions count from 1, so MID$(A$, 5, 2) of HALVORINE is OR, and a start of 0 is taken as 1.
  // Counts that are negative or too large are trimmed to what the text has. CHR$(300) gives one
  // zero byte, neither an empty text nor the character of the low byte 44.
  const Case cases[] = {
      {"\"A\"\"B\"", "A\"B"},
      {"A$ + \"!\"", "HALVORINE!"},
      {"LEFT$(A$, 4)", "HALV"},
      {"LEFT$(A$, -1)", ""},
      {"LEFT$(A$, 99)", "HALVORINE"},
      {"RIGHT$(A$, 3)", "INE"},
      {"RIGHT$(A$, -1)", ""},
      {"MID$(A$, 5, 2)", "OR"},
      {"MID$(A$, 0, 2)", "HA"},
      {"MID$(A$, 8, 10)", "NE"},
      {"MID$(A$, 20, 1)", ""},
      {"STRING$(\"AB\", 3)", "ABABAB"},
      {"STRING$(\"AB\", 0)", ""},
      {"STRING$(\"AB\", -2)", ""},
      {"CHR$(65)", "A"},
      {"CHR$(300)", std::string(1, '\0')},
      {"SYS$(2)", "NAME"},
  };
  for (const Case& c : cases) {
    const EvalResult r = Eval(c.text);
    EXPECT_EQ(r.status, macro::kStatusString) << c.text;
    EXPECT_EQ(r.text.str(), c.value) << c.text;
    // Out of range positions and counts are trimmed silently; none of these cases may report an
    // error.
    EXPECT_TRUE(context.errors.empty()) << c.text;
  }
}

TEST_F(EvaluatorTest, MksGivesTheDoubleBytes) {
  const EvalResult r = Eval("MKS$(-2.75)");
  ASSERT_EQ(r.status, macro::kStatusString);
  ASSERT_EQ(r.text.size(), 8u);
  const double v = -2.75;
  // The text holds the double exactly as it lies in this machine's memory, so the bytes are
  // compared and not a printed form.
  EXPECT_EQ(std::memcmp(r.text.data(), &v, 8), 0);
  // CVS of a shorter text pads it with zero bytes.
  const EvalResult c = Eval("CVS(STRING$(CHR$(0), 6) + CHR$(240) + CHR$(63))");
  // Six zero bytes, then 240 and 63 (F0 3F), are the double 1.0 with its lowest byte first.
  EXPECT_EQ(c.number, 1.0);
  // Zero bytes count as characters. A text handled as a C string would end at the first of them
  // and have length 0.
  EXPECT_EQ(Eval("LEN(CHR$(0) + CHR$(0) + CHR$(240) + CHR$(63))").number, 4.0);
  const EvalResult shortText = Eval("CVS(CHR$(1))");
  double expected = 0.0;
  const unsigned char one = 1;
  // Builds the expected value the same way: the single byte goes first and the other seven stay
  // zero.
  std::memcpy(&expected, &one, 1);
  EXPECT_EQ(shortText.number, expected);
}

TEST_F(EvaluatorTest, SyntaxErrorsAndLimits) {
  struct Case {
    const char* text;
    int status;
    std::vector<int> errors;
  };
  // Twenty ones and nineteen plus signs are 39 tokens, 40 with the end mark: the longest list
  // accepted, with the value 20. One more "+1" goes over the limit and gives 103.
  std::string tokens40 = "1";
  for (int i = 0; i < 19; ++i) tokens40 += "+1";  // 39 tokens and the end
  std::string tokens41 = tokens40 + "+1";
  std::string texts13;
  // Joins the literals "A" to "M". They make only 25 tokens with their plus signs, so the 103
  // expected here comes from the limit on texts and not from the one on tokens.
  for (int i = 0; i < 13; ++i) texts13 += (i ? " + \"" : "\"") + std::string(1, static_cast<char>('A' + i)) + "\"";
  // The entries keep bare pointers into tokens41 and texts13, so neither string may change before
  // the loop below is done. In 1 + "A" - 2 the minus makes the evaluator apply the plus while it
  // is still reading, which reports 102; without a further operator the misfit is met only at the
  // end and passes without a code.
  const Case cases[] = {
      {"3 4", 27, {2}},
      {"NOT -1", 27, {2}},
      {"SIN()", 27, {2}},
      {"1 + ", 27, {2}},
      // The tokenizer's own statuses stay.
      {"1 ? 2", -2, {2}},
      {tokens41.c_str(), -3, {103}},
      {texts13.c_str(), -3, {103}},
      // Operands that do not fit: an error while operators are applied in
      // the loop, an empty list without a message at the end.
      {"1 + \"A\" - 2", 27, {102}},
      {"1 + \"A\"", 3, {}},
  };
  for (const Case& c : cases) {
    const EvalResult r = Eval(c.text);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(context.errors, c.errors) << c.text;
  }
  const EvalResult ok = Eval(tokens40);
  EXPECT_EQ(ok.status, macro::kStatusNumber);
  EXPECT_EQ(ok.number, 20.0);
  // No program runs: a name is not accepted.
  context.running = false;
  EXPECT_EQ(Eval("A + 1").status, 27);
  EXPECT_EQ(context.errors, std::vector<int>{2});
}

TEST_F(EvaluatorTest, ListsAndReferences) {
  // A list of two numbers; 3 -4 is one number.
  EvalResult r = Eval("3 4", EvalMode::kList);
  EXPECT_EQ(r.status, macro::kStatusList);
  // The three decimals come from the context's precision of 3.
  EXPECT_EQ(r.text.str(), "3.000 4.000");
  r = Eval("3 -4", EvalMode::kList);
  EXPECT_EQ(r.status, macro::kStatusNumber);
  // The minus is read as an operator here, so the two numbers become one subtraction.
  EXPECT_EQ(r.number, -1.0);
  // Typed input reads the minus as part of the number.
  r = Eval("3 -4", EvalMode::kList, true);
  EXPECT_EQ(r.text.str(), "3.000 -4.000");
  // An unclosed parenthesis leaves an empty list; a stray ")" a list of the number.
  r = Eval("(1+2", EvalMode::kValue);
  EXPECT_EQ(r.status, macro::kStatusList);
  EXPECT_EQ(r.text.str(), "");
  r = Eval("5)", EvalMode::kValue);
  EXPECT_EQ(r.status, macro::kStatusList);
  EXPECT_EQ(r.text.str(), "5.000");
  // The references of A, B$(3).
  r = Eval("A, B$(3)", EvalMode::kReferences);
  // In this mode the answer is read from the evaluator's items and not from the returned result.
  // The next evaluation replaces them, so they have to be read before it.
  ASSERT_EQ(evaluator.ItemCount(), 2);
  EXPECT_EQ(evaluator.Item(0).kind, macro::kTkName);
  EXPECT_EQ(evaluator.Item(0).variable, context.symbols.Find("A"));
  EXPECT_EQ(evaluator.Item(1).kind, macro::kTkStringName);
  EXPECT_TRUE(evaluator.Item(1).element);
  EXPECT_EQ(evaluator.Item(1).subscript, 3);
  // Long names keep 8 characters.
  SetNumber("ABCDEFGH", 7);
  // Both spellings are cut to ABCDEFGH and so name the same variable.
  EXPECT_EQ(Eval("ABCDEFGHIJ").number, 7.0);
  // A list's text stops at 255 characters.
  std::string many;
  // Thirty numbers stay below the token limit, but printed with three decimals they need about 14
  // characters each, some 420 in all, so the text limit is the one reached.
  for (int i = 0; i < 30; ++i) many += "123456789 ";
  r = Eval(many, EvalMode::kList);
  EXPECT_LE(r.text.size(), 255u);
}

TEST_F(EvaluatorTest, KeptTokenListsGiveTheSameResults) {
  SetNumber("X", 2);
  SetString("S$", "AB");
  const char* texts[] = {"X * 3 + 1", "LEFT$(S$ + \"CD\", 3)", "X, S$", "SIN(X * 15)", "NOPE + X"};
  for (const char* text : texts) {
    // One token list serves both modes in turn, so an evaluation must leave the list as it found
    // it.
    macro::TokenList tokens;
    macro::TokenizeExpression(text, false, tokens);
    for (EvalMode mode : {EvalMode::kValue, EvalMode::kList}) {
      const EvalResult fresh = Eval(text, mode);
      // A copy, since the errors are cleared before the second evaluation.
      const std::vector<int> freshErrors = context.errors;
      context.errors.clear();
      const EvalResult kept = evaluator.Evaluate(tokens, mode);
      EXPECT_EQ(kept.status, fresh.status) << text;
      EXPECT_EQ(kept.number, fresh.number) << text;
      EXPECT_EQ(kept.text.str(), fresh.text.str()) << text;
      EXPECT_EQ(context.errors, freshErrors) << text;
    }
  }
}

// A kept list with a postfix form must evaluate exactly as the text read
// afresh: the same result, the same errors in the same order, the same
// item left for the statements. Random expressions, valid and not.
class ExpressionMaker {
 public:
  // The same seed gives the same run of random numbers each time. C++ leaves open which operand of
  // a + is evaluated first, though, so another compiler may build other texts from it.
  explicit ExpressionMaker(unsigned seed) : random_(seed) {}

  std::string Soup() {
    // Pieces are joined without regard to grammar, so most kinds of broken expression turn up:
    // open parentheses, operators side by side, functions without arguments.
    static const char* const kParts[] = {
        "2",    "0",     "7.5",  "1D3",   ".5",    "3E400", "X",      "Y",    "NOPE", "S$",    "T$",  "A(1)",
        "\"AB\"", "\"\"", "+",   "-",     "*",     "/",     "\\",     "^",    " MOD ", " AND ", " OR ", " NOT ",
        "=",    "<",     ">",    "<=",    "<>",    ">=",    "=<",     "(",    ")",    ",",     "LEFT$(", "MID$(",
        "LEN(", "SIN(",  "CHR$(", "SQRT(", "INSTR(", "SYS(", "LN(",   "STRING$(", "#1", "ERR", "ASC(", "VAL("};
    std::string text;
    const int n = 1 + Below(12);
    for (int i = 0; i < n; ++i) {
      text += kParts[Below(static_cast<int>(std::size(kParts)))];
      // A blank follows about one piece in three. Without it neighbours can melt together: "2" and
      // "7.5" become 27.5.
      if (Below(3) == 0) text += ' ';
    }
    return text;
  }

  // Mostly well formed, now and then of mixed kinds.
  std::string Numeric(int depth) {
    // Recursion ends at depth 0, or earlier one time in four. Calls to Numeric and Text from here
    // on pass depth - 1, which bounds the size of the text.
    if (depth <= 0 || Below(4) == 0) {
      static const char* const kLeaves[] = {"2", "0", "-3", "7.5", "1D3", ".5", "X", "Y", "NOPE", "1E300"};
      return kLeaves[Below(static_cast<int>(std::size(kLeaves)))];
    }
    static const char* const kOps[] = {"+", "-", "*", "/", "\\", "^", " MOD ", " AND ", " OR ",
                                       "=", "<", ">", "<=", "<>", ">="};
    switch (Below(7)) {
      case 0: return "(" + Numeric(depth - 1) + ")";
      case 1: return "-" + Numeric(depth - 1);
      case 2: return "NOT " + Numeric(depth - 1);
      case 3: {
        static const char* const kFunctions[] = {"SIN(", "SQRT(", "LN(", "INT(", "ABS(", "ODD(", "SGN("};
        return kFunctions[Below(static_cast<int>(std::size(kFunctions)))] + Numeric(depth - 1) + ")";
      }
      case 4: return "LEN(" + Text(depth - 1) + ")";
      case 5: return Text(depth - 1) + (Below(2) ? " < " : " = ") + Text(depth - 1);
      default: break;
    }
    // Reached for the one value in seven that has no case above. One time in twelve the right
    // operand is a text, which gives operands of two kinds.
    return Numeric(depth - 1) + kOps[Below(static_cast<int>(std::size(kOps)))] +
           (Below(12) == 0 ? Text(depth - 1) : Numeric(depth - 1));
  }
  std::string Text(int depth) {
    if (depth <= 0 || Below(3) == 0) {
      static const char* const kLeaves[] = {"S$", "T$", "\"AB\"", "\"\"", "NOPE$"};
      return kLeaves[Below(static_cast<int>(std::size(kLeaves)))];
    }
    switch (Below(5)) {
      case 0: return "LEFT$(" + Text(depth - 1) + ", " + Numeric(depth - 1) + ")";
      case 1: return "MID$(" + Text(depth - 1) + ", " + Numeric(depth - 1) + ", " + Numeric(depth - 1) + ")";
      case 2: return "CHR$(" + Numeric(depth - 1) + ")";
      case 3: return "(" + Text(depth - 1) + ")";
      // Joining is the fifth choice; the parts may hold T$, whose 200 characters make long results
      // likely.
      default: return Text(depth - 1) + " + " + Text(depth - 1);
    }
  }

 private:
  // Gives 0 to n - 1. n has to be at least 1, since the remainder by 0 is undefined.
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  std::minstd_rand random_;
};

// Each text is evaluated twice, once from the string and once from a token list with its postfix
// form, and everything observable is compared: status, number, text, error codes and the first
// item. Texts for which no form was made are passed over, so the counts at the end guard against a
// test that compares nothing.
TEST_F(EvaluatorTest, PostfixFormsEvaluateAsTheTextReadAfresh) {
  SetNumber("X", 2.5);
  SetNumber("Y", -4);
  SetString("S$", "HELLO");
  // Joined with itself this makes 400 characters, past the 255 a text can hold, so the cut has to
  // be the same on both ways.
  SetString("T$", std::string(200, 'Q'));
  ExpressionMaker maker(20240611u);
  int planned = 0;
  int compared = 0;
  for (int round = 0; round < 6000; ++round) {
    // The rounds take turns, 2000 each for loose pieces, numeric and text expressions.
    const std::string text = round % 3 == 0 ? maker.Soup() : round % 3 == 1 ? maker.Numeric(4) : maker.Text(4);
    macro::TokenList tokens;
    macro::TokenizeExpression(text, false, tokens);
    // Fills in the list's postfix form where it can; a planCount of 0 means there is none and
    // evaluation would take the ordinary way.
    macro::PreparePlan(tokens);
    if (tokens.planCount == 0) continue;
    ++planned;
    // The form is made once and used in both states. With no program running a name is refused,
    // and the prepared list has to refuse it just as the text does.
    for (bool running : {true, false}) {
      context.running = running;
      const EvalResult fresh = Eval(text);
      const std::vector<int> freshErrors = context.errors;
      // Read now, because the second evaluation uses the same evaluator and overwrites its items.
      const int freshItems = evaluator.ItemCount();
      const int freshKind = freshItems > 0 ? evaluator.Item(0).kind : -1;
      context.errors.clear();
      const EvalResult kept = evaluator.Evaluate(tokens, EvalMode::kValue);
      ++compared;
      ASSERT_EQ(kept.status, fresh.status) << text;
      // NaN is unequal even to itself, so two NaN results need a check of their own.
      if (std::isnan(fresh.number)) {
        EXPECT_TRUE(std::isnan(kept.number)) << text;
      } else {
        EXPECT_EQ(kept.number, fresh.number) << text;
      }
      EXPECT_EQ(kept.text.str(), fresh.text.str()) << text;
      EXPECT_EQ(context.errors, freshErrors) << text;
      EXPECT_EQ(evaluator.ItemCount(), freshItems) << text;
      if (freshItems > 0) {
        EXPECT_EQ(evaluator.Item(0).kind, freshKind) << text;
      }
    }
  }
  context.running = true;
  // The generator must reach the postfix forms often.
  EXPECT_GT(planned, 1500);
  // Each planned text is compared in two states, so more than 1500 of them give at least 3002
  // comparisons.
  EXPECT_GT(compared, 3000);
}

TEST_F(EvaluatorTest, PostfixFormsOnlyForPlainExpressions) {
  struct Case {
    const char* text;
    bool planned;
  };
  const Case cases[] = {
      {"T + I * 2 MOD 7", true},
      {"LEFT$(S$ + \"A\", 10)", true},
      {"-2 ^ 2", true},
      {"2 ^ -3", true},
      {"NOT X = 2", true},
      {"\"A\" < \"B\"", true},
      {"MID$(S$, 2, 1) + CHR$(65)", true},
      {"A(1) + 2", false},      // a subscript
      {"(1, 2)", false},        // a list in parentheses
      {"1, 2", false},          // a list
      {"1 + \"A\"", false},     // operands of two kinds
      {"-\"A\"", false},
      {"#1", false},            // a file number
      {"2)", false},            // a stray parenthesis
      {"(2", false},            // an open one
      {"ERR", false},           // a function without its parentheses
      {"2 3", false},           // a syntax error
      {"* 2", false},           // an operator that cannot lead
      {"", false},
  };
  for (const Case& c : cases) {
    macro::TokenList tokens;
    macro::TokenizeExpression(c.text, false, tokens);
    macro::PreparePlan(tokens);
    EXPECT_EQ(tokens.planCount > 0, c.planned) << c.text;
  }
}

TEST_F(EvaluatorTest, DimensionDeclaresNewArraysOnly) {
  Eval("A(5), B$(2)", EvalMode::kDimension);
  EXPECT_TRUE(context.errors.empty());
  const int a = context.symbols.Find("A");
  ASSERT_NE(a, 0);
  // The number in a declaration is the highest subscript, not the count: A(5) takes 5 and refuses
  // 6.
  EXPECT_EQ(context.symbols.SetNumber(a, 5, 1.0), 0);
  EXPECT_EQ(context.symbols.SetNumber(a, 6, 1.0), macro::kErrSubscript);
  const int b = context.symbols.Find("B$");
  EXPECT_EQ(context.symbols.SetString(b, 2, "X"), 0);
  EXPECT_EQ(context.symbols.SetString(b, 3, "X"), macro::kErrSubscript);
  // A is already an array, so declaring it again reports 39, whatever the new size.
  Eval("A(9)", EvalMode::kDimension);
  EXPECT_EQ(context.errors, std::vector<int>{39});
}

}  // namespace
