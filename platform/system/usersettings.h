#pragma once
// The per-user settings store: window placement, control-bar layout, recent
// files, hot toolboxes. It is one sectioned settings file in the user's XDG
// configuration folder ("$XDG_CONFIG_HOME/<maker>/<application>.ini", with
// "~/.config" when XDG_CONFIG_HOME is unset or not absolute). Sections play
// the part of registry keys below the application's key ("Window Size",
// "General-Bar0", "Hot Tool1", ...). The settings files beside the program
// are not kept here.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileFile;
class ProfileIndex;

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config; empty when neither can be found.
std::string UserConfigFolder();
// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither can be found.
std::string UserDataFolder();

// A name made safe as one file or folder name: path separators, control
// characters and a leading dot become '_'; an empty name becomes "_".
std::string SafeFileName(std::string_view name);

class UserSettings {
 public:
  // The store of an application of a maker ("Tessaloom", the application
  // title): <config folder>/<maker>/<application>.ini. Both names are made
  // safe first. FilePath() is empty when no configuration folder exists;
  // such a store reads defaults and writes nothing.
  UserSettings(std::string_view maker, std::string_view application);
  // A store kept in the given file (tests, other locations).
  explicit UserSettings(std::string filePath);

  const std::string& FilePath() const { return path_; }

  // Values: the default when the section or key is missing. Texts keep up
  // to maxLength characters.
  int GetInt(std::string_view section, std::string_view key, int def) const;
  std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                        std::size_t maxLength = 1023) const;
  // Writes a value, creating the folder, file and section when needed;
  // false when the file cannot be written.
  bool WriteInt(std::string_view section, std::string_view key, int value);
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Removes one key; true when the file is as asked afterwards.
  bool DeleteKey(std::string_view section, std::string_view key);

  // Sections ("keys" below the application key).
  bool HasSection(std::string_view section) const;
  // False when the section did not exist or the file cannot be written.
  bool DeleteSection(std::string_view section);
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // A copy of the store whose reads (values and sections) answer from the
  // file as it is now, read once, for a run of reads at start-up; a write
  // through the copy drops what was read.
  UserSettings Snapshot() const;

  // The store's file held in memory for a run of many reads and writes
  // (a whole layout at once): read once here, rewritten once by its Save.
  // Its folder is made first. A store without a file gives one that reads
  // defaults and cannot be saved.
  ProfileFile Batch() const;

  // Removes the whole store (the application's key with everything in it)
  // and the maker's folder when nothing else is left in it; true when the
  // store is gone afterwards.
  bool DeleteAll();

 private:
  std::string path_;
  std::shared_ptr<const ProfileIndex> snapshot_;  // set by Snapshot
};

}  // namespace platform
