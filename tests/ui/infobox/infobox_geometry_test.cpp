// The Info box panels of measured entities and whole objects: a point
// mark's style, size and place; a hatch's ring, angle and scale; a plane's
// corners kept on its plane and its Smooth switch; a circle's and an
// ellipse's radii and span; an arrow's shaft; a symbol's and a bitmap's
// size; a group's scale and name; the Multiple panel's buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/commandroads.h"
#include "document/selectionsummary.h"
#include "infoboxfixture.h"
#include "platform/system/stringtable.h"
#include "ui/infobox/curvepanels.h"
#include "ui/infobox/objectpanels.h"
#include "ui/infobox/pointpanels.h"

namespace {

using infoboxtest::P;

// The same three field ids serve several panels, so what a typed number means depends on the panel
// that is open. It is a coordinate for a point mark, a hatch or a plane, a scale factor for a
// symbol or a group, and a width for a bitmap.
constexpr int kFieldX = 3058;
constexpr int kFieldY = 3059;
constexpr int kFieldZ = 3060;
constexpr int kPointList = 3450;
constexpr int kMarkStyle = 3163;
constexpr int kMarkSize = 3165;
constexpr int kRadius = 3064;
constexpr int kSpan = 3066;
constexpr int kFirstRadius = 3177;
constexpr int kHatchScale = 3184;
constexpr int kHatchAngle = 3186;
constexpr int kSmooth = 2948;
constexpr int kObjectName = 3508;
constexpr double kTolerance = 1e-9;

class InfoBoxGeometry : public infoboxtest::InfoBoxTest {
 protected:
  // Reads the whole record, changes one field and puts it back, so the rest of the entity stays as
  // it was. The history is cleared last, so that a later StepTaken() answers for the panel's edit
  // and not for this setup. The line type is narrowed to eight signed bits.
  void SetStyle(std::int32_t e, int lineType) {
    EntityRecord r = Record(e);
    r.lineType = static_cast<std::int8_t>(lineType);
    doc.PutEntityRecord(e, r);
    ClearUndoHistory(doc);
  }
};

TEST_F(InfoBoxGeometry, APointMarkShowsItsSpaceSizeAndChangesOnlyWhatWasTyped) {
  // Point 0 is the mark's place. The size is the distance between points 1 and 2, here from (1, 1,
  // 0) to (1, 3, 2), which is sqrt(0 + 4 + 4) = sqrt(8).
  const std::int32_t mark = Add(kEntPointMark, {P(1, 1, 0), P(1, 1, 0), P(1, 3, 2)});
  SetStyle(mark, 2);
  Select({mark});
  auto* panel = ExpandAs<CPointMarkInfoPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_NEAR(panel->Size(), std::sqrt(8.0), kTolerance);
  // The list counts from 0 and the stored line type from 1: type 2 shows as entry 1, and choosing
  // entry 3 below stores 4.
  EXPECT_EQ(Window().GetCurSel(kMarkStyle), 1);

  // The style it has already: no undo step.
  Choose(kMarkStyle, 1);
  EXPECT_FALSE(StepTaken());
  Choose(kMarkStyle, 3);
  EXPECT_EQ(Record(mark).lineType, 4);
  EXPECT_TRUE(StepTaken());

  // The size lays the last point along x from the one before it.
  Type(kMarkSize, "5");
  std::vector<PointRecord> p = Points(mark);
  // Point 1 is at (1, 1, 0), so size 5 puts point 2 at x 1 + 5 = 6. The old offset in y and z is
  // dropped, not scaled.
  EXPECT_DOUBLE_EQ(p[2].x, 6.0);
  EXPECT_DOUBLE_EQ(p[2].y, 1.0);
  EXPECT_DOUBLE_EQ(p[2].z, 0.0);
  EXPECT_TRUE(StepTaken());

  // The place moves point 0 alone.
  Type(kFieldX, "4");
  p = Points(mark);
  EXPECT_DOUBLE_EQ(p[0].x, 4.0);
  // Point 1 carries the size and not the place, so it stays at x 1.
  EXPECT_DOUBLE_EQ(p[1].x, 1.0);
  EXPECT_TRUE(StepTaken());
  Type(kFieldX, "4");
  // The step taken by the first 4 has already been asked for, so this holds only when the second,
  // equal value adds none.
  EXPECT_FALSE(StepTaken());
}

class InfoBoxHatch : public InfoBoxGeometry {
 protected:
  // A 4 x 4 square with its pattern running at `degrees` from point 0.
  std::int32_t AddHatch(double degrees) {
    // The ring starts at the origin, so the cosine and sine are themselves the last point, one
    // unit away from point 0. A test that moves point 0 has to add the new place to them.
    const double a = degrees * M_PI / 180.0;
    const std::int32_t e = Add(kEntHatch, {P(0, 0), P(4, 0), P(4, 4), P(0, 4), P(0, 0), P(std::cos(a), std::sin(a))},
                               "LINES0");
    // A known scale of 1 gives the threshold test its starting value. The history is cleared after
    // it, so building the hatch leaves no step behind.
    doc.SetEntityLineScale(e, 1.0);
    ClearUndoHistory(doc);
    return e;
  }
};

// Six points are stored: four corners, the closing copy of the first at index 4, and the direction
// point at index 5. Moving the first corner has to carry both of the others, or the ring would
// open and the pattern would turn.
TEST_F(InfoBoxHatch, MovingTheFirstPointMovesTheClosingPointAndKeepsTheDirectionPointAtOne) {
  const std::int32_t hatch = AddHatch(30.0);
  Select({hatch});
  auto* panel = ExpandAs<CHatchInfoPanel>();
  ASSERT_NE(panel, nullptr);
  // The direction point is not listed.
  EXPECT_EQ(Window().ListViewItemCount(kPointList), 5);
  Choose(kPointList, 0);
  Type(kFieldX, "2");
  const std::vector<PointRecord> p = Points(hatch);
  EXPECT_DOUBLE_EQ(p[0].x, 2.0);
  EXPECT_DOUBLE_EQ(p[4].x, 2.0);
  // Point 0 went from x 0 to x 2, so the direction point goes from cos 30 = 0.866 to 2.866, while
  // its y stays at sin 30 = 0.5. Distance and angle from point 0 are both unchanged.
  EXPECT_NEAR(p[5].x, 2.0 + std::cos(M_PI / 6), kTolerance);
  EXPECT_NEAR(p[5].y, std::sin(M_PI / 6), kTolerance);
  EXPECT_TRUE(StepTaken());

  // A middle corner moves alone.
  Choose(kPointList, 2);
  Type(kFieldY, "7");
  EXPECT_DOUBLE_EQ(Points(hatch)[2].y, 7.0);
  // Point 0 keeps the x 2 of the earlier edit, so an inner corner does not pull the start of the
  // ring along.
  EXPECT_DOUBLE_EQ(Points(hatch)[0].x, 2.0);
}

TEST_F(InfoBoxHatch, GeographicAnglesShowNinetyMinusTheDirectionAndWriteItBack) {
  // The setting is turned on before the panel opens, so the angle is converted from its first
  // showing.
  app().m_nGeographicAngle = 1;
  const std::int32_t hatch = AddHatch(30.0);
  Select({hatch});
  auto* panel = ExpandAs<CHatchInfoPanel>();
  ASSERT_NE(panel, nullptr);
  // The stored direction is 30 degrees, shown as 90 - 30 = 60. Typing 45 goes back through the
  // same subtraction, 90 - 45 = 45, and the direction point lands at the cosine and sine of 45
  // degrees, still one unit from point 0.
  EXPECT_NEAR(panel->Angle(), 60.0, 1e-6);
  Type(kHatchAngle, "45");
  const std::vector<PointRecord> p = Points(hatch);
  EXPECT_NEAR(p[5].x, std::cos(M_PI / 4), kTolerance);
  EXPECT_NEAR(p[5].y, std::sin(M_PI / 4), kTolerance);
  EXPECT_TRUE(StepTaken());
}

TEST_F(InfoBoxHatch, AScaleChangeBelowTheThresholdWritesNothing) {
  const std::int32_t hatch = AddHatch(0.0);
  Select({hatch});
  ASSERT_NE(ExpandAs<CHatchInfoPanel>(), nullptr);
  // The change is 0.00005, too small to count as an edit, so the record keeps exactly 1 and no
  // step is made. The change to 2.5 below is well over the limit and goes through.
  Type(kHatchScale, "1.00005");
  EXPECT_FALSE(StepTaken());
  EXPECT_FLOAT_EQ(Record(hatch).lineScale, 1.0f);
  Type(kHatchScale, "2.5");
  EXPECT_FLOAT_EQ(Record(hatch).lineScale, 2.5f);
  EXPECT_TRUE(StepTaken());
}

// MovePlaneCorner works on a plain vector of points, so this needs neither a document nor a
// window. It edits the ring in place and returns whether the corner index was accepted.
TEST(MovePlaneCorner, ACornerFallsBackOntoThePlaneOfTheOthers) {
  struct Case {
    const char* name;
    std::vector<PointRecord> ring;
    int corner;
    PointRecord moved;
    bool accepted;
    std::vector<PointRecord> expected;
  };
  // Both rings are closed, the last point repeating the first, so the square has five points with
  // valid indices 0 to 4.
  const std::vector<PointRecord> square = {P(0, 0), P(4, 0), P(4, 4), P(0, 4), P(0, 0)};
  // Three corners always lie in some plane, so lifting one of them cannot break flatness. That is
  // why the triangle keeps its typed z of 3, while the square's corner, held by three others,
  // drops from (5, 6, 3) to (5, 6, 0).
  const std::vector<PointRecord> triangle = {P(0, 0), P(4, 0), P(0, 4), P(0, 0)};
  // Indices 0 and 4 of the square name the same corner, and either one must move both ends so the
  // ring stays closed. The two refused indices, 5 and -1, expect the ring back untouched.
  const std::vector<Case> cases = {
      {"a square's corner lifted stays in z 0", square, 2, P(5, 6, 3), true,
       {P(0, 0), P(4, 0), P(5, 6), P(0, 4), P(0, 0)}},
      {"the first corner moves the closing one with it", square, 0, P(-1, -1, 2), true,
       {P(-1, -1), P(4, 0), P(4, 4), P(0, 4), P(-1, -1)}},
      {"the closing point is the first corner", square, 4, P(-1, 0, 0), true,
       {P(-1, 0), P(4, 0), P(4, 4), P(0, 4), P(-1, 0)}},
      {"a triangle may leave its plane", triangle, 1, P(4, 0, 3), true, {P(0, 0), P(4, 0, 3), P(0, 4), P(0, 0)}},
      {"a corner outside the ring", square, 5, P(9, 9), false, square},
      {"a corner below the ring", square, -1, P(9, 9), false, square},
  };
  for (const Case& c : cases) {
    // The function changes what it is given, so each case works on a copy and cannot spoil the
    // shared square.
    std::vector<PointRecord> ring = c.ring;
    EXPECT_EQ(MovePlaneCorner(ring, c.corner, c.moved), c.accepted) << c.name;
    // Has to hold before the loop, which uses one index for both vectors.
    ASSERT_EQ(ring.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      EXPECT_NEAR(ring[i].x, c.expected[i].x, 1e-9) << c.name << " point " << i;
      EXPECT_NEAR(ring[i].y, c.expected[i].y, 1e-9) << c.name << " point " << i;
      EXPECT_NEAR(ring[i].z, c.expected[i].z, 1e-9) << c.name << " point " << i;
    }
  }
}

TEST_F(InfoBoxGeometry, APlaneCornerTypedOutOfItsPlaneIsShownOnItAndSmoothIsOneStep) {
  // A pentagon: the corner moved out of z 0 falls back onto it.
  const std::int32_t plane = Add(kEntPlane, {P(0, 0), P(4, 0), P(5, 3), P(2, 5), P(-1, 3), P(0, 0)});
  // The fill of five distinct corners leaves four to fix the plane when one is edited, so the
  // flatness rule applies here, unlike for a triangle.
  Select({plane});
  auto* panel = ExpandAs<CPlaneInfoPanel>();
  ASSERT_NE(panel, nullptr);
  Choose(kPointList, 2);
  Type(kFieldZ, "-4");
  EXPECT_NEAR(Points(plane)[2].z, 0.0, 1e-9);
  // The panel shows the z that was stored, not the -4 that was typed. The x edit after it stays in
  // the plane and is kept as typed.
  EXPECT_NEAR(panel->PointZ(), 0.0, 1e-9);
  Type(kFieldX, "6");
  EXPECT_NEAR(Points(plane)[2].x, 6.0, 1e-9);
  // The corner edits may not count towards the single step expected from the Smooth switch below.
  ClearUndoHistory(doc);

  // The control's own text tells the two states apart, so the test compares it before and after
  // instead of naming either wording.
  const std::string before = Shown(kSmooth);
  Notify(kSmooth, 0);
  EXPECT_NE(Shown(kSmooth), before);
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  doc.Undo();
  // Undo puts the surface back to not smoothed, so the two clicks that follow switch it on and off
  // again and end at the first text.
  EXPECT_EQ(doc.GetSelectionSmoothState(), 0);
  Notify(kSmooth, 0);
  Notify(kSmooth, 0);
  EXPECT_EQ(Shown(kSmooth), before);
}

TEST_F(InfoBoxGeometry, APlaneOfAnyPointCountOpensItsPanel) {
  // The point lists are an open triangle, a bare pair that spans no plane, and a ring whose start
  // is repeated twice at its end. None of them may stop the panel from opening or from taking an
  // edit.
  for (const std::vector<PointRecord>& points :
       {std::vector<PointRecord>{P(0, 0), P(1, 0), P(0, 1)}, std::vector<PointRecord>{P(0, 0), P(1, 0)},
        std::vector<PointRecord>{P(0, 0), P(2, 0), P(2, 1), P(1, 2), P(0, 1), P(0, 0), P(0, 0)}}) {
    const std::int32_t plane = Add(kEntPlane, points);
    Select({plane});
    auto* panel = ExpandAs<CPlaneInfoPanel>();
    ASSERT_NE(panel, nullptr) << points.size();
    EXPECT_EQ(Window().ListViewItemCount(kPointList), Record(plane).pointCount);
    // The last listed point is the one edited, which also checks that the list reaches the end of
    // the entity whatever its count.
    Choose(kPointList, Record(plane).pointCount - 1);
    Type(kFieldY, "0.5");
    EXPECT_NEAR(Points(plane).back().y, 0.5, 1e-9) << points.size();
  }
}

TEST_F(InfoBoxGeometry, ACircleTakesItsRadiusAndSpanAboutItsCentre) {
  // Point 0 is the centre, point 1 the start and point 2 the end. Start and end lie 2 to the right
  // of and 2 above (1, 1), which gives radius 2 and a span of 90 degrees.
  const std::int32_t arc = Add(kEntCircleArc, {P(1, 1), P(3, 1), P(1, 3), P(1, 1)});
  Select({arc});
  auto* panel = ExpandAs<CCircleArcInfoPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_NEAR(panel->Radius(), 2.0, kTolerance);
  EXPECT_NEAR(panel->Span(), 90.0, 1e-6);
  Type(kRadius, "4");
  std::vector<PointRecord> p = Points(arc);
  // With the centre kept at (1, 1), radius 4 moves the start to x 1 + 4 = 5 and the end to y 1 + 4
  // = 5, so the span is not disturbed.
  EXPECT_NEAR(p[1].x, 5.0, kTolerance);
  EXPECT_NEAR(p[2].y, 5.0, kTolerance);
  EXPECT_NEAR(p[0].x, 1.0, kTolerance);
  EXPECT_TRUE(StepTaken());
  Type(kSpan, "180");
  p = Points(arc);
  // A span of 180 leaves the start at (5, 1) and turns the end to the opposite side, x 1 - 4 = -3.
  // The looser tolerance allows for the trip through degrees and trigonometry.
  EXPECT_NEAR(p[2].x, -3.0, 1e-6);
  EXPECT_NEAR(p[2].y, 1.0, 1e-6);
  EXPECT_TRUE(StepTaken());
  // The centre moves every point with it.
  Type(3061, "11");
  p = Points(arc);
  EXPECT_NEAR(p[0].x, 11.0, kTolerance);
  // The centre moved by 10, so the start goes from 5 to 15 and the radius stays 4.
  EXPECT_NEAR(p[1].x, 15.0, kTolerance);
}

TEST_F(InfoBoxGeometry, AnEllipseArcSpanOfAFullTurnMakesItAWholeEllipse) {
  // Semi-axes 6 along x and 3 along y, from 0 to 90 degrees.
  const std::int32_t arc =
      Add(kEntEllipseArc, {P(0, 0), P(6, 0), P(0, 3), P(6, 0), P(0, 3), P(6, 0), P(0, 3)});
  Select({arc});
  auto* panel = ExpandAs<CEllipseArcInfoPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_NEAR(panel->FirstRadius(), 6.0, kTolerance);
  EXPECT_NEAR(panel->SecondRadius(), 3.0, kTolerance);
  Type(kFirstRadius, "12");
  std::vector<PointRecord> p = Points(arc);
  // Points 1 and 5 both lie on the first axis, so both go from 6 to 12. Point 2 lies on the second
  // axis and keeps y 3: one radius can change without the other.
  EXPECT_NEAR(p[5].x, 12.0, kTolerance);
  EXPECT_NEAR(p[1].x, 12.0, kTolerance);
  EXPECT_NEAR(p[2].y, 3.0, kTolerance);
  EXPECT_TRUE(StepTaken());
  Type(kSpan, "360");
  // A full turn changes the stored type and not just the end points. Both types use the same
  // panel, so the panel can stay open across the change.
  EXPECT_EQ(Record(arc).entityType, kEntEllipse);
  EXPECT_TRUE(StepTaken());
  // The refresh lets the panel read the new type before the span field is checked. A whole ellipse
  // has no span to edit, so the field is disabled.
  frame().RefreshInfoBox();
  EXPECT_FALSE(Window().IsDlgItemEnabled(kSpan));
}

TEST_F(InfoBoxGeometry, AnArrowListsItsShaftAndKeepsItsHead) {
  // Points 0 and 1 are the shaft from tail to tip, and points 2 and 3 are the two sides of the
  // head.
  const std::int32_t arrow = Add(kEntArrow, {P(0, 0), P(10, 0), P(9, 0.5), P(9, -0.5)});
  Select({arrow});
  auto* panel = ExpandAs<CArrowInfoPanel>();
  ASSERT_NE(panel, nullptr);
  // Four points are stored but only the two of the shaft are offered, so a head point cannot be
  // chosen from the list.
  EXPECT_EQ(Window().ListViewItemCount(kPointList), 2);
  EXPECT_NEAR(panel->HeadSize(), 1.0, kTolerance);
  Choose(kPointList, 0);
  Type(kFieldX, "-5");
  const std::vector<PointRecord> p = Points(arrow);
  EXPECT_DOUBLE_EQ(p[0].x, -5.0);
  // The tail moved from x 0 to -5, and the head points stay where they were beside the tip.
  EXPECT_DOUBLE_EQ(p[2].x, 9.0);
  EXPECT_DOUBLE_EQ(p[3].y, -0.5);
}

// The area read-outs: a closed outline's, a circle's and an ellipse's in
// drawing units squared; a line's is measured when its panel takes it and
// not again after an edit.
TEST_F(InfoBoxGeometry, TheAreaReadOutsShowTheEnclosedArea) {
  constexpr double kPi = 3.1415926535898;
  // One shown unit is two drawing units, so a shown area is the stored one divided by 4. The
  // square of side 8 holds 64 and shows 16.00.
  doc.m_dDrawingUnit = 2.0;
  const std::int32_t square = Add(kEntVector, {P(0, 0), P(8, 0), P(8, 8), P(0, 8), P(0, 0)});
  const std::int32_t circle = Add(kEntCircleArc, {P(0, 0), P(4, 0), P(4, 0), P(0, 0, 1)});
  const std::int32_t ellipse =
      Add(kEntEllipse, {P(0, 0), P(6, 0), P(6, 0), P(6, 0), P(0, 2), P(6, 0), P(0, 2)});
  struct Case {
    std::int32_t entity;
    int readOut;
    double area;
    double tolerance;
  };
  const std::vector<Case> cases = {
      {square, 7048, 16.0, 0.005},
      {circle, 7047, kPi * 4.0, 0.005},  // radius 2 drawing units
      {ellipse, 7046, kPi * 3.0, 0.05},  // semi-axes 3 and 1, expanded into points
  };
  for (const Case& c : cases) {
    Select({c.entity});
    ASSERT_NE(Expand(), nullptr) << c.entity;
    const std::string shown = Shown(c.readOut);
    // Must stop here on an empty text, because std::stod throws when there is no number to read.
    ASSERT_FALSE(shown.empty()) << c.entity;
    EXPECT_NEAR(std::stod(shown), c.area, c.tolerance) << c.entity << ": " << shown;
    // The point and two decimals make three characters: 16.00 has five, with the point at index 2,
    // and 5 - 2 = 3.
    EXPECT_EQ(shown.size() - shown.find('.'), 3u) << shown;
  }

  Select({square});
  ASSERT_NE(ExpandAs<CVectorInfoPanel>(), nullptr);
  Choose(kPointList, 2);
  // Typed in shown units, 8 is stored as 16, which makes the outline's true area 96 / 4 = 24. The
  // read-out still says 16.00, since neither the edit nor the refresh measures it again.
  Type(kFieldX, "8");  // a corner moved out: the outline grows
  frame().RefreshInfoBox();
  EXPECT_EQ(Shown(7048), "16.00") << "not measured again after the edit";
}

TEST_F(InfoBoxGeometry, ASymbolFactorScalesAboutItsBasePointOnceAndTheFieldReturnsToOne) {
  // The last point, (2, 1), is the base point and the four before it are the corners.
  const std::int32_t symbol = Add(kEntSymbol, {P(0, 0), P(10, 0), P(10, 5), P(0, 5), P(2, 1)}, "door.hvs");
  Select({symbol});
  ASSERT_NE(ExpandAs<CSymbolInfoPanel>(), nullptr);
  Type(kFieldY, "2");
  const std::vector<PointRecord> p = Points(symbol);
  // Each y becomes 1 + (y - 1) * 2, so 0 goes to -1 and 5 goes to 9, while the base stays at 1.
  // The factor belongs to y alone, so x keeps its 10.
  EXPECT_DOUBLE_EQ(p[0].y, -1.0);
  EXPECT_DOUBLE_EQ(p[2].y, 9.0);
  EXPECT_DOUBLE_EQ(p[4].y, 1.0);
  EXPECT_DOUBLE_EQ(p[2].x, 10.0);
  EXPECT_TRUE(StepTaken());
  // The field holds a factor and not a stored size. If it kept showing 2, leaving it later would
  // double the symbol again.
  EXPECT_DOUBLE_EQ(ShownNumber(kFieldY), 1.0);
  // Leaving the field at 1 scales nothing again.
  Notify(kFieldY, platform::kEnKillFocus);
  EXPECT_FALSE(StepTaken());
}

TEST_F(InfoBoxGeometry, ABitmapSizeIsLaidAlongTheAxesFromItsFirstCorner) {
  const std::int32_t bitmap = Add(kEntBitmap, {P(1, 1), P(9, 1), P(9, 7), P(1, 7)}, "photo.bmp");
  Select({bitmap});
  auto* panel = ExpandAs<CBitmapInfoPanel>();
  ASSERT_NE(panel, nullptr);
  // Width is the distance from corner 0 to corner 1, 9 - 1 = 8, and height is the one along the
  // other side, 7 - 1 = 6.
  EXPECT_NEAR(panel->Width(), 8.0, kTolerance);
  EXPECT_NEAR(panel->Height(), 6.0, kTolerance);
  Type(kFieldX, "4");
  const std::vector<PointRecord> p = Points(bitmap);
  // Width 4 puts both right-hand corners at x 1 + 4 = 5. Corner 2 keeps y 7, so the height is not
  // scaled along with the width.
  EXPECT_DOUBLE_EQ(p[1].x, 5.0);
  EXPECT_DOUBLE_EQ(p[2].x, 5.0);
  EXPECT_DOUBLE_EQ(p[2].y, 7.0);
  EXPECT_DOUBLE_EQ(p[3].x, 1.0);
  EXPECT_TRUE(StepTaken());
}

// Adds two lines that share a group number and selects both, so each test starts with the group
// panel ready to open.
class InfoBoxGroup : public InfoBoxGeometry {
 protected:
  void SetUp() override {
    InfoBoxGeometry::SetUp();
    // A skip in the base SetUp() only returns from that function, so without this check the lines
    // below would run on a fixture that was not set up.
    if (IsSkipped()) return;
    a = Add(kEntVector, {P(1, 0), P(3, 0)});
    b = Add(kEntVector, {P(1, 2), P(5, 2)});
    doc.SetEntityGroup(a, 5);
    doc.SetEntityGroup(b, 5);
    Select({a, b});
  }
  std::int32_t a = -1, b = -1;
};

TEST_F(InfoBoxGroup, AGroupScalesAboutItsFirstPointInOneStepAndTheFactorReturnsToOne) {
  ASSERT_NE(Expand(), nullptr);
  Type(kFieldX, "2");
  // The first point of a, (1, 0), stays fixed. Its end goes to 1 + (3 - 1) * 2 = 5 and the end of
  // b to 1 + (5 - 1) * 2 = 9. The start of b already has x 1 and does not move.
  EXPECT_DOUBLE_EQ(Points(a)[1].x, 5.0);
  EXPECT_DOUBLE_EQ(Points(b)[1].x, 9.0);
  EXPECT_DOUBLE_EQ(Points(b)[0].x, 1.0);
  EXPECT_DOUBLE_EQ(Points(b)[1].y, 2.0);
  EXPECT_DOUBLE_EQ(ShownNumber(kFieldX), 1.0);
  // One step takes both back.
  ASSERT_EQ(doc.m_nUndoSteps, 1);
  doc.Undo();
  EXPECT_DOUBLE_EQ(Points(a)[1].x, 3.0);
  EXPECT_DOUBLE_EQ(Points(b)[1].x, 5.0);
}

TEST_F(InfoBoxGroup, AScaleThatOverflowsAnyPointWritesNothing) {
  // The end of b is put so far out that 1e300 times 1e10 goes past the largest double, about
  // 1.8e308.
  PointRecord far = P(1e300, 2);
  doc.PutPoints(&far, 1, Record(b).firstPoint + 1, 1);
  ClearUndoHistory(doc);
  ASSERT_NE(Expand(), nullptr);
  Type(kFieldX, "1e10");
  // Line a alone would scale to finite values, yet it is left alone too. The whole group has to be
  // checked before its first point is written, or it would end up half scaled.
  EXPECT_DOUBLE_EQ(Points(a)[1].x, 3.0);
  EXPECT_DOUBLE_EQ(Points(b)[1].x, 1e300);
  EXPECT_FALSE(StepTaken());
}

TEST_F(InfoBoxGroup, ANewNameMarksTheDrawingModifiedAndSmoothWaitsForSurfaces) {
  ASSERT_NE(Expand(), nullptr);
  // Both members are lines, so there is no surface to smooth.
  EXPECT_FALSE(Window().IsDlgItemEnabled(kSmooth));
  EXPECT_FALSE(Window().IsDlgItemShown(4228));
  // The flag is cleared first, so that finding it set afterwards can only come from the rename.
  doc.SetModifiedFlag(false);
  Type(kObjectName, "Walls");
  EXPECT_EQ(SelectionObjectName(doc, Record(a)), "Walls");
  EXPECT_TRUE(doc.IsModified());
  // The same name again changes nothing.
  doc.SetModifiedFlag(false);
  Type(kObjectName, "Walls");
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(InfoBoxGeometry, TheMultiplePanelOffersTheButtonsOfWhatTheSelectionHolds) {
  // Two kinds of text and a line: the mix opens the Multiple panel, and the text button has to
  // count both kinds.
  const std::int32_t t1 = Add(kEntText3D, {P(0, 0), P(4, 0), P(0, 1), P(4, 1)}, "abc");
  const std::int32_t t2 = Add(kEntText2D, {P(0, 3), P(4, 3), P(0, 4), P(4, 4)}, "def");
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(1, 0)});
  frame().m_bShowToolTips = true;
  Select({t1, t2, line});
  ASSERT_NE(Expand(), nullptr);
  // The kind is stored together with other bits, so it is masked before it is compared.
  EXPECT_EQ(frame().m_nInfoPanelKind & kPanelKindMask, kPanelMultiple);
  EXPECT_TRUE(MultipleButtonApplies(doc, 3455));   // text
  EXPECT_FALSE(MultipleButtonApplies(doc, 3454));  // arrow
  EXPECT_FALSE(MultipleButtonApplies(doc, 3182));  // hatch
  for (const MultipleButton& button : MultiplePanelButtons()) {
    // Enabled takes two things: the selection holds something the button is for, and the button's
    // command has a road to run it. The expected value is worked out per button, so the table can
    // grow without a change here.
    EXPECT_EQ(Window().IsDlgItemEnabled(button.controlId),
              MultipleButtonApplies(doc, button.controlId) && HasCommandRoad(button.styleCommand))
        << button.controlId;
    EXPECT_EQ(Window().DlgItemToolTip(button.controlId), platform::ResString(button.tip, button.tipText))
        << button.controlId;
  }
  EXPECT_TRUE(Window().IsDlgItemEnabled(3084)) << "the colour button runs Color";

  // Two 2-D texts alone take the text button too.
  const std::int32_t t3 = Add(kEntText2D, {P(0, 6), P(4, 6), P(0, 7), P(4, 7)}, "ghi");
  Select({t2, t3});
  EXPECT_TRUE(MultipleButtonApplies(doc, 3455));
  frame().m_bShowToolTips = false;
  // The panel is expanded again after the switch is turned off, and its tips must then be empty.
  ASSERT_NE(Expand(), nullptr);
  EXPECT_EQ(Window().DlgItemToolTip(3455), "");
}

}  // namespace
