#pragma once
// Files opened for reading only. Every file taken from outside is opened
// through here: it must be a regular file (a named pipe, a device or a
// folder is refused without blocking), and reads are bounded by the size it
// had when it was opened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/filemapping.h"

namespace platform {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  enum class Status { kOk, kNotFound, kNotRegular, kIo };

  // Opens `path` when it is a regular file.
  static InputFile Open(const std::string& path, Status* status = nullptr);

  bool IsOpen() const { return fd_ >= 0; }
  // The size when the file was opened.
  std::uint64_t Size() const { return size_; }
  // Reads [offset, offset + count) into `out`: false when the range lies
  // past the size or the file could not be read (it shrank, a read error).
  bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const;
  // Up to `count` bytes from the start (fewer when the file is shorter).
  std::size_t ReadHead(void* out, std::size_t count) const;
  // A read-only mapping of the file's bytes as of its size when opened
  // (empty for an empty file or when the system refuses one).
  FileMapping Map() const;
  // Whether the file is still as when it was opened: the same size and the
  // same time of its last write (another program wrote or cut it since).
  bool Unchanged() const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::int64_t modifiedSeconds_ = 0;  // the time of the last write when opened
  long modifiedNanoseconds_ = 0;
};

// The whole of a regular file of at most `maxBytes` bytes; false for any
// other file, a larger one or a read error.
bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& out);

}  // namespace platform
