// Telling native drawings from other files, and the picture streams.

#include "files/recognise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "files/tagstream.h"
#include "platform/storage/compoundfile.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "view/draw/entitydrawstate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes tag and length low byte first, then the text: tag 5000 is 0x1388 and becomes 0x88, 0x13.
// The length is taken as given and not from the text, so a case can store a length that its text
// does not fill.
Bytes Header(std::uint16_t tag, std::uint16_t length, std::string_view text) {
  Bytes b{static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8), static_cast<std::uint8_t>(length),
          static_cast<std::uint8_t>(length >> 8)};
  for (char c : text) b.push_back(static_cast<std::uint8_t>(c));
  return b;
}

// A compound file holding the named streams.
void WriteCompound(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& streams) {
  platform::CompoundFile file = platform::CompoundFile::CreateTransacted(path);
  ASSERT_TRUE(file.IsOpen());
  platform::Storage root = file.Root();
  for (const auto& [name, data] : streams) {
    platform::Stream s = root.CreateStream(name);
    ASSERT_TRUE(s.IsOpen());
    // An empty stream is a valid request here: writing zero bytes must also report success.
    ASSERT_EQ(s.Write(data.data(), data.size()), platform::StorageError::kOk);
  }
  // The file was opened transacted, so the streams written above reach it only with this commit.
  ASSERT_EQ(file.Commit(), platform::StorageError::kOk);
}

const Bytes kGoodHeader = Header(5000, 17, "Halvorine Drawing");

// Copies the image out of its memory handle and frees the handle, so callers own plain bytes they
// can cut and alter.
Bytes BmpOf(const platform::Bitmap& bitmap) {
  platform::MemHandle h = MakeBmpFileImage(bitmap);
  EXPECT_NE(h, nullptr);
  Bytes out(platform::MemSize(h));
  {
    // The inner scope ends the lock before the handle is freed below.
    platform::MemLockGuard<std::uint8_t> lock(h);
    std::memcpy(out.data(), lock.get(), out.size());
  }
  platform::MemFree(h);
  return out;
}

// Only borrows the handle; the caller still frees it. Tests free it while they go on using the
// returned image, so the image must hold its own pixels.
platform::Image ImageOfDib(platform::MemHandle dib) {
  platform::Image image;
  platform::MemLockGuard<std::uint8_t> lock(dib);
  EXPECT_TRUE(platform::PackedDibToImage(lock.get(), platform::MemSize(dib), &image));
  return image;
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  // The top byte is widened to unsigned before the shift, since a byte promotes to int and a value
  // of 0x80 or more would reach the sign bit. The caller makes sure that four bytes exist at the
  // offset.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---- The header ------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  Bytes contents;
  bool drawingForReader;  // ReadDrawingHeader / IsDrawingStorage
  bool drawingForFile;    // HasDrawingHeader
};

// Fills up with zero bytes to the wanted size. A size below the text's length would cut the text
// instead.
std::string Padded(std::string_view text, std::size_t size) {
  std::string s(text);
  s.resize(size, '\0');
  return s;
}

TEST(RecogniseHeader, ReaderAndFileTestsAgreeExceptForLongLengths) {
  // The two expectations differ in one row only: with a stored length of 20 the reader refuses the
  // title while the file test takes it. At 18 both accept the trailing zero, and at 264 both
  // refuse. "Title cut short" promises 17 characters but brings 14.
  const std::vector<HeaderCase> cases = {
      {"exact title", kGoodHeader, true, true},
      {"zero inside the stored text", Header(5000, 18, Padded("Halvorine Drawing", 18)), true, true},
      {"stored length 20", Header(5000, 20, Padded("Halvorine Drawing", 20)), false, true},
      {"stored length 264", Header(5000, 264, Padded("Halvorine Drawing", 264)), false, false},
      {"other tag", Header(5001, 17, "Halvorine Drawing"), false, false},
      {"case differs", Header(5000, 17, "halvorine drawing"), false, false},
      {"prefix only", Header(5000, 9, "Halvorine"), false, false},
      {"title cut short", Header(5000, 17, "Halvorine Draw"), false, false},
      {"tag only", Bytes{0x88, 0x13}, false, false},
      {"empty", Bytes{}, false, false},
  };
  testsupport::TempDir dir;
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTagSource in(c.contents);
    EXPECT_EQ(ReadDrawingHeader(in), c.drawingForReader);
    EXPECT_EQ(HasDrawingHeader(std::span<const std::uint8_t>(c.contents)), c.drawingForFile);

    // The same name serves each round. The file and stream opened below close at the end of the
    // round, before the next one writes the file again.
    const std::string path = dir.File("h.hv");
    WriteCompound(path, {{"Contents", c.contents}});
    EXPECT_EQ(IsDrawingStorage(path), c.drawingForReader);

    platform::CompoundFile file = platform::CompoundFile::Open(path);
    platform::Stream stream = file.Root().OpenStream("Contents");
    EXPECT_EQ(HasDrawingHeader(&stream), c.drawingForFile);
    // The stream test must leave the position at the start, so that a reader can follow on the
    // same stream without seeking.
    EXPECT_EQ(stream.Position(), 0u);
  }
}

TEST(RecogniseHeader, ReaderStopsAfterTitleAndReportsTruncation) {
  Bytes data = kGoodHeader;
  data.push_back(0xE7);  // 999
  data.push_back(0x03);
  MemoryTagSource in(data);
  // Starts as true, so the check below proves that a good read clears it.
  bool truncated = true;
  EXPECT_TRUE(ReadDrawingHeader(in, &truncated));
  EXPECT_FALSE(truncated);
  // The reader stops after 21 bytes, 2 for the tag, 2 for the length and 17 for the title, and
  // leaves the value that follows unread.
  EXPECT_EQ(in.position(), kGoodHeader.size());

  // Ten bytes hold the tag, the length and only the first six of the 17 title characters.
  const Bytes cut(kGoodHeader.begin(), kGoodHeader.begin() + 10);
  MemoryTagSource short_in(cut);
  EXPECT_FALSE(ReadDrawingHeader(short_in, &truncated));
  EXPECT_TRUE(truncated);

  testsupport::TempDir dir;
  const std::string path = dir.File("cut.hv");
  WriteCompound(path, {{"Contents", cut}});
  bool readError = false;
  // Through the storage the same cut shows up as a read error, which tells a damaged drawing from
  // a file that is simply something else.
  EXPECT_FALSE(IsDrawingStorage(path, &readError));
  EXPECT_TRUE(readError);
}

TEST(RecogniseStorage, ForeignFilesAreNoDrawingAndStayUsable) {
  testsupport::TempDir dir;
  const std::string foreign = dir.File("other.doc");
  // A well-formed compound file, but without a "Contents" stream.
  WriteCompound(foreign, {{"WordDocument", Bytes(100, 7)}});
  EXPECT_FALSE(IsDrawingStorage(foreign));
  // Nothing keeps the file: it opens for writing at once.
  platform::CompoundFile again = platform::CompoundFile::Open(foreign, true);
  EXPECT_TRUE(again.IsOpen());

  // The title alone is not enough: a plain file that starts with it has no storage around it. A
  // missing file and a directory also answer false.
  EXPECT_FALSE(IsDrawingStorage(dir.Write("plain.hv", "Halvorine Drawing")));
  EXPECT_FALSE(IsDrawingStorage(dir.File("missing.hv")));
  EXPECT_FALSE(IsDrawingStorage(dir.path()));
}

// ---- .BMP images ---------------------------------------------------------------------------

TEST(RecogniseBmp, FileImageRoundTripsThroughReadDibFile) {
  platform::Bitmap bitmap(5, 3, platform::Rgb(255, 255, 255));
  // The two marked pixels lie off centre in the first and last rows, and their three channels
  // differ, so a flipped or mirrored picture or swapped red and blue would fail below.
  bitmap.Image().SetPixel(1, 0, 0xFF102030);
  bitmap.Image().SetPixel(4, 2, 0xFFA0B0C0);
  const Bytes file = BmpOf(bitmap);
  // Stops the test before the fixed offsets below could read past the end of a short image.
  ASSERT_GE(file.size(), 54u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Le32(file, 2), file.size());
  EXPECT_EQ(Le32(file, 10), 54u);
  // A row of 5 pixels takes 15 bytes and is padded to 16, so the file has 54 + 3 * 16 = 102 bytes.
  EXPECT_EQ(file.size(), 54u + 3 * platform::DibRowStride(5, 24));

  platform::MemHandle dib = ReadDibFile(file);
  ASSERT_NE(dib, nullptr);
  const platform::Image image = ImageOfDib(dib);
  platform::MemFree(dib);
  ASSERT_EQ(image.Width(), 5);
  ASSERT_EQ(image.Height(), 3);
  // The mask drops the top byte, because a 24-bit image stores no alpha to compare.
  EXPECT_EQ(image.Pixel(1, 0) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(image.Pixel(4, 2) & 0xFFFFFF, 0xA0B0C0u);
  EXPECT_EQ(image.Pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(RecogniseBmp, DamagedImagesAreRefused) {
  // Each case below alters a copy of this valid image in one respect, so a refusal can be traced
  // to that damage. The image has 54 header bytes and 4 rows of 12 bytes, 102 in all.
  const Bytes good = BmpOf(platform::Bitmap(4, 4, 0));
  struct Case {
    const char* name;
    Bytes data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"cut inside the pixels", Bytes(good.begin(), good.end() - 1)});
  cases.push_back({"cut inside the header", Bytes(good.begin(), good.begin() + 30)});
  Bytes magic = good;
  magic[0] = 'X';
  cases.push_back({"no BM", magic});
  Bytes offset = good;
  // So close to the 32-bit limit that adding the 48 pixel bytes would wrap round to 32, which
  // looks like a place inside the file. A bounds check must not add in 32 bits.
  PutLe32(offset, 10, 0xFFFFFFF0u);
  cases.push_back({"pixel offset past the end", offset});
  Bytes early = good;
  // Offset 20 lies inside the 54 header bytes, so header fields would be taken for pixels.
  PutLe32(early, 10, 20);
  cases.push_back({"pixels inside the header", early});
  Bytes wide = good;
  // Bytes 18 to 21 hold the width. Multiplied by 24 bits per pixel this value no longer fits in 32
  // bits.
  PutLe32(wide, 18, 0x7FFFFFFF);
  cases.push_back({"huge width", wide});
  Bytes tall = good;
  // Bytes 22 to 25 hold the signed height, where a negative value means rows stored top down. This
  // one has no positive counterpart in 32 bits, so simply negating it overflows.
  PutLe32(tall, 22, 0x80000000u);
  cases.push_back({"most negative height", tall});
  Bytes headerSize = good;
  PutLe32(headerSize, 14, 0xFFFFFF00u);
  cases.push_back({"info header larger than the file", headerSize});
  Bytes colours = good;
  colours[28] = 8;                  // 8 bits per pixel
  // At four bytes a colour the table would need 400000 bytes, far more than the file holds.
  PutLe32(colours, 46, 100000);     // colours used
  cases.push_back({"colour table too long", colours});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadDibFile(c.data), nullptr);
  }
}

// ---- Rendering and reading the pictures back ---------------------------------------------

class PreviewPictureTest : public ::testing::Test {
 protected:
  PreviewPictureTest() {
    app.app.m_crPaperColor = 0x02FFFFFF;
    *GetEntityDrawState() = EntityDrawState{};
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
  }
  void AddRedLine(double x0, double y0, double x1, double y1) {
    PointWorkBuffer buffer;
    buffer.data()[0] = PointRecord{x0, y0, 0, 0, 0};
    buffer.data()[1] = PointRecord{x1, y1, 0, 0, 0};
    // Adding must succeed before the colour is set, because the next line takes the last entity to
    // be the new one and would otherwise recolour an older line.
    ASSERT_EQ(doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0), 1);
    // Document colours keep red in the lowest byte, while image pixels keep it above green and
    // blue: 0x020000FF here is counted as 0xFF0000 in the pictures.
    doc.SetEntityColor(doc.GetEntityCount() - 1, 0x020000FF);
  }
  // Counts exact matches only, ignoring the top byte; a blended or nearly equal shade does not
  // count.
  static int CountColour(const platform::Image& image, std::uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += (image.Pixel(x, y) & 0xFFFFFF) == rgb;
    return n;
  }

  // Declared before the document, so the application is set up first and outlives it.
  testsupport::ScopedApp app;
  CHALVDoc doc;
};

TEST_F(PreviewPictureTest, DrawingFillsThePictureCentred) {
  // A square outline far from the origin and at a large scale.
  AddRedLine(1000, 1000, 5000, 1000);
  AddRedLine(5000, 1000, 5000, 5000);
  AddRedLine(5000, 5000, 1000, 5000);
  AddRedLine(1000, 5000, 1000, 1000);
  const platform::Bitmap picture = RenderDrawingPicture(doc, nullptr, kPreviewSize, false);
  ASSERT_EQ(picture.Width(), 100);
  ASSERT_EQ(picture.Height(), 100);
  const platform::Image& image = picture.Image();
  // Four sides of about 90 pixels give some 360 red ones, so 200 leaves room for differences in
  // rasterising.
  EXPECT_GT(CountColour(image, 0xFF0000), 200);
  // The outline lies within 90 % of the picture, centred: corners and the
  // centre stay paper.
  EXPECT_EQ(image.Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.Pixel(99, 99) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.Pixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);
  // The start values lie outside the picture, so a picture without red fails both checks below
  // instead of passing by chance.
  int minX = 100, maxX = -1;
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 100; ++y)
      if ((image.Pixel(x, y) & 0xFFFFFF) == 0xFF0000) minX = std::min(minX, x), maxX = std::max(maxX, x);
  // 90 % of 100 pixels leaves a margin of 5 on either side, so the outline runs from column 5 to
  // column 94, give or take 2.
  EXPECT_NEAR(minX, 5, 2);
  EXPECT_NEAR(maxX, 94, 2);
}

TEST_F(PreviewPictureTest, SelectionOnlyDrawsTheSelection) {
  AddRedLine(0, 0, 100, 0);
  AddRedLine(0, 50, 100, 50);
  // The second line turns green, so that colour alone tells which of the two was drawn.
  doc.SetEntityColor(1, 0x0200FF00);
  doc.OrEntityFlags(0, kMarkSelected);
  // The flag is set directly on the entity, so the selection list has to be rebuilt before
  // anything that works from the list can see it.
  doc.RebuildSelectionList();
  const platform::Image all = RenderDrawingPicture(doc, nullptr, kSymbolBitmapSize, false).Image();
  EXPECT_GT(CountColour(all, 0x00FF00), 0);
  // Selected entities keep their own colour in a picture.
  EXPECT_GT(CountColour(all, 0xFF0000), 0);
  const platform::Image selected = RenderDrawingPicture(doc, nullptr, kSymbolBitmapSize, true).Image();
  EXPECT_GT(CountColour(selected, 0xFF0000), 0);
  EXPECT_EQ(CountColour(selected, 0x00FF00), 0);
}

TEST_F(PreviewPictureTest, EmptyDrawingGivesAPaperPicture) {
  const platform::Bitmap picture = RenderDrawingPicture(doc, nullptr, kSmallIconSize, false);
  ASSERT_EQ(picture.Width(), 16);
  ASSERT_EQ(picture.Height(), 15);
  // With nothing to scale to, the picture must still be filled with paper in each of its 240
  // pixels.
  EXPECT_EQ(CountColour(picture.Image(), 0xFFFFFF), 16 * 15);
  // A size without width gives a null bitmap and not an error.
  EXPECT_TRUE(RenderDrawingPicture(doc, nullptr, {0, 10}, false).IsNull());
}

TEST_F(PreviewPictureTest, ReadersTellMissingEmptyAndDamagedStreamsApart) {
  AddRedLine(0, 0, 100, 100);
  testsupport::TempDir dir;
  const std::string path = dir.File("pics.hv");
  const Bytes preview = BmpOf(RenderDrawingPicture(doc, nullptr, kPreviewSize, false));
  // One file covers the different outcomes: a sound preview, an empty symbol stream, a large icon
  // whose 60 bytes are no image, and no small icon at all.
  WriteCompound(path, {{"Contents", kGoodHeader}, {"PREVIEW", preview}, {"SYMBOLBMP", {}}, {"LARGEICON", Bytes(60, 1)}});

  platform::MemHandle dib = nullptr;
  PictureReadStatus status{};
  ASSERT_TRUE(ReadPreviewBitmap(path, dib, &status));
  EXPECT_EQ(status, PictureReadStatus::kRead);
  ASSERT_NE(dib, nullptr);
  const platform::Image image = ImageOfDib(dib);
  platform::MemFree(dib);
  EXPECT_EQ(image.Width(), 100);
  EXPECT_EQ(image.Height(), 100);
  EXPECT_GT(CountColour(image, 0xFF0000), 50);

  // A marker that is not null and is only compared, never locked or freed. It shows whether the
  // reader writes to the handle.
  platform::MemHandle untouched = reinterpret_cast<platform::MemHandle>(&status);
  // The return value says that the file is a drawing; the status tells what became of the stream.
  // For an empty stream the handle keeps its old value.
  EXPECT_TRUE(ReadSymbolBitmap(path, untouched, &status));
  EXPECT_EQ(status, PictureReadStatus::kEmpty);
  EXPECT_EQ(untouched, reinterpret_cast<platform::MemHandle>(&status));

  // The handle still holds the value freed above, so finding null afterwards proves that the
  // reader cleared it when the stream held no image.
  EXPECT_TRUE(ReadToolboxIcon(path, true, dib, &status));
  EXPECT_EQ(status, PictureReadStatus::kNoImage);
  EXPECT_EQ(dib, nullptr);

  // No small icon: the preview stands in.
  EXPECT_TRUE(ReadToolboxIcon(path, false, dib, &status));
  EXPECT_EQ(status, PictureReadStatus::kRead);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(ImageOfDib(dib).Width(), 100);
  platform::MemFree(dib);

  const std::string noPreview = dir.File("bare.hv");
  WriteCompound(noPreview, {{"Contents", kGoodHeader}});
  dib = nullptr;
  EXPECT_TRUE(ReadPreviewBitmap(noPreview, dib, &status));
  EXPECT_EQ(status, PictureReadStatus::kMissingStream);

  const std::string foreign = dir.File("foreign.hv");
  // The preview itself is sound, but without "Contents" the file is no drawing, so the call
  // returns false and hands out nothing.
  WriteCompound(foreign, {{"PREVIEW", preview}});
  EXPECT_FALSE(ReadPreviewBitmap(foreign, dib, &status));
  EXPECT_EQ(status, PictureReadStatus::kNotDrawing);
  EXPECT_EQ(dib, nullptr);
}

namespace {

// Inside this nested namespace this definition hides the Le32 further up, so StreamStart uses this
// one.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24));
}
void PutLe32At(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// First sector of the root stream `name` (an ASCII name) in a file image of
// 512-byte sectors with a one-sector directory.
std::uint32_t StreamStart(const Bytes& image, std::string_view name) {
  // Byte 48 of the file header holds the number of the first directory sector. The header takes up
  // the first 512 bytes, so sector n starts at (n + 1) * 512.
  const std::size_t dir = (Le32(image, 48) + 1) * 512;
  // Directory entries are 128 bytes long, which makes four in the one sector searched.
  for (std::size_t p = dir; p + 128 <= dir + 512; p += 128) {
    std::string n;
    // Names are stored as UTF-16, two bytes a character. For ASCII names the low byte is enough,
    // and a zero or the 31st character ends the name.
    for (std::size_t k = 0; k < 31 && image[p + 2 * k] != 0; ++k) n.push_back(static_cast<char>(image[p + 2 * k]));
    // Byte 116 of an entry holds the stream's first sector.
    if (n == name) return Le32(image, p + 116);
  }
  ADD_FAILURE() << "no entry " << name;
  return 0;
}

}  // namespace

// The preview reads only its own stream: damage to the drawing's contents
// past its header leaves it readable, damage to its own chain is refused.
TEST_F(PreviewPictureTest, PreviewReadsThroughDamageElsewhereAndRefusesItsOwn) {
  AddRedLine(0, 0, 100, 100);
  testsupport::TempDir dir;
  const std::string written = dir.File("whole.hv");
  Bytes contents = kGoodHeader;
  // 40000 bytes fill 79 sectors. Both this stream and the preview exceed the 4096 bytes below
  // which a compound file keeps streams in its mini stream, so both have chains of their own in
  // the FAT.
  contents.resize(40000, 0x5A);  // many sectors after the header
  const Bytes preview = BmpOf(RenderDrawingPicture(doc, nullptr, kPreviewSize, false));
  WriteCompound(written, {{"Contents", contents}, {"PREVIEW", preview}});
  const std::string text = testsupport::ReadFile(written);
  const Bytes good(text.begin(), text.end());
  const std::uint32_t contentsStart = StreamStart(good, "Contents");
  const std::uint32_t previewStart = StreamStart(good, "PREVIEW");
  ASSERT_LT(previewStart, contentsStart);  // so a cut inside "Contents" leaves the preview whole
  // The entry for sector n is at kFat + 4 * n. One FAT sector holds 128 entries, so this reaches
  // only sectors below 128.
  constexpr std::size_t kFat = 512;       // the writer puts the FAT in the first sector

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    PictureReadStatus expected;
  };
  // The streams are taken to lie in consecutive sectors. The cut falls 7 bytes into the sector
  // after the first 20 of "Contents", so its header survives. The loop sends the preview's third
  // sector back to its first, and 0x7FFFFFF0 names a sector far beyond the file.
  const std::vector<Case> cases = {
      {"contents cut short", [&](Bytes& b) { b.resize((contentsStart + 1 + 20) * 512 + 7); }, PictureReadStatus::kRead},
      {"contents chain out of range", [&](Bytes& b) { PutLe32At(b, kFat + 4 * (contentsStart + 30), 0x7FFFFFF0u); },
       PictureReadStatus::kRead},
      {"preview chain loop", [&](Bytes& b) { PutLe32At(b, kFat + 4 * (previewStart + 2), previewStart); },
       PictureReadStatus::kStorageFailed},
      {"preview chain out of range", [&](Bytes& b) { PutLe32At(b, kFat + 4 * previewStart, 0x7FFFFFF0u); },
       PictureReadStatus::kStorageFailed},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so damage does not add up from one case to the next.
    Bytes image = good;
    c.damage(image);
    const std::string path = dir.Write("damaged.hv", std::string(image.begin(), image.end()));
    platform::MemHandle dib = nullptr;
    PictureReadStatus status{};
    // True even when the preview's chain is broken, because the header in "Contents" still marks
    // the file as a drawing; only the status reports the failure.
    EXPECT_TRUE(ReadPreviewBitmap(path, dib, &status)) << c.what;
    EXPECT_EQ(status, c.expected) << c.what;
    EXPECT_EQ(dib != nullptr, c.expected == PictureReadStatus::kRead) << c.what;
    if (dib) {
      EXPECT_EQ(ImageOfDib(dib).Width(), 100) << c.what;
      platform::MemFree(dib);
    }
  }
}

TEST_F(PreviewPictureTest, NoMemoryForThePicture) {
  // Built before allocations start to fail, so the failure meets the making of the file image and
  // not the bitmap it is made from.
  const platform::Bitmap picture(4, 4, 0);
  platform::ScopedAllocFailure fail;
  EXPECT_EQ(MakeBmpFileImage(picture), nullptr);
  const Bytes empty;
  EXPECT_EQ(ReadDibFile(empty), nullptr);
}

}  // namespace
