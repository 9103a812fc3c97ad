/*
 * Makes a uniquely named folder under the system's temporary path, builds file paths inside it by
 * plain joining, and deletes the tree on destruction.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "halv-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs a writable string; templ then holds the
  // real path.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing from the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::Write(std::string_view name, std::string_view content) const {
  std::string p = File(name);
  // A name with folders ("config/x.ini") gets them made first.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(p).parent_path(), ec);
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // An unopened or empty file inserts nothing, which leaves the result "".
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testsupport
