/*
 * Paints owner-drawn buttons and material previews, centres dialogs over the frame and looks up
 * materials by name. A preview goes from DrawMaterialPreview to PaintMaterialPreviewFile, which
 * looks for a picture in the user's folder, then the program's folder, then the built-in table.
 * The picture found is centred in the item, or cropped around its middle when it is larger.
 * Nothing is cached, so each paint reads and decodes the picture again.
 */
#include "frame/dialogservices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "document/halvdoc.h"
#include "document/materialfile.h"
#include "document/materialtable.h"
#include "files/recognise.h"
#include "platform/draw/bitmap.h"
#include "platform/memory/memory.h"

namespace resources {
extern const unsigned char kMaterialPictureDibs[];
extern const std::size_t kMaterialPictureDibsSize;
extern const unsigned char kMaterialPictureNames[];
extern const std::size_t kMaterialPictureNamesSize;
}  // namespace resources

namespace {

// Right and bottom lie outside the rectangle: with bottom 20 the lower strip fills row 19.
void FrameRect(platform::DeviceContext& dc, const platform::Rect& r, platform::ColorRef color) {
  const platform::Brush brush{platform::kBrushSolid, color};
  dc.FillRect({r.left, r.top, r.right, r.top + 1}, brush);
  dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush);
  dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, brush);
  dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, brush);
}

// Leaves the current position at the end point; the bevel loops continue from there with a bare
// LineTo.
void Segment(platform::DeviceContext& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

}  // namespace

// Paints from the outside in: face-coloured frame, outline, optional focus frame, then the bevel
// rings. The bevel is held to 0 to 3, and 0 draws no rings. Always returns 1.
int DrawButtonBorder(platform::DeviceContext& dc, const platform::Rect& rect, unsigned itemState, int bevel) {
  constexpr int kMaxBevel = 3;
  bevel = std::clamp(bevel, 0, kMaxBevel);
  platform::Rect r = rect;
  FrameRect(dc, r, kSysButtonFace);
  // The outline in the context's own pen, its corners left open.
  Segment(dc, r.left, r.bottom - 2, r.left, r.top);
  Segment(dc, r.left + 1, r.top, r.right - 1, r.top);
  Segment(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1);
  Segment(dc, r.right - 2, r.bottom - 1, r.left, r.bottom - 1);
  // Taken after the outline, which uses the caller's pen, and selected again at the end so the
  // context returns with the pen it came with.
  const platform::Pen previous = dc.GetPen();
  if (itemState & kOdsFocus) {
    // The smaller rectangle also moves the bevel: its first ring lies one pixel inside the
    // button's edge without focus and two with it.
    r = r.Deflated(1);
    FrameRect(dc, r, kSysButtonText);
  }
  // A pressed button swaps the two colours, shadow at the top left and highlight at the bottom
  // right, which makes it look sunken.
  const bool pressed = (itemState & kOdsSelected) != 0;
  dc.SelectPen(platform::SolidPen(pressed ? kSysButtonShadow : kSysButtonHighlight));
  // Each pass draws one ring's left and top sides. For a rectangle from 0,0 to 20,20 and k = 1 the
  // line runs from 1,18 up to 1,1 and on to 18,1; the second loop closes the ring through 18,18
  // back to 1,18.
  for (int k = 1; k <= bevel; ++k) {
    Segment(dc, r.left + k, r.bottom - 1 - k, r.left + k, r.top + k);
    dc.LineTo(r.right - 1 - k, r.top + k);
  }
  dc.SelectPen(platform::SolidPen(pressed ? kSysButtonHighlight : kSysButtonShadow));
  for (int k = 1; k <= bevel; ++k) {
    Segment(dc, r.right - 1 - k, r.top + k, r.right - 1 - k, r.bottom - 1 - k);
    dc.LineTo(r.left + k, r.bottom - 1 - k);
  }
  dc.SelectPen(previous);
  return 1;
}

// Each axis is decided by itself. A box 200 wide over a frame at left 100 and 600 wide goes to x =
// 300. A box as wide as the frame or wider is centred on the screen instead: 700 on 1024 gives
// 162.
platform::IntPoint CenterOverFramePosition(int width, int height, const platform::Rect& frame,
                                           const platform::Rect& screen) {
  const int x = width < frame.Width() ? frame.left + (frame.Width() - width) / 2 : (screen.Width() - width) / 2;
  const int y = height < frame.Height() ? frame.top + (frame.Height() - height) / 2 : (screen.Height() - height) / 2;
  return {x, y};
}

// Drops the folder or drive stored with the name but keeps the extension: "wood\oak.dib" with
// folder "prog" gives "prog/oak.dib". An empty folder leaves the bare file name, which is relative
// to the current directory.
std::string MaterialPreviewPath(std::string_view name, std::string_view programFolder) {
  const std::size_t cut = name.find_last_of(":\\/");
  const std::string_view file = cut == std::string_view::npos ? name : name.substr(cut + 1);
  std::string path(programFolder);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path.append(file);
}

// Works on one axis, so callers run it once for width and once for height. Picture 100 in item 60
// skips 20 source pixels and starts at 0; picture 60 in item 100 starts 20 pixels into the item.
void PreviewPlacement(int picture, int item, int& sourceOffset, int& destOffset) {
  if (item < picture) {
    sourceOffset = (picture - item) / 2;
    destOffset = 0;
  } else {
    sourceOffset = 0;
    destOffset = (item - picture) / 2;
  }
}

// The document only has to exist; it is not read. Returns 0 without one, otherwise 1 when a
// picture was painted and 2 when none was found.
int DrawMaterialPreview(platform::DeviceContext& dc, const platform::Rect& item, std::string_view name,
                        const CHALVDoc* doc, std::string_view programFolder) {
  if (!doc) return 0;
  return PaintMaterialPreviewFile(dc, item, name, programFolder);
}

namespace {

// The preview file as a picture; null when it does not read.
platform::Image PreviewFilePicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::MemBlockOwner dib(ReadDibFile(bytes));
  if (!dib) return {};
  // Declared after dib, so the lock is released before the block's owner goes.
  platform::MemLockGuard<std::uint8_t> bits(dib.get());
  platform::Image picture;
  if (!bits || !platform::PackedDibToImage(bits.get(), platform::MemSize(dib.get()), &picture)) return {};
  return picture;
}

// The built-in materials' pictures, rendered when the program was built
// (render/host/tools/materialpictures.cpp): packed DIBs one after another, and
// "NAME BYTES" lines in the same order.
std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Finds a picture's offset by adding up the sizes before it: after "OAK 1000" and "PINE 800" the
// third picture starts at 1800. The name must already be upper case, as only the table's side is
// converted here.
platform::Image BuiltInPicture(const std::string& upperName) {
  const std::string_view names(reinterpret_cast<const char*>(resources::kMaterialPictureNames),
                               resources::kMaterialPictureNamesSize);
  std::istringstream lines{std::string(names)};
  std::string line;
  std::size_t at = 0;
  while (std::getline(lines, line)) {
    // The last blank separates the size, so a name may itself contain blanks.
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string::npos) break;
    const std::size_t size = std::strtoul(line.c_str() + blank + 1, nullptr, 10);
    // An unreadable size or one running past the data ends the search, since no later offset could
    // be relied on.
    if (size == 0 || at + size > resources::kMaterialPictureDibsSize) break;
    if (UpperCase(line.substr(0, blank)) == upperName) {
      platform::Image picture;
      if (!platform::PackedDibToImage(resources::kMaterialPictureDibs + at, size, &picture)) return {};
      return picture;
    }
    at += size;
  }
  return {};
}

}  // namespace

platform::Image MaterialPreviewResource(std::string_view name) {
  const std::size_t cut = name.find_last_of(":\\/");
  std::string_view file = cut == std::string_view::npos ? name : name.substr(cut + 1);
  // Only the last extension goes: "oak.v2.dib" is looked up as "OAK.V2".
  if (const std::size_t dot = file.find_last_of('.'); dot != std::string_view::npos) file = file.substr(0, dot);
  return BuiltInPicture(UpperCase(file));
}

int PaintMaterialPreviewFile(platform::DeviceContext& dc, const platform::Rect& item, std::string_view name,
                             std::string_view programFolder) {
  // The user's own previews first, then those beside the program.
  platform::Image picture;
  if (const std::string user = MaterialPreviewUserFolder(); !user.empty())
    picture = PreviewFilePicture(MaterialPreviewPath(name, user));
  if (picture.IsNull()) picture = PreviewFilePicture(MaterialPreviewPath(name, programFolder));
  // Without its file a built-in material shows the program's own picture.
  if (picture.IsNull()) picture = MaterialPreviewResource(name);
  if (picture.IsNull()) return 2;
  int sx = 0;
  int sy = 0;
  int dx = 0;
  int dy = 0;
  PreviewPlacement(picture.Width(), item.Width(), sx, dx);
  PreviewPlacement(picture.Height(), item.Height(), sy, dy);
  // The smaller extent on each axis keeps the reads inside the picture and the writes inside the
  // item.
  const int w = std::min(picture.Width(), item.Width());
  const int h = std::min(picture.Height(), item.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Red and blue change places: 0x112233 becomes 0x332211.
      const std::uint32_t p = picture.Pixel(sx + x, sy + y);
      // Image pixels are 0xRRGGBB; the context takes 0x00bbggrr.
      const platform::ColorRef c = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
      dc.SetPixelV(item.left + dx + x, item.top + dy + y, c);
    }
  return 1;
}

// Changes the caller's string: one star is removed at each end, so "*Oak*" becomes "Oak" and
// "**Oak" becomes "*Oak". A lone "*" is empty after the first step, hence the second empty test.
// Without a document it returns 0 and leaves the name alone.
std::uint16_t FindMaterialIndex(const CHALVDoc* doc, std::string& name) {
  if (!doc) return 0;
  if (!name.empty() && name.front() == '*') name.erase(0, 1);
  if (!name.empty() && name.back() == '*') name.pop_back();
  return doc->FindMaterial(name);
}
