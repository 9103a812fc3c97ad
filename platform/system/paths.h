#pragma once
// Files and folders: the program's own folder, existence tests and folder
// listings with the attribute bits the program's file lists filter on.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Folder separator of this system. Paths the program builds use it; paths
// read from files or typed by the user may use either '/' or '\\'.
inline constexpr char kPathSeparator = '/';
inline constexpr std::size_t kMaxPath = 260;

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Full path of the running executable.
std::string ProgramPath();
// Folder of the running executable, without a trailing separator.
std::string ProgramFolder();

// True when `path` names an existing file that can be opened for reading
// (folders and special files do not count).
bool FileExists(const std::string& path);
// True when `path` names an existing folder.
bool FolderExists(const std::string& path);

// Attribute bits of listed entries.
enum FileAttributes : unsigned {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrNormal = 0x80,
};

struct DirEntry {
  std::string name;
  unsigned attributes = 0;
};

// The entries of `folder` whose names match `pattern` ('*' and '?', letters
// without regard to case), "." and ".." included for folders, sorted by name.
// Regular files carry kAttrArchive (plus kAttrReadOnly when not writable);
// names beginning with '.' carry kAttrHidden.
std::vector<DirEntry> ListFolder(const std::string& folder, std::string_view pattern);

// True when `name` matches the wildcard pattern ('*', '?'), without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// True when `path` (a file, existing or not) can be replaced the way
// ReplaceFileContents does it: a new file can be made beside it. It is
// tried, not judged from permission bits, so read-only file systems and
// folders count whoever runs the program.
bool CanReplaceFile(const std::string& path);

// Where an installed program keeps the data files it reads, relative to
// the folder of the program: "<prefix>/share/halvorine" for a program in
// "<prefix>/bin". The program looks beside itself first, then there.
inline constexpr char kInstalledDataFolder[] = "share/halvorine";
std::string InstalledDataFolder(std::string_view programFolder);

// Opens a new, uniquely named file beside `path` for writing (mode 0666
// under the user's mask) and gives its name; -1 when none can be made.
int CreateTempBeside(const std::string& path, std::string& tmpName);

// Writes the bytes to a new file beside `path`, flushes it, keeps the old
// file's permissions and renames it over `path`, so a failed write never
// leaves a half-written file. False (and the old file as it was) on failure.
bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

}  // namespace platform
