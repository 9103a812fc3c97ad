// The DXF group reader's two ways with an entity's groups: passed over as
// the open passes over the entities it only checks, and read with every
// value converted. The first byte chooses the code of the first group (of
// every type of value), the second how far the group lies from the
// entity's start (across the reader's chunks and stretches), whether a
// group of the same code line comes first (the pass keeps what it judged
// of code lines) and whether more groups follow it; the rest is its value
// line, and may hold further lines. Both ways must come to the same verdict: the same failure at the
// same line, or the same next entity and paper-space flag.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "tests/support/dxfverdict.h"

namespace {

constexpr const char* kCodes[] = {" 10", "1010", " 40", " 62", " 67", " 70", " 90", "1071", "160", "290",
                                  "  1", "  5", "310", "999", "1004", "  0", "10", "+10", " 10\r", "1500",
                                  "  0\r", "1 0", "9999", "62\r\r"};
constexpr std::size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];
constexpr std::size_t kLeadMask = 63;       // lead bytes 0 to 63
constexpr std::uint8_t kSeenFlag = 0x40;    // the code line comes before with a zero
constexpr std::uint8_t kTrailFlag = 0x80;   // more groups follow the value
constexpr int kTrailGroups = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view code = kCodes[data[0] % kCodeCount];
  const std::size_t lead = data[1] & kLeadMask;
  const bool trail = (data[1] & kTrailFlag) != 0;
  std::string bytes = "  0\nLINE\n  1\n" + std::string(lead, 'x') + "\n";
  if (data[1] & kSeenFlag) bytes.append(code).append("\n0\n");
  bytes.append(code).append("\n");
  bytes.append(reinterpret_cast<const char*>(data + 2), size - 2).append("\n");
  if (trail)
    for (int i = 0; i < kTrailGroups; ++i) bytes += "  8\nWALLS\n";
  bytes += "  0\nEOF\n";
  const testsupport::DxfVerdict read = testsupport::ReadEntityGroups(bytes);
  const testsupport::DxfVerdict passed = testsupport::PassEntityGroups(bytes);
  if (!(passed == read))
    std::fprintf(stderr, "passed over: %s\nread: %s\n", testsupport::Describe(passed).c_str(),
                 testsupport::Describe(read).c_str());
  FUZZ_CHECK(passed == read);
  return 0;
}
