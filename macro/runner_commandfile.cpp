// Command-file lines: the block check while loading, playing a block and
// the parameter lines.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "macro/commandfile.h"
#include "platform/system/bytemask.h"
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
    return SameShortText(k.name, name);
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

// Lines are read sixteen bytes at a time, a bit for each byte, when all
// their sixteen-byte stretches may be read (the store's text goes on after
// them); any other line takes the general path.
constexpr std::size_t kChunk = platform::kByteChunk;

inline std::size_t ChunkedLength(std::size_t length) { return (length + kChunk - 1) / kChunk * kChunk; }

// The bits of the first `length` bytes (all when length is 16 or more).
inline std::uint32_t FirstBits(std::size_t length) {
  return length >= kChunk ? 0xFFFFu : (std::uint32_t{1} << length) - 1;
}

// The bytes of the chunk at `at` that are '"' or '['.
inline std::uint32_t QuoteOrBracketBits(const char* at) {
  return platform::ChunkBytesEqual(at, '"') | platform::ChunkBytesEqual(at, '[');
}

// Whether the line may hold a '"' or a '[' (a yes in its "<name " costs
// only the exact look after it). Its chunks may all be read.
inline bool MayHoldQuoteOrBracket(std::string_view line) {
  const char* const at = line.data();
  const std::size_t length = line.size();
  if (length <= 2 * kChunk) {
    // Most lines: two chunks at most, looked at together.
    std::uint32_t bits = QuoteOrBracketBits(at);
    if (length > kChunk) bits |= QuoteOrBracketBits(at + kChunk) << kChunk;
    return (bits & (length == 2 * kChunk ? ~std::uint32_t{0} : (std::uint32_t{1} << length) - 1)) != 0;
  }
  for (std::size_t i = 0; i < length; i += kChunk)
    if (QuoteOrBracketBits(at + i) & FirstBits(length - i)) return true;
  return false;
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
  std::memset(k.head, 0, sizeof(k.head));
  k.headLength = name.size() + 2 <= sizeof(k.head) ? name.size() + 2 : 0;
  k.headBits = k.headLength == 0 ? KnownName::kNoHead : FirstBits(k.headLength);
  if (k.headLength == 0) return;
  k.head[0] = '<';
  std::memcpy(k.head + 1, name.data(), name.size());
  k.head[name.size() + 1] = ' ';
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
                                                                            std::size_t& headLength,
                                                                            std::size_t& last) const {
  if (line.empty()) return 0;
  // The head's bytes, all within the line (an entry not filled or without
  // a head never matches).
  const std::uint32_t lineBits = FirstBits(line.size());
  const auto starts = [&](const KnownName& k) {
    return (platform::ChunkBytesSame(line.data(), k.head) & lineBits & k.headBits) == k.headBits;
  };
  // The entry after the last one found, then that one again (a name
  // repeated, as the points of a line are).
  const std::size_t next = last + 1 < knownParameterCount_ ? last + 1 : 0;
  std::size_t found = next;
  if (!starts(knownParameters_[next])) {
    found = last;
    if (found >= knownParameterCount_ || !starts(knownParameters_[found])) return 0;
  }
  last = found;
  headLength = knownParameters_[found].headLength;
  return knownParameters_[found].id;
}

[[gnu::always_inline]] inline void CMacroRunner::HandOverParameter(std::uint16_t id, std::string_view value) {
  if (value.size() > kValueLimit) value = std::string_view(value.data(), kValueLimit);
  if (IsPointParameter(id))
    host_.AddPendingPoint(id, value);
  else
    host_.AddPendingParameter(id, value);
}

[[gnu::always_inline]] inline std::uint16_t CMacroRunner::PlainParameter(std::string_view line, std::size_t readable,
                                                                        std::size_t& headLength, std::size_t& last,
                                                                        std::uint16_t& predicted) const {
  predicted = 0;
  if (readable < ChunkedLength(line.size())) return 0;
  predicted = PredictedParameter(line, headLength, last);
  if (predicted == 0 || MayHoldQuoteOrBracket(line) || static_cast<unsigned char>(line.back()) == 0xFF) return 0;
  return predicted;
}

bool CMacroRunner::ApplyParameterLine(std::string_view line) {
  // A recorded file names its parameters in the same order block after
  // block: the line is tried against the name expected next first.
  std::size_t headLength = 0;
  std::uint16_t predicted = 0;
  if (const std::uint16_t id = PlainParameter(line, line.size(), headLength, lastKnownParameter_, predicted)) {
    HandOverParameter(id, std::string_view(line.data() + headLength, line.size() - headLength));
    return true;
  }
  return ApplyChangedParameterLine(line, predicted, headLength);
}

bool CMacroRunner::PlayParameterRun(std::string_view first, bool& closed) {
  // The lines after the first are counted once the run ends. Nothing but
  // the general path of a line changes the runner meanwhile (the host's
  // pending lists never call back), so the lines, the position and the
  // name expected are kept here, and brought up to date around that path.
  const std::uint64_t quiet = LinesBeforeCheck();
  std::uint64_t ran = 0;
  ProgramLineStore::View lines = lines_.Lines();
  std::size_t index = currentLine_;
  std::size_t last = lastKnownParameter_;
  bool applied = true;
  std::string_view line = first;
  for (;;) {
    std::size_t headLength = 0;
    std::uint16_t predicted = 0;
    if (const std::uint16_t id = PlainParameter(line, static_cast<std::size_t>(lines.textEnd - line.data()), headLength,
                                                last, predicted)) {
      HandOverParameter(id, std::string_view(line.data() + headLength, line.size() - headLength));
    } else {
      currentLine_ = index;
      lastKnownParameter_ = last;
      applied = ApplyChangedParameterLine(line, predicted, headLength);
      // It may have raised an error and gone to the program's handler.
      index = currentLine_;
      last = lastKnownParameter_;
      lines = lines_.Lines();
      if (!applied || stopRequest_) break;
    }
    if (ran >= quiet || index >= lines.count) break;
    line = lines.Line(index);
    const char c = line.empty() ? '\0' : line.front();
    if (c != '<' && c != '}') break;
    ++index;
    ++ran;
    if (c == '}') {
      closed = true;
      break;
    }
  }
  currentLine_ = index;
  lastKnownParameter_ = last;
  executed_ += ran;
  linesSinceClock_ += static_cast<unsigned>(ran);
  return applied;
}

bool CMacroRunner::ApplyChangedParameterLine(std::string_view line, std::uint16_t id, std::size_t headLength) {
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
  const bool quotes = rest.find('"') != std::string_view::npos;
  const bool brackets = rest.find('[') != std::string_view::npos;
  if (!quotes && !brackets && (rest.empty() || static_cast<unsigned char>(rest.back()) != 0xFF)) {
    HandOverParameter(id, rest);
    return true;
  }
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
  HandOverParameter(id, changed);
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
      if (!PlayParameterRun(text, closed)) return fail();
      if (closed) break;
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
  if (!PostAwaitedCommand(id, {}, name.substr(0, kShownNameLimit))) return fail();
  return kWaitForCommand;
}

}  // namespace macro
