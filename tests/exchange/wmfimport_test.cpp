// The metafile import and paste: the mapping of logical units, what each
// drawing record becomes, fonts, text alignment and character sets, the
// thinning of long point lists, bitmaps, the paste box, and metafiles whose
// counts or sizes lie (a clear message, nothing left of the import).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/foreignfixtures.h"
#include "exchange/import.h"
#include "exchange/wmfbuilder.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

// Feeds metafiles built record by record to the importer and checks the entities, fonts and
// messages that come out. The builder's words become bytes with or without the placeable header;
// these go through a temporary file to ImportWmfFile, or straight to PasteMetafileBytes, and the
// points are then read back from the document. An import adds to what its document holds, so
// table-driven tests make a new document for each row. The application object is shared by all
// documents of a test, and a font set by one import is seen there. Expected heights count upwards
// from the window's bottom: in a window 1000 high, logical y 100 becomes 900.
constexpr double kTolerance = 1e-6;

// Record functions.
constexpr std::uint16_t kWindowOrg = 0x020B, kWindowExt = 0x020C, kMoveTo = 0x0214, kLineTo = 0x0213;
constexpr std::uint16_t kPen = 0x02FA, kTextColor = 0x0209, kTextAlign = 0x012E, kFont = 0x02FB;
// Boxes and single positions are stored last argument first: a rectangle is bottom, right, top,
// left, and a position is y, then x. The point lists of polylines, polygons and polypolygons keep
// x before y.
constexpr std::uint16_t kRectangle = 0x041B, kEllipse = 0x0418, kArc = 0x0817, kPolygon = 0x0324,
                        kPolyline = 0x0325, kPolyPolygon = 0x0538, kTextOut = 0x0521, kExtTextOut = 0x0A32,
                        kStretchDib = 0x0F43;

class WmfImportTest : public ::testing::Test {
 protected:
  // The text size of 3 is the height a text gets when the metafile gives neither a font nor a
  // rectangle; the ExtTextOut test relies on it.
  void SetUp() override {
    doc.m_dDrawingUnit = 1.0;
    scoped.app.m_dTextSize = 3.0;
  }
  // A placeable metafile whose window is 1000 x 1000 from (0, 0).
  static testwmf::Builder Square() {
    // These are two records, so the first one a test adds is number 3, which matters where an
    // error message names the record. Both take y before x.
    testwmf::Builder b;
    b.Record(kWindowOrg, {0, 0}).Record(kWindowExt, {1000, 1000});
    return b;
  }
  // The importer lives only for this call, so its message is saved in the fixture for the checks
  // that follow. Each call writes over the same file, while the document keeps what earlier calls
  // added.
  int Import(const std::vector<std::uint8_t>& bytes) {
    CHVImport import(&doc);
    const int result = import.ImportWmfFile(dir.Write("in.wmf", std::string(bytes.begin(), bytes.end())));
    error = import.LastError();
    return result;
  }
  // The buffer has room for the largest entity because the call takes no capacity; it is then cut
  // to the real count, so size() can be checked.
  std::vector<PointRecord> Points(std::int32_t entity) const {
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
  std::string Text(std::int32_t entity) const {
    std::string s;
    doc.GetEntityTextCString(entity, s);
    return s;
  }
  // The height z must be 0 as well, so this does not suit points pasted at another level.
  static void ExpectAt(const PointRecord& p, double x, double y, const std::string& what) {
    EXPECT_NEAR(p.x, x, kTolerance) << what;
    EXPECT_NEAR(p.y, y, kTolerance) << what;
    EXPECT_NEAR(p.z, 0.0, kTolerance) << what;
  }
  // A font record: height, escapement, weight, italic, character set, face.
  static std::vector<int> Font(int height, int escapement, int weight, int italic, int charSet,
                               const std::string& face) {
    // Five words come first: height, width (0), the angle twice, as escapement and as orientation,
    // and the weight.
    std::vector<int> w = {height, 0, escapement, escapement, weight};
    // Eight single bytes follow, with italic first and the character set fourth. They are given as
    // a list of characters because a string literal would be cut short at its first zero.
    testwmf::Builder::AddBytes(w, std::string{static_cast<char>(italic), 0, 0, static_cast<char>(charSet), 0, 0, 0,
                                              static_cast<char>(0x22)});
    // The face name needs its closing zero: "Gentium" becomes 8 bytes, which is 4 words.
    testwmf::Builder::AddBytes(w, face + std::string(1, '\0'));
    return w;
  }
  // The position comes after the characters, so a reader finds it only by rounding the count up to
  // whole words. "Halvorine" has 9 characters and takes 5 words, which puts y in word 6 and x in
  // word 7.
  static std::vector<int> TextOut(int x, int y, const std::string& text) {
    std::vector<int> w = {static_cast<int>(text.size())};
    testwmf::Builder::AddBytes(w, text);
    w.push_back(y);
    w.push_back(x);
    return w;
  }

  // The application is declared before the document, so it is built first and destroyed last.
  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
  std::string error;
};

TEST_F(WmfImportTest, LogicalUnitsMapWithYTurnedUpAndTheUnitScale) {
  struct Case {
    int orgX, orgY, extX, extY;
    double unit;
    int x, y;
    double wantX, wantY;
  };
  const Case cases[] = {
      {0, 0, 1000, 500, 1.0, 0, 0, 0, 500},      // the window's top left is the top
      {0, 0, 1000, 500, 1.0, 1000, 500, 1000, 0},
      {100, 50, 1000, 500, 1.0, 100, 50, 0, 500},  // the origin moves the window
      {0, 0, 1000, 500, 10.0, 1000, 0, 10000, 5000},  // a logical unit is a drawing unit
      {0, 0, -1000, 500, 1.0, -1000, 250, -1000, 250},  // a file keeps its units' signs
  };
  for (const Case& c : cases) {
    CHALVDoc d;
    d.m_dDrawingUnit = c.unit;
    testwmf::Builder b;
    b.Record(kWindowOrg, {c.orgY, c.orgX}).Record(kWindowExt, {c.extY, c.extX});
    // The line starts at the window's origin and only its end is checked. In the first and third
    // rows the end is the origin too, so a line of no length must still become an entity of two
    // points.
    b.Record(kMoveTo, {c.orgY, c.orgX}).Record(kLineTo, {c.y, c.x});
    CHVImport import(&d);
    // The placeable box stays 1000 x 1000 here while the window is 500 high. The expected values
    // follow from the window alone, so the box has no part in a file import's scale.
    const std::vector<std::uint8_t> bytes = b.Placeable();
    ASSERT_EQ(import.ImportWmfFile(dir.Write("m.wmf", std::string(bytes.begin(), bytes.end()))), 1);
    ASSERT_EQ(d.GetEntityCount(), 1);
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    d.GetEntityPoints(0, pts.data(), n);
    ASSERT_EQ(n, 2);
    // In the row with unit 10, logical (1000, 0) gives x = 1000 * 10 = 10000 and y = (500 - 0) *
    // 10 = 5000. With the origin at (100, 50), that same point is taken off first, which leaves
    // (0, 500).
    EXPECT_NEAR(pts[1].x, c.wantX, kTolerance) << c.x << "," << c.y << " unit " << c.unit;
    EXPECT_NEAR(pts[1].y, c.wantY, kTolerance) << c.x << "," << c.y << " unit " << c.unit;
  }
}

TEST_F(WmfImportTest, LineToRunsBecomePolylinesAndTheLastOneIsKept) {
  testwmf::Builder b;
  // No origin is recorded here, so the window is expected to start at (0, 0).
  b.Record(kWindowExt, {1000, 1000});
  // Each pair is y, then x: the run goes (0, 0), (10, 0), (10, 10) and ends at 1000 - 10 = 990 in
  // the drawing.
  b.Record(kMoveTo, {0, 0}).Record(kLineTo, {0, 10}).Record(kLineTo, {10, 10});
  // A move starts a new polyline without adding one; a lone move adds none.
  b.Record(kMoveTo, {500, 500}).Record(kMoveTo, {100, 100}).Record(kLineTo, {100, 200});
  ASSERT_EQ(Import(b.Placeable()), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2) << "the run still pending at the end is added";
  std::vector<PointRecord> v = Points(0);
  ASSERT_EQ(v.size(), 3u);
  ExpectAt(v[0], 0, 1000, "first run");
  ExpectAt(v[2], 10, 990, "first run's end");
  v = Points(1);
  ASSERT_EQ(v.size(), 2u);
  // The second move replaced the first before anything was drawn, so (500, 500) leaves no trace
  // and the run starts at (100, 100), which is y 900.
  ExpectAt(v[0], 100, 900, "second run from its move");
  ExpectAt(v[1], 200, 900, "second run's end");
}

TEST_F(WmfImportTest, ShapesColoursAndTheNullPen) {
  testwmf::Builder b = Square();
  // The words are style, width in two words, then the colour with its low word first. In the
  // document the colour gets 0x02 as its top byte.
  b.Record(kPen, {0, 1, 0, 0x00FF, 0x0000});  // red (COLORREF 0x000000FF)
  b.Record(kRectangle, {300, 200, 100, 0});   // bottom, right, top, left
  b.Record(kPen, {5, 1, 0, 0x0000, 0x00FF});  // a null pen changes nothing
  // The box from (200, 200) to (400, 400) has its centre at (300, 300) and a radius of 100. Turned
  // up, the centre is at y 700 and the leftmost point at (200, 700).
  b.Record(kEllipse, {400, 400, 200, 200});   // square box: a circle
  b.Record(kTextColor, {0xFF00, 0x0000});     // green
  // The box is 400 wide and 100 high, so it can't be stored as a circle.
  b.Record(kEllipse, {300, 500, 200, 100});   // a wider box: an ellipse
  b.Record(kArc, {500, 600, 500, 400, 600, 600, 400, 400});  // end (600,500), start (400,500)
  ASSERT_EQ(Import(b.Placeable()), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);

  EXPECT_EQ(doc.GetEntityType(0), kEntVector);
  EXPECT_EQ(doc.GetEntityColor(0), 0x020000FF);
  // The rectangle becomes a polyline of five points, the first repeated to close it. Its top, 100,
  // turns into 900 and its bottom, 300, into 700.
  const std::vector<PointRecord> r = Points(0);
  ASSERT_EQ(r.size(), 5u);
  ExpectAt(r[0], 0, 900, "top left");
  ExpectAt(r[1], 200, 900, "top right");
  ExpectAt(r[2], 200, 700, "bottom right");
  ExpectAt(r[4], 0, 900, "closed");

  EXPECT_EQ(doc.GetEntityType(1), kEntCircleArc);
  EXPECT_EQ(doc.GetEntityColor(1), 0x020000FF) << "the null pen kept the colour";
  const std::vector<PointRecord> c = Points(1);
  ASSERT_GE(c.size(), 3u);
  ExpectAt(c[0], 300, 700, "centre");
  ExpectAt(c[1], 200, 700, "start on the left");
  ExpectAt(c[2], 200, 700, "a whole turn");

  EXPECT_EQ(doc.GetEntityType(2), kEntEllipse);
  EXPECT_EQ(doc.GetEntityColor(2), 0x0200FF00) << "a text colour colours what follows";

  // An arc in a square box has the same entity type as a circle; they differ in that a circle's
  // start and end are the same point.
  EXPECT_EQ(doc.GetEntityType(3), kEntCircleArc);
  const std::vector<PointRecord> a = Points(3);
  ASSERT_GE(a.size(), 3u);
  ExpectAt(a[0], 500, 500, "arc centre");
  ExpectAt(a[1], 400, 500, "arc start");
  ExpectAt(a[2], 600, 500, "arc end");
}

TEST_F(WmfImportTest, LongPointListsAreThinnedToFitAnEntity) {
  struct Case {
    std::uint16_t function;
    int n;
    std::size_t kept;
  };
  // The rows sit on both sides of the limit. 5000 points with a step of 2 leave 2500, and 12000
  // with a step of 3 leave 4000. A polygon of 4998 keeps them all and gains one closing point,
  // 4999.
  const Case cases[] = {
      {kPolyline, 12000, 4000},  // every third point
      {kPolyline, 4998, 4998},   // short enough: all
      {kPolyline, 5000, 2500},   // the closing room asks for a step of 2
      {kPolygon, 4998, 4999},    // all, and the first again
      {kPolygon, 3, 4},
  };
  for (const Case& c : cases) {
    CHALVDoc d;
    d.m_dDrawingUnit = 1.0;
    std::vector<int> words = {c.n};
    for (int i = 0; i < c.n; ++i) {
      // Point i lies at column i % 1000 of row i / 1000, so all points are inside the window and
      // no two neighbours are equal. A lower count can then come only from the thinning.
      words.push_back(i % 1000);
      words.push_back(i / 1000);
    }
    testwmf::Builder b = Square();
    b.Raw(c.function, words);
    const std::vector<std::uint8_t> bytes = b.Placeable();
    CHVImport import(&d);
    ASSERT_EQ(import.ImportWmfFile(dir.Write("p.wmf", std::string(bytes.begin(), bytes.end()))), 1);
    ASSERT_EQ(d.GetEntityCount(), 1) << c.n;
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    d.GetEntityPoints(0, pts.data(), n);
    EXPECT_EQ(static_cast<std::size_t>(n), c.kept) << c.function << " of " << c.n;
    if (c.function == kPolygon) {
      // Compared without tolerance, since the closing point has to be the first one again and not
      // merely one near it.
      EXPECT_EQ(pts[0].x, pts[n - 1].x);
      EXPECT_EQ(pts[0].y, pts[n - 1].y);
    }
  }
}

TEST_F(WmfImportTest, PolyPolygonMembersAreClosedEach) {
  testwmf::Builder b = Square();
  // The words are the number of members, then all their counts (3 and 2), then all the points one
  // after another. The second member therefore starts at the fourth point, (500, 500).
  b.Record(kPolyPolygon, {2, 3, 2, 0, 0, 100, 0, 100, 100, 500, 500, 600, 500});
  ASSERT_EQ(Import(b.Placeable()), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(Points(0).size(), 4u);
  const std::vector<PointRecord> second = Points(1);
  ASSERT_EQ(second.size(), 3u);
  ExpectAt(second[0], 500, 500, "second member");
  ExpectAt(second[2], 500, 500, "closed");
}

TEST_F(WmfImportTest, TextsAlignOnTheirReferencePoint) {
  // The font: 100 units high (a cell height), no turn.
  struct Case {
    int align;
    double dxOfWidth;    // the box's left, in text widths from the point
    double dyOfHeight;   // the box's bottom, in text heights
  };
  // The last row shows how to read the table: the box's right edge is at 500, so its left is 500 -
  // w, and its bottom is 0.2 * 100 above the point, at 520, with the top at 620.
  const Case cases[] = {
      {0x00, 0.0, -1.0},   // left, top: the box hangs below the point
      {0x06 | 0x18, -0.5, 0.0},  // centre, baseline: centred on it
      {0x02 | 0x08, -1.0, 0.2},  // right, bottom
  };
  for (const Case& c : cases) {
    CHALVDoc d;
    d.m_dDrawingUnit = 1.0;
    testwmf::Builder b = Square();
    b.Raw(kFont, Font(-140, 0, 400, 0, 0, "DejaVu Sans"));
    b.Record(kTextAlign, {c.align});
    b.Raw(kTextOut, TextOut(500, 500, "Halvorine"));
    const std::vector<std::uint8_t> bytes = b.Placeable();
    CHVImport import(&d);
    ASSERT_EQ(import.ImportWmfFile(dir.Write("t.wmf", std::string(bytes.begin(), bytes.end()))), 1);
    ASSERT_EQ(d.GetEntityCount(), 1);
    EXPECT_EQ(d.GetEntityType(0), kEntText3D);
    EXPECT_NEAR(import.textHeight, 100.0, kTolerance) << "a cell of 140 is a text 100 high";
    double x[4], y[4];
    int n = 0;
    import.MeasureTextBox(x, y, 100.0, "Halvorine", n);
    // The width is measured by the importer that has just read the font, and the expected places
    // are given in multiples of it. The test therefore does not depend on how wide the installed
    // font is.
    const double w = x[1];
    ASSERT_GT(w, 0.0);
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t count = 0;
    // The four corners come as lower left, lower right, upper left, upper right, so points 0 and 3
    // are enough to fix an upright box.
    d.GetEntityPointRange(0, 0, 4, pts.data());
    (void)count;
    ExpectAt(pts[0], 500 + c.dxOfWidth * w, 500 + c.dyOfHeight * 100.0, "lower left of align " + std::to_string(c.align));
    ExpectAt(pts[3], 500 + (c.dxOfWidth + 1) * w, 500 + (c.dyOfHeight + 1) * 100.0, "upper right");
  }
}

TEST_F(WmfImportTest, FontsSetTheTextFontTheAngleAndTheCharacterSet) {
  struct Case {
    int charSet;
    std::string bytes;
    std::string stored;  // before the font part
  };
  // A character that cannot be stored becomes a single "?", so the length stays the same: six
  // bytes in the first row give six characters. When adding rows, note that a \x escape swallows
  // any hex digits after it.
  const Case cases[] = {
      {0, "caf\xE9 \x80", "caf\xE9 ?"},    // Windows-1252: the euro sign has no place
      {238, "\xE9\xE8", "\xE9?"},          // Central European: e acute stays, c caron does not
      {204, "\xC0", "?"},                  // Cyrillic
      {2, "\xE9", "\xE9"},                 // a symbol font keeps its bytes
  };
  for (const Case& c : cases) {
    CHALVDoc d;
    d.m_dDrawingUnit = 1.0;
    testwmf::Builder b = Square();
    b.Raw(kFont, Font(-140, 900, 700, 1, c.charSet, "Gentium"));
    b.Raw(kTextOut, TextOut(0, 0, c.bytes));
    const std::vector<std::uint8_t> bytes = b.Placeable();
    CHVImport import(&d);
    ASSERT_EQ(import.ImportWmfFile(dir.Write("f.wmf", std::string(bytes.begin(), bytes.end()))), 1);
    ASSERT_EQ(d.GetEntityCount(), 1);
    std::string text;
    d.GetEntityTextCString(0, text);
    // Only the beginning is compared, because the stored text goes on with its font part.
    EXPECT_EQ(text.substr(0, c.stored.size()), c.stored) << "set " << c.charSet;
    // A file import changes the application's own default font, and this is a reference to that
    // shared object. The paste test below expects the opposite.
    const FontDescription& font = scoped.app.m_defaultFont;
    EXPECT_EQ(font.faceName, "Gentium");
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.italic, 1);
    EXPECT_EQ(font.charSet, c.charSet);
    EXPECT_EQ(d.GetTextFontName(), "Gentium");
    EXPECT_NEAR(import.textAngle, 3.1415926535898 / 2.0, 1e-9) << "900 tenths of a degree";
  }
  // A quarter turn stands the box up about its reference point.
  std::vector<PointRecord> pts(4);
  CHALVDoc d;
  d.m_dDrawingUnit = 1.0;
  testwmf::Builder b = Square();
  b.Raw(kFont, Font(-140, 900, 400, 0, 0, "Gentium"));
  // Left and baseline alignment puts the lower left corner on the reference point itself, the one
  // point that a turn leaves in place.
  b.Record(kTextAlign, {0x18});
  b.Raw(kTextOut, TextOut(500, 500, "AB"));
  const std::vector<std::uint8_t> bytes = b.Placeable();
  CHVImport import(&d);
  ASSERT_EQ(import.ImportWmfFile(dir.Write("a.wmf", std::string(bytes.begin(), bytes.end()))), 1);
  d.GetEntityPointRange(0, 0, 4, pts.data());
  ExpectAt(pts[0], 500, 500, "the baseline's start stays on the point");
  EXPECT_NEAR(pts[1].x, 500, kTolerance) << "the text runs up";
  EXPECT_GT(pts[1].y, 500);
  // After a quarter turn the text's upward direction points to the left, so the top of a text 100
  // high is at 500 - 100 = 400.
  EXPECT_NEAR(pts[2].x, 400, kTolerance) << "its top lies to the left";
}

TEST_F(WmfImportTest, ExtTextOutHasItsRectangleOnlyWithItsOptions) {
  struct Case {
    int options;
    bool rectangle;
  };
  // 0x10 is the telling row: the options are not zero, yet there is no rectangle. Testing for any
  // option at all would take the characters for coordinates.
  const Case cases[] = {{0, false}, {0x10, false}, {0x02, true}, {0x04, true}};
  for (const Case& c : cases) {
    CHALVDoc d;
    d.m_dDrawingUnit = 1.0;
    // Position first (y 500, x 100), then the character count and the options; the characters come
    // last, unlike in the plain text record.
    std::vector<int> words = {500, 100, 2, c.options};
    if (c.rectangle) {
      words.insert(words.end(), {100, 400, 300, 450});  // left, top, right, bottom: 50 high
    }
    testwmf::Builder::AddBytes(words, "OK");
    testwmf::Builder b = Square();
    b.Record(kTextAlign, {0x18});
    b.Raw(kExtTextOut, words);
    const std::vector<std::uint8_t> bytes = b.Placeable();
    CHVImport import(&d);
    ASSERT_EQ(import.ImportWmfFile(dir.Write("e.wmf", std::string(bytes.begin(), bytes.end()))), 1)
        << import.LastError();
    ASSERT_EQ(d.GetEntityCount(), 1) << c.options;
    std::string text;
    d.GetEntityTextCString(0, text);
    EXPECT_EQ(text.substr(0, 2), "OK") << "the characters after the rectangle, or right after the options";
    // No font is selected, so the height comes from the rectangle, 450 - 400 = 50, or without one
    // from the application's text size of 3.
    EXPECT_NEAR(import.textHeight, c.rectangle ? 50.0 : 3.0, kTolerance) << "options " << c.options;
  }
}

TEST_F(WmfImportTest, StretchDibBecomesAPictureWithItsBox) {
  // A 2 x 2 24-bit bitmap: 40-byte header, rows of 8 bytes.
  std::string dib;
  // Writes the low byte first, as the bitmap header stores its numbers.
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) dib.push_back(static_cast<char>(v >> (8 * i)));
  };
  const auto put16 = [&](std::uint16_t v) {
    dib.push_back(static_cast<char>(v));
    dib.push_back(static_cast<char>(v >> 8));
  };
  // The fields are header size, width, height, planes and bits per pixel, 16 bytes so far; six
  // zero values of 4 bytes bring the header to the 40 it claims.
  put32(40);
  put32(2);
  put32(2);
  put16(1);
  put16(24);
  for (int i = 0; i < 6; ++i) put32(0);
  // Two pixels of 3 bytes make 6, padded to a multiple of 4, so a row takes 8 bytes and both rows
  // take 16.
  dib += std::string(16, '\x7F');
  // rop, usage, source h, w, y, x, destination h, w, y, x.
  std::vector<int> words = {0x0020, 0x00CC, 0, 2, 2, 0, 0, 200, 100, 300, 100};
  testwmf::Builder::AddBytes(words, dib);
  testwmf::Builder b = Square();
  b.Raw(kStretchDib, words);
  ASSERT_EQ(Import(b.Placeable()), 1) << error;
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityType(0), kEntBitmap);
  EXPECT_EQ(doc.GetEntityLineType(0), 1);
  PictureRecord picture;
  // The bitmap entity does not hold the image: its text is the key under which the document finds
  // the picture.
  ASSERT_EQ(doc.GetPicture(Text(0), picture), 1);
  ASSERT_TRUE(picture.image);
  EXPECT_EQ(picture.image->Width(), 2);
  std::vector<PointRecord> pts(4);
  doc.GetEntityPointRange(0, 0, 4, pts.data());
  // The destination is 100 wide and 200 high from (100, 300). Turned up, its top is 1000 - 300 =
  // 700 and its bottom 200 lower, at 500.
  ExpectAt(pts[0], 100, 500, "lower left");
  ExpectAt(pts[2], 200, 700, "upper right");
}

TEST_F(WmfImportTest, RecordsThatLieEndTheImportWithTheirNumber) {
  // After the eleven parameters come the words 40, 0, 2, 0, 2, 0, 1, 24: a header that claims 40
  // bytes but stops after 16, at the bits per pixel.
  const std::vector<int> badDib = {0x0020, 0x00CC, 0, 2, 2, 0, 0, 2, 2, 0, 0, 40, 0, 2, 0, 2, 0, 1, 24};
  struct Case {
    const char* what;
    testwmf::Builder builder;
    int record;
  };
  // Each row names the record the message must give. Counting starts at 1 after the metafile
  // header, so the two records of Square() come first and a move before the bad record shifts it
  // to 4.
  std::vector<Case> cases;
  {
    testwmf::Builder b = Square();
    b.Record(kPolyline, {3, 0, 0, 10, 10});  // three points, two given
    cases.push_back({"a polyline's count", b, 3});
  }
  {
    testwmf::Builder b = Square();
    // The second member claims 40000 points where the record has two in all. The count is above
    // 32767, so it would turn negative if it were read as a signed word.
    b.Record(kMoveTo, {0, 0}).Record(kPolyPolygon, {2, 2, 40000, 0, 0, 5, 5});
    cases.push_back({"a polypolygon's counts", b, 4});
  }
  {
    testwmf::Builder b = Square();
    // The record ends right after the member count, so not even the first of the 60000 counts is
    // there to read.
    b.Record(kPolyPolygon, {60000});
    cases.push_back({"a polypolygon's member count", b, 3});
  }
  {
    testwmf::Builder b = Square();
    b.Raw(kStretchDib, badDib);  // a header with no bits after it
    cases.push_back({"a bitmap's bits", b, 3});
  }
  {
    testwmf::Builder b = Square();
    b.Record(kTextOut, {200, 0x4141});
    cases.push_back({"a text's count", b, 3});
  }
  {
    testwmf::Builder b = Square();
    // Here the record's own length is wrong: 100000 words reach far past the end of the file.
    b.Record(kMoveTo, {0, 0}).BadSize(100000, kLineTo);
    cases.push_back({"a record's size", b, 4});
  }
  {
    testwmf::Builder b;
    // The words are height 0 and width 100. The import is expected to stop at this very record,
    // before anything is drawn with it.
    b.Record(kWindowExt, {0, 100});
    cases.push_back({"a window of no height", b, 1});
  }
  for (Case& c : cases) {
    CHALVDoc d;
    d.m_dDrawingUnit = 1.0;
    PointRecord old[2] = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}};
    // An entity from before the import, which has to survive the failure. The flag is cleared
    // after it is added, so a set flag at the end could come only from the import.
    ASSERT_EQ(d.AddEntity(kEntVector, old, 2, std::string(), 1), 1);
    d.SetModifiedFlag(false);
    // Something good before the bad record is taken back too.
    testwmf::Builder b;
    const std::vector<std::uint8_t> bytes = c.builder.Placeable();
    CHVImport import(&d);
    const std::string path = dir.Write("bad.wmf", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(import.ImportWmfFile(path), 0) << c.what;
    EXPECT_EQ(import.LastError(), path + " is not a valid metafile (record " + std::to_string(c.record) + ").")
        << c.what;
    // Exactly the old line is left: more would mean that the import was not taken back, fewer that
    // too much was.
    EXPECT_EQ(d.GetEntityCount(), 1) << c.what;
    EXPECT_FALSE(d.IsModified()) << c.what;
  }
}

TEST_F(WmfImportTest, HeadersThatDoNotHold) {
  testwmf::Builder b = Square();
  b.Record(kMoveTo, {0, 0}).Record(kLineTo, {100, 100});
  std::vector<std::uint8_t> plain = b.Plain();
  // A file import insists on the placeable header, whereas the paste test accepts these plain
  // bytes.
  EXPECT_EQ(Import(plain), 0);
  EXPECT_NE(error.find("is not a placeable metafile"), std::string::npos) << error;
  std::vector<std::uint8_t> longer = b.Placeable();
  // Byte 6 of the metafile header is the low byte of the size in words. The true size is 9 + 20 +
  // 3 = 32 words, and 0xFF makes it 255. The placeable checksum covers only the first 20 bytes of
  // the file, so it still holds.
  longer[22 + 6] = 0xFF;  // a size past the file's end
  EXPECT_EQ(Import(longer), 0);
  // Record 0 stands for the header, which is read before the first record.
  EXPECT_NE(error.find("(record 0)"), std::string::npos) << error;
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

TEST_F(WmfImportTest, CancelTakesBackWhatWasAdded) {
  testwmf::Builder b = Square();
  // Small squares of 10 by 10 along the diagonal, kept inside the window by the remainder. There
  // are 3000 so that the third poll, the one that stops the import, comes before the end.
  for (int i = 0; i < 3000; ++i) b.Record(kRectangle, {i % 900 + 10, i % 900 + 10, i % 900, i % 900});
  const std::vector<std::uint8_t> bytes = b.Placeable();
  CHVImport import(&doc);
  int polls = 0;
  import.progress.breakCheck = [&] { return ++polls > 2; };
  EXPECT_EQ(import.ImportWmfFile(dir.Write("c.wmf", std::string(bytes.begin(), bytes.end()))), 0);
  EXPECT_GT(polls, 2);
  // A cancel and a bad file both return 0, and only the empty message tells them apart.
  EXPECT_TRUE(import.LastError().empty()) << "a cancel says nothing";
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

TEST_F(WmfImportTest, PasteFillsTheBoxWhereverItIsPlaced) {
  testwmf::Builder b;
  // The window is 400 wide and 200 high, the same proportion as the 40 x 20 paste box, and the
  // line is its diagonal. Its two ends therefore show all four edges of the box.
  b.Record(kWindowOrg, {0, 0}).Record(kWindowExt, {200, 400});
  b.Record(kMoveTo, {0, 0}).Record(kLineTo, {200, 400});
  // Both forms must land in the same place, so the placeable header's own 1000 x 1000 box may not
  // influence the paste.
  for (const bool placeable : {false, true}) {
    for (const double scale : {1.0, 3.0}) {
      CHALVDoc d;
      d.m_dDrawingUnit = 1.0;
      d.m_dragPick.box.minimum = PointRecord{0, 0, 0, 0, 0};
      // The paste takes its size from the document's box, which must be set before the call; the
      // point passed in gives only the lower left corner and the level.
      d.m_dragPick.box.maximum = PointRecord{40 * scale, 20 * scale, 0, 0, 0};
      CHVImport import(&d);
      const std::vector<std::uint8_t> bytes = placeable ? b.Placeable() : b.Plain();
      ASSERT_EQ(import.PasteMetafileBytes(bytes, PointRecord{10, 20, 5, 0, 0}), 1) << import.LastError();
      ASSERT_EQ(d.GetEntityCount(), 1);
      std::vector<PointRecord> pts(2);
      d.GetEntityPointRange(0, 0, 2, pts.data());
      EXPECT_NEAR(pts[0].x, 10, kTolerance);
      EXPECT_NEAR(pts[0].y, 20 + 20 * scale, kTolerance) << "the window's top is the box's top";
      // With scale 3 the box is 120 x 60, so the line runs from (10, 80) to (130, 20).
      EXPECT_NEAR(pts[1].x, 10 + 40 * scale, kTolerance);
      EXPECT_NEAR(pts[1].y, 20, kTolerance);
      EXPECT_NEAR(pts[1].z, 5, kTolerance) << "at the level of the point placed";
    }
  }
}

TEST_F(WmfImportTest, PasteKeepsTheApplicationsTextFont) {
  scoped.app.m_defaultFont.faceName = "Gentium";
  testwmf::Builder b = Square();
  b.Raw(kFont, Font(-140, 0, 700, 0, 0, "Other Face"));
  b.Raw(kTextOut, TextOut(0, 500, "x"));
  doc.m_dragPick.box.maximum = PointRecord{100, 100, 0, 0, 0};
  CHVImport import(&doc);
  ASSERT_EQ(import.PasteMetafileBytes(b.Plain(), PointRecord{}), 1);
  // A paste puts back both the application's font and the document's font name, though the pasted
  // text was made with another face. A file import leaves its last font in place.
  EXPECT_EQ(scoped.app.m_defaultFont.faceName, "Gentium");
  EXPECT_EQ(doc.GetTextFontName(), "Gentium");
  std::string text;
  doc.GetEntityTextCString(0, text);
  EXPECT_NE(text.find("Other Face"), std::string::npos) << "the text keeps the metafile's font";
}

// The function is static and works on the bytes alone, so this test needs neither the application
// nor a document.
TEST(MetafilePasteSize, ThePlaceableBoxAtTheScreensPixelsPerMillimetre) {
  testwmf::Builder b;
  b.Record(kWindowExt, {100, 100});
  double w = 0, h = 0;
  // 2 x 1 inches at 1000 units per inch: 5080 x 2540 hundredths of a mm.
  CHVImport::MetafilePasteSize(b.Placeable(0, 0, 2000, 1000, 1000), 4.0, 3.0, w, h);
  // 2000 units at 1000 per inch are 2 inches or 50.8 mm, which at 4 pixels per millimetre gives
  // 203.2; the height is 25.4 * 3 = 76.2.
  EXPECT_NEAR(w, 50.8 * 4.0, 1e-9);
  EXPECT_NEAR(h, 25.4 * 3.0, 1e-9);
  // A box given upside down is still a box.
  CHVImport::MetafilePasteSize(b.Placeable(2000, 1000, 0, 0, 1000), 4.0, 3.0, w, h);
  EXPECT_NEAR(w, 50.8 * 4.0, 1e-9);
  CHVImport::MetafilePasteSize(b.Plain(), 4.0, 3.0, w, h);
  // Without a placeable header there is no box to measure, so a fixed 300 x 300 is returned
  // whatever the screen's resolution.
  EXPECT_EQ(w, 300.0);
  EXPECT_EQ(h, 300.0);
}

TEST_F(WmfImportTest, AWholeFileFromTheFixtureScript) {
  CHVImport import(&doc);
  ASSERT_EQ(import.ImportWmfFile(foreignfixtures::Fixture("shapes.wmf")), 1) << import.LastError();
  // Only a lower bound is checked, so shapes can be added to the fixture file without changing
  // this test.
  EXPECT_GT(doc.GetEntityCount(), 3);
}

}  // namespace
