// Loading a program: its lines read, prepared and stored, its labels noted.

#include <algorithm>
#include <cstring>

#include "macro/preparedline.h"
#include "macro/runner.h"
#include "platform/storage/inputfile.h"

namespace macro {

namespace {

// Turns program text into stored lines and notes in the symbol table where labels point.
// LoadProgramFile reads the bytes and passes them to LoadProgramText, which unscrambles a compiled
// program and gives plain text to ReadLines. ReadLines discards the previous program before it
// stores anything, so a load that fails there does not bring the old one back. Command-file lines
// are stored almost as written, while other lines are normalized and may first give up a leading
// label.
constexpr std::size_t kMaxLineChars = 255;
constexpr std::size_t kMaxProgramBytes = std::size_t{256} << 20;
// Begins with an apostrophe, so ReadLines skips the header line as a comment and it need not be
// cut off.
constexpr std::string_view kCompiledHeader = "'HALVORINE-TQX 1";
// Counts the characters before the colon, the first one included.
constexpr std::size_t kMaxLabelChars = 7;

// Leading blanks and tabs, trailing blanks, tabs, CR and LF.
void TrimProgramLine(std::string& line) {
  std::size_t a = 0;
  while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
  std::size_t b = line.size();
  while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t' || line[b - 1] == '\r' || line[b - 1] == '\n')) --b;
  // The tail goes first, because erasing the front would shift the index b. A line of blanks has a
  // equal to b and becomes empty.
  line.erase(b);
  line.erase(0, a);
}

// Inside each [...] of a command-file line: upper case and blanks for tabs,
// outside double quotes.
void PrepareBracketParts(std::string& line) {
  // For example, >go [a "b" c] becomes >go [A "b" C].
  bool inBracket = false;
  bool quoted = false;
  for (char& c : line) {
    if (!inBracket) {
      if (c == '[') inBracket = true;
      continue;
    }
    // A closing bracket ends the part even inside quotes, and the next bracket starts unquoted.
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
  // Either kind of slash separates folders. A bare file name gives an empty folder.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool CMacroRunner::StoreProgramLine(const std::string& line) { return lines_.Store(line); }

bool CMacroRunner::LoadProgramFile(const std::string& path) {
  std::string bytes;
  // A failed read returns before any state is changed and raises no error here.
  if (!platform::ReadSmallFile(path, kMaxProgramBytes, bytes)) return false;
  programFolder_ = FolderOf(path);
  return LoadProgramText(bytes, programFolder_);
}

bool CMacroRunner::LoadProgramText(std::string_view text, const std::string& folder) {
  const bool firstLoad = !loadedOnce_;
  // Variables are reset on the first load alone, so a program loaded later finds the values left
  // by the one before.
  if (firstLoad) {
    ResetVariables();
    loadedOnce_ = true;
  }
  // When called from LoadProgramFile, folder is programFolder_ itself and the assignment changes
  // nothing.
  programFolder_ = folder;
  std::string plain;
  compiled_ = !text.empty() && static_cast<unsigned char>(text[0]) == 0x1A;
  if (compiled_) {
    plain.reserve(text.size());
    // The position passed along counts from the byte after the 0x1A marker, so the first scrambled
    // byte has position 0.
    for (std::size_t i = 1; i < text.size(); ++i)
      plain.push_back(static_cast<char>(
          UnscrambleProgramByte(static_cast<unsigned char>(text[i]), static_cast<std::uint32_t>(i - 1))));
    if (plain.compare(0, kCompiledHeader.size(), kCompiledHeader) != 0) {
      // Not one of ours: refused whole, nothing stored.
      RaiseError(kErrProgramFile);
      return false;
    }
    // From here text points into plain, which is why plain is declared outside this block and
    // lives until ReadLines returns.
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
  {
    std::size_t newlines = 0;
    // Counting line feeds first lets the store reserve its room once; the extra one is for a last
    // line without a line feed.
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) ++newlines;
    lines_.Reserve(newlines + 1);
  }
  DropPreparedLines();
  currentLine_ = 0;
  loadFailed_ = false;
  // Symbols numbered above this were added during this load, which is how a repeated label is told
  // from one left by an earlier program.
  const int symbolsBefore = symbols_.Count();
  int lastLabel = 0;
  int blockState = 0;
  std::string line;
  std::size_t pos = 0;
  lastEscapeCheck_ = {};
  // Looked for once in the whole text: most files have none of them, and
  // their lines are then read without a look of their own.
  const bool anyReturn = bytes.find('\r') != std::string_view::npos;
  const bool anySpecial =
      bytes.find('\t') != std::string_view::npos || bytes.find('\x1A') != std::string_view::npos;
  while (pos < bytes.size() && !loadFailed_) {
    // One line: tabs as blanks, CR, LF and 0x1A never stored, 255 characters kept.
    line.clear();
    while (pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n')) ++pos;
    // Runs of CR and LF were just skipped, so blank lines and CRLF pairs yield no lines, and a
    // final line end stops the loop here.
    if (pos >= bytes.size()) break;
    const char* const start = bytes.data() + pos;
    const std::size_t rest = bytes.size() - pos;
    const void* newline = std::memchr(start, '\n', rest);
    std::size_t length = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) : rest;
    // A line ends at whichever comes first, so a lone CR separates lines too.
    if (const void* cr = anyReturn ? std::memchr(start, '\r', length) : nullptr)
      length = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    const std::string_view part(start, length);
    pos += length;
    if (EscapeRequested()) {
      loadFailed_ = true;
      break;
    }
    const bool special = anySpecial && (std::memchr(start, '\t', length) || std::memchr(start, '\x1A', length));
    if (!special) {
      // The common line: cut, trimmed and, for a command file's line without
      // brackets, stored as it stands.
      const std::string_view cut = part.substr(0, kMaxLineChars);
      // The cut to 255 comes before trimming, so leading blanks count towards the limit.
      const std::size_t a = cut.find_first_not_of(' ');
      if (a == std::string_view::npos) continue;
      const std::string_view trimmed = cut.substr(a, cut.find_last_not_of(' ') - a + 1);
      const char c = trimmed[0];
      if (c == '\'') continue;
      if ((c == '>' || c == '<' || c == '{' || c == '}') && trimmed.find('[') == std::string_view::npos) {
        if (commandFiles_) {
          // Zero means the line is accepted. blockState carries the open blocks from one line to
          // the next until CheckEnd looks at it.
          if (const unsigned message = commandFiles_->CheckLine(c, blockState)) {
            loadFailMessage_ = message;
            loadFailed_ = true;
            break;
          }
        }
        if (!lines_.Store(trimmed)) {
          RaiseError(kErrLoadMemory);
          loadFailed_ = true;
        }
        continue;
      }
      // Lines with brackets and ordinary statements join the longer path below.
      line.assign(trimmed);
    } else {
      for (const char c : part) {
        if (c == '\x1A') continue;
        if (line.size() < kMaxLineChars) line.push_back(c == '\t' ? ' ' : c);
      }
      TrimProgramLine(line);
    }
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
    // Characters 1 up to the colon must be name characters; the first is not tested here. A colon
    // value of 2 or more has to be a real index into line, as the range runs up to it.
    if (colon >= 2 && std::all_of(line.begin() + 1, line.begin() + static_cast<long>(colon), IsNameChar)) {
      // The whole line is dropped, with any statement after the label, but loading goes on.
      if (colon > kMaxLabelChars) {
        RaiseError(kErrLabelLength);
        continue;
      }
      // The colon stays in the name, which keeps a label apart from a variable of the same letters
      // in the shared symbol table.
      const std::string name = line.substr(0, colon + 1);
      int error = 0;
      bool created = false;
      const int label = symbols_.FindOrAdd(name, VariableKind::kNumeric, &error, &created);
      if (label == 0) {
        RaiseError(error);
        loadFailed_ = true;
        break;
      }
      // A label from an earlier program is simply pointed anew. One added in this load is a
      // duplicate, unless it is also the last label seen, which may be repeated.
      if (!created && label > symbolsBefore && label != lastLabel) {
        RaiseError(kErrDuplicateLabel);
        loadFailed_ = true;
        break;
      }
      lastLabel = label;
      // The value is the number of lines stored so far: after four lines it is 4, standing for the
      // next line stored, whether that is the rest of this line or a later one.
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
    // Checked after the last line, since a block left open shows only at the end.
    if (const unsigned message = commandFiles_->CheckEnd(blockState)) {
      loadFailMessage_ = message;
      loadFailed_ = true;
    }
  }
  currentLine_ = 0;
  return !loadFailed_;
}

}  // namespace macro
