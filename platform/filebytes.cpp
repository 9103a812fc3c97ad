#include "platform/filebytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "platform/inputfile.h"

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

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
  const InputFile file = InputFile::Open(path);
  if (!file.IsOpen()) return false;
  const auto size = static_cast<std::size_t>(file.Size());
  if (size == 0) return true;
  // Whole small pages from a huge page's boundary: huge pages hold the file
  // but for its last part, which takes small ones, so no more memory is
  // taken than the file needs.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t capacity = (size + page - 1) / page * page;
  void* memory = ::mmap(nullptr, capacity + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(memory, aligned - start);
  if (const std::size_t after = start + kHugePage - aligned; after > 0)
    ::munmap(reinterpret_cast<void*>(aligned + capacity), after);
  m_mapped = reinterpret_cast<char*>(aligned);
  m_capacity = capacity;
  ::madvise(m_mapped, capacity, MADV_HUGEPAGE);  // a hint: without huge pages the read still works
  m_size = size;
  if (!file.ReadAt(0, m_mapped, size)) {
    Release();
    return false;
  }
  return true;
}

}  // namespace platform
