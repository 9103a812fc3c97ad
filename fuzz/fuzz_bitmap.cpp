// Pictures from drawing files: the .BMP file image of a picture stream
// turned into a packed DIB, packed DIBs decoded, and linked pictures decoded
// from memory. A DIB that decodes is written again as a 24-bit DIB, which
// must decode to the same pixels; no decoded image passes the size limits.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/recognise.h"
#include "fuzzsupport.h"
#include "platform/draw/bitmap.h"
#include "platform/memory/memory.h"
#include "platform/draw/rasterimage.h"

namespace {

// Packed DIB bytes decode; the same pixels come back from a rewrite.
void CheckPackedDib(const std::uint8_t* dib, std::size_t size) {
  platform::Image image;
  if (!platform::PackedDibToImage(dib, size, &image)) return;
  FUZZ_CHECK(!image.IsNull());
  FUZZ_CHECK(platform::RasterImage::IsAcceptableSize(image.Width(), image.Height()));
  const std::vector<std::uint8_t> rewritten = platform::ImageToPackedDib24(image);
  platform::Image again;
  FUZZ_CHECK(platform::PackedDibToImage(rewritten.data(), rewritten.size(), &again));
  FUZZ_CHECK(again == image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (platform::MemHandle dib = ReadDibFile(bytes)) {
    const std::size_t dibSize = platform::MemSize(dib);
    // The DIB is the file image less its file header.
    FUZZ_CHECK(dibSize + kBmpFileHeaderSize <= size);
    {
      const platform::MemLockGuard<std::uint8_t> lock(dib);
      CheckPackedDib(lock.get(), dibSize);
    }
    platform::MemFree(dib);
  }
  CheckPackedDib(data, size);

  platform::RasterImage image;
  if (platform::ImageLoadFromMemory(data, size, image)) {
    FUZZ_CHECK(!image.IsNull());
    FUZZ_CHECK(platform::RasterImage::IsAcceptableSize(image.Width(), image.Height()));
  }
  return 0;
}
