#pragma once
// A 2-D drawing with one 640 x 480 plan view at one pixel per unit, made
// the frame's active view, and a recording context: the ground of the
// preview tests.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/points.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace previewtest {

using platform::IntPoint;
using testsupport::Pt;

class PreviewTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

 protected:
  void SetUp() override {
    app.app.m_crPaperColor = 0x02FFFFFF;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    *GetEntityDrawState() = EntityDrawState{};
    app.frame.SetActiveChildView(&view);
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // Fills the work buffer from the list; returns its count.
  int Load(const std::vector<PointRecord>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) buffer[static_cast<int>(i)] = points[i];
    return static_cast<int>(points.size());
  }

  int AddEntity(unsigned type, const std::vector<PointRecord>& points) {
    PointWorkBuffer work;
    for (std::size_t i = 0; i < points.size(); ++i) work[static_cast<int>(i)] = points[i];
    EXPECT_EQ(doc.AddEntity(type, work.data(), static_cast<int>(points.size()), std::string(), 0), 1);
    return doc.GetEntityCount() - 1;
  }

  // Every polyline drawn, in client pixels, as its path of points. The
  // clipper hands each run over segment by segment (a, b, b, c, c, d); the
  // inner repeats are taken out.
  std::vector<std::vector<IntPoint>> Polylines() const {
    std::vector<std::vector<IntPoint>> out;
    for (const platform::DcCall& call : dc.CallsNamed("Polyline")) out.push_back(Path(call.points));
    return out;
  }
  static std::vector<IntPoint> Path(const std::vector<IntPoint>& run) {
    if (run.size() < 4 || run.size() % 2 != 0) return run;
    for (std::size_t i = 1; i + 1 < run.size(); i += 2)
      if (!(run[i] == run[i + 1])) return run;
    std::vector<IntPoint> path{run[0]};
    for (std::size_t i = 1; i < run.size(); i += 2) path.push_back(run[i]);
    return path;
  }
  std::size_t PointsDrawn() const {
    std::size_t n = 0;
    for (const auto& line : Polylines()) n += line.size();
    return n;
  }

  IntPoint Client(const PointRecord& world) const {
    IntPoint out;
    view.WorldToClient(world, out);
    return out;
  }
  static double Distance(IntPoint a, IntPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
  static bool Near(IntPoint a, IntPoint b, double tolerance = 1.5) { return Distance(a, b) <= tolerance; }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  platform::RecordingDC dc{kWidth, kHeight};
  PointWorkBuffer buffer;
};

}  // namespace previewtest
