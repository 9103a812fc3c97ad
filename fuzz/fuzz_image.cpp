// Pictures of every format through the image layer's loader
// (platform::ImageLoadFromMemory): ours and the window system's readers.
// An accepted picture meets the allowance of its bytes; a refused one
// leaves the image given alone; our formats decode as their own reader
// decodes them.
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "platform/draw/rasterimage.h"
#include "platform/image/imageread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::RasterImage image(platform::Image(1, 1, 0xFF010203u));
  if (!platform::ImageLoadFromMemory(data, size, image)) {
    FUZZ_CHECK(image.Width() == 1 && image.Height() == 1 && image.Image().Pixel(0, 0) == 0xFF010203u);
    return 0;
  }
  FUZZ_CHECK(!image.IsNull());
  FUZZ_CHECK(platform::FitsImageAllowance(image.Width(), image.Height(), size));
  platform::Image own;
  const platform::ImageReadError e = platform::DecodeOwnImage({data, size}, &own);
  FUZZ_CHECK(e == platform::ImageReadError::kOk || e == platform::ImageReadError::kNotThisFormat);
  if (e == platform::ImageReadError::kOk) FUZZ_CHECK(own == image.Image());
  return 0;
}
