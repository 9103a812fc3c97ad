/*
 * Finds which installed TrueType file serves a family name and derives its character set and
 * pitch-and-family bytes. A request passes through a cache, then a fontconfig search for the exact
 * name, then a second search under a substitute name if the first finds nothing. The face chosen
 * is the one nearest to upright regular, and FreeType reads its OS/2 table for the two bytes. The
 * cache is a static map used without a lock, so lookups must not overlap between threads.
 */
#include "platform/draw/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>

namespace platform {
namespace {

// Character sets of the text font records.
constexpr std::uint8_t kCharSetWestern = 0;
// Result when code-page bits are set but none is in the table; no bits at all gives
// kCharSetWestern.
constexpr std::uint8_t kCharSetDefault = 1;

// Pitch and family bits of the text font records.
constexpr std::uint8_t kFixedPitch = 1;
// Pitch takes the low bits and family the high four, so one of each joins with |: 0x01 | 0x30 =
// 0x31.
constexpr std::uint8_t kVariablePitch = 2;
constexpr std::uint8_t kFamilyAny = 0x00;
constexpr std::uint8_t kFamilySerif = 0x10;
constexpr std::uint8_t kFamilySans = 0x20;
constexpr std::uint8_t kFamilyFixed = 0x30;
constexpr std::uint8_t kFamilyScript = 0x40;
constexpr std::uint8_t kFamilyDecorative = 0x50;

// Destroying the set also destroys its patterns, so font pointers and strings taken from it die
// with it.
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};

// A font can carry several family names, so each index is tried until fontconfig reports no more.
// The comparison is exact, whereas fontconfig's own matching ignores case.
bool HasFamily(FcPattern* font, std::string_view family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (family == reinterpret_cast<const char*>(value)) return true;
  }
  return false;
}

bool IsTrueType(FcPattern* font) {
  FcChar8* format = nullptr;
  return FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
         std::string_view(reinterpret_cast<const char*>(format)) == "TrueType";
}

// The default also covers a value of another kind, such as the weight range of a variable font.
int IntOr(FcPattern* font, const char* object, int def) {
  int value = def;
  if (FcPatternGetInteger(font, object, 0, &value) != FcResultMatch) return def;
  return value;
}

// How far a face is from the upright regular one (0 is that face).
int DistanceFromRegular(FcPattern* font) {
  // Bold italic at normal width scores |200 - 80| + |100 - 0| + 0 = 220, so plain bold, at 120, is
  // preferred to it.
  return std::abs(IntOr(font, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR) +
         std::abs(IntOr(font, FC_SLANT, FC_SLANT_ROMAN) - FC_SLANT_ROMAN) +
         std::abs(IntOr(font, FC_WIDTH, FC_WIDTH_NORMAL) - FC_WIDTH_NORMAL);
}

// The regular TrueType face of the installed family with exactly this name.
FcPattern* FindRegularFace(FcFontSet* set, std::string_view family) {
  FcPattern* best = nullptr;
  int bestDistance = 0;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    if (!HasFamily(font, family) || !IsTrueType(font)) continue;
    const int d = DistanceFromRegular(font);
    // The strict comparison keeps the first of equally distant faces.
    if (!best || d < bestDistance) {
      best = font;
      bestDistance = d;
    }
  }
  return best;
}

// Fills character set and pitch and family from the face's OS/2 table.
void ReadFaceClass(TrueTypeFace& face, int index, bool fixedFromConfig) {
  // These values are set first so that a failure to open the file or find the table still leaves
  // both bytes filled.
  face.charSet = kCharSetWestern;
  face.pitchAndFamily = static_cast<std::uint8_t>((fixedFromConfig ? kFixedPitch : kVariablePitch) | kFamilyAny);
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  FT_Face ft = nullptr;
  if (FT_New_Face(library, face.file.c_str(), index, &ft) == 0) {
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
      // Version 0 of the table has no code-page fields, so 0 is passed and the result is Western.
      face.charSet = CharSetFromCodePages(os2->version >= 1 ? static_cast<std::uint32_t>(os2->ulCodePageRange1) : 0);
      const bool fixed = fixedFromConfig || FT_IS_FIXED_WIDTH(ft);
      face.pitchAndFamily = PitchAndFamilyFromPanose(os2->panose, fixed);
    }
    // The table belongs to the face, so it must be read before this call.
    FT_Done_Face(ft);
  }
  FT_Done_FreeType(library);
}

std::optional<TrueTypeFace> FindInstalledFace(std::string_view family) {
  // fontconfig needs a terminated string, which a string_view does not promise.
  const std::string name(family);
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  // The listed patterns hold only the properties named here; one left out would make IntOr return
  // its default later.
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SPACING,
                       static_cast<char*>(nullptr)));
  if (!pattern || !objects) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!set) return std::nullopt;
  FcPattern* font = FindRegularFace(set.get(), family);
  if (!font) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;

  TrueTypeFace face;
  face.faceName = name;
  face.installedFamily = name;
  // Copies the path, which is owned by the set and goes away on return.
  face.file = reinterpret_cast<const char*>(file);
  // Character-cell spacing ranks above FC_MONO and counts as fixed; dual-width spacing ranks below
  // and does not.
  ReadFaceClass(face, IntOr(font, FC_INDEX, 0), IntOr(font, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO);
  return face;
}

}  // namespace

std::optional<TrueTypeFace> LookUpTrueTypeFace(std::string_view family);

std::uint8_t CharSetFromCodePages(std::uint32_t codePageRange1) {
  if (codePageRange1 == 0) return kCharSetWestern;
  // Code-page bit -> character set, lowest bit first.
  struct BitCharSet {
    int bit;
    std::uint8_t charSet;
  };
  // Order decides when several bits are set: 0x3 has bits 0 and 1 and yields 0, while 0x20000 has
  // only bit 17 and yields 128.
  static constexpr std::array<BitCharSet, 17> kTable{{
      {0, 0},     {1, 238},  {2, 204},  {3, 161},  {4, 162},  {5, 177},  {6, 178},
      {7, 186},   {8, 163},  {16, 222}, {17, 128}, {18, 134}, {19, 129}, {20, 136},
      {21, 130},  {29, 77},  {31, 2},
  }};
  for (const BitCharSet& e : kTable) {
    if (codePageRange1 & (1u << e.bit)) return e.charSet;
  }
  return kCharSetDefault;
}

std::uint8_t PitchAndFamilyFromPanose(const std::uint8_t panose[10], bool fixedPitch) {
  constexpr std::uint8_t kPanoseLatinText = 2, kPanoseScript = 3, kPanoseDecorative = 4, kPanosePictorial = 5;
  constexpr std::uint8_t kPanoseMonospaced = 9;
  std::uint8_t family = kFamilyAny;
  switch (panose[0]) {
    case kPanoseLatinText:
      // Tested before the serif style, so a monospaced sans face is classed as fixed, not sans.
      if (fixedPitch || panose[3] == kPanoseMonospaced) {
        family = kFamilyFixed;
      } else if (panose[1] >= 11 && panose[1] <= 15) {  // sans, flared and rounded
        family = kFamilySans;
      } else if (panose[1] >= 2) {
        family = kFamilySerif;
      }
      break;
    case kPanoseScript:
      family = kFamilyScript;
      break;
    case kPanoseDecorative:
    case kPanosePictorial:
      family = kFamilyDecorative;
      break;
    default:
      if (fixedPitch) family = kFamilyFixed;
      break;
  }
  // The proportion byte counts only for Latin text, as its meaning depends on panose[0]. Without
  // fixedPitch, bytes starting 2, 11, 6, 9 give 0x31, and 2, 11, 6, 4 give 0x22.
  const bool fixed = fixedPitch || (panose[0] == kPanoseLatinText && panose[3] == kPanoseMonospaced);
  return static_cast<std::uint8_t>((fixed ? kFixedPitch : kVariablePitch) | family);
}

std::string_view MetricCompatibleFamily(std::string_view family) {
  struct Alias {
    std::string_view common;
    std::string_view standIn;
  };
  static constexpr std::array<Alias, 4> kAliases{{
      {"Arial", "Liberation Sans"},
      {"Arial Narrow", "Liberation Sans Narrow"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
  }};
  for (const Alias& a : kAliases) {
    if (a.common == family) return a.standIn;
  }
  return {};
}

void LoadFontConfiguration() { FcInit(); }

std::vector<std::string> InstalledTrueTypeFamilies() {
  std::vector<std::string> names;
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, static_cast<char*>(nullptr)));
  if (!pattern || !objects) return names;
  std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!set) return names;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    if (!IsTrueType(set->fonts[i]) || FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
      continue;
    names.emplace_back(reinterpret_cast<const char*>(family));
  }
  std::sort(names.begin(), names.end());
  // unique drops only adjacent repeats, so the sort must come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::optional<TrueTypeFace> FindTrueTypeFace(std::string_view family) {
  if (family.empty()) return std::nullopt;
  // The installed families do not change during a run: each name is looked
  // up once (fonts are made for every text that is drawn).
  static std::map<std::string, std::optional<TrueTypeFace>, std::less<>> known;
  // A stored nullopt is a hit too, so a name that was not found is not searched for again.
  if (auto it = known.find(family); it != known.end()) return it->second;
  std::optional<TrueTypeFace> face = LookUpTrueTypeFace(family);
  known.emplace(std::string(family), face);
  return face;
}

std::optional<TrueTypeFace> LookUpTrueTypeFace(std::string_view family) {
  if (std::optional<TrueTypeFace> face = FindInstalledFace(family)) return face;
  const std::string_view standIn = MetricCompatibleFamily(family);
  if (standIn.empty()) return std::nullopt;
  std::optional<TrueTypeFace> face = FindInstalledFace(standIn);
  // Only faceName takes the requested name: for Arial served by Liberation Sans, installedFamily
  // stays Liberation Sans.
  if (face) face->faceName = std::string(family);
  return face;
}

}  // namespace platform
