#pragma once
// The state of a file on disk as the program keeps track of it: the stamp
// that tells whether another program replaced or changed a file, and the
// clean-up of the temporaries a killed save left beside a file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// What tells one state of a file from another: which file the name leads
// to (device and inode) and its modification time and size. A program that
// renames another file over it or writes into it changes the stamp.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modifiedNs = 0;  // since the epoch
  std::uint64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file the path names now (exists false when it names none).
FileStamp StampOfFile(const std::string& path);

// The names of the temporaries CreateTempBeside (system/paths.h) makes for
// a file: its name, ".~", eight hex digits, ".tmp". The file is locked
// while it is open: the lock says it is still being written.
inline constexpr char kTempNameMark[] = ".~";
inline constexpr char kTempNameEnding[] = ".tmp";
inline constexpr std::size_t kTempNameDigits = 8;

// Removes the temporaries made for `path` that nobody writes any more (those
// of a save that was killed): regular files of the user's own, of exactly
// that name form, that no open file locks. The number removed.
int RemoveStaleTempsBeside(const std::string& path);

}  // namespace platform
