// The previews of the perpendiculars, the 2-D box and the wall: they show
// what the commands build from the same points and change nothing.

#include <gtest/gtest.h>

#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "support/tablebytes.h"
#include "view/preview/previewfixture.h"
#include "view/preview/previews.h"
#include "view/preview/shapeentered.h"

namespace previewtest {
namespace {

using testsupport::TableBytes;

// Draws previews into the recording context, has CHALVCmdSave build the same shape from the same
// points, and compares the two as client pixels of one view. Points reach a preview through the
// work buffer or, in RubberBand, through the document's command stack. BuiltInPixels reads the
// last entity, so it must directly follow the build. Recorded calls pile up until a test clears
// the context.
class PerpsPreviewTest : public PreviewTest {
 protected:
  // The built entity's points in client pixels (the newest entity).
  std::vector<IntPoint> BuiltInPixels() {
    const std::int32_t e = doc.GetEntityCount() - 1;
    PointWorkBuffer work;
    std::int32_t n = 0;
    doc.GetEntityPoints(e, work.data(), n);
    std::vector<IntPoint> out;
    for (int i = 0; i < n; ++i) out.push_back(Client(work[i]));
    return out;
  }
  std::vector<IntPoint> InPixels(const std::vector<PointRecord>& points) const {
    std::vector<IntPoint> out;
    for (const PointRecord& p : points) out.push_back(Client(p));
    return out;
  }
  // The rubber band of the command with the entered points and the cursor.
  void RubberBand(std::uint16_t id, const std::vector<PointRecord>& entered, PointRecord cursor) {
    // Without this the previous call's entry and points would still be there. A failed ASSERT
    // below ends only this helper, not the calling test.
    doc.ClearCommandStack();
    ASSERT_EQ(doc.PushCommandEntry(id, 0), 1);
    for (const PointRecord& p : entered) ASSERT_EQ(doc.AddCommandPoint(p), 1);
    DrawShapeBeingEntered(&dc, &view, id, &cursor, 0);
  }
};

TEST_F(PerpsPreviewTest, PerpendicularPreviewShowsTheLineTheCommandBuilds) {
  struct Case {
    const char* name;
    std::uint16_t id;
    PointRecord first, cursor;
  };
  // "To" enters a point off the line and picks the line with the cursor; "from" picks first and
  // the cursor gives the side. In the second case the foot of (180, -90) is (180, 0), 80 units
  // past the line's end.
  const Case cases[] = {
      {"to, over the segment", kCmdPerpendicularToLine, Pt(30, 120), Pt(60, 0)},
      {"to, beyond the end", kCmdPerpendicularToLine, Pt(180, -90), Pt(-50, 0)},
      {"from, above", kCmdPerpendicularFromLine, Pt(40, 0), Pt(90, 60)},
      {"from, below", kCmdPerpendicularFromLine, Pt(-40, 0), Pt(90, -60)},
  };
  app.app.m_staged.perpendicularLength = 150.0;
  AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dc.Clear();
    DrawPerpendicularPreview(&dc, &view, c.id, buffer.data(), Load({c.first, c.cursor}));
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    // Loaded anew because the preview had the same writable buffer. Built lines stay in the
    // drawing: the first case leaves one at x = 30, so the later picks, at x = -50, 40 and -40,
    // keep off it.
    ASSERT_EQ(CHALVCmdSave(&doc).PerpendicularLine(c.id, buffer.data(), Load({c.first, c.cursor})), 1);
    EXPECT_EQ(lines[0], BuiltInPixels());
  }
}

TEST_F(PerpsPreviewTest, PerpendicularPreviewDrawsNothingWithoutALine) {
  AddEntity(kEntCircleArc, {Pt(0, 0), Pt(50, 0), Pt(50, 0)});
  for (const std::uint16_t id : {kCmdPerpendicularToLine, kCmdPerpendicularFromLine}) {
    // (50, 0) lies on the circle, so "from" picks an entity that is not a line, while "to" picks
    // at (90, 60), where there is nothing.
    DrawPerpendicularPreview(&dc, &view, id, buffer.data(), Load({Pt(50, 0), Pt(90, 60)}));
    DrawPerpendicularPreview(&dc, &view, id, buffer.data(), Load({Pt(50, 0)}));
  }
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(PerpsPreviewTest, BoxPreviewShowsTheRectangleTheCommandBuilds) {
  struct Case {
    const char* name;
    std::int32_t anyAngle;
    std::vector<PointRecord> points;
  };
  // The cross product of the first side (100, 50) with the third point tells left from right: 100
  // * 80 - 50 * 0 = 8000 is left, 100 * -30 - 50 * 80 = -7000 is right.
  const Case cases[] = {
      {"corners", 0, {Pt(-50, -40), Pt(80, 60)}},
      {"any angle, height on the left", 1, {Pt(0, 0), Pt(100, 50), Pt(0, 80)}},
      {"any angle, height on the right", 1, {Pt(0, 0), Pt(100, 50), Pt(80, -30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dc.Clear();
    app.app.m_cmdOptions.box2D = c.anyAngle;
    Draw2DBoxPreview(&dc, &view, buffer.data(), Load(c.points));
    std::vector<IntPoint> drawn;
    for (const auto& line : Polylines()) drawn.insert(drawn.end(), line.begin(), line.end());
    ASSERT_EQ(CHALVCmdSave(&doc).Box2D(buffer.data(), Load(c.points)), 1);
    std::vector<IntPoint> built = BuiltInPixels();
    // Aligned to any angle the first side comes alone, then B round to A.
    if (c.anyAngle) built.insert(built.begin() + 1, built[1]);
    // For a ring A B C D A the insert gives A B B C D A, which is the drawn A B followed by B C D
    // A.
    EXPECT_EQ(drawn, built);
  }
}

TEST_F(PerpsPreviewTest, FreeAngleBoxPreviewDrawsOnlyTheFirstSideUntilTheHeightPoint) {
  app.app.m_cmdOptions.box2D = 1;
  Draw2DBoxPreview(&dc, &view, buffer.data(), Load({Pt(0, 0), Pt(100, 50)}));
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], InPixels({Pt(0, 0), Pt(100, 50)}));
  dc.Clear();
  // Coincident corners draw nothing in either mode.
  Draw2DBoxPreview(&dc, &view, buffer.data(), Load({Pt(5, 5), Pt(5, 5), Pt(50, 50)}));
  // In this mode two points are a whole box, and corners 1e-9 apart in z alone still have to count
  // as one.
  app.app.m_cmdOptions.box2D = 0;
  Draw2DBoxPreview(&dc, &view, buffer.data(), Load({Pt(5, 5), Pt(5, 5, 1e-9)}));
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(PerpsPreviewTest, WallRubberBandTakesTheThicknessAsTheCommandDoes) {
  // The thickness is kept in drawing coordinates: the unit scale must not
  // stretch the preview.
  doc.m_dDrawingUnit = 10.0;
  app.app.m_cmdOptions.wallThickness = 30.0;
  // The corners differ in x and z: seen from above, the back face lies
  // beside the front one by the part of the thickness along x.
  RubberBand(kCmdDrawWall, {Pt(0, -60, 0)}, Pt(60, 60, 80));
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 6u);
  buffer[0] = Pt(0, -60, 0);
  buffer[1] = Pt(60, 60, 80);
  // The count before the build is the index of the wall's first entity, so first + 1 is its
  // second, the back face, which the preview draws as its second polyline.
  const std::int32_t first = doc.GetEntityCount();
  ASSERT_EQ(CHALVCmdSave(&doc).Wall(buffer.data()), 1);
  PointWorkBuffer back;
  std::int32_t n = 0;
  doc.GetEntityPoints(first + 1, back.data(), n);
  ASSERT_EQ(n, 5);
  std::vector<PointRecord> ring(back.data(), back.data() + n);
  EXPECT_EQ(lines[1], InPixels(ring));
}

TEST_F(PerpsPreviewTest, RubberBandRoutesTheCommandsToTheirPreviews) {
  AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
  app.app.m_cmdOptions.box2D = 0;
  struct Case {
    std::uint16_t id;
    std::vector<PointRecord> entered;
    PointRecord cursor;
    std::size_t pointsDrawn;
  };
  // The number of points tells the shapes apart: a perpendicular has 2 ends, the box 4 corners and
  // the first again, which makes 5.
  const Case cases[] = {
      {kCmdPerpendicularToLine, {Pt(30, 80)}, Pt(60, 0), 2},
      {kCmdPerpendicularFromLine, {Pt(30, 0)}, Pt(60, 80), 2},
      {kCmdBox2D, {Pt(-30, -30)}, Pt(60, 80), 5},
      {kCmdPlaneByPoints, {Pt(-30, -30), Pt(60, -30)}, Pt(60, 80), 4},
  };
  for (const Case& c : cases) {
    dc.Clear();
    RubberBand(c.id, c.entered, c.cursor);
    EXPECT_EQ(PointsDrawn(), c.pointsDrawn) << c.id;
  }
}

TEST_F(PerpsPreviewTest, ARunOfPreviewsLeavesTheTablesByteIdentical) {
  AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
  AddEntity(kEntCircleArc, {Pt(0, 150), Pt(60, 150), Pt(60, 150)});
  doc.SetModifiedFlag(false);
  const TableBytes before(doc);
  for (int step = 0; step < 5; ++step) {
    const PointRecord cursor = Pt(-80 + 40 * step, step % 2 ? 70 : -70);
    const PointRecord onLine = Pt(-80 + 40 * step, 0);
    // "To" gets the point at y = 70 or -70 first and the cursor on the line; "from" gets the fixed
    // (10, 0) on the line and the cursor off it.
    for (const std::uint16_t id : {kCmdPerpendicularToLine, kCmdPerpendicularFromLine})
      RubberBand(id, {id == kCmdPerpendicularToLine ? cursor : Pt(10, 0)},
                 id == kCmdPerpendicularToLine ? onLine : cursor);
    RubberBand(kCmdPerpendicularPlane, {Pt(10, 0)}, onLine);
    RubberBand(kCmdPerpendicularPlane, {Pt(0, 210)}, Pt(60, 150));
    app.app.m_cmdOptions.box2D = step % 2;
    RubberBand(kCmdBox2D, {Pt(0, 0), Pt(50, 20)}, cursor);
    RubberBand(kCmdDrawWall, {Pt(0, 0, 0)}, Pt(50, 20, 40));
  }
  // Without this check, previews that drew nothing would pass the comparison below.
  EXPECT_GT(dc.CountOf("Polyline"), 0);
  EXPECT_TRUE(TableBytes(doc) == before);
}

}  // namespace
}  // namespace previewtest
