#include "platform/filebytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Closes the descriptor when the read ends, however it ends.
struct FileDescriptor {
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int fd;
};

}  // namespace

FileBytes::~FileBytes() { Release(); }

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_mapped(std::exchange(other.m_mapped, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_size(std::exchange(other.m_size, 0)), m_text(std::move(other.m_text)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    Release();
    m_mapped = std::exchange(other.m_mapped, nullptr);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_size = std::exchange(other.m_size, 0);
    m_text = std::move(other.m_text);
  }
  return *this;
}

void FileBytes::Release() {
  if (m_mapped) ::munmap(m_mapped, m_capacity);
  m_mapped = nullptr;
  m_capacity = m_size = 0;
  m_text.clear();
}

void FileBytes::Take(std::string text) {
  Release();
  m_text = std::move(text);
}

bool FileBytes::Read(const std::string& path) {
  Release();
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) return true;
  // Whole huge pages, one byte more than the file so that a file that
  // grew since is seen to have grown.
  const std::size_t capacity = (size + kHugePage) / kHugePage * kHugePage;
  void* memory = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  ::madvise(memory, capacity, MADV_HUGEPAGE);  // a hint: without huge pages the read still works
  m_mapped = static_cast<char*>(memory);
  m_capacity = capacity;
  std::size_t got = 0;
  while (got < capacity) {
    const ssize_t n = ::read(file.fd, m_mapped + got, capacity - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Release();
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file that changed length while it was read is taken as far as it
  // was read, as a stream reader would; a cut file fails its reader.
  m_size = got;
  return true;
}

}  // namespace platform
