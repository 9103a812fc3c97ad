// The 2-D/3-D switch through the command's case: each switch keeps the
// layout of the mode it leaves in a temporary file and the way back
// restores it, with the drawing as it was; a refused switch changes nothing
// and leaves the next one free to run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../commands/edit/tablesnapshot.h"
#include "app/coresettings.h"
#include "document/compounddoc.h"
#include "files/tagstream.h"
#include "platform/system/paths.h"
#include "support/recordingmessagebox.h"
#include "view/viewcmd_fixture.h"
#include "view/viewlayout.h"

namespace {

using viewcmdtest::P;

constexpr int kTwoDMode = 10430;
constexpr std::int32_t kPlaneXY = 0;
constexpr std::int32_t kPlaneZY = 1;
constexpr std::int32_t kNoSuchPlane = 7;
constexpr std::int32_t kKeptTwoD = 2;
constexpr std::int32_t kKeptThreeD = 3;
constexpr int kViews = 4;

class ModeSwitch : public ::testing::Test {
 protected:
  ModeSwitch() : drawing(false, kViews) {}

  void SetUp() override {
    // The four windows of the drawing as the frame would list them.
    ViewWindowLayout& layout = drawing.doc.Container().Views();
    layout.mdiClient = {0, 0, 1000, 600};
    for (int i = 0; i < kViews; ++i) {
      CHALVView& v = drawing.view(i);
      // Windows and scroll ranges of a size: a layout refuses sizes of nothing.
      v.SetClientSize(500, 300);
      v.currentView.scrollState.totalSize[0] = 1500;
      v.currentView.scrollState.totalSize[1] = 900;
      v.currentView.scrollState.pageSize[0] = 500;
      v.currentView.scrollState.pageSize[1] = 300;
      v.currentView.scrollState.lineSize[0] = 20;
      v.currentView.scrollState.lineSize[1] = 20;
      v.currentView.viewZoom = 1.5 + i;
      v.currentView.viewXAngle = 0.1 * i;
      layout.windows.push_back(ViewWindow{&v, {500 * (i % 2), 300 * (i / 2), 500 * (i % 2) + 500, 300 * (i / 2) + 300}, 0});
    }
    ASSERT_EQ(drawing.AddLine(P(0, 2, 3), P(0, -4, 5)), 1);
    ASSERT_EQ(drawing.AddLine(P(1, 1, 1), P(6, 7, 8)), 1);
    drawing.doc.SetModifiedFlag(false);
    app().m_n2DMode = 0;
  }
  void TearDown() override {
    if (!drawing.doc.m_modeLayout.file.empty()) std::remove(drawing.doc.m_modeLayout.file.c_str());
  }

  CHALVApp& app() { return drawing.app.app; }

  std::vector<std::uint8_t> LayoutBytes() {
    MemoryTagSink out;
    EXPECT_TRUE(drawing.doc.Container().SaveViewLayout(out, 0, nullptr));
    return out.bytes();
  }

  int Switch() { return drawing.doc.DispatchCommand(kTwoDMode, 0); }

  viewcmdtest::Drawing drawing;
  // A refused switch reports its failure: recorded, never shown modally.
  testsupport::RecordingMessageBox messages;
};

TEST_F(ModeSwitch, ThreeDToTwoDAndBackRestoresTheLayoutAndTheDrawing) {
  app().m_n2dWorkingPlane = kPlaneXY;
  const std::vector<std::uint8_t> layout3D = LayoutBytes();
  const std::vector<std::string> drawing3D = snapshot::RecordBytes(drawing.doc);

  ASSERT_EQ(Switch(), 1);
  EXPECT_EQ(drawing.doc.m_n2DDrawing, 1);
  EXPECT_EQ(app().m_n2DMode, 1);
  EXPECT_EQ(ReadIniInt("Startup Settings", "StartAs2D", -1), 1);
  const std::string kept3D = drawing.doc.m_modeLayout.file;
  EXPECT_EQ(drawing.doc.m_modeLayout.kind, kKeptThreeD);
  ASSERT_TRUE(platform::FileExists(kept3D));
  // The user works on the views in 2-D.
  for (int i = 0; i < kViews; ++i) drawing.view(i).currentView.viewZoom = 9.0 + i;
  const std::vector<std::uint8_t> layout2D = LayoutBytes();

  ASSERT_EQ(Switch(), 1);
  EXPECT_EQ(drawing.doc.m_n2DDrawing, 0);
  EXPECT_EQ(app().m_n2DMode, 0);
  EXPECT_EQ(ReadIniInt("Startup Settings", "StartAs2D", -1), 0);
  EXPECT_EQ(LayoutBytes(), layout3D);
  EXPECT_EQ(snapshot::RecordBytes(drawing.doc), drawing3D);
  EXPECT_FALSE(platform::FileExists(kept3D));
  // Now the 2-D layout is the kept one, for the plane it was made in.
  EXPECT_EQ(drawing.doc.m_modeLayout.kind, kKeptTwoD);
  EXPECT_EQ(drawing.doc.m_modeLayout.plane, kPlaneXY);

  // And into 2-D again: the 2-D layout comes back.
  ASSERT_EQ(Switch(), 1);
  EXPECT_EQ(LayoutBytes(), layout2D);
}

TEST_F(ModeSwitch, ATwoDimPlaneLaysTheDrawingInItAndTheWayBackLiftsIt) {
  app().m_n2dWorkingPlane = kPlaneZY;
  drawing.doc.SetOrigin(0.0, 0.0, 0.0);
  const std::vector<std::string> drawing3D = snapshot::RecordBytes(drawing.doc);
  ASSERT_EQ(Switch(), 1);
  EXPECT_TRUE(drawing.doc.m_workingPlane.set);
  // The first line lies in the Z-Y plane through the origin: now in X-Y.
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  drawing.doc.GetEntityPoints(0, pts.data(), n);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(pts[static_cast<std::size_t>(i)].z, 0.0, 1e-12) << i;
  EXPECT_FALSE(drawing.doc.IsModified());

  ASSERT_EQ(Switch(), 1);
  EXPECT_FALSE(drawing.doc.m_workingPlane.set);
  EXPECT_EQ(snapshot::RecordBytes(drawing.doc), drawing3D);
  EXPECT_FALSE(drawing.doc.IsModified());
}

TEST_F(ModeSwitch, ARefusedSwitchChangesNothingAndTheNextOneRuns) {
  // A setting naming no plane cannot be laid: the switch is refused.
  app().m_n2dWorkingPlane = kNoSuchPlane;
  const std::vector<std::uint8_t> layout3D = LayoutBytes();
  const std::vector<std::string> drawing3D = snapshot::RecordBytes(drawing.doc);
  EXPECT_EQ(Switch(), 0);
  EXPECT_EQ(messages.boxes.size(), 1u) << "the refusal is reported once";
  EXPECT_EQ(drawing.doc.m_n2DDrawing, 0);
  EXPECT_FALSE(drawing.doc.m_bModeSwitched);
  EXPECT_EQ(app().m_n2DMode, 0);
  EXPECT_EQ(drawing.doc.m_modeLayout.kind, 0);
  EXPECT_EQ(LayoutBytes(), layout3D);
  EXPECT_EQ(snapshot::RecordBytes(drawing.doc), drawing3D);

  // The guard against a second switch is down again.
  app().m_n2dWorkingPlane = kPlaneXY;
  EXPECT_EQ(Switch(), 1);
  EXPECT_EQ(drawing.doc.m_n2DDrawing, 1);
  EXPECT_TRUE(drawing.doc.m_bModeSwitched);
}

TEST_F(ModeSwitch, AKeptLayoutOfAnotherPlaneOrAGoneFileIsNotRestored) {
  struct Case {
    const char* what;
    std::int32_t planeKept;
    std::int32_t planeNow;
    bool removeFile;
  };
  const Case cases[] = {
      {"kept for another plane", kPlaneXY, kPlaneZY, false},
      {"its file is gone", kPlaneZY, kPlaneZY, true},
  };
  for (const Case& c : cases) {
    // Into 2-D with views of their own zoom, and back: that layout is kept.
    app().m_n2dWorkingPlane = c.planeKept;
    ASSERT_EQ(Switch(), 1) << c.what;
    for (int i = 0; i < kViews; ++i) drawing.view(i).currentView.viewZoom = 9.0 + i;
    ASSERT_EQ(Switch(), 1) << c.what;
    ASSERT_EQ(drawing.doc.m_modeLayout.kind, kKeptTwoD) << c.what;
    if (c.removeFile) std::remove(drawing.doc.m_modeLayout.file.c_str());
    app().m_n2dWorkingPlane = c.planeNow;
    ASSERT_EQ(Switch(), 1) << c.what;
    EXPECT_EQ(drawing.doc.m_n2DDrawing, 1) << c.what;
    for (int i = 0; i < kViews; ++i) EXPECT_NE(drawing.view(i).currentView.viewZoom, 9.0 + i) << c.what << " " << i;
    ASSERT_EQ(Switch(), 1) << c.what;  // back to 3-D for the next case
  }
}

// Back in 3-D with the layout kept, every view's fractions are taken from
// its window: the quarter it covers of the client, or every width -1 while
// the first window is maximised.
TEST_F(ModeSwitch, EnteringThreeDTakesEachViewsFractionsFromItsWindow) {
  constexpr double kUnsetFraction = 0.25;
  constexpr double kMaximisedWidth = -1.0;
  app().m_n2dWorkingPlane = kPlaneXY;
  drawing.doc.m_bKeepsWindowLayout = true;
  for (const bool firstMaximised : {false, true}) {
    // The 3-D layout kept by the switch to 2-D comes back on the way back.
    ViewWindowLayout& layout = drawing.doc.Container().Views();
    layout.windows[0].showState = firstMaximised ? kWindowMaximized : kWindowNormal;
    ASSERT_EQ(Switch(), 1);
    for (int i = 0; i < kViews; ++i) std::fill_n(drawing.view(i).layoutFraction, 4, kUnsetFraction);
    ASSERT_EQ(Switch(), 1);
    ASSERT_EQ(drawing.doc.m_n2DDrawing, 0);
    for (const ViewWindow& w : layout.windows) {
      const double* f = w.view->layoutFraction;
      EXPECT_DOUBLE_EQ(f[0], w.normal.left / 1000.0);
      EXPECT_DOUBLE_EQ(f[1], w.normal.top / 600.0);
      EXPECT_DOUBLE_EQ(f[2], firstMaximised ? kMaximisedWidth : w.normal.Width() / 1000.0);
      EXPECT_DOUBLE_EQ(f[3], w.normal.Height() / 600.0);
    }
  }
}

}  // namespace
