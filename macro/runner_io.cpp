// The input, output and file statements: INPUT, PRINT, MESSAGE, ANYKEY,
// OPEN, CLOSE, GET, PUT, WINDOW, LOCATE, TAB, COLOR and PRECISION.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstdio>
#include <vector>

#include "macro/conversions.h"
#include "macro/preparedline.h"
#include "macro/runner.h"
#include "platform/dialogs/messagebox.h"

namespace macro {

namespace {

// Carries out the statements that deal with the user, with files and with the output window. Most
// of them evaluate their arguments through the shared evaluator_, compare errorsRaised_ with its
// value on entry and leave with kErrorRaised when it has moved. Open fills a slot of files_, whose
// mode (1 reading, 2 writing, 3 records) decides whether Input, Print or GetPut accepts the file
// number until Close resets the slot. Window, Locate and Color set the position and colours that
// Print later draws with.
constexpr int kEndOfText = 0x1A;
constexpr std::size_t kInputLineMax = 254;
// Also the size of the stack buffer in GetPut, so the range check in Open has to stay tied to it.
constexpr int kMaxRecordLength = 255;
constexpr int kWindowMax = 255;

// The sixteen colours of COLOR, 0x00bbggrr.
constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
// The index is the number a program gives: 0 is white, 1 is black. Red sits in the low byte, so
// entry 2, Rgb(128, 0, 0), is 0x000080.
constexpr std::uint32_t kColors[16] = {
    Rgb(255, 255, 255), Rgb(0, 0, 0),     Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(0, 0, 128),   Rgb(128, 128, 0),
    Rgb(0, 128, 128),   Rgb(128, 0, 128), Rgb(128, 128, 128), Rgb(192, 192, 192), Rgb(255, 0, 0), Rgb(0, 255, 0),
    Rgb(0, 0, 255),     Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255),
};

// A target of INPUT, copied out of the evaluator's items.
struct Target {
  int variable = 0;
  int subscript = 0;
  // True for a string variable; it picks SetString over SetNumber when the answer is stored.
  bool text = false;
};

// Opens a regular file only: a FIFO, a device or a folder is refused
// before anything is read or truncated.
std::FILE* OpenRegularFile(const std::string& path, int flags, bool truncate, const char* mode) {
  // Opening a FIFO could wait for its other end before its type is known; O_NONBLOCK prevents
  // that.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  // The type is taken from the open descriptor, not the path, so the file checked is the very one
  // used later.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // Back to blocking reads and writes.
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  // Emptying waits until the type check has passed, which is why callers ask through truncate and
  // do not put O_TRUNC into flags.
  if (truncate && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes both; on failure the descriptor is
  // still ours to close.
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) ::close(fd);
  return file;
}

}  // namespace

// ---- INPUT ------------------------------------------------------------------------------

bool CMacroRunner::ReadInputLine(int fileNumber, std::string& line, int& error) {
  // Reads one line, then looks a byte ahead, so eof is set as soon as the last line is taken and
  // the next INPUT can be refused before it reads. The caller has already checked that the slot is
  // open for input.
  FileSlot& slot = files_[fileNumber];
  error = 0;
  line.clear();
  char buffer[kInputLineMax + 1];
  // fgets stores at most 254 characters here. A line of 300 is therefore handed out as 254 and
  // then 46, the rest being left for the next INPUT. An empty file gives no characters and no
  // error: the first INPUT gets an empty line and eof is set below.
  if (std::fgets(buffer, sizeof(buffer), slot.file)) {
    line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // A line written with a carriage return before its line feed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
  } else if (std::ferror(slot.file)) {
    error = kErrFileRead;
    return false;
  }
  int next = std::fgetc(slot.file);
  // One end-of-text byte between lines is dropped. In a file ending in a line feed and 0x1A, the
  // second fgetc then meets the real end, and no extra line appears.
  if (next == kEndOfText) next = std::fgetc(slot.file);
  if (next == EOF) {
    if (std::ferror(slot.file)) {
      error = kErrFileRead;
      return false;
    }
    slot.eof = true;
  } else {
    // The byte belongs to the next line; a single pushed-back byte is what the C library
    // guarantees.
    std::ungetc(next, slot.file);
  }
  return true;
}

// Collects the targets first, then gets an answer from a file or the user. A lone string target
// takes the answer as it is; otherwise the answer is itself evaluated as a list and its values are
// dealt out in order.
StatementResult CMacroRunner::Input(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  // kReferences yields the names with their variable and subscript, which the storing below needs,
  // not their current values.
  Eval(args, EvalMode::kReferences, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  const int count = evaluator_.ItemCount();
  int first = 0;
  int fileNumber = 0;
  std::string prompt;
  if (count > 0 && evaluator_.Item(0).kind == kTkFileNumber) {
    // Clamping keeps a wild number in int range yet still outside 1 to 4: 70000 becomes 5 and is
    // refused below.
    fileNumber = ClampToInt(evaluator_.Item(0).number, -1, 5);
    first = 1;
  } else if (count > 0 && evaluator_.Item(0).kind == kTkString) {
    prompt = evaluator_.Item(0).text->str();
    first = 1;
  }
  std::vector<Target> targets;
  for (int i = first; i < count; ++i) {
    const ListItem& item = evaluator_.Item(i);
    // The targets are checked before anything is read or asked, so a bad name uses up no line of
    // the file.
    if (item.kind != kTkName && item.kind != kTkStringName) {
      RaiseError(kErrVariableName);
      return kErrorRaised;
    }
    targets.push_back({item.variable, item.subscript, item.kind == kTkStringName});
  }
  if (targets.empty()) {
    RaiseError(kErrVariableName);
    return kErrorRaised;
  }
  std::string answer;
  // File number 0 falls through to the question to the user, with an empty prompt.
  if (first == 1 && fileNumber != 0) {
    if (fileNumber < 1 || fileNumber > 4 || files_[fileNumber].mode != 1) {
      RaiseError(kErrNotForInput);
      return kErrorRaised;
    }
    if (files_[fileNumber].eof) {
      RaiseError(kErrPastEnd);
      return kErrorRaised;
    }
    int error = 0;
    if (!ReadInputLine(fileNumber, answer, error)) {
      RaiseError(error);
      return kErrorRaised;
    }
  } else {
    // Touched on the keyboard path alone; reading from a file leaves the flag as the last question
    // set it.
    inputCancelled_ = false;
    if (!host_.AskInput(prompt, answer)) {
      // Cancel: the targets keep their values and the program goes on.
      inputCancelled_ = true;
      return kGoOn;
    }
  }
  if (answer.size() > kMaxTextLength) answer.resize(kMaxTextLength);
  // The text is not evaluated here, so an answer of 2+3 is stored as those three characters. An
  // empty answer empties the variable.
  if (targets.size() == 1 && targets[0].text) {
    if (const int e = symbols_.SetString(targets[0].variable, targets[0].subscript, answer)) {
      RaiseError(e);
      return kErrorRaised;
    }
    return kGoOn;
  }
  // With several targets or a numeric one, an empty answer changes nothing.
  if (answer.empty()) return kGoOn;
  // The answer's values; an invalid answer gives none, without a message.
  struct Value {
    bool text;
    double number;
    std::string chars;
  };
  std::vector<Value> values;
  {
    // Errors are kept quiet around this one call, so a failure to store a value further down is
    // still reported. quietError_ is zeroed first so that an older error cannot discard this
    // answer.
    ++quietErrors_;
    quietError_ = 0;
    // This refills the evaluator's items, which is why the targets were copied beforehand.
    evaluator_.Evaluate(answer, EvalMode::kList, true);
    --quietErrors_;
    if (quietError_ == 0) {
      // Items of other kinds are skipped, and the values after them move up one place.
      for (int i = 0; i < evaluator_.ItemCount(); ++i) {
        const ListItem& item = evaluator_.Item(i);
        if (item.kind == kTkNumber || item.kind == kTkFileNumber) values.push_back({false, item.number, {}});
        else if (item.kind == kTkString) values.push_back({true, 0.0, item.text->str()});
      }
    }
    quietError_ = 0;
  }
  // The shorter list decides: with three targets and two values the third target keeps its value,
  // and surplus values are dropped.
  for (std::size_t i = 0; i < targets.size() && i < values.size(); ++i) {
    const Target& t = targets[i];
    const Value& v = values[i];
    int e = 0;
    // Types are converted to suit the target: a number becomes its text, while text given to a
    // numeric variable stores 0.
    if (t.text) e = symbols_.SetString(t.variable, t.subscript, v.text ? v.chars : NumberText(v.number));
    else e = symbols_.SetNumber(t.variable, t.subscript, v.text ? 0.0 : v.number);
    // Targets stored before the failing one keep their new values.
    if (e) {
      RaiseError(e);
      return kErrorRaised;
    }
  }
  return kGoOn;
}

// ---- PRINT and MESSAGE -------------------------------------------------------------------

StatementResult CMacroRunner::Print(std::string_view args, bool message, PreparedLine* line) {
  std::string_view text = TrimBlanks(args);
  bool lineEnds = true;
  // One trailing separator is cut off before evaluation, since it is not part of the expression;
  // it holds back the line end.
  if (!text.empty() && (text.back() == ';' || text.back() == ',')) {
    text.remove_suffix(1);
    lineEnds = false;
  }
  const int errorsBefore = errorsRaised_;
  int fileNumber = 0;
  if (!message && !text.empty() && text[0] == '#') {
    // This first pass is there to find the file number; the text itself comes from the second
    // evaluation below.
    Eval(text, EvalMode::kReferences, line);
    if (errorsRaised_ != errorsBefore) return kErrorRaised;
    if (evaluator_.ItemCount() > 0 && evaluator_.Item(0).kind == kTkFileNumber) {
      fileNumber = ClampToInt(evaluator_.Item(0).number, -1, 5);
      // Mode 2 covers files opened with O and with A. Number 0 is refused here, unlike in Input.
      if (fileNumber < 1 || fileNumber > 4 || files_[fileNumber].mode != 2) {
        RaiseError(kErrNotForOutput);
        return kErrorRaised;
      }
    }
  }
  const EvalResult r = Eval(text, EvalMode::kValue, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  std::string out;
  // PRINT #1 alone writes just a line feed, and PRINT #1; writes nothing.
  if (fileNumber != 0 && evaluator_.ItemCount() <= 1) {
    out.clear();  // only the file number
  } else if (r.status == kStatusNumber) {
    out = NumberText(r.number);
  } else if (r.status == kStatusString || r.status == kStatusList) {
    out = r.text.str();
  } else {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  if (out.size() > kMaxTextLength) out.resize(kMaxTextLength);
  if (message) {
    host_.ShowMessageBox(out, " ", platform::kMbOk);
    return kGoOn;
  }
  if (fileNumber != 0) {
    std::FILE* f = files_[fileNumber].file;
    std::fwrite(out.data(), 1, out.size(), f);
    if (lineEnds) std::fputc('\n', f);
    return kGoOn;
  }
  if (host_.HasOutputWindow()) {
    host_.DrawOutputText(outputColumn_, outputRow_, out, textColor_, backColor_);
    if (lineEnds) {
      // A finished line returns to column 1. The row stops at the largest int, as adding to that
      // would overflow.
      outputColumn_ = 1;
      if (outputRow_ < std::numeric_limits<int>::max()) ++outputRow_;
    }
  } else {
    host_.ShowStatusText(out);
  }
  return kGoOn;
}

// ---- ANYKEY ------------------------------------------------------------------------------

StatementResult CMacroRunner::AnyKey(std::string_view args) {
  // The wait comes before the arguments are looked at, so ANYKEY without a variable works as a
  // pause.
  const int key = host_.WaitForKey();
  std::string text(args);
  RemoveBlanks(text);
  if (text.empty() || !IsAsciiLetter(text[0])) return kGoOn;
  int variable = 0;
  int subscript = 0;
  int kind = 0;
  ParseVariableReference(text, variable, subscript, kind);
  int e = 0;
  // A string variable gets the low byte of the key code, a numeric one the whole code: 0x141 gives
  // "A" or 321. For other kinds nothing is stored.
  if (kind == 1) e = symbols_.SetString(variable, subscript, std::string(1, static_cast<char>(key & 0xFF)));
  else if (kind == 0) e = symbols_.SetNumber(variable, subscript, key);
  if (e) {
    RaiseError(e);
    return kErrorRaised;
  }
  return kGoOn;
}

// ---- OPEN and CLOSE ------------------------------------------------------------------------

StatementResult CMacroRunner::Open(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  // The items are the mode, an optional file number, the name and, for R, the record length.
  Eval(args, EvalMode::kList, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  const int count = evaluator_.ItemCount();
  // Both tests check the index first, so a missing item is treated like one of the wrong type.
  auto isNumber = [&](int i) { return i < count && evaluator_.Item(i).kind == kTkNumber; };
  auto isText = [&](int i) { return i < count && evaluator_.Item(i).kind == kTkString; };
  if (!isText(0)) {
    RaiseError(kErrOpenSyntax);
    return kErrorRaised;
  }
  const std::string mode = evaluator_.Item(0).text->str();
  // Without a number the file becomes number 1 and the name moves up to item 1.
  int fileNumber = 1;
  int nameItem = 1;
  if (isNumber(1)) {
    fileNumber = ClampToInt(evaluator_.Item(1).number, -1, 5);
    nameItem = 2;
  }
  if (!isText(nameItem) || fileNumber < 1 || fileNumber > 4) {
    RaiseError(kErrOpenSyntax);
    return kErrorRaised;
  }
  // Checked before opening: otherwise mode O could empty a file, and the stream already in the
  // slot would be lost.
  if (files_[fileNumber].file) {
    RaiseError(kErrFileNumberOpen);
    return kErrorRaised;
  }
  const std::string path = ResolvePath(evaluator_.Item(nameItem).text->view());
  // The first letter alone counts, in either case. An empty mode ends in the default branch as a
  // syntax error.
  const char letter = mode.empty() ? '\0' : AsciiUpper(mode[0]);
  // A file the host does not let the program write is not opened at all.
  auto openFile = [&](int flags, bool truncate, const char* how) -> std::FILE* {
    // O_RDONLY has neither of these bits, so reading does not ask the host. A refusal is reported
    // as kErrFileOpen, like a failed open.
    if ((flags & (O_WRONLY | O_RDWR)) != 0 && !host_.MayWriteFile(path)) return nullptr;
    return OpenRegularFile(path, flags, truncate, how);
  };
  std::FILE* file = nullptr;
  int slotMode = 0;
  int recordLength = 0;
  switch (letter) {
    case 'I':
      file = openFile(O_RDONLY, false, "rb");
      slotMode = 1;
      break;
    case 'O':
      file = openFile(O_WRONLY | O_CREAT, true, "wb");
      slotMode = 2;
      break;
    case 'A':
      // O_APPEND puts each write at the current end of the file.
      file = openFile(O_WRONLY | O_CREAT | O_APPEND, false, "ab");
      slotMode = 2;
      break;
    case 'R': {
      // In "R",2,"DATA",40 item 3 is the 40. The range is tested before truncation: 40.9 gives 40,
      // while 0.5 and 255.5 are refused.
      if (!isNumber(3) || evaluator_.Item(3).number < 1.0 || evaluator_.Item(3).number > kMaxRecordLength) {
        RaiseError(kErrRecordLength);
        return kErrorRaised;
      }
      recordLength = TruncToInt(evaluator_.Item(3).number);
      // Created if absent but not emptied, so existing records stay readable.
      file = openFile(O_RDWR | O_CREAT, false, "r+b");
      slotMode = 3;
      break;
    }
    default: RaiseError(kErrOpenSyntax); return kErrorRaised;
  }
  if (!file) {
    RaiseError(kErrFileOpen);
    return kErrorRaised;
  }
  // The slot is filled only once the open has succeeded; after a failure the number remains free.
  files_[fileNumber] = FileSlot{file, slotMode, false, recordLength};
  return kGoOn;
}

// An argument that gives no number closes all files; a number closes that one.
StatementResult CMacroRunner::Close(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  const EvalResult r = Eval(args, EvalMode::kValue, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  if (r.status != kStatusNumber) {
    CloseAllFiles();
    return kGoOn;
  }
  const int n = ClampToInt(r.number, -1, 5);
  if (n < 1 || n > 4) {
    RaiseError(kErrCloseNotOpen);
    return kErrorRaised;
  }
  // A number from 1 to 4 with no open file is no error. fclose also writes out what PRINT left in
  // the buffer.
  if (files_[n].file) std::fclose(files_[n].file);
  files_[n] = FileSlot{};
  return kGoOn;
}

// ---- GET and PUT ---------------------------------------------------------------------------

StatementResult CMacroRunner::GetPut(std::string_view args, bool put, PreparedLine* line) {
  // The arguments are evaluated twice: as values for the file and record numbers, then as
  // references for the variable to read or fill.
  const int errorsBefore = errorsRaised_;
  Eval(args, EvalMode::kList, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  if (evaluator_.ItemCount() < 2 || evaluator_.Item(0).kind != kTkNumber || evaluator_.Item(1).kind != kTkNumber) {
    RaiseError(kErrGetPutSyntax);
    return kErrorRaised;
  }
  const int n = ClampToInt(evaluator_.Item(0).number, -1, 5);
  const double record = evaluator_.Item(1).number;
  if (n < 1 || n > 4) {
    RaiseError(kErrGetPutSyntax);
    return kErrorRaised;
  }
  FileSlot& slot = files_[n];
  if (slot.mode != 3) {
    RaiseError(kErrNotRandom);
    return kErrorRaised;
  }
  // Records count from 1 and fractions are dropped: record 3.7 of length 40 starts at (3 - 1) * 40
  // = 80. Record 0 gives -40 and is refused below.
  const double position = (std::trunc(record) - 1.0) * slot.recordLength;
  // The largest position a seek takes; anything past it is no record either.
  constexpr double kMaxPosition = 9.0e15;
  // Written as a negated test so that NaN is refused too. The upper limit keeps the position
  // within the whole numbers a double holds exactly.
  if (!(position >= 0.0) || position > kMaxPosition) {
    RaiseError(kErrRecordNumber);
    return kErrorRaised;
  }
  // The seek also does what C demands between reading and writing on one update stream, so GET and
  // PUT may follow each other freely.
  if (::fseeko(slot.file, static_cast<off_t>(position), SEEK_SET) != 0) {
    RaiseError(kErrGetPutIo);
    return kErrorRaised;
  }
  // Replaces the items, so the file and record numbers had to be taken out before this.
  Eval(args, EvalMode::kReferences, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  if (evaluator_.ItemCount() < 3 || evaluator_.Item(2).kind != kTkStringName) {
    RaiseError(kErrGetPutSyntax);
    return kErrorRaised;
  }
  const int variable = evaluator_.Item(2).variable;
  const int subscript = evaluator_.Item(2).subscript;
  const auto length = static_cast<std::size_t>(slot.recordLength);
  char record_[kMaxRecordLength];
  if (put) {
    CountedString text;
    if (const int e = symbols_.GetString(variable, subscript, text)) {
      RaiseError(e);
      return kErrorRaised;
    }
    // A shorter text is padded with blanks.
    for (std::size_t i = 0; i < length; ++i) record_[i] = i < text.size() ? text.data()[i] : ' ';
    // Exactly one record goes out: with length 5, "AB" gains three blanks and "ABCDEFG" is cut to
    // "ABCDE". Flushing makes a write error show up in this PUT.
    if (std::fwrite(record_, 1, length, slot.file) != length || std::fflush(slot.file) != 0) {
      RaiseError(kErrGetPutIo);
      return kErrorRaised;
    }
    return kGoOn;
  }
  // A partly present record, say 30 bytes of 40, is an error and leaves the variable unchanged.
  // The stream's flags are cleared so they do not linger for later statements.
  if (std::fread(record_, 1, length, slot.file) != length) {
    std::clearerr(slot.file);
    RaiseError(kErrGetPutIo);
    return kErrorRaised;
  }
  // The whole record is stored, including the blanks PUT padded it with.
  if (const int e = symbols_.SetString(variable, subscript, std::string_view(record_, length))) {
    RaiseError(e);
    return kErrorRaised;
  }
  return kGoOn;
}

// ---- The output window -----------------------------------------------------------------------

StatementResult CMacroRunner::Window(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  Eval(args, EvalMode::kList, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  if (evaluator_.ItemCount() < 2 || evaluator_.Item(0).kind != kTkNumber || evaluator_.Item(1).kind != kTkNumber) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  // Sizes are clamped, not refused: 0 becomes 1 and 1000 becomes 255.
  const int rows = ClampToInt(evaluator_.Item(0).number, 1, kWindowMax);
  const int columns = ClampToInt(evaluator_.Item(1).number, 1, kWindowMax);
  if (host_.HasOutputWindow()) host_.CloseOutputWindow();
  // A new window starts at the top left; the colours carry over from before.
  outputColumn_ = 1;
  outputRow_ = 1;
  host_.OpenOutputWindow(rows, columns);
  return kGoOn;
}

// LOCATE takes the row and then the column; TAB takes a column alone and keeps the row. Further
// items are ignored.
StatementResult CMacroRunner::Locate(std::string_view args, bool tabOnly, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  Eval(args, EvalMode::kList, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  const int needed = tabOnly ? 1 : 2;
  for (int i = 0; i < needed; ++i) {
    if (evaluator_.ItemCount() <= i || evaluator_.Item(i).kind != kTkNumber) {
      RaiseError(kErrSyntax);
      return kErrorRaised;
    }
  }
  // Far-off places draw nothing; they are kept within a range the window's
  // arithmetic takes.
  constexpr int kFar = 100000;
  if (tabOnly) {
    outputColumn_ = ClampToInt(evaluator_.Item(0).number, -kFar, kFar);
  } else {
    outputRow_ = ClampToInt(evaluator_.Item(0).number, -kFar, kFar);
    outputColumn_ = ClampToInt(evaluator_.Item(1).number, -kFar, kFar);
  }
  return kGoOn;
}

StatementResult CMacroRunner::Color(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  Eval(args, EvalMode::kList, line);
  if (errorsRaised_ != errorsBefore) return kErrorRaised;
  const int count = evaluator_.ItemCount();
  if (count < 1 || evaluator_.Item(0).kind != kTkNumber ||
      (count >= 2 && evaluator_.Item(1).kind != kTkNumber)) {
    RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  const int text = TruncToInt(evaluator_.Item(0).number);
  // Numbers wrap around: 17 picks entry 1, black. A negative number keeps the current colour, so
  // COLOR -1,4 changes just the background; the test also keeps the index from going negative.
  if (text >= 0) textColor_ = kColors[text % 16];
  if (count >= 2) {
    const int back = TruncToInt(evaluator_.Item(1).number);
    if (back >= 0) backColor_ = kColors[back % 16];
  }
  return kGoOn;
}

StatementResult CMacroRunner::SetPrecision(std::string_view args, PreparedLine* line) {
  const int errorsBefore = errorsRaised_;
  const EvalResult r = Eval(args, EvalMode::kValue, line);
  if (r.status != kStatusNumber) {
    // If Eval has already raised an error, a second one is not added.
    if (errorsRaised_ == errorsBefore) RaiseError(kErrSyntax);
    return kErrorRaised;
  }
  // Beyond these a number's text would pass 255 characters or mean nothing.
  precision_ = ClampToInt(r.number, -300, 250);
  return kGoOn;
}

}  // namespace macro
