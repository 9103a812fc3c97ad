// Auto Trace Bitmap on a drawing: the source entity's picture taken from
// the picture cache (its file gone) at its size on the screen, the colour
// picked from it, the traced outline lying on the shape's edges in world
// units, one group and one undo step; and its refusals and messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/activedrawing.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "platform/image/dib.h"
#include "view/halvview.h"

namespace {

constexpr const char* kGone = "/nonexistent/folder/shapes.bmp";

class AutoTraceTest : public ::testing::Test {
 protected:
  AutoTraceTest() {
    drawing.doc.m_n2DDrawing = 1;
    drawing.view.SetClientSize(400, 300);
    drawing.view.InitialiseViewParameters();
  }

  // A 40 x 30 white picture with a black block from (10, 5) to (29, 19),
  // cached as data under a file name that does not exist, and a bitmap
  // entity showing it at twice its size with its top-left at client (100, 50).
  std::int32_t AddPicture() {
    platform::Image image(40, 30, 0xFFFFFFFFu);
    for (int x = 10; x <= 29; ++x)
      for (int y = 5; y <= 19; ++y) image.SetPixel(x, y, 0xFF000000u);
    const std::vector<std::uint8_t> bmp = platform::EncodeBmpFile(image, 24, {});
    EXPECT_TRUE(drawing.doc.Pictures().AddFromData(bmp.data(), bmp.size(), kGone));
    const double xs[4] = {100, 180, 180, 100}, ys[4] = {50, 50, 110, 110};
    std::vector<PointRecord> corners(5000);
    for (int i = 0; i < 4; ++i) {
      const double v[3] = {xs[i], ys[i], 0.0};
      double w[3];
      drawing.view.ViewToWorld(v, w);
      PointRecord& c = corners[static_cast<std::size_t>(i)];
      c = PointRecord{};
      c.x = w[0], c.y = w[1], c.z = w[2];
    }
    const std::int32_t before = drawing.doc.GetEntityCount();
    EXPECT_EQ(drawing.doc.AddEntity(kEntBitmap, corners.data(), 4, kGone, 1), 1);
    // Placed as the command places it: a step of its own.
    FinishDrawingStep(drawing.doc, before, true);
    return before;
  }

  testsupport::ScopedApp app;
  testsupport::ActiveDrawingScope drawing{app.frame};
  testsupport::RecordingMessageBox boxes;
};

TEST_F(AutoTraceTest, TheBlockIsTracedOnItsEdgesInOneGroupAndOneUndoStep) {
  CHALVDoc& doc = drawing.doc;
  doc.m_trace.source = AddPicture();
  doc.m_trace.detectCurves = false;
  // Picked in the block: the one colour there is black.
  doc.PickTraceColours(0.5, 0.4);
  ASSERT_EQ(doc.m_traceColours.entries, std::vector<core::TraceColour>{0u});
  const std::int32_t before = doc.GetEntityCount();
  ASSERT_EQ(doc.AutoTraceBitmap(), 1);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_EQ(doc.GetEntityCount(), before + 1);
  EntityRecord traced;
  doc.GetEntityRecord(before, traced);
  EXPECT_EQ(traced.entityType, kEntVector);
  EXPECT_NE(traced.group & 0x3FFF, 0);
  // The block shows from client (120, 60) to (159, 99): every vertex lies
  // on that outline within a pixel.
  std::vector<PointRecord> points(traced.pointCount);
  doc.GetEntityPointRange(before, 0, traced.pointCount, points.data());
  ASSERT_GE(points.size(), 4u);
  for (const PointRecord& p : points) {
    PointRecord v;
    drawing.view.WorldToViewRaw(p, v);
    const bool onX = std::abs(v.x - 120) <= 1 || std::abs(v.x - 159) <= 1;
    const bool onY = std::abs(v.y - 60) <= 1 || std::abs(v.y - 99) <= 1;
    EXPECT_TRUE((onX && v.y >= 59 && v.y <= 100) || (onY && v.x >= 119 && v.x <= 160)) << v.x << "," << v.y;
  }
  // One step: Undo takes the trace back, Redo brings it again.
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  doc.Undo();
  EXPECT_EQ(doc.GetEntityCount(), before);
  doc.Redo();
  EXPECT_EQ(doc.GetEntityCount(), before + 1);
}

TEST_F(AutoTraceTest, RefusalsAndMessages) {
  CHALVDoc& doc = drawing.doc;
  // No source: nothing, no message.
  doc.m_trace.source = -1;
  EXPECT_EQ(doc.AutoTraceBitmap(), 0);
  // A source that is not a bitmap entity.
  const std::int32_t picture = AddPicture();
  doc.m_trace.source = picture + 5;
  EXPECT_EQ(doc.AutoTraceBitmap(), 0);
  EXPECT_TRUE(boxes.boxes.empty());
  // A colour the picture does not hold: nothing to trace.
  doc.m_trace.source = picture;
  doc.m_traceColours.entries = {0x00FF00u};
  const std::int32_t before = doc.GetEntityCount();
  EXPECT_EQ(doc.AutoTraceBitmap(), 1);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Nothing to Trace. Change the Color and/or Tolerance Values and try again.");
  EXPECT_EQ(doc.GetEntityCount(), before);
}

// The command traces the first selected entity; with nothing selected
// there is no source and nothing is made.
TEST_F(AutoTraceTest, TheCommandTracesTheFirstSelectedEntity) {
  CHALVDoc& doc = drawing.doc;
  const std::int32_t picture = AddPicture();
  doc.m_trace.detectCurves = false;
  doc.m_trace.source = picture;
  doc.PickTraceColours(0.5, 0.4);
  doc.m_trace.source = 7;
  const std::int32_t before = doc.GetEntityCount();
  EXPECT_EQ(doc.DispatchCommand(10651, 0), 0);
  EXPECT_EQ(doc.m_trace.source, -1);
  EXPECT_EQ(doc.GetEntityCount(), before);

  doc.OrEntityFlags(picture, kMarkSelected);
  doc.RebuildSelectionList();
  EXPECT_EQ(doc.DispatchCommand(10651, 0), 1);
  EXPECT_EQ(doc.m_trace.source, picture);
  ASSERT_EQ(doc.GetEntityCount(), before + 1);
  EntityRecord traced;
  doc.GetEntityRecord(before, traced);
  EXPECT_EQ(traced.entityType, kEntVector);
}

}  // namespace
