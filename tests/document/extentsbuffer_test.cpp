// The extents of an appended curved entity come from a work buffer that is
// not zero-filled. Whatever the heap held before, they must equal the
// extents of the same entity added from a zeroed buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"

namespace {

using doctest::Points;
using doctest::Pt;

struct ExpandCase {
  const char *what;
  unsigned type;
  std::vector<PointRecord> points;
};

// Short point lists matter most: the symbol frame reads four points and the
// ellipse and arc set up points past the given ones before reading them.
std::vector<ExpandCase> ExpandingCases() {
  return {
      {"symbol of two points", kEntSymbol, {Pt(1, 2), Pt(5, 6)}},
      {"symbol of four points",
       kEntSymbol,
       {Pt(0, 0), Pt(10, 0), Pt(0, 5), Pt(0, 0, 7)}},
      {"circle", kEntCircleArc, {Pt(1, 2, 5), Pt(11, 2, 5)}},
      {"arc of three points", kEntCircleArc, {Pt(0, 0), Pt(10, 0), Pt(0, 10)}},
      {"ellipse of three points", kEntEllipse, {Pt(0, 0), Pt(10, 0), Pt(6, 4)}},
      {"ellipse arc of four points",
       kEntEllipseArc,
       {Pt(0, 0), Pt(10, 0), Pt(6, 4), Pt(-6, 4)}},
      {"curve",
       kEntCurve,
       {Pt(0, 0), Pt(3, 5), Pt(7, -2), Pt(12, 4), Pt(15, 0)}},
      {"closed curve",
       kEntCurve,
       {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)}},
      {"bezier", kEntBezier, {Pt(0, 0), Pt(0, 10), Pt(10, 10), Pt(10, 0)}},
      {"bezier chain",
       kEntBezierCurve,
       {Pt(0, 0), Pt(0, 10), Pt(10, 10), Pt(10, 0), Pt(10, -10), Pt(20, -10),
        Pt(20, 0)}},
  };
}

// Leaves freed blocks of the work buffer's size full of large garbage
// values, so that an unfilled buffer made next most likely holds them.
// Two rounds: the first blocks may come straight from the system (always
// zero) and freeing them moves later blocks of this size into the heap.
void LitterFreedBlocks() {
  for (int round = 0; round < 2; ++round) {
    std::vector<platform::MemHandle> blocks;
    for (int i = 0; i < 4; ++i) {
      platform::MemHandle h =
          platform::MemAlloc(platform::kMemMoveable, PointWorkBuffer::kBytes);
      ASSERT_NE(h, nullptr);
      platform::MemLockGuard<unsigned char> bytes(h);
      std::memset(bytes.get(), 0x47,
                  PointWorkBuffer::kBytes); // doubles of about 1e35
      blocks.push_back(h);
    }
    for (platform::MemHandle h : blocks)
      platform::MemFree(h);
  }
}

TEST(ExtentsWorkBuffer,
     AppendedEntitiesMatchTheZeroedExpansionWhateverTheHeapHeld) {
  testsupport::ScopedApp
      app; // the curve expansion borrows the frame's work blocks
  for (const ExpandCase &c : ExpandingCases()) {
    SCOPED_TRACE(c.what);
    CHALVDoc reference;
    Points zeroed(static_cast<std::int32_t>(c.points.size()));
    std::copy(c.points.begin(), c.points.end(), zeroed.buffer.begin());
    ASSERT_TRUE(reference.AddEntity(c.type, zeroed.data(), zeroed.count,
                                    "door.hvs", 0));
    PointRecord wantMin, wantMax;
    ASSERT_TRUE(reference.GetEntityExtents(0, wantMin, wantMax));

    CHALVDoc doc;
    EntityRecord r{};
    r.entityType = static_cast<std::uint8_t>(c.type);
    std::vector<PointRecord> points = c.points;
    LitterFreedBlocks();
    ASSERT_TRUE(doc.AppendEntityWithPoints(
        r, nullptr, points.data(), static_cast<std::int32_t>(points.size()), 0,
        0));
    PointRecord gotMin, gotMax;
    ASSERT_TRUE(doc.GetEntityExtents(0, gotMin, gotMax));
    EXPECT_EQ(std::memcmp(&gotMin, &wantMin, 24), 0)
        << gotMin.x << " " << gotMin.y << " " << gotMin.z;
    EXPECT_EQ(std::memcmp(&gotMax, &wantMax, 24), 0)
        << gotMax.x << " " << gotMax.y << " " << gotMax.z;

    // Recomputed in place the extents stay the same.
    LitterFreedBlocks();
    ASSERT_TRUE(doc.UpdateEntityExtents(0, 1));
    ASSERT_TRUE(doc.GetEntityExtents(0, gotMin, gotMax));
    EXPECT_EQ(std::memcmp(&gotMin, &wantMin, 24), 0);
    EXPECT_EQ(std::memcmp(&gotMax, &wantMax, 24), 0);
  }
}

} // namespace
