/*
 * Opens a regular file for reading and keeps its descriptor together with the size and last-write
 * time found at that moment. Open fills those fields, ReadAt checks requests against the recorded
 * size, and ReadHead, Map and ReadSmallFile build on the same size. Unchanged compares a fresh
 * fstat with the record. The object owns the descriptor and closes it when it ends.
 */
#include "platform/storage/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

namespace platform {

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with descriptor -1, so its destructor closes nothing and the file has one
// owner.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)),
      modifiedSeconds_(other.modifiedSeconds_), modifiedNanoseconds_(other.modifiedNanoseconds_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
    modifiedSeconds_ = other.modifiedSeconds_;
    modifiedNanoseconds_ = other.modifiedNanoseconds_;
  }
  return *this;
}

InputFile InputFile::Open(const std::string& path, Status* status) {
  auto report = [status](Status s) {
    if (status) *status = s;
    return InputFile();
  };
  // Without O_NONBLOCK opening a named pipe waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return report((errno == ENOENT || errno == ENOTDIR) ? Status::kNotFound : Status::kIo);
  struct stat st {};
  // The check asks the opened descriptor, so it speaks of the very file that will be read, even if
  // the name has come to lead elsewhere.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    const bool regular = S_ISREG(st.st_mode);
    ::close(fd);
    return report(regular ? Status::kIo : Status::kNotRegular);
  }
  InputFile file;
  file.fd_ = fd;
  file.size_ = static_cast<std::uint64_t>(st.st_size);
  file.modifiedSeconds_ = st.st_mtim.tv_sec;
  file.modifiedNanoseconds_ = st.st_mtim.tv_nsec;
  if (status) *status = Status::kOk;
  return file;
}

bool InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t count) const {
  // Subtracting once offset <= size_ is known cannot wrap, whereas offset + count could. With size
  // 100 and offset 90, count 10 passes and count 20 fails.
  if (fd_ < 0 || offset > size_ || count > size_ - offset) return false;
  auto* p = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, p + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the end came early because the file shrank; part of `out` may already be
    // overwritten then.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::size_t InputFile::ReadHead(void* out, std::size_t count) const {
  const std::size_t n = count < size_ ? count : static_cast<std::size_t>(size_);
  return ReadAt(0, out, n) ? n : 0;
}

FileMapping InputFile::Map() const {
  if (fd_ < 0 || size_ == 0 || size_ > SIZE_MAX) return FileMapping();
  return FileMapping::Map(fd_, static_cast<std::size_t>(size_));
}

bool InputFile::Unchanged() const {
  struct stat st {};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) == size_ &&
         st.st_mtim.tv_sec == modifiedSeconds_ && st.st_mtim.tv_nsec == modifiedNanoseconds_;
}

bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  // Cleared first, so a false return leaves `out` empty.
  out.clear();
  const InputFile file = InputFile::Open(path);
  if (!file.IsOpen() || file.Size() > maxBytes) return false;
  try {
    out.resize(static_cast<std::size_t>(file.Size()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!file.ReadAt(0, out.data(), out.size())) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace platform
