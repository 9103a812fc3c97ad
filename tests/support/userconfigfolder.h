#pragma once
// Points the user's configuration folder ($XDG_CONFIG_HOME) somewhere of a
// test's own for the test's lifetime, so that settings the program moves
// there never reach the real one.

#include <cstdlib>
#include <optional>
#include <string>

#include "support/tempdir.h"

namespace testsupport {

class ScopedUserConfigFolder {
 public:
  // A fresh folder of its own.
  ScopedUserConfigFolder() : ScopedUserConfigFolder(std::string()) {}
  // The given folder (it need not exist, or be creatable).
  explicit ScopedUserConfigFolder(const std::string& folder) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous_ = old;
    path_ = folder.empty() ? own_.path() : folder;
    ::setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
  }
  ~ScopedUserConfigFolder() {
    if (previous_) ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
  ScopedUserConfigFolder(const ScopedUserConfigFolder&) = delete;
  ScopedUserConfigFolder& operator=(const ScopedUserConfigFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  TempDir own_;
  std::string path_;
  std::optional<std::string> previous_;
};

}  // namespace testsupport
