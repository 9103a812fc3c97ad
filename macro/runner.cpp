// The runner's life, the hand-shake with the command engine, the run loop
// and the reporting of errors.

#include "macro/runner.h"

#include <algorithm>
#include <cstdio>

#include "macro/commandfile.h"
#include "macro/preparedline.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/stringtable.h"
#include "platform/system/trace.h"

namespace macro {

namespace {

constexpr unsigned kMsgCommandTimeout = 64000;  // "Error executing Halvorine command - %s"
constexpr unsigned kMsgTerminate = 64001;       // "Terminate the Tarquell/Macro now?"
constexpr unsigned kMsgErrorAtLine = 64007;     // "Error %d (Line %d):\n\n"
constexpr unsigned kMsgError = 64013;           // "Error %d."
constexpr unsigned kMsgCommandId = 64201;       // "ID:%u"
constexpr unsigned kMsgCommandText = 64202;     // "%s  ID:%u"
constexpr unsigned kExplanationBase = 50000;
constexpr int kEscapeKey = 27;
constexpr auto kEscapeCheckEvery = std::chrono::milliseconds(15);

std::string FormatNumber(const std::string& format, long value) {
  char buffer[320];
  std::snprintf(buffer, sizeof(buffer), format.c_str(), value);
  return buffer;
}

}  // namespace

CMacroRunner::CMacroRunner(MacroHost& host)
    : MessageTarget(host.Loop()),
      host_(host),
      evaluator_(*this),
      symbols_(texts_),
      points_(static_cast<std::size_t>(kProgramPointMax)) {
  ownPlayer_ = std::make_unique<H3mCommandFilePlayer>();
  commandFiles_ = ownPlayer_.get();
  textColor_ = host_.WindowTextColor();
  backColor_ = host_.WindowColor();
  host_.ProgramStarting();
  host_.ApplyProgramValue(0);
}

CMacroRunner::~CMacroRunner() {
  if (timerArmed_ && Loop()) Loop()->KillTimer(Handle(), kHandshakeTimer);
  CloseAllFiles();
}

void CMacroRunner::SetPreparedLines(bool on) {
  usePrepared_ = on;
  DropPreparedLines();
}

void CMacroRunner::DropPreparedLines() {
  for (std::unique_ptr<PreparedLine>& p : prepared_)
    if (p) dropped_.push_back(std::move(p));
  prepared_.clear();
}

PreparedLine& CMacroRunner::Prepared(std::size_t index) {
  if (prepared_.size() < lines_.Count()) prepared_.resize(lines_.Count());
  std::unique_ptr<PreparedLine>& p = prepared_[index];
  if (!p) {
    p = std::make_unique<PreparedLine>();
    p->statement = lines_.Line(index);
  }
  return *p;
}

EvalResult CMacroRunner::Eval(std::string_view text, EvalMode mode, PreparedLine* line, bool minusAsDigit) {
  if (usePrepared_ && line && !minusAsDigit) return evaluator_.Evaluate(line->Tokens(text, false), mode);
  return evaluator_.Evaluate(text, mode, minusAsDigit);
}

EvalResult CMacroRunner::EvalKept(const TokenList*& kept, std::string_view text, EvalMode mode, PreparedLine* line) {
  if (!usePrepared_ || !line) return evaluator_.Evaluate(text, mode, false);
  if (!kept) kept = &line->Tokens(text, false);
  return evaluator_.Evaluate(*kept, mode);
}

// ---- The hand-shake ---------------------------------------------------------------

bool CMacroRunner::PostProgramCommand(std::uint16_t commandId, std::string_view commandText) {
  return PostAwaitedCommand(commandId, commandText, {});
}

bool CMacroRunner::PostAwaitedCommand(std::uint16_t commandId, std::string_view commandText,
                                      std::string_view fileName) {
  if (!host_.HasDrawing()) {
    host_.NewDrawing();
    if (commandId == kCmdNewDrawing || commandId == kCmdNewDrawingItem) {
      // The drawing is there: nothing to wait for.
      host_.ApplyProgramValue(programValue_);
      awaited_ = 0;
      return true;
    }
  }
  // The text the time-out message names is made only when it is shown.
  if (commandText.empty()) commandText_.clear();
  else commandText_.assign(commandText);
  // A command file names the same command block after block: the name
  // kept is copied again only when it changes.
  if (!SameShortText(commandTextName_, fileName)) commandTextName_.assign(fileName);
  commandTextId_ = commandId;
  awaited_ = commandId;
  // An answer to this id is this command's, not a given-up one's.
  if (!givenUp_.empty()) std::erase(givenUp_, commandId);
  timerArmed_ = Loop() && Loop()->SetTimer(Handle(), kHandshakeTimer, kHandshakeMs);
  if (!host_.PostCommand(commandId)) {
    if (timerArmed_ && Loop()) Loop()->KillTimer(Handle(), kHandshakeTimer);
    timerArmed_ = false;
    awaited_ = 0;
    commandTextName_.clear();
    return false;
  }
  return true;
}

void CMacroRunner::OnCommandTaken(platform::LParam commandId) {
  const auto id = static_cast<std::uint16_t>(commandId);
  if (platform::TraceOn())
    platform::Trace("macro: taken %u (awaiting %u)\n", static_cast<unsigned>(id), static_cast<unsigned>(awaited_));
  if (id != 0 && id != awaited_ && std::find(givenUp_.begin(), givenUp_.end(), id) != givenUp_.end()) return;
  if (timerArmed_ && Loop()) Loop()->KillTimer(Handle(), kHandshakeTimer);
  timerArmed_ = false;
}

std::string CMacroRunner::ShownCommandText() const {
  if (!commandText_.empty()) return commandText_;
  if (!commandTextName_.empty()) {
    char text[128];
    std::snprintf(text, sizeof(text), platform::ResString(kMsgCommandText, "%s  ID:%u").c_str(),
                  commandTextName_.c_str(), static_cast<unsigned>(commandTextId_));
    return text;
  }
  std::string shown = FormatNumber(platform::ResString(kMsgCommandId, "ID:%u"), commandTextId_);
  if (shown.size() > 40) shown.resize(40);
  return shown;
}

void CMacroRunner::OnTimer() {
  if (Loop()) Loop()->KillTimer(Handle(), kHandshakeTimer);
  if (!timerArmed_) return;
  timerArmed_ = false;
  // The program goes on without the command; its late answers are not
  // taken for a later command's.
  if (awaited_ != 0) givenUp_.push_back(awaited_);
  awaited_ = 0;
  if (reportTimeout_) {
    std::string text = platform::ResStringWith(kMsgCommandTimeout, "Error executing Halvorine command - %s",
                                               ShownCommandText());
    const bool wasInRun = inRun_;
    inRun_ = true;  // an answer during the box waits for it
    host_.ShowMessageBox(text, host_.AppTitle(), platform::kMbOk);
    inRun_ = wasInRun;
  }
  finishPending_ = false;
  Run();
}

void CMacroRunner::OnCommandFinished(platform::LParam commandId) {
  if (platform::TraceOn())
    platform::Trace("macro: finished %u (awaiting %u, state %d, started %d, in run %d)\n",
                    static_cast<unsigned>(commandId), static_cast<unsigned>(awaited_), static_cast<int>(state_),
                    started_ ? 1 : 0, inRun_ ? 1 : 0);
  host_.ApplyProgramValue(programValue_);
  if (stopped_) return;
  if (state_ == State::kIdle) {
    // A load that never started.
    Stop();
    host_.PostCommand(kCmdStopMacro);
    return;
  }
  const auto id = static_cast<std::uint16_t>(commandId);
  if (id != 0 && id != awaited_) {
    auto late = std::find(givenUp_.begin(), givenUp_.end(), id);
    if (late != givenUp_.end()) {
      givenUp_.erase(late);
      return;
    }
  }
  const bool ours = awaitingResume_ || awaited_ != 0 || !started_;
  if (!ours) return;
  if (inRun_) {
    finishPending_ = true;
    return;
  }
  if (timerArmed_ && Loop()) Loop()->KillTimer(Handle(), kHandshakeTimer);
  timerArmed_ = false;
  awaitingResume_ = false;
  awaited_ = 0;
  started_ = true;
  Run();
}

platform::LResult CMacroRunner::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmTimer) {
    if (wParam == kHandshakeTimer) OnTimer();
    return 0;
  }
  if (message != platform::kWmCommand) return 0;
  const std::uint16_t id = platform::CommandIdOf(wParam);
  platform::Trace("macro: command %u for %ld\n", static_cast<unsigned>(id), static_cast<long>(lParam));
  if (id == kCmdProgramTaken) {
    OnCommandTaken(lParam);
  } else if (id == kCmdProgramFinished) {
    OnCommandFinished(lParam);
  } else if (!stopped_ && state_ == State::kRunning) {
    // A follow-up command that the finished command handed on.
    if (!PostProgramCommand(id)) RaiseError(kErrCommand);
  }
  return 0;
}

// ---- The run loop -------------------------------------------------------------------

bool CMacroRunner::EscapeWaiting() {
  linesSinceClock_ = 0;
  // The coarse clock: a command file reads it after every command.
  const auto now = platform::CoarseClock::now();
  if (now - lastEscapeCheck_ < kEscapeCheckEvery) return false;
  lastEscapeCheck_ = now;
  platform::MessageLoop* loop = Loop();
  if (!loop) return false;
  // An Escape waiting behind other keys counts as well.
  if (!loop->TakeMessage(platform::kWmKeyDown, static_cast<platform::WParam>(kEscapeKey))) return false;
  if (!host_.AskBeforeEscape()) return true;
  const std::string question = platform::ResString(kMsgTerminate, "Terminate the Tarquell/Macro now?");
  const int answer = host_.ShowMessageBox(question, host_.AppTitle(),
                                          platform::kMbYesNo | platform::kMbDefButton2 | platform::kMbIconQuestion);
  return answer == platform::kIdYes;
}

void CMacroRunner::Run() {
  if (state_ != State::kRunning || stopped_) return;
  if (inRun_) {
    finishPending_ = true;
    return;
  }
  inRun_ = true;
  host_.ProgramLinesRunning(true);
  // A program's first line looks at the queue; coming back after a
  // command's answer (a command file does after every block) the first
  // line looks when the last look is old enough.
  if (executed_ == 0)
    lastEscapeCheck_ = {};
  else
    linesSinceClock_ = kLinesBetweenClockReads;
  for (;;) {
    bool waiting = false;
    while (currentLine_ < lines_.Count() && !stopRequest_) {
      if (EscapeRequested()) {
        inHandler_ = false;
        stopRequest_ = true;
        break;
      }
      if (statementLimit_ != 0 && executed_ >= statementLimit_) {
        stopRequest_ = true;
        break;
      }
      const std::size_t index = currentLine_++;
      ++executed_;
      const StatementResult result = ExecuteStatement(index);
      if (result == kGoOn || result == kErrorRaised) continue;
      if (result == kWaitForCommand) {
        waiting = true;
        break;
      }
      if (result == kProgramEnds) {
        stopRequest_ = true;
        break;
      }
      if (result == kWaitActivate || result == kWaitResume) {
        host_.SetWaitMode(result);
        awaitingResume_ = true;
        waiting = true;
        break;
      }
      if (result == kGoOnWaitDeactivate) host_.SetWaitMode(kGoOnWaitDeactivate);
    }
    if (waiting) break;
    // The handler ran to the end without RESUME: it starts again, unless it
    // starts past the program's last line (it would run nothing, for ever).
    if (inHandler_ && onErrorLine_ >= 0 && !stopRequest_ && static_cast<std::size_t>(onErrorLine_) < lines_.Count()) {
      currentLine_ = static_cast<std::size_t>(onErrorLine_);
      continue;
    }
    Stop();
    if (!host_.HasDrawing()) host_.NewDrawing();
    host_.PostCommand(kCmdStopMacro);
    break;
  }
  inRun_ = false;
  host_.ProgramLinesRunning(false);
  if (finishPending_ && !stopped_ && (awaited_ != 0 || awaitingResume_)) {
    // An answer that came while a statement's box was up.
    finishPending_ = false;
    OnCommandFinished(0);
  }
  finishPending_ = false;
}

void CMacroRunner::Stop() {
  host_.ProgramStopped();
  if (stopped_) return;
  if (timerArmed_ && Loop()) Loop()->KillTimer(Handle(), kHandshakeTimer);
  timerArmed_ = false;
  if (host_.HasOutputWindow()) host_.CloseOutputWindow();
  ResetProgramState(false);
  ResetLabelValues();
  lines_.Clear();
  DropPreparedLines();
  symbols_.Reset();
  texts_.Clear();
  state_ = State::kIdle;
  stopped_ = true;
  programValue_ = 0;
  awaited_ = 0;
  awaitingResume_ = false;
}

// ---- Errors -------------------------------------------------------------------------

void CMacroRunner::RaiseError(int code) {
  if (code == 0) return;
  if (quietErrors_ > 0) {
    if (quietError_ == 0) quietError_ = code;
    return;
  }
  if (stopRequest_) return;
  ++errorsRaised_;
  if (onErrorLine_ >= 0 && !inHandler_) {
    inHandler_ = true;
    resumeLine_ = currentLine_;
    errorValue_ = code;
    currentLine_ = static_cast<std::size_t>(onErrorLine_);
    return;
  }
  inHandler_ = false;
  stopRequest_ = true;
  // A load's error shows its box as well: the program would otherwise stop
  // before its first line without a word.
  ShowError(code);
}

void CMacroRunner::ShowError(int code) {
  const int magnitude = code < 0 ? -code : code;
  std::string text;
  if (code <= 0 || compiled_) {
    text = FormatNumber(platform::ResString(kMsgError, "Error %d."), magnitude);
  } else {
    char head[320];
    const std::string format = platform::ResString(kMsgErrorAtLine, "Error %d (Line %d):\n\n");
    std::snprintf(head, sizeof(head), format.c_str(), code, static_cast<int>(executingLine_ + 1));
    text = head;
    if (executingLine_ < lines_.Count()) text += lines_.Line(executingLine_);
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  }
  text += "\n\n";
  text += platform::ResString(kExplanationBase + static_cast<unsigned>(magnitude), "");
  host_.Beep(true);
  host_.ShowMessageBox(text, host_.AppTitle(), platform::kMbOk | platform::kMbIconExclamation);
}

}  // namespace macro
