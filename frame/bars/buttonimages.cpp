// The bars' button modes and image strips.

#include "frame/bars/buttonimages.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "app/halvapp.h"
#include "platform/draw/buttonstrip.h"
#include "platform/system/stringtable.h"

namespace {

constexpr std::uint32_t kStripBackground = 0xFFC0C0C0u;  // light grey 192, 192, 192
// String-table bases of the fly-out groups' strips, by mode.
constexpr std::array<unsigned, 4> kRowStripBase{2040, 2120, 2080, 2160};

std::uint32_t PixelOfColorRef(platform::ColorRef c) {
  // Swaps red and blue, since a ColorRef holds red in the low byte and a pixel holds blue there:
  // 0x123456 becomes 0x563412 plus the opaque bits.
  return platform::kOpaquePixel | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

std::optional<int> StripIdOfString(unsigned id) {
  std::string text;
  if (!platform::LoadResString(id, text)) return std::nullopt;
  unsigned value = 0;
  // Reads the leading digits only, so "5252 x" gives 5252. A text that starts with anything else,
  // even a space, or a number too large gives no id.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr == text.data()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

ButtonMode ButtonModeOf(bool large, bool colour) {
  if (large) return colour ? ButtonMode::kLargeColor : ButtonMode::kLargeMono;
  return colour ? ButtonMode::kSmallColor : ButtonMode::kSmallMono;
}

ButtonMode CurrentButtonMode(const CHALVApp* app) {
  if (!app) return ButtonMode::kSmallColor;
  return ButtonModeOf(app->m_nButtonSize != 0, app->m_nColorButtons != 0);
}

ButtonGeometry GeometryOf(ButtonMode mode) {
  if (IsLargeMode(mode)) return {31, 29, 24, 23};
  return {23, 21, 16, 15};
}

int ToolboxRowStrip(int row, ButtonMode mode) {
  // The bases stand in the order of the ButtonMode values, so the two must change together. Row 3
  // in small colour reads string 2083; if that fails, string 2080 is tried, and then the result is
  // 0.
  const unsigned base = kRowStripBase[static_cast<std::size_t>(mode)];
  if (row >= 0)
    if (const std::optional<int> id = StripIdOfString(base + static_cast<unsigned>(row))) return *id;
  return StripIdOfString(base).value_or(0);
}

std::vector<int> StartupBarStrips(ButtonMode mode) {
  std::vector<int> ids;
  auto add = [&ids](int id) {
    // Drops 0, which means no strip, and repeats, which arise when a group falls back to group 0's
    // strip. The order of first appearance is kept.
    if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  add(StripOf(kInfoBoxBarStrips, mode));
  add(StripOf(kCommandBarStrips, mode));
  // The command bar's buttons show the first image of each fly-out group.
  for (int row = 0; row < kToolboxRowsWithStrips; ++row) add(ToolboxRowStrip(row, mode));
  for (const StripIds& bar : {kViewBarStrips, kColorBarStrips, kMaterialBarStrips, kSnapBarStrips})
    add(StripOf(bar, mode));
  return ids;
}

std::optional<platform::Bitmap> LoadStripOverFace(int id, platform::ColorRef face) {
  const platform::Image* strip = platform::FindButtonStrip(id);
  if (!strip) return std::nullopt;
  // Recolours a copy, so the strip that was looked up stays unchanged for the next caller and face
  // colour.
  platform::Image image = *strip;
  const std::uint32_t facePixel = PixelOfColorRef(face);
  for (int y = 0; y < image.Height(); ++y) {
    std::uint32_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x)
      if ((row[x] | platform::kOpaquePixel) == kStripBackground) row[x] = facePixel;
  }
  return platform::Bitmap(std::move(image));
}

void CopyStripImage(const platform::Bitmap& strip, int index, int imageWidth, platform::Bitmap& target, int cell) {
  const platform::Image& from = strip.Image();
  platform::Image& to = target.Image();
  const int height = std::min(from.Height(), to.Height());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < imageWidth; ++x) {
      const int sx = index * imageWidth + x;
      const int tx = cell * imageWidth + x;
      // Columns outside either image are skipped, so a bad index or cell copies nothing. With
      // images 16 wide, index 2 reads columns 32 to 47 and cell 0 writes columns 0 to 15.
      if (sx < 0 || sx >= from.Width() || tx < 0 || tx >= to.Width()) continue;
      to.SetPixel(tx, y, from.Pixel(sx, y));
    }
}
