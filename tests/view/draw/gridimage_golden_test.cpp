// Grid surfaces and image entities, pixel for pixel: a wavy grid surface
// with hidden edges in a turned perspective view, and pictures placed by two
// and by four corner points in a plan view, compared exactly with the stored
// images. Set HALV_UPDATE_GOLDEN=1 to rewrite the stored images from this
// build instead of comparing (then look at them before keeping them).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/draw/image.h"

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/draw/rasterimage.h"
#include "support/golden.h"
#include "support/appfixture.h"
#include "support/points.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/gridsurface.h"
#include "view/halvview.h"

namespace {

using testsupport::Pt;

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr double kPi = 3.1415926535898;

using testsupport::CompareWithGolden;

class GridImageGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.app.m_crPaperColor = 0x02FFFFFF;
    app.app.m_crSelectionColor = 0x02C800C8;
    doc.ResetDocument();
    *GetEntityDrawState() = EntityDrawState{};
  }

  int Add(unsigned type, const std::vector<PointRecord>& pts, std::int32_t colour, const std::string& text = {}) {
    for (std::size_t i = 0; i < pts.size(); ++i) buffer[static_cast<int>(i)] = pts[i];
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(pts.size()), text, 0), 1);
    const int e = doc.GetEntityCount() - 1;
    doc.SetEntityColor(e, colour);
    return e;
  }

  platform::Image Draw(CHALVView& view) {
    platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
    doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
    return dc.Image();
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  PointWorkBuffer buffer;
};

TEST_F(GridImageGoldenTest, WavyGridSurfaceWithHiddenEdges) {
  doc.m_n2DDrawing = 0;
  constexpr int kRows = 12, kColumns = 16;
  const int header = Add(kEntGridHeader, {}, 0x02804000);
  doc.SetEntityPointCount(header, kRows);
  for (int r = 0; r < kRows; ++r) {
    std::vector<PointRecord> row;
    for (int c = 0; c < kColumns; ++c) {
      const double x = -150 + 20.0 * c, y = -110 + 20.0 * r;
      const double z = 30 * std::sin(x / 45.0) * std::cos(y / 60.0);
      std::uint8_t flag = 0;
      // A hidden band along row 5 and a hidden column of rungs at column 9.
      if (r == 5 && c >= 3 && c < 12) flag |= kGridHideAlong;
      if (c == 9 && r >= 2) flag |= kGridHideAcross;
      row.push_back(Pt(x, y, z, 0, flag));
    }
    Add(kEntGridRow, row, 0x02804000);
  }
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  view.currentView.viewXAngle = 20.0 * kPi / 180.0;
  view.currentView.viewYAngle = -30.0 * kPi / 180.0;
  view.ComputeViewVectors();
  view.SetViewerDistance(900.0);
  view.currentView.viewZoom *= 1.6;
  view.BuildViewTransform();
  CompareWithGolden(Draw(view), "grid_surface_3d.png");
}

TEST_F(GridImageGoldenTest, PicturesByTwoAndByFourCorners) {
  doc.m_n2DDrawing = 1;
  // A 12 x 8 picture: a diagonal gradient with a dark frame.
  platform::Image picture(12, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool frame = x == 0 || y == 0 || x == 11 || y == 7;
      picture.SetPixel(x, y, frame ? 0xFF202020u : platform::kOpaquePixel | static_cast<std::uint32_t>((20 * x) << 16 | (30 * y) << 8 | (200 - 10 * x)));
    }
  std::vector<std::uint8_t> bmp;
  ASSERT_TRUE(platform::ImageEncode(platform::RasterImage(picture), platform::ImageFileFormat::kBmp, bmp));
  ASSERT_EQ(doc.AddPictureFromData(bmp.data(), bmp.size(), "GRADIENT.BMP"), 1);

  // A line under the pictures shows that they cover what was drawn before.
  Add(kEntVector, {Pt(-230, 0), Pt(230, 0)}, 0x020000C0);
  Add(kEntBitmap, {Pt(-200, -40), Pt(-60, 60)}, 0x02000000, "gradient.bmp");
  // Four corners on edges turned 35 degrees: drawn upright, 120 by 80.
  const double a = 35 * kPi / 180;
  const PointRecord p0 = Pt(20, -70);
  const PointRecord p1 = Pt(p0.x + 120 * std::cos(a), p0.y + 120 * std::sin(a));
  const PointRecord p2 = Pt(p1.x - 80 * std::sin(a), p1.y + 80 * std::cos(a));
  const PointRecord p3 = Pt(p0.x - 80 * std::sin(a), p0.y + 80 * std::cos(a));
  Add(kEntBitmap, {p0, p1, p2, p3}, 0x02000000, "GRADIENT.BMP");
  // A picture the cache does not hold draws nothing.
  Add(kEntBitmap, {Pt(-200, 80), Pt(200, 170)}, 0x02000000, "MISSING.BMP");

  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  CompareWithGolden(Draw(view), "image_entities_2d.png");
}

}  // namespace
