#include "app/commandnames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/halvapp.h"
#include "core/inifile.h"
#include "platform/system/profile.h"

namespace {

constexpr char kSectionCommandIdName[] = "Halvorine Command ID Name";
constexpr char kSectionMacroCommandName[] = "Halvorine Macro Command Name";
constexpr char kSectionParameterIdName[] = "Halvorine Command Parameter ID Name";
constexpr char kSectionMacroParameterName[] = "Halvorine Macro Command Parameter Name";
constexpr char kSectionCommandName[] = "Halvorine Command Name";
constexpr char kSectionCommandId[] = "Halvorine Command ID";
constexpr char kSectionParameterName[] = "Halvorine Command Parameter Name";
constexpr char kSectionParameterId[] = "Halvorine Command Parameter ID";
constexpr char kSectionListedFiles[] = "Command INI Files";

// Markers of symbolic ids among the values.
constexpr char kCommandSymbolMarker[] = "ID_";
constexpr char kParameterSymbolMarker[] = "IDM_";

// Names and ids are read into 50 characters; paths of listed files into 259.
constexpr std::size_t kNameBufferSize = 51;
constexpr std::size_t kPathBufferSize = 260;

// A value counts only when it is not empty: a later file cannot blank a key out.
std::string_view NonEmpty(const platform::ProfileIndex& index, std::string_view section, std::string_view key) {
  const std::optional<std::string_view> value = index.Find(section, key);
  return value ? *value : std::string_view();
}

// HV97CMD.INI's index and those of the files it lists as "File1", "File2",
// ... up to the first missing or empty entry, in look-up order. A command
// name is looked up hundreds of times in a row (a menu script, a macro): the
// chain is resolved once and kept on the thread for as long as every index
// in it would be given again without looking at its file.
struct CommandIniChain {
  std::string mainPath;
  std::string programFolderSetting;  // listed paths may name the program's folder
  std::vector<std::shared_ptr<const platform::ProfileIndex>> files;
  platform::SharedIndexCheck oldest;  // the earliest check of any index in it
};

void ResolveCommandIniChain(CommandIniChain& chain, const CHALVApp& app, const std::string& mainPath) {
  chain.mainPath = mainPath;
  chain.programFolderSetting = app.m_strProgramFolder;
  chain.files.clear();
  platform::SharedIndexCheck check;
  chain.files.push_back(platform::SharedProfileIndex(mainPath, check));
  chain.oldest = check;
  const platform::ProfileIndex& main = *chain.files.front();
  const std::string programFolder = app.GetProgramFolder();
  for (int number = 1;; ++number) {
    std::array<char, 16> fileKey{};
    std::snprintf(fileKey.data(), fileKey.size(), "File%d", number);
    std::string path(NonEmpty(main, kSectionListedFiles, fileKey.data()).substr(0, kPathBufferSize - 1));
    if (path.empty()) break;
    // A path that would not fit once expanded is not read (it would name another file).
    if (!ExpandProgramFolderPath(path, programFolder)) continue;
    chain.files.push_back(platform::SharedProfileIndex(path, check));
    if (check.checkedAt < chain.oldest.checkedAt || check.generation != chain.oldest.generation) chain.oldest = check;
  }
}

const std::vector<std::shared_ptr<const platform::ProfileIndex>>* CommandIniFiles() {
  // HV97CMD.INI is the second entry of the application's settings-file table.
  const CHALVApp* app = HalvApp();
  if (!app) return nullptr;
  const std::string& mainPath = app->GetSettingsFilePath(kCommandFile);
  if (mainPath.empty()) return nullptr;
  thread_local CommandIniChain chain;
  if (chain.files.empty() || chain.mainPath != mainPath || chain.programFolderSetting != app->m_strProgramFolder ||
      !platform::SharedIndexStillCurrent(chain.oldest))
    ResolveCommandIniChain(chain, *app, mainPath);
  return &chain.files;
}

// The first non-empty value of the key along the command INI files.
std::string FindCommandIniValue(std::string_view section, std::string_view key) {
  const auto* files = CommandIniFiles();
  if (!files) return {};
  for (const std::shared_ptr<const platform::ProfileIndex>& file : *files)
    if (std::string_view value = NonEmpty(*file, section, key); !value.empty()) return std::string(value);
  return {};
}

std::size_t CopyCut(std::string_view text, char* out, std::size_t outSize) {
  if (!out || outSize == 0) return 0;
  const std::size_t length = std::min(text.size(), outSize - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
  return length;
}

// The value cut to what a name buffer holds, as LookupCommandIni gives it.
std::string LookupName(std::string_view section, std::string_view key) {
  std::string value = FindCommandIniValue(section, key);
  if (value.size() > kNameBufferSize - 1) value.resize(kNameBufferSize - 1);
  return value;
}

// A decimal id; 0 for text that is not a whole unsigned number or that is
// above 65535 (such a value names no command, and is never cut to another).
std::uint16_t ParseId(std::string_view text) {
  if (text.empty()) return 0;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFFu) return 0;
  }
  return static_cast<std::uint16_t>(value);
}

// Steps shared by commands and parameters: the name section, else the id
// section; a symbolic value looked up again as a key of the id section.
std::uint16_t IdFromName(const char* name, const char* nameSection, const char* idSection, const char* marker) {
  if (!name || !*name) return 0;
  std::string value = LookupName(nameSection, name);
  if (value.empty()) value = LookupName(idSection, name);
  if (value.find(marker) != std::string::npos) value = LookupName(idSection, value);
  return ParseId(value);
}

// Ids that the command line and the macros reach but that the program runs
// under another id: the class library's standard commands and second ids.
struct FoldedId {
  std::uint16_t first;
  std::uint16_t last;
  std::uint16_t runs;
};
constexpr std::array<FoldedId, 15> kFoldedIds{{
    {57600, 57600, 10227},  // File New
    {57601, 57601, 10228},  // File Open
    {10037, 10037, 10228},  // the document's older open command
    {57602, 57602, 10387},  // File Close
    {57634, 57634, 10004},  // Edit Copy
    {57635, 57635, 10005},  // Edit Cut
    {57637, 57637, 10006},  // Edit Paste
    {57643, 57643, 10007},  // Edit Undo
    {57644, 57644, 10008},  // Edit Redo
    {10157, 10157, 10417},  // immediate variants: their interactive forms
    {10158, 10158, 10418},
    {10168, 10168, 10167},  // Selection Duplicate
    {10170, 10170, 10169},  // Selection Move
    {10172, 10177, 10171},  // the sub-modes of Selection Rotate
    {10388, 10388, 10337},  // move points on the selected objects: Point Move
}};

std::uint16_t FoldCommandId(std::uint16_t id) {
  for (const FoldedId& fold : kFoldedIds)
    if (id >= fold.first && id <= fold.last) return fold.runs;
  return id;
}

}  // namespace

std::size_t LookupCommandIni(const char* section, const char* key, const char* defaultText, char* out,
                             std::size_t outSize) {
  std::string value;
  if (section && key) value = FindCommandIniValue(section, key);
  if (value.empty()) return CopyCut(defaultText ? defaultText : "", out, outSize);
  return CopyCut(value, out, outSize);
}

int CommandNameFromId(std::uint16_t commandId, char* name, int mode) {
  if (!name) return 0;
  name[0] = '\0';
  std::array<char, 16> key{};
  std::snprintf(key.data(), key.size(), "C%u", static_cast<unsigned>(commandId));
  const std::string commandName = LookupName(kSectionCommandIdName, key.data());
  std::string result = commandName;
  if (mode != 1 && !commandName.empty()) {
    result = LookupName(kSectionMacroCommandName, commandName);
    if (result.empty() && mode == 0) result = commandName;
  }
  CopyCut(result, name, kNameBufferSize);
  return result.empty() ? 0 : 1;
}

int ParameterNameFromId(std::uint16_t parameterId, char* name) {
  if (!name) return 0;
  name[0] = '\0';
  std::array<char, 16> key{};
  std::snprintf(key.data(), key.size(), "P%u", static_cast<unsigned>(parameterId));
  const std::string parameterName = LookupName(kSectionParameterIdName, key.data());
  if (parameterName.empty()) return 0;
  const std::string macroName = LookupName(kSectionMacroParameterName, parameterName);
  CopyCut(macroName, name, kNameBufferSize);
  return macroName.empty() ? 0 : 1;
}

std::uint16_t CommandIdFromName(const char* name, int noFolding) {
  const std::uint16_t id = IdFromName(name, kSectionCommandName, kSectionCommandId, kCommandSymbolMarker);
  return noFolding ? id : FoldCommandId(id);
}

std::uint16_t ParameterIdFromName(const char* name) {
  return IdFromName(name, kSectionParameterName, kSectionParameterId, kParameterSymbolMarker);
}
