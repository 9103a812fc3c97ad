#pragma once
// Helpers many subsystems share: values of the main settings file (HALV97.INI,
// the application's settings-file slot 6), the file-exists check with the
// standard complaint, default extensions, program-relative paths ("*" for the
// program's folder), file titles and file lists for list boxes.
//
// Paths may use '\\' or '/' as separators; paths built here use '/'.
// Text buffers hold at most kIniBufferSize characters with the terminator.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class ListBoxSink;
class MessageBoxPresenter;
class ProfileFile;
}

inline constexpr std::size_t kIniBufferSize = 260;

// --- Main settings file ------------------------------------------------------
// The program's entry points on the application's file (slot 6) and its
// running batch, and the batch itself, are in app/coresettings.h.

// The settings file the value functions work on: a batch that holds it in
// memory, or else the file itself (empty: there is none yet, reads give the
// default and writes fail).
struct IniTarget {
  std::string file;
  platform::ProfileFile* batch = nullptr;
};

// Writes the integer ("%d") as the key's value; true on success.
bool WriteIniInt(const IniTarget& target, std::string_view section, std::string_view key, int value);
// Writes the text as the key's value; true on success.
bool WriteIniString(const IniTarget& target, std::string_view section, std::string_view key, std::string_view text);
// The key's integer value, or `def`.
int ReadIniInt(const IniTarget& target, std::string_view section, std::string_view key, int def);
// The key's text (at most 259 characters), or `def`.
std::string ReadIniString(const IniTarget& target, std::string_view section, std::string_view key,
                          std::string_view def);
// Removes the key; true when the file no longer holds it.
bool RemoveIniKey(const IniTarget& target, std::string_view section, std::string_view key);

// --- Files and paths ---------------------------------------------------------

// True when `path` is not empty and names an existing file. Otherwise, with
// a `report` presenter, shows message 64012 with the path there.
bool CheckFileExists(std::string_view path, platform::MessageBoxPresenter* report);

// Appends `ext` (with its dot) when the name has no extension: no "." in
// its last component, or more than 4 characters from the last "." on. An
// empty name is left alone. Refuses (false, name unchanged) when the result
// would not fit a buffer of kIniBufferSize.
bool AppendDefaultExtension(std::string& name, std::string_view ext);
bool AppendDefaultExtension(char* buffer, std::size_t bufferSize, std::string_view ext);

// Turns "*rest" or "*\rest" into the program's folder + "/" + rest; other
// paths are left alone. Refuses (false, path unchanged) when the result would
// not fit a buffer of kIniBufferSize. The second form names the folder.
bool ExpandProgramFolderPath(std::string& path);
bool ExpandProgramFolderPath(std::string& path, std::string_view programFolder);
bool ExpandProgramFolderPath(char* buffer, std::size_t bufferSize);

// Keeps the file title: the part after the last separator and before the last ".".
void StripDirAndExtension(std::string& path);
// The same on a buffer of kIniBufferSize characters; a text without its
// terminator within the buffer is taken as its first kIniBufferSize - 1 characters.
void StripDirAndExtensionBuf(char* buffer);

// Adds the entries of `folder` matching `pattern` whose attributes share a
// bit with `mask` (16 folders, 160 files) to the list; folders as "[name]",
// never ".".
void ListFilesInListBox(platform::ListBoxSink& list, unsigned mask, std::string_view folder,
                        std::string_view pattern);
