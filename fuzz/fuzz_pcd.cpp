// Photo CD packs (platform::DecodePcd). A pack is larger than the inputs
// the fuzzer makes, so each input is read as it is (cut short) and as the
// head of a pack filled out with zeros to its Base image's end.
#include <algorithm>

#include "fuzz_image_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzImageCodec({data, size}, platform::ReadPcdHeader, platform::DecodePcd, nullptr);
  constexpr std::size_t kPackBytes = 96 * 2048 + 256 * 2304;
  std::vector<std::uint8_t> pack(std::max(size, kPackBytes), 0);
  std::copy_n(data, size, pack.begin());
  FuzzImageCodec(pack, platform::ReadPcdHeader, platform::DecodePcd, nullptr);
  return 0;
}
