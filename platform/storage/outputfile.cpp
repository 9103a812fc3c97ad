/*
 * Streams bytes into a temporary file beside the target and puts it in the target's place by a
 * rename. Open creates the temporary, Write collects small pieces in m_buffer, Flush moves them to
 * the descriptor, and Commit syncs, closes and renames. m_written counts the bytes in the file and
 * m_buffer holds those that follow, so the two together give the stream position. The first error
 * stays in m_error and turns later writes away. A non-empty m_newPath means a temporary still has
 * to be renamed or removed.
 */
#include "platform/storage/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/system/paths.h"

namespace platform {

namespace {

// A replaced file at least this large is let go on a thread of its own: the
// kernel frees its pages when its last reference goes, which would otherwise
// be the rename, and hold up the save by milliseconds per ten megabytes.
constexpr off_t kReleaseBesideBytes = off_t{8} << 20;

// The descriptors of replaced files still to be closed. Never destroyed: a
// closer may still run while the program ends.
class ReplacedFiles {
 public:
  static ReplacedFiles& Get() {
    static ReplacedFiles* files = new ReplacedFiles;
    return *files;
  }
  void Release(int fd) {
    {
      // Counted before the thread starts, so a Wait that follows Release cannot see zero while the
      // close is still to come.
      const std::lock_guard lock(mutex_);
      ++pending_;
    }
    try {
      std::thread([this, fd] { Close(fd); }).detach();
    } catch (const std::system_error&) {
      // Without a thread the close is done here; the count still falls, so Wait does not hang.
      Close(fd);
    }
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    closed_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  // The slow close runs outside the lock, so other releases are not held up by it.
  void Close(int fd) {
    ::close(fd);
    {
      const std::lock_guard lock(mutex_);
      --pending_;
    }
    closed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable closed_;
  int pending_ = 0;
};

// Writes all the bytes; the error number of the first failure, else 0.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Taken as a full disk, since a loop that retried a write of nothing might not end.
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// pwrite leaves the descriptor's position alone, so the next WriteAll still appends at the end of
// the stream.
int WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_target(std::move(other.m_target)),
      m_newPath(std::move(other.m_newPath)),
      m_buffer(std::move(other.m_buffer)),
      m_written(std::exchange(other.m_written, 0)),
      m_error(std::move(other.m_error)) {
  // A moved-from string may keep its text; left there, the other object's Discard would remove the
  // file this one now owns.
  other.m_newPath.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Discard();
    m_fd = std::exchange(other.m_fd, -1);
    m_target = std::move(other.m_target);
    m_newPath = std::move(other.m_newPath);
    other.m_newPath.clear();
    m_buffer = std::move(other.m_buffer);
    m_written = std::exchange(other.m_written, 0);
    m_error = std::move(other.m_error);
  }
  return *this;
}

void OutputFile::Fail(const char* what, int error) {
  if (!m_error.empty()) return;
  m_error = std::string(what) + " " + m_target + ": " + std::strerror(error != 0 ? error : EIO);
}

bool OutputFile::Open(const std::string& path) {
  Discard();
  m_error.clear();
  m_target = path;
  m_written = 0;
  m_buffer.clear();
  struct stat st {};
  if (path.empty() || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    Fail("cannot write", EISDIR);
    return false;
  }
  m_fd = CreateTempBeside(path, m_newPath);
  if (m_fd < 0) {
    // errno is saved before another call can change it. The name is cleared because it may be one
    // that another file holds, which Discard would then delete.
    const int error = errno;
    m_newPath.clear();
    Fail("cannot write", error);
    return false;
  }
  m_buffer.reserve(kBufferBytes);
  return true;
}

bool OutputFile::Flush() {
  if (m_fd < 0 || !m_error.empty()) return false;
  if (m_buffer.empty()) return true;
  if (const int error = WriteAll(m_fd, m_buffer.data(), m_buffer.size()); error != 0) {
    Fail("cannot write", error);
    return false;
  }
  m_written += m_buffer.size();
  m_buffer.clear();
  return true;
}

void OutputFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0 || !m_error.empty() || size == 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // A writer's own block (a text writer's buffer) goes to the file as it
  // is when nothing waits before it: no second copy.
  if (m_buffer.empty() && size >= kStraightBytes) {
    if (const int error = WriteAll(m_fd, bytes, size); error != 0) {
      Fail("cannot write", error);
      return;
    }
    m_written += size;
    return;
  }
  if (m_buffer.size() + size <= kBufferBytes) {
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return;
  }
  // With 1,000,000 bytes waiting, 100,000 more would pass the 1,048,576 limit, so the waiting
  // bytes go out first to keep the order; the new piece then starts the emptied buffer.
  if (!Flush()) return;
  if (size < kBufferBytes) {
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return;
  }
  // Large pieces go straight to the file.
  if (const int error = WriteAll(m_fd, bytes, size); error != 0) {
    Fail("cannot write", error);
    return;
  }
  m_written += size;
}

void OutputFile::PutLe16(std::uint16_t value) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
  Write(b, 2);
}

void OutputFile::PutLe32(std::uint32_t value) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                             static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>(value >> 24)};
  Write(b, 4);
}

void OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (m_fd < 0 || !m_error.empty()) return;
  if (offset + size > Size()) {
    Fail("cannot write", EINVAL);
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The part still in the buffer is changed there, the rest in the file.
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t at = offset + i;
    // With m_written 100, offset 90 and size 20, bytes 10 to 19 of the piece land in m_buffer[0]
    // to m_buffer[9], and the first 10 are written to the file at 90.
    if (at >= m_written) m_buffer[static_cast<std::size_t>(at - m_written)] = bytes[i];
  }
  if (offset < m_written) {
    const std::size_t inFile = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_written - offset));
    if (const int error = WriteAllAt(m_fd, bytes, inFile, offset); error != 0) Fail("cannot write", error);
  }
}

void OutputFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool OutputFile::Commit() {
  if (m_fd < 0) return false;
  // Flush also fails on an error kept from an earlier Write, so a broken stream is not renamed.
  bool ok = Flush();
  int replaced = -1;
  if (ok) {
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      ::fchmod(m_fd, st.st_mode & 07777);
      // Held past the rename, so that a large old file is freed elsewhere.
      if (st.st_size >= kReleaseBesideBytes) replaced = ::open(m_target.c_str(), O_RDONLY | O_CLOEXEC);
    }
    // Synced before the rename, so that a crash soon after does not leave the target's name on
    // data that had not reached the disk.
    if (::fsync(m_fd) != 0) {
      Fail("cannot write", errno);
      ok = false;
    }
  }
  // close can report a late write error, so its result counts too and the rename waits for it.
  const int closed = ::close(m_fd);
  m_fd = -1;
  if (ok && closed != 0) {
    Fail("cannot write", errno);
    ok = false;
  }
  if (ok && std::rename(m_newPath.c_str(), m_target.c_str()) != 0) {
    Fail("cannot replace", errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(m_newPath.c_str());
  }
  if (replaced >= 0) {
    if (ok) {
      ReplacedFiles::Get().Release(replaced);
    } else {
      ::close(replaced);
    }
  }
  // With no name left, the destructor's Discard has nothing to unlink.
  m_newPath.clear();
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  return ok;
}

// Leaves m_error alone, so ErrorText still tells the reason afterwards; Open resets it.
void OutputFile::Discard() {
  Close();
  if (!m_newPath.empty()) ::unlink(m_newPath.c_str());
  m_newPath.clear();
  m_buffer.clear();
}

void FinishReplacedFileReleases() { ReplacedFiles::Get().Wait(); }

}  // namespace platform
