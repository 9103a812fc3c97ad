#pragma once
// A drawing and a view of it without a window, for the painting tests: the
// view paints into the image its window would show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/image.h"

#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace viewwin {

inline constexpr std::uint32_t kPaperRgb = 0xFFFFFF;  // image pixel of the paper

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app.app.m_crPaperColor = 0x02FFFFFF;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_bShowGrid = false;
  }

  // A line in world units with the colour (0x02bbggrr).
  void AddLine(double x0, double y0, double x1, double y1, std::int32_t colour = 0x02000000) {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    pts[0] = PointRecord{x0, y0, 0.0, 0.0, 0};
    pts[1] = PointRecord{x1, y1, 0.0, 0.0, 0};
    ASSERT_EQ(doc.AddEntity(kEntVector, pts.data(), 2, std::string(), 0), 1);
    doc.SetEntityColor(doc.GetEntityCount() - 1, colour);
  }

  // Shows the view the first time at the size and paints it whole.
  void Show(CHALVView& v, int width, int height) {
    v.SetClientSize(width, height);
    v.OnInitialUpdate();
    v.cursorFeedback = 0;
    v.Invalidate(true);
    v.UpdateWindowNow();
  }

  static platform::Image Grab(const CHALVView& v) {
    platform::Bitmap out;
    EXPECT_TRUE(v.GrabClientImage(out));
    return out.Image();
  }

  static int CountNonPaper(const platform::Image& image) {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if ((image.Pixel(x, y) & 0xFFFFFF) != kPaperRgb) ++n;
    return n;
  }

  // Where two images differ: the count and the first pixel, for messages.
  static std::string Diff(const platform::Image& a, const platform::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
    int n = 0;
    std::string first;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) {
          if (n++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
    return n == 0 ? std::string("same") : std::to_string(n) + " pixels from " + first;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

}  // namespace viewwin
