/*
 * Takes a file's identity, modification time and size as a stamp, and clears temporaries left
 * beside a file. The cleanup scans the file's folder, picks entries by name alone, then opens each
 * match and checks the opened file before unlinking it.
 */
#include "platform/storage/filestate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform {

namespace {

// Whether `entry` is the name of a temporary CreateTempBeside makes for a
// file named `base`: the name, ".~", eight hex digits, ".tmp".
bool IsTempNameOf(std::string_view entry, std::string_view base) {
  // sizeof counts the closing NUL, hence the 1 taken off each.
  const std::size_t mark = sizeof kTempNameMark - 1, ending = sizeof kTempNameEnding - 1;
  // The exact length keeps every substr below in range: a 4-character base needs 4 + 2 + 8 + 4 =
  // 18.
  if (entry.size() != base.size() + mark + kTempNameDigits + ending) return false;
  if (entry.substr(0, base.size()) != base || entry.substr(base.size(), mark) != kTempNameMark) return false;
  const std::string_view digits = entry.substr(base.size() + mark, kTempNameDigits);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return false;
  return entry.substr(entry.size() - ending) == kTempNameEnding;
}

}  // namespace

FileStamp StampOfFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so the stamp describes the target.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  // Widened before multiplying: 2 s and 5 ns give 2000000005.
  stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  return stamp;
}

int RemoveStaleTempsBeside(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // The max keeps the root: "/a" gives "/", not an empty folder name.
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, std::max<std::size_t>(slash, 1));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempNameOf(entry->d_name, base)) continue;
    const std::string name = folder + "/" + entry->d_name;
    // O_NOFOLLOW makes a symbolic link fail here, and O_NONBLOCK keeps a pipe without a writer
    // from stalling the scan.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // Only a regular file of the user's own that no writer holds.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(name.c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace platform
