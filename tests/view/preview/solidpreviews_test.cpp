// The previews of the solids of revolution: how many copies of the profile
// and which traced circles each draws, that the copies are the rows the
// command builds, and that nothing is drawn for degenerate points.

#include <gtest/gtest.h>

#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/primitives.h"
#include "document/completionbuilders.h"
#include "view/preview/previewfixture.h"
#include "view/preview/previews.h"
#include "view/preview/shapeentered.h"

namespace previewtest {
namespace {

// Checks the wireframes shown while the points of a solid are being entered. The tests load points
// into a shared buffer, let a preview function draw them on a recording device context, and read
// back the number, sizes and positions of the polylines. One test also builds the sphere through
// the document's command stack and compares its stored rows with the drawn lines. Another goes
// through the rubber band, which combines the point entered on that stack with the cursor.
constexpr int kPreviewFacets = 8;

class SolidPreviewTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    doc.m_n2DDrawing = 0;
  }
  CommandOptionValues& options() { return app.app.m_cmdOptions; }
  // The sizes of the polylines drawn, in order.
  std::vector<std::size_t> Sizes() const {
    std::vector<std::size_t> out;
    for (const auto& line : Polylines()) out.push_back(line.size());
    return out;
  }
};

TEST_F(SolidPreviewTest, EachPrimitiveDrawsItsProfileCopiesAndTracedCircles) {
  using Preview = int (*)(platform::DeviceContext*, CHALVView*, PointRecord*, int);
  struct Case {
    const char* name;
    Preview preview;
    std::vector<PointRecord> points;
    std::vector<std::size_t> sizes;
  };
  const std::vector<std::size_t> meridians(kPreviewFacets, 9);  // 8 steps a half turn
  std::vector<std::size_t> cone(kPreviewFacets, 2);
  cone.push_back(kPreviewFacets + 1);  // the base circle, closed
  std::vector<std::size_t> pyramid(4, 2);
  pyramid.push_back(5);  // a closed square
  std::vector<std::size_t> cylinder(kPreviewFacets, 2);
  cylinder.insert(cylinder.end(), 2, kPreviewFacets + 1);
  // The torus's tube circle of 8 points (19 cut to 8): 8 copies and the
  // circles of its first seven points.
  std::vector<std::size_t> torus(kPreviewFacets, 8);
  torus.insert(torus.end(), 7, kPreviewFacets + 1);
  const Case cases[] = {
      {"sphere", DrawSpherePreview, {Pt(0, 0, 0), Pt(100, 0, 0)}, meridians},
      {"cone", DrawConePreview, {Pt(0, 0, 0), Pt(100, 0, 0), Pt(100, 0, 80)}, cone},
      {"pyramid", DrawPyramidPreview, {Pt(0, 0, 0), Pt(100, 0, 0), Pt(100, 0, 80)}, pyramid},
      {"cylinder", DrawCylinderPreview, {Pt(0, 0, 0), Pt(100, 0, 0), Pt(100, 0, 80)}, cylinder},
      {"torus", DrawTorusPreview, {Pt(0, 0, 0), Pt(100, 0, 0), Pt(130, 0, 0)}, torus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The context keeps what earlier cases drew, so without this the cone would be judged with the
    // sphere's 8 polylines in front of its own.
    dc.Clear();
    EXPECT_EQ(c.preview(&dc, &view, buffer.data(), Load(c.points)), 1);
    // Comparing whole vectors fixes the number of polylines, their point counts and their order
    // together: the cone must give eight lines of 2 points and then one of 9.
    EXPECT_EQ(Sizes(), c.sizes);
  }
}

// Two ways to have no solid: a sphere whose two points coincide, so its radius is zero, and a cone
// with only its first point. The polyline count covers both calls.
TEST_F(SolidPreviewTest, DegeneratePointsDrawNothing) {
  EXPECT_EQ(DrawSpherePreview(&dc, &view, buffer.data(), Load({Pt(5, 5, 5), Pt(5, 5, 5)})), 0);
  EXPECT_EQ(DrawConePreview(&dc, &view, buffer.data(), Load({Pt(5, 5, 5)})), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(SolidPreviewTest, TheSpherePreviewDrawsTheRowsTheCommandBuilds) {
  // Both segment counts must match the preview's facets, or the command would not build the 8 rows
  // of 9 points that are drawn.
  options().sphereSegments1 = kPreviewFacets;
  options().sphereSegments2 = kPreviewFacets;
  const std::vector<PointRecord> entered = {Pt(20, -10, 0), Pt(120, 30, 0)};
  DrawSpherePreview(&dc, &view, buffer.data(), Load(entered));
  const auto drawn = Polylines();
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kPreviewFacets));

  RegisterSolidsCompletion();
  ASSERT_EQ(doc.PushCommandEntry(kCmdSphere, 0), 1);
  for (const PointRecord& p : entered) ASSERT_EQ(doc.AddCommandPoint(p), 1);
  doc.m_wRunningCommand = kCmdSphere;
  ASSERT_EQ(doc.CompleteDrawingCommand(kCmdSphere), 1);
  for (int row = 0; row < kPreviewFacets; ++row) {
    PointWorkBuffer points;
    std::int32_t n = 0;
    doc.GetEntityPoints(1 + row, points.data(), n);
    ASSERT_EQ(static_cast<std::size_t>(n), drawn[static_cast<std::size_t>(row)].size()) << row;
    for (std::int32_t i = 0; i < n; ++i)
      EXPECT_TRUE(Near(Client(points[i]), drawn[static_cast<std::size_t>(row)][static_cast<std::size_t>(i)]))
          << row << " " << i;
  }
}

TEST_F(SolidPreviewTest, TheRubberBandRoutesThePrimitivesToTheirPreviews) {
  for (std::uint16_t id : {kCmdSphere, kCmdHemisphere, kCmdTorus, kCmdCylinder, kCmdCone, kCmdPyramid, kCmdTube,
                           kCmdTruncatedCone}) {
    dc.Clear();
    doc.ClearCommandStack();
    ASSERT_EQ(doc.PushCommandEntry(id, 0), 1);
    ASSERT_EQ(doc.AddCommandPoint(Pt(0, 0, 0)), 1);
    // Only one point has been entered; the cursor supplies the second.
    const PointRecord cursor = Pt(80, 30, 0);
    DrawShapeBeingEntered(&dc, &view, id, &cursor, 0);
    EXPECT_GE(dc.CountOf("Polyline"), 4) << id;
  }
}

}  // namespace
}  // namespace previewtest
