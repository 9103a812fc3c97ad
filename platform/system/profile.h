#pragma once
// Settings files of sections and keys ("[Section]" lines, "key=value" lines),
// with the rules the program's settings code relies on: sections and keys
// match without regard to case, a missing file, section or key yields the
// default, a value is cut to fit the caller's buffer, and writing a value
// keeps every other line of the file as it was.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

// Room of the buffers the settings code reads into; a value keeps at most
// kProfileBufferSize - 1 characters.
inline constexpr std::size_t kProfileBufferSize = 260;

// The value of `key` in `section`, blanks around it and one pair of
// enclosing quotes removed, cut to bufferSize - 1 characters; `def` (also cut)
// when the file, section or key is missing.
std::string ProfileReadString(std::string_view section, std::string_view key,
                              std::string_view def, const std::string& file,
                              std::size_t bufferSize = kProfileBufferSize);

// The integer value of `key`: an optional sign and the decimal digits that
// begin the value (0 when it begins with none); `def` when the key is
// missing or its value is empty.
int ProfileReadInt(std::string_view section, std::string_view key, int def,
                   const std::string& file);

// Writes `key`=`value` into `section`, creating the file and the section
// when missing. A value of nullopt removes the key. Returns false when the
// file cannot be written (then it is left as it was).
bool ProfileWriteString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, const std::string& file);

// Removes a whole section with its keys; true when the file was written.
bool ProfileDeleteSection(std::string_view section, const std::string& file);

// Names of the keys of `section` in file order (empty when none).
std::vector<std::string> ProfileReadKeys(std::string_view section, const std::string& file);

// Names of the sections in file order.
std::vector<std::string> ProfileReadSections(const std::string& file);

// One settings file read once and kept in memory, for runs of many reads and
// writes (the whole settings load or save): the same rules as the functions
// above, which are built on it, and one rewrite of the file at Save.
class ProfileFile {
 public:
  // Reads the file; a missing or unreadable file starts empty.
  explicit ProfileFile(std::string file);

  const std::string& Path() const { return file_; }
  bool Exists() const { return exists_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def,
                         std::size_t bufferSize = kProfileBufferSize) const;
  int ReadInt(std::string_view section, std::string_view key, int def) const;
  std::vector<std::string> ReadKeys(std::string_view section) const;
  std::vector<std::string> ReadSections() const;

  // Changes in memory; nullopt removes the key.
  void WriteString(std::string_view section, std::string_view key,
                   std::optional<std::string_view> value);
  void DeleteSection(std::string_view section);

  // Writes the file when something changed (atomically: a temporary file
  // renamed over it). True when written or nothing needed writing; after a
  // failure the file is as it was and the changes stay pending.
  bool Save();

 private:
  std::string file_;
  std::vector<std::string> lines_;  // without line ends
  std::string eol_ = "\n";
  bool finalEol_ = true;
  bool exists_ = false;
  bool refused_ = false;  // something is there that is no readable settings file
  bool dirty_ = false;
  // Where the section written last lies (header line, first and end line;
  // begin is npos while the section is missing).
  struct WriteSection {
    std::string name;
    std::size_t header = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool valid = false;
  };
  WriteSection writeSection_;
};

// While one is open on a thread, the read functions above (ProfileReadString,
// ProfileReadInt, ProfileReadKeys, ProfileReadSections) on that thread read a
// file once and answer later reads from that reading while the file stays
// as it was (its modification time, size and identity, looked at on every
// read) and nothing was written through this layer: for runs of many reads
// of a few files (the start-up reads its settings file some hundred times).
// Scopes nest; the outermost one holds the readings.
class ProfileReadScope {
 public:
  ProfileReadScope();
  ~ProfileReadScope();
  ProfileReadScope(const ProfileReadScope&) = delete;
  ProfileReadScope& operator=(const ProfileReadScope&) = delete;

 private:
  bool outermost_ = false;
};

// One settings file read once into an index of its values, for files that
// are only read and looked up often (the command name files). The same
// rules as ProfileFile: sections and keys without regard to case, only the
// first section of a name and the first key of a name in it count, blanks
// and one pair of enclosing quotes removed from a value.
class ProfileIndex {
 public:
  // Reads the file in one pass; a missing or unreadable file gives an empty index.
  explicit ProfileIndex(const std::string& file);

  bool Exists() const { return exists_; }
  // The value of the key (uncut), or nullopt when the section or key is missing.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
  // The key's number as ProfileReadInt reads it; `def` when missing or empty.
  int GetInt(std::string_view section, std::string_view key, int def) const;
  bool HasSection(std::string_view section) const;

 private:
  // Lookups by a string_view of the folded key, so that a lookup builds no string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> values_;  // folded "section\nkey" -> value
  std::unordered_set<std::string> sections_;  // folded names
  bool exists_ = false;
};

// The index of a file shared by all its readers: read on first use, and read
// again only when the file has changed (its modification time, size or
// identity) or has come or gone. The file is looked at again at most once a
// second, and at the next call after a write through this layer or
// RefreshSharedProfileIndexes. Safe to call from several threads.
std::shared_ptr<const ProfileIndex> SharedProfileIndex(const std::string& file);

// When a shared index was last looked at, so that a caller keeping indexes
// of its own (a chain of files read one after another) keeps them exactly
// as long as SharedProfileIndex would give them again without looking.
struct SharedIndexCheck {
  std::chrono::steady_clock::time_point checkedAt;
  std::uint64_t generation = 0;
};
std::shared_ptr<const ProfileIndex> SharedProfileIndex(const std::string& file, SharedIndexCheck& check);
// Whether an index checked at `check` would still be given without looking.
bool SharedIndexStillCurrent(const SharedIndexCheck& check);

// Makes every shared index look at its file again at its next use (after a
// file was written by other means).
void RefreshSharedProfileIndexes();

}  // namespace platform
