#pragma once
// Small shared helpers without state: questions about entity type codes, the
// 16 standard colours of the older file formats, which commands take point
// input, parsers for lists of numbers in one line, blank trimming, suffix
// matching, character insertion and the line reader for text files.

#include <cstddef>
#include <cstdint>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/storage/inputfile.h"

// A palette-relative colour: 0x02bbggrr.
using ColorRef = std::uint32_t;

// --- Entity type codes (1 when the type has the property, else 0) ----------

// Plane (31) and grid header (32).
int IsSurfaceEntityType(int type);
// The record names a string of the text pool.
int EntityTypeHasString(int type);
// Text-bearing: the stored string carries the text-font suffix.
int EntityTypeHasText(int type);
// Line-like: drawn as a polyline, with line type, scale and thickness.
int IsCurveEntityType(int type);
// Every type except those whose low 7 bits are 21 or 32.
int EntityTypeHasPointList(int type);

// --- Standard colours --------------------------------------------------------

inline constexpr int kStandardColorCount = 16;

// The colour at index mod 16; a negative index gives black (0x02000000).
ColorRef StandardColor(int index);
// Index 1..15 of the nearest standard colour (black gives 1, never 0).
int NearestStandardColor(ColorRef color);

// --- Commands ----------------------------------------------------------------

// What the two select modes depend on, filled above core
// (app/coresettings.h): the 2-D mode takes points while the active drawing
// holds entered points, the 3-D mode unless a macro is being recorded.
struct CommandPointState {
  bool pointsEntered = false;   // the active drawing has entered points
  bool macroRecording = false;  // a recording runs and is not paused
};

// 0 when the command takes no point input from the view, else 1.
int CommandTakesPoints(std::uint16_t commandId, const CommandPointState& state);

// --- Number lists ------------------------------------------------------------
// The text is cut at the first ';' and split at blanks and commas. Each field
// is converted as a decimal number (a field that is no number gives 0). At
// most values.size() values are stored; the result is the number stored.
// Texts longer than the work buffer (259 characters, 519 for
// ParseDoubleListStrict) are cut to it.

int ParseDoubleList(std::string_view text, std::span<double> values);
int ParseIntList(std::string_view text, std::span<int> values);
// As above, but a field that converts to 0 ends the list (and is not counted)
// unless its first or second character is the digit 0.
int ParseDoubleListStrict(std::string_view text, std::span<double> values);
int ParseIntListStrict(std::string_view text, std::span<int> values);

// --- Text --------------------------------------------------------------------

// Removes leading and trailing blanks (character 32 only; tabs stay), in place.
void TrimSpaces(char* text);
void TrimSpaces(std::string& text);

// Where `suffix` starts in `text` when `text` without its last n characters
// ends with it; null for no match, a negative n, an n above the length or a
// null argument. An empty suffix matches at length - n.
const char* FindSuffix(const char* text, const char* suffix, int n);
char* FindSuffix(char* text, const char* suffix, int n);

// Inserts `c` before the position-th character (1-based). 1 on success; 0 when
// the position is below 1 or above the length (nothing is appended at the
// end) or, for the buffer form, when the buffer of `capacity` bytes has no
// room for one more character and the terminating NUL.
int InsertCharAt(std::string& text, char c, int position);
int InsertCharAt(char* text, std::size_t capacity, char c, int position);

// A text file read line by line. Line ends "\r\n" read as "\n". Only a
// regular file opens (platform::InputFile): a folder, a device or a named
// pipe is refused at once, and OpenStatus() says why.
class TextLineReader {
 public:
  TextLineReader() = default;
  explicit TextLineReader(const std::string& path) { Open(path); }
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  // Why the last Open failed (kOk after a successful one).
  platform::InputFile::Status OpenStatus() const { return status_; }

  // Reads up to maximum - 1 characters, stopping after a newline (which is
  // kept). Returns false at end of file or on a read error with nothing read.
  bool ReadString(char* buffer, int maximum);

 private:
  static constexpr int kEnd = -1;
  static constexpr std::size_t kChunkBytes = 4096;

  // The next byte, or kEnd at the end of the file or on a read error.
  int Next();
  int Get();

  platform::InputFile file_;
  platform::InputFile::Status status_ = platform::InputFile::Status::kNotFound;
  std::uint64_t chunkStart_ = 0;  // file offset of chunk_[0]
  std::size_t chunkLength_ = 0;
  std::size_t chunkAt_ = 0;
  std::array<unsigned char, kChunkBytes> chunk_{};
  int pending_ = kEnd;  // a character read ahead after a '\r'
};

// Reads one line into buffer (at most maximum - 1 characters). Unless
// keepNewline is non-null, a newline that is the last character is removed.
// 0 at end of file or on a read failure, else non-zero.
int ReadFileLine(TextLineReader& file, char* buffer, int maximum, const int* keepNewline = nullptr);
