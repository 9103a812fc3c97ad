// The settings text of dimension entities: exact layout when written, and
// reading it back.
#include <gtest/gtest.h>

#include <string>

#include "dimtext/dimsettings.h"

namespace {

// The plus-minus sign as one byte, handed to the encoder and the decoder alike.
const std::string kPm = "\xB1";

TEST(DimSettings, DefaultLinearStringHasTheDocumentedLayout) {
  DimSettingValues v;  // precision 3, arrow 4, centred, gap 1.0, tolerance size 0.5
  // Each setting is one character, its value plus 40: precision 3 gives '+' (43) and arrow 4 gives
  // ',' (44). Ten zeros follow as '(', then position 12, then six digits with the size in
  // hundredths. The literal is split after \x05 and \x07 because a hex escape would otherwise
  // swallow the C or the 100 as further digits.
  EXPECT_EQ(EncodeLinearSettings(v, kPm), std::string("+,((((((((((,000050\x05" "C\x07" "100"));
  v.freeForm = true;
  const std::string freeForm = EncodeLinearSettings(v, kPm);
  // Position 12 is ',' in the default string above and turns to '+' for a free-form text.
  EXPECT_EQ(freeForm[12], '+');
  v.alignment = 7;  // outside 0 to 2: a linear string writes "C"
  v.freeForm = false;
  EXPECT_NE(EncodeLinearSettings(v, kPm).find("\x05" "C"), std::string::npos);
}

TEST(DimSettings, ToleranceFields) {
  DimSettingValues v;
  v.toleranceType = 1;
  v.tolerance = "0.01";
  EXPECT_NE(EncodeLinearSettings(v, kPm).find("\x04" + kPm + "0.01\x05"), std::string::npos);
  v.tolerance = kPm + "0.01";  // already signed: never doubled
  const std::string once = EncodeLinearSettings(v, kPm);
  EXPECT_NE(once.find("\x04" + kPm + "0.01\x05"), std::string::npos);
  EXPECT_EQ(once.find(kPm + kPm), std::string::npos);

  v.toleranceType = 2;
  v.upper = "+0.02";
  v.lower = "-0.01";
  // The symmetric tolerance of the steps above is still set, but type 2 writes the upper and lower
  // limits in its place.
  EXPECT_NE(EncodeLinearSettings(v, kPm).find("\x03+0.02\x04-0.01\x05"), std::string::npos);

  // The coordinate kind never writes tolerances; chamfer and radial never 6 and 7.
  const std::string coordinate = EncodeMiddleSettings(v, DimFieldSet::kNoTolerance, kPm);
  EXPECT_EQ(coordinate.find('\x03'), std::string::npos);
  EXPECT_EQ(coordinate.find('\x04'), std::string::npos);
  // An extension type is set first, so that fields 6 and 7 are missing because of the field set
  // and not for want of a value.
  v.extensionType = 2;
  const std::string chamfer = EncodeMiddleSettings(v, DimFieldSet::kNoExtension, kPm);
  EXPECT_EQ(chamfer.find('\x06'), std::string::npos);
  EXPECT_EQ(chamfer.find('\x07'), std::string::npos);
  // Here the digits start at position 6, after six setting characters; the linear string has
  // thirteen before them.
  EXPECT_EQ(chamfer.substr(0, 12), "+,(((+000050");
}

TEST(DimSettings, ToleranceSizeDigits) {
  struct Case {
    double size;
    // The size times 100, padded to six digits: 1.25 gives 125. Half a hundredth is not rounded
    // up, so 0.005 becomes zero and reads back as 0.
    const char* digits;
    double readBack;
  } cases[] = {{0.5, "000050", 0.5}, {1.25, "000125", 1.25}, {0.005, "000000", 0.0}};
  for (const Case& c : cases) {
    std::string s;
    AppendDimToleranceDigits(s, c.size);
    EXPECT_EQ(s, c.digits) << c.size;
    EXPECT_NEAR(DimToleranceSizeAt(s, 0), c.readBack, 1e-12) << c.size;
  }
  // The third argument is what comes back when six digits cannot be read at the position.
  EXPECT_DOUBLE_EQ(DimToleranceSizeAt("00", 0, 0.5), 0.5);       // too short
  EXPECT_DOUBLE_EQ(DimToleranceSizeAt("000x50", 0, 0.5), 0.5);   // not digits
}

TEST(DimSettings, LinearRoundTrip) {
  DimSettingValues v;
  v.precision = 2;
  v.arrowType = 6;
  v.format = 1;
  v.location = 7;
  v.orientation = 5;
  v.linePosition = 1;
  v.textPosition = 3;
  v.link = 1;
  v.freeForm = true;
  v.prefix = "R";
  v.suffix = "mm";
  v.toleranceType = 2;
  v.upper = "+0.1";
  v.lower = "-0.2";
  v.alignment = 2;
  v.extensionType = 2;
  v.gap = 1.5;
  v.toleranceSize = 0.75;
  const std::string text = EncodeLinearSettings(v, kPm) + "\x14" "400000000034Arial";
  const DimSettingValues r = DecodeLinearSettings(text, kPm);
  EXPECT_EQ(r.precision, 2);
  EXPECT_EQ(r.arrowType, 6);
  EXPECT_EQ(r.format, 1);
  EXPECT_EQ(r.location, 7);
  EXPECT_EQ(r.orientation, 5);
  EXPECT_EQ(r.linePosition, 1);
  EXPECT_EQ(r.textPosition, 3);
  EXPECT_EQ(r.link, 1);
  EXPECT_TRUE(r.freeForm);
  EXPECT_EQ(r.prefix, "R");
  EXPECT_EQ(r.suffix, "mm");
  EXPECT_EQ(r.toleranceType, 2);
  EXPECT_EQ(r.upper, "+0.1");
  EXPECT_EQ(r.lower, "-0.2");
  EXPECT_EQ(r.alignment, 2);
  EXPECT_EQ(r.extensionType, 2);
  EXPECT_DOUBLE_EQ(r.gap, 1.5);
  EXPECT_DOUBLE_EQ(r.toleranceSize, 0.75);

  // A symmetric tolerance reads back as type 1; a lower one alone as none.
  v.toleranceType = 1;
  v.tolerance = "0.05";
  EXPECT_EQ(DecodeLinearSettings(EncodeLinearSettings(v, kPm), kPm).toleranceType, 1);
  // Field 4 stands alone here. Without the plus-minus sign in front it is a lower limit that lacks
  // its upper one, so no tolerance type results.
  EXPECT_EQ(DecodeLinearSettings("+,((((((((((,000050\x04-0.1\x05R", kPm).toleranceType, 0);
}

TEST(DimSettings, DamagedTextsReadAsDefaults) {
  for (const std::string& text : {std::string(), std::string("\x01\x02\x03\x04\x05"), std::string("\x14garbage")}) {
    const DimSettingValues r = DecodeLinearSettings(text, kPm);
    // Precision and arrow type fall back to those of a fresh DimSettingValues. Alignment does not:
    // a fresh one is centred, while these texts read as 0.
    EXPECT_EQ(r.precision, 3);
    EXPECT_EQ(r.arrowType, 4);
    EXPECT_EQ(r.location, 0);
    EXPECT_DOUBLE_EQ(r.toleranceSize, 0.5);
    EXPECT_EQ(r.alignment, 0);  // field 5 without a letter reads as "L"
  }
}

}  // namespace
