/*
 * Turns the embedded picture text into grids of characters and paints them pixel by pixel on a
 * device context. The text is cut at its BITMAP lines, and a lookup by id hands a single part to
 * the same parser that the checks run over the whole text. That parser accepts a picture only when
 * its rows match the stated width and height, and the drawing loop relies on this when it indexes
 * the rows without looking at their sizes.
 */
#include "platform/draw/bitmapresource.h"

#include <set>

#include "platform/window/resourcetext.h"

namespace resources {
extern const unsigned char kBitmapResourceText[];
extern const std::size_t kBitmapResourceTextSize;
}  // namespace resources

namespace platform {

namespace {

constexpr char kBackgroundPixel = '.';
// Must contain kBackgroundPixel, or no row with background could be read. A character added here
// without a case in PixelColour is drawn black.
constexpr std::string_view kPixelCharacters = ".#o+";
constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kDarkGrey = 0x808080;
constexpr ColorRef kWhite = 0xFFFFFF;
// Pictures are buttons' and list items' size; anything far larger is a typo.
constexpr long kMaxSide = 1024;

// '#' takes the default branch. So would the background character, which is why DrawBitmapResource
// tests for it before asking for a colour.
ColorRef PixelColour(char pixel) {
  switch (pixel) {
    case 'o': return kDarkGrey;
    case '+': return kWhite;
    default: return kBlack;
  }
}

std::string_view BitmapText() {
  return resourcetext::EmbeddedText(resources::kBitmapResourceText, resources::kBitmapResourceTextSize);
}

// The compiled-in pictures by their BITMAP lines, each read when first asked
// for: a run draws a few of them, and all of them read take twice the text's
// size in memory.
using LazyBitmaps = resourcetext::LazyEntries<BitmapResource, int>;

std::vector<LazyBitmaps::Part> BitmapParts() {
  std::vector<LazyBitmaps::Part> parts;
  for (const resourcetext::HeadedPart& part : resourcetext::SplitAtHeads(BitmapText(), "BITMAP")) {
    // A head without a numeric id is skipped without a word here; the whole-text parse in
    // BitmapResourceProblems is what reports it.
    const auto id = part.head.size() > 1 ? resourcetext::ParseNumber(part.head[1]) : std::nullopt;
    if (id) parts.push_back({static_cast<int>(*id), part.text});
  }
  return parts;
}

// Gives the parser a two-parameter form, since a default argument is not part of a function's
// type.
bool ParseOneBitmap(std::string_view text, std::vector<BitmapResource>& out) { return ParseBitmapResources(text, out); }

}  // namespace

bool ParseBitmapResources(std::string_view text, std::vector<BitmapResource>& out, ResourceError* error) {
  std::vector<BitmapResource> read;
  std::set<int> ids;
  // Tells how the next line is read: as a BITMAP head while false, as a quoted row or END while
  // true.
  bool open = false;
  int faultLine = 0;
  std::string fault;
  const bool sound = resourcetext::ForEachLine(
      text,
      [&](int, const std::vector<resourcetext::Token>& tokens) -> std::string {
        if (!open) {
          if (tokens.size() != 4 || !resourcetext::IsWord(tokens[0], "BITMAP")) return "BITMAP <id> <width> <height> expected";
          const auto id = resourcetext::ParseNumber(tokens[1]);
          const auto width = resourcetext::ParseNumber(tokens[2]);
          const auto height = resourcetext::ParseNumber(tokens[3]);
          if (!id || !width || !height) return "BITMAP <id> <width> <height> expected";
          if (*width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide) return "bad picture size";
          // Repeats are seen only within one call, so an id used twice in the embedded text shows
          // up when the whole text is parsed, not when a single part is.
          if (!ids.insert(static_cast<int>(*id)).second) return "picture " + std::to_string(*id) + " given twice";
          read.push_back({static_cast<int>(*id), static_cast<int>(*width), static_cast<int>(*height), {}});
          open = true;
          return {};
        }
        BitmapResource& picture = read.back();
        if (tokens.size() == 1 && resourcetext::IsWord(tokens[0], "END")) {
          // After "BITMAP 5 3 2" exactly two rows of three characters must come before END.
          if (static_cast<int>(picture.rows.size()) != picture.height) return "fewer rows than the height";
          open = false;
          return {};
        }
        if (tokens.size() != 1 || !tokens[0].quoted) return "a quoted row or END expected";
        const std::string& row = tokens[0].text;
        if (static_cast<int>(picture.rows.size()) == picture.height) return "more rows than the height";
        if (static_cast<int>(row.size()) != picture.width) return "a row of another width";
        if (row.find_first_not_of(kPixelCharacters) != std::string::npos) return "unknown pixel character";
        picture.rows.push_back(row);
        return {};
      },
      faultLine, fault);
  if (sound && open) {
    faultLine = 0;
    fault = "picture without END";
  }
  if (!sound || open) {
    if (error) *error = {faultLine, fault};
    return false;
  }
  out = std::move(read);
  return true;
}

const BitmapResource* FindBitmapResource(int id) {
  static LazyBitmaps bitmaps(ParseOneBitmap, BitmapParts());
  return bitmaps.Find([id](int key) { return key == id; });
}

std::string BitmapResourceProblems() {
  std::vector<BitmapResource> all;
  ResourceError error;
  if (ParseBitmapResources(BitmapText(), all, &error)) return {};
  return "bitmaps: line " + std::to_string(error.line) + ": " + error.message + "\n";
}

std::vector<BitmapResource> BuiltInBitmapResources() {
  std::vector<BitmapResource> all;
  // The result can be ignored because a failed parse leaves the list empty.
  ParseBitmapResources(BitmapText(), all);
  return all;
}

bool DrawBitmapResource(DeviceContext& dc, int id, int x, int y) {
  const BitmapResource* picture = FindBitmapResource(id);
  if (!picture) return false;
  for (int row = 0; row < picture->height; ++row)
    for (int column = 0; column < picture->width; ++column) {
      const char pixel = picture->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      // The position is logical, so the context's origins, clip and raster operation apply.
      // Clipped pixels do not change the result, which tells only whether the picture exists.
      if (pixel != kBackgroundPixel) dc.SetPixelV(x + column, y + row, PixelColour(pixel));
    }
  return true;
}

}  // namespace platform
