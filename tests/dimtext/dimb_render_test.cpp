// Exploding stored angular, coordinate, radial, progressive and radius
// progressive dimensions: the pieces they add and where they lie.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "support/appfixture.h"
#include "platform/system/stringtable.h"
#include "view/planviewfixture.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

// One entity copied out of the document, so a test can look at it after later calls have added
// more.
struct Piece {
  int type = 0;
  int lineType = 0;
  std::vector<PointRecord> points;
  std::string text;
};

// The text of a stored dimension: setting characters, digits, the
// alignment field and a font part.
const std::string kFont = "\x14" "400000000034Arial";

// Runs one renderer of CHVDim on hand-made points and hands back the entities it added. The record
// supplies the layer and colour the pieces must take over.
class DimbRender : public ::testing::Test {
 protected:
  DimbRender() {
    doc.m_dDrawingUnit = 1.0;
    // The angular kind is the default; the progressive tests set their own type before they
    // explode anything.
    record.entityType = 74;
    record.lineScale = 1.0F;
    record.layer = 3;
    record.color = 0x02010203;
  }

  using Renderer = void (CHVDim::*)(platform::DeviceContext*, PointRecord*, int);

  // Explodes one stored dimension (text height 1, arrow size 1) and returns
  // the pieces it added.
  std::vector<Piece> Explode(Renderer render, const std::string& settings, std::vector<PointRecord> points) {
    // The document is kept between calls within a test, so the pieces of this call start at the
    // count found here.
    const std::int32_t before = doc.GetEntityCount();
    CHVDim dim(&doc, nullptr, settings, &record);
    // With this flag set the renderer adds entities instead of drawing, which is why the context
    // and the view can be null.
    dim.m_nEmitEntities = 1;
    dim.m_dTextHeight = 1.0;
    dim.m_dArrowSize = 1.0;
    (dim.*render)(nullptr, points.data(), static_cast<int>(points.size()));
    std::vector<Piece> pieces;
    for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      // The buffer takes up to 64 points. The copy below trusts pointCount, so a piece with more
      // points than that needs a larger buffer.
      std::vector<PointRecord> pts(64);
      doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
      Piece piece;
      piece.type = r.entityType;
      piece.lineType = r.lineType;
      piece.points.assign(pts.begin(), pts.begin() + r.pointCount);
      doc.GetEntityTextCString(e, piece.text);
      // These checks run for each piece of each call, so every test that explodes something also
      // checks the inherited layer and colour. They must be EXPECT, since ASSERT cannot be used in
      // a function that returns a value.
      EXPECT_EQ(r.layer, 3);
      EXPECT_EQ(r.color, 0x02010203);
      EXPECT_EQ(r.lineThickness, 0.0F);
      pieces.push_back(piece);
    }
    return pieces;
  }

  // Keeps the order in which the pieces were added; the tests rely on it when they index the
  // result.
  static std::vector<Piece> OfType(const std::vector<Piece>& pieces, int type) {
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
      if (p.type == type) out.push_back(p);
    }
    return out;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  EntityRecord record{};
};

void ExpectAt(const PointRecord& p, double x, double y, double z = 0.0) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

// The visible text of a text piece (without its font part).
std::string Visible(const Piece& text) { return text.text.substr(0, text.text.find('\x14')); }

// ---- angular --------------------------------------------------------------------

// Precision 0, arrow type 4, format 0, location 0, orientation 0.
const std::string kAngular = std::string("(,(((+000050") + "\x05L" + "\x07" "100" + kFont;

// Point 0 is the vertex, 1 and 2 lie on the two legs at radius 10, 3-4 and 5-6 are the extension
// lines, and 7 and 8 are the text's base and top. All lie at height z, so the tests can see
// whether it is carried through.
std::vector<PointRecord> QuarterAngle(double z) {
  return {P(0, 0, z),    P(10, 0, z),  P(0, 10, z),  P(8, 0, z),  P(10.5, 0, z),
          P(0, 8, z),    P(0, 10.5, z), P(8, 8, z),  P(8, 9, z)};
}

TEST_F(DimbRender, DimAngularExplodesArcExtensionLinesArrowsAndText) {
  const auto pieces = Explode(&CHVDim::RenderAngular, kAngular, QuarterAngle(5.0));
  const auto arcs = OfType(pieces, kEntCircleArc);
  ASSERT_EQ(arcs.size(), 1u);
  ASSERT_EQ(arcs[0].points.size(), 3u);
  // The arc is stored as centre, start and end, taken straight from points 0 to 2.
  ExpectAt(arcs[0].points[0], 0, 0, 5);
  ExpectAt(arcs[0].points[1], 10, 0, 5);
  ExpectAt(arcs[0].points[2], 0, 10, 5);

  const auto lines = OfType(pieces, kEntVector);
  ASSERT_EQ(lines.size(), 2u);
  ExpectAt(lines[0].points[0], 8, 0, 5);
  ExpectAt(lines[0].points[1], 10.5, 0, 5);
  ExpectAt(lines[1].points[1], 0, 10.5, 5);

  // Heads on the arc's ends, shafts one unit along the arc, head size 1.
  const auto arrows = OfType(pieces, kEntArrow);
  ASSERT_EQ(arrows.size(), 2u);
  for (const Piece& a : arrows) {
    // The arrow type travels in the line type: ',' in the settings is 44, less 40 is 4.
    EXPECT_EQ(a.lineType, 4);
    ASSERT_EQ(a.points.size(), 4u);
    EXPECT_NEAR(std::hypot(a.points[3].x - a.points[2].x, a.points[3].y - a.points[2].y), 1.0, 1e-9);
  }
  // Point 0 of an arrow is its tail and point 1 its head. The shaft follows the tangent: at (10,
  // 0) the arc runs along Y, so the tail is (10, 1); at (0, 10) it runs along X, so the tail is
  // (1, 10).
  ExpectAt(arrows[0].points[0], 10, 1, 5);
  ExpectAt(arrows[0].points[1], 10, 0, 5);
  ExpectAt(arrows[1].points[0], 1, 10, 5);
  ExpectAt(arrows[1].points[1], 0, 10, 5);

  // Left aligned at the stored base point, 0.1 text heights above it.
  const auto texts = OfType(pieces, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].lineType, 0);
  // Searching backwards from position 0 can match at the start alone, so this tests a prefix and
  // leaves open what follows the number.
  EXPECT_EQ(Visible(texts[0]).rfind("90", 0), 0u) << Visible(texts[0]);
  // The text keeps the dimension's face in its font part.
  ASSERT_NE(texts[0].text.find('\x14'), std::string::npos);
  EXPECT_EQ(texts[0].text.substr(texts[0].text.size() - 5), "Arial");
  ExpectAt(texts[0].points[0], 8, 8.1, 5);
  ExpectAt(texts[0].points[2], 8, 9.1, 5);  // top left comes third
}

TEST_F(DimbRender, DimAngularMeasuresCounterClockwiseFromTheFirstRay) {
  auto points = QuarterAngle(0.0);
  // Only the leg points change places. Counter-clockwise from (0, 10) to (10, 0) is the long way
  // round, 360 - 90 = 270 degrees, so the order of the legs decides which of the two angles is
  // shown.
  std::swap(points[1], points[2]);
  const auto texts = OfType(Explode(&CHVDim::RenderAngular, kAngular, points), kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Visible(texts[0]).rfind("270", 0), 0u) << Visible(texts[0]);
}

// No case may leave a partial result: the renderer has to reject the points before it adds its
// first piece.
TEST_F(DimbRender, DimAngularDamagedInputAddsNothing) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
  };
  auto tooFew = QuarterAngle(0.0);
  tooFew.pop_back();
  auto legOnVertex = QuarterAngle(0.0);
  // A leg point on the vertex gives its ray no direction.
  legOnVertex[2] = legOnVertex[0];
  auto collinear = QuarterAngle(0.0);
  // Both rays now run along the X axis, so the vertex and the leg points span no plane and there
  // is no arc to draw.
  collinear[2] = P(20, 0);
  auto sameLegs = QuarterAngle(0.0);
  sameLegs[2] = sameLegs[1];
  const Case cases[] = {{"too few points", tooFew},
                        {"leg point on the vertex", legOnVertex},
                        {"collinear points", collinear},
                        {"both legs the same", sameLegs}};
  for (const Case& c : cases) {
    EXPECT_TRUE(Explode(&CHVDim::RenderAngular, kAngular, c.points).empty()) << c.name;
  }
}

// ---- coordinate -----------------------------------------------------------------

std::string CoordinateSettings(char sixth) {
  // The character passed in lands at position 5. The tests use '+' (value 3) for an X or Y value
  // and ',' (value 4) for a Z value.
  return std::string("(,(((") + sixth + "000050" + "\x05L" + "\x07" "100" + kFont;
}

TEST_F(DimbRender, DimCoordinateLeaderAndValueByLeaderAxis) {
  struct Case {
    const char* name;
    char sixth;
    // The fields are in reading order, not in storage order. The stored points are leader start,
    // leader end, base point, feature, text base and text top, and the call below puts them in
    // that order.
    PointRecord feature, leaderStart, leaderEnd, base, top;
    const char* value;
  };
  const Case cases[] = {
      {"leader along X shows Y", '+', P(5, 3), P(6, 3), P(10, 3), P(10.5, 2.5), P(10.5, 3.5), "3"},
      {"leader along Y shows X", '+', P(5, 3), P(5, 4), P(5, 8), P(5.5, 8.5), P(4.5, 8.5), "5"},
      {"feature below the base", '+', P(5, -3), P(6, -3), P(10, -3), P(10.5, -3.5), P(10.5, -2.5), "-3"},
  };
  // The axis across the leader is the one measured, from the base point at the origin. A leader
  // from (6, 3) to (10, 3) runs along X, so the value is the feature's Y, 3. The sign is kept: a
  // feature at Y = -3 shows "-3".
  for (const Case& c : cases) {
    const auto pieces = Explode(&CHVDim::RenderCoordinate, CoordinateSettings(c.sixth),
                                {c.leaderStart, c.leaderEnd, P(0, 0), c.feature, c.base, c.top});
    ASSERT_EQ(pieces.size(), 2u) << c.name;
    EXPECT_EQ(pieces[0].type, kEntVector) << c.name;
    ExpectAt(pieces[0].points[0], c.leaderStart.x, c.leaderStart.y);
    ExpectAt(pieces[0].points[1], c.leaderEnd.x, c.leaderEnd.y);
    EXPECT_EQ(pieces[1].type, kEntText3D) << c.name;
    // The whole visible text is compared here, so nothing may follow the number.
    EXPECT_EQ(Visible(pieces[1]), c.value) << c.name;
  }
}

TEST_F(DimbRender, DimCoordinateZDimensionTextLiesInPlaneParallelToYZ) {
  const auto pieces =
      Explode(&CHVDim::RenderCoordinate, CoordinateSettings(','),
              {P(5, 4, 7), P(5, 8, 7), P(0, 0, 0), P(5, 3, 7), P(5, 8.5, 7.5), P(5, 8.5, 6.5)});
  const auto texts = OfType(pieces, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  // The feature lies at z = 7 and the base point at 0. The leader runs along Y, which with the
  // other setting would have shown X.
  EXPECT_EQ(Visible(texts[0]), "7");
  // The four corners share the x of the stored text points, which puts the text in the plane x =
  // 5.
  for (const PointRecord& corner : texts[0].points) EXPECT_NEAR(corner.x, 5.0, 1e-9);
  // Its up direction is the stored one: from z 7.5 toward 6.5.
  EXPECT_LT(texts[0].points[2].z, texts[0].points[0].z);
}

// Five points are given where the layout has six; the text's top is the one left out.
TEST_F(DimbRender, DimCoordinateTooFewPointsAddsNothing) {
  EXPECT_TRUE(Explode(&CHVDim::RenderCoordinate, CoordinateSettings('+'),
                      {P(6, 3), P(10, 3), P(0, 0), P(5, 3), P(10.5, 2.5)})
                  .empty());
}

// ---- diameter and radius -----------------------------------------------------------

const std::string kRadial = std::string("(,(((+000050") + "\x05L" + kFont;

// A circle about the origin of radius 5 dimensioned towards (10, 0).
std::vector<PointRecord> RadiusLayout() {
  // Points 0-1 and 2-3 are arrows from tail to head, 4-5 is the measured pair, and 6-7 is a line.
  // The leader runs from point 8 up to the last two points, which are the text's base and top.
  // Here the leader's two points are both w1.
  const PointRecord c = P(0, 0), cp = P(5, 0), w1 = P(10, 0);
  return {c, c, w1, cp, c, cp, c, cp, w1, w1, P(10.5, -0.5), P(10.5, 0.5)};
}

std::vector<PointRecord> DiameterLayout() {
  // The same layout with 13 points, because the leader has a bend at (8, 3). The measured pair
  // runs from far to near, and the pair 6-7 coincides, so no centre line is drawn.
  const PointRecord c = P(0, 0), far = P(-5, 0), nearPt = P(5, 0), w1 = P(10, 3);
  return {c, far, c, nearPt, far, nearPt, c, c, nearPt, P(8, 3), w1, P(10.5, 2.5), P(10.5, 3.5)};
}

TEST_F(DimbRender, DimRadialRadiusGivesArrowLineAndValue) {
  const auto pieces = Explode(&CHVDim::RenderRadial, kRadial, RadiusLayout());
  const auto arrows = OfType(pieces, kEntArrow);
  ASSERT_EQ(arrows.size(), 1u);  // the pair 0-1 coincides: no first arrow
  // The tail is the outer point and the head touches the circle, so the arrow points inwards.
  ExpectAt(arrows[0].points[0], 10, 0);
  ExpectAt(arrows[0].points[1], 5, 0);
  const auto lines = OfType(pieces, kEntVector);
  ASSERT_EQ(lines.size(), 1u);  // the leader of one point draws nothing
  ExpectAt(lines[0].points[0], 0, 0);
  ExpectAt(lines[0].points[1], 5, 0);
  const auto texts = OfType(pieces, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Visible(texts[0]), "5");
  // The stored base is at y = -0.5; a tenth of the text height of 1 lifts it to -0.4.
  ExpectAt(texts[0].points[0], 10.5, -0.4);
}

TEST_F(DimbRender, DimRadialDiameterGivesBothHeadsAndTheLeader) {
  const auto pieces = Explode(&CHVDim::RenderRadial, kRadial, DiameterLayout());
  const auto arrows = OfType(pieces, kEntArrow);
  ASSERT_EQ(arrows.size(), 2u);
  ExpectAt(arrows[0].points[1], -5, 0);
  ExpectAt(arrows[1].points[1], 5, 0);
  const auto lines = OfType(pieces, kEntVector);
  ASSERT_EQ(lines.size(), 2u);  // the leader's two legs
  ExpectAt(lines[0].points[0], 5, 0);
  ExpectAt(lines[0].points[1], 8, 3);
  ExpectAt(lines[1].points[1], 10, 3);
  const auto texts = OfType(pieces, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  // The distance from (-5, 0) to (5, 0), points 4 and 5 of the layout, and not the radius.
  EXPECT_EQ(Visible(texts[0]), "10");
}

TEST_F(DimbRender, DimRadialDamagedInputAddsNothing) {
  auto tooFew = RadiusLayout();
  tooFew.pop_back();
  auto zeroRadius = RadiusLayout();
  // Points 4 and 5 are the measured pair, so making them equal gives a length of zero while the
  // other points stay valid.
  zeroRadius[5] = zeroRadius[4];
  // The count is right but no two points differ, so there is no length and no direction to work
  // with.
  std::vector<PointRecord> allSame(12, P(1, 1));
  EXPECT_TRUE(Explode(&CHVDim::RenderRadial, kRadial, tooFew).empty());
  EXPECT_TRUE(Explode(&CHVDim::RenderRadial, kRadial, zeroRadius).empty());
  EXPECT_TRUE(Explode(&CHVDim::RenderRadial, kRadial, allSame).empty());
}

// ---- progressive ---------------------------------------------------------------------

const std::string kProgressive = std::string("(,(((000050") + "\x05L" + "\x07" "100" + kFont;

// Points 0, 1 and 2 on the dimension line are the chain's base, the start of this step and its
// end. The extension lines are 3-4 and 5-6, the text's base and top 7 and 8. The settings string
// has five characters before its digits, one fewer than the angular one.
TEST_F(DimbRender, DimProgressiveChainStepsAndBaseMark) {
  record.entityType = 79;
  // The first step: from the base point (0, 1) to (10, 1), line at y = 5.
  const auto first = Explode(&CHVDim::RenderProgressive, kProgressive,
                             {P(0, 5), P(0, 5), P(10, 5), P(0, 2), P(0, 5.5), P(10, 2), P(10, 5.5),
                              P(9, 5.5), P(9, 6.5)});
  const auto rings = OfType(first, kEntCircleArc);
  // Points 0 and 1 coincide, which marks the first step and brings the ring around the base point.
  ASSERT_EQ(rings.size(), 1u);
  // A ring has four points, an arc three. Its centre comes first, and points 1 and 3 lie half a
  // unit away along X and Y.
  ASSERT_EQ(rings[0].points.size(), 4u);
  ExpectAt(rings[0].points[0], 0, 5);
  ExpectAt(rings[0].points[1], 0.5, 5);
  ExpectAt(rings[0].points[3], 0, 5.5);
  EXPECT_EQ(OfType(first, kEntVector).size(), 2u);
  const auto arrows = OfType(first, kEntArrow);
  ASSERT_EQ(arrows.size(), 1u);
  // The arrow spans the whole step, from its start to its end, and has a head at the end alone.
  ExpectAt(arrows[0].points[0], 0, 5);
  ExpectAt(arrows[0].points[1], 10, 5);
  EXPECT_EQ(arrows[0].lineType, 4);
  const auto texts = OfType(first, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Visible(texts[0]), "10");
  ExpectAt(texts[0].points[0], 9, 5.6);

  // A later step runs from the previous point but measures from the base.
  const auto later = Explode(&CHVDim::RenderProgressive, kProgressive,
                             {P(0, 5), P(10, 5), P(25, 5), P(10, 5), P(10, 5), P(25, 2), P(25, 5.5),
                              P(24, 5.5), P(24, 6.5)});
  // The step starts at (10, 5), away from the base at (0, 5), so the ring is left out.
  EXPECT_TRUE(OfType(later, kEntCircleArc).empty());
  // Points 3 and 4 coincide, so the first extension line has no length and is not added. The line
  // at the step's end is the one that remains.
  EXPECT_EQ(OfType(later, kEntVector).size(), 1u);
  const auto laterArrows = OfType(later, kEntArrow);
  ASSERT_EQ(laterArrows.size(), 1u);
  ExpectAt(laterArrows[0].points[0], 10, 5);
  ExpectAt(laterArrows[0].points[1], 25, 5);
  const auto laterTexts = OfType(later, kEntText3D);
  ASSERT_EQ(laterTexts.size(), 1u);
  // The arrow covers 15, from x = 10 to 25, but the value is taken from the chain's base at 0.
  EXPECT_EQ(Visible(laterTexts[0]), "25");
}

TEST_F(DimbRender, DimProgressiveDamagedInputAddsNothing) {
  std::vector<PointRecord> tooFew(8, P(1, 2));
  // The count of nine is right, but all points lie on the X axis and span no plane.
  std::vector<PointRecord> collinear = {P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(4, 0),
                                        P(5, 0), P(6, 0), P(7, 0), P(8, 0)};
  EXPECT_TRUE(Explode(&CHVDim::RenderProgressive, kProgressive, tooFew).empty());
  EXPECT_TRUE(Explode(&CHVDim::RenderProgressive, kProgressive, collinear).empty());
}

// ---- radius progressive ------------------------------------------------------------------

std::vector<PointRecord> RadiusStep() {
  // Point 0 is the centre and 1 and 2 are the arc's ends; (3, 4) is also 5 from the origin. The
  // arrow runs from point 3 to 4, and 5 and 6 are the text's base and top.
  return {P(0, 0), P(5, 0), P(3, 4), P(0, 0), P(5, 0), P(4.5, -0.5), P(4.5, 0.5)};
}

TEST_F(DimbRender, DimRadiusProgressiveArcAxisArrowAndRadius) {
  record.entityType = 78;
  const auto pieces = Explode(&CHVDim::RenderRadiusProgressive, kProgressive, RadiusStep());
  const auto arcs = OfType(pieces, kEntCircleArc);
  // The arrow starts at the centre, so this counts as the first step and gets the ring.
  ASSERT_EQ(arcs.size(), 2u);  // the arc and the base-point ring
  ExpectAt(arcs[0].points[1], 5, 0);
  ExpectAt(arcs[0].points[2], 3, 4);
  ASSERT_EQ(arcs[1].points.size(), 4u);
  ExpectAt(arcs[1].points[1], 0.5, 0);
  const auto arrows = OfType(pieces, kEntArrow);
  ASSERT_EQ(arrows.size(), 1u);
  ExpectAt(arrows[0].points[0], 0, 0);
  ExpectAt(arrows[0].points[1], 5, 0);
  const auto texts = OfType(pieces, kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Visible(texts[0]), "5");

  // A step that starts at an earlier axis point has no ring.
  auto later = RadiusStep();
  // The arrow's start moves off the centre, so the ring goes and the arc alone is left to count.
  later[3] = P(2, 0);
  EXPECT_EQ(OfType(Explode(&CHVDim::RenderRadiusProgressive, kProgressive, later), kEntCircleArc).size(), 1u);
}

TEST_F(DimbRender, DimRadiusProgressiveDamagedInputAddsNothing) {
  auto tooFew = RadiusStep();
  tooFew.pop_back();
  auto zeroRadius = RadiusStep();
  // The axis end now lies on the centre, which makes the radius zero. The arc points are still
  // good, yet the arc must not be added by itself.
  zeroRadius[4] = zeroRadius[0];
  auto collinear = RadiusStep();
  // Centre, start and end of the arc now lie on one line, so they define no arc.
  collinear[2] = P(10, 0);
  for (const auto& points : {tooFew, zeroRadius, collinear}) {
    EXPECT_TRUE(Explode(&CHVDim::RenderRadiusProgressive, kProgressive, points).empty());
  }
}

}  // namespace

// ---- drawing stored dimensions ------------------------------------------------------

namespace {

class DimbDraw : public PlanViewDrawTest {};

// Drawing (not exploding) a stored dimension of every kind draws into the
// context and leaves the drawing as it was.
TEST_F(DimbDraw, DimAngularAndTheOtherKindsDrawWithoutAddingEntities) {
  doc.m_dDrawingUnit = 1.0;
  struct Case {
    const char* name;
    void (CHVDim::*render)(platform::DeviceContext*, PointRecord*, int);
    std::string settings;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"angular", &CHVDim::RenderAngular, kAngular, QuarterAngle(0.0)},
      {"coordinate", &CHVDim::RenderCoordinate, CoordinateSettings('+'),
       {P(6, 3), P(10, 3), P(0, 0), P(5, 3), P(10.5, 2.5), P(10.5, 3.5)}},
      {"radius", &CHVDim::RenderRadial, kRadial, RadiusLayout()},
      {"progressive", &CHVDim::RenderProgressive, kProgressive,
       {P(0, 5), P(0, 5), P(10, 5), P(0, 2), P(0, 5.5), P(10, 2), P(10, 5.5), P(9, 5.5), P(9, 6.5)}},
      {"radius progressive", &CHVDim::RenderRadiusProgressive, kProgressive, RadiusStep()},
  };
  for (const Case& c : cases) {
    // A fresh white image for each case, so what one kind draws cannot make the next case pass.
    platform::ImageDC dc(640, 480, 0xFFFFFF);
    EntityRecord record{};
    record.lineScale = 1.0F;
    // The emit flag is left alone and a view is passed, so this path draws into the context.
    CHVDim dim(&doc, &view, c.settings, &record);
    // The renderer takes a pointer it may write through, while the cases are const, so it gets a
    // copy.
    std::vector<PointRecord> points = c.points;
    (dim.*c.render)(&dc, points.data(), static_cast<int>(points.size()));
    EXPECT_EQ(doc.GetEntityCount(), 0) << c.name;
    // Compared with an untouched image of the same size and colour: some pixel must have changed,
    // but the test does not say which.
    EXPECT_FALSE(dc.Image() == platform::ImageDC(640, 480, 0xFFFFFF).Image()) << c.name;
  }
}

}  // namespace

namespace {

// A symmetric tolerance follows the value directly on a progressive step and
// after a blank on a radius progressive step; a stacked pair stands beside
// the value's box.
TEST_F(DimbRender, DimProgressiveAndDimRadiusProgressiveTolerances) {
  // The sign is asked from the string table under 109, so the expected texts follow the table and
  // not a fixed byte.
  const std::string sign = platform::ResString(109, "\xB1");
  // Field 4 with the sign in front and no field 3 makes the tolerance symmetric.
  const std::string symmetric = std::string("(,(((000050") + "\x04" + sign + "0.1" + "\x05L" + kFont;
  const std::vector<PointRecord> step = {P(0, 5), P(0, 5), P(10, 5), P(0, 2), P(0, 5.5),
                                         P(10, 2), P(10, 5.5), P(9, 5.5), P(9, 6.5)};
  auto texts = OfType(Explode(&CHVDim::RenderProgressive, symmetric, step), kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Visible(texts[0]), "10" + sign + "0.1");
  texts = OfType(Explode(&CHVDim::RenderRadiusProgressive, symmetric, RadiusStep()), kEntText3D);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Visible(texts[0]), "5 " + sign + "0.1");

  // Both limits are present, so the tolerance becomes two text pieces of its own after the value.
  const std::string stacked = std::string("(,(((000050") + "\x03+0.2" + "\x04-0.1" + "\x05L" + kFont;
  texts = OfType(Explode(&CHVDim::RenderProgressive, stacked, step), kEntText3D);
  ASSERT_EQ(texts.size(), 3u);
  // The blank belongs to the value's text, so it widens the value's box and keeps the pair clear
  // of the digits.
  EXPECT_EQ(Visible(texts[0]), "10 ");
  EXPECT_EQ(Visible(texts[1]), "+0.2");
  EXPECT_EQ(Visible(texts[2]), "-0.1");
  // Both start at the main box's right edge: upper above its middle, lower below.
  const double rightX = texts[0].points[1].x;
  // Corners 1 and 3 are the lower and upper right ones, so this is the middle of the box's right
  // edge.
  const double middleY = (texts[0].points[1].y + texts[0].points[3].y) / 2.0;
  EXPECT_NEAR(texts[1].points[0].x, rightX, 1e-9);
  EXPECT_NEAR(texts[2].points[0].x, rightX, 1e-9);
  // The upper text's bottom edge lies above the middle and the lower text's top edge below it, so
  // the two boxes cannot overlap.
  EXPECT_GT(texts[1].points[0].y, middleY);
  EXPECT_LT(texts[2].points[2].y, middleY);
}

}  // namespace
