/*
 * Keeps the tables that line styles and hatching are drawn from: a fixed set of dash styles built
 * in the constructor, and hatch patterns read from a text file. In the file each pattern is a name
 * line, a header line with its line count, then that many lines of numbers. The numbers go into
 * one shared line table, where each pattern owns a consecutive run. The system hatch styles are
 * appended after the file's patterns, so one index covers both. Patterns must be loaded before
 * they are looked up; until then the lookups return false, an empty name or -1.
 */
#include "frame/hatchpatterns.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "platform/system/paths.h"

namespace {

constexpr double kDegreesToRadians = 3.1415926535898 / 180.0;
constexpr int kNumbersPerLine = 11;  // angle, four values, six dashes
constexpr unsigned kMsgHatchFileMissing = 64336;

constexpr const auto& kSystemHatchNames = kSystemHatchStyleNames;
// A system style name may run on over the record's numeric fields.
constexpr std::size_t kSystemNameBytes = 15;
static_assert(kSystemNameBytes <= sizeof(HatchPatternRecord));

// The entries of line styles 1 to 12 (style 0 is solid).
constexpr std::array<std::array<std::uint8_t, kLineStyleEntries>, kLineStyleCount> kLineStyleEntriesTable = {{
    {21, 12},
    {12, 6, 12, 6},
    {21, 6, 3, 6},
    {14, 6, 3, 6, 3, 6},
    {1, 12, 1, 12, 1, 12},
    {23, 6, 1, 6},
    {9, 6, 9, 6, 1, 6},
    {18, 6, 1, 6, 1, 6},
    {14, 6, 3, 6, 8, 6, 3, 6},
    {20, 6, 3, 3, 3, 6},
    {14, 4, 14, 4, 6, 4},
    {32, 6, 6, 6, 1, 6, 1, 6, 6, 6},
}};
// Must match the rows above one for one, because a row is padded with zeros and its length cannot
// be seen from the data. Style 1 uses 2 entries, style 12 uses 10.
constexpr std::array<int, kLineStyleCount> kLineStyleEntryCounts = {2, 4, 4, 6, 6, 4, 6, 6, 8, 6, 6, 10};

// Integer part of a file number; values that do not fit (or are not numbers)
// are held to the int32 range, NaN gives 0.
std::int32_t ClampToInt(double value) {
  // NaN is caught first because clamping lets it through and converting it to an integer is
  // undefined.
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, lo, hi));
}

// Counts are truncated and dashes rounded: 2.7 gives 2 here and 3 below, -2.5 gives -2 here and -3
// below.
std::int32_t TruncateNumber(double value) { return ClampToInt(std::trunc(value)); }
std::int32_t RoundNumber(double value) { return ClampToInt(std::round(value)); }

// Reads one line of at most kHatchFileLineMax characters; the rest of a
// longer line is skipped so that it cannot pass for the next record.
bool ReadHatchLine(TextLineReader& file, std::string& line) {
  std::array<char, kHatchFileLineMax + 1> buffer{};
  // The newline is kept because it is what tells a complete line from one cut off by the buffer.
  const int keepNewline = 1;
  if (!ReadFileLine(file, buffer.data(), static_cast<int>(buffer.size()), &keepNewline)) return false;
  line.assign(buffer.data());
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
    return true;
  }
  // No newline within the buffer: drop the line's remainder.
  std::array<char, kHatchFileLineMax + 1> rest{};
  // The remainder may itself be longer than the buffer, hence the loop. A last line without a
  // newline also comes here, and the failed read ends it.
  while (ReadFileLine(file, rest.data(), static_cast<int>(rest.size()), &keepNewline)) {
    const std::size_t n = std::strlen(rest.data());
    if (n > 0 && rest[n - 1] == '\n') break;
  }
  return true;
}

// Turns the eleven numbers of a line into a record: number 0 is the angle in degrees, 1 to 4 the
// values, 5 to 10 the dashes. Dashes 4.6, -3, 0, 0, 0, 0 are stored as 5, -3 and zeros, with
// dashCount 2 and dashTotal 2.
HatchLineRecord ParsePatternLine(const std::string& text) {
  std::array<double, kNumbersPerLine> numbers{};
  ParseDoubleList(text, numbers);
  HatchLineRecord line{};
  line.angle = numbers[0] * kDegreesToRadians;
  for (int i = 0; i < 4; ++i) line.values[i] = numbers[static_cast<std::size_t>(1 + i)];
  for (int i = 0; i < kHatchFileDashes; ++i) {
    const std::int32_t dash = RoundNumber(numbers[static_cast<std::size_t>(5 + i)]);
    line.dashes[i] = dash;
    // Counted after rounding, so a dash of 0.4 becomes 0 and does not count.
    if (dash != 0) ++line.dashCount;
  }
  // Summed in 64 bits: six clamped values cannot overflow it.
  std::int64_t total = 0;
  for (int i = 0; i < kHatchFileDashes; ++i) total += line.dashes[i];
  line.dashTotal = ClampToInt(static_cast<double>(total));
  return line;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast matters for characters above 127: as negative values they would be undefined input
    // to toupper.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

LineStyleTable BuildLineStyleTable() {
  LineStyleTable table{};
  table.count = kLineStyleCount;
  // Styles count from 1 and the source tables from 0, hence the minus one. Slot 0 keeps its zeros
  // and stands for solid.
  for (int style = 1; style <= kLineStyleCount; ++style) {
    LineStyleRecord& record = table.styles[style];
    const auto& entries = kLineStyleEntriesTable[static_cast<std::size_t>(style - 1)];
    record.entryCount = kLineStyleEntryCounts[static_cast<std::size_t>(style - 1)];
    record.sum = 0;
    for (int i = 0; i < kLineStyleEntries; ++i) {
      record.entries[i] = i < record.entryCount ? entries[static_cast<std::size_t>(i)] : 0;
      // The sum is the length of one full repeat: style 3 gives 21 + 6 + 3 + 6 = 36.
      record.sum += record.entries[i];
    }
  }
  return table;
}

PatternTables::PatternTables() : m_lineStyles(BuildLineStyleTable()) {}

PatternTables::~PatternTables() = default;

void PatternTables::FreeHatchTables() {
  m_hPatterns.reset();
  m_hLines.reset();
  // The count is cleared with the blocks, so that it never speaks of patterns whose memory is
  // gone.
  m_nHatchPatternCount = 0;
}

HatchLoadResult PatternTables::LoadHatchFile(const std::string& path) {
  // Checked before anything is freed: a missing file leaves the tables loaded earlier in place,
  // while the later failures leave them empty.
  if (!platform::FileExists(path)) return HatchLoadResult::kFileMissing;

  FreeHatchTables();
  // Zeroed memory makes every slot that is never filled read as an empty record.
  const unsigned flags = platform::kMemMoveable | platform::kMemZeroInit;
  m_hPatterns.reset(platform::MemAlloc(flags, kHatchPatternSlots * sizeof(HatchPatternRecord)));
  m_hLines.reset(platform::MemAlloc(flags, kHatchLineSlots * sizeof(HatchLineRecord)));
  if (!m_hPatterns || !m_hLines) {
    FreeHatchTables();
    return HatchLoadResult::kNoMemory;
  }

  TextLineReader file(path);
  if (!file.IsOpen()) {
    FreeHatchTables();
    return HatchLoadResult::kCannotOpen;
  }

  // Both blocks stay locked until the function returns, so the tables must not be freed from here
  // on.
  platform::MemLockGuard<HatchPatternRecord> patterns(m_hPatterns.get());
  platform::MemLockGuard<HatchLineRecord> lines(m_hLines.get());
  int count = 0;
  int nextLine = 0;
  std::string text;
  bool more = true;
  // Reading stops at the end of the file, inside an unfinished pattern, or
  // when the next pattern would not fit the tables.
  while (more && count < kMaxFileHatchPatterns && ReadHatchLine(file, text)) {
    HatchPatternRecord record{};
    std::strncpy(record.name, text.c_str(), kHatchNameChars);
    // The pattern owns the lines from firstLine up to firstLine + lineCount - 1. Patterns of 3 and
    // 2 lines start at 0 and 3, and the next one at 5.
    record.firstLine = nextLine;
    if (!ReadHatchLine(file, text)) break;
    std::array<double, kNumbersPerLine> header{};
    ParseDoubleList(text, header);
    // A negative count is held to 0, which gives a pattern with a name and no lines.
    record.lineCount = std::max(0, TruncateNumber(header[0]));
    record.headerValue = TruncateNumber(header[1]);
    // Written as a subtraction because the count comes from the file and may be as large as an int
    // holds; adding nextLine to it could overflow.
    if (record.lineCount > kHatchLineSlots - nextLine) break;

    for (int i = 0; i < record.lineCount; ++i) {
      if (!ReadHatchLine(file, text)) {
        more = false;
        break;
      }
      // Lines go straight into the table before the pattern is accepted, which is why a file that
      // ends early needs the clearing below.
      lines[static_cast<std::size_t>(nextLine + i)] = ParsePatternLine(text);
    }
    if (!more) {
      // The unfinished pattern's lines are not kept.
      for (int i = nextLine; i < kHatchLineSlots; ++i) lines[static_cast<std::size_t>(i)] = HatchLineRecord{};
      break;
    }
    nextLine += record.lineCount;
    // The record is stored only after all its lines have been read, so count covers complete
    // patterns alone.
    patterns[static_cast<std::size_t>(count++)] = record;
  }

  // With 40 patterns from the file, the first system style gets index 40. The pattern table needs
  // room for them beyond the file's maximum.
  for (int i = 0; i < kSystemHatchStyleCount; ++i) {
    HatchPatternRecord& record = patterns[static_cast<std::size_t>(count + i)];
    record = HatchPatternRecord{};
    // At most 14 characters are copied into a zeroed record, so the name always ends in a zero. It
    // is written from the record's first byte, past the end of the name field if it is long.
    std::strncpy(reinterpret_cast<char*>(&record), kSystemHatchNames[static_cast<std::size_t>(i)],
                 kSystemNameBytes - 1);
  }
  // The system styles are not in this count; code that walks the whole list adds
  // kSystemHatchStyleCount.
  m_nHatchPatternCount = count;
  return HatchLoadResult::kLoaded;
}

bool PatternTables::GetHatchPattern(int index, HatchPatternRecord& out) const {
  if (!HasHatchTables() || index < 0 || index >= m_nHatchPatternCount + kSystemHatchStyleCount) return false;
  platform::MemLockGuard<const HatchPatternRecord> patterns(m_hPatterns.get());
  if (!patterns) return false;
  out = patterns[static_cast<std::size_t>(index)];
  return true;
}

std::vector<std::string> PatternTables::HatchPatternNames() const {
  std::vector<std::string> names;
  const int total = HasHatchTables() ? HatchPatternCount() + kSystemHatchStyleCount : 0;
  for (int i = 0; i < total; ++i) names.push_back(GetHatchPatternName(i));
  return names;
}

std::string PatternTables::GetHatchPatternName(int index) const {
  HatchPatternRecord record{};
  if (!GetHatchPattern(index, record)) return {};
  const char* bytes = reinterpret_cast<const char*>(&record);
  // A file pattern's name stops at its own field, since the numbers behind it are real data. A
  // system style's name may use the longer room. The bounded length also copes with a name that
  // fills its field without a closing zero.
  const std::size_t room = index < m_nHatchPatternCount ? sizeof(record.name) : kSystemNameBytes;
  return std::string(bytes, strnlen(bytes, room));
}

bool PatternTables::GetHatchLine(int index, HatchLineRecord& out) const {
  // The limit is the table's size, not the number of lines in use, so an unused index succeeds and
  // gives an all-zero record.
  if (!HasHatchTables() || index < 0 || index >= kHatchLineSlots) return false;
  platform::MemLockGuard<const HatchLineRecord> lines(m_hLines.get());
  if (!lines) return false;
  out = lines[static_cast<std::size_t>(index)];
  return true;
}

int PatternTables::FindHatchPattern(std::string_view name) const {
  const int total = HasHatchTables() ? m_nHatchPatternCount + kSystemHatchStyleCount : 0;
  for (int i = 0; i < total; ++i) {
    // The first match wins, so a pattern from the file hides a system style of the same name.
    if (EqualNoCase(GetHatchPatternName(i), name)) return i;
  }
  return -1;
}

bool LoadStartupHatchPatterns(PatternTables& tables) {
  CHALVApp* app = HalvApp();
  // Without an application the path stays empty, and the function returns false with no message
  // shown.
  const std::string path = app ? app->GetSettingsFilePath(kHatchFile) : std::string();
  if (path.empty() || !platform::FileExists(path)) {
    if (app) app->ShowMessageBox(kMsgHatchFileMissing);
    return false;
  }
  tables.LoadHatchFile(path);
  return true;
}
