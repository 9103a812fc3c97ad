/*
 * Reads and writes settings values, completes and shortens path texts, and fills list boxes with
 * file names. The write functions end in WriteIniValue, and reads follow the same order: the
 * in-memory batch when there is one, otherwise the file, otherwise failure or the default. The
 * extension and program-folder functions come in string and char buffer versions that share a
 * length-limited helper, so a text that would not fit is refused before anything is changed.
 */
#include "core/inifile.h"

#include <algorithm>
#include <cstring>

#include "platform/dialogs/listbox.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"

namespace {

constexpr std::size_t kMaxText = kIniBufferSize - 1;
constexpr unsigned kFileOpenErrorString = 64012;

std::size_t LastSeparator(std::string_view s) {
  // i stays one above the index looked at, so the unsigned counter can reach 0 and end the loop.
  for (std::size_t i = s.size(); i > 0; --i)
    if (platform::IsPathSeparator(s[i - 1])) return i - 1;
  return std::string_view::npos;
}

// Length of the text in a buffer: up to its terminator, at most limit.
std::size_t BufferTextLength(const char* buffer, std::size_t limit) {
  const void* nul = std::memchr(buffer, '\0', limit);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : limit;
}

// Copies text and terminator into the buffer; the caller made sure it fits.
void StoreInBuffer(char* buffer, const std::string& text) {
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

bool HasExtension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::size_t sep = LastSeparator(name);
  if (sep != std::string_view::npos && sep > dot) return false;  // the dot is in a folder name
  // The count includes the dot: "a.dwg" gives 4 and has an extension, "a.html" gives 5 and does
  // not, so a default one is still added.
  return name.size() - dot <= 4;
}

bool AppendExtensionLimited(std::string& name, std::string_view ext, std::size_t maxLength) {
  if (name.empty() || HasExtension(name)) return true;
  if (name.size() + ext.size() > maxLength) return false;
  name += ext;
  return true;
}

bool ExpandLimited(std::string& path, std::string_view programFolder, std::size_t maxLength) {
  if (path.empty() || path[0] != '*') return true;
  std::string_view folder = programFolder;
  while (!folder.empty() && platform::IsPathSeparator(folder.back())) folder.remove_suffix(1);
  std::string_view rest = std::string_view(path).substr(1);
  if (!rest.empty() && platform::IsPathSeparator(rest[0])) rest.remove_prefix(1);
  std::string expanded;
  expanded.reserve(folder.size() + 1 + rest.size());
  expanded.append(folder).push_back(platform::kPathSeparator);
  expanded.append(rest);
  if (expanded.size() > maxLength) return false;
  path = std::move(expanded);
  return true;
}

}  // namespace

namespace {

bool WriteIniValue(const IniTarget& target, std::string_view section, std::string_view key,
                   std::optional<std::string_view> value) {
  if (target.batch) {
    // The batch's own result is not looked at: true here means the change was handed over.
    target.batch->WriteString(section, key, value);
    return true;
  }
  if (target.file.empty()) return false;
  return platform::ProfileWriteString(section, key, value, target.file);
}

}  // namespace

bool WriteIniInt(const IniTarget& target, std::string_view section, std::string_view key, int value) {
  return WriteIniString(target, section, key, std::to_string(value));
}

bool WriteIniString(const IniTarget& target, std::string_view section, std::string_view key, std::string_view text) {
  return WriteIniValue(target, section, key, text);
}

bool RemoveIniKey(const IniTarget& target, std::string_view section, std::string_view key) {
  return WriteIniValue(target, section, key, std::nullopt);
}

int ReadIniInt(const IniTarget& target, std::string_view section, std::string_view key, int def) {
  if (target.batch) return target.batch->ReadInt(section, key, def);
  if (target.file.empty()) return def;
  return platform::ProfileReadInt(section, key, def, target.file);
}

std::string ReadIniString(const IniTarget& target, std::string_view section, std::string_view key,
                          std::string_view def) {
  if (target.batch) return target.batch->ReadString(section, key, def, kIniBufferSize);
  // The default is cut to 259 characters, the longest text that fits kIniBufferSize with its
  // terminator.
  if (target.file.empty()) return std::string(def.substr(0, kMaxText));
  return platform::ProfileReadString(section, key, def, target.file, kIniBufferSize);
}

bool CheckFileExists(std::string_view path, platform::MessageBoxPresenter* report) {
  const std::string p(path);
  if (!p.empty() && platform::FileExists(p)) return true;
  if (report) {
    std::string text = platform::ResString(kFileOpenErrorString,
                                           "Error opening file %s.\nCheck the path and try it again.");
    // The path goes in as data: only the first "%s" is replaced.
    std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, p);
    report->Show(text, {}, platform::kMbOk);
  }
  return false;
}

bool AppendDefaultExtension(std::string& name, std::string_view ext) {
  return AppendExtensionLimited(name, ext, kMaxText);
}

bool AppendDefaultExtension(char* buffer, std::size_t bufferSize, std::string_view ext) {
  if (!buffer || bufferSize == 0) return false;
  // limit leaves room for the terminator and never exceeds 259, even in a larger buffer. A full
  // 100-byte buffer without a terminator reads as 100 characters, over the limit of 99, and is
  // refused untouched.
  const std::size_t limit = std::min(bufferSize, kIniBufferSize) - 1;
  std::string name(buffer, BufferTextLength(buffer, bufferSize));
  if (name.size() > limit) return false;
  if (!AppendExtensionLimited(name, ext, limit)) return false;
  StoreInBuffer(buffer, name);
  return true;
}

bool ExpandProgramFolderPath(std::string& path) {
  return ExpandProgramFolderPath(path, platform::ProgramFolder());
}

bool ExpandProgramFolderPath(std::string& path, std::string_view programFolder) {
  return ExpandLimited(path, programFolder, kMaxText);
}

bool ExpandProgramFolderPath(char* buffer, std::size_t bufferSize) {
  if (!buffer || bufferSize == 0) return false;
  const std::size_t limit = std::min(bufferSize, kIniBufferSize) - 1;
  std::string path(buffer, BufferTextLength(buffer, bufferSize));
  if (path.size() > limit) return false;
  if (!ExpandLimited(path, platform::ProgramFolder(), limit)) return false;
  StoreInBuffer(buffer, path);
  return true;
}

void StripDirAndExtension(std::string& path) {
  // The folders go first, so that a dot in a folder name cannot cut the title: "v1.2/plan" gives
  // "plan". Only the last dot counts: "plan.old.dwg" gives "plan.old".
  std::size_t sep = LastSeparator(path);
  if (sep != std::string::npos) path.erase(0, sep + 1);
  std::size_t dot = path.rfind('.');
  if (dot != std::string::npos) path.erase(dot);
}

void StripDirAndExtensionBuf(char* buffer) {
  if (!buffer) return;
  // Reading stops after 259 characters, so text and terminator written back fit in 260 bytes.
  std::string text(buffer, BufferTextLength(buffer, kMaxText));
  StripDirAndExtension(text);
  StoreInBuffer(buffer, text);  // never longer than before, at most 259 characters
}

void ListFilesInListBox(platform::ListBoxSink& list, unsigned mask, std::string_view folder,
                        std::string_view pattern) {
  std::string search(folder);
  if (search.empty() || !platform::IsPathSeparator(search.back())) search += platform::kPathSeparator;
  if (!pattern.empty() && platform::IsPathSeparator(pattern[0])) pattern.remove_prefix(1);
  search += pattern;
  // The pattern may carry folders of its own: list the folder of its last part.
  const std::size_t sep = LastSeparator(search);
  const std::string dir = sep == 0 ? std::string(1, platform::kPathSeparator) : search.substr(0, sep);
  const std::string namePattern = search.substr(sep + 1);
  for (const platform::DirEntry& e : platform::ListFolder(dir, namePattern)) {
    // ".." is not filtered here, so a parent entry shows as "[..]" if it is delivered with a
    // folder bit in the mask.
    if ((e.attributes & mask) == 0 || e.name == ".") continue;
    if (e.attributes & platform::kAttrDirectory)
      list.AddString("[" + e.name + "]");
    else
      list.AddString(e.name);
  }
}
