// Targa pictures (platform::DecodeTga); what decodes, written again by our
// Targa writer, reads back the same.
#include "fuzz_image_common.h"
#include "platform/image/imagesave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzImageCodec({data, size}, platform::ReadTgaHeader, platform::DecodeTga, platform::EncodeTga, platform::kMaxImageSide);
  return 0;
}
