#pragma once
// A fresh folder for one test, removed with everything in it at the end.

#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Full path of a file in the folder.
  std::string File(std::string_view name) const;
  // Writes a file in the folder (making the folders its name has) and
  // returns its path.
  std::string Write(std::string_view name, std::string_view content) const;

 private:
  std::string path_;
};

// Whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace testsupport
