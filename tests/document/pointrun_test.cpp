// One entity given a longer or shorter run of points in the middle of the
// point table: the runs after it move along whole, in the entities' order.

#include <gtest/gtest.h>

#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/pointrun.h"

namespace {

using doctest::Add;
using doctest::Points;
using doctest::Pt;

// The x of every defining point of every entity, and whether the runs
// follow each other with their extents points between them.
std::vector<std::vector<double>> XsInOrder(const CHALVDoc& doc) {
  std::vector<std::vector<double>> xs;
  std::int32_t next = 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    std::vector<double> row;
    if (r.firstPoint >= 0) {
      EXPECT_EQ(r.firstPoint, next) << "entity " << e;
      std::vector<PointRecord> p(r.pointCount);
      std::int32_t n = 0;
      doc.GetEntityPoints(e, p.data(), n, r.pointCount);
      for (std::int32_t i = 0; i < n; ++i) row.push_back(p[static_cast<std::size_t>(i)].x);
      next += r.pointCount + 2;
    }
    xs.push_back(row);
  }
  EXPECT_EQ(doc.GetPointCount(), next);
  return xs;
}

TEST(ResizeEntityPointRun, GrowingAndShrinkingKeepEveryOtherRunWhole) {
  CHALVDoc doc;
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(0, 0), Pt(1, 0)}));
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(10, 0), Pt(11, 0), Pt(12, 0)}));
  ASSERT_TRUE(Add(doc, kEntGridHeader, Points(2)));  // no points of its own
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(20, 0), Pt(21, 5)}));

  ASSERT_EQ(ResizeEntityPointRun(doc, 1, 6), 1);
  EXPECT_EQ(XsInOrder(doc), (std::vector<std::vector<double>>{{0, 1}, {10, 11, 12, 0, 0, 0}, {}, {20, 21}}));
  PointRecord lo{}, hi{};
  ASSERT_TRUE(doc.GetEntityExtents(3, lo, hi));
  EXPECT_EQ(hi.y, 5.0) << "the next run took its extents along";

  ASSERT_EQ(ResizeEntityPointRun(doc, 1, 2), 1);
  EXPECT_EQ(XsInOrder(doc), (std::vector<std::vector<double>>{{0, 1}, {10, 11}, {}, {20, 21}}));
  ASSERT_TRUE(doc.GetEntityExtents(3, lo, hi));
  EXPECT_EQ(hi.y, 5.0);

  EXPECT_EQ(ResizeEntityPointRun(doc, 2, 4), 0) << "a grid header owns no run";
  EXPECT_EQ(ResizeEntityPointRun(doc, 9, 4), 0) << "no such entity";
  EXPECT_EQ(ResizeEntityPointRun(doc, 0, 2), 1) << "the same length changes nothing";
}

}  // namespace
