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

#include <cstddef>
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
// A retrieved material whose name the drawing already has (%s the name).
inline constexpr std::string_view kMsgMaterialExists = "%s already exist, try a different name!\n";
// A file that could not be written or opened (%s the file); reported, where
// the program used to pass over it.
inline constexpr std::string_view kMsgCannotWriteMaterialFile = "Cannot write the material file %s.";
inline constexpr std::string_view kMsgCannotOpenMaterialFile = "Cannot open the material file %s.";

// The file on disk: written beside and renamed over the old one (a failed
// write leaves it), read only from a regular file of at most
// kMaxMaterialFileBytes.
enum class MaterialFileIo { kOk, kCannotWrite, kCannotOpen, kBad };
inline constexpr std::size_t kMaxMaterialFileBytes = 1u << 20;
MaterialFileIo WriteMaterialFileAt(const std::string& path, const MaterialFileValues& values);
MaterialFileIo ReadMaterialFileAt(const std::string& path, MaterialFileValues& values);

class CHALVDoc;
// A retrieved material into the drawing under its name: a copy of the
// current material with bytes 0 to 8 from the file, its name, not built
// in. kNameTaken when the drawing has a material of that name (in any
// case), kNoRoom when the table cannot take it; *index the new one.
enum class MaterialRetrieve { kAdded, kNameTaken, kNoRoom };
MaterialRetrieve AddRetrievedMaterial(CHALVDoc& doc, std::uint16_t current, const MaterialFileValues& values,
                                      const std::string& name, std::uint16_t* index);

// Preview files (".MPV"): the file name of a material's preview, the name
// and ".MPV", only when the name is a plain file name (not empty, not "."
// or "..", no folder separator or control character); empty otherwise.
std::string MaterialPreviewFileName(std::string_view material);
// The user's folder of preview files: "halvorine" in the user's data
// folder; empty when the user has none.
std::string MaterialPreviewUserFolder();
// Where a preview is written: in the given folder (the user's data
// folder); empty when the folder is empty or the name not plain.
std::string MaterialPreviewWritePath(const std::string& userFolder, std::string_view material);
// The preview a reader takes: the regular file in the user's folder, else
// the one in the program's folder; empty when neither holds one.
std::string FindMaterialPreview(const std::string& userFolder, const std::string& programFolder,
                                std::string_view material);
