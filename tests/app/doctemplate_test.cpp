// The document framework: windows of a drawing, activation, several views
// of one drawing and the close box.

#include <gtest/gtest.h>


#include <string>

#include "filecmdfixture.h"
#include "frame/childframe.h"
#include "view/halvview.h"

namespace {

using filecmdtest::DrawingWindowsFixture;

class DrawingWindows : public DrawingWindowsFixture {};

TEST_F(DrawingWindows, ASecondWindowShowsTheSameDrawing) {
  Command(57600);
  CHALVDoc* doc = docs().Document(0);
  Command(57648);
  EXPECT_EQ(docs().DocumentCount(), 1u);
  EXPECT_EQ(Children(), 2u);
  ASSERT_EQ(doc->Views().size(), 2u);
  EXPECT_EQ(frame().GetActiveChildView(), doc->Views()[1]);
  EXPECT_EQ(frame().GetActiveChildDocument(), doc);
  EXPECT_NE(docs().FrameOfView(doc->Views()[0]), docs().FrameOfView(doc->Views()[1]));
}

// The first window opens with the main window's first layout; the client
// area has its final size by then, so a window opened later (two thirds of
// that area, one step down) is as large.
TEST_F(DrawingWindows, TheFirstWindowIsAsLargeAsOneOpenedLater) {
  Command(57600);
  Pump();
  Command(57600);
  Pump();
  ASSERT_EQ(docs().DocumentCount(), 2u);
  const platform::Rect first = docs().FrameOfView(docs().Document(0)->Views()[0])->Window()->WindowRect();
  const platform::Rect later = docs().FrameOfView(docs().Document(1)->Views()[0])->Window()->WindowRect();
  EXPECT_GT(later.top, first.top);
  EXPECT_EQ(first.Height(), later.Height());
  EXPECT_EQ(first.Width(), later.Width());
}

TEST_F(DrawingWindows, ActivatingAChildMakesItsDrawingActive) {
  Command(57600);
  Command(57600);
  CHALVDoc* first = docs().Document(0);
  CHALVFrame* firstFrame = docs().FrameOfView(first->Views()[0]);
  ASSERT_NE(firstFrame, nullptr);
  frame().Window()->ActivateChild(*firstFrame->Window());
  EXPECT_EQ(frame().GetActiveChildDocument(), first);
  EXPECT_EQ(frame().GetActiveChildView(), first->Views()[0]);
}

TEST_F(DrawingWindows, TheCloseBoxClosesOneWindowAndTheLastAsks) {
  Command(57600);
  CHALVDoc* doc = docs().Document(0);
  doctest::AddLine(*doc, 0, 0, 3, 3);
  doc->SetModifiedFlag(true);
  Command(57648);
  ASSERT_EQ(doc->Views().size(), 2u);
  CHALVFrame* second = docs().FrameOfView(doc->Views()[1]);
  app().m_messageLoop.SendMessage(second->Handle(), platform::kWmClose, 0, 0);
  EXPECT_TRUE(boxes.boxes.empty()) << "another window still shows the drawing";
  ASSERT_EQ(doc->Views().size(), 1u);
  EXPECT_EQ(Children(), 1u);

  CHALVFrame* last = docs().FrameOfView(doc->Views()[0]);
  boxes.answers = {platform::kIdCancel};
  app().m_messageLoop.SendMessage(last->Handle(), platform::kWmClose, 0, 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(docs().DocumentCount(), 1u) << "cancel keeps the drawing";
  EXPECT_EQ(Children(), 1u);

  boxes.answers = {platform::kIdNo};
  app().m_messageLoop.SendMessage(last->Handle(), platform::kWmClose, 0, 0);
  EXPECT_EQ(docs().DocumentCount(), 0u);
  EXPECT_EQ(Children(), 0u);
  EXPECT_EQ(frame().GetActiveChildDocument(), nullptr);
  // The next open clears the frame kept from its own close.
  Command(57600);
  EXPECT_EQ(docs().DocumentCount(), 1u);
}

// A drawing of the text format without a layout file beside it is shown
// tiled: its read opens the other windows of the tile while the first one
// waits to be set up.
TEST_F(DrawingWindows, ADrawingWhoseReadOpensMoreWindowsShowsThemAll) {
  const std::string drawing = std::string(HALV_TEST_DATA_DIR) + "/../../files/data/ascii/small_full.hv3";
  CHALVDoc* doc = docs().OpenDocumentFile(drawing.c_str(), true);
  ASSERT_NE(doc, nullptr);
  Pump();
  ASSERT_GT(doc->Views().size(), 1u) << "the drawing was not tiled";
  EXPECT_EQ(Children(), doc->Views().size());
  for (CHALVView* view : doc->Views()) EXPECT_NE(docs().FrameOfView(view), nullptr);
  EXPECT_EQ(frame().GetActiveChildDocument(), doc);
}

}  // namespace
