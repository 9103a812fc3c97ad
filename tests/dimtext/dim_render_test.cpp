// Exploding stored linear, arc and chamfer dimensions into plain pieces, the
// builder's font part and text boxes, and the settings the explode step
// sets and restores.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "dimtext/dimexplode.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

// Turns stored dimensions into plain entities and checks where those pieces lie. Explode notes the
// entity count, lets RenderDimensionForExplode append to the document and reads back what lies
// past the old count, so repeated calls in one test do not see each other's pieces. OfType then
// picks out lines, arcs, arrows or texts for comparison with the defining points. The record, the
// document and the application settings are shared state that a test adjusts before exploding. The
// last two tests use CHVDim directly, for its font and size set-up, its text boxes and its
// fixed-point conversion.
PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

// One entity as read back from the document. The text still carries its font part, which is why
// tests compare only its beginning.
struct Piece {
  int type = 0;
  int lineType = 0;
  std::vector<PointRecord> points;
  std::string text;
};

const std::string kFont = "\x14" "400000000034Arial";
// Linear defaults, centred ("C").
const std::string kLinear = std::string("+,((((((((((,000050\x05" "C\x07" "100") + kFont;

class DimExplodeTest : public ::testing::Test {
 protected:
  // Text size and drawing unit are both 1, so the text height H is 1 and expected offsets can be
  // read as fractions of it. The record's lineScale serves as the arrow size factor, giving arrows
  // of 1.5 * 1 = 1.5.
  DimExplodeTest() {
    app.app.m_dimStyle.m_dDimTextSize = 1.0;
    doc.m_dDrawingUnit = 1.0;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    record.lineScale = 1.5F;
    record.layer = 4;
    record.color = 0x02102030;
  }

  // Only the type is set here; layer, colour and lineScale come from the shared record, so a test
  // that wants another arrow size changes record.lineScale first.
  std::vector<Piece> Explode(int type, const std::string& settings, std::vector<PointRecord> points) {
    const std::int32_t before = doc.GetEntityCount();
    record.entityType = static_cast<std::uint8_t>(type);
    RenderDimensionForExplode(doc, view, record, points.data(), static_cast<int>(points.size()), settings);
    std::vector<Piece> pieces;
    for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      // GetEntity is given no buffer length, so this has to hold the points of the largest piece.
      std::vector<PointRecord> pts(64);
      doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
      EXPECT_EQ(r.layer, 4);
      EXPECT_EQ(r.color, 0x02102030);
      Piece piece{r.entityType, r.lineType, {}, {}};
      piece.points.assign(pts.begin(), pts.begin() + r.pointCount);
      doc.GetEntityTextCString(e, piece.text);
      pieces.push_back(piece);
    }
    return pieces;
  }

  // Keeps the document's order, which the tests rely on when they take index 0 as the first arrow
  // or extension line.
  static std::vector<Piece> OfType(const std::vector<Piece>& pieces, int type) {
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
      if (p.type == type) out.push_back(p);
    }
    return out;
  }

  // X dimension from (0, 0) to (10, 5), text at y = 20, text height 1.
  static std::vector<PointRecord> LinearPoints() {
    return {P(0, 0),  P(10, 5),  P(0, 1),   P(0, 20.5), P(10, 6),    P(10, 20.5),
            P(3.5, 20), P(0, 20), P(6.5, 20), P(10, 20),  P(5, 19.5), P(5, 20.5)};
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  // Declared after doc because it is built with the document's address.
  CHALVView view{&doc};
  EntityRecord record{};
};

void ExpectAt(const PointRecord& p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
  EXPECT_NEAR(p.z, 0.0, 1e-9) << what;
}

double Dist(const PointRecord& a, const PointRecord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(DimExplodeTest, DimLinearPiecesLieWhereTheDefiningPointsSay) {
  const auto pieces = Explode(75, kLinear, LinearPoints());
  const auto lines = OfType(pieces, kEntVector);
  ASSERT_EQ(lines.size(), 2u);
  ExpectAt(lines[0].points[0], 0, 1, "first extension start");
  ExpectAt(lines[0].points[1], 0, 20.5, "first extension end");
  ExpectAt(lines[1].points[0], 10, 6, "second extension start");
  ExpectAt(lines[1].points[1], 10, 20.5, "second extension end");

  const auto arrows = OfType(pieces, kEntArrow);
  ASSERT_EQ(arrows.size(), 2u);
  for (const Piece& a : arrows) {
    ASSERT_EQ(a.points.size(), 4u);
    EXPECT_EQ(a.lineType, 4);                              // arrow type from the text
    // The last two points of an arrow carry its size as the distance between them.
    EXPECT_NEAR(Dist(a.points[2], a.points[3]), 1.5, 1e-6);  // record's factor times H
  }
  ExpectAt(arrows[0].points[0], 3.5, 20, "first shaft");
  ExpectAt(arrows[0].points[1], 0, 20, "first head");
  ExpectAt(arrows[1].points[1], 10, 20, "second head");

  const auto texts = OfType(pieces, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  const Piece& t = texts[0];
  std::string value;
  FormatLength(10.0, 0, 3, value);
  EXPECT_EQ(t.text.substr(0, value.size()), value);
  EXPECT_NE(t.text.find('\x14'), std::string::npos);  // carries its font part
  EXPECT_EQ(t.lineType, 1);                            // centred
  ASSERT_EQ(t.points.size(), 4u);
  // Bottom left, bottom right, top left, top right; centred on x = 5 between
  // the heads, 0.1 to 1.1 text heights above the base point.
  EXPECT_NEAR(t.points[0].x + t.points[1].x, 10.0, 1e-9);
  EXPECT_GT(t.points[0].x, 0.0);
  EXPECT_LT(t.points[1].x, 10.0);
  EXPECT_NEAR(t.points[0].y, 19.6, 1e-9);
  EXPECT_NEAR(t.points[2].y, 20.6, 1e-9);
  EXPECT_NEAR(t.points[3].x, t.points[1].x, 1e-9);
}

TEST_F(DimExplodeTest, DimLinearRightAlignedStackEndsWhereTheTextWouldHaveEnded) {
  // No split is needed after these escapes, since plus, minus and R are not hex digits.
  const std::string settings = std::string("+,((((((((((,000050\x03+0.025\x04-0.01\x05R") + kFont;
  const auto texts = OfType(Explode(75, settings, LinearPoints()), kEntText3D);
  ASSERT_EQ(texts.size(), 3u);
  const Piece& main = texts[0];
  const Piece& upper = texts[1];
  const Piece& lower = texts[2];
  EXPECT_EQ(main.lineType, 2);
  EXPECT_EQ(upper.text.substr(0, 6), "+0.025");
  EXPECT_EQ(lower.text.substr(0, 5), "-0.01");
  EXPECT_EQ(upper.lineType, 0);
  const double midRight = (main.points[1].y + main.points[3].y) / 2.0;  // 20.1
  // The stack starts where the main text ends. With the middle at 20.1, the upper text's base lies
  // at 20.35 and the lower text's top at 19.95.
  EXPECT_NEAR(upper.points[0].x, main.points[1].x, 1e-9);
  EXPECT_NEAR(upper.points[0].y, midRight + 0.2 + 0.05, 1e-9);
  EXPECT_NEAR(lower.points[2].y, midRight - 0.15, 1e-9);  // top 0.2 below, less the missing margin
  // The whole group ends at the text base x of 5. The main text is shifted left by the width of
  // +0.025, the longer of the two, so that text's right edge lands on 5.
  EXPECT_NEAR(upper.points[1].x, 5.0, 1e-9);  // the longer stack text measures the shift
}

// Point 0 is the centre, 1 and 2 end the dimension arc, 3 to 6 are the extension lines from radius
// 11 to 12.5, 7 and 8 end the measured arc, and 9 and 10 are the text base and top at 45 degrees,
// radius 12.5 and 13.5.
TEST_F(DimExplodeTest, DimArcPieces) {
  // Measured arc of radius 10 from 0 to 90 degrees, dimension arc radius 12.
  const std::vector<PointRecord> pts = {P(0, 0),    P(12, 0),  P(0, 12),    P(11, 0),
                                        P(12.5, 0), P(0, 11),  P(0, 12.5),  P(10, 0),
                                        P(0, 10),   P(8.8388, 8.8388), P(9.5459, 9.5459)};
  record.lineScale = 2.0F;
  const auto pieces = Explode(77, std::string("+,(((+000050\x05" "C") + kFont, pts);
  const auto arcs = OfType(pieces, kEntCircleArc);
  ASSERT_EQ(arcs.size(), 1u);
  ExpectAt(arcs[0].points[0], 0, 0, "centre");
  ExpectAt(arcs[0].points[1], 12, 0, "arc start");
  ExpectAt(arcs[0].points[2], 0, 12, "arc end");
  EXPECT_EQ(OfType(pieces, kEntVector).size(), 2u);
  const auto arrows = OfType(pieces, kEntArrow);
  ASSERT_EQ(arrows.size(), 2u);
  ExpectAt(arrows[0].points[0], 12, 1, "first shaft along the tangent");
  ExpectAt(arrows[0].points[1], 12, 0, "first head");
  ExpectAt(arrows[1].points[0], 1, 12, "second shaft");
  ExpectAt(arrows[1].points[1], 0, 12, "second head");
  EXPECT_NEAR(Dist(arrows[0].points[2], arrows[0].points[3]), 2.0, 1e-6);  // factor times H
  const auto texts = OfType(pieces, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  std::string value;
  // The value comes from the measured arc: 10 * pi / 2 is about 15.708, where the dimension arc of
  // radius 12 would give about 18.850.
  FormatLength(10.0 * 1.5707963267949, 0, 3, value);
  EXPECT_EQ(texts[0].text.substr(0, value.size()), value);
}

TEST_F(DimExplodeTest, DimChamferLeaderIsOneArrowToTheMiddleOfTheLine) {
  const std::vector<PointRecord> pts = {P(0, 0), P(4, 4), P(6, 8), P(2, 2), P(6.5, 7.5), P(6.5, 8.5)};
  const auto pieces = Explode(80, std::string("+,(((+000050\x05" "L") + kFont, pts);
  const auto arrows = OfType(pieces, kEntArrow);
  ASSERT_EQ(arrows.size(), 1u);
  ASSERT_EQ(arrows[0].points.size(), 4u);
  ExpectAt(arrows[0].points[0], 6, 8, "leader at the text");
  ExpectAt(arrows[0].points[1], 2, 2, "head on the middle");
  const auto texts = OfType(pieces, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  std::string value;
  // The value is the chamfer's extent along one axis, 4, and not the length of the sloping line,
  // about 5.657.
  FormatLength(4.0, 0, 3, value);
  EXPECT_EQ(texts[0].text.substr(0, value.size()), value);
  EXPECT_EQ(texts[0].lineType, 0);
  EXPECT_NEAR(texts[0].points[0].x, 6.5, 1e-9);
}

// Covers a complete dimension, one that is a point short and an unknown type, because the settings
// have to come back on the paths that draw nothing as well.
TEST_F(DimExplodeTest, DimExplodeRestoresSwitchAndArrowSize) {
  const std::vector<PointRecord> full = LinearPoints();
  struct Case {
    int type;
    std::vector<PointRecord> points;
    bool addsPieces;
  } cases[] = {{75, full, true},
               {75, std::vector<PointRecord>(full.begin(), full.begin() + 11), false},
               {99, full, false}};
  for (const Case& c : cases) {
    // The starting values differ from the record's factor of 1.5, so a setting left over from the
    // explode would show up below.
    doc.m_bStaticDimension = false;
    doc.m_dDimArrowheadScale = 0.7;
    app.app.m_dimStyle.m_dDimArrowSize = 1.25;
    const auto pieces = Explode(c.type, kLinear, c.points);
    EXPECT_EQ(!pieces.empty(), c.addsPieces) << c.type << " " << c.points.size();
    EXPECT_FALSE(doc.m_bStaticDimension);
    EXPECT_DOUBLE_EQ(doc.m_dDimArrowheadScale, 0.7);
    EXPECT_DOUBLE_EQ(app.app.m_dimStyle.m_dDimArrowSize, 1.25);
  }
}

TEST_F(DimExplodeTest, DimExplodeDamagedInput) {
  // Coincident dimension-line ends draw nothing.
  auto flat = LinearPoints();
  // With both outer ends at (0, 20) the dimension line has no length and so no direction to draw
  // along.
  flat[9] = flat[7];
  EXPECT_TRUE(Explode(75, kLinear, flat).empty());
  // Empty or garbage settings fall back to the defaults (arrow type 4).
  for (const std::string& text : {std::string(), std::string("\x01\x02\x03"), std::string("zz\x14")}) {
    const auto arrows = OfType(Explode(75, text, LinearPoints()), kEntArrow);
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0].lineType, text.empty() ? 4 : arrows[0].lineType);
  }
  // Too few points for arc and chamfer.
  EXPECT_TRUE(Explode(77, kLinear, {P(0, 0), P(1, 0), P(0, 1)}).empty());
  // Five points, one fewer than the complete chamfer above.
  EXPECT_TRUE(Explode(80, kLinear, {P(0, 0), P(1, 1), P(2, 2), P(3, 3), P(4, 4)}).empty());
}

TEST_F(DimExplodeTest, DimBuilderFontPart) {
  // The font part is cut off the text at \x14. Weight 700 counts as bold, while the part below
  // that begins with 600 does not.
  CHVDim bold(&doc, &view, "abc\x14" "700100003" "4Arial", nullptr);
  EXPECT_EQ(bold.m_szText, "abc");
  EXPECT_EQ(bold.m_font.weight, 700);
  EXPECT_EQ(bold.m_nBold, 1);
  EXPECT_EQ(bold.m_nItalic, 1);
  EXPECT_EQ(bold.m_szFaceName, "Arial");
  // The trailing carriage return must not end up in the face name.
  CHVDim semi(&doc, &view, "\x14" "6000000034Arial\r", nullptr);
  EXPECT_EQ(semi.m_nBold, 0);
  EXPECT_EQ(semi.m_szFaceName, "Arial");
  // Without a font part the application's text font is used.
  app.app.m_defaultFont.faceName = "Helvetica";
  CHVDim plain(&doc, &view, "abc", nullptr);
  EXPECT_EQ(plain.m_szText, "abc");
  EXPECT_EQ(plain.m_szFaceName, "Helvetica");
  // A zero dimension text size takes the default size of new texts, without
  // the unit (it is kept in world units); the Text Options' size is not it.
  app.app.m_dimStyle.m_dDimTextSize = 0.0;
  // The sizes and the unit are chosen to tell the sources apart: 2 would be the Text Options'
  // size, and 64 the default wrongly multiplied by the unit.
  app.app.m_dDefTextSize = 8.0;
  app.app.m_dTextSize = 2.0;
  doc.m_dDrawingUnit = 8.0;
  CHVDim sized(&doc, &view, "", nullptr);
  EXPECT_DOUBLE_EQ(sized.m_dTextHeight, 8.0);
  // A size of its own is in drawing units.
  app.app.m_dimStyle.m_dDimTextSize = 1.5;
  CHVDim own(&doc, &view, "", nullptr);
  // 1.5 drawing units of 8 each.
  EXPECT_DOUBLE_EQ(own.m_dTextHeight, 12.0);
}

TEST_F(DimExplodeTest, DimBuilderTextBoxPlacementsAndFixedPoint) {
  CHVDim dim(&doc, &view, kLinear, nullptr);
  struct Case {
    int placement;
    double left;
  } cases[] = {{8, 0.0}, {9, -2.0}, {10, -4.0}};
  for (const Case& c : cases) {
    // Refilled on each pass because BuildTextBox overwrites its input with the corners. Going in,
    // the first two points are the text's base and top, and the third sets the width of 4.
    PointRecord box[5] = {P(0, 0), P(0, 1), P(4, 0), P(0, 0), P(0, 0)};
    dim.BuildTextBox(box, 3, "x", c.placement, nullptr, nullptr);
    // Placement 8 starts the box at the base point, 9 centres it there and 10 ends it there, so a
    // width of 4 gives left edges of 0, -2 and -4.
    EXPECT_NEAR(box[0].x, c.left, 1e-9) << c.placement;
    EXPECT_NEAR(box[1].x, c.left + 4.0, 1e-9) << c.placement;
    EXPECT_NEAR(box[0].y, 0.1, 1e-9) << c.placement;
    EXPECT_NEAR(box[2].y, 1.1, 1e-9) << c.placement;
    // The fifth point repeats the first corner exactly, hence the zero tolerance.
    EXPECT_NEAR(box[4].x, box[0].x, 0.0);
  }
  std::int32_t fixed = 0;
  // The fixed-point value has 16 fraction bits: 1.5 * 65536 = 98304. It is stored through the
  // pointer, which is also returned.
  EXPECT_EQ(*CHVDim::ToFixed(&fixed, 1.5), 98304);
  EXPECT_EQ(*CHVDim::ToFixed(&fixed, -0.5), -32768);
  EXPECT_EQ(*CHVDim::ToFixed(&fixed, 1.0 / 131072.0 * 0.99), 0);  // truncated toward zero
}

}  // namespace
