#pragma once
// The expression evaluator of the macro language. A text is split into
// tokens by a table-driven character automaton, checked by a five-state
// syntax automaton and evaluated in the same pass with an operator stack;
// each operator is applied as it leaves the stack and each built-in
// function when its closing parenthesis is reached. The result is a number,
// a text, or a list rendered as one line of text; in the reference modes
// the caller reads the stacks (the variables a statement assigns to).
//
// The token list of a text depends on the text alone (and the minus switch
// of typed input), so a caller may keep it (TokenList) and hand it in again:
// the evaluation then skips the tokenizer and finds its variables by the
// numbers noted at the first evaluation. The stores drop every kept list
// when the variables are reset, so kept and fresh evaluations agree.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "macro/countedstring.h"
#include "macro/programstore.h"

namespace macro {

// Error codes of the evaluator.
inline constexpr int kErrInvalidNumeric = 2;
inline constexpr int kErrRedimensioned = 39;
inline constexpr int kErrDivisionByZero = 58;
inline constexpr int kErrNegativePower = 59;
inline constexpr int kErrExpression = 102;
inline constexpr int kErrTooComplex = 103;
inline constexpr int kErrFunctionArgument = 104;

// Token kinds (also the kinds of the kind stack).
enum TokenKind : std::uint8_t {
  kTkName = 1,
  kTkStringName = 2,
  kTkRelational = 3,
  kTkWordOperator = 4,
  kTkRelationalPair = 5,
  kTkClose = 6,
  kTkEnd = 7,
  kTkNumber = 8,
  kTkString = 9,
  kTkArithmetic = 11,
  kTkOpen = 12,
  kTkComma = 13,
  kTkFileNumber = 14,
  kTkElement = 15,
  kTkFunction = 16,
  kTkStringFunction = 17,
};

enum class EvalMode : std::uint8_t { kValue = 0, kReferences = 1, kList = 2, kDimension = 3 };

// Status of an evaluation.
enum EvalStatus : int {
  kStatusNumber = 0,
  kStatusString = 1,
  kStatusList = 3,
  kStatusInvalid = 27,
  kStatusBadCharacter = -2,
  kStatusTooManyTokens = -3,
};

inline constexpr int kMaxTokens = 40;
inline constexpr int kMaxTexts = 12;  // names and string constants of one expression

// The tokens of one text.
struct TokenList {
  struct Token {
    std::uint8_t kind = 0;
    std::uint8_t op = 0;      // operator code of operators, parentheses and commas
    std::int16_t index = -1;  // into numbers or texts
  };
  int status = 0;  // 0, -2, -3, or kStatusTooManyTexts
  int count = 0;
  std::array<Token, kMaxTokens + 1> tokens{};
  std::array<double, kMaxTokens> numbers{};
  int numberCount = 0;
  std::array<std::string, kMaxTexts> texts;
  int textCount = 0;
  // The variable number of each name, noted at its first lookup (0 none).
  mutable std::array<int, kMaxTexts> variables{};

  // A kept list may also hold its postfix form (PreparePlan): when every
  // operator's operands agree in kind, a value-mode evaluation applies the
  // same operators and functions in the same order straight from it.
  struct Step {
    std::uint8_t code = 0;
    std::uint8_t op = 0;       // operators; functions: their code
    std::uint8_t numbers = 0;  // functions: their numeric and text arguments
    std::uint8_t texts = 0;
    std::int16_t index = -1;   // numbers and texts: into the tables; names: the token
  };
  int planCount = 0;  // 0: no postfix form
  std::array<Step, kMaxTokens + 1> plan{};
};
// A token list whose texts table overflowed (the 13th name or string).
inline constexpr int kStatusTooManyTexts = -4;

// Splits the text into tokens; minusAsDigit reads "-" as a digit (typed input).
void TokenizeExpression(std::string_view text, bool minusAsDigit, TokenList& out);
// Gives a kept list its postfix form when it has one: numbers, texts,
// names without subscripts, operators, parentheses and function calls only.
void PreparePlan(TokenList& list);

// The built-in function of an upper-case name: its code, 0 when none.
int FindBuiltinFunction(std::string_view name);

// What the evaluator needs of the runner: its variables and state, its error
// report and the built-in functions that read the drawing, the files and
// the system values.
class EvaluatorContext {
 public:
  virtual ~EvaluatorContext() = default;
  virtual ProgramSymbolTable& Symbols() = 0;
  // Variable names are accepted only while a program runs.
  virtual bool Running() const = 0;
  virtual int Precision() const = 0;
  virtual void RaiseError(int code) = 0;
  virtual int ErrorValue() const = 0;
  // EOF(n): 1 or 0; -1 for a file number outside 1 to 4.
  virtual int EndOfFile(int fileNumber) const = 0;
  virtual bool FileExists(std::string_view name) = 0;
  virtual double Val(std::string_view text) = 0;
  // The drawing's functions; false when the value cannot be had (error 104
  // and 0 are given then, unless said otherwise).
  virtual double SystemValue(int code) = 0;
  virtual void SystemString(int code, CountedString& out) = 0;
  virtual bool LayerState(int layer, double& out) = 0;
  virtual double EntityArea(int entityNumber) = 0;
  virtual double EntityLength(int entityNumber) = 0;
  virtual bool SolidVolume(int solid, double& out) = 0;
  virtual bool ScreenPoint(double x, double y, double z, double& sx, double& sy) = 0;
};

// Result of an evaluation.
struct EvalResult {
  int status = kStatusInvalid;
  double number = 0.0;
  CountedString text;
};

// One item of a reference list, in list order.
struct ListItem {
  std::uint8_t kind = 0;     // the kind stack's kind (1 numeric name, 2 string name, 8, 9, 14 ...)
  bool element = false;      // a name followed by its subscript (kind 15 after it)
  int variable = 0;          // names: the variable number
  int subscript = 0;
  double number = 0.0;       // numbers and file numbers
  CountedString* text = nullptr;  // strings: on the evaluator's string stack
};

class MacroEvaluator {
 public:
  explicit MacroEvaluator(EvaluatorContext& context) : context_(context) {}

  // Evaluates the text (tokenizing it) or a kept token list.
  EvalResult Evaluate(std::string_view text, EvalMode mode, bool minusAsDigit = false);
  EvalResult Evaluate(const TokenList& tokens, EvalMode mode);

  // After a reference-mode evaluation: the items of the kind stack in
  // order (end items and operators left out). Valid until the next call.
  int ItemCount() const { return itemCount_; }
  const ListItem& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
  // The items of the last evaluation, whatever its mode (file numbers, the
  // first text of a list).
  void CollectItems();

 private:
  static constexpr int kStack = kMaxTokens + 8;
  struct OpEntry {
    std::uint8_t op;
    std::int16_t kindPos;  // for "(": its place on the kind stack
  };
  bool ApplyTop();
  bool ApplyBinary(std::uint8_t op);
  bool ApplyPrefix(std::uint8_t op);
  bool ResolveReference(int pos);
  int ValueSlotOf(int pos) const;
  int StringSlotOf(int pos) const;
  void RemoveKinds(int from, int count);
  void CloseParenthesis(const TokenList& t, EvalMode mode);
  void ApplyFunction(int namePos, int insideFrom);
  void ApplyElement(int namePos, int insideFrom, EvalMode mode);
  void Fail(int error);
  EvalResult Finish(int state, EvalMode mode);
  EvalResult RunPlan(const TokenList& t);
  int Variable(const TokenList& t, const TokenList::Token& token, VariableKind kind);

  EvaluatorContext& context_;
  TokenList scratch_;
  // The stacks of one evaluation.
  std::array<std::uint8_t, kStack> kinds_{};
  int kindTop_ = 0;
  std::array<double, kStack> values_{};
  int valueTop_ = 0;
  std::array<CountedString, kStack> strings_;
  int stringTop_ = 0;
  std::array<OpEntry, kStack * 2> ops_{};
  int opTop_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  // Variables this evaluation created (DIM declares only those).
  std::array<int, kMaxTexts> created_{};
  int createdCount_ = 0;
  std::array<ListItem, kStack> items_;
  int itemCount_ = 0;
};

// Applies built-in function `code` to its numeric and string arguments;
// true when the result is a text.
bool ApplyBuiltinFunction(EvaluatorContext& context, int code, std::span<const double> numbers,
                          std::span<const CountedString* const> texts, double& number, CountedString& text);

}  // namespace macro
