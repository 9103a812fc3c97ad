/*
 * Lists the files that the file categories offer and keeps their command ids in a profile file.
 * FileCategoryAt gives a category's folder setting, patterns and first id, and ListCategoryFiles
 * turns a folder into names that can also serve as profile keys. KeyIniFile looks up a free id and
 * reads or writes entries, reporting a failed write or a full range through ShowKeyFileMessage.
 */
#include "ui/options/keyfiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/halvapp.h"
#include "platform/system/process.h"
#include "platform/system/profile.h"

namespace {

namespace fs = std::filesystem;

// The pattern must not be empty, as its first character is dropped unseen. "*.HV" leaves ".HV", so
// "gate.hv" matches and "gate.hv2" does not.
bool MatchesNoCase(std::string_view name, std::string_view pattern) {
  // Patterns are "*.EXT": the name ends in ".EXT", any letter case.
  const std::string_view tail = pattern.substr(1);
  if (name.size() < tail.size()) return false;
  const std::string_view end = name.substr(name.size() - tail.size());
  return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
}

}  // namespace

const FileCategory& FileCategoryAt(int index) {
  static const FileCategory kCategories[kFileCategoryCount] = {
      {"Executable", kExecutableDir, {}, 25000, "Assign an executable program to a menu item"},
      {"Macro", kMacroDir, {"*.H3M", "*.TQS", "*.TQX"}, 25500, "Assign a Macro to a menu item"},
      {"Symbol", kSymbolDir, {"*.HV", "*.HW2", "*.HW3", "*.HV2", "*.HV3"}, 26000, "Assign a symbol to a menu item"},
  };
  // An index outside 0 to 2 is pulled to the nearest category, so -1 gives Executable.
  return kCategories[std::clamp(index, 0, kFileCategoryCount - 1)];
}

bool IsKeyableFileName(std::string_view name) {
  if (name.empty() || name.front() == ';' || name.front() == ' ' || name.front() == '\t') return false;
  return name.find_first_of("=[]\r\n") == std::string_view::npos;
}

std::string CategoryFilePath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<std::string> ListCategoryFiles(const FileCategory& category, const std::string& folder) {
  std::vector<std::string> names;
  // With an error code passed, a folder that cannot be opened gives no entries instead of an
  // exception, and the list comes back empty.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
    std::error_code e;
    if (!entry.is_regular_file(e)) continue;
    const std::string name = entry.path().filename().string();
    if (IsKeyableFileName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> out;
  if (category.patterns.empty()) {
    for (const std::string& name : names)
      if (platform::IsRegularExecutable(CategoryFilePath(folder, name))) out.push_back(name);
    return out;
  }
  // Pattern order comes before name order: b.h3m is listed ahead of a.tqs, because "*.H3M" is the
  // earlier pattern.
  for (const char* pattern : category.patterns)
    for (const std::string& name : names)
      if (MatchesNoCase(name, pattern) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  return out;
}

std::string KeyIniFile::Read(std::string_view section, std::string_view key) const {
  if (path_.empty()) return {};
  return platform::ProfileReadString(section, key, "", path_);
}

bool KeyIniFile::Write(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
  // An empty path counts as a failed write: a value brings the message, while a removal succeeds
  // because Has finds nothing.
  if (!path_.empty() && platform::ProfileWriteString(section, key, value, path_)) return true;
  // Removing a key that is not there is no failure.
  if (!value && !Has(section, key)) return true;
  ShowKeyFileMessage("Could not write " + path_ + ".\nThe file stays as it was.");
  return false;
}

std::optional<std::uint16_t> KeyIniFile::FreeId(std::string_view section, std::uint16_t firstId) {
  // An id is free when its entry reads as empty. From 25000 the search covers 25000 to 25499 and
  // stops short of the next category's 25500.
  for (std::uint16_t id = firstId; id < firstId + kFileRangeSize; ++id)
    if (!Has(section, std::to_string(id))) return id;
  ShowKeyFileMessage("All 500 commands for this kind of file are taken.\nRemove the keys or menu items of a file "
                     "first.");
  return std::nullopt;
}

void ShowKeyFileMessage(const std::string& text) {
  if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text, platform::kMbOk | platform::kMbIconExclamation);
}
