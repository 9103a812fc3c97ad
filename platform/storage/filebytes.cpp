#include "platform/storage/filebytes.h"

#include <utility>

#include "platform/storage/inputfile.h"
#include "platform/memory/memory.h"

namespace platform {

namespace {
constexpr std::size_t kSmallFileBytes = 64 * 1024;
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
  UnmapPageMemory(m_mapped, m_capacity);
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
  // A small file (a settings file, a key table) goes into the string: a
  // mapping of its own would cost more in faults and unmapping than its read.
  if (size <= kSmallFileBytes) {
    m_text.resize(size);
    if (!file.ReadAt(0, m_text.data(), size)) {
      Release();
      return false;
    }
    return true;
  }
  // Large pages hold the file (all but its last part), so taking it costs
  // few faults, and no more memory is taken than the file needs.
  m_mapped = MapLargePageMemory(size, m_capacity);
  if (!m_mapped) return false;
  m_size = size;
  if (!file.ReadAt(0, m_mapped, size)) {
    Release();
    return false;
  }
  return true;
}

}  // namespace platform
