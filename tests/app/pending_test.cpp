/*
 * Checks how the application turns typed parameter and point texts into its two pending lists. The
 * tests call AddPendingParameter or AddPendingPoint on a CHALVApp, then read records back by index
 * and in places measure the memory block behind the list. Points are computed against the main
 * frame's active document, so the fixtures set one first and take it away before it is destroyed.
 * PendingTest has no view, which leaves a snapped point at its computed place; PendingSnapTest
 * adds a view and entities, so that snaps move it. Adding appends, so loops that read index 0 free
 * the list before each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

constexpr double kUnit = 2.0;
// Reference and origin differ on each axis, so a term left out or taken from the wrong axis
// changes the result. An absolute x of 10 becomes 10 * 2 + 1 + 100 = 121.
constexpr double kRef[3] = {1.0, 2.0, 3.0};
constexpr double kOrigin[3] = {100.0, 200.0, 300.0};
constexpr double kTolerance = 1e-9;
constexpr std::uint16_t kSomeParameter = 41010;

// An application whose current document has unit scale 2, a drawing origin
// and a reference point of its own.
class PendingTest : public ::testing::Test {
 protected:
  PendingTest() {
    doc.m_dDrawingUnit = kUnit;
    doc.SetOrigin(kOrigin[0], kOrigin[1], kOrigin[2]);
    app().m_referencePoint = {kRef[0], kRef[1], kRef[2]};
    scoped.frame.SetActiveChildDocument(&doc);
  }
  // The frame lives in scoped, which is declared before doc and so outlives it; the frame must
  // drop its pointer before doc is destroyed.
  ~PendingTest() override { scoped.frame.SetActiveChildDocument(nullptr); }

  CHALVApp& app() { return scoped.app; }
  // Returns a value, so it can only use EXPECT: a missing point is reported and the test goes on
  // with a default record.
  PointRecord Point(std::size_t i) {
    auto p = app().PendingPointAt(i);
    EXPECT_TRUE(p.has_value());
    return p.value_or(PointRecord{});
  }
  void ExpectPoint(std::size_t i, double x, double y, double z) {
    const PointRecord p = Point(i);
    EXPECT_NEAR(p.x, x, kTolerance) << "point " << i;
    EXPECT_NEAR(p.y, y, kTolerance) << "point " << i;
    EXPECT_NEAR(p.z, z, kTolerance) << "point " << i;
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
};

// --- Parameters ---------------------------------------------------------------

TEST_F(PendingTest, ParametersKeepTheirOrderAndTheBlockGrowsByOneRecord) {
  EXPECT_EQ(app().m_hPendingParams.get(), nullptr);
  app().AddPendingParameter(41037, "C:\\a.hvd");
  // One record makes 206 bytes and each further one adds 202, so 4 bytes of the block belong to no
  // record. Three records take 4 + 3 * 202 = 610.
  EXPECT_EQ(platform::MemSize(app().m_hPendingParams.get()), 206u);
  app().AddPendingParameter(kSomeParameter, "");
  app().AddPendingParameter(41048, "1");
  EXPECT_EQ(platform::MemSize(app().m_hPendingParams.get()), 206u + 2 * 202u);
  ASSERT_EQ(app().PendingParameterCount(), 3u);
  const std::uint16_t ids[] = {41037, kSomeParameter, 41048};
  const char* texts[] = {"C:\\a.hvd", "", "1"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto p = app().PendingParameterAt(i);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->paramId, ids[i]);
    EXPECT_EQ(p->text, texts[i]);
  }
  // The index equal to the count is already out of range and gives no value.
  EXPECT_FALSE(app().PendingParameterAt(3).has_value());
  app().FreePendingParameters();
  EXPECT_EQ(app().m_hPendingParams.get(), nullptr);
  EXPECT_EQ(app().PendingParameterCount(), 0u);
}

TEST_F(PendingTest, LongTextsAreCutTo199Characters) {
  struct Case {
    std::size_t length;
    std::size_t kept;
  };
  // The lengths lie on both sides of the limit: 199 is the longest text kept whole, and 200
  // already loses its last character.
  const Case cases[] = {{198, 198}, {199, 199}, {200, 199}, {250, 199}};
  for (const Case& c : cases) {
    app().FreePendingParameters();
    std::string text(c.length, 'x');
    // The first character differs from the rest, so a text that lost its start instead of its end
    // would not compare equal.
    text[0] = 'a';
    app().AddPendingParameter(kSomeParameter, text);
    auto p = app().PendingParameterAt(0);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->text, text.substr(0, c.kept)) << c.length;
  }
}

TEST_F(PendingTest, AFailedGrowthLeavesTheListAsItWas) {
  app().AddPendingParameter(kSomeParameter, "first");
  {
    // The failure lasts only for this block, so the addition after it can allocate again. That one
    // must land at index 1: the failed call may leave neither a counted record nor a gap.
    platform::ScopedAllocFailure fail(0, 100);
    app().AddPendingParameter(kSomeParameter, "second");
  }
  EXPECT_EQ(app().PendingParameterCount(), 1u);
  EXPECT_EQ(platform::MemSize(app().m_hPendingParams.get()), 206u);
  EXPECT_EQ(app().PendingParameterAt(0)->text, "first");
  app().AddPendingParameter(kSomeParameter, "third");
  EXPECT_EQ(app().PendingParameterAt(1)->text, "third");
}

// --- Absolute points ---------------------------------------------------------------

TEST_F(PendingTest, AbsolutePointsAreScaledAndMovedByReferenceAndOrigin) {
  struct Case {
    const char* text;
    std::int32_t coordSystem;
    double c[3];
  };
  // A missing third number counts as 0, and numbers after the semicolon are not used. Coordinate
  // system 1 negates the typed z before scaling and moving: a z of 3 gives -3 * 2 + 3 + 300 = 297,
  // where the other systems here give 309.
  const Case cases[] = {
      {"10,20", -1, {10, 20, 0}},
      {"1 2 3", -1, {1, 2, 3}},
      {"1 2 3", 1, {1, 2, -3}},
      {"1,2,3 ; 7 8 9", 0, {1, 2, 3}},
      {"  4 , 5 ", -1, {4, 5, 0}},
  };
  for (const Case& c : cases) {
    app().FreePendingPoints();
    app().m_nCoordSystem = c.coordSystem;
    app().AddPendingPoint(kParamPoint, c.text);
    ASSERT_EQ(app().PendingPointCount(), 1u) << c.text;
    SCOPED_TRACE(c.text);
    ExpectPoint(0, c.c[0] * kUnit + kRef[0] + kOrigin[0], c.c[1] * kUnit + kRef[1] + kOrigin[1],
                c.c[2] * kUnit + kRef[2] + kOrigin[2]);
    EXPECT_EQ(Point(0).w, 0.0);
    EXPECT_EQ(Point(0).flag, 0);
  }
}

TEST_F(PendingTest, TooFewNumbersAddNoPoint) {
  struct Case {
    std::uint16_t id;
    const char* text;
  };
  // The minimum depends on the id: two numbers for plain and relative points, distance and angle
  // for a polar one, six for the two-line snap. A text that starts with a semicolon has no numbers
  // before it and fails like an empty one.
  const Case cases[] = {
      {kParamPoint, ""},          {kParamPoint, "5"},          {kParamPoint, "; 1 2"},
      {kParamRelativePoint, "5"}, {kParamPolarPoint, "10"},    {kParamSnapTwoLines, "1 2 3 4 5"},
      {kParamSnapLinePlane, "1 2 3"},
  };
  for (const Case& c : cases) {
    app().AddPendingPoint(c.id, c.text);
    EXPECT_EQ(app().PendingPointCount(), 0u) << c.id << " " << c.text;
  }
  // Six numbers are enough for the two-point snaps: without a view the
  // first point stays as computed.
  app().AddPendingPoint(kParamSnapTwoLines, "1 2 3 4 5 6");
  ASSERT_EQ(app().PendingPointCount(), 1u);
  ExpectPoint(0, 1 * kUnit + kRef[0] + kOrigin[0], 2 * kUnit + kRef[1] + kOrigin[1],
              3 * kUnit + kRef[2] + kOrigin[2]);
}

TEST_F(PendingTest, NoDocumentAddsNoPoint) {
  // Undoes what the fixture constructor set; the scale and origin come from the active document,
  // so without one no point can be computed.
  scoped.frame.SetActiveChildDocument(nullptr);
  app().AddPendingPoint(kParamPoint, "1 2 3");
  EXPECT_EQ(app().PendingPointCount(), 0u);
}

TEST_F(PendingTest, ThePointListIsMadeOnceAtFullSizeAndHolds5000Points) {
  app().AddPendingPoint(kParamPoint, "0 0");
  ASSERT_NE(app().m_hPendingPoints.get(), nullptr);
  // 4 bytes and 5000 records of 33 bytes each: 4 + 5000 * 33 = 165004. The first point already
  // allocates all of it, so later additions never resize the block.
  EXPECT_EQ(platform::MemSize(app().m_hPendingPoints.get()), 165004u);
  for (int i = 1; i < 5000; ++i) app().AddPendingPoint(kParamPoint, "1 1");
  EXPECT_EQ(app().PendingPointCount(), 5000u);
  // Point 5001 is dropped without disturbing the full list. Index 4999 must still hold the "1 1"
  // point, with x = 1 * 2 + 1 + 100 = 103; the dropped "2 2" would have given 105.
  app().AddPendingPoint(kParamPoint, "2 2");
  EXPECT_EQ(app().PendingPointCount(), 5000u);
  EXPECT_EQ(platform::MemSize(app().m_hPendingPoints.get()), 165004u);
  ExpectPoint(4999, kUnit + kRef[0] + kOrigin[0], kUnit + kRef[1] + kOrigin[1], kRef[2] + kOrigin[2]);
  app().FreePendingPoints();
  EXPECT_EQ(app().m_hPendingPoints.get(), nullptr);
}

// --- Relative and polar points --------------------------------------------------------

TEST_F(PendingTest, RelativePointsStartAtTheReferencePointThenFollowTheList) {
  // An empty list makes the reference point the base, so x is 1 + 5 * 2 = 11. The next call starts
  // from the last listed point and reaches 21; the third changes only y, from 2 to 4.
  app().AddPendingPoint(kParamRelativePoint, "5 0 0");
  ExpectPoint(0, kRef[0] + 5 * kUnit, kRef[1], kRef[2]);
  app().AddPendingPoint(kParamRelativePoint, "5 0 0");
  ExpectPoint(1, kRef[0] + 10 * kUnit, kRef[1], kRef[2]);
  app().AddPendingPoint(kParamRelativePoint, "0,1");
  ExpectPoint(2, kRef[0] + 10 * kUnit, kRef[1] + kUnit, kRef[2]);
}

TEST_F(PendingTest, PolarPointsByPlane) {
  struct Case {
    const char* text;
    double dx, dy, dz;
  };
  // The text holds distance, angle in degrees and plane, with plane 0 when it is left out. Cosine
  // and sine go to x and y in plane 0, to z and y in plane 1, and to x and z in plane 2. Any other
  // plane value tried here leaves the point at its base; 0.5 is not rounded down to 0, which would
  // have moved y by 20.
  const double r = 10 * kUnit;
  const double half = r * std::sqrt(0.5);
  const Case cases[] = {
      {"10 90 0", 0, r, 0},        {"10 0", r, 0, 0},        {"10 45 0", half, half, 0},
      {"10 90 1", 0, r, 0},        {"10 0 1", 0, 0, r},      {"10 90 2", 0, 0, r},
      {"10 0 2", r, 0, 0},         {"10 90 3", 0, 0, 0},     {"10 90 0.5", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Without this the next polar point would start from the previous one instead of the reference
    // point.
    app().FreePendingPoints();
    app().AddPendingPoint(kParamPolarPoint, c.text);
    SCOPED_TRACE(c.text);
    ASSERT_EQ(app().PendingPointCount(), 1u);
    // The cosine of 90 degrees with this value of pi is not exactly 0.
    const double kPolarTolerance = 1e-9;
    const PointRecord p = Point(0);
    EXPECT_NEAR(p.x, kRef[0] + c.dx, kPolarTolerance);
    EXPECT_NEAR(p.y, kRef[1] + c.dy, kPolarTolerance);
    EXPECT_NEAR(p.z, kRef[2] + c.dz, kPolarTolerance);
  }
}

TEST_F(PendingTest, RelativeAndPolarPointsIgnoreTheOriginAndCoordSystem) {
  // Coordinate system 1 would negate the z of an absolute point. Here z is 3 + 1 * 2 = 5, with
  // neither the sign change nor the origin's 300.
  app().m_nCoordSystem = 1;
  app().AddPendingPoint(kParamRelativePoint, "0 0 1");
  ExpectPoint(0, kRef[0], kRef[1], kRef[2] + kUnit);
}

TEST_F(PendingTest, RelativeAndPolarPointsCarryWAndFlagOfAListedBase) {
  // A listed point with w and flag set: as the hand-over of a drawn point
  // could leave them.
  app().AddPendingPoint(kParamPoint, "0 0");
  {
    // Each record starts after the block's first 4 bytes and holds x, y, z and w as doubles at
    // offsets 0, 8, 16 and 24, then a one-byte flag at 32. The guard's scope ends before the next
    // point is added.
    platform::MemLockGuard<std::uint8_t> block(app().m_hPendingPoints.get());
    const double w = 7.0;
    std::memcpy(block.get() + 4 + 24, &w, sizeof w);
    block[4 + 32] = 3;
  }
  // The values travel along the chain: point 1 takes them from point 0, and point 2 from point 1.
  // The absolute point 3 has no base and starts at zero.
  app().AddPendingPoint(kParamRelativePoint, "1 1");
  app().AddPendingPoint(kParamPolarPoint, "1 0 0");
  app().AddPendingPoint(kParamPoint, "1 1");
  EXPECT_EQ(Point(1).w, 7.0);
  EXPECT_EQ(Point(1).flag, 3);
  EXPECT_EQ(Point(2).w, 7.0);
  EXPECT_EQ(Point(2).flag, 3);
  EXPECT_EQ(Point(3).w, 0.0);
  EXPECT_EQ(Point(3).flag, 0);
}

TEST_F(PendingTest, AnAbsolutePointDoesNotBaseOnTheList) {
  // This leaves (11, 12, 3) in the list. An absolute point based on it would get x = 111 instead
  // of 101.
  app().AddPendingPoint(kParamRelativePoint, "5 5");
  app().AddPendingPoint(kParamPoint, "0 0");
  ExpectPoint(1, kRef[0] + kOrigin[0], kRef[1] + kOrigin[1], kRef[2] + kOrigin[2]);
}

TEST_F(PendingTest, SnapsWithoutAViewKeepThePoint) {
  // The loop relies on the snap ids being consecutive. Six numbers are given so that a snap taking
  // two points is not refused for too few.
  for (std::uint16_t id = kParamSnapVertex; id <= kParamSnapPlane; ++id) {
    app().FreePendingPoints();
    app().AddPendingPoint(id, "1 2 3 4 5 6");
    SCOPED_TRACE(id);
    ASSERT_EQ(app().PendingPointCount(), 1u);
    ExpectPoint(0, 1 * kUnit + kRef[0] + kOrigin[0], 2 * kUnit + kRef[1] + kOrigin[1],
                3 * kUnit + kRef[2] + kOrigin[2]);
  }
}

}  // namespace

// --- Snaps in the active view ---------------------------------------------------------

namespace {

// A drawing of unit scale 1 at the world origin with one view, the main
// frame's active one.
class PendingSnapTest : public ::testing::Test {
 protected:
  // With unit 1 and no origin or reference point set, typed numbers are drawing coordinates, and
  // the expected points can be written directly. Snaps need both the active document and the
  // active view.
  PendingSnapTest() {
    doc.m_n2DDrawing = 0;
    doc.m_dDrawingUnit = 1.0;
    view = std::make_unique<CHALVView>(&doc);
    view->SetClientSize(kViewSize, kViewSize);
    view->InitialiseViewParameters();
    doc.AddView(view.get());
    scoped.frame.SetActiveChildDocument(&doc);
    scoped.frame.SetActiveChildView(view.get());
  }
  // The frame and the document let go of the view and document here, before the members are
  // destroyed: first the view, then doc, then scoped.
  ~PendingSnapTest() override {
    scoped.frame.SetActiveChildView(nullptr);
    scoped.frame.SetActiveChildDocument(nullptr);
    doc.RemoveView(view.get());
  }
  // The points must fit the work buffer, as the copy does not check. A failed ASSERT leaves only
  // this helper; the calling test goes on.
  void Add(unsigned type, std::initializer_list<PointRecord> points) {
    PointWorkBuffer buffer;
    std::size_t i = 0;
    for (const PointRecord& p : points) buffer[i++] = p;
    ASSERT_EQ(doc.AddEntity(type, buffer.data(), static_cast<std::int32_t>(i), std::string(), 0), 1);
  }
  PointRecord Only() {
    EXPECT_EQ(scoped.app.PendingPointCount(), 1u);
    return scoped.app.PendingPointAt(0).value_or(PointRecord{});
  }

  static constexpr int kViewSize = 400;
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  std::unique_ptr<CHALVView> view;
};

TEST_F(PendingSnapTest, NearestPlaneReplacesThePoint) {
  // The probe lies 7 above the square's inside, so its nearest plane point is straight below at
  // (5, 5, 0).
  Add(kEntPlane, {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 10, 0, 0, 0}, {0, 10, 0, 0, 0}});
  scoped.app.AddPendingPoint(kParamSnapPlane, "5 5 7");
  const PointRecord p = Only();
  EXPECT_NEAR(p.x, 5.0, kTolerance);
  EXPECT_NEAR(p.y, 5.0, kTolerance);
  EXPECT_NEAR(p.z, 0.0, kTolerance);
}

TEST_F(PendingSnapTest, NearestEntityReplacesThePoint) {
  Add(kEntVector, {{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}});
  scoped.app.AddPendingPoint(kParamSnapEntity, "50 0.5");
  // The pick finds the line's point nearest on the screen: on the line, near
  // the probe.
  const double kOnScreenSlack = 0.5;
  const PointRecord p = Only();
  EXPECT_NEAR(p.x, 50.0, kOnScreenSlack);
  EXPECT_NEAR(p.y, 0.0, kTolerance);
  EXPECT_NEAR(p.z, 0.0, kTolerance);
}

TEST_F(PendingSnapTest, CentreOfGravityReplacesThePoint) {
  // A plane of no solid: the point moves to its centroid.
  Add(kEntPlane, {{0, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {40, 20, 0, 0, 0}, {0, 20, 0, 0, 0}});
  // The probe is a corner of the rectangle, so a point left in place would fail. The centroid is
  // (40 / 2, 20 / 2) = (20, 10).
  scoped.app.AddPendingPoint(kParamSnapGravity, "40 20 0");
  const PointRecord p = Only();
  EXPECT_NEAR(p.x, 20.0, kTolerance);
  EXPECT_NEAR(p.y, 10.0, kTolerance);
  EXPECT_NEAR(p.z, 0.0, kTolerance);
}

// Each snap of a supplied point on a small drawing of its own: two lines
// that cross at (30, 50, 0), and for the line-plane snap a square in z = 0
// with a line through it.
TEST_F(PendingSnapTest, EverySnapOfASuppliedPointMovesIt) {
  using Points = std::initializer_list<PointRecord>;
  // The array behind each list lives as long as the named list itself, so the lists can be passed
  // to Add in every turn of the loop.
  const Points horizontal = {{0, 50, 0, 0, 0}, {100, 50, 0, 0, 0}};
  const Points vertical = {{30, 0, 0, 0, 0}, {30, 100, 0, 0, 0}};
  const Points square = {{50, 60, 0, 0, 0}, {90, 60, 0, 0, 0}, {90, 90, 0, 0, 0}, {50, 90, 0, 0, 0}};
  // Runs from z = -10 to z = 10, so it meets z = 0 halfway, at ((60 + 85) / 2, (65 + 80) / 2) =
  // (72.5, 72.5), inside the square.
  const Points slanted = {{60, 65, -10, 0, 0}, {85, 80, 10, 0, 0}};
  struct Row {
    const char* what;
    std::uint16_t id;
    const char* text;
    bool withPlane;
    PointRecord expected;
  };
  // Six-number rows pick two things: (70, 50) lies on the horizontal line and (30, 80) on the
  // vertical one; (60, 65, -10) is an end of the slanted line and (88, 63, 0) lies in the square.
  const Row rows[] = {
      {"nearest vertex", kParamSnapVertex, "97 52 0", false, {100, 50, 0, 0, 0}},
      {"intersection", kParamSnapIntersection, "32 48 0", false, {30, 50, 0, 0, 0}},
      {"two picked lines", kParamSnapTwoLines, "70 50 0 30 80 0", false, {30, 50, 0, 0, 0}},
      {"midpoint", kParamSnapMidpoint, "80 50 0", false, {50, 50, 0, 0, 0}},
      {"line and plane", kParamSnapLinePlane, "60 65 -10 88 63 0", true, {72.5, 72.5, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Removes the last row's entities, which could otherwise be picked. The drawing mode and unit
    // are set again so that no row depends on what the reset leaves in them.
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    doc.m_dDrawingUnit = 1.0;
    if (row.withPlane) {
      Add(kEntPlane, square);
      Add(kEntVector, slanted);
    } else {
      Add(kEntVector, horizontal);
      Add(kEntVector, vertical);
    }
    scoped.app.FreePendingPoints();
    scoped.app.AddPendingPoint(row.id, row.text);
    const PointRecord p = Only();
    EXPECT_NEAR(p.x, row.expected.x, kTolerance);
    EXPECT_NEAR(p.y, row.expected.y, kTolerance);
    EXPECT_NEAR(p.z, row.expected.z, kTolerance);
    EXPECT_EQ(doc.GetPickListCount(), 0) << "no pick is left behind";
  }
}

TEST_F(PendingSnapTest, APointWithNothingToSnapToStays) {
  // The drawing has no entities, so the snap finds no plane and the computed point is still added,
  // with its z of 7.
  scoped.app.AddPendingPoint(kParamSnapPlane, "5 5 7");
  const PointRecord p = Only();
  EXPECT_NEAR(p.z, 7.0, kTolerance);
}

}  // namespace
