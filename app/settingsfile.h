#pragma once
// Flag bits of CHALVApp::SaveSettings and CHALVApp::TakeDefaultsFromDocument:
// each names one group of settings of HALV97.INI. SaveSettings writes the
// groups in a fixed order, whatever the order of the bits.

#include <cstdint>
#include <string>

inline constexpr std::uint32_t kSettingsGeneral = 0x001;        // "General Options", "Ruler" "Division"
inline constexpr std::uint32_t kSettingsGrid = 0x002;           // "Grid Options", grid colour
inline constexpr std::uint32_t kSettingsLights = 0x004;         // "Light Source Options"
inline constexpr std::uint32_t kSettingsCursor = 0x008;         // "Cursor Options"
inline constexpr std::uint32_t kSettingsSelectMode = 0x010;     // "Select Mode"
inline constexpr std::uint32_t kSettingsColors = 0x020;         // "Color Options"
inline constexpr std::uint32_t kSettingsPaths = 0x040;          // "Path Options"
inline constexpr std::uint32_t kSettingsHotToolboxes = 0x080;   // hot toolboxes (kept by the main frame)
inline constexpr std::uint32_t kSettingsDimCommands = 0x100;    // the six dimension command choices
inline constexpr std::uint32_t kSettingsDrawingDefaults = 0x200;  // "Drawing Options"
inline constexpr std::uint32_t kSettingsTextList = 0x400;       // "Text List"
// The Text page's flags: the text defaults with the general bit.
inline constexpr std::uint32_t kSettingsTextDefaults = 0x201;

// Groups written at the program's end; string 704 reading "1" adds the paths.
inline constexpr std::uint32_t kSettingsAtExit = kSettingsTextList | kSettingsDimCommands | kSettingsSelectMode;

// The folder of the program's own files in the user's configuration folder.
inline constexpr char kUserSettingsFolderName[] = "halvorine";

// Where the main settings file is read and written.
struct SettingsFileChoice {
  std::string path;           // the file read and written
  bool writable = true;       // false: neither place below can be written
  std::string besideProgram;  // the file in the program's folder
  std::string forUser;        // the file in the user's configuration folder (empty: there is none)
};

// The file beside the program while it can be written there; otherwise the
// one in the user's configuration folder (userConfigFolder/"halvorine"),
// made once as a copy of the file beside the program. When neither can be
// written, the file beside the program is read if it exists.
SettingsFileChoice ChooseMainSettingsFile(const std::string& programFolder, const std::string& userConfigFolder,
                                          const std::string& fileName);

// A data file the program reads: beside the program, else in the data
// folder of an installed program (platform::InstalledDataFolder); the place
// beside the program when it is in neither, so messages name that place.
std::string FindProgramDataFile(const std::string& programFolder, const std::string& fileName);
