// Pieces around the evaluator: keywords, line preparation, variable
// references, parenthesised values, bracket expressions, the resets, the
// paths a program names and the file slots.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/format.h"
#include "core/numentry.h"
#include "macro/conversions.h"
#include "macro/preparedline.h"
#include "macro/runner.h"

namespace macro {

namespace {

// Prepares macro source lines and looks after the variables, files and paths that statements use.
// NormalizeProgramLine folds a line to upper case and cuts its comment, and FindStatementKeyword
// counts on that case when it joins END with IF. ParseVariableReference consumes arguments from
// the front of a text and, like the bracket expansion, hands inner expressions to Eval. The two
// full resets clear the symbol table, the four file slots and the error state, then drop the
// prepared lines. Program paths get their base folder first and the case of their components
// second.
struct Keyword {
  const char* word;
  int code;
};
// Matched as whole words against upper-cased text, so the order of entries does not matter. GETXY
// and GETXYZ share a code and differ for the caller only in the length returned.
constexpr Keyword kKeywords[] = {
    {"INPUT", kStInput},    {"FOR", kStFor},          {"NEXT", kStNext},       {"GOTO", kStGoto},
    {"LABEL", kStLabel},    {"IF", kStIf},            {"GETXY", kStGetXy},     {"GETXYZ", kStGetXy},
    {"POINTVAL", kStPointVal}, {"SETPOINT", kStSetPoint}, {"PRINT", kStPrint}, {"ANYKEY", kStAnyKey},
    {"OPEN", kStOpen},      {"CLOSE", kStClose},      {"STR", kStStr},         {"DIM", kStDim},
    {"ELSE", kStElse},      {"ENDIF", kStEndIf},      {"DO", kStDo},           {"LOOP", kStLoop},
    {"EXIT", kStExit},      {"GOSUB", kStGosub},      {"RETURN", kStReturn},   {"SYS", kStSys},
    {"LAYER", kStLayer},    {"REGEN", kStRegen},      {"ENTITY", kStEntity},   {"GET", kStGet},
    {"PUT", kStPut},        {"GETATTR", kStGetAttr},  {"PUTATTR", kStPutAttr}, {"CLEAR", kStClear},
    {"CHAIN", kStChain},    {"RUN", kStRun},          {"PRECISION", kStPrecision}, {"WINDOW", kStWindow},
    {"WCLOSE", kStWClose},  {"LOCATE", kStLocate},    {"TAB", kStTab},         {"CLS", kStCls},
    {"COLOR", kStColor},    {"ON", kStOn},            {"RESUME", kStResume},   {"STOP", kStStop},
    {"SYS$", kStSysString}, {"MESSAGE", kStMessage},  {"GETSELECT", kStGetSelect},
};
constexpr std::size_t kEndTextLimit = 100;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds only A to Z, whatever the locale, so the bytes of an accented letter have to match
// exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace

// Sets the statement code and the number of characters its keyword takes. Text that starts with no
// keyword counts as an assignment of length 0, so nothing is skipped before the variable name.
void FindStatementKeyword(std::string& text, int& code, int& length) {
  std::string word;
  // The limit of 10 is one more than the longest keyword: PRECISIONS is collected whole and
  // matches nothing, where a limit of 9 would cut it to PRECISION.
  for (std::size_t i = 0; i < text.size() && word.size() < 10 && IsNameChar(text[i]); ++i)
    word.push_back(AsciiUpper(text[i]));
  if (word == "END") {
    // Exactly 100 characters still pass; a longer text is left unchanged and handled as an
    // assignment.
    if (text.size() > kEndTextLimit) {
      code = kStAssign;
      length = 0;
      return;
    }
    std::string rest = text.substr(3);
    RemoveBlanks(rest);
    // The caller's text is rewritten because the length refers to the joined form: END IF becomes
    // ENDIF with length 6. The test for IF is case-sensitive, unlike the one for END.
    text = "END" + rest;
    if (rest == "IF") {
      code = kStEndIf;
      length = 6;
    } else {
      code = kStEnd;
      length = 3;
    }
    return;
  }
  for (const Keyword& k : kKeywords) {
    if (word == k.word) {
      code = k.code;
      length = static_cast<int>(word.size());
      return;
    }
  }
  code = kStAssign;
  length = 0;
}

// Returns the position of the first colon outside quotes, or 0 when there is none, so a colon in
// the first column looks the same as no colon. For a: b="x:y" 'c the line becomes A: B="x:y" with
// its trailing blank, and the result is 1.
std::size_t NormalizeProgramLine(std::string& line) {
  bool quoted = false;
  std::size_t colon = 0;
  bool colonSeen = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char& c = line[i];
    // Quoted text keeps its case, tabs, colons and apostrophes. An unclosed quote protects the
    // rest of the line.
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '\t') {
      c = ' ';
    } else if (c == '\'') {
      line.resize(i);
      break;
    } else if (c == ':') {
      if (!colonSeen) {
        colon = i;
        colonSeen = true;
      }
    } else {
      c = AsciiUpper(c);
    }
  }
  return colon;
}

// ---- Variable references and parenthesised values ---------------------------------

int CMacroRunner::EvaluateParenthesized(std::string_view text, std::size_t start, std::size_t* end) {
  std::size_t open = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && text[i] == '(') {
      open = i;
      break;
    }
  }
  if (open == std::string_view::npos) {
    if (end) *end = text.size();
    return 0;
  }
  int nesting = 0;
  // Stays at the text's length when no parenthesis closes the group, so the expression then runs
  // to the end of the text.
  std::size_t close = text.size();
  quoted = false;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (quoted) continue;
    if (text[i] == '(') ++nesting;
    if (text[i] == ')' && --nesting == 0) {
      close = i;
      break;
    }
  }
  if (end) *end = close < text.size() ? close + 1 : text.size();
  const EvalResult r = Eval(text.substr(open + 1, close - open - 1), EvalMode::kValue);
  return r.status == kStatusNumber ? TruncToInt(r.number) : 0;
}

// Takes one reference off the front of text, with one comma before and one after it, so repeated
// calls walk an argument list. From ,A(2),B$ it reads A with subscript 2 and leaves B$. On failure
// variable is 0 and kind is kStatusInvalid; only a refusal by the symbol table also raises an
// error.
void CMacroRunner::ParseVariableReference(std::string& text, int& variable, int& subscript, int& kind) {
  variable = 0;
  subscript = 0;
  auto trim = [](std::string& s) {
    const std::string_view t = TrimBlanks(s);
    s = std::string(t);
  };
  trim(text);
  if (!text.empty() && text[0] == ',') {
    text.erase(0, 1);
    trim(text);
  }
  if (text.empty() || !IsAsciiLetter(text[0])) {
    kind = kStatusInvalid;
    return;
  }
  std::size_t n = 1;
  while (n < text.size() && IsNameChar(text[n])) ++n;
  std::string name = text.substr(0, n);
  for (char& c : name) c = AsciiUpper(c);
  // Tested before the name is cut to 8 characters, or LONGNAMES$ would lose its $ and become
  // numeric. The full length n still decides where parsing goes on.
  const bool isString = name.find('$') != std::string::npos;
  if (name.size() > 8) name.resize(8);
  int error = 0;
  variable = symbols_.FindOrAdd(name, isString ? VariableKind::kString : VariableKind::kNumeric, &error);
  if (variable == 0) {
    RaiseError(error);
    kind = kStatusInvalid;
    return;
  }
  std::size_t end = n;
  // The parenthesis must follow the name directly; after a blank it is left in text and the
  // subscript stays 0.
  if (n < text.size() && text[n] == '(') subscript = EvaluateParenthesized(text, n, &end);
  text.erase(0, end);
  trim(text);
  if (!text.empty() && text[0] == ',') {
    text.erase(0, 1);
    trim(text);
  }
  kind = symbols_.IsString(variable) ? 1 : 0;
}

// ---- Bracket expressions -----------------------------------------------------------

void CMacroRunner::ExpandBracketExpressions(std::string& line) {
  constexpr std::size_t kParameterLimit = 200;
  bool fixed = false;
  // A final byte 0xFF is a flag, not text: it selects fixed notation with precision_ decimals
  // instead of the %e form, and is removed before the scan.
  if (!line.empty() && static_cast<unsigned char>(line.back()) == 0xFF) {
    line.pop_back();
    fixed = true;
  }
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = line.find('[', from);
    if (open == std::string::npos) break;
    const std::size_t close = line.find(']', open + 1);
    const std::string expression =
        line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    line.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    const EvalResult r = Eval(expression, EvalMode::kValue);
    std::string replacement;
    if (r.status == kStatusNumber) {
      if (fixed) {
        FormatFixed(replacement, r.number, 1, precision_);
      } else {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%e", r.number);
        replacement = buffer;
      }
    } else if (r.status == kStatusString || r.status == kStatusList) {
      replacement = r.text.str();
    }
    // Measured after the bracket is erased: with 195 characters left, at most 5 of the replacement
    // go in. A line already past the limit gets none but is not shortened.
    const std::size_t room = line.size() < kParameterLimit ? kParameterLimit - line.size() : 0;
    if (replacement.size() > room) replacement.resize(room);
    line.insert(open, replacement);
    // Continues after the inserted text, so a bracket inside a result is not expanded again.
    from = open + replacement.size();
  }
}

// ---- Resets ----------------------------------------------------------------------

void CMacroRunner::CloseAllFiles() {
  for (int i = 1; i <= 4; ++i) {
    if (files_[i].file) std::fclose(files_[i].file);
    files_[i] = FileSlot{};
  }
}

// Unlike ResetProgramState, this also puts precision_ back to 3 and keeps no labels.
void CMacroRunner::ResetVariables() {
  symbols_.Reset();
  CloseAllFiles();
  onErrorLine_ = -1;
  resumeLine_ = 0;
  inHandler_ = false;
  errorValue_ = 0;
  stopRequest_ = false;
  inputCancelled_ = false;
  precision_ = 3;
  DropPreparedLines();
}

void CMacroRunner::ResetProgramState(bool keepLabels) {
  // Copied by name and value before the table is reset, since the variable numbers do not outlast
  // it; the labels are added again below.
  std::vector<std::pair<std::string, double>> labels;
  if (keepLabels) {
    for (int v = 1; v <= symbols_.Count(); ++v)
      if (symbols_.IsLabel(v)) labels.emplace_back(symbols_.Name(v), symbols_.GetNumber(v, 0, nullptr));
  }
  CloseAllFiles();
  symbols_.Reset();
  onErrorLine_ = -1;
  resumeLine_ = 0;
  inHandler_ = false;
  errorValue_ = 0;
  stopRequest_ = false;
  inputCancelled_ = false;
  for (const auto& [name, value] : labels) {
    int error = 0;
    const int v = symbols_.FindOrAdd(name, VariableKind::kNumeric, &error);
    if (v) symbols_.SetNumber(v, 0, value);
  }
  DropPreparedLines();
}

void CMacroRunner::ResetLabelValues() {
  for (int v = 1; v <= symbols_.Count(); ++v)
    if (symbols_.IsLabel(v)) symbols_.SetNumber(v, 0, -1.0);
}

// ---- Paths --------------------------------------------------------------------------

namespace {

// The path with each component that does not exist as written replaced by
// the first entry of its folder (in byte order) that matches it without
// regard to ASCII case. Components past the first one that matches nothing
// stay as written.
std::string MatchComponents(const std::string& path) {
  std::error_code ec;
  if (path.empty() || std::filesystem::exists(path, ec)) return path;
  std::string done = path[0] == '/' ? "/" : "";
  std::size_t pos = path[0] == '/' ? 1 : 0;
  // The bound includes path.size() so that a trailing slash yields one last empty component and is
  // kept.
  while (pos <= path.size()) {
    const std::size_t slash = path.find('/', pos);
    const std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    const std::string folder = done.empty() ? "." : done;
    std::string chosen = part;
    if (!part.empty() && part != "." && part != ".." &&
        !std::filesystem::exists(std::filesystem::path(folder) / part, ec)) {
      std::vector<std::string> matches;
      for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SameIgnoringCase(name, part)) matches.push_back(name);
      }
      // Also reached when the folder cannot be read, as the iteration then gives no entries.
      if (matches.empty()) return done + path.substr(pos);
      // Directory order is unspecified; sorting makes the choice repeatable. Of Data and data,
      // Data wins because D sorts before d.
      std::sort(matches.begin(), matches.end());
      chosen = matches.front();
    }
    done += chosen;
    if (slash == std::string::npos) break;
    done += '/';
    pos = slash + 1;
  }
  return done;
}

}  // namespace

// A leading * stands for programFolder, other relative names are put below startFolder, and
// absolute ones stay. *\LIB\A becomes programFolder/LIB/A. With an empty startFolder a relative
// name is left to the working directory.
std::string ResolveProgramPath(std::string_view name, const std::string& programFolder,
                               const std::string& startFolder) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && path[0] == '*') {
    std::string rest = path.substr(1);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    path = programFolder + "/" + rest;
  } else if (!path.empty() && path[0] != '/' && !startFolder.empty()) {
    path = startFolder + "/" + path;
  }
  return MatchComponents(path);
}

// Mind the arguments: the host's folder serves the * names, while the member programFolder_ is
// passed as startFolder.
std::string CMacroRunner::ResolvePath(std::string_view name) const {
  return ResolveProgramPath(name, host_.ProgramFolder(), programFolder_);
}

bool CMacroRunner::FileExists(std::string_view name) {
  if (name.empty()) return false;
  std::error_code ec;
  return std::filesystem::exists(ResolvePath(name), ec);
}

double CMacroRunner::Val(std::string_view text) {
  constexpr double kLimit = 1e30;
  double value = 0.0;
  constexpr unsigned kFeetAndInches = 2;
  if (!ParseAngleOrLength(std::string(text), &value, kFeetAndInches, host_.Numbers())) return 0.0;
  // NaN has to go first, because std::clamp would return it unchanged. Infinities end up at plus
  // or minus 1e30.
  if (std::isnan(value)) return 0.0;
  return std::clamp(value, -kLimit, kLimit);
}

// Gives -1 for a number outside 1 to 4, otherwise the flag stored in the slot; the file itself is
// not read.
int CMacroRunner::EndOfFile(int fileNumber) const {
  if (fileNumber < 1 || fileNumber > 4) return -1;
  return files_[fileNumber].eof ? 1 : 0;
}

}  // namespace macro
