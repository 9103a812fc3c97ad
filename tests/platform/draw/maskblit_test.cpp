// The monochrome mask bitmap and the transparent composition that the
// selection drag image is built with: colour into one bit and back by the
// background and text colours, and the invert-and-invert sequence.

#include <gtest/gtest.h>

#include <memory>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/memory/memory.h"

namespace {

using namespace platform;

constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kRed = Rgb(200, 10, 10);
constexpr ColorRef kBlue = Rgb(10, 20, 220);
constexpr ColorRef kGreen = Rgb(0, 160, 0);
// In the byte order of image pixels, not of ColorRef. White and black read the same in both, but
// the other colours need ColorRefToRgb32 before they are compared with At().
constexpr std::uint32_t kWhitePixel = 0xFFFFFFu;

std::uint32_t At(const Bitmap& b, int x, int y) { return b.Image().Pixel(x, y) & 0xFFFFFFu; }

TEST(MonochromeBitmap, IsOneBitBlackAndRefusesEmptySidesAndFailedMemory) {
  std::unique_ptr<Bitmap> mask = Bitmap::CreateMonochromeBitmap(3, 2);
  ASSERT_TRUE(mask);
  EXPECT_TRUE(mask->IsMonochrome());
  EXPECT_FALSE(Bitmap(3, 2).IsMonochrome());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(*mask, x, y), 0u);
  EXPECT_FALSE(Bitmap::CreateMonochromeBitmap(0, 4));
  EXPECT_FALSE(Bitmap::CreateMonochromeBitmap(4, -1));
  // Allocations fail from here to the end of the scope, so the bitmaps that must succeed are made
  // earlier. A count of one shows that creation stops at the first refused allocation.
  const ScopedAllocFailure noMemory;
  EXPECT_FALSE(Bitmap::CreateMonochromeBitmap(3, 2));
  EXPECT_EQ(noMemory.failures(), 1);
}

TEST(MonochromeBitmap, DrawnColoursSnapToTheNearerOfBlackAndWhite) {
  std::unique_ptr<Bitmap> mask = Bitmap::CreateMonochromeBitmap(4, 1);
  MemoryDC dc;
  dc.SelectBitmap(mask.get());
  ASSERT_TRUE(dc.SurfaceIsMonochrome());
  // Grey 200 is 55 away from white and 200 from black, so it turns white. Grey 100 is nearer to
  // black, by 100 against 155.
  dc.SetPixelV(0, 0, Rgb(200, 200, 200));
  dc.SetPixelV(1, 0, Rgb(100, 100, 100));
  dc.FillRect({2, 0, 4, 1}, SolidBrush(Rgb(250, 240, 200)));
  EXPECT_EQ(At(*mask, 0, 0), kWhitePixel);
  EXPECT_EQ(At(*mask, 1, 0), 0u);
  EXPECT_EQ(At(*mask, 2, 0), kWhitePixel);
  dc.SelectBitmap(nullptr);
  // Being monochrome belongs to the selected bitmap, not to the DC, so it ends when the bitmap is
  // taken out.
  EXPECT_FALSE(dc.SurfaceIsMonochrome());
}

// An image with a white (transparent) ground and two coloured pixels.
struct Fixture {
  Bitmap image{3, 1, kWhite};
  std::unique_ptr<Bitmap> mask = Bitmap::CreateMonochromeBitmap(3, 1);
  Bitmap target{3, 1, kGreen};
  // Declared after the bitmaps, so the DCs are destroyed first and never outlive what is selected
  // into them.
  MemoryDC imageDC, maskDC, targetDC;
  Fixture() {
    image.Image().SetPixel(0, 0, kOpaquePixel | ColorRefToRgb32(kRed));
    image.Image().SetPixel(2, 0, kOpaquePixel | ColorRefToRgb32(kBlack));
    imageDC.SelectBitmap(&image);
    maskDC.SelectBitmap(mask.get());
    targetDC.SelectBitmap(&target);
  }
};

TEST(MonochromeBitmap, ColourIntoOneBitIsWhiteExactlyWhereTheSourceShowsItsBackground) {
  Fixture f;
  struct Case {
    ColorRef background;
    std::uint32_t expect[3];
  };
  for (const Case c : {Case{kWhite, {0, kWhitePixel, 0}}, Case{kRed, {kWhitePixel, 0, 0}},
                       Case{kBlack, {0, 0, kWhitePixel}}}) {
    // The background colour that decides is the one of the source DC. With red set there, only the
    // red pixel 0 becomes a white bit.
    f.imageDC.SetBkColor(c.background);
    f.maskDC.BitBlt(0, 0, 3, 1, &f.imageDC, 0, 0, kSrcCopy);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(*f.mask, x, 0), c.expect[x]) << x << " bk " << c.background;
  }
}

TEST(MonochromeBitmap, OneBitIntoColourTakesTheTargetsBackgroundAndTextColours) {
  Fixture f;
  f.imageDC.SetBkColor(kWhite);
  f.maskDC.BitBlt(0, 0, 3, 1, &f.imageDC, 0, 0, kSrcCopy);  // 0 1 0
  f.targetDC.SetBkColor(kBlue);
  f.targetDC.SetTextColor(kRed);
  // Here the DC drawn to supplies the colours: clear bits take its text colour and set bits its
  // background, so 0 1 0 becomes red, blue, red.
  f.targetDC.BitBlt(0, 0, 3, 1, &f.maskDC, 0, 0, kSrcCopy);
  EXPECT_EQ(At(f.target, 0, 0), ColorRefToRgb32(kRed));
  EXPECT_EQ(At(f.target, 1, 0), ColorRefToRgb32(kBlue));
  EXPECT_EQ(At(f.target, 2, 0), ColorRefToRgb32(kRed));
}

TEST(MaskComposition, InvertMaskInvertKeepsTheTargetUnderWhiteAndTakesTheImageElsewhere) {
  Fixture f;
  f.imageDC.SetBkColor(kWhite);
  f.maskDC.BitBlt(0, 0, 3, 1, &f.imageDC, 0, 0, kSrcCopy);
  // White and black expand the mask to all ones and all zeros for the AND. Any other pair would
  // let the mask tint the result.
  f.targetDC.SetBkColor(kWhite);
  f.targetDC.SetTextColor(kBlack);
  f.targetDC.BitBlt(0, 0, 3, 1, &f.imageDC, 0, 0, kSrcInvert);
  // Where the mask is white, the two inversions cancel: green (0, 160, 0) becomes (255, 95, 255),
  // passes the AND and returns to (0, 160, 0). Where it is black, the AND leaves zero and the last
  // inversion writes the image's own pixel.
  f.targetDC.BitBlt(0, 0, 3, 1, &f.maskDC, 0, 0, kSrcAnd);
  f.targetDC.BitBlt(0, 0, 3, 1, &f.imageDC, 0, 0, kSrcInvert);
  EXPECT_EQ(At(f.target, 0, 0), ColorRefToRgb32(kRed));
  EXPECT_EQ(At(f.target, 1, 0), ColorRefToRgb32(kGreen)) << "white is transparent";
  EXPECT_EQ(At(f.target, 2, 0), ColorRefToRgb32(kBlack)) << "black is drawn, not lost";
}

}  // namespace
