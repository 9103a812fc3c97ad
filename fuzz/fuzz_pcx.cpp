// ZSoft PCX pictures (platform::DecodePcx); what decodes, written again by
// our PCX writer, reads back the same.
#include "fuzz_image_common.h"
#include "platform/image/imagesave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzImageCodec({data, size}, platform::ReadPcxHeader, platform::DecodePcx, platform::EncodePcx, platform::kMaxImageSide);
  return 0;
}
