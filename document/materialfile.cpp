/*
 * Converts a material's values to the text of a material file and back, moves that text to and
 * from disk, and settles where preview files lie. Writing runs from WriteMaterialFileAt through
 * FormatMaterialFile to a file beside the target, which then replaces it. Reading runs from
 * ReadMaterialFileAt through ParseMaterialFile, which takes lines in order and falls back to the
 * colour ramp when the shading values are missing. Values that were read reach the drawing through
 * AddRetrievedMaterial. Nothing here keeps state between calls, and file system failures come back
 * as status values.
 */
#include "document/materialfile.h"

#include "document/halvdoc.h"
#include "platform/system/usersettings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

constexpr int kRampLines = 16;
constexpr int kRampStep = 9;
constexpr std::size_t kNameMax = 16;

// The numbers of one line, up to its first ';', split at blanks, tabs and
// commas, each times its factor (1 past the factors given); a field that
// is no number counts 0. False when a value is not finite or its whole
// value does not fit 32 bits.
bool Numbers(std::string_view line, std::vector<long>& out, const double* factors = nullptr,
             std::size_t factorCount = 0) {
  // Fields are copied into a string because strtod needs a terminated text. It reads a leading
  // number, so "12abc" counts as 12 and "abc" as 0.
  out.clear();
  if (const std::size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',') ++j;
    const std::string field(line.substr(i, j - i));
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(field.c_str(), &end);
    if (end == field.c_str()) v = 0.0;
    if (!std::isfinite(v) || errno == ERANGE) return false;
    // Scaling comes before rounding, so the text's hundredths return to the whole number they came
    // from: "0.29" times 100 is 28.999... in doubles and rounds to 29.
    if (out.size() < factorCount) v *= factors[out.size()];
    const double r = std::nearbyint(v);
    // The factor can push a finite value out of range, so the limit is tested again here, before
    // the cast to long, which may have only 32 bits.
    if (!(r <= 2147483647.0 && r >= -2147483648.0)) return false;
    out.push_back(static_cast<long>(r));
    i = j;
  }
  return true;
}

// The next line of the text, without its end; false at the end.
bool NextLine(std::string_view text, std::size_t& at, std::string_view& line) {
  // After a last line without a line feed, at stands one past the size, hence >= rather than ==. A
  // text ending in a line feed yields no extra empty line.
  if (at >= text.size()) return false;
  std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end + 1;
  return true;
}

}  // namespace

MaterialFileValues MaterialFileValues::FromRecord(const MaterialRecord& m) {
  MaterialFileValues v;
  v.ambient = m.ambient, v.diffuse = m.diffuse, v.contrast = m.contrast, v.specular = m.specular;
  v.textureScale = m.textureScale, v.textureType = m.textureType;
  v.red = m.red, v.green = m.green, v.blue = m.blue;
  v.shading1 = m.byte9, v.shading2 = m.byte10;
  return v;
}

void MaterialFileValues::IntoRecord(MaterialRecord& m) const {
  m.ambient = ambient, m.diffuse = diffuse, m.contrast = contrast, m.specular = specular;
  m.textureScale = textureScale, m.textureType = textureType;
  m.red = red, m.green = green, m.blue = blue;
  m.byte9 = shading1, m.byte10 = shading2;
}

std::string FormatMaterialFile(const MaterialFileValues& v) {
  std::string text;
  char line[160];
  // Specular is written before contrast, unlike the order of the fields, and ParseMaterialFile
  // relies on this order. Four decimals lose nothing: a byte of 37 becomes 0.3700, and a specular
  // of 7 becomes 0.3500, which times 20 is 7 again.
  std::snprintf(line, sizeof line, "%1.4f %1.4f %1.4f %1.4f %d %1.4f %1.4f %1.4f\r\n", v.ambient / 100.0,
                v.diffuse / 100.0, v.specular / 20.0, static_cast<double>(v.contrast), v.textureType,
                v.textureScale / 100.0, v.shading1 / 100.0, v.shading2 / 100.0);
  text += line;
  text += "1 49\r\n16\r\n";
  for (int i = 0; i < kRampLines; ++i) {
    // A channel of 20 runs 20, 11, 2, 0, 0 and so on; one of 200 ends at 65 on the sixteenth line.
    const auto ramp = [i](int c) { return c - kRampStep * i > 0 ? c - kRampStep * i : 0; };
    std::snprintf(line, sizeof line, "%d %d %d\r\n", ramp(v.red), ramp(v.green), ramp(v.blue));
    text += line;
  }
  return text;
}

MaterialFileStatus ParseMaterialFile(std::string_view text, MaterialFileValues& v) {
  std::size_t at = 0;
  std::string_view line;
  std::vector<long> n;
  // The factors undo the divisions of FormatMaterialFile and must stay in step with slots below,
  // entry by entry.
  static constexpr double kFactors[8] = {100, 100, 20, 1, 1, 100, 100, 100};
  if (!NextLine(text, at, line) || !Numbers(line, n, kFactors, 8)) return MaterialFileStatus::kBad;
  const std::size_t count = n.size();
  std::uint8_t* const slots[8] = {&v.ambient, &v.diffuse,      &v.specular, &v.contrast,
                                  &v.textureType, &v.textureScale, &v.shading1, &v.shading2};
  // Fields absent from the line leave the caller's values alone, and further ones are ignored.
  // Only the low byte is kept, so 300 becomes 44.
  for (std::size_t k = 0; k < count && k < 8; ++k) *slots[k] = static_cast<std::uint8_t>(n[k] & 0xFF);
  const bool older = count < 7;
  // These two lines must be there and hold valid numbers, but their values are not used.
  for (int k = 0; k < 2; ++k)
    if (!NextLine(text, at, line) || !Numbers(line, n)) return MaterialFileStatus::kBad;
  if (!NextLine(text, at, line) || !Numbers(line, n)) return MaterialFileStatus::kBad;
  // A first ramp line with fewer than three numbers is no error: the colour stays as the caller
  // had it, and the second ramp line is not looked at.
  if (n.size() < 3) return MaterialFileStatus::kOk;
  const long first[3] = {n[0], n[1], n[2]};
  v.red = static_cast<std::uint8_t>(first[0] & 0xFF);
  v.green = static_cast<std::uint8_t>(first[1] & 0xFF);
  v.blue = static_cast<std::uint8_t>(first[2] & 0xFF);
  if (!older) return MaterialFileStatus::kOk;
  // The older layout: the shading values from the ramp's first step.
  if (!NextLine(text, at, line) || !Numbers(line, n)) return MaterialFileStatus::kBad;
  v.shading1 = 100;
  if (n.size() < 3) {
    v.shading2 = 100;
    return MaterialFileStatus::kOk;
  }
  // The brightest channel is used since it is the last to be cut off at 0 in the ramp. On a tie
  // the earlier channel wins.
  int brightest = 0;
  for (int c = 1; c < 3; ++c)
    if ((first[c] & 0xFF) > (first[brightest] & 0xFF)) brightest = c;
  const long top = first[brightest] & 0xFF;
  if (top == 0) {
    v.shading2 = 100;
  } else {
    // The drop between the first two ramp lines gives the second shading value. With 200 then 191,
    // d is 9, exp(9 * 25 / 255) is about 2.417, and 24.17 - 10 is cut to 14.
    const long d = top - n[static_cast<std::size_t>(brightest)];
    v.shading2 = d == 0 ? 0 : static_cast<std::uint8_t>(static_cast<long>(std::exp(d * 25.0 / 255.0) * 10.0 - 10.0) & 0xFF);
  }
  return MaterialFileStatus::kOk;
}

// Both kinds of slash end the folder part. "mats\oak.light.mat" gives "oak.light", and ".mat"
// gives an empty name.
std::string MaterialNameFromPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name.substr(0, kNameMax));
}

MaterialFileIo WriteMaterialFileAt(const std::string& path, const MaterialFileValues& values) {
  if (path.empty()) return MaterialFileIo::kCannotWrite;
  const std::filesystem::path target = std::filesystem::u8path(path);
  std::filesystem::path beside = target;
  beside += ".writing";
  const std::string text = FormatMaterialFile(values);
  {
    // Binary mode keeps the carriage returns and line feeds exactly as FormatMaterialFile made
    // them.
    std::ofstream out(beside, std::ios::binary | std::ios::trunc);
    if (!out) return MaterialFileIo::kCannotWrite;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Buffered text may reach the disk only on closing, so the stream is tested again after close;
    // otherwise a full disk could pass for success and the rename would replace a good file with a
    // cut one.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(beside, ec);
      return MaterialFileIo::kCannotWrite;
    }
  }
  std::error_code ec;
  std::filesystem::rename(beside, target, ec);
  if (ec) {
    std::filesystem::remove(beside, ec);
    return MaterialFileIo::kCannotWrite;
  }
  return MaterialFileIo::kOk;
}

MaterialFileIo ReadMaterialFileAt(const std::string& path, MaterialFileValues& values) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::u8path(path);
  if (path.empty() || !std::filesystem::is_regular_file(file, ec) || ec) return MaterialFileIo::kCannotOpen;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return MaterialFileIo::kCannotOpen;
  // The size is checked before anything is read, so an oversized file is never loaded into memory.
  if (size > kMaxMaterialFileBytes) return MaterialFileIo::kBad;
  std::ifstream in(file, std::ios::binary);
  if (!in) return MaterialFileIo::kCannotOpen;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseMaterialFile(text, values) == MaterialFileStatus::kOk ? MaterialFileIo::kOk : MaterialFileIo::kBad;
}

MaterialRetrieve AddRetrievedMaterial(CHALVDoc& doc, std::uint16_t current, const MaterialFileValues& values,
                                      const std::string& name, std::uint16_t* index) {
  // The record starts zeroed because GetMaterial leaves it alone when current is out of range.
  MaterialRecord record{};
  doc.GetMaterial(current, record);
  MaterialFileValues kept = MaterialFileValues::FromRecord(record);
  // Bytes 0 to 8 from the file; the shading values stay the current ones.
  MaterialFileValues taken = values;
  taken.shading1 = kept.shading1;
  taken.shading2 = kept.shading2;
  taken.IntoRecord(record);
  std::memset(record.name, 0, sizeof record.name);
  std::memcpy(record.name, name.data(), std::min(name.size(), kNameMax));
  record.libraryFlag = 0;
  // This test must come before AddMaterial, which would not refuse a taken name but store the
  // material under an indexed one.
  if (!doc.IsNewMaterial(record)) return MaterialRetrieve::kNameTaken;
  if (!doc.AddMaterial(record)) return MaterialRetrieve::kNoRoom;
  if (index) *index = doc.FindMaterial(record.name);
  return MaterialRetrieve::kAdded;
}

std::string MaterialPreviewFileName(std::string_view material) {
  if (material.empty() || material == "." || material == "..") return {};
  // Refusing separators keeps the preview inside the folder it is joined to. The cast matters
  // where char is signed: the bytes of non-ASCII letters would be negative there and count as
  // control characters.
  for (const char c : material)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
  return std::string(material) + ".MPV";
}

std::string MaterialPreviewUserFolder() {
  // Only the path is put together; the folder is not created here.
  const std::string data = platform::UserDataFolder();
  return data.empty() ? std::string() : data + "/halvorine";
}

std::string MaterialPreviewWritePath(const std::string& userFolder, std::string_view material) {
  const std::string name = MaterialPreviewFileName(material);
  if (userFolder.empty() || name.empty()) return {};
  return (std::filesystem::u8path(userFolder) / std::filesystem::u8path(name)).string();
}

std::string FindMaterialPreview(const std::string& userFolder, const std::string& programFolder,
                                std::string_view material) {
  const std::string name = MaterialPreviewFileName(material);
  if (name.empty()) return {};
  // The user's folder comes first, so a preview there hides the program's one of the same name. An
  // empty folder is skipped, since joining it would search the current directory.
  for (const std::string* folder : {&userFolder, &programFolder}) {
    if (folder->empty()) continue;
    const std::filesystem::path file = std::filesystem::u8path(*folder) / std::filesystem::u8path(name);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && !ec) return file.string();
  }
  return {};
}
