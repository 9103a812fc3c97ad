// The raster image commands on a drawing: a picture file placed as a
// bitmap entity by one point (one view unit a pixel) or two (kept in
// proportion when the option asks), a missing file reported, and the view
// saved as an image file whole or in part, with a failed write reported
// and leaving nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "platform/image/dib.h"
#include "platform/image/imagesave.h"
#include "support/activedrawing.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "view/halvview.h"

namespace {

class ImageCommandsTest : public ::testing::Test {
 protected:
  ImageCommandsTest() {
    drawing.doc.m_n2DDrawing = 1;
    drawing.view.SetClientSize(400, 300);
    drawing.view.InitialiseViewParameters();
  }

  // A 40 x 20 picture file, red on its left half and blue on its right.
  std::string WritePicture(const std::string& name) {
    platform::Image image(40, 20, 0xFFFF0000u);
    for (int x = 20; x < 40; ++x)
      for (int y = 0; y < 20; ++y) image.SetPixel(x, y, 0xFF0000FFu);
    const std::vector<std::uint8_t> bmp = platform::EncodeBmpFile(image, 24, {});
    return dir.Write(name, std::string(bmp.begin(), bmp.end()));
  }

  PointRecord WorldAtView(double x, double y) const {
    const double v[3] = {x, y, 0.0};
    double w[3];
    drawing.view.ViewToWorld(v, w);
    PointRecord p{};
    p.x = w[0], p.y = w[1], p.z = w[2];
    return p;
  }

  PointRecord WorldAtClient(int x, int y) const {
    PointRecord p{};
    drawing.view.ClientToWorldAtDepth({x, y}, p);
    return p;
  }

  // The corners of entity `index` in view coordinates.
  std::vector<PointRecord> ViewCorners(std::int32_t index) const {
    std::vector<PointRecord> world(4), view(4);
    drawing.doc.GetEntityPointRange(index, 0, 4, world.data());
    for (int i = 0; i < 4; ++i) drawing.view.WorldToViewRaw(world[i], view[i]);
    return view;
  }

  static void ExpectCorners(const std::vector<PointRecord>& c, double xMin, double yMin, double xMax, double yMax) {
    const double want[4][2] = {{xMin, yMax}, {xMax, yMax}, {xMax, yMin}, {xMin, yMin}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(c[i].x, want[i][0], 1e-6) << "corner " << i;
      EXPECT_NEAR(c[i].y, want[i][1], 1e-6) << "corner " << i;
    }
  }

  // Places the file through the completion, as the entered points do.
  int Complete(const std::string& name, std::vector<PointRecord> points) {
    RegisterImageCompletion();
    const CompletionBuilder* builder = FindCompletionBuilder(10209);
    EXPECT_NE(builder, nullptr);
    if (!builder) return 0;
    drawing.doc.SetCommandText(name);
    const auto count = static_cast<std::int32_t>(points.size());
    points.resize(CHALVDoc::kCommandMaxPoints);
    return (*builder)(drawing.doc, 10209, points.data(), count);
  }

  testsupport::ScopedApp app;
  testsupport::ActiveDrawingScope drawing{app.frame};
  testsupport::RecordingMessageBox boxes;
  testsupport::TempDir dir;
};

TEST_F(ImageCommandsTest, PrepareReadsTheSizeFromTheHeaders) {
  std::string name = WritePicture("p.bmp");
  ASSERT_TRUE(drawing.doc.PrepareImageFile(name));
  EXPECT_EQ(drawing.doc.m_imageFileInfo.width, 40);
  EXPECT_EQ(drawing.doc.m_imageFileInfo.height, 20);
  EXPECT_EQ(drawing.doc.m_imageFileInfo.bitsPerPixel, 24);
  // Not a picture: no size, refused.
  std::string text = dir.Write("t.bmp", "not a picture");
  EXPECT_FALSE(drawing.doc.PrepareImageFile(text));
  std::string missing = dir.File("none.bmp");
  EXPECT_FALSE(drawing.doc.PrepareImageFile(missing));
}

TEST_F(ImageCommandsTest, OnePointPlacesThePictureAtOneViewUnitAPixel) {
  CHALVDoc& doc = drawing.doc;
  std::string name = WritePicture("one.bmp");
  ASSERT_TRUE(doc.PrepareImageFile(name));
  const std::int32_t before = doc.GetEntityCount();
  ASSERT_EQ(Complete(name, {WorldAtView(50, 80)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), before + 1);
  EntityRecord placed;
  doc.GetEntityRecord(before, placed);
  EXPECT_EQ(placed.entityType, kEntBitmap);
  ExpectCorners(ViewCorners(before), 50, 60, 90, 80);
  // Held in the drawing unless the open dialog asked for a reference.
  EXPECT_EQ(doc.GetEntityLineType(before), 1);
}

// PCX, Photoshop, PICT and metafile pictures are read by our own readers:
// their size comes from their headers and they are placed like a BMP.
TEST_F(ImageCommandsTest, PicturesInOurOwnReadersFormatsArePlacedToo) {
  CHALVDoc& doc = drawing.doc;
  platform::Image picture(40, 20, 0xFFFF0000u);
  const struct {
    int code;
    const char* name;
  } formats[] = {{platform::kImagePcx, "p.pcx"}, {platform::kImagePsd, "p.psd"}, {platform::kImagePict, "p.pct"},
                 {platform::kImageWmf, "p.wmf"}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    std::string name = dir.File(f.name);
    ASSERT_TRUE(platform::ImageSaveFile(name, picture, f.code, 2));
    ASSERT_TRUE(doc.PrepareImageFile(name));
    EXPECT_EQ(doc.m_imageFileInfo.formatCode, f.code);
    EXPECT_EQ(doc.m_imageFileInfo.width, 40);
    const std::int32_t before = doc.GetEntityCount();
    ASSERT_EQ(Complete(name, {WorldAtView(50, 80)}), 1);
    ASSERT_EQ(doc.GetEntityCount(), before + 1);
    ExpectCorners(ViewCorners(before), 50, 60, 90, 80);
  }
}

TEST_F(ImageCommandsTest, TwoPointsSpanThePictureKeptInProportionWhenAsked) {
  CHALVDoc& doc = drawing.doc;
  std::string name = WritePicture("two.bmp");
  ASSERT_TRUE(doc.PrepareImageFile(name));
  struct Case {
    int keep;
    double x2, y2;
    double xMin, yMin, xMax, yMax;
  } cases[] = {
      // A 100 x 100 box for a 2:1 picture: the height gives way.
      {1, 110, 110, 10, 10, 110, 60},
      // Dragged up and left: the same rule, mirrored.
      {1, -90, -90, -90, -40, 10, 10},
      // Without the option the box is taken as it is.
      {0, 110, 110, 10, 10, 110, 110},
  };
  for (const Case& c : cases) {
    app.app.m_cmdOptions.keepImageScaleRatio = c.keep;
    const std::int32_t before = doc.GetEntityCount();
    ASSERT_EQ(Complete(name, {WorldAtView(10, 10), WorldAtView(c.x2, c.y2)}), 1);
    ASSERT_EQ(doc.GetEntityCount(), before + 1);
    SCOPED_TRACE(c.x2);
    ExpectCorners(ViewCorners(before), c.xMin, c.yMin, c.xMax, c.yMax);
  }
}

TEST_F(ImageCommandsTest, ASecondPointOnTheFirstPlacesByOnePoint) {
  CHALVDoc& doc = drawing.doc;
  std::string name = WritePicture("same.bmp");
  ASSERT_TRUE(doc.PrepareImageFile(name));
  const std::int32_t before = doc.GetEntityCount();
  ASSERT_EQ(Complete(name, {WorldAtView(30, 40), WorldAtView(30.004, 90)}), 1);
  ExpectCorners(ViewCorners(before), 30, 20, 70, 40);
}

TEST_F(ImageCommandsTest, AnUnreadablePictureAddsNothing) {
  CHALVDoc& doc = drawing.doc;
  std::string name = dir.Write("bad.bmp", "BM but nothing more");
  doc.m_imageFileInfo = {0, 24, 40, 20};
  const std::int32_t before = doc.GetEntityCount();
  EXPECT_EQ(Complete(name, {WorldAtView(50, 80)}), 0);
  EXPECT_EQ(doc.GetEntityCount(), before);
}

TEST_F(ImageCommandsTest, LoadNamingAMissingFileSaysSoWithTheBitmapExtension) {
  // Typed with its file name: the command is already started.
  app.frame.m_routing.inputOrigin = 2;
  drawing.doc.SetCommandText(dir.File("absent"));
  drawing.doc.OnLoadImageFile();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, dir.File("absent") + ".BMP was not found!");
}

class SaveImageTest : public ImageCommandsTest {
 protected:
  SaveImageTest() {
    // A diagonal across the view, so that every part differs.
    std::vector<PointRecord> line{WorldAtClient(10, 10), WorldAtClient(390, 290)};
    line.resize(CHALVDoc::kCommandMaxPoints);
    drawing.doc.AddEntity(kEntVector, line.data(), 2, "", 1);
    drawing.view.Invalidate(true);
    drawing.view.UpdateWindowNow();
  }

  platform::Image Shown() const {
    platform::Bitmap shown;
    EXPECT_TRUE(drawing.view.GrabClientImage(shown));
    return shown.Image();
  }

  static platform::Image Read(const std::string& path) {
    const std::string bytes = testsupport::ReadFile(path);
    platform::Image image;
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(platform::DecodeBmpFile(file, &image), platform::DibError::kOk) << path;
    return image;
  }

  static void ExpectSame(const platform::Image& got, const platform::Image& want) {
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    int differing = 0;
    for (int y = 0; y < want.Height(); ++y)
      for (int x = 0; x < want.Width(); ++x)
        if ((got.Pixel(x, y) & 0xFFFFFFu) != (want.Pixel(x, y) & 0xFFFFFFu)) ++differing;
    EXPECT_EQ(differing, 0);
  }
};

TEST_F(SaveImageTest, TheWholeViewIsSavedWithoutPoints) {
  const std::string path = dir.File("whole.bmp");
  drawing.doc.SetCommandText(path);
  EXPECT_EQ(drawing.doc.SaveImageFile(nullptr, 0), 1);
  ExpectSame(Read(path), Shown());
}

TEST_F(SaveImageTest, TwoPointsSaveTheirRectangleInEitherOrder) {
  const platform::Image part = Shown().Copy(120, 60, 80, 40);
  const std::string a = dir.File("a.bmp"), b = dir.File("b");
  PointRecord forward[2] = {WorldAtClient(120, 60), WorldAtClient(200, 100)};
  drawing.doc.SetCommandText(a);
  drawing.doc.SaveImageFile(forward, 2);
  ExpectSame(Read(a), part);
  PointRecord backward[2] = {WorldAtClient(200, 60), WorldAtClient(120, 100)};
  drawing.doc.SetCommandText(b);
  drawing.doc.SaveImageFile(backward, 2);
  // A name without an extension gets the bitmap's.
  ExpectSame(Read(b + ".BMP"), part);
}

TEST_F(SaveImageTest, AFailedWriteIsReportedAndLeavesNoFile) {
  const std::string path = dir.File("no/such/folder/x.bmp");
  drawing.doc.SetCommandText(path);
  drawing.doc.SaveImageFile(nullptr, 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Error opening file " + path + ".\nCheck the path and try it again.");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(SaveImageTest, AFileInTheWayIsReplacedWhole) {
  const std::string path = dir.Write("old.bmp", std::string(100000, 'x'));
  drawing.doc.SetCommandText(path);
  drawing.doc.SaveImageFile(nullptr, 0);
  ExpectSame(Read(path), Shown());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace

TEST_F(SaveImageTest, EnterWithoutPointsSavesTheWholeView) {
  const std::string path = dir.File("entered.bmp");
  ASSERT_EQ(app.app.StartCommand(&drawing.doc, 10208, kStartEndRunning), 1);
  drawing.doc.SetCommandText(path);
  drawing.doc.OnEnter();
  ExpectSame(Read(path), Shown());
}
