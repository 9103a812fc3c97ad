#include "platform/storage/filebytes.h"

#include <utility>

#include "platform/storage/inputfile.h"
#include "platform/memory/memory.h"

namespace platform {

namespace {
constexpr std::size_t kSmallFileBytes = 64 * 1024;
}  // namespace

FileBytes::FileBytes() = default;
FileBytes::~FileBytes() { Release(); }

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_file(std::move(other.m_file)), m_fileMapping(std::move(other.m_fileMapping)),
      m_copy(std::exchange(other.m_copy, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_size(std::exchange(other.m_size, 0)), m_small(std::move(other.m_small)), m_text(std::move(other.m_text)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    Release();
    m_file = std::move(other.m_file);
    m_fileMapping = std::move(other.m_fileMapping);
    m_copy = std::exchange(other.m_copy, nullptr);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_size = std::exchange(other.m_size, 0);
    m_small = std::move(other.m_small);
    m_text = std::move(other.m_text);
  }
  return *this;
}

void FileBytes::Release() {
  m_fileMapping = FileMapping();
  m_file.reset();
  UnmapPageMemory(m_copy, m_capacity);
  m_copy = nullptr;
  m_capacity = m_size = 0;
  m_small.reset();
  m_text.clear();
}

std::string_view FileBytes::View() const {
  if (m_fileMapping) return std::string_view(m_fileMapping.Data(), m_fileMapping.Size());
  if (m_copy) return std::string_view(m_copy, m_size);
  if (m_small) return std::string_view(m_small.get(), m_size);
  return m_text;
}

bool FileBytes::Intact() const { return !m_fileMapping || (!m_fileMapping.Lost() && m_file->Unchanged()); }

void FileBytes::Take(std::string text) {
  Release();
  m_text = std::move(text);
}

bool FileBytes::Read(const std::string& path) {
  Release();
  auto file = std::make_unique<InputFile>(InputFile::Open(path));
  if (!file->IsOpen()) return false;
  const auto size = static_cast<std::size_t>(file->Size());
  if (size == 0) return true;
  // A small file (a settings file, a key table) goes into the string: a
  // mapping of its own would cost more in faults and unmapping than its read.
  if (size <= kSmallFileBytes) {
    m_small = std::make_unique_for_overwrite<char[]>(size);
    if (!file->ReadAt(0, m_small.get(), size)) {
      Release();
      return false;
    }
    m_size = size;
    return true;
  }
  m_fileMapping = file->Map();
  if (m_fileMapping) {
    m_file = std::move(file);
    return true;
  }
  // Large pages hold the copy (all but its last part), so taking it costs
  // few faults, and no more memory is taken than the file needs.
  m_copy = MapLargePageMemory(size, m_capacity);
  if (!m_copy) return false;
  m_size = size;
  if (!file->ReadAt(0, m_copy, size)) {
    Release();
    return false;
  }
  return true;
}

}  // namespace platform
