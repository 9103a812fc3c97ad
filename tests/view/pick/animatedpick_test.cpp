// In the animation mode an entity with a matrix is measured, picked and
// snapped to where its matrix shows it: the drawing's bounds and view
// extents, the nearest-entity pick, the exact-vertex pick, the nearest
// plane; outside the mode (or without a matrix) where it is stored.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "support/points.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/planviewfixture.h"

namespace {

using testsupport::Pt;

constexpr double kShift = 100.0;  // world units the matrix moves the entities by x
constexpr double kAperture = 6.0;
constexpr double kExtentsMargin = 2.0;  // the drawing extents grow by it either side

class AnimatedPickTest : public PlanViewDrawTest {
 protected:
  void SetUp() override {
    PlanViewDrawTest::SetUp();
    PointRecord line[2] = {Pt(-50, 0), Pt(-10, 0)};
    ASSERT_EQ(doc.AddEntity(kEntVector, line, 2, std::string(), 0), 1);
    PointRecord plane[5] = {Pt(-50, 40), Pt(-10, 40), Pt(-10, 80), Pt(-50, 80), Pt(-50, 40)};
    ASSERT_EQ(doc.AddEntity(kEntPlane, plane, 5, std::string(), 0), 1);
    double m[16];
    TranslationMatrix4(Vector3{kShift, 0.0, 0.0}, m);
    for (const std::int32_t e : {0, 1}) {
      ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
      doc.m_entityMatrices.SetLast(e, m);
    }
  }

  // The entity nearest to the world point within the aperture (-1: none)
  // and the point found.
  std::int32_t Pick(PointRecord at, std::int32_t flags, PointRecord* found = nullptr) {
    std::int32_t entity = -1, index = 0, part = 0;
    const PickRequest request{view, &at, &entity, &index, &part, flags, kAperture, nullptr, -1};
    if (!PickEntity(request)) return -1;
    if (found) *found = at;
    return entity;
  }
};

TEST_F(AnimatedPickTest, BoundsAndExtentsFollowTheMatrices) {
  struct Case {
    bool animation;
    double minX, maxX;
  };
  for (const Case c : {Case{false, -50, -10}, Case{true, -50 + kShift, -10 + kShift}}) {
    doc.m_bAnimationMode = c.animation;
    PointRecord bounds[2]{};
    doc.GetDrawingBounds(bounds, 0, 1, 0);
    EXPECT_DOUBLE_EQ(bounds[0].x, c.minX) << c.animation;
    EXPECT_DOUBLE_EQ(bounds[1].x, c.maxX) << c.animation;
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
    doc.ComputeDrawingExtents(view, min, max, 0, 0);
    PointRecord lo{}, hi{};
    view.WorldToView(Pt(c.minX, 0), lo);
    view.WorldToView(Pt(c.maxX, 0), hi);
    EXPECT_NEAR(min[0], std::min(lo.x, hi.x) - kExtentsMargin, 1e-6) << c.animation;
    EXPECT_NEAR(max[0], std::max(lo.x, hi.x) + kExtentsMargin, 1e-6) << c.animation;
  }
}

TEST_F(AnimatedPickTest, PicksAndSnapsFindTheMovedEntities) {
  struct Case {
    bool animation;
    double x;  // where the line is looked for
    std::int32_t line;
  };
  const Case cases[] = {{false, -30, 0}, {false, -30 + kShift, -1}, {true, -30, -1}, {true, -30 + kShift, 0}};
  for (const Case& c : cases) {
    doc.m_bAnimationMode = c.animation;
    EXPECT_EQ(Pick(Pt(c.x, 1), 0), c.line) << c.animation << " " << c.x;
    // The exact vertex: the line's end where it is shown.
    PointRecord found{};
    const std::int32_t vertex = Pick(Pt(c.x + 20, 1), 0, &found);
    EXPECT_EQ(vertex, c.line) << "vertex " << c.animation << " " << c.x;
    if (vertex == 0) EXPECT_NEAR(found.x, c.x + 20, 1e-9);
    // The nearest plane: its face where it is shown.
    PointRecord onFace = Pt(c.x, 60);
    std::int32_t plane = -1;
    double distance = 0.0;
    SnapToNearestPlane(view, onFace, plane, distance, 0);
    EXPECT_EQ(plane, 1);
    EXPECT_NEAR(distance, c.line == 0 ? 0.0 : kShift - 20.0, 1e-6) << "plane " << c.animation << " " << c.x;
  }
}

}  // namespace
