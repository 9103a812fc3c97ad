// Pictures and symbols saved inside a drawing and read back through the
// document's reader host and writer sources.

#include "document/readhost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cachefixture.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::Pt;

// Gives each test a temporary folder registered as search paths 0 and 1, so that bare file names
// are looked up there. GoogleTest builds a new fixture for every test, so the files of one test
// can't reach the next.
class ReadHostTest : public ::testing::Test {
 protected:
  ReadHostTest() {
    app.app.AddSearchPath(0, dir.path());
    app.app.AddSearchPath(1, dir.path());
  }
  // A drawing with a picture entity and a symbol insert whose files are
  // cached in the document.
  // Line type 1 marks entities whose files are stored in the drawing.
  void MakeDrawingWithLinks(CHALVDoc& doc, int pictureWidth, int lineType = 0) {
    // Two crossing lines, so a definition read back can be recognised by its record count of 2.
    CHALVDoc symbol;
    AddLine(symbol, 0, 0, 5, 5);
    AddLine(symbol, 0, 5, 5, 0);
    ASSERT_TRUE(cachetest::WriteDrawingFile(symbol, dir.File("cross.hvs")));
    ASSERT_TRUE(cachetest::WriteBlankPicture(dir.File("photo.bmp"), pictureWidth, 4));
    DocumentReadHost host;
    // The files are written in lower case and asked for in upper case, so acquiring them relies on
    // a lookup that ignores case.
    ASSERT_TRUE(host.AcquireSymbol(doc, "CROSS.HVS", 5));
    ASSERT_TRUE(host.AcquirePicture(doc, "PHOTO.BMP", 5));
    ASSERT_EQ(Add(doc, kEntSymbol, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)}, "CROSS.HVS"), 1);
    doc.SetEntityLineType(doc.GetEntityCount() - 1, lineType);
    ASSERT_EQ(Add(doc, kEntBitmap, {Pt(0, 0), Pt(4, 0), Pt(4, 3), Pt(0, 3)}, "PHOTO.BMP"), 1);
    doc.SetEntityLineType(doc.GetEntityCount() - 1, lineType);
  }

  testsupport::ScopedApp app;
  testsupport::TempDir dir;
};

TEST_F(ReadHostTest, EmbeddedPicturesAndSymbolsComeBackWithoutTheirFiles) {
  CHALVDoc doc;
  MakeDrawingWithLinks(doc, 7, 1);
  const DocumentSaveSources sources(doc);
  const std::string drawing = dir.File("room.hv");
  ASSERT_TRUE(cachetest::WriteDrawingFile(doc, drawing, &sources));
  // std::remove returns 0 on success, so these asserts prove that the files were there and are now
  // gone. The reopened drawing can no longer read its picture and symbol from them.
  ASSERT_EQ(std::remove(dir.File("cross.hvs").c_str()), 0);
  ASSERT_EQ(std::remove(dir.File("photo.bmp").c_str()), 0);

  CHALVDoc back;
  ASSERT_EQ(cachetest::OpenDrawingFile(back, drawing), NativeReadStatus::kComplete);
  EXPECT_EQ(back.GetEntityCount(), 2);
  PictureRecord picture;
  ASSERT_EQ(back.GetPicture("photo.bmp", picture), 1);
  ASSERT_TRUE(picture.image);
  EXPECT_EQ(picture.image->Width(), 7);
  SymbolRecord symbol;
  ASSERT_EQ(back.FindSymbol("cross.hvs", symbol), 1);
  EXPECT_EQ(cachetest::RecordCount(symbol), 2);
  SymbolRecord original;
  ASSERT_EQ(doc.FindSymbol("cross.hvs", original), 1);
  EXPECT_EQ(*symbol.definition, *original.definition);
}

TEST_F(ReadHostTest, LinkedFilesThatExistAreCountedByTheEntitiesThatNameThem) {
  CHALVDoc doc;
  // The line type is left at 0 and no sources go to the writer, so opening has to find both files
  // in the search folder, where they still are.
  MakeDrawingWithLinks(doc, 3);
  const std::string drawing = dir.File("room.hv");
  ASSERT_TRUE(cachetest::WriteDrawingFile(doc, drawing));
  CHALVDoc back;
  ASSERT_EQ(cachetest::OpenDrawingFile(back, drawing), NativeReadStatus::kComplete);
  PictureRecord picture;
  ASSERT_EQ(back.GetPicture("PHOTO.BMP", picture), 1);
  // One entity names each file, so the count must be 1: a reference taken just for loading must
  // not be left over.
  EXPECT_EQ(picture.referenceCount, 1);
  SymbolRecord symbol;
  ASSERT_EQ(back.FindSymbol("CROSS.HVS", symbol), 1);
  EXPECT_EQ(symbol.referenceCount, 1);
}

TEST_F(ReadHostTest, FilesLookedForAreCachedUnderTheNamesTheEntitiesKeep) {
  CHALVDoc doc;
  MakeDrawingWithLinks(doc, 5, 2);
  const std::string drawing = dir.File("room.hv");
  ASSERT_TRUE(cachetest::WriteDrawingFile(doc, drawing));
  CHALVDoc back;
  ASSERT_EQ(cachetest::OpenDrawingFile(back, drawing), NativeReadStatus::kComplete);
  EntityRecord record;
  back.GetEntityRecord(1, record);
  ASSERT_EQ(record.entityType, kEntBitmap);
  PictureRecord picture;
  ASSERT_EQ(back.GetPicture("PHOTO.BMP", picture), 1);
  EXPECT_EQ(picture.image->Width(), 5);
  // A single entry shows that the picture wasn't cached a second time under another name, such as
  // its full path.
  EXPECT_EQ(back.Pictures().Size(), 1u);
  EXPECT_TRUE(back.Symbols().Contains("CROSS.HVS"));
}

TEST_F(ReadHostTest, SourcesGiveNothingForNamesNotCached) {
  CHALVDoc doc;
  const DocumentSaveSources sources(doc);
  std::vector<std::uint8_t> image;
  EXPECT_FALSE(sources.PictureImage("none.bmp", image));
  EXPECT_EQ(sources.SymbolDefinition("none.hvs"), nullptr);
  ASSERT_EQ(doc.CreateBlankPicture(3, 3, "blank"), 1);
  // Created as "blank" and asked for as "BLANK": picture names match without regard to case.
  EXPECT_TRUE(sources.PictureImage("BLANK", image));
  platform::RasterImage decoded;
  // The bytes handed to the writer must form a complete image, and the width of 3 ties them to the
  // blank picture.
  ASSERT_TRUE(platform::ImageLoadFromMemory(image.data(), image.size(), decoded));
  EXPECT_EQ(decoded.Width(), 3);
}

}  // namespace
