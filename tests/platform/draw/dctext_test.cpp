// Text output of the device contexts: extents, alignment, rotation, exact
// pixels and the raster mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "platform/draw/recordingdc.h"

namespace {

using namespace platform;

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;
constexpr int kSide = 160;
constexpr int kEm20 = -20;
constexpr int kRefX = 80;
constexpr int kRefY = 80;

FontDesc Sans(int height = kEm20, int escapement = 0) {
  FontDesc f;
  f.height = height;
  f.escapement = escapement;
  f.orientation = escapement;
  f.faceName = "Arial";
  return f;
}

// Bounds of the pixels that are not white; empty when none is.
IntRect InkBox(const Image& img) {
  IntRect box{img.Width(), img.Height(), 0, 0};
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      if ((img.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

IntRect DrawText(const std::string& text, unsigned align, const FontDesc& font = Sans()) {
  ImageDC dc(kSide, kSide, kWhite);
  dc.SelectFont(font);
  dc.SetTextAlign(align);
  dc.SetBkMode(kTransparent);
  dc.SetTextColor(kBlack);
  EXPECT_TRUE(dc.TextOut(kRefX, kRefY, text));
  return InkBox(dc.Image());
}

TEST(DcText, ExtentGrowsWithTheTextAndCoversTheCell) {
  ImageDC dc(10, 10);
  dc.SelectFont(Sans());
  const IntPoint empty = dc.GetTextExtent("");
  const IntPoint one = dc.GetTextExtent("H");
  const IntPoint two = dc.GetTextExtent("HH");
  EXPECT_EQ(empty.x, 0);
  EXPECT_GT(one.x, 0);
  EXPECT_NEAR(two.x, 2 * one.x, 1);
  // The cell of an em-20 face is a little taller than the em.
  EXPECT_GE(one.y, 20);
  EXPECT_LE(one.y, 26);
  EXPECT_TRUE(dc.SelectedFontIsTrueType());

  // A positive height is the cell height; a width narrows the characters.
  FontDesc cell = Sans(30);
  dc.SelectFont(cell);
  EXPECT_EQ(dc.GetTextExtent("H").y, 30);
  FontDesc narrow = Sans();
  narrow.width = 4;
  dc.SelectFont(narrow);
  EXPECT_LT(dc.GetTextExtent("HHHH").x, two.x * 2);
}

TEST(DcText, AlignmentPlacesTheInkAroundTheReferencePoint) {
  const IntRect left = DrawText("HIH", kTaLeft | kTaBaseline);
  const IntRect centre = DrawText("HIH", kTaCenter | kTaBaseline);
  const IntRect right = DrawText("HIH", kTaRight | kTaBaseline);
  const IntRect top = DrawText("HIH", kTaLeft | kTaTop);
  ASSERT_FALSE(left.IsEmpty());
  // Base line: capitals stand on the reference row.
  EXPECT_EQ(left.bottom, kRefY);
  EXPECT_GE(left.left, kRefX);
  EXPECT_LE(left.left, kRefX + 3);
  EXPECT_LE(right.right, kRefX);
  EXPECT_GE(right.right, kRefX - 3);
  EXPECT_NEAR((centre.left + centre.right) / 2.0, kRefX, 2.0);
  EXPECT_EQ(left.Width(), right.Width());
  // Top: the cell hangs below the reference row.
  EXPECT_GT(top.top, kRefY);
  EXPECT_EQ(top.Height(), left.Height());
}

TEST(DcText, EscapementTurnsTheTextCounterClockwise) {
  const IntRect flat = DrawText("HHHH", kTaLeft | kTaBaseline);
  const IntRect up = DrawText("HHHH", kTaLeft | kTaBaseline, Sans(kEm20, 900));
  ASSERT_FALSE(up.IsEmpty());
  EXPECT_GT(flat.Width(), flat.Height());
  EXPECT_GT(up.Height(), up.Width());
  // Running upward from the reference point, capitals to the left of it.
  EXPECT_LE(up.bottom, kRefY + 1);
  EXPECT_LE(up.right, kRefX + 1);
}

TEST(DcText, PixelsAreExactAndRepeatable) {
  // A capital H of an em-20 sans face: two stems and a bar, 14 rows high (the cap height 0.729 em, its
  // pixel centres inside);
  // no pixel in between colours (no anti-aliasing).
  ImageDC a(kSide, kSide, kWhite), b(kSide, kSide, kWhite);
  for (ImageDC* dc : {&a, &b}) {
    dc->SelectFont(Sans());
    dc->SetTextAlign(kTaLeft | kTaBaseline);
    dc->SetBkMode(kTransparent);
    dc->TextOut(kRefX, kRefY, "H");
  }
  const IntRect box = InkBox(a.Image());
  EXPECT_EQ(box.Height(), 14);
  EXPECT_EQ(box.Width(), 11);
  int inked = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const std::uint32_t p = a.Image().Pixel(x, y) & 0xFFFFFF;
      EXPECT_TRUE(p == 0 || p == 0xFFFFFF);
      EXPECT_EQ(p, b.Image().Pixel(x, y) & 0xFFFFFF);
      inked += p == 0 ? 1 : 0;
    }
  }
  // The middle row crosses the bar: every pixel of it is ink.
  const int mid = (box.top + box.bottom) / 2;
  int barRun = 0;
  for (int x = box.left; x < box.right; ++x) barRun += (a.Image().Pixel(x, mid) & 0xFFFFFF) == 0 ? 1 : 0;
  EXPECT_EQ(barRun, box.Width());
  EXPECT_GT(inked, 2 * box.Height());
}

TEST(DcText, NotXorTwiceRestoresTheImage) {
  for (int mode : {kTransparent, kOpaque}) {
    ImageDC dc(kSide, kSide, kWhite);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) dc.Image().SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 7919 + y * 104729));
    }
    const Image before = dc.Image();
    dc.SelectFont(Sans(kEm20, 300));
    dc.SetBkMode(mode);
    dc.SetBkColor(0x00FF00);
    dc.SetTextColor(0x0000FF);
    dc.SetROP2(kR2NotXorPen);
    dc.TextOut(40, 90, "Overlap jj");
    EXPECT_FALSE(dc.Image().Row(0) == nullptr);
    bool changed = false;
    for (int y = 0; y < kSide && !changed; ++y)
      for (int x = 0; x < kSide && !changed; ++x) changed = dc.Image().Pixel(x, y) != before.Pixel(x, y);
    EXPECT_TRUE(changed);
    dc.TextOut(40, 90, "Overlap jj");
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) ASSERT_EQ(dc.Image().Pixel(x, y), before.Pixel(x, y)) << mode << " " << x << "," << y;
  }
}

TEST(DcText, OpaqueBackgroundFillsTheCell) {
  ImageDC dc(kSide, kSide, kWhite);
  dc.SelectFont(Sans());
  dc.SetTextAlign(kTaLeft | kTaTop);
  dc.SetBkMode(kOpaque);
  dc.SetBkColor(kBlack);
  dc.TextOut(10, 10, "i");
  const IntPoint extent = dc.GetTextExtent("i");
  const IntRect box = InkBox(dc.Image());
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 10);
  EXPECT_NEAR(box.Width(), extent.x, 1);
  EXPECT_NEAR(box.Height(), extent.y, 1);
}

TEST(DcText, RecordingContextKeepsTheTextCalls) {
  Image img(kSide, kSide, 0xFFFFFFFFu);
  RecordingDC dc(&img);
  dc.SelectFont(Sans());
  dc.SetTextAlign(kTaCenter | kTaBaseline);
  dc.TextOut(12, 34, "Ab");
  const std::vector<DcCall> out = dc.CallsNamed("TextOut");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, "Ab");
  EXPECT_EQ(out[0].points.at(0), (IntPoint{12, 34}));
  EXPECT_EQ(dc.CallsNamed("SelectFont").at(0).text, "Arial");
  EXPECT_EQ(dc.CallsNamed("SetTextAlign").at(0).args.at(0), kTaCenter | kTaBaseline);
  EXPECT_FALSE(InkBox(img).IsEmpty());  // and it draws as well
}

TEST(DcText, FarOffReferencePointsDoNotOverflow) {
  ImageDC dc(kSide, kSide, kWhite);
  dc.SelectFont(Sans(-2000000000));
  EXPECT_TRUE(dc.TextOut(2000000000, -2000000000, "W"));
  dc.SelectFont(Sans());
  EXPECT_TRUE(dc.TextOut(-2147483647, 2147483647, "W"));
}

// A UTF-8 text draws its characters, not its bytes: "Ś" is one glyph, as
// wide as the Latin-1 text drawn with U+015A would be, and the bytes it is
// made of draw as two other characters. A byte that starts no whole
// sequence stands for itself, as in a Latin-1 text.
TEST(DcText, Utf8TextsDrawTheirCharacters) {
  const std::string acute = "\xC5\x9A";  // U+015A
  ImageDC dc(kSide, kSide, kWhite);
  dc.SelectFont(Sans());
  EXPECT_EQ(dc.GetTextExtentUtf8("Sciany"), dc.GetTextExtent("Sciany"));
  EXPECT_EQ(dc.GetTextExtentUtf8(acute + "ciany").x, dc.GetTextExtentUtf8("Sciany").x) << "the same advance as S";
  EXPECT_NE(dc.GetTextExtent(acute + "ciany").x, dc.GetTextExtentUtf8(acute + "ciany").x);
  const std::string cases[] = {"\xE9t\xE9", "\xC5", "\xE2\x82", "\xC0\x80", "\xED\xA0\x80"};
  for (const std::string& broken : cases)
    EXPECT_EQ(dc.GetTextExtentUtf8(broken), dc.GetTextExtent(broken)) << broken.size();
  dc.SetBkMode(kTransparent);
  dc.SetTextColor(kBlack);
  ASSERT_TRUE(dc.TextOutUtf8(10, 40, acute));
  const IntRect ink = InkBox(dc.Image());
  ImageDC plain(kSide, kSide, kWhite);
  plain.SelectFont(Sans());
  plain.SetBkMode(kTransparent);
  plain.SetTextColor(kBlack);
  ASSERT_TRUE(plain.TextOut(10, 40, "S"));
  const IntRect s = InkBox(plain.Image());
  EXPECT_LT(ink.top, s.top) << "the accent stands above the letter";
  EXPECT_EQ(ink.bottom, s.bottom);
}

}  // namespace
