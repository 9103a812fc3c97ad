// Material files: the written text, values round trip, the older layout's
// shading values, separators and comments, and files that are short or
// carry numbers no byte can hold.

#include "document/materialfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ambient, diffuse, textureScale and both shading values are held in hundredths and specular in
// twentieths, so ambient 2 is written as 0.0200 and specular 15 as 0.7500. Contrast and
// textureType are written unscaled.
MaterialFileValues Example() {
  MaterialFileValues v;
  v.ambient = 2, v.diffuse = 100, v.specular = 15, v.contrast = 64, v.textureType = 0, v.textureScale = 20;
  v.shading1 = 100, v.shading2 = 30;
  v.red = 40, v.green = 20, v.blue = 0;
  return v;
}

bool Same(const MaterialFileValues& a, const MaterialFileValues& b) {
  return a.ambient == b.ambient && a.diffuse == b.diffuse && a.contrast == b.contrast && a.specular == b.specular &&
         a.textureScale == b.textureScale && a.textureType == b.textureType && a.red == b.red &&
         a.green == b.green && a.blue == b.blue && a.shading1 == b.shading1 && a.shading2 == b.shading2;
}

TEST(MaterialFile, WritesTheLayoutAndReadsItBack) {
  const std::string text = FormatMaterialFile(Example());
  // From 40 20 0 each colour row is 9 lower in every component, and a component that would fall
  // below zero is held there: green goes 20, 11, 2, then 0.
  std::string want = "0.0200 1.0000 0.7500 64.0000 0 0.2000 1.0000 0.3000\r\n1 49\r\n16\r\n40 20 0\r\n31 11 0\r\n"
                     "22 2 0\r\n13 0 0\r\n4 0 0\r\n";
  // The five rows above and these eleven make up the 16 given on the third line.
  for (int i = 0; i < 11; ++i) want += "0 0 0\r\n";
  EXPECT_EQ(text, want);
  MaterialFileValues read;
  ASSERT_EQ(ParseMaterialFile(text, read), MaterialFileStatus::kOk);
  EXPECT_TRUE(Same(read, Example()));
  // Values that need the scaling right: ambient 29, specular 3.
  MaterialFileValues odd = Example();
  // In double arithmetic 0.29 * 100 comes out just under 29, so a reader that cut off the fraction
  // instead of rounding would return 28.
  odd.ambient = 29, odd.specular = 3, odd.red = 255, odd.green = 135, odd.blue = 136;
  MaterialFileValues back;
  ASSERT_EQ(ParseMaterialFile(FormatMaterialFile(odd), back), MaterialFileStatus::kOk);
  EXPECT_TRUE(Same(back, odd));
}

TEST(MaterialFile, TheOlderLayoutTakesItsShadingFromTheRamp) {
  struct Case {
    const char* what;
    std::string text;
    int shading2;
  };
  // Six numbers on the first line instead of eight mark the older layout. In the second case green
  // still drops by 9 while red stays at 40, and the result is 0, so a drop in green alone gives no
  // shading.
  const Case cases[] = {
      {"a step of 9", "0.02 1 0.75 64 0 0.2\n1 49\n16\n40 20 0\n31 11 0\n", 14},
      {"no step", "0.02 1 0.75 64 0 0.2\n1 49\n16\n40 20 0\n40 11 0\n", 0},
      {"black", "0.02 1 0.75 64 0 0.2\n1 49\n16\n0 0 0\n0 0 0\n", 100},
      {"a short fifth line", "0.02 1 0.75 64 0 0.2\n1 49\n16\n40 20 0\n31\n", 100},
  };
  for (const Case& c : cases) {
    MaterialFileValues v;
    // Any value but 100 will do: the check below then fails if the parser leaves the field alone.
    v.shading1 = 7;
    ASSERT_EQ(ParseMaterialFile(c.text, v), MaterialFileStatus::kOk) << c.what;
    EXPECT_EQ(v.shading1, 100) << c.what;
    EXPECT_EQ(v.shading2, c.shading2) << c.what;
  }
}

TEST(MaterialFile, SeparatorsCommentsAndLongLines) {
  MaterialFileValues v;
  // Four lines are enough because the first carries all eight numbers.
  const std::string line1 = "0.5,0.6 , 1.0,10,2,0.3,0.9,0.4 ; a comment " + std::string(4000, 'x');
  ASSERT_EQ(ParseMaterialFile(line1 + "\n1 49\n16\n10, 20, 30\n", v), MaterialFileStatus::kOk);
  EXPECT_EQ(v.ambient, 50);
  EXPECT_EQ(v.diffuse, 60);
  EXPECT_EQ(v.specular, 20);
  EXPECT_EQ(v.contrast, 10);
  EXPECT_EQ(v.textureType, 2);
  EXPECT_EQ(v.textureScale, 30);
  EXPECT_EQ(v.shading1, 90);
  EXPECT_EQ(v.shading2, 40);
  EXPECT_EQ(v.blue, 30);
}

TEST(MaterialFile, BadFiles) {
  const char* const bad[] = {
      "",
      "0.02 1 0.75 64 0 0.2 1 0.3\n1 49\n16\n",                      // three lines only
      "0.02 1 0.75 64 0 0.2\n1 49\n16\n40 20 0\n",                   // older layout without line 5
      "nan 1 0.75 64 0 0.2 1 0.3\n1 49\n16\n40 20 0\n",              // not finite
      "0.02 1 0.75 64 0 0.2 1 0.3\n1 49\n16\n40 20 1e12\n",          // past 32 bits
      "1e300 1 0.75 64 0 0.2 1 0.3\n1 49\n16\n40 20 0\n",            // past 32 bits once scaled
  };
  for (const char* text : bad) {
    MaterialFileValues v;
    EXPECT_EQ(ParseMaterialFile(text, v), MaterialFileStatus::kBad) << text;
  }
}

TEST(MaterialFile, NamesFromPaths) {
  // The directory and the last extension go, and the rest is cut to 16 characters, here after
  // "Aluminiu". Earlier dots stay.
  EXPECT_EQ(MaterialNameFromPath("/home/u/mats/Brushed Aluminium Plate.mat"), "Brushed Aluminiu");
  EXPECT_EQ(MaterialNameFromPath("general.mat"), "general");
  EXPECT_EQ(MaterialNameFromPath("/x/y.z/name.v1.mat"), "name.v1");
}

}  // namespace
