#pragma once
// Installed font families. The rest of the program asks here, never the font
// configuration library directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Loads the font configuration and the installed fonts' list for the run
// (the first font asked for does otherwise, at a few milliseconds); the
// window system's font database then takes the same configuration. Safe on
// any thread, and a second call costs nothing.
void LoadFontConfiguration();

// An installed TrueType family as the text font records describe it.
struct TrueTypeFace {
  std::string faceName;        // the name asked for
  std::string installedFamily; // the family that serves it (a metric-compatible one for common names)
  std::string file;            // font file of its regular face
  std::uint8_t charSet = 0;    // 0 Western, 2 symbol, 128 Japanese, 129 Korean, 134/136 Chinese, 1 other
  std::uint8_t pitchAndFamily = 0;  // pitch (1 fixed, 2 variable) + family (0x10 serif, 0x20 sans, 0x30 fixed, ...)
};

// The installed TrueType family whose name equals `family` exactly (case
// matters). When none is installed under that name and the name is one of
// the common faces that a metric-compatible family stands in for (Arial,
// Times New Roman, Courier New, Arial Narrow), that family serves it.
std::optional<TrueTypeFace> FindTrueTypeFace(std::string_view family);

// The names of the installed TrueType families (each family's first name),
// sorted and each once.
std::vector<std::string> InstalledTrueTypeFamilies();

// The metric-compatible family for a common face name, or empty.
std::string_view MetricCompatibleFamily(std::string_view family);

// Character set and pitch and family from a font's OS/2 table: code-page
// bits 0-31, the ten PANOSE bytes and whether the font is fixed-pitch.
std::uint8_t CharSetFromCodePages(std::uint32_t codePageRange1);
std::uint8_t PitchAndFamilyFromPanose(const std::uint8_t panose[10], bool fixedPitch);

}  // namespace platform
