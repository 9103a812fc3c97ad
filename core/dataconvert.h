#pragma once
// The expression evaluator behind every number field and the typed command
// line. Square-bracketed parts of a text are replaced by their values; an
// expression has numbers, + - * / \ ^, comparisons, parentheses and function
// calls (trigonometric functions work in degrees). One evaluator lives on the
// stack for one call; it allocates nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CHALVDoc;

class CDataConvert {
 public:
  // Limits of one evaluation.
  static constexpr int kMaxTokens = 40;
  static constexpr int kMaxOperatorChars = 84;
  // Longest text EvaluateBrackets works on (and lets grow to).
  static constexpr std::size_t kMaxBracketText = 80;
  // Longest number written in an expression.
  static constexpr std::size_t kMaxNumberChars = 127;

  // Token types of the tokenizer.
  enum TokenType : int {
    kTokComparison = 3,      // one of < = >
    kTokComparisonPair = 5,  // <= as L, <> as N, >= as G, any other pair as a blank
    kTokClose = 6,           // )
    kTokEnd = 7,             // end of text (only when blanks end the text)
    kTokNumber = 8,
    kTokString = 9,          // "..." with "" for one quote
    kTokOperator = 11,       // + - * / \ ^
    kTokOpen = 12,           // (
    kTokComma = 13,
    kTokHashNumber = 14,     // #number
    kTokFunction = 16,
    kTokStringFunction = 17  // a name ending in $
  };

  // Codes kept in the object by SetError (callers test only Evaluate's result).
  enum ErrorCode : int {
    kErrSyntax = 2,
    kErrDivideByZero = 58,
    kErrNegativeBase = 59,
    kErrOperands = 102,
    kErrTooManyTokens = 103,
    kErrDomain = 104
  };

  // Error results of Evaluate (0 is success).
  static constexpr int kResultBadCharacter = -2;
  static constexpr int kResultTooManyTokens = -3;
  static constexpr int kResultInvalid = 27;

  // The working stacks of one evaluation (fixed arrays, sized by the token
  // limit). A value's kind is the token type that produced it.
  struct EvalStacks {
    static constexpr int kDepth = kMaxTokens + 1;
    double values[kDepth] = {};
    int kinds[kDepth] = {};  // kTokNumber, kTokString, kTokHashNumber, kTokFunction
    int valueCount = 0;
    // An operator entry: its character ('~' unary minus, '#' unary plus,
    // '(' an open parenthesis, L N G or ' ' a comparison pair).
    char ops[kDepth] = {};
    int opFunction[kDepth] = {};   // for '(' : the function code before it, or 0
    int opValueMark[kDepth] = {};  // for '(' : the value count when it was pushed
    int opCount = 0;
  };

  // The runtime class of the evaluator, so it can be made by name.
  struct RuntimeClass {
    const char* className;
    std::unique_ptr<CDataConvert> (*createObject)();
  };

  explicit CDataConvert(CHALVDoc* document = nullptr);
  ~CDataConvert() = default;
  CDataConvert(const CDataConvert&) = delete;
  CDataConvert& operator=(const CDataConvert&) = delete;

  static std::unique_ptr<CDataConvert> CreateObject();
  static const RuntimeClass& GetRuntimeClass();

  // Replaces every bracketed part of `text` by its value ("%.15e"); a part
  // without its "]" runs to the end. Stops at the first part that does not
  // evaluate or whose arithmetic failed (that part stays cut out). When the text had a "[", the result is
  // evaluated once more and, on success, the text becomes that value. A text
  // without brackets is left alone. False when an evaluation failed or when
  // the text is longer than kMaxBracketText (then it is left unchanged).
  // `precision` is not used.
  bool EvaluateBrackets(std::string& text, int precision = 0);

  // The last evaluation divided by zero or raised a negative base: its
  // value is the left operand, no answer to the expression.
  bool ArithmeticFailed() const { return m_nError == kErrDivideByZero || m_nError == kErrNegativeBase; }

  // Evaluates one expression. Returns the error result (also stored in
  // *error): 0 with *value set, kResultBadCharacter, kResultTooManyTokens, or
  // kResultInvalid for an unknown function name, a syntax error, an operand
  // error or a result that is not a finite number. `mode` is not used.
  int Evaluate(std::string_view text, double* value, int mode, int* error);

  // Splits `text` into tokens: the result is the token count, *error 0 or the
  // error result (kResultBadCharacter, kResultTooManyTokens, kResultInvalid
  // for an unknown name). numbers[i] holds a number's value, a function's
  // code or an operator's character. Both arrays hold kMaxTokens entries.
  int Tokenize(std::string_view text, int* error, double* numbers, int* types);

  // The code of an upper-case function name, or 0 when it is unknown.
  static int LookupFunction(std::string_view name, int* code);

  // Applies the operator on top of the operator stack to the value stack.
  // 0, or kResultInvalid (in *error too) when operands are missing or not
  // numbers; the operator is removed either way.
  int ApplyOperator(EvalStacks& stacks, int* error);

  void SetError(int code) { m_nError = code; }
  int GetError() const { return m_nError; }
  // The operator characters of the last expression, in the order met.
  const char* GetOperatorChars() const { return m_szOperators; }
  CHALVDoc* GetDocument() const { return m_pDocument; }

 private:
  void ClearState();
  void AppendOperatorChar(char c);
  // Applies operators down to the nearest "(" (left on the stack); false on
  // an operand error.
  bool ApplyDownToOpen(EvalStacks& stacks);
  // Applies every operator of precedence at least `precedence`; false on an
  // operand error.
  bool ApplyWhileAtLeast(EvalStacks& stacks, int precedence);
  // Handles ")": applies down to "(", removes it and applies a function that
  // stands before it. False on an unmatched ")" or an operand error.
  bool CloseParenthesis(EvalStacks& stacks);

  // Parser state of the running evaluation.
  std::int32_t m_nTokens = 0;
  std::int32_t m_nTypeTop = 0;
  std::int32_t m_nOperatorTop = 0;
  std::int32_t m_nValueTop = 0;
  std::int32_t m_nSyntaxState = 1;
  std::int32_t m_nTokenType = 0;
  char m_szOperators[kMaxOperatorChars + 1] = {};
  std::int32_t m_nError = 0;
  CHALVDoc* m_pDocument = nullptr;
};
