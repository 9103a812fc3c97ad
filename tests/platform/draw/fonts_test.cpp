#include "platform/draw/fonts.h"

#include <gtest/gtest.h>

#include "platform/system/paths.h"

namespace {

TEST(Fonts, CharSetFromCodePageBits) {
  struct Case {
    std::uint32_t bits;
    int charSet;
  } cases[] = {
      {0, 0},                       // no code-page information: Western
      {1u << 0, 0},                 // Latin 1
      {(1u << 0) | (1u << 17), 0},  // Latin 1 wins over Japanese
      {1u << 1, 238},               // Central European only
      {1u << 2, 204},               // Cyrillic
      {1u << 17, 128},              // Japanese
      {1u << 20, 136},              // Traditional Chinese
      {1u << 31, 2},                // symbol
      {1u << 10, 1},                // reserved bit only: default
  };
  for (const Case& c : cases) EXPECT_EQ(platform::CharSetFromCodePages(c.bits), c.charSet) << std::hex << c.bits;
}

TEST(Fonts, PitchAndFamilyFromPanose) {
  struct Case {
    std::uint8_t panose[10];
    bool fixed;
    int expected;
  } cases[] = {
      {{2, 11, 6, 4, 2, 2, 2, 2, 2, 4}, false, 0x22},  // sans: variable + swiss
      {{2, 2, 6, 3, 5, 4, 5, 2, 3, 4}, false, 0x12},   // serif: variable + roman
      {{2, 7, 4, 9, 2, 2, 5, 2, 4, 4}, false, 0x31},   // monospaced proportion: fixed + modern
      {{2, 11, 6, 9, 2, 2, 2, 2, 2, 4}, true, 0x31},   // fixed-pitch sans counts as modern
      {{3, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false, 0x42},   // script
      {{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0x52},   // pictorial: decorative
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0x02},   // unknown class
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PitchAndFamilyFromPanose(c.panose, c.fixed), c.expected);
}

TEST(Fonts, FindsInstalledFamilyByExactName) {
  std::optional<platform::TrueTypeFace> face = platform::FindTrueTypeFace("Liberation Sans");
  if (!face) GTEST_SKIP() << "Liberation fonts are not installed";
  EXPECT_EQ(face->faceName, "Liberation Sans");
  EXPECT_EQ(face->installedFamily, "Liberation Sans");
  EXPECT_EQ(face->charSet, 0);
  EXPECT_EQ(face->pitchAndFamily, 34);
  EXPECT_TRUE(platform::FileExists(face->file));
  // The regular face describes the family, not its bold or italic file.
  EXPECT_EQ(face->file.find("Bold"), std::string::npos);
  EXPECT_EQ(face->file.find("Italic"), std::string::npos);

  // Names compare exactly: the font configuration's own case folding does not apply.
  EXPECT_FALSE(platform::FindTrueTypeFace("liberation sans"));
  EXPECT_FALSE(platform::FindTrueTypeFace("LiberationSans"));
  EXPECT_FALSE(platform::FindTrueTypeFace("Liberation"));
}

TEST(Fonts, CommonFaceNamesUseMetricCompatibleFamilies) {
  if (!platform::FindTrueTypeFace("Liberation Sans")) GTEST_SKIP() << "Liberation fonts are not installed";
  struct Case {
    const char* name;
    const char* family;
    int pitchAndFamily;
  } cases[] = {
      {"Arial", "Liberation Sans", 34},
      {"Times New Roman", "Liberation Serif", 18},
      {"Courier New", "Liberation Mono", 49},
  };
  for (const Case& c : cases) {
    std::optional<platform::TrueTypeFace> face = platform::FindTrueTypeFace(c.name);
    ASSERT_TRUE(face) << c.name;
    EXPECT_EQ(face->faceName, c.name);  // stored texts keep the common name
    EXPECT_EQ(face->installedFamily, c.family);
    EXPECT_EQ(face->pitchAndFamily, c.pitchAndFamily) << c.name;
    EXPECT_EQ(face->charSet, 0);
  }
  EXPECT_FALSE(platform::FindTrueTypeFace("arial"));
}

TEST(Fonts, UnknownOrEmptyNamesFindNothing) {
  EXPECT_FALSE(platform::FindTrueTypeFace(""));
  EXPECT_FALSE(platform::FindTrueTypeFace("No Such Face 123"));
  EXPECT_TRUE(platform::MetricCompatibleFamily("No Such Face 123").empty());
}

}  // namespace
