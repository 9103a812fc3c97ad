#pragma once
// A file written as one stream beside its target under a fresh name and
// renamed over the target only when it is whole. Until Commit the old file
// stays as it was under its name; a file that is not committed (a cancel, a
// failed write, an early return) is removed when the object ends. The new
// file takes the old file's permissions, or those a new file of the user's
// gets.
//
// A large file that a commit replaces is freed by the system on a thread
// of its own after the rename (FinishReplacedFileReleases waits for that).
//
// Writes go through a buffer of the object's own; the first failed write
// (a full disk, a lost device) is kept, later writes do nothing, and
// Commit refuses.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the new file beside `path`; false (ErrorText says why) when the
  // folder takes no new file or `path` names a folder.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }

  void Write(const void* data, std::size_t size);
  void Put(std::string_view text) { Write(text.data(), text.size()); }
  void PutByte(std::uint8_t value) {
    if (m_buffer.size() < kBufferBytes) {
      m_buffer.push_back(value);
    } else {
      Write(&value, 1);
    }
  }
  void PutLe16(std::uint16_t value);
  void PutLe32(std::uint32_t value);
  // Bytes written so far.
  std::uint64_t Size() const { return m_written + m_buffer.size(); }
  // Writes over bytes already written (a header whose sizes are known only
  // at the end); the range must lie inside what was written.
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size);

  bool Failed() const { return !m_error.empty(); }
  // Why opening or writing failed ("" while all went well).
  const std::string& ErrorText() const { return m_error; }

  // Flushes, syncs, gives the permissions and renames the file over the
  // target. False when anything failed: then the new file is gone and the
  // target is as it was.
  bool Commit();
  // Removes the new file; the target stays as it was.
  void Discard();

  const std::string& TargetPath() const { return m_target; }
  const std::string& NewPath() const { return m_newPath; }

 private:
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
  static constexpr std::size_t kStraightBytes = std::size_t{32} << 10;
  bool Flush();
  void Fail(const char* what, int error);
  void Close();

  int m_fd = -1;
  std::string m_target;
  std::string m_newPath;
  std::vector<std::uint8_t> m_buffer;
  std::uint64_t m_written = 0;
  std::string m_error;
};

// Waits until every old file that commits replaced has been let go.
void FinishReplacedFileReleases();

}  // namespace platform
