// The image of a tool button in the current button mode: a built-in
// command's image cut from its fly-out group's strip, or a user tool's
// image made from its button record (a picture of the user-button library,
// a short text, an external bitmap, the preview of a drawing).

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>

#include "app/halvapp.h"
#include "files/asciiread.h"
#include "files/recognise.h"
#include "frame/bars/buttonimages.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/buttonstrip.h"
#include "platform/draw/dc.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"

namespace {

// Also the fill behind text buttons and the background passed to the strip loader and the
// thumbnail renderer, so images from different sources sit on the same face.
constexpr platform::ColorRef kLightGrey = 0x00C0C0C0;  // 192, 192, 192: shows the button face
// A negative height asks for the character height, not the cell height. TextImage also adds it to
// the button height to centre the line, so the sign matters in both places.
constexpr int kTextHeight = -12;
constexpr int kTextWeight = 500;

// Nearest-neighbour scaling of an image to w x h.
platform::Image Stretched(const platform::Image& from, int w, int h) {
  if (from.IsNull() || w <= 0 || h <= 0) return {};
  platform::Image to(w, h);
  for (int y = 0; y < h; ++y) {
    // Since y stays below h, the source row stays below Height(). With 32 source rows and h = 16,
    // row 5 reads row 10 and the last row, 15, reads row 30.
    const std::uint32_t* row = from.Row(y * from.Height() / h);
    std::uint32_t* out = to.Row(y);
    for (int x = 0; x < w; ++x) out[x] = row[x * from.Width() / w] | platform::kOpaquePixel;
  }
  return to;
}

// A packed DIB held in a memory block as an image; null when it is none.
platform::Image ImageOfDib(platform::MemHandle handle) {
  // The owner takes the handle over, so a caller must not use or free it after this call. The lock
  // is declared after the owner and is therefore released before the block is.
  platform::MemBlockOwner dib(handle);
  if (!dib) return {};
  platform::MemLockGuard<std::uint8_t> bits(dib.get());
  platform::Image image;
  if (!bits || !platform::PackedDibToImage(bits.get(), platform::MemSize(dib.get()), &image)) return {};
  return image;
}

// An external bitmap file (a .BMP or a PNG); null when it does not read.
platform::Image ReadBitmapFile(const std::string& path) {
  platform::Image image;
  // The content decides, not the extension: whatever does not load as PNG is read again as a DIB
  // file.
  if (platform::ImageLoadPng(path, image)) return image;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // The extra parentheses around the first argument are needed; without them the line would
  // declare a function instead of a vector.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ImageOfDib(ReadDibFile(bytes));
}

// A text button: black text on light grey, on one line, left-aligned and
// centred in height, in the default face.
platform::Bitmap TextImage(const std::string& text, int w, int h) {
  platform::Bitmap bitmap(w, h, kLightGrey);
  if (text.empty()) return bitmap;
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  platform::FontDesc font;
  if (const CHALVApp* app = HalvApp()) {
    // Without an application object the face name stays at the FontDesc default and only height
    // and weight are set.
    FontDescription face;
    app->InitDefaultFont(face);
    font.faceName = face.faceName;
  }
  font.height = kTextHeight;
  font.weight = kTextWeight;
  {
    // The inner block ends the font scope while the bitmap is still selected, before the DC is
    // emptied.
    platform::FontScope scope(&dc, font);
    dc.SetBkMode(platform::kTransparent);
    dc.SetTextColor(0);
    dc.SetTextAlign(platform::kTaLeft | platform::kTaTop);
    // With h = 24 the top is (24 - 12) / 2 = 6, which leaves 6 pixels above and below the 12 pixel
    // line.
    dc.TextOut(0, (h + kTextHeight) / 2, text);
  }
  // The DC holds a pointer to the local bitmap, so it has to let go before the bitmap is returned.
  dc.SelectBitmap(nullptr);
  return bitmap;
}

}  // namespace

// Prefers the icon read from the file, scaled to the button. When there is none, or it does not
// convert, the drawing is rendered instead, which needs both a document and a view; without them
// the result is a null bitmap.
platform::Bitmap DrawingFileButtonImage(const std::string& path, ButtonMode mode, CHALVDoc* doc,
                                        const CHALVView* view) {
  const ButtonGeometry g = GeometryOf(mode);
  platform::MemHandle dib = nullptr;
  if (ReadToolboxIcon(path, IsLargeMode(mode), dib)) {
    const platform::Image picture = ImageOfDib(dib);
    if (!picture.IsNull()) return platform::Bitmap(Stretched(picture, g.imageWidth, g.imageHeight));
  }
  if (!doc || !view) return {};
  return RenderOlderDrawingFileThumbnail(*doc, path, {g.imageWidth, g.imageHeight}, view, kLightGrey);
}

// On 1 the bitmap is either a whole strip, with column naming the cell, or a single image with
// column 0. A result of 1 can also leave the bitmap as it was passed in, for example when the
// strip does not load, so callers must test the bitmap too. The row is written only by the fly-out
// search and by the paths that find no image.
int CMainFrame::BuildToolButtonImage(std::int32_t command, int slot, int index, platform::Bitmap& bitmap, int& row,
                                     int& column, const std::string* text) const {
  const ButtonMode mode = CurrentButtonMode(HalvApp());
  const ButtonGeometry g = GeometryOf(mode);
  const bool toolboxButton = slot >= 0 || index >= 0;
  if (toolboxButton && IsUserTool(command)) {
    const CHVHotToolBar* bar = HotToolbox(slot);
    if (!bar || index < 0 || index >= kHotToolboxButtonMax) return 0;
    HotToolboxButton record{};
    {
      // The record is copied out so that the accessor is gone before files are read or a drawing
      // is rendered below.
      CHVHotToolBar::Buttons buttons(*bar);
      if (!buttons.Valid()) return 0;
      record = buttons[index];
    }
    const auto library = [&](int image) {
      // The column is set even when the strip does not load; the bitmap then keeps its earlier
      // value.
      if (auto strip = LoadStripOverFace(StripOf(kUserButtonStrips, mode), kLightGrey)) bitmap = std::move(*strip);
      column = image;
    };
    switch (record.imageKind) {
      case kHotImageLibrary:
        if (record.imageIndex >= 0) library(record.imageIndex);
        return 1;
      case kHotImageText:
        column = 0;
        // Text given by the caller takes precedence over the text stored in the record.
        bitmap = TextImage(text ? *text : HotToolField(record.text), g.imageWidth, g.imageHeight);
        return 1;
      case kHotImageThumbnail: {
        const std::string path = HotToolField(record.path);
        if (!platform::FileExists(path)) return 1;  // nothing drawn
        platform::Bitmap picture = DrawingFileButtonImage(path, mode, GetActiveChildDocument(), GetActiveChildView());
        // An existing file that gives no picture returns 0, unlike a missing file, which returns 1
        // with the bitmap untouched.
        if (picture.IsNull()) return 0;
        bitmap = std::move(picture);
        column = 0;
        return 1;
      }
      case kHotImageFile: {
        const platform::Image picture = ReadBitmapFile(HotToolField(record.imagePath));
        if (picture.IsNull()) {
          // An unreadable bitmap file is shown as the first image of the user-button library.
          library(0);
          return 1;
        }
        bitmap = platform::Bitmap(Stretched(picture, g.imageWidth, g.imageHeight));
        column = 0;
        return 1;
      }
      default: return 1;
    }
  }
  if (toolboxButton && command > kUserToolLast) {
    row = -1;
    return 0;
  }
  for (int r = 0; r < kToolboxGroupRows; ++r) {
    const auto& group = m_toolboxGroups[static_cast<std::size_t>(r)];
    // A 0 ends a row, so entries behind it are not searched and command 0 cannot match here.
    for (int c = 0; c < kToolboxGroupColumns && group[static_cast<std::size_t>(c)] != 0; ++c) {
      if (group[static_cast<std::size_t>(c)] != command) continue;
      auto strip = LoadStripOverFace(ToolboxRowStrip(r, mode), kLightGrey);
      if (!strip) return 0;
      bitmap = std::move(*strip);
      row = r;
      column = c;
      return 1;
    }
  }
  // Only the column is reported for these groups; row keeps the value the caller passed.
  if (const std::optional<GroupPlace> place = FindInCommandGroups(command)) {
    auto strip = LoadStripOverFace(GroupBitmapId(place->group, static_cast<int>(mode)), kLightGrey);
    if (!strip) return 0;
    bitmap = std::move(*strip);
    column = place->column;
    return 1;
  }
  const auto& bar = ToolboxCommands(kListCommandToolbox);
  const auto at = std::find(bar.begin(), bar.end(), command);
  // No image was found, but row still tells the position in the list-command toolbox: the third
  // entry gives 2, an absent command -1.
  row = at == bar.end() ? -1 : static_cast<int>(at - bar.begin());
  return 0;
}

std::optional<CMainFrame::GroupPlace> CMainFrame::FindInCommandGroups(std::int32_t command) const {
  // Command 0 stands for no command and must not match a 0 entry in a group. Groups count from 1,
  // and the first one holding the command wins.
  if (command == 0) return std::nullopt;
  for (int g = 1; g <= kCommandGroupCount; ++g) {
    const std::span<const std::int32_t> group = CommandGroup(g);
    const auto at = std::find(group.begin(), group.end(), command);
    if (at != group.end()) return GroupPlace{g, static_cast<int>(at - group.begin())};
  }
  return std::nullopt;
}

platform::Image CMainFrame::ToolButtonImage(std::int32_t command, int slot, int index) const {
  const ButtonMode mode = CurrentButtonMode(HalvApp());
  const ButtonGeometry g = GeometryOf(mode);
  if (!IsUserTool(command)) {
    // A command's image is cut straight from the compiled-in strip (its
    // light grey is the face already): no copy of the whole strip per button.
    for (int r = 0; r < kToolboxGroupRows; ++r) {
      const auto& group = m_toolboxGroups[static_cast<std::size_t>(r)];
      const auto at = std::find(group.begin(), group.end(), command);
      // The search covers the whole row, including the 0 that ends it, so command 0 has to be
      // excluded explicitly.
      if (command == 0 || at == group.end()) continue;
      const platform::Image* strip = platform::FindButtonStrip(ToolboxRowStrip(r, mode));
      const int c = static_cast<int>(at - group.begin());
      // The cell's right edge must lie inside the strip: at an image width of 16, column 3 needs
      // 64 pixels. A strip that is missing or too narrow ends the search with a null image; later
      // rows are not tried.
      if (!strip || (c + 1) * g.imageWidth > strip->Width()) return {};
      return strip->Copy(c * g.imageWidth, 0, g.imageWidth, std::min(g.imageHeight, strip->Height()));
    }
    // Commands of no fly-out group: their built-in command group's strip.
    const std::optional<GroupPlace> place = FindInCommandGroups(command);
    if (!place) return {};
    const platform::Image* strip = platform::FindButtonStrip(GroupBitmapId(place->group, static_cast<int>(mode)));
    if (!strip || (place->column + 1) * g.imageWidth > strip->Width()) return {};
    return strip->Copy(place->column * g.imageWidth, 0, g.imageWidth, std::min(g.imageHeight, strip->Height()));
  }
  platform::Bitmap bitmap;
  int row = -1;
  int column = 0;
  // The null check covers the cases where the builder returns 1 without drawing anything. The null
  // text makes a text button use its record's own text.
  if (!BuildToolButtonImage(command, slot, index, bitmap, row, column, nullptr) || bitmap.IsNull()) return {};
  const platform::Image& strip = bitmap.Image();
  // Single images pass through the same cut as strips: they are one cell wide and have column 0.
  if (column < 0 || (column + 1) * g.imageWidth > strip.Width()) return {};
  return strip.Copy(column * g.imageWidth, 0, g.imageWidth, std::min(g.imageHeight, strip.Height()));
}
