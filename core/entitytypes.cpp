/*
 * Answers small questions about entity codes, colours and command ids, and turns raw text into
 * numbers, trimmed strings and lines. Apart from the line reader everything here is stateless: the
 * answers come from switches, constant tables and the arguments. The four list parsers share one
 * splitting loop and differ only in converter, length limit and strictness. The line reader works
 * in layers, from file chunks to bytes, to characters with folded line ends, to lines; its chunk
 * position and read-ahead character carry over from one call to the next.
 */
#include "core/entitytypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>

#include "core/records.h"

// --- Entity type codes -------------------------------------------------------

int IsSurfaceEntityType(int type) { return type == kEntPlane || type == kEntGridHeader; }

// Dimension types are matched as one inclusive range, so a code placed between kEntDimFirst and
// kEntDimLast counts as text-bearing without a case of its own.
int EntityTypeHasText(int type) {
  switch (type) {
    case kEntText3D:
    case kEntText2D:
    case kEntAttribute:
    case kEntTextArc:
      return 1;
    default:
      return type >= kEntDimFirst && type <= kEntDimLast;
  }
}

// The default branch defers to EntityTypeHasText, so every type that has text also has a string; a
// new text type needs adding only there.
int EntityTypeHasString(int type) {
  switch (type) {
    case kEntHatch:
    case kEntSymbol:
    case kEntBitmap:
    case kEntStringBearing:
      return 1;
    default:
      return EntityTypeHasText(type);
  }
}

int IsCurveEntityType(int type) {
  switch (type) {
    case kEntVector:
    case kEntEllipse:
    case kEntCurve:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntCircleArc:
      return 1;
    default:
      return 0;
  }
}

int EntityTypeHasPointList(int type) {
  // Bits above the low seven are dropped before the test, so 160 (128 + 32) is treated like 32 and
  // gives 0.
  const int low = type & 0x7f;
  return low != 21 && low != kEntGridHeader;
}

// --- Standard colours --------------------------------------------------------

namespace {

constexpr std::array<ColorRef, kStandardColorCount> kStandardColors = {
    0x02000000, 0x02FFFFFF, 0x02000080, 0x02008000, 0x02800000, 0x02008080, 0x02808000, 0x02800080,
    0x02808080, 0x02C0C0C0, 0x020000FF, 0x0200FF00, 0x02FF0000, 0x0200FFFF, 0x02FFFF00, 0x02FF00FF,
};

int Red(ColorRef c) { return static_cast<int>(c & 0xFF); }
// The channels sit as 0x02bbggrr, red lowest. The top byte is never extracted, so two colours that
// differ only there are equally near to every table entry.
int Green(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

}  // namespace

ColorRef StandardColor(int index) {
  // The remainder of a negative number is negative or zero in C++, and the cast to size_t would
  // turn a negative one into a huge index, so negatives leave first. From the other side, 17 wraps
  // to entry 1.
  if (index < 0) return kStandardColors[0];
  return kStandardColors[static_cast<std::size_t>(index % kStandardColorCount)];
}

int NearestStandardColor(ColorRef color) {
  // Nearest by squared distance in RGB; the first of equally near entries wins.
  int best = 0;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < kStandardColorCount; ++i) {
    const ColorRef entry = kStandardColors[static_cast<std::size_t>(i)];
    const long dr = Red(color) - Red(entry);
    const long dg = Green(color) - Green(entry);
    const long db = Blue(color) - Blue(entry);
    const long distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  // Entry 0 takes part in the search but is never returned. Pure black has distance 0 to it and
  // comes out as 1, as does any colour for which entry 0 is nearest.
  return best == 0 ? 1 : best;
}

// --- Commands ----------------------------------------------------------------

namespace {

struct IdRange {
  std::uint16_t first;
  std::uint16_t last;
};

// Commands that take no point input from the view (116 ids), ascending.
constexpr IdRange kNoPointCommands[] = {
    {1004, 1004},   {1006, 1010},   {1012, 1012},   {1022, 1023},   {10002, 10002}, {10009, 10009},
    {10014, 10015}, {10017, 10017}, {10019, 10021}, {10027, 10027}, {10038, 10042}, {10044, 10049},
    {10052, 10053}, {10063, 10063}, {10066, 10066}, {10080, 10085}, {10087, 10090}, {10106, 10106},
    {10122, 10126}, {10128, 10130}, {10133, 10133}, {10192, 10193}, {10197, 10197}, {10213, 10213},
    {10218, 10218}, {10227, 10229}, {10298, 10301}, {10316, 10317}, {10331, 10333}, {10335, 10336},
    {10338, 10340}, {10343, 10344}, {10350, 10350}, {10353, 10355}, {10359, 10359}, {10372, 10372},
    {10384, 10384}, {10387, 10387}, {10395, 10396}, {10407, 10407}, {10412, 10412}, {10421, 10421},
    {10429, 10429}, {10450, 10455}, {10458, 10458}, {10475, 10475}, {10490, 10491}, {10543, 10544},
    {10604, 10604}, {10642, 10643}, {10645, 10645}, {10673, 10673}, {25000, 25000}, {25500, 25500},
    {57600, 57602}, {57607, 57607}, {57609, 57609}, {57664, 57664},
};

// These two ids are missing from the table above because their answer depends on the state passed
// in, which CommandTakesPoints examines after the table lookup.
constexpr std::uint16_t kCmd2DSelectMode = 10000;
constexpr std::uint16_t kCmd3DSelectMode = 10001;

bool IsNoPointCommand(std::uint16_t id) {
  for (const IdRange& r : kNoPointCommands) {
    // The early exit relies on the ranges being ascending and not overlapping. For 1005 the range
    // 1004 is passed, then 1006 is already larger, so the answer is false; a range added out of
    // order could be missed.
    if (id < r.first) return false;
    if (id <= r.last) return true;
  }
  return false;
}

}  // namespace

int CommandTakesPoints(std::uint16_t commandId, const CommandPointState& state) {
  if (commandId == 0 || IsNoPointCommand(commandId)) return 0;
  if (commandId == kCmd2DSelectMode) return state.pointsEntered ? 1 : 0;
  if (commandId == kCmd3DSelectMode) return state.macroRecording ? 0 : 1;
  return 1;
}

// --- Number lists ------------------------------------------------------------

namespace {

// Work buffer sizes of the parsers, NUL included.
constexpr std::size_t kListBuffer = 260;
constexpr std::size_t kStrictDoubleBuffer = 520;

bool IsFieldSeparator(char c) { return c == ' ' || c == ','; }

bool IsLeadingSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The longest leading decimal real of the field (0 when there is none);
// independent of the process locale.
double FieldToDouble(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && IsLeadingSpace(field[i])) ++i;
  bool negative = false;
  // std::from_chars accepts no leading plus, so the sign is consumed here. The test below refuses
  // a second sign, which makes "+-5" give 0 instead of -5.
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  double value = 0.0;
  const char* begin = field.data() + i;
  const char* end = field.data() + field.size();
  // On failure from_chars leaves value untouched, so a field without a number, or one too large
  // for a double, yields the initial 0.
  if (begin < end && *begin != '+' && *begin != '-') std::from_chars(begin, end, value);
  return negative ? -value : value;
}

// The leading decimal integer of the field (0 when there is none), clamped to int.
int FieldToInt(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && IsLeadingSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  long long value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    // Stopping just above INT_MAX + 1 keeps a long run of digits from overflowing the long long.
    // The limit is one higher than INT_MAX so that "-2147483648" is still read in full;
    // "3000000000" stops and is clamped to 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A zero written with a '0' among its first two characters still counts.
bool ZeroWrittenAsZero(std::string_view field) {
  // Looking at two characters covers a sign or a point before the digit: "0", "-0" and ".0" count
  // as zeros, while "abc" does not and ends a strict list.
  return (!field.empty() && field[0] == '0') || (field.size() > 1 && field[1] == '0');
}

// Splits the text (cut to the work buffer and at the first ';') into fields and
// stores each converted value until the output is full or the field rejects.
template <typename T, typename Convert>
int ParseList(std::string_view text, std::span<T> values, std::size_t bufferSize, bool strict,
              Convert convert) {
  // One place of the buffer size is reserved for the NUL, so 260 admits 259 characters. In the
  // next two cuts a failed find returns npos, the largest size_t, and min then keeps the whole
  // text.
  text = text.substr(0, std::min(text.size(), bufferSize - 1));
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  text = text.substr(0, std::min(text.size(), text.find(';')));
  std::size_t stored = 0;
  std::size_t pos = 0;
  // Each pass skips a run of separators first, so "1,,2" gives two values and no empty field
  // between them. Testing the capacity before converting keeps the store within the span, and an
  // empty span returns 0.
  while (stored < values.size()) {
    while (pos < text.size() && IsFieldSeparator(text[pos])) ++pos;
    if (pos >= text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && !IsFieldSeparator(text[end])) ++end;
    const std::string_view field = text.substr(pos, end - pos);
    const T value = convert(field);
    // The test comes before the store, so the rejected field is neither written nor counted. "4 0
    // x 7" read strictly gives 4 and 0 and stops at x; the non-strict parsers store 4, 0, 0, 7.
    if (strict && value == T{} && !ZeroWrittenAsZero(field)) break;
    values[stored++] = value;
    pos = end;
  }
  return static_cast<int>(stored);
}

}  // namespace

int ParseDoubleList(std::string_view text, std::span<double> values) {
  return ParseList(text, values, kListBuffer, false, FieldToDouble);
}

int ParseIntList(std::string_view text, std::span<int> values) {
  return ParseList(text, values, kListBuffer, false, FieldToInt);
}

int ParseDoubleListStrict(std::string_view text, std::span<double> values) {
  return ParseList(text, values, kStrictDoubleBuffer, true, FieldToDouble);
}

int ParseIntListStrict(std::string_view text, std::span<int> values) {
  return ParseList(text, values, kListBuffer, true, FieldToInt);
}

// --- Text --------------------------------------------------------------------

void TrimSpaces(char* text) {
  if (!text) return;
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  std::size_t start = 0;
  while (start < length && text[start] == ' ') ++start;
  // Source and target overlap, hence memmove. For text of blanks only, length has already dropped
  // to 0, so nothing moves and the terminator lands on the first character.
  std::memmove(text, text + start, length - start);
  text[length - start] = '\0';
}

void TrimSpaces(std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(last + 1);
  // The blank-only case has returned above, so a non-blank character is certain to be found here
  // and the count is never npos.
  text.erase(0, text.find_first_not_of(' '));
}

const char* FindSuffix(const char* text, const char* suffix, int n) {
  if (!text || !suffix || n < 0) return nullptr;
  const std::size_t length = std::strlen(text);
  if (static_cast<std::size_t>(n) > length) return nullptr;
  // Both length checks come before their subtraction because size_t would wrap below zero. With
  // "abcde", suffix "cd" and n = 1, end is 4 and the comparison starts at index 2, giving a
  // pointer to "cde".
  const std::size_t end = length - static_cast<std::size_t>(n);
  const std::size_t suffixLength = std::strlen(suffix);
  if (suffixLength > end) return nullptr;
  const char* start = text + (end - suffixLength);
  return std::memcmp(start, suffix, suffixLength) == 0 ? start : nullptr;
}

char* FindSuffix(char* text, const char* suffix, int n) {
  return const_cast<char*>(FindSuffix(static_cast<const char*>(text), suffix, n));
}

int InsertCharAt(std::string& text, char c, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
  text.insert(static_cast<std::size_t>(position - 1), 1, c);
  return 1;
}

int InsertCharAt(char* text, std::size_t capacity, char c, int position) {
  if (!text) return 0;
  const std::size_t length = strnlen(text, capacity);
  if (length >= capacity) return 0;  // not a terminated string within the buffer
  if (position < 1 || static_cast<std::size_t>(position) > length) return 0;
  // The new length needs length + 1 characters plus the NUL. Checking this before the move leaves
  // the buffer unchanged when the insertion is refused.
  if (length + 2 > capacity) return 0;
  char* at = text + (position - 1);
  // The count includes the NUL. Inserting x at position 3 of "abc" moves two bytes, "c" and the
  // terminator, and gives "abxc".
  std::memmove(at + 1, at, length - static_cast<std::size_t>(position - 1) + 1);
  *at = c;
  return 1;
}

// --- Line reader -------------------------------------------------------------

bool TextLineReader::Open(const std::string& path) {
  // Resetting first drops the chunk and read-ahead character of an earlier file, which would
  // otherwise be delivered as the start of the new one.
  Close();
  file_ = platform::InputFile::Open(path, &status_);
  return file_.IsOpen();
}

// The status is left as it was, so OpenStatus still reports on the last Open after a Close.
void TextLineReader::Close() {
  file_ = platform::InputFile();
  chunkStart_ = 0;
  chunkLength_ = 0;
  chunkAt_ = 0;
  pending_ = kEnd;
}

int TextLineReader::Next() {
  if (chunkAt_ == chunkLength_) {
    // chunkStart_ moves on by the length of the chunk just used up. A 5000-byte file is read as
    // 4096 bytes at offset 0, then 904 at 4096. After a failed read the length stays 0, so a
    // further call tries the same offset again.
    chunkStart_ += chunkLength_;
    chunkAt_ = 0;
    chunkLength_ = 0;
    if (!file_.IsOpen() || chunkStart_ >= file_.Size()) return kEnd;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, file_.Size() - chunkStart_));
    // A file that shrank or cannot be read ends here.
    if (!file_.ReadAt(chunkStart_, chunk_.data(), wanted)) return kEnd;
    chunkLength_ = wanted;
  }
  // The chunk holds unsigned char, so byte 0xFF is returned as 255 and cannot be mistaken for
  // kEnd, which is -1.
  return chunk_[chunkAt_++];
}

int TextLineReader::Get() {
  if (pending_ != kEnd) {
    const int c = pending_;
    pending_ = kEnd;
    return c;
  }
  const int c = Next();
  if (c == '\r') {
    const int next = Next();
    if (next == '\n') return '\n';
    // A '\r' without '\n' is passed on as it is, and the character read after it waits for the
    // next call. If that was kEnd, pending_ simply counts as empty and the next call asks Next
    // again.
    pending_ = next;
  }
  return c;
}

bool TextLineReader::ReadString(char* buffer, int maximum) {
  if (!file_.IsOpen() || !buffer || maximum < 1) return false;
  int length = 0;
  // One place is kept for the NUL. A line that does not fit is not lost: the rest, with its
  // newline, comes with the following calls.
  while (length < maximum - 1) {
    const int c = Get();
    if (c == kEnd) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length > 0;
}

// Only whether keepNewline is null matters; the int it points to is never read, so a pointer to 0
// also keeps the newline. An empty line returns 1 with an empty buffer, which tells it apart from
// the end of the file.
int ReadFileLine(TextLineReader& file, char* buffer, int maximum, const int* keepNewline) {
  if (!file.ReadString(buffer, maximum)) return 0;
  if (!keepNewline) {
    const std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') buffer[length - 1] = '\0';
  }
  return 1;
}
