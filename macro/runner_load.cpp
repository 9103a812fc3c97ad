// Loading a program: its lines read, prepared and stored, its labels noted.

#include <algorithm>

#include "macro/preparedline.h"
#include "macro/runner.h"
#include "platform/storage/inputfile.h"

namespace macro {

namespace {

constexpr std::size_t kMaxLineChars = 255;
constexpr std::size_t kMaxProgramBytes = std::size_t{256} << 20;
constexpr std::string_view kCompiledHeader = "'HALVORINE-TQX 1";
constexpr std::size_t kMaxLabelChars = 7;

// Leading blanks and tabs, trailing blanks, tabs, CR and LF.
void TrimProgramLine(std::string& line) {
  std::size_t a = 0;
  while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
  std::size_t b = line.size();
  while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t' || line[b - 1] == '\r' || line[b - 1] == '\n')) --b;
  line = line.substr(a, b - a);
}

// Inside each [...] of a command-file line: upper case and blanks for tabs,
// outside double quotes.
void PrepareBracketParts(std::string& line) {
  bool inBracket = false;
  bool quoted = false;
  for (char& c : line) {
    if (!inBracket) {
      if (c == '[') inBracket = true;
      continue;
    }
    if (c == ']') {
      inBracket = false;
      quoted = false;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\t') c = ' ';
    else c = AsciiUpper(c);
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool CMacroRunner::StoreProgramLine(const std::string& line) { return lines_.Store(line); }

bool CMacroRunner::LoadProgramFile(const std::string& path) {
  std::string bytes;
  if (!platform::ReadSmallFile(path, kMaxProgramBytes, bytes)) return false;
  programFolder_ = FolderOf(path);
  return LoadProgramText(bytes, programFolder_);
}

bool CMacroRunner::LoadProgramText(std::string_view text, const std::string& folder) {
  const bool firstLoad = !loadedOnce_;
  if (firstLoad) {
    ResetVariables();
    loadedOnce_ = true;
  }
  programFolder_ = folder;
  std::string plain;
  compiled_ = !text.empty() && static_cast<unsigned char>(text[0]) == 0x1A;
  if (compiled_) {
    plain.reserve(text.size());
    for (std::size_t i = 1; i < text.size(); ++i)
      plain.push_back(static_cast<char>(
          UnscrambleProgramByte(static_cast<unsigned char>(text[i]), static_cast<std::uint32_t>(i - 1))));
    if (plain.compare(0, kCompiledHeader.size(), kCompiledHeader) != 0) {
      // Not one of ours: refused whole, nothing stored.
      RaiseError(kErrProgramFile);
      return false;
    }
    text = plain;
  }
  return ReadLines(text, firstLoad);
}

bool CMacroRunner::ReadLines(std::string_view bytes, bool) {
  ifs_.clear();
  fors_.clear();
  dos_.clear();
  gosubs_.clear();
  lines_.Clear();
  DropPreparedLines();
  currentLine_ = 0;
  loadFailed_ = false;
  const int symbolsBefore = symbols_.Count();
  int lastLabel = 0;
  int blockState = 0;
  std::string line;
  std::size_t pos = 0;
  lastEscapeCheck_ = {};
  while (pos < bytes.size() && !loadFailed_) {
    // One line: tabs as blanks, CR, LF and 0x1A never stored, 255 characters kept.
    line.clear();
    while (pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n')) ++pos;
    if (pos >= bytes.size()) break;
    while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n') {
      const char c = bytes[pos++];
      if (c == '\x1A') continue;
      if (line.size() < kMaxLineChars) line.push_back(c == '\t' ? ' ' : c);
    }
    if (EscapeRequested()) {
      loadFailed_ = true;
      break;
    }
    TrimProgramLine(line);
    if (line.empty() || line[0] == '\'') continue;
    const char first = line[0];
    if (first == '>' || first == '<' || first == '{' || first == '}') {
      if (commandFiles_) {
        if (const unsigned message = commandFiles_->CheckLine(first, blockState)) {
          loadFailMessage_ = message;
          loadFailed_ = true;
          break;
        }
      }
      PrepareBracketParts(line);
      if (!StoreProgramLine(line)) {
        RaiseError(kErrLoadMemory);
        loadFailed_ = true;
      }
      continue;
    }
    const std::size_t colon = NormalizeProgramLine(line);
    if (colon >= 2 && std::all_of(line.begin() + 1, line.begin() + static_cast<long>(colon), IsNameChar)) {
      if (colon > kMaxLabelChars) {
        RaiseError(kErrLabelLength);
        continue;
      }
      const std::string name = line.substr(0, colon + 1);
      int error = 0;
      bool created = false;
      const int label = symbols_.FindOrAdd(name, VariableKind::kNumeric, &error, &created);
      if (label == 0) {
        RaiseError(error);
        loadFailed_ = true;
        break;
      }
      if (!created && label > symbolsBefore && label != lastLabel) {
        RaiseError(kErrDuplicateLabel);
        loadFailed_ = true;
        break;
      }
      lastLabel = label;
      symbols_.SetNumber(label, 0, static_cast<double>(lines_.Count()));
      line.erase(0, colon + 1);
      TrimProgramLine(line);
      if (line.empty() || line[0] == '\'') continue;
    }
    if (!StoreProgramLine(line)) {
      RaiseError(kErrLoadMemory);
      loadFailed_ = true;
    }
  }
  if (!loadFailed_ && commandFiles_) {
    if (const unsigned message = commandFiles_->CheckEnd(blockState)) {
      loadFailMessage_ = message;
      loadFailed_ = true;
    }
  }
  currentLine_ = 0;
  return !loadFailed_;
}

}  // namespace macro
