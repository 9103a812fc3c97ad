// Placeable metafiles loaded as pictures (platform::DecodeWmfImage): played
// by our player into an image no larger than the allowance of the bytes.
#include "fuzz_image_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzImageCodec({data, size}, platform::ReadWmfImageHeader, platform::DecodeWmfImage, nullptr);
  return 0;
}
