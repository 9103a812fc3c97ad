#pragma once
// The run shared by the fuzz targets of our own picture readers: the header
// reader and the decoder agree, an accepted picture meets the allowance of
// its bytes, and (where we write the format) the picture written again
// reads back as the same pixels.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzzsupport.h"
#include "platform/draw/rasterimage.h"
#include "platform/image/imageread.h"

using ImageHeaderReader = platform::ImageReadError (*)(std::span<const std::uint8_t>, platform::ImageHeader*);
using ImageDecoder = platform::ImageReadError (*)(std::span<const std::uint8_t>, platform::Image*);
using ImageEncoder = std::vector<std::uint8_t> (*)(const platform::Image&);

// `writerMaxSide`: the widest and tallest picture the writer takes.
inline void FuzzImageCodec(std::span<const std::uint8_t> bytes, ImageHeaderReader header, ImageDecoder decode,
                           ImageEncoder encode = nullptr, int writerMaxSide = 0) {
  platform::ImageHeader info;
  const platform::ImageReadError headerResult = header(bytes, &info);
  platform::Image image(1, 1, 0xFF010203u);
  const platform::ImageReadError result = decode(bytes, &image);
  if (result != platform::ImageReadError::kOk) {
    // A refused picture leaves the image given alone.
    FUZZ_CHECK(image.Width() == 1 && image.Height() == 1 && image.Pixel(0, 0) == 0xFF010203u);
    return;
  }
  FUZZ_CHECK(headerResult == platform::ImageReadError::kOk);
  FUZZ_CHECK(image.Width() == info.width && image.Height() == info.height);
  FUZZ_CHECK(platform::FitsImageAllowance(image.Width(), image.Height(), bytes.size()));
  if (!encode || image.Width() > writerMaxSide || image.Height() > writerMaxSide) return;
  const std::vector<std::uint8_t> again = encode(image);
  FUZZ_CHECK(!again.empty());
  platform::Image back;
  FUZZ_CHECK(decode(again, &back) == platform::ImageReadError::kOk);
  FUZZ_CHECK(back == image);
}
