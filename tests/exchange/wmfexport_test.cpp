// The WMF export: the frame the drawing is fitted into, the placeable
// header, what the drawers write, the selection-only setting, colours that
// would vanish on the paper, the import of the export, and a cancelled
// export that leaves the old file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/draw/wmfreader.h"
#include "platform/draw/wmfrecords.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "view/draw/entitydrawstate.h"

namespace {

namespace rec = platform::wmfrec;

// Runs the WMF exporter on small drawings in a temporary folder and judges it by the bytes it
// leaves there. A case fills the fixture's document, exports it by file name, and then splits the
// file into records, so that checks look at record functions and parameter words rather than at
// pictures. The frame of the last export is copied into the fixture because expected positions
// follow from its scale and margin. Paper colour and the selection setting live in the application
// object, so they must be set before the export that is to obey them.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The records of an exported file, after its placeable header.
struct Records {
  std::vector<platform::WmfRecord> list;
  std::vector<std::uint8_t> bytes;
  bool ok = false;
  int Count(std::uint16_t function) const {
    int n = 0;
    for (const auto& r : list) n += r.Function() == function;
    return n;
  }
  // The pointer goes into this object's list, so the Records must be kept in a variable while it
  // is used. Null means that no record has the function, which callers check before reading
  // parameters.
  const platform::WmfRecord* First(std::uint16_t function) const {
    for (const auto& r : list)
      if (r.Function() == function) return &r;
    return nullptr;
  }
};

// Every early return leaves ok false with the list empty, so a missing, short or unreadable file
// shows up as a failed parse.
Records Parse(const std::string& path) {
  Records out;
  out.bytes = ReadAll(path);
  // 22 bytes of placeable header and 18 of metafile header are the least a file can have. The test
  // must come before the subtraction below, whose unsigned result would wrap on a shorter file.
  if (out.bytes.size() < 22 + 18) return out;
  const std::span<const std::uint8_t> metafile(out.bytes.data() + 22, out.bytes.size() - 22);
  const auto header = platform::ReadWmfHeader(metafile);
  if (!header) return out;
  // The header counts its size in 16-bit words, hence the factor of two. The reader is given just
  // the bytes the header claims, and the comparison below then catches bytes left over after them.
  platform::WmfRecordReader reader(metafile.first(2 * header->sizeWords));
  platform::WmfRecord r;
  while (reader.Next(r)) out.list.push_back(r);
  out.ok = !reader.Failed() && 2 * header->sizeWords == metafile.size();
  return out;
}

class WmfExportTest : public ::testing::Test {
 protected:
  // The draw state is reached through a pointer and outlives the fixture, so it is put back to its
  // defaults here to keep one test's drawing from colouring the next.
  WmfExportTest() {
    scoped.app.m_crPaperColor = 0x02FFFFFF;
    *GetEntityDrawState() = EntityDrawState{};
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
  }
  void AddLine(double x0, double y0, double x1, double y1, std::int32_t color = 0x020000FF) {
    PointWorkBuffer buffer;
    buffer.data()[0] = PointRecord{x0, y0, 0, 0, 0};
    buffer.data()[1] = PointRecord{x1, y1, 0, 0, 0};
    ASSERT_EQ(doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0), 1);
    // The new entity is taken to be the last one, so the colour must be set before anything else
    // is added.
    doc.SetEntityColor(doc.GetEntityCount() - 1, color);
  }
  // Tests that need to set up the exporter, or to look at it afterwards, pass their own; the
  // others get one that lives for this call. The frame is copied even when the export fails.
  int Export(const std::string& name, CHVExport* exporter = nullptr) {
    CHVExport own(&doc);
    CHVExport& e = exporter ? *exporter : own;
    const int result = e.ExportWmfFile(dir.path() + "/" + name, nullptr);
    frame = e.lastWmfFrame;
    return result;
  }

  // Members are built in this order and destroyed in reverse, so the application exists before the
  // document is made and until after it is gone.
  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
  CHVExport::WmfFrame frame;
};

TEST_F(WmfExportTest, TheDrawingFillsTenThousandUnitsWithAMargin) {
  AddLine(0, 0, 200, 100);
  ASSERT_EQ(Export("frame.wmf"), 1);
  // The extents' widening of 2 on either side comes on top of the span.
  EXPECT_NEAR(frame.width, 10004, 1);
  // The longer side sets the scale: 10000 / 200 = 50, so the height is 100 * 50 = 5000, plus 2 on
  // either side.
  EXPECT_NEAR(frame.height, 5004, 1);
  EXPECT_EQ(frame.margin, 400);
  const Records r = Parse(dir.path() + "/frame.wmf");
  ASSERT_TRUE(r.ok);
  // The margin is put into the window and not into the points: the origin is -400 on both axes,
  // and the extent is about 5004 + 800 = 5804 high and 10004 + 800 = 10804 wide.
  const platform::WmfRecord* org = r.First(rec::kSetWindowOrg);
  const platform::WmfRecord* ext = r.First(rec::kSetWindowExt);
  ASSERT_TRUE(org && ext);
  EXPECT_EQ(org->I(0), -frame.margin) << "y first";
  EXPECT_EQ(org->I(1), -frame.margin);
  EXPECT_EQ(ext->I(0), frame.height + 2 * frame.margin);
  EXPECT_EQ(ext->I(1), frame.width + 2 * frame.margin);
  ASSERT_TRUE(r.First(rec::kSetMapMode));
  EXPECT_EQ(r.First(rec::kSetMapMode)->U(0), 8) << "anisotropic";
}

TEST_F(WmfExportTest, ThePlaceableHeaderAndItsChecksum) {
  std::uint8_t header[22];
  CHVExport::WmfPlaceableHeader(10000, 5000, header);
  std::uint16_t sum = 0;
  // The checksum is the XOR of the ten little-endian words before it, so it covers bytes 0 to 19
  // and sits in bytes 20 and 21.
  for (int i = 0; i < 10; ++i) sum ^= static_cast<std::uint16_t>(header[2 * i] | header[2 * i + 1] << 8);
  EXPECT_EQ(header[20] | header[21] << 8, sum);
  // Low bytes come first: 0x10, 0x27 is 0x2710 = 10000 for the right edge, 0x88, 0x13 is 0x1388 =
  // 5000 for the bottom, and 0x40, 0x02 is 0x0240 = 576 units per inch.
  const std::uint8_t start[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x10, 0x27, 0x88, 0x13, 0x40, 0x02};
  for (std::size_t i = 0; i < sizeof start; ++i) EXPECT_EQ(header[i], start[i]) << "byte " << i;
}

TEST_F(WmfExportTest, AnEmptyOrPointLikeDrawingKeepsScaleOne) {
  // One point mark: extents of no width and no height.
  PointWorkBuffer buffer;
  buffer.data()[0] = PointRecord{5, 5, 0, 0, 0};
  // Both ends are the same point, so the span to divide by is zero on both axes and the scale has
  // to come from the fallback.
  buffer.data()[1] = PointRecord{5, 5, 0, 0, 0};
  doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
  ASSERT_EQ(Export("point.wmf"), 1);
  EXPECT_EQ(frame.scale, 1.0);
  EXPECT_TRUE(Parse(dir.path() + "/point.wmf").ok);
  CHALVDoc empty;
  CHVExport e(&empty);
  ASSERT_EQ(e.ExportWmfFile(dir.path() + "/empty.wmf", nullptr), 1);
  EXPECT_TRUE(std::isfinite(e.lastWmfFrame.scale));
  EXPECT_TRUE(Parse(dir.path() + "/empty.wmf").ok);
}

TEST_F(WmfExportTest, SelectedOnlyAndColoursOnThePaper) {
  AddLine(0, 0, 100, 0, 0x020000FF);
  AddLine(0, 50, 100, 50, 0x0200FF00);
  // The selection list is rebuilt after the flag is set, so that the list and the flags agree when
  // the export runs.
  doc.OrEntityFlags(0, kMarkSelected);
  doc.RebuildSelectionList();
  // A pen record holds its style in word 0, its width in words 1 and 2 and its colour from word 3,
  // low word first. The colours there lack the document's top byte: 0x020000FF is looked up as
  // 0x0000FF.
  const auto penColours = [](const Records& r) {
    std::map<std::uint32_t, int> colours;
    for (const auto& rec : r.list)
      if (rec.Function() == rec::kCreatePen) ++colours[rec.U32(3)];
    return colours;
  };
  ASSERT_EQ(Export("all.wmf"), 1);
  // The map has one key per colour, so count() tells only whether a colour was used, not how many
  // pens had it.
  const auto all = penColours(Parse(dir.path() + "/all.wmf"));
  EXPECT_EQ(all.count(0x0000FF), 1u) << "the selected line keeps its own colour";
  EXPECT_EQ(all.count(0x00FF00), 1u);
  scoped.app.m_exchange.exportSelectedOnly = true;
  ASSERT_EQ(Export("selected.wmf"), 1);
  const auto selected = penColours(Parse(dir.path() + "/selected.wmf"));
  EXPECT_EQ(selected.count(0x0000FF), 1u);
  EXPECT_EQ(selected.count(0x00FF00), 0u);
  scoped.app.m_exchange.exportSelectedOnly = false;

  // A black line on black paper is written in white.
  scoped.app.m_crPaperColor = 0x02000000;
  doc.SetEntityColor(1, 0x02000000);
  ASSERT_EQ(Export("black.wmf"), 1);
  const auto black = penColours(Parse(dir.path() + "/black.wmf"));
  EXPECT_EQ(black.count(0xFFFFFF), 1u);
  EXPECT_EQ(black.count(0x000000), 0u);
}

TEST_F(WmfExportTest, OurImportGivesTheLinesBackWithinOneUnit) {
  // The first line ends where the second starts, yet four entities are expected back in the same
  // order, since the loop below compares them by index.
  const double lines[][4] = {{0, 0, 200, 0}, {200, 0, 200, 100}, {13.7, 42.1, 150.3, 88.8}, {0, 100, 0, 0}};
  for (const auto& l : lines) AddLine(l[0], l[1], l[2], l[3]);
  ASSERT_EQ(Export("back.wmf"), 1);
  CHALVDoc back;
  back.m_dDrawingUnit = 1.0;
  CHVImport import(&back);
  ASSERT_EQ(import.ImportWmfFile(dir.path() + "/back.wmf"), 1) << import.LastError();
  ASSERT_EQ(back.GetEntityCount(), 4);
  // The import's units are the metafile's: the drawing's points scaled by
  // the export's factor, from its lower corner, inside the margin.
  for (int i = 0; i < 4; ++i) {
    PointRecord p[2];
    std::int32_t n = 0;
    // GetEntityPoints is told no capacity, so the buffer is made for the largest entity; n says
    // how many points were filled in.
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    back.GetEntityPoints(i, pts.data(), n);
    ASSERT_EQ(n, 2) << i;
    p[0] = pts[0];
    p[1] = pts[1];
    for (int k = 0; k < 2; ++k) {
      // The metafile's (0, 0) is the widened extents' corner, 2 below the
      // drawing's.
      const double wantX = frame.margin + 2.0 + lines[i][2 * k] * frame.scale;
      const double wantY = frame.margin + 2.0 + lines[i][2 * k + 1] * frame.scale;
      EXPECT_NEAR(p[k].x, wantX, 1.0) << "line " << i << " point " << k;
      EXPECT_NEAR(p[k].y, wantY, 1.0) << "line " << i << " point " << k;
    }
  }
}

TEST_F(WmfExportTest, ACancelLeavesTheOldFile) {
  for (int i = 0; i < 2000; ++i) AddLine(i, 0, i, 10);
  const std::string path = dir.Write("old.wmf", "the old picture");
  CHVExport exporter(&doc);
  int polls = 0;
  // The first two polls let the export go on and the third stops it, so the drawing must be large
  // enough for at least three polls.
  exporter.progress.breakCheck = [&] { return ++polls > 2; };
  EXPECT_EQ(exporter.ExportWmfFile(path, nullptr), 0);
  EXPECT_TRUE(exporter.progress.Cancelled());
  // The old contents must survive byte for byte, so a cancelled export may not have emptied or
  // begun to overwrite the target.
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the old picture");
}

TEST_F(WmfExportTest, TextsAndCirclesAreWritten) {
  PointWorkBuffer buffer;
  buffer.data()[0] = PointRecord{50, 50, 0, 0, 0};
  // Start and end are the same point, 30 to the right of the centre, which makes the arc a whole
  // circle.
  buffer.data()[1] = PointRecord{80, 50, 0, 0, 0};
  buffer.data()[2] = PointRecord{80, 50, 0, 0, 0};
  buffer.data()[3] = PointRecord{50, 110, 0, 0, 0};
  ASSERT_EQ(doc.AddEntity(kEntCircleArc, buffer.data(), 4, std::string(), 0), 1);
  buffer.data()[0] = PointRecord{0, 0, 0, 0, 0};
  buffer.data()[1] = PointRecord{40, 0, 0, 0, 0};
  buffer.data()[2] = PointRecord{0, 8, 0, 0, 0};
  buffer.data()[3] = PointRecord{40, 8, 0, 0, 0};
  std::string text = "caf\xE9";
  // The font part is appended to the entity's own text, but the text record is expected to hold
  // just the four characters before it.
  scoped.app.AppendTextFontSuffix(text);
  ASSERT_EQ(doc.AddEntity(kEntText3D, buffer.data(), 4, text, 0), 1);
  ASSERT_EQ(Export("mixed.wmf"), 1);
  const Records r = Parse(dir.path() + "/mixed.wmf");
  ASSERT_TRUE(r.ok);
  EXPECT_GT(r.Count(rec::kPolyline) + r.Count(rec::kLineTo) + r.Count(rec::kEllipse), 0) << "the circle";
  const platform::WmfRecord* out = r.First(rec::kTextOut);
  if (out) {
    // The text in Windows-1252: the e acute is the same byte.
    EXPECT_EQ(out->I(0), 4);
    // Word 0 of the record is the character count and the characters follow from word 1, two to a
    // word.
    const auto chars = out->BytesFrom(1);
    EXPECT_EQ(std::string(chars.begin(), chars.begin() + 4), "caf\xE9");
  } else {
    // A text drawn as outlines has polygons instead.
    EXPECT_GT(r.Count(rec::kPolygon) + r.Count(rec::kPolyPolygon) + r.Count(rec::kPolyline), 1);
  }
}

}  // namespace
