#include "platform/system/bytemask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A chunk read from the middle of a longer text: the masks must see only
// its sixteen bytes, whatever stands around them.
TEST(ByteMask, EachBitIsTheByteOfItsPlace) {
  struct Case {
    const char* chunk;
    char byte;
    std::uint32_t bits;
  };
  const Case cases[] = {
      {"abcdefghijklmnop", 'z', 0x0000u},
      {"a\nc\nefghijklmno\n", '\n', 0x800Au},
      {"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"", '"', 0xFFFFu},
      {"               x", ' ', 0x7FFFu},
      {"\xFF" "bcdefghijklmno\xFF", '\xFF', 0x8001u},  // bytes above 127 compare as themselves
  };
  for (const Case& c : cases) {
    const std::string around = std::string("\n\"x ") + c.chunk + "\n\"x ";
    EXPECT_EQ(platform::ChunkBytesEqual(around.data() + 4, c.byte), c.bits) << c.chunk;
  }
}

// Ranges at both ends of the byte values too: the wrap-around of the
// shift must neither let bytes below the range in nor those above it.
TEST(ByteMask, BetweenTakesTheBytesOfTheRangeWithItsEnds) {
  struct Case {
    const char* chunk;
    char low, high;
    std::uint32_t bits;
  };
  const Case cases[] = {
      {"0123456789/:abcd", '0', '9', 0x03FFu},
      {"/:  9 0 \x00\xFF-+.e12", '0', '9', 0xC050u},
      {"\x01\x00\x7F\x80\xFE" "abcdefghijk", '\x00', '\x7F', 0xFFE7u},
      {"\x01\x00\x7F\x80\xFE" "abcdefghijk", '\x80', '\xFF', 0x0018u},
      {"aaaaaaaaaaaaaaab", 'b', 'b', 0x8000u},
      // Bytes above 127 are not '0' to '9'; the bytes either side of the digits are not either.
      {"\x80\xB0\xB9\xFF" "0aaaaaaaaaa9", '0', '9', 0x8010u},
      {"\x00\x01 ,-./:;<=>?@AZ", '0', '9', 0x0000u},
  };
  for (const Case& c : cases) {
    const std::string around = std::string("5\x80\xFF" "0") + std::string(c.chunk, 16) + "5\x80\xFF" "0";
    EXPECT_EQ(platform::ChunkBytesBetween(around.data() + 4, c.low, c.high), c.bits) << c.chunk;
  }
}

TEST(ByteMask, SameBytesAreTheBytesBothChunksShare) {
  const char* const pattern = "<Color 12345678x";
  EXPECT_EQ(platform::ChunkBytesSame(pattern, pattern), 0xFFFFu);
  EXPECT_EQ(platform::ChunkBytesSame("<Colo  12345678y", pattern), 0x7FDFu);
  EXPECT_EQ(platform::ChunkBytesSame("________________", pattern), 0x0000u);
}

}  // namespace
