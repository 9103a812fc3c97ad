#pragma once
// A read-only mapping of a regular file, read in place of a copy: its pages
// come from the page cache as they are read. Another program may shrink the
// file while it is mapped; a read past the new end would then raise SIGBUS
// and end the program. Here such a page reads as zeros instead and the
// mapping counts as lost, and the reader asks Lost() when it is done so that
// it fails as for a file that could not be read.
#include <cstddef>

namespace platform {

class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping();
  FileMapping(FileMapping&& other) noexcept;
  FileMapping& operator=(FileMapping&& other) noexcept;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps the first `size` bytes (more than 0) of the open file `fd`; an
  // empty mapping when the system refuses (the caller reads it instead).
  static FileMapping Map(int fd, std::size_t size);

  explicit operator bool() const { return m_data != nullptr; }
  const char* Data() const { return m_data; }
  std::size_t Size() const { return m_size; }
  // Whether a page was lost because the file shrank under the mapping.
  bool Lost() const;

 private:
  void Unmap();
  char* m_data = nullptr;
  std::size_t m_size = 0;
  int m_slot = -1;  // its place among the guarded mappings
};

}  // namespace platform
