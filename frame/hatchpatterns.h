#pragma once
// The two pattern tables the main frame keeps for the whole run: the hatch
// patterns read from HVHATCH.SYS (followed by the names of the seven system
// hatch styles) and the dash patterns of the twelve fixed line styles.
//
// The hatch tables live in movable blocks; readers either lock them for one
// operation (HatchPatternBlock / HatchLineBlock) or copy single records out
// (GetHatchPattern / GetHatchLine).

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "platform/memory/memory.h"

// ---- Table sizes --------------------------------------------------------------
inline constexpr int kHatchPatternSlots = 80;      // pattern records in all
inline constexpr int kSystemHatchStyleCount = 7;   // "WIN_SOLID" ... "WIN_DIAGCROSS"
// Their names, in table order after the file's patterns.
inline constexpr std::array<const char*, kSystemHatchStyleCount> kSystemHatchStyleNames = {
    "WIN_SOLID", "WIN_HORIZONTAL", "WIN_VERTICAL", "WIN_FWDIAGONAL", "WIN_BKDIAGONAL", "WIN_CROSS", "WIN_DIAGCROSS"};
inline constexpr int kMaxFileHatchPatterns = kHatchPatternSlots - kSystemHatchStyleCount;  // 73
inline constexpr int kHatchLineSlots = 300;        // pattern lines shared by all patterns
inline constexpr int kHatchDashSlots = 10;         // dash values per pattern line
inline constexpr int kHatchFileDashes = 6;         // dash values a file line may give
inline constexpr int kHatchNameChars = 8;          // name characters kept from the file
inline constexpr int kLineStyleCount = 12;         // highest line style with a pattern
inline constexpr int kLineStyleEntries = 10;       // most entries of one line style
inline constexpr int kHatchFileLineMax = 259;      // characters of one file line

#pragma pack(push, 1)

// One hatch pattern. System hatch style records carry only the name, which
// may run on over the numeric fields (up to 15 bytes with its terminator).
struct HatchPatternRecord {
  char name[10];
  std::int32_t lineCount;
  std::int32_t firstLine;    // index of the first record in the line table
  std::int32_t headerValue;  // second number of the header line, for the hatch engine
};

// One line of a hatch pattern.
struct HatchLineRecord {
  std::int32_t dashTotal;                // sum of the dash values
  std::int32_t dashCount;                // dash values that are not 0
  std::int32_t dashes[kHatchDashSlots];  // rounded to integers; the file fills the first six
  double angle;                          // radians
  double values[4];                      // the line's further numbers, as given
};

// One line style: entries alternate drawn / skipped, the first drawn.
struct LineStyleRecord {
  std::int32_t entryCount;  // 0 to 10
  std::int32_t sum;         // sum of the entries
  std::uint8_t entries[kLineStyleEntries];
};

// The dash patterns of the line styles 0 (solid) to 12.
struct LineStyleTable {
  std::int32_t count;  // kLineStyleCount
  LineStyleRecord styles[kLineStyleCount + 1];
};

#pragma pack(pop)

static_assert(sizeof(HatchPatternRecord) == 22);
static_assert(sizeof(HatchLineRecord) == 88);
static_assert(sizeof(LineStyleRecord) == 18);
static_assert(sizeof(LineStyleTable) == 238);

// The fixed table of line styles.
LineStyleTable BuildLineStyleTable();

// Outcome of reading the hatch pattern file.
enum class HatchLoadResult {
  kLoaded,         // the file was read (possibly holding no complete pattern)
  kFileMissing,    // no such file: the program cannot run without it
  kNoMemory,       // the tables could not be allocated: nothing loaded
  kCannotOpen,     // the file exists but could not be opened: nothing loaded
};

class PatternTables {
 public:
  // Builds the line-style table; the hatch tables stay empty until loaded.
  PatternTables();
  ~PatternTables();
  PatternTables(const PatternTables&) = delete;
  PatternTables& operator=(const PatternTables&) = delete;

  // ---- Line styles -------------------------------------------------------------
  const LineStyleTable& LineStyles() const { return m_lineStyles; }

  // ---- Hatch patterns ------------------------------------------------------------
  // Reads the hatch pattern file, replacing whatever was loaded before.
  // Patterns beyond the table limits (73 patterns, 300 lines in all) are
  // left out; a file ending inside a pattern keeps the patterns before it.
  HatchLoadResult LoadHatchFile(const std::string& path);

  // Patterns read from the file (the system styles are not counted).
  int HatchPatternCount() const { return m_nHatchPatternCount; }
  // True once the tables are allocated (after a load that got memory).
  bool HasHatchTables() const { return m_hPatterns && m_hLines; }
  platform::MemHandle HatchPatternBlock() const { return m_hPatterns.get(); }  // 80 records
  platform::MemHandle HatchLineBlock() const { return m_hLines.get(); }        // 300 records

  // Copies pattern `index` (0 .. count + 6); false for an index outside the
  // table or when nothing is loaded.
  bool GetHatchPattern(int index, HatchPatternRecord& out) const;
  // The pattern's name (system style names included); empty when none.
  std::string GetHatchPatternName(int index) const;
  // Every pattern's name in table order (none while nothing is loaded).
  std::vector<std::string> HatchPatternNames() const;
  // Copies line `index` (0 .. 299); false outside the table or when nothing is loaded.
  bool GetHatchLine(int index, HatchLineRecord& out) const;
  // Index of the pattern of that name (case-insensitive; the system styles
  // included), -1 when none.
  int FindHatchPattern(std::string_view name) const;

 private:
  void FreeHatchTables();

  LineStyleTable m_lineStyles;
  platform::MemBlockOwner m_hPatterns;
  platform::MemBlockOwner m_hLines;
  std::int32_t m_nHatchPatternCount = 0;
};

// Start-up's load of HVHATCH.SYS from the application's settings-file table.
// When the file does not exist, shows message 64336 "HVHATCH.SYS was not
// found." (the caller closes its splash window first) and returns false: the
// program must then end with exit code 0. Otherwise loads it and returns true.
bool LoadStartupHatchPatterns(PatternTables& tables);
