/*
 * Moves device-independent bitmaps between movable memory blocks and the drawing types. Painting
 * decodes the whole block into an image and re-encodes it at 24 bits, so the device context gets
 * one pixel layout whatever the block held. Going the other way, a bitmap is encoded as a BMP file
 * and the file header is cut off. A lock guard covers the block while its bytes are read or
 * written.
 */
#include "platform/image/packeddib.h"

#include <cstring>
#include <span>
#include <vector>

#include "platform/image/dib.h"

namespace platform {
namespace {

// The block's bytes, decoded; null image when it does not decode.
Image DecodeBlock(MemHandle dib) {
  Image image;
  if (dib == nullptr) return image;
  const MemLockGuard<std::uint8_t> lock(dib);
  if (!lock) return image;
  // Returns a fresh image, so nothing DecodeDib left in the local one gets out after an error.
  if (DecodeDib(std::span<const std::uint8_t>(lock.get(), MemSize(dib)), &image) != DibError::kOk) return Image();
  return image;
}

}  // namespace

int PaintDib(DeviceContext& dc, const IntRect& destination, MemHandle dib, const IntRect& source,
             const Palette* palette) {
  const Image image = DecodeBlock(dib);
  if (image.IsNull()) return 0;
  const std::vector<std::uint8_t> bits = ImageToDib24Bits(image);
  const DibInfoHeader header = MakeDib24Header(image.Width(), image.Height());
  const Palette* previous = palette ? dc.SelectPalette(palette) : nullptr;
  int rows = 0;
  if (destination.Width() == source.Width() && destination.Height() == source.Height()) {
    rows = dc.SetDIBitsToDevice(destination.left, destination.top, destination.Width(), destination.Height(),
                                source.left, source.top, bits.data(), bits.size(), header);
  } else {
    rows = dc.StretchDIBits(destination.left, destination.top, destination.Width(), destination.Height(), source.left,
                            source.top, source.Width(), source.Height(), bits.data(), bits.size(), header, kSrcCopy);
  }
  // Tests palette rather than previous, so a null previous is still put back.
  if (palette) dc.SelectPalette(previous);
  return rows;
}

bool CreateDibPalette(MemHandle dib, Palette* out) {
  if (dib == nullptr || out == nullptr) return false;
  const MemLockGuard<std::uint8_t> lock(dib);
  if (!lock) return false;
  const std::vector<std::uint32_t> colours = DibPaletteColours(std::span<const std::uint8_t>(lock.get(), MemSize(dib)));
  // Every failing return comes before the assignment, so out then keeps its old palette.
  if (colours.empty()) return false;
  *out = Palette(colours);
  return true;
}

MemHandle BitmapToDib(const Bitmap& bitmap, int depth, const Palette* palette) {
  if (bitmap.IsNull()) return nullptr;
  std::vector<std::uint8_t> rgb;
  if (palette && palette->Size() > 0) {
    for (int i = 0; i < palette->Size(); ++i) {
      // The low byte goes first: 0x332211 gives 0x11, 0x22, 0x33.
      const ColorRef c = palette->Entry(i);
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c >> 16)});
    }
  } else {
    const auto standard = StandardPaletteRgb();
    rgb.assign(standard.begin(), standard.end());
  }
  const std::vector<std::uint8_t> file = EncodeBmpFile(bitmap.Image(), depth, rgb);
  // Catches an encoder that gave nothing and keeps the subtraction below from wrapping.
  if (file.size() <= kBmpFileHeaderBytes) return nullptr;
  MemBlockOwner owned(MemAlloc(kMemMoveable, file.size() - kBmpFileHeaderBytes));
  {
    // The inner scope drops the lock before the handle passes to the caller.
    const MemLockGuard<std::uint8_t> lock(owned.get());
    if (!lock) return nullptr;
    std::memcpy(lock.get(), file.data() + kBmpFileHeaderBytes, file.size() - kBmpFileHeaderBytes);
  }
  return owned.release();
}

}  // namespace platform
