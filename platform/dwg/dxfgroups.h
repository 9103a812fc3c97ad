#pragma once
// The group reader under the DXF toolkit: one group (code and value) at a
// time from ASCII or binary DXF bytes, every value checked against the type
// its code stands for. A damaged group throws DxfFormatError with the line
// of its code (for binary files the line an ASCII file would have).
//
// The bytes are either all in memory or read from a file a window at a time
// (a file too large to hold): the reader then keeps about kDxfWindowBytes of
// it, and a group's text stays valid only up to the reader's next call. The
// windows are those of a read-only mapping of the file where the system
// gives one (no copy; the pages behind the window are let go), else copies.
// A file cut or written while it is read fails as a read that failed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/storage/filemapping.h"

namespace platform {

class InputFile;

class DxfFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown through the reader by a progress call that stops the reading.
class DxfCancelled : public std::runtime_error {
 public:
  DxfCancelled() : std::runtime_error("cancelled") {}
};

// Bytes a streaming reader reads at a time.
inline constexpr std::size_t kDxfWindowBytes = std::size_t{1} << 20;
// A line (ASCII) or string (binary) longer than this is damage: no writer
// puts out such a line, and looking for its end would take the whole file.
inline constexpr std::size_t kDxfMaxLineBytes = std::size_t{1} << 20;
// Bytes between two progress calls.
inline constexpr std::uint64_t kDxfProgressStep = std::uint64_t{1} << 20;

enum class DxfValueType { kString, kReal, kInt16, kInt32, kInt64, kBool, kBinary };

// The type of a group code's value; false for a code that has none.
bool DxfGroupValueType(int code, DxfValueType& type);
// The same from the table of code ranges (DxfGroupValueType's source).
bool DxfGroupValueTypeByRange(int code, DxfValueType& type);

struct DxfGroup {
  int code = 0;
  std::string_view text;    // strings, handles and binary chunks (hex in ASCII)
  double real = 0.0;        // reals
  std::int64_t integer = 0;  // integers and bools
  long line = 0;            // line of the code (1-based)
};

// The binary file's sentinel.
inline constexpr std::string_view kDxfBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

enum class DxfForm { kAscii, kBinary };

class DxfGroupReader {
 public:
  // bytes outlive the reader. A binary file starts after its sentinel.
  DxfGroupReader(std::string_view bytes, DxfForm form);
  // Reads the file (which outlives the reader) a window of about
  // windowBytes at a time when it is given, else the bytes.
  DxfGroupReader(std::string_view bytes, const InputFile* file, DxfForm form,
                 std::size_t windowBytes = kDxfWindowBytes);
  DxfGroupReader(const DxfGroupReader&) = delete;
  DxfGroupReader& operator=(const DxfGroupReader&) = delete;
  // Called with the offset reached and the size about every
  // kDxfProgressStep bytes; it may throw (DxfCancelled) to stop the reading.
  void SetProgress(std::function<void(std::uint64_t done, std::uint64_t total)> progress) {
    m_progress = std::move(progress);
  }
  // The next group; false at the end of the bytes (a file may end after EOF
  // without more). Throws DxfFormatError on a damaged group.
  bool Next(DxfGroup& out);
  // The next group, which must exist: a cut file throws.
  void Require(DxfGroup& out);
  // Goes back to where the last group starts: the next Next reads it again.
  void Unread() { Seek(m_lastMark); }
  // Where the next group starts, and going back there.
  struct Mark {
    std::size_t offset = 0;
    long line = 1;
  };
  Mark Position() const { return Mark{static_cast<std::size_t>(m_base + m_pos), m_line}; }
  void Seek(const Mark& mark);
  [[noreturn]] void Fail(long line, std::string_view what) const;
  // Passes over the groups up to the next group 0, which is left unread
  // (Unread goes back to it as well), checking each as Next does and
  // throwing as it would; true when one of them is a group 67 of 1.
  bool SkipToGroupZero();
  // While set, reals are checked but not converted (their value reads 0):
  // for passes that only look for where entities start.
  void SetChecksOnly(bool checksOnly) { m_checksOnly = checksOnly; }
  bool ChecksOnly() const { return m_checksOnly; }

 private:
  bool NextAscii(DxfGroup& out);
  bool NextBinary(DxfGroup& out);
  std::string_view AsciiLine();
  // The length of the line at the position (without its line feed), which
  // is then in the window whole with its line feed.
  std::size_t LineLength();
  // Reads a code line of the usual form; false (nothing read) for others.
  bool ReadPlainCodeLine(int& code);
  // Passes over the ASCII groups of the usual forms that lie whole in the
  // window, checked as SkipToGroupZero checks them (paper set at a group 67
  // of 1); stops at a group of another form or a bad value, which is left
  // for the full read, and at a group 0: true there (it is left unread).
  bool SkipPlainAsciiGroups(bool& paper);
  // Makes `need` bytes from the position lie in the window; false when the
  // data ends before.
  bool Fill(std::size_t need) {
    return m_bytes.size() - m_pos >= need || (m_file && Load(need));
  }
  bool Load(std::size_t need);
  // The window [start, start + length) of the mapping (made at the first
  // window): false when there is none. Lets go of the pages of the window
  // before that lie below it.
  bool MapWindow(std::uint64_t start, std::size_t length);
  [[noreturn]] void FailUnreadable() const;
  void ReportProgress();

  std::string_view m_bytes;  // the window: all the bytes, or m_window
  const InputFile* m_file = nullptr;
  std::uint64_t m_size = 0;  // of all the bytes
  std::uint64_t m_base = 0;  // offset of m_bytes[0]
  std::size_t m_windowBytes = kDxfWindowBytes;
  std::string m_window;
  FileMapping m_mapping;
  bool m_mapTried = false;
  // The group 0 the pass over plain groups stopped at: where it starts,
  // its text and where the window's next group starts; the next Next there
  // gives it without reading it again (none once the window moves).
  struct PassedZero {
    std::uint64_t offset = UINT64_MAX;
    std::string_view text;
    std::size_t next = 0;
  };
  PassedZero m_passedZero;
  std::function<void(std::uint64_t, std::uint64_t)> m_progress;
  std::uint64_t m_nextReport = 0;
  DxfForm m_form;
  bool m_twoByteCodes = true;  // binary: R13 and later; R12 writes one byte
  std::size_t m_pos = 0;
  long m_line = 1;
  bool m_checksOnly = false;
  Mark m_lastMark;
  // The code lines of three or four bytes the pass over plain groups has
  // judged, by their first four bytes (with the line feed after three: no
  // line of three has the bytes of one of four). A file has few of them,
  // met again and again. A place not yet taken holds bytes that start with
  // a line feed, which no code line's do.
  static constexpr std::uint32_t kNoKnownCode = '\n';
  struct KnownCode {
    std::uint32_t bytes = kNoKnownCode;
    std::int16_t code = 0;
    std::int8_t type = 0;
  };
  static constexpr std::ptrdiff_t kKnownCodeBytes = 4;
  static constexpr std::uint32_t kKnownCodeHash = 0x9E3779B1u;
  static constexpr int kKnownCodeShift = 26;  // 64 places
  std::array<KnownCode, std::size_t{1} << (32 - kKnownCodeShift)> m_knownCodes{};
};

}  // namespace platform
