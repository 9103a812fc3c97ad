// Tiling and view files on the drawing windows of a real main frame: the
// commands run through the document's command map and the dispatch.

#include <gtest/gtest.h>

#include "filecmdfixture.h"
#include "frame/childframe.h"
#include "platform/system/paths.h"
#include "platform/window/window.h"
#include "core/pointbuffer.h"
#include "view/halvview.h"
#include "view/tiling.h"
#include "view/viewfiles.h"

namespace {

// Runs the tiling and view-file commands on a new drawing and compares the child windows that
// result. NewDrawing3D supplies the drawing and clears its 2-D switch, because a 2-D drawing is
// tiled into one view where a 3-D one gets four. The order of doc->Views() ties the checks
// together: index 0 to 3 stands for main, front, top and side in titles and slots alike. Child
// leads from a view to its window, and Pump runs the queued work before windows are counted or
// measured.
class TileWindows : public filecmdtest::DrawingWindowsFixture {
 protected:
  CHALVDoc* NewDrawing3D() {
    Command(57600);
    CHALVDoc* doc = docs().Document(0);
    doc->m_n2DDrawing = 0;
    return doc;
  }
  platform::ChildFrameWindow* Child(CHALVView* view) { return docs().FrameOfView(view)->Window(); }
};

TEST_F(TileWindows, TileMakesFourWindowsInTheirSlots) {
  CHALVDoc* doc = NewDrawing3D();
  Command(kCmdTileViews);
  Pump();
  ASSERT_EQ(doc->Views().size(), 4u);
  EXPECT_EQ(Children(), 4u);
  const platform::Rect client = frame().Window()->MdiClientRect();
  // The expected places come from TileSlots itself, fed with the same client size, so this checks
  // that the windows follow the slots and not the slot arithmetic.
  const auto slots = TileSlots(client.Width(), client.Height());
  const char* labels[] = {"main", "front", "top", "side"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(labels[i]);
    platform::ChildFrameWindow* child = Child(doc->Views()[i]);
    EXPECT_EQ(child->Title(), doc->GetTitle() + " : " + labels[i]);
    const platform::Rect r = child->WindowRect();
    EXPECT_EQ(r.left, slots[i].rect.left);
    EXPECT_EQ(r.top, slots[i].rect.top);
    EXPECT_EQ(r.Width(), slots[i].rect.Width());
  }
  EXPECT_EQ(frame().GetActiveChildView(), doc->Views()[0]);
}

// The windows are numbered from 1 in their order; a view a client named
// (its named-view mark set) keeps its name through the next tiling.
TEST_F(TileWindows, ANamedViewKeepsItsNameThroughTheTiling) {
  CHALVDoc* doc = NewDrawing3D();
  Command(kCmdTileViews);
  Pump();
  ASSERT_EQ(doc->Views().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(doc->Views()[i]->windowNumber, static_cast<int>(i) + 1);
  CHALVView* front = doc->Views()[1];
  front->viewName = "elevation";
  doc->SetNamedViewMark(front->windowNumber);
  // Named without the mark, so the second tiling calls it top again. The contrast with front shows
  // that the mark protects a name, not the text alone.
  doc->Views()[2]->viewName = "unmarked";
  Command(kCmdTileViews);
  Pump();
  EXPECT_EQ(front->viewName, "elevation");
  EXPECT_EQ(Child(front)->Title(), doc->GetTitle() + " : elevation");
  EXPECT_EQ(doc->Views()[2]->viewName, "top");
}

// A drawing with entities is drawn into every window the tiling makes and
// moves, in both kinds of drawing and from one window or five.
TEST_F(TileWindows, TilingADrawingWithEntitiesDrawsItsWindows) {
  struct Case {
    const char* what;
    bool twoD;
    int extraWindows;
  };
  const Case cases[] = {{"3-D, one window", false, 0}, {"3-D, five windows", false, 4}, {"2-D, three windows", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHALVDoc* doc = NewDrawing3D();
    doc->m_n2DDrawing = c.twoD ? 1 : 0;
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    points[1] = PointRecord{40.0, 25.0, 3.0, 0.0, 0};
    ASSERT_EQ(doc->AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
    for (int i = 0; i < c.extraWindows; ++i) ASSERT_NE(docs().OpenNewWindow(doc), nullptr);
    Pump();
    Command(kCmdTileViews);
    Pump();
    // The tiling closes surplus windows as well as opening missing ones: 1 + 4 windows end as
    // four, and the 1 + 2 of the 2-D case end as one.
    EXPECT_EQ(doc->Views().size(), c.twoD ? 1u : 4u);
    for (CHALVView* v : doc->Views()) v->RedrawView();
    Pump();
    doc->SetModifiedFlag(false);
    // NewDrawing3D picks up Document(0), so this drawing has to be gone before the next case makes
    // its own.
    docs().CloseDocument(doc);
    Pump();
  }
}

TEST_F(TileWindows, ViewSaveThenOpenWithThreeWindowsClosedBringsAllFourBack) {
  CHALVDoc* doc = NewDrawing3D();
  Command(kCmdTileViews);
  Pump();
  ASSERT_EQ(doc->Views().size(), 4u);
  const std::string path = scoped.settingsDir.path() + "/four.HVV";
  AnswerDialogWith({path});
  Command(kCmdViewSave);
  Pump();
  ASSERT_EQ(requests.size(), 1u);
  std::vector<platform::Rect> placed;
  for (CHALVView* v : doc->Views()) placed.push_back(Child(v)->WindowRect());

  // Closing from the back leaves the first view as the survivor, so this pointer stays valid for
  // the activation below.
  CHALVView* main = doc->Views()[0];
  while (doc->Views().size() > 1) docs().CloseViewWindow(doc->Views().back());
  Pump();
  ASSERT_EQ(Children(), 1u);
  frame().Window()->ActivateChild(*Child(main));
  Command(kCmdViewOpen);
  Pump();
  ASSERT_EQ(doc->Views().size(), 4u);
  EXPECT_EQ(Children(), 4u);
  const char* labels[] = {"main", "front", "top", "side"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(labels[i]);
    platform::ChildFrameWindow* child = Child(doc->Views()[i]);
    EXPECT_EQ(child->Title(), doc->GetTitle() + " : " + labels[i]);
    EXPECT_EQ(child->WindowRect().left, placed[i].left);
    EXPECT_EQ(child->WindowRect().top, placed[i].top);
    // viewNumber counts from 0, unlike windowNumber, which starts at 1.
    EXPECT_EQ(doc->Views()[i]->viewNumber, static_cast<std::int32_t>(i));
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TileWindows, SetAsTileKeepsAMaximisedLayoutAndRestoreTilesAgain) {
  CHALVDoc* doc = NewDrawing3D();
  app().m_strProgramFolder = scoped.settingsDir.path();
  Command(kCmdTileViews);
  Pump();
  Child(doc->Views()[0])->Maximize();
  Command(kCmdSetAsTile);
  Pump();
  const std::string tile = UserTileFile(*doc, scoped.settingsDir.path());
  EXPECT_TRUE(platform::FileExists(tile));
  // Only the first window was maximised, yet all the views carry -1.0 here: the maximised state is
  // stored for the layout as a whole.
  for (CHALVView* v : doc->Views()) EXPECT_DOUBLE_EQ(v->layoutFraction[2], -1.0);

  Command(kCmdRestoreTile);
  Pump();
  EXPECT_FALSE(platform::FileExists(tile));
  EXPECT_EQ(doc->Views().size(), 4u);
  EXPECT_FALSE(Child(doc->Views()[0])->IsMaximized());
}

}  // namespace
