#pragma once
// Material files (".mat"): one material's values as text, the name being
// the file's title. Line 1 holds ambient / 100, diffuse / 100, specular /
// 20, contrast, the texture type, the texture scale / 100 and the two
// shading values / 100; line 2 "1 49"; line 3 "16"; then sixteen lines of
// the colour ramp (each channel less 9 a step, never below 0). The older
// layout has fewer than seven numbers on line 1: its shading values come
// from the first two ramp lines.
//
// Files come from anywhere: lines of any length are read, and a number
// that is not finite or does not fit 32 bits makes the file bad.

#include <cstdint>
#include <string>
#include <string_view>

#include "document/materialtable.h"

// The values a material file carries (bytes 0 to 10 of a MaterialRecord).
struct MaterialFileValues {
  std::uint8_t ambient = 0, diffuse = 0, contrast = 0, specular = 0, textureScale = 0, textureType = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t shading1 = 100, shading2 = 100;

  static MaterialFileValues FromRecord(const MaterialRecord& m);
  // Bytes 0 to 10 of the record take the values.
  void IntoRecord(MaterialRecord& m) const;
};

// The file's text, every line ended by a carriage return and a line feed.
std::string FormatMaterialFile(const MaterialFileValues& values);

enum class MaterialFileStatus { kOk, kBad };
// Reads the text into values (those read before a failure stay set).
MaterialFileStatus ParseMaterialFile(std::string_view text, MaterialFileValues& values);

// The material name of a file: its name without folder and last extension,
// cut to 16 characters.
std::string MaterialNameFromPath(std::string_view path);

// The message of a bad file.
inline constexpr std::string_view kMsgBadMaterialFile = "Bad Material File!";
