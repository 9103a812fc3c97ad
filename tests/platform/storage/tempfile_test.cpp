// Temporary files of the user's own: a private folder, new files no one
// else can read.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/storage/tempfile.h"
#include "support/tempdir.h"

namespace {

// Sets an environment variable for the scope.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the string literals
  // passed here do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string before setenv, since a later setenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // An empty saved_ means the variable was not set at all, which differs from set to an empty
    // text, so it is unset again.
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Uses lstat, so a symbolic link would show its own mode and not that of its target. The mask
// leaves only the permission bits.
mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(UserTemporaryFile, NewFilesInThePrivateRuntimeFolderForTheOwnerOnly) {
  testsupport::TempDir runtime;
  // Set explicitly so that the test does not depend on the mode the folder was made with.
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  EXPECT_EQ(platform::UserTemporaryFolder(), runtime.path());
  const std::string a = platform::CreateUserTemporaryFile("layout", ".HVV");
  const std::string b = platform::CreateUserTemporaryFile("layout", ".HVV");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(std::filesystem::path(a).parent_path(), runtime.path());
  EXPECT_EQ(std::filesystem::path(a).extension(), ".HVV");
  EXPECT_TRUE(std::filesystem::exists(a)) << "the file stays for its caller";
  EXPECT_EQ(Mode(a), 0600u);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

TEST(UserTemporaryFile, AFolderOthersMayEnterIsNotUsed) {
  testsupport::TempDir runtime;
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0777), 0);
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  const std::string folder = platform::UserTemporaryFolder();
  EXPECT_NE(folder, runtime.path());
  // No folder at all is an accepted answer; one that is given must be closed to others.
  if (!folder.empty()) {
    EXPECT_EQ(Mode(folder), 0700u);
  }
  const std::string made = platform::CreateUserTemporaryFile("layout", ".HVV");
  // The folder used here is not the test's own, so the file has to be removed by hand.
  if (!made.empty()) {
    EXPECT_EQ(std::filesystem::path(made).parent_path(), folder);
    std::filesystem::remove(made);
  }
}

}  // namespace
