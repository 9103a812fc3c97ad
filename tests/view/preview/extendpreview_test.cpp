// Extend's rubber band: the picked line's end segment as the click would
// leave it, drawn without changing the line.

#include <gtest/gtest.h>

#include <vector>

#include "view/preview/previewfixture.h"
#include "view/preview/shapeentered.h"

namespace previewtest {
namespace {

constexpr std::uint16_t kCmdExtend = 10522;

class ExtendPreviewTest : public PreviewTest {};

TEST_F(ExtendPreviewTest, BandRunsFromTheMovedEndToItsNeighbour) {
  const int line = AddEntity(kEntVector, {Pt(0, 0), Pt(60, 0), Pt(100, 0)});
  std::vector<PointRecord> before(3);
  std::int32_t n = 0;
  doc.GetEntityPoints(line, before.data(), n, 3);
  ASSERT_EQ(doc.PushCommandEntry(kCmdExtend, 0), 1);
  ASSERT_EQ(doc.AddCommandPoint(Pt(90, 0)), 1);
  const PointRecord cursor = Pt(140, 20);
  DrawShapeBeingEntered(&dc, &view, kCmdExtend, &cursor, 0);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_TRUE(Near(lines[0][0], Client(Pt(140, 0))));
  EXPECT_TRUE(Near(lines[0][1], Client(Pt(60, 0))));
  std::vector<PointRecord> after(3);
  doc.GetEntityPoints(line, after.data(), n, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i].x, before[i].x) << "the line is not changed";

  // A pick on no line draws nothing.
  dc.Clear();
  doc.ClearCommandStack();
  ASSERT_EQ(doc.PushCommandEntry(kCmdExtend, 0), 1);
  ASSERT_EQ(doc.AddCommandPoint(Pt(300, 300)), 1);
  DrawShapeBeingEntered(&dc, &view, kCmdExtend, &cursor, 0);
  EXPECT_TRUE(Polylines().empty());
}

}  // namespace
}  // namespace previewtest
