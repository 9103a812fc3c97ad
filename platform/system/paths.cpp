/*
 * Finds the program's folder and its data, tests and lists files, and writes files by replacement.
 * CreateTempBeside is the base of the writing side: OutputFile builds on it, ReplaceFileContents
 * goes through OutputFile, and CanReplaceFile uses it as a trial. ListFolder filters names with
 * WildcardMatch before it asks the system about a match.
 */
#include "platform/system/paths.h"

#include "platform/storage/filestate.h"
#include "platform/storage/outputfile.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

namespace platform {

std::string ProgramPath() {
  // Read once: the running program's file does not change during the run,
  // and the name lookups ask for its folder often.
  static const std::string path = [] {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no ending zero, so the length it returns marks the end; a failure gives an
    // empty path.
    return n <= 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
  }();
  return path;
}

std::string ProgramFolder() {
  std::string p = ProgramPath();
  std::size_t slash = p.find_last_of('/');
  // An empty ProgramPath has no slash and gives the current folder; "/app" gives "/" and
  // "/usr/bin/app" gives "/usr/bin".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : p.substr(0, slash);
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), R_OK) == 0;
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || eq(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // Goes back to the last star and lets it take one more character. For "*.txt" and
      // "a.txt.txt" the first ".txt" uses up the pattern with name left over, so the star grows
      // from "a" to "a.txt" and the match succeeds.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<DirEntry> ListFolder(const std::string& folder, std::string_view pattern) {
  std::vector<DirEntry> out;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (!WildcardMatch(pattern, name)) continue;
    std::string full = folder + kPathSeparator + name;
    struct stat st {};
    // stat follows links, so a link is listed as what it leads to and a dangling one is left out.
    if (::stat(full.c_str(), &st) != 0) continue;
    unsigned attr = 0;
    if (S_ISDIR(st.st_mode)) {
      attr |= kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      attr |= kAttrArchive;
      if (::access(full.c_str(), W_OK) != 0) attr |= kAttrReadOnly;
    } else {
      continue;  // devices, pipes and sockets are never listed
    }
    if (name.size() > 1 && name[0] == '.' && name != "..") attr |= kAttrHidden;
    out.push_back({name, attr});
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

int CreateTempBeside(const std::string& path, std::string& tmpName) {
  std::random_device rd;
  for (int attempt = 0; attempt < 32; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%s%08x%s", kTempNameMark, static_cast<unsigned>(rd()), kTempNameEnding);
    tmpName = path + suffix;
    const int fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The lock lasts as long as the file is open: it tells the clean-up
      // of stale temporaries that this one is still being written.
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    // A taken name is worth another try with new digits; other errors end the loop with errno set
    // for the caller.
    if (errno != EEXIST) return fd;
  }
  return -1;
}

bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size) {
  OutputFile out;
  if (!out.Open(path)) return false;
  // A failed Write needs no check here, since Commit returns false after one.
  out.Write(data, size);
  return out.Commit();
}

bool CanReplaceFile(const std::string& path) {
  if (path.empty() || FolderExists(path)) return false;
  std::string tmp;
  // Tried for real, because what counts is whether the folder takes a new file, not the old file's
  // own permissions.
  const int fd = CreateTempBeside(path, tmp);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(tmp.c_str());
  return true;
}

std::string InstalledDataFolder(std::string_view programFolder) {
  std::string folder(programFolder);
  while (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
  // "/opt/app/bin" gives the prefix "/opt/app"; a bare "bin" has no separator and gives ".".
  const std::size_t slash = folder.find_last_of("/\\");
  const std::string prefix = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  return prefix + kPathSeparator + kInstalledDataFolder;
}

}  // namespace platform
