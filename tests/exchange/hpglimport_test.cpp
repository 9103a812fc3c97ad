// The HPGL import: the reader's classes and states shown through small
// plots, the command lookup, batches of numbers, escapes, the settings,
// what each drawing command adds, label origins, fill names, polygons and
// encoded polylines in 8 and 7 bits, and what a cancel or a bad number
// leaves (nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/foreignfixtures.h"
#include "exchange/hpglimport.h"
#include "exchange/import.h"
#include "support/appfixture.h"

namespace {

// Drawing units per plotter unit at a drawing unit of 1.0. Plotter x 522 lies at drawing x 0, and
// plotter x 1282, which is 760 further, at 31.
constexpr double kScale = 31.0 / 760.0;

// Plotter units of a drawing point (scaling off, no rotation).
double PlotterX(double x) { return x / kScale + 522.0; }
// The offsets 522 and 596 are the default P1, which the import puts at the drawing's origin.
double PlotterY(double y) { return y / kScale + 596.0; }

// An encoded-polyline number: base 64 ending at 191 (8 bits) or base 32
// ending at 95 (7 bits).
std::string Encode(long value, bool sevenBits = false) {
  // The sign goes into the lowest bit and the digits are sent lowest first. The last digit uses a
  // higher range of characters, which is how a reader knows that the number ends. Encode(100)
  // doubles to 200 = 3 * 64 + 8 and gives the bytes 71 and 194; in 7 bits Encode(10, true) is the
  // single byte 95 + 20 = 115.
  const long base = sevenBits ? 32 : 64;
  const long threshold = sevenBits ? 95 : 191;
  // -50 becomes 101: odd for negative, with the magnitude in the bits above.
  unsigned long v = value < 0 ? static_cast<unsigned long>(-value) * 2 + 1 : static_cast<unsigned long>(value) * 2;
  std::string out;
  while (v >= static_cast<unsigned long>(base)) {
    out.push_back(static_cast<char>(63 + v % base));
    v /= base;
  }
  // What is left is smaller than the base, so a last byte lies in 191 to 254, or in 95 to 126 with
  // 7 bits. Zero takes this step alone and is one byte long.
  out.push_back(static_cast<char>(threshold + v));
  return out;
}

// The document lives for the whole test while each Read makes a new import and reader. A second
// Read therefore adds its entities after those of the first, but starts with fresh settings and a
// fresh pen.
class HpglTest : public ::testing::Test {
 protected:
  void SetUp() override { doc.m_dDrawingUnit = 1.0; }
  // Reads a plot; the reader's state stays for a look.
  int Read(const std::string& plot) {
    import = std::make_unique<CHVImport>(&doc);
    // The reader is run directly, not through ImportHpglBytes, so that its settings and pen
    // position can still be examined after the run.
    reader = std::make_unique<HpglImport>(*import, plot);
    text = plot;
    return reader->Run();
  }
  // Valid only after a Read, and the reference it gives is good until the next Read replaces the
  // reader.
  HpglState& S() { return reader->State(); }
  std::vector<PointRecord> Points(std::int32_t entity) const {
    // The store fills the buffer without being told its size, so it is made for the largest entity
    // and cut to the real count afterwards.
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
  // The defining points as stored, without the extents points.
  std::vector<PointRecord> Defining(std::int32_t entity, int count) const {
    // The caller states how many points it expects, counted from the first.
    std::vector<PointRecord> pts(static_cast<std::size_t>(count));
    doc.GetEntityPointRange(entity, 0, count, pts.data());
    return pts;
  }
  std::string Text(std::int32_t entity) const {
    std::string s;
    doc.GetEntityTextCString(entity, s);
    return s;
  }
  static void ExpectPlotter(const PointRecord& p, double x, double y, const std::string& what) {
    // Expectations are written in plotter units, as in the plot text, so the stored point is
    // converted back. The conversion holds for a document whose drawing unit is 1.0 and a plot
    // without RO.
    EXPECT_NEAR(PlotterX(p.x), x, 1e-6) << what;
    EXPECT_NEAR(PlotterY(p.y), y, 1e-6) << what;
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  std::unique_ptr<CHVImport> import;
  std::unique_ptr<HpglImport> reader;
  std::string text;
};

// One PD with two pairs gives one polyline of three points: the pen's position comes first, then
// each pair.
TEST_F(HpglTest, ThePlotOfThreePointsInPenOne) {
  ASSERT_EQ(Read("IN;SP1;PU0,0;PD100,0,100,100;"), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityType(0), kEntVector);
  EXPECT_EQ(doc.GetEntityColor(0), 0x02000000);
  const auto p = Points(0);
  ASSERT_EQ(p.size(), 3u);
  ExpectPlotter(p[0], 0, 0, "start");
  ExpectPlotter(p[2], 100, 100, "end");
}

// Each row of the reader's table at work: what a plot becomes.
TEST_F(HpglTest, TheReadersClassesAndStates) {
  struct Case {
    const char* what;
    std::string plot;
    int entities;
    double endX, endY;  // the last point of the last entity
  };
  // Every row ends in a drawn line, so how the reader took the odd characters shows in the number
  // of entities and in the last point. In "PD100-50" the minus closes 100 and opens -50, which
  // makes the pair (100, -50).
  const Case cases[] = {
      {"no separator between commands", "PU0,0PD100,0", 1, 100, 0},
      {"a blank inside a mnemonic runs nothing", "PA500,500;P U0,0;PD100,0;", 1, 100, 0},
      {"a number before any mnemonic is skipped", "12 PD100,0;", 1, 100, 0},
      {"a minus inside a number starts the next", "PD100-50;", 1, 100, -50},
      {"the end of the file ends the last command", "PD100,0,100,100", 1, 100, 100},
      {"Ctrl-Z inside the numbers ends the command only", std::string("PD100,0\x1A") + "PD200,0;", 2, 200, 0},
      {"Ctrl-Z between commands ends the plot", std::string("PD100,0;\x1A") + "PD200,0;", 1, 100, 0},
      {"a character of no class skips its digits", "PD100,0;#9.9 PD300,0;", 2, 300, 0},
      {"letters after it start a mnemonic", "PD100,0;#PD300,0;", 2, 300, 0},
      {"ESC . ( is dropped", "PD100,0;\x1B.(PD200,0;", 2, 200, 0},
      {"ESC . I drops up to the colon", "PD100,0;\x1B.I81;;17:PD200,0;", 2, 200, 0},
      {"lower-case mnemonics", "pd100,0;", 1, 100, 0},
      {"a lone minus repeats the last number", "PD100,-;", 1, 100, 100},
  };
  for (const Case& c : cases) {
    // A new document and reader for each row, so that neither the entity count nor the pen carries
    // over.
    CHALVDoc d;
    d.m_dDrawingUnit = 1.0;
    CHVImport im(&d);
    HpglImport r(im, c.plot);
    ASSERT_EQ(r.Run(), 1) << c.what;
    ASSERT_EQ(d.GetEntityCount(), c.entities) << c.what;
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    d.GetEntityPoints(c.entities - 1, pts.data(), n);
    // Stops here when the entity has no proper points, because the last one is read by index just
    // below.
    ASSERT_GE(n, 2) << c.what;
    EXPECT_NEAR(PlotterX(pts[n - 1].x), c.endX, 1e-6) << c.what;
    EXPECT_NEAR(PlotterY(pts[n - 1].y), c.endY, 1e-6) << c.what;
  }
}

// Indexes count from 1 and 0 means not found. "P S" is found from the P that ends SP to the S that
// begins the entry after it, and so gets SP's index, 29.
TEST(HpglLookup, TheCommandListIsSearchedAsText) {
  struct Case {
    const char* mnemonic;
    int index;
  };
  const Case cases[] = {{"AA", 1}, {"AR", 2}, {"PD", 19}, {"SP", 29}, {"PE", 43}, {"WU", 49},
                        {"P S", 29},  // across two entries: the one whose letter matched
                        {"P U", 0}, {"ZZ", 0}, {"IW", 15}};
  for (const Case& c : cases) EXPECT_EQ(HpglState::CommandIndex(c.mnemonic), c.index) << c.mnemonic;
}

TEST_F(HpglTest, LongListsArriveInBatchesOf300Numbers) {
  std::string plot = "PA";
  // Pair k is (k, 2k + 1), so the pen's x tells how many pairs were used. The first 300 numbers
  // make 150 pairs and end at x = 149. The 301st number, 150, is alone in the second batch and
  // must not move the pen.
  for (int i = 0; i < 301; ++i) plot += (i ? "," : "") + std::to_string(i % 2 ? i : i / 2);
  ASSERT_EQ(Read(plot + ";"), 1);
  ASSERT_EQ(doc.GetEntityCount(), 0) << "the pen is up";
  EXPECT_DOUBLE_EQ(S().penX, 149);

  std::string down = "PD";
  // The numbers 0 to 599 make 300 pairs. The first batch ends at (298, 299), and the second line
  // has to begin there or the plotted line would show a gap: 150 pairs and that starting point
  // make 151 points.
  for (int i = 0; i < 600; ++i) down += (i ? "," : "") + std::to_string(i);
  CHALVDoc d;
  d.m_dDrawingUnit = 1.0;
  CHVImport im(&d);
  down += ";";
  HpglImport r(im, down);
  ASSERT_EQ(r.Run(), 1);
  ASSERT_EQ(d.GetEntityCount(), 2) << "one polyline a batch";
  std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
  std::int32_t n = 0;
  d.GetEntityPoints(1, pts.data(), n);
  EXPECT_EQ(n, 151) << "the second batch starts at the last point of the first";
  EXPECT_NEAR(PlotterX(pts[0].x), 298, 1e-6);
}

TEST_F(HpglTest, SettingsCommands) {
  ASSERT_EQ(Read("SC0,100,0,100;"), 1);
  // The state maps plotter units to user units, so the checks solve for the plotter value. The
  // factor is 100 / 15200 and the offset -522 times that, about -3.434, which takes user x 0 back
  // to 522.
  EXPECT_TRUE(S().scaling);
  // User x 0 to 100 spans plotter x 522 to 15722.
  EXPECT_NEAR((100 - S().xOffset) / S().xFactor, 15722, 1e-9);
  EXPECT_NEAR((0 - S().xOffset) / S().xFactor, 522, 1e-9);

  struct Case {
    const char* plot;
    const char* what;
    std::function<bool(const HpglState&)> holds;
  };
  // Most rows first set a value and then send the command that should restore or keep it, so a
  // command that did nothing and one that reset too much both show. For the percentages P2 - P1 is
  // 15200 by 9663: TL10,5 gives 1520 and 483.15, and the 0.75 percent width of SR gives 114.
  // IP100,100 moves P1 and carries P2 along, from a span of 1000 to 1100.
  const Case cases[] = {
      {"RO90;RO180;", "RO 180 leaves the rotation", [](const HpglState& s) { return s.rotated; }},
      {"RO90;RO;", "RO alone turns it off", [](const HpglState& s) { return !s.rotated; }},
      {"SP3;SP;", "SP alone selects pen 0", [](const HpglState& s) { return s.penNumber == 0 && s.penColor == 0x02000000; }},
      {"SP3,5;", "the last number is the pen", [](const HpglState& s) { return s.penNumber == 5 && s.penColor == 0x02008080; }},
      {"LT-2;", "LT -2 is pattern 2", [](const HpglState& s) { return s.lineTypeNumber == 2; }},
      {"LT4;LT9;", "an unknown pattern keeps the type", [](const HpglState& s) { return s.lineTypeNumber == 6; }},
      {"FT3;FT5;", "FT 5 is fill type 1", [](const HpglState& s) { return s.fillType == 1; }},
      {"FT4,1,45;", "FT's angle in radians", [](const HpglState& s) { return s.fillType == 4 && std::fabs(s.fillAngle - 0.785398163397) < 1e-9; }},
      {"DI0,1;DI0,0;", "DI 0,0 keeps the direction", [](const HpglState& s) { return s.directionRun == 0 && s.directionRise == 1; }},
      {"DR1,1;DI;", "DI alone is run 1, rise 0", [](const HpglState& s) { return s.directionRun == 1 && s.directionRise == 0 && !s.directionRelative; }},
      {"SI1,2;SI3;", "SI with one number changes nothing", [](const HpglState& s) { return s.charWidthCm == 1 && s.charHeightCm == 2 && !s.sizeRelative; }},
      {"SR;", "SR alone: 114 by 150 plotter units", [](const HpglState& s) { return s.sizeRelative && std::fabs(s.charWidthCm * 15200 / 100 - 114) < 1e-9; }},
      {"LO5;LO10;", "LO 10 is no origin", [](const HpglState& s) { return s.labelOrigin == 5; }},
      {"LO16;", "LO 16", [](const HpglState& s) { return s.labelOrigin == 16; }},
      {"SL0.5;SL;", "SL alone", [](const HpglState& s) { return s.slant == 0; }},
      {"TL10,5;", "TL in percent of P2 - P1", [](const HpglState& s) { return std::fabs(s.tick[0] - 1520) < 1e-9 && std::fabs(s.tick[3] - 483.15) < 1e-9; }},
      {"IP0,0,1000,1000;IP100,100;", "IP with one point keeps the span", [](const HpglState& s) { return s.p1x == 100 && s.p2x == 1100 && s.p2y == 1100; }},
      {"IP0,0,1000,1000;IP;", "IP alone restores", [](const HpglState& s) { return s.p1x == 522 && s.p2y == 10259; }},
      {"DT#;", "DT sets the terminator", [](const HpglState& s) { return s.labelTerminator == '#'; }},
      {"DT;", "DT; keeps it", [](const HpglState& s) { return s.labelTerminator == 3; }},
      {"SM*;", "SM turns symbols on", [](const HpglState& s) { return s.symbolMode && s.symbolCharacter == '*'; }},
      {"SM*;SM;", "SM; turns them off", [](const HpglState& s) { return !s.symbolMode; }},
  };
  for (const Case& c : cases) {
    CHALVDoc d;
    CHVImport im(&d);
    HpglImport r(im, c.plot);
    // A plot that only changes settings adds no entity and still counts as read.
    ASSERT_EQ(r.Run(), 1) << c.what;
    EXPECT_TRUE(c.holds(r.State())) << c.what;
  }
}

// IP has to work out the scaling anew from the user units given to SC. With the old factors kept,
// user (100, 100) would still land on the default P2 at (15722, 10259).
TEST_F(HpglTest, IpUnderScalingKeepsTheUserUnitsOfP1AndP2) {
  ASSERT_EQ(Read("SC0,100,0,100;IP1000,1000,2000,3000;PD100,100;"), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  const auto p = Points(0);
  // User (100, 100), the old P2's, is now at the new P2.
  ExpectPlotter(p.back(), 2000, 3000, "the new P2");
}

TEST_F(HpglTest, ArcsExactAndChorded) {
  ASSERT_EQ(Read("PU100,0;AA0,0,90;"), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityType(0), kEntCircleArc);
  // Centre, start and end, with the arc running counter-clockwise between the last two.
  auto p = Defining(0, 3);
  ExpectPlotter(p[0], 0, 0, "centre");
  ExpectPlotter(p[1], 100, 0, "start");
  ExpectPlotter(p[2], 0, 100, "end");
  EXPECT_NEAR(S().penX, 0, 1e-9);
  EXPECT_NEAR(S().penY, 100, 1e-9);

  ASSERT_EQ(Read("PU100,0;AA0,0,-90;"), 1);
  // Stored arcs run counter-clockwise only, so a clockwise sweep is stored with its ends
  // exchanged. The pen still finishes where the plotted sweep ends, at (0, -100).
  p = Defining(1, 3);
  ExpectPlotter(p[1], 0, -100, "a negative sweep stores its end first");
  ExpectPlotter(p[2], 100, 0, "and its start last");
  EXPECT_NEAR(S().penY, -100, 1e-9);

  ASSERT_EQ(Read("PU100,0;AA0,0,90,10;"), 1);
  EXPECT_EQ(doc.GetEntityType(2), kEntVector);
  const auto chorded = Points(2);
  // A chord angle of 10 degrees divides the 90 into nine chords, which have ten points.
  ASSERT_EQ(chorded.size(), 10u);
  ExpectPlotter(chorded.back(), 0, 100, "chords to the end");

  const int before = doc.GetEntityCount();
  // Both the 200 degrees given to AA and the 0.05 given to CI are refused. The command is passed
  // over and the run still succeeds.
  ASSERT_EQ(Read("PU100,0;AA0,0,90,200;CI50,0.05;"), 1);
  EXPECT_EQ(doc.GetEntityCount(), before) << "a chord angle out of range adds nothing";
}

TEST_F(HpglTest, CirclesWedgesAndRectangles) {
  struct Case {
    const char* plot;
    std::vector<int> types;
  };
  // The expected types stand in the order of adding. Unequal SC factors, 100 / 15200 against 200 /
  // 9663, stretch a circle to an ellipse, and a chord angle turns a circle into a polyline. An
  // edged wedge is a radius, an arc and a radius, except at 360 degrees, where no radii are drawn.
  const Case cases[] = {
      {"PU500,500;CI50;", {kEntCircleArc}},
      {"SC0,100,0,200;PU50,50;CI5;", {kEntEllipse}},  // factors differ
      {"PU500,500;CI50,10;", {kEntVector}},
      {"PU500,500;EW100,0,360;", {kEntCircleArc}},
      {"PU500,500;EW100,0,90;", {kEntVector, kEntCircleArc, kEntVector}},
      {"PU500,500;WG100,0,-90,30;", {kEntHatch}},
      {"PU500,500;WG100,0,90,0;", {}},  // no chord angle, no wedge
      {"PU500,500;EA600,700;", {kEntVector}},
      {"PU500,500;RR100,200;", {kEntHatch}},
      {"PU500,500;XT;YT;", {kEntVector, kEntVector}},
  };
  for (const Case& c : cases) {
    CHALVDoc d;
    d.m_dDrawingUnit = 1.0;
    CHVImport im(&d);
    HpglImport r(im, c.plot);
    ASSERT_EQ(r.Run(), 1) << c.plot;
    // Checked before the types, so that the loop below never asks for an entity that is not there.
    // An empty list means that the command adds nothing.
    ASSERT_EQ(d.GetEntityCount(), static_cast<int>(c.types.size())) << c.plot;
    for (std::size_t i = 0; i < c.types.size(); ++i)
      EXPECT_EQ(d.GetEntityType(static_cast<int>(i)), c.types[i]) << c.plot << " entity " << i;
  }
  // The clockwise wedge: centre, four arc points, centre, closed, and its
  // direction point.
  ASSERT_EQ(Read("PU500,500;WG100,0,-90,30;"), 1);
  // Three chords of 30 degrees give four arc points. With the centre before and after them, the
  // closing point and the direction point that makes eight.
  const auto w = Defining(0, 8);
  ExpectPlotter(w[0], 500, 500, "centre");
  ExpectPlotter(w[1], 600, 500, "start");
  ExpectPlotter(w[4], 500, 400, "a quarter clockwise");
  ExpectPlotter(w[5], 500, 500, "centre again");
  EXPECT_EQ(Text(0).substr(0, 4), "NET3");
}

TEST_F(HpglTest, LabelsLinesAndOrigins) {
  // The carriage return takes the text back to the label's start and the line feed moves it down;
  // each line becomes an entity of its own. The character 3 ends the label, being the terminator
  // until DT changes it.
  ASSERT_EQ(Read("PU1000,1000;LBAB\r\nCD\x03"), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(Text(0).substr(0, 2), "AB");
  EXPECT_EQ(Text(1).substr(0, 2), "CD");
  const auto a = Defining(0, 4), b = Defining(1, 4);
  // 400 plotter units make a centimetre, so the default height is 150 units and the second line
  // lies 300 lower.
  const double h = 0.375 * 400;  // the character height, plotter units
  EXPECT_NEAR(PlotterX(b[0].x), 1000, 1e-6) << "back to the label's start";
  EXPECT_NEAR(PlotterY(a[0].y) - PlotterY(b[0].y), 2 * h, 1e-6) << "two character heights down";

  // Where the box's lower-left corner lies from the point, in character
  // widths w (0.285 cm), heights h and label lengths L (2 characters).
  const double w = 0.285 * 400, L = (1.5 * 2 - 0.5) * w;
  struct Case {
    int origin;
    double a, u;
  };
  // With w = 114, h = 150 and L = 2.5 * 114 = 285, origin 5 centres the box by (-142.5, -75).
  // Origin 19 moves it by -57 - 285 = -342 and -225. The space after the last character does not
  // count towards L.
  const Case cases[] = {{1, 0, 0},         {3, 0, -h},          {5, -0.5 * L, -0.5 * h},
                        {9, -L, -h},       {11, 0.5 * w, 0.5 * h}, {15, -0.5 * L, -0.5 * h},
                        {16, -0.5 * L, -1.5 * h}, {19, -0.5 * w - L, -1.5 * h}};
  for (const Case& c : cases) {
    CHALVDoc d;
    d.m_dDrawingUnit = 1.0;
    CHVImport im(&d);
    const std::string plot = "PU1000,1000;LO" + std::to_string(c.origin) + ";LBAB\x03";
    HpglImport r(im, plot);
    ASSERT_EQ(r.Run(), 1);
    ASSERT_EQ(d.GetEntityCount(), 1);
    PointRecord p[4];
    d.GetEntityPointRange(0, 0, 4, p);
    // The first stored point of a text is the lower-left corner of its box, so the origin shows as
    // the distance from the pen at (1000, 1000).
    EXPECT_NEAR(PlotterX(p[0].x), 1000 + c.a, 1e-6) << "origin " << c.origin;
    EXPECT_NEAR(PlotterY(p[0].y), 1000 + c.u, 1e-6) << "origin " << c.origin;
  }
}

TEST_F(HpglTest, PolygonsFillAndEdge) {
  ASSERT_EQ(Read("PU0,0;PM0;PD100,0,100,100,0,100;PM2;FP;EP;"), 1);
  // Only FP and EP add entities; the PD between PM0 and PM2 collects vertices and draws nothing.
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(doc.GetEntityType(0), kEntHatch);
  EXPECT_EQ(Text(0).substr(0, 4), "NET3");
  // Four vertices and the point with which PM2 closes the polygon make five. The fill adds its own
  // closing point and the direction point, seven in all, while the edge below keeps the five.
  const auto ring = Defining(0, 7);
  ExpectPlotter(ring[0], 0, 0, "the polygon starts at the pen");
  ExpectPlotter(ring[4], 0, 0, "PM2 closed it");
  ExpectPlotter(ring[5], 0, 0, "the ring closed once more");
  ExpectPlotter(ring[6], 1, 0, "the direction point, one unit along the fill angle");
  EXPECT_EQ(doc.GetEntityType(1), kEntVector);
  EXPECT_EQ(Points(1).size(), 5u);

  struct Fill {
    const char* settings;
    const char* name;
  };
  // The name depends on the fill type and the line type together: FT3 gives LINES with a solid
  // line but DASH after LT2, and FT4 changes from NET to DECKING after LT1.
  const Fill fills[] = {{"FT1;", "NET3"}, {"FT2;", "NET3"}, {"FT3;", "LINES"}, {"LT2;FT3;", "DASH"},
                        {"FT4;", "NET"},  {"LT1;FT4;", "DECKING"}};
  for (const Fill& f : fills) {
    CHALVDoc d;
    CHVImport im(&d);
    const std::string plot = std::string(f.settings) + "PU0,0;RR100,100;";
    HpglImport r(im, plot);
    ASSERT_EQ(r.Run(), 1);
    ASSERT_EQ(d.GetEntityCount(), 1) << f.settings;
    std::string name;
    d.GetEntityTextCString(0, name);
    EXPECT_EQ(name, f.name) << f.settings;
  }
}

TEST_F(HpglTest, EncodedPolylinesInEightAndSevenBits) {
  // "=" makes the pair absolute; the next pairs are relative.
  std::string pe = "PU0,0;PE=" + Encode(1000) + Encode(2000) + Encode(100) + Encode(-50) + ";";
  ASSERT_EQ(Read(pe), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  auto p = Points(0);
  ASSERT_EQ(p.size(), 3u);
  ExpectPlotter(p[0], 0, 0, "from the pen");
  ExpectPlotter(p[1], 1000, 2000, "absolute");
  ExpectPlotter(p[2], 1100, 1950, "relative");

  // "7" for the rest of the file; "<" lifts the pen for one pair, relative
  // unless "=" came, in either order.
  CHALVDoc d;
  d.m_dDrawingUnit = 1.0;
  CHVImport im(&d);
  // Traced from (100, 100): "<" lifts the pen to (110, 100), and the pair (0, 10) draws to (110,
  // 110). "=<" then moves to (500, 500), and (5, 5) draws to (505, 505). The second PE carries no
  // "7" and draws to (500, 505). Each lifted move starts a new entity, so there are three.
  const std::string seven = "SP3;PU100,100;PE7<" + Encode(10, true) + Encode(0, true) + Encode(0, true) +
                            Encode(10, true) + "=<" + Encode(500, true) + Encode(500, true) + Encode(5, true) +
                            Encode(5, true) + ";PE" + Encode(-5, true) + Encode(0, true) + ";";
  HpglImport r(im, seven);
  ASSERT_EQ(r.Run(), 1);
  ASSERT_EQ(d.GetEntityCount(), 3);
  std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
  std::int32_t n = 0;
  d.GetEntityPoints(0, pts.data(), n);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(PlotterX(pts[0].x), 110, 1e-6) << "the pen went up to 110,100";
  EXPECT_NEAR(PlotterY(pts[1].y), 110, 1e-6);
  d.GetEntityPoints(1, pts.data(), n);
  EXPECT_NEAR(PlotterX(pts[0].x), 500, 1e-6) << "=< moved absolutely";
  EXPECT_NEAR(PlotterX(pts[1].x), 505, 1e-6);
  d.GetEntityPoints(2, pts.data(), n);
  // The 7-bit mode belongs to the reader's state and not to one command. Read as 8 bits, the byte
  // for -5 would be a digit with more to follow, and the pair would be lost.
  EXPECT_NEAR(PlotterX(pts[1].x), 500, 1e-6) << "still 7 bits in the next PE";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.GetEntityColor(i), 0x02008000) << "runs keep pen 3's colour";

  // Fraction bits halve the numbers.
  ASSERT_EQ(Read("PU0,0;PE>" + Encode(1) + Encode(200) + Encode(0) + ";"), 1);
  // The count after ">" is itself an encoded number. One fraction bit divides by two, so 200 moves
  // the pen by 100.
  EXPECT_NEAR(S().penX, 100, 1e-9);
}

TEST_F(HpglTest, EncodedRunsInPolygonModeGoToThePolygon) {
  ASSERT_EQ(Read("PU0,0;PM0;PE" + Encode(100) + Encode(0) + Encode(0) + Encode(100) + ";PM2;FP;"), 1);
  // The encoded run adds no line of its own in polygon mode; the only entity is the fill.
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityType(0), kEntHatch);
  // Relative pairs add up as they do outside the mode: (100, 0) and then (0, 100) give (100, 0)
  // and (100, 100).
  const auto ring = Defining(0, 4);
  ExpectPlotter(ring[0], 0, 0, "first");
  ExpectPlotter(ring[2], 100, 100, "transformed like others");
}

TEST_F(HpglTest, RotationTurnsEveryShape) {
  ASSERT_EQ(Read("RO90;PU0,0;PD100,0;PE" + Encode(0) + Encode(100) + ";"), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  const auto a = Points(0), b = Points(1);
  // (X, Y) becomes (10259 s - Y, X).
  const double x0 = -522 * kScale, y0 = -596 * kScale;
  // The turn is applied to drawing coordinates, after the shift by P1. Plotter (0, 0) is (-522 s,
  // -596 s) there and turns to (10855 s, -522 s), with s the scale.
  EXPECT_NEAR(a[0].x, 10259 * kScale - y0, 1e-9);
  EXPECT_NEAR(a[0].y, x0, 1e-9);
  EXPECT_NEAR(b.back().y, 100 * kScale + x0, 1e-9) << "the encoded run turns too";
}

TEST_F(HpglTest, SymbolsMarkEveryPlottedPoint) {
  ASSERT_EQ(Read("SM*;PU100,100;PD200,100;"), 1);
  int texts = 0;
  for (int i = 0; i < doc.GetEntityCount(); ++i) texts += doc.GetEntityType(i) == kEntText3D;
  // The pen-up move and the pen-down line each leave one symbol. The line itself is an entity too,
  // so only texts are counted.
  EXPECT_EQ(texts, 2);
}

TEST_F(HpglTest, UserCharactersDrawStrokes) {
  // Down, two strokes of a stroke line, up, a move, down, one more.
  ASSERT_EQ(Read("PU0,0;UC9999,0,10,10,0,-9999,5,0,9999,0,10;"), 1);
  // 9999 lowers the pen and -9999 lifts it. The strokes (0, 10) and (10, 0) join in one polyline,
  // (5, 0) is a move, and the last (0, 10) makes the second entity.
  ASSERT_EQ(doc.GetEntityCount(), 2);
}

TEST_F(HpglTest, ACancelOrABadNumberLeavesNothing) {
  PointRecord old[2] = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}};
  // This entity was there before the import, so the checks show that taking back an import stops
  // at what it added itself.
  ASSERT_EQ(doc.AddEntity(kEntVector, old, 2, std::string(), 1), 1);
  std::string plot;
  // Long enough for the break check to be asked at least three times; it answers yes from the
  // third call on.
  for (int i = 0; i < 5000; ++i) plot += "PU0,0;PD" + std::to_string(i) + ",5;";
  CHVImport a(&doc);
  int polls = 0;
  a.progress.breakCheck = [&] { return ++polls > 2; };
  EXPECT_EQ(a.ImportHpglBytes(plot, "plot.plt"), 0);
  // A cancel returns 0 like a failure, and the empty message is what tells the two apart.
  EXPECT_TRUE(a.LastError().empty());
  EXPECT_EQ(doc.GetEntityCount(), 1);

  CHVImport b(&doc);
  // 400 nines exceed the largest double, about 1.8e308. "PD100,0;PD" is ten characters long, so
  // the number starts at byte 10 counted from 0. The valid line before it is taken back as well.
  EXPECT_EQ(b.ImportHpglBytes("PD100,0;PD" + std::string(400, '9') + ",0;", "big.plt"), 0);
  EXPECT_EQ(b.LastError(), "big.plt: the number at byte 10 is out of range.");
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

// A shape the drawing has no room for ends the import with the store's
// message: the rest of the plot is not read (a bad number after it is never
// met) and the shapes added before it are taken back.
TEST(HpglFullDrawing, AShapePastTheEntityTableStopsWithTheDrawingFullMessageAndKeepsNothing) {
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  doc.m_dDrawingUnit = 1.0;
  constexpr std::int32_t kRoomLeft = 2;
  // Fills the entity table to two short of its capacity. The four strokes of the plot then fail at
  // the third, after two have been added.
  const std::int32_t filled = EntityTable::kPerBlock * EntityTable::kMaxBlocks - kRoomLeft;
  PointRecord line[2] = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}};
  for (std::int32_t i = 0; i < filled; ++i) ASSERT_EQ(doc.AddEntity(kEntVector, line, 2, std::string(), 1), 1) << i;
  const std::string strokes = "PU0,0;PD10,0;PU0,10;PD10,10;PU0,20;PD10,20;PU0,30;PD10,30;";
  const struct {
    const char* what;
    std::string plot;
  } cases[] = {
      {"strokes past the room", strokes},
      {"a bad number after them", strokes + "PD" + std::string(400, '9') + ",0;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CHVImport import(&doc);
    EXPECT_EQ(import.ImportHpglBytes(c.plot, "plot.plt"), 0);
    // The second case expects this same message and not the one about a number out of range, which
    // shows that reading stopped at the stroke without room.
    EXPECT_EQ(import.LastError(), "The drawing is full: no more entities can be added.");
    // Both cases share the document, so the second one has its two free places only because the
    // first gave them back.
    EXPECT_EQ(doc.GetEntityCount(), filled);
  }
  // Within the room the same plot is read whole.
  CHALVDoc roomy;
  roomy.m_dDrawingUnit = 1.0;
  CHVImport import(&roomy);
  // Shows that the failures above come from the lack of room and not from the plot itself.
  EXPECT_EQ(import.ImportHpglBytes(strokes, "plot.plt"), 1) << import.LastError();
  EXPECT_EQ(roomy.GetEntityCount(), 4);
}

TEST_F(HpglTest, FixturesFromTheScripts) {
  for (const char* name : {"shapes.plt"}) {
    CHALVDoc d;
    CHVImport im(&d);
    ASSERT_EQ(im.ImportHpglFile(foreignfixtures::Fixture(name)), 1) << name << ": " << im.LastError();
    // Only a successful read and more than three entities are asked for here; shapes and positions
    // are checked by the small plots above.
    EXPECT_GT(d.GetEntityCount(), 3) << name;
  }
}

}  // namespace
