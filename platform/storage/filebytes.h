#pragma once
// A whole file's bytes for readers that go over them more than once. A
// large file is read through a read-only mapping of it, not copied: its
// pages come from the page cache as the reader gets to them, and a reader
// that stops early leaves the rest unread. Where the system gives no
// mapping, the file is copied onto huge pages, as few faults as it can be.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/filemapping.h"

namespace platform {

class InputFile;

class FileBytes {
 public:
  FileBytes();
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
  std::string_view View() const;
  // Whether the bytes read are the file's: false once the mapped file was
  // cut or written by another program since it was read (a cut page reads
  // as zeros). A reader of the bytes asks when it is done and fails as for
  // a file it could not read.
  bool Intact() const;

 private:
  void Release();
  std::unique_ptr<InputFile> m_file;  // kept open while mapped, to tell a change
  FileMapping m_fileMapping;
  char* m_copy = nullptr;  // an anonymous mapping of m_capacity bytes
  std::size_t m_capacity = 0;
  std::size_t m_size = 0;  // of the copy or of the small file's bytes
  // A small file's bytes, read into room never zeroed first.
  std::unique_ptr<char[]> m_small;
  std::string m_text;
};

}  // namespace platform
