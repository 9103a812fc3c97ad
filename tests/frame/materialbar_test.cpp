// The material bar's layout and sample, the material pick list, and the
// dialog services they use (button border, material preview, lookups).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/bars/materialbar.h"
#include "frame/dialogservices.h"
#include "platform/draw/bitmap.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

constexpr std::uint32_t kGrey = 0xffc0c0c0;  // the button face as a pixel
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kShadow = 0xff808080;

// A .BMP file of the image.
void WriteBmp(const std::string& path, const platform::Image& image) {
  // The packed DIB already carries its 40-byte info header, so only the 14-byte file header has to
  // go in front. Twenty-four-bit pixels need no palette, which puts the pixel data right after
  // both headers, at byte 54.
  const std::vector<std::uint8_t> dib = platform::ImageToPackedDib24(image);
  const std::uint32_t size = static_cast<std::uint32_t>(14 + dib.size());
  const std::uint32_t offset = 14 + 40;
  // The bytes that are not named here start as zero, which covers the reserved words between the
  // size at offset 2 and the pixel offset at 10.
  std::uint8_t header[14] = {'B', 'M'};
  // The field starts at byte 2, which is not aligned for a 32-bit value, hence the memcpy. It
  // stores the host's byte order, and BMP fields are little-endian.
  std::memcpy(header + 2, &size, 4);
  std::memcpy(header + 10, &offset, 4);
  // Binary mode keeps pixel bytes that equal a newline from being translated on platforms that do
  // so.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
}

// Slots are 23 by 21, so four columns give a width of 4 * 23 = 92. The sample is four rows high, 4
// * 21 = 84, and starts one row below the top of the list.
TEST(MaterialBarLayoutTest, FourColumnsMakeTheListAndASquareSample) {
  HALV_REQUIRE_WIDGETS();
  testsupport::ScopedApp scoped;
  CHVMtrlBar bar(scoped.frame, 23, 21);
  bar.SetColumns(4);
  bar.CreateControls();
  EXPECT_EQ(bar.ListRect().Width(), 92);
  EXPECT_EQ(bar.ListRect().Height(), CHVMtrlBar::kListHeight);
  EXPECT_EQ(bar.SampleRect().Width(), 92);
  EXPECT_EQ(bar.SampleRect().Height(), 84);
  EXPECT_EQ(bar.SampleRect().top, bar.ListRect().top + 21);
  // The four buttons form the row below the sample and post their commands.
  const platform::Rect last = bar.ItemRect(23);
  EXPECT_EQ(last.top, bar.SampleRect().bottom);
  // The click point is one pixel inside the button, so it hits whether or not the edge itself
  // counts.
  EXPECT_TRUE(bar.OnLButtonDown(last.left + 1, last.top + 1));
  platform::Message m;
  // The command is posted, not sent, so it waits in the queue. The filter admits only command
  // messages, and without one there would be nothing in m to check.
  ASSERT_TRUE(scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand));
  EXPECT_EQ(platform::CommandIdOf(m.wParam), 10339);
  // The sample covers slots of the bar but is not a button: a click on it is reported as not
  // handled.
  EXPECT_FALSE(bar.OnLButtonDown(bar.SampleRect().left + 5, bar.SampleRect().top + 5));
}

// The bar's window paints the sample over its slots: the preview of the
// active drawing's current material (the general one without a drawing)
// inside a two-pixel sunken frame; the buttons keep their faces.
TEST(MaterialBarLayoutTest, TheSampleShowsTheCurrentMaterialsPreview) {
  HALV_REQUIRE_WIDGETS();
  constexpr std::uint32_t kBlue = 0xff0000ff;
  constexpr std::uint32_t kGreen = 0xff00ff00;
  testsupport::ScopedApp scoped;
  testsupport::TempDir folder;
  // Previews are looked up in the program folder, so it must point at the temporary folder before
  // the bar paints.
  scoped.app.m_strProgramFolder = folder.path();
  // At 200 by 200 the picture is larger than the 92 by 84 sample, so it covers the whole inside
  // and the centre pixel cannot fall on background.
  WriteBmp(folder.File("general.mpv"), platform::Image(200, 200, kBlue));
  CHVMtrlBar bar(scoped.frame, 23, 21);
  bar.SetColumns(4);
  bar.CreateControls();
  const platform::Rect r = bar.SampleRect();
  platform::Image shown = bar.GrabClient();
  // The pixels read below reach down to the sample's bottom edge, so a shorter image has to stop
  // the test here.
  ASSERT_GE(shown.Height(), r.bottom);
  EXPECT_EQ(shown.Pixel(r.left + r.Width() / 2, r.top + r.Height() / 2), kBlue) << "the general preview";
  // The frame: shadow up the left and along the top, white down the right
  // and along the bottom, one pixel further in the same again.
  EXPECT_EQ(shown.Pixel(r.left + 1, r.top + 10), kShadow);
  // The frame lies one pixel inside the sample's rectangle: its lines are at offsets 1 and 2 from
  // the left, and at right - 2 and right - 3 on the other side.
  EXPECT_EQ(shown.Pixel(r.left + 10, r.top + 2), kShadow);
  EXPECT_EQ(shown.Pixel(r.left + 2, r.top + 10), kShadow);
  EXPECT_EQ(shown.Pixel(r.right - 2, r.top + 10), kWhite);
  EXPECT_EQ(shown.Pixel(r.left + 10, r.bottom - 3), kWhite);
  EXPECT_EQ(shown.Pixel(r.right - 3, r.top + 10), kWhite);
  // The buttons' row below is the bar's own painting.
  const platform::Rect button = bar.ItemRect(CHVMtrlBar::kButtonCount - 1);
  // The slot directly below the sample would be blue if the preview ran past its rectangle.
  EXPECT_NE(shown.Pixel(button.left + button.Width() / 2, button.top + button.Height() / 2), kBlue);

  // With an active drawing the sample shows its current material.
  CHALVDoc doc;
  char name[32] = {};
  // The file is named after whatever material a new drawing starts with, so the test does not
  // depend on which one that is.
  doc.GetMaterialName(doc.m_wMaterial, name);
  WriteBmp(folder.File(std::string(name) + ".MPV"), platform::Image(200, 200, kGreen));
  scoped.frame.SetActiveChildDocument(&doc);
  // The document changed after the first grab, so the sample is painted again before the second
  // one.
  bar.RepaintSample();
  shown = bar.GrabClient();
  EXPECT_EQ(shown.Pixel(r.left + r.Width() / 2, r.top + r.Height() / 2), kGreen) << name;
  // The document was declared after the app and is destroyed before it, so the frame must let go
  // of the pointer first.
  scoped.frame.SetActiveChildDocument(nullptr);
}

// Each axis is handled on its own. With a 100 by 150 list on a 1024 by 768 screen, x = 1000 would
// end at 1100 and moves back to 900, while y = 700 would end at 850 and moves back to 550. A
// negative coordinate moves forward by one list size, so -30 becomes 70 and -5 becomes 145.
TEST(PickListPlaceTest, MovesBackByWholeListSizes) {
  struct Case {
    platform::IntPoint cursor;
    platform::IntPoint expected;
  };
  const Case cases[] = {{{1000, 700}, {900, 550}}, {{10, 10}, {10, 10}}, {{-30, -5}, {70, 145}}, {{1024, 768}, {924, 618}}};
  for (const Case& c : cases) {
    const platform::IntPoint at = CPickListDialog::PlaceAtCursor(c.cursor, 100, 150, 1024, 768);
    EXPECT_EQ(at, c.expected) << c.cursor.x << "," << c.cursor.y;
  }
}

// Gives each test a drawing with one added material and three vectors, none of them selected. The
// app is declared before the document, so it exists first and is destroyed last.
class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    MaterialRecord steel{};
    steel.red = 10;
    steel.green = 20;
    steel.blue = 30;
    std::strcpy(steel.name, "Steelish");
    ASSERT_EQ(doc.AddMaterial(steel), 1);
    // AddMaterial's result is checked only as a success value; the index the tests compare with
    // comes from a lookup by name.
    steelIndex = doc.FindMaterial("Steelish");
    for (int i = 0; i < 3; ++i) {
      // The buffer has the full work-buffer capacity although only two points are passed as used.
      // The second point's x runs 10, 11, 12, so the three vectors differ.
      std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
      pts[1].x = 10.0 + i;
      ASSERT_EQ(doc.AddEntity(kEntVector, pts.data(), 2, "", 0), 1);
    }
  }
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  std::uint16_t steelIndex = 0;
};

// Entities 0 and 2 are selected and entity 1 is left out as the control: it must keep its
// material. The result of ApplyChoice is the number of entities changed, here 2.
TEST_F(PickListTest, AChoiceChangesTheSelectionAndMarksOnlyItForUndo) {
  doc.SetEntityFlags(0, kMarkSelected);
  doc.SetEntityFlags(2, kMarkSelected);
  // Setting the flags is not enough here: the selection list is rebuilt from them before the
  // dialog functions are called.
  doc.RebuildSelectionList();
  // No valid index is negative, so a result of 0 or more proves that MaterialNames wrote to this
  // variable.
  int selected = -2;
  const std::vector<std::string> names = CPickListDialog::MaterialNames(doc, selected);
  ASSERT_FALSE(names.empty());
  EXPECT_GE(selected, 0) << "the first selected entity's material is chosen";
  // The asterisks around the name are decoration that the lookup removes before it compares.
  ASSERT_EQ(CPickListDialog::ApplyChoice(doc, "*Steelish*"), 2);
  EXPECT_EQ(doc.GetEntityMaterial(0), steelIndex);
  EXPECT_EQ(doc.GetEntityMaterial(2), steelIndex);
  EXPECT_NE(doc.GetEntityMaterial(1), steelIndex);
  // The colour has to follow the material; changing the index alone would leave the entity in its
  // old colour.
  EXPECT_EQ(doc.GetEntityColor(0), doc.GetMaterialColor(steelIndex));
  EXPECT_EQ(GetUndoMark(doc, 0), 1);
  EXPECT_EQ(GetUndoMark(doc, 2), 1);
  EXPECT_EQ(doc.GetEntityColor(2), doc.GetMaterialColor(steelIndex));
}

TEST_F(PickListTest, UnknownNamesAndEmptySelectionsChangeNothing) {
  EXPECT_EQ(CPickListDialog::ApplyChoice(doc, "Steelish"), 0) << "nothing selected";
  // With an entity selected, the unknown name is the only reason left for the next call to return
  // 0.
  doc.SetEntityFlags(1, kMarkSelected);
  doc.RebuildSelectionList();
  const std::uint16_t before = doc.GetEntityMaterial(1);
  EXPECT_EQ(CPickListDialog::ApplyChoice(doc, "No such material"), 0);
  EXPECT_EQ(doc.GetEntityMaterial(1), before);
  // The lookup strips the asterisks in the caller's own string, so a name passed in may come back
  // shorter. Without a document the result is 0.
  std::string name = "*Steelish*";
  EXPECT_EQ(FindMaterialIndex(&doc, name), steelIndex);
  EXPECT_EQ(name, "Steelish");
  EXPECT_EQ(FindMaterialIndex(nullptr, name), 0);
}

// Everything up to the last slash, backslash or drive colon is dropped, and the rest is joined to
// the program folder with its letter case kept.
TEST(MaterialPreviewTest, PreviewsComeOnlyFromTheProgramsFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"GOLD.MPV", "/prog/GOLD.MPV"},
      {"C:\\other\\GOLD.MPV", "/prog/GOLD.MPV"},
      {"..\\..\\secret.mpv", "/prog/secret.mpv"},
      {"/etc/passwd", "/prog/passwd"},
      {"D:name.mpv", "/prog/name.mpv"},
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(MaterialPreviewPath(name, "/prog"), path) << name;
}

// The picture is 8 by 8 and blue with one red pixel at (2, 2). In a 4 by 4 area the cut starts at
// (8 - 4) / 2 = 2, so red lands on (0, 0). In a 12 by 12 area the picture starts at (12 - 8) / 2 =
// 2, so red lands on (4, 4). The results are 0 without a document, 1 when drawn and 2 when no
// picture is found.
TEST(MaterialPreviewTest, ALargePictureShowsItsMiddleAndASmallOneIsCentred) {
  testsupport::TempDir dir;
  platform::Image picture(8, 8, 0xff0000ff);
  picture.SetPixel(2, 2, 0xffff0000);  // the middle 4 x 4 starts here
  WriteBmp(dir.File("red.mpv"), picture);
  CHALVDoc doc;
  platform::Bitmap bitmap(12, 12, kSysButtonFace);
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  EXPECT_EQ(DrawMaterialPreview(dc, {0, 0, 4, 4}, "red.mpv", nullptr, dir.path()), 0) << "no drawing";
  ASSERT_EQ(DrawMaterialPreview(dc, {0, 0, 4, 4}, "red.mpv", &doc, dir.path()), 1);
  EXPECT_EQ(dc.Surface()->Pixel(0, 0), 0xffff0000u);
  EXPECT_EQ(dc.Surface()->Pixel(3, 3), 0xff0000ffu);
  // Just outside the 4 by 4 target: drawing must not spill over its rectangle.
  EXPECT_EQ(dc.Surface()->Pixel(4, 4), kGrey);
  // The first drawing left blue at (1, 1), which would spoil the check that the margin keeps the
  // face colour.
  dc.FillRect({0, 0, 12, 12}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  ASSERT_EQ(DrawMaterialPreview(dc, {0, 0, 12, 12}, "red.mpv", &doc, dir.path()), 1);
  EXPECT_EQ(dc.Surface()->Pixel(1, 1), kGrey);
  EXPECT_EQ(dc.Surface()->Pixel(4, 4), 0xffff0000u);
  EXPECT_EQ(DrawMaterialPreview(dc, {0, 0, 4, 4}, "missing.mpv", &doc, dir.path()), 2);
}

// A preview file that is not there: the built-in materials fall back to
// the program's own picture of their name, any other name shows nothing.
TEST(MaterialPreviewTest, AMissingFileOfABuiltInMaterialShowsTheProgramsPicture) {
  testsupport::TempDir dir;
  CHALVDoc doc;
  platform::Bitmap bitmap(64, 64, kSysButtonFace);
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  struct Row {
    const char* name;
    int result;
  };
  // The rows show that folder, extension and letter case do not matter, but the whole name does:
  // GOLDEN is not taken for GOLD.
  const Row rows[] = {{"GOLD.MPV", 1}, {"gold.mpv", 1}, {"C:\\old\\Ruby.MPV", 1}, {"Ruby", 1},
                      {"Unobtainium.MPV", 2}, {"GOLDEN.MPV", 2}};
  for (const Row& r : rows) {
    dc.FillRect({0, 0, 64, 64}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
    EXPECT_EQ(DrawMaterialPreview(dc, {0, 0, 64, 64}, r.name, &doc, dir.path()), r.result) << r.name;
  }
  // Gold's picture: a ball in its colour (255, 219, 36), red above blue.
  ASSERT_FALSE(MaterialPreviewResource("GOLD.MPV").IsNull());
  EXPECT_EQ(MaterialPreviewResource("GOLD.MPV"), MaterialPreviewResource("gold"));
  dc.FillRect({0, 0, 64, 64}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  ASSERT_EQ(DrawMaterialPreview(dc, {0, 0, 64, 64}, "GOLD.MPV", &doc, dir.path()), 1);
  const std::uint32_t centre = dc.Surface()->Pixel(32, 32);
  // Pixels are laid out as 0xAARRGGBB, so the shift by 16 yields red and the low byte is blue.
  EXPECT_GT((centre >> 16) & 0xFF, centre & 0xFF);
  EXPECT_EQ(dc.Surface()->Pixel(1, 1), kGrey) << "centred: the corner stays the face";
  // Every built-in material has its rendered sphere on the face colour.
  for (const char* name : {"ALUMINUM", "ARMY", "BLACK", "BRASS", "BRICK", "CHERRY", "CHROME", "COBALT",
                           "CONCRETE", "CRYSTALB", "GENERAL", "GOLD", "LEAVES", "MARBLE", "OAK", "PEARL", "ROOF",
                           "ROYALB", "RUBY", "STEEL", "TURQ", "WALNUT", "WHITE"}) {
    const platform::Image picture = MaterialPreviewResource(name);
    ASSERT_FALSE(picture.IsNull()) << name;
    EXPECT_EQ(picture.Width(), 113) << name;
    EXPECT_EQ(picture.Height(), 110) << name;
    // The mask removes the alpha byte, so only the colour is compared. Pixel (2, 2) is background
    // and (56, 55) is the middle of the 113 by 110 picture.
    EXPECT_EQ(picture.Pixel(2, 2) & 0xFFFFFFu, 0xC0C0C0u) << name;
    EXPECT_NE(picture.Pixel(56, 55) & 0xFFFFFFu, 0xC0C0C0u) << name << ": no sphere";
  }
  const std::uint32_t ruby = MaterialPreviewResource("RUBY").Pixel(56, 55);
  // Red has to lead blue by more than 60 levels, so a nearly grey sphere would not pass.
  EXPECT_GT((ruby >> 16) & 0xFF, (ruby & 0xFF) + 60) << "ruby is red";
  // A file of the name still comes first.
  WriteBmp(dir.File("GOLD.MPV"), platform::Image(8, 8, 0xff0000ff));
  ASSERT_EQ(DrawMaterialPreview(dc, {0, 0, 8, 8}, "GOLD.MPV", &doc, dir.path()), 1);
  // The result is 1 for a file and for the built-in picture alike, so only the blue pixel shows
  // that the file won.
  EXPECT_EQ(dc.Surface()->Pixel(3, 3), 0xff0000ffu);
}

// Counts the bevel lines along the left edge at mid-height. Column 0 belongs to the outline, so
// line k is column k. A requested bevel of 5 gives three lines, and the pressed state turns them
// from white to shadow.
TEST(ButtonBorderTest, BevelsAreCappedAtThreeAndSinkWhenPressed) {
  struct Case {
    unsigned state;
    int bevel;
    int lines;
    std::uint32_t upperLeft;
  };
  const Case cases[] = {{0, 0, 0, kWhite}, {0, 2, 2, kWhite}, {0, 5, 3, kWhite}, {kOdsSelected, 5, 3, kShadow}};
  for (const Case& c : cases) {
    // Green is none of the colours checked below, so a match can only come from the drawing.
    platform::Bitmap bitmap(20, 20, 0x00FF00);
    platform::MemoryDC dc;
    dc.SelectBitmap(&bitmap);
    ASSERT_EQ(DrawButtonBorder(dc, {0, 0, 20, 20}, c.state, c.bevel), 1);
    const platform::Image& image = *dc.Surface();
    // Running to 4 goes one past the cap, which shows that a fourth line is not drawn.
    for (int k = 1; k <= 4; ++k) {
      const bool bevelled = k <= c.lines;
      // Comparing the two truth values checks both directions: the colour is there up to the
      // expected line and absent after it.
      EXPECT_EQ(image.Pixel(k, 10) == c.upperLeft, bevelled) << c.bevel << " line " << k;
    }
    // The outline's corner is left open: the frame colour stays there.
    EXPECT_EQ(image.Pixel(0, 19), kGrey) << c.bevel;
  }
}

// The frame is 600 by 400 with its centre at (400, 250), so a 200 by 100 box goes to (300, 200).
// Each axis decides for itself: a width of 800 exceeds 600 and gives x = (1280 - 800) / 2 = 240
// with y still from the frame, and a height of 500 gives y = (1024 - 500) / 2 = 262.
TEST(CenterOverFrameTest, ABoxLargerThanTheFrameIsCentredOnTheScreen) {
  const platform::Rect frame{100, 50, 700, 450};
  const platform::Rect screen{0, 0, 1280, 1024};
  EXPECT_EQ(CenterOverFramePosition(200, 100, frame, screen), (platform::IntPoint{300, 200}));
  EXPECT_EQ(CenterOverFramePosition(800, 100, frame, screen), (platform::IntPoint{240, 200}));
  EXPECT_EQ(CenterOverFramePosition(200, 500, frame, screen), (platform::IntPoint{300, 262}));
}

}  // namespace
