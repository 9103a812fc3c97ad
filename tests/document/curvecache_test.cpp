// The kept boxes of curve expansions are given back only for the entity,
// type and defining points, bit for bit, they were kept with, and stay within
// their memory bound; the drawing keeps a curve's box when it is added and
// reuses it when the extents are written again, and a curve whose points
// changed gets the box of its new points.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "docfixture.h"
#include "document/curvecache.h"
#include "document/extents.h"
#include "document/halvdoc.h"

namespace {

using doctest::Pt;

Extents BoxOf(double x0, double y0, double x1, double y1) {
  Extents box;
  box.Add(Pt(x0, y0));
  box.Add(Pt(x1, y1));
  return box;
}

TEST(CurveExtentsCache, GivesABoxBackOnlyForTheSameEntityTypeAndPoints) {
  CurveExtentsCache cache;
  const std::vector<PointRecord> circle = {Pt(1, 2), Pt(2.5, 2)};
  constexpr std::int32_t kEntity = 7;
  constexpr int kExpanded = 37;
  const Extents kept = BoxOf(-0.5, 0.5, 2.5, 3.5);
  cache.Keep(kEntity, kEntCircleArc, circle.data(), 2, kept.min, kept.max, kExpanded);
  Extents box;
  int expanded = 0;
  ASSERT_TRUE(cache.Find(kEntity, kEntCircleArc, circle.data(), 2, box.min, box.max, expanded));
  EXPECT_EQ(expanded, kExpanded);
  EXPECT_EQ(box.min.x, -0.5);
  EXPECT_EQ(box.max.y, 3.5);
  struct Asked {
    const char* what;
    std::int32_t entity;
    unsigned type;
    std::vector<PointRecord> points;
  };
  const Asked misses[] = {
      {"another entity", kEntity + 1, kEntCircleArc, circle},
      {"another type", kEntity, kEntEllipse, circle},
      {"moved by the least step", kEntity, kEntCircleArc, {Pt(1, std::nextafter(2.0, 3.0)), Pt(2.5, 2)}},
      {"raised", kEntity, kEntCircleArc, {Pt(1, 2, 1), Pt(2.5, 2)}},
      {"minus zero", kEntity, kEntCircleArc, {Pt(1, 2, -0.0), Pt(2.5, 2)}},
      {"a point more", kEntity, kEntCircleArc, {Pt(1, 2), Pt(2.5, 2), Pt(1, 3)}},
  };
  for (const Asked& a : misses) {
    SCOPED_TRACE(a.what);
    EXPECT_FALSE(cache.Find(a.entity, a.type, a.points.data(), static_cast<int>(a.points.size()), box.min, box.max, expanded));
  }
  // Lines and texts are not kept.
  cache.Keep(3, kEntVector, circle.data(), 2, kept.min, kept.max, 2);
  EXPECT_FALSE(cache.Find(3, kEntVector, circle.data(), 2, box.min, box.max, expanded));
}

TEST(CurveExtentsCache, KeepsNoMoreThanItsBoundAndDropsTheOldestWithTheRest) {
  CurveExtentsCache cache;
  constexpr int kDefining = 2;
  const std::int32_t entities = static_cast<std::int32_t>(CurveExtentsCache::kMaxKeptPoints / (kDefining + 2)) + 100;
  for (std::int32_t e = 0; e < entities; ++e) {
    const PointRecord circle[kDefining] = {Pt(e, 0), Pt(e + 1.0, 0)};
    const Extents box = BoxOf(e - 1.0, -1, e + 1.0, 1);
    cache.Keep(e, kEntCircleArc, circle, kDefining, box.min, box.max, 37);
    ASSERT_LE(cache.KeptPoints(), CurveExtentsCache::kMaxKeptPoints);
  }
  Extents box;
  int expanded = 0;
  const PointRecord last[kDefining] = {Pt(entities - 1, 0), Pt(entities, 0)};
  ASSERT_TRUE(cache.Find(entities - 1, kEntCircleArc, last, kDefining, box.min, box.max, expanded));
  EXPECT_EQ(box.max.x, entities);
  const PointRecord first[kDefining] = {Pt(0, 0), Pt(1, 0)};
  EXPECT_FALSE(cache.Find(0, kEntCircleArc, first, kDefining, box.min, box.max, expanded));
}

class CurveExtentsDrawing : public ::testing::Test {
 protected:
  doctest::AppWithSettings app;
  CHALVDoc doc;
};

TEST_F(CurveExtentsDrawing, AnAddedCurveKeepsItsBoxAndAChangedOneGetsItsNewExtents) {
  ASSERT_EQ(doctest::Add(doc, kEntCircleArc, {Pt(0, 0), Pt(2, 0)}), 1);
  ASSERT_EQ(doctest::Add(doc, kEntEllipse, {Pt(0, 0), Pt(5, 0), Pt(0, 2)}), 1);
  PointRecord circleLo, circleHi, ellipseLo, ellipseHi;
  ASSERT_TRUE(doc.GetEntityExtents(0, circleLo, circleHi));
  ASSERT_TRUE(doc.GetEntityExtents(1, ellipseLo, ellipseHi));
  // Written anew from the stored points: the kept boxes, the same extents.
  const std::uint64_t found = doc.CurveExtents().FoundCount();
  for (std::int32_t e : {0, 1}) ASSERT_EQ(doc.UpdateEntityExtents(e, 1), 1);
  EXPECT_EQ(doc.CurveExtents().FoundCount(), found + 2);
  PointRecord lo, hi;
  ASSERT_TRUE(doc.GetEntityExtents(0, lo, hi));
  EXPECT_TRUE(doctest::Same(lo, circleLo) && doctest::Same(hi, circleHi));
  ASSERT_TRUE(doc.GetEntityExtents(1, lo, hi));
  EXPECT_TRUE(doctest::Same(lo, ellipseLo) && doctest::Same(hi, ellipseHi));
  EXPECT_NEAR(hi.x, 5.0, 1e-12);

  // The circle moved and widened: its extents follow it, not the kept box.
  const PointRecord moved[2] = {Pt(10, 0), Pt(15, 0)};
  ASSERT_EQ(doc.PutPoints(moved, 2, doc.GetEntityFirstPoint(0), 0), 1);
  ASSERT_EQ(doc.UpdateEntityExtents(0, 1), 1);
  ASSERT_TRUE(doc.GetEntityExtents(0, lo, hi));
  EXPECT_NEAR(lo.x, 5.0, 1e-12);
  EXPECT_NEAR(hi.x, 15.0, 1e-12);
  EXPECT_NEAR(hi.y, 5.0, 1e-9);

  doc.ResetDocument();
  EXPECT_EQ(doc.CurveExtents().KeptPoints(), 0u);
}

}  // namespace
