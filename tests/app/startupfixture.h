#pragma once
// Helpers of the start-up tests: environment variables set for one test,
// and a program folder of its own with the per-user folders beside it.

#include <cstdlib>
#include <optional>
#include <string>

#include "support/tempdir.h"

namespace startuptest {

// Sets an environment variable for a scope and restores it afterwards.
class ScopedEnv {
 public:
  // Without a value the variable is unset for the scope.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ScopedEnv(const char* name, const char* value) : ScopedEnv(name, std::optional<std::string>(value)) {}
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A temporary program folder (with the hatch pattern file start-up needs)
// and the user's configuration and data folders pointed into it.
struct ProgramSandbox {
  ProgramSandbox()
      : configEnv("XDG_CONFIG_HOME", root.File("config")), dataEnv("XDG_DATA_HOME", root.File("data")) {
    root.Write("HVHATCH.SYS", "");
  }
  std::string Folder() const { return root.path(); }
  // The per-user store of an application title.
  std::string UserStore(const std::string& title = "Halvorine") const {
    return root.File("config") + "/Tessaloom/" + title + ".ini";
  }

  testsupport::TempDir root;
  ScopedEnv configEnv;
  ScopedEnv dataEnv;
};

}  // namespace startuptest
