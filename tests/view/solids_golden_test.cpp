// Solids as the commands build them, drawn through the screen pass in a
// turned perspective view and compared pixel for pixel with the stored
// images: a box, a sphere, a rounded box and a swept helix.
//
// Set HALV_UPDATE_GOLDEN=1 to rewrite the stored images from this build
// instead of comparing (then look at them before keeping them).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/primitives.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "support/points.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using testsupport::Pt;

// Feeds command points through the document's own command sequence, so that the completion
// builders create the solids, and then draws the document into a 640 by 480 image. SetUp fixes
// paper colour, line style, unit, viewing angles and zoom, because a change in one of these would
// alter pixels in the stored images. Build has to run before Draw, and the helix also needs a
// selected entity to sweep.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kDegree = 3.1415926535898 / 180.0;
constexpr std::uint16_t kCmdBox = 10029;
constexpr std::uint16_t kCmdRoundedBox = 10658;
constexpr std::int32_t kAxisZ = 2;

class SolidsGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CHALVApp& a = app.app;
    a.m_crPaperColor = 0x02FFFFFF;
    a.m_byLineType = 0;
    a.m_fLineBold = 0.0f;
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    doc.m_dDrawingUnit = 1.0;
    *GetEntityDrawState() = EntityDrawState{};
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    view.currentView.viewXAngle = 30.0 * kDegree;
    view.currentView.viewYAngle = -35.0 * kDegree;
    // The vectors are derived from the two angles just set, so this has to follow them.
    view.ComputeViewVectors();
    view.SetViewerDistance(2000.0);
    view.currentView.viewZoom *= 0.35;
    // The zoom was changed after the viewer distance was set; the transform is built last so that
    // it contains both.
    view.BuildViewTransform();
    app.frame.SetActiveChildView(&view);
    RegisterSolidsCompletion();
  }
  // The view is destroyed before the application object, whose frame would otherwise keep a
  // pointer to it.
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // Follows the life of a command: push its entry, add the points, mark it as running, complete
  // it, pop the entry. Returns void because the ASSERT macros require that.
  void Build(std::uint16_t id, const std::vector<PointRecord>& points) {
    ASSERT_EQ(doc.PushCommandEntry(id, 0), 1);
    for (const PointRecord& p : points) ASSERT_EQ(doc.AddCommandPoint(p), 1);
    doc.m_wRunningCommand = id;
    ASSERT_EQ(doc.CompleteDrawingCommand(id), 1);
    doc.PopCommandEntry();
  }

  platform::Image Draw() {
    // The same white as the paper colour from SetUp, so the image background matches the paper.
    platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
    doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
    return dc.Image();
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(SolidsGoldenTest, Box) {
  Build(kCmdBox, {Pt(-80, -50, 0), Pt(90, 60, 70)});
  testsupport::CompareWithGolden(Draw(), "solids_box.png");
}

TEST_F(SolidsGoldenTest, Sphere) {
  Build(kCmdSphere, {Pt(0, 0, 0), Pt(110, 0, 0)});
  testsupport::CompareWithGolden(Draw(), "solids_sphere.png");
}

TEST_F(SolidsGoldenTest, RoundedBox) {
  // The box measures 190 by 130 by 80, so a radius of 20 fits twice even into its shortest side.
  app.app.m_cmdOptions.roundedBoxRadius = 20.0;
  Build(kCmdRoundedBox, {Pt(-90, -60, 0), Pt(100, 70, 80)});
  testsupport::CompareWithGolden(Draw(), "solids_roundedbox.png");
}

TEST_F(SolidsGoldenTest, SweptHelix) {
  std::vector<PointRecord> line(PointWorkBuffer::kCapacity);
  line[0] = Pt(60, 0, -60);
  line[1] = Pt(100, 0, -60);
  ASSERT_EQ(doc.AddEntity(kEntVector, line.data(), 2, std::string(), 0), 1);
  // The sweep works on the selection, so the line is marked and the selection list rebuilt before
  // the command runs.
  doc.SetEntityFlags(0, kMarkSelected);
  doc.RebuildSelectionList();
  CHALVApp& a = app.app;
  a.m_inputSettings.sweepAxis = kAxisZ;
  a.m_cmdOptions.sweepSegments = 48;
  // Two full turns about the z axis through the origin. The profile line reaches from radius 60 to
  // 100 and starts at z = -60.
  a.m_cmdOptions.sweepAngle = 720.0f;
  a.m_staged.sweepOffset = 140.0f;
  Build(kCmdSweep, {Pt(0, 0, 0)});
  // The profile is deselected again so that it is not drawn as a selected entity in the image.
  doc.SetEntityFlags(0, 0);
  doc.RebuildSelectionList();
  testsupport::CompareWithGolden(Draw(), "solids_helix.png");
}

}  // namespace
