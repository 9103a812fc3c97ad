// PICT pictures (platform::DecodePict); what decodes, written again by our
// PICT writer, reads back the same.
#include "fuzz_image_common.h"
#include "platform/image/imagesave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kWriterMaxSide = 0x3FFF;  // a row of 32-bit pixels must fit its 14-bit length
  FuzzImageCodec({data, size}, platform::ReadPictHeader, platform::DecodePict, platform::EncodePict, kWriterMaxSide);
  return 0;
}
