// Command-file lines: the block check while loading, playing a block and
// the parameter lines.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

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

StatementResult H3mCommandFilePlayer::Play(CMacroRunner& runner, std::string_view line) {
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

namespace {

// The id of a name the runner has met, else 0 (unknown names are not kept:
// the host is asked again). A file names its parameters in the same order
// block after block: the entry after the last one found (among those
// filled) is tried first, then that one again.
template <std::size_t N>
inline std::uint16_t KnownId(const std::array<KnownName, N>& known, std::size_t filled, std::size_t& last,
                             std::string_view name) {
  if (filled == 0 || name.empty()) return 0;
  const auto same = [name](const KnownName& k) {
    return k.name.size() == name.size() && std::memcmp(k.name.data(), name.data(), name.size()) == 0;
  };
  const std::size_t next = last + 1 < filled ? last + 1 : 0;
  if (same(known[next])) {
    last = next;
    return known[next].id;
  }
  if (last < filled && same(known[last])) return known[last].id;
  for (std::size_t i = 0; i < filled; ++i)
    if (same(known[i])) {
      last = i;
      return known[i].id;
    }
  return 0;
}

// Whether `rest`, the end of `line`, may hold a '"' or a '[', eight bytes
// at a time; the last word is read back from the line's end and may look
// at bytes before `rest` (a yes that costs only the exact look after it).
bool MayHoldQuoteOrBracket(std::string_view line, std::string_view rest) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const auto hasByte = [](std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ((x - kOnes) & ~x & kHighs) != 0;
  };
  const auto holds = [&](const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    return hasByte(word, '"') || hasByte(word, '[');
  };
  if (line.size() < 8) return rest.find_first_of("\"[") != std::string_view::npos;
  const char* at = rest.data();
  const char* end = line.data() + line.size();
  for (; at + 8 <= end; at += 8)
    if (holds(at)) return true;
  return at < end && holds(end - 8);
}

// Keeps a name the host knew; the oldest gives way once all are taken.
void Remember(std::span<KnownName> known, std::size_t& filled, std::size_t& oldest, std::string_view name,
              std::uint16_t id) {
  if (id == 0 || name.empty()) return;
  std::size_t slot = filled;
  if (filled < known.size()) {
    ++filled;
  } else {
    slot = oldest;
    oldest = (oldest + 1) % known.size();
  }
  KnownName& k = known[slot];
  k.name.assign(name);
  k.id = id;
  char head[sizeof(k.head)] = {};
  k.headLength = name.size() + 2 <= sizeof(head) ? name.size() + 2 : 0;
  k.head[0] = k.head[1] = k.headMask[0] = k.headMask[1] = 0;
  if (k.headLength == 0) return;
  head[0] = '<';
  std::memcpy(head + 1, name.data(), name.size());
  head[name.size() + 1] = ' ';
  std::memcpy(k.head, head, sizeof(head));
  for (std::size_t i = 0; i < k.headLength; ++i) k.headMask[i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
}

}  // namespace

std::uint16_t CMacroRunner::CommandIdOf(std::string_view name) {
  if (const std::uint16_t id = KnownId(knownCommands_, knownCommandCount_, lastKnownCommand_, name)) return id;
  const std::uint16_t id = host_.CommandIdFromName(name);
  Remember(knownCommands_, knownCommandCount_, oldestKnownCommand_, name, id);
  return id;
}

std::uint16_t CMacroRunner::ParameterIdOf(std::string_view name) {
  if (const std::uint16_t id = KnownId(knownParameters_, knownParameterCount_, lastKnownParameter_, name)) return id;
  const std::uint16_t id = host_.ParameterIdFromName(name);
  Remember(knownParameters_, knownParameterCount_, oldestKnownParameter_, name, id);
  return id;
}

[[gnu::always_inline]] inline std::uint16_t CMacroRunner::PredictedParameter(std::string_view line,
                                                                            std::size_t& headLength) {
  if (knownParameterCount_ == 0) return 0;
  std::uint64_t word[2] = {};
  if (line.size() < 8) return 0;
  const std::size_t words = line.size() < 16 ? 1 : 2;
  std::memcpy(word, line.data(), 8 * words);
  const auto starts = [&](const KnownName& k) {
    return k.headLength != 0 && k.headLength <= 8 * words && ((word[0] ^ k.head[0]) & k.headMask[0]) == 0 &&
           ((word[1] ^ k.head[1]) & k.headMask[1]) == 0;
  };
  // The entry after the last one found, then that one again (a name
  // repeated, as the points of a line are).
  const std::size_t next = lastKnownParameter_ + 1 < knownParameterCount_ ? lastKnownParameter_ + 1 : 0;
  std::size_t found = next;
  if (!starts(knownParameters_[next])) {
    found = lastKnownParameter_;
    if (found >= knownParameterCount_ || !starts(knownParameters_[found])) return 0;
  }
  lastKnownParameter_ = found;
  headLength = knownParameters_[found].headLength;
  return knownParameters_[found].id;
}

bool CMacroRunner::ApplyParameterLine(std::string_view line) {
  // A recorded file names its parameters in the same order block after
  // block: the line is tried against the name expected next first.
  std::size_t headLength = 0;
  std::uint16_t id = PredictedParameter(line, headLength);
  std::string_view rest;
  if (id != 0) {
    rest = line.substr(headLength);
  } else {
    if (!line.empty() && line.front() == '<') line.remove_prefix(1);
    const std::size_t blank = line.find(' ');
    id = ParameterIdOf(line.substr(0, blank));
    if (id == 0) return false;
    if (blank != std::string_view::npos) rest = line.substr(blank + 1);
  }
  std::string_view value = rest;
  if (MayHoldQuoteOrBracket(line, rest) || (!rest.empty() && static_cast<unsigned char>(rest.back()) == 0xFF)) {
    const bool quotes = rest.find('"') != std::string_view::npos;
    const bool brackets = rest.find('[') != std::string_view::npos;
    std::string& changed = parameterValue_;
    changed.clear();
    if (!quotes) {
      changed.assign(rest);
    } else {
      // The quotes go; inside brackets they are the expression's own, and a
      // quote the recorder wrote as [CHR$(34)] comes back from the expansion.
      int depth = 0;
      for (const char c : rest) {
        if (c == '[') ++depth;
        if (c == ']' && depth > 0) --depth;
        if (c != '"' || depth > 0) changed.push_back(c);
      }
    }
    if (brackets || (!changed.empty() && static_cast<unsigned char>(changed.back()) == 0xFF))
      ExpandBracketExpressions(changed);
    value = changed;
  }
  // A plain value is handed over as it stands in the line.
  if (value.size() > kValueLimit) value = value.substr(0, kValueLimit);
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
  const std::uint16_t id = name.empty() ? std::uint16_t{0} : CommandIdOf(name);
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
    const std::string_view text = lines_.Line(index);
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
