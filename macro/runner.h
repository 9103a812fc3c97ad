#pragma once
// CMacroRunner runs one macro program (or command file) at a time. It is a
// hidden message target: a drawing command of the program is posted to the
// main frame with the macro origin, and the runner waits for the command
// engine's two answers (10369 taken, 10361 finished) before it goes on.
//
//   runner.cpp             construction, the hand-shake, the run loop, Stop
//   runner_load.cpp        LoadProgramFile, line reading, compiled files
//   runner_statements.cpp  ExecuteStatement and the flow statements
//   runner_io.cpp          input, output and file statements
//   runner_drawing.cpp     drawing access statements, system values
//   runner_support.cpp     references, brackets, resets, errors, paths
//   tqx.cpp                the compiled-file scrambling

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "macro/countedstring.h"
#include "macro/evaluator.h"
#include "macro/macrohost.h"
#include "macro/programstore.h"
#include "platform/system/coarseclock.h"
#include "platform/window/messages.h"

namespace macro {

// Commands and messages of the hand-shake.
inline constexpr std::uint16_t kCmdNewDrawing = 57600;
inline constexpr std::uint16_t kCmdNewDrawingItem = 10227;
inline constexpr std::uint16_t kCmdRegenerate = 10040;
inline constexpr std::uint16_t kCmdStopMacro = 10125;
inline constexpr std::uint16_t kCmdProgramFinished = 10361;
inline constexpr std::uint16_t kCmdProgramTaken = 10369;
inline constexpr std::uint16_t kCmdProgramPoints = 10370;
inline constexpr unsigned kHandshakeTimer = 1;
inline constexpr unsigned kHandshakeMs = 1000;
inline constexpr int kProgramPointMax = 5000;

// Program error codes raised outside the stores and the evaluator.
enum ProgramError : int {
  kErrElse = 6,
  kErrEndIf = 7,
  kErrVariableName = 8,
  kErrNesting = 11,
  kErrForSyntax = 13,
  kErrIfSyntax = 15,
  kErrNoEndIf = 16,
  kErrOpenSyntax = 21,
  kErrFileName = 22,
  kErrCloseNotOpen = 23,
  kErrDoSyntax = 32,
  kErrNoLoop = 33,
  kErrExitOutside = 34,
  kErrNoLoopEnd = 35,
  kErrSyntax = 38,
  kErrNoNext = 40,
  kErrFileRead = 42,
  kErrPastEnd = 43,
  kErrNotForInput = 44,
  kErrNotForOutput = 45,
  kErrFileOpen = 46,
  kErrPointValue = 47,
  kErrLoadMemory = -49,
  kErrLabel = 50,
  kErrGosubNesting = 51,
  kErrReturn = 52,
  kErrDuplicateLabel = -54,
  kErrLabelLength = -55,
  kErrProgramFile = -56,
  kErrLayerSubscript = 57,
  kErrEntityNumber = 60,
  kErrGetPutSyntax = 61,
  kErrGetPutIo = 62,
  kErrRecordLength = 63,
  kErrRecordNumber = 64,
  kErrFileNumberOpen = 65,
  kErrNoEntity = 70,
  kErrEntityColor = 92,
  kErrCommand = 100,
  kErrChainFiles = 105,
  kErrNotRandom = 106,
  kErrLayerState = 107,
};

// What a statement asks of the run loop.
enum StatementResult : int {
  kGoOn = 1,
  kWaitForCommand = 2,
  kProgramEnds = 3,
  kErrorRaised = 4,
  kWaitActivate = 5,
  kWaitResume = 6,
  kGoOnWaitDeactivate = 7,
};

// The statement codes of the keyword table.
enum StatementCode : int {
  kStInput = 1, kStAssign = 2, kStFor = 3, kStNext = 4, kStGoto = 5, kStLabel = 6, kStIf = 7, kStGetXy = 8,
  kStEnd = 9, kStPointVal = 10, kStSetPoint = 11, kStPrint = 12, kStAnyKey = 13, kStOpen = 14,
  kStPrintFile = 15, kStInputFile = 16, kStClose = 17, kStStr = 18, kStDim = 19, kStElse = 20, kStEndIf = 21,
  kStDo = 24, kStLoop = 25, kStExit = 26, kStGosub = 27, kStReturn = 28, kStSys = 29, kStLayer = 30,
  kStRegen = 31, kStEntity = 32, kStGet = 33, kStPut = 34, kStGetAttr = 35, kStPutAttr = 36, kStClear = 37,
  kStChain = 38, kStRun = 39, kStPrecision = 40, kStWindow = 41, kStWClose = 42, kStLocate = 43, kStTab = 44,
  kStCls = 45, kStColor = 46, kStOn = 49, kStResume = 50, kStStop = 51, kStSysString = 52, kStMessage = 53,
  kStGetSelect = 54,
};

// The keyword of a statement text; text may be changed (END's blanks).
void FindStatementKeyword(std::string& text, int& code, int& length);

// Normalises a program line as it is loaded: upper case, tabs as blanks
// and the comment cut, outside double quotes. Returns the position of the
// first colon outside quotes, 0 when none.
std::size_t NormalizeProgramLine(std::string& line);

// Compiled programs: the first byte 0x1A, then every byte scrambled.
unsigned char ScrambleProgramByte(unsigned char plain, std::uint32_t position);
unsigned char UnscrambleProgramByte(unsigned char scrambled, std::uint32_t position);
// The compiled file of a program's source text.
std::string CompileProgramText(std::string_view source);

// A file name by the program's path rules: '\\' and '/' both separate, a
// leading '*' is the program's folder, a relative name starts in
// `startFolder`, and a component that differs only in ASCII case from an
// existing entry is that entry.
std::string ResolveProgramPath(std::string_view name, const std::string& programFolder,
                               const std::string& startFolder);

// A command or parameter name of a command file with the id the host gave
// it (CMacroRunner keeps the last few).
struct KnownName {
  std::string name;
  std::uint16_t id = 0;
  // The name as a parameter line starts, "<name ", with a bit for each of
  // its bytes (length 0 and a bit no line has when it is longer than the
  // room).
  static constexpr std::uint32_t kNoHead = std::uint32_t{1} << 16;
  char head[16] = {};
  std::uint32_t headBits = kNoHead;
  std::size_t headLength = 0;
};

class CMacroRunner;

// Command-file lines (">", "<", "{", "}"): checked while loading and played
// by the command-file player, which the runner is given once that is built;
// without one such a line raises error 100 when it runs.
class CommandFilePlayer {
 public:
  virtual ~CommandFilePlayer() = default;
  // The block check of a command-file line while loading (state kept by the
  // caller, 0 at the start); a string id to report, 0 when it is sound.
  virtual unsigned CheckLine(char first, int& state) = 0;
  // At the end of the file: a string id for an unfinished block, or 0.
  virtual unsigned CheckEnd(int state) = 0;
  // Plays the line (the runner's current line is past it).
  virtual StatementResult Play(CMacroRunner& runner, std::string_view line) = 0;
};

struct PreparedLine;

class CMacroRunner : public platform::MessageTarget, private EvaluatorContext {
 public:
  enum class State { kIdle = 0, kRunning = 2 };

  explicit CMacroRunner(MacroHost& host);
  ~CMacroRunner() override;

  // ---- Loading and running ----
  // Reads the program; true when the whole file was stored.
  bool LoadProgramFile(const std::string& path);
  // Loads a program from its text (the program folder given for its paths).
  bool LoadProgramText(std::string_view text, const std::string& folder);
  void SetState(State state) { state_ = state; }
  State GetState() const { return state_; }
  void Run();
  // Posts one command with the hand-shake; false when it could not be
  // posted. `commandText` names it in the message of a command never taken
  // ("ID:%u" when empty).
  bool PostProgramCommand(std::uint16_t commandId, std::string_view commandText = {});
  // A command file's command line (the name after '>'): its parameter
  // section is played and the command posted; kWaitForCommand, or error 100
  // raised when the block fails.
  StatementResult PostProgramCommand(std::string_view name);
  // The command named in the time-out message.
  std::string ShownCommandText() const;
  // A "<name value" line: the value goes to the pending lists for the next
  // command; false when the name is unknown.
  bool ApplyParameterLine(std::string_view line);
  void Stop();
  bool IsStopped() const { return stopped_; }
  // True while a statement runs (a box of the program may be up).
  bool InRun() const { return inRun_; }
  // Asks the program to stop after the statement that runs now.
  void RequestStop() { stopRequest_ = true; }
  void RaiseError(int code) override;

  // The hand-shake handlers (the answers carry the command's id in lParam,
  // 0 when the sender does not know it).
  void OnCommandTaken(platform::LParam commandId);
  void OnCommandFinished(platform::LParam commandId);
  void OnTimer();
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // ---- What the engine and the system values read ----
  int ProgramPointCount() const { return pointCount_; }
  PointRecord* ProgramPoints() { return points_.data(); }
  void SetProgramPoints(const PointRecord* points, int count);
  bool InputCancelled() const { return inputCancelled_; }
  bool ReportsCommandTimeout() const { return reportTimeout_; }
  // The SYS and SYS$ values, the runner's own codes first.
  double GetSystemValue(int code);
  void SetSystemValue(int code, double value);
  void GetSystemString(int code, CountedString& out);
  void SetSystemString(int code, std::string_view text);

  // ---- Pieces the statements and the command-file player share ----
  StatementResult ExecuteStatement(std::size_t lineIndex);
  // Replaces each [expression] of a parameter line by its value.
  void ExpandBracketExpressions(std::string& line);
  int EvaluateParenthesized(std::string_view text, std::size_t start, std::size_t* end);
  // Reads the variable reference that starts the text and removes it; kind
  // 0 numeric, 1 string, 27 none.
  void ParseVariableReference(std::string& text, int& variable, int& subscript, int& kind);
  void ResetVariables();
  void ResetProgramState(bool keepLabels);
  void ResetLabelValues();
  // A path a program names, resolved by the program's path rules.
  std::string ResolvePath(std::string_view name) const;
  void SetCommandFilePlayer(CommandFilePlayer* player) { commandFiles_ = player; }

  // ---- State for tests and the host ----
  ProgramSymbolTable& Symbols() override { return symbols_; }
  const ProgramLineStore& Lines() const { return lines_; }
  std::size_t CurrentLine() const { return currentLine_; }
  int LastError() const { return errorValue_; }
  int Precision() const override { return precision_; }
  // Keeps each line's prepared form (on by default); off re-reads every
  // line at each execution. Either way the program behaves the same.
  void SetPreparedLines(bool on);
  bool Compiled() const { return compiled_; }
  // The string id of a command-file block fault found while loading, 0 none.
  unsigned LoadFailMessage() const { return loadFailMessage_; }
  std::uint16_t AwaitedCommand() const { return awaited_; }
  // Lines executed since loading (the fuzz target's cap).
  std::uint64_t StatementsExecuted() const { return executed_; }
  void SetStatementLimit(std::uint64_t limit) { statementLimit_ = limit; }
  const std::string& ProgramFolderOfFile() const { return programFolder_; }
  void SetStartFolder(std::string folder) { programFolder_ = std::move(folder); }

 private:
  friend struct RunnerAccess;
  // EvaluatorContext
  bool Running() const override { return state_ == State::kRunning; }
  int ErrorValue() const override { return errorValue_; }
  int EndOfFile(int fileNumber) const override;
  bool FileExists(std::string_view name) override;
  double Val(std::string_view text) override;
  double SystemValue(int code) override { return GetSystemValue(code); }
  void SystemString(int code, CountedString& out) override { GetSystemString(code, out); }
  bool LayerState(int layer, double& out) override;
  double EntityArea(int entityNumber) override;
  double EntityLength(int entityNumber) override;
  bool SolidVolume(int solid, double& out) override;
  bool ScreenPoint(double x, double y, double z, double& sx, double& sy) override;

  // Evaluation with the prepared-line cache.
  EvalResult Eval(std::string_view text, EvalMode mode, PreparedLine* line = nullptr, bool minusAsDigit = false);
  // The same with the prepared line's token list kept in `kept` once found.
  EvalResult EvalKept(const TokenList*& kept, std::string_view text, EvalMode mode, PreparedLine* line);
  // ExecuteStatement for a line of the language itself: apart, since its
  // frame would cost each of a command file's lines.
  [[gnu::noinline]] StatementResult ExecuteProgramLine(std::size_t lineIndex);
  StatementResult ExecuteText(std::string& text, PreparedLine* line, int depth);
  void ShowError(int code);
  // Whether Escape waits in the queue: the clock is read every few lines
  // only, and the queue looked at every 15 ms.
  bool EscapeRequested() {
    if (++linesSinceClock_ < kLinesBetweenClockReads && lastEscapeCheck_ != platform::CoarseClock::time_point{})
      return false;
    return EscapeWaiting();
  }
  bool EscapeWaiting();
  // How many lines may run before the statement limit or the clock is to
  // be looked at.
  std::uint64_t LinesBeforeCheck() const {
    if (lastEscapeCheck_ == platform::CoarseClock::time_point{} || linesSinceClock_ + 1 >= kLinesBetweenClockReads)
      return 0;
    const std::uint64_t lines = kLinesBetweenClockReads - 1 - linesSinceClock_;
    if (statementLimit_ == 0) return lines;
    if (executed_ >= statementLimit_) return 0;
    const std::uint64_t left = statementLimit_ - executed_;
    return left < lines ? left : lines;
  }
  void DropPreparedLines();
  [[gnu::noinline]] void FreeDroppedLines();
  PreparedLine& Prepared(std::size_t index);
  int KeywordOfLine(std::size_t index);
  bool IsBlockIfLine(std::size_t index);
  bool StoreProgramLine(const std::string& line);
  bool ReadLines(std::string_view bytes, bool firstLoad);
  void CloseAllFiles();
  void CloseBlocksLeft(std::size_t origin, std::size_t target);
  int FindLabelLine(std::string_view argument, bool trimOnly, PreparedLine* line, int* labelValue);
  int ScanForward(std::size_t from, int openCode, int closeCode);
  StatementResult Jump(std::size_t target);

  // Statements.
  StatementResult Assign(std::string_view args, PreparedLine* line);
  StatementResult If(std::string_view args, PreparedLine* line, int depth);
  StatementResult For(std::string_view args, PreparedLine* line);
  StatementResult Next();
  StatementResult Do(std::string_view args, PreparedLine* line);
  StatementResult LoopEnd();
  StatementResult Exit(std::string_view args);
  StatementResult Goto(std::string_view args, PreparedLine* line);
  StatementResult Gosub(std::string_view args, PreparedLine* line);
  StatementResult Return();
  StatementResult OnError(std::string_view args);
  StatementResult Resume(std::string_view args);
  StatementResult Dim(std::string_view args, PreparedLine* line);
  StatementResult ChainOrRun(std::string_view args, bool run, PreparedLine* line);
  StatementResult Input(std::string_view args, PreparedLine* line);
  StatementResult Print(std::string_view args, bool message, PreparedLine* line);
  StatementResult AnyKey(std::string_view args);
  StatementResult Open(std::string_view args, PreparedLine* line);
  StatementResult Close(std::string_view args, PreparedLine* line);
  StatementResult GetPut(std::string_view args, bool put, PreparedLine* line);
  StatementResult Window(std::string_view args, PreparedLine* line);
  StatementResult Locate(std::string_view args, bool tabOnly, PreparedLine* line);
  StatementResult Color(std::string_view args, PreparedLine* line);
  StatementResult SetPrecision(std::string_view args, PreparedLine* line);
  StatementResult GetXy(std::string_view args);
  StatementResult PointVal(std::string_view args, PreparedLine* line);
  StatementResult SetPoint(std::string_view args, PreparedLine* line);
  StatementResult Entity(std::string_view args, PreparedLine* line);
  // Evaluates the list; the 0-based index of its first item, a number from
  // 1 to count, or -1 once an error is raised.
  int ListedIndex(std::string_view args, EvalMode mode, PreparedLine* line, int count);
  StatementResult GetAttr(std::string_view args, PreparedLine* line);
  StatementResult PutAttr(std::string_view args, PreparedLine* line);
  StatementResult GetSelect(std::string_view args, PreparedLine* line);
  StatementResult Layer(std::string_view args, PreparedLine* line);
  StatementResult Sys(std::string_view args, bool text, PreparedLine* line);
  StatementResult Regen();
  // A number or text becomes a variable's value.
  int AssignValue(int variable, int subscript, bool stringTarget, const EvalResult& value);
  std::string NumberText(double value) const;
  bool ReadInputLine(int fileNumber, std::string& line, int& error);

  MacroHost& host_;
  MacroEvaluator evaluator_;
  ProgramLineStore lines_;
  ProgramTextPool texts_;
  ProgramSymbolTable symbols_;
  std::vector<std::unique_ptr<PreparedLine>> prepared_;
  bool usePrepared_ = true;
  std::unique_ptr<CommandFilePlayer> ownPlayer_;
  CommandFilePlayer* commandFiles_ = nullptr;

  State state_ = State::kIdle;
  bool stopped_ = false;
  bool stopRequest_ = false;
  bool loadedOnce_ = false;
  bool compiled_ = false;
  bool loadFailed_ = false;
  unsigned loadFailMessage_ = 0;
  std::size_t currentLine_ = 0;
  std::size_t executingLine_ = 0;
  int errorsRaised_ = 0;
  // Prepared forms dropped while one of them runs: freed at the next line.
  std::vector<std::unique_ptr<PreparedLine>> dropped_;
  std::string programFolder_;

  // The hand-shake.
  bool reportTimeout_ = true;
  bool timerArmed_ = false;
  bool started_ = false;
  bool inRun_ = false;
  bool finishPending_ = false;
  std::uint16_t awaited_ = 0;       // the command waited for (0 none)
  bool awaitingResume_ = false;     // a wait mode waits for any 10361
  std::vector<std::uint16_t> givenUp_;  // commands whose answers came too late
  std::string commandText_;      // given with the command, or empty
  std::string commandTextName_;  // the command file's name of it, or empty
  std::uint16_t commandTextId_ = 0;
  // Kept between a command file's lines so that a value costs no allocation.
  std::string parameterValue_;
  // The command and parameter names a command file used last, as spelled
  // there, with the ids the host gave them: a recorded file repeats a few
  // names thousands of times, and the host's look-up (the command INI
  // files' index) is the dearer one. The names are fixed for the run.
  static constexpr std::size_t kKnownNames = 8;
  std::array<KnownName, kKnownNames> knownCommands_{};
  std::array<KnownName, kKnownNames> knownParameters_{};
  std::size_t knownCommandCount_ = 0;
  std::size_t knownParameterCount_ = 0;
  std::size_t oldestKnownCommand_ = 0;
  std::size_t oldestKnownParameter_ = 0;
  std::size_t lastKnownCommand_ = 0;
  std::size_t lastKnownParameter_ = 0;
  std::uint16_t CommandIdOf(std::string_view name);
  std::uint16_t ParameterIdOf(std::string_view name);
  // The parameter of a "<name value" line when it is the one the file used
  // after the last, with the length of its "<name "; 0 when it is not.
  // `last` is the entry found last, updated.
  std::uint16_t PredictedParameter(std::string_view line, std::size_t& headLength, std::size_t& last) const;
  // The id and the length of "<name " when the line names the parameter
  // expected and its value is plain (handed over as it stands), else 0 with
  // the id predicted, if any. `readable` bytes from the line's start may be
  // read (for a stored line: on into the text after it).
  std::uint16_t PlainParameter(std::string_view line, std::size_t readable, std::size_t& headLength, std::size_t& last,
                               std::uint16_t& predicted) const;
  // The parameter line the block loop has just taken, then the parameter
  // lines after it and the section's end (`closed`), as many lines as run
  // before the loop's checks are due. False when a line failed.
  bool PlayParameterRun(std::string_view first, bool& closed);
  // ApplyParameterLine beyond a plain value after the name expected: the
  // name looked up (unless `id` is known), quotes and brackets dealt with.
  [[gnu::noinline]] bool ApplyChangedParameterLine(std::string_view line, std::uint16_t id, std::size_t headLength);
  void HandOverParameter(std::uint16_t id, std::string_view value);
  // PostProgramCommand with the name a command file gave the command, for
  // the time-out message (empty: none).
  bool PostAwaitedCommand(std::uint16_t commandId, std::string_view commandText, std::string_view fileName);
  platform::CoarseClock::time_point lastEscapeCheck_{};
  static constexpr unsigned kLinesBetweenClockReads = 64;
  unsigned linesSinceClock_ = 0;
  std::uint64_t executed_ = 0;
  std::uint64_t statementLimit_ = 0;

  // Output.
  std::uint32_t textColor_ = 0;
  std::uint32_t backColor_ = 0;
  int outputColumn_ = 1;
  int outputRow_ = 1;
  int precision_ = 3;
  bool minusAsDigit_ = false;

  // Errors.
  int onErrorLine_ = -1;  // -1 none
  std::size_t resumeLine_ = 0;
  int errorValue_ = 0;
  bool inHandler_ = false;
  bool inputCancelled_ = false;
  // While above 0 errors are noted in quietError_, not raised (typed answers).
  int quietErrors_ = 0;
  int quietError_ = 0;

  // Files 1 to 4.
  struct FileSlot {
    std::FILE* file = nullptr;
    int mode = 0;  // 0 closed, 1 input, 2 output, 3 random
    bool eof = false;
    int recordLength = 0;
  };
  FileSlot files_[5];

  // Control stacks, levels 1 to 8.
  static constexpr int kLevels = 8;
  struct IfLevel {
    std::size_t start = 0;
    std::size_t elseLine = 0;
    std::size_t end = 0;
    int part = 1;
    int condition = 0;
  };
  struct ForLevel {
    int variable = 0;
    int subscript = 0;
    std::size_t loopLine = 0;
    double step = 1.0;
    double limit = 0.0;
  };
  std::vector<IfLevel> ifs_;
  std::vector<ForLevel> fors_;
  std::vector<std::size_t> dos_;
  std::vector<std::size_t> gosubs_;

  // The entity ENTITY read last.
  bool hasEntity_ = false;
  EntityRecord entity_{};
  std::string entityText_;
  int pointCount_ = 0;
  std::vector<PointRecord> points_;
  int programValue_ = 0;  // SYS(36)
};

}  // namespace macro
