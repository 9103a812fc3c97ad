// Fit to Window gives one view of a drawing, whatever zoom steps came before
// it, and a second Fit changes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

// Zoom In or Zoom Out, that many times in a row.
struct ZoomRun {
  std::uint16_t command;
  int times;
};

struct Sequence {
  const char* what;
  std::vector<ZoomRun> runs;
};

// Lines, a circle, an ellipse and a Bezier curve, away from the origin.
void AddSampleDrawing(Drawing& d) {
  d.AddLine(P(120, 80), P(520, 80));
  d.AddLine(P(520, 80), P(520, 330, 40));
  d.AddLine(P(520, 330, 40), P(120, 80));
  PointWorkBuffer buffer;
  buffer[0] = P(300, 200);
  buffer[1] = P(360, 200);
  d.doc.AddEntity(kEntCircleArc, buffer.data(), 2, std::string(), 0);
  buffer[0] = P(200, 150);
  buffer[1] = P(260, 150);
  buffer[2] = P(200, 120);
  d.doc.AddEntity(kEntEllipse, buffer.data(), 3, std::string(), 0);
  buffer[0] = P(130, 300);
  buffer[1] = P(180, 380);
  buffer[2] = P(260, 250);
  buffer[3] = P(330, 310);
  d.doc.AddEntity(kEntBezier, buffer.data(), 4, std::string(), 0);
}

// Where the window shows the drawing: a few world points in the window,
// from its scrolled top left corner.
std::vector<PointRecord> Placement(Drawing& d) {
  const platform::IntRect client = d.view().LogicalClientRect();
  std::vector<PointRecord> out;
  for (const PointRecord& w : {P(120, 80), P(520, 330, 40), P(300, 200)}) {
    PointRecord v = d.ToView(w);
    v.x -= client.left;
    v.y -= client.top;
    out.push_back(v);
  }
  return out;
}

void ExpectSamePlacement(const std::vector<PointRecord>& expected, const std::vector<PointRecord>& actual,
                         const std::string& what) {
  constexpr double kPixelTolerance = 1e-6;
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, kPixelTolerance) << what << ", point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, kPixelTolerance) << what << ", point " << i;
  }
}

TEST(FitAfterZoom, EveryZoomSequenceFitsAsFromTheStart) {
  const std::vector<Sequence> sequences = {
      {"nothing", {}},
      {"5 out", {{kCmdZoomOut, 5}}},
      {"20 out", {{kCmdZoomOut, 20}}},
      {"10 in", {{kCmdZoomIn, 10}}},
      {"60 in", {{kCmdZoomIn, 60}}},
      {"60 in then 120 out", {{kCmdZoomIn, 60}, {kCmdZoomOut, 120}}},
      {"3 out, 7 in, 2 out", {{kCmdZoomOut, 3}, {kCmdZoomIn, 7}, {kCmdZoomOut, 2}}},
  };
  for (const bool twoD : {true, false}) {
    Drawing start(twoD, 1, 640, 480);
    AddSampleDrawing(start);
    CHALVZoom(&start.doc).FitToWindow(start.view(), 0);
    const std::vector<PointRecord> fitted = Placement(start);
    const double fittedZoom = start.view().currentView.viewZoom;

    for (const Sequence& s : sequences) {
      const std::string what = std::string(twoD ? "2-D, " : "3-D, ") + s.what;
      Drawing d(twoD, 1, 640, 480);
      AddSampleDrawing(d);
      CHALVZoom zoom(&d.doc);
      zoom.FitToWindow(d.view(), 0);
      for (const ZoomRun& run : s.runs) {
        for (int i = 0; i < run.times; ++i) zoom.Zoom(d.view(), run.command, nullptr, 0);
      }
      zoom.FitToWindow(d.view(), 0);
      EXPECT_NEAR(d.view().currentView.viewZoom / fittedZoom, 1.0, 1e-9) << what;
      ExpectSamePlacement(fitted, Placement(d), what);
      zoom.FitToWindow(d.view(), 0);
      ExpectSamePlacement(fitted, Placement(d), what + ", fitted again");
    }
  }
}

// The fitted drawing fills the window but for the margin, in the narrower
// direction, also when the window is tall or the drawing a single line.
TEST(FitAfterZoom, TheFittedExtentsFillTheWindowButForTheMargin) {
  struct Case {
    PointRecord a, b;
    int width, height;
  };
  const Case cases[] = {
      {P(0, 0), P(96, 46), 400, 400},
      {P(-10, -10), P(86, 36), 300, 600},
      {P(0, 0), P(0, 80), 400, 200},
  };
  for (const Case& c : cases) {
    Drawing d(true, 1, c.width, c.height);
    d.AddLine(c.a, c.b);
    d.view().currentView.viewZoom = 0.01;
    d.view().BuildViewTransform();
    CHALVZoom(&d.doc).FitToWindow(d.view(), 0);
    double min[3], max[3];
    ViewDrawingExtents(d.view(), min, max, 0);
    const double fill = std::max((max[0] - min[0]) / c.width, (max[1] - min[1]) / c.height);
    EXPECT_NEAR(fill, kFitMargin, 1e-9) << c.width << " x " << c.height;
  }
}

}  // namespace
