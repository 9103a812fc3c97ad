/*
 * Checks the arrow and point mark drawers through the calls a recording device context receives,
 * and again with a null context, where the same functions add entities to the view's document
 * instead. Both drawers take one point list whose last two points serve only to give a size, their
 * distance apart; the points before them are the shaft, or the single position of a mark. The
 * drawing tests turn expected world points into pixels and allow one pixel of rounding, while the
 * exploding tests read the stored entities back in world units to 1e-9. Mirror targets and their
 * offset are passed through the shared state, not as arguments.
 */
#include "view/draw/arrows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "patternfixture.h"

namespace {

using patterntest::DrawFixture;
using patterntest::ExpectOnCircle;
using patterntest::Pt;

class ArrowDraw : public DrawFixture {
 protected:
  ArrowDraw() { SetScale(2.0); }

  // A shaft from (0, 0) to (50, 0) and a head of size 10.
  int DrawFlatArrow(platform::DeviceContext* target, int style, double size = 10.0) {
    // The size is the distance between the last two points, so they can sit anywhere; here they
    // overlap the shaft without being part of it.
    return DrawArrow(target, &view, Load({Pt(0, 0), Pt(50, 0), Pt(0, 0), Pt(size, 0)}), 4, style);
  }

  // Compares after Distinct, since a drawn polyline may repeat its inner joints. The count is
  // asserted first, which leaves the helper before points[i] could run past the end.
  void ExpectClientPoints(const platform::DcCall& call, std::initializer_list<PointRecord> world) {
    const auto points = patterntest::Distinct(call);
    ASSERT_EQ(points.size(), world.size()) << call.name;
    std::size_t i = 0;
    for (const PointRecord& w : world) {
      const platform::IntPoint want = Client(w);
      EXPECT_NEAR(points[i].x, want.x, 1) << call.name << " point " << i;
      EXPECT_NEAR(points[i].y, want.y, 1) << call.name << " point " << i;
      ++i;
    }
  }
};

TEST_F(ArrowDraw, TriangleHeadsByStyle) {
  struct Case {
    int style;
    const char* call;
    double back;
    double half;
    bool closed;
  };
  // For a size of 10, plain heads reach 10 back and 2 to each side, slender ones 15 back and 1.5
  // to each side, and wide ones 10 back and 10 * tan(30 degrees) = 5.7735 to each side.
  const Case cases[] = {
      {kArrowOpen, "Polyline", 10, 2, false},       {kArrowFilled, "Polygon", 10, 2, false},
      {kArrowSlenderFilled, "Polygon", 15, 1.5, false}, {kArrowOutline, "Polyline", 10, 2, true},
      {kArrowSlenderOutline, "Polyline", 15, 1.5, true}, {kArrowWideOpen, "Polyline", 10, 5.7735, false},
      {kArrowWideFilled, "Polygon", 10, 5.7735, false},  {kArrowWideOutline, "Polyline", 10, 5.7735, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    dc.Clear();
    EXPECT_EQ(DrawFlatArrow(&dc, c.style), 1);
    const auto polylines = dc.CallsNamed("Polyline");
    ASSERT_GE(polylines.size(), 1u);
    ExpectClientPoints(polylines[0], {Pt(0, 0), Pt(50, 0)});
    const auto heads = dc.CallsNamed(c.call);
    // The shaft is itself a Polyline, so an outlined head makes two of them, while a filled head
    // is the only Polygon. The head comes after the shaft, hence heads.back() below.
    ASSERT_EQ(heads.size(), std::string(c.call) == "Polyline" ? 2u : 1u);
    const PointRecord barb1 = Pt(50 - c.back, c.half);
    const PointRecord barb2 = Pt(50 - c.back, -c.half);
    if (c.closed) {
      // An outline has to return to its first barb to look closed. A Polygon closes itself, so
      // filled heads expect just three points like the open ones.
      ExpectClientPoints(heads.back(), {barb1, Pt(50, 0), barb2, barb1});
    } else {
      ExpectClientPoints(heads.back(), {barb1, Pt(50, 0), barb2});
    }
  }
}

TEST_F(ArrowDraw, WideOpenArrowSpansSixtyDegrees) {
  // At 8 pixels a unit the head is 80 pixels long, enough for whole-pixel ends to give the angle
  // within half a degree; at the fixture's scale of 2 rounding alone could exceed that.
  SetScale(8.0);
  EXPECT_EQ(DrawFlatArrow(&dc, kArrowWideOpen), 1);
  const auto head = dc.CallsNamed("Polyline").at(1);
  const double dx = head.points[1].x - head.points[0].x;
  const double dy = head.points[1].y - head.points[0].y;
  // This is the angle between one barb and the shaft, half of the full opening of 60 degrees.
  EXPECT_NEAR(std::atan2(std::fabs(dy), std::fabs(dx)) * 180 / 3.1415926535898, 30.0, 0.5);
}

TEST_F(ArrowDraw, TickAndCircles) {
  EXPECT_EQ(DrawFlatArrow(&dc, kArrowTick), 1);
  // The tick is a 45 degree stroke centred on the tip, size / 2 = 5 to each side, so its ends lie
  // 5 / sqrt(2) = 3.54 away along both axes.
  const double r = 5 / std::sqrt(2.0);
  ExpectClientPoints(dc.CallsNamed("Polyline").at(1), {Pt(50 - r, -r), Pt(50 + r, r)});

  dc.Clear();
  EXPECT_EQ(DrawFlatArrow(&dc, kArrowCircle), 1);
  EXPECT_EQ(dc.CountOf("Polygon"), 0);
  const auto outline = dc.CallsNamed("Polyline").at(1);
  // Two half-turns of 12 steps make 24 segments, and the repeated start gives the 25th point.
  EXPECT_EQ(patterntest::Distinct(outline).size(), 25u);  // 12 steps a half-turn
  // The radius is a quarter of the size, 10 / 4 = 2.5 units, times 2 pixels a unit.
  ExpectOnCircle(outline, Client(Pt(50, 0)), 2.5 * 2);

  dc.Clear();
  EXPECT_EQ(DrawFlatArrow(&dc, kArrowDot), 1);
  ASSERT_EQ(dc.CountOf("Polygon"), 1);
  const auto dot = dc.CallsNamed("Polygon")[0];
  // A filled dot is stepped more finely than the outline: 2 * 18 segments plus the closing point.
  EXPECT_EQ(dot.points.size(), 37u);  // 18 steps a half-turn
  ExpectOnCircle(dot, Client(Pt(50, 0)), 2.5 * 2);
}

TEST_F(ArrowDraw, ShaftOnlyStylesAndDegenerateInput) {
  // Style numbers without a head, such as 13 and -2, still draw the shaft and report success.
  for (int style : {int{kArrowNone}, int{kArrowShaftOnly}, 13, -2}) {
    dc.Clear();
    EXPECT_EQ(DrawFlatArrow(&dc, style), 1) << style;
    EXPECT_EQ(dc.CountOf("Polyline"), 1) << style;
    EXPECT_EQ(dc.CountOf("Polygon"), 0) << style;
  }
  // Head size points that coincide: no head.
  dc.Clear();
  // Size points 0.005 apart count as coinciding, so there is no length to build a head from; the
  // shaft is unaffected.
  EXPECT_EQ(DrawFlatArrow(&dc, kArrowFilled, 0.005), 1);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
  EXPECT_EQ(dc.CountOf("Polygon"), 0);
  // Too few points: nothing at all.
  dc.Clear();
  // With the two size points taken off, three points leave a shaft of one point, which has no
  // direction. DrawArrowHead gets its size as an argument but needs two points for the same
  // reason.
  EXPECT_EQ(DrawArrow(&dc, &view, Load({Pt(0, 0), Pt(50, 0), Pt(0, 0)}), 3, kArrowOpen), 0);
  EXPECT_EQ(DrawArrowHead(ProgramDrawContext(), &dc, &view, Load({Pt(0, 0)}), 1, kArrowOpen, 10), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(ArrowDraw, HeadFollowsTheLastSegment) {
  EXPECT_EQ(DrawArrow(&dc, &view, Load({Pt(0, 0), Pt(50, 0), Pt(50, 50), Pt(0, 0), Pt(10, 0)}), 5, kArrowOpen), 1);
  const auto calls = dc.CallsNamed("Polyline");
  ASSERT_EQ(calls.size(), 2u);
  // The last segment runs up along +y, so the barbs lie 10 below the tip and 2 to either side; the
  // one on the left of the direction comes first, as it does for the flat arrow.
  ExpectClientPoints(calls[1], {Pt(48, 40), Pt(50, 50), Pt(52, 40)});
}

TEST_F(ArrowDraw, FilledHeadAlsoGoesToTheBackBuffer) {
  platform::RecordingDC back(kSize, kSize);
  State().backBufferDC = &back;
  State().originX = 10;
  State().originY = -4;
  EXPECT_EQ(DrawFlatArrow(&dc, kArrowFilled), 1);
  ASSERT_EQ(dc.CountOf("Polygon"), 1);
  ASSERT_EQ(back.CountOf("Polygon"), 1);
  const auto front = dc.CallsNamed("Polygon")[0].points;
  const auto mirrored = back.CallsNamed("Polygon")[0].points;
  ASSERT_EQ(front.size(), mirrored.size());
  for (std::size_t i = 0; i < front.size(); ++i) {
    // Mirrored pixels are the front pixels minus the origin (10, -4), so x drops by 10 and y grows
    // by 4.
    EXPECT_EQ(mirrored[i].x, front[i].x - 10);
    EXPECT_EQ(mirrored[i].y, front[i].y + 4);
  }
}

// NOT XOR is its own inverse: a pixel painted twice with the same colour gets its old value back.
// The image is restored only if both draws touch the same pixels equally often, for pen and brush
// alike.
TEST_F(ArrowDraw, EveryStyleDrawnTwiceInNotXorLeavesTheImage) {
  platform::Image image(kSize, kSize);
  image.Fill(0xFFFFFFFF);
  platform::ImageDC target(&image);
  target.SetROP2(platform::kR2NotXorPen);
  target.SelectPen(platform::SolidPen(0x0000FF));
  target.SelectBrush(platform::SolidBrush(0x00FF00));
  const platform::Image before = image;
  for (int style = 1; style <= 12; ++style) {
    DrawFlatArrow(&target, style);
    DrawFlatArrow(&target, style);
    EXPECT_EQ(image, before) << style;
  }
}

class ArrowExplode : public DrawFixture {
 protected:
  // A current line type other than 0 shows that the exploded parts do not pick it up: the tests
  // below expect line type 0.
  ArrowExplode() { scoped.app.m_byLineType = 5; }

  std::vector<PointRecord> PointsOf(int entity) {
    // GetEntityPoints is given no capacity, so the buffer has to be large enough beforehand and is
    // cut to the returned count afterwards.
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
};

TEST_F(ArrowExplode, FilledTriangleBecomesClosedOutline) {
  // With a null target the shaft becomes entity 0 and the head entity 1. The filled style is
  // stored as a plain outline whose fourth point repeats the first.
  EXPECT_EQ(DrawArrow(nullptr, &view, Load({Pt(0, 0), Pt(50, 0), Pt(0, 0), Pt(10, 0)}), 4, kArrowFilled), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  for (int e = 0; e < 2; ++e) {
    EXPECT_EQ(doc.GetEntityType(e), kEntVector);
    EXPECT_EQ(doc.GetEntityLineType(e), 0);
  }
  EXPECT_EQ(doc.GetEntityPointCount(0), 2);
  const auto head = PointsOf(1);
  ASSERT_EQ(head.size(), 4u);
  EXPECT_POINT_NEAR(head[0], 40, 2, 0, 1e-9);
  EXPECT_POINT_NEAR(head[1], 50, 0, 0, 1e-9);
  EXPECT_POINT_NEAR(head[2], 40, -2, 0, 1e-9);
  EXPECT_POINT_NEAR(head[3], 40, 2, 0, 1e-9);
}

TEST_F(ArrowExplode, HeadLiesInTheShaftsPlane) {
  // A shaft in the plane y = 0, ending along +x.
  EXPECT_EQ(DrawArrow(nullptr, &view,
                      Load({Pt(0, 0, 0), Pt(20, 0, 20), Pt(50, 0, 20), Pt(0, 0, 0), Pt(10, 0, 0)}), 5,
                      kArrowOpen),
            1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(doc.GetEntityPointCount(0), 3);
  const auto head = PointsOf(1);
  ASSERT_EQ(head.size(), 3u);
  EXPECT_POINT_NEAR(head[1], 50, 0, 20, 1e-9);
  // The barbs spread within the plane the shaft's bends define, here along z instead of y.
  for (const PointRecord& p : head) EXPECT_NEAR(p.y, 0.0, 1e-9);
  EXPECT_NEAR(head[0].x, 40, 1e-9);
  // Which barb comes first is left open: one lies at z = 22 and the other at z = 18, adding up to
  // 40.
  EXPECT_NEAR(std::fabs(head[0].z - 20), 2, 1e-9);
  EXPECT_NEAR(head[0].z + head[2].z, 40, 1e-9);
}

TEST_F(ArrowExplode, DotBecomesCircleEntity) {
  for (int style : {kArrowDot, kArrowCircle}) {
    // Emptying the document for each style keeps the shaft at index 0 and the circle at index 1.
    doc.ResetDocument();
    EXPECT_EQ(DrawArrow(nullptr, &view, Load({Pt(0, 0), Pt(50, 0), Pt(0, 0), Pt(10, 0)}), 4, style), 1);
    ASSERT_EQ(doc.GetEntityCount(), 2) << style;
    EXPECT_EQ(doc.GetEntityType(1), kEntCircleArc);
    EXPECT_EQ(doc.GetEntityLineType(1), 0);
    const auto circle = PointsOf(1);
    ASSERT_GE(circle.size(), 2u);
    EXPECT_POINT_NEAR(circle[0], 50, 0, 0, 1e-9);
    // A circle entity holds its centre and a point on the rim, so their distance is the radius;
    // filled and outlined styles give the same entity.
    EXPECT_NEAR(patterntest::Distance(circle[0], circle[1]), 2.5, 1e-9);
  }
}

TEST_F(ArrowExplode, NeedsADocument) {
  // Without a document there is nowhere to add to.
  CHALVView lonely;
  EXPECT_EQ(DrawArrow(nullptr, &lonely, Load({Pt(0, 0), Pt(50, 0), Pt(0, 0), Pt(10, 0)}), 4, kArrowOpen), 0);
}

class PointMarkDraw : public DrawFixture {};

TEST_F(PointMarkDraw, SizeInDrawingUnitsGivesPixels) {
  SetScale(2.0);
  // The distance of 20 is taken as pixels whatever the scale: arms of 20 / 2 = 10, and a half side
  // and radius of 0.3 * 20 = 6.
  EXPECT_EQ(DrawPointMark(&dc, &view, Load({Pt(10, 10), Pt(0, 0), Pt(20, 0)}), 3, kMarkCrossSquareCircle), 1);
  const platform::IntPoint v = Client(Pt(10, 10));
  const auto lines = dc.CallsNamed("Polyline");
  ASSERT_EQ(lines.size(), 4u);  // two arms, the square, the circle
  auto near = [](platform::IntPoint p, int x, int y) {
    EXPECT_NEAR(p.x, x, 1);
    EXPECT_NEAR(p.y, y, 1);
  };
  near(lines[0].points[0], v.x - 10, v.y);
  near(lines[0].points[1], v.x + 10, v.y);
  near(lines[1].points[0], v.x, v.y + 10);
  near(lines[1].points[1], v.x, v.y - 10);
  ASSERT_EQ(patterntest::Distinct(lines[2]).size(), 5u);
  for (const auto& p : lines[2].points) {
    EXPECT_NEAR(std::abs(p.x - v.x), 6, 1);
    EXPECT_NEAR(std::abs(p.y - v.y), 6, 1);
  }
  ExpectOnCircle(lines[3], v, 6);
}

TEST_F(PointMarkDraw, StylesChooseTheParts) {
  struct Case {
    int style;
    int polylines;
  };
  // The two arms are drawn for each of these styles; 2 and 3 add one part, 4 adds both, and the
  // unknown 9 falls back to the bare cross.
  for (const Case c : {Case{1, 2}, Case{2, 3}, Case{3, 3}, Case{4, 4}, Case{9, 2}}) {
    dc.Clear();
    EXPECT_EQ(DrawPointMark(&dc, &view, Load({Pt(0, 0), Pt(0, 0), Pt(20, 0)}), 3, c.style), 1);
    EXPECT_EQ(dc.CountOf("Polyline"), c.polylines) << c.style;
  }
  // One position and two size points are the minimum.
  EXPECT_EQ(DrawPointMark(&dc, &view, Load({Pt(0, 0), Pt(0, 0)}), 2, 1), 0);
}

TEST_F(PointMarkDraw, StaysUprightInAPerspectiveView) {
  doc.m_n2DDrawing = 0;
  view.InitialiseViewParameters();  // a 3-D view at an angle
  EXPECT_EQ(DrawPointMark(&dc, &view, Load({Pt(5, 7, 3), Pt(0, 0), Pt(30, 0)}), 3, kMarkCrossSquare), 1);
  const auto lines = dc.CallsNamed("Polyline");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0].points[0].y, lines[0].points[1].y, 1);
  EXPECT_NEAR(lines[1].points[0].x, lines[1].points[1].x, 1);
  // Guards the two checks above, which a mark shrunk to a point would also pass.
  EXPECT_GT(std::abs(lines[0].points[0].x - lines[0].points[1].x), 4);
}

TEST_F(PointMarkDraw, ExplodeAddsCrossSquareAndCircle) {
  SetScale(2.0);
  EXPECT_EQ(DrawPointMark(nullptr, &view, Load({Pt(10, 10), Pt(0, 0), Pt(20, 0)}), 3, kMarkCrossSquareCircle), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);
  EXPECT_EQ(doc.GetEntityType(0), kEntVector);
  EXPECT_EQ(doc.GetEntityPointCount(0), 2);
  EXPECT_EQ(doc.GetEntityType(1), kEntVector);
  EXPECT_EQ(doc.GetEntityType(2), kEntVector);
  EXPECT_EQ(doc.GetEntityPointCount(2), 5);
  EXPECT_EQ(doc.GetEntityType(3), kEntCircleArc);
  // In world units: arms of 5, half side and radius 3 at 2 pixels a unit.
  PointRecord a{}, b{};
  doc.GetEntityPoint(0, 0, a);
  doc.GetEntityPoint(0, 1, b);
  // The mark keeps its size on screen when exploded, so its world size depends on the view: 20
  // pixels at 2 pixels a unit are 10 units from end to end.
  EXPECT_NEAR(patterntest::Distance(a, b), 10.0, 1e-9);
  doc.GetEntityPoint(3, 0, a);
  doc.GetEntityPoint(3, 1, b);
  EXPECT_POINT_NEAR(a, 10, 10, 0, 1e-9);
  EXPECT_NEAR(patterntest::Distance(a, b), 3.0, 1e-9);
}

}  // namespace
