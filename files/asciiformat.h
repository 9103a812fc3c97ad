#pragma once
// The line level of the text drawing format (".hv3", ".hv2"): where lines
// come from and go to, the lengths readers take, the number lists of a line
// and the clean-up of the entity lines the writer puts out.
//
// Files from outside are untrusted: a line longer than a reader takes is
// read to its end and the excess dropped, so no line can smuggle a record
// header into the middle of a text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/entitytypes.h"

namespace ascii {

// Characters a reader keeps of a record header line and of any other line.
inline constexpr std::size_t kHeaderLineChars = 519;
inline constexpr std::size_t kLineChars = 259;
// The extents reader's shorter lines.
inline constexpr std::size_t kExtentsLineChars = 254;
// Points one entity record keeps (the readers' work arrays).
inline constexpr int kMaxPoints = 5000;
// Characters of a layer name.
inline constexpr std::size_t kLayerNameChars = 20;

// Record codes that are not entities.
inline constexpr int kRecHandles = 0;
inline constexpr int kRecShortSettings = 20;
inline constexpr int kRecLayer = 21;
inline constexpr int kRecLayerNames = 23;
inline constexpr int kRecOldMaterials = 25;
inline constexpr int kRecOld27 = 27;
inline constexpr int kRecOld30 = 30;
inline constexpr int kRecOldSettings40 = 40;
inline constexpr int kRecOldSettings41 = 41;
inline constexpr int kRecSettings = 42;
inline constexpr int kRecMaterials = 50;
inline constexpr int kRecWorkingPlane = 51;
// Older forms of the linear and angular dimensions.
inline constexpr int kEntOldLinearDim = 18;
inline constexpr int kEntOldAngularDim = 19;

inline constexpr std::string_view kTitleMarker = "HALVORINE ASCII";
inline constexpr std::string_view kVersion3D = "Halvorine 3D Ver. 9.0 in 3D Mode";
inline constexpr std::string_view kVersion2D = "Halvorine 3D Ver. 9.0 in 2D Mode";
inline constexpr std::string_view kVersionProjection = "Halvorine 3D Ver. 5.0";
inline constexpr std::string_view kSettingsMarkerComment =
    "; Halvorine Ascii Drawing Comments (With ';' as Leading Character";
inline constexpr std::string_view kVectorFontName = "SIMPLEX2.VFN";

// What a record code stands for.
enum class RecordKind { kHandles, kSettings, kLayer, kLayerNames, kOldMaterials, kSkipped, kMaterials,
                        kWorkingPlane, kEntity, kIgnored };
RecordKind KindOfRecord(int code);
// The entity type of an entity record's code (negative codes: the low 8 bits).
unsigned EntityTypeOfCode(int code);
// Whether an entity of the type can be stored and written again: a negative
// code may name a type that is a record code (or 0, or a code readers pass
// over); such an entity is read to keep in step and dropped.
bool IsStorableEntityType(unsigned type);
// Whether the entity type is followed by a text line.
bool HasTextLine(unsigned type);

// ---- Where lines come from ------------------------------------------------------

class AsciiLineSource {
 public:
  virtual ~AsciiLineSource() = default;
  // The next line without its line end (LF, or CR LF), at most maxChars of
  // its characters: the rest of a longer line is read and dropped. False
  // at the end of the data.
  virtual bool ReadLine(std::string& line, std::size_t maxChars) = 0;
  // Whether the last line ReadLine gave ended with a line end (a call at
  // the end of the data changes nothing). The writer ends every line, so a
  // last line without one was cut off.
  bool LastLineEnded() const { return m_lastLineEnded; }
  // The bytes not read yet, for sizing what the lines will fill (0 when
  // not known).
  virtual std::uint64_t BytesLeft() const { return 0; }
  // Up to n of the data's first bytes, read without moving on: the readers
  // look at them before the first line (empty when they cannot be had).
  virtual std::string_view Head(std::size_t n) = 0;

 protected:
  bool m_lastLineEnded = true;
};

// Bytes of a file's head in which a text drawing's extents line must end.
inline constexpr std::size_t kTextHeadBytes = 64 * 1024;

// Lines of bytes in memory (tests, fuzzing, the drawings of open windows).
class AsciiMemorySource final : public AsciiLineSource {
 public:
  explicit AsciiMemorySource(std::string_view data) : m_data(data) {}
  bool ReadLine(std::string& line, std::size_t maxChars) override;
  std::uint64_t BytesLeft() const override { return m_data.size() - std::min(m_pos, m_data.size()); }
  std::string_view Head(std::size_t n) override { return m_data.substr(0, n); }

 private:
  std::string_view m_data;
  std::size_t m_pos = 0;
};

// Lines of a regular file.
class AsciiFileSource final : public AsciiLineSource {
 public:
  explicit AsciiFileSource(const std::string& path);
  bool IsOpen() const { return m_reader.IsOpen(); }
  bool ReadLine(std::string& line, std::size_t maxChars) override;
  std::uint64_t BytesLeft() const override { return m_size - std::min(m_read, m_size); }
  std::string_view Head(std::size_t n) override;

 private:
  TextLineReader m_reader;
  std::string m_path;
  std::string m_head;
  std::string m_piece;
  std::uint64_t m_size = 0;  // when it was opened
  std::uint64_t m_read = 0;
};

// ---- Where lines go -------------------------------------------------------------

class AsciiLineSink {
 public:
  virtual ~AsciiLineSink() = default;
  // Puts out one line and its line end (CR LF); false once a write failed.
  virtual bool PutLine(std::string_view line) = 0;
};

// Lines into a string (tests, benchmarks).
class AsciiStringSink final : public AsciiLineSink {
 public:
  bool PutLine(std::string_view line) override;
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

// ---- Numbers ----------------------------------------------------------------------

// Numbers of a header, point or other strict line (a field converting to 0
// counts only when its first or second character is "0"); the count.
int ParseStrict(std::string_view line, std::span<double> values);
// Every field counts, one that is no number giving 0.
int ParseLenient(std::string_view line, std::span<double> values);
// Truncation toward zero into an int, saturated; NaN gives 0.
int TruncToInt(double value);

// A record header: the next line of 2 numbers or more (shorter lines are
// passed over), its numbers (n of them, at most values.size()), the code and
// the count. False at the end of the file.
struct RecordHeader {
  int n = 0;
  int code = 0;
  long long count = 0;
};
bool ReadRecordHeader(AsciiLineSource& in, std::string& line, std::span<double> values, RecordHeader& out);

// A real number as the writer puts it out: the shortest text that reads
// back as exactly the same double (a finite one; "inf" and "nan" as the C
// library writes them). A line of three coordinates of any size stays far
// below the length a reader takes.
class RealText {
 public:
  explicit RealText(double value);
  const char* c_str() const { return m_text; }

 private:
  char m_text[32];
};

// The clean-up of an entity header or point line: a ".0000" that ends a
// field is removed, then the sign of a field before the last that is "-0"
// or "+0". Only whole fields change ("1.00005" or "2e-05" keep theirs).
void CleanEntityLine(std::string& line);

// Whether the line begins with the character (after nothing: no trimming).
inline bool BeginsWith(std::string_view line, char c) { return !line.empty() && line.front() == c; }

// The file counts a dimension's arrow types one lower and its text formats
// one higher than the program: its second and third settings characters.
bool IsDimensionType(unsigned type);
void TurnDimensionCharactersForFile(std::string& text);
void TurnDimensionCharactersBack(std::string& text);

// A text line as read: a zero byte inside it (a stored font part) becomes
// the font suffix marker, at most twice, and a third part is dropped. The
// number of joins.
int TidyTextLine(std::string& text);

}  // namespace ascii
