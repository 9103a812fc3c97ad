#pragma once
// What the Keyboard and Menu pages share: the file categories (Executable,
// Macro, Symbol) with their folders, patterns and command ranges, the
// listing of a category's files, and HV97KEY.INI, the file that keeps the
// path of each file command.
//
// HV97KEY.INI sections: [Command-File] id = path (keys), [File-Command]
// file name = id (keys), [Menu-Command-File] id = path (menu items).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kCommandFileSection[] = "Command-File";
inline constexpr char kFileCommandSection[] = "File-Command";
inline constexpr char kMenuCommandFileSection[] = "Menu-Command-File";
inline constexpr int kFileCategoryCount = 3;
inline constexpr std::uint16_t kFileRangeSize = 500;
// The line between the menus or groups and the file categories.
inline constexpr char kCategoryRule[] = "----------------------------------";

struct FileCategory {
  const char* name;        // "Executable", "Macro", "Symbol"
  int folderSetting;       // the application's path folder
  std::vector<const char*> patterns;  // empty: every file the user may execute
  std::uint16_t firstId;   // 25000, 25500, 26000
  const char* description; // the Menu page's Description
};
const FileCategory& FileCategoryAt(int index);

// The files of the category in its folder: regular files matching each
// pattern in turn (case ignored; names sorted within a pattern), names that
// cannot be keys of HV97KEY.INI left out.
std::vector<std::string> ListCategoryFiles(const FileCategory& category, const std::string& folder);
// Whether a file name can be a key of HV97KEY.INI.
bool IsKeyableFileName(std::string_view name);
// The category's folder and a file of it as one path.
std::string CategoryFilePath(const std::string& folder, const std::string& name);

// HV97KEY.INI as the pages use it; a write that fails says so once per
// action, naming the file, and leaves the file as it was.
class KeyIniFile {
 public:
  explicit KeyIniFile(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }
  std::string Read(std::string_view section, std::string_view key) const;
  bool Has(std::string_view section, std::string_view key) const { return !Read(section, key).empty(); }
  // False (after the message) when the file could not be written.
  bool Write(std::string_view section, std::string_view key, std::optional<std::string_view> value);
  // The first id of the range without a key in the section; nullopt (after
  // a message) when all 500 are taken.
  std::optional<std::uint16_t> FreeId(std::string_view section, std::uint16_t firstId);

 private:
  std::string path_;
};

// The shown message, for a refused write or a full range.
void ShowKeyFileMessage(const std::string& text);
