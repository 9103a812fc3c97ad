/*
 * Keeps a user's settings in one sectioned file and leaves its reading and writing to the Profile
 * functions. An empty path_ marks a store without a file: value reads give defaults and value
 * writes report failure. Values and HasSection answer from an index when the object came from
 * Snapshot; the writing and deleting methods drop that index before they touch the file.
 */
#include "platform/system/usersettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/system/paths.h"
#include "platform/system/profile.h"

namespace platform {

namespace fs = std::filesystem;

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative path is ignored as if the variable were unset, so the folder does not depend on the
  // working directory.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

std::string UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

std::string SafeFileName(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    // Replaced one for one, so the length stays: .rc becomes _rc. Dots after the first character
    // are kept.
    if (IsPathSeparator(out[i]) || c < 0x20 || c == 0x7F || (i == 0 && c == '.')) out[i] = '_';
  }
  return out.empty() ? std::string("_") : out;
}

UserSettings::UserSettings(std::string_view maker, std::string_view application) {
  const std::string folder = UserConfigFolder();
  if (!folder.empty())
    path_ = folder + "/" + SafeFileName(maker) + "/" + SafeFileName(application) + ".ini";
}

UserSettings::UserSettings(std::string filePath) : path_(std::move(filePath)) {}

namespace {

// One line per value: line breaks would start new keys in the file.
std::string OneLine(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

bool MakeFolderFor(const std::string& path) {
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) return true;
  fs::create_directories(parent, ec);
  // Asked of the disk because create_directories also returns false for a folder that already
  // exists.
  return fs::is_directory(parent, ec);
}

}  // namespace

UserSettings UserSettings::Snapshot() const {
  UserSettings copy(path_);
  // The index is const and shared, so copies of the snapshot use the same one; a write resets only
  // the pointer of the object written through.
  if (!path_.empty()) copy.snapshot_ = std::make_shared<const ProfileIndex>(path_);
  return copy;
}

int UserSettings::GetInt(std::string_view section, std::string_view key, int def) const {
  if (path_.empty()) return def;
  if (snapshot_) return snapshot_->GetInt(section, key, def);
  return ProfileReadInt(section, key, def, path_);
}

std::string UserSettings::GetString(std::string_view section, std::string_view key,
                                    std::string_view def, std::size_t maxLength) const {
  if (path_.empty()) return std::string(def.substr(0, maxLength));
  if (snapshot_) {
    const std::optional<std::string_view> value = snapshot_->Find(section, key);
    return std::string((value ? *value : def).substr(0, maxLength));
  }
  return ProfileReadString(section, key, def, path_, maxLength + 1);
}

bool UserSettings::WriteInt(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool UserSettings::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  // Dropped even if the write then fails; later reads through this object go to the file.
  snapshot_.reset();
  if (path_.empty() || !MakeFolderFor(path_)) return false;
  const std::string line = OneLine(value);
  return ProfileWriteString(OneLine(section), OneLine(key), std::string_view(line), path_);
}

bool UserSettings::DeleteKey(std::string_view section, std::string_view key) {
  snapshot_.reset();
  // With no file there is no key to remove, which already is the state asked for.
  if (path_.empty() || !FileExists(path_)) return true;
  return ProfileWriteString(section, key, std::nullopt, path_);
}

bool UserSettings::HasSection(std::string_view section) const {
  if (snapshot_) return snapshot_->HasSection(section);
  // Names match without regard to letter case. Sizes are compared first because std::equal reads
  // as many characters of section as s has.
  for (const auto& s : Sections())
    if (s.size() == section.size() &&
        std::equal(s.begin(), s.end(), section.begin(), [](char a, char b) {
          // The casts matter: tolower is undefined for negative char values other than EOF.
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
  return false;
}

bool UserSettings::DeleteSection(std::string_view section) {
  snapshot_.reset();
  // Comes after the reset so that the check looks at the file as it is now, not at the snapshot.
  if (!HasSection(section)) return false;
  return ProfileDeleteSection(section, path_);
}

std::vector<std::string> UserSettings::Sections() const {
  if (path_.empty() || !FileExists(path_)) return {};
  return ProfileReadSections(path_);
}

std::vector<std::string> UserSettings::Keys(std::string_view section) const {
  if (path_.empty() || !FileExists(path_)) return {};
  return ProfileReadKeys(section, path_);
}

ProfileFile UserSettings::Batch() const {
  if (path_.empty() || !MakeFolderFor(path_)) return ProfileFile(std::string());
  return ProfileFile(path_);
}

bool UserSettings::DeleteAll() {
  snapshot_.reset();
  if (path_.empty()) return true;
  std::error_code ec;
  // The error_code forms report failure without throwing. The file goes first, since only then can
  // the folder be empty; a folder that stays behind does not change the result.
  fs::remove(path_, ec);
  const fs::path folder = fs::path(path_).parent_path();
  if (!folder.empty() && fs::is_directory(folder, ec) && fs::is_empty(folder, ec)) fs::remove(folder, ec);
  return !fs::exists(path_, ec);
}

}  // namespace platform
