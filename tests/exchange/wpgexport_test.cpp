// The WPG export: the colour map, line styles, record lengths in both
// forms, the fitting of the drawing, colours against the paper, the
// selection-only setting, texts, curves, and what a cancel leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "view/draw/entitydrawstate.h"

namespace {

// One record as read back: its type byte, whether its length came in the 16-bit form, and the
// bytes after the length.
struct Record {
  int type = 0;
  bool longForm = false;
  std::vector<std::uint8_t> data;
  // Words are little-endian and signed, so the bytes 00 7D give 32000 and FF FF give -1. The range
  // is not checked here: at + 1 must lie inside data.
  int Word(std::size_t at) const { return static_cast<std::int16_t>(data[at] | data[at + 1] << 8); }
};

// The records after the 16-byte header; empty when the file does not hold
// together.
std::vector<Record> ReadWpg(const std::string& path, bool* whole = nullptr) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Record> out;
  if (whole) *whole = false;
  if (b.size() < 16 || b[0] != 0xFF || b[1] != 'W' || b[2] != 'P' || b[3] != 'C') return out;
  std::size_t at = 16;
  // A single byte left over cannot hold a type and a length. The loop then stops short of the
  // file's size, and the last check reports the file as not whole.
  while (at + 2 <= b.size()) {
    Record r;
    r.type = b[at++];
    std::size_t length = b[at++];
    // 255 is a marker, not a length: the real length follows as a word, low byte first. The short
    // form therefore carries 254 bytes at most.
    if (length == 255) {
      if (at + 2 > b.size()) return {};
      length = b[at] | b[at + 1] << 8;
      at += 2;
      r.longForm = true;
    }
    if (at + length > b.size()) return {};
    r.data.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    out.push_back(r);
  }
  // Whole means that the records use up every byte and that the last one is the end record, type
  // 16. The early returns leave the flag false.
  if (whole) *whole = at == b.size() && !out.empty() && out.back().type == 16;
  return out;
}

int CountType(const std::vector<Record>& records, int type) {
  int n = 0;
  for (const auto& r : records) n += r.type == type;
  return n;
}

class WpgExportTest : public ::testing::Test {
 protected:
  WpgExportTest() {
    // White paper, so that the colour tests know what a colour is compared with.
    scoped.app.m_crPaperColor = 0x02FFFFFF;
    *GetEntityDrawState() = EntityDrawState{};
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The new entity is the
  // last one, hence count - 1 for its colour.
  void Add(unsigned type, std::vector<PointRecord> points, std::int32_t color = 0x020000FF,
           const std::string& text = std::string()) {
    PointWorkBuffer buffer;
    std::copy(points.begin(), points.end(), buffer.data());
    ASSERT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(points.size()), text, 0), 1);
    doc.SetEntityColor(doc.GetEntityCount() - 1, color);
  }
  // Exports and reads the file back. The checks here are EXPECTs, so after a failure the test
  // still gets a list, possibly an empty one.
  std::vector<Record> Export(const std::string& name) {
    CHVExport e(&doc);
    path = dir.path() + "/" + name;
    EXPECT_EQ(e.ExportWpgFile(path, nullptr), 1);
    bool whole = false;
    std::vector<Record> r = ReadWpg(path, &whole);
    EXPECT_TRUE(whole) << name;
    return r;
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
  std::string path;
};

TEST(WpgColorMap, LevelsAndBlocks) {
  const auto& map = CHVExport::WpgColorMap();
  struct Case {
    int index, r, g, b;
  };
  // The values fit eight levels of red and green and four of blue: 36, 109 and 146 are one, three
  // and four sevenths of 255, rounded, while 85 and 170 are thirds.
  const Case cases[] = {{0, 0, 0, 0},      {1, 0, 0, 85},   {8, 0, 109, 170}, {12, 0, 0, 255},
                        {16, 36, 0, 0},    {128, 0, 146, 0}, {255, 255, 255, 255}, {7, 0, 109, 85}};
  for (const Case& c : cases) {
    EXPECT_EQ(map[static_cast<std::size_t>(c.index)][0], c.r) << c.index;
    EXPECT_EQ(map[static_cast<std::size_t>(c.index)][1], c.g) << c.index;
    EXPECT_EQ(map[static_cast<std::size_t>(c.index)][2], c.b) << c.index;
  }
  EXPECT_EQ(CHVExport::WpgNearestIndex(0x02000000), 0);
  EXPECT_EQ(CHVExport::WpgNearestIndex(0x02FFFFFF), 255);
  // The low byte of a colour is red. Red rises one level every 16 entries, so level 7 without
  // green or blue is entry 112.
  EXPECT_EQ(CHVExport::WpgNearestIndex(0x020000FE), 7 * 16 + 0) << "red 254 is the last red level";
}

TEST(WpgLineStyle, ByLineType) {
  // Pairs of line type and expected style. Types 3 and 8 share a style, as do 4 and 7; 9 and -1
  // get the same style as type 0.
  const int styles[][2] = {{0, 1}, {1, 2}, {2, 5}, {3, 4}, {8, 4}, {4, 6}, {7, 6}, {5, 3}, {6, 7}, {9, 1}, {-1, 1}};
  for (const auto& s : styles) EXPECT_EQ(CHVExport::WpgLineStyle(s[0]), s[1]) << s[0];
}

TEST_F(WpgExportTest, AnEmptyDrawingHoldsTheFrameRecordsOnly) {
  const auto r = Export("empty.wpg");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].type, 15);
  EXPECT_EQ(r[1].type, 1);
  EXPECT_EQ(r[2].type, 14);
  EXPECT_TRUE(r[2].longForm);
  // 256 colours of three bytes make 768, and four more bytes give 772, too many for a one-byte
  // length.
  EXPECT_EQ(r[2].data.size(), 772u);
  EXPECT_EQ(r[3].type, 2);
  EXPECT_EQ(r[3].data[1], 255) << "the white paper's entry";
  EXPECT_EQ(r[4].type, 16);
}

TEST_F(WpgExportTest, PolylinesTakeTheShortOrTheLongLength) {
  // The two sides of the limit: a count word and four bytes a point make 63 * 4 + 2 = 254, which
  // still fits the short form, and 64 * 4 + 2 = 258, which does not.
  for (const int n : {63, 64}) {
    doc.ResetDocument();
    std::vector<PointRecord> pts;
    for (int i = 0; i < n; ++i) pts.push_back(PointRecord{static_cast<double>(i), static_cast<double>(i % 2), 0, 0, 0});
    Add(kEntVector, pts);
    const auto r = Export("poly.wpg");
    const Record* line = nullptr;
    for (const auto& rec : r)
      if (rec.type == 6) line = &rec;
    ASSERT_TRUE(line) << n;
    EXPECT_EQ(line->longForm, n == 64) << n;
    EXPECT_EQ(line->data.size(), 4u * n + 2) << n;
    EXPECT_EQ(line->Word(0), n);
  }
}

TEST_F(WpgExportTest, TheDrawingSpans32000UnitsFrom18And36) {
  // A vertical line: no width, so x is taken as 0 to 32000.
  Add(kEntVector, {{10, 0, 0, 0, 0}, {10, 100, 0, 0, 0}});
  const auto r = Export("vertical.wpg");
  const Record* line = nullptr;
  for (const auto& rec : r)
    if (rec.type == 6) line = &rec;
  ASSERT_TRUE(line);
  // After the count word each point is an x and a y word, so the two y values stand at bytes 4 and
  // 8.
  const int y0 = line->Word(4), y1 = line->Word(8);
  // The height of 100 becomes 104, which fills the 32000 units; the line itself takes about 30769
  // of them. The tolerance of 2 leaves room for rounding.
  EXPECT_NEAR(std::abs(y1 - y0), 32000 * 100.0 / 104.0, 2) << "the extents widen by 2 each side";
  EXPECT_GE(std::min(y0, y1), 36);
}

TEST_F(WpgExportTest, ColoursAgainstThePaperAndTheSelection) {
  Add(kEntVector, {{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}}, 0x02FFFFFF);  // white on white
  Add(kEntVector, {{0, 50, 0, 0, 0}, {100, 50, 0, 0, 0}}, 0x0200FF00);
  auto r = Export("colours.wpg");
  std::vector<int> colours;
  // Starts behind the four opening records, since the fourth is itself of type 2 and holds the
  // paper's colour.
  for (std::size_t i = 4; i < r.size(); ++i)
    if (r[i].type == 2) colours.push_back(r[i].data[1]);
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], 0) << "white on white is written black";
  EXPECT_EQ(colours[1], CHVExport::WpgNearestIndex(0x0200FF00));
  const int widthAll = r[0].Word(2);

  doc.OrEntityFlags(1, kMarkSelected);
  // The mark was set directly on the entity, so the selection list is rebuilt before the export.
  doc.RebuildSelectionList();
  scoped.app.m_exchange.exportSelectedOnly = true;
  r = Export("selected.wpg");
  EXPECT_EQ(CountType(r, 6), 1);
  EXPECT_EQ(r[0].Word(2), widthAll) << "the scale still covers the whole drawing";
}

TEST_F(WpgExportTest, TextsCurvesAndTheDrawingLeftAsItWas) {
  std::string text = "Halvorine";
  scoped.app.AppendTextFontSuffix(text);
  Add(kEntText2D, {{0, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {0, 8, 0, 0, 0}, {40, 8, 0, 0, 0}}, 0x02000000, text);
  // A whole circle of radius 30 about (50, 50): start and end are the same point.
  Add(kEntCircleArc, {{50, 50, 0, 0, 0}, {80, 50, 0, 0, 0}, {80, 50, 0, 0, 0}, {50, 110, 0, 0, 0}});
  Add(kEntText3D, {{0, 20, 0, 0, 0}, {40, 20, 0, 0, 0}, {0, 28, 0, 0, 0}, {40, 28, 0, 0, 0}}, 0x02000000, "AB");
  const std::int32_t before = doc.GetEntityCount();
  const auto r = Export("mixed.wpg");
  EXPECT_EQ(doc.GetEntityCount(), before) << "the exploded pieces went again";
  const Record* t = nullptr;
  for (const auto& rec : r)
    if (rec.type == 12) t = &rec;
  ASSERT_TRUE(t);
  // Six bytes and nine characters would fit the short form, yet this record is expected in the
  // long one.
  EXPECT_TRUE(t->longForm);
  EXPECT_EQ(t->Word(0), 9) << "the font part is cut";
  EXPECT_EQ(std::string(t->data.begin() + 6, t->data.end()), "Halvorine");
  EXPECT_EQ(CountType(r, 13), 1);
  // Each polyline's first word is its point count; the largest shows how finely the circle was
  // divided.
  int most = 0;
  for (const auto& rec : r)
    if (rec.type == 6) most = std::max(most, rec.Word(0));
  EXPECT_GT(most, 30) << "the circle is flattened";
  // One polyline is the circle, so a second one can only come from the 3-D text.
  EXPECT_GE(CountType(r, 6), 2) << "the 3-D text is exploded into lines";
}

TEST_F(WpgExportTest, ACancelLeavesTheOldFile) {
  for (int i = 0; i < 2000; ++i) Add(kEntVector, {{static_cast<double>(i), 0, 0, 0, 0}, {static_cast<double>(i), 9, 0, 0, 0}});
  const std::string old = dir.Write("old.wpg", "the old picture");
  CHVExport e(&doc);
  int polls = 0;
  // Lets two polls pass and breaks from the third on. The 2000 lines give the export enough work
  // to poll that often; otherwise it would finish and return 1.
  e.progress.breakCheck = [&] { return ++polls > 2; };
  EXPECT_EQ(e.ExportWpgFile(old, nullptr), 0);
  std::ifstream in(old, std::ios::binary);
  // The target must keep its old bytes, so the export may not empty it before the new picture is
  // complete.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "the old picture");
}

}  // namespace
