// Photoshop pictures (platform::DecodePsd); what decodes, written again by
// our Photoshop writer, reads back the same.
#include "fuzz_image_common.h"
#include "platform/image/imagesave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzImageCodec({data, size}, platform::ReadPsdHeader, platform::DecodePsd, platform::EncodePsd, platform::kMaxImageSide);
  return 0;
}
