/*
 * Checks two kinds of marks laid over a drawing: small squares on an entity's points, and lines
 * along surface edges that are flagged hidden. Both are tested by storing entities, calling the
 * marker function and comparing its returned count with the recorded DC calls. Colours come from
 * the application settings, except for hidden edges, which have a fixed one, and erasing means
 * drawing the same marks again in the paper colour. The caller's pen and brush, and the shared
 * drawing state, have to come back unchanged.
 */
#include "view/draw/markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patternfixture.h"

namespace {

using patterntest::DrawFixture;
using patterntest::Pt;

// Adds to the drawing fixture a way to store an entity and get its index, and the two colours
// markers are made of. Both are read from the application settings at each call, so the tests do
// not depend on particular values.
class MarkerDraw : public DrawFixture {
 protected:
  int Add(unsigned type, std::initializer_list<PointRecord> pts) {
    const int count = static_cast<int>(pts.size());
    EXPECT_EQ(doc.AddEntity(type, Load(pts), count, std::string(), 0), 1);
    return doc.GetEntityCount() - 1;
  }
  platform::ColorRef Paper() const { return static_cast<platform::ColorRef>(scoped.app.m_crPaperColor); }
  platform::ColorRef Marker() const { return static_cast<platform::ColorRef>(scoped.app.m_crSelectPointColor); }
};

TEST_F(MarkerDraw, WhichPointsGetMarkers) {
  const int line = Add(kEntVector, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)});
  const int circle = Add(kEntCircleArc, {Pt(0, 0), Pt(10, 0), Pt(10, 0), Pt(0, 10)});
  const int arrow = Add(kEntArrow, {Pt(0, 0), Pt(20, 0), Pt(30, 5), Pt(0, 0), Pt(2, 0)});
  const int mark = Add(kEntPointMark, {Pt(5, 5), Pt(0, 0), Pt(4, 0)});
  const int text = Add(kEntText2D, {Pt(5, 5), Pt(15, 5), Pt(5, 10)});
  // Not each stored point gets a marker: the arc leaves out one of its four, the arrow two of its
  // five, the point mark keeps one of three, and the text has none.
  const std::pair<int, int> cases[] = {{line, 4}, {circle, 3}, {arrow, 3}, {mark, 1}, {text, 0}};
  for (auto [entity, markers] : cases) {
    dc.Clear();
    EXPECT_EQ(DrawEntityPointMarkers(&dc, &view, entity, kMarkersOutline), markers) << entity;
    EXPECT_EQ(dc.CountOf("Rectangle"), markers) << entity;
  }
  // There is no entity 99, and a bad index gives 0.
  EXPECT_EQ(DrawEntityPointMarkers(&dc, &view, 99, kMarkersOutline), 0);
}

TEST_F(MarkerDraw, MarkerIsAFiveByFiveSquareAroundThePoint) {
  SetScale(1.0);
  const int e = Add(kEntVector, {Pt(10.4, -20.7), Pt(-30, 40)});
  EXPECT_EQ(DrawEntityPointMarkers(&dc, &view, e, kMarkersOutline), 2);
  const auto rects = dc.CallsNamed("Rectangle");
  ASSERT_EQ(rects.size(), 2u);
  PointRecord v{};
  view.WorldToView(Pt(10.4, -20.7), v);
  // Rectangle leaves out its right and bottom edges, so -2 and +3 make five pixels. A view x of
  // 210.4 gives 208 and 213, covering columns 208 to 212 with the point's own column 210 in the
  // middle. Truncation comes after the offset is added.
  const std::vector<std::int64_t> want = {static_cast<int>(v.x - 2), static_cast<int>(v.y - 2),
                                          static_cast<int>(v.x + 3), static_cast<int>(v.y + 3)};
  EXPECT_EQ(rects[0].args, want);
  EXPECT_EQ(rects[0].pen.color, Marker());
  EXPECT_EQ(rects[0].brush.color, Paper());
  // The caller's pen and brush come back.
  EXPECT_EQ(dc.GetPen(), platform::Pen{});
  EXPECT_EQ(dc.GetBrush(), platform::Brush{});
}

TEST_F(MarkerDraw, ModesChooseColours) {
  const int e = Add(kEntVector, {Pt(0, 0), Pt(10, 0), Pt(20, 0)});
  // The middle point is selected (non-zero w).
  PointRecord selected = Pt(10, 0, 0, 1.0);
  // Points are addressed by their place in the whole document, so the entity's first point plus
  // one is its middle point.
  ASSERT_EQ(doc.PutPoints(&selected, 1, doc.GetEntityFirstPoint(e) + 1, 1), 1);

  // Selection shows in the fill alone; the outline has the marker colour either way. The outline
  // mode further down ignores selection and fills with paper.
  DrawEntityPointMarkers(&dc, &view, e, kMarkersSelection);
  auto rects = dc.CallsNamed("Rectangle");
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].brush.color, Paper());
  EXPECT_EQ(rects[1].brush.color, Marker());
  EXPECT_EQ(rects[2].brush.color, Paper());
  for (const auto& r : rects) EXPECT_EQ(r.pen.color, Marker());

  dc.Clear();
  DrawEntityPointMarkers(&dc, &view, e, kMarkersErase);
  for (const auto& r : dc.CallsNamed("Rectangle")) {
    EXPECT_EQ(r.pen.color, Paper());
    EXPECT_EQ(r.brush.color, Paper());
  }
  dc.Clear();
  DrawEntityPointMarkers(&dc, &view, e, kMarkersOutline);
  for (const auto& r : dc.CallsNamed("Rectangle")) EXPECT_EQ(r.brush.color, Paper());
}

TEST_F(MarkerDraw, PointsOutsideTheClientAreaGetNone) {
  SetScale(1.0);
  // Find the world x of client columns -1, 0, 400 and 401 along the centre row.
  const PointRecord origin = Pt(0, 0);
  const int x0 = Client(origin).x;
  // At scale 1 the world x of a column is the column less x0. Two markers are expected, for
  // columns 0 and 400: the right limit is inclusive, although the last column of a 400 wide area
  // is 399.
  const int e = Add(kEntVector, {Pt(-x0 - 1, 0), Pt(-x0, 0), Pt(kSize - x0, 0), Pt(kSize - x0 + 1, 0)});
  EXPECT_EQ(DrawEntityPointMarkers(&dc, &view, e, kMarkersOutline), 2);
}

TEST_F(MarkerDraw, NoMemoryDrawsNothing) {
  const int e = Add(kEntVector, {Pt(0, 0), Pt(10, 0)});
  // Starts failing allocations only once the entity is stored, so the marker call alone is
  // affected.
  platform::ScopedAllocFailure fail;
  EXPECT_EQ(DrawEntityPointMarkers(&dc, &view, e, kMarkersOutline), 0);
  EXPECT_EQ(dc.CountOf("Rectangle"), 0);
}

// Adds nothing; it only gives the edge tests a suite name of their own.
class HiddenEdgeDraw : public MarkerDraw {};

TEST_F(HiddenEdgeDraw, PlaneEdgesWithFlagOne) {
  // Closed ring of 5 points; the last point's flag is not considered.
  Add(kEntPlane, {Pt(0, 0, 0, 0, 1), Pt(20, 0, 0, 0, 0), Pt(20, 20, 0, 0, 1), Pt(0, 20, 0, 0, 2),
                  Pt(0, 0, 0, 0, 1)});
  Add(kEntVector, {Pt(0, 0, 0, 0, 1), Pt(5, 5, 0, 0, 1)});  // not a surface
  // A flag of 1 marks the edge from its point to the next one. The flags 1, 0, 1, 2 therefore give
  // the edges starting at (0, 0) and (20, 20); the 2 on the fourth point means nothing on a plane.
  EXPECT_EQ(DrawHiddenEdgeMarksInView(&dc, &view, 0), 2);
  const auto lines = dc.CallsNamed("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen.color, kHiddenEdgeMarkColor);
  EXPECT_EQ(lines[0].points.front(), Client(Pt(0, 0)));
  EXPECT_EQ(lines[1].points.front(), Client(Pt(20, 20)));
  EXPECT_EQ(dc.GetPen(), platform::Pen{});

  dc.Clear();
  EXPECT_EQ(DrawHiddenEdgeMarksInView(&dc, &view, 1), 2);
  EXPECT_EQ(dc.CallsNamed("Polyline")[0].pen.color, Paper());
}

TEST_F(HiddenEdgeDraw, GridEdgesAlongAndAcrossRows) {
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, Load({}), 3, std::string(), 0), 1);
  // Row 1: the segment from its first point hidden.
  Add(kEntGridRow, {Pt(0, 0, 0, 0, 1), Pt(10, 0), Pt(20, 0)});
  // Row 2: its second point hides the segment from row 1 (bit 1).
  Add(kEntGridRow, {Pt(0, 10), Pt(10, 10, 0, 0, 2), Pt(20, 10)});
  // Row 3: both bits on its first point.
  Add(kEntGridRow, {Pt(0, 20, 0, 0, 3), Pt(10, 20), Pt(20, 20, 0, 0, 1)});
  // Bit 0 marks the segment to the next point of the row, bit 1 the one to the same column of the
  // row before. Row 3's flag of 3 gives one of each, the row segment first. Its last point has bit
  // 0 set but no next point, so the total is 4 and not 5. Segments across rows run from the
  // earlier row to the later.
  EXPECT_EQ(DrawHiddenEdgeMarksInView(&dc, &view, 0), 4);
  const auto lines = dc.CallsNamed("Polyline");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].points.front(), Client(Pt(0, 0)));
  EXPECT_EQ(lines[0].points.back(), Client(Pt(10, 0)));
  EXPECT_EQ(lines[1].points.front(), Client(Pt(10, 0)));
  EXPECT_EQ(lines[1].points.back(), Client(Pt(10, 10)));
  EXPECT_EQ(lines[2].points.front(), Client(Pt(0, 20)));
  EXPECT_EQ(lines[2].points.back(), Client(Pt(10, 20)));
  EXPECT_EQ(lines[3].points.front(), Client(Pt(0, 10)));
  EXPECT_EQ(lines[3].points.back(), Client(Pt(0, 20)));
}

TEST_F(HiddenEdgeDraw, HiddenLayersAndLeftOutEntitiesAreSkippedBackBufferMirrored) {
  const int plane = Add(kEntPlane, {Pt(0, 0, 0, 0, 1), Pt(20, 0), Pt(20, 20), Pt(0, 0)});
  const int hidden = Add(kEntPlane, {Pt(50, 0, 0, 0, 1), Pt(70, 0), Pt(70, 20), Pt(50, 0)});
  const int leftOut = Add(kEntPlane, {Pt(90, 0, 0, 0, 1), Pt(99, 0), Pt(99, 20), Pt(90, 0)});
  // Each of the two reasons for skipping gets its own plane, so a result of 1 needs both to be
  // honoured.
  doc.SetEntityLayer(hidden, 7);
  doc.SetLayerStatus(7, 0);
  doc.OrEntityFlags(leftOut, kMarkNeverDrawn);
  (void)plane;

  platform::RecordingDC back(kSize, kSize);
  view.backBufferContext = &back;
  // Buffer coordinates are view coordinates minus this origin, so the copy lies 5 left and 6 up
  // from the direct line.
  view.backBufferOrigin = {5, 6};
  view.redrawStrips = false;
  EXPECT_EQ(DrawHiddenEdgeMarksInView(&dc, &view, 0), 1);
  ASSERT_EQ(dc.CountOf("Polyline"), 1);
  ASSERT_EQ(back.CountOf("Polyline"), 1);
  const platform::IntPoint p = dc.CallsNamed("Polyline")[0].points.front();
  EXPECT_EQ(back.CallsNamed("Polyline")[0].points.front(), (platform::IntPoint{p.x - 5, p.y - 6}));
  EXPECT_EQ(back.CallsNamed("Polyline")[0].pen.color, kHiddenEdgeMarkColor);
  // The drawing state is given back as it was.
  EXPECT_EQ(State().backBufferDC, nullptr);
  // Were the target left in the shared state, it would point at a local DC that ends with this
  // test.
  EXPECT_EQ(State().originX, 0);
}

TEST_F(HiddenEdgeDraw, MarksDrawnOverAndErasedInPaper) {
  Add(kEntPlane, {Pt(-50, -50, 0, 0, 1), Pt(50, -50), Pt(50, 50), Pt(-50, -50)});
  platform::ImageDC target(kSize, kSize, 0xFFFFFF);
  DrawHiddenEdgeMarksInView(&target, &view, 0);
  // The middle of the marked edge, which runs from (-50, -50) to (50, -50). Only the marks are
  // drawn here, so this pixel goes from white to the mark's colour and, after erasing, back to
  // white paper.
  const platform::IntPoint mid = Client(Pt(0, -50));
  EXPECT_EQ(target.GetPixel(mid.x, mid.y), platform::Rgb(255, 255, 0));
  DrawHiddenEdgeMarksInView(&target, &view, 1);
  EXPECT_EQ(target.GetPixel(mid.x, mid.y), platform::Rgb(255, 255, 255));
}

}  // namespace
