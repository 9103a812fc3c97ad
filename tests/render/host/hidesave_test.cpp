// A 2-D projection saved "With Hidden Line Removal", native and as text:
// the files hold only 2-point vectors in drawing units, they lie on the
// lines the depth-buffer hidden-line render of the same view draws (within
// a pixel), none of those lines is missing, the drawing is left as it was,
// and a removal that cannot run fails the save and keeps the old file.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory/memory.h"
#include "render/host/scenefromdrawing.h"
#include "render/shade.h"
#include "renderfixture.h"
#include "support/tempdir.h"
#include "../core/renderfixture.h"

namespace renderhosttest {
namespace {

struct Segment {
  double x0, y0, x1, y1;
};

class HiddenLineSave : public RenderCommandTest {
 protected:
  void SetUp() override {
    RenderCommandTest::SetUp();
    AddTwoPlanesAtAnEdge();
    // A third plane standing in front of the roof's near half.
    AddPlane({P(-40, -40, 150), P(40, -40, 150), P(40, 40, 150), P(-40, 40, 150)});
    Fit(view);
    doc.m_save.switches.output2D = true;
    doc.m_save.switches.hiddenLines2D = true;
  }

  // The saved drawing's vectors, back in the view's pixels.
  std::vector<Segment> Reopened(const std::string& path) {
    CHALVDoc saved;
    EXPECT_EQ(saved.OnOpenDocument(path.c_str()), 1) << path;
    PointRecord origin{};
    view.WorldToView(PointRecord{0, 0, 0, 1, 0}, origin);
    const double s = view.GetScale();
    std::vector<Segment> segments;
    for (std::int32_t i = 0; i < saved.GetEntityCount(); ++i) {
      EntityRecord r{};
      saved.GetEntityRecord(i, r);
      EXPECT_EQ(r.entityType, kEntVector) << path << " entity " << i;
      EXPECT_EQ(r.pointCount, 2) << path << " entity " << i;
      if (r.entityType != kEntVector || r.pointCount != 2) continue;
      PointRecord p[2];
      saved.GetPoints(p, 2, r.firstPoint);
      // In the canvas's pixels.
      const double ox = origin.x - client_.left, oy = origin.y - client_.top;
      segments.push_back({p[0].x * s + ox, oy - p[0].y * s, p[1].x * s + ox, oy - p[1].y * s});
    }
    return segments;
  }

  // The depth-buffer render's lines at the view's size.
  platform::Bitmap DepthBufferLines() {
    render::RenderScene scene;
    EXPECT_TRUE(renderhost::TakeSceneFromDrawing(doc, &view, scene));
    const renderhost::ViewTransformMapping mapping(view);
    rendertest::RecordingHost host;
    rendertest::Canvas canvas(kWidth, kHeight);
    render::CHALVShade shade(scene, mapping, host, render::RenderSettings{}, render::kModeHiddenLines);
    // The view's logical client rectangle need not start at (0, 0).
    render::RenderTargets targets = canvas.Targets();
    const platform::IntRect c = view.LogicalClientRect();
    targets.origin = {c.left, c.top};
    targets.client = c;
    client_ = c;
    EXPECT_EQ(shade.Render(targets, nullptr, 1), 1);
    return platform::Bitmap(canvas.bitmap.Image());
  }

  static double Distance(const Segment& g, double x, double y) {
    const double dx = g.x1 - g.x0, dy = g.y1 - g.y0, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - g.x0) * dx + (y - g.y0) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(g.x0 + dx * t - x, g.y0 + dy * t - y);
  }

  void ExpectSameLines(const std::vector<Segment>& segments, const platform::Bitmap& lines, const char* what) {
    ASSERT_FALSE(segments.empty()) << what;
    const auto inked = [&lines](int x, int y) {
      return x >= 0 && y >= 0 && x < lines.Width() && y < lines.Height() &&
             (lines.Image().Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    };
    // Every saved piece runs along drawn pixels (a pixel either way).
    int off = 0, samples = 0;
    for (const Segment& g : segments) {
      const double length = std::hypot(g.x1 - g.x0, g.y1 - g.y0);
      for (double t = 0; t <= length; t += 0.5) {
        const double x = g.x0 + (g.x1 - g.x0) * t / std::max(length, 1e-9);
        const double y = g.y0 + (g.y1 - g.y0) * t / std::max(length, 1e-9);
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) near = inked(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy);
        ++samples;
        off += !near;
      }
    }
    EXPECT_LE(off, samples / 100) << what << ": of " << samples << " samples";
    // Every drawn pixel lies within a pixel and a half of a saved piece.
    int missing = 0, drawn = 0;
    for (int y = 0; y < lines.Height(); ++y)
      for (int x = 0; x < lines.Width(); ++x) {
        if (!inked(x, y)) continue;
        ++drawn;
        bool near = false;
        for (const Segment& g : segments) near = near || Distance(g, x, y) <= 1.5;
        missing += !near;
      }
    ASSERT_GT(drawn, 100) << what;
    EXPECT_LE(missing, drawn / 100) << what << ": of " << drawn << " drawn pixels";
  }

  testsupport::TempDir dir;
  platform::IntRect client_{};
};

TEST_F(HiddenLineSave, NativeAndTextFilesHoldTheVisiblePiecesOfTheDepthBufferRender) {
  const platform::Bitmap lines = DepthBufferLines();
  const Untouched before = Take();
  for (const char* name : {"roof.hvd", "roof.hv2"}) {
    const std::string path = dir.File(name);
    ASSERT_EQ(doc.DoSaveDrawing(path.c_str(), 0), 1) << name;
    EXPECT_TRUE(Saved() == before.saved) << name;
    EXPECT_EQ(doc.GetEntityCount(), before.entities) << name;
    EXPECT_EQ(doc.GetPointCount(), before.points) << name;
    ExpectSameLines(Reopened(path), lines, name);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HiddenLineSave, ARemovalWithoutMemoryFailsTheSaveAndKeepsTheOldFile) {
  for (const char* name : {"kept.hvd", "kept.hv2"}) {
    const std::string path = dir.Write(name, "the old file");
    // Without the removal the projection needs none of the memory the
    // removal's tables take: the same refusals leave that save whole.
    doc.m_save.switches.hiddenLines2D = false;
    {
      platform::ScopedAllocFailure failing(0);
      EXPECT_EQ(doc.DoSaveDrawing(path.c_str(), 0), 1) << name;
    }
    EXPECT_NE(testsupport::ReadFile(path), "the old file") << name;
    dir.Write(name, "the old file");
    boxes.boxes.clear();
    doc.m_save.switches.hiddenLines2D = true;
    {
      platform::ScopedAllocFailure failing(0);
      EXPECT_EQ(doc.DoSaveDrawing(path.c_str(), 0), 0) << name;
    }
    EXPECT_EQ(testsupport::ReadFile(path), "the old file") << name;
    EXPECT_EQ(boxes.boxes.size(), 1u) << name;
  }
}

}  // namespace
}  // namespace renderhosttest
