// Settings files that are no settings files: pipes, devices, huge files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/system/profile.h"
#include "support/tempdir.h"

namespace {

constexpr off_t kHugeSettingsFile = off_t{1} << 30;  // far past any settings file

TEST(ProfileHostile, PipesDevicesAndHugeFilesGiveDefaultsAndAreNotReplaced) {
  testsupport::TempDir dir;
  const std::string pipe = dir.File("HALV97.INI");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = dir.Write("huge.ini", "[S]\nK=5\n");
  ASSERT_EQ(::truncate(huge.c_str(), kHugeSettingsFile), 0);

  // Reading a pipe without the check waits for a writer, and /dev/zero
  // never ends: a fault here hangs the test or exhausts memory.
  for (const std::string& path : {pipe, std::string("/dev/zero"), huge, dir.path()}) {
    SCOPED_TRACE(path);
    platform::ProfileFile file(path);
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(file.ReadInt("S", "K", 42), 42);
    EXPECT_EQ(platform::ProfileReadString("S", "K", "dflt", path), "dflt");
  }
  // Writing leaves what is there alone.
  EXPECT_FALSE(platform::ProfileWriteString("S", "K", "1", pipe));
  EXPECT_FALSE(platform::ProfileWriteString("S", "K", "1", huge));
  struct stat st {};
  ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat(huge.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kHugeSettingsFile);

  // A missing file is still made by the first write.
  const std::string fresh = dir.File("fresh.ini");
  EXPECT_TRUE(platform::ProfileWriteString("S", "K", "7", fresh));
  EXPECT_EQ(platform::ProfileReadInt("S", "K", 0, fresh), 7);
}

}  // namespace
