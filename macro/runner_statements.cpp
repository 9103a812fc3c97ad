// ExecuteStatement and the statements of the program's flow: assignment,
// IF, FOR, DO, EXIT, GOTO, GOSUB, ON ERROR, RESUME, END, DIM, CLEAR, CHAIN
// and RUN.

#include <algorithm>

#include "core/inifile.h"
#include "macro/conversions.h"
#include "macro/preparedline.h"
#include "macro/runner.h"
#include "platform/system/process.h"
#include "platform/system/stringtable.h"

namespace macro {

namespace {

// Where `word` stands in the text as a word of its own outside double
// quotes: not inside a name (a run that began with a letter), and not
// followed by a letter, "_" or "$". npos when nowhere.
std::size_t FindWord(std::string_view text, std::string_view word, std::size_t from = 0) {
  // The scan starts at 0 even when `from` is larger, so that the quote and name state is right by
  // the time `from` is reached; `from` limits only where a match may begin.
  bool quoted = false;
  bool inName = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      inName = false;
      continue;
    }
    if (quoted) continue;
    if (i >= from && !inName && text.compare(i, word.size(), word) == 0) {
      const std::size_t after = i + word.size();
      const char next = after < text.size() ? text[after] : ' ';
      // A digit may follow the word, so in "1TO10" TO is found at index 1: the run before it began
      // with a digit, which does not count as a name. In "ATO" the T lies inside a name and is
      // passed over.
      if (!IsAsciiLetter(next) && next != '_' && next != '$') return i;
    }
    if (inName) {
      inName = IsNameChar(c);
    } else {
      inName = IsAsciiLetter(c);
    }
  }
  return std::string_view::npos;
}

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

std::string WithoutBlanks(std::string_view text) {
  std::string s(text);
  RemoveBlanks(s);
  return s;
}

// Limits the block IFs open at one time. kMaxNesting below is applied to FOR, DO and GOSUB
// separately, so eight of each may be open together.
constexpr int kMaxIfDepth = 8;
constexpr unsigned kSourceExtension = 508;
constexpr unsigned kCompiledExtension = 509;
constexpr int kMaxNesting = 8;

}  // namespace

// ---- Executing one line ----------------------------------------------------------------

StatementResult CMacroRunner::ExecuteStatement(std::size_t lineIndex) {
  // The lists wait for the start of a statement, because ExecuteText and the methods it calls work
  // through references into a PreparedLine that must live until they return.
  if (!dropped_.empty()) FreeDroppedLines();
  // The ELSE and ENDIF tests, If, Do and Jump all read this index. By now currentLine_ already
  // stands on the line after it, which is what the forward scans and GOSUB rely on.
  executingLine_ = lineIndex;
  // A command file's lines need no prepared form.
  if (const std::string_view stored = lines_.Line(lineIndex);
      commandFiles_ && ifs_.empty() && !stored.empty() &&
      (stored[0] == '>' || stored[0] == '<' || stored[0] == '{' || stored[0] == '}')) {
    // ExecuteText is bypassed, so its reset is repeated here. The shortcut needs ifs_ to be empty,
    // since inside a block a ">" or "<" line may belong to the part that is not taken, and
    // ExecuteText tests that.
    minusAsDigit_ = false;
    return commandFiles_->Play(*this, stored);
  }
  return ExecuteProgramLine(lineIndex);
}

void CMacroRunner::FreeDroppedLines() { dropped_.clear(); }

StatementResult CMacroRunner::ExecuteProgramLine(std::size_t lineIndex) {
  if (usePrepared_) {
    PreparedLine& p = Prepared(lineIndex);
    return ExecuteText(p.statement, &p, 0);
  }
  // A copy, because ExecuteText takes a string it can change, and the argument views it hands out
  // point into that string until it returns.
  std::string text(lines_.Line(lineIndex));
  return ExecuteText(text, nullptr, 0);
}

// Runs one statement: a whole line, or the text after a THEN, which If passes back here with depth
// + 1. With a null `line` nothing is remembered between runs. The order matters: ELSE and ENDIF
// come before the test that skips an untaken part, and all other keywords after it.
StatementResult CMacroRunner::ExecuteText(std::string& text, PreparedLine* line, int depth) {
  minusAsDigit_ = false;
  if (text.empty()) return kGoOn;
  const char first = text[0];
  // Part 1 runs when the condition held, part 2 when it did not. Reads ifs_.back(), so callers
  // must first check that ifs_ is not empty.
  auto partTaken = [this]() {
    const IfLevel& level = ifs_.back();
    return level.part == 1 ? level.condition == 1 : level.condition == 0;
  };
  if (!ifs_.empty() && (first == '>' || first == '<') && !partTaken()) return kGoOn;
  if (first == '>' || first == '<' || first == '{' || first == '}') {
    if (commandFiles_) return commandFiles_->Play(*this, text);
    RaiseError(kErrCommand);
    return kErrorRaised;
  }
  int code = 0;
  int length = 0;
  // The keyword is looked up once per prepared line; KeywordOfLine fills the same fields, so a
  // line met in a scan needs no second lookup when it runs.
  if (line && line->keywordKnown) {
    code = line->code;
    length = line->length;
  } else {
    FindStatementKeyword(text, code, length);
    if (line) {
      line->keywordKnown = true;
      line->code = code;
      line->length = length;
    }
  }
  // Handled even while lines are being skipped, or an untaken first part would run on past its
  // ELSE.
  if (code == kStElse) {
    if (ifs_.empty()) {
      RaiseError(kErrElse);
      return kErrorRaised;
    }
    if (ifs_.back().elseLine == executingLine_) ifs_.back().part = 2;
    return kGoOn;
  }
  if (code == kStEndIf) {
    if (ifs_.empty()) {
      RaiseError(kErrEndIf);
      return kErrorRaised;
    }
    // Matched by line for the same reason: the ENDIF of a skipped inner block must not close the
    // outer one.
    if (ifs_.back().end == executingLine_) ifs_.pop_back();
    return kGoOn;
  }
  // Skips everything else in an untaken part, inner IFs included, so these push no level of their
  // own.
  if (!ifs_.empty() && !partTaken()) return kGoOn;
  // A view into `text`; it holds only as long as that string is neither changed nor freed.
  const std::string_view args = std::string_view(text).substr(static_cast<std::size_t>(length));
  switch (code) {
    case kStAssign: return Assign(args, line);
    case kStIf: return If(args, line, depth);
    case kStFor: return For(args, line);
    case kStNext: return Next();
    case kStGoto: return Goto(args, line);
    // A label does nothing when reached; GOTO and its kin find its line through the symbol table.
    case kStLabel:
    case kStStr: return kGoOn;
    case kStEnd:
    case kStStop: inHandler_ = false; return kProgramEnds;
    case kStDim: return Dim(args, line);
    case kStDo: return Do(args, line);
    case kStLoop: return LoopEnd();
    case kStExit: return Exit(args);
    case kStGosub: return Gosub(args, line);
    case kStReturn: return Return();
    case kStOn: return OnError(args);
    case kStResume: return Resume(args);
    case kStClear: ResetProgramState(true); return kGoOn;
    case kStChain: return ChainOrRun(args, false, line);
    case kStRun: return ChainOrRun(args, true, line);
    case kStInput: return Input(args, line);
    case kStPrint: return Print(args, false, line);
    case kStMessage: return Print(args, true, line);
    case kStAnyKey: return AnyKey(args);
    case kStOpen: return Open(args, line);
    case kStClose: return Close(args, line);
    case kStGet: return GetPut(args, false, line);
    case kStPut: return GetPut(args, true, line);
    case kStPrecision: return SetPrecision(args, line);
    case kStWindow: return Window(args, line);
    // Closing or clearing a window that is not there is no error; the statement then does nothing.
    case kStWClose:
      if (host_.HasOutputWindow()) host_.CloseOutputWindow();
      return kGoOn;
    case kStLocate: return Locate(args, false, line);
    case kStTab: return Locate(args, true, line);
    case kStCls:
      if (host_.HasOutputWindow()) host_.ClearOutputWindow();
      return kGoOn;
    case kStColor: return Color(args, line);
    case kStGetXy: return GetXy(args);
    case kStPointVal: return PointVal(args, line);
    case kStSetPoint: return SetPoint(args, line);
    case kStEntity: return Entity(args, line);
    case kStGetAttr: return GetAttr(args, line);
    case kStPutAttr: return PutAttr(args, line);
    case kStGetSelect: return GetSelect(args, line);
    case kStLayer: return Layer(args, line);
    case kStRegen: return Regen();
    case kStSys: return Sys(args, false, line);
    case kStSysString: return Sys(args, true, line);
    default: break;
  }
  // Reached by a keyword code that has no case above.
  RaiseError(kErrSyntax);
  return kErrorRaised;
}

// ---- Scans over the stored lines ----------------------------------------------------

int CMacroRunner::KeywordOfLine(std::size_t index) {
  int code = 0;
  int length = 0;
  // Stores the result in the prepared line, where ExecuteText finds it later, so repeated scans
  // over the same lines cost little.
  if (usePrepared_) {
    PreparedLine& p = Prepared(index);
    if (!p.keywordKnown) {
      FindStatementKeyword(p.statement, p.code, p.length);
      p.keywordKnown = true;
    }
    return p.code;
  }
  std::string text(lines_.Line(index));
  FindStatementKeyword(text, code, length);
  return code;
}

// A line whose keyword is IF and whose text after its THEN is blank.
bool CMacroRunner::IsBlockIfLine(std::size_t index) {
  // The keyword is not checked here; the caller must already know that the line is an IF.
  const std::string_view text = usePrepared_ ? std::string_view(Prepared(index).statement) : lines_.Line(index);
  const std::size_t then = FindWord(text, "THEN");
  if (then == std::string::npos) return false;
  return WithoutBlanks(std::string_view(text).substr(then + 4)).empty();
}

// The line of the statement that closes the one opened at the line before
// `from` (opening and closing codes counted); -1 when there is none.
int CMacroRunner::ScanForward(std::size_t from, int openCode, int closeCode) {
  int nesting = 1;
  for (std::size_t j = from; j < lines_.Count(); ++j) {
    const int code = KeywordOfLine(j);
    if (code == openCode) ++nesting;
    if (code == closeCode && --nesting == 0) return static_cast<int>(j);
  }
  return -1;
}

// Pops the IF levels that a jump leaves, innermost first. `origin` is the line after the jumping
// statement.
void CMacroRunner::CloseBlocksLeft(std::size_t origin, std::size_t target) {
  while (!ifs_.empty()) {
    const IfLevel& level = ifs_.back();
    // The ENDIF line counts as inside, because it must still run to pop the level. If the target
    // is in the innermost block, the outer ones stay open too.
    if (level.start < target && target <= level.end) return;
    if (!(level.start < origin && origin <= level.end)) return;
    ifs_.pop_back();
  }
}

// Sets the next line to run and closes the IF blocks left behind. Code that only assigns
// currentLine_ keeps ifs_ as it is, which suits loops returning within their block and GOSUB,
// which comes back.
StatementResult CMacroRunner::Jump(std::size_t target) {
  const std::size_t origin = executingLine_ + 1;
  currentLine_ = target;
  CloseBlocksLeft(origin, target);
  return kGoOn;
}

// The label's variable by GOTO's rule: blanks removed (only trimmed for ON
// ERROR), 7 characters and the colon. 0 when the program has no such label.
int CMacroRunner::FindLabelLine(std::string_view argument, bool trimOnly, PreparedLine* line, int* labelValue) {
  int variable = 0;
  // Keeps the label's variable, not its line: the value is read afresh each time, because
  // ResetLabelValues can change it. A failed search is remembered too, as 0.
  if (line && line->labelKnown) {
    variable = line->labelVariable;
  } else {
    // For GOTO, "MY LABEL12" becomes "MYLABEL12", is cut to "MYLABEL" and looked up as "MYLABEL:".
    // Names alike in their first 7 characters therefore mean the same label.
    std::string name = trimOnly ? Trimmed(argument) : WithoutBlanks(argument);
    if (name.size() > 7) name.resize(7);
    name += ':';
    variable = symbols_.Find(name);
    if (line) {
      line->labelKnown = true;
      line->labelVariable = variable;
    }
  }
  // `labelValue` is left untouched, so callers set it to -1 beforehand and treat a negative value
  // as no line.
  if (variable == 0) return 0;
  *labelValue = TruncToInt(symbols_.GetNumber(variable, 0, nullptr));
  return variable;
}

// ---- Assignment ---------------------------------------------------------------------

std::string CMacroRunner::NumberText(double value) const {
  std::string text;
  FormatFixed(text, value, 1, precision_);
  return text;
}

// Returns 0 or the error code for the caller to raise. A string target takes a number as its
// formatted text. A numeric target ignores anything but a number, so Assign converts text before
// calling.
int CMacroRunner::AssignValue(int variable, int subscript, bool stringTarget, const EvalResult& value) {
  if (stringTarget) {
    if (value.status == kStatusNumber) return symbols_.SetString(variable, subscript, NumberText(value.number));
    return symbols_.SetString(variable, subscript, value.text.view());
  }
  if (value.status == kStatusNumber) return symbols_.SetNumber(variable, subscript, value.number);
  return 0;
}

namespace {

// A token list of one name and nothing else (its end aside).
bool IsPlainName(const TokenList& t) {
  // A subscript adds further tokens and so fails the count, which keeps subscripted targets out of
  // Assign's remembered variable.
  if (t.status != 0 || t.count < 1 || t.count > 2) return false;
  const std::uint8_t kind = t.tokens[0].kind;
  if (kind != kTkName && kind != kTkStringName) return false;
  return t.count == 1 || t.tokens[1].kind == kTkEnd;
}

}  // namespace

// Splits the text at "=", finds the target's variable by evaluating the left side as a reference,
// then its subscript, then the value, and stores last. A failure at any step leaves the target
// unassigned.
StatementResult CMacroRunner::Assign(std::string_view args, PreparedLine* line) {
  std::string targetStore;
  std::string valueStore;
  const std::string* target = &targetStore;
  const std::string* value = &valueStore;
  bool hasEquals = false;
  if (line && line->assignParsed) {
    hasEquals = line->assignHasEquals;
    target = &line->target;
    value = &line->value;
  } else {
    // The first "=" divides the two sides; later ones belong to the value, so "A=B=C" gives target
    // "A" and value "B=C".
    const std::size_t eq = args.find('=');
    hasEquals = eq != std::string_view::npos;
    if (hasEquals) {
      targetStore.assign(args.substr(0, eq));
      valueStore.assign(args.substr(eq + 1));
    }
    if (line) {
      line->assignParsed = true;
      line->assignHasEquals = hasEquals;
      line->target = targetStore;
      line->value = valueStore;
      // The pointers move to the kept strings, so the first run and later ones evaluate the same
      // text that the line's token lists are made from.
      target = &line->target;
      value = &line->value;
    }
  }
  if (!hasEquals) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  // Evaluation may raise its own error. Comparing the count afterwards keeps a second, more
  // general error from being raised on top of it; the other statements here do the same.
  const int errorsBefore = errorsRaised_;
  int variable = 0;
  bool stringTarget = false;
  if (line && line->targetVariable > 0 && line->targetVariable <= symbols_.Count() && Running()) {
    // A plain name found before: evaluating it again would find it again.
    variable = line->targetVariable;
    stringTarget = line->targetIsString;
  } else {
    Eval(*target, EvalMode::kReferences, line);
    if (evaluator_.ItemCount() == 0 ||
        (evaluator_.Item(0).kind != kTkName && evaluator_.Item(0).kind != kTkStringName)) {
      if (errorsRaised_ == errorsBefore) RaiseError(kErrVariableName);
      return kErrorRaised;
    }
    variable = evaluator_.Item(0).variable;
    stringTarget = evaluator_.Item(0).kind == kTkStringName;
    // Remembered only if the lookup raised no error and the target is a bare name; every other
    // form is evaluated again on each run.
    if (usePrepared_ && line && errorsRaised_ == errorsBefore && IsPlainName(line->Tokens(*target, false))) {
      line->targetVariable = variable;
      line->targetIsString = stringTarget;
    }
  }
  int subscript = 0;
  const std::size_t paren = target->find('(');
  if (paren != std::string::npos) {
    const EvalResult s = Eval(std::string_view(*target).substr(paren), EvalMode::kValue, line);
    if (s.status != kStatusNumber) {
      if (errorsRaised_ == errorsBefore) RaiseError(kErrInvalidNumeric);
      return kErrorRaised;
    }
    subscript = TruncToInt(s.number);
  }
  EvalResult v = line ? EvalKept(line->valueList, *value, EvalMode::kValue, line) : Eval(*value, EvalMode::kValue);
  if (v.status != kStatusNumber && v.status != kStatusString && v.status != kStatusList) {
    if (!stringTarget && errorsRaised_ == errorsBefore) RaiseError(kErrInvalidNumeric);
    return kErrorRaised;
  }
  if (!stringTarget && v.status != kStatusNumber) {
    // A text of digits gives their number.
    const std::string again = v.text.str();
    // The text is evaluated as an expression in its own right. It is copied first because this
    // assignment overwrites `v`, which holds it.
    v = Eval(again, EvalMode::kValue);
    if (v.status != kStatusNumber) {
      if (errorsRaised_ == errorsBefore) RaiseError(kErrInvalidNumeric);
      return kErrorRaised;
    }
  }
  if (const int e = AssignValue(variable, subscript, stringTarget, v)) {
    RaiseError(e);
    return kErrorRaised;
  }
  return kGoOn;
}

// ---- IF -----------------------------------------------------------------------------

StatementResult CMacroRunner::If(std::string_view args, PreparedLine* line, int depth) {
  // Stands in when there is no prepared line, so the code below has one form for both cases; what
  // is parsed into it is lost on return.
  PreparedLine local;
  PreparedLine& p = line ? *line : local;
  if (!p.ifParsed) {
    // The first THEN splits the line; a later one stays in the THEN part. "A=1 THEN IF B=1 THEN
    // GOTO X" gives the statement "IF B=1 THEN GOTO X", which comes back here one level deeper.
    const std::size_t then = FindWord(args, "THEN");
    p.ifParsed = true;
    p.ifHasThen = then != std::string_view::npos;
    if (p.ifHasThen) {
      p.condition.assign(args.substr(0, then));
      p.thenPart = Trimmed(args.substr(then + 4));
    }
  }
  if (!p.ifHasThen) {
    RaiseError(kErrIfSyntax);
    return kErrorRaised;
  }
  const int errorsBefore = errorsRaised_;
  const EvalResult c = line ? EvalKept(p.conditionList, p.condition, EvalMode::kValue, line)
                             : Eval(p.condition, EvalMode::kValue);
  if (c.status != kStatusNumber) {
    if (errorsRaised_ == errorsBefore) RaiseError(kErrIfSyntax);
    return kErrorRaised;
  }
  // Only exactly 1 counts as true, whereas DO WHILE accepts any value but 0.
  const bool holds = c.number == 1.0;
  if (!p.thenPart.empty()) {
    if (!holds) return kGoOn;
    // Each THEN followed by another IF is a further recursion through ExecuteText, so this bounds
    // the stack a single line can use.
    constexpr int kMaxThenDepth = 64;
    if (depth >= kMaxThenDepth) {
      RaiseError(kErrTooComplex);
      return kErrorRaised;
    }
    if (line) {
      // The statement after THEN gets a prepared line of its own, made on the first true condition
      // and owned by this one, so its keyword and parsed parts are kept as well.
      if (!p.thenLine) {
        p.thenLine = std::make_unique<PreparedLine>();
        p.thenLine->statement = p.thenPart;
      }
      return ExecuteText(p.thenLine->statement, p.thenLine.get(), depth + 1);
    }
    std::string rest = p.thenPart;
    return ExecuteText(rest, nullptr, depth + 1);
  }
  // From here on it is a block IF. A level is pushed whether or not the condition holds, since
  // ExecuteText needs it to know which lines to skip.
  if (static_cast<int>(ifs_.size()) >= kMaxIfDepth) {
    RaiseError(kErrTooComplex);
    return kErrorRaised;
  }
  if (!p.blockScanned) {
    // Set before the scan, so a missing ENDIF is remembered too and each later run raises the
    // error without scanning again.
    p.blockScanned = true;
    int nesting = 1;
    for (std::size_t j = executingLine_ + 1; j < lines_.Count(); ++j) {
      const int code = KeywordOfLine(j);
      // An IF with a statement after its THEN has no ENDIF and must not add to the nesting.
      if (code == kStIf && IsBlockIfLine(j)) {
        ++nesting;
      } else if (code == kStElse && nesting == 1) {
        p.elseLine = static_cast<long>(j);
      } else if (code == kStEndIf) {
        if (nesting == 1) {
          p.endLine = static_cast<long>(j);
          break;
        }
        --nesting;
      }
    }
  }
  if (p.endLine < 0) {
    RaiseError(kErrNoEndIf);
    return kErrorRaised;
  }
  IfLevel level;
  level.start = executingLine_;
  level.end = static_cast<std::size_t>(p.endLine);
  // Without an ELSE this is the ENDIF line, which never switches the part, so a false condition
  // skips the whole block.
  level.elseLine = p.elseLine >= 0 ? static_cast<std::size_t>(p.elseLine) : level.end;
  level.part = 1;
  level.condition = holds ? 1 : 0;
  ifs_.push_back(level);
  return kGoOn;
}

// ---- FOR and NEXT -------------------------------------------------------------------

StatementResult CMacroRunner::For(std::string_view args, PreparedLine* line) {
  if (static_cast<int>(fors_.size()) >= kMaxNesting) {
    RaiseError(kErrNesting);
    return kErrorRaised;
  }
  PreparedLine local;
  PreparedLine& p = line ? *line : local;
  // The variable reference is resolved on every run, while the split into start, limit and step
  // below is kept.
  std::string text(args);
  int variable = 0;
  int subscript = 0;
  int kind = 0;
  ParseVariableReference(text, variable, subscript, kind);
  if (kind != 0) {
    RaiseError(kErrVariableName);
    return kErrorRaised;
  }
  if (!p.forParsed) {
    p.forParsed = true;
    const std::size_t eq = text.find('=');
    // Searching from behind "=" keeps the variable's side out of it. "I=1 TO 10 STEP 2" is split
    // into "1 ", " 10 " and " 2".
    const std::size_t to = eq == std::string::npos ? std::string::npos : FindWord(text, "TO", eq + 1);
    if (to == std::string::npos) {
      // Kept with the line rather than raised here, so that later runs, which skip the parsing,
      // raise it again.
      p.forError = kErrForSyntax;
    } else {
      p.forStart = text.substr(eq + 1, to - eq - 1);
      const std::size_t step = FindWord(text, "STEP", to + 2);
      p.forLimit = text.substr(to + 2, step == std::string::npos ? std::string::npos : step - to - 2);
      p.forStep = step == std::string::npos ? std::string() : text.substr(step + 4);
    }
  }
  if (p.forError) {
    RaiseError(p.forError);
    return kErrorRaised;
  }
  const int errorsBefore = errorsRaised_;
  auto number = [&](const std::string& t, double fallback, double& out) {
    // A fallback of 0 means there is none: a missing STEP gives 1, but an empty start or limit
    // goes to the evaluator.
    if (t.empty() && fallback != 0.0) {
      out = fallback;
      return true;
    }
    const EvalResult r = Eval(t, EvalMode::kValue, line);
    out = r.number;
    return r.status == kStatusNumber;
  };
  double start = 0.0;
  double limit = 0.0;
  double step = 1.0;
  // Evaluated once, on entry. Changing a variable used in the limit or step inside the loop does
  // not alter the loop.
  if (!number(p.forStart, 0.0, start) || !number(p.forLimit, 0.0, limit) || !number(p.forStep, 1.0, step)) {
    if (errorsRaised_ == errorsBefore) RaiseError(kErrForSyntax);
    return kErrorRaised;
  }
  // Stored before the limit is tested, so the variable holds the start value even when the body is
  // skipped.
  if (const int e = symbols_.SetNumber(variable, subscript, start)) {
    RaiseError(e);
    return kErrorRaised;
  }
  // A step of 0 meets neither test here nor in Next, so such a loop is entered and does not end by
  // its limit.
  if ((step > 0.0 && start > limit) || (step < 0.0 && start < limit)) {
    const int next = ScanForward(currentLine_, kStFor, kStNext);
    if (next < 0) {
      RaiseError(kErrNoNext);
      return kErrorRaised;
    }
    currentLine_ = static_cast<std::size_t>(next) + 1;
    return kGoOn;
  }
  // currentLine_ is the first line of the body, so NEXT goes back there and the FOR itself is not
  // run again.
  fors_.push_back({variable, subscript, currentLine_, step, limit});
  return kGoOn;
}

// Works on the innermost FOR; a name written after NEXT is not looked at.
StatementResult CMacroRunner::Next() {
  if (fors_.empty()) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  ForLevel& level = fors_.back();
  int error = 0;
  const double value = symbols_.GetNumber(level.variable, level.subscript, &error) + level.step;
  // The new value is stored before the test, so after FOR I=1 TO 3 the variable is left at 4.
  if (!error) error = symbols_.SetNumber(level.variable, level.subscript, value);
  if (error) {
    RaiseError(error);
    return kErrorRaised;
  }
  if ((level.step > 0.0 && value > level.limit) || (level.step < 0.0 && value < level.limit)) {
    fors_.pop_back();
  } else {
    currentLine_ = level.loopLine;
  }
  return kGoOn;
}

// ---- DO, LOOP and EXIT --------------------------------------------------------------

StatementResult CMacroRunner::Do(std::string_view args, PreparedLine* line) {
  if (static_cast<int>(dos_.size()) >= kMaxNesting) {
    RaiseError(kErrNesting);
    return kErrorRaised;
  }
  const std::size_t at = FindWord(args, "WHILE");
  if (at == std::string_view::npos) {
    RaiseError(kErrDoSyntax);
    return kErrorRaised;
  }
  const int errorsBefore = errorsRaised_;
  const EvalResult c = Eval(TrimBlanks(args.substr(at + 5)), EvalMode::kValue, line);
  if (c.status != kStatusNumber) {
    if (errorsRaised_ == errorsBefore) RaiseError(kErrIfSyntax);
    return kErrorRaised;
  }
  if (c.number != 0.0) {
    // The DO's own line, unlike FOR: LOOP returns to it so that the condition is evaluated again.
    dos_.push_back(executingLine_);
    return kGoOn;
  }
  long end = -1;
  // -2 means not yet scanned, while -1 is a remembered scan that found no LOOP.
  if (line && line->loopEnd != -2) {
    end = line->loopEnd;
  } else {
    end = ScanForward(currentLine_, kStDo, kStLoop);
    if (line) line->loopEnd = end;
  }
  if (end < 0) {
    RaiseError(kErrNoLoop);
    return kErrorRaised;
  }
  currentLine_ = static_cast<std::size_t>(end) + 1;
  return kGoOn;
}

StatementResult CMacroRunner::LoopEnd() {
  if (dos_.empty()) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  currentLine_ = dos_.back();
  // Popped because the DO pushes its level again if the condition still holds; otherwise each
  // round would add one until the nesting limit was hit.
  dos_.pop_back();
  return kGoOn;
}

StatementResult CMacroRunner::Exit(std::string_view args) {
  const std::string what = WithoutBlanks(args);
  if (what != "FOR" && what != "DO") {
    RaiseError(kErrExitOutside);
    return kErrorRaised;
  }
  const bool isFor = what == "FOR";
  // Inner loops of the same kind are counted, so the end found is that of the loop around the
  // EXIT.
  const int end = ScanForward(currentLine_, isFor ? kStFor : kStDo, isFor ? kStNext : kStLoop);
  if (end < 0) {
    RaiseError(kErrNoLoopEnd);
    return kErrorRaised;
  }
  if (isFor && !fors_.empty()) fors_.pop_back();
  if (!isFor && !dos_.empty()) dos_.pop_back();
  // EXIT usually stands in an IF block inside the loop. With an IF at 6, EXIT DO at 7, ENDIF at 8
  // and LOOP at 10, the jump to 11 closes the block, whose ENDIF will not be reached.
  return Jump(static_cast<std::size_t>(end) + 1);
}

// ---- GOTO, GOSUB, RETURN --------------------------------------------------------------

StatementResult CMacroRunner::Goto(std::string_view args, PreparedLine* line) {
  int value = -1;
  if (FindLabelLine(args, false, line, &value) == 0 || value < 0) {
    RaiseError(kErrLabel);
    return kErrorRaised;
  }
  return Jump(static_cast<std::size_t>(value));
}

StatementResult CMacroRunner::Gosub(std::string_view args, PreparedLine* line) {
  if (static_cast<int>(gosubs_.size()) >= kMaxNesting) {
    RaiseError(kErrGosubNesting);
    return kErrorRaised;
  }
  int value = -1;
  if (FindLabelLine(args, false, line, &value) == 0 || value < 0) {
    RaiseError(kErrLabel);
    return kErrorRaised;
  }
  // Saves the line after the GOSUB. Jump is not used, because the caller's IF blocks must still be
  // open when RETURN comes back into them.
  gosubs_.push_back(currentLine_);
  currentLine_ = static_cast<std::size_t>(value);
  return kGoOn;
}

StatementResult CMacroRunner::Return() {
  if (gosubs_.empty()) {
    RaiseError(kErrReturn);
    return kErrorRaised;
  }
  const std::size_t back = gosubs_.back();
  gosubs_.pop_back();
  // Jump drops the IF blocks opened in the subroutine and stops at the caller's block that holds
  // the return line.
  return Jump(back);
}

// ---- Errors -------------------------------------------------------------------------

StatementResult CMacroRunner::OnError(std::string_view args) {
  // Trapping is switched off first, so a statement that fails the checks below leaves it off.
  onErrorLine_ = -1;
  const std::string text = Trimmed(args);
  if (text.compare(0, 6, "ERROR ") != 0) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  const std::string rest = Trimmed(std::string_view(text).substr(6));
  if (rest.compare(0, 5, "GOTO ") != 0) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  int value = -1;
  // A label of this program, the first line's included; any other name
  // (0, say) turns error trapping off.
  if (FindLabelLine(std::string_view(rest).substr(5), true, nullptr, &value) != 0 && value >= 0)
    onErrorLine_ = value;
  return kGoOn;
}

StatementResult CMacroRunner::Resume(std::string_view args) {
  // The handler state ends before the label is looked up, so an error raised further down is no
  // longer raised inside the handler.
  inHandler_ = false;
  errorValue_ = 0;
  std::size_t target = resumeLine_;
  if (!WithoutBlanks(args).empty()) {
    int value = -1;
    // A name that is no label leaves the target at resumeLine_, as a RESUME without argument does.
    if (FindLabelLine(args, false, nullptr, &value) != 0) {
      if (value < 0) {
        RaiseError(kErrLabel);
        return kErrorRaised;
      }
      target = static_cast<std::size_t>(value);
    }
  }
  return Jump(target);
}

// ---- DIM, CHAIN and RUN ---------------------------------------------------------------

StatementResult CMacroRunner::Dim(std::string_view args, PreparedLine* line) {
  // The evaluator does the work in this mode; the result is not used.
  Eval(args, EvalMode::kDimension, line);
  return kGoOn;
}

// CHAIN and RUN either start an executable and go on with this program, or replace the program
// with another one. RUN also takes a wait mode and clears the state and variables; CHAIN keeps the
// variables.
StatementResult CMacroRunner::ChainOrRun(std::string_view args, bool run, PreparedLine* line) {
  std::string name;
  int waitMode = 0;
  const EvalResult r = Eval(args, run ? EvalMode::kList : EvalMode::kValue, line);
  if (run) {
    if (evaluator_.ItemCount() >= 1 && evaluator_.Item(0).kind == kTkString) name = evaluator_.Item(0).text->str();
    else name.clear();
    if (evaluator_.ItemCount() >= 2 && evaluator_.Item(1).kind == kTkNumber)
      waitMode = TruncToInt(evaluator_.Item(1).number);
    if (evaluator_.ItemCount() < 1 || evaluator_.Item(0).kind != kTkString) {
      RaiseError(kErrFileName);
      return kErrorRaised;
    }
  } else {
    if (r.status != kStatusString) {
      RaiseError(kErrFileName);
      return kErrorRaised;
    }
    name = r.text.str();
  }
  name = std::string(TrimBlanks(name));
  // The extensions are found without regard to case; the name and the
  // arguments keep theirs (paths match case-insensitively later).
  std::string upper = name;
  // Changed character by character, so a position found in `upper` is also valid in `name`.
  for (char& c : upper) c = AsciiUpper(c);
  // An executable: .COM or .EXE at the end, or followed by a blank and its arguments.
  auto executableEnd = [](const std::string& n) -> std::size_t {
    for (const char* ext : {".EXE", ".COM"}) {
      const std::size_t at = n.find(ext);
      if (at == std::string::npos) continue;
      const std::size_t after = at + 4;
      if (after == n.size() || n[after] == ' ') return after;
    }
    return std::string::npos;
  };
  const std::size_t exeEnd = executableEnd(upper);
  if (exeEnd != std::string::npos) {
    // "tool.exe -a b" gives the program "tool.exe" and the arguments "-a" and "b". Runs of blanks
    // count as one, and quotes do not hold an argument together.
    std::string program = name.substr(0, exeEnd);
    std::vector<std::string> arguments;
    std::string rest = name.substr(exeEnd);
    std::size_t pos = 0;
    while (pos < rest.size()) {
      while (pos < rest.size() && rest[pos] == ' ') ++pos;
      const std::size_t blank = rest.find(' ', pos);
      if (pos < rest.size()) arguments.push_back(rest.substr(pos, blank - pos));
      pos = blank == std::string::npos ? rest.size() : blank;
    }
    // As given, then without the extension, which programs here do not carry.
    std::string path = ResolvePath(program);
    if (!platform::IsRegularExecutable(path)) path = ResolvePath(program.substr(0, program.size() - 4));
    if (host_.StartExecutable(path, arguments) != ProgramStart::kStarted) {
      RaiseError(kErrProgramFile);
      return kErrorRaised;
    }
    // The wait mode applies to RUN alone; values other than -1, 1 and 2 go straight on.
    if (!run) return kGoOn;
    switch (waitMode) {
      case -1: return kGoOnWaitDeactivate;
      case 1: return kWaitActivate;
      case 2: return kWaitResume;
      default: return kGoOn;
    }
  }
  std::string path = name;
  const std::string source = platform::ResString(kSourceExtension, ".TQS");
  std::string withExtension = path;
  const bool hasExtension = !AppendDefaultExtension(withExtension, source) || withExtension == path;
  if (hasExtension) {
    path = ResolvePath(path);
  } else {
    // Without an extension the source file is preferred, and the compiled one is tried only if it
    // does not exist.
    path = ResolvePath(name + source);
    if (!FileExists(path)) path = ResolvePath(name + platform::ResString(kCompiledExtension, ".TQX"));
    if (!FileExists(path)) {
      RaiseError(kErrProgramFile);
      return kErrorRaised;
    }
  }
  int open = 0;
  for (int i = 1; i <= 4; ++i)
    if (files_[i].file) ++open;
  if (open == 4) {
    RaiseError(kErrChainFiles);
    return kErrorRaised;
  }
  // The checks above come first, so failing them leaves the running program as it was. Once past
  // here, a failed load finds the state already reset.
  if (run) ResetProgramState(false);
  // Label values are line numbers of the old program, so they go even for CHAIN, and before the
  // new program is loaded.
  ResetLabelValues();
  if (run) ResetVariables();
  if (!LoadProgramFile(path)) {
    RaiseError(kErrProgramFile);
    return kErrorRaised;
  }
  // Set after the load so that the new program starts at its first line. `args` and `line` belong
  // to the old program and are not used after loading.
  currentLine_ = 0;
  return kGoOn;
}

}  // namespace macro
