/*
 * Checks the text form of small pictures, from parsing to drawing. Faulty texts must be refused
 * with the line of the fault, and the built-in pictures must have their expected sizes and read
 * the same whether looked up by id or taken from the full list. The last test draws one of them
 * and compares pixel by pixel with its rows of characters.
 */
#include "platform/draw/bitmapresource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The three channels are equal, so the value means the same grey whichever end red is stored at.
constexpr platform::ColorRef kFace = 0xC0C0C0;
constexpr platform::ColorRef kBlack = 0x000000;

TEST(BitmapResources, ReadPicturesAndRefuseFaultsWithTheirLine) {
  std::vector<platform::BitmapResource> read;
  // The numbers after BITMAP are the id, the width and the height. A '#' starts a comment outside
  // the quotes but is a pixel inside them.
  ASSERT_TRUE(platform::ParseBitmapResources("# two pixels\nBITMAP 7 2 2\n  \"#.\"\n  \"o+\"\nEND\n", read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].id, 7);
  EXPECT_EQ(read[0].rows, (std::vector<std::string>{"#.", "o+"}));

  struct Case {
    const char* text;
    int line;
  } faults[] = {
      {"BITMAP 7 2 1\n  \"#\"\nEND\n", 2},               // a row of another width
      {"BITMAP 7 2 1\n  \"#x\"\nEND\n", 2},              // unknown pixel character
      {"BITMAP 7 2 2\n  \"##\"\nEND\n", 3},              // fewer rows than the height
      {"BITMAP 7 2 1\n  \"##\"\n  \"##\"\nEND\n", 3},    // more rows than the height
      {"BITMAP 7 2 1\n  \"##\"\n", 0},                   // no END
      {"BITMAP 7 0 1\nEND\n", 1},                        // no size
      {"BITMAP 7 1 1\n\"#\"\nEND\nBITMAP 7 1 1\n\"#\"\nEND\n", 4},  // the id twice
      {"PICTURE 7 1 1\n", 1},
  };
  for (const Case& c : faults) {
    SCOPED_TRACE(c.text);
    // The list starts with one entry, so the size check at the end shows that a failed parse
    // neither clears it nor adds to it.
    std::vector<platform::BitmapResource> kept(1);
    platform::ResourceError error;
    EXPECT_FALSE(platform::ParseBitmapResources(c.text, kept, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(kept.size(), 1u);
  }
}

TEST(BitmapResources, TheOptionBoxPicturesAreCompiledInWithTheirSizes) {
  EXPECT_EQ(platform::BitmapResourceProblems(), "");
  // Both ends of an id range are included, so 5014 to 5017 means four pictures of 60 by 17.
  struct Case {
    int first;
    int last;
    int width;
    int height;
  } cases[] = {{5002, 5002, 24, 22}, {5014, 5017, 60, 17}, {5074, 5081, 60, 17}, {5123, 5130, 24, 22}};
  for (const Case& c : cases)
    for (int id = c.first; id <= c.last; ++id) {
      const platform::BitmapResource* picture = platform::FindBitmapResource(id);
      ASSERT_NE(picture, nullptr) << id;
      EXPECT_EQ(picture->width, c.width) << id;
      EXPECT_EQ(picture->height, c.height) << id;
    }
  // An unknown id gives null, which callers must check for.
  EXPECT_EQ(platform::FindBitmapResource(1), nullptr);
}

TEST(BitmapResources, EachPictureFoundAloneReadsAsInTheWholeText) {
  ASSERT_EQ(platform::BitmapResourceProblems(), "");
  const std::vector<platform::BitmapResource> whole = platform::BuiltInBitmapResources();
  ASSERT_FALSE(whole.empty());
  // Size and rows are compared field by field, so a lookup that stops too early or runs into the
  // next picture is noticed.
  for (const platform::BitmapResource& picture : whole) {
    SCOPED_TRACE(picture.id);
    const platform::BitmapResource* alone = platform::FindBitmapResource(picture.id);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->id, picture.id);
    EXPECT_EQ(alone->width, picture.width);
    EXPECT_EQ(alone->height, picture.height);
    EXPECT_EQ(alone->rows, picture.rows);
  }
}

TEST(BitmapResources, DrawingLeavesTheBackgroundPixelsAsTheyWere) {
  const platform::BitmapResource* picture = platform::FindBitmapResource(5127);  // the plain cross
  ASSERT_NE(picture, nullptr);
  constexpr int kAt = 3;
  // The context is larger than the picture by 3 pixels on each side and filled with the face
  // colour. A pixel that is left out therefore differs from a black one.
  platform::ImageDC dc(picture->width + 2 * kAt, picture->height + 2 * kAt, kFace);
  ASSERT_TRUE(platform::DrawBitmapResource(dc, picture->id, kAt, kAt));
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x) {
      const char pixel = picture->rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // A '.' must leave the fill colour in place, and the other pixels of this picture are black.
      // Adding kAt turns a place in the picture into one in the context.
      ASSERT_EQ(dc.GetPixel(kAt + x, kAt + y), pixel == '.' ? kFace : kBlack) << x << "," << y;
    }
  // Drawing an id that does not exist reports false.
  EXPECT_FALSE(platform::DrawBitmapResource(dc, 1, 0, 0));
}

}  // namespace
