// Closing the gaps entities that shrank in place leave in the point table.

#include <gtest/gtest.h>

#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"

namespace {

using doctest::Add;
using doctest::Points;
using doctest::Pt;

// Shrinks the entity to its first count points, as an in-place edit does:
// the extents written after them, the rest of its old run left as a gap.
void ShrinkInPlace(CHALVDoc& doc, std::int32_t entity, int count) {
  doc.SetEntityPointCount(entity, count);
  ASSERT_EQ(doc.UpdateEntityExtents(entity, 1), 1);
}

TEST(ClosePointGaps, RunsFollowEachOtherAndKeepTheirPoints) {
  CHALVDoc doc;
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(0, 0), Pt(1, 0), Pt(2, 0), Pt(3, 0), Pt(4, 0)}));
  ASSERT_TRUE(Add(doc, kEntGridHeader, Points(2)));  // no points of its own
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(10, 0), Pt(11, 0), Pt(12, 0), Pt(13, 0)}));
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(20, 0), Pt(21, 5)}));
  ShrinkInPlace(doc, 0, 2);
  ShrinkInPlace(doc, 2, 3);
  doc.SetModifiedFlag(false);

  ASSERT_EQ(doc.ClosePointGaps(), 1);
  EXPECT_TRUE(doc.IsModified());
  const std::vector<std::vector<double>> wantX = {{0, 1}, {}, {10, 11, 12}, {20, 21}};
  std::int32_t next = 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    SCOPED_TRACE(e);
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (r.firstPoint < 0) continue;
    EXPECT_EQ(r.firstPoint, next);
    std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, p.data(), n);
    ASSERT_EQ(n, static_cast<std::int32_t>(wantX[static_cast<std::size_t>(e)].size()));
    for (std::int32_t i = 0; i < n; ++i) EXPECT_EQ(p[i].x, wantX[static_cast<std::size_t>(e)][i]);
    PointRecord lo{}, hi{};
    doc.GetEntityExtents(e, lo, hi);
    EXPECT_EQ(lo.x, wantX[static_cast<std::size_t>(e)].front()) << "the extents moved with the points";
    EXPECT_EQ(hi.x, wantX[static_cast<std::size_t>(e)].back());
    next += r.pointCount + 2;
  }
  EXPECT_EQ(doc.GetPointCount(), next);
}

TEST(ClosePointGaps, WithoutAWorkBufferNothingMoves) {
  CHALVDoc doc;
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(0, 0), Pt(1, 0), Pt(2, 0)}));
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(10, 0), Pt(11, 0)}));
  ShrinkInPlace(doc, 0, 2);
  const std::int32_t points = doc.GetPointCount();
  const std::int32_t second = doc.GetEntityFirstPoint(1);
  {
    const platform::ScopedAllocFailure noMemory;
    EXPECT_EQ(doc.ClosePointGaps(), 0);
  }
  EXPECT_EQ(doc.GetPointCount(), points);
  EXPECT_EQ(doc.GetEntityFirstPoint(1), second);
}

}  // namespace
