// Command-file lines: the block check while loading, playing a block and
// the parameter lines.

#include <algorithm>
#include <cstdio>

#include "macro/commandfile.h"
#include "platform/system/stringtable.h"

namespace macro {

namespace {

constexpr std::uint16_t kParamPoints = 41000;
constexpr std::uint16_t kFirstPointVariant = 41038;
constexpr std::uint16_t kLastPointVariant = 41047;
// A value is cut to this before it is used.
constexpr std::size_t kValueLimit = 200;
// The part of a name that a message shows.
constexpr std::size_t kShownNameLimit = 50;

std::string_view TrimNameBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsPointParameter(std::uint16_t parameterId) {
  return parameterId == kParamPoints || (parameterId >= kFirstPointVariant && parameterId <= kLastPointVariant);
}

unsigned H3mCommandFilePlayer::CheckLine(char first, int& state) {
  switch (first) {
    case '>':
      if (state != kOutside) return kMsgMissingSection;
      state = kAfterCommand;
      return 0;
    case '{':
      if (state != kAfterCommand) return kMsgStrayOpen;
      state = kInSection;
      return 0;
    case '<':
      return state == kInSection ? 0 : kMsgParameterOutside;
    case '}':
      if (state != kInSection) return kMsgMissingOpen;
      state = kOutside;
      return 0;
    default: return 0;
  }
}

unsigned H3mCommandFilePlayer::CheckEnd(int state) {
  if (state == kAfterCommand) return kMsgMissingSection;
  if (state == kInSection) return kMsgMissingClose;
  return 0;
}

StatementResult H3mCommandFilePlayer::Play(CMacroRunner& runner, const std::string& line) {
  switch (line.empty() ? '\0' : line[0]) {
    case '>': return runner.PostProgramCommand(std::string_view(line).substr(1));
    case '<':
      // An unknown name outside a block stops the program with error 100
      // rather than without a word.
      if (runner.ApplyParameterLine(line)) return kGoOn;
      runner.RaiseError(kErrCommand);
      return kErrorRaised;
    default:
      // A section's brace reached by a jump: nothing to do.
      return kGoOn;
  }
}

bool CMacroRunner::ApplyParameterLine(std::string_view line) {
  if (!line.empty() && line.front() == '<') line.remove_prefix(1);
  const std::size_t blank = line.find(' ');
  const std::string_view name = line.substr(0, blank);
  const std::uint16_t id = host_.ParameterIdFromName(name);
  if (id == 0) return false;
  std::string& value = parameterValue_;
  value.clear();
  if (blank != std::string_view::npos) {
    const std::string_view rest = line.substr(blank + 1);
    if (rest.find('"') == std::string_view::npos) {
      value.assign(rest);
    } else {
      // The quotes go; inside brackets they are the expression's own, and a
      // quote the recorder wrote as [CHR$(34)] comes back from the expansion.
      int depth = 0;
      for (const char c : rest) {
        if (c == '[') ++depth;
        if (c == ']' && depth > 0) --depth;
        if (c != '"' || depth > 0) value.push_back(c);
      }
    }
  }
  if (value.find('[') != std::string::npos || (!value.empty() && static_cast<unsigned char>(value.back()) == 0xFF))
    ExpandBracketExpressions(value);
  if (value.size() > kValueLimit) value.resize(kValueLimit);
  if (IsPointParameter(id))
    host_.AddPendingPoint(id, value);
  else
    host_.AddPendingParameter(id, value);
  return true;
}

StatementResult CMacroRunner::PostProgramCommand(std::string_view nameText) {
  if (host_.HasOutputWindow()) host_.CloseOutputWindow();
  const std::string_view name = TrimNameBlanks(nameText);
  auto fail = [this]() {
    RaiseError(kErrCommand);
    return kErrorRaised;
  };
  const std::uint16_t id = name.empty() ? std::uint16_t{0} : host_.CommandIdFromName(name);
  if (id == 0) return fail();
  if (currentLine_ >= lines_.Count() || !lines_.Line(currentLine_).starts_with('{')) return fail();
  ++currentLine_;
  host_.FreePendingLists();
  bool closed = false;
  while (currentLine_ < lines_.Count() && !stopRequest_) {
    if (statementLimit_ != 0 && executed_ >= statementLimit_) {
      stopRequest_ = true;
      break;
    }
    if (EscapeRequested()) {
      stopRequest_ = true;
      break;
    }
    const std::size_t index = currentLine_++;
    ++executed_;
    const std::string& text = lines_.Line(index);
    const char first = text.empty() ? '\0' : text.front();
    if (first == '}') {
      closed = true;
      break;
    }
    if (first == '<') {
      if (!ApplyParameterLine(text)) return fail();
      continue;
    }
    // A command line or a second brace here came by a jump: the block is
    // broken.
    if (first == '>' || first == '{') return fail();
    const StatementResult r = ExecuteStatement(index);
    if (r == kErrorRaised) return r;  // the statement has reported its error
    if (r == kProgramEnds) return fail();
    if (r == kWaitActivate || r == kWaitResume) return r;  // the run loop waits; nothing is posted
    if (r == kGoOnWaitDeactivate) host_.SetWaitMode(kGoOnWaitDeactivate);
    if (r == kWaitForCommand) return fail();
  }
  if (!closed) {
    if (stopRequest_) return kProgramEnds;
    return fail();
  }
  if (!PostProgramCommand(id)) return fail();
  if (awaited_ == id) commandTextName_.assign(name.substr(0, kShownNameLimit));
  return kWaitForCommand;
}

}  // namespace macro
