// The whole drawing, pixel for pixel: a fixture drawing with an entity of
// every kind the view draws (lines, curves, arcs, circles, ellipses,
// Beziers, wide lines, every line style, every arrow head, point marks,
// hatches with file patterns and system styles, a plane with a hidden
// edge, a selected entity with its point markers) goes through the screen
// pass into an image, in a 2-D view and in a turned 3-D perspective view,
// and the images are compared exactly with the stored ones.
//
// Set HALV_UPDATE_GOLDEN=1 to rewrite the stored images from this build
// instead of comparing (then look at them before keeping them).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "support/golden.h"
#include "support/appfixture.h"
#include "support/points.h"
#include "view/draw/arrows.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/markers.h"
#include "view/halvview.h"

#include "platform/draw/image.h"

namespace {

using testsupport::Pt;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Two line patterns: lines at 45 degrees, and a dashed cross.
const char* const kPatternFile =
    "DIAG\n1,0\n45, 0,0, 0,8\n"
    "DASHX\n2,0\n0, 0,0, 2,6, 4,2\n90, 0,0, 2,6, 4,2\n";


class GoldenDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CHALVApp& a = app.app;
    a.m_crPaperColor = 0x02FFFFFF;
    a.m_crSelectionColor = 0x02C800C8;
    a.m_crSelectPointColor = 0x02FF0000;
    a.m_byLineType = 0;
    a.m_fLineBold = 0.0f;
    a.m_fLineScale = 24.0f;
    const std::string patterns = app.settingsDir.Write("HVHATCH.SYS", kPatternFile);
    ASSERT_EQ(app.frame.m_patternTables.LoadHatchFile(patterns), HatchLoadResult::kLoaded);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    BuildFixture();
  }

  int Add(unsigned type, std::vector<PointRecord> pts, std::int32_t colour, const std::string& text = {}) {
    for (std::size_t i = 0; i < pts.size(); ++i) buffer[static_cast<int>(i)] = pts[i];
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(pts.size()), text, 0), 1);
    const int e = doc.GetEntityCount() - 1;
    doc.SetEntityColor(e, colour);
    return e;
  }

  void BuildFixture() {
    constexpr std::int32_t kBlack = 0x02000000;
    constexpr std::int32_t kBlue = 0x02C00000;
    constexpr std::int32_t kGreen = 0x02008000;
    constexpr std::int32_t kRed = 0x020000C0;
    constexpr std::int32_t kBrown = 0x02004080;

    // Curves and lines along the top.
    Add(kEntVector, {Pt(-300, 175), Pt(-270, 220), Pt(-240, 180)}, kBlack);
    Add(kEntCurve, {Pt(-225, 175), Pt(-205, 220), Pt(-180, 180), Pt(-160, 215)}, kBlue);
    Add(kEntCircleArc, {Pt(-115, 197), Pt(-90, 197)}, kBlue);
    Add(kEntCircleArc, {Pt(-60, 185), Pt(-30, 185), Pt(-60, 215)}, kBlue);
    Add(kEntEllipse, {Pt(30, 197), Pt(70, 197), Pt(30, 180)}, kGreen);
    Add(kEntBezier, {Pt(90, 175), Pt(110, 225), Pt(150, 225), Pt(170, 175)}, kRed);
    Add(kEntBezierCurve, {Pt(185, 180), Pt(195, 220), Pt(215, 220), Pt(225, 195), Pt(235, 170), Pt(255, 170),
                          Pt(300, 215)},
        kRed);

    // Every line style, one line each.
    for (int style = 1; style <= 12; ++style) {
      const double y = 155 - 10.0 * style;
      const int e = Add(kEntVector, {Pt(-300, y), Pt(-150, y)}, kBlack);
      doc.SetEntityLineType(e, style);
      doc.SetEntityLineScale(e, 24.0 + 2 * style);
    }

    // Wide lines: outlined, filled, and patterned.
    const int outlined = Add(kEntVector, {Pt(-130, 145), Pt(-90, 125), Pt(-40, 145)}, kBrown);
    doc.SetEntityThickness(outlined, 8.0);
    const int filled = Add(kEntVector, {Pt(-130, 110), Pt(-90, 90), Pt(-40, 110)}, kBrown);
    doc.SetEntityThickness(filled, 8.0);
    doc.SetEntityFilled(filled, 1);
    const int dashed = Add(kEntVector, {Pt(-130, 65), Pt(-40, 45)}, kBrown);
    doc.SetEntityThickness(dashed, 5.0);
    doc.SetEntityLineType(dashed, 2);
    doc.SetEntityLineScale(dashed, 40.0);

    // Every arrow head: the shaft, then two points a head size apart.
    for (int style = 0; style <= 12; ++style) {
      const double x = -5 + 62.0 * (style % 5);
      const double y = 150 - 40.0 * (style / 5);
      const int e = Add(kEntArrow, {Pt(x, y), Pt(x + 45, y + 15), Pt(0, 0), Pt(14, 0)}, kGreen);
      doc.SetEntityLineType(e, style);
    }

    // Point marks of every style.
    for (int style = kMarkCross; style <= kMarkCrossSquareCircle; ++style) {
      const int e = Add(kEntPointMark, {Pt(-290 + 35.0 * style, -25), Pt(0, 0), Pt(16, 0)}, kBlack);
      doc.SetEntityLineType(e, style);
    }

    // A plane whose second edge is hidden, and a selected line.
    Add(kEntPlane, {Pt(-120, -60), Pt(-60, -60, 0, 0, 1), Pt(-60, -10), Pt(-120, -10), Pt(-120, -60)}, kBlue);
    m_selected = Add(kEntVector, {Pt(-40, -60), Pt(0, -10), Pt(30, -50)}, kBlack);
    doc.SetEntityFlags(m_selected, kMarkSelected);

    // Hatches: file patterns and the system styles; each ring closed and
    // followed by its angle point.
    auto hatch = [&](std::vector<PointRecord> ring, const std::string& pattern, std::int32_t colour,
                     double scale = 1.0) {
      ring.push_back(ring.front());
      ring.push_back(Pt(ring.front().x + 1, ring.front().y));
      const int e = Add(kEntHatch, ring, colour, pattern);
      doc.SetEntityLineScale(e, scale);
    };
    hatch({Pt(-300, -210), Pt(-200, -210), Pt(-200, -110), Pt(-300, -110)}, "DIAG", kRed);
    hatch({Pt(-185, -210), Pt(-85, -210), Pt(-135, -110)}, "dashx", kBlue, 1.5);
    // A solid fill with a square island (two rings, the island turned the
    // other way round).
    std::vector<PointRecord> rings = {Pt(-70, -210), Pt(10, -210), Pt(10, -130), Pt(-70, -130), Pt(-70, -210),
                                      Pt(-45, -185), Pt(-45, -155), Pt(-15, -155), Pt(-15, -185), Pt(-45, -185)};
    rings.push_back(Pt(-69, -210));
    Add(kEntHatch, rings, kGreen, std::string("WIN_SOLID\x01\x02\x05\x05"));
    const char* styles[] = {"WIN_HORIZONTAL", "WIN_VERTICAL", "WIN_FWDIAGONAL",
                            "WIN_BKDIAGONAL", "WIN_CROSS",    "WIN_DIAGCROSS"};
    for (int s = 0; s < 6; ++s) {
      const double x = 25 + 47.0 * (s % 6);
      hatch({Pt(x, -210), Pt(x + 40, -210), Pt(x + 40, -130), Pt(x + 20, -160), Pt(x, -130)}, styles[s], kBrown);
    }
    hatch({Pt(60, -100), Pt(300, -100), Pt(300, -20), Pt(180, -60), Pt(60, -20)}, "DIAG", kBlack, 0.6);
  }

  // Draws the fixture through the screen pass and the view's feedback.
  platform::Image Draw(CHALVView& view) {
    platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
    doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
    DrawHiddenEdgeMarksInView(&dc, &view, 0);
    DrawEntityPointMarkers(&dc, &view, m_selected, kMarkersOutline);
    return dc.Image();
  }

  void Compare(const platform::Image& image, const std::string& name) { testsupport::CompareWithGolden(image, name); }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  PointWorkBuffer buffer;
  int m_selected = -1;
};

TEST_F(GoldenDrawingTest, PlanViewOfTheDrawing) {
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  Compare(Draw(view), "drawing_2d.png");
}

TEST_F(GoldenDrawingTest, TurnedPerspectiveViewOfTheDrawing) {
  doc.m_n2DDrawing = 0;
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  // Turned well off the plan and brought near, so the perspective shows.
  view.currentView.viewXAngle = 35.0 * 3.1415926535898 / 180.0;
  view.currentView.viewYAngle = -40.0 * 3.1415926535898 / 180.0;
  view.ComputeViewVectors();
  view.SetViewerDistance(1400.0);
  view.currentView.viewZoom *= 1.45;
  view.BuildViewTransform();
  Compare(Draw(view), "drawing_3d.png");
}

}  // namespace
