/*
 * Answers questions about the file system: where the running program lives, whether a path is a
 * readable file or a folder, and which entries of a folder match a pattern. Failures come back as
 * empty or false results rather than errors.
 */
#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string ProgramPath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink adds no terminator, so the length has to come from n.
  return std::string(buf, static_cast<std::size_t>(n));
}

// An unknown program path gives ".", and a program directly under the root gives "/" rather than
// an empty string.
std::string ProgramFolder() {
  std::string p = ProgramPath();
  std::size_t slash = p.find_last_of('/');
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

// Greedy matching with one point of return: on a mismatch the latest star swallows one more
// character and matching resumes after it. For "*.c" against "a.b.c", the first dot matches but
// 'b' fails against 'c', so the star grows until it covers "a.b". Earlier stars never need
// revisiting.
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
    // stat follows symbolic links, so a link is listed as its target's kind and a dangling one is
    // skipped.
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
  // readdir gives no particular order. This sort is by byte value, so "B" comes before "a"
  // although matching ignores case.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace platform
