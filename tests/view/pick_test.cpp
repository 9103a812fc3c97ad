// Picking over a small drawing in a plan view and in a rotated 3-D view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/curvework.h"
#include "document/doctypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/polydist.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// Entity indices of the fixture drawing.
enum : std::int32_t {
  kLowLine = 0,    // (0,0)-(100,0)
  kBentLine = 1,   // (0,50)-(100,50)-(100,100)
  kCircle = 2,     // centre (300,0), radius 50
  kCurve = 3,      // through (0,200) (50,250) (100,200) (150,250)
  kPlane = 4,      // square -200..-100
  kHatch = 5,      // square 200..300
  kGrid = 6,       // header; rows 7 (y 100) and 8 (y 120), x -300 -280 -260
  kBitmap = 9,
  kDegenerate = 10,  // (500,500) twice, then (600,500)
};

struct Picked {
  int result = 0;
  std::int32_t entity = -2;
  std::int32_t index = -2;
  std::int32_t part = -2;
  PointRecord point[3]{};
};

class PickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    view.SetClientSize(640, 480);
  }

  void PlanView() {
    doc.m_n2DDrawing = 1;
    app.app.m_n2DSelect = 1;
    view.InitialiseViewParameters();
  }
  // A perspective view from above at an angle; picks measure in world space.
  void RotatedView() {
    doc.m_n2DDrawing = 0;
    app.app.m_n2DSelect = 0;
    view.InitialiseViewParameters();
  }

  void Add(unsigned type, std::vector<PointRecord> pts, const std::string& text = {}) {
    const auto count = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);  // the store writes the extents after the points
    ASSERT_EQ(doc.AddEntity(type, pts.data(), count, text, 0), 1);
  }

  void BuildDrawing() {
    Add(kEntVector, {P(0, 0), P(100, 0)});
    Add(kEntVector, {P(0, 50), P(100, 50), P(100, 100)});
    Add(kEntCircleArc, {P(300, 0), P(350, 0)});
    Add(kEntCurve, {P(0, 200), P(50, 250), P(100, 200), P(150, 250)});
    Add(kEntPlane, {P(-200, -200), P(-100, -200), P(-100, -100), P(-200, -100), P(-200, -200)});
    Add(kEntHatch, {P(200, 200), P(300, 200), P(300, 300), P(200, 300), P(200, 200), P(250, 250)});
    std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(kEntGridHeader, none.data(), 2, {}, 0), 1);
    Add(kEntGridRow, {P(-300, 100), P(-280, 100), P(-260, 100)});
    Add(kEntGridRow, {P(-300, 120), P(-280, 120), P(-260, 120)});
    Add(kEntBitmap, {P(-300, -300), P(-250, -260)}, "photo.bmp");
    Add(kEntVector, {P(500, 500), P(500, 500), P(600, 500)});
    ASSERT_EQ(doc.GetEntityCount(), 11);
  }

  Picked Pick(PointRecord probe, std::int32_t flags, double tolerance = 0.0, const char* letters = nullptr,
              std::int32_t only = -1) {
    Picked r;
    r.point[0] = probe;
    r.result = PickEntity({view, r.point, &r.entity, &r.index, &r.part, flags, tolerance, letters, only});
    return r;
  }

  PointRecord V(const PointRecord& w) const {
    PointRecord v;
    view.WorldToView(w, v);
    return v;
  }

  void SetMark(std::int32_t entity, std::uint8_t bits) {
    EntityRecord r;
    doc.GetEntityRecord(entity, r);
    r.mark |= bits;
    ASSERT_EQ(doc.PutEntityRecord(entity, r), 1);
  }
  void MoveToLayer(std::int32_t entity, std::uint8_t layer) {
    EntityRecord r;
    doc.GetEntityRecord(entity, r);
    r.layer = layer;
    ASSERT_EQ(doc.PutEntityRecord(entity, r), 1);
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

struct PickCase {
  const char* name;
  PointRecord probe;
  std::int32_t flags;
  std::int32_t entity;
  std::int32_t index;
};


const std::vector<PickCase>& NearestCases() {
  static const std::vector<PickCase> cases = {
      {"foot on a line", P(50, 3), 0, kLowLine, 0},
      {"second segment", P(103, 75), 0, kBentLine, 1},
      {"exact vertex", P(0, 50), 0, kBentLine, 0},
      {"exact last vertex reports the last segment", P(100, 100), 0, kBentLine, 1},
      {"tie: the lower index", P(50, 25), 0, kLowLine, 0},
      {"circle", P(300, 53), 0, kCircle, -2},
      {"curve", P(50, 256), 0, kCurve, -2},
      {"plane", P(-150, -98), 0, kPlane, 2},
      {"grid without cells: header and strip", P(-290, 101), 0, kGrid, 1},
      {"hatch boundary", P(250, 203), 0, kHatch, 0},
      {"zero-length segment skipped", P(550, 503), 0, kDegenerate, 1},
      {"circles only", P(50, 3), kPickCircles, kCircle, -2},
      {"vectors only", P(300, 53), kPickVectors, kBentLine, -2},
      {"type letters", P(50, 3), kPickTypeLetters, kLowLine, 0},
      {"only one entity", P(50, 3), 0, kBentLine, -2},
  };
  return cases;
}

TEST_F(PickTest, NearestEntityTableInPlanAndRotatedViews) {
  BuildDrawing();
  for (bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "plan view" : "rotated view");
    if (plan) PlanView(); else RotatedView();
    for (const PickCase& c : NearestCases()) {
      SCOPED_TRACE(c.name);
      const std::string name = c.name;
      const char* letters = name == "type letters" ? "\x01" : nullptr;
      const std::int32_t only = name == "only one entity" ? kBentLine : -1;
      const Picked r = Pick(c.probe, c.flags, 0.0, letters, only);
      EXPECT_EQ(r.result, 1);
      EXPECT_EQ(r.entity, c.entity);
      if (c.index != -2) {
        EXPECT_EQ(r.index, c.index);
      }
    }
  }
}

TEST_F(PickTest, CircleHitLiesOnTheTrueRadius) {
  BuildDrawing();
  for (bool plan : {true, false}) {
    if (plan) PlanView(); else RotatedView();
    for (double angle : {0.3, 1.1, 2.9, 4.4}) {
      const Picked r = Pick(P(300 + 53 * std::cos(angle), 53 * std::sin(angle)), kPickCircles);
      ASSERT_EQ(r.entity, kCircle);
      EXPECT_NEAR(std::hypot(r.point[0].x - 300, r.point[0].y), 50.0, 1e-6) << angle;
    }
  }
}

TEST_F(PickTest, ExactVertexReturnsTheVertexAndIgnoresTheAperture) {
  BuildDrawing();
  PlanView();
  const Picked r = Pick(P(100, 50), kPickWithEnds, 0.001);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.entity, kBentLine);
  EXPECT_EQ(r.index, 1);
  EXPECT_DOUBLE_EQ(r.point[0].y, 50.0);
  EXPECT_DOUBLE_EQ(r.point[1].x, 100.0);  // segment 1 runs (100,50)-(100,100)
  EXPECT_DOUBLE_EQ(r.point[2].y, 100.0);
  // Without the vertex phase the foot is found the ordinary way: segment 0.
  const Picked nearest = Pick(P(100, 50), kPickNoVertexPhase);
  EXPECT_EQ(nearest.entity, kBentLine);
  EXPECT_EQ(nearest.index, 0);
}

TEST_F(PickTest, ApertureInViewAndWorldMode) {
  BuildDrawing();
  const PointRecord probe = P(50, 20);  // 20 from the low line
  for (bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "view mode" : "world mode");
    if (plan) PlanView(); else RotatedView();
    const Picked found = Pick(probe, kPickVectors);
    ASSERT_EQ(found.entity, kLowLine);
    // The aperture is in view units: the probe's distance on screen.
    const PointRecord a = V(probe), b = V(found.point[0]);
    double screen = std::hypot(a.x - b.x, a.y - b.y);
    if (!plan) {
      // World mode converts the aperture at the found point: 20 world units
      // measured along view x there.
      PointRecord edge;
      PointRecord shifted = b;
      shifted.x += 1.0;
      const double in[3] = {shifted.x, shifted.y, shifted.z};
      double w[3];
      view.ViewToWorld(in, w);
      edge = P(w[0], w[1], w[2]);
      const double perUnit = std::sqrt((edge.x - found.point[0].x) * (edge.x - found.point[0].x) +
                                       (edge.y - found.point[0].y) * (edge.y - found.point[0].y) +
                                       (edge.z - found.point[0].z) * (edge.z - found.point[0].z));
      screen = 20.0 / perUnit;
    }
    EXPECT_EQ(Pick(probe, kPickVectors, screen * 1.01).entity, kLowLine);
    const Picked refused = Pick(probe, kPickVectors, screen * 0.99);
    EXPECT_EQ(refused.result, 0);
    EXPECT_EQ(refused.entity, -1);
  }
}

TEST_F(PickTest, LayerAndMarkFilters) {
  BuildDrawing();
  PlanView();
  const PointRecord probe = P(50, 3);
  // Marked out of picking and selection filters.
  SetMark(kLowLine, kMarkSkipDraw);
  EXPECT_EQ(Pick(probe, kPickVectors).entity, kLowLine) << "the mark counts only with kPickSkipMarked";
  EXPECT_EQ(Pick(probe, kPickVectors | kPickSkipMarked).entity, kBentLine);
  SetMark(kDegenerate, kMarkSelected);
  EXPECT_EQ(Pick(probe, kPickSelectedOnly).entity, kDegenerate);

  // A hidden layer is never picked, whatever the flags.
  MoveToLayer(kLowLine, 2);
  doc.SetLayerStatus(2, kLayerEditable);
  EXPECT_EQ(Pick(probe, 0).entity, kBentLine);
  EXPECT_EQ(Pick(P(0, 0), 0).entity, kBentLine) << "nor by its exact vertex";

  // Visible but not editable: only kPickEditableOnly passes it over.
  doc.SetLayerStatus(2, kLayerVisible);
  EXPECT_EQ(Pick(probe, 0).entity, kLowLine);
  EXPECT_EQ(Pick(probe, kPickEditableOnly).entity, kBentLine);
  // Editable but not the current layer while multilayer editing is off.
  doc.SetLayerStatus(2, kLayerVisible | kLayerEditable);
  doc.m_bMultipleLayer = false;
  doc.m_nLayer = 1;
  EXPECT_EQ(Pick(probe, kPickEditableOnly).entity, kBentLine);
  doc.m_bMultipleLayer = true;
  EXPECT_EQ(Pick(probe, kPickEditableOnly).entity, kLowLine);
}

TEST_F(PickTest, GridCellsReportStripColumnAndEdge) {
  BuildDrawing();
  for (bool plan : {true, false}) {
    if (plan) PlanView(); else RotatedView();
    struct {
      PointRecord probe;
      std::int32_t column;
      std::int32_t edge;
    } cases[] = {{P(-285, 101), 0, 0}, {P(-281, 110), 0, 1}, {P(-262, 110), 1, 1}, {P(-275, 119), 1, 2}};
    for (const auto& c : cases) {
      const Picked r = Pick(c.probe, kPickGridCells);
      ASSERT_EQ(r.result, 1);
      EXPECT_EQ(r.entity, kGrid + 1) << "the lower row of the strip";
      EXPECT_EQ(r.index, c.column);
      EXPECT_EQ(r.part, c.edge);
    }
    // Row by row: the row itself is the entity.
    const Picked row = Pick(P(-270, 118), kPickRowByRow);
    EXPECT_EQ(row.entity, kGrid + 2);
    EXPECT_EQ(row.index, 1);
  }
}

TEST_F(PickTest, PickListAppendsAndExcludes) {
  BuildDrawing();
  PlanView();
  doc.ClearPickList();
  const Picked first = Pick(P(50, 3), kPickAppendList | kPickExcludeList);
  ASSERT_EQ(first.entity, kLowLine);
  ASSERT_EQ(doc.GetPickListCount(), 1);
  const Picked second = Pick(P(50, 3), kPickAppendList | kPickExcludeList);
  EXPECT_EQ(second.entity, kBentLine) << "the low line's segment is held";
  EXPECT_EQ(doc.GetPickListCount(), 2);
  // A circle held by the list is passed over whole.
  Pick(P(300, 53), kPickAppendList | kPickCircles);
  EXPECT_EQ(Pick(P(300, 53), kPickExcludeList | kPickCircles).result, 0);
  // The list keeps at most 60 entries.
  for (int i = 0; i < 70; ++i) Pick(P(50, 3), kPickAppendList);
  EXPECT_EQ(doc.GetPickListCount(), kPickListMax);
  doc.ClearPickList();
  EXPECT_EQ(doc.GetPickListCount(), 0);
}

TEST_F(PickTest, RegionPickFindsHatchAndBitmapByContainment) {
  BuildDrawing();
  PointRecord box[8];
  doc.GetTextBoxPoints(&view, kBitmap, box);
  for (bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "view mode" : "world mode");
    if (plan) PlanView(); else RotatedView();
    doc.GetTextBoxPoints(&view, kBitmap, box);
    const PointRecord insideBitmap = P((box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2, (box[0].z + box[2].z) / 2);
    struct {
      PointRecord probe;
      std::int32_t entity;
    } cases[] = {{P(240, 260), kHatch}, {insideBitmap, kBitmap}};
    for (const auto& c : cases) {
      EXPECT_EQ(Pick(c.probe, 0, 5.0).result, 0) << "the boundary lies outside the aperture";
      const Picked r = Pick(c.probe, kPickRegionFallback, 5.0);
      EXPECT_EQ(r.result, 1);
      EXPECT_EQ(r.entity, c.entity);
    }
    // Outside every region the fallback finds nothing either.
    EXPECT_EQ(Pick(P(700, 700), kPickRegionFallback, 5.0).entity, -1);
  }
  // The region pick on its own returns the boundary point of the face.
  PlanView();
  PointRecord point[3] = {P(230, 260)};
  std::int32_t segment = -1;
  const char types[] = {static_cast<char>(kEntHatch), 0};
  EXPECT_EQ(PickEntityInside(view, point, &segment, 0, types, nullptr, true), kHatch);
  EXPECT_EQ(segment, 3);  // the left edge, 30 away
  EXPECT_NEAR(point[0].x, 200.0, 1e-6);
  EXPECT_NEAR(point[0].y, 260.0, 1e-6);
}

TEST_F(PickTest, EmptyDrawingWritesNothing) {
  PlanView();
  Picked r = Pick(P(1, 2), 0);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.entity, -2);
  EXPECT_EQ(r.index, -2);
  EXPECT_DOUBLE_EQ(r.point[0].x, 1.0);
}

TEST_F(PickTest, ViewModeMeasuresOnScreenWhateverTheDepth) {
  RotatedView();
  Add(kEntVector, {P(0, 0, 0), P(100, 0, 0)});
  // A probe that lies on the line's screen image but far from it in depth.
  PointRecord v = V(P(40, 0, 0));
  v.z += 500.0;
  const double in[3] = {v.x, v.y, v.z};
  double w[3];
  view.ViewToWorld(in, w);
  const PointRecord probe = P(w[0], w[1], w[2]);
  app.app.m_n2DSelect = 1;
  EXPECT_EQ(Pick(probe, 0, 1.0).entity, 0) << "view mode: on screen it touches the line";
  app.app.m_n2DSelect = 0;
  EXPECT_EQ(Pick(probe, 0, 1.0).entity, -1) << "world mode: far away in depth";
}

TEST_F(PickTest, NearestPlaneFaceOfPlanesAndGrids) {
  BuildDrawing();
  PlanView();
  struct {
    PointRecord probe;
    std::int32_t entity;
    PointRecord expected;
    double distance;
  } cases[] = {{P(-150, -150, 7), kPlane, P(-150, -150, 0), 7.0},
               {P(-90, -150, 0), kPlane, P(-100, -150, 0), 10.0},
               {P(-290, 110, 5), kGrid, P(-290, 110, 0), 5.0}};
  for (const auto& c : cases) {
    PointRecord point = c.probe;
    std::int32_t entity = -2;
    double distance = 0.0;
    EXPECT_EQ(SnapToNearestPlane(view, point, entity, distance, 0), 1);
    EXPECT_EQ(entity, c.entity);
    EXPECT_NEAR(distance, c.distance, 1e-9);
    EXPECT_NEAR(point.x, c.expected.x, 1e-9);
    EXPECT_NEAR(point.y, c.expected.y, 1e-9);
    EXPECT_NEAR(point.z, c.expected.z, 1e-9);
  }
  CHALVDoc empty;
  empty.ResetDocument();
  CHALVView other{&empty};
  PointRecord point = P(0, 0);
  std::int32_t entity = 0;
  double distance = 0.0;
  EXPECT_EQ(SnapToNearestPlane(other, point, entity, distance, 0), 0);
  EXPECT_EQ(entity, -1);
  EXPECT_EQ(distance, -1.0);
}

}  // namespace

// ---- The region pick of symbol inserts -----------------------------------------------------

namespace {

// Symbol inserts store their box as its origin corner and the corners next
// to it along x, y and z, then their insert point.
std::vector<PointRecord> SymbolFrame(PointRecord origin, double sx, double sy, double sz) {
  return {origin, P(origin.x + sx, origin.y, origin.z), P(origin.x, origin.y + sy, origin.z),
          P(origin.x, origin.y, origin.z + sz), origin};
}

// Distance from p to the nearest of the twelve edges of an axis-aligned box.
double DistanceToBoxEdges(const PointRecord& p, const PointRecord& lo, const PointRecord& hi) {
  const double lows[3] = {lo.x, lo.y, lo.z}, highs[3] = {hi.x, hi.y, hi.z}, q[3] = {p.x, p.y, p.z};
  double best = 1e300;
  for (int axis = 0; axis < 3; ++axis) {
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double along = std::clamp(q[axis], lows[axis], highs[axis]) - q[axis];
    for (double ea : {lows[a], highs[a]})
      for (double eb : {lows[b], highs[b]})
        best = std::min(best, std::sqrt(along * along + (q[a] - ea) * (q[a] - ea) + (q[b] - eb) * (q[b] - eb)));
  }
  return best;
}

}  // namespace

class PickSymbolTest : public PickTest {
 protected:
  enum : std::int32_t { kFlat = 0, kDeep = 1, kInner = 2 };

  // A flat symbol 80 x 60, a box 60 x 40 x 50 beside it, and a small flat
  // symbol nested inside the first.
  void BuildSymbols() {
    Add(kEntSymbol, SymbolFrame(P(0, 0), 80, 60, 0), "flat.hvd");
    Add(kEntSymbol, SymbolFrame(P(200, 0), 60, 40, 50), "deep.hvd");
    Add(kEntSymbol, SymbolFrame(P(50, 10), 20, 20, 0), "inner.hvd");
  }

  // The aperture is kept small so that only the region pick can find a
  // symbol from inside it.
  static constexpr double kAperture = 1.0;
};

TEST_F(PickSymbolTest, AClickInsideTheBoxFindsItThroughTheRegionPick) {
  BuildSymbols();
  struct Case {
    const char* name;
    PointRecord probe;
    std::int32_t entity;
  };
  const Case cases[] = {
      {"centre of a flat symbol", P(40, 30), kFlat},
      {"on the diagonal of a flat symbol", P(20, 45), kFlat},
      {"near a corner of a flat symbol", P(75, 55), kFlat},
      {"middle of a deep box", P(230, 20, 25), kDeep},
      {"bottom face of a deep box", P(215, 30, 0), kDeep},
      {"top face of a deep box", P(245, 10, 50), kDeep},
      {"nested: inside the inner symbol", P(60, 20), kInner},
      {"nested: inside the outer symbol only", P(20, 15), kFlat},
      {"outside every box", P(120, 30), -1},
      {"beside the deep box", P(300, 20, 25), -1},
  };
  for (bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "plan view" : "rotated view");
    if (plan) PlanView(); else RotatedView();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Pick(c.probe, 0, kAperture).result, 0) << "the boundary lies outside the aperture";
      const Picked r = Pick(c.probe, kPickRegionFallback | kPickWithEnds, kAperture);
      EXPECT_EQ(r.entity, c.entity);
      EXPECT_EQ(r.result, c.entity >= 0 ? 1 : 0);
      if (c.entity < 0) continue;
      // The point returned lies on an edge of the box, between the ends of
      // that edge's segment.
      EXPECT_GE(r.index, 0);
      EXPECT_LE(r.index, 3);
      const std::vector<PointRecord> frame =
          c.entity == kFlat ? SymbolFrame(P(0, 0), 80, 60, 0)
                            : c.entity == kDeep ? SymbolFrame(P(200, 0), 60, 40, 50) : SymbolFrame(P(50, 10), 20, 20, 0);
      const PointRecord hi = P(frame[1].x, frame[2].y, frame[3].z);
      for (const PointRecord& p : r.point) EXPECT_NEAR(DistanceToBoxEdges(p, frame[0], hi), 0.0, 1e-6);
    }
  }
}

TEST_F(PickSymbolTest, EveryFaceOfABoxIsInsideItInARotatedView) {
  BuildSymbols();
  RotatedView();
  const char types[] = {static_cast<char>(kEntSymbol), 0};
  // Points spread over all six faces of the deep box, kept 5 from its edges.
  std::vector<PointRecord> probes;
  for (double a = 5; a <= 55; a += 10) {
    for (double b = 5; b <= 35; b += 10) {
      probes.push_back(P(200 + a, b, 0));
      probes.push_back(P(200 + a, b, 50));
      probes.push_back(P(200 + a, 0, b + 5));
      probes.push_back(P(200 + a, 40, b + 5));
    }
  }
  for (double b = 5; b <= 35; b += 10) {
    for (double c = 5; c <= 45; c += 10) {
      probes.push_back(P(200, b, c));
      probes.push_back(P(260, b, c));
    }
  }
  for (const PointRecord& probe : probes) {
    PointRecord point[1] = {probe};
    std::int32_t segment = -1;
    EXPECT_EQ(PickEntityInside(view, point, &segment, 0, types, nullptr, false), kDeep)
        << probe.x << " " << probe.y << " " << probe.z;
  }
}

TEST_F(PickSymbolTest, EachSideOfTheBoxIsPickedByItsOutline) {
  BuildSymbols();
  for (bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "plan view" : "rotated view");
    if (plan) PlanView(); else RotatedView();
    // Just outside the middle of each side of the flat symbol.
    const PointRecord probes[] = {P(40, -0.5), P(80.5, 30), P(40, 60.5), P(-0.5, 30)};
    for (const PointRecord& probe : probes) {
      const Picked r = Pick(probe, 0);
      EXPECT_EQ(r.entity, kFlat) << probe.x << " " << probe.y;
      EXPECT_NEAR(DistanceToBoxEdges(r.point[0], P(0, 0), P(80, 60)), 0.0, 1e-6) << probe.x << " " << probe.y;
    }
  }
}

TEST_F(PickSymbolTest, HiddenLayersAndFiltersKeepASymbolOutOfTheRegionPick) {
  BuildSymbols();
  PlanView();
  const PointRecord probe = P(20, 45);
  ASSERT_EQ(Pick(probe, kPickRegionFallback, kAperture).entity, kFlat);
  MoveToLayer(kFlat, 3);
  doc.SetLayerStatus(3, kLayerEditable);
  EXPECT_EQ(Pick(probe, kPickRegionFallback, kAperture).entity, -1);
  RotatedView();
  EXPECT_EQ(Pick(probe, kPickRegionFallback, kAperture).entity, -1);
  PointRecord point[1] = {probe};
  std::int32_t segment = -1;
  const char types[] = {static_cast<char>(kEntSymbol), 0};
  EXPECT_EQ(PickEntityInside(view, point, &segment, 0, types, nullptr, false), -1);
  EXPECT_EQ(segment, 0);
  // Visible again, but marked out of picking or not selected.
  doc.SetLayerStatus(3, kLayerVisible | kLayerEditable);
  EXPECT_EQ(Pick(probe, kPickRegionFallback, kAperture).entity, kFlat);
  SetMark(kFlat, kMarkSkipDraw);
  EXPECT_EQ(Pick(probe, kPickRegionFallback | kPickSkipMarked, kAperture).entity, -1);
  EXPECT_EQ(Pick(probe, kPickRegionFallback | kPickSelectedOnly, kAperture).entity, -1);
}

TEST_F(PickSymbolTest, TinyAndDegenerateSymbols) {
  // A symbol of no size at all comes first: it must not spoil the pick of
  // what follows it.
  Add(kEntSymbol, SymbolFrame(P(500, 500), 0, 0, 0), "point.hvd");
  Add(kEntSymbol, SymbolFrame(P(10, 10), 0.001, 0.001, 0), "tiny.hvd");
  Add(kEntVector, {P(0, 100), P(100, 100)});
  for (bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "plan view" : "rotated view");
    if (plan) PlanView(); else RotatedView();
    EXPECT_EQ(Pick(P(50, 103), 0).entity, 2) << "the line, not the empty symbol";
    // Too small for the inside test, a tiny symbol is still found by its outline.
    EXPECT_EQ(Pick(P(10.0005, 10.0005), kPickRegionFallback, 5.0).entity, 1);
    EXPECT_EQ(Pick(P(30, 30), kPickRegionFallback, kAperture).entity, -1);
  }
}

TEST_F(PickTest, CurveSpansIncludeTheSegmentThatJoinsThem) {
  BuildDrawing();
  // The expansion the pick makes: 200 steps for the whole curve, 12 per span.
  std::vector<PointRecord> expanded(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  doc.GetEntityPoints(kCurve, expanded.data(), n, PointWorkBuffer::kCapacity);
  int count = n;
  ExpandSplineCurve(expanded.data(), count, nullptr, 200);
  ASSERT_GT(count, 13);
  // Halfway between the last point of span 0 and the first of span 1.
  const PointRecord& a = expanded[11];
  const PointRecord& b = expanded[12];
  const PointRecord probe = P((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
  for (bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "plan view" : "rotated view");
    if (plan) PlanView(); else RotatedView();
    const Picked r = Pick(probe, kPickSpans | kPickNoVertexPhase | kPickCurves);
    ASSERT_EQ(r.entity, kCurve);
    EXPECT_EQ(r.index, 0);
    EXPECT_NEAR(r.point[0].x, probe.x, 1e-6);
    EXPECT_NEAR(r.point[0].y, probe.y, 1e-6);
    // Well inside a later span the span number follows.
    const PointRecord& c = expanded[30];
    const Picked later = Pick(P(c.x, c.y + 0.01), kPickSpans | kPickNoVertexPhase | kPickCurves);
    EXPECT_EQ(later.entity, kCurve);
    EXPECT_EQ(later.index, 2);
  }
}

TEST_F(PickTest, ARegionHitReportsNoGridCellEdge) {
  BuildDrawing();
  PlanView();
  doc.ClearPickList();
  // A hatch beside the grid. Only planes and grids take part in the nearest
  // phase, which ends on the grid cell's left edge (edge 3) outside the
  // aperture; the region pick then finds the hatch around the probe.
  Add(kEntHatch, {P(-360, 90), P(-310, 90), P(-310, 140), P(-360, 140), P(-360, 90), P(-335, 115)});
  const std::int32_t hatch = doc.GetEntityCount() - 1;
  const Picked cell = Pick(P(-335, 115), kPickGridCells);
  ASSERT_EQ(cell.entity, kGrid + 1);
  ASSERT_NE(cell.part, 0);
  const Picked r = Pick(P(-335, 115), kPickGridCells | kPickRegionFallback | kPickAppendList, 1.0);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.entity, hatch);
  EXPECT_EQ(r.part, 0);
  CHALVDoc::PickListEntry e{};
  ASSERT_TRUE(doc.GetPickListEntry(0, e));
  EXPECT_EQ(e.entity, hatch);
  EXPECT_EQ(e.part, 0);
}
