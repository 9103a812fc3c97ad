#pragma once
// The prepared form of one stored line, kept while the program stays
// loaded: its keyword, the token lists of the texts it evaluates and what
// its statement found by scanning the program (the lines of a block IF's
// ELSE and END IF, a loop's end, a label's variable). Everything here
// follows from the program's text alone, or names variables by number, so
// the form is dropped whenever the program is loaded or its variables are
// reset, and a prepared run does what re-reading each line does.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "macro/evaluator.h"

namespace macro {

struct PreparedLine {
  bool keywordKnown = false;
  std::string statement;  // the stored text as its keyword left it
  int code = 0;
  int length = 0;

  // The token lists of the texts the statement evaluates, by text.
  std::vector<std::pair<std::string, std::unique_ptr<TokenList>>> expressions;

  // IF: the condition, the statement after THEN (a single-line IF) and its
  // own prepared form; a block IF's scan.
  bool ifParsed = false;
  bool ifHasThen = false;
  std::string condition;
  const TokenList* conditionList = nullptr;
  std::string thenPart;
  std::unique_ptr<PreparedLine> thenLine;
  bool blockScanned = false;
  long elseLine = -1;
  long endLine = -1;

  // A scan for the end of a loop (FOR skipped, DO false, EXIT).
  long loopEnd = -2;  // -2 not scanned, -1 none

  // FOR: its texts once split.
  bool forParsed = false;
  int forError = 0;
  std::string forVariable;
  std::string forStart;
  std::string forLimit;
  std::string forStep;

  // Assignment: the texts before and after the first "=".
  bool assignParsed = false;
  bool assignHasEquals = false;
  std::string target;
  std::string value;
  const TokenList* valueList = nullptr;
  // A target that is a plain name: its variable once found (0 not yet).
  int targetVariable = 0;
  bool targetIsString = false;

  // A label looked up by GOTO, GOSUB or RESUME: its variable (0 none).
  bool labelKnown = false;
  int labelVariable = 0;

  const TokenList& Tokens(std::string_view text, bool minusAsDigit) {
    for (auto& [key, list] : expressions)
      if (key == text) return *list;
    auto list = std::make_unique<TokenList>();
    TokenizeExpression(text, minusAsDigit, *list);
    PreparePlan(*list);
    expressions.emplace_back(std::string(text), std::move(list));
    return *expressions.back().second;
  }
};

}  // namespace macro
