// Storing and drawing of hatch entities: the stored form (closed ring plus
// angle point, pattern text, scale), pattern look-up, the line patterns
// (explode mode shows every span as a line entity), and the system-style
// fills drawn into recording and image contexts.

#include "commands/create/hatchentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/points.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

#include "platform/draw/image.h"

namespace {

using testsupport::Pt;

// Patterns: 0 solid lines, 1 dashes of 2 with gaps of 1, 2 lines with no
// step between them, 3 lines whose first line lies just above a 10-unit box
// centred at 5, 4 the same just below.
const char* const kPatternFile =
    "LINES\n1,0\n0, 0,0, 0,1\n"
    "DASHED\n1,0\n0, 0,0, 0,1, 2,1\n"
    "ZERO\n1,0\n0, 0,0, 0,0\n"
    "ABOVE\n1,0\n0, 0,5.5, 0,1\n"
    "BELOW\n1,0\n0, 0,-5.5, 0,1\n";
// SetUp compares this with the number of patterns the loader reports, so a pattern added to the
// text above needs this raised too. The system styles are numbered directly after the file
// patterns, so kFilePatterns + 5 selects WIN_CROSS.
constexpr int kFilePatterns = 5;

// The two ends of one exploded line. Their order is left open, so the tests compare the smaller
// and the larger x rather than a and b.
struct Segment {
  PointRecord a;
  PointRecord b;
};

class HatchEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = app.settingsDir.path() + "/HVHATCH.SYS";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before LoadHatchFile reads it.
    std::ofstream(path) << kPatternFile;
    ASSERT_EQ(app.frame.m_patternTables.LoadHatchFile(path), HatchLoadResult::kLoaded);
    ASSERT_EQ(app.frame.m_patternTables.HatchPatternCount(), kFilePatterns);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(400, 400);
    view.InitialiseViewParameters();
    // Draw takes its scale, colour, extra targets and origin from this state and not from its
    // arguments. Resetting it to defaults here keeps a value set by one test, such as a pointer to
    // a local context, out of the next.
    state = GetEntityDrawState();
    ASSERT_NE(state, nullptr);
    *state = EntityDrawState{};
    // With a scale of 1 a pattern unit is one drawing unit, so the rows of LINES lie exactly one
    // unit apart.
    state->lineScale = 1.0;
    state->color = 0x020000FF;
  }

  // The boundary points followed by the angle point (angle in degrees).
  void SetHatch(std::initializer_list<PointRecord> ring, double angleDegrees = 0.0) {
    count = 0;
    for (const PointRecord& p : ring) buffer[count++] = p;
    const double a = angleDegrees * 3.1415926535898 / 180.0;
    // The angle point lies one unit from the first ring point in the hatch direction and at the
    // same z: 90 degrees at (0,0) gives (0,1). The ring must not be empty, because buffer[0] is
    // read here.
    buffer[count++] = Pt(buffer[0].x + std::cos(a), buffer[0].y + std::sin(a), buffer[0].z);
  }

  // Leaves six points in the buffer: four corners, the repeated first corner and the angle point.
  void SetSquare(double angleDegrees = 0.0) {
    SetHatch({Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)}, angleDegrees);
  }

  // Explodes the hatch and returns the line entities it added.
  std::vector<Segment> Explode(const std::string& pattern) {
    // New entities go to the end of the document, so those from this index on belong to this call.
    // That lets a test explode several patterns one after the other.
    const int before = doc.GetEntityCount();
    CHALVHatch hatch(&doc);
    // The null context is what selects explode mode. The return value goes into a member so that a
    // test can check it as well as the spans.
    result = hatch.Draw(nullptr, &view, buffer.data(), count, pattern);
    std::vector<Segment> out;
    for (int e = before; e < doc.GetEntityCount(); ++e) {
      PointRecord pts[2];
      std::int32_t n = 0;
      doc.GetEntityPoints(e, pts, n, 2);
      if (n == 2) out.push_back({pts[0], pts[1]});
    }
    return out;
  }

  // Members are built in this order and destroyed in reverse: the application must outlive the
  // document, and the document must exist before the view that takes its address.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  PointWorkBuffer buffer;
  int count = 0;
  // Starts at neither 0 nor 1, the two values the tests expect from Draw, so a check made before
  // Explode has run fails.
  int result = -1;
  EntityDrawState* state = nullptr;
};

// Takes the coordinate of end a alone, which is enough for lines parallel to an axis. Duplicates
// are kept, so two spans on one row show up as a repeated level.
std::vector<double> SortedLevels(const std::vector<Segment>& segments, bool byY) {
  std::vector<double> levels;
  for (const Segment& s : segments) levels.push_back(byY ? s.a.y : s.a.x);
  std::sort(levels.begin(), levels.end());
  return levels;
}

// ---- Storing -----------------------------------------------------------------

TEST_F(HatchEntityTest, StoreClosesTheRingAndAppendsTheAnglePoint) {
  struct Case {
    bool closed;
    double angle;
    double ax, ay;
  };
  // The angle is in degrees and is applied at the first point (1,1): 0 gives (2,1) and 90 gives
  // (1,2).
  const Case cases[] = {{false, 0.0, 2.0, 1.0}, {true, 0.0, 2.0, 1.0}, {false, 90.0, 1.0, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed ? "closed" : "open");
    app.app.m_dHatchAngle = c.angle;
    app.app.m_nHatchID = 1;
    app.app.m_dHatchScale = 2.5;
    int n = 0;
    for (const PointRecord& p : {Pt(1, 1, 3), Pt(5, 1, 3), Pt(5, 4, 3)}) buffer[n++] = p;
    // Open input has three points and closed input four. Both must store five, because the closing
    // point is added just when it is missing and the angle point follows it.
    if (c.closed) buffer[n++] = buffer[0];
    CHALVHatch hatch(&doc);
    ASSERT_EQ(hatch.StoreHatch(buffer.data(), n), 1);
    const int e = doc.GetEntityCount() - 1;
    EXPECT_EQ(doc.GetEntityType(e), kEntHatch);
    std::vector<PointRecord> pts(10);
    std::int32_t stored = 0;
    doc.GetEntityPoints(e, pts.data(), stored, 10);
    ASSERT_EQ(stored, 5);
    EXPECT_EQ(pts[3].x, 1.0);
    EXPECT_EQ(pts[3].y, 1.0);
    // A tolerance is needed here because the angle point comes from a cosine and a sine, while the
    // closing point above is a plain copy and is compared exactly.
    EXPECT_NEAR(pts[4].x, c.ax, 1e-12);
    EXPECT_NEAR(pts[4].y, c.ay, 1e-12);
    EXPECT_EQ(pts[4].z, 3.0);
    std::string text;
    doc.GetEntityTextCString(e, text);
    EXPECT_EQ(text, "DASHED");
    EXPECT_DOUBLE_EQ(doc.GetEntityLineScale(e), 2.5);
  }
}

TEST_F(HatchEntityTest, StoreTakesScaleOneForANonPositiveScaleAndNamesSystemStyles) {
  app.app.m_dHatchScale = -3.0;
  // Five past the file patterns, which is index 10 and beyond what the pattern file holds, so the
  // name has to come from the system styles.
  app.app.m_nHatchID = kFilePatterns + 5;
  int n = 0;
  for (const PointRecord& p : {Pt(0, 0), Pt(4, 0), Pt(4, 4)}) buffer[n++] = p;
  CHALVHatch hatch(&doc);
  ASSERT_EQ(hatch.StoreHatch(buffer.data(), n), 1);
  const int e = doc.GetEntityCount() - 1;
  EXPECT_DOUBLE_EQ(doc.GetEntityLineScale(e), 1.0);
  std::string text;
  doc.GetEntityTextCString(e, text);
  EXPECT_EQ(text, "WIN_CROSS");
}

TEST_F(HatchEntityTest, StoreNearTheLimitKeepsTheAnglePointAndAFullBufferGivesItsLastSlot) {
  // Points on a circle of radius 50, 0.001 radians apart. With 4997 points the last lies at 4.996
  // radians, short of a full turn, so the ring is open and needs a closing point.
  auto fill = [&](int n) {
    for (int i = 0; i < n; ++i) buffer[i] = Pt(std::cos(i * 0.001) * 50, std::sin(i * 0.001) * 50);
  };
  fill(4997);
  CHALVHatch hatch(&doc);
  ASSERT_EQ(hatch.StoreHatch(buffer.data(), 4997), 1);
  const int e = doc.GetEntityCount() - 1;
  // 4997 points, the closing point and the angle point make 4999, so the angle point has index
  // 4998. It lies one unit to the right of the first point (50,0).
  EXPECT_EQ(doc.GetEntityPointCount(e), 4999);
  PointRecord last{};
  doc.GetEntityPoint(e, 4998, last);
  EXPECT_NEAR(last.x, 51.0, 1e-9);
  EXPECT_NEAR(last.y, 0.0, 1e-9);

  // A full buffer leaves no room: the angle point takes the last slot, and
  // the drawing holds an entity of that many points.
  fill(kHatchMaxPoints);
  const int before = doc.GetEntityCount();
  EXPECT_EQ(hatch.StoreHatch(buffer.data(), kHatchMaxPoints), 1);
  ASSERT_EQ(doc.GetEntityCount(), before + 1);
  EXPECT_EQ(doc.GetEntityPointCount(before), kHatchMaxPoints);
  doc.GetEntityPoint(before, kHatchMaxPoints - 1, last);
  EXPECT_NEAR(last.x, 51.0, 1e-9);
  EXPECT_NEAR(last.y, 0.0, 1e-9);
  // An empty ring is refused with 0 and adds no entity.
  EXPECT_EQ(hatch.StoreHatch(buffer.data(), 0), 0);
  EXPECT_EQ(doc.GetEntityCount(), before + 1);
}

// ---- Pattern names -------------------------------------------------------------

TEST_F(HatchEntityTest, PatternLookUpIgnoresCaseAndTheRingSuffix) {
  CHALVHatch hatch(&doc);
  struct Case {
    std::string text;
    int index;
  };
  // A file pattern is found as its own index, a system style as kHatchSystemBase plus the style. A
  // name that matches neither falls back to the solid style instead of reporting an error.
  const Case cases[] = {
      {"dashed", 1},
      {"ZERO", 2},
      {"win_cross", kHatchSystemBase + kHatchCross},
      {"WIN_FWDIAGONAL", kHatchSystemBase + kHatchFwdDiagonal},
      {std::string("WIN_VERTICAL\x01\x01\x05", 15), kHatchSystemBase + kHatchVertical},
      {"WIN_SOLID", kHatchSystemBase + kHatchSolid},
      {"NO_SUCH", kHatchSystemBase + kHatchSolid},
      {"", kHatchSystemBase + kHatchSolid},
  };
  for (const Case& c : cases) EXPECT_EQ(hatch.FindPattern(c.text), c.index) << c.text;

  // PatternName uses the setting's numbering, not the kHatchSystemBase one that FindPattern
  // returns. With five file patterns, 5 is solid, 6 to 11 are the hatched styles, and numbers past
  // either end give solid.
  EXPECT_EQ(hatch.PatternName(0), "LINES");
  EXPECT_EQ(hatch.PatternName(kFilePatterns), "WIN_SOLID");
  EXPECT_EQ(hatch.PatternName(kFilePatterns + 1), "WIN_HORIZONTAL");
  EXPECT_EQ(hatch.PatternName(kFilePatterns + 6), "WIN_DIAGCROSS");
  EXPECT_EQ(hatch.PatternName(kFilePatterns + 7), "WIN_SOLID");
  EXPECT_EQ(hatch.PatternName(-1), "WIN_SOLID");
}

TEST_F(HatchEntityTest, InsideTestCountsCrossingsAndTreatsTheEdgeAsOutside) {
  const PointRecord ring[] = {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)};
  EXPECT_EQ(CHALVHatch::IsInsideBoundary(&view, ring, 5, 5, 5), 1);
  EXPECT_EQ(CHALVHatch::IsInsideBoundary(&view, ring, 5, 15, 5), 0);
  EXPECT_EQ(CHALVHatch::IsInsideBoundary(&view, ring, 5, 5, 10.01), 0);  // within 0.05 pixel
  // A point 0.1 units inside the top side must still count as inside. The edge tolerance is in
  // pixels, so this depends on the view scale: 0.1 units has to be more than 0.05 pixel, which
  // needs over 0.5 pixels per unit.
  EXPECT_EQ(CHALVHatch::IsInsideBoundary(&view, ring, 5, 5, 9.9), 1);
  // An open ring is closed implicitly.
  EXPECT_EQ(CHALVHatch::IsInsideBoundary(&view, ring, 4, 5, 5), 1);
}

// ---- Line patterns ---------------------------------------------------------------

TEST_F(HatchEntityTest, LinePatternFillsTheSquareWithOneSpanPerLine) {
  SetSquare();
  const std::vector<Segment> spans = Explode("LINES");
  EXPECT_EQ(result, 1);
  // The pattern origin sits at the box centre, so the rows are at y 5 plus or minus whole units.
  // Those at 0 and 10 run along the sides and give no span. The exact list also proves that no row
  // was split in two.
  EXPECT_EQ(SortedLevels(spans, true), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (const Segment& s : spans) {
    EXPECT_DOUBLE_EQ(s.a.y, s.b.y);
    EXPECT_NEAR(std::min(s.a.x, s.b.x), 0.0, 1e-9);
    EXPECT_NEAR(std::max(s.a.x, s.b.x), 10.0, 1e-9);
  }
}

TEST_F(HatchEntityTest, HatchAngleOfNinetyDegreesTurnsTheLinesVertical) {
  SetSquare(90.0);
  const std::vector<Segment> spans = Explode("LINES");
  for (const Segment& s : spans) EXPECT_NEAR(s.a.x, s.b.x, 1e-9);
  // The lines inside the square, one unit apart (a line along a side may
  // be drawn on the side itself).
  std::vector<double> inside;
  for (double x : SortedLevels(spans, false))
    if (x > 0.5 && x < 9.5) inside.push_back(x);
  // The count is checked first so that a missing line is reported as such and not as a shifted
  // position. The positions need a tolerance because the turned direction comes from a cosine and
  // a sine.
  ASSERT_EQ(inside.size(), 9u);
  for (std::size_t i = 0; i < inside.size(); ++i) EXPECT_NEAR(inside[i], 1.0 + i, 1e-9);
}

TEST_F(HatchEntityTest, ConcaveBoundaryLeavesTheOutsideSpanBetweenInsideSpans) {
  // A U: the notch x 3..7 reaches from y 3 to the top.
  SetHatch({Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(7, 10), Pt(7, 3), Pt(3, 3), Pt(3, 10), Pt(0, 10), Pt(0, 0)});
  const std::vector<Segment> spans = Explode("LINES");
  int atFive = 0;
  for (const Segment& s : spans) {
    const double lo = std::min(s.a.x, s.b.x);
    const double hi = std::max(s.a.x, s.b.x);
    // The row at y 3 runs along the floor of the notch and is left out of this check. Above it, a
    // span covering x 5 would have bridged the gap.
    if (s.a.y > 3.0) {
      EXPECT_FALSE(lo < 5.0 && hi > 5.0) << "span across the notch at y " << s.a.y;
    }
    if (s.a.y == 5.0) ++atFive;
  }
  // The row at y 5 meets the sides at x 0, 3, 7 and 10, which leaves the spans 0..3 and 7..10.
  EXPECT_EQ(atFive, 2);
}

TEST_F(HatchEntityTest, LineThroughAVertexOnlyDrawsNothingThere) {
  // A diamond: the lines at y 0 and 10 only touch its bottom and top corners.
  SetHatch({Pt(5, 0), Pt(10, 5), Pt(5, 10), Pt(0, 5), Pt(5, 0)});
  // The row at y 5 runs through the left and right corners and must still give exactly one span,
  // so a corner cannot simply be ignored or counted twice.
  EXPECT_EQ(SortedLevels(Explode("LINES"), true), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(HatchEntityTest, DashesOfNeighbouringSpansLineUpWithThePatternOrigin) {
  SetSquare();
  const std::vector<Segment> dashes = Explode("DASHED");
  // Lines run through x 5 (the box centre); dashes of 2 start every 3 units
  // from there: [0,1] [2,4] [5,7] [8,10] on every line.
  ASSERT_EQ(dashes.size(), 9u * 4u);
  // The dash that starts at -1 is cut by the left side, which is why a dash of length 1 appears at
  // 0..1. Dashes are clipped to the boundary and do not restart at it.
  for (const Segment& d : dashes) {
    const double lo = std::min(d.a.x, d.b.x);
    const double hi = std::max(d.a.x, d.b.x);
    const bool known = (std::fabs(lo - 0) < 1e-6 && std::fabs(hi - 1) < 1e-6) ||
                       (std::fabs(lo - 2) < 1e-6 && std::fabs(hi - 4) < 1e-6) ||
                       (std::fabs(lo - 5) < 1e-6 && std::fabs(hi - 7) < 1e-6) ||
                       (std::fabs(lo - 8) < 1e-6 && std::fabs(hi - 10) < 1e-6);
    EXPECT_TRUE(known) << "dash " << lo << ".." << hi << " at y " << d.a.y;
  }
}

TEST_F(HatchEntityTest, FirstLineOutsideDrawsOnlyWhenTheBackwardPassReachesTheBoundary) {
  // Offsets count from the box centre at y 5, so ABOVE starts at 10.5 and BELOW at -0.5. Stepping
  // back from 10.5 enters the square at 9.5 and leaves it after 0.5, ten rows in all. Stepping
  // back from -0.5 only moves further away.
  SetSquare();
  // Line 0 just above the box, the step pointing up: the backward pass draws.
  EXPECT_EQ(SortedLevels(Explode("ABOVE"), true),
            (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}));
  // Line 0 just below: both passes end at once.
  EXPECT_TRUE(Explode("BELOW").empty());
  // A hatch that yields no lines still counts as drawn. Compare the boundary without a plane
  // below, where Draw returns 0.
  EXPECT_EQ(result, 1);
}

TEST_F(HatchEntityTest, FamilyWithoutStepDrawsOneLine) {
  SetSquare();
  const std::vector<Segment> spans = Explode("ZERO");
  // A zero step never leaves the box, so walking until the boundary is passed would not end. The
  // family has to stop after its first line, at the centre.
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_DOUBLE_EQ(spans[0].a.y, 5.0);
}

TEST_F(HatchEntityTest, TinyPatternUnitIsRaisedToATenthOfAPixel) {
  view.currentView.viewZoom = 10.0;
  // The transform has to be rebuilt after the zoom changes, or the scale that the expected unit is
  // computed from would still be the old one.
  view.BuildViewTransform();
  state->lineScale = 1e-6;
  SetHatch({Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1), Pt(0, 0)});
  const std::vector<Segment> spans = Explode("LINES");
  // Draw writes the raised unit back into the shared state, so later code that reads lineScale
  // sees the new value and not 1e-6.
  EXPECT_DOUBLE_EQ(state->lineScale, 0.1 / view.GetScale());
  // At a tenth of a pixel per line, a square one unit high takes about ten times GetScale() lines.
  // A unit of 1e-6 would have asked for about a million.
  EXPECT_LE(spans.size(), 100u);
  EXPECT_GE(spans.size(), 90u);
}

TEST_F(HatchEntityTest, ThreeDimensionalHatchStaysInTheBoundaryPlane) {
  doc.m_n2DDrawing = 0;
  // The corners all satisfy z = x, a plane tilted about the y axis, so the same relation must hold
  // at both ends of the spans.
  SetHatch({Pt(0, 0, 0), Pt(10, 0, 10), Pt(10, 10, 10), Pt(0, 10, 0), Pt(0, 0, 0)});
  const std::vector<Segment> spans = Explode("LINES");
  EXPECT_EQ(result, 1);
  ASSERT_FALSE(spans.empty());
  for (const Segment& s : spans) {
    EXPECT_NEAR(s.a.z, s.a.x, 1e-6);
    EXPECT_NEAR(s.b.z, s.b.x, 1e-6);
  }
}

TEST_F(HatchEntityTest, ThreeDimensionalHatchWithoutAPlaneDrawsNothing) {
  doc.m_n2DDrawing = 0;
  // The three distinct points and the angle point lie on the x axis, so they define no plane.
  SetHatch({Pt(0, 0, 0), Pt(5, 0, 0), Pt(10, 0, 0), Pt(0, 0, 0)});
  EXPECT_TRUE(Explode("LINES").empty());
  EXPECT_EQ(result, 0);
}

TEST_F(HatchEntityTest, DrawWithoutItsWorkBlockDrawsNothing) {
  SetSquare();
  // Held by pointer so that the hatch can be built inside the block where allocation fails and
  // still be used after it. By the time Draw runs, allocation works again.
  std::unique_ptr<CHALVHatch> hatch;
  {
    platform::ScopedAllocFailure fail(0, 2);
    hatch = std::make_unique<CHALVHatch>(&doc);
  }
  platform::RecordingDC dc;
  EXPECT_EQ(hatch->Draw(&dc, &view, buffer.data(), count, "LINES"), 0);
  EXPECT_EQ(hatch->Draw(&dc, &view, buffer.data(), count, "WIN_SOLID"), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(HatchEntityTest, StoredHatchIsDrawnAtItsOwnScaleByTheEntityDrawer) {
  app.app.m_nHatchID = 0;
  // The scale is stored with the entity. The draw state still holds 1.0 from SetUp, so rows two
  // units apart show that the entity's own scale was applied.
  app.app.m_dHatchScale = 2.0;
  app.app.m_dHatchAngle = 0.0;
  int n = 0;
  for (const PointRecord& p : {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)}) buffer[n++] = p;
  CHALVHatch store(&doc);
  ASSERT_EQ(store.StoreHatch(buffer.data(), n), 1);
  platform::RecordingDC dc;
  DrawEntity(&dc, &view, doc.GetEntityCount() - 1, 0, 0, nullptr);
  // Lines 2 units apart through the centre: y 1, 3, 5, 7 and 9.
  std::vector<int> rows;
  for (const platform::DcCall& c : dc.CallsNamed("Polyline"))
    for (const platform::IntPoint& p : c.points)
      if (std::find(rows.begin(), rows.end(), p.y) == rows.end()) rows.push_back(p.y);
  // Both ends of a horizontal line share one device y, so the number of distinct values is the
  // number of rows.
  EXPECT_EQ(rows.size(), 5u);
  EXPECT_EQ(state->lineStyle, 0);
}

// ---- System styles -----------------------------------------------------------------

platform::IntPoint DevicePoint(const CHALVView& view, const PointRecord& p) {
  // Converts by cutting off the fraction, as the expected polygon points need: 12.9 becomes 12.
  // Rounding here could put the comparison one pixel off.
  PointRecord v{};
  view.WorldToView(p, v);
  return {static_cast<int>(v.x), static_cast<int>(v.y)};
}

TEST_F(HatchEntityTest, SolidStyleFillsOnePolygonWithANullPen) {
  SetSquare();
  platform::RecordingDC dc;
  CHALVHatch hatch(&doc);
  ASSERT_EQ(hatch.Draw(&dc, &view, buffer.data(), count, "WIN_SOLID"), 1);
  const auto polygons = dc.CallsNamed("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  const platform::DcCall& call = polygons[0];
  ASSERT_EQ(call.points.size(), 5u);  // the angle point is left out
  EXPECT_EQ(call.points.front(), call.points.back());
  EXPECT_EQ(call.points[2], DevicePoint(view, Pt(10, 10)));
  EXPECT_EQ(call.brush.style, platform::kBrushSolid);
  // This is the colour that SetUp put into the draw state. Draw has no colour argument.
  EXPECT_EQ(call.brush.color, 0x020000FFu);
  EXPECT_EQ(call.pen.style, platform::kPenNull);
  // The context's objects and modes are as they were.
  EXPECT_EQ(dc.GetPen(), platform::Pen{});
  EXPECT_EQ(dc.GetPolyFillMode(), platform::kAlternate);
}

TEST_F(HatchEntityTest, RingSuffixDrawsAPolyPolygonOfClosedRings) {
  count = 0;
  // Nine steps of 0.7 make 6.3 radians, slightly more than a full turn, so the last point is near
  // the first but not equal to it. The inner ring of five does not close either and runs the other
  // way round.
  for (int i = 0; i < 10; ++i) buffer[count++] = Pt(20 * std::cos(i * 0.7), 20 * std::sin(i * 0.7));
  for (int i = 0; i < 5; ++i) buffer[count++] = Pt(3 * std::cos(-i * 1.5), 3 * std::sin(-i * 1.5));
  buffer[count++] = Pt(buffer[0].x + 1, buffer[0].y);  // angle point
  platform::RecordingDC dc;
  CHALVHatch hatch(&doc);
  ASSERT_EQ(hatch.Draw(&dc, &view, buffer.data(), count, std::string("WIN_SOLID\x01\x02\x0a\x05")), 1);
  const auto calls = dc.CallsNamed("PolyPolygon");
  ASSERT_EQ(calls.size(), 1u);
  const platform::DcCall& call = calls[0];
  // The 10 and 5 ring points without the angle point. The total stays 15 because closing a ring
  // overwrites its last point with its first instead of adding one, as the next two checks show.
  ASSERT_EQ(call.points.size(), 15u);
  EXPECT_EQ(call.points[9], call.points[0]);
  EXPECT_EQ(call.points[14], call.points[10]);
  EXPECT_EQ(call.points[0], DevicePoint(view, buffer[0]));
}

TEST_F(HatchEntityTest, RingSuffixThatDoesNotFitThePointsDrawsOneRing) {
  SetSquare();
  platform::RecordingDC dc;
  CHALVHatch hatch(&doc);
  // The suffix asks for rings of 10 and 5 points but the square has five in all, so it is dropped
  // and the points are drawn as a single ring.
  ASSERT_EQ(hatch.Draw(&dc, &view, buffer.data(), count, std::string("WIN_SOLID\x01\x02\x0a\x05")), 1);
  EXPECT_EQ(dc.CountOf("PolyPolygon"), 0);
  EXPECT_EQ(dc.CountOf("Polygon"), 1);
}

TEST_F(HatchEntityTest, FarPointsAreClampedToThirtyThousand) {
  SetHatch({Pt(0, 0), Pt(1e7, 0), Pt(1e7, -1e7), Pt(0, 0)});
  platform::RecordingDC dc;
  CHALVHatch hatch(&doc);
  ASSERT_EQ(hatch.Draw(&dc, &view, buffer.data(), count, "WIN_SOLID"), 1);
  const auto calls = dc.CallsNamed("Polygon");
  ASSERT_EQ(calls.size(), 1u);
  for (const platform::IntPoint& p : calls[0].points) {
    EXPECT_LE(std::abs(p.x), 30000);
    EXPECT_LE(std::abs(p.y), 30000);
  }
  // A far coordinate lands exactly on the limit, so the point is kept and moved rather than
  // skipped or wrapped round.
  EXPECT_EQ(calls[0].points[1].x, 30000);
}

TEST_F(HatchEntityTest, BackBufferAndSecondTargetReceiveTheFillShiftedByTheOrigin) {
  SetSquare();
  platform::RecordingDC dc;
  platform::RecordingDC back;
  platform::RecordingDC second;
  state->backBufferDC = &back;
  state->secondTargetDC = &second;
  state->originX = 7;
  state->originY = -3;
  CHALVHatch hatch(&doc);
  ASSERT_EQ(hatch.Draw(&dc, &view, buffer.data(), count, "win_solid"), 1);
  const auto mine = dc.CallsNamed("Polygon");
  for (const platform::RecordingDC* target : {&back, &second}) {
    // The origin is subtracted for both extra targets: with (7,-3) a point at (100,50) in the main
    // context arrives at (93,53).
    const auto theirs = target->CallsNamed("Polygon");
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].points.size(), mine[0].points.size());
    for (std::size_t i = 0; i < mine[0].points.size(); ++i) {
      EXPECT_EQ(theirs[0].points[i].x, mine[0].points[i].x - 7);
      EXPECT_EQ(theirs[0].points[i].y, mine[0].points[i].y + 3);
    }
  }
}

TEST_F(HatchEntityTest, HatchedStyleSetsOnlyPatternPixelsAndNotXorTwiceRestores) {
  SetSquare();
  platform::ImageDC dc(400, 400, 0xFFFFFF);
  // A copy and not a reference, since the image is drawn on below and compared with this state
  // twice.
  const platform::Image before = dc.Image();
  // NOT XOR is its own inverse, so a second identical drawing must give back the first picture.
  // That works only if both passes touch exactly the same pixels.
  dc.SetROP2(platform::kR2NotXorPen);
  CHALVHatch hatch(&doc);
  ASSERT_EQ(hatch.Draw(&dc, &view, buffer.data(), count, "WIN_HORIZONTAL"), 1);
  int changed = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if (dc.Image().Pixel(x, y) != before.Pixel(x, y)) {
        ++changed;
        // The hatch rows follow the device grid, one in eight from the top of the image, whatever
        // the position of the square. The pixels between them must stay untouched.
        EXPECT_EQ(y % 8, 0) << x << "," << y;
      }
  // Without this check a Draw that paints nothing would pass both the loop above and the
  // comparison below.
  EXPECT_GT(changed, 0);
  ASSERT_EQ(hatch.Draw(&dc, &view, buffer.data(), count, "WIN_HORIZONTAL"), 1);
  EXPECT_EQ(dc.Image(), before);
}

TEST_F(HatchEntityTest, SystemStyleInExplodeModeAddsTheBoundaryAsOneLine) {
  SetSquare();
  const int before = doc.GetEntityCount();
  CHALVHatch hatch(&doc);
  EXPECT_EQ(hatch.Draw(nullptr, &view, buffer.data(), count, "WIN_CROSS"), 1);
  ASSERT_EQ(doc.GetEntityCount(), before + 1);
  EXPECT_EQ(doc.GetEntityType(before), kEntVector);
  // The five ring points without the angle point. No hatch lines are generated for a system style
  // here.
  EXPECT_EQ(doc.GetEntityPointCount(before), 5);
}

// ---- Islands -------------------------------------------------------------------------

TEST(HatchEntityRings, IslandRunningLikeTheOuterRingIsReversed) {
  using P = platform::IntPoint;
  // Outer square counter-clockwise (in x-right, y-up terms), a bridge from
  // (0,0) to the island at (4,4), the island, and back.
  auto build = [](bool islandSameWay) {
    // The result has 11 points, with the island loop at indices 1 to 5: (4,4), three corners, and
    // (4,4) again. The outer ring is made of the points around it.
    std::vector<P> pts = {{0, 0}, {4, 4}};
    std::vector<P> island = {{6, 4}, {6, 6}, {4, 6}};
    if (!islandSameWay) std::reverse(island.begin(), island.end());
    pts.insert(pts.end(), island.begin(), island.end());
    pts.push_back({4, 4});
    pts.push_back({0, 0});
    for (P p : {P{10, 0}, P{10, 10}, P{0, 10}, P{0, 0}}) pts.push_back(p);
    return pts;
  };
  for (bool same : {true, false}) {
    std::vector<P> pts = build(same);
    const std::vector<P> original = pts;
    std::vector<int> counts(pts.size());
    // Without a suffix the bridged outline stays one ring of 11 points. The island is turned round
    // in place, so no points are added or removed.
    ASSERT_EQ(BuildHatchRings(pts.data(), static_cast<int>(pts.size()), {}, counts.data(), 8), 1);
    EXPECT_EQ(counts[0], static_cast<int>(pts.size()));
    if (same) {
      // Reversing indices 1 to 5 exchanges 2 and 4. Index 3 is the middle, and 1 and 5 are both
      // the bridge point (4,4), so the bridge stays attached.
      EXPECT_EQ(pts[2], original[4]);
      EXPECT_EQ(pts[4], original[2]);
    } else {
      EXPECT_EQ(pts, original);
    }
    // The island now runs against the outer ring.
    EXPECT_FALSE(RingIsPositive(pts.data(), 1, 5));
  }
}

}  // namespace
