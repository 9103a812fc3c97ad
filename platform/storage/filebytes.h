#pragma once
// A whole file's bytes in memory for readers that go over them more than
// once. Large files land on huge pages where the system gives them: taking
// tens of megabytes a 4 KiB page at a time costs more than reading them.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // Reads a regular file whole (through InputFile: a pipe, device or folder
  // is refused without blocking); false and no bytes when it cannot be read.
  bool Read(const std::string& path);
  // Holds text made elsewhere instead.
  void Take(std::string text);
  std::string_view View() const { return m_mapped ? std::string_view(m_mapped, m_size) : std::string_view(m_text); }

 private:
  void Release();
  char* m_mapped = nullptr;  // an anonymous mapping of m_capacity bytes
  std::size_t m_capacity = 0;
  std::size_t m_size = 0;
  std::string m_text;
};

}  // namespace platform
