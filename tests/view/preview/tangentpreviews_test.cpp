// The rubber bands of the tangent constructions: the same points as the
// command, and nothing changed in the drawing however often they run.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/curves.h"
#include "document/completionbuilders.h"
#include "support/tablebytes.h"
#include "view/preview/previewfixture.h"
#include "view/preview/previews.h"
#include "view/preview/shapeentered.h"

namespace previewtest {
namespace {

// Checks the previews of circles and lines tangent to existing entities. Each test adds lines or
// circles, starts a tangent command with some points entered, and draws the preview either
// directly from a loaded buffer or through the rubber band with a cursor. The results are compared
// with the circle the completed command stores, with positions worked out by hand, or with a
// snapshot of the drawing's tables. The builders and the tangent radius have to be set up before a
// command can be completed, which the fixture does for every test.
constexpr int kArcSteps = 18;
constexpr double kRadius = 20.0;

class TangentPreviewTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    RegisterCreationBuilders();
    RegisterTangentCompletion();
    app.app.m_staged.tangentCircleRadius = kRadius;
  }
  void AddLine(double x0, double y0, double x1, double y1) { AddEntity(kEntVector, {Pt(x0, y0), Pt(x1, y1)}); }
  void AddCircle(double cx, double cy, double r) {
    // A full circle is stored as centre, start and end with the last two equal: centre (300, 300)
    // and radius 10 give (300, 300), (310, 300), (310, 300).
    AddEntity(kEntCircleArc, {Pt(cx, cy), Pt(cx + r, cy), Pt(cx + r, cy)});
  }
  // The running command with its entered points.
  void Start(std::uint16_t id, const std::vector<PointRecord>& entered) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with a half-started command.
    ASSERT_EQ(doc.PushCommandEntry(id, 0), 1);
    doc.m_wRunningCommand = id;
    for (const PointRecord& p : entered) ASSERT_EQ(doc.AddCommandPoint(p), 1);
  }
  // The stored circle of the last entity expanded as the preview expands it.
  std::vector<PointRecord> LastCircleExpanded() {
    const std::int32_t e = doc.GetEntityCount() - 1;
    EXPECT_EQ(doc.GetEntityType(e), kEntCircleArc);
    PointWorkBuffer work;
    std::int32_t n = 0;
    doc.GetEntityPoints(e, work.data(), n);
    int expanded = n;
    // Expands in place and updates the count. The step count must be the one given to the preview,
    // or the points would not pair up by index.
    ExpandArc(work.data(), expanded, kArcSteps);
    return {work.data(), work.data() + expanded};
  }
  // Encloses a right triangle with corners (0, 0), (120, 0) and (0, 90), so its sides are 120, 90
  // and 150. The two lines on the axes run on past the corners.
  void Triangle() {
    AddLine(-50, 0, 200, 0);
    AddLine(0, -50, 0, 200);
    AddLine(120, 0, 0, 90);
  }
};

TEST_F(TangentPreviewTest, TheLastPreviewIsTheCircleTheClickPlaces) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::vector<PointRecord> entered;
    PointRecord cursor;
  };
  const Case cases[] = {
      {"two lines", kCmdCircleTangentTo2Lines, {Pt(100, 0)}, Pt(0, 100)},
      {"three lines", kCmdCircleTangentTo3Lines, {Pt(60, 0), Pt(0, 45)}, Pt(60, 45)},
  };
  for (const Case& c : cases) {
    // Removes the circle placed by the previous case, leaving just the three lines to construct
    // from.
    doc.ResetDocument();
    Triangle();
    Start(c.id, c.entered);
    std::vector<PointRecord> points = c.entered;
    points.push_back(c.cursor);
    const int count = Load(points);
    DrawTangentCirclePreview(c.id, &dc, &view, buffer.data(), count, kArcSteps);
    // The preview leaves its expanded circle in the buffer. It is copied whole, because the number
    // of points is known only once the command has placed its circle.
    const std::vector<PointRecord> previewed(buffer.data(), buffer.data() + kPreviewBufferPoints);

    ASSERT_EQ(doc.AddCommandPoint(c.cursor), 1);
    ASSERT_EQ(doc.CompleteDrawingCommand(c.id), 1) << c.name;
    const std::vector<PointRecord> placed = LastCircleExpanded();
    // A stored circle has three points, so more than three shows that the expansion took place and
    // that the loop has something to compare.
    ASSERT_GT(placed.size(), 3u) << c.name;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      // Exact equality, without a tolerance: preview and command must arrive at identical
      // coordinates.
      EXPECT_EQ(previewed[i].x, placed[i].x) << c.name << " " << i;
      EXPECT_EQ(previewed[i].y, placed[i].y) << c.name << " " << i;
      EXPECT_EQ(previewed[i].z, placed[i].z) << c.name << " " << i;
    }
  }
}

TEST_F(TangentPreviewTest, TheRubberBandCircleFollowsTheCursor) {
  AddLine(-200, 0, 200, 0);
  AddLine(0, -200, 0, 200);
  Start(kCmdCircleTangentTo2Lines, {Pt(100, 0)});
  const PointRecord upper = Pt(0, 100);
  DrawShapeBeingEntered(&dc, &view, kCmdCircleTangentTo2Lines, &upper, 0);
  const auto first = Polylines();
  ASSERT_EQ(first.size(), 1u);
  // Radius 20 against both axes puts the centre at (20, 20), so the first point is (40, 20). With
  // the cursor below the x axis the centre becomes (20, -20).
  EXPECT_TRUE(Near(first[0].front(), Client(Pt(2 * kRadius, kRadius)))) << "starts on +x of the centre";
  dc.Clear();
  const PointRecord lower = Pt(0, -100);
  DrawShapeBeingEntered(&dc, &view, kCmdCircleTangentTo2Lines, &lower, 0);
  const auto second = Polylines();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(Near(second[0].front(), Client(Pt(2 * kRadius, -kRadius))));
}

TEST_F(TangentPreviewTest, AFailedConstructionDrawsNothing) {
  AddLine(-200, 0, 200, 0);
  AddLine(-200, 100, 200, 100);
  AddCircle(300, 300, 10);
  struct Case {
    std::uint16_t id;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {kCmdCircleTangentTo2Lines, {Pt(0, 0), Pt(0, 100)}},
      {kCmdCircleTangentTo3Lines, {Pt(0, 0), Pt(0, 100)}},
      {kCmdTangentToCircle, {Pt(305, 300), Pt(310, 300)}},
  };
  for (const Case& c : cases) {
    doc.PopCommandEntry();
    Start(c.id, {});
    const int count = Load(c.points);
    if (c.id == kCmdTangentToCircle)
      DrawTangentLinePreview(c.id, &dc, &view, buffer.data(), count);
    else
      DrawTangentCirclePreview(c.id, &dc, &view, buffer.data(), count, kArcSteps);
    EXPECT_TRUE(Polylines().empty()) << c.id;
  }
}

TEST_F(TangentPreviewTest, ARunOfPreviewsLeavesTheDrawingUntouched) {
  Triangle();
  AddCircle(-100, 100, 30);
  AddCircle(100, 200, 30);
  // Taken after the entities are added and before the first command starts, so any difference at
  // the end comes from the commands and previews.
  const testsupport::TableBytes before(doc);
  struct Case {
    std::uint16_t id;
    std::vector<PointRecord> entered;
  };
  const Case cases[] = {
      {kCmdCircleTangentTo2Lines, {Pt(60, 0)}},
      {kCmdCircleTangentTo2Lines, {Pt(-70, 100)}},
      {kCmdCircleTangentTo3Lines, {Pt(60, 0), Pt(0, 45)}},
      {kCmdTangentToCircle, {Pt(-300, 100)}},
      {kCmdTangentFromCircle, {Pt(-70, 100)}},
      {kCmdTangentBetweenCircles, {Pt(-70, 100)}},
  };
  int drawn = 0;
  for (const Case& c : cases) {
    doc.PopCommandEntry();
    Start(c.id, c.entered);
    for (int step = 0; step < 8; ++step) {
      // The cursor sweeps over the entities.
      const PointRecord cursor = step % 2 ? Pt(60 + step, 45 - 0.75 * step) : Pt(100 + step, 170);
      dc.Clear();
      DrawShapeBeingEntered(&dc, &view, c.id, &cursor, 0);
      if (!Polylines().empty()) ++drawn;
    }
  }
  // Not every cursor position has to give a construction, but if none did, the unchanged tables
  // would prove nothing.
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(testsupport::TableBytes(doc) == before);
}

}  // namespace
}  // namespace previewtest
